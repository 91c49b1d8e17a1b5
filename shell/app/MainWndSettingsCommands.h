#pragma once
// The main window's window, view and help commands: "Über...", "Gitternetz", "Lineal",
// "Hilfsobjekte anzeigen", "Zeichnen", "Hilfe" and the previous and next buttons of the
// sheet units and pages, each routed by the application mode to the pane shown.
#include <string>

#include "platform/ui/CmdUI.h"

class CMainWnd;

namespace kv::shell {
enum : UINT {
  kCmdGrid = 782,
  kCmdRulers = 783,
  kCmdHelp = 792,
  kCmdAbout = 2000,
  kCmdDrawToolWnd = 2008,
  kCmdPrevUnit = 2250,
  kCmdNextUnit = 2251,
};
// True when taken (with `probe` nothing runs).
bool RouteWindowCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe);
// The family button 1010 by the mode (3 to 6) and the selection: 1 enable, 0 disable,
// -1 leave as it is.
int FamilyButtonState(const CMainWnd& main, int mode);
// "Hilfe": opens the settings' help file from the program folder; a missing file or a
// missing program for it is told.
void OpenHelpFile();
// Opens a document through the shell; an empty path, a missing file or a missing program
// for it is told with the messages of "Hilfe".
void OpenDocumentReported(const std::string& path);
}  // namespace kv::shell
