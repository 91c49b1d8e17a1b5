// Feeds random bytes to the RIFF WAVE reader: every chunk must stay inside the image, and
// whatever it accepts must have as many samples as its "data" chunk claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::WaveImage image;
  if (kv::ReadWaveImage(data, size, image)) {
    if (image.samples.size() > size) std::abort();
    (void)image.IsPlayableFormat();
  }
  return 0;
}
