#pragma once
// The device context: the drawing state (mapping mode, selected pen, brush, font,
// colours, raster operations, clip region, path) over a paint target, with the
// integer behaviour the drawing code's numbers rely on.
//
// Coordinates given to drawing calls are logical; they are mapped to device pixels
// here (see LPtoDP) and the painter below draws in device pixels without a transform
// of its own, so every shape lands on the pixels the old interface chose. Device
// coordinates are kept within 27 bits, pen widths and font sizes within what the
// painter can draw, so numbers from a damaged document cannot run away.
//
// Shapes and lines are drawn without antialiasing. Text is drawn without antialiasing
// too unless the font asks for it (lfQuality ANTIALIASED_QUALITY or CLEARTYPE_QUALITY):
// two-coloured text keeps masks built from text exact and pixel comparisons stable.
//
// Fonts need a QGuiApplication; when none exists, the first use of a font creates one
// (on the offscreen platform when no display is set). The program creates its own
// application object first; tests and tools rely on the lazy one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/gfx/Region.h"

class QPainter;

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // ---- targets
  // A memory context; its resolution is that of `reference` (the screen when null).
  // Nothing is drawn until a bitmap is selected.
  bool CreateCompatibleDC(CDC* reference);
  // Any other target (window, printer, or a memory target with its own rules). The
  // painter is opened on the target's device at the first drawing call and stays open
  // until Flush, DeleteDC or destruction: a window target must see one of them before
  // its paint event returns.
  void AttachTarget(std::unique_ptr<kv::PaintTarget> target);
  kv::PaintTarget* GetTarget() const;
  // Ends drawing and drops the target; the context can be created again.
  bool DeleteDC();
  bool IsValid() const;
  // Finishes pending drawing on the target (called before the target's pixels are
  // used elsewhere; drawing calls reopen the painter when needed).
  void Flush();

  int GetDeviceCaps(int index) const;
  // Lets layout code of the toolkit layer (text documents laid out by the toolkit) draw
  // with the context's painter in device pixels, outside the drawing state; the
  // painter's own state is restored afterwards. False when nothing can be drawn.
  bool DrawWithPainter(const std::function<void(QPainter&)>& draw);

  // ---- selection; each returns the object selected before (stock objects at first)
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  // Only in memory contexts; null on failure or when nothing was selected before.
  CBitmap* SelectObject(CBitmap* bitmap);
  // Same as SelectClipRgn(region); returns the region type.
  int SelectObject(CRgn* region) { return SelectClipRgn(region); }
  // WHITE_BRUSH ... NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT; returns the old object.
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  // The shared stock objects.
  static CPen* StockPen(int index);
  static CBrush* StockBrush(int index);
  static CFont* StockFont(int index);

  // ---- mapping
  // Device = round((logical - windowOrg) * viewportExt / windowExt) + viewportOrg,
  // where round(v) = floor(v + 0.5), computed exactly in 64-bit integers; DPtoLP is
  // the inverse with the same rounding. MM_TEXT: both extents (1, 1).
  // MM_LOMETRIC: one unit is 0.1 mm, y upwards: window extent (254, 254), viewport
  // extent (LOGPIXELSX, -LOGPIXELSY). MM_ISOTROPIC starts with the MM_LOMETRIC extents
  // and, whenever an extent is set, shrinks the larger of the two viewport extents
  // (by |scale|, measured in inches per unit) to the smaller scale, keeping its sign,
  // rounded as above and at least 1. MM_ANISOTROPIC keeps the extents it had.
  // SetWindowExt/SetViewportExt are ignored outside the two scalable modes.
  int SetMapMode(int mode);
  int GetMapMode() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint OffsetWindowOrg(int dx, int dy);
  CPoint GetWindowOrg() const;
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize GetWindowExt() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  CSize GetViewportExt() const;
  void LPtoDP(POINT* points, int count = 1) const;
  void LPtoDP(RECT* rect) const;
  // Sizes map by the extents only (no origins).
  void LPtoDP(SIZE* size) const;
  void DPtoLP(POINT* points, int count = 1) const;
  void DPtoLP(RECT* rect) const;
  void DPtoLP(SIZE* size) const;

  // ---- attributes
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);  // OPAQUE or TRANSPARENT
  int GetBkMode() const;
  unsigned SetTextAlign(unsigned flags);
  unsigned GetTextAlign() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;

  // ---- lines and shapes (the outline with the pen, the inside with the brush)
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws up to, not including, the end point, which becomes the current position.
  bool LineTo(int x, int y);
  bool LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  bool Polyline(const POINT* points, int count);
  // The outline covers left..right-1 and top..bottom-1; without a pen the filled
  // area is one pixel smaller on the right and at the bottom.
  bool Rectangle(int left, int top, int right, int bottom);
  bool Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  bool RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  bool Ellipse(int left, int top, int right, int bottom);
  bool Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  bool Polygon(const POINT* points, int count);
  // 1 + 3n points: start, then two control points and an end point per segment.
  bool PolyBezier(const POINT* points, int count);

  // ---- fills (FillRect, FillSolidRect and PatBlt ignore the pen)
  void FillRect(const RECT* rect, CBrush* brush);
  // Leaves the background colour set to `color`, as the class library's form did.
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  bool FillRgn(CRgn* region, CBrush* brush);  // region in device units; ROP2 applies
  bool PatBlt(int x, int y, int width, int height, uint32_t rop);
  void InvertRect(const RECT* rect);
  // A dotted XOR frame: drawing it twice restores the pixels.
  void DrawFocusRect(const RECT* rect);

  // ---- text (UTF-8). Advances are whole device pixels per character, summed, so a
  // measured extent is exactly what is drawn. The font's escapement turns the baseline
  // and the glyphs together (lfOrientation is not used apart from it). With TA_TOP the
  // reference point is the top of the cell; the baseline lies tmAscent below it.
  bool TextOut(int x, int y, std::string_view text);
  // `dx`: one advance per character (logical units), or null for the font's own; the
  // characters stand where the sums of the advances before them fall on the device.
  bool ExtTextOut(int x, int y, unsigned options, const RECT* rect, std::string_view text,
                  const int* dx = nullptr);
  // Returns the height of the text; with DT_VCENTER or DT_BOTTOM the offset from the
  // rectangle's top to the bottom of the text. DT_CALCRECT measures without drawing:
  // the rectangle's right (single line) and bottom are set to fit the text.
  // '&' marks nothing unless DT_NOPREFIX: it is removed and "&&" becomes "&".
  int DrawText(std::string_view text, RECT* rect, unsigned format);
  CSize GetTextExtent(std::string_view text) const;
  // How many bytes of `text` (whole characters) fit into `maxExtent` logical units,
  // and, when wanted, the extent after each character.
  bool GetTextExtentExPoint(std::string_view text, int maxExtent, int* fitBytes,
                            std::vector<int>* extents) const;
  bool GetTextMetrics(TEXTMETRIC* metrics) const;
  bool GetOutlineTextMetrics(OUTLINETEXTMETRIC* metrics) const;
  // The rows that `text` drawn in the selected font, upright, inks (its glyphs with its
  // underline or strike line), from the top of the text's cell in logical units: `top`
  // inclusive and `bottom` exclusive. False, with both 0, when the text inks nothing
  // (blanks only, or empty).
  bool GetTextInkRows(std::string_view text, int* top, int* bottom) const;
  // The family the selected font's face name resolved to (for example
  // "Liberation Sans" for "Arial").
  std::string GetTextFace() const;

  // ---- clipping (regions in device units, rectangles in logical units)
  // Null removes the clip region; a copy of the region is kept. Returns its type.
  int SelectClipRgn(const CRgn* region);
  int SelectClipRgn(const CRgn* region, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  // The smallest rectangle around the visible area, in logical units.
  int GetClipBox(RECT* rect) const;
  // 1 and a copy of the clip region, or 0 when there is none.
  int GetClipRgn(CRgn* region) const;
  bool PtVisible(int x, int y) const;

  // ---- paths: between BeginPath and EndPath the shape calls record instead of drawing
  bool BeginPath();
  bool EndPath();
  bool AbortPath();
  bool CloseFigure();
  bool StrokePath();
  bool FillPath();
  bool StrokeAndFillPath();
  bool SelectClipPath(int mode);

  // ---- bitmap transfers. Negative extents (source or destination, after mapping to
  // device units) mirror; the pixels covered lie between the two mapped edges, so a
  // destination (x = 100, width = -100) covers device columns 0..99 mirrored.
  // Source contexts must have readable pixels (memory contexts). Raster operations:
  // SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY with a source; PATCOPY, PATINVERT,
  // DSTINVERT, BLACKNESS, WHITENESS without; other codes draw nothing and fail.
  // Stretch modes: HALFTONE averages (area when shrinking, linear when enlarging),
  // every other mode takes the nearest source pixel.
  bool BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, uint32_t rop);
  bool StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, uint32_t rop);
  // Packed bitmaps: `info` points at the header with its colour table (or masks)
  // right behind it at info + biSize; `bits` at the rows, bottom-up for a positive
  // biHeight. ySrc counts from the first stored row (the bottom one). The result is
  // the number of source rows, or GDI_ERROR for a header it cannot draw or a
  // transfer the device refuses.
  int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, const void* bits, const BITMAPINFO* info, unsigned usage,
                    uint32_t rop);
  // Unscaled copy: the destination origin is mapped, the size is in device pixels.
  // `bits` holds `numScans` stored rows starting at stored row `startScan`.
  int SetDIBitsToDevice(int x, int y, int width, int height, int xSrc, int ySrc, int startScan,
                        int numScans, const void* bits, const BITMAPINFO* info, unsigned usage);

  // ---- pixels
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
  // Returns the colour set, or CLR_INVALID outside the device or the clip region.
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
  bool SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }

  // ---- state: saves mapping, selected pen, brush and font, colours, modes, clip
  // region and current position (not the bitmap). RestoreDC(-1) restores the last.
  int SaveDC();
  bool RestoreDC(int savedDC);

  struct Impl;

 private:
  friend class CRgn;
  friend class CBitmap;
  std::unique_ptr<Impl> d_;
};

namespace kv::gfx {
// The on and off runs, in device pixels, of a one-pixel pen of the style (PS_DASH,
// PS_DOT, PS_DASHDOT, PS_DASHDOTDOT); null for every other style.
const std::vector<int>* CosmeticDashPattern(uint32_t style);
}  // namespace kv::gfx
