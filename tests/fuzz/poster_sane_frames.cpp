// Feeds scanner frames of arbitrary parameters and bytes to the frame reader: short,
// odd or oversized frames must be refused without touching memory outside the data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "poster/program/SaneFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each frame: format, depth, last flag (1 byte each), bytes per line, pixels per line,
  // lines (2 bytes each, lines -1 for 0xFFFF), data length (2 bytes), then the data.
  QImage picture;
  size_t at = 0;
  while (at + 11 <= size) {
    kv::poster::SaneFrameParams p;
    p.format = data[at] % 6;
    p.depth = data[at + 1] % 3 == 0 ? 1 : data[at + 1] % 3 == 1 ? 8 : 16;
    p.lastFrame = data[at + 2] & 1;
    const auto word = [&](size_t i) { return int(data[at + i] | (data[at + i + 1] << 8)); };
    p.bytesPerLine = word(3);
    p.pixelsPerLine = word(5);
    p.lines = word(7) == 0xFFFF ? -1 : word(7);
    const size_t length = std::min(size_t(word(9)), size - at - 11);
    const QByteArray bytes(reinterpret_cast<const char*>(data + at + 11), qsizetype(length));
    const QImage before = picture;
    if (!kv::poster::AddSaneFrame(picture, p, bytes) && picture != before) __builtin_trap();
    at += 11 + length;
  }
  return 0;
}
