// Tracing a 2000 × 2000 line drawing into the outline object's numbered areas (what every
// resize of a colouring picture costs), and drawing a justified text of 40 lines into a
// full-HD memory bitmap (fitting its font, breaking and painting its lines), as the editor
// does for each repaint of a text frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "albums/OutlineItems.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawText.h"
#include "platform/gfx/DeviceContext.h"

namespace {

constexpr int kDrawingSize = 2000;

// A grid of lines every 50 pixels, crossed by diagonals every 100, with a white corner at
// the bottom left: about 3200 areas.
std::unique_ptr<CPictureInfo> LineDrawing() {
  auto picture = CPictureInfo::CreateFilled(CSize(kDrawingSize, kDrawingSize), 0xFFFFFF, 8);
  uint8_t* bits = picture->GetBits();
  const int stride = picture->GetBytesPerLine();
  for (int y = 0; y < kDrawingSize; ++y)
    for (int x = 0; x < kDrawingSize; ++x)
      bits[size_t(y) * size_t(stride) + size_t(x)] =
          x % 50 / 2 == 12 || y % 50 / 2 == 12 || (x + y) % 100 / 2 == 25 ? 0 : 255;
  return picture;
}

void TraceLineDrawing(benchmark::State& state) {
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetImage(LineDrawing());
  CDrawOutline outline(CRect(0, 0, kDrawingSize, kDrawingSize), std::move(item));
  for (auto _ : state) outline.RebuildRegions();
  int areas = 0;
  for (const RgnInfo& entry : *outline.GetRegionTable()) areas += !entry.blocks.empty();
  state.counters["areas"] = areas;
}

void DrawJustifiedText(benchmark::State& state) {
  std::string content;
  for (int i = 1; i <= 40; ++i) content += "Zeile " + std::to_string(i) + " eines langen Textes\n";
  CDrawText text(CRect(100, 100, 1900, 2800), content);
  text.SetJustified(true);
  text.SetTextEffect(kTextEffectShadow);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
  dc.SelectObject(&bitmap);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(254, 254);
  dc.SetViewportExt(96, 96);
  const CRect page(0, 0, 2100, 2970);
  for (auto _ : state) {
    dc.FillSolidRect(&page, RGB(255, 255, 255));
    text.DrawContent(&dc, false, text.GetRect(), page, false);
    dc.Flush();
  }
  state.counters["height"] = text.GetFittedFont().lfHeight;
}

BENCHMARK(TraceLineDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawJustifiedText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
