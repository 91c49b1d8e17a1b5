#pragma once
// Scratch files of the fuzz targets, written the cheapest way: plainly (no atomic replace,
// no sync to disk) and archives with their entries stored, not deflated. A run writes one
// or two of them per input, so the program's own safe writers would cost more than the
// reading they set up.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ZipArchive.h"

namespace kv::fuzz {

inline bool WriteScratchFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bool(out);
}

// A ZIP archive of `entries`, each stored as it is.
inline bool WriteScratchZip(const std::filesystem::path& path, const std::vector<kv::ZipEntryData>& entries) {
  std::string local, central;
  auto put = [](std::string& to, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to += char((value >> (8 * i)) & 0xFF);
  };
  for (const kv::ZipEntryData& entry : entries) {
    const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), uInt(entry.bytes.size())));
    const auto size = uint32_t(entry.bytes.size()), name = uint32_t(entry.name.size());
    const auto offset = uint32_t(local.size());
    // Version 2.0, no flags, stored, no date; then the sizes and the name.
    for (std::string* header : {&local, &central}) {
      const bool isCentral = header == &central;
      put(*header, isCentral ? 0x02014b50 : 0x04034b50, 4);
      if (isCentral) put(*header, 20, 2);
      put(*header, 20, 2);
      put(*header, 0, 2);
      put(*header, 0, 2);
      put(*header, 0, 4);
      put(*header, crc, 4);
      put(*header, size, 4);
      put(*header, size, 4);
      put(*header, name, 2);
      put(*header, 0, 2);
      if (isCentral) {
        put(*header, 0, 2);  // comment
        put(*header, 0, 2);  // disk
        put(*header, 0, 2);  // internal attributes
        put(*header, 0, 4);  // external attributes
        put(*header, offset, 4);
      }
      *header += entry.name;
    }
    local += entry.bytes;
  }
  std::string end;
  put(end, 0x06054b50, 4);
  put(end, 0, 4);
  put(end, uint32_t(entries.size()), 2);
  put(end, uint32_t(entries.size()), 2);
  put(end, uint32_t(central.size()), 4);
  put(end, uint32_t(local.size()), 4);
  put(end, 0, 2);
  return WriteScratchFile(path, local + central + end);
}

}  // namespace kv::fuzz
