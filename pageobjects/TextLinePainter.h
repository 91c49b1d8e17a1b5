#pragma once
// The line painting that every text frame shares: a text broken into lines, laid out by
// the vertical alignment, drawn in its effect layers (shadow, contour, relief, engraved),
// with super- and subscript and strike bands, turned by the font's escapement and clipped
// to the turned frame; on screen in document units and on printers at their resolution,
// breaking the lines where the screen does.
#include <string>

#include "foundation/StringHelpers.h"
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

// The lines of a text in a box `width` × `height` page units as every device shows them,
// laid out once in page units on the measuring context of BreakTextForFrame: the screen at
// any zoom, masks, PDF files and printers take the same lines, line height and place of a
// centred block, so none of them shows a line another leaves out.
struct FrameLines {
  StringList lines;
  int lineHeight = 0;
  // The first `shown` lines are drawn: all of them, unless the paint breaks its lines and
  // keeps them whole.
  int shown = 0;
  // From the box's top to the first line of a vertically centred block.
  int centreOffset = 0;
};
// Keeping lines whole, a line shows when its glyphs fit the box where the alignment puts
// it (in the font of the screen and in the whole points of a printer, with the effect's
// layers), even where its line box reaches past the box's edge; blank lines need no room.
// The first line always shows, cut in a box lower than it, so that no text vanishes
// altogether.
FrameLines LayOutFrameLines(const TextLinePaint& paint, int width, int height);

// How many lines LayOutFrameLines breaks and how many it shows.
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
