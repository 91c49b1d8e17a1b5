// The main window's navigation between the modes, its project commands (new, open, the
// wizard from the selection) and its edit commands (undo, redo, delete).
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "albums/KVObjData.h"
#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/ProgressCallbackInfo.h"
#include "document/ProjectKinds.h"
#include "document/XmlSheet.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawBackground.h"
#include "photo/PictureProject.h"
#include "document/ProjectName.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "shell/app/FileTypeWords.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/Globals.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/commands/MultipagePrjCountDlg.h"
#include "shell/app/PavrinoApp.h"
#include "shell/photo/PhotoEditMode.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/commands/ProjectManagerCommand.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/TemplatesView.h"
#include "templates/catalogue/AddTplFamilyDlg.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectWizardView.h"
#include "templates/selection/SelectionPane.h"
#include "ui/ProgressDialog.h"
#include "ui/XMLAniButton.h"
#include "undo/ItemCommands.h"
#include "undo/UndoManager.h"

namespace {

enum : unsigned {
  kStrMainModeSaveQuestion = 31406,
  kStrMainNewSaveQuestion = 31404,
  kStrMainDeleteFiles = 349,
  kStrMainAllFiles = 386,
  kStrMainSaveFailed = 61523,
  // Our own: saving a project as a template needs a family to list it in.
  kStrNoFamilyForTemplate = 31997,
  // Our own: where a template saved from a project went.
  kStrTemplateSavedWhere = 31998,
};

// The commands of this file.
enum : UINT {
  kMainCmdTemplateWizard = 771,
  kMainCmdNew = 801,
  kMainCmdNewButton = 3008,
  kMainCmdOpen = 1050,
  kMainCmdOpenButton = 3001,
  kMainCmdWizardFromSelection = 892,
  kMainCmdUndo = 2004,
  kMainCmdUndoButton = 3004,
  kMainCmdRedo = 2005,
  kMainCmdRedoButton = 3005,
  kMainCmdDelete = 2012,
  kMainCmdDuplicateTemplate = CSelectFamilyView::kCmdDuplicate,
  kMainCmdMakeMasterTemplate = CSelectFamilyView::kCmdMakeMaster,
  // The family and template views' delete commands (menu and key).
  kMainCmdDeleteSelected = CSelectFamilyView::kCmdDelete,
  kMainCmdDeleteKey = CSelectFamilyView::kCmdDeleteKey,
};

const kv::StringEntry kMainWndCommandStrings[] = {
    {kStrMainModeSaveQuestion,
     "Sie wechseln nun in einen anderen Programm-Modus. Dabei gehen alle Änderungen in Ihrem aktuellen Dokument "
     "verloren, wenn Sie es nicht zuvor speichern.\nSoll das Dokument gespeichert werden?"},
    {kStrMainDeleteFiles, "Soll die Vorlagendatei von der Festplatte gelöscht werden?"},
    {kStrMainAllFiles, "alle Pavrino Dateien"},
    {kStrNoFamilyForTemplate,
     "Die Vorlage kann nicht gespeichert werden: Es ist keine Vorlagen-Familie dieser Kategorie gewählt. Bitte "
     "wählen Sie zuerst in der Familienauswahl die Familie, in die die Vorlage gehört."},
    {kStrTemplateSavedWhere, "Die Vorlage \"%s\" ist in der Familie \"%s\" gespeichert:\n%s"},
};
const kv::StringRegistrar kMainWndCommandStringRegistrar(kMainWndCommandStrings);

bool CommandsAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

int CommandsAppMode() { return g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : 0; }

template <class Pane>
Pane* CommandsPane(const CMainWnd& main, int skinId) {
  return dynamic_cast<Pane*>(main.GetGroupWnd(skinId));
}

// The template selected in the family view, whose running fill is stopped first; without
// one, 31318 is shown and the answer is null.
CXmlProject* SelectedFamilyTemplate(const CMainWnd& main) {
  auto* family = CommandsPane<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily);
  CSelectFamilyView* view = family ? family->GetSelectView() : nullptr;
  if (view) view->StopFilling();
  CXmlProject* selected = view ? view->GetSelectedItem() : nullptr;
  if (!selected) kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
  return selected;
}

// The project that becomes current, or the one the wizard gets.
void MakeCurrentProject(std::unique_ptr<CXmlProject> project) {
  if (CPavrinoApp* app = CPavrinoApp::Instance()) app->SetCurrentProject(project.release());
}

void GiveCurrentUser(CXmlProject& project) {
  CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  if (user) project.SetUser(std::unique_ptr<CUser>(user->Clone()));
}

// The progress window of a long preparation; its callback steps the bar.
class PreparationProgress {
 public:
  PreparationProgress(CWnd* owner, const CBaseProject& project) : dialog_(owner) {
    dialog_.SetRange(std::max(1, project.GetObjectCount()));
    dialog_.SetStep(1);
    if (dialog_.Create(IDD_PROGRESS, owner)) dialog_.ShowWindow(SW_SHOW);
    info_.callback = [](void* context, const std::string& text) {
      auto* dialog = static_cast<CProgressDialog*>(context);
      if (!text.empty()) dialog->SetText(text);
      dialog->StepIt();
    };
    info_.context = &dialog_;
  }
  ~PreparationProgress() {
    if (dialog_.GetSafeHwnd()) dialog_.DestroyWindow();
  }
  const ProgressCallbackInfo* Info() const { return &info_; }

 private:
  CProgressDialog dialog_;
  ProgressCallbackInfo info_;
};

// Every page runs its pass over its sides. No side has work of its own to do there yet.
void UpdateProjectSheets(CXmlProject&) {}

// Prepares every page, with a progress window when `owner` is given.
void PrepareAllPages(CXmlProject& project, CWnd* owner) {
  if (!owner) {
    project.Initialize(-1, -1, nullptr);
    return;
  }
  PreparationProgress progress(owner, project);
  project.Initialize(-1, -1, progress.Info());
}

// A book or newspaper made from a template asks for its number of pages and repeats one
// of its pages to reach it (which one: kv::MultipagePageRepeat).
void AskPageCount(CXmlProject& project, CWnd* owner) {
  const bool book = dynamic_cast<CBookProject*>(&project) != nullptr;
  const bool newspaper = dynamic_cast<CNewspaperProject*>(&project) != nullptr;
  if (!book && !newspaper) return;
  CMultipagePrjCountDlg dialog(&project, owner);
  if (dialog.DoModal() != IDOK) return;
  const kv::PageRepeat repeat = kv::MultipagePageRepeat(project, dialog.GetPageCount());
  if (repeat.count <= 1 || repeat.index >= project.GetPageCount()) return;
  PreparationProgress progress(owner, project);
  project.DuplicatePage(repeat.index, uint32_t(repeat.count), progress.Info());
}

// The template path, its full path and the category of a selected family or occasion
// entry; false when it names none.
struct FamilyTemplate {
  std::string path;
  std::string fullPath;
  CKVCategory* category = nullptr;
};

bool ResolveFamilyTemplate(CObject* object, FamilyTemplate& out) {
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) {
    if (family->IsSingleTemplate()) {
      if (family->GetTemplateList().empty()) return false;
      out.path = family->GetTemplateList().front();
    } else {
      out.path = family->GetMasterPath();
    }
    out.fullPath = family->GetFullPath(out.path);
    out.category = family->GetCategory();
    return out.category != nullptr;
  }
  if (auto* entry = dynamic_cast<COccTplFamily*>(object)) {
    CXmlTplFamily* family = entry->FindFamily();
    if (!family) return false;
    out.path = entry->GetMasterPath();
    out.fullPath = entry->GetFullPath(out.path);
    out.category = family->GetCategory();
    return out.category != nullptr;
  }
  return false;
}

// The project of a selected family's template, loaded and prepared; null, reported,
// when the template does not load.
std::unique_ptr<CXmlProject> BuildProjectFromFamily(CObject* object, CWnd* progressOwner) {
  FamilyTemplate tpl;
  if (!ResolveFamilyTemplate(object, tpl)) return nullptr;
  std::unique_ptr<CXmlProject> project = tpl.category->CreateEmptyProject();
  if (!project) return nullptr;
  project->SetCategory(tpl.category);
  GiveCurrentUser(*project);
  // A template that does not load is reported by the project itself; nothing is handed on.
  if (!project->Load(tpl.fullPath.empty() ? tpl.path : tpl.fullPath, false, false)) return nullptr;
  project->SetOriginalPathName(tpl.path);
  PrepareAllPages(*project, progressOwner);
  UpdateProjectSheets(*project);
  return project;
}

// A copy of a template project (or of the current project), prepared.
std::unique_ptr<CXmlProject> CopyProject(const CXmlProject& source, int page, CWnd* progressOwner) {
  std::unique_ptr<CXmlProject> copy = source.Clone(nullptr);
  if (!copy) return nullptr;
  if (page >= 0 || !progressOwner)
    copy->Initialize(page, -1, nullptr);
  else
    PrepareAllPages(*copy, progressOwner);
  return copy;
}

// ---- new templates (authoring) --------------------------------------------------------------

// The document properties of a template made for the album: author and company from the
// template-creation settings, the title "type/category/album" and, where those settings
// say so, the album's name as subject.
void GiveNewTemplateProperties(CXmlProject& project, const CTplAlbum& album) {
  const CKVCategory* category = album.GetCategory();
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!type) return;
  if (const CCreateTplMgr* creation = CCreateTplMgr::Instance()) {
    project.SetAuthor(creation->GetAuthor());
    project.SetCompany(creation->GetCompany());
    if (creation->IsSubcategoryAsOccasion()) project.SetSubject(album.GetName());
  }
  project.SetTitle(type->GetName() + "/" + category->GetName() + "/" + album.GetName());
}

// Saves the project, with previews, as a new template of the family (in the user's data)
// and answers its template path; empty when the family has no place for one or the save
// failed (the project reported that).
// `written`, when given, receives the file written.
std::string SaveAsNewTemplate(CXmlProject& project, const CXmlTplFamily& family, std::string* written = nullptr) {
  const CPrjType* type = family.GetPrjType();
  const std::string path = family.MakeNewTemplatePath();
  if (!type || path.empty()) return {};
  const std::filesystem::path file =
      kv::DataFileForWriting(kv::GetPrjTypeFolder(type) + path + "." + type->GetTemplateExtension());
  if (file.empty()) return {};
  project.SetOriginalPathName(path);
  if (!project.SaveAs(file.string(), false, true)) return {};
  if (written) *written = file.string();
  return path;
}

// The new family of the template view's "new family" item: its name and folder asked
// for, its family file and first template (the master) written, and the family added to
// the main window's current album, which is saved with its category list. The master
// becomes the current project and the family the family pane's current item. False when
// the user cancels or the family cannot be written (reported).
bool AddTemplateFamily(CMainWnd& main) {
  CTplAlbum* album = main.GetCurrentTplAlbum();
  CKVCategory* category = album ? album->GetCategory() : nullptr;
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  CKVObjMgr* objects = CKVObjMgr::Instance();
  if (!type || !objects) return false;
  CAddTplFamilyDlg dialog(album, &main);
  if (dialog.DoModal() != IDOK) return false;
  const std::string folder = dialog.GetResultFolder();
  const std::string name = dialog.GetName();
  if (!objects->WriteTplFamilyFile(type, folder, name)) {
    kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  auto family = std::make_unique<CXmlTplFamily>(std::string(), album, false);
  family->SetFolder(folder);
  family->SetName(name);
  family->SetPath(folder + "\\" + name);
  std::unique_ptr<CXmlProject> project = category->CreateProject();
  if (!project) return false;
  project->SetCategory(category);
  GiveNewTemplateProperties(*project, *album);
  const std::string master = SaveAsNewTemplate(*project, *family);
  if (!master.empty()) {
    family->SetMasterPath(master);
    family->AddTemplate(master, true);
  }
  CXmlTplFamily* added = family.get();
  album->AttachFamily(family.release());
  // The album lives in its category's list: without that file the family would be gone
  // at the next start.
  if (!album->SaveListed()) kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
  if (auto* pane = CommandsPane<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily)) pane->SetCurrentItem(added);
  project->Initialize(-1, -1, nullptr);
  GiveCurrentUser(*project);
  // Written as the family's first template, the new project holds nothing to save yet.
  if (!master.empty()) project->SetModified(false);
  MakeCurrentProject(std::move(project));
  return true;
}

}  // namespace

const kv::CommandEntry<CMainWnd> CMainWnd::kWorkCommands[16] = {
    {CMainWnd::kNavType, CMainWnd::kNavProject, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdTemplateWizard, kMainCmdTemplateWizard, &CMainWnd::OnWorkCommand, &CMainWnd::OnUpdateTemplateWizard},
    {kMainCmdNew, kMainCmdNew, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdNewButton, kMainCmdNewButton, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdOpen, kMainCmdOpen, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdOpenButton, kMainCmdOpenButton, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdWizardFromSelection, kMainCmdWizardFromSelection, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdUndo, kMainCmdUndo, &CMainWnd::OnWorkCommand, &CMainWnd::OnUpdateEditUndo},
    {kMainCmdUndoButton, kMainCmdUndoButton, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdRedo, kMainCmdRedo, &CMainWnd::OnWorkCommand, &CMainWnd::OnUpdateEditRedo},
    {kMainCmdRedoButton, kMainCmdRedoButton, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdDelete, kMainCmdDelete, &CMainWnd::OnWorkCommand, &CMainWnd::OnUpdateEditDelete},
    {kMainCmdDuplicateTemplate, kMainCmdDuplicateTemplate, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdMakeMasterTemplate, kMainCmdMakeMasterTemplate, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdDeleteSelected, kMainCmdDeleteSelected, &CMainWnd::OnWorkCommand, nullptr},
    {kMainCmdDeleteKey, kMainCmdDeleteKey, &CMainWnd::OnWorkCommand, nullptr},
};

void CMainWnd::OnWorkCommand(UINT id) {
  switch (id) {
    case kNavType: OnGoToMainScreen(); break;
    case kNavTemplate: OnGoToTemplates(); break;
    case kNavFamily: OnGoToFamilies(); break;
    case kNavWizard:
    case kMainCmdTemplateWizard: OnGoToWizard(); break;
    case kNavProject: OnGoToEditProject(); break;
    case kMainCmdNew:
    case kMainCmdNewButton: OnFileNew(); break;
    case kMainCmdOpen:
    case kMainCmdOpenButton: OnFileOpen(); break;
    case kMainCmdWizardFromSelection: OnWizardFromSelection(); break;
    case kMainCmdUndo:
    case kMainCmdUndoButton: OnEditUndo(); break;
    case kMainCmdRedo:
    case kMainCmdRedoButton: OnEditRedo(); break;
    case kMainCmdDelete:
    case kMainCmdDeleteSelected:
    case kMainCmdDeleteKey: OnEditDelete(); break;
    case kMainCmdDuplicateTemplate: OnDuplicateTemplate(); break;
    case kMainCmdMakeMasterTemplate: OnMakeMasterTemplate(); break;
    default: break;
  }
}

void CMainWnd::RecheckNavButton(int id) {
  if (auto* radio = dynamic_cast<CXMLAniRadioButton*>(FindChildById(id))) radio->Select();
}

void CMainWnd::MoveToMode(int mode) {
  if (!g_pInterfaceMgr) return;
  const int leaving = CommandsAppMode();
  g_pInterfaceMgr->SaveModeLayout(app_mode(leaving));
  ClearEditorSelection();
  // The picture editor's history points into the project; leaving it for a selection
  // screen ends that history as leaving project editing does.
  if (leaving == APPMODE_EDIT_PICTURE && mode >= APPMODE_SELECT_TYPE && mode <= APPMODE_WIZARD) {
    if (OpenClipboard(GetSafeHwnd())) {
      EmptyClipboard();
      CloseClipboard();
    }
    if (g_pUndoManager) g_pUndoManager->ClearAll();
  }
  g_pInterfaceMgr->SetAppMode(app_mode(mode));
  UpdateLayoutForMode();
  UpdateWindowTitle();
  // The photo, its copies and its history were the editor's: what was kept of them is on
  // the page now.
  if (leaving == APPMODE_EDIT_PICTURE && mode != APPMODE_EDIT_PICTURE) {
    if (CPavrinoApp* app = CPavrinoApp::Instance()) app->SetPictureProject(nullptr);
    kv::ReleaseSparePictureBlocks();
  }
}

void CMainWnd::UpdateWindowTitle() {
  std::string title(kv::kAppTitle);
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (CommandsAppMode() == APPMODE_EDIT_PROJECT && app && app->GetCurrentProject())
    title = kv::ProjectDisplayName(app->GetCurrentProject()) + " - " + title;
  if (GetWindowText() != title) SetWindowText(title.c_str());
}

void CMainWnd::EnterProjectEditing() {
  if (auto* radio = dynamic_cast<CXMLAniRadioButton*>(FindChildById(kNavProject))) {
    radio->Select();
    radio->StartTimer();
  }
  MoveToMode(APPMODE_EDIT_PROJECT);
}

void CMainWnd::EnterWizard(std::unique_ptr<CXmlProject> project) {
  if (auto* wizard = CommandsPane<CSelWizardGroupWnd>(*this, kGroupSelWizard)) wizard->SetProject(std::move(project));
  MoveToMode(APPMODE_WIZARD);
}

// ---- navigation ---------------------------------------------------------------------------

namespace {

// Leaving project editing or picture editing for a selection screen: a modified project
// is offered for saving first; false keeps the user where he is. `discard` tells that the
// user gave up its changes ("Nein"): the project is dropped once the move is done.
bool SaveBeforeLeavingEditors(CMainWnd& main, bool& discard) {
  discard = false;
  const int mode = CommandsAppMode();
  if (mode != APPMODE_EDIT_PROJECT && mode != APPMODE_EDIT_PICTURE) return true;
  if (mode == APPMODE_EDIT_PICTURE && !kv::shell::FinishPictureEditing(main)) return false;
  if (!main.AskToSaveCurrentProject(kStrMainModeSaveQuestion)) return false;
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* project = dynamic_cast<CXmlProject*>(app ? app->GetCurrentProject() : nullptr);
  discard = project && project->IsModified();
  return true;
}

// A project whose changes the user gave up is gone: nothing asks for it again.
void DropDiscardedProject(CMainWnd& main, bool discard) {
  if (!discard) return;
  if (auto* picture = dynamic_cast<CEditPictureGroupWnd*>(main.GetEditPictureGroupWnd()))
    picture->SetEditedObject(nullptr);
  if (CPavrinoApp* app = CPavrinoApp::Instance()) app->SetCurrentProject(nullptr);
}

}  // namespace

void CMainWnd::OnGoToMainScreen() {
  if (CommandsAppMode() == APPMODE_SELECT_TYPE) return;
  bool discard = false;
  if (!SaveBeforeLeavingEditors(*this, discard)) return;
  MoveToMode(APPMODE_SELECT_TYPE);
  DropDiscardedProject(*this, discard);
}

void CMainWnd::OnGoToTemplates() {
  const int mode = CommandsAppMode();
  if (mode == APPMODE_SELECT_TEMPLATE) return;
  if (mode == APPMODE_SELECT_TYPE) {
    auto* pane = CommandsPane<CSelTypeGroupWnd>(*this, kGroupSelType);
    CSelectTypeView* view = pane ? pane->GetSelectView() : nullptr;
    CObject* selected = view ? view->GetSelectedObject() : nullptr;
    if (!selected) {
      kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
      RecheckNavButton(kNavType);
      return;
    }
    bool chosen = false;
    if (auto* type = dynamic_cast<CPrjType*>(selected)) {
      SetCurrentPrjType(type);
      chosen = true;
    } else if (auto* occasion = dynamic_cast<COccasion*>(selected)) {
      SetCategorySelection(occasion);
      chosen = true;
    }
    if (chosen && !showBlankoPaper_ && !showDesignPaper_) return;
  }
  bool discard = false;
  if (!SaveBeforeLeavingEditors(*this, discard)) return;
  MoveToMode(APPMODE_SELECT_TEMPLATE);
  DropDiscardedProject(*this, discard);
}

void CMainWnd::OnGoToFamilies() {
  const int mode = CommandsAppMode();
  if (mode == APPMODE_SELECT_FAMILY) return;
  if (mode == APPMODE_SELECT_TYPE) {
    RecheckNavButton(kNavType);
    return;
  }
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
    CSelectTplView* view = templates ? templates->GetSelectView() : nullptr;
    if (!view) return;
    view->StopFilling();
    CPreviewObj* preview = view->GetSelectedPreview();
    if (!preview) {
      kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
      RecheckNavButton(kNavTemplate);
      return;
    }
    CObject* object = view->GetSelectedObject();
    auto* family = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily);
    if (auto* tplFamily = dynamic_cast<CXmlTplFamily*>(object)) {
      if (family) family->SetCurrentItem(tplFamily);
      if (tplFamily->IsSingleTemplate()) {
        if (tplFamily->GetTemplateList().empty()) return;
        std::unique_ptr<CXmlProject> project = BuildProjectFromFamily(tplFamily, nullptr);
        if (!project) return;
        if (CommandsAuthoringMode()) {
          MakeCurrentProject(std::move(project));
        } else if (auto* wizard = CommandsPane<CSelWizardGroupWnd>(*this, kGroupSelWizard)) {
          wizard->SetProject(std::move(project));
        }
      }
    } else if (dynamic_cast<COccTplFamily*>(object)) {
      if (family) family->SetCurrentItem(object);
    } else if (object || !AddTemplateFamily(*this)) {
      // No family, or the new family (the item without object) not made.
      RecheckNavButton(kNavTemplate);
      return;
    }
    MoveToMode(APPMODE_SELECT_FAMILY);
    return;
  }
  bool discard = false;
  if (!SaveBeforeLeavingEditors(*this, discard)) return;
  MoveToMode(APPMODE_SELECT_FAMILY);
  DropDiscardedProject(*this, discard);
}

void CMainWnd::OnGoToWizard() {
  const int mode = CommandsAppMode();
  switch (mode) {
    case APPMODE_SELECT_TYPE: RecheckNavButton(kNavType); return;
    case APPMODE_SELECT_TEMPLATE: {
      auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
      CSelectTplView* view = templates ? templates->GetSelectView() : nullptr;
      if (view) view->StopFilling();
      if (!view || !view->GetSelectedPreview()) {
        kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
        RecheckNavButton(kNavTemplate);
        return;
      }
      CObject* object = view->GetSelectedObject();
      if (auto* family = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily)) family->SetCurrentItem(object);
      std::unique_ptr<CXmlProject> project = BuildProjectFromFamily(object, this);
      if (!project) {
        RecheckNavButton(kNavTemplate);
        return;
      }
      EnterWizard(std::move(project));
      return;
    }
    case APPMODE_SELECT_FAMILY: {
      CXmlProject* selected = SelectedFamilyTemplate(*this);
      if (!selected) {
        RecheckNavButton(kNavFamily);
        return;
      }
      std::unique_ptr<CXmlProject> project = CopyProject(*selected, -1, this);
      if (!project) return;
      if (CommandsAuthoringMode()) {
        UpdateProjectSheets(*project);
        MakeCurrentProject(std::move(project));
        EnterProjectEditing();
      } else {
        EnterWizard(std::move(project));
      }
      return;
    }
    case APPMODE_EDIT_PROJECT: {
      CPavrinoApp* app = CPavrinoApp::Instance();
      auto* current = dynamic_cast<CXmlProject*>(app ? app->GetCurrentProject() : nullptr);
      std::unique_ptr<CXmlProject> copy = current ? current->Clone(nullptr) : nullptr;
      if (!copy) return;
      EnterWizard(std::move(copy));
      return;
    }
    case APPMODE_EDIT_PICTURE: {
      // The generator works on the card the photo belongs to: picture editing ends as its
      // way back to the card ends it, and the card goes to the generator as from project
      // editing, whose way back then leads to the card again.
      if (!HasCurrentCard()) return;
      if (!kv::shell::FinishPictureEditing(*this)) return;
      kv::shell::SuppressSourceAlbum() = true;
      MoveToMode(APPMODE_EDIT_PROJECT);
      if (CommandsAppMode() == APPMODE_EDIT_PROJECT) OnGoToWizard();
      return;
    }
    default: return;
  }
}

bool CMainWnd::HasCurrentCard() const {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app && dynamic_cast<CXmlProject*>(app->GetCurrentProject()) != nullptr;
}

void CMainWnd::OnUpdateTemplateWizard(CCmdUI* cmdUI) {
  // Picture editing offers the generator only with a card to give it.
  cmdUI->Enable(CommandsAppMode() != APPMODE_EDIT_PICTURE || HasCurrentCard());
}

void CMainWnd::OnGoToEditProject() {
  const int mode = CommandsAppMode();
  const bool authoring = CommandsAuthoringMode();
  switch (mode) {
    case APPMODE_SELECT_TYPE: RecheckNavButton(kNavType); return;
    case APPMODE_SELECT_TEMPLATE: {
      auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
      if (!templates) return;
      CSelectTplView* view = templates->GetSelectView();
      if (view) view->StopFilling();
      if (!view || !view->GetSelectedPreview()) {
        kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
        RecheckNavButton(kNavTemplate);
        return;
      }
      CObject* object = view->GetSelectedObject();
      if (dynamic_cast<CXmlTplFamily*>(object))
        if (auto* family = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily)) family->SetCurrentItem(object);
      std::unique_ptr<CXmlProject> project = BuildProjectFromFamily(object, this);
      if (!project) {
        RecheckNavButton(kNavTemplate);
        return;
      }
      project->SetModified(false);
      if (!authoring) AskPageCount(*project, this);
      MakeCurrentProject(std::move(project));
      MoveToMode(APPMODE_EDIT_PROJECT);
      return;
    }
    case APPMODE_SELECT_FAMILY: {
      CXmlProject* selected = SelectedFamilyTemplate(*this);
      if (!selected) {
        if (!authoring) RecheckNavButton(kNavFamily);
        return;
      }
      std::unique_ptr<CXmlProject> project = CopyProject(*selected, authoring ? 0 : -1, authoring ? nullptr : this);
      if (!project) return;
      if (authoring) UpdateProjectSheets(*project);
      project->SetModified(false);
      if (!authoring) AskPageCount(*project, this);
      MakeCurrentProject(std::move(project));
      MoveToMode(APPMODE_EDIT_PROJECT);
      return;
    }
    case APPMODE_WIZARD: {
      auto* wizard = CommandsPane<CSelWizardGroupWnd>(*this, kGroupSelWizard);
      CSelectWizardView* view = wizard ? wizard->GetSelectView() : nullptr;
      if (view) {
        view->StopAnimation();
        view->StopFilling();
      }
      if (!wizard || !wizard->GetProject() || (view && !view->GetSelectedPreview())) {
        kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
        RecheckNavButton(kNavWizard);
        return;
      }
      // The chosen variant's design goes onto the page the wizard works on.
      if (CKVObjData* record = view ? view->GetSelectedRecord() : nullptr)
        if (CXmlPage* page = wizard->GetProject()->GetPage(wizard->GetCurrentItem())) page->SetSheetBackground(0, record);
      std::unique_ptr<CXmlProject> copy = wizard->GetProject()->Clone(nullptr);
      if (!copy) return;
      UpdateProjectSheets(*copy);
      copy->SetModified(false);
      wizard->SetProject(nullptr);
      RecheckNavButton(kNavProject);
      MakeCurrentProject(std::move(copy));
      MoveToMode(APPMODE_EDIT_PROJECT);
      return;
    }
    case APPMODE_EDIT_PICTURE:
      if (!kv::shell::FinishPictureEditing(*this)) return;
      kv::shell::SuppressSourceAlbum() = true;
      MoveToMode(APPMODE_EDIT_PROJECT);
      return;
    default: return;
  }
}

// ---- project commands -----------------------------------------------------------------------

std::string CMainWnd::BuildOpenFilter(int mode) const {
  const bool authoring = CommandsAuthoringMode();
  const std::string projects = kv::LoadString(kv::kStrProjectWords);
  const std::string templates = kv::LoadString(kv::kStrTemplateWords);
  auto entry = [](const CPrjType& type, const std::string& words, const std::string& ext) {
    return kv::Format("%s %s (*.%s)|*.%s|", type.GetName().c_str(), words.c_str(), ext.c_str(), ext.c_str());
  };
  if (mode == APPMODE_SELECT_TYPE) {
    std::string patterns = kv::LoadString(kStrMainAllFiles) + "|";
    std::string entries;
    // Several product types share an extension; the first entry lists each once.
    std::set<std::string> listed;
    auto addPattern = [&](const std::string& ext) {
      if (listed.insert(kv::ToLower(ext)).second) patterns += "*." + ext + ";";
    };
    if (CKVObjMgr* objects = CKVObjMgr::Instance()) {
      for (const CPrjType* type : objects->GetPrjTypeList()) {
        entries += entry(*type, projects, type->GetProjectExtension());
        addPattern(type->GetProjectExtension());
        if (authoring) {
          entries += entry(*type, templates, type->GetTemplateExtension());
          addPattern(type->GetTemplateExtension());
        }
      }
    }
    return patterns + "|" + entries + "|";
  }
  const CPrjType* type = currentPrjType_;
  if (!type) return std::string();
  if (!authoring) return entry(*type, projects, type->GetProjectExtension());
  if (mode == APPMODE_WIZARD)
    return entry(*type, projects, type->GetProjectExtension()) + entry(*type, templates, type->GetTemplateExtension());
  return entry(*type, templates, type->GetTemplateExtension()) + "|";
}

namespace {

void StopSelectionFill(CMainWnd& main) {
  switch (CommandsAppMode()) {
    case APPMODE_SELECT_TEMPLATE:
      if (auto* pane = CommandsPane<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl))
        if (CSelectTplView* view = pane->GetSelectView()) view->StopFilling();
      break;
    case APPMODE_SELECT_FAMILY:
      if (auto* pane = CommandsPane<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily))
        if (CSelectFamilyView* view = pane->GetSelectView()) view->StopFilling();
      break;
    case APPMODE_WIZARD:
      if (auto* pane = CommandsPane<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard))
        if (CSelectWizardView* view = pane->GetSelectView()) view->StopFilling();
      break;
    default: break;
  }
}

}  // namespace

void CMainWnd::StopSelectionFillOfMode() { StopSelectionFill(*this); }

void CMainWnd::OnFileNew() {
  const int mode = CommandsAppMode();
  // In project editing "Neu" belongs to the editing view, which does not offer it yet.
  if (mode < APPMODE_SELECT_TEMPLATE || mode > APPMODE_WIZARD) return;
  StopSelectionFill(*this);
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
  CKVCategory* category = templates && templates->GetCategory() ? templates->GetCategory() : currentCategory_;
  if (!app || !category) return;
  if (!AskToSaveCurrentProject(kStrMainNewSaveQuestion)) return;
  if (!app->NewProject(category)) return;
  EnterProjectEditing();
}

void CMainWnd::OnFileOpen() {
  const int mode = CommandsAppMode();
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (!app) return;
  if (mode == APPMODE_EDIT_PROJECT) {
    if (auto* group = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd())) group->OnFileOpen();
    return;
  }
  if (mode < APPMODE_SELECT_TYPE || mode > APPMODE_WIZARD) return;
  const std::string filter = BuildOpenFilter(mode);
  if (filter.empty()) return;
  const std::string ext =
      mode == APPMODE_SELECT_TYPE || !currentPrjType_ ? std::string() : currentPrjType_->GetProjectExtension();
  CFileDialog dialog(TRUE, ext.empty() ? nullptr : ext.c_str(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter.c_str(), nullptr);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName();
  if (path.empty()) return;
  // A modified project is offered for saving before another replaces it.
  if (!AskToSaveCurrentProject(kStrMainNewSaveQuestion)) return;
  if (mode != APPMODE_SELECT_TYPE) StopSelectionFill(*this);
  // A file that is no project of this installation, or does not load, is reported and
  // changes nothing.
  CPrjType* fileType = nullptr;
  CKVCategory* fileCategory = nullptr;
  int tooMany = 0;
  if (!CXmlProject::ReadFileHeader(path, fileType, fileCategory, &tooMany) || !fileCategory) {
    kv::shell::ShowNotAProject(path, tooMany);
    return;
  }
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(path);
  if (!project) return;
  auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  if (mode == APPMODE_SELECT_TYPE && category) {
    SetCurrentCategory(category);
    SetCurrentPrjType(category->GetPrjType());
  }
  MakeCurrentProject(std::move(project));
  EnterProjectEditing();
}

void CMainWnd::OnWizardFromSelection() {
  const int mode = CommandsAppMode();
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
    CSelectTplView* view = templates ? templates->GetSelectView() : nullptr;
    if (view) view->StopFilling();
    auto* family = dynamic_cast<CXmlTplFamily*>(view ? view->GetSelectedObject() : nullptr);
    if (!family) {
      kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
      return;
    }
    if (auto* pane = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily)) pane->SetCurrentItem(family);
    if (family->GetTemplateList().empty()) return;
    // The first template of the list, not the master.
    CKVCategory* category = family->GetCategory();
    CKVObjMgr* objects = CKVObjMgr::Instance();
    const std::string path = family->GetTemplateList().front();
    const std::string full = objects ? objects->GetTemplateFilePath(path, currentPrjType_, false) : std::string();
    std::unique_ptr<CXmlProject> project = category ? category->CreateEmptyProject() : nullptr;
    if (!project) return;
    project->SetCategory(category);
    GiveCurrentUser(*project);
    // A template that does not load is reported by the project itself.
    if (!project->Load(full.empty() ? path : full, false, false)) return;
    project->SetOriginalPathName(path);
    project->Initialize(-1, -1, nullptr);
    EnterWizard(std::move(project));
  } else if (mode == APPMODE_SELECT_FAMILY) {
    CXmlProject* selected = SelectedFamilyTemplate(*this);
    if (!selected) return;
    if (std::unique_ptr<CXmlProject> copy = CopyProject(*selected, -1, nullptr)) EnterWizard(std::move(copy));
  } else if (mode == APPMODE_EDIT_PROJECT) {
    CPavrinoApp* app = CPavrinoApp::Instance();
    auto* current = dynamic_cast<CXmlProject*>(app ? app->GetCurrentProject() : nullptr);
    if (std::unique_ptr<CXmlProject> copy = current ? current->Clone(nullptr) : nullptr) EnterWizard(std::move(copy));
  }
}

// ---- edit commands --------------------------------------------------------------------------

namespace {

CTemplatesView* CommandsEditingView(const CMainWnd& main) {
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  return group ? group->GetTemplatesView() : nullptr;
}

}  // namespace

void CMainWnd::OnEditUndo() {
  if (CTemplatesView* view = CommandsEditingView(*this)) view->OnEditUndo();
}

void CMainWnd::OnEditRedo() {
  if (CTemplatesView* view = CommandsEditingView(*this)) view->OnEditRedo();
}

void CMainWnd::OnUpdateEditUndo(CCmdUI* cmdUI) {
  if (!CommandsEditingView(*this)) return;
  cmdUI->Enable(g_pUndoManager && g_pUndoManager->CanUndo());
}

void CMainWnd::OnUpdateEditRedo(CCmdUI* cmdUI) {
  if (!CommandsEditingView(*this)) return;
  cmdUI->Enable(g_pUndoManager && g_pUndoManager->CanRedo());
}

void CMainWnd::OnUpdateEditDelete(CCmdUI* cmdUI) {
  const int mode = CommandsAppMode();
  cmdUI->Enable(mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY);
}

void CMainWnd::OnEditDelete() {
  const int mode = CommandsAppMode();
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = CommandsPane<CSelTplGroupWnd>(*this, kGroupSelTpl);
    CSelectTplView* view = templates ? templates->GetSelectView() : nullptr;
    CPreviewObj* preview = view ? view->GetSelectedPreview() : nullptr;
    if (!preview) {
      kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
      return;
    }
    auto* family = dynamic_cast<CXmlTplFamily*>(view->GetSelectedObject());
    CTplAlbum* album = currentTplAlbum_ ? currentTplAlbum_ : family ? family->GetAlbum() : nullptr;
    if (!family || !album) return;
    const bool deleteFiles = kv::ShowMessage(kStrMainDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
    // The family pane must not keep the family that is about to go.
    auto* familyPane = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily);
    if (familyPane && familyPane->GetCurrentTplFamily() == family) familyPane->SetCurrentItem(nullptr);
    CXmlTplFamily* removed = family;
    const bool saved = album->RemoveFamily(removed, deleteFiles, true);
    // The family is gone once the pointer is cleared, even when the album's file could not
    // be written: the item must not keep it.
    if (removed) return;
    preview->SetObject(nullptr);
    view->RemoveItem(preview);
    if (!saved) kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
  } else if (mode == APPMODE_SELECT_FAMILY) {
    auto* pane = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily);
    CSelectFamilyView* view = pane ? pane->GetSelectView() : nullptr;
    CXmlProject* selected = view ? view->GetSelectedItem() : nullptr;
    CXmlTplFamily* family = pane ? pane->GetCurrentTplFamily() : nullptr;
    if (!selected) {
      kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
      return;
    }
    if (!family) return;
    const bool deleteFile = kv::ShowMessage(kStrMainDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
    if (!family->RemoveTemplate(selected->GetOriginalPathName(), deleteFile, true)) return;
    // The item owns the template's project: removing the item deletes it.
    CPreviewObj* preview = view->GetSelectedPreview();
    if (preview) view->RemoveItem(preview);
  }
  // Deleting page objects in project editing comes with the editing view's delete.
}

// ---- authoring commands of the family view ------------------------------------------------

namespace {

// In family selection: the selected template (31318 without one), with the family shown
// as `family`; null in other modes or without either.
CXmlProject* SelectedTemplateOfFamily(const CMainWnd& main, CXmlTplFamily*& family) {
  family = nullptr;
  if (CommandsAppMode() != APPMODE_SELECT_FAMILY) return nullptr;
  CXmlProject* selected = SelectedFamilyTemplate(main);
  auto* pane = CommandsPane<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily);
  family = selected && pane ? pane->GetCurrentTplFamily() : nullptr;
  return family ? selected : nullptr;
}

}  // namespace

void CMainWnd::OnDuplicateTemplate() {
  CXmlTplFamily* family = nullptr;
  CXmlProject* selected = SelectedTemplateOfFamily(*this, family);
  CTplAlbum* album = selected ? family->GetAlbum() : nullptr;
  if (!album || !family->GetPrjType()) return;
  std::unique_ptr<CXmlProject> copy = CopyProject(*selected, -1, nullptr);
  if (!copy) return;
  GiveNewTemplateProperties(*copy, *album);
  const std::string path = SaveAsNewTemplate(*copy, *family);
  if (path.empty()) return;
  if (!family->AddTemplate(path, true)) kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
  // The view shows the family again, the copy with it.
  kv::shell::OnSelectionModeEntered(*this, APPMODE_SELECT_FAMILY);
}

bool CMainWnd::SaveProjectAsTemplate(const CXmlProject& project, const std::string& title) {
  auto* pane = CommandsPane<CSelFamilyGroupWnd>(*this, kGroupSelFamily);
  CXmlTplFamily* family = pane ? pane->GetCurrentTplFamily() : nullptr;
  CTplAlbum* album = family ? family->GetAlbum() : nullptr;
  const auto* category = dynamic_cast<const CKVCategory*>(project.GetCategory());
  if (!album || !family->GetPrjType() || !category || family->GetCategory() != category) {
    kv::ShowMessage(kStrNoFamilyForTemplate, kv::MB_OK | kv::MB_ICONINFORMATION);
    return false;
  }
  std::unique_ptr<CXmlProject> copy = CopyProject(project, -1, nullptr);
  if (!copy) return false;
  GiveNewTemplateProperties(*copy, *album);
  // The name the user typed is the template's title, what the lists show of it.
  if (!title.empty()) copy->SetTitle(title);
  std::string file;
  const std::string path = SaveAsNewTemplate(*copy, *family, &file);
  if (path.empty()) return false;
  if (!family->AddTemplate(path, true)) {
    // Listed nowhere, the file would only take the name of the next new template.
    family->RemoveTemplate(path, true, false);
    kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  kv::ShowMessage(kv::Format(kv::LoadString(kStrTemplateSavedWhere).c_str(), copy->GetTitle().c_str(),
                             family->GetName().c_str(), file.c_str()),
                  kv::MB_OK | kv::MB_ICONINFORMATION);
  return true;
}

void CMainWnd::OnMakeMasterTemplate() {
  CXmlTplFamily* family = nullptr;
  CXmlProject* selected = SelectedTemplateOfFamily(*this, family);
  if (!selected) return;
  family->SetMasterPath(selected->GetOriginalPathName());
  if (!family->Write()) kv::ShowMessage(kStrMainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
}

// ---- the background's photo effects ---------------------------------------------------------

void CMainWnd::ResetBackgroundOperations() {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  auto* background = sheet ? dynamic_cast<CDrawBackground*>(sheet->GetBackground()) : nullptr;
  if (!background || background->GetOperations().empty() || !g_pUndoManager) return;
  kv::BackgroundItem* item = background->GetItem();
  CPictureInfo* image = item ? item->GetImage() : nullptr;
  g_pUndoManager->Execute(
      std::make_unique<UndoRedo::CPictureOpListCommand>(background, nullptr, image ? image->Clone() : nullptr));
  if (CTemplatesView* view = CommandsEditingView(*this)) view->Invalidate();
}
