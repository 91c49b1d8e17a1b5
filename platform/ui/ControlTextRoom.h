#pragma once
// Whether a control shows its own text whole: the room its kind gives the text (a push
// button's face inside the bevel, a check box's beside its box, a group box's top line, a
// static text's rectangle with its line breaks) against the text set in the control's font.
#include "platform/ui/Wnd.h"

class QWidget;

namespace kv::ui {

// A control that draws its own text (owner-drawn, or from a skin) says itself how much of
// it is cut; a text it shortens in the middle on purpose counts as whole.
class OwnTextRoom {
 public:
  virtual ~OwnTextRoom() = default;
  // Pixels of the shown text that do not fit the room the control draws it in (0: whole).
  virtual int OwnTextOverflowPx() = 0;
};

// Pixels of `text`, drawn by `window` in `font` (null: the window's own) with the DrawText
// `flags` inside its client area, that the area cuts: across every pixel, down only a line
// that does not show. 0 for an empty text or a window that is not shown.
int DrawnTextOverflowPx(CWnd& window, CFont* font, const std::string& text, UINT flags);

// How many pixels of the control's window text do not fit into the room the control
// gives it, across or down (the larger): 0 when the text shows whole. A drop-down list
// answers for the entry it shows beside its arrow. Texts the control
// shortens with an ellipsis on purpose, empty texts and controls that draw no text of
// their own (edits, lists) answer 0; a control that draws its own text answers through
// OwnTextRoom (an owner-drawn control without that answers 0).
int TextOverflowPx(const CWnd& control);

// How many pixels of a top-level window of the toolkit (a message box) are missing for its
// title beside the title bar's icon and buttons, and for the texts of its labels and
// buttons (the larger): 0 when everything shows whole.
int WindowTextOverflowPx(const QWidget& window);

}  // namespace kv::ui
