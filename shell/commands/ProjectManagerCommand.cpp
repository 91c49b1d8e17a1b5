#include "shell/commands/ProjectManagerCommand.h"

#include <memory>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "shell/app/FileTypeWords.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/commands/PrjMgrDlg.h"
#include "shell/panes/EditTplProjGroupWnd.h"

namespace {
enum : unsigned { kStrTitlesSaveQuestion = 31404 };
}  // namespace

namespace kv::shell {

bool RouteProjectManagerCommand(CMainWnd* main, UINT id, bool probe) {
  if (id != kCmdProjectManager || !main) return false;
  if (!probe) main->OnProjectManager();
  return true;
}

void ShowNotAProject(const std::string& path, int tooManyObjects) {
  if (tooManyObjects > 0) {
    CBaseProject::ShowTooManyObjectsIn(path, tooManyObjects);
    return;
  }
  kv::ShowMessage(kv::Format("Die Datei \"%s\" kann nicht als Projekt geöffnet werden.", path.c_str()),
                  kv::MB_OK | kv::MB_ICONWARNING);
}

}  // namespace kv::shell

void CMainWnd::OnProjectManager() {
  // "Hinzufügen..." offers the projects of the chosen product type; before a type is
  // chosen, those of every type as "Öffnen..." does on the first screen.
  std::string filter;
  std::string extension;
  if (const CPrjType* type = GetCurrentPrjType()) {
    extension = type->GetProjectExtension();
    filter = kv::Format("%s %s (*.%s)|*.%s|", type->GetName().c_str(), kv::LoadString(kv::kStrProjectWords).c_str(),
                        extension.c_str(), extension.c_str());
  } else {
    filter = BuildOpenFilter(APPMODE_SELECT_TYPE);
  }
  CPrjMgrDlg dialog(filter, extension, this);
  if (dialog.DoModal() != IDOK) return;
  const CXmlProject* chosen = dialog.GetSelectedProject();
  const int mode = g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : 0;
  if (!chosen || mode < APPMODE_SELECT_TEMPLATE || mode > APPMODE_EDIT_PROJECT) return;

  // The file is read anew: the list's copy stays as it was loaded.
  const std::string path = chosen->GetPathName();
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  int tooMany = 0;
  if (!CXmlProject::ReadFileHeader(path, type, category, &tooMany) || !category) {
    kv::shell::ShowNotAProject(path, tooMany);
    return;
  }
  // A modified project is offered for saving before another replaces it.
  if (!AskToSaveCurrentProject(kStrTitlesSaveQuestion)) return;
  if (mode == APPMODE_EDIT_PROJECT) {
    if (auto* group = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd())) group->OpenProject(path);
    return;
  }
  StopSelectionFillOfMode();
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(path);
  if (!project) return;
  if (CPavrinoApp* app = CPavrinoApp::Instance()) app->SetCurrentProject(project.release());
  EnterProjectEditing();
}
