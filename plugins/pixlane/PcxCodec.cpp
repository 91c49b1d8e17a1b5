// PCX files: 1 bit, 16 colours in one or in several bit planes, 256 colours with the
// palette behind the pixels, and 24 bits in three planes (a fourth plane is opacity).
// Rows are run-length coded per plane.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/ByteIO.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

constexpr size_t kHeader = 128;
constexpr size_t kVgaPalette = 769;  // marker 0x0C and 256 RGB entries

// Entries are in red, green, blue order; DecodePcx turns them round for RGBQUAD when a 4-bit
// picture has no usable header palette.
constexpr uint8_t kEgaPalette[16][3] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// Reads up to byte 63 of the header, so the caller must have checked that the whole header is
// there.
bool HeaderPaletteEmpty(const uint8_t* h, int entries) {
  for (int i = 0; i < entries * 3; ++i)
    if (h[16 + i]) return false;
  return true;
}

// A count byte has its two top bits set and the run length in the other six, hence the limit of
// 63. A lone value that itself has both top bits set would be read as a count, so it goes out as a
// run of one: 5, 5, 5, 0xC8 becomes C3 05 C1 C8.
void EncodeRun(std::string& out, const uint8_t* line, size_t count) {
  size_t i = 0;
  while (i < count) {
    const uint8_t v = line[i];
    size_t run = 1;
    while (i + run < count && line[i + run] == v && run < 63) ++run;
    if (run > 1 || (v & 0xC0) == 0xC0) out.push_back(char(0xC0 | run));
    out.push_back(char(v));
    i += run;
  }
}

}  // namespace

bool DecodePcx(Bytes data, Raster& out) {
  const uint8_t* d = data.data();
  const size_t size = data.size();
  // The size check comes first because the header fields below are read without further checks.
  if (size < kHeader || d[0] != 0x0A || d[2] > 1) return false;
  const int bpp = d[3], planes = d[65];
  const int xmin = Le16(d + 4), ymin = Le16(d + 6), xmax = Le16(d + 8), ymax = Le16(d + 10);
  const size_t bytesPerLine = Le16(d + 66);
  if (xmax < xmin || ymax < ymin) return false;
  // The corners are inclusive: xmin 0 and xmax 9 make a width of 10.
  const int w = xmax - xmin + 1, h = ymax - ymin + 1;
  // Keeps the pixel loops inside a plane's line: 10 pixels of 1 bit need 2 bytes, as one byte
  // gives 8 bits, fewer than 10.
  if (bytesPerLine * 8 < size_t(w) * size_t(bpp)) return false;

  // Two-bit pixels and two or three planes are widened to 4 bits; their indices simply stay below
  // 4 or 8.
  int depth;
  if (bpp == 1 && planes == 1) depth = 1;
  else if ((bpp == 1 && planes >= 2 && planes <= 4) || (bpp == 2 && planes == 1) || (bpp == 4 && planes == 1)) depth = 4;
  else if (bpp == 8 && planes == 1) depth = 8;
  else if (bpp == 8 && planes == 3) depth = 24;
  else if (bpp == 8 && planes == 4) depth = 32;
  else return false;
  if (uint64_t(w) * uint64_t(h) > DecodePixelLimit()) return false;

  const size_t end = size;
  const size_t lineBytes = bytesPerLine * size_t(planes);
  const uint64_t total = uint64_t(lineBytes) * uint64_t(h);
  // Every run codes at most 63 bytes in two, so a file this short cannot hold the picture.
  if (d[2] == 1 ? total > uint64_t(end - kHeader) * 63 / 2 + 63 : total > end - kHeader) return false;
  kv::BudgetVector<uint8_t> lines(static_cast<size_t>(total));
  size_t at = kHeader, filled = 0;
  if (d[2] == 0) {
    std::memcpy(lines.data(), d + at, lines.size());
    at += lines.size();
  } else {
    // The planes of all rows are unpacked as one stream, so a run may cross from one plane or row
    // into the next. A count of zero writes nothing but still consumes two bytes, so the loop ends
    // at the latest with the data.
    while (filled < lines.size()) {
      if (at >= end) return false;
      uint8_t v = d[at++];
      size_t run = 1;
      if ((v & 0xC0) == 0xC0) {
        run = v & 0x3F;
        if (at >= end) return false;
        v = d[at++];
      }
      // A last run longer than the space left is cut: 63 with 10 bytes to fill writes 10.
      run = std::min(run, lines.size() - filled);
      std::memset(lines.data() + filled, v, run);
      filled += run;
    }
  }
  // The bytes the rows were made of; what follows them (but the palette) is not the picture.
  NoteRealPixelData(at - kHeader);

  // The 256-colour palette follows the pixels, introduced by 0x0C; some writers leave
  // bytes between, so the end of the file is the other place to look. A palette that
  // starts but stops short means the file was cut.
  const uint8_t* vga = nullptr;
  if (depth == 8) {
    if (at < size && d[at] == 0x0C) {
      if (size - at - 1 < kVgaPalette - 1) return false;
      vga = d + at + 1;
    } else if (size >= kHeader + kVgaPalette && d[size - kVgaPalette] == 0x0C) {
      // The last 768 bytes, just behind the marker. If neither place has a marker, vga stays null
      // and the table becomes a grey ramp.
      vga = d + size - (kVgaPalette - 1);
    }
  }

  const int colors = depth <= 8 ? 1 << depth : 0;
  if (!out.AllocateForEveryRow(w, h, depth == 32 ? 32 : depth, colors)) return false;
  RGBQUAD* table = depth <= 8 ? out.Colors() : nullptr;
  if (depth == 8) {
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = vga ? vga + 3 * i : nullptr;
      table[i] = e ? RGBQUAD{e[2], e[1], e[0], 0} : RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
  } else if (depth == 4 || depth == 1) {
    const int n = depth == 1 ? 2 : 16;
    // Version 3 means the file has no palette. An all-zero one, or two equal entries at 1 bit,
    // would show a single colour, so the defaults are used then too.
    const bool noPalette = d[1] == 3 || HeaderPaletteEmpty(d, n) ||
                           (depth == 1 && std::memcmp(d + 16, d + 19, 3) == 0);
    for (int i = 0; i < n; ++i) {
      if (!noPalette) {
        table[i] = RGBQUAD{d[16 + 3 * i + 2], d[16 + 3 * i + 1], d[16 + 3 * i], 0};
      } else if (depth == 1) {
        const auto v = uint8_t(i ? 255 : 0);
        table[i] = RGBQUAD{v, v, v, 0};
      } else {
        table[i] = RGBQUAD{kEgaPalette[i][2], kEgaPalette[i][1], kEgaPalette[i][0], 0};
      }
    }
  }

  std::vector<uint8_t> indices(static_cast<size_t>(w));
  bool anyClear = false;
  for (int y = 0; y < h; ++y) {
    // A row holds its planes one after another, each bytesPerLine long: with 100 bytes per plane,
    // pixel 7 has red at 7, green at 107, blue at 207 and opacity at 307.
    const uint8_t* line = lines.data() + size_t(y) * lineBytes;
    uint8_t* row = out.Row(y);
    if (depth == 24 || depth == 32) {
      const int channels = depth / 8;
      for (int x = 0; x < w; ++x) {
        row[channels * x + 2] = line[x];
        row[channels * x + 1] = line[bytesPerLine + size_t(x)];
        row[channels * x + 0] = line[2 * bytesPerLine + size_t(x)];
        if (channels == 4) {
          row[4 * x + 3] = line[3 * bytesPerLine + size_t(x)];
          anyClear |= row[4 * x + 3] != 255;
        }
      }
      out.ClearPadding(y);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      uint8_t v = 0;
      if (bpp == 8) {
        v = line[x];
      } else if (bpp == 4) {
        v = (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
      } else if (bpp == 2) {
        // The leftmost pixel is in the top bits: x = 5 lies in byte 1, shifted down by 4.
        v = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      } else {
        // Plane 0 gives the lowest bit of the index: bits 1, 0, 1 from planes 0, 1, 2 make 5. With
        // a single plane this is just the pixel's bit.
        for (int plane = 0; plane < planes; ++plane)
          v |= uint8_t(((line[size_t(plane) * bytesPerLine + size_t(x >> 3)] >> (7 - (x & 7))) & 1) << plane);
      }
      indices[size_t(x)] = v;
    }
    PackIndices(indices.data(), w, depth, row);
    out.ClearPadding(y);
  }
  // A fourth plane that is 255 throughout does not count as transparency, so loading makes no mask
  // from it.
  out.hasAlpha = depth == 32 && anyClear;
  const int dpiX = Le16(d + 12), dpiY = Le16(d + 14);
  // Resolutions of 0, 1 or 10000 and more are taken as not stated, and both directions must pass.
  if (dpiX > 1 && dpiY > 1 && dpiX < 10000 && dpiY < 10000) out.SetResolution(PerMetreFromDpi(dpiX), PerMetreFromDpi(dpiY));
  out.format = kv::kFileFormatPcx;
  return true;
}

// Picture data is appended to `out` only once header and body are complete, so a refused picture
// leaves it unchanged.
int EncodePcx(const PictureView& p, std::string& out) {
  if (p.bitCount != 1 && p.bitCount != 4 && p.bitCount != 8 && p.bitCount != 24) return kv::plugin::kSaveBadDepth;
  // The header stores width and height less one in 16 bits, so 65536 is the most it can state.
  if (p.width > 65536 || p.height > 65536) return kv::plugin::kSaveTooLarge;
  const int bpp = p.bitCount == 1 || p.bitCount == 4 ? 1 : 8;
  const int planes = p.bitCount == 4 ? 4 : p.bitCount == 24 ? 3 : 1;
  // One plane's line, rounded up to whole bytes and then to an even count: 17 pixels of 1 bit take
  // 3 bytes, stored as 4.
  size_t bytesPerLine = (size_t(p.width) * size_t(bpp) + 7) / 8;
  bytesPerLine += bytesPerLine & 1;  // readers expect an even count
  // The line length must fit 16 bits too, which at 8 and 24 bits limits the width to 65534.
  if (bytesPerLine > 65535) return kv::plugin::kSaveTooLarge;

  std::string header(kHeader, '\0');
  auto put16 = [&](size_t at, uint32_t v) {
    header[at] = char(v & 0xFF);
    header[at + 1] = char((v >> 8) & 0xFF);
  };
  header[0] = 0x0A;
  header[1] = 5;
  header[2] = 1;
  header[3] = char(bpp);
  put16(8, uint32_t(p.width - 1));
  put16(10, uint32_t(p.height - 1));
  const int dpiX = DpiFromPerMetre(p.header->biXPelsPerMeter), dpiY = DpiFromPerMetre(p.header->biYPelsPerMeter);
  put16(12, uint32_t(std::clamp(dpiX, 0, 65535)));
  put16(14, uint32_t(std::clamp(dpiY, 0, 65535)));
  // Only 16 entries fit in the header; the table of an 8-bit picture follows the pixels instead.
  if (p.bitCount <= 4)
    for (uint32_t i = 0; i < p.numColors && i < 16; ++i) {
      header[16 + 3 * i] = char(p.colors[i].rgbRed);
      header[17 + 3 * i] = char(p.colors[i].rgbGreen);
      header[18 + 3 * i] = char(p.colors[i].rgbBlue);
    }
  header[65] = char(planes);
  put16(66, uint32_t(bytesPerLine));
  put16(68, 1);
  std::string body;
  body.reserve(size_t(p.height) * bytesPerLine * size_t(planes));
  std::vector<uint8_t> line(bytesPerLine);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.Row(y);
    for (int plane = 0; plane < planes; ++plane) {
      // Bits are only ORed in for 4-bit pictures, and the bytes that round up the line are not
      // written below, so leftovers of the previous plane would show without this.
      std::fill(line.begin(), line.end(), 0);
      if (p.bitCount == 24) {
        // Rows hold blue, green, red, while planes go out red first: plane 0 takes offset 2.
        for (int x = 0; x < p.width; ++x) line[size_t(x)] = row[3 * x + 2 - plane];
      } else if (p.bitCount == 4) {
        for (int x = 0; x < p.width; ++x) {
          const int index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
          // Index 5 at x = 9 sets 0x40 in byte 1 of planes 0 and 2.
          if ((index >> plane) & 1) line[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
      } else {
        std::memcpy(line.data(), row, (size_t(p.width) * size_t(p.bitCount) + 7) / 8);
      }
      // Encoding each plane's line by itself keeps runs from crossing its end.
      EncodeRun(body, line.data(), line.size());
    }
  }
  out += header;
  out += body;
  if (p.bitCount == 8) {
    out.push_back(0x0C);
    // The table is filled up to 256 entries with black, since DecodePcx refuses a palette that
    // stops short after its marker.
    for (uint32_t i = 0; i < 256; ++i) {
      const RGBQUAD c = i < p.numColors ? p.colors[i] : RGBQUAD{0, 0, 0, 0};
      out.push_back(char(c.rgbRed));
      out.push_back(char(c.rgbGreen));
      out.push_back(char(c.rgbBlue));
    }
  }
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
