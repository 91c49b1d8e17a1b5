#include "shell/app/CommandButtons.h"

#include <unordered_set>

#include "platform/ui/CmdUI.h"
#include "shell/app/MainWnd.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLToolbar.h"

namespace kv::shell {

namespace {

// The update question for one button: what the handler says is kept, not applied at once.
class ButtonCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(const char*) override {}
  bool enabled = true;
};

// The buttons this mechanism disabled itself; they are enabled again once their command
// is handled, whatever the pane leaves them at.
std::unordered_set<HWND>& DisabledHere() {
  static std::unordered_set<HWND> handles;
  return handles;
}

bool IsCommandButton(CWnd* wnd) {
  // Menu buttons open their menu themselves; they carry no command of their own.
  return dynamic_cast<CXMLBitmapButton*>(wnd) && !dynamic_cast<CXMLMenuTextButton*>(wnd) && wnd->GetSafeHwnd() &&
         wnd->GetDlgCtrlID() > 0;
}

void Apply(CMainWnd& main, CWnd* button) {
  bool decided = false;
  const bool enabled = IsCommandEnabled(main, unsigned(button->GetDlgCtrlID()), &decided);
  const HWND handle = button->GetSafeHwnd();
  if (!enabled) {
    if (button->IsWindowEnabled()) button->EnableWindow(FALSE);
    DisabledHere().insert(handle);
    return;
  }
  const bool mine = DisabledHere().erase(handle) > 0;
  if ((decided || mine) && !button->IsWindowEnabled()) button->EnableWindow(TRUE);
}

}  // namespace

bool IsCommandEnabled(CMainWnd& main, unsigned id, bool* decided) {
  ButtonCmdUI state;
  state.m_nID = id;
  const bool answered = state.DoUpdate(&main, TRUE) != FALSE;
  if (decided) *decided = answered && state.m_bEnableChanged;
  return state.enabled;
}

void UpdateCommandButtons(CMainWnd& main) {
  for (CWnd* child = main.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (IsCommandButton(child)) {
      Apply(main, child);
    } else if (auto* toolbar = dynamic_cast<CXMLToolbar*>(child); toolbar && toolbar->IsWindowVisible()) {
      for (CWnd* control = toolbar->GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT))
        if (IsCommandButton(control)) Apply(main, control);
    }
  }
}

}  // namespace kv::shell
