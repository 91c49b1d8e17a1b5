// The camera transfer's data callback fed arbitrary messages: header, bands at any offset
// and length, status, new page and end. It neither reads nor writes outside its memory,
// and every picture it keeps is counted and stays within the limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/photo/WiaDataCallback.h"

namespace {

WiaWrap::HRESULT GoOn(long, long, void*) { return WiaWrap::kS_OK; }

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  long count = 0;
  std::vector<std::string> streams;
  WiaWrap::CDataCallback callback(&GoOn, nullptr, &count, &streams);
  while (size > 0) {
    const uint8_t message = Take<uint8_t>(data, size) % 6;
    if (message == WiaWrap::kMsgDataHeader) {
      WiaWrap::WiaDataHeader header;
      header.format = WiaWrap::WiaFormat(Take<uint8_t>(data, size) % 5);
      header.bufferSize = Take<int32_t>(data, size);
      callback.BandedDataCallback(message, 0, 0, 0, sizeof(header), &header);
      continue;
    }
    // Offsets stay small enough that a run does not fill the memory.
    const int64_t offset = Take<uint16_t>(data, size);
    const size_t length = std::min<size_t>(Take<uint8_t>(data, size), size);
    callback.BandedDataCallback(message, WiaWrap::kStatusFromDevice, 0, offset, int64_t(length), data);
    data += length;
    size -= length;
  }
  if (size_t(count) != streams.size()) std::abort();
  for (const std::string& stream : streams)
    if (int64_t(stream.size()) > WiaWrap::kMaxPictureStreamBytes) std::abort();
  return 0;
}
