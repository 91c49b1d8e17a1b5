#pragma once
// The reader of RIFF WAVE images held in memory: the format record and the samples of
// the "data" chunk. Every chunk is bounded by what its parent and the image hold, so a
// damaged or cut image is refused, never read past its end.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

struct WaveImage {
  uint16_t formatTag = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible, ...
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t avgBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  std::vector<uint8_t> extra;  // the format's extra bytes (none for PCM)
  std::vector<uint8_t> samples;

  // PCM of 8 or 16 bits or 32-bit float, also when an extensible format names them.
  bool IsPlayableFormat() const;
  bool IsFloat() const;
};

// False for an image that is no RIFF WAVE, a format chunk shorter than 16 bytes, a
// missing or cut "data" chunk, or any chunk that claims more than the image holds.
bool ReadWaveImage(const void* data, size_t size, WaveImage& image);

}  // namespace kv
