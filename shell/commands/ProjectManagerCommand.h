#pragma once
// "Titel-Verwaltung" (790) of the upper toolbars: the title manager, whose chosen project
// is opened for editing.
#include <string>

#include "platform/ui/Wnd.h"

class CMainWnd;

namespace kv::shell {
constexpr UINT kCmdProjectManager = 790;
// True when `id` is the title manager's command; `probe` only asks whether it would be
// handled.
bool RouteProjectManagerCommand(CMainWnd* main, UINT id, bool probe);
// The message of a file that is no project of this installation, or of one that holds
// `tooManyObjects` page objects, more than a project can hold.
void ShowNotAProject(const std::string& path, int tooManyObjects = 0);
}  // namespace kv::shell
