#pragma once
// Camera-sized photos (JPEG files) for the benchmarks, made once into the temporary
// folder and kept for later runs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/AtomicFile.h"
#include "plugins/pixlane/Pixlane.h"

namespace kv::bench {

// A photo-like picture: smooth light and colour changes with fine grain, so that the
// files compress like camera pictures (a few megabytes each).
inline std::unique_ptr<CPictureInfo> MakePhoto(int seed, int kWidth = 4000, int kHeight = 3000) {
  const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
  const size_t size = 40 + stride * kHeight;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = uint32_t(stride * kHeight);
  std::memcpy(block.get(), &h, 40);
  uint32_t noise = 2463534242u + uint32_t(seed) * 7919u;
  auto grain = [&noise] {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    return int(noise & 63) - 32;
  };
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = block.get() + 40 + size_t(y) * stride;
    for (int x = 0; x < kWidth; ++x) {
      const int fx = (x + seed * 97) % kWidth, fy = (y + seed * 61) % kHeight;
      const int light = fx * 160 / kWidth + fy * 80 / kHeight;
      const int texture = ((fx / 8) ^ (fy / 8)) & 0x3F;
      row[3 * x + 0] = uint8_t(std::clamp(light + grain(), 0, 255));
      row[3 * x + 1] = uint8_t(std::clamp(texture + light / 2 + grain(), 0, 255));
      row[3 * x + 2] = uint8_t(std::clamp(255 - light + grain(), 0, 255));
    }
  }
  auto picture = std::make_unique<CPictureInfo>();
  picture->SetBlock(std::move(block), int(size));
  return picture;
}

// `count` photos of `width` by `height` pixels in the temporary folder `folderName`; made
// on the first call.
inline std::vector<std::string> CameraPhotos(const std::string& folderName, int count, int width = 4000,
                                             int height = 3000) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / folderName;
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back((folder / ("photo" + std::to_string(i) + ".jpg")).string());
  if (fs::exists(folder / "complete")) return out;
  fs::create_directories(folder);
  const CExt* jpeg = kv::plugin::FindFormat(kv::pixlane::WritingFormats(), "jpg");
  for (int i = 0; i < count; ++i) {
    std::string bytes;
    kv::pixlane::EncodePicture(*MakePhoto(i, width, height), nullptr, *jpeg, 24, 40, bytes);
    kv::WriteFileAtomically(out[size_t(i)], bytes);
  }
  kv::WriteFileAtomically(folder / "complete", "");
  return out;
}

}  // namespace kv::bench
