// The running program on a virtual X server retouches a 24-megapixel photo of a card: a
// double click opens picture editing, "Sepia" is chosen and "Übernehmen" clicked eleven
// times, then "Zurück" and "Ja". The program's resident memory stays under four decoded
// photos more than with the photo on the card while it edits, and once the photo is back
// on the card it holds at most 150 MB more than before: the steps keep their operations,
// not a photo each, and what the editor held goes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QImage>
#include <QRect>

#include "albums/ImageItems.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace app_picture_memory_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kWindowMs = 60000;
constexpr QRgb kPhoto = qRgb(40, 150, 90);
constexpr int kWidth = 6000, kHeight = 4000;
// The photo decoded: three bytes a pixel.
constexpr int64_t kDecoded = int64_t(kWidth) * kHeight * 3;
constexpr int64_t kKeptAfterwards = 150'000'000;
constexpr int kSteps = 11;

// The resident memory of the process in bytes; -1 when it cannot be read.
int64_t ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}

class AppPictureMemoryProcess : public ProgramWalk {
 protected:
  AppPictureMemoryProcess() : ProgramWalk({"xdotool"}) {}

  void SetUp() override {
    ProgramWalk::SetUp();
    // The sanitizer's quarantine would keep every freed photo from the system, and its
    // allocator the pages of freed small blocks: measured is what the program itself keeps.
    env_["ASAN_OPTIONS"] = "detect_leaks=0:quarantine_size_mb=0:allocator_release_to_os_interval_ms=0";
  }
  bool Log(const std::string& text, size_t from) {
    const pid_t pid = pid_;
    return WaitForText(log_, text, kStartTimeoutMs, [pid] { return ::kill(pid, 0) == 0; }, from);
  }
  // A click and the program's report that it handled it.
  bool Click(const QPoint& at) {
    return !ClickAndWaitIdle(x_->Display(), log_, at.x(), at.y(), kWindowMs, [this] { return Alive(); }).empty();
  }
  // The box of the photo's colour in `area` of the screen once it spans more than 30 pixels
  // each way; empty when it does not come.
  QRect PhotoOnScreen(const QRect& area, const fs::path& shot) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kWindowMs && Alive();) {
      if (!GrabScreen(x_->Display(), shot)) continue;
      const QRect box = ColourBox(QImage(QString::fromStdString(shot.string())), kPhoto, area);
      if (box.width() > 30 && box.height() > 30) return box;
    }
    return {};
  }
};

TEST_F(AppPictureMemoryProcess, ElevenStepsOnATwentyFourMegapixelPhotoLeaveNoPhotosBehind) {
  const fs::path photo = dir_ / "Kamerafoto.png";
  {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(kPhoto);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
  }
  const fs::path project = kv::test::SavePhotoCard(dir_.Path(), photo);
  ASSERT_FALSE(project.empty()) << "no card: the data are staged by the build target kv_data";

  Launch({"-log", project.string()}, "out.txt");
  ASSERT_TRUE(Log("Edit template group: show group", 0)) << kv::test::ReadFile(log_);
  const std::string main = WaitForWindow(x_->Display(), "^Fotokarte - Kolvane Lunavel 2008$", pid_, kStartTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QRect window = RectOf(main);
  ASSERT_TRUE(window.isValid());
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  const QRect onCard = PhotoOnScreen(window, artefacts / "picture-memory-card.png");
  ASSERT_FALSE(onCard.isEmpty()) << "the card shows no photo\n" << kv::test::ReadFile(log_);
  // A click on the photo selects it; what the program holds with it is the measure.
  ASSERT_TRUE(Click(onCard.center()));
  const int64_t withPhoto = ResidentBytes(pid_);
  ASSERT_GT(withPhoto, 0);

  size_t mark = TextMark(log_);
  DoubleClickOn(x_->Display(), onCard.center());
  ASSERT_TRUE(Log("Edit picture group: show group", mark)) << kv::test::ReadFile(log_);

  // "Sepia", then "Übernehmen", each once the one before is handled.
  const auto [sepia, take, back] = EffectPaneOf(window);
  ASSERT_TRUE(Click(sepia)) << kv::test::ReadFile(log_);
  // The program handles its input in turn: what opening computed stands before Sepia's
  // preview. The first effect's preview was computed once at the photo's size.
  {
    const std::string opened = kv::test::ReadFile(log_).substr(mark);
    const std::string before = opened.substr(0, opened.find("preview of \"Sepia\""));
    EXPECT_EQ(kv::test::CountOf(before, "computed at full size"), 1u) << opened;
  }
  int64_t editing = ResidentBytes(pid_);
  for (int step = 0; step < kSteps; ++step) {
    ASSERT_TRUE(Click(take)) << "step " << step << "\n" << kv::test::ReadFile(log_);
    editing = std::max(editing, ResidentBytes(pid_));
  }
  RecordProperty("resident_with_photo_mb", std::to_string(withPhoto / 1000000));
  RecordProperty("resident_editing_mb", std::to_string(editing / 1000000));
  EXPECT_LT(editing, withPhoto + 4 * kDecoded)
      << "editing holds " << (editing - withPhoto) / 1000000 << " MB more than the card with the photo";

  mark = TextMark(log_);
  ClickAt(x_->Display(), back.x(), back.y());
  const std::string question =
      WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(question.empty()) << "no question after \"Zurück\"\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressIn(x_->Display(), question, "Return");
  ASSERT_TRUE(Log("picture back on the side after", mark)) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "", kWindowMs, [this] { return Alive(); }).empty());
  // The card shows the edited photo (eleven times sepia leave a pale warm tone): its green
  // is gone from the card, which comes back at its own zoom.
  bool edited = false;
  const fs::path shot = artefacts / "picture-memory-back.png";
  for (const auto start = std::chrono::steady_clock::now(); !edited && ElapsedMs(start) < kWindowMs && Alive();)
    edited = GrabScreen(x_->Display(), shot) &&
             ColourBox(QImage(QString::fromStdString(shot.string())), kPhoto, window).isEmpty();
  EXPECT_TRUE(edited) << "the card still shows the photo unedited";

  const int64_t afterwards = ResidentBytes(pid_);
  RecordProperty("resident_afterwards_mb", std::to_string(afterwards / 1000000));
  EXPECT_LE(afterwards, withPhoto + kKeptAfterwards)
      << "back on the card the program holds " << (afterwards - withPhoto) / 1000000 << " MB more than before";
}

}  // namespace app_picture_memory_test
