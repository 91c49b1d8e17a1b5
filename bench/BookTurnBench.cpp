// The eight frames of a page turn of the book player in a 1920 x 1080 view (without the
// pacing that keeps each frame on the screen), against Qt drawing one 1920 x 1080 image
// onto another, measured in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "media/MultiPagePrjPlayer.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "tests/media/MediaTestSupport.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

void BM_PlayerTurnEightFrames(benchmark::State& state) {
  EnsureApp();
  kv::test::SidesBook book(8);
  CMultiPagePrjPlayer player;
  player.SetProject(&book.project);
  player.SetSize(CSize(kWidth, kHeight));
  player.SetFramePacing(0);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
  CBitmap* old = dc.SelectObject(&bitmap);
  const CRect view(0, 0, kWidth, kHeight);
  player.SetFrameObserver([&](int) {
    dc.FillSolidRect(&view, RGB(128, 128, 128));
    player.Draw(&dc, view, view);
  });
  for (auto _ : state) {
    player.GoToNext();
    player.GoToPrevious();
  }
  // Two turns an iteration.
  state.SetItemsProcessed(state.iterations() * 2);
  dc.SelectObject(old);
}
BENCHMARK(BM_PlayerTurnEightFrames)->Unit(benchmark::kMillisecond);

void BM_QtDrawsOneFullHdImage(benchmark::State& state) {
  EnsureApp();
  QImage source(kWidth, kHeight, QImage::Format_RGB32);
  source.fill(Qt::white);
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.drawImage(0, 0, source);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_QtDrawsOneFullHdImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
