// Reading packed bitmaps row by row and stretching pixels for the bitmap transfers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/QtBridge.h"

namespace kv::gfx {

namespace {

// Limits far above any picture the program handles; they keep the row arithmetic
// of a damaged header inside 64 bits.
constexpr int64_t kMaxSide = 1 << 20;

void MaskShift(uint32_t mask, int& shift, uint32_t& max) {
  shift = 0;
  if (mask == 0) {
    max = 1;
    return;
  }
  while (((mask >> shift) & 1u) == 0) ++shift;
  max = mask >> shift;
}

}  // namespace

DibSource::DibSource(const BITMAPINFO* info, const void* bits, int startScan, int numScans) {
  if (!info || !bits) return;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > 1024) return;
  if (h.biPlanes != 1) return;
  const int bc = h.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxSide || h.biHeight > kMaxSide ||
      h.biHeight < -kMaxSide)
    return;
  if (h.biCompression == BI_BITFIELDS) {
    if (bc != 16 && bc != 32) return;
  } else if (h.biCompression != BI_RGB) {
    return;  // run-length coded bitmaps are not drawn
  }
  bitCount_ = bc;
  width_ = h.biWidth;
  height_ = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bottomUp_ = h.biHeight > 0;
  stride_ = ((int64_t(width_) * bc + 31) / 32) * 4;
  bits_ = static_cast<const uint8_t*>(bits);

  const uint8_t* afterHeader = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  if (bc <= 8) {
    uint32_t n = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << bc) : (1u << bc);
    const auto* quads = reinterpret_cast<const RGBQUAD*>(afterHeader);
    for (uint32_t i = 0; i < n; ++i)
      colors_[i] = 0xFF000000u | (uint32_t(quads[i].rgbRed) << 16) |
                   (uint32_t(quads[i].rgbGreen) << 8) | quads[i].rgbBlue;
    for (uint32_t i = n; i < 256; ++i) colors_[i] = 0xFF000000u;
  } else if (h.biCompression == BI_BITFIELDS) {
    // Version 2 and later headers carry the masks themselves; a plain 40-byte header
    // is followed by them.
    const uint8_t* m = h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(info) + 40 : afterHeader;
    std::memcpy(masks_, m, sizeof(masks_));
  } else if (bc == 16) {
    masks_[0] = 0x7C00;
    masks_[1] = 0x03E0;
    masks_[2] = 0x001F;
  } else if (bc == 32) {
    masks_[0] = 0x00FF0000;
    masks_[1] = 0x0000FF00;
    masks_[2] = 0x000000FF;
  }
  for (int i = 0; i < 3; ++i) MaskShift(masks_[i], shifts_[i], maxes_[i]);

  // Rows present: stored rows [startScan, startScan + numScans).
  int firstStored = 0, endStored = height_;
  if (numScans >= 0) {
    if (startScan < 0) return;
    firstStored = std::min(startScan, height_);
    endStored = int(std::min<int64_t>(int64_t(startScan) + numScans, height_));
  }
  startScan_ = numScans >= 0 ? startScan : 0;
  if (bottomUp_) {
    firstRow_ = height_ - endStored;
    endRow_ = height_ - firstStored;
  } else {
    firstRow_ = firstStored;
    endRow_ = endStored;
  }
  valid_ = true;
}

void DibSource::ReadRow(int y, int x0, int count, uint32_t* out) const {
  const int stored = bottomUp_ ? height_ - 1 - y : y;
  const uint8_t* row = bits_ + (int64_t(stored) - startScan_) * stride_;
  switch (bitCount_) {
    case 1:
      for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        out[i] = colors_[(row[x >> 3] >> (7 - (x & 7))) & 1];
      }
      break;
    case 4:
      for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        uint8_t b = row[x >> 1];
        out[i] = colors_[(x & 1) ? (b & 0x0F) : (b >> 4)];
      }
      break;
    case 8:
      for (int i = 0; i < count; ++i) out[i] = colors_[row[x0 + i]];
      break;
    case 24: {
      // Four bytes at a time, the fourth (the next pixel's) covered by the opaque alpha;
      // the last pixel byte by byte, as its fourth byte may lie past the row.
      const uint8_t* p = row + int64_t(x0) * 3;
      int i = 0;
      for (; i + 1 < count; ++i) {
        uint32_t v;
        std::memcpy(&v, p + int64_t(i) * 3, 4);
        out[i] = 0xFF000000u | v;
      }
      for (; i < count; ++i) {
        const uint8_t* q = p + int64_t(i) * 3;
        out[i] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
      }
      break;
    }
    case 16:
    case 32: {
      const bool plain32 = bitCount_ == 32 && masks_[0] == 0x00FF0000 && masks_[1] == 0x0000FF00 &&
                           masks_[2] == 0x000000FF;
      for (int i = 0; i < count; ++i) {
        uint32_t v;
        if (bitCount_ == 16) {
          uint16_t s;
          std::memcpy(&s, row + int64_t(x0 + i) * 2, 2);
          v = s;
        } else {
          std::memcpy(&v, row + int64_t(x0 + i) * 4, 4);
        }
        if (plain32) {
          out[i] = 0xFF000000u | (v & 0x00FFFFFFu);
          continue;
        }
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
          c[k] = maxes_[k] == 0 ? 0 : (((v & masks_[k]) >> shifts_[k]) * 255 + maxes_[k] / 2) / maxes_[k];
        out[i] = 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2];
      }
      break;
    }
  }
}

const uint8_t* DibSource::RawRow(int y, int x0, int count, size_t& bytes) const {
  const int64_t first = int64_t(x0) * bitCount_, length = int64_t(count) * bitCount_;
  if (first % 8 != 0 || length % 8 != 0) return nullptr;
  const int stored = bottomUp_ ? height_ - 1 - y : y;
  bytes = size_t(length / 8);
  return bits_ + (int64_t(stored) - startScan_) * stride_ + first / 8;
}

std::string DibSource::RawFormat() const {
  std::string format = "dib" + std::to_string(bitCount_);
  const auto append = [&format](const void* data, size_t size) {
    format.append(static_cast<const char*>(data), size);
  };
  if (bitCount_ <= 8)
    append(colors_, sizeof(uint32_t) << bitCount_);
  else if (bitCount_ != 24)
    append(masks_, sizeof(masks_));
  return format;
}

ImageSource::ImageSource(const QImage& image) : image_(image) {
  width_ = image.width();
  height_ = image.height();
  firstRow_ = 0;
  endRow_ = height_;
  if (height_ > 0) {
    rows32_ = image.constBits();
    stride32_ = image.bytesPerLine();
  }
}

void ImageSource::ReadRow(int y, int x0, int count, uint32_t* out) const {
  const auto* row = reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
  for (int i = 0; i < count; ++i) out[i] = 0xFF000000u | row[x0 + i];
}

const uint8_t* ImageSource::RawRow(int y, int x0, int count, size_t& bytes) const {
  bytes = size_t(count) * 4;
  return image_.constScanLine(y) + size_t(x0) * 4;
}

// The rows are read as 32-bit words whatever the image's format says of them.
std::string ImageSource::RawFormat() const { return "image32"; }

namespace {

struct Tap {
  int index;  // source index relative to the rectangle's start
  float weight;
};

// Contributions of source samples [0, srcLen) to destination sample d of dstLen.
void Contributions(int d, int srcLen, int dstLen, std::vector<Tap>& taps) {
  taps.clear();
  if (srcLen == dstLen) {
    taps.push_back({d, 1.0f});
    return;
  }
  const double scale = double(srcLen) / dstLen;
  if (scale > 1.0) {
    // Shrinking: every source sample covered by the destination sample's span counts
    // with the length it is covered.
    const double a = d * scale, b = (d + 1) * scale;
    int i0 = int(std::floor(a)), i1 = std::min(int(std::ceil(b)), srcLen);
    for (int i = i0; i < i1; ++i) {
      double w = std::min<double>(i + 1, b) - std::max<double>(i, a);
      if (w > 1e-9) taps.push_back({i, float(w / scale)});
    }
    return;
  }
  // Enlarging: linear between the two nearest source centres.
  double c = (d + 0.5) * scale - 0.5;
  if (c <= 0) {
    taps.push_back({0, 1.0f});
    return;
  }
  if (c >= srcLen - 1) {
    taps.push_back({srcLen - 1, 1.0f});
    return;
  }
  int i = int(std::floor(c));
  float f = float(c - i);
  taps.push_back({i, 1.0f - f});
  if (f > 0) taps.push_back({i + 1, f});
}

inline int NearestIndex(int d, int srcLen, int dstLen) {
  return int((int64_t(2 * d + 1) * srcLen) / (int64_t(2) * dstLen));
}

}  // namespace

void StretchPixels(const PixelSource& src, int sx, int sy, int sw, int sh, int dw, int dh,
                   bool mirrorX, bool mirrorY, int vx, int vy, bool smooth, QImage& out) {
  const int ow = out.width(), oh = out.height();
  if (ow <= 0 || oh <= 0 || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // Destination column i of `out` is column vx + i of the destination; `unmirrored`
  // is its position counted from the side where the source starts.
  auto colOf = [&](int i) { int c = vx + i; return mirrorX ? dw - 1 - c : c; };
  auto rowOf = [&](int j) { int r = vy + j; return mirrorY ? dh - 1 - r : r; };

  // The output's rows, written through one pointer: a row address taken from the image
  // for every row would check each time whether the image must be copied first.
  uint8_t* const outBits = out.bits();
  const qsizetype outStride = out.bytesPerLine();
  auto outRow = [&](int j) { return reinterpret_cast<uint32_t*>(outBits + j * outStride); };

  if (!smooth) {
    std::vector<int> srcCol(ow);
    int minX = sw, maxX = -1;
    for (int i = 0; i < ow; ++i) {
      srcCol[i] = NearestIndex(colOf(i), sw, dw);
      minX = std::min(minX, srcCol[i]);
      maxX = std::max(maxX, srcCol[i]);
    }
    // A copy at the same width, unmirrored, takes the columns as they come.
    const bool sameColumns = !mirrorX && sw == dw;
    // At the same height, unmirrored, output row j is source row vy + j.
    const bool sameRows = !mirrorY && sh == dh;
    if (sameRows && src.Row32(sy)) {
      // Output rows and source rows go down together, each a fixed step further: narrow
      // transfers (a single column, as a page's curl has them by the hundred) spend
      // nothing per row but the pixels.
      const int64_t step = src.Row32Words();
      const qsizetype outStep = outStride / qsizetype(sizeof(uint32_t));
      const uint32_t* from = src.Row32(sy + vy) + sx;
      uint32_t* o = outRow(0);
      if (ow == 1) {
        // A column crosses a page of memory with every row, where the processor does not
        // fetch ahead by itself: the rows a few further down are asked for in advance.
        from += srcCol[0];
        constexpr int kAhead = 12;
        int j = 0;
        for (; j + kAhead < oh; ++j) {
          __builtin_prefetch(from + (j + kAhead) * step);
          __builtin_prefetch(o + (j + kAhead) * outStep, 1);
          o[j * outStep] = 0xFF000000u | from[j * step];
        }
        for (; j < oh; ++j) o[j * outStep] = 0xFF000000u | from[j * step];
      } else if (sameColumns) {
        from += srcCol[0];
        for (int j = 0; j < oh; ++j, o += outStep, from += step)
          for (int i = 0; i < ow; ++i) o[i] = 0xFF000000u | from[i];
      } else {
        for (int j = 0; j < oh; ++j, o += outStep, from += step)
          for (int i = 0; i < ow; ++i) o[i] = 0xFF000000u | from[srcCol[i]];
      }
      return;
    }
    std::vector<uint32_t> rowBuf;
    int lastRow = -1;
    for (int j = 0; j < oh; ++j) {
      const int r = sameRows ? vy + j : NearestIndex(rowOf(j), sh, dh);
      uint32_t* o = outRow(j);
      if (r == lastRow) {
        std::memcpy(o, outRow(j - 1), size_t(ow) * sizeof(uint32_t));
        continue;
      }
      lastRow = r;
      if (const uint32_t* row = src.Row32(sy + r)) {
        const uint32_t* from = row + sx;
        if (sameColumns) {
          from += srcCol[0];
          for (int i = 0; i < ow; ++i) o[i] = 0xFF000000u | from[i];
        } else {
          for (int i = 0; i < ow; ++i) o[i] = 0xFF000000u | from[srcCol[i]];
        }
        continue;
      }
      rowBuf.resize(size_t(maxX - minX + 1));
      src.ReadRow(sy + r, sx + minX, maxX - minX + 1, rowBuf.data());
      for (int i = 0; i < ow; ++i) o[i] = rowBuf[srcCol[i] - minX];
    }
    return;
  }

  // Horizontal taps for every output column, in one flat list.
  std::vector<int> tapStart(ow + 1);
  std::vector<Tap> taps, tmp;
  int minX = sw, maxX = -1;
  for (int i = 0; i < ow; ++i) {
    tapStart[i] = int(taps.size());
    Contributions(colOf(i), sw, dw, tmp);
    for (const Tap& t : tmp) {
      taps.push_back(t);
      minX = std::min(minX, t.index);
      maxX = std::max(maxX, t.index);
    }
  }
  tapStart[ow] = int(taps.size());
  const int span = maxX - minX + 1;
  std::vector<uint32_t> rowBuf(span);

  // Horizontally resampled source rows, kept while later output rows still need them.
  struct Cached {
    int row = -1;
    std::vector<float> rgb;
  };
  std::vector<Cached> cache(8);
  auto resampled = [&](int r) -> const std::vector<float>& {
    for (auto& c : cache)
      if (c.row == r) return c.rgb;
    // Replace the entry farthest from r: rows are visited in a steady direction.
    auto victim = std::max_element(cache.begin(), cache.end(), [&](const Cached& a, const Cached& b) {
      auto dist = [&](const Cached& c) { return c.row < 0 ? INT32_MAX : std::abs(c.row - r); };
      return dist(a) < dist(b);
    });
    victim->row = r;
    victim->rgb.assign(size_t(ow) * 3, 0.0f);
    src.ReadRow(sy + r, sx + minX, span, rowBuf.data());
    float* o = victim->rgb.data();
    for (int i = 0; i < ow; ++i) {
      float cr = 0, cg = 0, cb = 0;
      for (int k = tapStart[i]; k < tapStart[i + 1]; ++k) {
        uint32_t p = rowBuf[taps[k].index - minX];
        float w = taps[k].weight;
        cr += w * float((p >> 16) & 0xFF);
        cg += w * float((p >> 8) & 0xFF);
        cb += w * float(p & 0xFF);
      }
      o[3 * i] = cr;
      o[3 * i + 1] = cg;
      o[3 * i + 2] = cb;
    }
    return victim->rgb;
  };

  std::vector<float> acc(size_t(ow) * 3);
  std::vector<Tap> vtaps;
  for (int j = 0; j < oh; ++j) {
    Contributions(rowOf(j), sh, dh, vtaps);
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (const Tap& t : vtaps) {
      const std::vector<float>& h = resampled(t.index);
      for (size_t k = 0; k < acc.size(); ++k) acc[k] += t.weight * h[k];
    }
    uint32_t* o = outRow(j);
    for (int i = 0; i < ow; ++i) {
      auto ch = [&](int k) { return uint32_t(std::clamp(int(acc[3 * i + k] + 0.5f), 0, 255)); };
      o[i] = 0xFF000000u | (ch(0) << 16) | (ch(1) << 8) | ch(2);
    }
  }
}

}  // namespace kv::gfx
