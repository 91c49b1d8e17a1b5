#pragma once
// The panes and thumbnail views of the selection modes 2 to 4 join the main window (skin
// groups 1 to 3) and the interface manager's views by name ("selecttype", "selecttpl",
// "selectfamily"), over the main window and the interface manager of the running program.
class CSelectionHost;

namespace kv::shell {
void RegisterSelectionScreens();
// What the panes and views know of the program.
CSelectionHost& GetSelectionHost();
}  // namespace kv::shell
