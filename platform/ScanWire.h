#pragma once
// The records the scanner helper "kolvane-scan" writes and the programs read (see
// platform/Scanner.h): a kind byte, a length (32 bits, little-endian, kMaxRecordBytes at
// most) and that many bytes. Shared by both ends, so it needs nothing but the C library.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace kv::scan::wire {

enum Kind : uint8_t {
  kDevice = 'D',      // name, vendor, model, type, each ended by a zero byte
  kChoice = 'C',      // option name, then its values, each ended by a zero byte
  kRange = 'R',       // three 32-bit numbers: lowest, highest and current resolution
  kArea = 'A',        // six 32-bit numbers in tenths of a millimetre: the glass's width and height, the area's left, top, right, bottom
  kResolution = 'I',  // one 32-bit number: the resolution of the scan
  kFrame = 'P',       // six 32-bit numbers: kind, last frame, bytes per line, pixels per line, lines, depth
  kBytes = 'B',       // bytes of the running frame
  kPageEnd = 'G',     // the frames of one page are complete
  kFailure = 'F',     // one 32-bit number: a ScanResult
  kDone = 'Z',        // the helper has finished
};
constexpr uint32_t kMaxRecordBytes = 1u << 20;

// Writes one record to a descriptor; false when it cannot be written whole.
inline bool WriteRecord(int fd, uint8_t kind, const void* data, size_t size) {
  if (size > kMaxRecordBytes) return false;
  const uint8_t head[5] = {kind, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  const auto writeAll = [fd](const uint8_t* p, size_t n) {
    while (n > 0) {
      const ssize_t done = ::write(fd, p, n);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      p += done;
      n -= size_t(done);
    }
    return true;
  };
  return writeAll(head, 5) && (size == 0 || writeAll(static_cast<const uint8_t*>(data), size));
}

}  // namespace kv::scan::wire
