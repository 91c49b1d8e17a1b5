#pragma once
// ZIP archives with entries of many zero bytes, as anyone can mail them: deflate packs
// zeros about a thousandfold, so a file of a few MB claims gigabytes. The deflated data is
// put together from two compressed megabytes (the second compressed with zeros before it,
// so it can follow any megabyte of zeros), so making it costs milliseconds, not the
// minutes that compressing gigabytes would.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kv::test {

struct StoredZipEntry {
  std::string name;
  std::string data;  // as stored
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t size = 0;  // unpacked
};

inline StoredZipEntry PlainZipEntry(const std::string& name, const std::string& bytes) {
  return {name, bytes, 0, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))),
          bytes.size()};
}

// An entry of `megabytes` MB of zeros, deflated.
inline StoredZipEntry ZeroZipEntry(const std::string& name, uint32_t megabytes) {
  const std::string zeros(size_t{1} << 20, '\0');
  const auto compress = [&zeros](bool afterZeros) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    if (afterZeros) deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(zeros.data()), 32768);
    std::string out(deflateBound(&z, uLong(zeros.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);  // ends on a byte, so pieces can follow one another
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
  };
  StoredZipEntry entry{name, compress(false), 8, 0, uint64_t(megabytes) << 20};
  const std::string more = compress(true);
  for (uint32_t i = 1; i < megabytes; ++i) entry.data += more;
  entry.data += std::string("\x03\x00", 2);  // an empty last block
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
  uLong crc = one;
  for (uint32_t i = 1; i < megabytes; ++i) crc = crc32_combine(crc, one, z_off_t(zeros.size()));
  entry.crc = uint32_t(crc);
  return entry;
}

// Writes the entries as a ZIP archive (each below 4 GB); false when the file cannot be written.
inline bool WriteStoredZip(const std::filesystem::path& path, const std::vector<StoredZipEntry>& entries) {
  std::string out, directory;
  const auto put = [](std::string& to, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to += char((value >> (8 * i)) & 0xFF);
  };
  for (const StoredZipEntry& e : entries) {
    const uint64_t offset = out.size();
    const auto header = [&](std::string& to, bool central) {
      put(to, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) put(to, 20, 2);  // made by
      put(to, 20, 2);               // needed
      put(to, 0, 2);                // flags
      put(to, e.method, 2);
      put(to, 0, 2);     // time
      put(to, 0x21, 2);  // 1 January 1980
      put(to, e.crc, 4);
      put(to, e.data.size(), 4);
      put(to, e.size, 4);
      put(to, e.name.size(), 2);
      put(to, 0, 2);  // extra field
      if (central) {
        put(to, 0, 2);  // comment
        put(to, 0, 2);  // disk
        put(to, 0, 2);  // internal attributes
        put(to, 0, 4);  // external attributes
        put(to, offset, 4);
      }
      to += e.name;
    };
    header(out, false);
    out += e.data;
    header(directory, true);
  }
  const uint64_t start = out.size();
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);  // disks
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory.size(), 4);
  put(out, start, 4);
  put(out, 0, 2);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), std::streamsize(out.size()));
  return bool(file.flush());
}

}  // namespace kv::test
