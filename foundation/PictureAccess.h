#pragma once
// Inside knowledge of the picture operations: checked access to a picture's layout and
// rows, building new packed bitmaps, and reading and writing pixels of any depth.
// Not for code outside the picture operations.
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"

namespace kv::pic {

// The checked layout of a picture; nothing for an empty or damaged one.
std::optional<DibLayout> LayoutOf(const CPictureInfo& picture);

// A rectangle (top-down) normalised and cut to the picture; nothing when it misses it.
inline std::optional<CRect> ClipToPicture(const CRect& rect, const DibLayout& l) {
  CRect r = rect;
  r.NormalizeRect();
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, l.width);
  r.bottom = std::min(r.bottom, l.height);
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return r;
}

// Start of a stored row (0 is the bottom row) of a picture with the given layout.
inline uint8_t* StoredRow(uint8_t* bits, const DibLayout& l, int storedRow) {
  const int r = l.topDown ? l.height - 1 - storedRow : storedRow;
  return bits + size_t(r) * l.stride;
}
inline const uint8_t* StoredRow(const uint8_t* bits, const DibLayout& l, int storedRow) {
  const int r = l.topDown ? l.height - 1 - storedRow : storedRow;
  return bits + size_t(r) * l.stride;
}
// Start of a row counted from the top as seen.
inline uint8_t* TopRow(uint8_t* bits, const DibLayout& l, int y) { return StoredRow(bits, l, l.height - 1 - y); }
inline const uint8_t* TopRow(const uint8_t* bits, const DibLayout& l, int y) {
  return StoredRow(bits, l, l.height - 1 - y);
}

inline size_t RowBytes(int width, int bitCount) { return size_t(DibLineBytes(width, bitCount)); }

// A new packed bitmap under construction: header, colour region, zeroed rows.
struct NewDib {
  PictureBlock block;
  size_t size = 0;
  BITMAPINFOHEADER* header = nullptr;
  uint8_t* colors = nullptr;  // colour table or masks
  uint8_t* bits = nullptr;
  size_t stride = 0;
  DibLayout layout;
};

// Allocates width x height at the bit count with `colorBytes` of colour region. The
// header is the fresh 40-byte form (resolution 0, no colours used, bottom-up) unless
// `base` is given, whose fields are copied before width, height, bit count and image size
// are set. Nothing when the picture would be too large for a block.
std::optional<NewDib> AllocateDib(int width, int height, int bitCount, size_t colorBytes,
                                  const BITMAPINFOHEADER* base = nullptr);
// A fresh 24-bit picture of that size.
std::optional<NewDib> AllocateDib24(int width, int height);
// A picture made from another keeps its resolution (pixels per metre; none stays none).
void TakeResolution(BITMAPINFOHEADER& to, const BITMAPINFOHEADER* from);
// The resolution in the picture's header as dots per inch, both ways (0 or less: none).
void SetDpi(CPictureInfo& picture, int dpi);
// Wraps a finished bitmap in a new picture (null when it fails the check).
std::unique_ptr<CPictureInfo> ToPicture(NewDib&& dib);

struct Bgra {
  uint8_t b, g, r, a;
  bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

inline Bgra FromColorRef(COLORREF c) { return Bgra{GetBValue(c), GetGValue(c), GetRValue(c), 255}; }
inline COLORREF ToColorRef(const Bgra& c) { return RGB(c.r, c.g, c.b); }

// Channel masks of 16- and 32-bit pictures (the defaults for BI_RGB).
struct Masks {
  uint32_t red = 0, green = 0, blue = 0;
};
Masks MasksOf(const BITMAPINFOHEADER* header, const DibLayout& layout);
bool Is555(const Masks& m);

// Reads pixels of any depth as colours.
class PixelReader {
 public:
  PixelReader(const CPictureInfo& picture, const DibLayout& layout);
  // Raw value: the index for up to 8 bits, the 16- or 32-bit word, or 0xRRGGBB for 24.
  uint32_t Raw(int x, int storedRow) const;
  Bgra Color(int x, int storedRow) const;
  Bgra ColorOfRaw(uint32_t raw) const;
  const DibLayout& Layout() const { return layout_; }
  const RGBQUAD* Table() const { return table_; }

 private:
  DibLayout layout_;
  const uint8_t* bits_;
  const RGBQUAD* table_;
  Masks masks_;
  int shift_[3] = {0, 0, 0};
  uint32_t max_[3] = {1, 1, 1};
};

// The cores this process may run on (a process pinned to a few cores, by taskset or a
// container, gets as many parts as it has cores, not as the machine has).
int UsableCores();

// Runs run(context, 0) ... run(context, parts - 1), each once, on this thread and on
// worker threads that stay for later calls (a thread is started only when none is free).
// Returns when every part has ended; run must not throw.
void RunParts(int parts, void (*run)(void* context, int part), void* context);

// Rows [0, rows) split over the usable cores; small jobs stay on this thread. When a part
// throws, every other part still ends before the first exception is thrown again here.
template <typename Fn>
void ParallelRows(int rows, size_t bytesPerRow, Fn fn) {
  const size_t cores = size_t(UsableCores());
  const int parts = int(std::min({cores, size_t(16), size_t(rows) * bytesPerRow / (1 << 20) + 1, size_t(rows)}));
  if (parts <= 1) {
    fn(0, rows);
    return;
  }
  struct Job {
    Fn& fn;
    int rows, parts;
    std::vector<std::exception_ptr> errors;
  } job{fn, rows, parts, std::vector<std::exception_ptr>(static_cast<size_t>(parts))};
  auto part = [](void* context, int p) {
    Job& j = *static_cast<Job*>(context);
    try {
      j.fn(int(int64_t(j.rows) * p / j.parts), int(int64_t(j.rows) * (p + 1) / j.parts));
    } catch (...) {
      j.errors[size_t(p)] = std::current_exception();
    }
  };
  RunParts(parts, part, &job);
  for (const auto& error : job.errors)
    if (error) std::rethrow_exception(error);
}

// Raw pixel values written into rows of the given depth.
void PutRaw(uint8_t* row, int x, int bitCount, uint32_t value);
uint32_t GetRaw(const uint8_t* row, int x, int bitCount);

}  // namespace kv::pic

namespace kv::pic {

// Writes colours into a picture under construction, choosing the nearest entry of its
// colour table for indexed depths.
class PixelEncoder {
 public:
  explicit PixelEncoder(const NewDib& dib) : PixelEncoder(dib.header, dib.colors, dib.layout) {}
  PixelEncoder(const BITMAPINFOHEADER* header, const uint8_t* colors, const DibLayout& layout);
  uint32_t Encode(const Bgra& c);

 private:
  int bitCount_;
  const RGBQUAD* table_ = nullptr;
  uint32_t numColors_ = 0;
  Masks masks_;
  bool bitfields_ = false;
  // Memo of colours already matched against an indexed table.
  std::vector<std::pair<uint32_t, uint8_t>> memo_;
  std::vector<int32_t> memoSlots_;
};

// A copy of the picture at another depth (0 keeps it), always bottom-up: indexed
// pictures going to an indexed depth at least as deep keep their table; grey pictures
// going to 8 or 4 bits get a grey ramp, colour pictures the fixed colour cube; 1 bit is
// black and white by brightness; 16 bits is 5-5-5.
std::unique_ptr<CPictureInfo> ConvertDepth(const CPictureInfo& picture, int bitCount);

}  // namespace kv::pic
