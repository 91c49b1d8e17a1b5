#pragma once
// Metafiles written record by record for the player's tests, and the outside renderer
// (libwmf) that draws the same bytes for comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/LittleEndian.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

using kv::PutLe16;
using kv::PutLe32;
inline void PutFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutLe32(out, bits);
}

// A packed 24-bit bitmap (header and bottom-up rows) whose pixel (x, y) from the top is
// color(x, y) (0x00BBGGRR).
template <typename Fn>
std::string PackedDib24(int width, int height, Fn color) {
  std::string out;
  PutLe32(out, 40);
  PutLe32(out, uint32_t(width));
  PutLe32(out, uint32_t(height));
  PutLe16(out, 1);
  PutLe16(out, 24);
  for (int i = 0; i < 6; ++i) PutLe32(out, 0);
  const int stride = (width * 3 + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = color(x, y);
      row += char(GetBValue(c));
      row += char(GetGValue(c));
      row += char(GetRValue(c));
    }
    row.resize(size_t(stride), '\0');
    out += row;
  }
  return out;
}

// A Windows metafile, record by record. Parameters are 16-bit words in the order the
// record stores them.
class WmfBuilder {
 public:
  WmfBuilder& Record(uint16_t function, std::initializer_list<int> words, const std::string& tail = {}) {
    std::string params;
    for (int w : words) PutLe16(params, uint16_t(w));
    params += tail;
    if (params.size() % 2) params += '\0';
    std::string rec;
    PutLe32(rec, uint32_t(3 + params.size() / 2));
    PutLe16(rec, function);
    records_ += rec + params;
    maxRecord_ = std::max<uint32_t>(maxRecord_, uint32_t(3 + params.size() / 2));
    if ((function & 0xFF) >= 0xF7 || function == 0x0142) ++objects_;
    return *this;
  }
  // Raw record bytes, size field included, for damaged records.
  WmfBuilder& RawRecord(const std::string& bytes) {
    records_ += bytes;
    return *this;
  }

  WmfBuilder& WindowOrg(int x, int y) { return Record(0x020B, {y, x}); }
  WmfBuilder& WindowExt(int cx, int cy) { return Record(0x020C, {cy, cx}); }
  WmfBuilder& MapMode(int mode) { return Record(0x0103, {mode}); }
  WmfBuilder& PolyFillMode(int mode) { return Record(0x0106, {mode}); }
  WmfBuilder& BkMode(int mode) { return Record(0x0102, {mode}); }
  WmfBuilder& TextColor(COLORREF c) { return Record(0x0209, {int(c & 0xFFFF), int(c >> 16)}); }
  WmfBuilder& SolidBrush(COLORREF c) { return Record(0x02FC, {0, int(c & 0xFFFF), int(c >> 16), 0}); }
  WmfBuilder& HollowBrush() { return Record(0x02FC, {1, 0, 0, 0}); }
  WmfBuilder& Pen(int style, int width, COLORREF c) {
    return Record(0x02FA, {style, width, 0, int(c & 0xFFFF), int(c >> 16)});
  }
  WmfBuilder& NullPen() { return Pen(5, 0, 0); }
  WmfBuilder& Select(int index) { return Record(0x012D, {index}); }
  WmfBuilder& Delete(int index) { return Record(0x01F0, {index}); }
  WmfBuilder& Save() { return Record(0x001E, {}); }
  WmfBuilder& Restore(int which) { return Record(0x0127, {which}); }
  WmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(0x041B, {b, r, t, l}); }
  WmfBuilder& Ellipse(int l, int t, int r, int b) { return Record(0x0418, {b, r, t, l}); }
  WmfBuilder& RoundRect(int l, int t, int r, int b, int w, int h) { return Record(0x061C, {h, w, b, r, t, l}); }
  // 0x0817 arc, 0x081A pie, 0x0830 chord.
  WmfBuilder& ArcLike(uint16_t function, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return Record(function, {ye, xe, ys, xs, b, r, t, l});
  }
  WmfBuilder& MoveTo(int x, int y) { return Record(0x0214, {y, x}); }
  WmfBuilder& LineTo(int x, int y) { return Record(0x0213, {y, x}); }
  WmfBuilder& Poly(uint16_t function, const std::vector<POINT>& pts) {
    std::string tail;
    for (const POINT& p : pts) PutLe16(tail, uint16_t(p.x)), PutLe16(tail, uint16_t(p.y));
    return Record(function, {int(pts.size())}, tail);
  }
  WmfBuilder& Polygon(const std::vector<POINT>& pts) { return Poly(0x0324, pts); }
  WmfBuilder& Polyline(const std::vector<POINT>& pts) { return Poly(0x0325, pts); }
  WmfBuilder& PolyPolygon(const std::vector<std::vector<POINT>>& parts) {
    std::string tail;
    for (const auto& part : parts) PutLe16(tail, uint16_t(part.size()));
    for (const auto& part : parts)
      for (const POINT& p : part) PutLe16(tail, uint16_t(p.x)), PutLe16(tail, uint16_t(p.y));
    return Record(0x0538, {int(parts.size())}, tail);
  }
  WmfBuilder& IntersectClip(int l, int t, int r, int b) { return Record(0x0416, {b, r, t, l}); }
  WmfBuilder& TextOut(int x, int y, const std::string& cp1252) {
    std::string tail = cp1252;
    if (tail.size() % 2) tail += '\0';
    PutLe16(tail, uint16_t(y));
    PutLe16(tail, uint16_t(x));
    return Record(0x0521, {int(cp1252.size())}, tail);
  }
  WmfBuilder& Font(int height, const std::string& face, int weight = 400) {
    std::string tail(8, '\0');
    tail += face;
    tail.resize(8 + 32, '\0');
    return Record(0x02FB, {height, 0, 0, 0, weight}, tail);
  }
  // StretchDIB of a packed bitmap into (x, y, w, h), the whole bitmap as source.
  WmfBuilder& StretchDib(int x, int y, int w, int h, int srcW, int srcH, const std::string& dib,
                         uint32_t rop = 0x00CC0020) {
    return Record(0x0F43, {int(rop & 0xFFFF), int(rop >> 16), 0, srcH, srcW, 0, 0, h, w, y, x}, dib);
  }

  // The whole file: placeable header (when `inch` is not 0), header, records, end record.
  std::string Bytes(int inch = 0, CRect box = CRect(), uint16_t type = 1) const {
    std::string body;
    PutLe16(body, type);
    PutLe16(body, 9);
    PutLe16(body, 0x0300);
    PutLe32(body, uint32_t((18 + records_.size() + 6) / 2));
    PutLe16(body, uint16_t(objects_));
    PutLe32(body, maxRecord_);
    PutLe16(body, 0);
    body += records_;
    PutLe32(body, 3);
    PutLe16(body, 0);
    if (inch == 0) return body;
    std::string head;
    PutLe32(head, 0x9AC6CDD7u);
    PutLe16(head, 0);
    PutLe16(head, uint16_t(box.left));
    PutLe16(head, uint16_t(box.top));
    PutLe16(head, uint16_t(box.right));
    PutLe16(head, uint16_t(box.bottom));
    PutLe16(head, uint16_t(inch));
    PutLe32(head, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(head[i]) | (uint8_t(head[i + 1]) << 8));
    PutLe16(head, sum);
    return head + body;
  }

 private:
  std::string records_;
  uint32_t maxRecord_ = 3;
  int objects_ = 0;
};

// An enhanced metafile, record by record: each record's fields after type and size.
class EmfBuilder {
 public:
  // `framePx`: the frame in pixels of a 96-pixels-per-inch reference device.
  explicit EmfBuilder(CRect framePx) : frame_(framePx) {}

  EmfBuilder& Record(uint32_t type, std::initializer_list<int32_t> fields, const std::string& tail = {}) {
    std::string body;
    for (int32_t f : fields) PutLe32(body, uint32_t(f));
    body += tail;
    while (body.size() % 4) body += '\0';
    PutLe32(records_, type);
    PutLe32(records_, uint32_t(8 + body.size()));
    records_ += body;
    ++count_;
    return *this;
  }

  EmfBuilder& SolidBrush(int slot, COLORREF c) { return Record(39, {slot, 0, int32_t(c), 0}); }
  EmfBuilder& Pen(int slot, int style, int width, COLORREF c) {
    return Record(38, {slot, style, width, 0, int32_t(c)});
  }
  EmfBuilder& Select(int slot) { return Record(37, {slot}); }
  EmfBuilder& SelectStock(int index) { return Record(37, {int32_t(0x80000000u | unsigned(index))}); }
  EmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(43, {l, t, r, b}); }
  EmfBuilder& Ellipse(int l, int t, int r, int b) { return Record(42, {l, t, r, b}); }
  EmfBuilder& MapMode(int mode) { return Record(17, {mode}); }
  EmfBuilder& WindowExt(int cx, int cy) { return Record(9, {cx, cy}); }
  EmfBuilder& WindowOrg(int x, int y) { return Record(10, {x, y}); }
  EmfBuilder& ViewportExt(int cx, int cy) { return Record(11, {cx, cy}); }
  EmfBuilder& ViewportOrg(int x, int y) { return Record(12, {x, y}); }
  EmfBuilder& WorldTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
    std::string tail;
    for (float f : {m11, m12, m21, m22, dx, dy}) PutFloat(tail, f);
    return Record(35, {}, tail);
  }
  EmfBuilder& BeginPath() { return Record(59, {}); }
  EmfBuilder& EndPath() { return Record(60, {}); }
  EmfBuilder& CloseFigure() { return Record(61, {}); }
  EmfBuilder& FillPath() { return Record(62, {0, 0, 0, 0}); }
  EmfBuilder& StrokePath() { return Record(64, {0, 0, 0, 0}); }
  EmfBuilder& StrokeAndFillPath() { return Record(63, {0, 0, 0, 0}); }
  EmfBuilder& MoveTo(int x, int y) { return Record(27, {x, y}); }
  EmfBuilder& LineTo(int x, int y) { return Record(54, {x, y}); }
  // 2 bézier, 3 polygon, 4 polyline, 5 bézier-to, 6 polyline-to.
  EmfBuilder& Poly(uint32_t type, const std::vector<POINT>& pts) {
    std::string tail;
    for (int i = 0; i < 4; ++i) PutLe32(tail, 0);  // bounds
    PutLe32(tail, uint32_t(pts.size()));
    for (const POINT& p : pts) PutLe32(tail, uint32_t(p.x)), PutLe32(tail, uint32_t(p.y));
    return Record(type, {}, tail);
  }

  std::string Bytes() const {
    std::string h;
    PutLe32(h, 1);
    PutLe32(h, 88);
    for (int v : {frame_.left, frame_.top, frame_.right - 1, frame_.bottom - 1}) PutLe32(h, uint32_t(v));
    // Frame in hundredths of a millimetre of a 96 dpi device: 2540 / 96 per pixel, rounded.
    for (int v : {frame_.left, frame_.top, frame_.right, frame_.bottom}) PutLe32(h, uint32_t((v * 2540 + 48) / 96));
    PutLe32(h, 0x464D4520u);
    PutLe32(h, 0x10000);
    PutLe32(h, uint32_t(88 + records_.size() + 20));
    PutLe32(h, uint32_t(count_ + 2));
    PutLe16(h, 16);  // handles
    PutLe16(h, 0);
    PutLe32(h, 0);
    PutLe32(h, 0);
    PutLe32(h, 0);
    // A reference device of 960 x 960 pixels over 254 x 254 millimetres: 96 dpi.
    for (int v : {960, 960, 254, 254}) PutLe32(h, uint32_t(v));
    std::string eof;
    PutLe32(eof, 14);
    PutLe32(eof, 20);
    PutLe32(eof, 0);
    PutLe32(eof, 16);
    PutLe32(eof, 20);
    return h + records_ + eof;
  }

 private:
  CRect frame_;
  std::string records_;
  int count_ = 0;
};

// Pixels of a 24-bit picture as 0x00BBGGRR, rows from the top.
inline COLORREF PixelAt(const CPictureInfo& p, int x, int y) {
  const uint8_t* px = p.GetBits() + size_t(p.GetHeight() - 1 - y) * p.GetBytesPerLine() + 3 * x;
  return RGB(px[2], px[1], px[0]);
}

// Where a picture has ink (darker than the middle grey), rows from the top.
inline std::vector<bool> InkOf(const CPictureInfo& p) {
  std::vector<bool> ink;
  for (int y = 0; y < p.GetHeight(); ++y)
    for (int x = 0; x < p.GetWidth(); ++x) {
      const COLORREF c = PixelAt(p, x, y);
      ink.push_back(GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128);
    }
  return ink;
}

// How libwmf draws a metafile: its vector output drawn by librsvg (shapes; its own raster
// output leaves out filled ellipses and rounded corners) or its raster output (bitmaps,
// which its vector output cannot show).
enum class Libwmf { Vector, Raster };

// Ink of libwmf's picture of `wmf`, scaled to exactly width x height.
inline std::vector<bool> LibwmfInk(const fs::path& wmf, int width, int height, Libwmf renderer) {
  const fs::path svg = wmf.string() + ".svg", png = wmf.string() + ".png";
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  std::vector<std::string> commands;
  if (renderer == Libwmf::Vector) {
    commands.push_back("wmf2svg -o '" + svg.string() + "' '" + wmf.string() + "'");
    commands.push_back("rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) + " -b white -o '" +
                       png.string() + "' '" + svg.string() + "'");
  } else {
    commands.push_back("wmf2gd --maxwidth=" + std::to_string(width) + " --maxheight=" + std::to_string(height) +
                       " --maxsize -o '" + png.string() + "' '" + wmf.string() + "'");
  }
  std::vector<bool> ink;
  int status = 0;
  for (const std::string& command : commands) {
    const std::string out = RunCommand(command + " 2>&1", &status);
    if (status != 0) {
      ADD_FAILURE() << command << ": " << out;
      return ink;
    }
  }
  const std::string raw = RunCommand("convert '" + png.string() + "' -depth 8 rgb:- 2>/dev/null", &status);
  if (status != 0 || raw.size() != size_t(width) * size_t(height) * 3) {
    ADD_FAILURE() << "the rendering of libwmf could not be read";
    return ink;
  }
  for (size_t i = 0; i + 2 < raw.size(); i += 3)
    ink.push_back(uint8_t(raw[i]) + uint8_t(raw[i + 1]) + uint8_t(raw[i + 2]) < 3 * 128);
  return ink;
}

}  // namespace kv::test
