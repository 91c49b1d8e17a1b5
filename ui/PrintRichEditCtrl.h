#pragma once
// A rich edit control that prints its whole content, page after page, on a printer
// chosen in the print dialog or on the default printer.
#include "platform/ui/RichEditCtrl.h"

class CPrintRichEditCtrl : public CRichEditCtrl {
  DECLARE_DYNAMIC(CPrintRichEditCtrl)

 public:
  // With `showDialog` the user picks the printer (cancel prints nothing); without it the
  // default printer prints. Nothing is printed when there is no such printer.
  void Print(BOOL showDialog);
};
