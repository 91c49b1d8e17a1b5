// The running program on a virtual X server opens a saved card whose photo was renamed on
// the disk: the question on opening names the missing file, and the card shows the
// photo's frame where the photo was. Saved so and the photo renamed back, the card opens
// with the photo again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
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
#include "tests/support/TestSupport.h"

namespace app_missing_photo_test {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kStartMs = 90000;  // sanitizer builds start slowly
constexpr int kWindowMs = 30000;
constexpr QRgb kPhoto = qRgb(40, 150, 90);

class AppMissingPhotoProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(KV_BIN_DIR) / "kolvane")) GTEST_SKIP() << "the program is not built";
    for (const char* tool : {"xdotool", "import", "convert", "tesseract"})
      if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
    ASSERT_TRUE(MakeProgramFolder(KV_BIN_DIR, dir_ / "bin"));
    log_ = dir_ / "bin" / "Kolvane Lunavel 2008.log";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    env_ = FreshUser(dir_ / "home");
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    env_["QT_QPA_PLATFORM"] = "";
    env_["WAYLAND_DISPLAY"] = "";
    env_["DISPLAY"] = x_->Display();
  }
  void TearDown() override { Kill(pid_); }

  std::string Xdo(const std::string& arguments) {
    return kv::test::RunCommand("DISPLAY=" + x_->Display() + " xdotool " + arguments + " 2>/dev/null");
  }
  QRect RectOf(const std::string& id) {
    std::smatch m;
    const std::string said = Xdo("getwindowgeometry --shell " + id);
    if (!std::regex_search(said, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")))
      return {};
    return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
  }
  // A shown window titled as the program whose size is that of a message box, not of the
  // main window.
  std::string MessageBox() {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kStartMs && Running();) {
      std::istringstream ids(Xdo("search --onlyvisible --name '^Kolvane Lunavel 2008$'"));
      for (std::string id; std::getline(ids, id);)
        if (const QRect rect = RectOf(id); rect.isValid() && rect.width() < 900) return id;
      ::usleep(200000);
    }
    return {};
  }
  bool Running() const { return ::kill(pid_, 0) == 0; }
  void Start() {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project_.string()}, Environment(env_),
                 dir_ / "out.txt");
  }
  // The program ended as a user's window close ends it.
  void Quit() {
    ::kill(pid_, SIGTERM);
    EXPECT_TRUE(WaitExit(pid_, kStartMs).has_value()) << "the program did not end";
    pid_ = -1;
  }
  // The main window once the card shows in it.
  QRect CardWindow() {
    const std::string title = "^" + project_.stem().string() + " - Kolvane Lunavel 2008$";
    const std::string id = WaitForWindow(x_->Display(), title, pid_, kStartMs);
    return id.empty() ? QRect() : RectOf(id);
  }
  // What OCR reads in the window `id` once the screen, kept in `shot`, is taken.
  std::string TextOf(const std::string& id, const fs::path& shot) {
    const QRect rect = RectOf(id);
    kv::test::RunCommand("DISPLAY=" + x_->Display() + " import -window root '" + shot.string() + "' 2>/dev/null");
    const fs::path enlarged = dir_ / "ocr.png";
    kv::test::RunCommand("convert '" + shot.string() + "' -crop " + std::to_string(rect.width()) + "x" +
                         std::to_string(rect.height()) + "+" + std::to_string(rect.x()) + "+" +
                         std::to_string(rect.y()) + " +repage -colorspace Gray -resize 300% '" + enlarged.string() +
                         "' 2>/dev/null");
    return kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 60 tesseract '" + enlarged.string() +
                                "' - -l deu 2>/dev/null");
  }
  // The box of the pixels of `colour` in `area` once it is larger than 30 pixels each way;
  // empty when it does not come. The last screen stays in `shot`.
  QRect BoxOnScreen(QRgb colour, const QRect& area, const fs::path& shot) {
    for (const auto start = std::chrono::steady_clock::now(); ElapsedMs(start) < kWindowMs;) {
      int status = 0;
      kv::test::RunCommand("DISPLAY=" + x_->Display() + " import -window root '" + shot.string() + "' 2>/dev/null",
                           &status);
      if (status != 0) continue;
      const QImage image = QImage(QString::fromStdString(shot.string())).convertToFormat(QImage::Format_RGB32);
      QRect box;
      for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
          if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
      if (box.width() > 30 && box.height() > 30) return box;
    }
    return {};
  }

  kv::test::TempDir dir_;
  fs::path log_;
  fs::path project_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
};

TEST_F(AppMissingPhotoProcess, ARenamedPhotoIsNamedItsFrameStaysAndItComesBack) {
  const fs::path photo = dir_ / "Urlaubsfoto.png";
  const fs::path renamed = dir_ / "Urlaubsfoto-alt.png";
  std::string extension;
  {
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(kPhoto);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    kv::test::ShippedTypes shipped;
    ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
    CKVCategory* category = shipped.Categories().front();
    extension = category->GetPrjType()->GetProjectExtension();
    project_ = dir_ / ("Fotokarte." + extension);
    std::unique_ptr<CXmlProject> card = category->CreateProject();
    CXmlSheet* sheet = card ? card->GetCurrentSheet() : nullptr;
    ASSERT_NE(sheet, nullptr);
    const CSize side = sheet->GetSize();
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                                                std::make_unique<CPictureKVObj>(photo.string())),
                                 true));
    ASSERT_TRUE(card->SaveAs(project_.string(), false, false));
  }
  fs::rename(photo, renamed);

  // Opening asks whether to open the card anyway and names the photo.
  Start();
  const std::string box = MessageBox();
  ASSERT_FALSE(box.empty()) << "no question on opening\n" << kv::test::ReadFile(dir_ / "out.txt");
  const fs::path artefacts = std::getenv("KV_TEST_ARTEFACTS") ? fs::path(std::getenv("KV_TEST_ARTEFACTS"))
                                                              : fs::path(KV_BIN_DIR).parent_path() / "artefacts";
  fs::create_directories(artefacts);
  // The box may be read before it is painted: the screen is read again until the name shows.
  std::string read;
  for (const auto start = std::chrono::steady_clock::now();
       read.find("Urlaubsfoto.png") == std::string::npos && ElapsedMs(start) < kWindowMs;)
    read = TextOf(box, artefacts / "missing-photo-0-question.png");
  EXPECT_NE(read.find("Urlaubsfoto.png"), std::string::npos) << read;
  PressIn(x_->Display(), box, "Return");  // "Ja"
  QRect window = CardWindow();
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const QRect frame = BoxOnScreen(qRgb(192, 192, 192), window, artefacts / "missing-photo-1-frame.png");
  EXPECT_FALSE(frame.isEmpty()) << "the card shows no frame where the photo was";

  // Saved with the toolbar's "Speichern als" under a new name ("Speichern" is off for
  // an unchanged card): the name typed into the dialog's name field, which has the focus.
  ClickAt(x_->Display(), window.x() + 315, window.y() + 62);
  const std::string dialog = WaitForWindow(x_->Display(), "^Speichern unter$", pid_, kWindowMs);
  ASSERT_FALSE(dialog.empty()) << "no save dialog";
  project_ = dir_ / ("Fotokarte gespeichert." + extension);
  Xdo("windowfocus --sync " + dialog + " key --clearmodifiers ctrl+a type --delay 20 '" + project_.string() + "'");
  PressIn(x_->Display(), dialog, "Return");
  ASSERT_TRUE(WaitForWindowGone(x_->Display(), "^Speichern unter$", kWindowMs));
  for (const auto start = std::chrono::steady_clock::now(); !fs::exists(project_) && ElapsedMs(start) < kWindowMs;)
    ::usleep(200000);
  ASSERT_TRUE(fs::exists(project_)) << "not saved; the folder holds:\n"
                                    << kv::test::RunCommand("find '" + dir_.Path().string() + "' -name 'Fotokarte*'");
  Quit();

  // The photo back in its place: the card opens without a question and shows it in the frame.
  fs::rename(renamed, photo);
  Start();
  window = CardWindow();
  ASSERT_TRUE(window.isValid()) << kv::test::ReadFile(log_);
  const QRect shown = BoxOnScreen(kPhoto, window, artefacts / "missing-photo-2-photo.png");
  ASSERT_FALSE(shown.isEmpty()) << "the card shows no photo";
  EXPECT_LE((shown.center() - frame.center()).manhattanLength(), 4);
  Quit();
}

}  // namespace app_missing_photo_test
