#pragma once
// Comparing a printed PDF page with the side drawn into a memory bitmap, and the desktop
// calls of the file targets noted instead of made.
#include <gtest/gtest.h>

#include <algorithm>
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
#include <QRect>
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
inline void NameMargins(std::string& ppd) {
  const auto replaceLine = [&ppd](const std::string& start, const std::string& line) {
    const size_t at = ppd.find(start);
    if (at != std::string::npos) ppd.replace(at, ppd.find('\n', at) - at, line);
  };
  replaceLine("*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"6 24 577 806\"");
  replaceLine("*HWMargins:", "*HWMargins: 6 24 18 36");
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

// The part `area` (pixels at `dpi`) of the first page of `pdf` as it looks at `dpi`, kept
// as `stem`.png: rendered at three times the resolution and every three by three pixels
// averaged, so that a line thinner than a pixel darkens the pixel by what it covers; the
// renderer itself snaps such a line to whole pixels, two fine lines side by side to one.
// A null picture when the page cannot be rendered.
inline QImage PdfPartAt(const fs::path& pdf, int dpi, const QRect& area, const fs::path& stem) {
  const auto times3 = [](int n) { return std::to_string(3 * n); };
  Tool("pdftoppm -png -singlefile -f 1 -l 1 -r " + times3(dpi) + " -x " + times3(area.left()) + " -y " +
       times3(area.top()) + " -W " + times3(area.width()) + " -H " + times3(area.height()) + " " + Quote(pdf) + " " +
       Quote(stem));
  const QImage fine = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
  if (fine.size() != area.size() * 3) return {};
  QImage seen(area.size(), QImage::Format_RGB32);
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          const QRgb c = reinterpret_cast<const QRgb*>(fine.constScanLine(3 * y + dy))[3 * x + dx];
          r += qRed(c);
          g += qGreen(c);
          b += qBlue(c);
        }
      reinterpret_cast<QRgb*>(seen.scanLine(y))[x] = qRgb((r + 4) / 9, (g + 4) / 9, (b + 4) / 9);
    }
  return seen;
}

// Each pixel averaged with its eight neighbours (the edge pixels with those they have):
// what stays of a thin line or a gap once the edges that rounding and smoothing at one
// resolution or another put on it count for nothing.
inline QImage BoxAveraged(const QImage& picture) {
  const QImage in = picture.convertToFormat(QImage::Format_RGB32);
  QImage out(in.size(), QImage::Format_RGB32);
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) {
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (!in.rect().contains(x + dx, y + dy)) continue;
          const QRgb c = reinterpret_cast<const QRgb*>(in.constScanLine(y + dy))[x + dx];
          r += qRed(c);
          g += qGreen(c);
          b += qBlue(c);
          ++n;
        }
      reinterpret_cast<QRgb*>(out.scanLine(y))[x] = qRgb(r / n, g / n, b / n);
    }
  return out;
}

// The share of the pixels of `a` inside `area` that no pixel of `b` within `reach` pixels
// matches (every channel within `tolerance`), the larger of both directions: two
// renderings of one page at one resolution agree up to edges moved by rounding. 1 for
// pictures that do not both cover the area.
inline double UnmatchedShare(const QImage& a, const QImage& b, const QRect& area, int reach, int tolerance) {
  if (area.isEmpty() || !a.rect().contains(area) || !b.rect().contains(area)) return 1;
  const QImage first = a.convertToFormat(QImage::Format_RGB32), second = b.convertToFormat(QImage::Format_RGB32);
  const auto unmatched = [&](const QImage& from, const QImage& in) {
    int64_t count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = reinterpret_cast<const QRgb*>(from.constScanLine(y))[x];
        bool found = false;
        for (int dy = -reach; dy <= reach && !found; ++dy)
          for (int dx = -reach; dx <= reach && !found; ++dx) {
            if (!in.rect().contains(x + dx, y + dy)) continue;
            const QRgb q = reinterpret_cast<const QRgb*>(in.constScanLine(y + dy))[x + dx];
            found = std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                    std::abs(qBlue(p) - qBlue(q)) <= tolerance;
          }
        count += !found;
      }
    return double(count) / (double(area.width()) * area.height());
  };
  return std::max(unmatched(first, second), unmatched(second, first));
}

}  // namespace kv::test
