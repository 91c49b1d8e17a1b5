#include "platform/ui/CmdUI.h"

#include <algorithm>

namespace {
// Commands from this id on belong to the window system (close, move, ...), not to the
// program's handlers.
constexpr UINT kFirstSystemCommand = 0xF000;
}  // namespace

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const char* text) {
  if (!m_pMenu || !text) return;
  const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
  if (state == UINT(-1) || (state & MF_OWNERDRAW)) return;  // owner-drawn items keep their data
  m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED)),
                      m_nID, text);
}

BOOL CCmdUI::DoUpdate(CWnd* target, BOOL disableIfNoHandler) {
  if (!target) return FALSE;
  m_bEnableChanged = FALSE;
  const BOOL answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, false);
  if (!answered && disableIfNoHandler && !m_bEnableChanged)
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, true));
  return answered;
}

void UpdateMenuCommandUI(CMenu* menu, CWnd* target, BOOL disableIfNoHandler) {
  if (!menu || !target || !menu->IsValid()) return;
  const HWND window = target->GetSafeHwnd();
  CCmdUI state;
  state.m_pMenu = menu;
  state.m_nIndexMax = UINT(menu->GetMenuItemCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = menu->GetMenuItemID(int(state.m_nIndex));
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == UINT(-1)) {
      // A submenu's item follows its first command, and is never disabled for want of
      // a handler.
      CMenu* sub = menu->GetSubMenu(int(state.m_nIndex));
      state.m_nID = sub ? sub->GetMenuItemID(0) : 0;
      if (state.m_nID == 0 || state.m_nID == UINT(-1)) continue;
      state.DoUpdate(target, FALSE);
    } else {
      state.DoUpdate(target, disableIfNoHandler && state.m_nID < kFirstSystemCommand);
    }
    // An update handler may have closed the window or changed the menu.
    if (window && !IsWindow(window)) return;
    const UINT count = UINT(menu->GetMenuItemCount());
    if (count != state.m_nIndexMax) {
      if (count < state.m_nIndexMax) state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
      while (state.m_nIndex + 1 < count && menu->GetMenuItemID(int(state.m_nIndex + 1)) == state.m_nID)
        ++state.m_nIndex;
    }
    state.m_nIndexMax = count;
  }
}
