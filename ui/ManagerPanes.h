#pragma once
// The details panes of the managers: a panel at the pane's top-left corner that fills the
// pane, with scroll bars while the pane is smaller than the panel's natural size.
#include <string>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/Wnd.h"

namespace kv {
// Sets the scroll ranges to the missing width and height (both positions 0) and gives the
// panel, when there is one, the larger of pane and content size.
void LayoutPanelPane(CWnd& pane, CSize content, CWnd* panel);
// One scroll step: a line is 1 pixel, a page 10, both kept in the range; the contents
// follow the new position.
void ScrollPanelPane(CWnd& pane, int bar, UINT code, int thumb);

// What the managers' lists show their items with.
struct ManagerThumbSettings {
  int thumbCx = 0;
  int thumbCy = 0;
  int spacingCx = 0;
  int spacingCy = 0;
  COLORREF background = 0;
  COLORREF text = 0;
};
// The settings stored under `section` (thumbcx, thumbcy, spacingcx, spacingcy, bkcolor,
// textcolor), with the system's icon size, icon spacing and window colours by default.
ManagerThumbSettings ReadManagerThumbSettings(const std::string& section);
// Lets the user change them in the thumbnail settings dialog (whose own button stores
// them under `section`); on OK they are taken and a changed colour is shown in `list` at
// once. False when the dialog was cancelled.
bool EditManagerThumbSettings(CListCtrl& list, ManagerThumbSettings& settings, const std::string& section);
}  // namespace kv
