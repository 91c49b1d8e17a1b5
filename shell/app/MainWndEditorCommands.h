#pragma once
// The main window's remaining editor commands: "Eigenschaften..." in project editing,
// the category's information file, the front and back side of the template screens,
// best view after restoring or maximising, the master page's menu and new sudokus.
#include "platform/ui/CmdUI.h"

class CMainWnd;
class CBaseProject;

namespace kv::shell {
enum : UINT {
  kCmdProperties6 = 904,
  kCmdFrontSide = 3009,
  kCmdBackSide = 3010,
  kCmdToggleSide = 1060,
  kCmdMasterPageMenu = 1201,
  kCmdMasterPageNone = 1202,
  kCmdCategoryInfo = 1310,
  kCmdNewSudokus = 2254,
  kCmdDefineMaster = 32910,
};
// True when taken (with `probe` nothing runs).
bool RouteEditorCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe);
// Every sudoku of every side of the project gets a new puzzle, with a progress window
// owned by `owner` (none: no window); the number of sudokus renewed.
int RenewSudokus(CBaseProject& project, CWnd* owner);
}  // namespace kv::shell
