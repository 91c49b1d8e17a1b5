#pragma once
// Small pictures built by hand and the outside encoders (ImageMagick, Pillow) for the
// picture tests.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

// A packed bitmap built field by field: header, colour region, bottom-up rows.
inline std::unique_ptr<CPictureInfo> MakeDib(int width, int height, int bits,
                                             const std::vector<RGBQUAD>& table = {},
                                             uint32_t compression = BI_RGB,
                                             const std::vector<uint32_t>& masks = {}) {
  const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  const size_t colorBytes = table.size() * 4 + masks.size() * 4;
  const size_t size = 40 + colorBytes + stride * size_t(std::abs(height));
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  h.biCompression = compression;
  h.biSizeImage = uint32_t(stride * size_t(std::abs(height)));
  h.biClrUsed = bits <= 8 && table.size() != (1u << bits) ? uint32_t(table.size()) : 0;
  std::memcpy(block.get(), &h, 40);
  if (!masks.empty()) std::memcpy(block.get() + 40, masks.data(), masks.size() * 4);
  if (!table.empty()) std::memcpy(block.get() + 40 + masks.size() * 4, table.data(), table.size() * 4);
  auto p = std::make_unique<CPictureInfo>();
  if (!p->SetBlock(std::move(block), int(size))) return nullptr;
  return p;
}

// A 24-bit picture whose pixel (x, y), counted from the top, is color(x, y).
inline std::unique_ptr<CPictureInfo> MakePicture24(int width, int height,
                                                   const std::function<COLORREF(int, int)>& color) {
  auto p = MakeDib(width, height, 24);
  const int stride = p->GetBytesPerLine();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = p->GetBits() + size_t(height - 1 - y) * stride + 3 * x;
      const COLORREF c = color(x, y);
      px[0] = GetBValue(c);
      px[1] = GetGValue(c);
      px[2] = GetRValue(c);
    }
  return p;
}

// The raw pixel byte(s) of an 8-bit picture at (x, y) from the top.
inline uint8_t& Index8(CPictureInfo& p, int x, int y) {
  return p.GetBits()[size_t(p.GetHeight() - 1 - y) * p.GetBytesPerLine() + x];
}

inline std::vector<RGBQUAD> GreyRamp() {
  std::vector<RGBQUAD> t(256);
  for (int i = 0; i < 256; ++i) t[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return t;
}

// A Python interpreter that has Pillow (the Debian one when a local one lacks it).
inline std::string PythonWithPillow() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    int status = 0;
    RunCommand(std::string(candidate) + " -c 'import PIL' 2>/dev/null", &status);
    if (status == 0) return candidate;
  }
  return {};
}

// Every pixel of an image file as "r,g,b" per line, rows from the top, as Pillow reads it.
inline std::string PillowPixels(const std::string& python, const fs::path& file) {
  return RunCommand(python + " -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert('RGB'); "
                             "print('\\n'.join('%d,%d,%d' % p for p in im.getdata()))\" '" +
                    file.string() + "'");
}

}  // namespace kv::test
