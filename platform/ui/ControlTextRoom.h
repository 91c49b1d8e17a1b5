#pragma once
// Whether a control shows its own text whole: the room its kind gives the text (a push
// button's face inside the bevel, a check box's beside its box, a group box's top line, a
// static text's rectangle with its line breaks) against the text set in the control's font.
#include "platform/ui/Wnd.h"

namespace kv::ui {

// How many pixels of the control's window text do not fit into the room the control
// gives it, across or down (the larger): 0 when the text shows whole. Texts the control
// shortens with an ellipsis on purpose, empty texts and controls that draw no text of
// their own (edits, lists, owner-drawn controls) answer 0.
int TextOverflowPx(const CWnd& control);

}  // namespace kv::ui
