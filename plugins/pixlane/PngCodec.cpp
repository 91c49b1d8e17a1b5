// PNG over libpng. libpng reports errors by jumping back to the frame that set its jump
// buffer; everything that frame owns lives in a state record outside it.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

// Compressed text and profile chunks are inflated in memory; a small file must not be
// able to ask for gigabytes.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Follows the image data as the library reads it and counts the bytes that make pixels:
// of each deflate block its input, but never more than it puts out, so empty stored
// blocks, the stream's end and whatever lies behind it count for nothing. The count goes
// to the picture budget as it grows.
class DeflateWitness {
 public:
  DeflateWitness() { ready_ = inflateInit(&z_) == Z_OK; }
  ~DeflateWitness() {
    if (ready_) inflateEnd(&z_);
  }
  DeflateWitness(const DeflateWitness&) = delete;
  DeflateWitness& operator=(const DeflateWitness&) = delete;

  void Feed(const uint8_t* data, size_t size) {
    if (!ready_ || done_) return;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = uInt(size);
    // The output is thrown away, all of it: a block's count is only right once it is out.
    while (!done_) {
      z_.next_out = scratch_;
      z_.avail_out = sizeof scratch_;
      const uInt before = z_.avail_in;
      const int result = inflate(&z_, Z_BLOCK);
      blockIn_ += before - z_.avail_in;
      blockOut_ += sizeof scratch_ - z_.avail_out;
      if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) done_ = true;
      if (done_ || (z_.data_type & 128)) {  // a block ends here
        completed_ += std::min(blockIn_, blockOut_);
        blockIn_ = blockOut_ = 0;
      }
      if (result == Z_BUF_ERROR || (z_.avail_in == 0 && z_.avail_out != 0)) break;
    }
    NoteRealPixelData(completed_ + std::min(blockIn_, blockOut_));
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  bool done_ = false;
  uint64_t completed_ = 0;
  uint64_t blockIn_ = 0;
  uint64_t blockOut_ = 0;
  Bytef scratch_[32768];
};

struct PngReader {
  Bytes data;
  size_t pos = 0;
  // Where the image data chunks' bytes lie, and the witness they are shown to as read.
  std::vector<std::pair<size_t, size_t>> imageData;
  DeflateWitness* witness = nullptr;
};

void ReadData(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (count > r->data.size() - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data.data() + r->pos, count);
  if (r->witness) {
    // The chunks lie in the file's order: from the first that ends after this read's start
    // to the last that begins before its end, however many tiny chunks the file has.
    auto chunk = std::partition_point(r->imageData.begin(), r->imageData.end(),
                                      [r](const std::pair<size_t, size_t>& c) { return c.second <= r->pos; });
    for (; chunk != r->imageData.end() && chunk->first < r->pos + count; ++chunk) {
      const size_t from = std::max(chunk->first, r->pos), to = std::min(chunk->second, r->pos + count);
      if (from < to) r->witness->Feed(r->data.data() + from, to - from);
    }
  }
  r->pos += count;
}

// libpng's own memory, drawn from the picture budget.
png_voidp BudgetPngMalloc(png_structp, png_alloc_size_t size) { return kv::BudgetMalloc(size_t(size)); }
void BudgetPngFree(png_structp, png_voidp block) { kv::BudgetFree(block); }


enum class Route { Indexed, Rgb, Rgba };

// What the chunk list of a file says before the library reads it: the bytes of all its
// image-data chunks, and whether a chunk claims more bytes than the file has left. The
// library takes a chunk's memory before it reads it, so a file of a hundred bytes whose
// text chunk claims a gigabyte would cost that gigabyte before the read fails.
struct ChunkList {
  uint64_t imageBytes = 0;
  bool overlong = false;
  std::vector<std::pair<size_t, size_t>> imageData;
};

struct PngDecodeState {
  PngReader reader;
  DeflateWitness witness;
  Raster* out = nullptr;
  int resultBits = 0;
  std::vector<uint8_t> scratch;      // a row the library reads that the picture does not keep
  kv::BudgetVector<uint8_t> unpacked;  // one sample per byte, for depths a picture cannot hold
  ChunkList chunks;
};

ChunkList ReadChunkList(Bytes data) {
  ChunkList list;
  for (size_t at = 8; at + 8 <= data.size();) {
    const uint8_t* c = data.data() + at;
    const uint64_t length = (uint64_t(c[0]) << 24) | (uint64_t(c[1]) << 16) | (uint64_t(c[2]) << 8) | c[3];
    if (std::memcmp(c + 4, "IDAT", 4) == 0) {
      const size_t bytes = size_t(std::min<uint64_t>(length, data.size() - at - 8));
      list.imageBytes += bytes;
      list.imageData.emplace_back(at + 8, at + 8 + bytes);
    }
    if (length + 12 > data.size() - at) {
      list.overlong = true;
      break;
    }
    if (std::memcmp(c + 4, "IEND", 4) == 0) break;
    at += size_t(length) + 12;
  }
  return list;
}

// Deflate codes at most 258 bytes in two bits: rows (with their filter bytes) that need
// more than 1032 times the compressed data cannot be in the file.
bool PlausibleImageData(uint64_t imageBytes, png_uint_32 width, png_uint_32 height, int bitDepth, int channels) {
  const uint64_t rowBytes = (uint64_t(width) * uint64_t(channels) * uint64_t(bitDepth) + 7) / 8 + 1;
  return rowBytes * height <= (imageBytes + 1) * 1032;
}

void StopWhenCancelled(png_structp png, png_uint_32, int) {
  if (DecodeCancelled()) png_error(png, "cancelled");
}

bool DecodeAfterJump(png_structp png, png_infop info, PngDecodeState& st) {
  png_set_read_fn(png, &st.reader, ReadData);
  png_set_user_limits(png, kv::kMaxPictureSide, kv::kMaxPictureSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Kept in the state: an error jumps out of this frame without running destructors.
  ChunkList& chunks = st.chunks;
  chunks = ReadChunkList(st.reader.data);
  if (chunks.overlong) return false;
  // The header check counts the image data without the zeros a writer left behind the
  // compressed stream (a stream never ends in them: its checksum closes it).
  for (auto it = chunks.imageData.rbegin(); it != chunks.imageData.rend(); ++it) {
    size_t end = it->second;
    while (end > it->first && st.reader.data[end - 1] == 0) --end;
    chunks.imageBytes -= it->second - end;
    if (end > it->first) break;
  }
  st.reader.imageData = chunks.imageData;
  st.reader.witness = &st.witness;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (!WithinDecodeLimits(width, height) ||
      !PlausibleImageData(chunks.imageBytes, width, height, bitDepth, png_get_channels(png, info)))
    return false;

  png_bytep transAlpha = nullptr;
  int numTrans = 0;
  png_color_16p transColor = nullptr;
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) &&
                       png_get_tRNS(png, info, &transAlpha, &numTrans, &transColor) != 0;
  png_colorp palette = nullptr;
  int numPalette = 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE && !png_get_PLTE(png, info, &palette, &numPalette)) return false;

  // One fully transparent palette entry (or grey level) is the file's transparent colour;
  // graded transparency becomes an alpha channel.
  int transparentIndex = -1;
  Route route;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    route = Route::Indexed;
    if (hasTrns && transAlpha) {
      int clear = 0, partial = 0;
      for (int i = 0; i < numTrans && i < numPalette; ++i) {
        if (transAlpha[i] == 0) {
          ++clear;
          transparentIndex = i;
        } else if (transAlpha[i] != 255) {
          ++partial;
        }
      }
      if (partial || clear > 1) route = Route::Rgba;
      if (route == Route::Rgba || clear == 0) transparentIndex = -1;
    }
  } else if (colorType == PNG_COLOR_TYPE_GRAY && (bitDepth <= 8 || !hasTrns)) {
    route = Route::Indexed;
    if (hasTrns && transColor && transColor->gray < (1u << bitDepth)) transparentIndex = transColor->gray;
  } else if (colorType == PNG_COLOR_TYPE_RGB && !hasTrns) {
    route = Route::Rgb;
  } else {
    route = Route::Rgba;
  }

  // Two-bit samples are unpacked to a byte each beside the picture; the picture itself is
  // two-tone, 16 colours, 256, or 24 or 32 bits. What the file buys is judged by its image
  // data alone: text, private chunks and padding buy nothing.
  const int depth = route != Route::Indexed ? (route == Route::Rgba ? 32 : 24)
                    : bitDepth == 1         ? 1
                    : bitDepth <= 4         ? 4
                                            : 8;
  const bool unpack = route == Route::Indexed && bitDepth == 2;
  const uint64_t decoderBytes = unpack && interlace != PNG_INTERLACE_NONE ? uint64_t(width) * height : 0;
  if (!Affordable(width, height, depth, decoderBytes, st.resultBits, chunks.imageBytes) || DecodeCancelled())
    return false;

  Raster& out = *st.out;
  if (route == Route::Indexed) {
    if (unpack) png_set_packing(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (!out.AllocateForEveryRow(int(width), int(height), depth, 1 << depth)) return false;
    RGBQUAD* table = out.Colors();
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < numPalette && i < (1 << depth); ++i)
        table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    } else {
      const int levels = 1 << std::min(bitDepth, 8);
      for (int i = 0; i < levels; ++i) {
        const auto v = uint8_t(i * 255 / (levels - 1));
        table[i] = RGBQUAD{v, v, v, 0};
      }
    }
    out.transparentIndex = transparentIndex;
  } else {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!out.AllocateForEveryRow(int(width), int(height), depth)) return false;
    out.hasAlpha = route == Route::Rgba;
  }
  const int passes = png_set_interlace_handling(png);
  png_set_read_status_fn(png, StopWhenCancelled);
  png_read_update_info(png, info);

  // Row by row, so that each row costs the budget as it is read: a file whose image data
  // makes more rows than it may buy stops at the row that passes it.
  st.scratch.resize(png_get_rowbytes(png, info) + 16);
  if (unpack && passes > 1) st.unpacked.resize(size_t(width) * height);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_bytep row = st.scratch.data();
      if (passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, pass))
        row = !unpack ? out.Row(int(y)) : passes > 1 ? st.unpacked.data() + size_t(y) * width : st.scratch.data();
      png_read_row(png, row, nullptr);
      if (unpack && passes == 1) PackIndices(row, int(width), out.BitCount(), out.Row(int(y)));
    }
  }
  png_read_end(png, nullptr);
  if (unpack && passes > 1)
    for (png_uint_32 y = 0; y < height; ++y)
      PackIndices(st.unpacked.data() + size_t(y) * width, int(width), out.BitCount(), out.Row(int(y)));
  for (png_uint_32 y = 0; y < height; ++y) out.ClearPadding(int(y));

  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX <= INT32_MAX &&
      resY <= INT32_MAX)
    out.SetResolution(int32_t(resX), int32_t(resY));
  out.format = kv::kFileFormatPng;
  return true;
}

void WriteData(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
void Flush(png_structp) {}

// Index `value` into a PNG row of `depth` bits per sample (most significant first).
void PutSample(uint8_t* row, int x, int depth, uint8_t value) {
  if (depth == 8) {
    row[x] = value;
    return;
  }
  const int perByte = 8 / depth;
  const int shift = 8 - depth * (x % perByte + 1);
  uint8_t& b = row[x / perByte];
  b = uint8_t((b & ~(((1 << depth) - 1) << shift)) | (value << shift));
}

uint8_t IndexAt(const PictureView& p, int x, int y) {
  const uint8_t* row = p.Row(y);
  switch (p.bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default: return row[x];
  }
}

struct PngEncodeState {
  std::string* out = nullptr;
  std::vector<uint8_t> row;
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
};

void EncodeAfterJump(png_structp png, png_infop info, const PictureView& p, const PictureView* mask, PngEncodeState& st) {
  png_set_write_fn(png, st.out, WriteData, Flush);
  const bool indexed = p.bitCount <= 8;
  // An indexed picture with transparent parts gets one more palette entry for them; the
  // PNG may need a deeper sample for it. A full palette leaves no room: then RGBA.
  const bool rgba = mask && (!indexed || p.numColors >= 256);
  int depth = p.bitCount;
  int clearIndex = -1;
  if (indexed) {
    for (uint32_t i = 0; i < p.numColors; ++i)
      st.palette.push_back(png_color{p.colors[i].rgbRed, p.colors[i].rgbGreen, p.colors[i].rgbBlue});
    if (st.palette.empty()) st.palette.push_back(png_color{0, 0, 0});
    if (mask && !rgba) {
      clearIndex = int(st.palette.size());
      st.palette.push_back(png_color{255, 255, 255});
      st.alpha.assign(st.palette.size(), 255);
      st.alpha[size_t(clearIndex)] = 0;
      while ((1u << depth) < st.palette.size()) depth *= 2;
    }
  }
  if (indexed && !rgba) {
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, st.palette.data(), int(st.palette.size()));
    if (!st.alpha.empty()) png_set_tRNS(png, info, st.alpha.data(), int(st.alpha.size()), nullptr);
  } else {
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8,
                 rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  if (p.header->biXPelsPerMeter > 0 && p.header->biYPelsPerMeter > 0)
    png_set_pHYs(png, info, png_uint_32(p.header->biXPelsPerMeter), png_uint_32(p.header->biYPelsPerMeter),
                 PNG_RESOLUTION_METER);
  png_write_info(png, info);

  st.row.assign(size_t(p.width) * 4 + 8, 0);
  for (int y = 0; y < p.height; ++y) {
    if (indexed && !rgba) {
      if (clearIndex < 0 && depth == p.bitCount) {
        png_write_row(png, p.Row(y));
        continue;
      }
      std::fill(st.row.begin(), st.row.end(), 0);
      for (int x = 0; x < p.width; ++x) {
        const bool clear = MaskOpacity(*mask, x, y) < 128;
        PutSample(st.row.data(), x, depth, clear ? uint8_t(clearIndex) : IndexAt(p, x, y));
      }
    } else if (rgba || p.bitCount != 24) {
      for (int x = 0; x < p.width; ++x) {
        const uint32_t c = PixelAt(p, x, y);
        uint8_t* px = st.row.data() + size_t(x) * (rgba ? 4 : 3);
        px[0] = uint8_t(c >> 16), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c);
        if (rgba) px[3] = MaskOpacity(*mask, x, y);
      }
    } else {
      const uint8_t* src = p.Row(y);
      for (int x = 0; x < p.width; ++x) {
        st.row[3 * size_t(x)] = src[3 * x + 2];
        st.row[3 * size_t(x) + 1] = src[3 * x + 1];
        st.row[3 * size_t(x) + 2] = src[3 * x];
      }
    }
    png_write_row(png, st.row.data());
  }
  png_write_end(png, info);
}

}  // namespace

bool DecodePng(Bytes data, const DecodeHints& hints, Raster& out) {
  PngDecodeState st;
  st.reader.data = data;
  st.out = &out;
  st.resultBits = hints.resultBits;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, nullptr,
                                             BudgetPngMalloc, BudgetPngFree);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out = Raster();
    return false;
  }
  bool ok = false;
  try {
    ok = DecodeAfterJump(png, info, st);
  } catch (...) {  // a row the picture budget refused
    png_destroy_read_struct(&png, &info, nullptr);
    out = Raster();
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) out = Raster();
  return ok;
}

int EncodePng(const PictureView& picture, const PictureView* mask, std::string& out) {
  if (picture.bitCount != 1 && picture.bitCount != 4 && picture.bitCount != 8 && picture.bitCount != 24)
    return kv::plugin::kSaveBadDepth;
  PngEncodeState st;
  std::string encoded;
  st.out = &encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return kv::plugin::kSaveEncodeFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kv::plugin::kSaveEncodeFailed;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return kv::plugin::kSaveEncodeFailed;
  }
  EncodeAfterJump(png, info, picture, mask, st);
  png_destroy_write_struct(&png, &info);
  out += encoded;
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
