#pragma once
// The skinned buttons of the main window's title bar and toolbars follow their command's
// state as the rows of a menu do: a button whose command nobody handles, or whose update
// handler disables it, is disabled; one the update handler enables is enabled. A button
// whose command has a handler but no update handler keeps what its pane decides. Runs at
// idle time after the pane of the current mode refreshed itself, so a handler that joins
// later (or answers only in some modes) enables its button by itself.
class CMainWnd;
class CWnd;

namespace kv::shell {

// Applies the command states to the buttons of `main`.
void UpdateCommandButtons(CMainWnd& main);

// The state a button of `main` with the command `id` gets: false when the command has no
// handler or its update handler disables it. `decided` tells whether an update handler
// answered (true) or only the presence of a handler was looked at.
bool IsCommandEnabled(CMainWnd& main, unsigned id, bool* decided = nullptr);

}  // namespace kv::shell
