#pragma once
// CRC-32 of files and strings (the checksum of zlib and ZIP: reflected polynomial
// 0xEDB88320, start value 0xFFFFFFFF, final value complemented). The album code stores it
// to notice changed or damaged resource files.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The results are the error numbers the stored data has always used (Windows numbering):
// 0 success, 2 file not found, 3 folder not found, 4 too many open files, 5 access denied
// (also for a folder given as file), 8 out of memory, 23 read error, 24 size not readable.
// The checksum is 0xFFFFFFFF complemented over the bytes read so far, so it is 0 when
// nothing could be read.
class CCrc32Static {
 public:
  CCrc32Static() = default;
  virtual ~CCrc32Static();

  static uint32_t FileCrc32(const std::string& fileName, uint32_t& crc32);
  // Reads through memory views of at most 10 MiB each.
  static uint32_t FileCrc32Mapped(const std::string& fileName, uint32_t& crc32);
  static uint32_t FileCrc32ByteWise(const std::string& fileName, uint32_t& crc32);
  static uint32_t StringCrc32(const char* text, uint32_t& crc32);

  static bool GetFileSize64(int fd, uint64_t& size);
  // One table step on the running register (not complemented).
  static void UpdateCrc32(uint8_t byte, uint32_t& crc32);
};

// Seams for tests that need a read to fail or the file to change half-way.
namespace kv::crc32_testing {
using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size);
// Stands in for read(2) in the block readers; nullptr restores it.
void SetReadFunction(ReadFunction read);
// Called by the mapped reader after it has taken the file's size and before it maps.
using BeforeMapHook = void (*)(const std::string& fileName);
void SetBeforeMapHook(BeforeMapHook hook);
}  // namespace kv::crc32_testing
