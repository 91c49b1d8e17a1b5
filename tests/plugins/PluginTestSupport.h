#pragma once
// Shared pieces of the plug-in tests: the host over the build's plug-in folder, pictures
// made by the outside encoders (ImageMagick and Pillow) and pixel access that does not
// go through the plug-in's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

// One host for the whole test program, loaded from the build's program folder, whose
// "plugins" folder holds pixlane.phl. It is made the program's host (g_pExtMgr) again at
// every call, since tests of the host itself create and delete hosts of their own.
inline CExtMgr& BuildHost() {
  static CExtMgr* host = [] {
    auto* h = new CExtMgr();
    h->LoadPlugins(kv::test::BinDir());
    return h;
  }();
  g_pExtMgr = host;
  return *host;
}

// Width and height of the source picture every encoder starts from.
constexpr int kSourceWidth = 20;
constexpr int kSourceHeight = 12;

// Pixel (x, y) of the source picture: some 240 distinct colours.
inline uint32_t SourceColor(int x, int y) {
  const uint32_t r = uint32_t(x * 13), g = uint32_t(y * 21), b = uint32_t((x * 7 + y * 11) * 3 % 256);
  return (r << 16) | (g << 8) | b;
}

inline std::string SourcePpm() {
  std::string ppm = "P6\n" + std::to_string(kSourceWidth) + " " + std::to_string(kSourceHeight) + "\n255\n";
  for (int y = 0; y < kSourceHeight; ++y)
    for (int x = 0; x < kSourceWidth; ++x) {
      const uint32_t c = SourceColor(x, y);
      ppm += char(c >> 16);
      ppm += char(c >> 8);
      ppm += char(c);
    }
  return ppm;
}

// Runs a shell command; false (with the command in the test's output) when it fails.
inline bool Run(const std::string& command) {
  int status = 0;
  const std::string out = RunCommand(command + " 2>&1", &status);
  if (status != 0) ADD_FAILURE() << command << "\n" << out;
  return status == 0;
}

// Runs a Python program with Pillow; `src` and `dst` are bound to the two paths.
inline bool RunPillow(const std::string& program, const fs::path& src, const fs::path& dst) {
  const std::string python = PythonWithPillow();
  if (python.empty()) {
    ADD_FAILURE() << "Pillow (python3-pil) is needed";
    return false;
  }
  const fs::path script = dst.parent_path() / (dst.filename().string() + ".py");
  WriteFile(script, "import sys\nfrom PIL import Image\nsrc, dst = sys.argv[1], sys.argv[2]\n" + program + "\n");
  return Run(python + " '" + script.string() + "' '" + src.string() + "' '" + dst.string() + "'");
}

// Every pixel as 0xRRGGBB, rows from the top, read through the picture class alone.
inline std::vector<uint32_t> PixelsOf(const CPictureInfo& picture) {
  auto rgb = picture.Trim(CRect(0, 0, picture.GetWidth(), std::abs(picture.GetHeight())), 24);
  std::vector<uint32_t> out;
  if (!rgb) return out;
  const int w = rgb->GetWidth(), h = std::abs(rgb->GetHeight()), stride = rgb->GetBytesPerLine();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = rgb->GetBits() + size_t(h - 1 - y) * size_t(stride);
    for (int x = 0; x < w; ++x)
      out.push_back((uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]);
  }
  return out;
}

// The pixels ImageMagick reads from a file (8 bits per channel, rows from the top).
inline std::vector<uint32_t> MagickPixels(const fs::path& file) {
  int status = 0;
  const std::string raw = RunCommand("convert '" + file.string() + "[0]' -depth 8 rgb:- 2>/dev/null", &status);
  std::vector<uint32_t> out;
  if (status != 0) return out;
  for (size_t i = 0; i + 2 < raw.size(); i += 3)
    out.push_back((uint32_t(uint8_t(raw[i])) << 16) | (uint32_t(uint8_t(raw[i + 1])) << 8) | uint8_t(raw[i + 2]));
  return out;
}

// The opacity ImageMagick reads for every pixel (255 opaque).
inline std::vector<uint8_t> MagickAlpha(const fs::path& file) {
  int status = 0;
  const std::string raw =
      RunCommand("convert '" + file.string() + "[0]' -alpha extract -depth 8 gray:- 2>/dev/null", &status);
  return std::vector<uint8_t>(raw.begin(), raw.end());
}

// The pixels Pillow reads from a file, converted to RGB (rows from the top).
inline std::vector<uint32_t> PillowRgb(const fs::path& file) {
  const std::string text = PillowPixels(PythonWithPillow(), file);
  std::vector<uint32_t> out;
  unsigned r, g, b;
  for (const char* p = text.c_str(); std::sscanf(p, "%u,%u,%u", &r, &g, &b) == 3;) {
    out.push_back((r << 16) | (g << 8) | b);
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return out;
}

// Largest difference of one channel between two pixel lists of the same length.
inline int MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
  return worst;
}

}  // namespace kv::test
