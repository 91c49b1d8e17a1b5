// The frames of a page turn of the book player in a 1920 x 1080 view (without the pacing
// that keeps each frame on the screen), against Qt drawing one 1920 x 1080 image onto
// another, measured in the same run. A frame's time runs from the end of the one before
// and holds what the view's paint does: the part of the view the frame changed. The first
// frame of a turn also holds the preparing of the turn's page pictures that are not drawn
// yet. As in the view, the still spread is painted after each turn and the pictures of
// the next turn are made ready then, while the user looks at it (outside the frames).
// A fresh viewer is met as a user opening the preview meets it: a new player and view
// bitmap, the still spread painted once as the opening paint does, then one turn.
// Printed: the first turn of the process's first viewer (cold) frame by frame, the first
// turns of viewers opened after it, then one viewer's later turns (median of the frames,
// the median and the slowest of the first frames), the anchor and the ratio beside the
// goal of 4 ms a frame, and the cold first frame of a fresh viewer beside the anchor.
//
// Build optimised with the benchmarks and run from the build tree (no display needed):
//   cmake --build build-rel --target bench_BookTurnBench
//   build-rel/bench/bench_BookTurnBench [turns] [viewers opened after the first]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/MultiPagePrjPlayer.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "tests/media/MediaTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kGoalMs = 4;
constexpr COLORREF kBackground = RGB(128, 128, 128);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The player drawing every frame of its turns into a full-HD bitmap, as the view does.
struct TurnBench {
  // What opening the viewer costs before the first turn, ms: the still spread's paint and,
  // after it, the bitmaps of a turn made ready.
  double opening = 0, preparing = 0;

  kv::test::SidesBook book{8};
  CMultiPagePrjPlayer player;
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  // The window's own pixels, which the view copies its bitmap to after each paint (the
  // frames here leave that copy out).
  CDC window;
  CBitmap windowPixels;
  CBitmap* windowOld = nullptr;
  const CRect view{0, 0, kWidth, kHeight};
  Clock::time_point last;
  std::vector<double> frames;  // each frame of the last turn, ms

  TurnBench() {
    player.SetProject(&book.project);
    player.SetSize(CSize(kWidth, kHeight));
    player.SetFramePacing(0);
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    old = dc.SelectObject(&bitmap);
    window.CreateCompatibleDC(nullptr);
    windowPixels.CreateCompatibleBitmap(&window, kWidth, kHeight);
    windowOld = window.SelectObject(&windowPixels);
    player.SetFrameObserver([this](int) {
      player.Paint(&dc, view, player.GetFrameRect(), kBackground);
      const Clock::time_point now = Clock::now();
      frames.push_back(Ms(now - last));
      last = now;
    });
  }
  ~TurnBench() {
    dc.SelectObject(old);
    window.SelectObject(windowOld);
  }

  // The viewer's opening: the still spread painted once and copied to the window, then
  // what the view asks of the player once that is on the screen.
  void Open() {
    const Clock::time_point started = Clock::now();
    player.Paint(&dc, view, view, kBackground);
    window.BitBlt(0, 0, kWidth, kHeight, &dc, 0, 0, SRCCOPY);
    const Clock::time_point painted = Clock::now();
    opening = Ms(painted - started);
    if (!player.ArePicturesReady()) player.PreparePictures();
    preparing = Ms(Clock::now() - painted);
  }

  // One turn forward (or back, at the end of the book); its frames' times. The still
  // spread before it and the pictures made ready on it, as the view has them, come first.
  const std::vector<double>& Turn() {
    if (!frames.empty()) {
      player.Paint(&dc, view, view, kBackground);
      if (!player.ArePicturesReady()) player.PreparePictures();
    }
    frames.clear();
    last = Clock::now();
    if (!player.GoToNext()) player.GoToFirst();
    return frames;
  }
};

// A fresh viewer's first turn: what opening cost (ms) and the turn's frames.
struct Session {
  double opening = 0, preparing = 0;
  std::vector<double> frames;
  double First() const { return frames.empty() ? 0 : frames.front(); }
  double Slowest() const { return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()); }
};

Session OpenAndTurnOnce() {
  TurnBench fresh;
  fresh.Open();
  Session session;
  session.frames = fresh.Turn();
  session.opening = fresh.opening;
  session.preparing = fresh.preparing;
  return session;
}

double QtDrawsOneFullHdImage(int rounds) {
  QImage source(kWidth, kHeight, QImage::Format_RGB32);
  source.fill(Qt::white);
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point started = Clock::now();
    QPainter painter(&target);
    painter.drawImage(0, 0, source);
    painter.end();
    ms.push_back(Ms(Clock::now() - started));
  }
  return Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int turns = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
  const int later = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

  // The process's first viewer (cold), then others, each opened afresh.
  const Session cold = OpenAndTurnOnce();
  std::vector<double> laterFirsts, laterSlowest, laterOpenings, laterPreparings;
  for (int i = 0; i < later; ++i) {
    const Session session = OpenAndTurnOnce();
    laterFirsts.push_back(session.First());
    laterSlowest.push_back(session.Slowest());
    laterOpenings.push_back(session.opening);
    laterPreparings.push_back(session.preparing);
  }

  TurnBench bench;
  bench.Open();
  std::vector<double> all, firsts;
  std::vector<std::vector<double>> byPlace(8);  // the frames by their place in a turn
  for (int i = 0; i < turns; ++i) {
    const std::vector<double>& frames = bench.Turn();
    if (frames.empty()) continue;
    // The viewer's own first turn is counted with the fresh viewers above.
    if (i == 0) continue;
    firsts.push_back(frames.front());
    all.insert(all.end(), frames.begin(), frames.end());
    for (size_t place = 0; place < frames.size() && place < byPlace.size(); ++place)
      byPlace[place].push_back(frames[place]);
  }
  const double anchor = QtDrawsOneFullHdImage(500);
  const double ours = Median(all);
  const double laterWorst = *std::max_element(laterFirsts.begin(), laterFirsts.end());

  std::printf("cold first turn (the process's first viewer), frame by frame:");
  for (double each : cold.frames) std::printf(" %.2f", each);
  std::printf(" ms; its opening: still spread %.2f ms, then the bitmaps of a turn %.2f ms\n", cold.opening,
              cold.preparing);
  std::printf("%d viewers opened after it, first turn: first frame median %.2f ms, slowest %.2f; slowest frame median %.2f; "
              "opening median: still spread %.2f, bitmaps of a turn %.2f\n",
              later, Median(laterFirsts), laterWorst, Median(laterSlowest), Median(laterOpenings),
              Median(laterPreparings));
  std::printf("full-HD turn frame: ours %.2f ms (median of %zu frames; first frame of a turn: median %.2f, slowest %.2f)\n",
              ours, all.size(), Median(firsts), firsts.empty() ? 0 : *std::max_element(firsts.begin(), firsts.end()));
  std::printf("the frames of a turn in their order, median:");
  for (const std::vector<double>& place : byPlace) std::printf(" %.2f", Median(place));
  std::printf(" ms\n");
  std::printf("anchor: Qt draws a full-HD image %.3f ms | ratio %.2f | goal %.0f ms a frame\n", anchor,
              anchor > 0 ? ours / anchor : 0, kGoalMs);
  const double coldFirst = std::max(cold.First(), laterWorst);
  std::printf("cold first frame of a fresh viewer: ours %.2f ms (the process's first %.2f, slowest later one %.2f) | "
              "anchor %.3f | ratio %.1f | goal %.0f ms\n",
              coldFirst, cold.First(), laterWorst, anchor, anchor > 0 ? coldFirst / anchor : 0, kGoalMs);
  return 0;
}
