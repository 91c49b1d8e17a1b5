// Printing from the running program on a virtual X server, driven with xdotool as a user
// would: a saved one-sided A4 project goes to the print scheduler's test queue, to the
// PDF target under a typed name and through "PDF Datei...", and each PDF renders like
// the side.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "document/KVCategory.h"
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/AppProcessSupport.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kPrintStartTimeoutMs = 90000;  // sanitizer builds start slowly
constexpr COLORREF kPrintFill = RGB(0x21, 0xB4, 0x5C);

// The X server's screen as a picture file.
bool GrabScreen(const std::string& display, const fs::path& file) {
  int status = 0;
  kv::test::RunCommand("DISPLAY=" + display + " import -window root '" + file.string() + "' 2>/dev/null", &status);
  return status == 0;
}

// The box of the pixels of `colour` on the screen once it is at least 20 pixels each
// way; empty after `timeoutMs`. The last picture stays in `file`.
QRect WaitForColourOnScreen(const std::string& display, const fs::path& file, QRgb colour, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  do {
    if (!GrabScreen(display, file)) continue;
    const QImage image = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    }
    if (box.width() > 20 && box.height() > 20) return box;
  } while (ElapsedMs(start) < timeoutMs);
  return {};
}

class AppPrintProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(KV_BIN_DIR) / "kolvane")) GTEST_SKIP() << "the program is not built";
    if (!kv::test::HaveCommand("import") || !kv::test::HaveCommand("xdotool"))
      GTEST_SKIP() << "ImageMagick's import and xdotool are needed";
    ASSERT_TRUE(MakeProgramFolder(KV_BIN_DIR, dir_ / "bin"));
    log_ = dir_ / "bin" / "Kolvane Lunavel 2008.log";
    x_ = std::make_unique<VirtualDisplay>(1280, 1024, dir_ / "xvfb.txt");
    if (x_->Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir_ / "xvfb.txt");
    env_ = FreshUser(dir_ / "home");
    env_["ASAN_OPTIONS"] = "detect_leaks=0";
    env_["QT_QPA_PLATFORM"] = "";
    env_["WAYLAND_DISPLAY"] = "";
    env_["DISPLAY"] = x_->Display();
    // No viewer opens the printed PDF file.
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  }
  void TearDown() override { Kill(pid_); }

  // A one-sided A4 letter sheet with a green rectangle, saved as a project; its side as
  // the picture the pages are compared with.
  fs::path SaveProject() {
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    if (!a4) return {};
    std::unique_ptr<CXmlProject> project = a4->CreateProject();
    CXmlSheet* side = project->GetCurrentSheet();
    auto rect = std::make_unique<CDrawRect>(CRect(300, 400, 1500, 1600));
    rect->SetFill(true);
    rect->SetFillColor(kPrintFill);
    rect->SetBorderWidth(0);
    side->AddObject(std::move(rect), true);
    CSheetPreviewer previewer(nullptr, CSize(2100, 2970));
    previewer.SetSheet(side);
    previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
    side_ = previewer.GetPicture();
    const fs::path file = dir_ / "Brief.kvp";
    return project->SaveAs(file.string(), false, false) ? file : fs::path();
  }
  std::string Xdo(const std::string& arguments) {
    return kv::test::RunCommand("DISPLAY=" + x_->Display() + " xdotool " + arguments + " 2>&1");
  }
  // The position and size of the first visible window whose title matches `name`.
  std::optional<QRect> WindowOf(const std::string& name, int timeoutMs = 20000) {
    const auto start = std::chrono::steady_clock::now();
    do {
      const std::string geometry = Xdo("search --onlyvisible --name '" + name + "' getwindowgeometry --shell");
      std::smatch m;
      if (std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")))
        return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
    } while (ElapsedMs(start) < timeoutMs);
    return std::nullopt;
  }
  void ClickAt(int x, int y) {
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  // A file that exists and stopped growing; false after a minute.
  static bool WaitForFile(const fs::path& file) {
    std::uintmax_t size = 0;
    for (int i = 0; i < 600; ++i) {
      std::error_code ec;
      const std::uintmax_t now = fs::file_size(file, ec);
      if (!ec && now > 0 && now == size) return true;
      if (!ec) size = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void ExpectPdfLikeTheSide(const fs::path& pdf, double tolerance) {
    const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(pdf));
    EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1") << info;
    ASSERT_NE(side_, nullptr);
    const double difference = kv::test::MeanDifferenceToSide(pdf, *side_, dir_.Path());
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, tolerance) << pdf;
  }

  kv::test::TempDir dir_;
  fs::path log_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<VirtualDisplay> x_;
  pid_t pid_ = -1;
  std::unique_ptr<CPictureInfo> side_;
};

TEST_F(AppPrintProcess, DruckenToTheQueueAndToAPdfAndPdfDateiGiveThePageOfTheSide) {
  std::unique_ptr<kv::test::TestQueue> queue;
  if (kv::test::HaveScheduler()) {
    queue = std::make_unique<kv::test::TestQueue>();
    ASSERT_TRUE(queue->failure.empty()) << queue->failure;
  }
  const fs::path project = SaveProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
               dir_ / "kolvane.txt");
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs,
                          [this] { return ::kill(pid_, 0) == 0; }))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const QRect shown = WaitForColourOnScreen(x_->Display(), artefacts / "print-project.png", qRgb(0x21, 0xB4, 0x5C), 30000);
  ASSERT_FALSE(shown.isEmpty()) << "the side is not shown";
  // Project editing names the project before the program.
  const auto main = WindowOf("^Brief - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  // "Datei" of project editing, then one of its items (the rows of the menu as it opens
  // below its button): the print dialog, or the PDF export.
  auto chooseFromFileMenu = [&](int itemY) {
    ClickAt(main->x() + 272, main->y() + 20);
    ClickAt(main->x() + 292, main->y() + itemY);
  };
  constexpr int kDruckenY = 308, kPdfDateiY = 220;

  // "Drucken..." on the default queue: the print scheduler's test queue.
  if (queue) {
    chooseFromFileMenu(kDruckenY);
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive)) << kv::test::ReadFile(log_);
    ASSERT_TRUE(WindowOf("^Drucken\\.\\.\\.$"));
    GrabScreen(x_->Display(), artefacts / "print-dialog.png");
    Xdo("key --clearmodifiers Return");
    const std::string waited = queue->WaitForJob();
    ASSERT_TRUE(waited.empty()) << waited << kv::test::ReadFile(log_);
    ExpectPdfLikeTheSide(queue->Job(), 10);
  }

  // "Drucken..." on the PDF target, the file named in its save dialog.
  chooseFromFileMenu(kDruckenY);
  ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive));
  const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
  ASSERT_TRUE(dialog);
  // The printer list opens below its box; the PDF target is its second entry.
  ClickAt(dialog->x() + 632, dialog->y() + 82);
  ClickAt(dialog->x() + 560, dialog->y() + 92);
  GrabScreen(x_->Display(), artefacts / "print-dialog-pdf.png");
  ClickAt(dialog->x() + 652, dialog->y() + 540);  // "Drucken"
  ASSERT_TRUE(WindowOf("^Speichern unter$")) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "print-save-dialog.png");
  const fs::path typed = dir_ / "Gedruckt.pdf";
  Xdo("type --delay 20 '" + typed.string() + "'");
  Xdo("key --clearmodifiers Return");
  ASSERT_TRUE(WaitForFile(typed)) << kv::test::ReadFile(log_);
  ExpectPdfLikeTheSide(typed, 4);

  // "PDF Datei...": the export proposes a file in the user's PDF folder.
  chooseFromFileMenu(kPdfDateiY);
  const auto exportDialog = WindowOf("^PDF Export$");
  ASSERT_TRUE(exportDialog) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "print-pdf-export.png");
  ClickAt(exportDialog->x() + 63, exportDialog->y() + 202);  // "PDF-Export"
  fs::path exported;
  const auto start = std::chrono::steady_clock::now();
  while (exported.empty() && ElapsedMs(start) < 60000) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home", ec))
      if (entry.path().extension() == ".pdf") exported = entry.path();
    if (exported.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(exported.empty()) << kv::test::ReadFile(log_);
  EXPECT_EQ(exported.filename(), "Brief.pdf");
  ASSERT_TRUE(WaitForFile(exported));
  ExpectPdfLikeTheSide(exported, 4);
}

}  // namespace
