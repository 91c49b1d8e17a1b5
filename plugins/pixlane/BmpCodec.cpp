// Windows bitmap files: every header version (core, info, the OS/2 and the later
// Windows ones), 1 to 32 bits, run-length compressed 4- and 8-bit files and channel
// masks. Pictures are written with the 40-byte info header.
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/BmpFile.h"
#include "foundation/Dib.h"
#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/ByteIO.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

constexpr size_t kFileHeader = 14;

struct Masks {
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

uint8_t Extract(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  return uint8_t(uint64_t((value & mask) >> shift) * 255 / max);
}

}  // namespace

bool DecodeBmp(Bytes data, Raster& out) {
  const uint8_t* d = data.data();
  const size_t size = data.size();
  kv::BmpFileHeaders headers;
  if (!kv::ReadBmpFileHeaders(d, size, headers) || !headers.DataWithin(size)) return false;
  const int w = headers.width, hgt = headers.height, bits = headers.bitCount;
  const bool bitfields = headers.compression == BI_BITFIELDS;
  const Masks masks{headers.redMask, headers.greenMask, headers.blueMask, headers.alphaMask};
  const int colors = int(headers.numColors);
  const size_t tableAt = headers.colorTableAt, entrySize = headers.colorEntrySize, pixelsAt = headers.pixelsAt;
  const bool topDown = headers.topDown;
  if (uint64_t(w) * uint64_t(hgt) > DecodePixelLimit()) return false;
  if (headers.IsRle() && !kv::PlausibleRunLengths(headers, size)) return false;

  // 16 and 32 bits keep their layout when the masks are the plain ones; other masks stay
  // as channel masks, and an alpha channel becomes plain 32 bits with opacity.
  const bool plain16 = bits == 16 && (!bitfields || (masks.red == 0x7C00 && masks.green == 0x03E0 && masks.blue == 0x1F));
  const bool plain32 = bits == 32 && (!bitfields || (masks.red == 0xFF0000 && masks.green == 0xFF00 && masks.blue == 0xFF));
  const bool alpha = bits == 32 && bitfields && masks.alpha != 0;
  const bool keepMasks = bitfields && !alpha && !(bits == 16 ? plain16 : plain32);
  // Uncompressed rows are each written whole, so they cost the budget as they come.
  const bool everyRow = !headers.IsRle() && !keepMasks;
  if (!(everyRow ? out.AllocateForEveryRow(w, hgt, bits, colors) : out.Allocate(w, hgt, bits, colors, keepMasks)))
    return false;
  if (keepMasks) {
    uint32_t* m = out.Masks();
    m[0] = masks.red, m[1] = masks.green, m[2] = masks.blue;
  }
  for (int i = 0; i < colors; ++i) {
    const uint8_t* e = d + tableAt + size_t(i) * entrySize;
    out.Colors()[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  out.SetResolution(headers.xPelsPerMeter, headers.yPelsPerMeter);
  out.format = kv::kFileFormatBmp;

  if (headers.IsRle()) {
    // The rows of the raster lie bottom-up from the last one as seen.
    uint64_t real = 0;
    const bool complete =
        kv::ExpandBmpRunLengths(headers, d + pixelsAt, size - pixelsAt, out.Row(hgt - 1), out.Stride(), &real);
    NoteRealPixelData(real);
    if (!complete) {
      out = Raster();
      return false;
    }
    return true;
  }

  const size_t stride = headers.stride;
  bool anyAlpha = false;
  for (int y = 0; y < hgt; ++y) {
    const uint8_t* src = d + pixelsAt + stride * size_t(topDown ? y : hgt - 1 - y);
    AddRealPixelData(stride);
    uint8_t* dst = out.Row(y);
    if (!alpha) {
      std::memcpy(dst, src, stride);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t v = Le32(src + 4 * size_t(x));
      uint8_t* px = dst + 4 * size_t(x);
      px[0] = Extract(v, masks.blue);
      px[1] = Extract(v, masks.green);
      px[2] = Extract(v, masks.red);
      px[3] = Extract(v, masks.alpha);
      anyAlpha |= px[3] != 0;
    }
  }
  // Writers that fill the alpha bytes with zeros mean an opaque picture.
  if (alpha && !anyAlpha)
    for (int y = 0; y < hgt; ++y)
      for (int x = 0; x < w; ++x) out.Row(y)[4 * x + 3] = 255;
  out.hasAlpha = alpha && anyAlpha;
  return true;
}

int EncodeBmp(const PictureView& p, std::string& out) {
  const size_t colorBytes =
      p.bitCount <= 8 ? size_t(p.numColors) * 4 : (p.header->biCompression == BI_BITFIELDS ? 12 : 0);
  const size_t image = p.stride * size_t(p.height);
  const uint64_t total = kFileHeader + sizeof(BITMAPINFOHEADER) + colorBytes + image;
  if (total > UINT32_MAX) return kv::plugin::kSaveTooLarge;
  out.reserve(out.size() + size_t(total));
  out += "BM";
  PutLe32(out, uint32_t(total));
  PutLe32(out, 0);
  PutLe32(out, uint32_t(kFileHeader + sizeof(BITMAPINFOHEADER) + colorBytes));
  BITMAPINFOHEADER h = *p.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biHeight = p.height;  // written bottom-up
  h.biSizeImage = uint32_t(image);
  h.biClrUsed = p.bitCount <= 8 && p.numColors != (1u << p.bitCount) ? p.numColors : 0;
  h.biClrImportant = 0;
  PutBytes(out, &h, sizeof h);
  PutBytes(out, reinterpret_cast<const uint8_t*>(p.header) + sizeof(BITMAPINFOHEADER), colorBytes);
  for (int y = p.height - 1; y >= 0; --y) PutBytes(out, p.Row(y), p.stride);
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
