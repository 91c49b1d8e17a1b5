// Converting pictures between bit depths.
#include <bit>
#include <cstring>
#include <unordered_map>

#include "foundation/PictureAccess.h"

namespace kv::pic {

namespace {

// RGBQUAD stores blue first, so {0, 0, 128, 0} is dark red.
constexpr RGBQUAD kVga16[16] = {
    {0, 0, 0, 0},     {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},   {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// The colour cube of 6 red, 8 green and 5 blue levels, red varying fastest.
constexpr int kCubeR = 6, kCubeG = 8, kCubeB = 5;

int GreyOf(const Bgra& c) { return int(0.299 * c.r + 0.587 * c.g + 0.114 * c.b); }

// Returns 2, 16, 240 or 256 entries. ConvertDepth tells the cube from the grey ramp by that size
// alone, so the cube's levels must not multiply to 256. At 1 bit the grey flag has no effect.
std::vector<RGBQUAD> PaletteFor(int bitCount, bool grey) {
  std::vector<RGBQUAD> t;
  if (bitCount == 1) {
    t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (bitCount == 4) {
    if (grey) {
      // A step of 17 spreads 16 levels over the full range, as 15 * 17 = 255.
      for (int i = 0; i < 16; ++i) t.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17), 0});
    } else {
      t.assign(kVga16, kVga16 + 16);
    }
  } else if (grey) {
    for (int i = 0; i < 256; ++i) t.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
  } else {
    // The nesting must agree with the index r + 6 * (g + 8 * b) that ConvertDepth computes.
    for (int b = 0; b < kCubeB; ++b)
      for (int g = 0; g < kCubeG; ++g)
        for (int r = 0; r < kCubeR; ++r)
          t.push_back({uint8_t(b * 255 / (kCubeB - 1)), uint8_t(g * 255 / (kCubeG - 1)),
                       uint8_t(r * 255 / (kCubeR - 1)), 0});
  }
  return t;
}

// An indexed picture is judged by its table, so one coloured entry counts even if no pixel uses
// it. A deeper picture is scanned up to its first coloured pixel.
bool IsGreyPicture(const PixelReader& reader) {
  const DibLayout& l = reader.Layout();
  if (l.bitCount <= 8) {
    for (uint32_t i = 0; i < l.numColors; ++i) {
      const RGBQUAD& q = reader.Table()[i];
      if (q.rgbRed != q.rgbGreen || q.rgbRed != q.rgbBlue) return false;
    }
    return true;
  }
  for (int r = 0; r < l.height; ++r)
    for (int x = 0; x < l.width; ++x) {
      const Bgra c = reader.Color(x, r);
      if (c.r != c.g || c.r != c.b) return false;
    }
  return true;
}

}  // namespace

PixelEncoder::PixelEncoder(const BITMAPINFOHEADER* header, const uint8_t* colors, const DibLayout& layout)
    : bitCount_(layout.bitCount) {
  if (bitCount_ <= 8) {
    // Points into the given colours without copying them, so they must outlive the encoder. They
    // must not change after the first lookup either, because Encode remembers its answers.
    table_ = reinterpret_cast<const RGBQUAD*>(colors);
    numColors_ = GetDibNumColors(header);
  } else if (bitCount_ == 16 || bitCount_ == 32) {
    bitfields_ = header->biCompression == BI_BITFIELDS;
    masks_ = MasksOf(header, layout);
  }
}

uint32_t PixelEncoder::Encode(const Bgra& c) {
  switch (bitCount_) {
    case 24:
      return uint32_t(c.b) | (uint32_t(c.g) << 8) | (uint32_t(c.r) << 16);
    case 32:
      // Without bitfields a 32-bit pixel is packed like a 24-bit one with a zero top byte;
      // otherwise its masks are applied as for 16 bits.
      if (!bitfields_) return uint32_t(c.b) | (uint32_t(c.g) << 8) | (uint32_t(c.r) << 16);
      [[fallthrough]];
    case 16: {
      const uint32_t masks[3] = {masks_.red, masks_.green, masks_.blue};
      const uint8_t v[3] = {c.r, c.g, c.b};
      uint32_t out = 0;
      for (int i = 0; i < 3; ++i) {
        if (!masks[i]) continue;
        const int shift = std::countr_zero(masks[i]);
        const uint32_t max = masks[i] >> shift;
        // The product is formed in 64 bits because a wide mask times 255 can pass 32. Red 255,
        // green 128 and blue 0 in 5-6-5 scale to 31, 32 and 0, packed as 0xFC00.
        out |= ((uint64_t(v[i]) * max + 127) / 255 << shift) & masks[i];
      }
      return out;
    }
    default: {
      if (numColors_ == 0) return 0;
      const uint32_t key = uint32_t(c.b) | (uint32_t(c.g) << 8) | (uint32_t(c.r) << 16);
      if (memoSlots_.empty()) memoSlots_.assign(4096, -1);
      // The multiplication mixes the key, and the top 12 bits pick one of 4096 slots. A slot holds
      // a position in memo_, or -1 while it is free.
      size_t slot = (key * 2654435761u) >> 20;
      for (int probe = 0; probe < 8; ++probe, slot = (slot + 1) & 4095) {
        const int32_t at = memoSlots_[slot];
        if (at < 0) break;
        if (memo_[size_t(at)].first == key) return memo_[size_t(at)].second;
      }
      uint32_t best = 0;
      int bestDistance = INT32_MAX;
      for (uint32_t i = 0; i < numColors_; ++i) {
        const int dr = int(table_[i].rgbRed) - c.r, dg = int(table_[i].rgbGreen) - c.g,
                  db = int(table_[i].rgbBlue) - c.b;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of several equally near entries.
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
          if (d == 0) break;
        }
      }
      if (memoSlots_[slot] < 0) {
        memoSlots_[slot] = int32_t(memo_.size());
        memo_.emplace_back(key, uint8_t(best));
      }
      return best;
    }
  }
}

// A bitCount of 0 keeps the depth. The result is null for a picture without a usable layout, an
// unsupported depth or a failed allocation.
std::unique_ptr<CPictureInfo> ConvertDepth(const CPictureInfo& picture, int bitCount) {
  const kv::PictureBudgetScope charge(picture);
  const auto l = LayoutOf(picture);
  if (!l) return nullptr;
  const int target = bitCount == 0 ? l->bitCount : bitCount;
  switch (target) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return nullptr;
  }
  const BITMAPINFOHEADER* sh = picture.GetInfoHeader();
  const uint8_t* srcBits = picture.GetBits();

  if (target == l->bitCount) {
    if (!l->topDown) return picture.Clone();
    // Everything between header and pixels is taken over, so colour masks travel along as well as
    // a table.
    const size_t colorBytes = l->bitsOffset - sizeof(BITMAPINFOHEADER);
    auto dib = AllocateDib(l->width, l->height, target, colorBytes, sh);
    if (!dib) return nullptr;
    std::memcpy(dib->colors, reinterpret_cast<const uint8_t*>(sh) + sizeof(BITMAPINFOHEADER), colorBytes);
    for (int r = 0; r < l->height; ++r)
      std::memcpy(StoredRow(dib->bits, dib->layout, r), StoredRow(srcBits, *l, r), l->stride);
    return ToPicture(std::move(*dib));
  }

  const PixelReader reader(picture, *l);
  if (l->bitCount <= 8 && target <= 8 && target > l->bitCount) {
    // An indexed picture going deeper keeps its own colours and indices.
    auto dib = AllocateDib(l->width, l->height, target, l->numColors * sizeof(RGBQUAD));
    if (!dib) return nullptr;
    TakeResolution(*dib->header, sh);
    // The short table needs its true count, as 0 would claim a full one. A 1-bit picture with two
    // colours becomes an 8-bit picture with two entries.
    dib->header->biClrUsed = l->numColors;
    std::memcpy(dib->colors, reader.Table(), l->numColors * sizeof(RGBQUAD));
    for (int r = 0; r < l->height; ++r) {
      uint8_t* row = StoredRow(dib->bits, dib->layout, r);
      for (int x = 0; x < l->width; ++x) PutRaw(row, x, target, reader.Raw(x, r));
    }
    return ToPicture(std::move(*dib));
  }

  std::vector<RGBQUAD> palette;
  if (target <= 8) palette = PaletteFor(target, target != 1 && IsGreyPicture(reader));
  auto dib = AllocateDib(l->width, l->height, target, palette.size() * sizeof(RGBQUAD));
  if (!dib) return nullptr;
  TakeResolution(*dib->header, sh);
  if (!palette.empty()) {
    std::memcpy(dib->colors, palette.data(), palette.size() * sizeof(RGBQUAD));
    // A full table is marked by 0, while the cube writes its 240. This has to be set before the
    // encoder is built, which takes its number of colours from the header.
    dib->header->biClrUsed = palette.size() == (1u << target) ? 0 : uint32_t(palette.size());
  }
  PixelEncoder encoder(*dib);
  const bool cube = target == 8 && palette.size() == kCubeR * kCubeG * kCubeB;
  const bool greyRamp = target == 8 && palette.size() == 256;
  for (int r = 0; r < l->height; ++r) {
    uint8_t* row = StoredRow(dib->bits, dib->layout, r);
    for (int x = 0; x < l->width; ++x) {
      const Bgra c = reader.Color(x, r);
      uint32_t v;
      if (target == 1) {
        v = GreyOf(c) >= 128 ? 1 : 0;
      } else if (greyRamp) {
        // The 256-entry ramp is chosen only when the whole picture is grey, so red alone is both
        // level and index.
        v = c.r;
      } else if (cube) {
        // Each channel is rounded to its nearest level, which needs no table search. Red 255,
        // green 128 and blue 0 give levels 5, 4 and 0, so the index is 5 + 6 * 4 = 29, the entry
        // with red 255 and green 145.
        v = uint32_t((c.r * (kCubeR - 1) + 127) / 255 +
                     kCubeR * ((c.g * (kCubeG - 1) + 127) / 255 + kCubeG * ((c.b * (kCubeB - 1) + 127) / 255)));
      } else {
        // At 4 bits this finds the nearest table entry; at 16, 24 and 32 bits it packs the
        // channels.
        v = encoder.Encode(c);
      }
      PutRaw(row, x, target, v);
    }
  }
  return ToPicture(std::move(*dib));
}

}  // namespace kv::pic
