#include "extern/effects/RetouchEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/Effect.h"
#include "foundation/PictureAccess.h"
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

// A colour change of one pixel (blue, green, red in place).
using PixelFn = void (*)(uint8_t* p, int value, int extra);

void Brightness(uint8_t* p, int value, int) {
  const int delta = value * 255 / 100;
  for (int k = 0; k < 3; ++k) p[k] = Clamp(p[k] + delta);
}
void Contrast(uint8_t* p, int value, int) {
  for (int k = 0; k < 3; ++k) p[k] = Clamp(128 + (p[k] - 128) * (100 + value) / 100);
}
void Saturation(uint8_t* p, int value, int) {
  const int gray = Luma(p);
  for (int k = 0; k < 3; ++k) p[k] = Clamp(gray + (p[k] - gray) * (100 + value) / 100);
}
void Grayscale(uint8_t* p, int value, int) {
  const int gray = Luma(p);
  for (int k = 0; k < 3; ++k) p[k] = Clamp(p[k] + (gray - p[k]) * value / 100);
}
void Sepia(uint8_t* p, int value, int) {
  const int r = p[2], g = p[1], b = p[0];
  const int tone[3] = {(r * 272 + g * 534 + b * 131) / 1000, (r * 349 + g * 686 + b * 168) / 1000,
                       (r * 393 + g * 769 + b * 189) / 1000};
  for (int k = 0; k < 3; ++k) p[k] = Clamp(p[k] + (std::min(tone[k], 255) - p[k]) * value / 100);
}
// Red pixels take the eye colour, shaded by their own brightness.
void RedEye(uint8_t* p, int value, int eye) {
  const int r = p[2], g = p[1], b = p[0];
  if (r < 70 || 2 * r < 3 * g || 2 * r < 3 * b) return;
  const int light = (r + g + b) / 3;
  const int target[3] = {GetBValue(eye) * light / 128, GetGValue(eye) * light / 128, GetRValue(eye) * light / 128};
  for (int k = 0; k < 3; ++k) p[k] = Clamp(p[k] + (std::min(target[k], 255) - p[k]) * value / 100);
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

void ApplyPixels(Work& work, const Zone& zone, PixelFn fn, int value, int extra) {
  uint8_t* bits = work.result->GetBits();
  const DibLayout& l = work.layout;
  const int top = zone.Top(), bottom = zone.Bottom(), left = zone.Left(), right = zone.Right();
  if (bottom <= top || right <= left) return;
  kv::pic::ParallelRows(bottom - top, l.stride, [&](int from, int to) {
    for (int y = top + from; y < top + to; ++y) {
      uint8_t* row = kv::pic::TopRow(bits, l, y);
      for (int x = left; x < right; ++x)
        if (zone.Contains(x, y)) fn(row + x * 3, value, extra);
    }
  });
}

// Neighbourhood effects: each pixel of the zone from the box average of radius r around it
// (taken from the unchanged picture), combined by `mix`. Reports progress per band of rows.
template <typename Mix>
bool ApplyNeighbourhood(Work& work, const Zone& zone, const CEffect& effect, int radius, Mix mix) {
  const DibLayout& l = work.layout;
  const int w = l.width, h = l.height;
  const std::vector<uint8_t> original(work.result->GetBits(), work.result->GetBits() + l.imageSize);
  // Horizontal sums first, then vertical: every pixel costs the same whatever the radius.
  std::vector<int> across(size_t(w) * size_t(h) * 3);
  kv::pic::ParallelRows(h, l.stride, [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      const uint8_t* row = kv::pic::TopRow(original.data(), l, y);
      for (int x = 0; x < w; ++x) {
        int sum[3] = {0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
          const uint8_t* p = row + std::clamp(x + i, 0, w - 1) * 3;
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
        }
        for (int k = 0; k < 3; ++k) across[(size_t(y) * w + x) * 3 + k] = sum[k];
      }
    }
  });
  const int top = zone.Top(), bottom = zone.Bottom(), left = zone.Left(), right = zone.Right();
  const int count = (2 * radius + 1) * (2 * radius + 1);
  uint8_t* bits = work.result->GetBits();
  constexpr int kBands = 10;
  const int rows = std::max(0, bottom - top);
  for (int band = 0; band < kBands; ++band) {
    const int first = top + rows * band / kBands, last = top + rows * (band + 1) / kBands;
    kv::pic::ParallelRows(last - first, l.stride, [&](int from, int to) {
      for (int y = first + from; y < first + to; ++y) {
        uint8_t* row = kv::pic::TopRow(bits, l, y);
        for (int x = left; x < right; ++x) {
          if (!zone.Contains(x, y)) continue;
          int sum[3] = {0, 0, 0};
          for (int j = -radius; j <= radius; ++j) {
            const int* a = &across[(size_t(std::clamp(y + j, 0, h - 1)) * w + x) * 3];
            for (int k = 0; k < 3; ++k) sum[k] += a[k];
          }
          uint8_t* p = row + x * 3;
          for (int k = 0; k < 3; ++k) p[k] = mix(p[k], sum[k] / count);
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
  auto work = Start(source);
  if (!work) return nullptr;
  const Zone zone(effect, work->layout.width, work->layout.height);
  const int value = effect.GetParamValue(0);
  struct Simple {
    const char* name;
    PixelFn fn;
    int minimum, maximum;
  };
  static constexpr Simple kSimple[] = {{kBrightness, Brightness, -100, 100}, {kContrast, Contrast, -100, 100},
                                       {kSaturation, Saturation, -100, 100}, {kGrayscale, Grayscale, 0, 100},
                                       {kSepia, Sepia, 0, 100},               {kRedEye, RedEye, 0, 100}};
  for (const auto& simple : kSimple) {
    if (!kv::EqualsNoCase(name, simple.name)) continue;
    const int extra = kv::EqualsNoCase(name, kRedEye) ? effect.GetParamValue(1) : 0;
    ApplyPixels(*work, zone, simple.fn, std::clamp(value, simple.minimum, simple.maximum), extra);
    return std::move(work->result);
  }
  const int strength = std::clamp(value, 0, 100);
  if (kv::EqualsNoCase(name, kSharpen)) {
    // Unsharp masking: the difference to the neighbourhood, enlarged.
    const bool done = ApplyNeighbourhood(*work, zone, effect, 1, [strength](int p, int average) {
      return Clamp(p + (p - average) * strength / 25);
    });
    return done ? std::move(work->result) : nullptr;
  }
  if (kv::EqualsNoCase(name, kBlur)) {
    const int radius = 1 + strength / 20;
    const bool done = ApplyNeighbourhood(*work, zone, effect, radius, [strength](int p, int average) {
      return strength > 0 ? uint8_t(average) : uint8_t(p);
    });
    return done ? std::move(work->result) : nullptr;
  }
  return nullptr;
}

}  // namespace retouch
