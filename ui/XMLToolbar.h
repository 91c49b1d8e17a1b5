#pragma once
// The skinned toolbar: a skinned window that hands its buttons' commands (ids 100 to 8000)
// on to its parent. The main window's layout places it.
#include "ui/XMLDibWnd.h"

class CXMLToolbar : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLToolbar)

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) override;
};
