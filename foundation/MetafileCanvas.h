#pragma once
// The drawing side of the metafile player, shared by the Windows and the enhanced record
// sets: the playback state (mapping, world transform, selected objects, colours, clip,
// saved states) and the drawing operations in logical units of the metafile. Every
// coordinate is carried through one affine transform to device pixels here, and the
// device context below draws in device pixels with an identity mapping; shapes the
// context cannot draw turned (arcs, ellipses under a rotation) become point lists first.
//
// Only the player uses this header.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gfx/DeviceContext.h"

namespace kv::meta {

struct DPoint {
  double x = 0, y = 0;
};

// Row-vector affine transform as the drawing interface writes it:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  DPoint Apply(DPoint p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
  // Only the linear part (for offsets and lengths).
  DPoint ApplyLinear(DPoint p) const { return {p.x * m11 + p.y * m21, p.x * m12 + p.y * m22}; }
  // This transform first, then `next`.
  Affine Then(const Affine& next) const;
  double Determinant() const { return m11 * m22 - m12 * m21; }
  bool AxisAligned() const { return m12 == 0 && m21 == 0; }
  // How long a unit along x (and along y) becomes.
  double ScaleX() const;
  double ScaleY() const;
  bool IsUsable() const;  // finite and not degenerate
};

// Logical objects as the metafile describes them; they are realised for the device at
// each use, since the size of a pen or font depends on the mapping at that moment.
struct PenDesc {
  uint32_t style = PS_SOLID;
  double width = 0;  // logical; 0 draws one device pixel
  COLORREF color = 0;
};

struct BrushDesc {
  uint32_t style = BS_SOLID;
  COLORREF color = RGB(255, 255, 255);
  uint32_t hatch = 0;
  std::shared_ptr<CBrush> pattern;  // made once when the brush is created
};

struct FontDesc {
  LOGFONT lf{};  // heights and widths logical
};

// The eight flag bytes of a stored font record (italic ... pitch and family), the same
// in both metafile formats.
inline void ReadLogFontFlags(LOGFONT& lf, const uint8_t* b) {
  lf.lfItalic = b[0];
  lf.lfUnderline = b[1];
  lf.lfStrikeOut = b[2];
  lf.lfCharSet = b[3];
  lf.lfOutPrecision = b[4];
  lf.lfClipPrecision = b[5];
  lf.lfQuality = b[6];
  lf.lfPitchAndFamily = b[7];
}

struct PaletteDesc {
  std::vector<PALETTEENTRY> entries;
};

// Rectangles of a region, in logical units (Windows metafiles) or in pixels of the
// device an enhanced metafile was made on.
struct RegionDesc {
  std::vector<RECT> rects;
  bool referenceDevice = false;
};

// A table slot taken by an object the player cannot use (it still counts as created).
struct UnusableObject {};

// std::monostate marks a free slot.
using GdiObject = std::variant<std::monostate, UnusableObject, PenDesc, BrushDesc, FontDesc,
                               std::shared_ptr<PaletteDesc>, RegionDesc>;

// A packed bitmap taken out of a record and checked: header, colour table and rows all
// lie inside the record; held in an aligned copy with an RGB colour table.
class CheckedDib {
 public:
  // `info`/`infoLen`: header and colour table; `bits`/`bitsLen`: the rows. With
  // DIB_PAL_COLORS the colour table holds indexes into `palette`.
  static std::optional<CheckedDib> Make(const uint8_t* info, size_t infoLen, const uint8_t* bits, size_t bitsLen,
                                        unsigned usage, const PaletteDesc* palette);
  // A packed bitmap whose rows follow the colour table.
  static std::optional<CheckedDib> MakePacked(const uint8_t* dib, size_t len, unsigned usage,
                                              const PaletteDesc* palette);

  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(m_info.data()); }
  const void* Bits() const { return m_bits.data(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }  // rows, always positive

 private:
  std::vector<uint32_t> m_info;  // 32-bit words keep the header aligned
  std::vector<uint32_t> m_bits;
  int m_width = 0;
  int m_height = 0;
};

struct PlaybackState {
  int mapMode = MM_TEXT;
  DPoint windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  Affine world;
  PenDesc pen;
  BrushDesc brush;
  FontDesc font;
  std::shared_ptr<PaletteDesc> palette;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = COLORONCOLOR;
  int polyFillMode = ALTERNATE;
  unsigned textAlign = 0;
  bool clockwise = false;
  // The metafile's own clip region in device pixels; null: none (the caller's alone).
  std::shared_ptr<const CRgn> clip;
  CPoint position;  // device pixels
};

enum class ArcKind { Arc, Chord, Pie, ArcTo };

class Canvas {
 public:
  // `output` carries the page space (the window's target for a Windows metafile, the
  // reference device for an enhanced one) into device pixels of `dc`.
  Canvas(CDC& dc, const Affine& output, bool windowsMetafile);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  PlaybackState& State() { return m_state; }
  const PlaybackState& State() const { return m_state; }

  // Reference device of an enhanced metafile, for the metric mapping modes.
  void SetReferenceDevice(CSize pixels, CSize millimetres);

  // ---- mapping
  void SetMapMode(int mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double cx, double cy);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double cx, double cy);
  void OffsetWindowOrg(double dx, double dy);
  void OffsetViewportOrg(double dx, double dy);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  // False (nothing changed) for a transform that is not finite or cannot be inverted.
  bool SetWorldTransform(const Affine& xf);
  bool ModifyWorldTransform(const Affine& xf, uint32_t mode);
  const Affine& Transform();  // logical -> device pixels
  DPoint ToDevice(DPoint logical);
  POINT ToDevicePoint(DPoint logical);

  // ---- state
  void Save();
  // Negative: relative to the newest saved state; positive: the n-th save.
  void Restore(int which);
  COLORREF ResolveColor(COLORREF color) const;

  // ---- lines and shapes (logical points)
  void MoveTo(DPoint p);
  void LineTo(DPoint p);
  void Polyline(const std::vector<DPoint>& points);
  void PolylineTo(const std::vector<DPoint>& points);
  void Polygon(const std::vector<DPoint>& points);
  void PolyPolygon(const std::vector<std::vector<DPoint>>& polygons);
  void PolyBezier(const std::vector<DPoint>& points);
  void PolyBezierTo(const std::vector<DPoint>& points);
  // Point types as the enhanced records give them (move, line, bézier, close flag).
  void PolyDraw(const std::vector<DPoint>& points, const std::vector<uint8_t>& types);
  void Rectangle(DPoint a, DPoint b);
  void RoundRect(DPoint a, DPoint b, double cornerWidth, double cornerHeight);
  void Ellipse(DPoint a, DPoint b);
  void ArcShape(ArcKind kind, DPoint a, DPoint b, DPoint start, DPoint end);
  void AngleArc(DPoint centre, double radius, double startDeg, double sweepDeg);
  void SetPixel(DPoint p, COLORREF color);

  // ---- text: UTF-8 with one advance per character in logical units (or none)
  void Text(DPoint at, unsigned options, const std::optional<std::pair<DPoint, DPoint>>& rect, const std::string& utf8,
            const std::vector<double>& advances);

  // ---- bitmaps. The destination is logical; the source is in bitmap pixels counted
  // from the top row (topDown) or, like the packed-bitmap transfer, from the stored
  // first row.
  void StretchDib(DPoint dest, DPoint destSize, int xSrc, int ySrc, int srcWidth, int srcHeight, const CheckedDib& dib,
                  uint32_t rop, bool topDownSource);
  void PatBlt(DPoint dest, DPoint destSize, uint32_t rop);

  // ---- regions and clipping
  std::unique_ptr<CRgn> MakeRegion(const RegionDesc& region);
  void FillRegion(const RegionDesc& region, const BrushDesc& brush);
  void FrameRegion(const RegionDesc& region, const BrushDesc& brush, double width, double height);
  void InvertRegion(const RegionDesc& region);
  void SelectClipRegion(const RegionDesc* region, int mode);
  void IntersectClipRect(DPoint a, DPoint b);
  void ExcludeClipRect(DPoint a, DPoint b);
  void OffsetClipRegion(DPoint offset);

  // ---- paths
  void BeginPath();
  void EndPath();
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void SelectClipPath(int mode);
  bool InPath() const { return m_inPath; }

  // Brushes and pens made from a pattern bitmap: the bitmap is checked and copied.
  static std::shared_ptr<CBrush> MakePatternBrush(const CheckedDib& dib);

 private:
  void RealizePen();
  void RealizeBrush(const BrushDesc& brush);
  void RealizeAttributes();
  void RealizeFont();
  void ApplyClip();
  void CombineClip(const CRgn& region, int mode);
  CRect DeviceBounds() const;
  std::vector<POINT> ToDevicePoints(const std::vector<DPoint>& points);
  // The outline of an ellipse (or its arc) as logical points.
  std::vector<DPoint> EllipsePoints(DPoint a, DPoint b, double t0, double sweep, bool closedLoop);
  int SegmentsFor(double radiusX, double radiusY, double sweep);
  void DrawPolygonDevice(const std::vector<POINT>& points);
  void LineToDevice(const POINT& p);

  CDC& m_dc;
  Affine m_output;
  bool m_windowsMetafile;
  CSize m_refPx{0, 0};
  CSize m_refMm{0, 0};
  PlaybackState m_state;
  std::vector<PlaybackState> m_saved;
  Affine m_transform;
  bool m_transformDirty = true;
  bool m_inPath = false;
  std::unique_ptr<CRgn> m_callerClip;
  CPen m_pen;
  CBrush m_brush;
  CFont m_font;
};

// ---- the record sets (WmfPlayback.cpp, EmfPlayback.cpp)

// `metafile` starts at the 18-byte header of a Windows metafile.
void PlayWmfRecords(Canvas& canvas, std::string_view metafile);
// `metafile` starts at the header record; `handles` is the size of the object table.
void PlayEmfRecords(Canvas& canvas, std::string_view metafile, int handles);

// What a Windows metafile says about its own extent, in logical units: the first window
// origin and extent it sets, and the box its drawing records reach.
struct WmfExtent {
  bool hasWindowExt = false;
  DPoint windowOrg, windowExt;
  bool hasDrawing = false;
  double left = 0, top = 0, right = 0, bottom = 0;
};
WmfExtent ScanWmf(std::string_view metafile);

}  // namespace kv::meta
