/*
 * Turns a selection change in the combo box into a call of one handler shared by the whole
 * program, passing TRUE when the chosen text equals the string-table entry and FALSE otherwise.
 */
#include "ui/BmpComboBox.h"

#include "platform/StringTable.h"

namespace {

const kv::StringEntry kBmpComboTexts[] = {{IDS_FOR_BLANK_PAPER, "für Blanko-Papier"}};
const kv::StringRegistrar kBmpComboTextsRegistrar(kBmpComboTexts);

std::function<void(BOOL)>& BlankoModeHandler() {
  static std::function<void(BOOL)> handler;
  return handler;
}

}  // namespace

void CBmpComboBox::SetBlankoModeHandler(std::function<void(BOOL)> handler) { BlankoModeHandler() = std::move(handler); }

BOOL CBmpComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    const int selected = GetCurSel();
    const bool blank = selected != CB_ERR && GetLBText(selected) == kv::LoadString(IDS_FOR_BLANK_PAPER);
    // Until a handler is set, selection changes go no further than the base class.
    if (BlankoModeHandler()) BlankoModeHandler()(blank ? TRUE : FALSE);
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}
