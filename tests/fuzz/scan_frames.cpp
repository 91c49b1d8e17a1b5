// The scanner helper's stream as it reaches a program, in arbitrary bytes and cuts: the
// records are taken with their bounds, every page made of them holds exactly width ×
// height × 3 samples, and the 24-bit picture made of it has the same size.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/PictureInfo.h"
#include "platform/Scanner.h"
#include "shell/photo/TwainMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::scan::wire::RecordReader reader;
  kv::scan::wire::PageCollector pages([](kv::scan::RgbImage&& image) {
    if (image.Empty() || image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) std::abort();
    // Small pictures only: the 24-bit copy of a large one says nothing more.
    if (int64_t(image.width) * image.height > 4096) return;
    std::unique_ptr<CPictureInfo> picture = CTwainMgr::ToPicture(image);
    if (!picture || picture->GetWidth() != image.width || picture->GetHeight() != image.height) std::abort();
  });
  // The first byte says where the stream is cut, as reads of the socket would cut it.
  const size_t cut = size ? 1 + data[0] % 64 : 1;
  size_t at = size ? 1 : 0;
  kv::scan::wire::Record record;
  while (at < size && !pages.Finished()) {
    const size_t take = std::min(cut, size - at);
    reader.Feed(data + at, take);
    at += take;
    while (!pages.Finished() && reader.Next(record)) pages.Take(record);
    if (reader.Broken()) break;
  }
  return 0;
}
