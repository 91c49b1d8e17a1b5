// The running program on a virtual X server takes an edited 12-megapixel photo back to its
// card: a double click on the card's photo opens picture editing, "Sepia" is chosen and
// "Übernehmen" clicked, then "Zurück" and "Ja" in the question. The program's log tells
// how long the way back took (within 2 s), and the card shows the photo in sepia.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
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

namespace app_picture_way_back_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartMs = 90000;  // sanitizer builds start slowly
constexpr int kWindowMs = 60000;
constexpr QRgb kPhoto = qRgb(40, 150, 90);
// The way back as the program's log tells it, in this build too.
constexpr int kWayBackGoalMs = 2000;

class AppPictureWayBackProcess : public ProgramWalk {
 protected:
  AppPictureWayBackProcess() : ProgramWalk({"xdotool"}) {}

  bool Log(const std::string& text, size_t from) {
    const pid_t pid = pid_;
    return WaitForText(log_, text, kStartMs, [pid] { return ::kill(pid, 0) == 0; }, from);
  }
  // The screen, kept in `shot`, grabbed until the pixels of `area` that `wanted` takes
  // span `atLeast` (more than 30 pixels each way); their box, empty when they do not come.
  template <typename Wanted>
  QRect BoxOnScreen(Wanted wanted, const QRect& area, const fs::path& shot, QSize atLeast = QSize(31, 31)) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kWindowMs && Alive();) {
      if (!GrabScreen(x_->Display(), shot)) continue;
      const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
      QRect box;
      for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); y += 2)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); x += 2)
          if (wanted(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
      if (box.width() >= atLeast.width() && box.height() >= atLeast.height()) return box;
    }
    return {};
  }
};

TEST_F(AppPictureWayBackProcess, ATwelveMegapixelPhotoInSepiaIsBackOnTheCardWithinTwoSeconds) {
  // A card with a photo of 4000 x 3000 pixels in one colour.
  const fs::path photo = dir_ / "Kamerafoto.png";
  QImage picture(4000, 3000, QImage::Format_RGB32);
  picture.fill(kPhoto);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
  const fs::path project = kv::test::SavePhotoCard(dir_.Path(), photo);
  ASSERT_FALSE(project.empty()) << "no card: the data are staged by the build target kv_data";

  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
               dir_ / "out.txt");
  ASSERT_TRUE(Log("Edit template group: show group", 0)) << kv::test::ReadFile(log_);
  const std::string main = WaitForWindow(x_->Display(), "^Fotokarte - Kolvane Lunavel 2008$", pid_, kStartMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QRect window = RectOf(main);
  ASSERT_TRUE(window.isValid());
  const fs::path artefacts = std::getenv("KV_TEST_ARTEFACTS") ? fs::path(std::getenv("KV_TEST_ARTEFACTS"))
                                                              : kv::test::BinDir().parent_path() / "artefacts";
  fs::create_directories(artefacts);
  const auto isPhoto = [](QRgb c) { return (c & 0xFFFFFF) == (kPhoto & 0xFFFFFF); };
  const QRect onCard = BoxOnScreen(isPhoto, window, artefacts / "way-back-1-card.png");
  ASSERT_FALSE(onCard.isEmpty()) << "the card shows no photo\n" << kv::test::ReadFile(log_);

  // A double click on the photo opens picture editing.
  size_t mark = TextMark(log_);
  DoubleClickOn(x_->Display(), onCard.center());
  ASSERT_TRUE(Log("Edit picture group: show group", mark)) << kv::test::ReadFile(log_);

  // "Sepia", then "Übernehmen" and "Zurück".
  const auto [sepia, take, back] = EffectPaneOf(window);
  ClickAt(x_->Display(), sepia.x(), sepia.y());
  ClickAt(x_->Display(), take.x(), take.y());
  mark = TextMark(log_);
  ClickAt(x_->Display(), back.x(), back.y());
  // The question whether the photo on the card is replaced, a message box (which takes
  // the keyboard once it is activated): "Ja" is its first button.
  const std::string question =
      WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", kWindowMs, [this] { return Alive(); });
  ASSERT_FALSE(question.empty()) << "no question after \"Zurück\"\n" << kv::test::ReadFile(log_);
  PressIn(x_->Display(), question, "Return");

  ASSERT_TRUE(Log("picture back on the side after", mark)) << kv::test::ReadFile(log_);
  std::smatch took;
  const std::string said = ReadText(log_).substr(mark);
  ASSERT_TRUE(std::regex_search(said, took, std::regex(R"(picture back on the side after (\d+) ms)")));
  RecordProperty("way_back_ms", took[1].str());
  EXPECT_LE(std::stoi(took[1]), kWayBackGoalMs) << "the way back took " << took[1] << " ms";

  // Sepia turns the green photo brown: more red than blue, where the photo was.
  const auto isBrown = [](QRgb c) { return qRed(c) > qBlue(c) + 20 && qRed(c) > 60; };
  // The screen shows the card again some moments after the program reported the photo back.
  const QRect brown = BoxOnScreen(isBrown, onCard, artefacts / "way-back-2-card.png", onCard.size() - QSize(8, 8));
  EXPECT_GE(brown.width(), onCard.width() - 8) << "the card does not show the photo in sepia";
  EXPECT_GE(brown.height(), onCard.height() - 8) << "the card does not show the photo in sepia";
}

}  // namespace app_picture_way_back_test
