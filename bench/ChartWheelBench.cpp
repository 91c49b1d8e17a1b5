// The chart wheel drawn into a full-HD picture, as the "Grafik" button and every resize do.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "horoscope/BirthChart.h"
#include "horoscope/program/ChartWheel.h"
#include "tests/support/TestPaths.h"

namespace {

// Computes one birth chart up front and then times only its painting. The chart, the symbol
// pictures and the target image are prepared before the loop; each pass wipes the image and draws
// the wheel again through a new painter, which ends its work before the next wipe.
void BM_ChartWheelFullHd(benchmark::State& bench) {
  ChartState state;
  state.birthLatitude = 52.22;
  state.birthLongitude = 9.44;
  kv::ComputeBirthChart(state, kv::BirthMoment{1970, 5, 15, 14.5});
  state.hintTexts.resize(200);
  std::array<QImage, 18> pictures;
  std::array<QImage*, 18> symbols{};
  // Slot 0 stays a null pointer, so that an index equals the number in the file name, 1.bmp to
  // 17.bmp.
  for (int k = 1; k <= 17; ++k) {
    pictures[static_cast<size_t>(k)].load(QString::fromStdString((kv::test::SourceDir() / "data/Rorevuve/").string()) + QString::number(k) + ".bmp");
    symbols[static_cast<size_t>(k)] = &pictures[static_cast<size_t>(k)];
  }
  QImage picture(1920, 1080, QImage::Format_RGB32);
  // Half the height, 540; the values derived from it below are 513, 27 and 1053.
  const int a = 1080 / 2;
  for (auto _ : bench) {
    picture.fill(Qt::white);
    QPainter painter(&picture);
    kv::DrawChartWheel(painter, state, symbols, "Erika", a, a, static_cast<int>(0.95 * a), static_cast<int>(0.05 * a),
                       static_cast<int>(0.05 * a), static_cast<int>(2 * a - 0.05 * a), static_cast<int>(2 * a - 0.05 * a),
                       false);
  }
  benchmark::DoNotOptimize(picture.constBits());
}
BENCHMARK(BM_ChartWheelFullHd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed; the 0 keeps a value
  // already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
