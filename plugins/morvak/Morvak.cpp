/*
 * Warps a 24-bit bitmap in memory so that its corners land on given points, and returns the result
 * as a new bitmap block. CalcNewShape wraps WarpShape, which has ReadSource check the source and
 * MakeInverse solve the perspective transform before it allocates anything. It then walks the
 * result's pixels, maps each one back into the source and copies the pixel found there, or the
 * fill colour where the source has none. Coordinates count from the bottom-left corner, because
 * the rows are stored bottom-up. No state is kept between calls.
 */
#include "plugins/morvak/Morvak.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "foundation/Dib.h"
#include "plugins/PluginInterface.h"
#include "platform/LittleEndian.h"

// Fails the build when the export drifts from the published function type; a lookup by C name
// could not notice the difference.
static_assert(std::is_same_v<decltype(&CalcNewShape), kv::morvak::CalcNewShapeFn>);

namespace {

using kv::Le16;
using kv::Le32;

constexpr int kMaxWidth = 32000;
constexpr int kMaxHeight = 3200;  // the library has always stopped here, lower than the width
constexpr size_t kHeaderBytes = 40;


// Bytes of a 24-bit row, rounded up to a multiple of four: 5 pixels take 15 bytes and are stored
// in 16. The 64-bit width keeps the multiplication from overflowing.
size_t RowBytes(int64_t width) { return size_t((width * 3 + 3) / 4 * 4); }

// The source's size, once its header and its block agree: 24 bits, uncompressed, rows
// stored bottom-up, and every row present behind a 40-byte header. A 12-byte core header
// gives the size in 16-bit fields; its pixels are addressed behind 40 bytes all the same.
bool ReadSource(const kv::GlobalMemory& source, int& width, int& height) {
  const uint8_t* p = source.Data();
  const size_t size = source.Size();
  // Twelve bytes cover the fields read from a core header below; longer headers are checked by
  // CheckPackedDib.
  if (!p || size < 12) return false;
  if (Le32(p) == 12) {
    width = Le16(p + 4);
    height = Le16(p + 6);
    if (Le16(p + 8) != 1 || Le16(p + 10) != 24) return false;
  } else {
    kv::DibLayout layout;
    if (!kv::CheckPackedDib(p, size, &layout)) return false;
    // Pixels must start right behind 40 bytes, because WarpShape addresses them at that fixed
    // offset.
    if (layout.bitCount != 24 || layout.compression != BI_RGB || layout.topDown || layout.bitsOffset != kHeaderBytes)
      return false;
    width = layout.width;
    height = layout.height;
  }
  if (width <= 0 || height <= 0 || width > kMaxWidth || height > kMaxHeight) return false;
  // The last row must be present with its padding: 5 by 2 pixels need 40 + 2 * 16 = 72 bytes.
  return kHeaderBytes + RowBytes(width) * size_t(height) <= size;
}

// Determinant of a matrix given row by row, expanded along the first row.
double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The coefficients of the transform from the result back into the source.
struct Inverse {
  // k8 and k24 form the numerator of the source x, k0 and k16 that of the source y; k48, k56 and
  // k64 form the denominator both share.
  double k0, k8, k16, k24, k48, k56, k64;
};

// The source's origin stays at (0, 0), while (w, 0) goes to point 1, (0, h) to point 2 and (w, h)
// to point 3. With w = h = 100 and the points (100, 50), (0, 100) and (100, 150), the result is a
// shear in which pixel (50, 75) comes from about (50, 50).
bool MakeInverse(int w, int h, double x1, double y1, double x2, double y2, double x3, double y3, Inverse& k) {
  // The x/y ratios below divide by these.
  if (y1 == 0 || y2 == 0 || y3 == 0) return false;
  const double c1 = x1 / y1, c2 = x2 / y2, c3 = x3 / y3;
  // Equal ratios put points 1 and 3 on one line through the origin, and the next division would be
  // by zero.
  if (c3 == c1) return false;
  const double f = h * (c2 - c3) / (w * (c3 - c1));
  const double g = w * f;
  const double B = w * x1, I = -c1 * g, J = -double(h), K = w * y3, L = h * y3, M = -(h + g), T = y2 * h;
  const double N = Det3(B, 0, I, 0, T, J, K, L, M);
  // With a zero determinant the three equations have no unique solution.
  if (!(N != 0) || !std::isfinite(N)) return false;
  const double U = Det3(-x1, 0, I, -y2, T, J, -y3, L, M);
  const double V = Det3(B, -x1, I, 0, -y2, J, K, -y3, M);
  const double R = Det3(B, 0, -x1, 0, T, -y2, K, L, -y3);
  // Cramer's rule: each numerator is the same determinant with one column replaced by the
  // right-hand side.
  const double p = U / N, q = V / N, r = R / N;
  k.k24 = r;
  k.k8 = c2 * r;
  k.k16 = r * f;
  k.k0 = k.k16 * c1;
  k.k48 = p * r - k.k16 * q;
  k.k56 = k.k0 * q - p * k.k8;
  k.k64 = k.k8 * k.k16 - r * k.k0;
  for (double v : {k.k0, k.k8, k.k16, k.k24, k.k48, k.k56, k.k64})
    if (!std::isfinite(v)) return false;
  return true;
}

// Truncated toward zero; false when the quotient is no number or beyond any picture.
bool SourceCoordinate(double numerator, double denominator, int& out) {
  if (denominator == 0) return false;
  const double v = numerator / denominator;
  // The bound also keeps the conversion to int within its range.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
  out = int(v);
  return true;
}

kv::GlobalMemory* WarpShape(const kv::GlobalMemory* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t x3, int32_t y3, uint32_t fill) {
  if (!source || source->IsNull()) return nullptr;
  int w = 0, h = 0;
  if (!ReadSource(*source, w, h)) return nullptr;
  // The result reaches from the origin to the farthest point; whatever falls at negative
  // coordinates is cut off.
  const int64_t outW = std::max({x1, x2, x3}), outH = std::max({y1, y2, y3});
  if (outW <= 0 || outH <= 0) return nullptr;
  Inverse k{};
  if (!MakeInverse(w, h, x1, y1, x2, y2, x3, y3, k)) return nullptr;

  const size_t outRow = RowBytes(outW);
  const uint64_t imageSize = uint64_t(outRow) * uint64_t(outH);
  // The header is subtracted from the limit, not added to the size, so the comparison cannot
  // overflow.
  if (imageSize > kv::GlobalMemory::kMaxSize - kHeaderBytes) return nullptr;
  auto result = kv::GlobalMemory::Allocate(kHeaderBytes + size_t(imageSize), true);
  if (result.IsNull()) return nullptr;
  uint8_t* out = result.Data();
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = int32_t(outW);
  header.biHeight = int32_t(outH);
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = uint32_t(imageSize);
  header.biXPelsPerMeter = 96;
  header.biYPelsPerMeter = 96;
  std::memcpy(out, &header, sizeof header);
  uint8_t* pixels = out + kHeaderBytes;
  // The loop writes all pixels, so this value survives only in the padding at the row ends.
  std::memset(pixels, 128, size_t(imageSize));

  const uint8_t* src = source->Data() + kHeaderBytes;
  const size_t srcRow = RowBytes(w);
  // The low byte goes first, which is blue in a 24-bit bitmap, so 0xFF0000 fills with red; a
  // COLORREF has the opposite order.
  const uint8_t fillBytes[3] = {uint8_t(fill & 0xFF), uint8_t((fill >> 8) & 0xFF), uint8_t((fill >> 16) & 0xFF)};
  for (int64_t y = outH - 1; y >= 0; --y) {
    uint8_t* row = pixels + size_t(y) * outRow;
    for (int64_t x = 0; x < outW; ++x) {
      const double e = double(y) * k.k56 + double(x) * k.k48 + k.k64;
      int sx = 0, sy = 0;
      // Coordinates are truncated before the range test, so -0.4 becomes 0 and still counts as
      // inside. A zero denominator makes the pixel take the fill colour.
      const bool inside = SourceCoordinate(double(y) * k.k8 - double(x) * k.k24, e, sx) &&
                          SourceCoordinate(-(double(y) * k.k0 - double(x) * k.k16), e, sy) && sx >= 0 && sx < w &&
                          sy >= 0 && sy < h;
      // The nearest source pixel below and to the left of the exact position.
      const uint8_t* from = inside ? src + size_t(sy) * srcRow + size_t(sx) * 3 : fillBytes;
      std::memcpy(row + size_t(x) * 3, from, 3);
    }
  }
  // The caller owns the returned block; until here the local object frees the memory on an early
  // exit.
  return new kv::GlobalMemory(std::move(result));
}

}  // namespace

kv::GlobalMemory* CalcNewShape(const kv::GlobalMemory* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t x3, int32_t y3, uint32_t fill) {
  return kv::plugin::Guarded<kv::GlobalMemory*>(nullptr,
                                                [&] { return WarpShape(source, x1, y1, x2, y2, x3, y3, fill); });
}
