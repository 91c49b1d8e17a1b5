#pragma once
// The side buttons of project editing: the front and back radio buttons of the lower
// toolbar and the side commands of the category window.
#include "platform/ui/Wnd.h"

namespace kv::shell {
// 3009 and 3010 (and 2501 and 2502 of the category window) while a project is edited:
// the editing view shows that side. True when the command was one of them; `probe` only
// asks whether it would be handled.
bool RouteSideCommand(UINT id, bool fromCategoryWindow, bool probe);
// 1250 of the lower toolbar while a project is edited: the product data of the current
// side's design paper (nothing when its background is none).
bool RouteDesignPaperInfoCommand(CWnd* main, UINT id, bool probe);
}  // namespace kv::shell
