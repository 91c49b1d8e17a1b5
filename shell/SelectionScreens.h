#pragma once
// The panes of the selection modes 2 to 5 join the main window (skin groups 1 to 4), and
// the thumbnail views of modes 2 to 4 the interface manager's views by name ("selecttype",
// "selecttpl", "selectfamily"), over the main window and interface manager of the program.
class CSelectionHost;

namespace kv::shell {
void RegisterSelectionScreens();
// What the panes and views know of the program.
CSelectionHost& GetSelectionHost();
}  // namespace kv::shell
