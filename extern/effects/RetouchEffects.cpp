#include "extern/effects/RetouchEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/Effect.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "platform/Text.h"

namespace retouch {

namespace {

using kv::DibLayout;

// The eye colours of the red-eye effect: turquoise, brown, grey, green, blue.
struct EyeColor {
  const char* name;
  COLORREF color;
};
constexpr EyeColor kEyeColors[] = {{"Türkis", RGB(67, 123, 138)},
                                   {"Braun", RGB(150, 106, 90)},
                                   {"Grau", RGB(186, 182, 154)},
                                   {"Grün", RGB(89, 148, 92)},
                                   {"Blau", RGB(92, 93, 150)}};

// Which pixels the effect may change: the zone's rectangle or the ellipse inside it, cut
// to the picture; the whole picture for shape 0 or without a rectangle.
class Zone {
 public:
  Zone(const CEffect& effect, int width, int height) : width_(width), height_(height) {
    const CRect* rect = effect.GetZoneRect();
    shape_ = rect ? effect.GetZoneShape() : CEffect::kWhole;
    if (shape_ != CEffect::kWhole && rect) {
      rect_ = *rect;
      rect_.NormalizeRect();
    } else {
      rect_ = CRect(0, 0, width, height);
    }
  }
  // The rows and columns worth visiting.
  int Top() const { return std::clamp(int(rect_.top), 0, height_); }
  int Bottom() const { return std::clamp(int(rect_.bottom), 0, height_); }
  int Left() const { return std::clamp(int(rect_.left), 0, width_); }
  int Right() const { return std::clamp(int(rect_.right), 0, width_); }
  bool IsEllipse() const { return shape_ == CEffect::kEllipse; }
  // Every pixel of a picture of that size is in the zone.
  bool IsWhole(int width, int height) const {
    return !IsEllipse() && Top() == 0 && Left() == 0 && Bottom() == height && Right() == width;
  }
  bool Contains(int x, int y) const {
    if (x < rect_.left || x >= rect_.right || y < rect_.top || y >= rect_.bottom) return false;
    if (shape_ != CEffect::kEllipse) return true;
    const double rx = rect_.Width() / 2.0, ry = rect_.Height() / 2.0;
    const double dx = (x + 0.5 - rect_.left - rx) / rx, dy = (y + 0.5 - rect_.top - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
  }

 private:
  int width_, height_;
  int shape_ = CEffect::kWhole;
  CRect rect_;
};

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }
int Luma(const uint8_t* p) { return (p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000; }

// A channel moved `value` per cent of the way to `target`.
uint8_t Toward(int channel, int target, int value) { return Clamp(channel + (target - channel) * value / 100); }

// The colour changes that make a pixel from itself alone: the new blue, green and red of
// `out` from those of `in` (which may be the same pixel). Plain integer arithmetic without
// tables, so that the compiler works on many pixels at once.
struct Brightness {
  int delta;
  explicit Brightness(int value) : delta(value * 255 / 100) {}
  void operator()(const uint8_t* in, uint8_t* out) const {
    for (int k = 0; k < 3; ++k) out[k] = Clamp(in[k] + delta);
  }
};
struct Contrast {
  int factor;  // per cent
  explicit Contrast(int value) : factor(100 + value) {}
  void operator()(const uint8_t* in, uint8_t* out) const {
    for (int k = 0; k < 3; ++k) out[k] = Clamp(128 + (in[k] - 128) * factor / 100);
  }
};
struct Saturation {
  int factor;  // per cent
  explicit Saturation(int value) : factor(100 + value) {}
  void operator()(const uint8_t* in, uint8_t* out) const {
    const int gray = Luma(in);
    for (int k = 0; k < 3; ++k) out[k] = Clamp(gray + (in[k] - gray) * factor / 100);
  }
};
struct Grayscale {
  int value;
  void operator()(const uint8_t* in, uint8_t* out) const {
    const int gray = Luma(in);
    for (int k = 0; k < 3; ++k) out[k] = Toward(in[k], gray, value);
  }
};
struct Sepia {
  int value;
  void operator()(const uint8_t* in, uint8_t* out) const {
    const int r = in[2], g = in[1], b = in[0];
    const int tone[3] = {std::min((r * 272 + g * 534 + b * 131) / 1000, 255),
                         std::min((r * 349 + g * 686 + b * 168) / 1000, 255),
                         std::min((r * 393 + g * 769 + b * 189) / 1000, 255)};
    for (int k = 0; k < 3; ++k) out[k] = Toward(in[k], tone[k], value);
  }
};

// `pixels` pixels of a row through `op` from `in` to `out` (which do not overlap), once for
// any processor of the program's baseline and once with AVX2's wider vectors, taken where
// the processor has them.
template <typename Op>
void RowThrough(const uint8_t* __restrict in, uint8_t* __restrict out, size_t pixels, const Op& op) {
  for (size_t i = 0; i < pixels; ++i) op(in + 3 * i, out + 3 * i);
}
#if defined(__x86_64__)
template <typename Op>
__attribute__((target("avx2"))) void RowThroughWide(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                    size_t pixels, const Op& op) {
  for (size_t i = 0; i < pixels; ++i) op(in + 3 * i, out + 3 * i);
}
bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Red pixels take the eye colour, shaded by their own brightness.
void RedEye(uint8_t* p, int value, int eye) {
  const int r = p[2], g = p[1], b = p[0];
  if (r < 70 || 2 * r < 3 * g || 2 * r < 3 * b) return;
  const int light = (r + g + b) / 3;
  const int target[3] = {GetBValue(eye) * light / 128, GetGValue(eye) * light / 128, GetRValue(eye) * light / 128};
  for (int k = 0; k < 3; ++k) p[k] = Toward(p[k], std::min(target[k], 255), value);
}

struct Work {
  std::unique_ptr<CPictureInfo> result;  // 24-bit, bottom-up
  DibLayout layout;
};

// The 24-bit copy that becomes the result.
std::optional<Work> Start(const CPictureInfo& source) {
  Work work;
  work.result = kv::pic::ConvertDepth(source, 24);
  if (!work.result) return std::nullopt;
  const auto layout = kv::pic::LayoutOf(*work.result);
  if (!layout || layout->bitCount != 24) return std::nullopt;
  work.layout = *layout;
  return work;
}

// The result of an effect that writes every pixel of a bottom-up 24-bit source: its
// header and the padding of its rows as a copy would have them, the pixels left to the
// effect (a copy of them would cost a pass over the picture on one core). Null for any
// other picture.
std::optional<Work> StartWithoutPixels(const CPictureInfo& source) {
  const auto l = kv::pic::LayoutOf(source);
  if (!l || l->bitCount != 24 || l->topDown || !source.GetBits()) return std::nullopt;
  const size_t size = size_t(source.GetSize());
  const size_t imageEnd = l->bitsOffset + l->imageSize;
  if (imageEnd > size || size_t(l->stride) * size_t(l->height) > l->imageSize) return std::nullopt;
  kv::PictureBlock block = kv::NewPictureBlock(size);
  if (!block) return std::nullopt;
  const auto* from = reinterpret_cast<const uint8_t*>(source.GetInfoHeader());
  std::memcpy(block.get(), from, l->bitsOffset);
  std::memcpy(block.get() + imageEnd, from + imageEnd, size - imageEnd);
  const size_t pixelBytes = size_t(l->width) * 3;
  for (size_t r = 0; r < size_t(l->height); ++r) {
    const size_t padding = l->bitsOffset + r * l->stride + pixelBytes;
    std::memcpy(block.get() + padding, from + padding, l->stride - pixelBytes);
  }
  Work work;
  work.result = std::make_unique<CPictureInfo>();
  if (!work.result->SetBlock(std::move(block), int(size))) return std::nullopt;
  work.layout = *l;
  return work;
}

// Each pixel of the zone through `fn` (blue, green, red in place), rows over the cores.
template <typename Fn>
void ApplyPixels(Work& work, const Zone& zone, Fn fn) {
  uint8_t* bits = work.result->GetBits();
  const DibLayout& l = work.layout;
  const int top = zone.Top(), bottom = zone.Bottom(), left = zone.Left(), right = zone.Right();
  if (bottom <= top || right <= left) return;
  const bool ellipse = zone.IsEllipse();
  kv::pic::ParallelRows(bottom - top, l.stride, [&](int from, int to) {
    for (int y = top + from; y < top + to; ++y) {
      uint8_t* row = kv::pic::TopRow(bits, l, y);
      for (int x = left; x < right; ++x)
        if (!ellipse || zone.Contains(x, y)) fn(row + x * 3);
    }
  });
}

// A bottom-up 24-bit picture through a point operation as a whole, as it is copied: one
// pass over its memory on the cores, where a copy and then the operation over the copy
// would cross it twice, the copy on one core. Null for any other picture.
template <typename Op>
std::unique_ptr<CPictureInfo> CopyThrough(const CPictureInfo& source, const DibLayout& l, const Op& op) {
  if (l.bitCount != 24 || l.topDown) return nullptr;
  const size_t size = size_t(source.GetSize());
  const size_t imageEnd = l.bitsOffset + l.imageSize;
  if (imageEnd > size) return nullptr;
  kv::PictureBlock block = kv::NewPictureBlock(size);
  if (!block) return nullptr;
  const auto* from = reinterpret_cast<const uint8_t*>(source.GetInfoHeader());
  std::memcpy(block.get(), from, l.bitsOffset);
  std::memcpy(block.get() + imageEnd, from + imageEnd, size - imageEnd);
  const uint8_t* in = from + l.bitsOffset;
  uint8_t* out = block.get() + l.bitsOffset;
  const size_t pixelBytes = size_t(l.width) * 3;
#if defined(__x86_64__)
  const bool wide = HasWideVectors();
#endif
  kv::pic::ParallelRows(l.height, l.stride, [&](int first, int end) {
    for (size_t r = size_t(first); r < size_t(end); ++r) {
      const uint8_t* row = in + r * l.stride;
      uint8_t* to = out + r * l.stride;
#if defined(__x86_64__)
      if (wide) RowThroughWide(row, to, size_t(l.width), op);
      else
#endif
        RowThrough(row, to, size_t(l.width), op);
      // The row's padding stays as it was, as a copy keeps it.
      std::memcpy(to + pixelBytes, row + pixelBytes, l.stride - pixelBytes);
    }
  });
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(block), int(size))) return nullptr;
  return picture;
}

// A point operation over the effect's zone: the whole picture in one pass as it is copied,
// a part of it over a copy, pixel by pixel.
template <typename Op>
std::unique_ptr<CPictureInfo> ApplyPoint(const CPictureInfo& source, const CEffect& effect, const Op& op) {
  const auto l = kv::pic::LayoutOf(source);
  if (l && Zone(effect, l->width, l->height).IsWhole(l->width, l->height))
    if (auto whole = CopyThrough(source, *l, op)) return whole;
  auto work = Start(source);
  if (!work) return nullptr;
  ApplyPixels(*work, Zone(effect, work->layout.width, work->layout.height), [&op](uint8_t* p) { op(p, p); });
  return std::move(work->result);
}

// Neighbourhood effects: each pixel of the zone from the box average of radius r around it
// (the integer mean of the (2r + 1)^2 pixels of the unchanged picture, edge pixels
// repeated outwards), combined by `mix` (own value, average). Reports progress per band
// of rows. Each thread keeps the horizontal sums of the 2r + 1 rows around its row and
// the running sums of their columns, so a pixel costs the same whatever the radius.
template <typename Mix>
bool ApplyNeighbourhood(Work& work, const CPictureInfo& source, const Zone& zone, const CEffect& effect, int radius,
                        Mix mix) {
  const DibLayout& l = work.layout;
  const int w = l.width, h = l.height;
  // The unchanged pixels: the source itself when it has the result's 24 bits.
  std::vector<uint8_t> copy;
  const uint8_t* original = nullptr;
  DibLayout from = l;
  if (const auto layout = kv::pic::LayoutOf(source); layout && layout->bitCount == 24 && layout->width == w &&
                                                     layout->height == h && source.GetBits()) {
    original = source.GetBits();
    from = *layout;
  } else {
    copy.assign(work.result->GetBits(), work.result->GetBits() + l.imageSize);
    original = copy.data();
  }
  const int top = zone.Top(), bottom = zone.Bottom(), left = zone.Left(), right = zone.Right();
  const int count = (2 * radius + 1) * (2 * radius + 1);
  // The mean of every possible sum, and what the mix makes of every value and mean.
  std::vector<uint8_t> mean(size_t(count) * 255 + 1);
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = uint8_t(sum / size_t(count));
  std::vector<uint8_t> mixed(256 * 256);
  for (int p = 0; p < 256; ++p)
    for (int a = 0; a < 256; ++a) mixed[size_t(p) * 256 + size_t(a)] = mix(p, a);
  const bool ellipse = zone.IsEllipse();
  const int span = 2 * radius + 1;
  uint8_t* bits = work.result->GetBits();
  // The horizontal sums of one row, channel by channel, for columns left to right - 1.
  auto sumRow = [&](int y, uint16_t* out) {
    const uint8_t* row = kv::pic::TopRow(original, from, std::clamp(y, 0, h - 1));
    auto at = [&](int x, int k) { return int(row[std::clamp(x, 0, w - 1) * 3 + k]); };
    for (int k = 0; k < 3; ++k) {
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(left + i, k);
      for (int x = left; x < right; ++x) {
        out[size_t(x - left) * 3 + size_t(k)] = uint16_t(sum);
        sum += at(x + radius + 1, k) - at(x - radius, k);
      }
    }
  };
  const size_t rowValues = size_t(std::max(0, right - left)) * 3;
  constexpr int kBands = 10;
  const int rows = std::max(0, bottom - top);
  for (int band = 0; band < kBands; ++band) {
    const int first = top + rows * band / kBands, last = top + rows * (band + 1) / kBands;
    kv::pic::ParallelRows(last - first, l.stride, [&](int partFrom, int partTo) {
      if (partFrom >= partTo || rowValues == 0) return;
      // ring[(y + radius) % span] holds the horizontal sums of row y (edges repeated).
      std::vector<uint16_t> ring(rowValues * size_t(span));
      std::vector<int> columns(rowValues, 0);
      auto slot = [&](int y) { return ring.data() + size_t(((y % span) + span) % span) * rowValues; };
      const int y0 = first + partFrom;
      for (int y = y0 - radius; y <= y0 + radius; ++y) {
        uint16_t* sums = slot(y);
        sumRow(y, sums);
        for (size_t i = 0; i < rowValues; ++i) columns[i] += sums[i];
      }
      for (int y = y0; y < first + partTo; ++y) {
        if (y > y0) {
          // Row y + radius comes in where row y - radius - 1 leaves.
          uint16_t* sums = slot(y + radius);
          for (size_t i = 0; i < rowValues; ++i) columns[i] -= sums[i];
          sumRow(y + radius, sums);
          for (size_t i = 0; i < rowValues; ++i) columns[i] += sums[i];
        }
        uint8_t* row = kv::pic::TopRow(bits, l, y) + left * 3;
        const uint8_t* own = kv::pic::TopRow(original, from, y) + left * 3;
        const int* c = columns.data();
        for (int x = left; x < right; ++x, row += 3, own += 3, c += 3) {
          if (ellipse && !zone.Contains(x, y)) continue;
          for (int k = 0; k < 3; ++k) row[k] = mixed[size_t(own[k]) * 256 + mean[size_t(c[k])]];
        }
      }
    });
    if (!effect.ReportProgress((band + 1) * 100 / kBands)) return false;
  }
  return true;
}

// A range parameter 0 of kind 1 with its default.
std::unique_ptr<CEffect> WithRange(const std::string& name, int minimum, int maximum, int value, int shape) {
  auto effect = std::make_unique<CEffect>(name);
  auto param = std::make_unique<EffectParam>(EffectParam::kRange, value);
  param->AddValue(minimum, "Minimum");
  param->AddValue(maximum, "Maximum");
  effect->GetParams().push_back(std::move(param));
  effect->SetZoneShape(shape);
  return effect;
}

}  // namespace

std::unique_ptr<CEffect> MakeEffect(const std::string& name) {
  std::unique_ptr<CEffect> effect;
  if (name == kBrightness || name == kContrast || name == kSaturation) {
    effect = WithRange(name, -100, 100, 20, CEffect::kRectangle);
  } else if (name == kSharpen || name == kBlur) {
    effect = WithRange(name, 0, 100, 50, CEffect::kRectangle);
    effect->SetProgress(true);
  } else if (name == kGrayscale || name == kSepia) {
    effect = WithRange(name, 0, 100, 100, CEffect::kRectangle);
  } else if (name == kRedEye) {
    effect = WithRange(name, 0, 100, 80, CEffect::kEllipse);
    auto colours = std::make_unique<EffectParam>(2, int(kEyeColors[0].color));
    for (const auto& eye : kEyeColors) colours->AddValue(int(eye.color), eye.name);
    effect->GetParams().push_back(std::move(colours));
  }
  return effect;
}

std::unique_ptr<CPictureInfo> Apply(const CPictureInfo& source, const CEffect& effect) {
  const std::string name = effect.GetName();
  const int value = effect.GetParamValue(0);
  if (kv::EqualsNoCase(name, kBrightness)) return ApplyPoint(source, effect, Brightness(std::clamp(value, -100, 100)));
  if (kv::EqualsNoCase(name, kContrast)) return ApplyPoint(source, effect, Contrast(std::clamp(value, -100, 100)));
  if (kv::EqualsNoCase(name, kSaturation)) return ApplyPoint(source, effect, Saturation(std::clamp(value, -100, 100)));
  if (kv::EqualsNoCase(name, kGrayscale)) return ApplyPoint(source, effect, Grayscale{std::clamp(value, 0, 100)});
  if (kv::EqualsNoCase(name, kSepia)) return ApplyPoint(source, effect, Sepia{std::clamp(value, 0, 100)});
  // Sharpening and blurring write every pixel of a whole picture.
  const bool everyPixel = [&] {
    if (!kv::EqualsNoCase(name, kSharpen) && !kv::EqualsNoCase(name, kBlur)) return false;
    const auto l = kv::pic::LayoutOf(source);
    return l && Zone(effect, l->width, l->height).IsWhole(l->width, l->height);
  }();
  auto work = everyPixel ? StartWithoutPixels(source) : std::nullopt;
  if (!work) work = Start(source);
  if (!work) return nullptr;
  const Zone zone(effect, work->layout.width, work->layout.height);
  if (kv::EqualsNoCase(name, kRedEye)) {
    const int v = std::clamp(value, 0, 100), eye = effect.GetParamValue(1);
    ApplyPixels(*work, zone, [v, eye](uint8_t* p) { RedEye(p, v, eye); });
    return std::move(work->result);
  }
  const int strength = std::clamp(value, 0, 100);
  if (kv::EqualsNoCase(name, kSharpen)) {
    // Unsharp masking: the difference to the neighbourhood, enlarged.
    const bool done = ApplyNeighbourhood(*work, source, zone, effect, 1, [strength](int p, int average) {
      return Clamp(p + (p - average) * strength / 25);
    });
    return done ? std::move(work->result) : nullptr;
  }
  if (kv::EqualsNoCase(name, kBlur)) {
    const int radius = 1 + strength / 20;
    const bool done = ApplyNeighbourhood(*work, source, zone, effect, radius, [strength](int p, int average) {
      return strength > 0 ? uint8_t(average) : uint8_t(p);
    });
    return done ? std::move(work->result) : nullptr;
  }
  return nullptr;
}

}  // namespace retouch
