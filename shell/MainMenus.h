#pragma once
// The menus of the main window's skinned menu buttons ("FILE", "EDIT", "WINDOW", ...),
// registered under the names the skin's buttons give.
namespace kv {
// Registers them once; later calls do nothing.
void RegisterMainWindowMenus();
}  // namespace kv
