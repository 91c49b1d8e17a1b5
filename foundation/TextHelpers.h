#pragma once
// Helpers of text layout, rotated text and rotated regions on a device context, and
// font-description comparison.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StringHelpers.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CDC;
class CFont;
class CRgn;

// Every field equal, the face name compared byte for byte (case matters).
bool IsSameLogFont(const LOGFONT& a, const LOGFONT& b);
bool IsDifferentLogFont(const LOGFONT& a, const LOGFONT& b);

// Breaks the text into lines that fit the rectangle's width at `zoomPercent` (applied to
// the context's extents while measuring): one paragraph per line feed; an empty paragraph
// is one empty line. A line ends at the last blank, hyphen or soft hyphen (U+00AD) that
// lets it fit: the blanks at a break are dropped, a soft hyphen at a break shows as "-"
// and is left out elsewhere. Only a word wider than the line is cut inside, after its last
// character (code point) that fits; a rest that not even one character of fits is
// dropped. Screen, printer and PDF output all break through here, so a text breaks at the
// same places on each. False without a context or with an empty rectangle.
bool BreakTextIntoLines(std::string_view text, StringList& lines, CDC* dc, const CRect& rect, int zoomPercent);

// The lines of a text for a frame `width` page units wide in `font` (page units, turned or
// not), measured upright on a context of the screen at one page unit per pixel. Every
// device that draws a page's texts (screen, masks, previews, printers, PDF files) takes
// its lines from here, so that all of them break a text at the same places.
bool BreakTextForFrame(std::string_view text, const LOGFONT& font, int width, StringList& lines);

// Where a text's glyphs lie in its cell, measured as BreakTextForFrame measures: the cell's
// height and the rows the glyphs ink from the cell's top, `bottom` exclusive (page units).
struct TextInkRows {
  int cellHeight = 0;
  int top = 0;
  int bottom = 0;
};
// False when the font cannot be made or the text inks nothing (blanks only).
bool MeasureTextInk(std::string_view text, const LOGFONT& font, TextInkRows& ink);

// How a text is set in a box: its lines, the font height they are set in (page units, the
// sign of the font kept), the height of one line, and whether they fit the box.
struct BoxTextSetting {
  StringList lines;
  int32_t fontHeight = 0;
  int lineHeight = 0;
  bool fits = false;
};

// Sets a text in a box `width` × `height` page units in `font` (page units, measured upright
// as BreakTextForFrame measures): lines break at blanks and hyphens only, never inside a
// word. When a word is wider than the box or the lines are higher than it, the font is made
// as much smaller as it takes, but not below `minHeight` units; a text that does not fit
// even then keeps that size, its overlong words whole. False without a context, a font or
// a width.
bool SetTextInBox(std::string_view text, const LOGFONT& font, int width, int height, int minHeight,
                  BoxTextSetting& setting);

// One unturned line as its line breaking measured it: the advance of each character (code
// point) in page units, and their sum.
struct MeasuredLine {
  std::vector<int> advances;
  int width = 0;
};

// The lines of a frame as BreakTextForFrame measured them, for placing them on a context of
// any scale: each line then stays as wide as the breaking found it, where the font's own
// advances at the context's size (whole pixels each, in a font rounded to whole pixels)
// would make it wider or narrower than its frame. A line holding a tab has no measure: the
// context's own text drawing expands the tab.
class FrameLineMeasures {
 public:
  // Measures `lines` in `font` (page units, its width and escapement not used). Without
  // `measure`, or when the font cannot be made, no line has a measure.
  FrameLineMeasures(const StringList& lines, const LOGFONT& font, bool measure = true);
  // The measure of line `i`, or null when that line is drawn by the context's own advances.
  const MeasuredLine* Line(size_t i) const;

 private:
  std::vector<MeasuredLine> lines_;  // empty when none is measured
  std::vector<bool> measured_;
};

// Draws `line` in the context's font by its measure into `box`, placed as DrawText places a
// single line by the DT_ alignment flags of `align`.
void DrawMeasuredLine(CDC* dc, const CRect& box, std::string_view line, unsigned align, const MeasuredLine& measured);

// Alignment flags of DrawRotatedText: bits 0-1 horizontal, bits 2-3 vertical.
enum : unsigned {
  kRotatedLeft = 0,
  kRotatedCentre = 1,
  kRotatedRight = 2,
  kRotatedTop = 0,
  kRotatedMiddle = 4,
  kRotatedBottom = 8,
};

// Draws one line of text placed in `textRect` by `align` and then turned by `angle`
// (tenths of a degree, counter-clockwise) about the centre of `rotationRect`. The glyphs
// themselves turn with the font, which the caller makes with the matching escapement.
void DrawRotatedText(CDC* dc, const CRect& textRect, const CRect& rotationRect, double angle, std::string_view text,
                     unsigned align, CFont* font);

// The corners of the rectangle turned by `angle` (tenths of a degree) about its centre, in
// the order the region below takes them.
void GetRotatedRectOutline(const CRect& rect, int angle, POINT corners[4]);
// The rectangle turned by `angle` (tenths of a degree) about its centre as a polygon region,
// converted to device units through `dc` when one is given.
std::unique_ptr<CRgn> CreateRotatedRectRgn(CDC* dc, const CRect& rect, int angle);
