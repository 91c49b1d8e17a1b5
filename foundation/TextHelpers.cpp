#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/Text.h"
#include "platform/gfx/Region.h"

namespace {

constexpr double kPi = std::numbers::pi;

// 0.5 added, then truncated toward zero.
int Rounded(double v) { return int(v + 0.5); }

// atan(y / x) as the layout code has always taken it (no quadrant), with x = 0 giving the
// limit instead of a division by zero.
double AtanOfRatio(double y, double x) {
  if (x == 0) return y > 0 ? kPi / 2 : y < 0 ? -kPi / 2 : 0;
  return std::atan(y / x);
}

}  // namespace

bool IsSameLogFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

bool IsDifferentLogFont(const LOGFONT& a, const LOGFONT& b) { return !IsSameLogFont(a, b); }

namespace {

constexpr char32_t kSoftHyphen = 0xAD;

// One character of the line being broken: its code point and where it lies in the text.
struct LineChar {
  char32_t cp;
  size_t begin, end;
};

// Breaks one paragraph (no line feeds) into lines no wider than `width`, measured on `dc`.
// A line ends after the last blank, hyphen or soft hyphen that lets it fit; blanks at the
// break are dropped, a soft hyphen at the break shows as "-" and vanishes elsewhere. A
// word wider than the line is cut at the last character that fits; a rest that not even
// one character of fits is dropped. With `overlong` a word wider than the line is never
// cut: it makes a line of its own up to its next break, and `overlong` is set.
void BreakParagraph(std::string_view paragraph, StringList& lines, CDC* dc, int width, bool* overlong = nullptr) {
  // The characters that show (all but soft hyphens), where each lies in the paragraph, and
  // the extent after each of them, measured once for the whole paragraph.
  std::vector<LineChar> shown;
  std::vector<bool> softBefore;  // a soft hyphen lies between this character and the one before
  std::string visible;
  bool soft = false;
  for (size_t pos = 0; pos < paragraph.size();) {
    const size_t begin = pos;
    const char32_t cp = kv::DecodeUtf8(paragraph, pos);
    if (cp == kSoftHyphen) {
      soft = true;
      continue;
    }
    shown.push_back({cp, begin, pos});
    softBefore.push_back(soft);
    soft = false;
    visible.append(paragraph.substr(begin, pos - begin));
  }
  std::vector<int> extents;
  dc->GetTextExtentExPoint(visible, width, nullptr, &extents);
  extents.resize(shown.size(), extents.empty() ? 0 : extents.back());
  const int hyphenWidth = std::find(softBefore.begin(), softBefore.end(), true) != softBefore.end()
                              ? dc->GetTextExtent("-").cx
                              : 0;

  size_t first = 0;  // the first character of the line
  while (first < shown.size()) {
    const int before = first == 0 ? 0 : extents[first - 1];
    // The extent of the line's first `count` characters.
    const auto extentOf = [&](size_t count) { return count == 0 ? 0 : extents[first + count - 1] - before; };
    const auto lineOf = [&](size_t count) {
      std::string line;
      for (size_t k = first; k < first + count; ++k) line.append(paragraph.substr(shown[k].begin, shown[k].end - shown[k].begin));
      return line;
    };
    const size_t rest = shown.size() - first;
    if (extentOf(rest) <= width) {
      lines.push_back(lineOf(rest));
      return;
    }

    // The last break that fits: after blanks (dropped), after a hyphen, or at a soft hyphen.
    size_t bestCount = 0, bestNext = 0;
    bool bestSoft = false;
    for (size_t k = 1; k < rest; ++k) {
      if (extentOf(k - 1) > width) break;  // no later break can fit
      const char32_t cp = shown[first + k].cp;
      size_t count = 0, next = 0;
      bool atSoft = false;
      if (cp == U' ') {
        count = k;
        while (count > 0 && shown[first + count - 1].cp == U' ') --count;
        next = first + k + 1;
        while (next < shown.size() && shown[next].cp == U' ') ++next;
        if (count == 0 || extentOf(count) > width) continue;
      } else if (cp == U'-' && k + 1 < rest && shown[first + k - 1].cp != U' ') {
        count = k + 1;
        next = first + k + 1;
        if (extentOf(count) > width) continue;
      } else if (softBefore[first + k] && shown[first + k - 1].cp != U' ') {
        count = k;
        next = first + k;
        atSoft = true;
        if (extentOf(count) + hyphenWidth > width) continue;
      } else {
        continue;
      }
      if (count >= bestCount) {
        bestCount = count;
        bestNext = next;
        bestSoft = atSoft;
      }
    }
    if (bestCount > 0) {
      lines.push_back(lineOf(bestCount) + (bestSoft ? "-" : ""));
      first = bestNext;
      continue;
    }

    if (overlong) {
      // One word wider than the line stays whole: up to the blank or the hyphen after it.
      *overlong = true;
      size_t count = 1;
      while (count < rest && shown[first + count].cp != U' ' &&
             !(shown[first + count - 1].cp == U'-' && count > 1))
        ++count;
      size_t next = first + count;
      while (next < shown.size() && shown[next].cp == U' ') ++next;
      lines.push_back(lineOf(count));
      first = next;
      continue;
    }
    // One word wider than the line: cut it at the last character that fits.
    size_t fit = 0;
    while (fit < rest && extentOf(fit + 1) <= width) ++fit;
    if (fit == 0) return;
    lines.push_back(lineOf(fit));
    first += fit;
  }
}

}  // namespace

namespace {

// The paragraphs of `text` broken into lines `width` wide on `dc` (see BreakParagraph).
void BreakParagraphs(std::string_view text, StringList& lines, CDC* dc, int width, bool* overlong) {
  CStringParser parser(text);
  std::string paragraph;
  while (!parser.AtEnd()) {
    parser.GetNext(paragraph, -1, '\n');
    const size_t start = paragraph.find_first_not_of("\r\n");
    paragraph.erase(0, start == std::string::npos ? paragraph.size() : start);
    if (const size_t cr = paragraph.find('\r'); cr != std::string::npos) paragraph.erase(cr, 1);
    if (paragraph.empty()) {
      lines.emplace_back();
      continue;
    }
    BreakParagraph(paragraph, lines, dc, width, overlong);
  }
}

}  // namespace

bool BreakTextIntoLines(std::string_view text, StringList& lines, CDC* dc, const CRect& rect, int zoomPercent) {
  lines.clear();
  if (!dc || rect.IsRectEmpty()) return false;
  const CSize oldViewport = dc->SetViewportExt(zoomPercent, zoomPercent);
  const CSize oldWindow = dc->SetWindowExt(100, 100);
  BreakParagraphs(text, lines, dc, rect.Width(), nullptr);
  dc->SetWindowExt(oldWindow);
  dc->SetViewportExt(oldViewport);
  return true;
}

namespace {

// Runs `measure` on a context of the screen at one page unit per pixel holding `font`
// upright; false when the context or the font cannot be made.
template <class Measure>
bool MeasureOnFrameContext(const LOGFONT& font, Measure measure) {
  LOGFONT upright = font;
  upright.lfWidth = 0;
  upright.lfEscapement = upright.lfOrientation = 0;
  CDC screen;
  CFont made;
  if (!screen.CreateCompatibleDC(nullptr) || !made.CreateFontIndirect(&upright)) return false;
  CFont* old = screen.SelectObject(&made);
  const bool measured = measure(screen);
  screen.SelectObject(old);
  return measured;
}

}  // namespace

bool BreakTextForFrame(std::string_view text, const LOGFONT& font, int width, StringList& lines) {
  lines.clear();
  if (width <= 0) return false;
  return MeasureOnFrameContext(
      font, [&](CDC& screen) { return BreakTextIntoLines(text, lines, &screen, CRect(0, 0, width, 1), 100); });
}

bool MeasureTextInk(std::string_view text, const LOGFONT& font, TextInkRows& ink) {
  ink = TextInkRows{};
  return MeasureOnFrameContext(font, [&](CDC& screen) {
    TEXTMETRIC metrics{};
    screen.GetTextMetrics(&metrics);
    ink.cellHeight = metrics.tmHeight;
    return screen.GetTextInkRows(text, &ink.top, &ink.bottom);
  });
}

bool SetTextInBox(std::string_view text, const LOGFONT& font, int width, int height, int minHeight,
                  BoxTextSetting& setting) {
  setting = BoxTextSetting{};
  setting.fontHeight = font.lfHeight;
  if (width <= 0) return false;
  LOGFONT upright = font;
  upright.lfWidth = 0;
  upright.lfEscapement = upright.lfOrientation = 0;
  CDC screen;
  if (!screen.CreateCompatibleDC(nullptr)) return false;
  // The lines and the line height at one font height; false when the font cannot be made.
  const auto setAt = [&](int32_t size, BoxTextSetting& at) {
    LOGFONT sized = upright;
    sized.lfHeight = size;
    CFont made;
    if (!made.CreateFontIndirect(&sized)) return false;
    CFont* old = screen.SelectObject(&made);
    TEXTMETRIC metrics{};
    screen.GetTextMetrics(&metrics);
    bool overlong = false;
    at.lines.clear();
    BreakParagraphs(text, at.lines, &screen, width, &overlong);
    screen.SelectObject(old);
    at.fontHeight = size;
    at.lineHeight = metrics.tmHeight;
    at.fits = !overlong && int64_t(at.lines.size()) * metrics.tmHeight <= height;
    return true;
  };
  if (!setAt(font.lfHeight, setting)) return false;
  const int magnitude = std::abs(int(font.lfHeight));
  const int floor = std::max(1, minHeight);
  // A font of the default size (0) or one already at the floor is not made smaller.
  if (setting.fits || magnitude <= floor) return true;
  const int32_t sign = font.lfHeight < 0 ? -1 : 1;
  BoxTextSetting smallest;
  if (!setAt(sign * floor, smallest)) return true;
  if (!smallest.fits) {
    setting = std::move(smallest);
    return true;
  }
  // A smaller font never needs more room than a larger one: the largest size that fits
  // lies between the floor (fits) and the font's own size (does not).
  int fitting = floor, failing = magnitude;
  setting = std::move(smallest);
  while (failing - fitting > 1) {
    const int middle = fitting + (failing - fitting) / 2;
    BoxTextSetting at;
    if (!setAt(sign * middle, at)) break;
    if (at.fits) {
      fitting = middle;
      setting = std::move(at);
    } else {
      failing = middle;
    }
  }
  return true;
}

FrameLineMeasures::FrameLineMeasures(const StringList& lines, const LOGFONT& font, bool measure) {
  if (!measure) return;
  std::vector<MeasuredLine> measured(lines.size());
  const bool made = MeasureOnFrameContext(font, [&](CDC& screen) {
    std::vector<int> extents;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!screen.GetTextExtentExPoint(lines[i], 0, nullptr, &extents)) return false;
      int before = 0;
      for (int extent : extents) {
        measured[i].advances.push_back(extent - before);
        before = extent;
      }
      measured[i].width = before;
    }
    return true;
  });
  if (!made) return;
  lines_ = std::move(measured);
  for (const std::string& line : lines) measured_.push_back(line.find('\t') == std::string::npos);
}

const MeasuredLine* FrameLineMeasures::Line(size_t i) const {
  return i < lines_.size() && measured_[i] ? &lines_[i] : nullptr;
}

void DrawMeasuredLine(CDC* dc, const CRect& box, std::string_view line, unsigned align, const MeasuredLine& measured) {
  if (!dc) return;
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  int x = box.left, y = box.top;
  if (align & DT_CENTER)
    x += (box.Width() - measured.width) / 2;
  else if (align & DT_RIGHT)
    x = box.right - measured.width;
  if (align & DT_VCENTER)
    y += (box.Height() - metrics.tmHeight) / 2;
  else if (align & DT_BOTTOM)
    y = box.bottom - metrics.tmHeight;
  const unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
  dc->ExtTextOut(x, y, 0, nullptr, line, measured.advances.data());
  dc->SetTextAlign(oldAlign);
}

void DrawRotatedText(CDC* dc, const CRect& textRect, const CRect& rotationRect, double angle, std::string_view input,
                     unsigned align, CFont* font) {
  if (!dc || !font || input.empty()) return;
  std::string text;
  for (char c : input) {
    if (c == '\t')
      text.append(8 - text.size() % 8, ' ');
    else
      text.push_back(c);
  }
  // Extent and ascent in the font the context holds now: they place the box.
  const CSize extent = dc->GetTextExtent(text);
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  const int cx = extent.cx, cy = extent.cy;
  CRect box;
  switch (align & 3) {
    case kRotatedCentre: box.left = textRect.left + Rounded((textRect.Width() - cx) / 2.0); break;
    case kRotatedRight: box.left = textRect.right - cx; break;
    default: box.left = textRect.left; break;
  }
  switch (align & 12) {
    case kRotatedMiddle: box.top = textRect.top + Rounded((textRect.Height() - cy) / 2.0); break;
    case kRotatedBottom: box.top = textRect.bottom - cy; break;
    default: box.top = textRect.top; break;
  }
  box.right = box.left + cx;
  box.bottom = box.top + cy;

  const CPoint p(Rounded(box.left + box.Width() / 2.0), Rounded(box.top + metrics.tmAscent / 2.0));
  const CPoint c(Rounded((rotationRect.left + rotationRect.right) / 2.0),
                 Rounded((rotationRect.top + rotationRect.bottom) / 2.0));
  const double r = -angle / 10 * kPi / 180;
  const int d = int(std::sqrt(double(p.x - c.x) * (p.x - c.x) + double(p.y - c.y) * (p.y - c.y)));
  const double phi = std::atan2(double(p.y - c.y), double(p.x - c.x));

  CFont* oldFont = dc->SelectObject(font);
  const CSize extent2 = dc->GetTextExtent(text);
  TEXTMETRIC metrics2{};
  dc->GetTextMetrics(&metrics2);
  const double theta = AtanOfRatio(metrics2.tmAscent, extent2.cx);
  const int g = Rounded(std::sqrt(extent2.cx / 2.0 * (extent2.cx / 2.0) + metrics.tmAscent / 2.0 * (metrics.tmAscent / 2.0)));

  const CPoint q(c.x + Rounded(d * std::cos(r + phi)), c.y + Rounded(d * std::sin(r + phi)));
  box.OffsetRect(q.x - p.x, q.y - p.y);
  const CPoint corner(q.x - Rounded(g * std::cos(r + theta)), q.y - Rounded(g * std::sin(r + theta)));
  box.OffsetRect(corner.x - box.left, corner.y - box.top);

  RECT area = box;
  dc->DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  dc->SelectObject(oldFont);
}

void GetRotatedRectOutline(const CRect& rect, int angle, POINT points[4]) {
  const double cx = (double(rect.left) + rect.right) / 2, cy = (double(rect.top) + rect.bottom) / 2;
  const double w = rect.Width() / 2.0, h = rect.Height() / 2.0;
  const double radius = std::sqrt(w * w + h * h);
  const double f = AtanOfRatio(w, h) * 1800 / kPi;
  const double corners[4] = {angle + f + 1800, angle + 1800 - f, angle + f, angle + 3600 - f};
  for (int i = 0; i < 4; ++i) {
    const double a = corners[i] * kPi / 1800;
    points[i] = POINT{int32_t(std::sin(a) * radius + cx + 0.5), int32_t(std::cos(a) * radius + cy + 0.5)};
  }
}

std::unique_ptr<CRgn> CreateRotatedRectRgn(CDC* dc, const CRect& rect, int angle) {
  CRect upright = rect;
  upright.NormalizeRect();
  if (dc && angle % 3600 == 0 && !upright.IsRectEmpty()) {
    // The region holds every pixel a unit of the rectangle lands on. Where the device shows
    // the page smaller than its units, the last unit inside the right or bottom edge (where
    // tables draw their closing lines) lands on the edge's own pixel, which a region ending
    // at the mapped edge leaves out.
    POINT points[4] = {{upright.left, upright.top},
                       {upright.right, upright.bottom},
                       {upright.left, upright.top},
                       {upright.right - 1, upright.bottom - 1}};
    dc->LPtoDP(points, 4);
    CRect device(points[0].x, points[0].y, points[1].x, points[1].y);
    device.NormalizeRect();
    for (const POINT& unit : {points[2], points[3]}) {
      device.left = std::min(device.left, unit.x);
      device.top = std::min(device.top, unit.y);
      device.right = std::max(device.right, unit.x + 1);
      device.bottom = std::max(device.bottom, unit.y + 1);
    }
    auto region = std::make_unique<CRgn>();
    region->CreateRectRgnIndirect(&device);
    return region;
  }
  POINT points[5];
  GetRotatedRectOutline(rect, angle, points);
  points[4] = points[0];
  if (dc) dc->LPtoDP(points, 5);
  auto region = std::make_unique<CRgn>();
  region->CreatePolygonRgn(points, 5, ALTERNATE);
  return region;
}
