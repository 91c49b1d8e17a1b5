// The threaded eighth-scale JPEG decoder on arbitrary bytes, its scan split into parts of
// a size the input's first byte picks (so that most parts start at a guessed place). It
// must never crash, must not take a file the library refuses, and where both decode a
// file the two pictures agree within one level per channel.
#include <cstdint>
#include <cstdlib>

#include "foundation/PictureBudget.h"
#include "plugins/pixlane/Codecs.h"

namespace {

using kv::pixlane::DecodeHints;

DecodeHints EighthOnly(DecodeHints::EighthScale way, size_t partBytes) {
  DecodeHints hints{1, 1};  // a box this small always wants one eighth
  hints.eighth = way;
  hints.eighthPartBytes = partBytes;
  return hints;
}

int Compare(const uint8_t* data, size_t size, kv::pixlane::Bytes file);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const kv::pixlane::Bytes file(data + 1, size - 1);
  // As a read runs them: within a picture budget.
  const kv::PictureReadScope read;
  read.Budget().SetFileBytes(file.size());
  try {
    return Compare(data, size, file);
  } catch (const kv::PictureTooLarge&) {
    return 0;
  }
}

namespace {

int Compare(const uint8_t* data, size_t size, kv::pixlane::Bytes file) {
  kv::pixlane::Raster threaded, library;
  if (!kv::pixlane::DecodeJpeg(file, EighthOnly(DecodeHints::EighthScale::ThreadedOnly, 16 + size_t(data[0]) * 8),
                               threaded))
    return 0;
  if (!kv::pixlane::DecodeJpeg(file, EighthOnly(DecodeHints::EighthScale::LibraryOnly, 0), library)) std::abort();
  if (threaded.Width() != library.Width() || threaded.Height() != library.Height() ||
      threaded.BitCount() != library.BitCount())
    std::abort();
  const size_t rowBytes = size_t(threaded.Width()) * size_t(threaded.BitCount() / 8);
  for (int y = 0; y < threaded.Height(); ++y)
    for (size_t i = 0; i < rowBytes; ++i)
      if (std::abs(int(threaded.Row(y)[i]) - int(library.Row(y)[i])) > 1) std::abort();
  return 0;
}

}  // namespace
