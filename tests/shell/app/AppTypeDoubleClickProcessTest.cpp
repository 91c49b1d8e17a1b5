// The running program on a virtual X server: a double click on a product type of the
// main screen opens that type's templates, as the template button does after a click, with
// the template view filling its frame to the edges.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QImage>

#include "document/CategoryKinds.h"
#include "document/PrjType.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace type_double_click_walk {

// The card type double-clicked on the main screen: template selection shows.
using AppTypeDoubleClickProcess = ScreenWalk;

TEST_F(AppTypeDoubleClickProcess, ADoubleClickOnTheCardTypeShowsTheCardTemplates) {
  const std::string& display = display_;
  const std::string& index = index_;

  // Where the skin puts the type view, and its background.
  const auto mainWnd = SkinTagRect(index, "<mainwnd ");
  const size_t typeGroup = index.find("<wndgroup id=\"1\">");
  const size_t frameAt = index.find("<window id=\"1100\"", typeGroup);
  const auto frame = SkinTagRect(index, "<window id=\"1100\"", typeGroup);
  const auto scrollBar = SkinTagRect(index, "<scrollbar ", frameAt);
  const auto background = SkinViewColour(index, "selecttype", frameAt);
  ASSERT_TRUE(mainWnd && frame && scrollBar && background) << "the shipped skin lacks the type view";

  const int cardIndex = TypeTileIndex(1);
  ASSERT_GE(cardIndex, 0) << "no card type staged";

  Start({"-log"});
  ASSERT_TRUE(WaitForLog("Start-up: main window shown")) << kv::test::ReadFile(log_);
  const std::string window = WaitForWindow(display, "^Kolvane Lunavel 2008$", program_.pid, 30000);
  ASSERT_FALSE(window.empty()) << "no main window";
  const QRect shown = ShownWindowRect(display, window);
  ASSERT_FALSE(shown.isEmpty()) << "the main window has no place";
  // The frame stretches with the window; the scroll bars stay out of the view.
  const QRect view = QRect(frame->topLeft(), frame->size() + shown.size() - mainWnd->size())
                         .adjusted(0, 0, -scrollBar->width(), -scrollBar->width())
                         .translated(shown.topLeft());

  // The types drawn: the screen is read until the first row holds the card.
  const fs::path picture = dir_ / "main-screen.png";
  std::vector<QRect> tiles;
  const auto start = std::chrono::steady_clock::now();
  while (int(tiles.size()) <= cardIndex && ElapsedMs(start) < 30000 && Alive()) {
    GrabScreen(display, picture);
    tiles = TypeTiles(QImage(QString::fromStdString(picture.string())).convertToFormat(QImage::Format_RGB32), view,
                      *background);
  }
  ASSERT_GT(int(tiles.size()), cardIndex) << tiles.size() << " types shown";
  EXPECT_EQ(kv::test::ReadFile(log_).find("Select template group: show group"), std::string::npos);

  // Both clicks in one run of xdotool: the X server queues them back to back, within the
  // double-click interval.
  const QPoint card = tiles[size_t(cardIndex)].center();
  RunXdotool(display, "mousemove --sync " + std::to_string(card.x()) + " " +
           std::to_string(card.y()) + " click --repeat 2 --delay 0 1");
  EXPECT_TRUE(WaitForLog("Select template group: show group", 20000))
      << "the double click left the main screen\n" << kv::test::ReadFile(log_);

  // The template view fills its frame up to the frame's right and bottom edges at once: no
  // strip of the frame's grey stays where its scroll bars, which the cards do not need,
  // lay before the first layout.
  const size_t templateGroup = index.find("<wndgroup id=\"2\">");
  const size_t templateFrameAt = index.find("<window id=\"1102\"", templateGroup);
  const auto templateFrame = SkinTagRect(index, "<window id=\"1102\"", templateGroup);
  const auto templateBackground = SkinViewColour(index, "selecttpl", templateFrameAt);
  ASSERT_TRUE(templateFrame && templateBackground) << "the shipped skin lacks the template view";
  const QRect templates = QRect(templateFrame->topLeft(), templateFrame->size() + shown.size() - mainWnd->size())
                              .translated(shown.topLeft());
  const QPoint rightEdge(templates.right() - 8, templates.center().y()),
      bottomEdge(templates.center().x(), templates.bottom() - 8);
  // The white list of the categories left of the view tells the template screen is shown.
  const QPoint categories(shown.left() + 100, templates.top() + 60);
  const fs::path shot = kv::test::BinDir().parent_path() / "artefacts" / "type-double-click-templates.png";
  fs::create_directories(shot.parent_path());
  const auto filled = [&] {
    const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
    const auto near = [&](const QPoint& at, QRgb b) {
      const QRgb p = image.pixel(at);
      return std::abs(qRed(p) - qRed(b)) <= 3 && std::abs(qGreen(p) - qGreen(b)) <= 3 && std::abs(qBlue(p) - qBlue(b)) <= 3;
    };
    return image.valid(rightEdge) && image.valid(bottomEdge) && image.valid(categories) &&
           near(categories, qRgb(255, 255, 255)) && near(rightEdge, *templateBackground) &&
           near(bottomEdge, *templateBackground);
  };
  WaitForScreen(display, shot, filled, 10000);
  EXPECT_TRUE(filled()) << "the template view leaves its frame's edges grey";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace type_double_click_walk
