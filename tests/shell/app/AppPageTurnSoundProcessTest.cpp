// The running program on a virtual X server with a sound server of the test's own: a
// leaf turned in "Buch-Vorschau" rustles on the server's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <QImage>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/Dialog.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace page_turn_sound_walk {

constexpr QRgb kCoverSquare = qRgb(0x21, 0xB4, 0x5C);

// A book of the shipped book type with four sides, the first with a green square by which
// the walk sees the editor drawn; false without the book type.
bool SaveBook(const fs::path& stem, fs::path& file) {
  kv::test::ShippedTypes shipped;
  CPrjType* books = shipped.FindPrjType(13);
  if (!books) return false;
  std::unique_ptr<CXmlProject> book = books->GetCategories(true).GetAt(0)->CreateProject();
  if (!book) return false;
  while (book->GetPageCount() > 1) book->RemovePage(book->GetPage(book->GetPageCount() - 1));
  book->DuplicatePage(0, 4, nullptr);
  CXmlSheet* cover = book->GetSheet(0);
  const CSize size = cover->GetSize();
  auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx / 2, size.cy / 2));
  square->SetFill(true);
  square->SetFillColor(RGB(qRed(kCoverSquare), qGreen(kCoverSquare), qBlue(kCoverSquare)));
  square->SetBorderWidth(0);
  if (!cover->AddObject(std::move(square), true)) return false;
  file = stem.string() + "." + books->GetProjectExtension();
  return book->SaveAs(file.string(), false, false);
}

using AppPageTurnSoundProcess = ScreenWalk;

// "Zur Nächsten Seite" in "Buch-Vorschau" plays the rustle: the sink's recording holds it
// whole, about 0.4 s loud.
TEST_F(AppPageTurnSoundProcess, TurningALeafIsHeardOnTheSoundOutput) {
  if (!kv::test::NullSinkServer::Available()) GTEST_SKIP() << "pulseaudio and parec are needed";
  kv::test::NullSinkServer server;
  ASSERT_TRUE(server.Started()) << kv::test::ReadFile(server.Folder() / "log");
  fs::path book;
  ASSERT_TRUE(SaveBook(dir_ / "Blaettern", book)) << "the data are staged by the build target kv_data";

  // The book button of the lower toolbar of project editing keeps its place from the left
  // and its distance from the bottom.
  const std::string& index = index_;
  const size_t group = index.find("<wndgroup id=\"5\"");
  const size_t lowerAt = index.find("<window id=\"1047\"", group);
  const auto mainWnd = SkinTagRect(index, "<mainwnd ");
  const auto lower = SkinTagRect(index, "<window id=\"1047\"", group);
  const auto button = SkinTagRect(index, "<textbmpbutton id=\"2253\"", lowerAt);
  ASSERT_TRUE(group != std::string::npos && mainWnd && lower && button) << "no book button in the shipped skin";

  Start({"-log", book.string()}, {{"PULSE_SERVER", server.Address()}});
  const std::string window =
      WaitForWindowReport(log_, 0, "activated", "^Blaettern - Kolvane Lunavel 2008$", kStartTimeoutMs, [this] { return Alive(); });
  ASSERT_FALSE(window.empty()) << "the book is not open\n" << kv::test::ReadFile(log_);
  const QRect shown = ShownWindowRect(display_, window);
  ASSERT_FALSE(shown.isEmpty());
  const QRect square = WaitForScreenColour(dir_ / "editor.png", kCoverSquare, [](const QRect& box) {
    return box.width() > 20 && box.height() > 20;
  });
  ASSERT_GT(square.width(), 20) << "the cover is not drawn";

  const size_t mark = TextMark(log_);
  ClickAt(display_, shown.x() + button->center().x(),
          shown.bottom() + 1 - (mainWnd->height() - lower->top()) + button->center().y());
  const std::string dialog = WaitForWindowReport(log_, mark, "idle", "^Buch-Vorschau$", 20000, [this] { return Alive(); });
  ASSERT_FALSE(dialog.empty()) << "\"Buch-Vorschau\" did not open\n" << kv::test::ReadFile(log_);
  const QRect dialogRect = ShownWindowRect(display_, dialog);
  ASSERT_FALSE(dialogRect.isEmpty());

  // The viewer's frame lies on the placeholder at (7, 7) dialog units; the fifth place of
  // its toolbar is "Zur Nächsten Seite".
  const CRect place = kv::MapDialogUnits(CRect(7, 7, 428, 347), kv::DialogBaseUnits("MS Shell Dlg", 8));
  const fs::path raw = dir_ / "sink.raw";
  ASSERT_TRUE(server.StartRecording(raw)) << "the recorder does not record";
  ClickAt(display_, dialogRect.x() + place.left + 75, dialogRect.y() + place.top + 13);
  // The sink's recording, which the sound server writes as it plays, is read until it
  // holds the rustle and a quiet 0.2 s after it (or 10 s passed).
  kv::test::RecordedLevel level;
  for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < 10000 && Alive();) {
    level = kv::test::LevelOf(kv::test::ReadFile(raw));
    if (level.peak > 2000 && level.after > 4410) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.StopRecording();
  level = kv::test::LevelOf(kv::test::ReadFile(raw));
  EXPECT_GT(level.peak, 2000) << "the turn was not heard";
  // About 0.4 s of rustle at 22050 samples a second.
  EXPECT_GT(level.span, 6000);
  EXPECT_LT(level.span, 11000);

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
}

}  // namespace page_turn_sound_walk
