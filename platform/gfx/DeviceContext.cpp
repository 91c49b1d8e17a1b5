/*
 * Implements a GDI-style device context over QPainter. A CDC call maps its logical arguments to
 * whole device pixels through the window and viewport in Impl::s, then, for lines and shapes,
 * either appends to the open path or draws at once with the painter that Impl::Painter() hands
 * out. That painter is opened on first use and kept between calls, so whatever changes the clip
 * must set clipDirty, and whatever takes away the bitmap or target under it must call EndPainter
 * first. Text is laid out as glyphs with whole-pixel advances, and measuring and drawing share
 * that layout. Bitmap transfers of both kinds, from another context or from a DIB, end in
 * Impl::Blit.
 */
#include "platform/gfx/DeviceContext.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Text.h"
#include "platform/gfx/KeptTransfers.h"
#include "platform/gfx/QtBridge.h"

using kv::gfx::RealizedFont;

namespace {

// ---- integer helpers

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division cuts toward zero, so an inexact negative quotient comes out one too high: -7 / 2
  // gives -3 and is lowered to -4, while the exact -6 / 2 stays -3. b must not be zero.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Coordinates are kept within 27 bits, as the old interface required of them; sums
// and differences of coordinates then never overflow.
constexpr int64_t kCoordLimit = int64_t(1) << 27;
// Takes 64 bits so that callers can pass a raw sum such as x + width; adding in int first could
// overflow before the clamp sees the value.
int ClampCoord(int64_t v) { return int(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// Pixels of one band of a bitmap transfer (four megabytes at 32 bits).
constexpr int kBlitBandPixels = 1 << 20;

// round((v - fromOrg) * toExt / fromExt) + toOrg with round(x) = floor(x + 1/2).
int MapCoord(int64_t v, int fromOrg, int fromExt, int toExt, int toOrg) {
  // kCoordLimit * 16 is 2^31, so a value that came from an int passes unchanged; only wider 64-bit
  // sums are cut before the multiplication.
  v = std::clamp(v, -kCoordLimit * 16, kCoordLimit * 16);
  const int64_t n = (v - fromOrg) * toExt;
  const int64_t d = fromExt;
  // floor(n/d + 1/2) is worked out in integers as floor((2n + d) / 2d). Halves go toward plus
  // infinity: scaled by 1/2, 1 becomes 1 and -1 becomes 0, so the rounding has the same step on
  // both sides of zero. A negative fromExt works too; a zero one must not get here, which is why
  // the extent setters refuse zero.
  return ClampCoord(FloorDiv(2 * n + d, 2 * d) + toOrg);
}

// MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // -1 stands for a division by zero; the caller gets it as an ordinary length.
  if (c == 0) return -1;
  int64_t n = int64_t(a) * b;
  // Works on magnitudes and puts the sign back at the end, so 5 * 1 / 2 gives 3 and -5 * 1 / 2
  // gives -3. MapCoord would turn the same -5 into -2: lengths round alike in both directions,
  // positions round by the grid.
  int64_t r = (std::llabs(n) * 2 + std::llabs(c)) / (2 * std::llabs(int64_t(c)));
  // A result beyond the int range is held at INT32_MAX instead of wrapping to the other sign.
  r = std::min<int64_t>(r, INT32_MAX);
  return int(((n < 0) != (c < 0)) ? -r : r);
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. This is the rule MapCoord follows
// in integers.
int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// Right and bottom are edges that lie outside the rectangle, while QRect::right() and bottom()
// name the last pixel inside. Corners (10, 0) and (4, 8) give left 4, width 6 and right() 9. The
// shape code below relies on this difference when it places outlines.
QRect DeviceRect(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

// ---- stock objects

struct Stock {
  CPen whitePen{PS_SOLID, 0, RGB(255, 255, 255)};
  CPen blackPen{PS_SOLID, 0, RGB(0, 0, 0)};
  CPen nullPen{PS_NULL, 0, 0};
  CBrush white{RGB(255, 255, 255)};
  CBrush ltgray{RGB(192, 192, 192)};
  CBrush gray{RGB(128, 128, 128)};
  CBrush dkgray{RGB(64, 64, 64)};
  CBrush black{RGB(0, 0, 0)};
  CBrush null;
  CFont systemFont;
  CFont guiFont;
  Stock() {
    // A null brush has no colour to be built from, so it is made from a BS_NULL description;
    // BrushVisible and FillRect test for that style and paint nothing.
    LOGBRUSH lb{BS_NULL, 0, 0};
    null.CreateBrushIndirect(&lb);
    // The sign of the height picks its meaning, as in GDI: 16 is the height of the whole character
    // cell, -11 the height of the letters without internal leading.
    LOGFONT sys = kv::MakeLogFont("System", 16, FW_BOLD);
    systemFont.CreateFontIndirect(&sys);
    LOGFONT gui = kv::MakeLogFont("MS Shell Dlg", -11, FW_NORMAL);
    guiFont.CreateFontIndirect(&gui);
  }
};

// Made on first use and not deleted, so the raw pen, brush and font pointers that contexts hold
// stay good even in a context destroyed while the process shuts down.
Stock& Stocks() {
  static Stock* stock = new Stock;  // shared by every context until the process ends
  return *stock;
}

// ---- raster operations

bool Rop2Mode(int rop2, QPainter::CompositionMode& mode) {
  using M = QPainter::CompositionMode;
  // P is the pen or brush, D the pixel on the device. A negated pair is spelled out with both
  // parts negated: R2_NOTMERGEPEN, not (P or D), is the mode "not P and not D", and R2_NOTMASKPEN,
  // not (P and D), is "not P or not D".
  switch (rop2) {
    case R2_BLACK: mode = M::RasterOp_ClearDestination; return true;
    case R2_NOTMERGEPEN: mode = M::RasterOp_NotSourceAndNotDestination; return true;
    case R2_MASKNOTPEN: mode = M::RasterOp_NotSourceAndDestination; return true;
    case R2_NOTCOPYPEN: mode = M::RasterOp_NotSource; return true;
    case R2_MASKPENNOT: mode = M::RasterOp_SourceAndNotDestination; return true;
    case R2_NOT: mode = M::RasterOp_NotDestination; return true;
    case R2_XORPEN: mode = M::RasterOp_SourceXorDestination; return true;
    case R2_NOTMASKPEN: mode = M::RasterOp_NotSourceOrNotDestination; return true;
    case R2_MASKPEN: mode = M::RasterOp_SourceAndDestination; return true;
    case R2_NOTXORPEN: mode = M::RasterOp_NotSourceXorDestination; return true;
    // False tells the caller to draw nothing at all; `mode` is then left unset, so the result must
    // be tested before the mode is used.
    case R2_NOP: return false;
    case R2_MERGENOTPEN: mode = M::RasterOp_NotSourceOrDestination; return true;
    case R2_MERGEPENNOT: mode = M::RasterOp_SourceOrNotDestination; return true;
    case R2_MERGEPEN: mode = M::RasterOp_SourceOrDestination; return true;
    case R2_WHITE: mode = M::RasterOp_SetDestination; return true;
    // R2_COPYPEN ends up here. SourceOver rather than Source lets the clear pixels of a hatch
    // brush in TRANSPARENT mode keep what is under them.
    default: mode = M::CompositionMode_SourceOver; return true;
  }
}

// Finds the painter mode for an operation that combines source and destination. False means the
// operation is not supported here and `mode` is unset; StretchBlt and StretchDIBits turn that into
// a failure before any pixel is touched.
bool SourceRopMode(uint32_t rop, QPainter::CompositionMode& mode) {
  using M = QPainter::CompositionMode;
  switch (rop) {
    // Blit looks for exactly this mode when it decides whether the pixels may be written straight
    // into the destination's rows.
    case SRCCOPY: mode = M::CompositionMode_Source; return true;
    case SRCAND: mode = M::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: mode = M::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: mode = M::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: mode = M::RasterOp_NotSource; return true;
    default: return false;
  }
}

// Operations that read no source pixels. The stretch calls test for them before they look at their
// source, so a null source context or null bits are fine with these codes.
bool IsPatternRop(uint32_t rop) {
  return rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS;
}

// Null means the line has no gaps. That covers PS_INSIDEFRAME as well as PS_SOLID, and PS_NULL
// too, which is why callers check PenVisible before they stroke.
const std::vector<int>* DashPattern(uint32_t style) { return kv::gfx::CosmeticDashPattern(style); }

// 8 x 8 hatch cells; bit 7 is the leftmost pixel.
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// The part of a context that SaveDC copies and RestoreDC puts back, so it must stay a plain
// copyable value. The painter, the path and the selected bitmap live outside it in Impl and are
// not restored.
struct DcState {
  int mapMode = MM_TEXT;
  CPoint windowOrg{0, 0};
  CSize windowExt{1, 1};
  CPoint viewportOrg{0, 0};
  CSize viewportExt{1, 1};
  // Not owned, and only handed back to callers as the current selection. Drawing reads penData,
  // the copy made when the pen was selected, so a pen altered afterwards has no effect until it is
  // selected again. The brush and font pairs below work the same way.
  CPen* pen = nullptr;
  LOGPEN penData{PS_SOLID, {0, 0}, 0};
  CBrush* brush = nullptr;
  LOGBRUSH brushData{BS_SOLID, RGB(255, 255, 255), 0};
  // Shared ownership keeps the pattern's image alive while it is selected or stored in a saved
  // state, whatever happens to the brush it came from.
  std::shared_ptr<const CBrush::Pattern> brushPattern;
  CFont* font = nullptr;
  LOGFONT fontData{};
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  unsigned textAlign = 0;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  // False means the whole device may be drawn on. True with an empty `clip` is a different case:
  // nothing may be drawn.
  bool hasClip = false;
  // In device pixels, so a later change of the mapping does not move it.
  QRegion clip;
  // In logical units as given to MoveTo, so unlike the clip it lands elsewhere on the device once
  // the mapping changes.
  CPoint position{0, 0};
};

// One character of laid-out text.
struct Glyph {
  char32_t cp;
  int glyphIndex;  // in the realised face, -1 when another face draws it
  int advance;     // device pixels
  size_t byteEnd;  // end of the character in the UTF-8 text
};

}  // namespace

// Everything behind a CDC: the target it owns, the restorable state `s` and the painter with the
// caches that depend on it. Its helpers take device coordinates unless they are there to convert,
// and the CDC methods map once before they call them.
struct CDC::Impl {
  std::unique_ptr<kv::PaintTarget> target;
  DcState s;
  // A stack: SaveDC pushes, and RestoreDC cuts it back to the level it restored.
  std::vector<DcState> saved;
  std::unique_ptr<QPainter> painter;
  // The device the painter was begun on, kept only for comparison: Painter() opens a new painter
  // when the target now reports another device.
  QPaintDevice* painterDevice = nullptr;
  // Set whenever s.clip, s.hasClip or the painter itself changes; Painter() applies the clip on
  // its next call and clears it. A change of the clip without this flag would go unnoticed by an
  // open painter.
  bool clipDirty = true;
  // A path moves from inPath (being built) to pathReady (ended, waiting for its one use). The two
  // are not true together: BeginPath and EndPath set one and clear the other, and AbortPath clears
  // both.
  bool inPath = false;
  bool pathReady = false;
  // Holds device coordinates, mapped as the figures were added, so changing the mapping between
  // BeginPath and StrokePath does not move them.
  QPainterPath path;
  // The font realised for the current selection and mapping.
  mutable std::shared_ptr<const RealizedFont> font;
  // The selection and the pixel sizes that `font` was realised for. The sizes belong to the key
  // because a change of the mapping alone alters them while the LOGFONT stays the same.
  mutable LOGFONT fontKey{};
  mutable int fontHeightPx = 0, fontWidthPx = 0;
  // Transfers handed to a print engine while its painter is open.
  kv::gfx::KeptTransfers kept;

  Impl() { ResetObjects(); }

  // A fresh DcState has null object pointers and no font data, so this must follow each time `s`
  // is set back to its defaults, as DeleteDC does.
  void ResetObjects() {
    Stock& st = Stocks();
    s.pen = &st.blackPen;
    s.penData = st.blackPen.Data();
    s.brush = &st.white;
    s.brushData = st.white.Data();
    s.brushPattern.reset();
    s.font = &st.systemFont;
    s.fontData = st.systemFont.Data();
  }

  // Null when there is no target or when it is a window, a printer or the like; the bitmap
  // functions use this to recognise a memory context.
  kv::MemoryTarget* Memory() const { return dynamic_cast<kv::MemoryTarget*>(target.get()); }

  void EndPainter() {
    // The kept images were handed to the engine of the painter that ends here. A painter opened
    // later starts without them and must be given each transfer anew.
    kept.Clear();
    if (painter) {
      if (painter->isActive()) painter->end();
      painter.reset();
    }
    painterDevice = nullptr;
  }

  // Hands out the painter, opening it when needed, or null when there is no device or it cannot be
  // painted on. Pen, brush and composition mode are reset on every call, so callers set theirs
  // afterwards; they wrap any change of clip or transform in save and restore, because those are
  // not reset here. The pointer is good until the next EndPainter.
  QPainter* Painter() {
    QPaintDevice* dev = target ? target->PaintDevice() : nullptr;
    if (!dev) {
      EndPainter();
      return nullptr;
    }
    if (!painter || painterDevice != dev || !painter->isActive()) {
      EndPainter();
      painter = std::make_unique<QPainter>();
      if (!painter->begin(dev)) {
        painter.reset();
        return nullptr;
      }
      painterDevice = dev;
      // Every later transform of the painter is relative, so the origin stays under it.
      if (const CPoint origin = target->PaintOrigin(); origin.x != 0 || origin.y != 0)
        painter->translate(origin.x, origin.y);
      painter->setRenderHint(QPainter::Antialiasing, false);
      painter->setRenderHint(QPainter::TextAntialiasing, false);
      painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
      // A new painter knows nothing of the clip set so far, even if the old one had it applied.
      clipDirty = true;
    }
    if (clipDirty) {
      // No clip is the whole device as the clip, never clipping switched off: a painter
      // switched off keeps its last region disabled and takes a later region of more than
      // one rectangle (an ellipse, a turned shape) into that disabled clip, so it would
      // draw unclipped.
      if (s.hasClip)
        painter->setClipRegion(s.clip);
      else
        painter->setClipRect(DeviceBounds());
      clipDirty = false;
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    return painter.get();
  }

  CSize DeviceSize() const { return target ? target->SizePx() : CSize(0, 0); }
  QRect DeviceBounds() const {
    CSize sz = DeviceSize();
    return QRect(0, 0, sz.cx, sz.cy);
  }
  // What can really change on the device: the clip cut to the device's bounds. Without a target
  // the bounds are empty and so is the result.
  QRegion VisibleRegion() const { return s.hasClip ? s.clip.intersected(DeviceBounds()) : QRegion(DeviceBounds()); }

  int DpiX() const { return target ? target->DpiX() : kv::kScreenDpi; }
  int DpiY() const { return target ? target->DpiY() : kv::kScreenDpi; }

  // ---- mapping
  QPoint ToDevice(int64_t x, int64_t y) const {
    // Window coordinates go to viewport coordinates. With 100 units to 96 pixels and a negative y
    // extent (MM_LOENGLISH at 96 dpi), logical (50, 50) becomes device (48, -48): y runs upwards.
    // The arguments are 64 bits wide so that a corner can be passed as x + width without
    // overflowing.
    return QPoint(MapCoord(x, s.windowOrg.x, s.windowExt.cx, s.viewportExt.cx, s.viewportOrg.x),
                  MapCoord(y, s.windowOrg.y, s.windowExt.cy, s.viewportExt.cy, s.viewportOrg.y));
  }
  // The same formula with window and viewport exchanged. Each way rounds to whole units, so a
  // point sent there and back need not return to the same value when the scales differ.
  QPoint ToLogical(int64_t x, int64_t y) const {
    return QPoint(MapCoord(x, s.viewportOrg.x, s.viewportExt.cx, s.windowExt.cx, s.windowOrg.x),
                  MapCoord(y, s.viewportOrg.y, s.viewportExt.cy, s.windowExt.cy, s.windowOrg.y));
  }
  // Lengths ignore the origins and the direction of the axes: only the size of the scale counts,
  // so a positive length stays positive even where y runs upwards.
  int LenToDeviceX(int v) const { return MulDiv(v, std::abs(s.viewportExt.cx), std::abs(s.windowExt.cx)); }
  int LenToDeviceY(int v) const { return MulDiv(v, std::abs(s.viewportExt.cy), std::abs(s.windowExt.cy)); }
  int LenToLogicalX(int v) const { return MulDiv(v, std::abs(s.windowExt.cx), std::abs(s.viewportExt.cx)); }
  int LenToLogicalY(int v) const { return MulDiv(v, std::abs(s.windowExt.cy), std::abs(s.viewportExt.cy)); }
  QRect ToDeviceRect(int l, int t, int r, int b) const {
    QPoint a = ToDevice(l, t), c = ToDevice(r, b);
    return DeviceRect(a.x(), a.y(), c.x(), c.y());
  }

  void FixIsotropic() {
    // Called after either extent changes, so that one logical unit is equally long on both axes.
    // The larger scale is reduced: window 100 x 100 with viewport 300 x 200 on a device of equal
    // dpi gives 3 and 2 pixels per unit, and the viewport becomes 200 x 200. The reduced extent is
    // stored, so a later SetWindowExt starts from it and the order of the calls matters.
    if (s.mapMode != MM_ISOTROPIC) return;
    // Size of one logical unit on each axis, in inches.
    const double xdim = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx) / DpiX();
    const double ydim = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy) / DpiY();
    // Keeps the direction of the axis and stops at 1: an extent of zero would later be a divisor
    // in ToLogical.
    auto shrink = [](int32_t& ext, double factor) {
      const int sign = ext < 0 ? -1 : 1;
      int mag = RoundHalfUp(std::abs(double(ext)) * factor);
      ext = sign * std::max(1, mag);
    };
    if (xdim > ydim)
      shrink(s.viewportExt.cx, ydim / xdim);
    else if (ydim > xdim)
      shrink(s.viewportExt.cy, xdim / ydim);
  }

  // ---- pens and brushes
  bool PenVisible() const { return (s.penData.lopnStyle & PS_STYLE_MASK) != PS_NULL; }
  int PenWidthPx() const {
    // Width zero means one pixel at every scale. A thin pen that scales down to nothing is brought
    // back to one pixel by the clamp below.
    int w = s.penData.lopnWidth.x <= 0 ? 1 : std::abs(LenToDeviceX(s.penData.lopnWidth.x));
    return std::clamp(w, 1, 32767);  // the widest pen the painter takes
  }
  // One-pixel pens are walked pixel by pixel in CosmeticPolyline, which knows the dashes. Wider
  // ones go to the painter through WidePen, which sets no dash style, so they come out solid.
  bool CosmeticPen() const { return PenWidthPx() <= 1; }
  QPen WidePen() const {
    QPen pen(kv::gfx::ToQColor(s.penData.lopnColor));
    pen.setWidth(PenWidthPx());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
  }
  bool BrushVisible() const { return s.brushData.lbStyle != BS_NULL; }
  QBrush MakeBrush() const {
    switch (s.brushData.lbStyle) {
      case BS_SOLID: return QBrush(kv::gfx::ToQColor(s.brushData.lbColor));
      case BS_HATCHED: {
        // The hatch is an 8 x 8 tile repeated from the painter's origin and not from the shape, so
        // the lines of two adjoining fills meet. Between the lines lies the background colour in
        // OPAQUE mode and a fully clear pixel otherwise.
        QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
        const QRgb fg = kv::gfx::ToQRgb(s.brushData.lbColor);
        const QRgb bg = s.bkMode == OPAQUE ? kv::gfx::ToQRgb(s.bkColor) : 0u;
        // A hatch number above 5 is drawn as the last pattern, the diagonal cross, instead of
        // reading past the table.
        const auto& bits = kHatch[std::min<uint32_t>(s.brushData.lbHatch, 5)];
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) cell.setPixel(x, y, (bits[y] >> (7 - x)) & 1 ? fg : bg);
        return QBrush(cell);
      }
      case BS_PATTERN:
        // A pattern brush without an image, like an unknown style below, yields an empty QBrush,
        // which paints nothing.
        if (s.brushPattern) return QBrush(s.brushPattern->image);
        return QBrush();
      default: return QBrush();
    }
  }

  // The pixels of a one-pixel line from a up to, not including, b.
  static void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out) {
    int x0 = a.x(), y0 = a.y();
    const int x1 = b.x(), y1 = b.y();
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // `err` weighs the next step along both axes at once (Bresenham), and each turn moves at least
    // along the longer one. From (0, 0) to (4, 2) it gives (0, 0), (1, 1), (2, 1), (3, 2). The
    // number of pixels is therefore the larger of the two distances, which the dash phase in
    // CosmeticPolyline counts on, and a line of length zero has none.
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
      out.emplace_back(x0, y0);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

  // The pixels of a line from a up to b that can show in `area`. A line reaching out
  // of it is cut first (its pixels outside need no work); `skipped` receives the
  // number of pixels cut off before the first one returned, for the dash phase.
  static void ClippedLinePixels(QPoint a, QPoint b, const QRect& area, std::vector<QPoint>& out,
                                int64_t& skipped) {
    skipped = 0;
    // With both ends inside there is nothing to cut, and `skipped` stays 0.
    if (area.contains(a) && area.contains(b)) {
      LinePixels(a, b, out);
      return;
    }
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    // The part of the line inside the area is kept as the range t0..t1 of its length, starting
    // with all of it and narrowed by one edge after another.
    double t0 = 0, t1 = 1;
    // One edge of the area. Negative p means the line enters across this edge and may raise t0;
    // positive p means it leaves and may lower t1. With p zero it runs parallel to the edge and is
    // either wholly on the inner side (q >= 0) or wholly out. False ends the test: no part of the
    // line is inside.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    if (!clip(-dx, a.x() - area.left()) || !clip(dx, area.right() - a.x()) || !clip(-dy, a.y() - area.top()) ||
        !clip(dy, area.bottom() - a.y()))
      return;
    const QPoint ca(RoundHalfUp(a.x() + t0 * dx), RoundHalfUp(a.y() + t0 * dy));
    const QPoint cb(RoundHalfUp(a.x() + t1 * dx), RoundHalfUp(a.y() + t1 * dy));
    // One pixel is made per step along the longer axis, so the larger distance is the number of
    // pixels left out. A line from (-100, 0) to (50, 0) cut at x = -2 has skipped 98.
    skipped = std::max(std::abs(int64_t(ca.x()) - a.x()), std::abs(int64_t(ca.y()) - a.y()));
    LinePixels(ca, cb, out);
    if (cb != b) out.push_back(cb);  // not the true end point: it belongs to the line
  }

  // Draws a one-pixel polyline (device points) with the pen's dashes and the ROP2 mode.
  void CosmeticPolyline(QPainter* p, const QPolygon& pts, bool closed) {
    QPainter::CompositionMode mode;
    // With R2_NOP there is nothing to draw. A single point has no segment and leaves no pixel
    // either.
    if (pts.size() < 2 || !Rop2Mode(s.rop2, mode)) return;
    // Two pixels wider than the device on each side, so the rounded ends of a cut line lie where
    // they cannot be seen.
    const QRect area = DeviceBounds().adjusted(-2, -2, 2, 2);
    const auto* dash = DashPattern(s.penData.lopnStyle);
    // `seg` is the current entry of the dash pattern, even for ink and odd for a gap, and `left`
    // the pixels still to come in it. Both live outside the segment function, so the pattern runs
    // on around the corners of the polyline.
    size_t seg = 0;
    int64_t left = dash ? (*dash)[0] : 0;
    auto advance = [&](int64_t n) {
      if (!dash) return;
      int64_t period = 0;
      for (int v : *dash) period += v;
      // Whole periods change nothing, so a cut of millions of pixels costs only a few turns. With
      // dots of 3 on and 3 off, 98 skipped pixels leave a remainder of 2: the first pixel shown is
      // the last one of its dot.
      n %= period;
      while (n > 0) {
        const int64_t step = std::min(n, left);
        n -= step;
        left -= step;
        if (left == 0) {
          seg = (seg + 1) % dash->size();
          left = (*dash)[seg];
        }
      }
    };
    // Ink and gaps are collected over the whole polyline first and then drawn with one call each.
    std::vector<QPoint> on, off, pixels;
    auto segment = [&](QPoint a, QPoint b) {
      pixels.clear();
      int64_t skipped = 0;
      ClippedLinePixels(a, b, area, pixels, skipped);
      advance(skipped);
      for (const QPoint& px : pixels) {
        if (!dash) {
          on.push_back(px);
          continue;
        }
        ((seg % 2) == 0 ? on : off).push_back(px);
        advance(1);
      }
      // The rest of a cut segment still moves the dash phase along.
      const int64_t length = std::max(std::abs(int64_t(b.x()) - a.x()), std::abs(int64_t(b.y()) - a.y()));
      // The count covers a segment that misses the area altogether too: it has no pixels and
      // skipped 0, so its full length moves the phase.
      advance(std::max<int64_t>(0, length - skipped - int64_t(pixels.size())));
    };
    for (int i = 0; i + 1 < pts.size(); ++i) segment(pts[i], pts[i + 1]);
    // Segments leave out their end point, which the next one draws as its start. The closing
    // segment thus stops just before the first point, and a corner is not drawn twice, which would
    // undo it in XOR mode. An open polyline ends without its last pixel.
    if (closed) segment(pts.back(), pts.front());
    if (on.empty() && off.empty()) return;
    p->setCompositionMode(mode);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(kv::gfx::ToQColor(s.penData.lopnColor), 1));
    if (!on.empty()) p->drawPoints(on.data(), int(on.size()));
    // In TRANSPARENT mode the gaps show what is under the line; only OPAQUE fills them with the
    // background colour.
    if (!off.empty() && s.bkMode == OPAQUE) {
      p->setPen(QPen(kv::gfx::ToQColor(s.bkColor), 1));
      p->drawPoints(off.data(), int(off.size()));
    }
  }

  // Strokes a device path with the current pen.
  void StrokeDevicePath(QPainter* p, const QPainterPath& devPath) {
    if (!PenVisible()) return;
    if (CosmeticPen()) {
      // Curves are flattened here and each subpath is drawn as its own polyline, so the dash
      // pattern starts afresh with each. `closed` can stay false because the polygon of a closed
      // subpath already ends at its first point.
      for (const QPolygonF& poly : devPath.toSubpathPolygons()) {
        QPolygon ip;
        for (const QPointF& pt : poly) ip << QPoint(RoundHalfUp(pt.x()), RoundHalfUp(pt.y()));
        CosmeticPolyline(p, ip, false);
      }
      return;
    }
    QPainter::CompositionMode mode;
    if (!Rop2Mode(s.rop2, mode)) return;
    p->setCompositionMode(mode);
    p->setBrush(Qt::NoBrush);
    p->setPen(WidePen());
    // Path points name pixels by their top-left corner. Half a pixel moves the stroke to the pixel
    // centres, so that a pen of odd width covers as many pixels on one side as on the other.
    p->drawPath(devPath.translated(0.5, 0.5));
  }

  void FillDevicePath(QPainter* p, QPainterPath devPath) {
    if (!BrushVisible()) return;
    QPainter::CompositionMode mode;
    if (!Rop2Mode(s.rop2, mode)) return;
    // The path is taken by value, so setting the rule of the current fill mode does not alter the
    // caller's path.
    devPath.setFillRule(s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    p->setCompositionMode(mode);
    p->setPen(Qt::NoPen);
    p->setBrush(MakeBrush());
    p->drawPath(devPath);
  }

  void FillDeviceRect(QPainter* p, const QRect& r, const QBrush& brush, QPainter::CompositionMode mode) {
    if (r.isEmpty()) return;
    p->setCompositionMode(mode);
    p->fillRect(r, brush);
  }

  // ---- fonts
  const RealizedFont& Font() const {
    int h = s.fontData.lfHeight;
    int heightPx;
    // Sizes beyond what any page shows are cut, so a damaged record cannot ask the
    // font engine for glyphs of absurd size.
    constexpr int kMaxPx = 8192;
    // The default of 16 pixels is meant for 96 dpi and grows with the device: at 600 dpi it is 100
    // pixels. Any other height is scaled by the mapping and keeps its sign, since cell height and
    // letter height are told apart by it.
    if (h == 0)
      heightPx = std::max(1, MulDiv(16, DpiY(), 96));  // the default cell height
    else
      heightPx = (h < 0 ? -1 : 1) * std::clamp(std::abs(LenToDeviceY(h)), 1, kMaxPx);
    const int widthPx =
        s.fontData.lfWidth == 0 ? 0 : std::clamp(std::abs(LenToDeviceX(s.fontData.lfWidth)), 1, kMaxPx);
    // Realising a font is skipped while selection and sizes are the same. The LOGFONTs are
    // compared byte by byte, so differing bytes that mean nothing only cost a new realisation. The
    // returned reference lasts until a later call finds a change, so code that holds it may edit
    // fontData only as long as nothing calls Font() again.
    if (!font || heightPx != fontHeightPx || widthPx != fontWidthPx ||
        std::memcmp(&fontKey, &s.fontData, sizeof(LOGFONT)) != 0) {
      font = kv::gfx::RealizeFont(s.fontData, heightPx, widthPx);
      fontKey = s.fontData;
      fontHeightPx = heightPx;
      fontWidthPx = widthPx;
    }
    return *font;
  }

  // Lays text out character by character with whole-pixel advances.
  std::vector<Glyph> Layout(const RealizedFont& rf, std::string_view text, bool expandTabs = false,
                            int tabWidth = 0) const {
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    size_t pos = 0;
    int x = 0;
    while (pos < text.size()) {
      // Moves `pos` past the character, so the Glyph built next records the offset of its end.
      char32_t cp = kv::DecodeUtf8(text, pos);
      Glyph g{cp, -1, 0, pos};
      if (cp == U'\t' && expandTabs && tabWidth > 0) {
        // Fills up to the next tab stop and moves at least one pixel. With stops every 56 pixels,
        // a tab at x = 60 advances 52, and one at x = 56, already on a stop, advances a full 56.
        g.advance = ((x / tabWidth) + 1) * tabWidth - x;
      } else {
        const RealizedFont::CharMetrics metrics = rf.MetricsOf(cp);
        g.glyphIndex = metrics.glyphIndex;
        // Rounded for each character on its own, so the width of a text is the plain sum of its
        // parts. DrawText needs this to take the width of a word as the difference of two running
        // sums.
        g.advance = RoundHalfUp(metrics.advance * rf.stretch);
      }
      x += g.advance;
      glyphs.push_back(g);
    }
    return glyphs;
  }

  static int Width(const std::vector<Glyph>& glyphs) {
    int w = 0;
    for (const Glyph& g : glyphs) w += g.advance;
    return w;
  }

  // Draws laid-out text with its top-left cell corner at `origin` (device), turned by
  // the font's escapement about that point. `advances` may replace the glyph advances.
  void DrawGlyphs(QPainter* p, const RealizedFont& rf, const std::vector<Glyph>& glyphs, QPointF origin,
                  QPointF offset, const std::vector<int>* advances, bool opaque) {
    const int total = advances ? [&] {
      int t = 0;
      for (int a : *advances) t += a;
      return t;
    }()
                               : Width(glyphs);
    // Everything below changes transform, hints and pen inside this pair of save and restore, so
    // the shared painter comes back as it was.
    p->save();
    p->translate(origin);
    // The escapement is in tenths of a degree counter-clockwise while the painter turns clockwise,
    // hence the minus: 900 becomes -90 degrees and the text runs upwards. The alignment offset is
    // applied after the turn, so it runs along the turned line.
    if (s.fontData.lfEscapement % 3600 != 0) p->rotate(-s.fontData.lfEscapement / 10.0);
    p->translate(offset);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::TextAntialiasing, rf.antialias);
    if (opaque) p->fillRect(QRect(0, 0, total, rf.tm.tmHeight), kv::gfx::ToQColor(s.bkColor));
    p->setPen(kv::gfx::ToQColor(s.textColor));
    const double baseline = rf.tm.tmAscent;
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    // Sends the glyphs gathered so far as one run. It must also be called before a character from
    // another face is drawn, and once after the loop for the remainder.
    auto flush = [&] {
      if (runGlyphs.isEmpty()) return;
      QGlyphRun run;
      run.setRawFont(rf.raw);
      run.setGlyphIndexes(runGlyphs);
      run.setPositions(runPositions);
      p->save();
      if (rf.stretch != 1.0) p->scale(rf.stretch, 1.0);
      p->drawGlyphRun(QPointF(0, 0), run);
      p->restore();
      runGlyphs.clear();
      runPositions.clear();
    };
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      // Advances that run out count as zero, so the remaining characters are drawn on one spot.
      const int adv = advances ? (i < advances->size() ? (*advances)[i] : 0) : g.advance;
      if (g.glyphIndex >= 0) {
        runGlyphs.push_back(quint32(g.glyphIndex));
        // The run is drawn under a horizontal scale of rf.stretch, so positions are divided by it
        // first: with a stretch of 2 a glyph at x = 30 is placed at 15 and appears at 30. Only the
        // shapes get wider, not the distances.
        runPositions.push_back(QPointF(x / rf.stretch, baseline));
      } else if (g.cp >= 0x20) {
        flush();
        p->save();
        // The realised face has no glyph for this character, so it is drawn as text with rf.font,
        // where Qt can pick a substitute face. Control characters draw nothing and only take their
        // advance.
        p->setFont(rf.font);
        if (rf.stretch != 1.0) p->scale(rf.stretch, 1.0);
        p->drawText(QPointF(x / rf.stretch, baseline), QString::fromUcs4(&g.cp, 1));
        p->restore();
      }
      x += adv;
    }
    flush();
    const QColor ink = kv::gfx::ToQColor(s.textColor);
    // Drawn as rectangles before the restore, so the lines turn with the text. They span the full
    // advance width, trailing spaces included.
    if (s.fontData.lfUnderline)
      p->fillRect(QRect(0, int(baseline) + rf.underlineTop, total, rf.underlineSize), ink);
    if (s.fontData.lfStrikeOut)
      p->fillRect(QRect(0, int(baseline) + rf.strikeTop, total, rf.strikeSize), ink);
    p->restore();
  }

  // ---- bitmap transfers
  // The destination (device, normalised) and source rectangles with the mirror flags.
  struct Transfer {
    // Both rectangles hold positive sizes; which way the picture runs is told by the flags alone.
    QRect dest;
    QRect src;
    bool mirrorX = false, mirrorY = false;
  };

  // Cuts the source rectangle to the pixels the source has and the destination by the
  // same proportion.
  static bool ClipSource(Transfer& t, const QRect& avail) {
    const QRect cut = t.src.intersected(avail);
    if (cut.isEmpty()) return false;
    if (cut == t.src) return true;
    // Maps a source edge to the destination edge it falls on, rounding halves up. With a
    // destination 100 wide and a source 10 wide, source edge 3 lands on 30.
    auto edge = [](int d0, int dLen, int s0, int sLen, int at) {
      return d0 + int(FloorDiv(2 * int64_t(at - s0) * dLen + sLen, 2 * int64_t(sLen)));
    };
    const QRect& d = t.dest;
    const QRect& s0 = t.src;
    int l, r, tp, b;
    if (!t.mirrorX) {
      l = edge(d.left(), d.width(), s0.left(), s0.width(), cut.left());
      r = edge(d.left(), d.width(), s0.left(), s0.width(), cut.left() + cut.width());
    } else {
      // When mirrored, distances are counted from the far side of the destination. If a source
      // 0..10 shown on 0..100 has pixels only from 3 on, the destination becomes 0..70 instead of
      // 30..100.
      r = d.left() + d.width() - (edge(0, d.width(), s0.left(), s0.width(), cut.left()));
      l = d.left() + d.width() - (edge(0, d.width(), s0.left(), s0.width(), cut.left() + cut.width()));
    }
    if (!t.mirrorY) {
      tp = edge(d.top(), d.height(), s0.top(), s0.height(), cut.top());
      b = edge(d.top(), d.height(), s0.top(), s0.height(), cut.top() + cut.height());
    } else {
      b = d.top() + d.height() - (edge(0, d.height(), s0.top(), s0.height(), cut.top()));
      tp = d.top() + d.height() - (edge(0, d.height(), s0.top(), s0.height(), cut.top() + cut.height()));
    }
    t.dest = QRect(l, tp, r - l, b - tp);
    t.src = cut;
    // Strong shrinking can round the remaining part down to no pixels at all, in which case there
    // is nothing to draw.
    return !t.dest.isEmpty();
  }

  // Stretches source pixels into the destination with a source raster operation.
  // Returns false when the device refuses the transfer.
  bool Blit(const kv::gfx::PixelSource& src, Transfer t, uint32_t rop) {
    QPainter::CompositionMode mode;
    if (!SourceRopMode(rop, mode)) return true;  // nothing we can draw with it
    if (t.dest.isEmpty() || t.src.isEmpty()) return true;
    if (!target) return true;
    // The target is asked about the full rectangle, before source or clip cut it down. Its refusal
    // is the only way to a false result; a transfer with nothing to show, or whose painter cannot
    // be opened, counts as done.
    const QRect full = t.dest;
    if (!target->AcceptsBlit(RECT{full.left(), full.top(), full.left() + full.width(), full.top() + full.height()}))
      return false;
    // A source may hold only some of its rows, as when a DIB arrives in bands through
    // SetDIBitsToDevice. Only the rows from FirstRow up to EndRow can be read.
    const QRect avail(0, src.FirstRow(), src.Width(), src.EndRow() - src.FirstRow());
    if (!ClipSource(t, avail)) return true;
    // The bounding box of the clip limits how many pixels are stretched; a clip of a more complex
    // shape is left to the painter as it draws them.
    QRect visible = t.dest.intersected(VisibleRegion().boundingRect());
    if (visible.isEmpty()) return true;
    QPainter* p = Painter();
    if (!p) return true;
    // A target without raster operations gets a plain copy for codes such as SRCAND too.
    if (!target->SupportsRasterOps()) mode = QPainter::CompositionMode_Source;
    p->setCompositionMode(mode);
    const bool smooth = s.stretchMode == HALFTONE;
    const bool printEngine = p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Pdf;
    // A print engine stores each image once: a transfer it was given before goes to it
    // again as the same images.
    const bool keep = printEngine && kv::gfx::KeptTransfers::Keeps(t.src.size(), visible.size());
    // Relative to the destination's corner, as the bands stored in `made` are, so the same picture
    // put elsewhere on the page can match a kept transfer and only needs shifting.
    const QRect visibleInDest = visible.translated(-t.dest.topLeft());
    if (keep) {
      if (const kv::gfx::KeptTransfers::Bands* bands =
              kept.Find(src, t.src, t.dest.size(), visibleInDest, t.mirrorX, t.mirrorY, smooth)) {
        for (const auto& [at, image] : *bands) p->drawImage(at.translated(t.dest.topLeft()), image);
        return true;
      }
    }
    kv::gfx::KeptTransfers::Bands made;
    // A print engine enlarges a picture itself as it puts it on the paper, as a printer
    // driver takes a picture at the picture's own resolution: a smooth enlargement goes to
    // it unstretched, in bands of whole source rows, each into its part of the destination.
    if (printEngine && smooth && t.dest.width() >= t.src.width() && t.dest.height() >= t.src.height()) {
      const int sw = t.src.width(), sh = t.src.height(), dw = t.dest.width(), dh = t.dest.height();
      // At least one row, however wide the picture. A source 4000 pixels wide goes in bands of 262
      // rows.
      const int bandRows = std::max(1, kBlitBandPixels / sw);
      for (int r0 = 0; r0 < sh; r0 += bandRows) {
        const int r1 = std::min(sh, r0 + bandRows);
        QImage out = kv::gfx::KeptTransfers::BandImage(sw, r1 - r0);
        if (out.isNull()) return true;
        for (int j = 0; j < r1 - r0; ++j) {
          // For a vertical mirror the rows are turned round within the band here, and the band
          // itself is placed from the bottom up below; one without the other would shuffle the
          // picture.
          auto* line = reinterpret_cast<uint32_t*>(out.scanLine(t.mirrorY ? r1 - r0 - 1 - j : j));
          src.ReadRow(t.src.top() + r0 + j, t.src.left(), sw, line);
          if (t.mirrorX) std::reverse(line, line + sw);
        }
        // The end of one band and the start of the next come from the same formula with the same
        // row number, so rounding leaves neither gap nor overlap. With 300 source rows on 1000
        // pixels and bands of 262 rows, the seam lies at 873 for both.
        const int y0 = int((int64_t(r0) * dh + sh / 2) / sh), y1 = int((int64_t(r1) * dh + sh / 2) / sh);
        const QRect at = t.mirrorY ? QRect(0, dh - y1, dw, y1 - y0) : QRect(0, y0, dw, y1 - y0);
        if (at.isEmpty()) continue;
        p->drawImage(at.translated(t.dest.topLeft()), out);
        if (keep) made.emplace_back(at, out);
      }
    } else if (QImage* pixels = target->Pixels();
               pixels && mode == QPainter::CompositionMode_Source && pixels->format() == QImage::Format_RGB32 &&
               VisibleRegion().rectCount() == 1 && pixels->rect().contains(visible)) {
      // A plain copy onto pixels of their own (a bitmap) inside a rectangular clip is
      // stretched straight into the destination's rows: through a band and the painter the
      // pixels would cross memory twice.
      const qsizetype stride = pixels->bytesPerLine();
      // The QImage below owns no memory: it wraps the destination's rows from the first visible
      // pixel on, at four bytes a pixel, so stretching into it writes the bitmap itself. No
      // painter clips this, which is why the branch requires a clip of one rectangle, where
      // `visible` is exactly the area that may change.
      uchar* first = pixels->bits() + visible.top() * stride + qsizetype(visible.left()) * 4;
      QImage into(first, visible.width(), visible.height(), stride, QImage::Format_RGB32);
      kv::gfx::StretchPixels(src, t.src.left(), t.src.top(), t.src.width(), t.src.height(), t.dest.width(),
                             t.dest.height(), t.mirrorX, t.mirrorY, visible.left() - t.dest.left(),
                             visible.top() - t.dest.top(), smooth, into);
    } else {
      // The stretched pixels reach the device in bands of whole rows: a picture stretched
      // over a printed page at the printer's resolution never needs the page's pixels at
      // once, neither here nor in the print engine that takes them.
      const int bandRows = std::max(1, kBlitBandPixels / visible.width());
      // On pixels (bitmaps, windows) a band is drawn at once, so the bands are stretched
      // into memory kept from transfer to transfer: a fresh block of megabytes for every
      // transfer costs more in first touches than the copy. A printer's engine may hold on
      // to the images it is handed: it gets images of their own, whose memory serves again
      // once they have gone.
      const bool reuseBand = target->Pixels() != nullptr && !keep;
      // One buffer per thread, which grows to the largest band seen and does not shrink. It may be
      // overwritten by the next band only because the painter has used the pixels by then; images
      // that go into `made` must have memory of their own.
      thread_local std::vector<uint32_t> bandPixels;
      const size_t bandSize = size_t(visible.width()) * size_t(std::min(bandRows, visible.height()));
      if (reuseBand && bandPixels.size() < bandSize) bandPixels.resize(bandSize);
      // Steps through the visible rows only; the last band is cut to what remains.
      for (int top = visible.top(); top <= visible.bottom(); top += bandRows) {
        const QRect band(visible.left(), top, visible.width(), std::min(bandRows, visible.bottom() + 1 - top));
        QImage out = reuseBand ? QImage(reinterpret_cast<uchar*>(bandPixels.data()), band.width(), band.height(),
                                        qsizetype(band.width()) * 4, QImage::Format_RGB32)
                               : kv::gfx::KeptTransfers::BandImage(band.width(), band.height());
        if (out.isNull()) return true;
        // Each band passes the sizes of the whole transfer plus its own offset in the destination,
        // so all bands belong to one and the same scaling.
        kv::gfx::StretchPixels(src, t.src.left(), t.src.top(), t.src.width(), t.src.height(), t.dest.width(),
                               t.dest.height(), t.mirrorX, t.mirrorY, band.left() - t.dest.left(),
                               band.top() - t.dest.top(), smooth, out);
        p->drawImage(band.topLeft(), out);
        if (keep) made.emplace_back(band.translated(-t.dest.topLeft()), out);
      }
    }
    if (keep)
      kept.Keep(kv::gfx::KeptTransfers::KeyOf(src, t.src, t.dest.size(), visibleInDest, t.mirrorX, t.mirrorY, smooth),
                std::move(made));
    return true;
  }

  // The raster operations that use no source: on the device rectangle r.
  void PatternOp(const QRect& r, uint32_t rop) {
    QPainter* p = Painter();
    if (!p || r.isEmpty()) return;
    switch (rop) {
      case PATCOPY:
        // SourceOver keeps the gaps of a transparent hatch clear, while PATINVERT below has a mode
        // of its own. The pen's ROP2 setting plays no part in these operations.
        if (BrushVisible()) FillDeviceRect(p, r, MakeBrush(), QPainter::CompositionMode_SourceOver);
        break;
      case PATINVERT:
        if (BrushVisible()) FillDeviceRect(p, r, MakeBrush(), QPainter::RasterOp_SourceXorDestination);
        break;
      // This mode reads only the destination, so the white brush is there just to cover the area.
      case DSTINVERT: FillDeviceRect(p, r, QBrush(Qt::white), QPainter::RasterOp_NotDestination); break;
      case BLACKNESS: FillDeviceRect(p, r, QBrush(Qt::black), QPainter::CompositionMode_Source); break;
      case WHITENESS: FillDeviceRect(p, r, QBrush(Qt::white), QPainter::CompositionMode_Source); break;
      default: break;
    }
  }

  // Destination of a transfer given in logical units; a negative extent after mapping
  // means mirroring. The covered device pixels are the normalised rectangle.
  void MapDest(int x, int y, int w, int h, QRect& dest, bool& negX, bool& negY) const {
    // The far corner is added up in 64 bits and mapped as a point, so that touching rectangles
    // share an edge. Where y runs upwards, a positive height maps above the start and sets negY;
    // the caller compares that with the same flag of the source.
    QPoint a = ToDevice(x, y), b = ToDevice(int64_t(x) + w, int64_t(y) + h);
    negX = b.x() < a.x();
    negY = b.y() < a.y();
    dest = DeviceRect(a.x(), a.y(), b.x(), b.y());
  }

  void SelectBitmapNone() {
    if (auto* mem = Memory()) {
      // The painter may be open on this bitmap's image, so it ends before the bitmap is let go.
      // Clearing selectedInto lets another context select the bitmap again.
      EndPainter();
      if (CBitmap* old = mem->Bitmap()) old->GetImpl()->selectedInto = nullptr;
      mem->SetBitmap(nullptr);
    }
  }

  void Combine(const QRegion& with, int mode) {
    // Without a clip the operations start from the whole device, so excluding a rectangle from an
    // unclipped context leaves all the rest. From here on the context has a clip, even if it
    // covers everything.
    const QRegion current = s.hasClip ? s.clip : QRegion(DeviceBounds());
    switch (mode) {
      case RGN_AND: s.clip = current.intersected(with); break;
      case RGN_OR: s.clip = current.united(with); break;
      case RGN_XOR: s.clip = current.xored(with); break;
      case RGN_DIFF: s.clip = current.subtracted(with); break;
      default: s.clip = with; break;
    }
    s.hasClip = true;
    clipDirty = true;
  }

  int ClipType() const {
    // Judged after cutting to the device, so a clip that lies wholly outside it reports
    // NULLREGION.
    const QRegion r = VisibleRegion();
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
  }
};

// ---------------------------------------------------------------------------------

CDC::CDC() : d_(std::make_unique<Impl>()) {}

// Beyond freeing the target, this clears the back pointer of a selected bitmap, which would
// otherwise keep naming a context that no longer exists.
CDC::~CDC() { DeleteDC(); }

bool CDC::CreateCompatibleDC(CDC* reference) {
  DeleteDC();
  const int dpiX = reference ? reference->GetDeviceCaps(LOGPIXELSX) : kv::kScreenDpi;
  const int dpiY = reference ? reference->GetDeviceCaps(LOGPIXELSY) : kv::kScreenDpi;
  // A reference without a target reports 0 for its resolution, and the screen's value is used
  // instead.
  d_->target = std::make_unique<kv::MemoryTarget>(dpiX > 0 ? dpiX : kv::kScreenDpi, dpiY > 0 ? dpiY : kv::kScreenDpi);
  return true;
}

// Takes ownership of the target. If one was attached before, it is given up first and the state
// goes back to the defaults with it.
void CDC::AttachTarget(std::unique_ptr<kv::PaintTarget> target) {
  DeleteDC();
  d_->target = std::move(target);
}

kv::PaintTarget* CDC::GetTarget() const { return d_->target.get(); }

bool CDC::DeleteDC() {
  // Without a target nothing is reset, so colours, pens and mapping set before the first target is
  // attached are kept.
  if (!d_->target) return false;
  // The order matters: the bitmap is let go while the target that holds it still exists, and the
  // painter ends before the device it paints on is destroyed.
  d_->SelectBitmapNone();
  d_->EndPainter();
  d_->target.reset();
  d_->s = DcState{};
  d_->ResetObjects();
  d_->saved.clear();
  d_->inPath = d_->pathReady = false;
  d_->path = QPainterPath();
  d_->clipDirty = true;
  return true;
}

bool CDC::IsValid() const { return d_->target != nullptr; }

// Ending the painter completes what was drawn so far; the next drawing call opens a new one and
// applies the clip again.
void CDC::Flush() { d_->EndPainter(); }

bool CDC::DrawWithPainter(const std::function<void(QPainter&)>& draw) {
  QPainter* painter = d_->Painter();
  if (!painter || !draw) return false;
  // The callback draws in device pixels under the current clip and need not tidy up, since save
  // and restore undo its settings. It must not call back into drawing methods that would end this
  // painter.
  painter->save();
  draw(*painter);
  painter->restore();
  return true;
}

int CDC::GetDeviceCaps(int index) const { return d_->target ? d_->target->GetDeviceCaps(index) : 0; }

// ---- selection

CPen* CDC::SelectObject(CPen* pen) {
  // Null or an invalid pen is refused and the current one stays. Otherwise the previous pen is
  // returned, so that the caller can put it back; the new one is not owned here.
  if (!pen || !pen->IsValid()) return nullptr;
  CPen* old = d_->s.pen;
  d_->s.pen = pen;
  d_->s.penData = pen->Data();
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush || !brush->IsValid()) return nullptr;
  CBrush* old = d_->s.brush;
  d_->s.brush = brush;
  d_->s.brushData = brush->Data();
  // Kept beside the LOGBRUSH because MakeBrush takes a pattern's pixels from it.
  d_->s.brushPattern = brush->GetPattern();
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  if (!font || !font->IsValid()) return nullptr;
  CFont* old = d_->s.font;
  d_->s.font = font;
  d_->s.fontData = font->Data();
  return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  kv::MemoryTarget* mem = d_->Memory();
  // Only a memory context can hold a bitmap. Null is a permitted argument below and takes the
  // current bitmap out.
  if (!mem) return nullptr;
  CBitmap* old = mem->Bitmap();
  if (bitmap == old) return old;
  if (bitmap) {
    if (!bitmap->IsValid()) return nullptr;
    // A bitmap can be selected into one context at a time.
    if (bitmap->GetImpl()->selectedInto && bitmap->GetImpl()->selectedInto != this) return nullptr;
  }
  // Ended before the bitmap changes, because the open painter is bound to the old bitmap's image.
  // The back pointers of both bitmaps are then brought in line, which the check above depends on.
  d_->EndPainter();
  if (old) old->GetImpl()->selectedInto = nullptr;
  mem->SetBitmap(bitmap);
  if (bitmap) bitmap->GetImpl()->selectedInto = this;
  return old;
}

CGdiObject* CDC::SelectStockObject(int index) {
  // Each lookup gives null for an index of another kind, so at most one of the three selects
  // something.
  if (CPen* pen = StockPen(index)) return SelectObject(pen);
  if (CBrush* brush = StockBrush(index)) return SelectObject(brush);
  if (CFont* font = StockFont(index)) return SelectObject(font);
  return nullptr;
}

CPen* CDC::GetCurrentPen() const { return d_->s.pen; }
CBrush* CDC::GetCurrentBrush() const { return d_->s.brush; }
CFont* CDC::GetCurrentFont() const { return d_->s.font; }
CBitmap* CDC::GetCurrentBitmap() const {
  kv::MemoryTarget* mem = d_->Memory();
  return mem ? mem->Bitmap() : nullptr;
}

CPen* CDC::StockPen(int index) {
  Stock& st = Stocks();
  switch (index) {
    case WHITE_PEN: return &st.whitePen;
    case BLACK_PEN: return &st.blackPen;
    case NULL_PEN: return &st.nullPen;
    default: return nullptr;
  }
}

CBrush* CDC::StockBrush(int index) {
  Stock& st = Stocks();
  switch (index) {
    case WHITE_BRUSH: return &st.white;
    case LTGRAY_BRUSH: return &st.ltgray;
    case GRAY_BRUSH: return &st.gray;
    case DKGRAY_BRUSH: return &st.dkgray;
    case BLACK_BRUSH: return &st.black;
    case NULL_BRUSH: return &st.null;
    default: return nullptr;
  }
}

CFont* CDC::StockFont(int index) {
  Stock& st = Stocks();
  switch (index) {
    case SYSTEM_FONT: return &st.systemFont;
    case DEFAULT_GUI_FONT: return &st.guiFont;
    default: return nullptr;
  }
}

// ---- mapping

int CDC::SetMapMode(int mode) {
  // An unknown mode changes nothing and returns 0; otherwise the previous mode is returned. The
  // origins are kept across a change of mode.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcState& s = d_->s;
  const int old = s.mapMode;
  s.mapMode = mode;
  switch (mode) {
    case MM_TEXT:
      s.windowExt = CSize(1, 1);
      s.viewportExt = CSize(1, 1);
      break;
    case MM_LOMETRIC:
    case MM_ISOTROPIC:
      // The window extent is the number of logical units in an inch and the viewport extent the
      // number of pixels in it: 254 units of a tenth of a millimetre here, and likewise in the
      // cases below. The negative y extent makes y run upwards. MM_ISOTROPIC only starts from
      // these values and may change them later.
      s.windowExt = CSize(254, 254);
      s.viewportExt = CSize(d_->DpiX(), -d_->DpiY());
      break;
    case MM_HIMETRIC:
      s.windowExt = CSize(2540, 2540);
      s.viewportExt = CSize(d_->DpiX(), -d_->DpiY());
      break;
    case MM_LOENGLISH:
      s.windowExt = CSize(100, 100);
      s.viewportExt = CSize(d_->DpiX(), -d_->DpiY());
      break;
    case MM_HIENGLISH:
      s.windowExt = CSize(1000, 1000);
      s.viewportExt = CSize(d_->DpiX(), -d_->DpiY());
      break;
    case MM_TWIPS:
      s.windowExt = CSize(1440, 1440);
      s.viewportExt = CSize(d_->DpiX(), -d_->DpiY());
      break;
    // Keeps the extents of the mode before it until the caller sets others.
    case MM_ANISOTROPIC: break;
  }
  return old;
}

int CDC::GetMapMode() const { return d_->s.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) {
  CPoint old = d_->s.windowOrg;
  d_->s.windowOrg = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  CPoint old = d_->s.windowOrg;
  d_->s.windowOrg = CPoint(old.x + dx, old.y + dy);
  return old;
}

CPoint CDC::GetWindowOrg() const { return d_->s.windowOrg; }

CSize CDC::SetWindowExt(int cx, int cy) {
  DcState& s = d_->s;
  CSize old = s.windowExt;
  // In the fixed modes the extents follow from the unit, so the call has no effect and still
  // returns the current value. Zero is refused because both extents serve as divisors.
  if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return old;
  if (cx == 0 || cy == 0) return old;
  s.windowExt = CSize(cx, cy);
  d_->FixIsotropic();
  return old;
}

CSize CDC::GetWindowExt() const { return d_->s.windowExt; }

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = d_->s.viewportOrg;
  d_->s.viewportOrg = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  CPoint old = d_->s.viewportOrg;
  d_->s.viewportOrg = CPoint(old.x + dx, old.y + dy);
  return old;
}

CPoint CDC::GetViewportOrg() const { return d_->s.viewportOrg; }

CSize CDC::SetViewportExt(int cx, int cy) {
  DcState& s = d_->s;
  CSize old = s.viewportExt;
  // The same conditions as for the window extent. In MM_ISOTROPIC the stored result can be smaller
  // than asked, so a caller that needs the real scale must read it back.
  if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) return old;
  if (cx == 0 || cy == 0) return old;
  s.viewportExt = CSize(cx, cy);
  d_->FixIsotropic();
  return old;
}

CSize CDC::GetViewportExt() const { return d_->s.viewportExt; }

void CDC::LPtoDP(POINT* points, int count) const {
  for (int i = 0; points && i < count; ++i) {
    QPoint p = d_->ToDevice(points[i].x, points[i].y);
    points[i] = POINT{p.x(), p.y()};
  }
}

void CDC::LPtoDP(RECT* rect) const {
  if (!rect) return;
  // Relies on RECT being laid out as two points, left-top and right-bottom. The corners are mapped
  // one by one and not sorted, so with y running upwards top can end up greater than bottom.
  LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const {
  if (!size) return;
  // A size is scaled without the direction of the axes, so unlike a mapped point its sign does not
  // flip.
  size->cx = d_->LenToDeviceX(size->cx);
  size->cy = d_->LenToDeviceY(size->cy);
}

void CDC::DPtoLP(POINT* points, int count) const {
  for (int i = 0; points && i < count; ++i) {
    QPoint p = d_->ToLogical(points[i].x, points[i].y);
    points[i] = POINT{p.x(), p.y()};
  }
}

void CDC::DPtoLP(RECT* rect) const {
  if (!rect) return;
  DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const {
  if (!size) return;
  size->cx = d_->LenToLogicalX(size->cx);
  size->cy = d_->LenToLogicalY(size->cy);
}

// ---- attributes

COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF old = d_->s.textColor;
  // Only the three colour bytes are kept; the top byte of a COLORREF is dropped, so the getter can
  // differ from what was passed.
  d_->s.textColor = color & 0x00FFFFFFu;
  return old;
}
COLORREF CDC::GetTextColor() const { return d_->s.textColor; }
COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF old = d_->s.bkColor;
  d_->s.bkColor = color & 0x00FFFFFFu;
  return old;
}
COLORREF CDC::GetBkColor() const { return d_->s.bkColor; }
int CDC::SetBkMode(int mode) {
  // The setters with a limited set of values answer 0 to one outside it and leave the old setting
  // in place.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  int old = d_->s.bkMode;
  d_->s.bkMode = mode;
  return old;
}
int CDC::GetBkMode() const { return d_->s.bkMode; }
unsigned CDC::SetTextAlign(unsigned flags) {
  unsigned old = d_->s.textAlign;
  d_->s.textAlign = flags;
  return old;
}
unsigned CDC::GetTextAlign() const { return d_->s.textAlign; }
int CDC::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = d_->s.rop2;
  d_->s.rop2 = mode;
  return old;
}
int CDC::GetROP2() const { return d_->s.rop2; }
int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = d_->s.stretchMode;
  d_->s.stretchMode = mode;
  return old;
}
int CDC::GetStretchBltMode() const { return d_->s.stretchMode; }
int CDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int old = d_->s.polyFillMode;
  d_->s.polyFillMode = mode;
  return old;
}
int CDC::GetPolyFillMode() const { return d_->s.polyFillMode; }

// ---- lines and shapes

CPoint CDC::MoveTo(int x, int y) {
  CPoint old = d_->s.position;
  // The position is updated whether or not a path is open; within a path the move also starts a
  // new subpath.
  d_->s.position = CPoint(x, y);
  if (d_->inPath) d_->path.moveTo(d_->ToDevice(x, y));
  return old;
}

CPoint CDC::GetCurrentPosition() const { return d_->s.position; }

bool CDC::LineTo(int x, int y) {
  const CPoint from = d_->s.position;
  // Moved before anything is drawn, so a chain of LineTo calls stays connected even with a null
  // pen or without a device.
  d_->s.position = CPoint(x, y);
  if (d_->inPath) {
    // A path whose first command is a line begins at the position from before this call, so a
    // MoveTo made ahead of BeginPath still counts.
    if (d_->path.elementCount() == 0) d_->path.moveTo(d_->ToDevice(from.x, from.y));
    d_->path.lineTo(d_->ToDevice(x, y));
    return true;
  }
  QPainter* p = d_->Painter();
  // With a null pen there is nothing to draw, and the call succeeds as long as there is a device.
  if (!p || !d_->PenVisible()) return p != nullptr;
  QPolygon line;
  line << d_->ToDevice(from.x, from.y) << d_->ToDevice(x, y);
  if (d_->CosmeticPen()) {
    d_->CosmeticPolyline(p, line, false);
  } else {
    QPainterPath path(line[0]);
    path.lineTo(line[1]);
    d_->StrokeDevicePath(p, path);
  }
  return true;
}

bool CDC::Polyline(const POINT* points, int count) {
  // Neither reads nor moves the current position, unlike LineTo.
  if (!points || count < 2) return false;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << d_->ToDevice(points[i].x, points[i].y);
  if (d_->inPath) {
    d_->path.moveTo(poly[0]);
    for (int i = 1; i < poly.size(); ++i) d_->path.lineTo(poly[i]);
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  if (!d_->PenVisible()) return true;
  if (d_->CosmeticPen()) {
    d_->CosmeticPolyline(p, poly, false);
  } else {
    QPainterPath path;
    path.addPolygon(poly);
    d_->StrokeDevicePath(p, path);
  }
  return true;
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
  const QRect r = d_->ToDeviceRect(left, top, right, bottom);
  if (d_->inPath) {
    d_->path.addRect(QRectF(r));
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  if (r.width() < 1 || r.height() < 1) return true;
  QPainter::CompositionMode mode;
  const bool rop = Rop2Mode(d_->s.rop2, mode);
  const uint32_t style = d_->s.penData.lopnStyle & PS_STYLE_MASK;
  // Without a pen the fill leaves out the last column and row: a box 10 pixels wide is filled over
  // 9.
  if (!d_->PenVisible()) {
    if (rop && d_->BrushVisible())
      d_->FillDeviceRect(p, QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), d_->MakeBrush(), mode);
    return true;
  }
  if (d_->CosmeticPen()) {
    // The fill stays inside the outline, so a 10 x 10 box gets a frame and an 8 x 8 inside with no
    // pixel in common. Under an XOR mode a shared pixel would be changed twice.
    if (rop && d_->BrushVisible())
      d_->FillDeviceRect(p, QRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2), d_->MakeBrush(), mode);
    QPolygon outline;
    outline << QPoint(r.left(), r.top()) << QPoint(r.right(), r.top()) << QPoint(r.right(), r.bottom())
            << QPoint(r.left(), r.bottom());
    // In a box one pixel thick the closed outline would run there and back over the same pixels
    // and cancel itself in XOR mode, so it is filled as a bar.
    if (r.width() == 1 || r.height() == 1) {
      // A line one pixel thick: every pixel once.
      if (rop) d_->FillDeviceRect(p, r, QBrush(kv::gfx::ToQColor(d_->s.penData.lopnColor)), mode);
      return true;
    }
    d_->CosmeticPolyline(p, outline, true);
    return true;
  }
  const int w = d_->PenWidthPx();
  // A wide pen straddles the edge, so the fill reaches to the middle of the frame and the stroke
  // is laid over it afterwards.
  if (rop && d_->BrushVisible())
    d_->FillDeviceRect(p, QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), d_->MakeBrush(), mode);
  QRectF frame(r.left(), r.top(), r.width() - 1, r.height() - 1);
  // Moves the middle of the pen inwards until its outer side lies on the box. A pen 5 wide moves
  // by 2 pixels and covers the box's outermost 5 pixels on each side.
  if (style == PS_INSIDEFRAME) frame.adjust(w / 2.0 - 0.5, w / 2.0 - 0.5, -(w / 2.0 - 0.5), -(w / 2.0 - 0.5));
  QPainterPath path;
  path.addRect(frame);
  d_->StrokeDevicePath(p, path);
  return true;
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  const QRect r = d_->ToDeviceRect(left, top, right, bottom);
  // The corner arguments are the full width and height of the corner ellipse, so the radii are
  // half of that.
  const double rx = std::abs(d_->LenToDeviceX(cornerWidth)) / 2.0;
  const double ry = std::abs(d_->LenToDeviceY(cornerHeight)) / 2.0;
  QPainterPath path;
  path.addRoundedRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1), rx, ry);
  if (d_->inPath) {
    d_->path.addPath(path);
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  d_->FillDevicePath(p, path);
  d_->StrokeDevicePath(p, path);
  return true;
}

bool CDC::Ellipse(int left, int top, int right, int bottom) {
  const QRect r = d_->ToDeviceRect(left, top, right, bottom);
  if (d_->inPath) {
    d_->path.addEllipse(QRectF(r));
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  // Too small for an outline with both sides, so nothing is drawn and the call still succeeds.
  if (r.width() < 2 || r.height() < 2) return true;
  QPainter::CompositionMode mode;
  if (!Rop2Mode(d_->s.rop2, mode)) return true;
  // Solid one-pixel outlines and fills are made of regions, so outline and inside
  // never share a pixel (XOR drawing stays reversible) and nothing leaves the box.
  auto fillRegion = [&](const QRegion& region, const QBrush& brush) {
    p->setCompositionMode(mode);
    for (const QRect& part : region) p->fillRect(part, brush);
  };
  // Above 8192 pixels a region would need too many rectangles, so large ellipses take the path
  // route at the end.
  if (!d_->PenVisible() && r.width() <= 8192 && r.height() <= 8192) {
    if (d_->BrushVisible())
      fillRegion(QRegion(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), QRegion::Ellipse),
                 d_->MakeBrush());
  } else if (d_->CosmeticPen() && DashPattern(d_->s.penData.lopnStyle) == nullptr && r.width() <= 8192 &&
             r.height() <= 8192) {
    // `inner` is the ellipse of the box shrunk by one pixel all round, and the outline is what
    // remains of `outer` without it. In a box only two pixels wide or high `inner` is empty and
    // the whole shape takes the pen's colour.
    const QRegion outer(r, QRegion::Ellipse);
    const QRegion inner = r.width() > 2 && r.height() > 2 ? QRegion(r.adjusted(1, 1, -1, -1), QRegion::Ellipse)
                                                          : QRegion();
    if (d_->BrushVisible()) fillRegion(inner, d_->MakeBrush());
    fillRegion(outer.subtracted(inner), QBrush(kv::gfx::ToQColor(d_->s.penData.lopnColor)));
  } else {
    // Wide and dashed pens, and very large boxes: filled first, so the outline lies on top.
    QPainterPath path;
    path.addEllipse(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
    d_->FillDevicePath(p, path);
    d_->StrokeDevicePath(p, path);
  }
  return true;
}

bool CDC::Polygon(const POINT* points, int count) {
  if (!points || count < 2) return false;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << d_->ToDevice(points[i].x, points[i].y);
  if (d_->inPath) {
    d_->path.addPolygon(poly);
    d_->path.closeSubpath();
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  d_->FillDevicePath(p, path);
  if (d_->PenVisible()) {
    // The one-pixel outline uses the original points with `closed` set, since `poly` does not
    // repeat its first point; the wide one uses the path, whose closed end gets a proper join.
    if (d_->CosmeticPen())
      d_->CosmeticPolyline(p, poly, true);
    else
      d_->StrokeDevicePath(p, path);
  }
  return true;
}

bool CDC::PolyBezier(const POINT* points, int count) {
  // One start point and three more for each curve: 4, 7 or 10 points are accepted, 5 or 6 refused.
  // The end of one curve is the start of the next.
  if (!points || count < 4 || (count - 1) % 3 != 0) return false;
  QPainterPath path(d_->ToDevice(points[0].x, points[0].y));
  for (int i = 1; i + 2 < count; i += 3)
    path.cubicTo(d_->ToDevice(points[i].x, points[i].y), d_->ToDevice(points[i + 1].x, points[i + 1].y),
                 d_->ToDevice(points[i + 2].x, points[i + 2].y));
  if (d_->inPath) {
    d_->path.addPath(path);
    return true;
  }
  QPainter* p = d_->Painter();
  if (!p) return false;
  d_->StrokeDevicePath(p, path);
  return true;
}

// ---- fills

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  if (!rect || !brush || !brush->IsValid() || brush->Data().lbStyle == BS_NULL) return;
  QPainter* p = d_->Painter();
  if (!p) return;
  // Use the given brush for this one fill.
  DcState keep = d_->s;
  // MakeBrush reads the selection from the state, so the given brush is put there for a moment and
  // the saved copy brought back at once. Only the brush data is exchanged; the selected brush
  // pointer is not touched. The fill ignores ROP2.
  d_->s.brushData = brush->Data();
  d_->s.brushPattern = brush->GetPattern();
  QBrush qb = d_->MakeBrush();
  d_->s = keep;
  d_->FillDeviceRect(p, d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom), qb,
                     QPainter::CompositionMode_SourceOver);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  if (!rect) return;
  // Like the original, the background colour stays set to the fill colour.
  SetBkColor(color);
  QPainter* p = d_->Painter();
  if (!p) return;
  d_->FillDeviceRect(p, d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom),
                     QBrush(kv::gfx::ToQColor(color)), QPainter::CompositionMode_Source);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // Width and height become exclusive edges; a negative one is sorted out when the rectangle is
  // mapped.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

bool CDC::FillRgn(CRgn* region, CBrush* brush) {
  if (!region || !region->IsValid() || !brush || !brush->IsValid()) return false;
  QPainter* p = d_->Painter();
  if (!p) return false;
  // An empty brush is a success with nothing drawn, whereas an invalid brush or region fails.
  if (brush->Data().lbStyle == BS_NULL) return true;
  DcState keep = d_->s;
  d_->s.brushData = brush->Data();
  d_->s.brushPattern = brush->GetPattern();
  QBrush qb = d_->MakeBrush();
  d_->s = keep;
  QPainter::CompositionMode mode;
  if (!Rop2Mode(d_->s.rop2, mode)) return true;
  p->setCompositionMode(mode);
  // The region's rectangles are taken as device pixels and not mapped. Unlike FillRect, this fill
  // follows the ROP2 mode.
  for (const QRect& r : region->GetImpl()->region) p->fillRect(r, qb);
  return true;
}

bool CDC::PatBlt(int x, int y, int width, int height, uint32_t rop) {
  // An operation that needs a source cannot be done here. The mirror flags from MapDest go unused,
  // since a fill looks the same either way.
  if (!IsPatternRop(rop)) return false;
  QRect dest;
  bool nx, ny;
  d_->MapDest(x, y, width, height, dest, nx, ny);
  d_->PatternOp(dest, rop);
  return true;
}

void CDC::InvertRect(const RECT* rect) {
  if (!rect) return;
  QRect dest = d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  // Inverting the same rectangle twice brings the old pixels back.
  d_->PatternOp(dest, DSTINVERT);
}

void CDC::DrawFocusRect(const RECT* rect) {
  if (!rect) return;
  QPainter* p = d_->Painter();
  if (!p) return;
  const QRect r = d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  if (r.width() < 1 || r.height() < 1) return;
  // Only the part of the frame on the device is walked; the dots are fixed to the
  // device grid, so cutting does not move them.
  const QRect area = d_->DeviceBounds().adjusted(-1, -1, 1, 1);
  std::vector<QPoint> pixels;
  // Every second pixel by the parity of x + y, so the dots continue evenly around the corners.
  auto add = [&](int x, int y) {
    if (((x + y) & 1) == 0 && area.contains(x, y)) pixels.emplace_back(x, y);
  };
  const int x0 = std::max(r.left(), area.left()), x1 = std::min(r.right(), area.right());
  // The sides start one row below the top and end one above the bottom, so the corners are listed
  // once. The frame is drawn with XOR and a pixel listed twice would vanish; the tests in both
  // loops for a frame one pixel thick serve the same end.
  const int y0 = std::max(r.top() + 1, area.top()), y1 = std::min(r.bottom() - 1, area.bottom());
  for (int x = x0; x <= x1; ++x) {
    add(x, r.top());
    if (r.bottom() != r.top()) add(x, r.bottom());
  }
  for (int y = y0; y <= y1; ++y) {
    add(r.left(), y);
    if (r.right() != r.left()) add(r.right(), y);
  }
  // XOR with white inverts the dots, so drawing the same frame a second time removes it.
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p->setPen(QPen(Qt::white, 1));
  if (!pixels.empty()) p->drawPoints(pixels.data(), int(pixels.size()));
}

// ---- text

bool CDC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text, nullptr); }

bool CDC::ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::string_view text, const int* dx) {
  QPainter* p = d_->Painter();
  if (!p) return false;
  const RealizedFont& rf = d_->Font();
  QRect box;
  if (rect) box = d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  if (rect && (options & ETO_OPAQUE))
    d_->FillDeviceRect(p, box, QBrush(kv::gfx::ToQColor(d_->s.bkColor)), QPainter::CompositionMode_Source);
  // The opaque box above has been painted by now: a call with empty text is a way to fill a
  // rectangle.
  if (text.empty()) return true;

  std::vector<Glyph> glyphs = d_->Layout(rf, text);
  // Each character lands where the sum of the advances before it lies on the device, so
  // on a scaled context the rounding of one advance does not add up along the line.
  std::vector<int> advances;
  if (dx) {
    int logical = 0, device = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      logical += dx[i];
      const int next = d_->LenToDeviceX(logical);
      advances.push_back(next - device);
      device = next;
    }
  }
  const int total = dx ? [&] {
    int t = 0;
    for (int a : advances) t += a;
    return t;
  }()
                       : Impl::Width(glyphs);

  const unsigned align = d_->s.textAlign;
  const bool updateCp = align & TA_UPDATECP;
  // With TA_UPDATECP the arguments x and y are ignored and the text starts at the current
  // position.
  QPoint origin = updateCp ? d_->ToDevice(d_->s.position.x, d_->s.position.y) : d_->ToDevice(x, y);
  double ox = 0, oy = 0;
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider value
  // is compared in full first. Testing the single bit first would take centred text for
  // right-aligned.
  if ((align & TA_CENTER) == TA_CENTER)
    ox = -std::floor(total / 2.0);
  else if (align & TA_RIGHT)
    ox = -total;
  if ((align & TA_BASELINE) == TA_BASELINE)
    oy = -rf.tm.tmAscent;
  else if (align & TA_BOTTOM)
    oy = -rf.tm.tmHeight;

  if (rect && (options & ETO_CLIPPED)) {
    // The box narrows the current clip for this text alone; the matching restore after drawing
    // brings the old one back.
    p->save();
    p->setClipRect(box, Qt::IntersectClip);
  }
  d_->DrawGlyphs(p, rf, glyphs, QPointF(origin), QPointF(ox, oy), dx ? &advances : nullptr,
                 d_->s.bkMode == OPAQUE);
  if (rect && (options & ETO_CLIPPED)) p->restore();

  // The position moves by the drawn width, turned back into logical units: onwards for left
  // alignment, backwards for right. Centred text leaves it in place.
  if (updateCp && !((align & TA_CENTER) == TA_CENTER)) {
    const int logical = d_->LenToLogicalX(total);
    d_->s.position.x += (align & TA_RIGHT) ? -logical : logical;
  }
  return true;
}

namespace {

// Removes the '&' mnemonic markers ("&&" stays as one '&').
std::string StripPrefixes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // "Save && &Exit" becomes "Save & Exit", and a single '&' at the end disappears. Working on
    // bytes is fine in UTF-8, where no part of a longer character has the value of '&'.
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

int CDC::DrawText(std::string_view rawText, RECT* rect, unsigned format) {
  // Measures and places everything in device pixels; only the results, the height returned and the
  // rectangle of DT_CALCRECT, are turned back into logical units. Order of work: split into
  // paragraphs, wrap, cut with dots, then measure or draw.
  if (!rect) return 0;
  const RealizedFont& rf = d_->Font();
  std::string text = (format & DT_NOPREFIX) ? std::string(rawText) : StripPrefixes(rawText);
  const bool expandTabs = format & DT_EXPANDTABS;
  // Tab stops lie eight average characters apart.
  const int tabWidth = rf.tm.tmAveCharWidth * 8;
  const int lineHeight = rf.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? rf.tm.tmExternalLeading : 0);

  const QRect box = d_->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);

  // Lines: split at line feeds (unless single line), then wrapped at spaces.
  std::vector<std::string> lines;
  // The width of each line when the wrapping knew it already; -1 when it is laid out.
  std::vector<int> knownWidths;
  auto layoutWidth = [&](const std::string& s) {
    return Impl::Width(d_->Layout(rf, s, expandTabs, tabWidth));
  };
  std::vector<std::string> paragraphs;
  if (format & DT_SINGLELINE) {
    std::string one;
    // Line ends are dropped here and not turned into spaces, so the words on both sides of one
    // join up.
    for (char c : text)
      if (c != '\r' && c != '\n') one += c;
    paragraphs.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      // CR, LF and the pair CR LF each end one paragraph. Text that ends in a line feed is
      // followed by an empty last paragraph, and empty text is one empty paragraph; both count in
      // the height.
      if (text[i] == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        paragraphs.push_back(cur);
        cur.clear();
      } else if (text[i] == '\n') {
        paragraphs.push_back(cur);
        cur.clear();
      } else {
        cur += text[i];
      }
    }
    paragraphs.push_back(cur);
  }
  const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  for (const std::string& para : paragraphs) {
    if (!wrap) {
      lines.push_back(para);
      knownWidths.push_back(-1);
      continue;
    }
    // Each character advances by its own whole pixels, so the width of a piece of the
    // paragraph is the difference of two running sums, laid out once; a tab's advance
    // depends on where its line starts, so text with expanded tabs is laid out per try.
    const bool ownLayout = expandTabs && para.find('\t') != std::string::npos;
    // By the byte offset of each character's end (spaces and the paragraph's ends among
    // them): the width of the paragraph up to there.
    std::vector<int> widthTo;
    if (!ownLayout) {
      // Offsets inside a character of several bytes keep 0. They are not asked for, since words
      // and lines begin and end at spaces or at the ends of the paragraph.
      widthTo.assign(para.size() + 1, 0);
      int sum = 0;
      for (const Glyph& g : d_->Layout(rf, para, expandTabs, tabWidth)) {
        sum += g.advance;
        if (g.byteEnd < widthTo.size()) widthTo[g.byteEnd] = sum;
      }
    }
    // Greedy wrapping at spaces; a word wider than the box keeps a line of its own.
    std::string line;
    // `line` holds the paragraph's bytes from lineStart on, without a break. The lookups in
    // widthTo depend on that, so the two must change together.
    size_t lineStart = 0;
    const auto addLine = [&] {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      // Read after the trailing spaces are gone, so they count neither in the width nor when the
      // line is centred.
      knownWidths.push_back(ownLayout ? -1 : widthTo[lineStart + line.size()] - widthTo[lineStart]);
    };
    size_t i = 0;
    bool any = false;
    // Takes a word with the spaces after it, but measures only up to the word's end, so spaces may
    // hang over the edge. With 10 pixels a character and a box of 60, "ab cd ef" tries 20, then
    // 50, then 80, and breaks into "ab cd" and "ef".
    while (i < para.size()) {
      size_t wordEnd = para.find(' ', i);
      if (wordEnd == std::string::npos) wordEnd = para.size();
      size_t spaceEnd = wordEnd;
      while (spaceEnd < para.size() && para[spaceEnd] == ' ') ++spaceEnd;
      const std::string word = para.substr(i, wordEnd - i);
      const std::string candidate = line + word;
      const int candidateWidth =
          ownLayout ? layoutWidth(candidate) : widthTo[wordEnd] - widthTo[lineStart];
      // The test for an empty line lets the first word through whatever its width; without it a
      // word wider than the box would add an empty line before itself.
      if (!line.empty() && candidateWidth > box.width()) {
        addLine();
        line = para.substr(i, spaceEnd - i);
        lineStart = i;
      } else {
        line = candidate + para.substr(wordEnd, spaceEnd - wordEnd);
      }
      any = true;
      i = spaceEnd;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // An empty paragraph does not enter the loop, so `any` is still false and it gets a line of
    // its own, which keeps blank lines in the text.
    if (!line.empty() || !any) addLine();
  }

  const int totalHeight = int(lines.size()) * lineHeight;
  int maxWidth = 0;
  std::vector<std::vector<Glyph>> laid;
  // A measure without cut lines needs the widths alone.
  const bool widthsOnly = (format & DT_CALCRECT) && !(format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS));
  for (size_t k = 0; k < lines.size(); ++k) {
    // Lines skipped here are not added to `laid`. That does no harm because widthsOnly implies
    // DT_CALCRECT, which returns before anything is drawn.
    if (widthsOnly && knownWidths[k] >= 0) {
      maxWidth = std::max(maxWidth, knownWidths[k]);
      continue;
    }
    std::string& line = lines[k];
    std::vector<Glyph> g = d_->Layout(rf, line, expandTabs, tabWidth);
    if ((format & DT_END_ELLIPSIS) && Impl::Width(g) > box.width()) {
      // Cut whole characters until the text with "..." fits.
      std::vector<Glyph> dots = d_->Layout(rf, "...");
      // The dots' width is included in the test, so the cut line with its dots fits the box. If
      // even the dots alone are too wide, all characters go and the dots stay.
      const int dotsWidth = Impl::Width(dots);
      while (!g.empty() && Impl::Width(g) + dotsWidth > box.width()) g.pop_back();
      for (Glyph& dg : dots) g.push_back(dg);
    } else if ((format & DT_PATH_ELLIPSIS) && Impl::Width(g) > box.width()) {
      // Whole characters out of the middle until the start and the end with "..." between
      // them fit.
      std::vector<Glyph> dots = d_->Layout(rf, "...");
      const int dotsWidth = Impl::Width(dots);
      while (!g.empty() && Impl::Width(g) + dotsWidth > box.width()) g.erase(g.begin() + std::ptrdiff_t(g.size() / 2));
      // Characters were taken out at the middle, so the dots go in at the middle of what is left.
      g.insert(g.begin() + std::ptrdiff_t(g.size() / 2), dots.begin(), dots.end());
    }
    maxWidth = std::max(maxWidth, Impl::Width(g));
    laid.push_back(std::move(g));
  }

  if (format & DT_CALCRECT) {
    // Measuring only: right and bottom are set from the text, left and top stay, and nothing is
    // drawn.
    rect->right = rect->left + d_->LenToLogicalX(maxWidth);
    rect->bottom = rect->top + d_->LenToLogicalY(totalHeight);
    return d_->LenToLogicalY(totalHeight);
  }

  int y = box.top();
  // Vertical placing works for a single line only; several lines start at the top of the box
  // whatever the flags say.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = box.top() + (box.height() - totalHeight) / 2;
    else if (format & DT_BOTTOM)
      y = box.bottom() + 1 - totalHeight;
  }
  QPainter* p = d_->Painter();
  if (p) {
    const bool clip = !(format & DT_NOCLIP);
    if (clip) {
      p->save();
      p->setClipRect(box, Qt::IntersectClip);
    }
    // Lines are placed as if unturned; a single line is then drawn turned by the font's
    // escapement about its starting point, as text output does. Boxes of several lines
    // are laid out unturned.
    const int savedEsc = d_->s.fontData.lfEscapement;
    // The state is changed for a moment while `rf` is still in use. That holds because DrawGlyphs
    // is given the font and does not call Font(), which would see a new key and replace it.
    if (!(format & DT_SINGLELINE)) d_->s.fontData.lfEscapement = 0;
    for (size_t i = 0; i < laid.size(); ++i) {
      const int w = Impl::Width(laid[i]);
      int x = box.left();
      if (format & DT_CENTER)
        x = box.left() + (box.width() - w) / 2;
      else if (format & DT_RIGHT)
        x = box.left() + box.width() - w;
      d_->DrawGlyphs(p, rf, laid[i], QPointF(x, y + int(i) * lineHeight), QPointF(0, 0), nullptr,
                     d_->s.bkMode == OPAQUE);
    }
    d_->s.fontData.lfEscapement = savedEsc;
    if (clip) p->restore();
  }
  // For a single line that is centred or at the bottom, the result reaches from the top of the box
  // to the end of the text: a 16-pixel line centred in a box of 40 gives 12 + 16 = 28. In the
  // other cases it is the height of the text alone.
  const int drawnBottom = (y - box.top()) + totalHeight;
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return d_->LenToLogicalY(drawnBottom);
  return d_->LenToLogicalY(totalHeight);
}

CSize CDC::GetTextExtent(std::string_view text) const {
  const RealizedFont& rf = d_->Font();
  // Laid out as for drawing, without expanding tabs; the font's escapement does not enter the
  // result.
  const int w = Impl::Width(d_->Layout(rf, text));
  return CSize(d_->LenToLogicalX(w), d_->LenToLogicalY(rf.tm.tmHeight));
}

bool CDC::GetTextExtentExPoint(std::string_view text, int maxExtent, int* fitBytes, std::vector<int>* extents) const {
  const RealizedFont& rf = d_->Font();
  std::vector<Glyph> glyphs = d_->Layout(rf, text);
  const int maxPx = d_->LenToDeviceX(maxExtent);
  int x = 0;
  size_t fit = 0;
  bool fitting = true;
  if (extents) extents->clear();
  // With three characters of 7 pixels and room for 15, two fit and the extents are 7, 14 and 21.
  // The fit is given in bytes and ends on a whole character, while `extents` has one entry per
  // character and goes on past the limit.
  for (const Glyph& g : glyphs) {
    x += g.advance;
    if (fitting && x <= maxPx)
      fit = g.byteEnd;
    else
      fitting = false;
    if (extents) extents->push_back(d_->LenToLogicalX(x));
  }
  if (fitBytes) *fitBytes = int(fit);
  return true;
}

bool CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (!metrics) return false;
  const RealizedFont& rf = d_->Font();
  // A copy in device pixels, of which the lengths are converted below; the font's own metrics must
  // stay in pixels for drawing.
  TEXTMETRIC tm = rf.tm;
  tm.tmHeight = d_->LenToLogicalY(tm.tmHeight);
  tm.tmAscent = d_->LenToLogicalY(tm.tmAscent);
  tm.tmDescent = d_->LenToLogicalY(tm.tmDescent);
  tm.tmInternalLeading = d_->LenToLogicalY(tm.tmInternalLeading);
  tm.tmExternalLeading = d_->LenToLogicalY(tm.tmExternalLeading);
  tm.tmAveCharWidth = d_->LenToLogicalX(tm.tmAveCharWidth);
  tm.tmMaxCharWidth = d_->LenToLogicalX(tm.tmMaxCharWidth);
  *metrics = tm;
  return true;
}

bool CDC::GetOutlineTextMetrics(OUTLINETEXTMETRIC* metrics) const {
  if (!metrics) return false;
  const RealizedFont& rf = d_->Font();
  metrics->otmAscent = d_->LenToLogicalY(rf.tm.tmAscent);
  metrics->otmsStrikeoutSize = d_->LenToLogicalY(rf.strikeSize);
  // strikeTop is counted downwards from the baseline, as DrawGlyphs uses it. The minus gives a
  // position that is positive above the baseline.
  metrics->otmsStrikeoutPosition = d_->LenToLogicalY(-rf.strikeTop);
  metrics->otmsUnderscoreSize = d_->LenToLogicalY(rf.underlineSize);
  metrics->otmsUnderscorePosition = d_->LenToLogicalY(rf.underlineTop);
  return true;
}

bool CDC::GetTextInkRows(std::string_view text, int* top, int* bottom) const {
  // Set in advance, so a false result, for text that leaves no ink, comes with both rows at 0.
  if (top) *top = 0;
  if (bottom) *bottom = 0;
  const RealizedFont& rf = d_->Font();
  const std::vector<Glyph> glyphs = d_->Layout(rf, text);
  // The outlines' box (pixels from the cell's top-left corner) sizes the picture the
  // glyphs are drawn into; the drawn pixels say which rows they take.
  const double baseline = rf.tm.tmAscent;
  QRectF outlines;
  int x = 0;
  for (const Glyph& g : glyphs) {
    QRectF box;
    if (g.glyphIndex >= 0)
      box = rf.raw.boundingRect(quint32(g.glyphIndex));
    else if (g.cp >= 0x20)
      box = QFontMetricsF(rf.font).tightBoundingRect(QString::fromUcs4(&g.cp, 1));
    if (!box.isEmpty())
      outlines |= QRectF(x + box.left() * rf.stretch, baseline + box.top(), box.width() * rf.stretch, box.height());
    x += g.advance;
  }
  // Spaces and control characters have no outline, so text of those alone ends here, before
  // underline and strikeout are taken into account.
  if (outlines.isEmpty()) return false;
  if (d_->s.fontData.lfUnderline) outlines |= QRectF(0, baseline + rf.underlineTop, x, rf.underlineSize);
  if (d_->s.fontData.lfStrikeOut) outlines |= QRectF(0, baseline + rf.strikeTop, x, rf.strikeSize);
  // Glyphs may reach past their advances (italics); rows are known from the outlines.
  const int side = 2 + int(rf.emPx / 4);
  const QRect area(int(std::floor(outlines.left())) - side, int(std::floor(outlines.top())) - 2,
                   int(std::ceil(outlines.width())) + 2 * side, int(std::ceil(outlines.height())) + 4);
  // A line too long to draw here takes the rows its outlines reach.
  if (int64_t(area.width()) * area.height() > (int64_t(1) << 26)) {
    if (top) *top = d_->LenToLogicalY(int(std::floor(outlines.top())));
    if (bottom) *bottom = d_->LenToLogicalY(int(std::ceil(outlines.bottom())));
    return true;
  }
  QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
  // Starts fully clear, so a pixel with any alpha at all is ink, whatever the text colour. The
  // opaque background is switched off in the drawing call for the same reason.
  picture.fill(0);
  {
    // The block ends the painter before the rows are read.
    QPainter painter(&picture);
    painter.translate(-area.topLeft());
    const int escapement = d_->s.fontData.lfEscapement;
    // Rows are wanted for unturned text. As in DrawText, the font in `rf` stays in use because
    // nothing here calls Font() before the value is put back.
    d_->s.fontData.lfEscapement = 0;
    d_->DrawGlyphs(&painter, rf, glyphs, QPointF(0, 0), QPointF(0, 0), nullptr, false);
    d_->s.fontData.lfEscapement = escapement;
  }
  int first = -1, last = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    if (std::any_of(row, row + picture.width(), [](QRgb p) { return qAlpha(p) != 0; })) {
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first < 0) return false;
  // Picture rows become rows of the character cell by adding the area's top: with the area
  // starting at -2, ink in picture row 5 lies in cell row 3. `bottom` is the row after the last
  // one with ink.
  if (top) *top = d_->LenToLogicalY(first + area.top());
  if (bottom) *bottom = d_->LenToLogicalY(last + 1 + area.top());
  return true;
}

std::string CDC::GetTextFace() const { return d_->Font().family; }

// ---- clipping

int CDC::SelectClipRgn(const CRgn* region) {
  if (!region) {
    // A null region removes the clip altogether, which is not the same as an empty region, after
    // which nothing can be drawn.
    d_->s.hasClip = false;
    d_->s.clip = QRegion();
    d_->clipDirty = true;
    return SIMPLEREGION;
  }
  if (!region->IsValid()) return ERROR_REGION;
  // Copied as device pixels, without mapping, so the caller may change or delete the region
  // afterwards.
  d_->s.clip = region->GetImpl()->region;
  d_->s.hasClip = true;
  d_->clipDirty = true;
  return d_->ClipType();
}

int CDC::SelectClipRgn(const CRgn* region, int mode) {
  // Only a copy may come with a null region; the other modes need something to combine with.
  if (mode == RGN_COPY) return SelectClipRgn(region);
  if (!region || !region->IsValid()) return ERROR_REGION;
  if (mode < RGN_AND || mode > RGN_DIFF) return ERROR_REGION;
  d_->Combine(region->GetImpl()->region, mode);
  return d_->ClipType();
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  d_->Combine(QRegion(d_->ToDeviceRect(left, top, right, bottom)), RGN_AND);
  return d_->ClipType();
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  d_->Combine(QRegion(d_->ToDeviceRect(left, top, right, bottom)), RGN_DIFF);
  return d_->ClipType();
}

int CDC::GetClipBox(RECT* rect) const {
  const QRegion visible = d_->VisibleRegion();
  if (rect) {
    const QRect b = visible.boundingRect();
    // Left plus width instead of right(), so the box has exclusive edges like other RECTs. An
    // empty clip gives two equal points and so a box without size.
    POINT pts[2] = {{b.left(), b.top()}, {b.left() + b.width(), b.top() + b.height()}};
    if (visible.isEmpty()) pts[0] = pts[1] = POINT{0, 0};
    DPtoLP(pts, 2);
    *rect = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                 std::max(pts[0].y, pts[1].y)};
  }
  return d_->ClipType();
}

int CDC::GetClipRgn(CRgn* region) const {
  // 0 means no clip was set and leaves the region untouched. The clip is given as stored, in
  // device pixels and not cut to the device.
  if (!d_->s.hasClip) return 0;
  if (region) {
    region->CreateRectRgn(0, 0, 0, 0);
    region->GetImpl()->region = d_->s.clip;
  }
  return 1;
}

bool CDC::PtVisible(int x, int y) const {
  return d_->VisibleRegion().contains(d_->ToDevice(x, y));
}

// ---- paths

bool CDC::BeginPath() {
  // Discards an earlier path. From now until EndPath the line and shape methods add to the path
  // instead of drawing; fills, text and transfers still draw at once.
  d_->inPath = true;
  d_->pathReady = false;
  d_->path = QPainterPath();
  return true;
}

bool CDC::EndPath() {
  if (!d_->inPath) return false;
  d_->inPath = false;
  d_->pathReady = true;
  return true;
}

bool CDC::AbortPath() {
  d_->inPath = d_->pathReady = false;
  d_->path = QPainterPath();
  return true;
}

bool CDC::CloseFigure() {
  if (!d_->inPath) return false;
  d_->path.closeSubpath();
  return true;
}

bool CDC::StrokePath() {
  // Needs EndPath first. The path is used up, even when there is no device to draw on, because
  // AbortPath clears it and supplies the true result.
  if (!d_->pathReady) return false;
  if (QPainter* p = d_->Painter()) d_->StrokeDevicePath(p, d_->path);
  return AbortPath();
}

bool CDC::FillPath() {
  if (!d_->pathReady) return false;
  QPainterPath closed = d_->path;
  // Closes the last figure of a copy before filling. StrokePath does not do this, so an open
  // figure stays open there.
  closed.closeSubpath();
  if (QPainter* p = d_->Painter()) d_->FillDevicePath(p, closed);
  return AbortPath();
}

bool CDC::StrokeAndFillPath() {
  if (!d_->pathReady) return false;
  QPainterPath closed = d_->path;
  closed.closeSubpath();
  if (QPainter* p = d_->Painter()) {
    // Filled first, so the inner half of the outline is not painted over.
    d_->FillDevicePath(p, closed);
    d_->StrokeDevicePath(p, closed);
  }
  return AbortPath();
}

bool CDC::SelectClipPath(int mode) {
  if (!d_->pathReady) return false;
  CRgn rgn;
  // Turning the path into a region also uses it up. The region is already in device pixels, as
  // SelectClipRgn expects.
  if (!rgn.CreateFromPath(this)) return false;
  return SelectClipRgn(&rgn, mode) != ERROR_REGION;
}

namespace {

// A flattened path point in whole units, as regions take them.
QPoint PathUnit(const QPointF& pt) { return QPoint(int(std::floor(pt.x() + 0.5)), int(std::floor(pt.y() + 0.5))); }

}  // namespace

std::vector<POINT> kv::FlattenBezierOutline(const POINT* points, int count) {
  std::vector<POINT> outline;
  // Same count rule as PolyBezier, with an empty outline for anything else. No mapping takes
  // place: the result is in the units of the points passed in.
  if (!points || count < 4 || (count - 1) % 3 != 0) return outline;
  QPainterPath path(QPointF(points[0].x, points[0].y));
  for (int i = 1; i + 2 < count; i += 3)
    path.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                 QPointF(points[i + 2].x, points[i + 2].y));
  for (const QPolygonF& poly : path.toSubpathPolygons())
    for (const QPointF& pt : poly) {
      const QPoint unit = PathUnit(pt);
      outline.push_back(POINT{unit.x(), unit.y()});
    }
  return outline;
}

bool CRgn::CreateFromPath(CDC* dc) {
  // Fails without touching the path when none is ready. After that the path is used up in both
  // outcomes, also when a figure is too large.
  if (!dc || !dc->d_->pathReady) return false;
  QPainterPath path = dc->d_->path;
  path.setFillRule(dc->d_->s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  QRegion region;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    QPolygon ip;
    for (const QPointF& pt : poly) ip << PathUnit(pt);
    // Fewer than three points enclose no area.
    if (ip.size() < 3) continue;
    const QRect bounds = ip.boundingRect();
    if (bounds.width() > (1 << 16) || bounds.height() > (1 << 16)) {
      dc->AbortPath();
      return false;  // far too large for a list of rectangles
    }
    // Each figure becomes a region of its own and is then merged by the fill mode: with ALTERNATE
    // a ring inside another cuts a hole, with WINDING the two are united and the inside stays
    // filled.
    QRegion part(ip, path.fillRule());
    region = path.fillRule() == Qt::WindingFill ? region.united(part) : region.xored(part);
  }
  Ensure().region = region;
  dc->AbortPath();
  return true;
}

// ---- bitmap transfers

bool CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, uint32_t rop) {
  // The same logical extents on both sides: contexts with different mappings stretch.
  return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, uint32_t rop) {
  if (IsPatternRop(rop)) return PatBlt(x, y, width, height, rop);
  if (!src || !src->d_->target) return false;
  QPainter::CompositionMode mode;
  if (!SourceRopMode(rop, mode)) return false;
  // Only a target with pixels of its own can be a source; one without them makes the call fail.
  QImage* pixels = src->d_->target->Pixels();
  if (!pixels || pixels->isNull()) return false;
  Impl::Transfer t;
  bool dnx, dny;
  d_->MapDest(x, y, width, height, t.dest, dnx, dny);
  QPoint a = src->d_->ToDevice(xSrc, ySrc),
         b = src->d_->ToDevice(int64_t(xSrc) + srcWidth, int64_t(ySrc) + srcHeight);
  const bool snx = b.x() < a.x(), sny = b.y() < a.y();
  t.src = DeviceRect(a.x(), a.y(), b.x(), b.y());
  // Only a difference in direction mirrors the picture. If y runs upwards in both contexts, both
  // flags are set and cancel each other.
  t.mirrorX = dnx != snx;
  t.mirrorY = dny != sny;
  // A copy keeps a transfer within one bitmap from reading what it has just written.
  QImage copy;
  const QImage* from = pixels;
  // Compares the images as well as the contexts, since two contexts may share the same pixels.
  if (src == this || src->d_->target->Pixels() == d_->target->Pixels()) {
    copy = pixels->copy();
    from = &copy;
  }
  kv::gfx::ImageSource source(*from);
  return d_->Blit(source, t, rop);
}

int CDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const void* bits, const BITMAPINFO* info, unsigned usage, uint32_t rop) {
  if (usage != DIB_RGB_COLORS) return GDI_ERROR;
  if (IsPatternRop(rop)) {
    PatBlt(x, y, width, height, rop);
    // Success is reported as the number of source rows asked for, without the part that was cut
    // off.
    return std::abs(srcHeight);
  }
  QPainter::CompositionMode mode;
  if (!SourceRopMode(rop, mode)) return GDI_ERROR;
  kv::gfx::DibSource source(info, bits);
  if (!source.IsValid()) return GDI_ERROR;
  Impl::Transfer t;
  bool dnx, dny;
  d_->MapDest(x, y, width, height, t.dest, dnx, dny);
  // ySrc counts stored rows from the bottom of a bottom-up bitmap; the rectangle in
  // top-down rows starts at height - ySrc - srcHeight.
  const int h = source.Height();
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  const int sx0 = ClampCoord(xSrc), sx1 = ClampCoord(int64_t(xSrc) + srcWidth);
  // Source edges counted from the top. In a bottom-up bitmap 100 rows high, ySrc 10 and a height
  // of 30 give sy0 = 90 and sy1 = 60, so rows 60 to 89 are read.
  const int sy0 = ClampCoord(bottomUp ? int64_t(h) - ySrc : int64_t(ySrc));
  const int sy1 = ClampCoord(bottomUp ? int64_t(h) - (int64_t(ySrc) + srcHeight) : int64_t(ySrc) + srcHeight);
  // For a bottom-up bitmap a positive source height runs upwards in stored rows,
  // which is downwards on the screen: no mirroring.
  const bool snx = sx1 < sx0;
  const bool sny = bottomUp ? sy0 < sy1 : sy1 < sy0;
  t.src = DeviceRect(sx0, sy0, sx1, sy1);
  t.mirrorX = dnx != snx;
  t.mirrorY = dny != sny;
  if (!d_->Blit(source, t, rop)) return GDI_ERROR;
  return std::abs(srcHeight);
}

int CDC::SetDIBitsToDevice(int x, int y, int width, int height, int xSrc, int ySrc, int startScan, int numScans,
                           const void* bits, const BITMAPINFO* info, unsigned usage) {
  if (usage != DIB_RGB_COLORS || width < 0 || height < 0 || numScans < 0) return 0;
  kv::gfx::DibSource source(info, bits, startScan, numScans);
  if (!source.IsValid()) return 0;
  const int h = source.Height();
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  Impl::Transfer t;
  // Only the corner is mapped. Width and height are device pixels and apply to source and
  // destination alike, so this transfer does not scale.
  const QPoint origin = d_->ToDevice(x, y);
  width = ClampCoord(width);
  height = ClampCoord(height);
  t.dest = QRect(origin.x(), origin.y(), width, height);
  // For a bottom-up bitmap ySrc counts from the bottom. The row may lie outside the band passed
  // in; Blit then cuts the transfer to the rows that are there.
  const int top = ClampCoord(bottomUp ? int64_t(h) - ySrc - height : int64_t(ySrc));
  t.src = QRect(ClampCoord(xSrc), top, width, height);
  if (!d_->Blit(source, t, SRCCOPY)) return 0;
  // Counts the rows of the band that belong to the bitmap: with 100 rows, a band of 8 from row 96
  // gives 4.
  return std::min(numScans, std::max(0, h - startScan));
}

// ---- pixels

COLORREF CDC::GetPixel(int x, int y) const {
  if (!d_->target) return CLR_INVALID;
  QImage* image = d_->target->Pixels();
  if (!image) return CLR_INVALID;
  const QPoint p = d_->ToDevice(x, y);
  // A pixel outside the clip or the device gives CLR_INVALID, the same answer as a target whose
  // pixels cannot be read.
  if (!d_->VisibleRegion().contains(p) || !image->rect().contains(p)) return CLR_INVALID;
  return kv::gfx::FromQRgb(reinterpret_cast<const uint32_t*>(image->constScanLine(p.y()))[p.x()]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  if (!d_->target) return CLR_INVALID;
  const QPoint p = d_->ToDevice(x, y);
  if (!d_->VisibleRegion().contains(p)) return CLR_INVALID;
  color &= 0x00FFFFFFu;
  if (QImage* image = d_->target->Pixels(); image && image->rect().contains(p)) {
    // Written straight into the row, so the painter's clip does not apply; the test against the
    // visible region above stands in for it. Targets without pixels go through the painter below.
    reinterpret_cast<uint32_t*>(image->scanLine(p.y()))[p.x()] = kv::gfx::ToQRgb(color);
    return color;
  }
  QPainter* painter = d_->Painter();
  if (!painter) return CLR_INVALID;
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  painter->setPen(QPen(kv::gfx::ToQColor(color), 1));
  painter->drawPoint(p);
  return color;
}

// ---- state

int CDC::SaveDC() {
  d_->saved.push_back(d_->s);
  // Levels count from 1, so the result can be passed to RestoreDC as it is.
  return int(d_->saved.size());
}

bool CDC::RestoreDC(int savedDC) {
  const int n = int(d_->saved.size());
  int index;
  // A negative number counts back from the newest level. With three saved, -1 means the third and
  // -3 the first, the same as 1.
  if (savedDC < 0)
    index = n + savedDC;
  else
    index = savedDC - 1;
  if (index < 0 || index >= n) return false;
  d_->s = d_->saved[size_t(index)];
  // Drops the restored level together with all saved after it, so a level can be restored only
  // once.
  d_->saved.resize(size_t(index));
  // The restored state may carry another clip than the one the open painter has.
  d_->clipDirty = true;
  return true;
}

namespace kv::gfx {
// Dash patterns of one-pixel pens, in pixels: on, off, on, off ...
const std::vector<int>* CosmeticDashPattern(uint32_t style) {
  // The patterns must have an even number of entries: CosmeticPolyline tells ink from gap by
  // whether the index is even, and with an odd count the two would swap on each pass. Being
  // static, they can be returned by pointer.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dashDot;
    case PS_DASHDOTDOT: return &dashDotDot;
    default: return nullptr;
  }
}
}  // namespace kv::gfx
