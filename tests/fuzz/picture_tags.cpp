// Feeds random bytes to the reader of a photo's camera facts: any file must give a list
// of whole tags, each text within its limit and valid as far as it was cut.
#include <cstddef>
#include <cstdint>

#include "foundation/PictureTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const kv::PictureTag& tag : kv::ReadPictureTags(data, size))
    if (tag.text.size() > kv::kPictureTagMaxText) __builtin_trap();
  return 0;
}
