#include "shell/photo/EditPictureGroupWnd.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "foundation/Effect.h"
#include "foundation/Log.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/PictureEffWnd.h"
#include "shell/photo/PictureOpHistoryDlg.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLToolbar.h"
#include "ui/ZoomComboBox.h"

IMPLEMENT_DYNAMIC(CEditPictureGroupWnd, CXMLGroupWnd)

namespace {

CRect WholePicture(const CPictureProject* project) {
  const CPictureInfo* picture = project ? project->GetCurrentPicture() : nullptr;
  return picture ? CRect(0, 0, picture->GetWidth(), std::abs(picture->GetHeight())) : CRect(0, 0, 0, 0);
}

}  // namespace

CEditPictureGroupWnd::CEditPictureGroupWnd() = default;

CEditPictureGroupWnd::~CEditPictureGroupWnd() {
  if (historyDlg_ && historyDlg_->GetSafeHwnd()) historyDlg_->DestroyWindow();
}

void CEditPictureGroupWnd::Register() {
  CMainWnd::SetGroupFactory(CMainWnd::kGroupEditPicture, [] { return new CEditPictureGroupWnd; });
}

CXMLToolbar* CEditPictureGroupWnd::GetMainToolbar() const { return FindMember<CXMLToolbar>(); }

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

CCategWnd* CEditPictureGroupWnd::GetCategWnd() const { return FindMember<CCategWnd>(); }

CXMLProgressCtrl* CEditPictureGroupWnd::GetProgressCtrl() const {
  CCategWnd* categ = GetCategWnd();
  return categ ? categ->GetProgressCtrl() : nullptr;
}

CPictureView* CEditPictureGroupWnd::GetPictureView() const {
  auto* frame = FindMember<CXMLScrollViewFrame>();
  return frame ? dynamic_cast<CPictureView*>(frame->GetView()) : nullptr;
}

void CEditPictureGroupWnd::Show(bool show) {
  if (show) WriteLog("Edit picture group: show group\n");
  const bool created = IsCreated();
  CXMLGroupWnd::Show(show);
  if (!created && IsCreated()) {
    kv::shell::FillZoomEntries(GetZoomCombo(), kZoomEntries);
    if (CXMLComboBox* zoom = GetZoomCombo()) zoom->SetNotifyWnd(GetPictureView());
    if (CXMLSliderWnd* slider = GetStrengthSlider())
      slider->SetNotifyWindow(g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr);
  }
  CSelRgnTool* region = GetSelRgnTool();
  if (show) {
    ShowHistoryDlg();
    ToggleDrawToolWnd();
    KeepHistoryBesideTools();
    const CRect whole = WholePicture(kv::photo::CurrentPictureProject());
    region->SetPictureBounds(whole);
    region->SetSelectionRect(whole);
    region->SetTimerActive(true);
    return;
  }
  if (historyDlg_) {
    if (historyDlg_->GetSafeHwnd()) historyDlg_->DestroyWindow();
    historyDlg_.reset();
  }
  if (drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd()) && drawToolWnd_->IsWindowVisible())
    drawToolWnd_->ShowWindow(SW_HIDE);
  region->SetTimerActive(false);
  if (CPictureEffFrameWnd* strip = GetEffectFrame()) strip->SetEffect(nullptr, nullptr);
  effectStrength_ = 0;
  committed_ = false;
  // The blocks kept for the photo's next steps go back to the system with the editor.
  kv::ReleaseSparePictureBlocks();
}

void CEditPictureGroupWnd::ShowHistoryDlg() {
  if (historyDlg_ && historyDlg_->GetSafeHwnd()) historyDlg_->DestroyWindow();
  CWnd* parent = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
  historyDlg_ = std::make_unique<CPictureOpHistoryDlg>(parent);
  if (!historyDlg_->Create(CPictureOpHistoryDlg::IDD, parent)) {
    historyDlg_.reset();
    return;
  }
  if (g_pInterfaceMgr) {
    CRect rect = g_pInterfaceMgr->GetEditPictureModuleSettings()->GetHistoryDlgRect();
    // Its place is one in the main window, wherever that stands on the screen.
    if (parent) parent->ClientToScreen(&rect);
    historyDlg_->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    historyDlg_->GetClientRect(&client);
    historyDlg_->GetList().MoveWindow(&client);
  }
  historyDlg_->ShowWindow(SW_SHOWNOACTIVATE);
}

void CEditPictureGroupWnd::KeepToolWindowsOffThePicture(bool mayZoom) {
  CPictureView* view = GetPictureView();
  if (!view || !IsWindow(view->GetSafeHwnd()) || !view->IsWindowVisible()) return;
  const CRect placed = view->PictureRectToView(WholePicture(kv::photo::CurrentPictureProject()));
  const CPoint from = view->ViewToClient(placed.TopLeft()), to = view->ViewToClient(placed.BottomRight());
  const std::vector<CWnd*> tools = {drawToolWnd_, historyDlg_.get()};
  if (kv::shell::MoveToolWindowsBeside(tools, view, CRect(from.x, from.y, to.x, to.y), true) || !mayZoom) return;
  // No margin beside the photo has room for them: the photo is shown whole a little
  // smaller, with room for the widest of them on either side, and they go there.
  const int margin = kv::shell::ToolWindowMarginWidth(tools);
  CPictureProject* project = kv::photo::CurrentPictureProject();
  CRect window;
  view->GetWindowRect(&window);
  if (!project || margin == 0 || window.Width() <= 2 * margin) return;
  view->SendMessage(CPictureView::kMsgSetZoom, 0,
                    CPictureView::BestFitZoom(CSize(window.Width() - 2 * margin, window.Height()), project->GetPictureSize()));
  const CRect smaller = view->PictureRectToView(WholePicture(project));
  const CPoint top = view->ViewToClient(smaller.TopLeft()), bottom = view->ViewToClient(smaller.BottomRight());
  kv::shell::MoveToolWindowsBeside(tools, view, CRect(top.x, top.y, bottom.x, bottom.y), true);
}

void CEditPictureGroupWnd::KeepSparePhotos() {
  // The start picture, the original and a preview are what editing needs: three photos.
  // A step leaves no preview, and the block of the original it replaced waits for the next
  // preview (the next "Übernehmen" computes it into memory already touched). Until the
  // first step the original is the start picture itself, so a preview replaced then is
  // kept too: the second "Übernehmen" computes into it, where it would otherwise take
  // fresh memory. A photo's block beyond the three goes back to the system at once.
  constexpr size_t kPhotosWhileEditing = 3;
  const CPictureProject* project = kv::photo::CurrentPictureProject();
  const size_t held = project ? project->HeldPictureCount() : 0;
  kv::ReleaseSparePictureBlocks(held < kPhotosWhileEditing ? kPhotosWhileEditing - held : 0);
}

void CEditPictureGroupWnd::KeepHistoryBesideTools() {
  if (!historyDlg_ || !historyDlg_->GetSafeHwnd() || !drawToolWnd_ || !IsWindow(drawToolWnd_->GetSafeHwnd()) ||
      !drawToolWnd_->IsWindowVisible())
    return;
  const CRect history = kv::shell::ToolWindowOuterRect(historyDlg_.get());
  const CRect tools = kv::shell::ToolWindowOuterRect(drawToolWnd_);
  CRect overlap;
  if (!overlap.IntersectRect(history, tools)) return;
  // The history opens right of the tool window, at its own height, instead of under it.
  constexpr int kGap = 8;
  kv::shell::MoveToolWindowTo(historyDlg_.get(), CPoint(tools.right + kGap, history.top));
}

void CEditPictureGroupWnd::ToggleDrawToolWnd() {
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
  if (!toolbar) return;
  const bool shown = drawToolWnd_ && IsWindow(drawToolWnd_->GetSafeHwnd()) && drawToolWnd_->IsWindowVisible();
  kv::shell::SetButtonPressed(toolbar->FindChildById(kBtnDrawTools), shown);
  CPictureView* view = GetPictureView();
  kv::shell::SetButtonPressed(toolbar->FindChildById(kBtnGrid), view && view->IsGridShown());
  kv::shell::SetButtonPressed(toolbar->FindChildById(kBtnRulers), view && view->AreRulersShown());
}

void CEditPictureGroupWnd::UpdateZoomCombo(int zoom) {
  CXMLComboBox* combo = GetZoomCombo();
  if (!combo) return;
  for (int i = 1; i < kZoomEntries; ++i)
    if (CPictureView::kZoomLevels[i] == zoom) {
      combo->SetCurSel(i);
      return;
    }
  if (auto* box = dynamic_cast<CZoomComboBox*>(combo)) box->SetZoomText(zoom);
}

CPictureEffFrameWnd* CEditPictureGroupWnd::GetEffectFrame() const { return FindMember<CPictureEffFrameWnd>(); }

void CEditPictureGroupWnd::SetCurrentOperation(std::unique_ptr<CPictureOperation> operation) {
  if (operation.get() == currentOperation_.get()) return;
  // The strip points at the pending effect: it lets go before that effect goes.
  if (CPictureEffFrameWnd* strip = GetEffectFrame(); strip && strip->GetEffect()) {
    auto* next = dynamic_cast<CPictureOperationEffect*>(operation.get());
    if (!next || next->GetEffect() != strip->GetEffect()) strip->SetEffect(nullptr, nullptr);
  }
  currentOperation_ = std::move(operation);
}

void CEditPictureGroupWnd::RefreshPictureView(bool relayout) {
  CPictureView* view = GetPictureView();
  if (!view || !view->GetSafeHwnd()) return;
  if (relayout) view->RecalcLayout();
  view->Invalidate(TRUE);
}

bool CEditPictureGroupWnd::TakeOverStrokes() {
  CPictureProject* project = kv::photo::CurrentPictureProject();
  if (!project || !project->CommitPaint()) return false;
  committed_ = true;
  if (historyDlg_) historyDlg_->Fill();
  return true;
}

void CEditPictureGroupWnd::ApplyCurrentTool() {
  CSelRgnTool* region = GetSelRgnTool();
  CPictureProject* project = kv::photo::CurrentPictureProject();
  // The preview is computed from the original: what was painted goes into it first.
  if (project && currentOperation_) TakeOverStrokes();
  if (project && currentOperation_) {
    const CRect selection = region->GetSelectionRect();
    if (dynamic_cast<CPictureOperationCrop*>(currentOperation_.get())) {
      project->PreviewCrop(selection);
    } else if (auto* operation = dynamic_cast<CPictureOperationEffect*>(currentOperation_.get())) {
      if (CEffect* effect = operation->GetEffect()) {
        effect->SetParamValue(0, effectStrength_);
        effect->SetZoneRect(&selection);
        effect->SetZoneShape(region->GetMode());
        const auto started = std::chrono::steady_clock::now();
        project->ApplyOperation(operation);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        WriteLog("Edit picture group: preview of \"%s\" computed at full size in %lld ms\n", effect->GetName().c_str(),
                 static_cast<long long>(ms.count()));
        KeepSparePhotos();
        if (effect->HasProgress())
          if (CXMLProgressCtrl* progress = GetProgressCtrl()) progress->SetPos(0);
      }
    }
  }
  RefreshPictureView(false);
}

void CEditPictureGroupWnd::CommitOperation() {
  // Painted strokes are taken over by themselves; the pending effect or crop stays pending
  // and shows again on the painted picture, as the next "Übernehmen" would record it.
  if (TakeOverStrokes()) {
    ApplyCurrentTool();
    return;
  }
  CPictureProject* project = kv::photo::CurrentPictureProject();
  if (!project || !currentOperation_) return;
  // Recorded again right after a step, the pending effect works on that step's result: its
  // preview is computed first, so that every step shows what its operation does.
  if (dynamic_cast<CPictureOperationEffect*>(currentOperation_.get()) && project->ShowsPlainOriginal())
    ApplyCurrentTool();
  std::unique_ptr<CPictureOperation> step;
  std::unique_ptr<CPictureInfo> result;
  bool cropped = false;
  CSelRgnTool* region = GetSelRgnTool();
  if (dynamic_cast<CPictureOperationCrop*>(currentOperation_.get())) {
    const CPictureInfo* original = project->GetOriginalPicture();
    // A frame dragged beyond the photo crops what of the photo lies inside it.
    CRect selection;
    const bool inside =
        original && selection.IntersectRect(region->GetSelectionRect(),
                                            CRect(0, 0, original->GetWidth(), std::abs(original->GetHeight())));
    result = inside ? original->Crop(selection) : nullptr;
    if (result && result->IsValid()) {
      step = std::make_unique<CPictureOperationCrop>(selection);
      cropped = true;
    }
  } else if (auto* effectStep = dynamic_cast<CPictureOperationEffect*>(currentOperation_.get())) {
    // The step's result is the preview on screen: the current picture.
    if (effectStep->GetEffect()) step = std::make_unique<CPictureOperationEffect>(effectStep->GetEffect()->Clone(), nullptr);
  }
  if (!step) return;
  project->AddStep(std::move(step), std::move(result));
  KeepSparePhotos();
  committed_ = true;
  if (cropped) {
    SetCurrentEffTool(CEffTool::kRegion);
    region->SetMode(0);
    const CRect whole = WholePicture(project);
    region->SetPictureBounds(whole);
    region->SetSelectionRect(whole);
  }
  if (historyDlg_) historyDlg_->Fill();
  RefreshPictureView(cropped);
}

void CEditPictureGroupWnd::SaveSelection() {
  const CSelRgnTool* region = GetSelRgnTool();
  savedMode_ = region->GetMode();
  savedRect_ = region->GetSelectionRect();
  selectionSaved_ = true;
}

void CEditPictureGroupWnd::SwitchSelectionToMode2() {
  CSelRgnTool* region = GetSelRgnTool();
  region->SetMode(2);
  switchedRect_ = region->GetSelectionRect();
  RefreshPictureView(false);
}

void CEditPictureGroupWnd::RestoreSelection() {
  if (!selectionSaved_) return;
  selectionSaved_ = false;
  CSelRgnTool* region = GetSelRgnTool();
  // What the user chose since (another shape, the whole photo, a dragged frame) is what
  // the next effect works on; the kept selection only replaces the red-eye ellipse.
  if (region->GetMode() != 2 || region->GetSelectionRect() != switchedRect_) return;
  int mode = savedMode_;
  CRect rect;
  // A rectangle kept from before a crop may reach beyond the photo it comes back to.
  if (mode != 0 && !rect.IntersectRect(savedRect_, WholePicture(kv::photo::CurrentPictureProject()))) mode = 0;
  region->SetMode(mode);
  if (mode != 0) region->SetSelectionRect(rect);
  RefreshPictureView(false);
}
