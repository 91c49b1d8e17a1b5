#pragma once
// "Res.-Verwaltung..." (788): the resource manager over the main window.
#include "platform/ui/Wnd.h"

namespace kv::shell {
constexpr UINT kCmdResManager = 788;
// True when taken (with `probe` nothing runs).
bool RouteResManagerCommand(CWnd* main, UINT id, bool probe);
}  // namespace kv::shell
