// GIF over giflib. giflib reports errors through its results; every call is checked.
// Only the first picture of a file is read.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

struct Reader {
  Bytes data;
  size_t pos = 0;
};

int ReadData(GifFileType* gif, GifByteType* out, int count) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(count, 0)), r->data.size() - r->pos);
  std::memcpy(out, r->data.data() + r->pos, n);
  r->pos += n;
  return int(n);
}

// The image data a line of `width` pixels can hold: codes of at most 12 bits a pixel, with
// the sub-blocks' length bytes. What the library reads beyond that while making the line
// (the rest of the data skipped after the last line) holds no pixels of it.
uint64_t MostDataOfLine(int width) { return uint64_t(width) * 3 / 2 + uint64_t(width) / 255 + 8; }

int WriteData(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(count));
  return count;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// A screen up to this size is taken whatever the frame; a larger one only when the frame
// covers at least this fraction of it.
constexpr uint64_t kGifSmallScreenPixels = 1 << 20;
constexpr uint64_t kGifScreenPerFrame = 4;

int DepthForColors(int count) { return count <= 2 ? 1 : count <= 16 ? 4 : 8; }

// Skips the remaining sub-blocks of an extension.
bool SkipExtension(GifFileType* gif, GifByteType* block) {
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

}  // namespace

bool DecodeGif(Bytes data, const DecodeHints& hints, Raster& out) {
  Reader reader{data, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadData, &error));
  if (!gif) return false;

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;  // no picture at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
      // Graphic control: flags, delay (2 bytes), transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? int(block[4]) : -1;
      if (!SkipExtension(gif.get(), block)) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
    break;
  }

  const GifImageDesc& frame = gif->Image;
  if (frame.Width <= 0 || frame.Height <= 0) return false;
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  const int count = map ? std::clamp(map->ColorCount, 1, 256) : 256;
  const int depth = DepthForColors(count);

  // LZW codes have at least 2 bits and stand for at most 4096 pixels each: a frame
  // larger than that cannot come from the bytes there are.
  const uint64_t framePixels = uint64_t(frame.Width) * uint64_t(frame.Height);
  if (framePixels > uint64_t(data.size()) * 4 * 4096) return false;

  // The picture is the logical screen when the frame lies inside it and fills a fair part
  // of it, else the frame alone: a tiny frame on a huge declared screen must not make a
  // huge picture of background.
  int width = gif->SWidth, height = gif->SHeight, left = frame.Left, top = frame.Top;
  const uint64_t screenPixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  const bool inside = left >= 0 && top >= 0 && width > 0 && height > 0 && left + frame.Width <= width &&
                      top + frame.Height <= height;
  if (!inside || (screenPixels > kGifSmallScreenPixels && screenPixels > framePixels * kGifScreenPerFrame)) {
    width = frame.Width, height = frame.Height, left = 0, top = 0;
  }
  if (!Affordable(uint64_t(width), uint64_t(height), depth, 0, hints.resultBits, data.size())) return false;
  if (!out.AllocateForEveryRow(width, height, depth, 1 << depth)) return false;
  RGBQUAD* table = out.Colors();
  for (int i = 0; i < count && i < (1 << depth); ++i) {
    if (map) {
      table[i] = RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
    } else {
      const auto v = uint8_t(i);  // no colour map anywhere: a grey ramp
      table[i] = RGBQUAD{v, v, v, 0};
    }
  }
  if (transparent >= (1 << depth)) transparent = -1;
  // Outside the frame: transparent when the frame has a transparent colour, else the
  // screen's background colour.
  int fill = transparent >= 0 ? transparent : gif->SBackGroundColor;
  if (fill < 0 || fill >= (1 << depth)) fill = 0;

  // One row of the picture at a time: background, with the frame's part read in.
  const auto background = std::vector<uint8_t>(size_t(width), uint8_t(fill));
  std::vector<uint8_t> line = background;
  for (int y = 0; y < height; ++y)
    if (y < top || y >= top + frame.Height) PackIndices(background.data(), width, depth, out.Row(y));
  // Real pixel data is the image data the lines are read from, never extensions,
  // comments or what lies behind the image's data.
  auto readRow = [&](int y) {
    const size_t before = reader.pos;
    if (DGifGetLine(gif.get(), line.data() + left, frame.Width) == GIF_ERROR) return false;
    AddRealPixelData(std::min<uint64_t>(reader.pos - before, MostDataOfLine(frame.Width)));
    PackIndices(line.data(), width, depth, out.Row(top + y));
    return true;
  };
  bool complete = true;
  if (frame.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4 && complete; ++pass)
      for (int y = kStart[pass]; y < frame.Height && complete; y += kStep[pass]) complete = readRow(y);
  } else {
    for (int y = 0; y < frame.Height && complete; ++y) complete = readRow(y);
  }
  if (!complete) {
    out = Raster();
    return false;
  }
  for (int y = 0; y < height; ++y) out.ClearPadding(y);
  out.transparentIndex = transparent;
  out.format = kv::kFileFormatGif;
  return true;
}

int EncodeGif(const PictureView& p, const PictureView* mask, std::string& out) {
  if (p.bitCount != 8) return kv::plugin::kSaveBadDepth;
  if (p.width > 65535 || p.height > 65535) return kv::plugin::kSaveTooLarge;

  std::vector<uint8_t> pixels(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y) std::memcpy(pixels.data() + size_t(y) * size_t(p.width), p.Row(y), size_t(p.width));
  std::vector<GifColorType> colors;
  for (uint32_t i = 0; i < p.numColors; ++i)
    colors.push_back(GifColorType{p.colors[i].rgbRed, p.colors[i].rgbGreen, p.colors[i].rgbBlue});
  if (colors.empty()) colors.push_back(GifColorType{0, 0, 0});

  int transparent = -1;
  if (mask) {
    std::vector<size_t> used(256, 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (MaskOpacity(*mask, x, y) >= 128) ++used[pixels[size_t(y) * size_t(p.width) + size_t(x)]];
    if (colors.size() < 256) {
      transparent = int(colors.size());
      colors.push_back(GifColorType{255, 255, 255});
    } else {
      // A full palette: the least used colour gives up its entry to its nearest neighbour.
      transparent = int(std::min_element(used.begin(), used.end()) - used.begin());
      if (used[size_t(transparent)]) {
        const GifColorType& c = colors[size_t(transparent)];
        int best = -1, bestDistance = INT32_MAX;
        for (int i = 0; i < 256; ++i) {
          if (i == transparent) continue;
          const int dr = colors[size_t(i)].Red - c.Red, dg = colors[size_t(i)].Green - c.Green,
                    db = colors[size_t(i)].Blue - c.Blue;
          if (dr * dr + dg * dg + db * db < bestDistance) bestDistance = dr * dr + dg * dg + db * db, best = i;
        }
        for (uint8_t& v : pixels)
          if (v == transparent) v = uint8_t(best);
      }
      colors[size_t(transparent)] = GifColorType{255, 255, 255};
    }
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (MaskOpacity(*mask, x, y) < 128) pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint8_t(transparent);
  }
  size_t mapSize = 2;
  while (mapSize < colors.size()) mapSize *= 2;
  colors.resize(mapSize, GifColorType{0, 0, 0});

  std::string encoded;
  int error = 0;
  GifFileType* gif = EGifOpen(&encoded, WriteData, &error);
  if (!gif) return kv::plugin::kSaveEncodeFailed;
  ColorMapObject* map = GifMakeMapObject(int(mapSize), colors.data());
  bool ok = map != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, transparent >= 0);
    int bits = 1;
    while ((1u << bits) < mapSize) ++bits;
    ok = EGifPutScreenDesc(gif, p.width, p.height, bits, 0, map) != GIF_ERROR;
  }
  if (ok && transparent >= 0) {
    const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparent)};
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
  }
  ok = ok && EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < p.height; ++y)
    ok = EGifPutLine(gif, pixels.data() + size_t(y) * size_t(p.width), p.width) != GIF_ERROR;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
  GifFreeMapObject(map);
  if (!ok) return kv::plugin::kSaveEncodeFailed;
  out += encoded;
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
