// Header readers of the picture formats the program knows. They read a few fields at
// known offsets and walk block and chunk lists without decoding pixels.
#include "foundation/PictureFileInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/BmpFile.h"
#include "foundation/PlaceableMetafile.h"
#include "platform/LittleEndian.h"
#include "platform/RegularFile.h"

namespace kv {

namespace {

// Random access to the first bytes of a file or a memory block.
class Source {
 public:
  virtual ~Source() = default;
  // Exactly `count` bytes at `offset`, or false.
  virtual bool Read(uint64_t offset, void* out, size_t count) = 0;
};

// Reads from a block it does not own; the caller's memory must stay in place while the source is
// in use.
class MemorySource : public Source {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  bool Read(uint64_t offset, void* out, size_t count) override {
    // Comparing with the bytes left avoids a sum that could wrap. With a size of 10 and an offset
    // of 8, a count of 4 fails against the remaining 2.
    if (!data_ || offset > size_ || count > size_ - offset) return false;
    std::memcpy(out, data_ + offset, count);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileSource : public Source {
 public:
  explicit FileSource(const std::filesystem::path& path) : in_(path) {}
  bool IsOpen() const { return bool(in_); }
  bool Read(uint64_t offset, void* out, size_t count) override {
    // A read past the end leaves the stream in a failed state that would make each later read
    // fail. The readers go on after such misses, for instance when they try ever shorter lengths,
    // so the state is cleared first.
    in_.clear();
    in_.seekg(std::streamoff(offset));
    return in_ && in_.read(static_cast<char*>(out), std::streamsize(count)) && size_t(in_.gcount()) == count;
  }

 private:
  kv::RegularFileStream in_;
};

uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
// The bytes are widened before shifting, since a high byte moved up by 24 does not fit a signed
// int.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The largest side reported for icons and enhanced metafiles; PNG and TIFF sides may go up to
// INT32_MAX.
constexpr int kMaxSide = 1 << 16;

bool ReadBmp(Source& s, PictureFileInfo& info) {
  uint8_t h[kBmpHeadersMaxSize];
  uint8_t size[4];
  // The first field behind the file header is the size of the info header, needed to work out the
  // shorter lengths below.
  if (!s.Read(kBmpFileHeaderSize, size, 4)) return false;
  // The headers, with the masks behind a short one where the file has them.
  size_t have = 0;
  // A read is all or nothing, so lengths are tried from long to short. For a 40-byte info header
  // these are the maximum, then 40 + 16 with the masks, then 40, each counted behind the file
  // header. The cap of 124 bounds the count whatever size the file states.
  for (size_t n : {kBmpHeadersMaxSize, size_t(kBmpFileHeaderSize) + std::min<uint32_t>(Le32(size), 124) + 16,
                   size_t(kBmpFileHeaderSize) + std::min<uint32_t>(Le32(size), 124)})
    if (s.Read(0, h, n)) {
      have = n;
      break;
    }
  BmpFileHeaders headers;
  if (!ReadBmpFileHeaders(h, have, headers)) return false;
  info.width = headers.width, info.height = headers.height, info.bitsPerPixel = headers.bitCount;
  info.compression = headers.IsRle() ? "RLE" : "keine";
  // Alpha is reported only when the file names a mask for it; a plain 32-bit bitmap counts as
  // opaque.
  info.hasAlpha = headers.bitCount == 32 && headers.compression == BI_BITFIELDS && headers.alphaMask != 0;
  info.format = kFileFormatBmp;
  return true;
}

// Steps from marker to marker until a frame header gives the size. It starts at 2, behind the
// start marker, and the guard ends the walk in files made of endless tiny segments.
bool ReadJpeg(Source& s, PictureFileInfo& info) {
  uint64_t at = 2;
  for (int guard = 0; guard < 10000; ++guard) {
    uint8_t m[2];
    if (!s.Read(at, m, 2)) return false;
    if (m[0] != 0xFF) return false;
    if (m[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // From here `at` points to the length field of the segment.
    at += 2;
    const uint8_t marker = m[1];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;                 // no frame before the data
    uint8_t len[2];
    if (!s.Read(at, len, 2)) return false;
    const uint16_t length = Be16(len);
    // The length counts its own two bytes. A smaller value is malformed, and a zero would keep the
    // walk on the spot.
    if (length < 2) return false;
    // The codes C0 to CF are frame headers except for C4, C8 and CC, which lie in the same range
    // but carry no picture size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      uint8_t f[6];
      // Two length bytes and the six read here make the minimum of 8. They hold the precision,
      // then height before width, then the number of components.
      if (length < 8 || !s.Read(at + 2, f, 6)) return false;
      info.height = Be16(f + 1);
      info.width = Be16(f + 3);
      // Each component counts as 8 bits, so three components give 24.
      info.bitsPerPixel = f[5] * 8;
      if (info.width <= 0 || info.height <= 0 || f[5] == 0) return false;
      info.compression = "JPEG";
      info.format = kFileFormatJpeg;
      return true;
    }
    at += length;
  }
  return false;
}

bool ReadPng(Source& s, PictureFileInfo& info) {
  uint8_t h[8 + 8 + 13];
  // The signature was already matched by DetectPictureFormat, so only the first chunk's length and
  // type are tested.
  if (!s.Read(0, h, sizeof h) || Be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
  const uint32_t width = Be32(h + 16), height = Be32(h + 20);
  const int depth = h[24], colorType = h[25];
  // Samples per pixel, indexed by colour type; 0 marks the types that do not exist. The range test
  // below comes before the lookup so that the index stays inside the table.
  static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  // Sizes are given as the header states them (at most 2^31 - 1 by the format), as for a
  // TIFF: a reader decides whether it can take the picture and says why not.
  if (width == 0 || height == 0 || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX) || colorType > 6 ||
      kChannels[colorType] == 0)
    return false;
  info.width = int(width), info.height = int(height);
  // Depth 8 with colour type 6 gives 32 bits, and a palette picture of depth 4 gives 4.
  info.bitsPerPixel = depth * kChannels[colorType];
  info.compression = "Deflate";
  info.hasAlpha = colorType == 4 || colorType == 6;
  // A transparency chunk comes before the first data chunk.
  uint64_t at = 8 + 8 + 13 + 4;
  for (int guard = 0; !info.hasAlpha && guard < 10000; ++guard) {
    uint8_t c[8];
    // Running out of data ends just the search for transparency; the size already read stands.
    if (!s.Read(at, c, 8)) break;
    if (std::memcmp(c + 4, "tRNS", 4) == 0) info.hasAlpha = true;
    if (std::memcmp(c + 4, "IDAT", 4) == 0 || std::memcmp(c + 4, "IEND", 4) == 0) break;
    // Length, type and checksum take 12 bytes around the data, so a chunk with 9 data bytes moves
    // on by 21. The sum is 64 bits wide and does not wrap on a huge length.
    at += 12 + uint64_t(Be32(c));
  }
  info.format = kFileFormatPng;
  return true;
}

bool ReadGif(Source& s, PictureFileInfo& info) {
  uint8_t h[13];
  if (!s.Read(0, h, sizeof h)) return false;
  int width = Le16(h + 6), height = Le16(h + 8);
  int bits = (h[10] & 0x80) ? (h[10] & 7) + 1 : 8;
  // The low three bits n of the flags mean 2 << n colours of three bytes. Flags of 0x87 give 3 *
  // 256 = 768 bytes, so the blocks start at 781.
  uint64_t at = 13 + ((h[10] & 0x80) ? 3u * (2u << (h[10] & 7)) : 0u);
  for (int guard = 0; guard < 100000; ++guard) {
    uint8_t kind;
    if (!s.Read(at, &kind, 1)) return false;
    ++at;
    if (kind == 0x2C) {  // the first picture
      uint8_t d[9];
      if (!s.Read(at, d, sizeof d)) return false;
      // Where the screen size has a zero side, the first picture's own size is used for both.
      if (width == 0 || height == 0) width = Le16(d + 4), height = Le16(d + 6);
      // A colour table of the picture's own replaces the global one, and so does its depth.
      if (d[8] & 0x80) bits = (d[8] & 7) + 1;
      break;
    }
    if (kind != 0x21) return false;
    uint8_t label;
    if (!s.Read(at, &label, 1)) return false;
    ++at;
    for (;;) {  // sub-blocks up to the empty one
      uint8_t n;
      if (!s.Read(at, &n, 1)) return false;
      ++at;
      if (!n) break;
      if (label == 0xF9 && n >= 4) {
        uint8_t flags;
        if (!s.Read(at, &flags, 1)) return false;
        // Bit 0 says that a transparent colour is set. If several control blocks precede the first
        // picture, the last one decides. Reading the flags leaves `at` alone, so the step below
        // still passes over the whole sub-block.
        info.hasAlpha = (flags & 1) != 0;
      }
      at += n;
    }
  }
  if (width <= 0 || height <= 0) return false;
  info.width = width, info.height = height, info.bitsPerPixel = bits;
  info.compression = "LZW";
  info.format = kFileFormatGif;
  return true;
}

bool ReadPcx(Source& s, PictureFileInfo& info) {
  uint8_t h[128];
  if (!s.Read(0, h, sizeof h)) return false;
  const int xmin = Le16(h + 4), ymin = Le16(h + 6), xmax = Le16(h + 8), ymax = Le16(h + 10);
  if (xmax < xmin || ymax < ymin || h[65] == 0) return false;
  // The corners are inclusive: 0 to 639 makes a width of 640.
  info.width = xmax - xmin + 1, info.height = ymax - ymin + 1;
  // Bits per plane times planes, so 8 bits in 3 planes give 24.
  info.bitsPerPixel = h[3] * h[65];
  info.compression = h[2] == 1 ? "RLE" : "keine";
  info.hasAlpha = h[3] == 8 && h[65] == 4;
  info.format = kFileFormatPcx;
  return true;
}

// Looks at each entry's picture and reports the one with the most pixels, or the deeper one among
// equals. Size and depth come from the picture data, not from the directory entry.
bool ReadIcon(Source& s, PictureFileInfo& info, int format) {
  uint8_t h[6];
  if (!s.Read(0, h, sizeof h)) return false;
  const int count = Le16(h + 4);
  bool found = false;
  for (int i = 0; i < count; ++i) {
    uint8_t e[16];
    // A directory that is cut off fails the whole file, while an entry pointing at unreadable data
    // is merely skipped below.
    if (!s.Read(6 + 16 * uint64_t(i), e, sizeof e)) return false;
    // 26 bytes reach exactly as far as the colour type of a PNG, the last field needed here.
    uint8_t d[26];
    if (!s.Read(Le32(e + 12), d, sizeof d)) continue;
    int w, hgt, bits;
    bool png = std::memcmp(d, kPngSignature, 8) == 0;
    if (png) {
      static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
      // Limited while still unsigned, because a value above INT32_MAX could turn negative as an
      // int.
      w = int(std::min<uint32_t>(Be32(d + 16), kMaxSide)), hgt = int(std::min<uint32_t>(Be32(d + 20), kMaxSide));
      bits = d[25] <= 6 ? d[24] * kChannels[d[25]] : 0;
    } else {
      if (Le32(d) != 40) continue;
      // The stored height covers the colour rows and the mask rows together, so 64 means an icon
      // 32 high.
      w = int32_t(Le32(d + 4)), hgt = int32_t(Le32(d + 8)) / 2, bits = Le16(d + 14);
    }
    if (w <= 0 || hgt <= 0 || w > kMaxSide || hgt > kMaxSide) continue;
    // The widest case is 65536 * 65536 = 2^32 pixels, too many for an int.
    const int64_t pixels = int64_t(w) * hgt, best = int64_t(info.width) * info.height;
    if (!found || pixels > best || (pixels == best && bits > info.bitsPerPixel)) {
      info.width = w, info.height = hgt, info.bitsPerPixel = bits;
      info.compression = png ? "Deflate" : "keine";
      found = true;
    }
  }
  if (!found) return false;
  info.hasAlpha = true;  // every icon carries a mask
  info.format = format;
  return true;
}

// The first directory of a TIFF file. Sides are given as the file states them (up to
// the largest int), so a reader can refuse an oversized picture by its size alone.
bool ReadTiff(Source& s, PictureFileInfo& info) {
  uint8_t h[8];
  if (!s.Read(0, h, sizeof h)) return false;
  // DetectPictureFormat lets only II and MM files through, so one letter settles the byte order
  // for all later fields.
  const bool big = h[0] == 'M';
  auto u16 = [big](const uint8_t* p) { return big ? Be16(p) : Le16(p); };
  auto u32 = [big](const uint8_t* p) { return big ? Be32(p) : Le32(p); };
  const uint32_t directory = u32(h + 4);
  uint8_t n[2];
  // The file header takes the first 8 bytes, so a directory cannot start inside them.
  if (directory < 8 || !s.Read(directory, n, 2)) return false;
  const int entries = u16(n);
  uint64_t width = 0, height = 0;
  // These values stand for tags the directory does not contain.
  uint32_t compression = 1, photometric = 2, samples = 1, bits = 1;
  bool extra = false;
  for (int i = 0; i < entries; ++i) {
    uint8_t e[12];
    if (!s.Read(directory + 2 + 12 * uint64_t(i), e, sizeof e)) return false;
    const uint16_t tag = u16(e), type = u16(e + 2);
    const uint32_t count = u32(e + 4);
    // A short or long held in the entry itself; for a longer list of shorts its first
    // value, read from where the entry points.
    uint32_t value = 0;
    // Values are packed from the start of the four-byte field, so reading two bytes there works in
    // either byte order. Two shorts still fit; three, such as the depths 8, 8, 8, are stored
    // elsewhere.
    if (type == 3 && count <= 2) {
      value = u16(e + 8);
    } else if (type == 4 && count == 1) {
      value = u32(e + 8);
    } else if (type == 3) {
      uint8_t first[2];
      if (!s.Read(u32(e + 8), first, 2)) return false;
      value = u16(first);
    } else {
      // Entries of other types are passed over, as are lists of longs.
      continue;
    }
    switch (tag) {
      case 256: width = value; break;
      case 257: height = value; break;
      case 258: bits = value; break;
      case 259: compression = value; break;
      case 262: photometric = value; break;
      case 277: samples = value; break;
      case 338: extra = value == 1 || value == 2; break;  // the first extra sample is opacity
      default: break;
    }
  }
  // The limits of 64 keep the product of bits and samples at 4096 or less, so it cannot overflow.
  if (width == 0 || height == 0 || samples == 0 || bits == 0 || bits > 64 || samples > 64) return false;
  info.width = int(std::min<uint64_t>(width, INT32_MAX));
  info.height = int(std::min<uint64_t>(height, INT32_MAX));
  // In a palette picture the bits are the index itself. Otherwise the first sample's depth is
  // taken for all of them, so 8 bits and 3 samples give 24.
  info.bitsPerPixel = int(photometric == 3 ? bits : bits * samples);
  switch (compression) {
    case 1: info.compression = "keine"; break;
    case 2: case 3: case 4: case 32773: info.compression = "RLE"; break;
    case 5: info.compression = "LZW"; break;
    case 6: case 7: info.compression = "JPEG"; break;
    case 8: case 32946: info.compression = "Deflate"; break;
    default: break;
  }
  info.hasAlpha = extra;
  info.format = kFileFormatTiff;
  return true;
}

// Metafiles: a placeable metafile gives its bounding box, a plain one no size; an
// enhanced metafile gives its frame in pixels of the device it was made on.
bool ReadWmf(Source& s, PictureFileInfo& info) {
  uint8_t h[kPlaceableMetafileHeaderSize];
  // A plain metafile may be shorter than a placeable header, so 18 bytes are read first and the
  // full header only after the key is found.
  if (!s.Read(0, h, 18)) return false;
  if (StartsWithPlaceableKey(h, 18)) {
    PlaceableMetafileHeader header;
    if (!s.Read(0, h, sizeof h) || !ReadPlaceableMetafileHeader(h, sizeof h, header)) return false;
    // The box may have its corners swapped, hence the absolute values.
    info.width = std::abs(header.Box().Width()), info.height = std::abs(header.Box().Height());
  }
  info.bitsPerPixel = 24;
  info.compression = "keine";
  info.format = kFileFormatWmf;
  return true;
}

bool ReadEmf(Source& s, PictureFileInfo& info) {
  uint8_t h[88];
  if (!s.Read(0, h, sizeof h)) return false;
  // The differences are taken in 64 bits, since two int32 coordinates can lie further apart than
  // an int holds.
  const int64_t frameW = int64_t(int32_t(Le32(h + 32))) - int32_t(Le32(h + 24));
  const int64_t frameH = int64_t(int32_t(Le32(h + 36))) - int32_t(Le32(h + 28));
  const int64_t devW = int32_t(Le32(h + 72)), devH = int32_t(Le32(h + 76));
  const int64_t mmW = int32_t(Le32(h + 80)), mmH = int32_t(Le32(h + 84));
  if (mmW > 0 && mmH > 0 && devW > 0 && devH > 0) {
    // The frame is in hundredths of a millimetre. A frame of 21000 on a device of 1920 pixels and
    // 480 mm gives 21000 * 1920 / 48000 = 840 pixels.
    info.width = int(std::clamp<int64_t>(std::llabs(frameW) * devW / (mmW * 100), 0, kMaxSide));
    info.height = int(std::clamp<int64_t>(std::llabs(frameH) * devH / (mmH * 100), 0, kMaxSide));
  } else {  // no device record: the bounds, which are inclusive
    info.width = int(std::clamp<int64_t>(int64_t(int32_t(Le32(h + 16))) - int32_t(Le32(h + 8)) + 1, 0, kMaxSide));
    info.height = int(std::clamp<int64_t>(int64_t(int32_t(Le32(h + 20))) - int32_t(Le32(h + 12)) + 1, 0, kMaxSide));
  }
  info.bitsPerPixel = 24;
  info.compression = "keine";
  info.format = kFileFormatEmf;
  return true;
}

bool ReadInfo(Source& s, PictureFileInfo& info) {
  uint8_t probe[48] = {};
  size_t have = 0;
  // A source refuses a read that is longer than its data, so the probe shrinks until one fits; a
  // file of 20 bytes is judged by its first 16. The longest probe covers the enhanced metafile
  // mark, which ends at byte 44.
  for (size_t n : {size_t(48), size_t(16), size_t(8), size_t(4), size_t(2)})
    if (s.Read(0, probe, n)) {
      have = n;
      break;
    }
  info = PictureFileInfo();
  bool ok = false;
  switch (DetectPictureFormat(probe, have)) {
    case kFileFormatBmp: ok = ReadBmp(s, info); break;
    case kFileFormatJpeg: ok = ReadJpeg(s, info); break;
    case kFileFormatPng: ok = ReadPng(s, info); break;
    case kFileFormatGif: ok = ReadGif(s, info); break;
    case kFileFormatPcx: ok = ReadPcx(s, info); break;
    case kFileFormatIco: ok = ReadIcon(s, info, kFileFormatIco); break;
    case kFileFormatCur: ok = ReadIcon(s, info, kFileFormatCur); break;
    case kFileFormatWmf: ok = ReadWmf(s, info); break;
    case kFileFormatEmf: ok = ReadEmf(s, info); break;
    case kFileFormatTiff: ok = ReadTiff(s, info); break;
    default: break;
  }
  // A reader may fail after filling some fields, so the caller gets a reset record instead of a
  // partial one.
  if (!ok) info = PictureFileInfo();
  return ok;
}

}  // namespace

// Tests the leading bytes and needs just as many of them as each format's mark takes, so short
// data falls through to the unknown format.
int DetectPictureFormat(const void* data, size_t size) {
  const auto* d = static_cast<const uint8_t*>(data);
  if (!d) return kFileFormatUnknown;
  if (size >= 2 && d[0] == 'B' && d[1] == 'M') return kFileFormatBmp;
  if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return kFileFormatJpeg;
  if (size >= 8 && std::memcmp(d, kPngSignature, 8) == 0) return kFileFormatPng;
  if (size >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return kFileFormatGif;
  // The mark is weak, mostly zero bytes, so a picture count above zero is required too.
  if (size >= 6 && Le16(d) == 0 && (Le16(d + 2) == 1 || Le16(d + 2) == 2) && Le16(d + 4) > 0)
    return Le16(d + 2) == 1 ? kFileFormatIco : kFileFormatCur;
  if (StartsWithPlaceableKey(d, size)) return kFileFormatWmf;
  // A plain metafile has no key and is known by its type, its header size of 9 words and its
  // version. An enhanced one also begins with 1, but its next word is 0, so the two do not
  // collide.
  if (size >= 6 && (Le16(d) == 1 || Le16(d) == 2) && Le16(d + 2) == 9 && (Le16(d + 4) == 0x0100 || Le16(d + 4) == 0x0300))
    return kFileFormatWmf;
  if (size >= 44 && Le32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0) return kFileFormatEmf;
  if (size >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) return kFileFormatTiff;
  // PCX has a mark of a single byte, so it is tested last and its version, encoding and depth must
  // be plausible as well.
  if (size >= 4 && d[0] == 0x0A && (d[1] <= 5 && d[1] != 1) && d[2] <= 1 &&
      (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8))
    return kFileFormatPcx;
  return kFileFormatUnknown;
}

bool GetPictureFileInfo(const std::filesystem::path& path, PictureFileInfo& info) {
  FileSource source(path);
  // The record is reset here too, so a file that cannot be opened leaves no values of an earlier
  // call.
  if (!source.IsOpen()) {
    info = PictureFileInfo();
    return false;
  }
  return ReadInfo(source, info);
}

bool GetPictureFileInfo(const void* data, size_t size, PictureFileInfo& info) {
  // Null data makes each read fail, which ends in an unknown format and false.
  MemorySource source(data, size);
  return ReadInfo(source, info);
}

}  // namespace kv
