/*
 * Brings the buttons of the two floating tool windows into line with the editors' current state.
 * Each window reads that state when it is created and again on every UpdateButtons call, and keeps
 * no copy of its own. The project editing window is also reachable through one shared pointer, set
 * in OnCreate and cleared in OnNcDestroy, which UpdateShown uses. On destruction each window also
 * takes itself out of its pane.
 */
#include "shell/editing/DrawToolWnd.h"

#include "document/PrjType.h"
#include "photo/EffTools.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/PaintTools.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "ui/XMLBitmapButton.h"

IMPLEMENT_DYNAMIC(CDrawToolWnd, CToolWnd)
IMPLEMENT_DYNAMIC(CDrawToolPictureWnd, CToolWnd)

namespace {

CMainWnd* DrawToolMainWnd() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

// The pane of the window's editor forgets the window, when the main window has that pane.
template <class Pane, class Wnd>
void ForgetDrawToolWnd(CXMLGroupWnd* (CMainWnd::*paneOf)() const, Wnd* wnd) {
  CMainWnd* main = DrawToolMainWnd();
  // A missing main window and a pane of another class both end as null here, so the caller needs
  // no checks.
  auto* pane = main ? dynamic_cast<Pane*>((main->*paneOf)()) : nullptr;
  // The comparison keeps a pane that already holds a newer window from losing it when the older
  // one goes.
  if (pane && pane->GetDrawToolWnd() == wnd) pane->SetDrawToolWnd(nullptr);
}

// The draw-tool window of project editing while it exists.
CDrawToolWnd*& ShownDrawToolWnd() {
  static CDrawToolWnd* shown = nullptr;
  return shown;
}

}  // namespace

int CDrawToolWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  // Set only after the base class has succeeded, so a failed creation leaves no pointer behind.
  ShownDrawToolWnd() = this;
  UpdateButtons();
  return 0;
}

void CDrawToolWnd::OnNcDestroy() {
  // A window created later may have taken the pointer over; then it stays.
  if (ShownDrawToolWnd() == this) ShownDrawToolWnd() = nullptr;
  ForgetDrawToolWnd<CEditTplProjGroupWnd>(&CMainWnd::GetEditTplProjGroupWnd, this);
  CToolWnd::OnNcDestroy();
}

void CDrawToolWnd::UpdateShown() {
  if (CDrawToolWnd* shown = ShownDrawToolWnd(); shown && IsWindow(shown->GetSafeHwnd())) shown->UpdateButtons();
}

void CDrawToolWnd::UpdateButtons() {
  int selected = 0;
  // Any other tool, such as kTextTool, leaves `selected` at 0: no radio button is looked up and
  // the last selected one stays as it is.
  switch (CDrawTool::GetCurrentToolId()) {
    case CDrawTool::kSelectTool: selected = kBtnSelect; break;
    case 3: selected = kBtnRect; break;
    case 10: selected = kBtnBucket; break;
    default: break;
  }
  if (auto* radio = dynamic_cast<CXMLRadioButton*>(selected ? FindChildById(selected) : nullptr)) {
    radio->Select();
    radio->Invalidate();
  }
  if (auto* swatch = dynamic_cast<CXMLColorBitmapButton*>(FindChildById(kBtnBucketColor)))
    if (auto* bucket = dynamic_cast<CPaintBucketTool*>(CDrawTool::FindTool(CDrawTool::kPaintBucketTool))) {
      swatch->SetColor(bucket->GetFillColor());
      swatch->Invalidate();
    }
  CMainWnd* main = DrawToolMainWnd();
  const CPrjType* type = main ? main->GetCurrentPrjType() : nullptr;
  if (!type) return;
  const bool titles = type->GetId() == 4 || type->GetId() == 20;
  if (CWnd* button = FindChildById(kBtnTypeFirst)) button->EnableWindow(titles ? TRUE : FALSE);
  if (CWnd* button = FindChildById(kBtnTypeSecond)) button->EnableWindow(titles ? TRUE : FALSE);
}

int CDrawToolPictureWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  UpdateButtons();
  return 0;
}

void CDrawToolPictureWnd::OnNcDestroy() {
  ForgetDrawToolWnd<CEditPictureGroupWnd>(&CMainWnd::GetEditPictureGroupWnd, this);
  CToolWnd::OnNcDestroy();
}

void CDrawToolPictureWnd::UpdateButtons() {
  int selected = 0;
  switch (GetCurrentEffTool()) {
    case CEffTool::kSelect: selected = kBtnSelect; break;
    // The region buttons' ids must run in the order of the modes: mode 0 gives 5501, mode 2 gives
    // 5503. A mode of 10 would reach 5511, the select button.
    case CEffTool::kRegion: selected = kBtnRegionWhole + GetSelRgnTool()->GetMode(); break;
    case CEffTool::kZoom: selected = kBtnZoom; break;
    default: break;
  }
  if (auto* radio = dynamic_cast<CXMLRadioButton*>(selected ? FindChildById(selected) : nullptr)) {
    radio->Select();
    radio->Invalidate();
  }
  if (auto* color = dynamic_cast<CXMLColorBitmapButton*>(FindChildById(kBtnPaintColor))) {
    color->SetColor(GetEffPaintColor());
    color->Invalidate();
  }
}
