#pragma once
// "Meine Daten" of the settings menus: the user settings dialog over the program's user
// manager and the open project; afterwards the pane of template selection, family
// selection or project editing repaints with the new data.
#include "platform/GdiTypes.h"
#include "platform/ui/WindowDefs.h"

class CMainWnd;

namespace kv::shell {
constexpr UINT kCmdUserData = 777;
// Runs the command when `id` is 777; false for other commands.
bool RouteUserDataCommand(CMainWnd* main, UINT id, bool probe);
}  // namespace kv::shell
