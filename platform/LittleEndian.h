#pragma once
// Little-endian fields of the file formats the program reads and writes itself (bitmap
// and metafile headers and records, archive values), at any alignment. The one reader
// and writer of such fields: every format goes through these.
#include <cstdint>
#include <string>

namespace kv {

inline uint16_t Le16(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int16_t LeI16(const void* at) { return int16_t(Le16(at)); }
inline int32_t LeI32(const void* at) { return int32_t(Le32(at)); }

inline void StoreLe16(void* at, uint16_t v) {
  auto* p = static_cast<uint8_t*>(at);
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
inline void StoreLe32(void* at, uint32_t v) {
  auto* p = static_cast<uint8_t*>(at);
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
inline void PutLe16(std::string& out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
inline void PutLe32(std::string& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

}  // namespace kv
