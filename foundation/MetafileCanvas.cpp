/*
 * Replays metafile drawing on a device context while keeping the mapping, clip, colours and
 * objects of the playback in a state of its own. State setters mostly just store values; a drawing
 * call maps its logical points through the cached transform to device pixels, selects pen, brush
 * and modes from the state, and then calls the context. The context itself holds the current
 * position and any open path, so saving, restoring and path calls have to keep it in step with the
 * state. Bitmaps are first checked and rewritten into one uniform form. The constructor saves the
 * context and the destructor restores it, so a canvas must end before its context does.
 */
#include "foundation/MetafileCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/Text.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/LittleEndian.h"

namespace kv::meta {

namespace {

// Device coordinates are kept well inside what the context accepts, whatever a damaged
// file asks for.
constexpr double kMaxDevice = double(1 << 26);
// Bounds the stack in Save, so a file that saves again and again without restoring cannot use up
// memory.
constexpr size_t kMaxSavedStates = 4096;
constexpr int kMaxPenPx = 32767;
constexpr int kMaxFontPx = 16384;

// Rounds halves upwards, so 2.5 gives 3 and -2.5 gives -2. NaN and infinity become 0 and large
// values are clamped before the cast, because converting a double outside the int range is
// undefined.
int RoundToInt(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::floor(v + 0.5), -kMaxDevice, kMaxDevice));
}


// The third byte of a raster operation is a truth table over pattern, source and destination.
// Shifting by two compares the entries that differ only in the source bit; a difference means the
// source matters. SRCCOPY has 0xCC: 0x33 ^ 0xCC = 0xFF, masked to 0x33, so true. PATCOPY has 0xF0:
// 0x3C ^ 0xF0 = 0xCC, masked to 0, so false.
bool RopUsesSource(uint32_t rop) {
  const uint32_t index = (rop >> 16) & 0xFF;
  return (((index >> 2) ^ index) & 0x33) != 0;
}

CRect NormalizedRect(const POINT& a, const POINT& b) {
  return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Points of a cubic curve from p0 (excluded) to p3 (included), device space.
void FlattenBezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, std::vector<DPoint>& out) {
  // The control polygon is at least as long as the curve, so its length bounds the work: one step
  // for about three pixels. A length of 90 gives 30 steps. A length that is not finite would make
  // the cast undefined, hence the fixed 2.
  const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int steps = std::isfinite(length) ? int(std::clamp(length / 3, 2.0, 256.0)) : 2;
  for (int i = 1; i <= steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// The part of a polygon inside `area` (device pixels): regions far larger than the device
// would cost memory for nothing.
std::vector<DPoint> ClipPolygon(std::vector<DPoint> poly, const CRect& area) {
  // Cuts the polygon at one side of the area and leaves the result in poly for the next cut. A
  // corner inside is kept, and an edge that changes sides adds its crossing point. The index wraps
  // to join the last corner to the first; an emptied polygon stays empty.
  auto clipEdge = [&](auto inside, auto cross) {
    std::vector<DPoint> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const DPoint a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly.swap(out);
  };
  // Called only for an edge with one end inside and one outside, so b.x and a.x differ and the
  // division is defined. The same holds for y in atY.
  auto atX = [](DPoint a, DPoint b, double x) { return DPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  auto atY = [](DPoint a, DPoint b, double y) { return DPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  const double l = area.left, t = area.top, r = area.right, b = area.bottom;
  clipEdge([&](DPoint p) { return p.x >= l; }, [&](DPoint a, DPoint c) { return atX(a, c, l); });
  clipEdge([&](DPoint p) { return p.x <= r; }, [&](DPoint a, DPoint c) { return atX(a, c, r); });
  clipEdge([&](DPoint p) { return p.y >= t; }, [&](DPoint a, DPoint c) { return atY(a, c, t); });
  clipEdge([&](DPoint p) { return p.y <= b; }, [&](DPoint a, DPoint c) { return atY(a, c, b); });
  return poly;
}

}  // namespace

// ---- Affine

Affine Affine::Then(const Affine& n) const {
  // Points are row vectors, so the result applies this transform first and n second. Scaling by 2
  // and then moving by 5 gives 2x + 5; the other order gives 2(x + 5), that is 2x + 10.
  Affine r;
  r.m11 = m11 * n.m11 + m12 * n.m21;
  r.m12 = m11 * n.m12 + m12 * n.m22;
  r.m21 = m21 * n.m11 + m22 * n.m21;
  r.m22 = m21 * n.m12 + m22 * n.m22;
  r.dx = dx * n.m11 + dy * n.m21 + n.dx;
  r.dy = dx * n.m12 + dy * n.m22 + n.dy;
  return r;
}

// The device length of a logical step of one along x, whatever the rotation: m11 = 3 and m12 = 4
// give 5. It has no sign, so mirroring does not show here and has to be read from the determinant.
double Affine::ScaleX() const { return std::hypot(m11, m12); }
double Affine::ScaleY() const { return std::hypot(m21, m22); }

// Rejects values that are not finite or beyond 1e12, so that later products stay finite, and a
// zero determinant, which would squash the picture to a line or a point.
bool Affine::IsUsable() const {
  for (double v : {m11, m12, m21, m22, dx, dy})
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return false;
  const double det = Determinant();
  return std::isfinite(det) && det != 0;
}

// ---- CheckedDib

namespace {

// What the header of a bitmap says about its memory, once ReadLayout has checked it. Make and
// MakePacked find the table and the pixels by these sizes.
struct DibLayout {
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0;
  int bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t colors = 0;    // colour table entries
  size_t tableBytes = 0;  // bytes after the header: colour table or masks
  size_t rowBytes = 0;
  bool core = false;
};

// Checks the header before its sizes are used for reading. Success means that header and table lie
// within infoLen and that the sides are nonzero and at most 65536. It does not look at the pixels;
// Make compares their size.
std::optional<DibLayout> ReadLayout(const uint8_t* info, size_t infoLen, unsigned usage) {
  if (!info || infoLen < 12) return std::nullopt;
  DibLayout l;
  l.headerSize = Le32(info);
  // The 12-byte header has 16-bit unsigned sides and no compression or colour count. Its rows are
  // therefore plain and its colour table is full, with three bytes to an entry.
  if (l.headerSize == 12) {
    l.core = true;
    l.width = Le16(info + 4);
    l.height = Le16(info + 6);
    l.bitCount = Le16(info + 10);
  } else if (l.headerSize >= 40 && l.headerSize <= infoLen) {
    l.width = int32_t(Le32(info + 4));
    l.height = int32_t(Le32(info + 8));
    l.bitCount = Le16(info + 14);
    l.compression = Le32(info + 16);
  } else {
    return std::nullopt;
  }
  // The limit on both signs of the height also keeps std::abs in Make from overflowing on the
  // smallest int.
  constexpr int32_t kMaxSide = 1 << 16;
  if (l.width <= 0 || l.height == 0 || l.width > kMaxSide || l.height > kMaxSide || l.height < -kMaxSide)
    return std::nullopt;
  const int bc = l.bitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return std::nullopt;
  if (l.compression == BI_BITFIELDS) {
    if (bc != 16 && bc != 32) return std::nullopt;
    // A 40-byte header is followed by three 32-bit colour masks, which count as its table.
    if (l.headerSize == 40) l.tableBytes = 12;
  } else if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
    // Run-length coded rows are stored bottom-up at 8 or 4 bits only.
    if (l.height < 0 || bc != (l.compression == BI_RLE8 ? 8 : 4)) return std::nullopt;
  } else if (l.compression != BI_RGB) {
    return std::nullopt;
  }
  if (bc <= 8) {
    const uint32_t used = l.core ? 0 : Le32(info + 32);
    // A count of zero stands for the full table, 16 entries at 4 bits, and a larger count is cut
    // to that. With DIB_PAL_COLORS an entry is a 16-bit palette index instead of a colour.
    l.colors = used ? std::min<uint32_t>(used, 1u << bc) : (1u << bc);
    l.tableBytes = size_t(l.colors) * (usage == DIB_PAL_COLORS ? 2 : (l.core ? 3 : 4));
  }
  if (size_t(l.headerSize) + l.tableBytes > infoLen) return std::nullopt;
  // Rows are padded to 32 bits. Five pixels at 24 bits are 120 bits: (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  l.rowBytes = ((size_t(l.width) * size_t(bc) + 31) / 32) * 4;
  return l;
}

}  // namespace

namespace {

// Decodes run-length coded rows (8 or 4 bits per pixel) into plain rows of `rowBytes`;
// pixels the runs leave out stay 0. Runs that reach past a row or the picture are cut.
std::vector<uint8_t> DecodeRle(const uint8_t* in, size_t inLen, int width, int height, size_t rowBytes, bool four) {
  std::vector<uint8_t> out(rowBytes * size_t(height), 0);
  // Writes one pixel and drops those outside the picture, so the loops below may run past an edge.
  // At 4 bits the even pixel takes the high half of the byte and the odd one the low half, leaving
  // its neighbour as it was.
  auto put = [&](int x, int y, uint8_t index) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    uint8_t& b = out[size_t(y) * rowBytes + (four ? size_t(x) / 2 : size_t(x))];
    if (!four)
      b = index;
    else if (x % 2 == 0)
      b = uint8_t((b & 0x0F) | (index << 4));
    else
      b = uint8_t((b & 0xF0) | (index & 0x0F));
  };
  size_t pos = 0;
  int x = 0, y = 0;  // y counts stored rows, the bottom one first
  // The data is a series of byte pairs, so decoding stops when fewer than two bytes remain. Input
  // that breaks off early keeps the rows decoded so far.
  while (pos + 1 < inLen && y < height) {
    const uint8_t count = in[pos], value = in[pos + 1];
    pos += 2;
    if (count > 0) {
      // At 4 bits the two halves of the value alternate: count 5 with value 0x12 gives 1, 2, 1, 2,
      // 1.
      for (int i = 0; i < count && x < width; ++i, ++x)
        put(x, y, four ? uint8_t(i % 2 ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture
      break;
    } else if (value == 2) {  // move right and up
      if (pos + 1 >= inLen) break;
      x += in[pos];
      y += in[pos + 1];
      pos += 2;
    } else {  // a run of literal pixels, padded to 16 bits
      // Five pixels at 4 bits take 3 bytes, and the padding below then moves pos on by 4. A
      // literal run that the data cannot fill ends the decoding before a byte of it is read.
      const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (pos + bytes > inLen) break;
      for (int i = 0; i < value; ++i, ++x) {
        const uint8_t b = in[pos + (four ? size_t(i) / 2 : size_t(i))];
        put(x, y, four ? uint8_t(i % 2 ? b & 0x0F : b >> 4) : b);
      }
      pos += (bytes + 1) / 2 * 2;
    }
  }
  return out;
}

}  // namespace

// Copies a bitmap into memory of its own with a 40-byte header, plain rows and a table of real
// colours, so drawing code meets one form only. It returns nothing when the header is refused or
// the pixels are fewer than the header demands.
std::optional<CheckedDib> CheckedDib::Make(const uint8_t* info, size_t infoLen, const uint8_t* bits, size_t bitsLen,
                                           unsigned usage, const PaletteDesc* palette) {
  auto l = ReadLayout(info, infoLen, usage);
  if (!l || !bits) return std::nullopt;
  const size_t rows = size_t(std::abs(l->height));
  const size_t need = l->rowBytes * rows;
  std::vector<uint8_t> decoded;
  if (l->compression == BI_RLE8 || l->compression == BI_RLE4) {
    // A few bytes of runs can stand for a huge picture: only pictures of sane size.
    if (need == 0 || need > (size_t(1) << 26)) return std::nullopt;
    decoded = DecodeRle(bits, bitsLen, l->width, int(rows), l->rowBytes, l->compression == BI_RLE4);
    // From here bits points into decoded, which must stay alive until the copy at the end.
    bits = decoded.data();
    bitsLen = decoded.size();
    l->compression = BI_RGB;
  }
  // Compares with the decoded size for run-length pictures and with the caller's size for others.
  // Without this test the final copy could read past the pixels.
  if (need == 0 || need > bitsLen || need > (size_t(1) << 30)) return std::nullopt;

  CheckedDib dib;
  dib.m_width = l->width;
  dib.m_height = int(rows);
  const size_t tableOut = l->bitCount <= 8 ? size_t(l->colors) * 4 : (l->compression == BI_BITFIELDS ? 12 : 0);
  // Both buffers are vectors of 32-bit words, so header and rows start aligned. Adding 3 before
  // dividing rounds a byte count up to whole words.
  dib.m_info.assign((40 + tableOut + 3) / 4, 0);
  auto* out = reinterpret_cast<uint8_t*>(dib.m_info.data());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = l->width;
  // The sign is kept, as it tells whether the top or the bottom row is stored first; Height()
  // carries the absolute value. StretchDib reads the sign back from this header.
  h.biHeight = l->height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(l->bitCount);
  h.biCompression = l->compression;
  h.biClrUsed = l->bitCount <= 8 ? l->colors : 0;
  std::memcpy(out, &h, sizeof h);
  const uint8_t* table = info + l->headerSize;
  if (l->bitCount <= 8) {
    for (uint32_t i = 0; i < l->colors; ++i) {
      RGBQUAD q{};
      if (usage == DIB_PAL_COLORS) {
        const uint16_t index = Le16(table + 2 * i);
        // Palette indexes are turned into colours now, so the picture no longer depends on which
        // palette is selected when it is drawn. An index outside the palette, or no palette at
        // all, gives black.
        if (palette && index < palette->entries.size()) {
          const PALETTEENTRY& e = palette->entries[index];
          q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        }
      } else if (l->core) {
        q = RGBQUAD{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
      } else {
        q = RGBQUAD{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
      }
      std::memcpy(out + 40 + 4 * i, &q, 4);
    }
  } else if (l->compression == BI_BITFIELDS) {
    // Later headers carry the masks inside the header, a 40-byte one right behind it.
    std::memcpy(out + 40, l->headerSize >= 52 ? info + 40 : table, 12);
  }
  dib.m_bits.assign((need + 3) / 4, 0);
  std::memcpy(dib.m_bits.data(), bits, need);
  return dib;
}

std::optional<CheckedDib> CheckedDib::MakePacked(const uint8_t* dib, size_t len, unsigned usage,
                                                 const PaletteDesc* palette) {
  const auto l = ReadLayout(dib, len, usage);
  if (!l) return std::nullopt;
  // In a packed bitmap the pixels follow directly on header and table. ReadLayout has made sure
  // that this offset is at most len, so the subtraction below cannot wrap.
  const size_t offset = size_t(l->headerSize) + l->tableBytes;
  return Make(dib, offset, dib + offset, len - offset, usage, palette);
}

// ---- Canvas

Canvas::Canvas(CDC& dc, const Affine& output, bool windowsMetafile)
    : m_dc(dc), m_output(output), m_windowsMetafile(windowsMetafile) {
  // Must come before the changes below, as the destructor undoes them by restoring this saved
  // state.
  m_dc.SaveDC();
  auto clip = std::make_unique<CRgn>();
  // Kept apart from the picture's own clip, so that no clip the metafile sets can open up what the
  // caller had closed. A result other than 1 leaves it null, meaning no limit.
  if (m_dc.GetClipRgn(clip.get()) == 1) m_callerClip = std::move(clip);
  m_state.stretchMode = m_dc.GetStretchBltMode();
  // Transform already ends in device pixels through m_output, so the context must not map
  // coordinates a second time.
  m_dc.SetMapMode(MM_TEXT);
  m_dc.SetWindowOrg(0, 0);
  m_dc.SetViewportOrg(0, 0);
  m_dc.MoveTo(0, 0);
  m_state.font.lf.lfWeight = FW_NORMAL;
}

Canvas::~Canvas() {
  // A picture may end with its path still open; it is dropped before the caller's state returns.
  // The restore runs in the destructor body, hence before the member pen, brush and font that may
  // be selected are destroyed.
  if (m_inPath) m_dc.AbortPath();
  m_dc.RestoreDC(-1);
}

// Only SetMapMode reads these sizes, at the moment it computes the extents, so they have to be set
// before a metric mode is chosen.
void Canvas::SetReferenceDevice(CSize pixels, CSize millimetres) {
  m_refPx = pixels;
  m_refMm = millimetres;
}

// ---- mapping

void Canvas::SetMapMode(int mode) {
  // An unknown mode leaves the mapping as it was.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  m_state.mapMode = mode;
  m_transformDirty = true;
  if (m_windowsMetafile) return;  // the window is fitted to the target in every mode
  // Metric modes: logical units per millimetre, y upwards.
  double unitsPerMm = 0;
  switch (mode) {
    case MM_TEXT: m_state.windowExt = m_state.viewportExt = {1, 1}; return;
    case MM_LOMETRIC: unitsPerMm = 10; break;
    case MM_HIMETRIC: unitsPerMm = 100; break;
    case MM_LOENGLISH: unitsPerMm = 100 / 25.4; break;
    case MM_HIENGLISH: unitsPerMm = 1000 / 25.4; break;
    case MM_TWIPS: unitsPerMm = 1440 / 25.4; break;
    case MM_ISOTROPIC: unitsPerMm = 10; break;
    default: return;  // anisotropic keeps its extents
  }
  // With a reference device of 1920 pixels and 508 mm, MM_TWIPS gives a window of 508 / 25.4 *
  // 1440 = 28800 units, so 1440 units become 96 pixels. If a size is missing, one millimetre
  // stands for 96 / 25.4 pixels, which gives the same 96 here.
  const bool known = m_refPx.cx > 0 && m_refPx.cy > 0 && m_refMm.cx > 0 && m_refMm.cy > 0;
  const double mmX = known ? m_refMm.cx : 1, mmY = known ? m_refMm.cy : 1;
  const double pxX = known ? m_refPx.cx : 96 / 25.4, pxY = known ? m_refPx.cy : 96 / 25.4;
  m_state.windowExt = {mmX * unitsPerMm, mmY * unitsPerMm};
  // The negative height turns the y axis upwards.
  m_state.viewportExt = {pxX, -pxY};
}

void Canvas::SetWindowOrg(double x, double y) {
  m_state.windowOrg = {x, y};
  m_transformDirty = true;
}

void Canvas::SetWindowExt(double cx, double cy) {
  // Transform divides by the window extent, so a zero must not reach the state; the old extent
  // stays in force.
  if (cx == 0 || cy == 0 || !std::isfinite(cx) || !std::isfinite(cy)) return;
  // In an enhanced metafile the fixed modes own their extents, so a change has effect only in the
  // isotropic and anisotropic modes.
  if (!m_windowsMetafile && m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC) return;
  m_state.windowExt = {cx, cy};
  m_transformDirty = true;
}

void Canvas::SetViewportOrg(double x, double y) {
  m_state.viewportOrg = {x, y};
  m_transformDirty = true;
}

void Canvas::SetViewportExt(double cx, double cy) {
  if (cx == 0 || cy == 0 || !std::isfinite(cx) || !std::isfinite(cy)) return;
  if (!m_windowsMetafile && m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC) return;
  m_state.viewportExt = {cx, cy};
  m_transformDirty = true;
}

void Canvas::OffsetWindowOrg(double dx, double dy) { SetWindowOrg(m_state.windowOrg.x + dx, m_state.windowOrg.y + dy); }

void Canvas::OffsetViewportOrg(double dx, double dy) {
  SetViewportOrg(m_state.viewportOrg.x + dx, m_state.viewportOrg.y + dy);
}

// Multiplies before dividing and goes through SetWindowExt, so its rules on zero, infinity and
// mapping mode hold here too. Only the divisors need a test of their own.
void Canvas::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  SetWindowExt(m_state.windowExt.x * xNum / xDenom, m_state.windowExt.y * yNum / yDenom);
}

void Canvas::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  SetViewportExt(m_state.viewportExt.x * xNum / xDenom, m_state.viewportExt.y * yNum / yDenom);
}

// On false the world transform in force stays unchanged.
bool Canvas::SetWorldTransform(const Affine& xf) {
  if (!xf.IsUsable()) return false;
  m_state.world = xf;
  m_transformDirty = true;
  return true;
}

bool Canvas::ModifyWorldTransform(const Affine& xf, uint32_t mode) {
  switch (mode) {
    case 1: return SetWorldTransform(Affine{});                // identity
    // With mode 2 points pass through xf first and then through the old world transform; with mode
    // 3 it is the other way round. The product is tested again, since two usable transforms can
    // multiply to an unusable one.
    case 2: return SetWorldTransform(xf.Then(m_state.world));  // left multiply
    case 3: return SetWorldTransform(m_state.world.Then(xf));  // right multiply
    case 4: return SetWorldTransform(xf);
    default: return false;
  }
}

// Builds world, then page, then output, and keeps the result until a setter marks it dirty. The
// reference is to that cached member, so one held across a change of mapping shows the new values
// after the next call.
const Affine& Canvas::Transform() {
  if (!m_transformDirty) return m_transform;
  const PlaybackState& s = m_state;
  double sx = s.viewportExt.x / s.windowExt.x, sy = s.viewportExt.y / s.windowExt.y;
  if (s.mapMode == MM_ISOTROPIC) {
    // The same scale on both axes (the smaller), each axis keeping its direction.
    const double m = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(m, sx);
    sy = std::copysign(m, sy);
  }
  // This is (x - window origin) * sx + viewport origin, multiplied out. With extents 200 and 100,
  // window origin 40 and viewport origin 10, sx is 0.5 and the offset is 10 - 20 = -10, so x = 60
  // lands on 20.
  const Affine page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
  m_transform = s.world.Then(page).Then(m_output);
  m_transformDirty = false;
  return m_transform;
}

DPoint Canvas::ToDevice(DPoint logical) { return Transform().Apply(logical); }

POINT Canvas::ToDevicePoint(DPoint logical) {
  const DPoint d = ToDevice(logical);
  return POINT{RoundToInt(d.x), RoundToInt(d.y)};
}

std::vector<POINT> Canvas::ToDevicePoints(const std::vector<DPoint>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const DPoint& p : points) out.push_back(ToDevicePoint(p));
  return out;
}

// ---- state

void Canvas::Save() {
  if (m_saved.size() >= kMaxSavedStates) return;
  // Lines move the position in the context and not in the state, so it is fetched before the copy
  // is taken.
  m_state.position = m_dc.GetCurrentPosition();
  m_saved.push_back(m_state);
}

void Canvas::Restore(int which) {
  const int64_t count = int64_t(m_saved.size());
  // Negative numbers count back from the newest state and positive ones from the oldest, starting
  // at 1. With three saved, -1 gives index 2 and 1 gives index 0. Zero and numbers out of range
  // change nothing.
  const int64_t index = which < 0 ? count + which : int64_t(which) - 1;
  if (which == 0 || index < 0 || index >= count) return;
  m_state = m_saved[size_t(index)];
  // Drops the restored state together with those saved after it, so it cannot be restored twice.
  m_saved.resize(size_t(index));
  m_transformDirty = true;
  // The clip has to be set on the context at once; pen, brush and modes wait for the next drawing
  // call. Inside a path the position is left alone, because a move would break off the current
  // figure.
  ApplyClip();
  if (!m_inPath) m_dc.MoveTo(m_state.position);
}

COLORREF Canvas::ResolveColor(COLORREF color) const {
  // A high byte of 1 marks a palette index: 0x01000005 is entry 5 of the selected palette. Other
  // values lose their high byte and are taken as plain colours.
  if ((color >> 24) == 1) {  // an index into the selected palette
    const uint32_t index = color & 0xFFFF;
    if (m_state.palette && index < m_state.palette->entries.size()) {
      const PALETTEENTRY& e = m_state.palette->entries[index];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return RGB(0, 0, 0);
  }
  return color & 0x00FFFFFFu;
}

// ---- realising objects on the device

void Canvas::RealizePen() {
  uint32_t style = m_state.pen.style & PS_STYLE_MASK;
  if (style == 7) style = PS_SOLID;  // a style of the program's own dashes
  if (style == 8) style = PS_DOT;    // every other pixel
  if (style > PS_INSIDEFRAME) style = PS_SOLID;
  int width = 0;
  if (m_state.pen.width > 0) {
    const double w = m_state.pen.width * Transform().ScaleX();
    // A pen with a width stays at least one pixel wide however small the picture is drawn: 0.3
    // pixels become 1. Width 0 is passed on as 0, the thinnest line the device has.
    width = std::isfinite(w) ? int(std::clamp(std::floor(w + 0.5), 1.0, double(kMaxPenPx))) : 1;
  }
  m_pen.CreatePen(style, width, ResolveColor(m_state.pen.color));
  m_dc.SelectObject(&m_pen);
}

void Canvas::RealizeBrush(const BrushDesc& brush) {
  // A valid pattern takes precedence over the style. Without one, a style that is neither null nor
  // hatched falls back to a solid brush in its colour.
  if (brush.pattern && brush.pattern->IsValid()) {
    m_dc.SelectObject(brush.pattern.get());
    return;
  }
  switch (brush.style) {
    case BS_NULL: {
      LOGBRUSH lb{BS_NULL, 0, 0};
      m_brush.CreateBrushIndirect(&lb);
      break;
    }
    case BS_HATCHED:
      // Larger hatch numbers are brought down to the last one defined.
      m_brush.CreateHatchBrush(int(std::min<uint32_t>(brush.hatch, HS_DIAGCROSS)), ResolveColor(brush.color));
      break;
    default: m_brush.CreateSolidBrush(ResolveColor(brush.color)); break;
  }
  m_dc.SelectObject(&m_brush);
}

// Brings the context in line with the state before something is drawn. It is repeated for each
// drawing call because the pen width depends on the current transform and the colours on the
// current palette. Values outside those known for background and fill mode become OPAQUE and
// ALTERNATE.
void Canvas::RealizeAttributes() {
  RealizePen();
  RealizeBrush(m_state.brush);
  m_dc.SetTextColor(ResolveColor(m_state.textColor));
  m_dc.SetBkColor(ResolveColor(m_state.bkColor));
  m_dc.SetBkMode(m_state.bkMode == TRANSPARENT ? TRANSPARENT : OPAQUE);
  m_dc.SetROP2(m_state.rop2);
  m_dc.SetStretchBltMode(m_state.stretchMode);
  m_dc.SetPolyFillMode(m_state.polyFillMode == WINDING ? WINDING : ALTERNATE);
  // Left, right or centre; top, bottom or baseline; and the current-position flag.
  m_dc.SetTextAlign(m_state.textAlign & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
}

void Canvas::RealizeFont() {
  LOGFONT lf = m_state.font.lf;
  const Affine& t = Transform();
  // Scales a font size and keeps its sign, which in lfHeight tells cell height from character
  // height. A nonzero size does not shrink to 0, since that would ask for a default size: -12 at a
  // scale of 0.02 is -0.24 and becomes -1.
  auto scale = [](int32_t v, double s) {
    if (v == 0) return 0;
    double d = v * s;
    if (!std::isfinite(d)) return v < 0 ? -kMaxFontPx : kMaxFontPx;
    d = std::clamp(d, -double(kMaxFontPx), double(kMaxFontPx));
    int r = int(std::lround(d));
    return r == 0 ? (v < 0 ? -1 : 1) : r;
  };
  lf.lfHeight = scale(lf.lfHeight, t.ScaleY());
  lf.lfWidth = std::abs(scale(lf.lfWidth, t.ScaleX()));
  int turn = 0;
  if (!t.AxisAligned()) {
    // The direction the x axis takes on the device, counter-clockwise as seen.
    turn = int(std::lround(std::atan2(-t.m12, t.m11) * 1800 / std::numbers::pi));
  }
  // The remainder lies above -3600 and turn is at least -1800, so adding 7200 keeps the sum
  // positive before the last remainder. An angle of -100 with a turn of 900 gives 8000 % 3600 =
  // 800.
  auto angle = [turn](int32_t a) { return int32_t(((int64_t(a) % 3600) + turn + 7200) % 3600); };
  lf.lfEscapement = angle(lf.lfEscapement);
  lf.lfOrientation = angle(lf.lfOrientation);
  m_font.CreateFontIndirect(&lf);
  m_dc.SelectObject(&m_font);
}

// ---- clipping

CRect Canvas::DeviceBounds() const {
  const kv::PaintTarget* target = m_dc.GetTarget();
  const CSize size = target ? target->SizePx() : CSize(0, 0);
  return CRect(0, 0, size.cx, size.cy);
}

// Sets the intersection of the picture's clip and the caller's. Null stands for no limit, so each
// of the four cases is handled by itself. The result is not stored: m_state.clip stays the
// picture's own, and the caller's part is added anew on each call.
void Canvas::ApplyClip() {
  if (!m_state.clip && !m_callerClip) {
    m_dc.SelectClipRgn(nullptr);
    return;
  }
  if (!m_state.clip) {
    m_dc.SelectClipRgn(m_callerClip.get());
    return;
  }
  if (!m_callerClip) {
    m_dc.SelectClipRgn(m_state.clip.get());
    return;
  }
  CRgn both;
  both.CombineRgn(m_state.clip.get(), m_callerClip.get(), RGN_AND);
  m_dc.SelectClipRgn(&both);
}

void Canvas::CombineClip(const CRgn& region, int mode) {
  // A new region is made instead of changing the old one, because saved states share the old one
  // by pointer and would change with it.
  auto result = std::make_shared<CRgn>();
  const CRect bounds = DeviceBounds();
  CRgn all;
  all.CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
  // No clip means the whole surface, so combining starts from a rectangle of that size. Excluding
  // a region without a clip thus leaves the surface minus that region.
  const CRgn* current = m_state.clip ? m_state.clip.get() : &all;
  switch (mode) {
    case RGN_COPY: result->CopyRgn(&region); break;
    case RGN_AND: result->CombineRgn(current, &region, RGN_AND); break;
    case RGN_OR:
      if (!m_state.clip) return;  // the whole surface stays visible
      result->CombineRgn(current, &region, RGN_OR);
      break;
    case RGN_XOR: result->CombineRgn(current, &region, RGN_XOR); break;
    case RGN_DIFF: result->CombineRgn(current, &region, RGN_DIFF); break;
    default: return;
  }
  m_state.clip = std::move(result);
  ApplyClip();
}

// Maps the rectangles to a region in device pixels. The result is never null; a list that cannot
// be turned into a region gives an empty one.
std::unique_ptr<CRgn> Canvas::MakeRegion(const RegionDesc& region) {
  // Regions given in reference device units have passed the logical mapping already, so only the
  // output transform is left for them.
  const Affine t = region.referenceDevice ? m_output : Transform();
  CRect area = DeviceBounds();
  // The margin of two pixels puts the cut edges just outside the surface.
  area = CRect(area.left - 2, area.top - 2, area.right + 2, area.bottom + 2);
  auto out = std::make_unique<CRgn>();
  if (t.AxisAligned()) {
    // A rectangle list: header and rectangles in aligned words.
    std::vector<uint32_t> block(8 + 4 * region.rects.size(), 0);
    RGNDATAHEADER header{32, RDH_RECTANGLES, uint32_t(region.rects.size()), 0, RECT{0, 0, 0, 0}};
    std::memcpy(block.data(), &header, sizeof header);
    auto* rects = reinterpret_cast<RECT*>(block.data() + 8);
    for (size_t i = 0; i < region.rects.size(); ++i) {
      const RECT& r = region.rects[i];
      const DPoint a = t.Apply({double(r.left), double(r.top)}), b = t.Apply({double(r.right), double(r.bottom)});
      // A flipped axis swaps the corners, so they are sorted again after mapping. The cut that
      // follows can leave the right side before the left when a rectangle lies wholly outside.
      CRect d = NormalizedRect(POINT{RoundToInt(a.x), RoundToInt(a.y)}, POINT{RoundToInt(b.x), RoundToInt(b.y)});
      d = CRect(std::max(d.left, area.left), std::max(d.top, area.top), std::min(d.right, area.right),
                std::min(d.bottom, area.bottom));
      rects[i] = d;  // an empty one is left out
    }
    if (!out->CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data()), block.size() * 4))
      out->CreateRectRgn(0, 0, 0, 0);
    return out;
  }
  out->CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : region.rects) {
    std::vector<DPoint> corners{t.Apply({double(r.left), double(r.top)}), t.Apply({double(r.right), double(r.top)}),
                                t.Apply({double(r.right), double(r.bottom)}),
                                t.Apply({double(r.left), double(r.bottom)})};
    std::vector<POINT> pts;
    // A turned rectangle is cut while its corners are still unrounded. RoundToInt clamps far
    // values, and doing that first could bend the sloping sides.
    for (const DPoint& d : ClipPolygon(std::move(corners), area))
      pts.push_back(POINT{RoundToInt(d.x), RoundToInt(d.y)});
    // A rectangle wholly outside the area loses its corners in the cut and adds nothing.
    if (pts.size() < 3) continue;
    CRgn part;
    if (part.CreatePolygonRgn(pts.data(), int(pts.size()), ALTERNATE)) out->CombineRgn(out.get(), &part, RGN_OR);
  }
  return out;
}

void Canvas::FillRegion(const RegionDesc& region, const BrushDesc& brush) {
  auto rgn = MakeRegion(region);
  RealizeAttributes();
  if (brush.pattern && brush.pattern->IsValid()) {
    m_dc.FillRgn(rgn.get(), brush.pattern.get());
    return;
  }
  // The brush belongs to this call and not to the state, so it is built locally and m_brush
  // remains the one selected.
  CBrush b;
  switch (brush.style) {
    case BS_NULL: return;
    case BS_HATCHED:
      b.CreateHatchBrush(int(std::min<uint32_t>(brush.hatch, HS_DIAGCROSS)), ResolveColor(brush.color));
      break;
    default: b.CreateSolidBrush(ResolveColor(brush.color)); break;
  }
  m_dc.FillRgn(rgn.get(), &b);
}

void Canvas::FrameRegion(const RegionDesc& region, const BrushDesc& brush, double width, double height) {
  auto rgn = MakeRegion(region);
  const Affine& t = Transform();
  // A frame stays at least one pixel thick, however small the scale.
  const int w = std::clamp(RoundToInt(std::fabs(width * t.ScaleX())), 1, 4096);
  const int h = std::clamp(RoundToInt(std::fabs(height * t.ScaleY())), 1, 4096);
  // The frame is what the region loses when it shrinks by the frame's width and height.
  CRgn inner;
  inner.CopyRgn(rgn.get());
  // Pixels that survive a shift in all four directions are the inside. For a square from 0 to 100
  // with w = 3, the shifted copies cover 3 to 103 and -3 to 97, so x from 3 to 97 remains and a
  // frame 3 wide is left. The copies are taken from rgn, not from the shrinking inner region.
  for (const POINT offset : {POINT{w, 0}, POINT{-w, 0}, POINT{0, h}, POINT{0, -h}}) {
    CRgn moved;
    moved.CopyRgn(rgn.get());
    moved.OffsetRgn(offset.x, offset.y);
    inner.CombineRgn(&inner, &moved, RGN_AND);
  }
  CRgn ring;
  ring.CombineRgn(rgn.get(), &inner, RGN_DIFF);
  RealizeAttributes();
  if (brush.pattern && brush.pattern->IsValid()) {
    m_dc.FillRgn(&ring, brush.pattern.get());
    return;
  }
  if (brush.style == BS_NULL) return;
  CBrush b;
  if (brush.style == BS_HATCHED)
    b.CreateHatchBrush(int(std::min<uint32_t>(brush.hatch, HS_DIAGCROSS)), ResolveColor(brush.color));
  else
    b.CreateSolidBrush(ResolveColor(brush.color));
  m_dc.FillRgn(&ring, &b);
}

void Canvas::InvertRegion(const RegionDesc& region) {
  auto rgn = MakeRegion(region);
  // Relies on rectangles that do not overlap, as inverting a pixel twice would bring its old
  // colour back.
  for (const RECT& r : rgn->GetRects()) m_dc.InvertRect(&r);
}

void Canvas::SelectClipRegion(const RegionDesc* region, int mode) {
  if (!region) {
    // No region with RGN_COPY removes the picture's clip, and the caller's still applies. In the
    // other modes a missing region changes nothing.
    if (mode == RGN_COPY) {
      m_state.clip.reset();
      ApplyClip();
    }
    return;
  }
  auto rgn = MakeRegion(*region);
  CombineClip(*rgn, mode);
}

void Canvas::IntersectClipRect(DPoint a, DPoint b) {
  RegionDesc r;
  // A region description holds whole numbers, so the corners are sorted and rounded before the
  // mapping instead of after it.
  r.rects.push_back(RECT{RoundToInt(std::min(a.x, b.x)), RoundToInt(std::min(a.y, b.y)), RoundToInt(std::max(a.x, b.x)),
                         RoundToInt(std::max(a.y, b.y))});
  auto rgn = MakeRegion(r);
  CombineClip(*rgn, RGN_AND);
}

void Canvas::ExcludeClipRect(DPoint a, DPoint b) {
  RegionDesc r;
  r.rects.push_back(RECT{RoundToInt(std::min(a.x, b.x)), RoundToInt(std::min(a.y, b.y)), RoundToInt(std::max(a.x, b.x)),
                         RoundToInt(std::max(a.y, b.y))});
  auto rgn = MakeRegion(r);
  CombineClip(*rgn, RGN_DIFF);
}

void Canvas::OffsetClipRegion(DPoint offset) {
  // With no clip of its own the picture has nothing to move; the caller's clip stays where it is.
  if (!m_state.clip) return;
  // The offset is a distance, so the origins of the mapping must not be added to it.
  const DPoint d = Transform().ApplyLinear(offset);
  auto moved = std::make_shared<CRgn>();
  moved->CopyRgn(m_state.clip.get());
  moved->OffsetRgn(RoundToInt(d.x), RoundToInt(d.y));
  m_state.clip = std::move(moved);
  ApplyClip();
}

// ---- lines and shapes

void Canvas::MoveTo(DPoint p) { m_dc.MoveTo(ToDevicePoint(p)); }

void Canvas::LineToDevice(const POINT& p) { m_dc.LineTo(p.x, p.y); }

void Canvas::LineTo(DPoint p) {
  RealizeAttributes();
  LineToDevice(ToDevicePoint(p));
}

void Canvas::Polyline(const std::vector<DPoint>& points) {
  if (points.size() < 2) return;
  RealizeAttributes();
  const auto pts = ToDevicePoints(points);
  m_dc.Polyline(pts.data(), int(pts.size()));
}

void Canvas::PolylineTo(const std::vector<DPoint>& points) {
  RealizeAttributes();
  // Drawn line by line so that the context's position moves along and ends at the last point.
  // Inside a path this also continues the current figure.
  for (const DPoint& p : points) LineToDevice(ToDevicePoint(p));
}

void Canvas::DrawPolygonDevice(const std::vector<POINT>& points) {
  if (points.size() < 2) return;
  m_dc.Polygon(points.data(), int(points.size()));
}

void Canvas::Polygon(const std::vector<DPoint>& points) {
  RealizeAttributes();
  DrawPolygonDevice(ToDevicePoints(points));
}

void Canvas::PolyPolygon(const std::vector<std::vector<DPoint>>& polygons) {
  RealizeAttributes();
  // Inside an open path the parts are simply added to it, since a BeginPath of our own would
  // discard what the path holds so far.
  if (m_inPath) {
    for (const auto& poly : polygons) DrawPolygonDevice(ToDevicePoints(poly));
    return;
  }
  // One path, so the fill mode decides about the holes and overlaps between the parts.
  const CPoint position = m_dc.GetCurrentPosition();
  m_dc.BeginPath();
  for (const auto& poly : polygons) DrawPolygonDevice(ToDevicePoints(poly));
  m_dc.EndPath();
  m_dc.StrokeAndFillPath();
  // Building the path may have moved the position, and filled shapes should not change where the
  // next line starts.
  m_dc.MoveTo(position);
}

void Canvas::PolyBezier(const std::vector<DPoint>& points) {
  if (points.size() < 4) return;
  // One start point and then groups of three. Nine points give 1 + 8 / 3 * 3 = 7, and the last two
  // are left out.
  const size_t count = 1 + (points.size() - 1) / 3 * 3;
  RealizeAttributes();
  auto pts = ToDevicePoints(points);
  m_dc.PolyBezier(pts.data(), int(count));
}

void Canvas::PolyBezierTo(const std::vector<DPoint>& points) {
  const size_t count = points.size() / 3 * 3;
  if (count == 0) return;
  RealizeAttributes();
  const CPoint start = m_dc.GetCurrentPosition();
  if (m_inPath) {
    // Continues the figure: a curve added whole would start a figure of its own.
    std::vector<DPoint> flat;
    DPoint p0{double(start.x), double(start.y)};
    for (size_t i = 0; i < count; i += 3) {
      const DPoint p1 = ToDevice(points[i]), p2 = ToDevice(points[i + 1]), p3 = ToDevice(points[i + 2]);
      FlattenBezier(p0, p1, p2, p3, flat);
      // The next curve starts from the unrounded end point, so rounding errors do not build up
      // along the chain.
      p0 = p3;
    }
    for (const DPoint& p : flat) LineToDevice(POINT{RoundToInt(p.x), RoundToInt(p.y)});
    return;
  }
  // The current position is already in device pixels and becomes the start point without being
  // mapped. The final move leaves the position at the end of the curve, where the next drawing
  // call expects it.
  std::vector<POINT> pts{POINT{start.x, start.y}};
  for (size_t i = 0; i < count; ++i) pts.push_back(ToDevicePoint(points[i]));
  m_dc.PolyBezier(pts.data(), int(pts.size()));
  m_dc.MoveTo(pts.back());
}

// Lines, curves and moves come one type to a point, and bit 1 of a type closes the figure after
// that point. Figures drawn before a broken sequence remain on the device. Points or types without
// a partner are ignored.
void Canvas::PolyDraw(const std::vector<DPoint>& points, const std::vector<uint8_t>& types) {
  constexpr uint8_t kClose = 1, kLine = 2, kBezier = 4, kMove = 6;
  RealizeAttributes();
  // A record that starts without a move closes back to the position it began at. The value is in
  // device pixels, so it is later drawn to without mapping.
  CPoint figureStart = m_dc.GetCurrentPosition();
  const size_t n = std::min(points.size(), types.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t kind = types[i] & ~kClose;
    if (kind == kMove) {
      MoveTo(points[i]);
      figureStart = m_dc.GetCurrentPosition();
    } else if (kind == kLine) {
      LineToDevice(ToDevicePoint(points[i]));
    } else if (kind == kBezier && i + 2 < n && (types[i + 1] & ~kClose) == kBezier &&
               (types[i + 2] & ~kClose) == kBezier) {
      PolyBezierTo({points[i], points[i + 1], points[i + 2]});
      // Skips to the third point of the curve, so the test for closing below reads the flag of the
      // end point.
      i += 2;
    } else {
      return;  // a broken sequence ends the record, as it would fail as a whole
    }
    if (types[i] & kClose) {
      if (m_inPath) {
        m_dc.CloseFigure();
      } else {
        LineToDevice(POINT{figureStart.x, figureStart.y});
      }
    }
  }
}

void Canvas::Rectangle(DPoint a, DPoint b) {
  // The context can only draw upright rectangles, so under a turned transform the four corners are
  // mapped one by one as a polygon.
  if (!Transform().AxisAligned()) {
    Polygon({a, {b.x, a.y}, b, {a.x, b.y}});
    return;
  }
  RealizeAttributes();
  const CRect r = NormalizedRect(ToDevicePoint(a), ToDevicePoint(b));
  m_dc.Rectangle(r.left, r.top, r.right, r.bottom);
}

void Canvas::RoundRect(DPoint a, DPoint b, double cornerWidth, double cornerHeight) {
  const Affine& t = Transform();
  if (t.AxisAligned()) {
    RealizeAttributes();
    const CRect r = NormalizedRect(ToDevicePoint(a), ToDevicePoint(b));
    const int cw = RoundToInt(std::fabs(cornerWidth * t.ScaleX())),
              ch = RoundToInt(std::fabs(cornerHeight * t.ScaleY()));
    m_dc.RoundRect(r.left, r.top, r.right, r.bottom, cw, ch);
    return;
  }
  // Turned: four quarter ellipses joined by the straight sides.
  const double l = std::min(a.x, b.x), r = std::max(a.x, b.x), tp = std::min(a.y, b.y), bt = std::max(a.y, b.y);
  // A radius is at most half the side, so opposite corners cannot overlap: a corner width of 30 on
  // a side of 10 gives min(15, 5) = 5.
  const double rx = std::min(std::fabs(cornerWidth) / 2, (r - l) / 2),
               ry = std::min(std::fabs(cornerHeight) / 2, (bt - tp) / 2);
  std::vector<DPoint> pts;
  const double pi = std::numbers::pi;
  // Centre and start angle of the corners: top right, bottom right, bottom left, top left. With y
  // downwards -pi/2 points up, so the outline begins at the top edge, and the polygon itself adds
  // the straight sides between one quarter and the next.
  const struct {
    double cx, cy, t0;
  } corners[4] = {{r - rx, tp + ry, -pi / 2}, {r - rx, bt - ry, 0}, {l + rx, bt - ry, pi / 2}, {l + rx, tp + ry, pi}};
  const int n = SegmentsFor(rx * t.ScaleX(), ry * t.ScaleY(), pi / 2);
  for (const auto& c : corners)
    for (int i = 0; i <= n; ++i) {
      const double th = c.t0 + (pi / 2) * i / n;
      pts.push_back({c.cx + rx * std::cos(th), c.cy + ry * std::sin(th)});
    }
  Polygon(pts);
}

void Canvas::Ellipse(DPoint a, DPoint b) {
  if (!Transform().AxisAligned()) {
    Polygon(EllipsePoints(a, b, 0, 2 * std::numbers::pi, true));
    return;
  }
  RealizeAttributes();
  const CRect r = NormalizedRect(ToDevicePoint(a), ToDevicePoint(b));
  m_dc.Ellipse(r.left, r.top, r.right, r.bottom);
}

// Aims at one segment for 2.5 device pixels of arc, between 4 and 1024. A full circle of radius 50
// is about 314 pixels long, which gives 125. The radii must already be scaled to the device.
int Canvas::SegmentsFor(double radiusX, double radiusY, double sweep) {
  const double length = std::fabs(sweep) * std::max(std::fabs(radiusX), std::fabs(radiusY));
  if (!std::isfinite(length)) return 1024;
  return int(std::clamp(length / 2.5, 4.0, 1024.0));
}

// Points in logical units along the ellipse inside the box, from t0 over a signed sweep. A closed
// loop leaves out the last point, because it would equal the first and the polygon closes by
// itself.
std::vector<DPoint> Canvas::EllipsePoints(DPoint a, DPoint b, double t0, double sweep, bool closedLoop) {
  const DPoint c{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double rx = std::fabs(b.x - a.x) / 2, ry = std::fabs(b.y - a.y) / 2;
  const Affine& t = Transform();
  const int n = SegmentsFor(rx * t.ScaleX(), ry * t.ScaleY(), sweep);
  std::vector<DPoint> pts;
  pts.reserve(size_t(n) + 1);
  const int last = closedLoop ? n - 1 : n;
  for (int i = 0; i <= last; ++i) {
    const double th = t0 + sweep * i / n;
    pts.push_back({c.x + rx * std::cos(th), c.y + ry * std::sin(th)});
  }
  return pts;
}

void Canvas::ArcShape(ArcKind kind, DPoint a, DPoint b, DPoint start, DPoint end) {
  const DPoint c{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double rx = std::fabs(b.x - a.x) / 2, ry = std::fabs(b.y - a.y) / 2;
  // A box without width or height has no angles to compute, and the divisions below would fail.
  // Written this way the test also rejects NaN.
  if (!(rx > 0) || !(ry > 0)) return;
  // Dividing by the radii first gives the curve parameter and not the plain angle, so the arc
  // starts where the ray to the given point meets the ellipse. With radii 100 and 50 and an offset
  // of (100, 50) it is 45 degrees, the point (70.7, 35.4) on that ray.
  const double t0 = std::atan2((start.y - c.y) / ry, (start.x - c.x) / rx);
  const double t1 = std::atan2((end.y - c.y) / ry, (end.x - c.x) / rx);
  // Arcs run counter-clockwise as seen on the device unless the direction says otherwise;
  // on a device with y downwards and no mirroring that is towards smaller angles.
  const bool mirrored = Transform().Determinant() < 0;
  const bool increasing = mirrored ? !m_state.clockwise : m_state.clockwise;
  const double full = 2 * std::numbers::pi;
  // Brought into the range above 0 up to a full turn, then given its sign. From 0 to 90 degrees
  // towards smaller angles the difference is -90, which becomes 270 and then -270. Equal start and
  // end points give the whole ellipse.
  double sweep = increasing ? t1 - t0 : t0 - t1;
  while (sweep <= 1e-12) sweep += full;
  while (sweep > full) sweep -= full;
  if (!increasing) sweep = -sweep;
  std::vector<DPoint> pts = EllipsePoints(a, b, t0, sweep, false);
  switch (kind) {
    case ArcKind::Arc: Polyline(pts); break;
    case ArcKind::ArcTo:
      LineTo(pts.front());
      PolylineTo(pts);
      break;
    case ArcKind::Chord: Polygon(pts); break;
    case ArcKind::Pie:
      // With the centre as last corner the polygon closes along both radii.
      pts.push_back(c);
      Polygon(pts);
      break;
  }
}

void Canvas::AngleArc(DPoint centre, double radius, double startDeg, double sweepDeg) {
  if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg)) return;
  // More than a full turn would only draw over the same circle again.
  sweepDeg = std::clamp(sweepDeg, -360.0, 360.0);
  const double s = startDeg * std::numbers::pi / 180, w = sweepDeg * std::numbers::pi / 180;
  const Affine& t = Transform();
  const int n = SegmentsFor(radius * t.ScaleX(), radius * t.ScaleY(), w);
  std::vector<DPoint> pts;
  for (int i = 0; i <= n; ++i) {
    const double th = s + w * i / n;
    // The sine is subtracted, so with y downwards positive angles run counter-clockwise: 90
    // degrees is straight above the centre.
    pts.push_back({centre.x + radius * std::cos(th), centre.y - radius * std::sin(th)});
  }
  LineTo(pts.front());
  PolylineTo(pts);
}

void Canvas::SetPixel(DPoint p, COLORREF color) {
  const POINT d = ToDevicePoint(p);
  m_dc.SetPixel(d.x, d.y, ResolveColor(color));
}

// ---- text

void Canvas::Text(DPoint at, unsigned options, const std::optional<std::pair<DPoint, DPoint>>& rect,
                  const std::string& utf8, const std::vector<double>& advances) {
  RealizeAttributes();
  RealizeFont();
  const POINT p = ToDevicePoint(at);
  RECT r{0, 0, 0, 0};
  const RECT* rp = nullptr;
  if (rect) {
    r = NormalizedRect(ToDevicePoint(rect->first), ToDevicePoint(rect->second));
    rp = &r;
  }
  options &= (ETO_OPAQUE | ETO_CLIPPED);
  // Filling and clipping both need the rectangle. An empty text is still passed on when its
  // rectangle has to be filled.
  if (!rp) options = 0;
  if (utf8.empty() && !(options & ETO_OPAQUE)) return;
  // Advances summed in device units first, so rounding does not run away along a line.
  std::vector<int> dx;
  size_t chars = 0;
  for (size_t pos = 0; pos < utf8.size(); ++chars) kv::DecodeUtf8(utf8, pos);
  // Advances are used only if there is exactly one for each decoded character; otherwise they are
  // dropped and no spacing is passed on.
  if (!advances.empty() && advances.size() == chars) {
    const double s = Transform().ScaleX();
    double sum = 0;
    int placed = 0;
    for (double a : advances) {
      sum += a * s;
      const int next = RoundToInt(sum);
      // The step is the distance between two rounded positions. Three advances of 2.4 sum to 2.4,
      // 4.8 and 7.2, rounded 2, 5 and 7, so the steps are 2, 3 and 2. Rounding them singly would
      // give 6 in place of 7.
      dx.push_back(next - placed);
      placed = next;
    }
  }
  m_dc.ExtTextOut(p.x, p.y, options, rp, utf8, dx.empty() ? nullptr : dx.data());
}

// ---- bitmaps

void Canvas::StretchDib(DPoint dest, DPoint destSize, int xSrc, int ySrc, int srcWidth, int srcHeight,
                        const CheckedDib& dib, uint32_t rop, bool topDownSource) {
  // Without a part for the source the operation is a plain pattern fill, and the bitmap is not
  // touched.
  if (!RopUsesSource(rop)) {
    PatBlt(dest, destSize, rop);
    return;
  }
  const Affine& t = Transform();
  DPoint a = t.Apply(dest), b = t.Apply({dest.x + destSize.x, dest.y + destSize.y});
  if (!t.AxisAligned()) {
    // Turned bitmaps are drawn upright into the box the turned rectangle covers.
    const DPoint c2 = t.Apply({dest.x + destSize.x, dest.y}), c3 = t.Apply({dest.x, dest.y + destSize.y});
    const double l = std::min({a.x, b.x, c2.x, c3.x}), r = std::max({a.x, b.x, c2.x, c3.x});
    const double tp = std::min({a.y, b.y, c2.y, c3.y}), bt = std::max({a.y, b.y, c2.y, c3.y});
    a = {l, tp};
    b = {r, bt};
  }
  const int x = RoundToInt(a.x), y = RoundToInt(a.y);
  // The size is the difference of the rounded edges, so neighbouring bitmaps meet without a gap:
  // 10.4 to 20.6 becomes 10 to 21, a width of 11. A negative size is passed on and stands for
  // mirroring.
  const int w = RoundToInt(b.x) - x, h = RoundToInt(b.y) - y;
  if (w == 0 || h == 0 || srcWidth == 0 || srcHeight == 0) return;
  const bool bottomUp = dib.Info()->bmiHeader.biHeight > 0;
  int yStored = ySrc;
  if (topDownSource && bottomUp) {
    // Rows counted from the top are converted to a count from the bottom. With a height of 100, a
    // start of 10 and 20 rows the result is 100 - 10 - 20 = 70. The 64-bit type and the clamp keep
    // odd source values from overflowing.
    const int64_t v = int64_t(dib.Height()) - ySrc - srcHeight;
    yStored = int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  }
  RealizeAttributes();
  m_dc.StretchDIBits(x, y, w, h, xSrc, yStored, srcWidth, srcHeight, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
}

void Canvas::PatBlt(DPoint dest, DPoint destSize, uint32_t rop) {
  // Sorting the corners makes a negative size fill the same area as a positive one.
  const CRect r = NormalizedRect(ToDevicePoint(dest), ToDevicePoint({dest.x + destSize.x, dest.y + destSize.y}));
  if (r.IsRectEmpty()) return;
  RealizeAttributes();
  m_dc.PatBlt(r.left, r.top, r.Width(), r.Height(), rop);
}

// Returns null if the bitmap is larger than 1024 on a side or a step fails. A brush description
// with a null pattern is then drawn by its style and colour.
std::shared_ptr<CBrush> Canvas::MakePatternBrush(const CheckedDib& dib) {
  CBitmap bitmap;
  if (dib.Width() > 1024 || dib.Height() > 1024) return nullptr;
  if (!bitmap.CreateFromDib(dib.Info(), dib.Bits())) return nullptr;
  auto brush = std::make_shared<CBrush>();
  if (!brush->CreatePatternBrush(&bitmap)) return nullptr;
  return brush;
}

// ---- paths

void Canvas::BeginPath() {
  m_dc.BeginPath();
  // Other methods read this flag: curves are flattened, figures are closed through the context,
  // and Restore leaves the position alone.
  m_inPath = true;
}

void Canvas::EndPath() {
  // Makes a second call harmless, so the fill, stroke and clip methods can end the path whether or
  // not the file has done so.
  if (!m_inPath) return;
  m_dc.EndPath();
  m_inPath = false;
}

void Canvas::AbortPath() {
  m_dc.AbortPath();
  m_inPath = false;
}

void Canvas::CloseFigure() {
  if (m_inPath) m_dc.CloseFigure();
}

void Canvas::FillPath() {
  // The path must be ended before the context can fill it. Pen and brush are selected only
  // afterwards, so the values in force now count and not those from when the path was begun.
  EndPath();
  RealizeAttributes();
  m_dc.FillPath();
}

void Canvas::StrokePath() {
  EndPath();
  RealizeAttributes();
  m_dc.StrokePath();
}

void Canvas::StrokeAndFillPath() {
  EndPath();
  RealizeAttributes();
  m_dc.StrokeAndFillPath();
}

void Canvas::SelectClipPath(int mode) {
  EndPath();
  RealizeAttributes();  // the fill mode shapes the region
  CRgn region;
  if (!region.CreateFromPath(&m_dc)) return;
  // The path was recorded in device pixels, so its region is combined directly, without the
  // mapping of MakeRegion. If no region can be made from it, the clip stays as it was.
  CombineClip(region, mode);
}

}  // namespace kv::meta
