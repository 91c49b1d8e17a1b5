// Thumbnails and print plans of one side: a 250-pixel preview of an A4 side with 60
// rectangles, ellipses and polygons rendered and read out as a packed picture, as the
// project file does for every page it saves; and the band plan of the same side.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/ProjectCategory.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"

namespace {

class A4Category : public kv::ProjectCategory {
 public:
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return {1}; }
  CSize GetSize(int) const override { return CSize(2100, 2970); }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  // A4's ratio at a height of 250: 250 × 2100 / 2970 = 176.8, rounded to 177.
  CSize GetPreviewSize() const override { return CSize(177, 250); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override { return nullptr; }
};

// The member order matters: the project takes the category's address, and `side` is a plain
// pointer obtained from the project. Both must therefore be built before it and must outlive its
// use.
struct Side {
  A4Category category;
  CXmlProject project{&category};
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);

  Side() {
    for (int i = 0; i < 60; ++i) {
      // The remainders scatter the frames but keep them on the side: right edges stay below 1800 +
      // 100 + 120 = 2020 of 2100, bottom edges below 2700 + 80 + 120 = 2900 of 2970.
      const int x = (i * 173) % 1800, y = (i * 97) % 2700;
      const CRect frame(x, y, x + 100 + (i % 5) * 30, y + 80 + (i % 7) * 20);
      const COLORREF color = RGB(uint8_t(i * 4), uint8_t(200 - i), 90);
      if (i % 3 == 2) {
        auto poly = std::make_unique<CDrawPoly>();
        // Three corners of the frame give a right-angled triangle.
        for (const CPoint& p : {frame.TopLeft(), CPoint(frame.right, frame.top), frame.BottomRight()})
          poly->AddPoint(p, nullptr);
        poly->SetFillColor(color);
        side->AddObject(std::move(poly), false);
      } else {
        auto shape = std::make_unique<CDrawRect>(frame);
        shape->SetKind(i % 3 == 0 ? CDrawRect::Rectangle : CDrawRect::Ellipse);
        shape->SetFillColor(color);
        side->AddObject(std::move(shape), false);
      }
    }
    project.Initialize(0, -1, nullptr);
  }
};

void BM_ThumbnailOfASide(benchmark::State& state) {
  Side s;
  for (auto _ : state) {
    // A new previewer for each run, so its set-up is timed and no picture carries over. The height
    // follows from the width: 250 × 2970 / 2100 = 353.6, rounded to 354.
    CSheetPreviewer previewer(nullptr, CSize(250, 354));
    previewer.SetSheet(s.side);
    previewer.Render(0xFFFFFF, true, false, false, true, true, true, false, false);
    auto picture = previewer.GetPicture();
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_ThumbnailOfASide)->Unit(benchmark::kMillisecond);

void BM_BandPlanOfASide(benchmark::State& state) {
  Side s;
  for (auto _ : state) {
    auto plan = s.side->CreatePrintMemDC(nullptr, false, false, false, false);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_BandPlanOfASide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
