// A card whose photo is gone, opened in the running program on a virtual X server: a mat
// put on the photo's empty box makes "Speichern" write the card's own file, without
// asking for a name.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace missing_photo_save_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;

class AppMissingPhotoSave : public EditorWalk {};

TEST_F(AppMissingPhotoSave, SpeichernAfterAMatOnTheEmptyBoxWritesTheCardsOwnFile) {
  const std::string display = x_->Display();
  // The card of the first shipped category with one photo, saved; then the photo goes.
  const fs::path card = dir_ / "Karte.kvp", photo = dir_ / "foto.png";
  ASSERT_TRUE(SaveCardWithPhoto(card, photo, QSize(240, 180), qRgb(60, 100, 140)))
      << "the data are staged by the build target kv_data";
  fs::remove(photo);
  const std::string written = kv::test::ReadFile(card);
  // The row of the mats among the category's resource types in the editor's list.
  int matRow = -1;
  {
    kv::test::ShippedTypes shipped;
    matRow = ResTypeRow(*shipped.Categories().front(), 2, dir_ / "settings");
  }
  ASSERT_GE(matRow, 0) << "the category offers no mats";
  SelectionSkin selection;
  ASSERT_TRUE(selection.Read());
  EditingPanesSkin skin;
  ASSERT_TRUE(skin.Read());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const auto step = [&](const std::string& name) { return artefacts / ("missing-photo-save-" + name + ".png"); };

  // Started on the main screen, the card opened with "Öffnen...": it is the user's file.
  const pid_t pid = Start({"-log"}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Start-up: main window shown")) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForReport(pid, 0, "exposed", "Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  const std::vector<std::string> mains = VisibleWindows(display, "Kolvane Lunavel 2008$");
  ASSERT_EQ(mains.size(), 1u);
  const auto window = WindowRect(display, mains[0]);
  ASSERT_TRUE(window);
  const QPoint origin = window->topLeft();
  size_t mark = TextMark(log_);
  ASSERT_EQ(OpenFromFileMenu(pid, display, origin + selection.fileMenu->rect.center(), step("1-file-menu"), card), "");
  // The program asks whether to open the card without its photo: "Ja".
  const auto question = WaitForControlReport(log_, mark, "", "QLabel", "Beim Öffnen.*", kStartTimeoutMs,
                                             [pid] { return ::kill(pid, 0) == 0; });
  ASSERT_TRUE(question) << "no question about the missing photo\n" << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", question->window, kStartTimeoutMs)) << kv::test::ReadFile(log_);
  PressKeys(display, "Return");
  ASSERT_FALSE(WaitForReport(pid, mark, "activated", "^Karte - Kolvane Lunavel 2008$").empty())
      << kv::test::ReadFile(log_);
  MoveAlignmentWindowAside(display);
  // The photo's empty box: its grey frame where the photo was.
  const QRect box = WaitForColourBox(display, step("2-opened"), qRgb(192, 192, 192),
                                     [](const QRect& r) { return r.width() > 30 && r.height() > 30; }, 20000);
  ASSERT_GT(box.width(), 30) << "no empty box where the photo was";

  // The box selected, "Fotorahmen" in the editor's list of items, the first mat of its
  // album clicked: the box has the mat.
  ClickAt(display, box.center());
  ClickAt(display, skin.TypeRow(origin, matRow));
  const auto tile = FirstMatTile(display, step("3-mats"),
                                 QRect(origin + skin.items->rect.topLeft(), QSize(skin.items->rect.width(), 400)), 15000);
  ASSERT_TRUE(tile) << "the mats of \"Fotorahmen\" are not shown";
  mark = TextMark(log_);
  ClickAt(display, *tile + QPoint(12, 12));
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", "^Karte - Kolvane Lunavel 2008$").empty()) << kv::test::ReadFile(log_);
  GrabScreen(display, step("4-mat"));
  EXPECT_EQ(kv::test::ReadFile(card), written);

  // "Speichern" on the toolbar: the card's own file is written, and nothing asks.
  mark = TextMark(log_);
  ClickAt(display, origin + skin.toolbar->rect.topLeft() + skin.save->rect.center());
  ASSERT_FALSE(WaitForReport(pid, mark, "idle", "").empty()) << kv::test::ReadFile(log_);
  GrabScreen(display, step("5-saved"));
  EXPECT_EQ(ReportedShown(kv::test::ReadFile(log_).substr(mark), "^Speichern unter$"), std::vector<std::string>{})
      << "\"Speichern\" asked for a name\n" << kv::test::ReadFile(log_);
  EXPECT_NE(kv::test::ReadFile(card), written) << "the card's own file was not written\n" << kv::test::ReadFile(log_);

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace missing_photo_save_walk
