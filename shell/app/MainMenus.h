#pragma once
// The menus of the main window's skinned menu buttons ("FILE", "EDIT", "WINDOW", ...),
// registered under the names the skin's buttons give.
#include "platform/ui/WindowDefs.h"

namespace kv {
// The menu of the master-page button (1201), registered with the others.
UINT MasterPageMenuId();
// Registers them once; later calls do nothing.
void RegisterMainWindowMenus();
}  // namespace kv
