// The picture object's two drawing paths: output draws a large photo from the full photo
// (built, drawn and given up on every call), the editor a turned preview through its
// transparent picture.
#include <benchmark/benchmark.h>

#include <memory>

#include "albums/ImageItems.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPicture.h"
#include "platform/gfx/DeviceContext.h"

namespace {

// A photo with some variation, so that scaling has work to do.
std::unique_ptr<CPictureKVObj> Photo(int width, int height) {
  auto picture = CPictureInfo::CreateFilled(CSize(width, height), RGB(0, 0, 0), 24);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture->GetBits() + size_t(y) * size_t(picture->GetBytesPerLine());
    for (int x = 0; x < 3 * width; ++x) row[x] = uint8_t(x * 7 + y * 3);
  }
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetImage(std::move(picture));
  return item;
}

struct Canvas {
  Canvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
  }
  CDC dc;
  CBitmap bitmap;
};

void FullResolution4000x3000(benchmark::State& state) {
  CDrawPicture object(CRect(0, 0, 800, 600), Photo(4000, 3000));
  object.PrepareContent();
  Canvas canvas(800, 600);
  for (auto _ : state) {
    benchmark::DoNotOptimize(object.DrawFullResolution(&canvas.dc, CRect(0, 0, 800, 600), false));
    canvas.dc.Flush();
  }
}
BENCHMARK(FullResolution4000x3000)->Unit(benchmark::kMillisecond);

void TurnedPreview800x600(benchmark::State& state) {
  CDrawPicture object(CRect(100, 100, 900, 700), Photo(800, 600));
  object.PrepareContent();
  object.SetAngle(450);
  Canvas canvas(1000, 1000);
  for (auto _ : state) {
    object.DrawWithoutShadow(&canvas.dc, CRect(0, 0, 1000, 1000), false);
    canvas.dc.Flush();
  }
}
BENCHMARK(TurnedPreview800x600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
