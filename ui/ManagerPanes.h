#pragma once
// The details panes of the managers: a panel at the pane's top-left corner that fills the
// pane, with scroll bars while the pane is smaller than the panel's natural size.
#include "platform/ui/Wnd.h"

namespace kv {
// Sets the scroll ranges to the missing width and height (both positions 0) and gives the
// panel, when there is one, the larger of pane and content size.
void LayoutPanelPane(CWnd& pane, CSize content, CWnd* panel);
// One scroll step: a line is 1 pixel, a page 10, both kept in the range; the contents
// follow the new position.
void ScrollPanelPane(CWnd& pane, int bar, UINT code, int thumb);
}  // namespace kv
