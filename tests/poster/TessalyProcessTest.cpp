// The program tessaly as a user runs it on a virtual X server: a batch of a folder's
// pictures saved for a user whose documents folder does not exist yet, the batch log closed
// once by Escape and once by the window's close box, and the program closed by its own.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/Settings.h"
#include "poster/PosterSettings.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kTimeoutMs = 90000;  // sanitizer builds start slowly

// Places in the window, which the settings put at 0,0 with 1200 x 800 pixels.
constexpr int kBatchButtonX = 540, kBatchButtonY = 25;            // "Stapel" in the tool bar
constexpr int kAddFolderX = 215, kAddFolderY = 588;               // "Ordner hinzufügen" in the pane
constexpr int kSaveBatchX = 700, kSaveBatchY = 588;               // "Stapelauftrag speichern"

void SavePicture(const fs::path& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(200, 60, 30));
  // 30 dpi: the 64 cm wide output stays a small file.
  image.setDotsPerMeterX(1181);
  image.setDotsPerMeterY(1181);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

TEST(TessalyProcess, BatchIntoAMissingDocumentsFolderAndTheLogClosesLikeAnyWindow) {
  const fs::path program = kv::test::BinDir() / "tessaly";
  if (!fs::exists(program)) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
    GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
  kv::test::TempDir dir;
  VirtualDisplay x(1280, 1024, dir / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir / "xvfb.txt");

  const fs::path pictures = dir / "Bilder";
  fs::create_directories(pictures);
  SavePicture(pictures / "a.png", 300, 200);
  SavePicture(pictures / "b.png", 200, 300);
  const fs::path home = dir / "home";
  auto env = FreshUser(home);
  {
    kv::SettingsStore store(home / "config" / kv::poster::kMaker / "registry.conf");
    kv::poster::WriteWindowPosition(store, {0, 0, 1200, 800});
  }
  const fs::path documents = home / "Documents";
  ASSERT_FALSE(fs::exists(documents));
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, x.Display());
  // Started in the pictures folder, where the folder dialog opens.
  const pid_t pid = Spawn({program.string()}, Environment(env), dir / "output.txt", -1, pictures);
  ProcessReaper reaper{pid};
  const auto click = [&](int px, int py) { ClickAt(x.Display(), px, py); };
  const auto press = [&](const std::string& window, const std::string& key) { PressIn(x.Display(), window, key); };

  const std::string main = WaitForWindow(x.Display(), "^Kolvane Tessalin", pid, kTimeoutMs);
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(dir / "output.txt");
  click(kBatchButtonX, kBatchButtonY);
  // The pane's tool bar replaces the white poster view under its buttons.
  std::string pixel = "255,255,255";
  for (const auto start = std::chrono::steady_clock::now(); pixel == "255,255,255" && ElapsedMs(start) < kTimeoutMs;)
    pixel = [&] {
      kv::test::RunCommand("DISPLAY=" + x.Display() + " import -window root '" + (dir / "screen.png").string() + "'");
      return PixelOf(dir / "screen.png", kAddFolderX, kAddFolderY);
    }();
  ASSERT_NE(pixel, "255,255,255");

  click(kAddFolderX, kAddFolderY);
  const std::string folderDialog = WaitForWindow(x.Display(), "^Ordner auswählen:$", pid, kTimeoutMs);
  ASSERT_FALSE(folderDialog.empty());
  press(folderDialog, "Return");  // the folder it opened in
  ASSERT_TRUE(WaitForWindowGone(x.Display(), "^Ordner auswählen:$", kTimeoutMs));

  // Two runs, each into the documents folder that the dialog offers; the first makes it.
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "log closed by Escape" : "log closed by the window's close box");
    std::error_code ec;
    fs::remove(documents / "a.bmp", ec);
    fs::remove(documents / "b.bmp", ec);
    click(kSaveBatchX, kSaveBatchY);
    const std::string runDialog = WaitForWindow(x.Display(), "^Bilder Stapelverarbeitung$", pid, kTimeoutMs);
    ASSERT_FALSE(runDialog.empty());
    press(runDialog, "Return");
    const std::string log = WaitForWindow(x.Display(), "^Stapelverarbeitung$", pid, kTimeoutMs);
    ASSERT_FALSE(log.empty()) << kv::test::ReadFile(dir / "output.txt");
    // Every picture is saved (renamed into place whole, so being there means written).
    for (const auto start = std::chrono::steady_clock::now();
         !(fs::exists(documents / "a.bmp") && fs::exists(documents / "b.bmp")) && ElapsedMs(start) < kTimeoutMs;)
      ::usleep(200000);
    ASSERT_TRUE(fs::exists(documents / "a.bmp") && fs::exists(documents / "b.bmp"));
    EXPECT_EQ(QImage(QString::fromStdString((documents / "a.bmp").string())).size(), QSize(755, 503));
    if (byEscape)
      press(log, "Escape");
    else
      ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(log)));
    EXPECT_TRUE(WaitForWindowGone(x.Display(), "^Stapelverarbeitung$", kTimeoutMs));
  }

  ASSERT_TRUE(SendCloseRequest(x.Display(), std::stoul(main)));
  const auto code = WaitExit(pid, kTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir / "output.txt");
  reaper.pid = -1;
}

}  // namespace
