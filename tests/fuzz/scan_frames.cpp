// Scanner frames as a device might describe them, with their bytes: the picture made of
// them is either empty or holds exactly width × height × 3 samples, and the 24-bit
// picture made of that has the same size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/Scanner.h"
#include "shell/TwainMgr.h"

namespace {

int32_t ScanFuzzInt(const uint8_t*& data, size_t& size) {
  int32_t value = 0;
  const size_t n = size < 4 ? size : 4;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kv::scan::Frame> frames;
  const int count = size ? 1 + data[0] % 3 : 1;
  if (size) {
    ++data;
    --size;
  }
  for (int i = 0; i < count; ++i) {
    kv::scan::Frame frame;
    // Small sizes, so that the picture stays small whatever the bytes say.
    frame.params.kind = ScanFuzzInt(data, size) % 6;
    frame.params.lastFrame = i == count - 1;
    frame.params.bytesPerLine = ScanFuzzInt(data, size) % 4096;
    frame.params.pixelsPerLine = ScanFuzzInt(data, size) % 1024;
    frame.params.lines = ScanFuzzInt(data, size) % 512;
    frame.params.depth = ScanFuzzInt(data, size) % 20;
    const size_t take = size / size_t(count - i);
    frame.bytes.assign(data, data + take);
    data += take;
    size -= take;
    frames.push_back(std::move(frame));
  }
  const kv::scan::RgbImage image = kv::scan::FramesToRgb(frames);
  if (image.Empty()) {
    if (!image.rgb.empty()) std::abort();
    return 0;
  }
  if (image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) std::abort();
  std::unique_ptr<CPictureInfo> picture = CTwainMgr::ToPicture(image);
  if (!picture || picture->GetWidth() != image.width || picture->GetHeight() != image.height) std::abort();
  return 0;
}
