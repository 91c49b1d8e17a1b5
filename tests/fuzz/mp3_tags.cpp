// Feeds random bytes as the contents of an MP3 file to the tag and playing-time reader:
// whatever the bytes, it answers with texts and a time that is not negative.
#include <cstddef>
#include <cstdint>

#include "media/MP3Info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMP3Info info;
  info.ReadMemory(data, size);
  if (info.GetDuration() < 0) __builtin_trap();
  return 0;
}
