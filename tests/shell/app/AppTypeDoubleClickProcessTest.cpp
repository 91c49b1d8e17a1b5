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

// The type tiles along the first row of the type view `view` (in screen coordinates) whose
// background is `background`: runs of other pixels on a line a little below the row's top.
std::vector<QRect> TypeTiles(const QImage& image, QRect view, QRgb background) {
  auto differs = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF); };
  view &= image.rect();
  int border = 0;
  while (border < 8 && differs(view.left() + border, view.top() + border)) ++border;
  view.adjust(border, border, -border, -border);
  int top = -1;
  for (int y = view.top(); y <= view.bottom() && top < 0; ++y)
    for (int x = view.left(); x <= view.right() && top < 0; ++x)
      if (differs(x, y)) top = y;
  std::vector<QRect> tiles;
  if (top < 0 || top + 4 > view.bottom()) return tiles;
  for (int x = view.left(); x <= view.right(); ++x) {
    if (!differs(x, top + 4)) continue;
    const int left = x;
    while (x <= view.right() && differs(x, top + 4)) ++x;
    tiles.emplace_back(QPoint(left, top), QPoint(x - 1, top + 8));
  }
  return tiles;
}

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
  std::smatch m;
  ASSERT_TRUE(mainWnd && frame && scrollBar &&
              std::regex_search(index.cbegin() + long(frameAt), index.cend(), m,
                                std::regex(R"re(<scrollview class="selecttype"><ZONES><z0><unit type="color" src="(\d+)")re")))
      << "the shipped skin lacks the type view";
  const unsigned long colour = std::stoul(m[1]);
  const QRgb background = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));

  // The card type's place: the main screen lists the type archives in name order.
  std::vector<fs::path> archives;
  for (const auto& entry : fs::directory_iterator(fs::path(KV_BIN_DIR) / "Types"))
    if (entry.path().extension() == ".zip") archives.push_back(entry.path());
  std::sort(archives.begin(), archives.end());
  int cardIndex = -1;
  for (size_t i = 0; i < archives.size() && cardIndex < 0; ++i)
    if (auto type = kv::CreatePrjType(archives[i].string()); type && type->GetId() == 1) cardIndex = int(i);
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
                      background);
  }
  ASSERT_GT(int(tiles.size()), cardIndex) << tiles.size() << " types shown";
  EXPECT_EQ(kv::test::ReadFile(log_).find("Select template group: show group"), std::string::npos);

  // Both clicks in one run of xdotool, so that a busy machine does not part them.
  const QPoint card = tiles[size_t(cardIndex)].center();
  OutputOf("DISPLAY=" + display + " xdotool mousemove --sync " + std::to_string(card.x()) + " " +
           std::to_string(card.y()) + " click --repeat 2 --delay 0 1");
  EXPECT_TRUE(WaitForLog("Select template group: show group", 20000))
      << "the double click left the main screen\n" << kv::test::ReadFile(log_);

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace type_double_click_walk
