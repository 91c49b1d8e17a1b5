#pragma once
// Command tables and the update question of menu items. A window keeps the handlers of
// its commands in a table (rows of ids with a handler that runs the command and one that
// tells whether it can run now) and answers CWnd::OnCmdMsg from it. The same table then
// routes WM_COMMAND and, before a menu shows, sets each item's enabled and checked state:
// an item whose command the window does not handle at all is disabled.
#include <cstddef>

#include "platform/ui/Menu.h"

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// The item being asked about: its command id and where it is.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetText(const char* text);

  // Lets `target` answer for the item: its update handler, or, when it has none and
  // `disableIfNoHandler`, enabled exactly when it handles the command. TRUE when the
  // target had an update handler.
  BOOL DoUpdate(CWnd* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;     // the item's position in m_pMenu
  UINT m_nIndexMax = 0;  // the menu's item count; an update handler may change the menu
  CMenu* m_pMenu = nullptr;
  BOOL m_bEnableChanged = FALSE;
};

// Asks `target` about every item of `menu` that carries a command, in order of
// position; a submenu's item is asked about as its first command, separators not at all.
// Items of ids below 0xF000 (not system commands) that nobody handles are disabled when
// `disableIfNoHandler`; submenu items never are. When an update changes the number of
// items, the walk goes on with the new count and skips the following items of the same
// id.
void UpdateMenuCommandUI(CMenu* menu, CWnd* target, BOOL disableIfNoHandler = TRUE);

namespace kv {

// One row of a window's command table: the ids `first` to `last`, the member that runs
// the command (given its id) and the member that answers the update question; either
// may be null.
template <class T>
struct CommandEntry {
  UINT first;
  UINT last;
  void (T::*run)(UINT id);
  void (T::*update)(CCmdUI* cmdUI);
};

// The body of an OnCmdMsg override: the first row that holds `id` and has the handler
// `code` asks for decides.
template <class T, size_t N>
BOOL RouteCommand(T* target, const CommandEntry<T> (&table)[N], UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) return FALSE;
  for (const CommandEntry<T>& row : table) {
    if (id < row.first || id > row.last) continue;
    if (code == CN_COMMAND && row.run) {
      if (!probe) (target->*row.run)(id);
      return TRUE;
    }
    if (code == CN_UPDATE_COMMAND_UI && row.update) {
      if (!probe && cmdUI) (target->*row.update)(cmdUI);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace kv
