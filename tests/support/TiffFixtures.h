#pragma once
// TIFF files changed after they were written: the size their first directory states.
#include <cstdint>
#include <string>

namespace kv::test {

// The file with the picture's width and height in its first directory replaced (written as
// 32-bit values); the strips stay as they were.
inline std::string WithTiffSize(std::string tiff, uint32_t width, uint32_t height) {
  if (tiff.size() < 8) return tiff;
  const bool msb = tiff[0] == 'M';
  auto at = [&](size_t i) { return uint32_t(uint8_t(tiff[i])); };
  auto get = [&](size_t i, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= at(i + size_t(k)) << (8 * (msb ? bytes - 1 - k : k));
    return v;
  };
  auto put = [&](size_t i, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) tiff[i + size_t(k)] = char((v >> (8 * (msb ? bytes - 1 - k : k))) & 0xFF);
  };
  const size_t directory = get(4, 4);
  if (directory + 2 > tiff.size()) return tiff;
  const uint32_t entries = get(directory, 2);
  for (uint32_t i = 0; i < entries && directory + 14 + 12 * size_t(i) <= tiff.size(); ++i) {
    const size_t e = directory + 2 + 12 * size_t(i);
    const uint32_t tag = get(e, 2);
    if (tag != 256 && tag != 257) continue;
    put(e + 2, 4, 2);  // LONG
    put(e + 4, 1, 4);
    put(e + 8, tag == 256 ? width : height, 4);
  }
  return tiff;
}

}  // namespace kv::test
