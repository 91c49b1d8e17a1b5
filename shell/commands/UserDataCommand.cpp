/*
 * Runs the user settings dialog and then repaints the view of the current mode. The command counts
 * as taken only while a user manager exists.
 */
#include "shell/commands/UserDataCommand.h"

#include "albums/UserAttribDlg.h"
#include "albums/UserMgr.h"
#include "document/XmlProject.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"

namespace kv::shell {

bool RouteUserDataCommand(CMainWnd* main, UINT id, bool probe) {
  if (id != kCmdUserData || !CUserMgr::GetInstance()) return false;
  if (probe) return true;
  CPavrinoApp* app = CPavrinoApp::Instance();
  // Without an app, or when the current project is not a CXmlProject, the dialog receives null as
  // its project.
  auto* project = app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
  CUserAttribDlg dialog(CUserMgr::GetInstance(), project, main);
  dialog.DoModal();
  const int mode = int(GetCurrentAppMode());
  if (main && (mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY || mode == APPMODE_EDIT_PROJECT))
    if (CWnd* pane = main->GetModeView(mode)) pane->Invalidate(TRUE);
  return true;
}

}  // namespace kv::shell
