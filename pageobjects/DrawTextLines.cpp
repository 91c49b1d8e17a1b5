// The line painting of the text objects: lines, effect layers, strike bands, rotation and
// clipping.
#include "pageobjects/TextLinePainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GraphicsHelpers.h"
#include "foundation/TextHelpers.h"
#include "editor/TextInfo.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

namespace {

constexpr COLORREF kShadowColor = 0xC0C0C0;
constexpr COLORREF kLightColor = 0xFFFFFF;
constexpr COLORREF kDarkColor = 0x9A9C9A;

int TruncHalfUp(double v) { return int(v + 0.5); }

struct TextLayer {
  int dx, dy;
  COLORREF color;
};

// The layers of an effect kind in drawing order; `d` the layer distance, `s` the shadow size.
// The three-layer kinds draw up-left, down-right, then in place.
int TextEffectLayers(int kind, int d, int s, COLORREF fill, TextLayer layers[3]) {
  auto three = [&](COLORREF upLeft, COLORREF downRight, COLORREF centre) {
    layers[0] = {-d, -d, upLeft};
    layers[1] = {d, d, downRight};
    layers[2] = {0, 0, centre};
    return 3;
  };
  switch (kind) {
    case kTextEffectShadow:
      layers[0] = {s, s, kShadowColor};
      layers[1] = {0, 0, fill};
      return 2;
    case kTextEffectContour:
      return three(fill, fill, kLightColor);
    case kTextEffectRelief:
      return three(kLightColor, kDarkColor, fill);
    case kTextEffectEngraved:
      return three(kDarkColor, kLightColor, fill);
    default:
      layers[0] = {0, 0, fill};
      return 1;
  }
}

// A point turned about `centre` by `degrees` the way the strike bands of turned text are.
POINT TurnStrikePoint(POINT p, POINT centre, int degrees) {
  const double theta = degrees * 3.14159265358979323846 / 180.0;
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  const int r = int(std::sqrt(dx * dx + dy * dy));
  const double a = std::atan2(dy, dx);
  return POINT{centre.x + int(r * std::cos(theta + a)), centre.y + int(r * std::sin(theta + a))};
}

// Draws the layers of one line, turned about the centre of `centreRect` when the
// escapement is not 0, else by its measured advances when it has them; the text colour is
// `fill` afterwards.
void DrawTextLayers(CDC* dc, const CRect& box, const CRect& centreRect, int escapement, const std::string& line,
                    unsigned align, CFont* turnedFont, const TextLayer* layers, int count, COLORREF fill,
                    const MeasuredLine* measured) {
  for (int l = 0; l < count; ++l) {
    CRect layerBox = box;
    layerBox.OffsetRect(layers[l].dx, layers[l].dy);
    dc->SetTextColor(layers[l].color);
    if (escapement != 0)
      DrawRotatedText(dc, layerBox, centreRect, escapement, line, align, turnedFont);
    else if (measured)
      DrawMeasuredLine(dc, layerBox, line, align, *measured);
    else
      dc->DrawText(line, &layerBox, align | DT_WORDBREAK | DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_NOPREFIX);
  }
  dc->SetTextColor(fill);
}

// The strike bands of one line (0x40 one, 0x80 two, both none).
void DrawStrikeBands(CDC* dc, const CRect& box, const CRect& centreRect, int escapement, const std::string& line,
                     int strike, int hAlign, const OUTLINETEXTMETRIC& metrics, COLORREF fill,
                     const MeasuredLine* measured) {
  if (strike != kTextStrikeOut && strike != kTextStrikeOutDouble) return;
  const int t = TruncHalfUp(metrics.otmsUnderscoreSize * 0.5);
  const int w = measured ? measured->width : dc->GetTextExtent(line).cx;
  int x = box.left;
  if (hAlign == 1) x += TruncHalfUp((box.Width() - w) * 0.5);
  if (hAlign == 2) x += box.Width() - w;
  const int y = box.top + metrics.otmAscent - metrics.otmsStrikeoutPosition;
  const int bandTops[2] = {strike == kTextStrikeOut ? y : y - 2 * t, y};
  const int bands = strike == kTextStrikeOut ? 1 : 2;
  for (int b = 0; b < bands; ++b) {
    if (escapement == 0) {
      dc->FillSolidRect(x, bandTops[b], w, t, fill);
      continue;
    }
    const POINT centre{int(centreRect.Width() * 0.5 + centreRect.left + 0.5),
                       int(centreRect.Height() * 0.5 + centreRect.top + 0.5)};
    const POINT from = TurnStrikePoint(POINT{x, bandTops[b]}, centre, -escapement / 10);
    const POINT to = TurnStrikePoint(POINT{x + w, bandTops[b]}, centre, -escapement / 10);
    CPen pen;
    pen.CreatePen(PS_SOLID, t, fill);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
    dc->SelectObject(oldPen);
  }
}

// The line box of line `i` of `count` in `content` (page units); false when a centred
// line lies wholly outside. Super- and subscript take their half of the box.
bool TextLineBox(const CRect& content, int i, int count, int h, int half, int vAlign, CRect& box,
                 int& idx) {
  idx = vAlign == 8 ? count - 1 - i : i;
  box = content;
  if (vAlign == 4) {
    box.top = content.top + h * idx + half;
    box.bottom = box.top + h;
    CRect common;
    if (!common.IntersectRect(box, content)) return false;
  } else if (vAlign == 8) {
    box.bottom = content.bottom - h * i;
    box.top = box.bottom - h;
  } else {
    box.top = content.top + h * idx;
    box.bottom = box.top + h;
  }
  return true;
}

void ShiftForPosition(CRect& box, int position) {
  if (position == kTextSuperscript)
    box.bottom -= TruncHalfUp(box.Height() * 0.5);
  else if (position == kTextSubscript)
    box.top += TruncHalfUp(box.Height() * 0.5);
}

// The shadow size of a font height at a resolution.
int TextShadowSize(int height, int ppi) {
  const int p = std::abs(TruncHalfUp(-std::abs(height) * 72.0 / (ppi > 0 ? ppi : 96)));
  return int(p * 0.0555 + 1);
}

// The height of one line of a text in `font` (page units) on the measuring context of
// BreakTextForFrame; 0 when the font cannot be made.
int FrameLineHeight(const LOGFONT& font, bool emptyText) {
  CDC desktop;
  if (!desktop.CreateCompatibleDC(nullptr)) return 0;
  LOGFONT upright = font;
  upright.lfWidth = 0;
  CFont made;
  if (!made.CreateFontIndirect(&upright)) return 0;
  CFont* old = desktop.SelectObject(&made);
  RECT measured{0, 0, 0, 0};
  desktop.DrawText(emptyText ? "" : ".", &measured, DT_CALCRECT | DT_NOPREFIX);
  desktop.SelectObject(old);
  return int(measured.bottom - measured.top);
}

// The whole points a printer sets a font in: its em height, measured on a context of the
// screen, rounded through points.
int PrintedPoints(const TEXTMETRIC& metrics) {
  const int64_t em = metrics.tmHeight - metrics.tmInternalLeading;
  return int((em * 72 + 127) / 254);
}

// `font` as a printer sets it, in page units (its height rounded through whole points);
// the font itself when it cannot be made.
LOGFONT PrintedFont(const LOGFONT& font) {
  LOGFONT printed = font;
  CDC desktop;
  CFont made;
  if (!desktop.CreateCompatibleDC(nullptr) || !made.CreateFontIndirect(&font)) return printed;
  CFont* old = desktop.SelectObject(&made);
  TEXTMETRIC metrics{};
  desktop.GetTextMetrics(&metrics);
  desktop.SelectObject(old);
  printed.lfHeight = -int((int64_t(PrintedPoints(metrics)) * 254 * 2 + 72) / 144);
  return printed;
}

// From a box's top to the first line of `count` lines `h` high centred in it.
int CentreOffset(int height, int count, int h) { return TruncHalfUp((height - count * h) * 0.5); }

int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The rows of a line box `h` high where the glyphs of a line lie, with the layers of the
// effect, from the box's top and within it; nothing when the line inks nothing.
struct LineGlyphRows {
  bool any = false;
  int top = 0, bottom = 0;
};

// How many of `lines`, `h` high, a box `height` high shows when a line shows as long as its
// glyphs fit. The glyphs are taken in the font of the screen and in the printer's whole
// points, set in their part of the line box by the vertical alignment as the painters set
// them, so that no device cuts a line that shows. Lines whose boxes fit always show.
int LinesWhoseGlyphsFit(const kv::TextLinePaint& paint, const StringList& lines, int h, int height) {
  const int total = int(lines.size());
  if (total <= 1 || h <= 0) return total;
  const int whole = std::min(total, std::max(0, height / h));
  if (whole == total) return total;

  const int position = paint.effect & kTextPositionMask;
  const int kind = paint.effect & kTextEffectMask;
  LOGFONT screenFont = paint.font;
  screenFont.lfWidth = 0;
  screenFont.lfEscapement = screenFont.lfOrientation = 0;
  LOGFONT paperFont = PrintedFont(screenFont);
  if (position != 0) {
    screenFont.lfHeight /= 2;
    paperFont.lfHeight /= 2;
  }
  // Super- and subscript are set in their half of the box.
  int partTop = 0, partBottom = h;
  if (position == kTextSuperscript) partBottom -= TruncHalfUp(h * 0.5);
  if (position == kTextSubscript) partTop += TruncHalfUp(h * 0.5);
  const int layer = paint.font.lfEscapement != 0 ? 2 : 1;
  const int above = kind == kTextEffectContour || kind == kTextEffectRelief || kind == kTextEffectEngraved ? layer : 0;
  const int below = kind == kTextEffectShadow ? TextShadowSize(paint.formatHeight, 96) : above;

  std::vector<std::optional<LineGlyphRows>> rows(lines.size());
  const auto glyphRows = [&](int i) -> const LineGlyphRows& {
    std::optional<LineGlyphRows>& known = rows[size_t(i)];
    if (known) return *known;
    LineGlyphRows found;
    for (const LOGFONT* font : {&screenFont, &paperFont}) {
      TextInkRows ink;
      if (!MeasureTextInk(lines[size_t(i)], *font, ink)) continue;
      int cellTop = partTop;
      if (paint.vAlign == 4) cellTop += (partBottom - partTop - ink.cellHeight) / 2;
      if (paint.vAlign == 8) cellTop = partBottom - ink.cellHeight;
      found.top = found.any ? std::min(found.top, cellTop + ink.top) : cellTop + ink.top;
      found.bottom = found.any ? std::max(found.bottom, cellTop + ink.bottom) : cellTop + ink.bottom;
      found.any = true;
    }
    // Taken within the line's own box: a line whose box fits shows, whatever its glyphs.
    found.top = std::clamp(found.top - above, 0, h);
    found.bottom = std::clamp(found.bottom + below, 0, h);
    known = found;
    return *known;
  };
  std::vector<int> inkingBefore(size_t(total) + 1, 0);
  for (int i = 0; i < total; ++i)
    inkingBefore[size_t(i) + 1] =
        inkingBefore[size_t(i)] + (lines[size_t(i)].find_first_not_of(" \t\r\n\v\f") != std::string::npos);
  const auto anyInking = [&](int from, int to) {
    from = std::clamp(from, 0, total);
    to = std::clamp(to, 0, total);
    return from < to && inkingBefore[size_t(to)] > inkingBefore[size_t(from)];
  };

  const auto fits = [&](int n) {
    const int first = paint.vAlign == 8 ? height - n * h : paint.vAlign == 4 ? CentreOffset(height, n, h) : 0;
    // Lines wholly above or below the box must ink nothing; of the lines across its top
    // and bottom edges, the glyphs must lie inside.
    const int aboveEnd = std::max(0, FloorDiv(-first, h));
    const int belowStart = -FloorDiv(-(height - first), h);
    if (anyInking(0, std::min(aboveEnd, n)) || anyInking(belowStart, n)) return false;
    if (aboveEnd < n && first + aboveEnd * h < 0 && anyInking(aboveEnd, aboveEnd + 1)) {
      const LineGlyphRows& across = glyphRows(aboveEnd);
      if (across.any && first + aboveEnd * h + across.top < 0) return false;
    }
    const int last = belowStart - 1;
    if (last >= 0 && last < n && first + (last + 1) * h > height && anyInking(last, last + 1)) {
      const LineGlyphRows& across = glyphRows(last);
      if (across.any && first + last * h + across.bottom > height) return false;
    }
    return true;
  };
  for (int n = total; n > whole; --n)
    if (fits(n)) return n;
  return std::max(whole, 1);
}

}  // namespace

namespace kv {

FrameLines LayOutFrameLines(const TextLinePaint& paint, int width, int height) {
  FrameLines layout;
  if (paint.breakLines)
    BreakTextForFrame(paint.text, paint.font, width, layout.lines);
  else
    layout.lines.push_back(paint.text);
  const int h = layout.lineHeight = FrameLineHeight(paint.font, paint.text.empty());
  const int total = int(layout.lines.size());
  layout.shown = paint.wholeLines && paint.breakLines ? LinesWhoseGlyphsFit(paint, layout.lines, h, height) : total;
  layout.centreOffset = CentreOffset(height, layout.shown, h);
  return layout;
}

FrameLineCount CountFrameLines(const TextLinePaint& paint, int width, int height) {
  const FrameLines layout = LayOutFrameLines(paint, width, height);
  return FrameLineCount{int(layout.lines.size()), layout.shown};
}

TextLinePaint MakeTextLinePaint(const CTextInfo& format, std::string text, const LOGFONT& font) {
  TextLinePaint paint;
  paint.text = std::move(text);
  paint.font = font;
  paint.font.lfWidth = 0;
  paint.formatHeight = format.GetLogFont()->lfHeight;
  paint.hAlign = format.GetHAlign();
  paint.vAlign = format.GetVAlign();
  paint.effect = format.GetTextEffect();
  paint.fill = format.GetFillColor();
  return paint;
}

void PaintTextLines(CDC* dc, const CDrawObj& object, const TextLinePaint& paint, const CRect& content,
                    const CRect& frame, bool ellipse, int angle) {
  if (!dc) return;
  const LOGFONT& font = paint.font;
  const int effect = paint.effect;
  const int position = effect & kTextPositionMask;
  const int strike = effect & kTextStrikeMask;
  const COLORREF fill = paint.fill;
  const int escapement = font.lfEscapement;

  // The turned font; half height for super- and subscript, like the upright one.
  LOGFONT turned = font;
  if (position != 0) turned.lfHeight /= 2;
  CFont fontA;
  if (!fontA.CreateFontIndirect(&turned)) return;
  LOGFONT upright = font;
  upright.lfEscapement = 0;
  upright.lfOrientation = 0;
  CFont fontB;
  if (!fontB.CreateFontIndirect(&upright)) return;

  const COLORREF oldColor = dc->SetTextColor(fill);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int ppi = dc->GetDeviceCaps(LOGPIXELSY);
  CFont* oldFont = dc->SelectObject(&fontB);
  const unsigned align = unsigned(paint.hAlign) | unsigned(paint.vAlign);

  // The lines stand where the page puts them at every zoom, as on paper.
  const FrameLines layout = LayOutFrameLines(paint, content.Width(), content.Height());
  const StringList& lines = layout.lines;
  const int h = layout.lineHeight, count = layout.shown, half = layout.centreOffset;

  // Clipping to the turned frame or the turned ellipse of a mat's window.
  std::unique_ptr<CRgn> shape;
  if (ellipse) {
    POINT points[13];
    GetEllipseBezierPoints(content, points);
    const POINT centre{TruncHalfUp((content.left + content.right) * 0.5),
                       TruncHalfUp((content.top + content.bottom) * 0.5)};
    RotatePoints(angle, centre, points, 13);
    dc->BeginPath();
    dc->PolyBezier(points, 13);
    dc->EndPath();
    shape = std::make_unique<CRgn>();
    if (!shape->CreateFromPath(dc)) shape.reset();
  } else {
    shape = object.CreateRotatedRegionDC(dc, frame);
  }
  CRgn previous;
  const bool hadClip = dc->GetClipRgn(&previous) == 1;
  if (shape) {
    if (hadClip) {
      CRgn combined;
      combined.CreateRectRgn(0, 0, 0, 0);
      combined.CombineRgn(shape.get(), &previous, RGN_AND);
      dc->SelectClipRgn(&combined);
    } else {
      dc->SelectClipRgn(shape.get());
    }
  }

  const int d = escapement != 0 ? 2 : 1;
  CFont halfFont;
  if (position != 0) {
    LOGFONT small = upright;
    small.lfHeight /= 2;
    if (halfFont.CreateFontIndirect(&small)) dc->SelectObject(&halfFont);
  }
  OUTLINETEXTMETRIC metrics{};
  dc->GetOutlineTextMetrics(&metrics);

  TextLayer layers[3];
  const int layerCount =
      TextEffectLayers(effect & kTextEffectMask, d, TextShadowSize(paint.formatHeight, ppi), fill, layers);

  // Unturned lines keep the widths the breaking measured (in the half font for super- and
  // subscript).
  LOGFONT measuring = upright;
  if (position != 0) measuring.lfHeight /= 2;
  const FrameLineMeasures measures(lines, measuring, escapement == 0);
  for (int i = 0; i < count; ++i) {
    CRect box;
    int idx = 0;
    if (!TextLineBox(content, i, count, h, half, paint.vAlign, box, idx)) continue;
    ShiftForPosition(box, position);
    const std::string& line = lines[size_t(idx)];
    const MeasuredLine* byMeasure = measures.Line(size_t(idx));
    DrawTextLayers(dc, box, content, escapement, line, align, &fontA, layers, layerCount, fill, byMeasure);
    DrawStrikeBands(dc, box, content, escapement, line, strike, paint.hAlign, metrics, fill, byMeasure);
  }

  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  dc->SelectObject(oldFont);
  dc->SelectClipRgn(hadClip ? &previous : nullptr);
}

void PrintTextLines(CDC* dc, const TextLinePaint& paint, const CRect& frame, const CRect& device, int y,
                    double sy, const CRect& page, int enlarge, int angle) {
  if (!dc || device.IsRectEmpty() || frame.IsRectEmpty()) return;
  const CRect r = device;
  const int ppiY = dc->GetDeviceCaps(LOGPIXELSY);
  LOGFONT font = paint.font;
  font.lfWidth = 0;
  const double kx = double(r.Width()) / frame.Width(), ky = double(r.Height()) / frame.Height();
  const double k = std::min(kx, ky);
  const int effect = paint.effect;
  const int position = effect & kTextPositionMask;
  const int strike = effect & kTextStrikeMask;
  const COLORREF fill = paint.fill;

  // The height through whole points, measured on the desktop's context.
  CDC desktop;
  if (!desktop.CreateCompatibleDC(nullptr)) return;
  CFont measureFont;
  if (!measureFont.CreateFontIndirect(&font)) return;
  CFont* oldDesktopFont = desktop.SelectObject(&measureFont);
  TEXTMETRIC tm{};
  desktop.GetTextMetrics(&tm);
  const int64_t points = PrintedPoints(tm);
  const int deviceHeight = -int((points * ppiY + 36) / 72);
  LOGFONT printed = font;
  printed.lfHeight = deviceHeight;
  LOGFONT turned = printed;
  if (position != 0) turned.lfHeight /= 2;
  LOGFONT upright = printed;
  upright.lfEscapement = 0;
  upright.lfOrientation = 0;
  CFont fontA, fontB;
  if (!fontA.CreateFontIndirect(&turned) || !fontB.CreateFontIndirect(&upright)) {
    desktop.SelectObject(oldDesktopFont);
    return;
  }
  CFont* oldFont = dc->SelectObject(&fontB);
  const COLORREF oldColor = dc->SetTextColor(fill);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  int dx = std::max(1, int(kx + 0.5)), dy = std::max(1, int(ky + 0.5));
  const unsigned align = unsigned(paint.hAlign) | unsigned(paint.vAlign);

  const FrameLines layout = LayOutFrameLines(paint, frame.Width(), frame.Height());
  const StringList& lines = layout.lines;
  const int h = layout.lineHeight, count = layout.shown, half = layout.centreOffset;
  const int escapement = printed.lfEscapement;
  if (escapement != 0) {
    ++dx;
    ++dy;
  }
  CFont halfFont;
  if (position != 0) {
    LOGFONT small = upright;
    small.lfHeight /= 2;
    if (halfFont.CreateFontIndirect(&small)) dc->SelectObject(&halfFont);
  }
  OUTLINETEXTMETRIC metrics{};
  dc->GetOutlineTextMetrics(&metrics);

  // Clipping to the turned device rectangle, within the page.
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double halfW = r.Width() / 2.0, halfH = r.Height() / 2.0;
  const double rho = std::sqrt(halfW * halfW + halfH * halfH);
  const double beta = std::atan(halfW / halfH) * 1800 / 3.14159265358979323846;
  const double alpha = angle;
  POINT corners[5];
  const double angles[4] = {beta + 1800 + alpha, 1800 - beta + alpha, beta + alpha, 3600 - beta + alpha};
  for (int i = 0; i < 4; ++i) {
    const double a = angles[i] * 3.14159265358979323846 / 1800;
    corners[i] = POINT{int(std::sin(a) * rho + cx + 0.5), int(std::cos(a) * rho + cy + 0.5)};
  }
  corners[4] = corners[0];
  CRgn shape;
  shape.CreatePolygonRgn(corners, 5, ALTERNATE);
  if (!page.IsRectEmpty()) {
    CRgn pageRegion;
    pageRegion.CreateRectRgnIndirect(&page);
    shape.CombineRgn(&shape, &pageRegion, RGN_AND);
  }
  CRgn previous;
  const bool hadClip = dc->GetClipRgn(&previous) == 1;
  if (hadClip) shape.CombineRgn(&shape, &previous, RGN_AND);
  dc->SelectClipRgn(&shape);

  int shadow = int(TextShadowSize(paint.formatHeight, desktop.GetDeviceCaps(LOGPIXELSY)) * k + 0.5);
  shadow = std::max(shadow, 1);
  TextLayer layers[3];
  const int layerCount = TextEffectLayers(effect & kTextEffectMask, 1, shadow, fill, layers);
  for (int l = 0; l < layerCount; ++l) {
    // Layer distances in device units, horizontal and vertical apart.
    if ((effect & kTextEffectMask) == kTextEffectShadow) continue;
    layers[l].dx = layers[l].dx > 0 ? dx : layers[l].dx < 0 ? -dx : 0;
    layers[l].dy = layers[l].dy > 0 ? dy : layers[l].dy < 0 ? -dy : 0;
  }
  for (int i = 0; i < count; ++i) {
    CRect box;
    int idx = 0;
    if (!TextLineBox(frame, i, count, h, half, paint.vAlign, box, idx)) continue;
    const double height = box.Height();
    const double m = height * sy;
    const int top1 = int((box.top + height / 2) * sy - m / 2 + 0.5);
    CRect device(r.left, 0, r.right, 0);
    device.top = int(top1 * double(ppiY) / 254 + 0.5 + y);
    device.bottom = int(device.top + m * ppiY / 254 + 0.5);
    if (enlarge != 0) {
      const int growX = int(device.Width() * double(enlarge) / 200 + 0.5);
      const int growY = int(device.Height() * double(enlarge) / 200 + 0.5);
      device.InflateRect(growX, growY);
    }
    ShiftForPosition(device, position);
    const std::string& line = lines[size_t(idx)];
    DrawTextLayers(dc, device, r, escapement, line, align, &fontA, layers, layerCount, fill, nullptr);
    DrawStrikeBands(dc, device, r, escapement, line, strike, paint.hAlign, metrics, fill, nullptr);
  }

  dc->SelectClipRgn(hadClip ? &previous : nullptr);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  dc->SelectObject(oldFont);
  desktop.SelectObject(oldDesktopFont);
}

}  // namespace kv

kv::TextLinePaint CDrawTextInfo::LinePaint(const LOGFONT& font) const {
  std::string text;
  GetDisplayText(text);
  return kv::MakeTextLinePaint(*m_pTextInfo, std::move(text), font);
}

void CDrawTextInfo::PaintLines(CDC* dc, const CRect& content, const CRect& frame, bool ellipse, int angle) {
  if (!dc) return;
  GetLogFont()->lfWidth = 0;
  kv::TextLinePaint paint = LinePaint(m_bJustified ? *FitFont(dc, 100) : *GetLogFont());
  paint.breakLines = !m_bJustified;
  kv::PaintTextLines(dc, *this, paint, content, frame, ellipse, angle);
}

void CDrawTextInfo::PrintContent(CDC* dc, const CRect* rect, int, int y, double, double sy, CRect page,
                                 int enlarge) {
  if (!rect) return;
  kv::PrintTextLines(dc, LinePaint(m_bJustified ? m_fittedFont : *GetLogFont()), kv::Normalized(m_rect), *rect, y,
                     sy, page, enlarge, m_nAngle);
}
