#include "media/WaveFile.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace kv {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

struct Chunk {
  const uint8_t* body = nullptr;
  size_t size = 0;
};

// The first chunk named `id` among the chunks in [begin, end); its size bounded by end.
bool FindChunk(const uint8_t* begin, const uint8_t* end, const char* id, Chunk& chunk) {
  const uint8_t* at = begin;
  while (end - at >= 8) {
    const uint32_t declared = Le32(at + 4);
    const uint8_t* body = at + 8;
    const size_t left = size_t(end - body);
    if (std::memcmp(at, id, 4) == 0) {
      // A chunk that claims more than there is: damaged or cut.
      if (declared > left) return false;
      chunk = {body, declared};
      return true;
    }
    // Chunks start on even offsets.
    const size_t step = size_t(declared) + (declared & 1);
    if (step >= left) return false;
    at = body + step;
  }
  return false;
}

// The sub-format tag an extensible format carries in the first bytes of its GUID.
uint16_t EffectiveTag(const WaveImage& image) {
  if (image.formatTag != kTagExtensible) return image.formatTag;
  return image.extra.size() >= 8 ? Le16(image.extra.data() + 6) : 0;
}

}  // namespace

bool WaveImage::IsFloat() const { return EffectiveTag(*this) == kTagFloat; }

bool WaveImage::IsPlayableFormat() const {
  if (channels == 0 || samplesPerSecond == 0) return false;
  switch (EffectiveTag(*this)) {
    case kTagPcm: return bitsPerSample == 8 || bitsPerSample == 16;
    case kTagFloat: return bitsPerSample == 32;
    default: return false;
  }
}

bool ReadWaveImage(const void* data, size_t size, WaveImage& image) {
  image = WaveImage();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  // The RIFF chunk ends where it says or where the image ends, whichever comes first.
  const size_t riffSize = std::min<size_t>(Le32(bytes + 4), size - 8);
  if (riffSize < 4) return false;
  const uint8_t* begin = bytes + 12;
  const uint8_t* end = bytes + 8 + riffSize;

  Chunk fmt;
  if (!FindChunk(begin, end, "fmt ", fmt) || fmt.size < 16) return false;
  image.formatTag = Le16(fmt.body);
  image.channels = Le16(fmt.body + 2);
  image.samplesPerSecond = Le32(fmt.body + 4);
  image.avgBytesPerSecond = Le32(fmt.body + 8);
  image.blockAlign = Le16(fmt.body + 12);
  image.bitsPerSample = Le16(fmt.body + 14);
  if (image.formatTag != kTagPcm) {
    if (fmt.size < 18) return false;
    const uint16_t extra = Le16(fmt.body + 16);
    if (extra > fmt.size - 18) return false;
    image.extra.assign(fmt.body + 18, fmt.body + 18 + extra);
  }

  Chunk samples;
  if (!FindChunk(begin, end, "data", samples)) return false;
  image.samples.assign(samples.body, samples.body + samples.size);
  return true;
}

}  // namespace kv
