#pragma once
// Files for the toolkit's own picture readers, which the poster program asks for the formats
// the suite's readers do not know: a lossless WebP of a few dozen bytes whose one colour
// fills 16384 x 16384 pixels, and an Apple icon file holding a PNG of that size.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/LargePictures.h"

namespace kv::test {

namespace detail {

// Bits written least significant first, as a lossless WebP stream holds them.
class LowBitsFirst {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (filled_ == 0) bytes_ += '\0';
      if ((value >> i) & 1) bytes_.back() = char(uint8_t(bytes_.back()) | (1u << filled_));
      filled_ = (filled_ + 1) % 8;
    }
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int filled_ = 0;
};

inline void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

inline void PutBe32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}

}  // namespace detail

// A lossless WebP of width x height (at most 16384 a side) in one colour: no transforms, no
// colour cache, and each of its five codes a single symbol, so that every pixel takes no
// bit at all. With `alpha` its header says it has transparency.
inline std::string OneColourLosslessWebp(uint32_t width, uint32_t height, bool alpha) {
  detail::LowBitsFirst bits;
  bits.Put(0x2F, 8);  // the signature
  bits.Put(width - 1, 14);
  bits.Put(height - 1, 14);
  bits.Put(alpha ? 1 : 0, 1);
  bits.Put(0, 3);  // version
  bits.Put(0, 1);  // no transform
  bits.Put(0, 1);  // no colour cache
  bits.Put(0, 1);  // one group of codes for the whole picture
  for (int code = 0; code < 5; ++code) {
    bits.Put(1, 1);  // a simple code
    bits.Put(0, 1);  // of one symbol
    bits.Put(0, 1);  // written in one bit
    bits.Put(0, 1);  // symbol 0
  }
  std::string payload = bits.Bytes();
  payload.resize(14, '\0');
  std::string chunk = "VP8L";
  detail::PutLe32(chunk, uint32_t(payload.size()));
  chunk += payload;
  std::string file = "RIFF";
  detail::PutLe32(file, uint32_t(4 + chunk.size()));
  return file + "WEBP" + chunk;
}

// An Apple icon file whose one entry (of the type for 512 x 512 pictures at double
// resolution) holds the PNG `png`, whatever its size.
inline std::string IconFileHolding(const std::string& png) {
  std::string entry = "ic10";
  detail::PutBe32(entry, uint32_t(8 + png.size()));
  entry += png;
  std::string file = "icns";
  detail::PutBe32(file, uint32_t(8 + entry.size()));
  return file + entry;
}

// An icon file holding a flat 24-bit PNG of side x side, written through a file in `folder`.
inline std::string IconFileOfFlatPng(const std::filesystem::path& folder, uint32_t side) {
  const std::filesystem::path png = folder / "icon-entry.png";
  if (!WriteFlatPng(png, side, side)) return {};
  std::ifstream in(png, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(png);
  return IconFileHolding(bytes);
}

}  // namespace kv::test
