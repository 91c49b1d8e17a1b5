#pragma once
// Comparing a printed PDF page with the side drawn into a memory bitmap, and the desktop
// calls of the file targets noted instead of made.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "foundation/PictureInfo.h"
#include "platform/ShellRun.h"
#include "tests/output/PdfTestSupport.h"

namespace kv::test {

// Notes the documents opened and the programs started on the desktop instead of doing it.
struct ShellRecorder {
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> started;
  ShellRecorder() {
    kv::SetShellRunHandlersForTesting({[this](const std::string& path) {
                                         opened.push_back(path);
                                         return kv::kShellStarted;
                                       },
                                       [this](const std::string& program, const std::string& argument) {
                                         started.emplace_back(program, argument);
                                         return kv::kShellStarted;
                                       }});
  }
  ~ShellRecorder() { kv::SetShellRunHandlersForTesting({}); }
};

// The mean difference per colour channel between the first page of `pdf`, rendered at a
// tenth of the side's resolution, and the side picture (one pixel per tenth of a
// millimetre, bottom-up), sampled on a grid away from the edges; -1 when the page cannot
// be rendered.
inline double MeanDifferenceToSide(const fs::path& pdf, const CPictureInfo& side, const fs::path& workFolder) {
  const fs::path stem = workFolder / "compare";
  Tool("pdftoppm -r 25.4 -singlefile -f 1 -l 1 " + Quote(pdf) + " " + Quote(stem));
  const std::string bytes = ReadFile(stem.string() + ".ppm");
  int w = 0, h = 0, maxval = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed) != 3) return -1;
  const size_t start = size_t(consumed) + 1;
  if (bytes.size() < start + size_t(w) * size_t(h) * 3) return -1;
  double difference = 0;
  int samples = 0;
  const int stride = side.GetBytesPerLine();
  for (int y = 2; y < h - 2; y += 3)
    for (int x = 2; x < w - 2; x += 3) {
      const int sx = x * 10 + 5, sy = y * 10 + 5;
      if (sx >= side.GetWidth() || sy >= side.GetHeight()) continue;
      const uint8_t* s = side.GetBits() + size_t(side.GetHeight() - 1 - sy) * size_t(stride) + size_t(sx) * 3;
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + start + (size_t(y) * size_t(w) + size_t(x)) * 3;
      difference += std::abs(p[0] - s[2]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[0]);
      ++samples;
    }
  return samples ? difference / samples / 3 : -1;
}

// A printer that cannot print to the edge of the sheet: its driver description (see
// PrivateScheduler::AddQueue) names an unprintable margin of 6 points on the left, 36 at
// the top, 18 on the right and 24 at the bottom of an upright A4 sheet.
// The line of a driver description that begins with `start` becomes `line`.
inline void ReplaceDescriptionLine(std::string& ppd, const std::string& start, const std::string& line) {
  const size_t at = ppd.find(start);
  if (at != std::string::npos) ppd.replace(at, ppd.find('\n', at) - at, line);
}

inline void NameMargins(std::string& ppd) {
  ReplaceDescriptionLine(ppd, "*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"6 24 577 806\"");
  ReplaceDescriptionLine(ppd, "*HWMargins:", "*HWMargins: 6 24 18 36");
}
constexpr char kMarginQueue[] = "KvTestRand";

// Whether `pdf` is written whole (its end "%%EOF" written) within two minutes.
inline bool WaitForWholePdf(const fs::path& pdf) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  do {
    std::string bytes = ReadFile(pdf);
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.back()))) bytes.pop_back();
    if (bytes.ends_with("%%EOF")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// Page `page` of `pdf` rendered at `dpi` pixels per inch, kept as `stem`.png; a null
// picture when it cannot be rendered.
inline QImage PdfPagePicture(const fs::path& pdf, int dpi, const fs::path& stem, int page = 1) {
  const std::string number = std::to_string(page);
  Tool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + number + " -l " + number + " " + Quote(pdf) +
       " " + Quote(stem));
  return QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace kv::test
