#pragma once
// Picture files that claim more than their real pixel data holds, one function per kind,
// small on disk and written once by the build (tests/support/MakePictureFixtures.cpp):
// strips and tiles that all name the same bytes, padding inside the pixel data of every
// format (zeros behind a zlib stream, empty stored deflate blocks, zeros in a JPEG's last
// scan, GIF comment extensions, bytes behind BMP, PCX and icon data, a junk icon entry), a
// progressive JPEG inside a TIFF, low-depth pictures that a page turns into 24 bits, and
// metafiles of 100,000 records. None holds more than a megabyte or so of real pixel data,
// so none may cost more than an ordinary picture.
#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/LargePictures.h"

namespace kv::test {

namespace hostile {

inline void Le16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}
inline void Be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

// --- TIFF, little-endian, written by hand ----------------------------------------------------
struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  std::vector<uint32_t> values;
};

// A TIFF of `data` (at offset 8) and one directory; arrays of more than one LONG (or two
// SHORTs) go behind the data.
inline std::string TiffFile(const std::string& data, std::vector<TiffEntry> entries) {
  std::string out = "II*";
  out += '\0';
  std::string arrays;
  const uint32_t arraysAt = uint32_t(8 + data.size());
  std::vector<uint32_t> fields;
  for (const TiffEntry& e : entries) {
    const size_t bytes = e.values.size() * (e.type == 3 ? 2 : 4);
    if (bytes <= 4) {
      uint32_t v = 0;
      if (e.type == 3)
        for (size_t i = 0; i < e.values.size(); ++i) v |= (e.values[i] & 0xFFFF) << (16 * i);
      else
        v = e.values.empty() ? 0 : e.values[0];
      fields.push_back(v);
      continue;
    }
    fields.push_back(arraysAt + uint32_t(arrays.size()));
    for (uint32_t v : e.values) e.type == 3 ? Le16(arrays, v) : Le32(arrays, v);
    if (arrays.size() & 1) arrays += '\0';
  }
  Le32(out, uint32_t(arraysAt + arrays.size()));
  out += data;
  out += arrays;
  Le16(out, uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    Le16(out, entries[i].tag);
    Le16(out, entries[i].type);
    Le32(out, uint32_t(entries[i].values.size()));
    Le32(out, fields[i]);
  }
  Le32(out, 0);
  return out;
}

// --- PNG from a zlib stream -----------------------------------------------------------------
inline void PngChunk(std::string& png, const char* type, const std::string& body) {
  Be32(png, uint32_t(body.size()));
  const std::string typed = std::string(type, 4) + body;
  png += typed;
  Be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// colorType 0 (grey) or 3 (palette); `palette` RGB triples for type 3. The image data is
// `idat`, in chunks of at most a megabyte.
inline std::string PngFile(uint32_t width, uint32_t height, int bitDepth, int colorType, const std::string& idat,
                           const std::string& palette = {}) {
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  ihdr += char(bitDepth);
  ihdr += char(colorType);
  ihdr += std::string(3, '\0');
  PngChunk(png, "IHDR", ihdr);
  if (!palette.empty()) PngChunk(png, "PLTE", palette);
  for (size_t at = 0; at < idat.size(); at += 1 << 20) PngChunk(png, "IDAT", idat.substr(at, 1 << 20));
  PngChunk(png, "IEND", "");
  return png;
}

// The zlib stream of `rows` rows of `rowBytes` zero bytes, each behind its filter byte 0;
// every `flushEvery` rows (0: never) the compressor flushes to a byte boundary, and
// `emptyBlocks` empty stored blocks of five bytes each follow there (they change nothing of
// the compressor's state: no data, no checksum).
inline std::string ZeroRowsStream(uint32_t rows, size_t rowBytes, uint32_t flushEvery = 0, uint32_t emptyBlocks = 0) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  std::vector<uint8_t> row(rowBytes + 1, 0);
  std::vector<uint8_t> buffer(1 << 16);
  auto pump = [&](int flush) {
    do {
      z.next_out = buffer.data();
      z.avail_out = uInt(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (uint32_t y = 0; y < rows; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    pump(Z_NO_FLUSH);
    if (flushEvery && (y + 1) % flushEvery == 0) {
      pump(Z_SYNC_FLUSH);
      for (uint32_t i = 0; i < emptyBlocks; ++i) out += std::string("\0\0\0\xFF\xFF", 5);
    }
  }
  z.avail_in = 0;
  int result = Z_OK;
  do {
    z.next_out = buffer.data();
    z.avail_out = uInt(buffer.size());
    result = deflate(&z, Z_FINISH);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
  } while (result != Z_STREAM_END);
  deflateEnd(&z);
  return out;
}

// --- GIF: one colour, coded with the fewest LZW codes ---------------------------------------
inline std::string ConstantGifData(uint64_t pixels) {
  // Minimum code size 8: clear 256, end 257, first free code 258. As giflib's encoder
  // codes one colour: each code is the longest string known (the one the table gained last
  // is one pixel longer than the code before), the code size grows once the next free code
  // passes it, and a full table is cleared.
  std::string bytes;
  uint32_t acc = 0;
  int filled = 0, size = 9;
  auto put = [&](uint32_t code) {
    acc |= code << filled;
    filled += size;
    while (filled >= 8) {
      bytes += char(acc & 0xFF);
      acc >>= 8;
      filled -= 8;
    }
  };
  put(256);
  uint64_t left = pixels;
  uint32_t next = 258, longestLength = 1;  // code 0 is one pixel, code 258 + n is n + 2
  while (left > 0) {
    const uint32_t length = uint32_t(std::min<uint64_t>(left, longestLength));
    put(length == 1 ? 0 : 258 + (length - 2));
    left -= length;
    if (next >= (1u << size) && size < 12) ++size;
    if (next >= 4095) {
      put(256);
      next = 258, size = 9, longestLength = 1;
      continue;
    }
    if (length == longestLength) ++longestLength;
    ++next;
  }
  put(257);
  if (filled) bytes += char(acc & 0xFF);
  std::string blocks;
  for (size_t at = 0; at < bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, bytes.size() - at);
    blocks += char(n);
    blocks += bytes.substr(at, n);
  }
  blocks += '\0';
  return blocks;
}

}  // namespace hostile

// --- The kinds ----------------------------------------------------------------------------------

// An RGB TIFF of width x height whose strips (a row each) all name the same row.
inline std::string SharedStripsTiff(uint32_t width, uint32_t height) {
  using hostile::TiffEntry;
  std::string row;
  for (uint32_t x = 0; x < width; ++x) row += std::string{char(200), char(120), char(40)};
  return hostile::TiffFile(row, {{256, 4, {width}},
                                 {257, 4, {height}},
                                 {258, 3, {8, 8, 8}},
                                 {259, 3, {1}},
                                 {262, 3, {2}},
                                 {273, 4, std::vector<uint32_t>(height, 8)},
                                 {277, 3, {3}},
                                 {278, 4, {1}},
                                 {279, 4, std::vector<uint32_t>(height, uint32_t(row.size()))},
                                 {284, 3, {1}}});
}

// An RGB TIFF of width x height in tiles of `tile` x `tile` (a multiple of 16) that all name
// the same tile.
inline std::string SharedTilesTiff(uint32_t width, uint32_t height, uint32_t tile = 256) {
  const uint32_t tiles = ((width + tile - 1) / tile) * ((height + tile - 1) / tile);
  std::string data;
  for (uint32_t i = 0; i < tile * tile; ++i) data += std::string{char(40), char(160), char(220)};
  return hostile::TiffFile(data, {{256, 4, {width}},
                                  {257, 4, {height}},
                                  {258, 3, {8, 8, 8}},
                                  {259, 3, {1}},
                                  {262, 3, {2}},
                                  {277, 3, {3}},
                                  {284, 3, {1}},
                                  {322, 4, {tile}},
                                  {323, 4, {tile}},
                                  {324, 4, std::vector<uint32_t>(tiles, 8)},
                                  {325, 4, std::vector<uint32_t>(tiles, uint32_t(data.size()))}});
}

// A white two-tone PNG of width x height whose image data is followed, inside the image
// data chunks, by `zeros` zero bytes behind the end of the compressed stream.
inline std::string ZerosAfterStreamPng(uint32_t width, uint32_t height, size_t zeros) {
  std::string idat = hostile::ZeroRowsStream(height, (width + 7) / 8);
  idat += std::string(zeros, '\0');
  return hostile::PngFile(width, height, 1, 0, idat);
}

// A two-tone PNG whose compressed stream holds, between its rows, empty stored blocks of
// five bytes each: about `paddingBytes` of them in all.
inline std::string EmptyStoredBlocksPng(uint32_t width, uint32_t height, size_t paddingBytes) {
  const uint32_t every = 16;
  const uint32_t blocks = uint32_t(paddingBytes / 5 / (height / every) + 1);
  return hostile::PngFile(width, height, 1, 0, hostile::ZeroRowsStream(height, (width + 7) / 8, every, blocks));
}

// A black palette PNG of width x height at 8 bits (a page the program turns into 24 bits).
inline std::string PalettePng(uint32_t width, uint32_t height) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(i), char(i)};
  return hostile::PngFile(width, height, 8, 3, hostile::ZeroRowsStream(height, width), palette);
}

// The complete progressive JPEG of LargePictures.h with `zeros` zero bytes inside its last
// scan, behind its last block's data.
inline std::string ZerosInLastScanJpeg(int width, int height, size_t zeros) {
  std::string jpeg = PaddedProgressiveJpeg(width, height, 0);
  return jpeg.substr(0, jpeg.size() - 2) + std::string(zeros, '\0') + "\xFF\xD9";
}

// A GIF of width x height in one colour (256 colours) with `commentBytes` of comment
// extensions before its picture.
inline std::string CommentedGif(uint16_t width, uint16_t height, size_t commentBytes) {
  std::string g = "GIF89a";
  hostile::Le16(g, width);
  hostile::Le16(g, height);
  g += std::string("\xF7\x00\x00", 3);
  for (int i = 0; i < 256; ++i) g += std::string{char(i), char(255 - i), char(i / 2)};
  for (size_t left = commentBytes; left > 0;) {
    g += "\x21\xFE";
    for (int block = 0; block < 255 && left > 0; ++block) {
      const size_t n = std::min<size_t>(255, left);
      g += char(n);
      g += std::string(n, 'k');
      left -= n;
    }
    g += '\0';
  }
  g += ',';
  hostile::Le16(g, 0), hostile::Le16(g, 0), hostile::Le16(g, width), hostile::Le16(g, height);
  g += '\0';
  g += char(8);
  g += hostile::ConstantGifData(uint64_t(width) * height);
  g += ';';
  return g;
}

// An 8-bit run-length BMP of width x height of blank rows (two bytes each), with `trailing`
// bytes behind its end.
inline std::string TrailingBytesRleBmp(int32_t width, int32_t height, size_t trailing) {
  std::string pixels;
  for (int32_t y = 0; y < height; ++y) pixels += std::string("\0\0", 2);
  pixels += std::string("\0\x01", 2);
  std::string bmp = "BM";
  const uint32_t pixelsAt = 14 + 40 + 256 * 4;
  hostile::Le32(bmp, uint32_t(pixelsAt + pixels.size() + trailing));
  hostile::Le32(bmp, 0);
  hostile::Le32(bmp, pixelsAt);
  hostile::Le32(bmp, 40);
  hostile::Le32(bmp, uint32_t(width));
  hostile::Le32(bmp, uint32_t(height));
  hostile::Le16(bmp, 1);
  hostile::Le16(bmp, 8);
  hostile::Le32(bmp, 1);  // BI_RLE8
  hostile::Le32(bmp, uint32_t(pixels.size()));
  hostile::Le32(bmp, 0), hostile::Le32(bmp, 0), hostile::Le32(bmp, 256), hostile::Le32(bmp, 0);
  for (int i = 0; i < 256; ++i) hostile::Le32(bmp, uint32_t(i * 0x010101));
  return bmp + pixels + std::string(trailing, '\x55');
}

// A run-length PCX of width x height at one bit, black, with `trailing` bytes behind it.
inline std::string TrailingBytesPcx(uint16_t width, uint16_t height, size_t trailing) {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 1;
  auto put16 = [&](size_t at, uint32_t v) {
    pcx[at] = char(v & 0xFF);
    pcx[at + 1] = char(v >> 8);
  };
  put16(8, width - 1u);
  put16(10, height - 1u);
  const uint32_t bytesPerLine = ((width + 7u) / 8u + 1u) & ~1u;
  pcx[65] = 1;
  put16(66, bytesPerLine);
  pcx[19] = pcx[20] = pcx[21] = char(255);  // white second colour
  std::string line;
  for (uint32_t left = bytesPerLine; left > 0;) {
    const uint32_t run = std::min<uint32_t>(63, left);
    line += char(0xC0 | run);
    line += '\0';
    left -= run;
  }
  for (uint32_t y = 0; y < height; ++y) pcx += line;
  return pcx + std::string(trailing, '\x55');
}

// An icon whose one real entry is `png`, beside a junk entry that claims a huge picture
// at the end of the file, and `trailing` bytes behind the data.
inline std::string JunkEntryIcon(const std::string& png, size_t trailing) {
  std::string ico;
  hostile::Le16(ico, 0);
  hostile::Le16(ico, 1);
  hostile::Le16(ico, 2);
  const uint32_t dataAt = 6 + 2 * 16;
  auto entry = [&](uint32_t size, uint32_t offset) {
    ico += std::string(4, '\0');
    hostile::Le16(ico, 1);
    hostile::Le16(ico, 32);
    hostile::Le32(ico, size);
    hostile::Le32(ico, offset);
  };
  entry(uint32_t(png.size()), dataAt);
  entry(uint32_t(trailing), uint32_t(dataAt + png.size()));
  ico += png;
  // The junk entry: a BMP header of 65535 x 65535 at 32 bits, then padding.
  std::string junk;
  hostile::Le32(junk, 40);
  hostile::Le32(junk, 65535);
  hostile::Le32(junk, 2 * 65535);
  hostile::Le16(junk, 1);
  hostile::Le16(junk, 32);
  junk += std::string(24, '\0');
  junk.resize(std::max(trailing, junk.size()), '\x55');
  return ico + junk;
}

// A TIFF whose one strip is a complete progressive JPEG of width x height (RGB at full
// resolution, flat grey).
inline std::string ProgressiveJpegInTiff(uint32_t width, uint32_t height) {
  const std::string jpeg = PaddedProgressiveJpeg(int(width), int(height), 0);
  return hostile::TiffFile(jpeg, {{256, 4, {width}},
                                  {257, 4, {height}},
                                  {258, 3, {8, 8, 8}},
                                  {259, 3, {7}},
                                  {262, 3, {2}},
                                  {273, 4, {8}},
                                  {277, 3, {3}},
                                  {278, 4, {height}},
                                  {279, 4, {uint32_t(jpeg.size())}},
                                  {284, 3, {1}}});
}

// An enhanced metafile of 800 x 800 pixels drawing `count` rectangles over each other.
inline std::string RectanglesEmf(uint32_t count) {
  std::string body;
  for (uint32_t i = 0; i < count; ++i) {
    hostile::Le32(body, 43);  // EMR_RECTANGLE
    hostile::Le32(body, 24);
    const uint32_t inset = i % 300;
    hostile::Le32(body, inset), hostile::Le32(body, inset), hostile::Le32(body, 800 - inset),
        hostile::Le32(body, 800 - inset);
  }
  std::string eof;
  hostile::Le32(eof, 14), hostile::Le32(eof, 20), hostile::Le32(eof, 0), hostile::Le32(eof, 16),
      hostile::Le32(eof, 20);
  std::string header;
  hostile::Le32(header, 1);
  hostile::Le32(header, 88);
  for (int i = 0; i < 4; ++i) hostile::Le32(header, i < 2 ? 0 : 799);  // bounds
  hostile::Le32(header, 0), hostile::Le32(header, 0), hostile::Le32(header, 21166), hostile::Le32(header, 21166);
  hostile::Le32(header, 0x464D4520);
  hostile::Le32(header, 0x10000);
  hostile::Le32(header, uint32_t(88 + body.size() + eof.size()));
  hostile::Le32(header, count + 2);
  hostile::Le16(header, 1);
  hostile::Le16(header, 0);
  hostile::Le32(header, 0), hostile::Le32(header, 0), hostile::Le32(header, 0);
  hostile::Le32(header, 800), hostile::Le32(header, 800);  // device in pixels
  hostile::Le32(header, 211), hostile::Le32(header, 211);  // and millimetres
  return header + body + eof;
}

// A placeable Windows metafile of 800 x 800 drawing `count` rectangles over each other.
inline std::string RectanglesWmf(uint32_t count) {
  std::string records;
  auto record = [&](uint16_t function, std::vector<uint16_t> params) {
    hostile::Le32(records, uint32_t(3 + params.size()));
    hostile::Le16(records, function);
    for (uint16_t p : params) hostile::Le16(records, p);
  };
  record(0x020B, {0, 0});        // SetWindowOrg
  record(0x020C, {800, 800});    // SetWindowExt
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t inset = uint16_t(i % 300);
    record(0x041B, {uint16_t(800 - inset), uint16_t(800 - inset), inset, inset});  // Rectangle
  }
  record(0x0000, {});
  std::string wmf;
  hostile::Le32(wmf, 0x9AC6CDD7);
  hostile::Le16(wmf, 0);
  hostile::Le16(wmf, 0), hostile::Le16(wmf, 0), hostile::Le16(wmf, 800), hostile::Le16(wmf, 800);
  hostile::Le16(wmf, 96);
  hostile::Le32(wmf, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(wmf[i]) | (uint8_t(wmf[i + 1]) << 8));
  hostile::Le16(wmf, sum);
  hostile::Le16(wmf, 1);
  hostile::Le16(wmf, 9);
  hostile::Le16(wmf, 0x300);
  hostile::Le32(wmf, uint32_t((18 + records.size()) / 2));
  hostile::Le16(wmf, 0);
  hostile::Le32(wmf, 7);
  hostile::Le16(wmf, 0);
  return wmf + records;
}

// One hostile file: its name and how to make it.
struct HostilePicture {
  const char* name;
  std::function<std::string()> make;
};

// Every kind, at the sizes of the report: pictures of 16,000 to 17,000 pixels a side (12,000
// x 9,000 for the JPEG inside a TIFF) whose real pixel data is at most about a megabyte.
inline std::vector<HostilePicture> HostilePictureKinds() {
  constexpr size_t kPadding = 10u << 20;
  return {
      {"shared-strips.tif", [] { return SharedStripsTiff(17000, 17000); }},
      {"shared-tiles.tif", [] { return SharedTilesTiff(17000, 17000); }},
      {"zeros-after-stream.png", [] { return ZerosAfterStreamPng(17000, 17000, kPadding); }},
      {"empty-stored-blocks.png", [] { return EmptyStoredBlocksPng(17000, 17000, kPadding); }},
      {"zeros-in-last-scan.jpg", [] { return ZerosInLastScanJpeg(17000, 17000, kPadding); }},
      {"comments.gif", [] { return CommentedGif(16000, 16000, kPadding); }},
      {"trailing.bmp", [] { return TrailingBytesRleBmp(16000, 16000, kPadding); }},
      {"trailing.pcx", [] { return TrailingBytesPcx(16000, 16000, kPadding); }},
      {"junk-entry.ico", [] { return JunkEntryIcon(ZerosAfterStreamPng(16384, 16384, 0), kPadding); }},
      {"progressive-in.tif", [] { return ProgressiveJpegInTiff(12000, 9000); }},
      {"palette.png", [] { return PalettePng(16000, 16000); }},
      {"records.emf", [] { return RectanglesEmf(100000); }},
      {"records.wmf", [] { return RectanglesWmf(100000); }},
  };
}

// A picture file of the tests by its name: a hostile kind, which may be refused, or an
// ordinary large picture, which must be read.
struct PictureFileKind {
  std::string name;
  bool ordinary = false;
};

// A test's parameter shows as the file's name.
inline void PrintTo(const PictureFileKind& kind, std::ostream* out) { *out << kind.name; }

// Every hostile kind, then every ordinary large picture.
inline std::vector<PictureFileKind> PictureFileKinds() {
  std::vector<PictureFileKind> kinds;
  for (const HostilePicture& kind : HostilePictureKinds()) kinds.push_back({kind.name, false});
  for (const OrdinaryLargePicture& kind : OrdinaryLargePictureKinds()) kinds.push_back({kind.name, true});
  return kinds;
}

// Whether the file is a metafile, whose playing is held to seconds.
inline bool IsMetafileName(const std::string& name) { return name.ends_with(".emf") || name.ends_with(".wmf"); }

// "<file>_<way>" with every character but letters and digits as '_': a test's name.
inline std::string KindWayTestName(const std::string& file, const std::string& way) {
  std::string name = file + "_" + way;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace kv::test
