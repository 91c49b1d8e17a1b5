// Colour reduction for the indexed depths: a picture whose colours fit keeps them
// exactly; any other gets a palette fitted to its own colours by median cut (always
// splitting the box with the largest squared error, along its widest channel) and is
// mapped with Floyd-Steinberg error diffusion in serpentine order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

namespace {

// Colours are gathered in cells of 5 bits per channel; each cell keeps the sum of its
// exact colours, so a palette entry is the true mean of what it stands for.
struct ColorCell {
  uint64_t count = 0;
  uint64_t sum[3] = {0, 0, 0};  // red, green, blue
  double Mean(int c) const { return double(sum[c]) / double(count); }
};

struct ColorBox {
  std::vector<const ColorCell*> cells;
  double error = 0;  // squared distance of all its pixels from their mean
  int widest = 0;    // channel with the largest spread
};

void Measure(ColorBox& box) {
  uint64_t n = 0;
  double s[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
  for (const ColorCell* cell : box.cells) {
    n += cell->count;
    for (int c = 0; c < 3; ++c) {
      s[c] += double(cell->sum[c]);
      sq[c] += cell->Mean(c) * double(cell->sum[c]);
    }
  }
  double best = -1;
  box.error = 0;
  for (int c = 0; c < 3; ++c) {
    const double spread = sq[c] - s[c] * s[c] / double(n);
    box.error += spread;
    if (spread > best) best = spread, box.widest = c;
  }
  if (box.cells.size() < 2) box.error = 0;  // one cell cannot be split
}

RGBQUAD MeanOf(const ColorBox& box) {
  uint64_t n = 0, s[3] = {0, 0, 0};
  for (const ColorCell* cell : box.cells) {
    n += cell->count;
    for (int c = 0; c < 3; ++c) s[c] += cell->sum[c];
  }
  auto mean = [&](int c) { return uint8_t((s[c] + n / 2) / n); };
  return RGBQUAD{mean(2), mean(1), mean(0), 0};
}

std::vector<RGBQUAD> MedianCut(const std::vector<ColorCell>& cells, int maxColors) {
  std::vector<ColorBox> boxes(1);
  for (const ColorCell& cell : cells)
    if (cell.count) boxes[0].cells.push_back(&cell);
  Measure(boxes[0]);
  while (int(boxes.size()) < maxColors) {
    auto worst = std::max_element(boxes.begin(), boxes.end(),
                                  [](const ColorBox& a, const ColorBox& b) { return a.error < b.error; });
    if (worst->error <= 0) break;
    const int c = worst->widest;
    std::sort(worst->cells.begin(), worst->cells.end(),
              [c](const ColorCell* a, const ColorCell* b) { return a->Mean(c) < b->Mean(c); });
    uint64_t total = 0;
    for (const ColorCell* cell : worst->cells) total += cell->count;
    // The weighted median, keeping at least one cell on each side.
    size_t split = 1;
    for (uint64_t seen = 0; split < worst->cells.size(); ++split) {
      seen += worst->cells[split - 1]->count;
      if (seen * 2 >= total) break;
    }
    split = std::min(split, worst->cells.size() - 1);
    ColorBox upper;
    upper.cells.assign(worst->cells.begin() + std::ptrdiff_t(split), worst->cells.end());
    worst->cells.resize(split);
    Measure(*worst);
    Measure(upper);
    boxes.push_back(std::move(upper));
  }
  std::vector<RGBQUAD> palette;
  for (const ColorBox& box : boxes) palette.push_back(MeanOf(box));
  return palette;
}

// The nearest palette entry, looked up once per cell of 6 bits per channel.
class NearestEntry {
 public:
  explicit NearestEntry(const std::vector<RGBQUAD>& palette) : palette_(palette), memo_(size_t(1) << 18, -1) {}
  int operator()(int r, int g, int b) {
    const size_t key = (size_t(r >> 2) << 12) | (size_t(g >> 2) << 6) | size_t(b >> 2);
    int16_t& slot = memo_[key];
    if (slot < 0) {
      int best = 0, bestDistance = INT32_MAX;
      const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
      for (size_t i = 0; i < palette_.size(); ++i) {
        const int dr = palette_[i].rgbRed - cr, dg = palette_[i].rgbGreen - cg, db = palette_[i].rgbBlue - cb;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = int(i);
      }
      slot = int16_t(best);
    }
    return slot;
  }

 private:
  const std::vector<RGBQUAD>& palette_;
  std::vector<int16_t> memo_;
};

std::unique_ptr<CPictureInfo> IndexedPicture(const PictureView& view, int bits, const std::vector<RGBQUAD>& palette,
                                             const std::vector<uint8_t>& indices) {
  Raster out;
  if (!out.Allocate(view.width, view.height, bits, int(palette.size()))) return nullptr;
  std::copy(palette.begin(), palette.end(), out.Colors());
  for (int y = 0; y < view.height; ++y)
    PackIndices(indices.data() + size_t(y) * size_t(view.width), view.width, bits, out.Row(y));
  out.SetResolution(view.header->biXPelsPerMeter, view.header->biYPelsPerMeter);
  return out.ToPicture();
}

}  // namespace

std::unique_ptr<CPictureInfo> ReduceColors(const PictureView& view, int bits, bool blackAndWhite) {
  if (bits != 1 && bits != 4 && bits != 8) return nullptr;
  const size_t maxColors = size_t(1) << bits;
  const size_t w = size_t(view.width), h = size_t(view.height);
  auto color = [&](size_t x, size_t y) { return PixelAt(view, int(x), int(y)) & 0xFFFFFF; };

  // The picture's own colours when there are few enough.
  std::unordered_map<uint32_t, uint8_t> exact;
  for (size_t y = 0; y < h && exact.size() <= maxColors; ++y)
    for (size_t x = 0; x < w && exact.size() <= maxColors; ++x) exact.emplace(color(x, y), uint8_t(0));
  std::vector<RGBQUAD> palette;
  std::vector<uint8_t> indices(w * h);
  const bool ownColorsFit =
      exact.size() <= maxColors && (!blackAndWhite || std::all_of(exact.begin(), exact.end(), [](const auto& e) {
        return e.first == 0 || e.first == 0xFFFFFF;
      }));
  if (ownColorsFit) {
    std::vector<uint32_t> own;
    for (const auto& entry : exact) own.push_back(entry.first);
    std::sort(own.begin(), own.end());
    for (uint32_t c : own) {
      exact[c] = uint8_t(palette.size());
      palette.push_back(RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) indices[y * w + x] = exact[color(x, y)];
    return IndexedPicture(view, bits, palette, indices);
  }

  std::vector<ColorCell> cells(size_t(1) << 15);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const uint32_t c = color(x, y), r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      ColorCell& cell = cells[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
      ++cell.count;
      cell.sum[0] += r, cell.sum[1] += g, cell.sum[2] += b;
    }
  palette = blackAndWhite ? std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}} : MedianCut(cells, int(maxColors));

  // Floyd-Steinberg: 7/16 ahead, 3/16 behind below, 5/16 below, 1/16 ahead below; the
  // direction changes with every row. Errors are kept in sixteenths.
  NearestEntry nearest(palette);
  std::vector<std::array<int, 3>> current(w + 2), next(w + 2);
  for (size_t y = 0; y < h; ++y) {
    const bool forward = (y & 1) == 0;
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    for (size_t step = 0; step < w; ++step) {
      const size_t x = forward ? step : w - 1 - step;
      const uint32_t c = color(x, y);
      const int want[3] = {int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)};
      int v[3];
      for (int k = 0; k < 3; ++k) v[k] = std::clamp(want[k] + current[x + 1][size_t(k)] / 16, 0, 255);
      const int index = nearest(v[0], v[1], v[2]);
      indices[y * w + x] = uint8_t(index);
      const RGBQUAD& q = palette[size_t(index)];
      const int got[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
      const size_t ahead = forward ? x + 2 : x, behind = forward ? x : x + 2;
      for (int k = 0; k < 3; ++k) {
        const int e = v[k] - got[k];
        current[ahead][size_t(k)] += e * 7;
        next[behind][size_t(k)] += e * 3;
        next[x + 1][size_t(k)] += e * 5;
        next[ahead][size_t(k)] += e;
      }
    }
    std::swap(current, next);
  }
  return IndexedPicture(view, bits, palette, indices);
}

}  // namespace kv::pixlane
