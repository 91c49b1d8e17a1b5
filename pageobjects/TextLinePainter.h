#pragma once
// The line painting that every text frame shares: a text broken into lines, laid out by
// the vertical alignment, drawn in its effect layers (shadow, contour, relief, engraved),
// with super- and subscript and strike bands, turned by the font's escapement and clipped
// to the turned frame; on screen in document units and on printers at their resolution,
// breaking the lines where the screen does.
#include <string>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CDC;
class CDrawObj;
class CTextInfo;

namespace kv {

struct TextLinePaint {
  std::string text;
  // The font drawn with; its escapement turns the lines.
  LOGFONT font{};
  // The format's own height: the shadow's distance follows it, not a fitted height.
  int formatHeight = 0;
  int hAlign = 1;  // 0 left, 1 centre, 2 right
  int vAlign = 4;  // 0 top, 4 centre, 8 bottom
  int effect = 0;  // relief, position and strike bits of the format
  COLORREF fill = 0;
  // False: the text is one line as it stands.
  bool breakLines = true;
  // True: a text longer than its box ends at the last line the box shows whole.
  bool wholeLines = false;
};

// How many of `count` lines `lineHeight` high a box `height` high shows whole; the first
// line always shows, cut in a box lower than it, so that no text vanishes altogether.
int WholeLinesShown(int count, int lineHeight, int height);

// The height of one line of a text in `font` (page units) on the measuring context of
// BreakTextForFrame; 0 when the font cannot be made.
int FrameLineHeight(const LOGFONT& font, bool emptyText);

// The broken lines of `paint` in a box `width` × `height` page units, and how many of them
// PaintTextLines and PrintTextLines show: all unless the paint breaks its lines and keeps
// them whole.
struct FrameLineCount {
  int total = 0;
  int shown = 0;
  int NotShown() const { return total - shown; }
};
FrameLineCount CountFrameLines(const TextLinePaint& paint, int width, int height);

// The painting of `text` in `font` (width 0) with the alignments, effects, colour and
// height of `format`.
TextLinePaint MakeTextLinePaint(const CTextInfo& format, std::string text, const LOGFONT& font);

// Paints into `content` (document units). The clip is `object`'s frame `frame` turned by
// its angle, or with `ellipse` the ellipse inscribed in `content` turned by `angle`,
// within the clip the context has. Pen, font, colours and clip come back as they were.
void PaintTextLines(CDC* dc, const CDrawObj& object, const TextLinePaint& paint, const CRect& content,
                    const CRect& frame, bool ellipse, int angle);

// Prints the text laid out in `frame` (document units) into the device rectangle `device`
// of a printer: page origin `y` and scale `sy` place the lines, a non-empty `page` limits
// the clip, `enlarge` percent widens every line box; `angle` turns the device rectangle.
void PrintTextLines(CDC* dc, const TextLinePaint& paint, const CRect& frame, const CRect& device, int y,
                    double sy, const CRect& page, int enlarge, int angle);

}  // namespace kv
