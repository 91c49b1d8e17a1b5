#pragma once
// Pictures of the album and page-object tests, painted in memory, and their files.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/PictureInfo.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

inline std::unique_ptr<CPictureInfo> FilledPicture(int width, int height, COLORREF color, int bits = 24) {
  return CPictureInfo::CreateFilled(CSize(width, height), color, bits);
}

inline std::string PictureBytes(const CPictureInfo& picture) {
  return std::string(reinterpret_cast<const char*>(picture.GetInfoHeader()), size_t(picture.GetSize()));
}

// A 24-bit picture coloured pixel by pixel (x, y counted from the top).
template <typename ColorAt>
std::unique_ptr<CPictureInfo> PaintedPicture(int width, int height, ColorAt colorAt) {
  auto picture = FilledPicture(width, height, RGB(0, 0, 0));
  uint8_t* bits = picture->GetBits();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bits + size_t(height - 1 - y) * size_t(picture->GetBytesPerLine());  // stored bottom-up
    for (int x = 0; x < width; ++x) {
      const COLORREF color = colorAt(x, y);
      row[3 * x] = GetBValue(color);
      row[3 * x + 1] = GetGValue(color);
      row[3 * x + 2] = GetRValue(color);
    }
  }
  return picture;
}

// Four quadrants of their own colours, so that placement shows: red top left, green top
// right, blue bottom left, black bottom right.
inline std::unique_ptr<CPictureInfo> QuadrantPicture(int width, int height) {
  return PaintedPicture(width, height, [&](int x, int y) {
    const bool right = x >= width / 2;
    if (y < height / 2) return right ? RGB(0, 255, 0) : RGB(255, 0, 0);
    return right ? RGB(0, 0, 0) : RGB(0, 0, 255);
  });
}

// The picture as a .bmp file; the path as text.
inline std::string WriteBmpFile(const std::filesystem::path& path, const CPictureInfo& picture) {
  int size = 0;
  kv::GlobalMemory bmp = picture.CreateGlobalBmpFile(&size);
  kv::test::WriteFile(path, std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(size)));
  return path.string();
}

}  // namespace kv::test
