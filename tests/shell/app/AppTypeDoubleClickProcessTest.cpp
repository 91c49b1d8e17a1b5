// The running program on a virtual X server: a double click on a product type of the
// main screen opens that type's templates, as the template button does after a click.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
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

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace type_double_click_walk
