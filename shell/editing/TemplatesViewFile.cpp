// The editing view's file commands: save, save as (a project file, a PDF file or, in
// authoring, a new template of the family) and a new empty document of the chosen
// category.
#include <filesystem>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/ProjectName.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/CommonDialogs.h"
#include "shell/app/FileTypeWords.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/commands/ProjectSaving.h"
#include "shell/commands/SaveProjectDlg.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/editing/TemplatesView.h"
#include "undo/UndoManager.h"

namespace {

enum : unsigned {
  kStrSaveFailed = 61523,
  kStrWrongFileType = 31346,
  kStrNewDocumentQuestion = 31339,
};

const kv::StringEntry kViewFileStrings[] = {
    {kStrWrongFileType, "Fehler. Falscher Dateityp!"},
    {kStrNewDocumentQuestion,
     "Sie erstellen nun ein neues, leeres Dokument. Möchten Sie das aktuelle Dokument zuvor speichern?"},
};
const kv::StringRegistrar kViewFileStringRegistrar(kViewFileStrings);

bool ViewAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

CMainWnd* ViewMainWnd() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

CPrjType* PrjTypeOf(const CXmlProject& project) {
  const auto* category = dynamic_cast<const CKVCategory*>(project.GetCategory());
  return category ? category->GetPrjType() : nullptr;
}

// A successful save leaves the project unmodified; a failed one keeps it (the save has
// told the user why).
void AfterSave(CXmlProject& project, bool saved) {
  if (saved) project.SetModified(false);
}

// Whether the project's title is one the user gave it. A project made from a template
// carries the template's title, and one saved under a typed name before carries that
// name: neither is the user's own, and the project goes by the name typed now.
bool HasOwnTitle(const CXmlProject& project) {
  const std::string title = project.GetTitle();
  if (title.empty()) return false;
  const std::string saved = project.GetSecondPathName();
  if (!saved.empty()) return title != std::filesystem::path(saved).stem().string();
  return title != kv::ReadProjectTitle(project.GetPathName());
}

}  // namespace

void CTemplatesView::OnFileSave() {
  if (auto* project = dynamic_cast<CXmlProject*>(GetProject()))
    kv::shell::SaveProject(*project, ViewAuthoringMode(), [this] { return SaveProjectAs(); });
}

void CTemplatesView::OnFileSaveAs() { SaveProjectAs(); }

bool CTemplatesView::SaveProjectAs() {
  auto* project = dynamic_cast<CXmlProject*>(GetProject());
  if (!project) return false;
  const CPrjType* type = PrjTypeOf(*project);
  const std::string name = type ? type->GetName() : std::string();
  const std::string ext = type ? type->GetProjectExtension() : std::string();
  const std::string projects = kv::LoadString(kv::kStrProjectWords);
  std::string filter = kv::Format("%s %s (*.%s)|*.%s|", name.c_str(), projects.c_str(), ext.c_str(), ext.c_str());
  if (ViewAuthoringMode()) {
    const std::string templateExt = type ? type->GetTemplateExtension() : std::string();
    const std::string templates = kv::LoadString(kv::kStrTemplateWords);
    filter += kv::Format("%s %s (*.%s)|*.%s|", name.c_str(), templates.c_str(), templateExt.c_str(),
                         templateExt.c_str());
  }
  const bool asTemplate = ViewAuthoringMode() && type && saveAsType_ == 2;
  const std::string offeredExt = asTemplate ? type->GetTemplateExtension() : ext;
  // The name the project goes by ("Unbenannt" before its first save) is proposed.
  const bool namedAsTemplate = ViewAuthoringMode() && project == templateNamedProject_ &&
                               project->GetPathName() == templateNamedPath_;
  std::string proposed = namedAsTemplate ? typedTemplateName_ : kv::ProjectDisplayName(project);
  if (!offeredExt.empty()) proposed += "." + offeredExt;
  CSaveProjectDlg dialog(FALSE, offeredExt.c_str(), proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         filter.c_str(), ViewMainWnd());
  dialog.SetFilterIndex(asTemplate ? 2 : 1);
  // The folder of the project's own file, where it has one.
  CPavrinoApp* app = CPavrinoApp::Instance();
  dialog.m_strInitialDir = kv::shell::SaveFolderOf(*project, app ? app->GetSaveProjectPath() : std::string());
  dialog.m_bSaveEmbeddedObjects = 1;
  dialog.m_bAddToTitleDatabase = 0;
  dialog.m_bAddToOwnProjects = 0;
  if (dialog.DoModal() != IDOK) return false;
  if (ViewAuthoringMode()) saveAsType_ = dialog.GetFilterIndex() == 2 ? 2 : 1;
  const std::string path = dialog.GetPathName();
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) {
    kv::ShowMessage(kStrWrongFileType, kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  const std::string chosenExt = path.substr(dot + 1);
  bool saved = false;
  if (!ext.empty() && kv::EqualsNoCase(chosenExt, ext)) {
    switch (kv::shell::AskBeforeOverwriting(*project, path)) {
      case kv::shell::OverwriteAnswer::kCancel: return false;
      case kv::shell::OverwriteAnswer::kOtherName: return SaveProjectAs();
      case kv::shell::OverwriteAnswer::kOverwrite: break;
    }
    project->SetSaveEmbeddedObjects(dialog.m_bSaveEmbeddedObjects != 0);
    // The lists of own projects and of titles show the project by the name typed here,
    // unless the user gave it a title of its own. A file that could not be written
    // leaves the project as it was, title and all.
    const std::string title = project->GetTitle();
    const bool wasModified = project->IsModified();
    if (!HasOwnTitle(*project)) project->SetTitle(std::filesystem::path(path).stem().string());
    const bool own = dialog.m_bAddToOwnProjects != 0;
    saved = project->SaveAs(path, true, own);
    if (!saved) {
      project->SetTitle(title);
      project->SetModified(wasModified);
    }
    AfterSave(*project, saved);
    // Saved under a name of its own, the project goes by that one.
    if (saved) templateNamedProject_ = nullptr;
    auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
    if (saved && own && category)
      if (CKVObjMgr* objects = CKVObjMgr::Instance()) objects->AddOwnProject(category, path, true);
  } else if (kv::EqualsNoCase(chosenExt, "pdf")) {
    // An export: the project keeps its paths and its modified state.
    if (!project->ExportPdf(path, 100, false)) kv::ShowMessage(kStrSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
  } else if (ViewAuthoringMode() && type && kv::EqualsNoCase(chosenExt, type->GetTemplateExtension())) {
    // A template belongs in the catalogue, where template selection finds it, not at the
    // typed place; the project itself stays as it is.
    const std::string typed = std::filesystem::path(path).stem().string();
    if (CMainWnd* main = ViewMainWnd(); main && main->SaveProjectAsTemplate(*project, typed)) {
      templateNamedProject_ = project;
      templateNamedPath_ = project->GetPathName();
      typedTemplateName_ = typed;
      // What the editor shows is saved, in the new template: nothing is lost on leaving.
      project->SetModified(false);
    }
  }
  // Any other name writes nothing.
  return saved;
}

void CTemplatesView::OnFileNew() {
  CMainWnd* main = ViewMainWnd();
  CPavrinoApp* app = CPavrinoApp::Instance();
  const CPrjType* type = main ? main->GetCurrentPrjType() : nullptr;
  if (!type || !app) return;
  if (auto* project = dynamic_cast<CXmlProject*>(GetProject())) {
    const int answer =
        kv::ShowMessage(kStrNewDocumentQuestion, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      const std::string ext = type->GetProjectExtension();
      const std::string words = kv::LoadString(kv::kStrProjectWords);
      const std::string filter =
          kv::Format("%s %s (*.%s)|*.%s||", type->GetName().c_str(), words.c_str(), ext.c_str(), ext.c_str());
      CFileDialog dialog(FALSE, ext.c_str(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), main);
      if (dialog.DoModal() != IDOK) return;
      // A project that could not be saved is not replaced; the save has told why.
      if (!project->SaveAs(dialog.GetPathName(), true, false)) return;
      project->SetModified(false);
    }
  }
  CKVCategory* category = main->GetCurrentCategory();
  if (!category || !app->NewProject(category)) return;
  kv::shell::EmptyOwnClipboard(GetSafeHwnd());
  if (g_pUndoManager) g_pUndoManager->ClearAll();
  ClearSelection();
  SendMessage(kMsgSetZoom, 0, kFitPageZoom);
  UpdatePageOrigin();
  InvalidateAll(true);
}
