/*
 * Builds the nested splitters of a manager window and passes pane commands up to the frame.
 * CreateManagerPanes puts the tree beside the right view, and the right view splits itself into
 * list and details while it is being created, handing on the same creation context.
 */
#include "authoring/ManagerSplitter.h"

IMPLEMENT_DYNAMIC(CManagerSplitterView, CView)

int CManagerSplitterView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
    m_splitter.CreateView(0, 0, GetListClass(), CSize(0, 0), context);
    m_splitter.CreateView(1, 0, GetDetailsClass(), CSize(0, 0), context);
  }
  return 0;
}

void CManagerSplitterView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (!m_splitter.GetSafeHwnd()) return;
  m_splitter.MoveWindow(0, 0, cx, cy);
  // With a height of 801, the integer division gives the list 600 pixels; the details get the
  // rest, less the splitter bar.
  m_splitter.SetRowInfo(0, cy * 3 / 4, 100);
  m_splitter.RecalcLayout();
}

BOOL CManagerSplitterView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT message = 0;
  if (id == kv::kCmdManagerSettings)
    message = WM_USER + 1;
  else if (id == GetRebuildCommand())
    message = WM_USER + 6;
  else if (id == kv::kCmdManagerImport)
    message = WM_USER + 7;
  else
    return CView::OnCmdMsg(id, code, cmdUI, probe);
  if (code != CN_COMMAND) return FALSE;
  if (!probe)
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message);
  return TRUE;
}

namespace kv {
BOOL CreateManagerPanes(CWnd& frame, CSplitterWnd& splitter, const CREATESTRUCT& cs, CCreateContext* context,
                        const CRuntimeClass* treeClass, const CRuntimeClass* rightClass) {
  if (!splitter.CreateStatic(&frame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  // Adding 0.5 before the cut rounds to the nearest pixel: a width of 800 gives 267 for the tree
  // and 533 for the right view.
  const int left = int(cs.cx / 3.0 + 0.5);
  if (!splitter.CreateView(0, 0, treeClass, CSize(left, 100), context) ||
      !splitter.CreateView(0, 1, rightClass, CSize(cs.cx - left, 100), context)) {
    // Takes a first pane that was already made down with it.
    splitter.DestroyWindow();
    return FALSE;
  }
  return TRUE;
}
}  // namespace kv
