/*
 * Runs the picture-editing pane: showing it prepares its controls once and brings up the draw-tool
 * window, hiding it puts that window away and resets the retouching state. The toolbar's draw-tool
 * button follows the real visibility of the window, which is why UpdateToolbar runs after each
 * toggle.
 */
#include "shell/EditPictureGroupWnd.h"

#include "foundation/Log.h"
#include "shell/DrawToolWnd.h"
#include "shell/EditTplProjGroupWnd.h"
#include "shell/InterfaceMgr.h"
#include "shell/MainWnd.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CEditPictureGroupWnd, CXMLGroupWnd)

void CEditPictureGroupWnd::Register() {
  // Only the factory is stored here; the pane itself is made when the factory is called.
  CMainWnd::SetGroupFactory(CMainWnd::kGroupEditPicture, [] { return new CEditPictureGroupWnd; });
}

CXMLToolbar* CEditPictureGroupWnd::GetMainToolbar() const { return FindMember<CXMLToolbar>(); }

// Null when the toolbar is missing or the control with this id is of another class.
CXMLComboBox* CEditPictureGroupWnd::GetZoomCombo() const {
  CXMLToolbar* toolbar = GetMainToolbar();
  return toolbar ? dynamic_cast<CXMLComboBox*>(toolbar->FindChildById(kZoomCombo)) : nullptr;
}

CXMLSliderWnd* CEditPictureGroupWnd::GetStrengthSlider() const {
  return dynamic_cast<CXMLSliderWnd*>(FindMemberControl(kStrengthSlider));
}

void CEditPictureGroupWnd::SetStrengthSlider(int position) {
  if (CXMLSliderWnd* slider = GetStrengthSlider()) slider->SetPos(position);
}

void CEditPictureGroupWnd::Show(bool show) {
  if (show) WriteLog("Edit picture group: show group\n");
  // Taken before the base class runs, since Show can create the pane. Comparing before and after
  // makes the setup below run only on the call that created it.
  const bool created = IsCreated();
  CXMLGroupWnd::Show(show);
  if (!created && IsCreated()) {
    // The zoom box reports to the photo view once picture editing has one.
    kv::shell::FillZoomEntries(GetZoomCombo(), kZoomEntries);
    if (CXMLSliderWnd* slider = GetStrengthSlider())
      slider->SetNotifyWindow(g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr);
  }
  if (show) {
    ToggleDrawToolWnd();
    return;
  }
  // Once the window is hidden here, the toggle in the next Show(true) makes it visible again.
  if (drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd()) && drawToolWnd_->IsWindowVisible())
    drawToolWnd_->ShowWindow(SW_HIDE);
  effectStrength_ = 0;
  committed_ = false;
}

void CEditPictureGroupWnd::ToggleDrawToolWnd() {
  // A held window whose handle is gone counts as absent and is replaced by a new one below.
  // Creation may fail and leave the pointer null, so it is tested before use.
  if (drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd())) {
    drawToolWnd_->ShowWindow(drawToolWnd_->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  } else if (g_pInterfaceMgr) {
    const CPoint pos = g_pInterfaceMgr->GetEditProjModuleSettings()->GetDrawToolPos();
    drawToolWnd_ = kv::shell::CreateToolWindowOf<CDrawToolPictureWnd>("drawtoolpicturewnd", pos);
    if (drawToolWnd_) drawToolWnd_->ShowWindow(SW_SHOW);
  }
  UpdateToolbar();
}

void CEditPictureGroupWnd::UpdateDrawToolWnd() {
  if (drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd())) drawToolWnd_->UpdateButtons();
}

void CEditPictureGroupWnd::UpdateToolbar() {
  CXMLToolbar* toolbar = GetMainToolbar();
  CWnd* button = toolbar ? toolbar->FindChildById(kBtnDrawTools) : nullptr;
  // Asks the window itself, so no separate flag can get out of step with it.
  const bool shown = drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd()) && drawToolWnd_->IsWindowVisible();
  kv::shell::SetButtonPressed(button, shown);
}
