// The running program on a virtual X server: after a click into the album list of
// project editing, Ctrl+Z still undoes on the side.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QImage>

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace album_list_undo_walk {

// A card whose first side holds one rectangle of a colour nothing of the program draws,
// dragged on the side; the album list clicked; Ctrl+Z puts the rectangle back.
using AppAlbumListUndoProcess = ScreenWalk;

TEST_F(AppAlbumListUndoProcess, CtrlZAfterAClickIntoTheAlbumListUndoesTheDrag) {
  const std::string& display = display_;
  const std::string& index = index_;

  // The album list of project editing's category window, as the skin places it.
  const size_t group = index.find("<wndgroup id=\"5\"");
  const size_t categAt = index.find("class=\"categwnd\"", group);
  const auto categ = SkinTagRect(index, "<window id=", index.rfind("<window id=", categAt));
  const auto albumList = SkinTagRect(index, "<list id=\"1054\"", categAt);
  ASSERT_TRUE(group != std::string::npos && categAt != std::string::npos && categ && albumList)
      << "the shipped skin lacks the album list of project editing";

  const QRgb fill = qRgb(0x21, 0xB4, 0x5C);
  const fs::path project = dir_ / "Rechteck.kvp";
  {
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> made = shipped.Categories().front()->CreateProject();
    CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
    ASSERT_NE(sheet, nullptr);
    const CSize size = sheet->GetSize();
    auto shape = std::make_unique<CDrawRect>(CRect(size.cx / 5, size.cy / 5, size.cx / 2, size.cy / 2));
    shape->SetFill(true);
    shape->SetFillColor(RGB(qRed(fill), qGreen(fill), qBlue(fill)));
    shape->SetBorderWidth(0);
    ASSERT_TRUE(sheet->AddObject(std::move(shape), true));
    ASSERT_TRUE(made->SaveAs(project.string(), false, false));
  }

  Start({"-log", project.string()});
  ASSERT_TRUE(WaitForLog("Edit template group: show group")) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const QRect before = WaitForScreenColour(dir_ / "side.png", fill, shown);
  ASSERT_TRUE(shown(before)) << "the side is not shown\n" << kv::test::ReadFile(log_);
  const std::string window = WaitForWindow(display, "Kolvane Lunavel 2008$", program_.pid, 30000);
  const QRect main = ShownWindowRect(display, window);
  ASSERT_FALSE(main.isEmpty()) << "no main window";

  // The rectangle dragged by (80, 60) pixels in a few steps, as a hand does.
  const QPoint from = before.center();
  std::string drag = "mousemove --sync " + std::to_string(from.x()) + " " +
                     std::to_string(from.y()) + " mousedown 1";
  for (int step = 1; step <= 4; ++step)
    drag += " mousemove --sync " + std::to_string(from.x() + 20 * step) + " " + std::to_string(from.y() + 15 * step);
  RunXdotool(display, drag + " mouseup 1");
  const QRect moved = WaitForScreenColour(dir_ / "moved.png", fill,
                                       [&](const QRect& box) { return box == before.translated(80, 60); });
  ASSERT_EQ(moved, before.translated(80, 60)) << "the drag did not move the rectangle";

  // A click on the album list gives it the keyboard; Ctrl+Z goes to the window. The list
  // starts with the picture sources (a camera, the scanner, the internet), which open their
  // dialogs when chosen: the click goes to the last whole row in view, a photo album.
  const int rowPx = 22;  // the list's "rowheight"
  const int lastRow = albumList->height() / rowPx - 1;
  const QPoint row = main.topLeft() + categ->topLeft() + albumList->topLeft() +
                     QPoint(albumList->width() / 3, lastRow * rowPx + rowPx / 2);
  ClickAt(display, row.x(), row.y());
  RunXdotool(display, "key --clearmodifiers ctrl+z 2>&1");
  const QRect back = WaitForScreenColour(dir_ / "undone.png", fill, [&](const QRect& box) { return box == before; });
  EXPECT_EQ(back, before) << "Ctrl+Z after the click into the album list did not undo the drag";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace album_list_undo_walk
