/*
 * Moves a photo or the sheet's background into picture editing and its result back out. Entering
 * builds a CPictureProject from a clone of the picture and the stored operations, gives it to the
 * application and tells the pane which object it came from. While editing, the command routers,
 * the effect list and the slider all work through the pane, and the callbacks set by
 * InstallPhotoEditHost let the photo editor reach the same pane and project. FinishPictureEditing
 * must run before the mode is left: it is the step that asks the user and writes the operations
 * back to the source object.
 */
#include "shell/photo/PhotoEditMode.h"

#include <chrono>
#include <memory>

#include "document/XmlSheet.h"
#include "foundation/Effect.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/panes/CategWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/photo/PictureEffWnd.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/editing/TemplatesView.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLSliderWnd.h"
#include "undo/ItemCommands.h"
#include "undo/UndoManager.h"

namespace {

// The first three have their texts registered below; kStrRedEye is only loaded, to recognise an
// effect by its name.
enum : unsigned {
  kStrNoPhotoSelected = 147,
  kStrBackgroundNotEditable = 180,
  kStrReplacePicture = 31325,
  kStrRedEye = 31547,
};

// The tool window's ids form two runs, 5501 to 5503 and 5511 to 5519, and the code tests them as
// ranges. An id added inside a run counts as a tool command at once.
enum : UINT {
  kCmdPhotoEffects = 2031,
  kCmdEditBackground = 805,
  kCmdDrawTools = 2016,
  kCmdGrid = 782,
  kCmdRulers = 783,
  kCmdSave = 3002,
  kCmdSaveAs = 3003,
  kCmdRegionWhole = 5501,
  kCmdRegionEllipse = 5503,
  kCmdToolSelect = 5511,
  kCmdPaintColor = 5515,
  kCmdToolCrop = 5519,
};

const kv::StringEntry kPhotoEditStrings[] = {
    {kStrNoPhotoSelected, "Kein Foto gewählt! Bitte wählen Sie zuvor ein Foto aus."},
    {kStrBackgroundNotEditable, "Der Hintergrund kann nicht bearbeitet werden."},
    {kStrReplacePicture,
     "Das Bild wurde verändert. Soll es das in Ihrer geöffneten Vorlage enthaltene Bild ersetzen?"},
};
// Must stay below the table: objects in one source file are initialised in the order they are
// declared.
const kv::StringRegistrar kPhotoEditStringRegistrar(kPhotoEditStrings);

// The current application mode, whichever it is, not just picture editing. Without an interface
// manager the result is 0.
int PictureEditMode() { return g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : 0; }

// Null when the main window has no such pane or holds another type there, so callers have to
// check.
CEditPictureGroupWnd* PicturePane(const CMainWnd& main) {
  return dynamic_cast<CEditPictureGroupWnd*>(main.GetEditPictureGroupWnd());
}

// For callbacks that are given no main window. They look it up on every call, so they hold no
// pointer to a window that may be gone.
CMainWnd* HostMainWnd() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

CEditPictureGroupWnd* HostPane() {
  CMainWnd* main = HostMainWnd();
  return main ? PicturePane(*main) : nullptr;
}

CPictureProject* AppPictureProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetPictureProject() : nullptr;
}

// The photo project of a picture: a copy of it with the stored operations computed
// afresh, so the editor starts from what the page shows.
std::unique_ptr<CPictureProject> BuildPictureProject(const CPictureInfo& picture,
                                                     const CPictureOperationList& operations) {
  // The editor works on a clone, so the page object's own picture stays as it is until the result
  // is written back.
  auto project = std::make_unique<CPictureProject>(picture.Clone(), nullptr);
  project->AddOperations(operations, true);
  // Steps count from 0: three entries make step 2 current, the last one. Converting to int before
  // subtracting turns an empty list into -1 instead of a huge unsigned number.
  project->SetCurrentStep(int(project->GetOperations().size()) - 1, true);
  return project;
}

// Makes the project current and moves to picture editing, the source remembered.
void EnterPictureEditing(CMainWnd& main, CDrawObj* source, std::unique_ptr<CPictureProject> project) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CEditPictureGroupWnd* pane = PicturePane(main);
  // All three are checked before anything is changed, so a failed entry leaves mode, pane and
  // current project alone and the new project is simply destroyed.
  if (!app || !pane || !g_pInterfaceMgr) return;
  pane->SetEditedObject(source);
  app->SetPictureProject(std::move(project));
  // Reached through the background command only: OnPhotoEffects leaves picture editing when it is
  // already on.
  if (PictureEditMode() == APPMODE_EDIT_PICTURE) {
    // A new photo while the editor is open: the pane starts over with it.
    pane->Show(false);
    pane->Show(true);
    main.UpdateLayoutForMode();
    return;
  }
  // The layout has to be saved while GetAppMode still returns the old mode; after SetAppMode it
  // would be filed under picture editing.
  g_pInterfaceMgr->SaveModeLayout(g_pInterfaceMgr->GetAppMode());
  g_pInterfaceMgr->SetAppMode(APPMODE_EDIT_PICTURE);
  main.UpdateLayoutForMode();
}

// The effect's progress on the pane's progress bar; the plug-in goes on.
int ReportEffectProgress(int percent, intptr_t) {
  // The percentage serves directly as the position because OnEffectListChanged sets the bar's
  // range to 0 to 100.
  if (CEditPictureGroupWnd* pane = HostPane())
    if (CXMLProgressCtrl* progress = pane->GetProgressCtrl()) progress->SetPos(percent);
  return 1;
}

// Goes by the displayed name, ignoring case, so the effect's name and string 31547 must stay the
// same text.
bool IsRedEye(const CEffect& effect) {
  return kv::EqualsNoCase(effect.GetName(), kv::LoadString(kStrRedEye));
}

// The photo's history up to its current step goes onto the object, with the picture it
// started from: the object computes the result from its item and the list, as one undo
// step.
void WriteBack(CMainWnd& main, CEditPictureGroupWnd& pane, const CPictureProject& project) {
  CDrawObj* target = pane.GetEditedObject();
  const CPictureOperation* start = project.GetOperationAt(0);
  // Step 0 carries the picture the editing started from. Without it, a target or an undo manager,
  // nothing is written.
  if (!target || !g_pUndoManager || !start || !start->GetPicture()) return;
  CPictureOperationList operations;
  project.CopyResultSteps(operations);
  // The command takes over the list by move, so operations must not be used after this call.
  g_pUndoManager->Execute(
      std::make_unique<UndoRedo::CPictureOpListCommand>(target, std::move(operations), *start->GetPicture()));
  // Repaints project editing after the object has changed. A background lies behind everything on
  // the side and needs the whole view; another object needs only its own area.
  if (auto* view = dynamic_cast<CTemplatesView*>(main.GetModeView(APPMODE_EDIT_PROJECT))) {
    if (dynamic_cast<CDrawBackground*>(target))
      view->Invalidate(TRUE);
    else
      view->InvalidateDrawObj(target);
  }
}

// The one picture object selected in the editing view; null for none, several or another
// kind of object.
CDrawPicture* SelectedPicture(CMainWnd& main) {
  auto* view = dynamic_cast<CTemplatesView*>(main.GetModeView(APPMODE_EDIT_PROJECT));
  const std::vector<CDrawObj*>* selection = view ? &view->GetSelection() : nullptr;
  // The size is tested first, so front() is never called on an empty selection.
  return selection && selection->size() == 1 ? dynamic_cast<CDrawPicture*>(selection->front()) : nullptr;
}

// Works as a switch: in picture editing it goes back to the project, in project editing it opens
// the selected photo, and in other modes it does nothing.
void OnPhotoEffects(CMainWnd& main) {
  const int mode = PictureEditMode();
  if (mode == APPMODE_EDIT_PICTURE) {
    main.OnGoToEditProject();
    return;
  }
  if (mode != APPMODE_EDIT_PROJECT) return;
  CDrawPicture* picture = SelectedPicture(main);
  if (!picture) {
    kv::ShowMessage(kStrNoPhotoSelected, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  kv::PhotoItem* item = picture->GetItem();
  const CPictureInfo* image = item ? item->GetImage() : nullptr;
  // A photo object is selected but has no usable picture, so there is only a beep and no message.
  if (!image || !image->IsValid()) {
    MessageBeep(0xFFFFFFFFu);
    return;
  }
  EnterPictureEditing(main, picture, BuildPictureProject(*image, picture->GetOperations()));
}

// Unlike OnPhotoEffects it tests no mode, so it can also swap the photo while the editor is open.
// Without a project or sheet it returns silently; a background without a valid picture gets the
// message.
void OnEditBackgroundPicture(CMainWnd& main) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CXmlSheet* sheet = app && app->GetCurrentProject() ? CTemplatesView::GetCurrentSheet() : nullptr;
  if (!sheet) return;
  auto* background = dynamic_cast<CDrawBackground*>(sheet->GetBackground());
  kv::BackgroundItem* item = background ? background->GetItem() : nullptr;
  const CPictureInfo* image = item ? item->GetImage() : nullptr;
  if (!background || !image || !image->IsValid()) {
    kv::ShowMessage(kStrBackgroundNotEditable, kv::MB_OK | kv::MB_ICONINFORMATION);
    return;
  }
  EnterPictureEditing(main, background, BuildPictureProject(*image, background->GetOperations()));
}

// The tool window's buttons: the photo tools, the region's shapes and the paint colour.
void OnPhotoToolCommand(CMainWnd& main, UINT id) {
  CEditPictureGroupWnd* pane = PicturePane(main);
  if (id >= kCmdRegionWhole && id <= kCmdRegionEllipse) {
    // The region mode is the distance from the first id: 5501 gives 0 and 5503 gives 2. The mode
    // is set before the tool becomes current.
    GetSelRgnTool()->SetMode(int(id - kCmdRegionWhole));
    SetCurrentEffTool(CEffTool::kRegion);
    if (pane) {
      pane->UpdateDrawToolWnd();
      if (CPictureView* view = pane->GetPictureView()) view->Invalidate(TRUE);
    }
    return;
  }
  if (id == kCmdPaintColor) {
    CColorDialog dialog(GetEffPaintColor(), 0, &main);
    // Cancelling the dialog keeps the old paint colour.
    if (dialog.DoModal() != IDOK) return;
    SetEffPaintColor(dialog.GetColor());
    if (pane) pane->UpdateDrawToolWnd();
    return;
  }
  // 5515 is left out because it is the paint colour, handled above, and not a tool.
  static const struct {
    UINT command;
    int tool;
  } kTools[] = {{5511, CEffTool::kSelect},     {5512, CEffTool::kZoom},       {5513, CEffTool::kCloneStamp},
                {5514, CEffTool::kPencil},     {5516, CEffTool::kEyeDropper}, {5517, CEffTool::kHand},
                {5518, CEffTool::kFill},       {5519, CEffTool::kCrop}};
  for (const auto& entry : kTools) {
    if (entry.command != id) continue;
    SetCurrentEffTool(entry.tool);
    // Selecting and cropping are applied to the pane at once; the other six tools only become the
    // current tool here.
    if (pane && (id == kCmdToolSelect || id == kCmdToolCrop)) pane->ApplyCurrentTool();
    return;
  }
}

}  // namespace

namespace kv::shell {

// Fills in all callbacks first and then hands the finished host over by move. Each callback finds
// the pane when it is called, so this can run before the pane exists; without a pane the callback
// does nothing.
void InstallPhotoEditHost() {
  kv::photo::PhotoEditHost host;
  host.project = AppPictureProject;
  host.applyCurrentTool = [] {
    if (CEditPictureGroupWnd* pane = HostPane()) pane->ApplyCurrentTool();
  };
  // The operation is passed by ownership: if there is no pane, it is destroyed when the callback
  // returns.
  host.setPendingOperation = [](std::unique_ptr<CPictureOperation> operation) {
    if (CEditPictureGroupWnd* pane = HostPane()) pane->SetCurrentOperation(std::move(operation));
  };
  host.takeOverStrokes = [] {
    CEditPictureGroupWnd* pane = HostPane();
    // Without a pane the answer is false, as no strokes were taken over.
    return pane && pane->TakeOverStrokes();
  };
  host.pictureChanged = [] {
    if (CEditPictureGroupWnd* pane = HostPane()) pane->RefreshPictureView(true);
  };
  host.toolsChanged = [] {
    if (CEditPictureGroupWnd* pane = HostPane()) pane->UpdateDrawToolWnd();
  };
  host.zoomChanged = [](int zoom) {
    if (CEditPictureGroupWnd* pane = HostPane()) pane->UpdateZoomCombo(zoom);
  };
  host.gridSettings = [](int& spacing, int& style, COLORREF& color) {
    // The three references keep the caller's values when there is no interface manager.
    if (!g_pInterfaceMgr) return;
    const CEditPictureModuleSettings* settings = g_pInterfaceMgr->GetEditPictureModuleSettings();
    spacing = settings->GetGridSpacing();
    style = settings->GetGridStyle();
    color = settings->GetGridColor();
  };
  kv::photo::SetPhotoEditHost(std::move(host));
}

// With probe set, the result tells whether the command is on offer and no handler runs. Without it
// the command is carried out, and false means that it was not handled here.
bool RoutePhotoEditCommand(CMainWnd& main, UINT id, bool probe) {
  switch (id) {
    case kCmdPhotoEffects:
      // Offered with a photo selected in project editing, and as the way back.
      if (probe)
        return PictureEditMode() == APPMODE_EDIT_PICTURE ||
               (PictureEditMode() == APPMODE_EDIT_PROJECT && SelectedPicture(main));
      OnPhotoEffects(main);
      return true;
    case kCmdEditBackground:
      // Offered without looking at the background; whether it can be edited is decided, and
      // reported, when the command runs.
      if (!probe) OnEditBackgroundPicture(main);
      return true;
    case kCmdSave:
    // Both save commands lead to SavePictureAs in picture editing. In other modes pane stays null
    // and the result is false.
    case kCmdSaveAs: {
      CEditPictureGroupWnd* pane = PictureEditMode() == APPMODE_EDIT_PICTURE ? PicturePane(main) : nullptr;
      CPictureView* view = pane ? pane->GetPictureView() : nullptr;
      // Shown disabled while the picture project holds no picture to write.
      if (!view || !view->CanSavePicture()) return false;
      if (!probe) view->SavePictureAs();
      return true;
    }
    case kCmdDrawTools:
    case kCmdGrid:
    // Passed on as a plain command, which needs no CCmdUI; the probe flag goes along.
    case kCmdRulers: return RoutePictureViewCommand(main, id, CN_COMMAND, nullptr, probe);
    default:
      // Lets through the two runs of tool ids and drops the gap between them: 5507 is above 5503
      // and below 5511, so it is refused.
      if (id < kCmdRegionWhole || id > kCmdToolCrop || (id > kCmdRegionEllipse && id < kCmdToolSelect)) return false;
      if (PictureEditMode() != APPMODE_EDIT_PICTURE) return false;
      if (!probe) OnPhotoToolCommand(main, id);
      return true;
  }
}

// Serves two kinds of call: CN_COMMAND switches something, CN_UPDATE_COMMAND_UI only sets the menu
// entry's state. A probe ends before either and never touches cmdUI.
bool RoutePictureViewCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (id != kCmdDrawTools && id != kCmdGrid && id != kCmdRulers) return false;
  if (PictureEditMode() != APPMODE_EDIT_PICTURE) return false;
  CEditPictureGroupWnd* pane = PicturePane(main);
  if (!pane || (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI)) return false;
  if (probe) return true;
  CPictureView* view = pane->GetPictureView();
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!cmdUI) return false;
    CWnd* tools = pane->GetDrawToolWnd();
    // The pane may have no tool window, or one whose handle is no longer valid, so both are tested
    // before asking for visibility.
    bool shown = tools && IsWindow(tools->GetSafeHwnd()) && tools->IsWindowVisible();
    if (id != kCmdDrawTools) shown = view && (id == kCmdGrid ? view->IsGridShown() : view->AreRulersShown());
    // The condition reads as (draw tools or view): the tool window can be switched without a
    // picture view, while grid and rulers need one.
    cmdUI->Enable(id == kCmdDrawTools || view ? TRUE : FALSE);
    cmdUI->SetCheck(shown ? 1 : 0);
    return true;
  }
  if (id == kCmdDrawTools)
    pane->ToggleDrawToolWnd();
  else if (view && id == kCmdGrid)
    view->ToggleGrid();
  else if (view)
    view->ToggleRulers();
  // Comes after the switch so that the toolbar is updated from the new state.
  pane->UpdateToolbar();
  return true;
}

bool IsProjectEditCommand(UINT id) {
  switch (id) {
    case 2004:  // Rückgängig
    case 2005:  // Wiederholen
    case 3004:  // the toolbar's Rückgängig and Wiederholen
    case 3005:
    case 2006:  // Ausschneiden
    case 2010:  // Kopieren
    case 2011:  // Einfügen
    case 2012:  // Löschen
      return true;
    default: return false;
  }
}

// Turns the chosen effect into the pane's pending operation. The order matters: the old operation
// is looked at before it is replaced, the strength is set before the tool is applied, and the
// strip comes last because filling it can select a tile, which applies the tool again.
void OnEffectListChanged(CMainWnd& main, CEffect* effect) {
  // Happens even when no effect is chosen, so clearing the list's selection also drops the current
  // tool.
  SetCurrentEffTool(CEffTool::kSelect);
  CEditPictureGroupWnd* pane = PicturePane(main);
  if (!effect || !pane) return;
  auto* current = dynamic_cast<CPictureOperationEffect*>(pane->GetCurrentOperation());
  // Red eye works with its own kind of selection. The user's selection is saved on the way in and
  // restored when the pending operation was red eye and the new effect is not.
  if (IsRedEye(*effect)) {
    pane->SaveSelection();
    pane->SwitchSelectionToMode2();
  } else if (current && current->GetEffect() && IsRedEye(*current->GetEffect())) {
    pane->RestoreSelection();
  }
  // The strength and callback are changed on a clone, so the effect in the list keeps its own
  // values.
  std::unique_ptr<CEffect> clone = effect->Clone();
  CXMLProgressCtrl* progress = pane->GetProgressCtrl();
  if (clone->HasProgress()) {
    if (progress) {
      progress->SetRange32(0, 100);
      progress->SetPos(0);
      progress->ShowWindow(SW_SHOW);
    }
    clone->SetProgressCallback(ReportEffectProgress);
  } else {
    if (progress) progress->ShowWindow(SW_HIDE);
    clone->SetProgressCallback(nullptr);
  }
  // The slider takes the range and the value of a strength; the preview starts there.
  if (const EffectParam* strength = clone->GetParam(0); strength && strength->m_nKind == EffectParam::kRange) {
    // The range needs two values, the minimum and the maximum; with fewer the slider keeps its old
    // range.
    if (CXMLSliderWnd* slider = pane->GetStrengthSlider(); slider && strength->m_values.size() >= 2)
      slider->SetRange(strength->m_values[0], strength->m_values[1]);
    pane->SetStrengthSlider(strength->m_nValue);
    pane->SetEffectStrength(strength->m_nValue);
  } else {
    pane->SetEffectStrength(clone->GetParamValue(0));
  }
  // Taken before the move below empties clone. The operation owns the effect from then on, and the
  // strip only borrows this pointer.
  CEffect* pending = clone.get();
  pane->SetCurrentOperation(std::make_unique<CPictureOperationEffect>(std::move(clone), nullptr));
  pane->ApplyCurrentTool();
  // The strip shows the pending effect at its strengths; its choice reaches the preview
  // and what "Übernehmen" commits.
  if (CPictureEffFrameWnd* strip = pane->GetEffectFrame()) {
    CPictureProject* project = AppPictureProject();
    strip->SetEffect(pending, project ? project->GetOriginalPicture() : nullptr);
  }
}

void OnStrengthSliderMoved(CMainWnd& main, int position) {
  CEditPictureGroupWnd* pane = PicturePane(main);
  if (!pane) return;
  // The strength goes in first, as applying the tool is what brings it into the preview.
  pane->SetEffectStrength(position);
  pane->ApplyCurrentTool();
}

// Returns true when the mode may be left, including when there was nothing to ask about.
bool FinishPictureEditing(CMainWnd& main) {
  CEditPictureGroupWnd* pane = PicturePane(main);
  CPictureProject* project = AppPictureProject();
  // What was painted and not yet taken over counts as a change like any other.
  if (pane) pane->TakeOverStrokes();
  if (!pane || !project || !pane->IsCommitted()) return true;
  const int answer =
      kv::ShowMessage(kStrReplacePicture, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK);
  // The committed flag stays set, so the next attempt to leave asks again.
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    // A steady clock, so a change of the system time cannot distort the logged duration.
    const auto started = std::chrono::steady_clock::now();
    WriteBack(main, *pane, *project);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    WriteLog("Edit picture group: picture back on the side after %lld ms\n", static_cast<long long>(ms.count()));
  }
  // Decided either way: nothing asks again on the next way out.
  pane->SetCommitted(false);
  return true;
}

}  // namespace kv::shell
