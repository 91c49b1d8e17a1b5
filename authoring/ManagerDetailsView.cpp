/*
 * Swaps property panels in and out of one scrolling pane. ShowDetails hands the object to the
 * panel already shown when the kind stays the same; otherwise it retires that panel and brings up
 * the one PanelOf returns. The panel, its kind and its natural size change together, and Layout
 * works from them.
 */
#include "authoring/ManagerDetailsView.h"

#include "ui/ManagerPanes.h"

IMPLEMENT_DYNAMIC(CManagerDetailsView, CView)

BOOL CManagerDetailsView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CView::PreCreateWindow(cs);
}

LRESULT CManagerDetailsView::ShowDetails(int kind, CObject* object, bool discard) {
  if (kind == m_nKind) {
    if (m_pPanel && m_pPanel->GetSafeHwnd()) m_pPanel->ShowObject(object, discard);
    return 0;
  }
  // The old panel gets a null object while its window still shows, so its pending edits are
  // applied or dropped, as `discard` says, before it is hidden.
  if (m_pPanel && m_pPanel->GetSafeHwnd()) {
    m_pPanel->ShowObject(nullptr, discard);
    m_pPanel->ShowWindow(SW_HIDE);
  }
  // Reset first, so that a kind without a panel, or one whose window cannot be created, leaves the
  // pane empty with kind 0.
  m_pPanel = nullptr;
  m_nKind = 0;
  m_contentSize = CSize(0, 0);
  if (CPropertyPanel* panel = PanelOf(kind); panel && (panel->GetSafeHwnd() || panel->CreatePanel(this))) {
    panel->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    panel->ShowWindow(SW_SHOW);
    panel->ShowObject(object, discard);
    m_pPanel = panel;
    m_nKind = kind;
    m_contentSize = panel->GetNaturalSize();
  }
  Layout();
  return 0;
}

void CManagerDetailsView::Layout() {
  // Layout can change the pane's scroll bars, and Windows answers that with WM_SIZE, which leads
  // back here through OnSize. The flag ends that recursion.
  if (m_bLayingOut) return;
  m_bLayingOut = true;
  kv::LayoutPanelPane(*this, m_contentSize, m_pPanel);
  m_bLayingOut = false;
}

void CManagerDetailsView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  m_contentSize = m_pPanel ? m_pPanel->GetNaturalSize() : CSize(0, 0);
  Layout();
}

void CManagerDetailsView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  kv::ScrollPanelPane(*this, SB_HORZ, code, int(pos));
  CView::OnHScroll(code, pos, bar);
}

void CManagerDetailsView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  kv::ScrollPanelPane(*this, SB_VERT, code, int(pos));
  CView::OnVScroll(code, pos, bar);
}

BOOL CManagerDetailsView::OnSaveCommand(int code, CCmdUI* cmdUI, bool probe) {
  const bool enabled = m_pPanel && m_pPanel->IsModified();
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!probe && cmdUI) cmdUI->Enable(enabled);
    return TRUE;
  }
  if (code != CN_COMMAND) return FALSE;
  if (!probe && enabled) m_pPanel->Apply(true);
  return TRUE;
}
