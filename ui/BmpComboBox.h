#pragma once
// A small combo box that switches the main window's blank-paper mode from its selection:
// on for the entry "für Blanko-Papier", off for every other.
#include <functional>

#include "platform/ui/ComboBox.h"

constexpr UINT IDS_FOR_BLANK_PAPER = 31522;

class CBmpComboBox : public CComboBox {
 public:
  CBmpComboBox() = default;

  // Where the selection goes: the main window sets this when it exists.
  static void SetBlankoModeHandler(std::function<void(BOOL)> handler);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
