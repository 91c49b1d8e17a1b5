// Icon and cursor files: a directory of pictures, each a packed bitmap of double height
// (colour rows, then the 1-bit mask that marks transparent pixels) or a PNG file.
// Cursors are written with one 40-byte bitmap and its mask.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Dib.h"
#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/ByteIO.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

// Decoding checks the directory, measures every entry from its own header and passes just the best
// one to the PNG decoder or the bitmap decoder, which fills a Raster. Encoding runs the other way
// and appends a directory with a single entry, a header, a colour table, colour rows and mask rows
// to a string. Bitmap rows lie bottom up in the file and top down in memory, so both directions
// flip them. A set mask bit means transparent in both.
constexpr size_t kDirHeader = 6, kDirEntry = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Offset and size come from the directory; Inspect fills the rest from the picture itself, so the
// directory's own width, height and depth fields play no part in the choice.
struct Entry {
  size_t offset = 0;
  size_t size = 0;
  bool png = false;
  int width = 0;
  int height = 0;
  int bits = 0;
};

// Size and depth of an entry from its own data.
bool Inspect(const uint8_t* d, size_t size, Entry& e) {
  // The offset is tested before the subtraction, which therefore cannot wrap. The 40-byte minimum
  // also covers the header fields DecodeEntry reads without checking again.
  if (e.size < 40 || e.offset > size || e.size > size - e.offset) return false;
  const uint8_t* p = d + e.offset;
  if (std::memcmp(p, kPngSignature, 8) == 0) {
    if (e.size < 33) return false;
    e.png = true;
    auto be32 = [](const uint8_t* q) {
      return (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8) | q[3];
    };
    // Clamping before the cast keeps a huge declared size from turning negative as an int.
    e.width = int(std::min<uint32_t>(be32(p + 16), 1 << 20));
    e.height = int(std::min<uint32_t>(be32(p + 20), 1 << 20));
    // Samples per pixel by PNG colour type, with 0 for the unassigned types 1 and 5. Type 6 at 8
    // bits a sample gives 4 * 8 = 32 bits.
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    e.bits = p[25] <= 6 ? p[24] * channels[p[25]] : 0;
    return e.width > 0 && e.height > 0;
  }
  if (Le32(p) != 40) return false;
  e.width = int32_t(Le32(p + 4));
  // The stored height counts colour rows and mask rows together, so 64 means a picture 32 high. A
  // negative height fails the test below.
  e.height = int32_t(Le32(p + 8)) / 2;
  e.bits = Le16(p + 14);
  return e.width > 0 && e.height > 0;
}

bool DecodeEntry(const uint8_t* p, size_t size, Raster& out) {
  const int w = int32_t(Le32(p + 4));
  const int h = int32_t(Le32(p + 8)) / 2;
  const int bits = Le16(p + 14);
  const uint32_t compression = Le32(p + 16);
  const uint32_t clrUsed = Le32(p + 32);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || compression != BI_RGB) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // A count of zero, or one that is not below the full table, means the full table: at 8 bits, 16
  // stays 16, while 0 and 300 both give 256.
  const int colors = bits <= 8 ? ((clrUsed && clrUsed < (1u << bits)) ? int(clrUsed) : 1 << bits) : 0;
  const size_t tableAt = 40;
  const size_t xorAt = tableAt + size_t(colors) * 4;
  const size_t xorStride = DibLineBytes(w, bits), andStride = DibLineBytes(w, 1);
  // Table and colour rows must fit before anything is allocated or copied; the mask is checked
  // separately because it may be absent.
  if (xorAt + xorStride * size_t(h) > size) return false;
  if (!out.Allocate(w, h, bits, colors)) return false;
  // The entry's colour table and rows, and its mask below, are what the picture is made of.
  AddRealPixelData(xorAt + xorStride * size_t(h));
  std::memcpy(out.Colors(), p + tableAt, size_t(colors) * 4);
  for (int i = 0; i < colors; ++i) out.Colors()[i].rgbReserved = 0;
  for (int y = 0; y < h; ++y) std::memcpy(out.Row(y), p + xorAt + xorStride * size_t(h - 1 - y), xorStride);

  if (bits == 32) {
    // One nonzero fourth byte is enough to treat the whole picture as having alpha; the mask is
    // then not read.
    for (int y = 0; y < h && !out.hasAlpha; ++y)
      for (int x = 0; x < w; ++x)
        if (out.Row(y)[4 * x + 3]) {
          out.hasAlpha = true;
          break;
        }
    if (out.hasAlpha) return true;
    // No opacity in the colour rows: the mask decides, as for the other depths.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.Row(y)[4 * x + 3] = 255;
  }
  // A missing mask (some writers cut it off) means an opaque picture.
  const size_t andAt = xorAt + xorStride * size_t(h);
  if (andAt + andStride * size_t(h) > size) return true;
  AddRealPixelData(andStride * size_t(h));
  std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
  bool any = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = p + andAt + andStride * size_t(h - 1 - y);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
    for (int x = 0; x < w; ++x)
      if ((row[x >> 3] >> (7 - (x & 7))) & 1) {
        mask[size_t(y) * size_t(w) + size_t(x)] = 1;
        any = true;
      }
  }
  if (!any) return true;
  // 32-bit pixels take the mask into their alpha byte; other depths have no room for it and carry
  // it beside the pixels, one byte each, top down.
  if (bits == 32) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (mask[size_t(y) * size_t(w) + size_t(x)]) out.Row(y)[4 * x + 3] = 0;
    out.hasAlpha = true;
  } else {
    out.andMask = std::move(mask);
  }
  return true;
}

}  // namespace

bool DecodeIcon(Bytes data, Raster& out) {
  const uint8_t* d = data.data();
  const size_t size = data.size();
  if (size < kDirHeader || Le16(d) != 0) return false;
  const int type = Le16(d + 2);
  const size_t count = Le16(d + 4);
  // The whole directory must fit, so the loop can read each entry unchecked: 3 entries need 6 + 48
  // = 54 bytes.
  if ((type != 1 && type != 2) || count == 0 || kDirHeader + count * kDirEntry > size) return false;

  Entry best;
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = d + kDirHeader + i * kDirEntry;
    Entry entry;
    entry.size = Le32(e + 8);
    entry.offset = Le32(e + 12);
    if (!Inspect(d, size, entry)) continue;
    const uint64_t pixels = uint64_t(entry.width) * uint64_t(entry.height);
    const uint64_t bestPixels = uint64_t(best.width) * uint64_t(best.height);
    // The largest area wins, then the greater depth; on a full tie the earlier entry stays. Of 32
    // x 32 at 32 bits, 48 x 48 at 4 and 48 x 48 at 8, the last is taken.
    if (!found || pixels > bestPixels || (pixels == bestPixels && entry.bits > best.bits)) {
      best = entry;
      found = true;
    }
  }
  if (!found) return false;
  // Inspect has proved that this range lies inside the data. If the chosen entry fails to decode,
  // the call fails without trying a smaller one.
  const bool ok = best.png ? DecodePng(data.subspan(best.offset, best.size), out)
                           : DecodeEntry(d + best.offset, best.size, out);
  if (!ok) {
    out = Raster();
    return false;
  }
  out.format = type == 2 ? kv::kFileFormatCur : kv::kFileFormatIco;
  return true;
}

// Refusals come before the first write, so they leave the string as it was. A null mask gives a
// fully opaque cursor.
int EncodeCursor(const PictureView& p, const PictureView* mask, std::string& out) {
  if (p.bitCount != 1 && p.bitCount != 4 && p.bitCount != 8 && p.bitCount != 24) return kv::plugin::kSaveBadDepth;
  if (p.width > 256 || p.height > 256) return kv::plugin::kSaveTooLarge;
  const size_t colors = p.bitCount <= 8 ? size_t(1) << p.bitCount : 0;
  const size_t xorStride = DibLineBytes(p.width, p.bitCount), andStride = DibLineBytes(p.width, 1);
  // For 32 x 32 at 4 bits: 40 + 64 + (16 + 4) * 32 = 744 bytes.
  const size_t imageSize = 40 + colors * 4 + (xorStride + andStride) * size_t(p.height);

  // Transparent pixels are black in the colour rows, so that the screen shows through.
  int blackIndex = 0;
  if (p.bitCount <= 8) {
    // The table may hold no true black, so the entry with the smallest sum of red, green and blue
    // stands in; the first one wins a tie.
    int darkest = INT32_MAX;
    for (uint32_t i = 0; i < p.numColors; ++i) {
      const int v = p.colors[i].rgbRed + p.colors[i].rgbGreen + p.colors[i].rgbBlue;
      if (v < darkest) darkest = v, blackIndex = int(i);
    }
  }
  out.reserve(out.size() + 22 + imageSize);
  PutLe16(out, 0);
  PutLe16(out, 2);  // cursor
  PutLe16(out, 1);
  out.push_back(char(p.width & 0xFF));  // 256 is written as 0
  out.push_back(char(p.height & 0xFF));
  // The field is one byte and cannot hold 256, so 8-bit pictures write 0, as do those without a
  // table.
  out.push_back(char(p.bitCount < 8 ? colors : 0));
  out.push_back(0);
  PutLe16(out, 0);  // hot spot
  PutLe16(out, 0);
  PutLe32(out, uint32_t(imageSize));
  PutLe32(out, 22);

  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = p.width;
  h.biHeight = p.height * 2;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(p.bitCount);
  h.biSizeImage = uint32_t((xorStride + andStride) * size_t(p.height));
  PutBytes(out, &h, sizeof h);
  for (size_t i = 0; i < colors; ++i) {
    // A short table is padded with black, because the sizes above and the depth in the header
    // promise a full one.
    const RGBQUAD c = i < p.numColors ? p.colors[i] : RGBQUAD{0, 0, 0, 0};
    PutBytes(out, &c, 4);
  }
  std::vector<uint8_t> row(xorStride);
  for (int y = p.height - 1; y >= 0; --y) {
    // Blackening works on a copy, so the caller's picture stays unchanged.
    std::memcpy(row.data(), p.Row(y), xorStride);
    if (mask)
      for (int x = 0; x < p.width; ++x) {
        // This threshold must match the one in the mask loop below, or pixels marked transparent
        // would keep their colour.
        if (MaskOpacity(*mask, x, y) >= 128) continue;
        switch (p.bitCount) {
          case 24: std::memset(row.data() + 3 * x, 0, 3); break;
          case 8: row[size_t(x)] = uint8_t(blackIndex); break;
          // Even columns use the high half of the byte. With x = 5 and index 3, byte 2 goes from
          // 0xAB to 0xA3.
          case 4: row[size_t(x >> 1)] = uint8_t((x & 1) ? (row[size_t(x >> 1)] & 0xF0) | blackIndex
                                                          : (row[size_t(x >> 1)] & 0x0F) | (blackIndex << 4)); break;
          default:
            if (blackIndex) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            else row[size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
        }
      }
    PutBytes(out, row.data(), row.size());
  }
  // The mask follows all the colour rows, in the same bottom-up order. Each row starts as zeros,
  // so unmarked pixels and the padding stay clear.
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<uint8_t> bitsRow(andStride, 0);
    if (mask)
      for (int x = 0; x < p.width; ++x)
        if (MaskOpacity(*mask, x, y) < 128) bitsRow[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    PutBytes(out, bitsRow.data(), bitsRow.size());
  }
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
