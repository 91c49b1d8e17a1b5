#pragma once
// The print dialog's list of paper formats: each item carries its paper format, whose
// description is the item's tool tip.
#include <string>

#include "ui/ColorButton.h"

class CPrintPaperListBox : public CExListBox {
 public:
  // The description of the item's paper format; empty for an item without one.
  std::string GetToolTipText(int item) override;
};
