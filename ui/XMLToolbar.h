#pragma once
// The skinned toolbar: a skinned window that hands its buttons' commands (ids 100 to 8000)
// on to its parent. The main window's layout places it. A bar narrower than its skin's
// row of controls puts the controls that do not fit in further rows below the first, in
// their order and with their gaps, so that each stays in sight; its owner gives it the
// height that takes (RowsHeight).
#include <vector>

#include "ui/XMLDibWnd.h"

class CXMLToolbar : public CXMLDibWnd {
  DECLARE_DYNAMIC(CXMLToolbar)

 public:
  // The height the bar needs at `width` pixels: its skin height once per row.
  int RowsHeight(int width) const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) override;
  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override;
  void OnLayoutChanged() override;

 private:
  // A control of the bar and its place in the skin.
  struct Placed {
    HWND hwnd = nullptr;
    CRect skin;
  };
  // The top left corner of each control (in skin order) when the bar is `width` wide;
  // `rows` the number of rows used.
  std::vector<CPoint> FlowPositions(int width, int* rows) const;

  std::vector<Placed> placed_;  // sorted by the skin's left edge
};
