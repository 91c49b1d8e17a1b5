// Printing from the running program on a virtual X server, driven with xdotool as a user
// would: a saved one-sided A4 project goes to the print scheduler's test queue, to the
// PDF target under a typed name and through "PDF Datei...", and each PDF renders like
// the side.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/Geometry.h"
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
  // The PDF file that the export wrote somewhere in the user's home; empty after a minute.
  fs::path ExportedPdf() const {
    const auto start = std::chrono::steady_clock::now();
    do {
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home", ec))
        if (entry.path().extension() == ".pdf") return entry.path();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (ElapsedMs(start) < 60000);
    return {};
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
  const fs::path exported = ExportedPdf();
  ASSERT_FALSE(exported.empty()) << kv::test::ReadFile(log_);
  EXPECT_EQ(exported.filename(), "Brief.pdf");
  ASSERT_TRUE(WaitForFile(exported));
  ExpectPdfLikeTheSide(exported, 4);
}

// Rows of a picture region that hold ink (a colour far from the region's first pixel),
// gathered into lines: per line its top, bottom, left and right. `pixel` answers the
// colour at (x, y) as r, g, b.
template <class Pixel>
std::vector<QRect> InkLinesIn(const QRect& region, Pixel pixel) {
  std::vector<QRect> lines;
  const QRgb paper = pixel(region.left(), region.top());
  int lastRow = -2;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    int left = -1, right = -1;
    for (int x = region.left(); x <= region.right(); ++x) {
      const QRgb c = pixel(x, y);
      if (std::abs(qRed(c) - qRed(paper)) + std::abs(qGreen(c) - qGreen(paper)) + std::abs(qBlue(c) - qBlue(paper)) < 240)
        continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) continue;
    if (y == lastRow + 1)
      lines.back() |= QRect(QPoint(left, y), QPoint(right, y));
    else
      lines.push_back(QRect(QPoint(left, y), QPoint(right, y)));
    lastRow = y;
  }
  return lines;
}

// The birthday card as a user prints it: saved from its template, opened, "Drucken..." on
// the queue with both sides and the back-side prompt between them, then "PDF Datei...".
// In every text frame the exported pages show the lines the program lays out (the side
// drawn here), whose breaks cut no word that fits (see the template test of the output).
TEST_F(AppPrintProcess, TheBirthdayCardPrintsAndExportsItsTextsInTheLinesOfTheLayout) {
  std::unique_ptr<kv::test::TestQueue> queue;
  if (kv::test::HaveScheduler()) {
    queue = std::make_unique<kv::test::TestQueue>();
    ASSERT_TRUE(queue->failure.empty()) << queue->failure;
  }
  fs::path project;
  // Per side: its picture (one pixel per page unit) and the frames of its upright texts.
  std::vector<std::unique_ptr<CPictureInfo>> sides;
  std::vector<std::vector<CRect>> frames;
  {
    kv::test::ShippedTypes shipped;
    const fs::path file = fs::path(KV_BIN_DIR) / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(file.string(), type, category) && category) << file;
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(file.string(), false, true));
    for (int s = 0; s < 2; ++s) {
      CXmlSheet* side = card->GetPage(0)->GetSheet(s);
      ASSERT_NE(side, nullptr);
      CSheetPreviewer previewer(nullptr, side->GetSize());
      previewer.SetSheet(side);
      previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
      sides.push_back(previewer.GetPicture());
      ASSERT_NE(sides.back(), nullptr);
      frames.emplace_back();
      for (const auto& object : side->GetObjectList())
        if (auto* text = dynamic_cast<CDrawText*>(object.get()); text && text->GetAngle() == 0)
          frames.back().push_back(kv::Normalized(text->GetRect()));
    }
    project = dir_ / ("Karte." + category->GetPrjType()->GetProjectExtension());
    ASSERT_TRUE(card->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
               dir_ / "kolvane.txt");
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const auto main = WindowOf("^Karte - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  auto chooseFromFileMenu = [&](int itemY) {
    ClickAt(main->x() + 272, main->y() + 20);
    ClickAt(main->x() + 292, main->y() + itemY);
  };
  constexpr int kDruckenY = 308, kPdfDateiY = 220;

  // The card holds placeholders: the question whether to print them too, answered "Nein".
  const auto answerPlaceholderQuestion = [&] {
    const auto start = std::chrono::steady_clock::now();
    while (ElapsedMs(start) < 30000) {
      std::istringstream ids(Xdo("search --onlyvisible --name '^Kolvane Lunavel 2008$'"));
      for (std::string id; ids >> id;) {
        const std::string geometry = Xdo("getwindowgeometry --shell " + id);
        std::smatch m;
        if (std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")) &&
            std::stoi(m[3]) < 800) {
          GrabScreen(x_->Display(), artefacts / "print-card-placeholders.png");
          ClickAt(std::stoi(m[1]) + 354, std::stoi(m[2]) + 112);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "no question about the placeholders";
  };

  // Both sides to the queue: the front, the prompt to turn the paper, the back.
  if (queue) {
    chooseFromFileMenu(kDruckenY);
    answerPlaceholderQuestion();
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive)) << kv::test::ReadFile(log_);
    ASSERT_TRUE(WindowOf("^Drucken\\.\\.\\.$"));
    GrabScreen(x_->Display(), artefacts / "print-card-dialog.png");
    Xdo("key --clearmodifiers Return");
    int jobs = 0;
    for (bool more = true; more; ++jobs) {
      // A card at the queue's resolution takes a while in a sanitizer build.
      std::string waited;
      for (int tries = 0; tries < 4; ++tries)
        if ((waited = queue->WaitForJob()).empty()) break;
      ASSERT_TRUE(waited.empty()) << waited << kv::test::ReadFile(log_);
      EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(queue->Job())), "Pages"), "1");
      fs::remove(queue->Job());
      more = jobs == 0 && WindowOf("^Drucken$", 15000).has_value();
      if (more) {
        GrabScreen(x_->Display(), artefacts / "print-card-back-prompt.png");
        Xdo("key --clearmodifiers Return");
      }
    }
    EXPECT_GE(jobs, 1);
  }

  // "PDF Datei...": one page per side.
  chooseFromFileMenu(kPdfDateiY);
  const auto exportDialog = WindowOf("^PDF Export$");
  ASSERT_TRUE(exportDialog) << kv::test::ReadFile(log_);
  ClickAt(exportDialog->x() + 63, exportDialog->y() + 202);  // "PDF-Export"
  const fs::path exported = ExportedPdf();
  ASSERT_FALSE(exported.empty()) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForFile(exported));
  ASSERT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(exported)), "Pages"), "2");

  int compared = 0;
  for (int s = 0; s < 2; ++s) {
    const CPictureInfo& side = *sides[size_t(s)];
    const fs::path stem = dir_ / ("side" + std::to_string(s));
    kv::test::Tool("pdftoppm -png -singlefile -f " + std::to_string(s + 1) + " -l " + std::to_string(s + 1) +
                   " -scale-to-x " + std::to_string(side.GetWidth()) + " -scale-to-y " + std::to_string(side.GetHeight()) +
                   " " + kv::test::Quote(exported) + " " + kv::test::Quote(stem));
    const QImage page = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.width(), side.GetWidth());
    ASSERT_EQ(page.height(), side.GetHeight());
    page.save(QString::fromStdString((artefacts / ("print-card-export-" + std::to_string(s) + ".png")).string()));
    const auto drawn = [&side](int x, int y) {
      const uint8_t* p = side.GetBits() + size_t(side.GetHeight() - 1 - y) * size_t(side.GetBytesPerLine()) + size_t(x) * 3;
      return qRgb(p[2], p[1], p[0]);
    };
    const auto shown = [&page](int x, int y) { return page.pixel(x, y); };
    for (const CRect& frame : frames[size_t(s)]) {
      const QRect region = QRect(frame.left, frame.top, frame.Width(), frame.Height()) & page.rect();
      if (region.isEmpty()) continue;
      const std::vector<QRect> expected = InkLinesIn(region, drawn);
      const std::vector<QRect> got = InkLinesIn(region, shown);
      ASSERT_EQ(got.size(), expected.size()) << "side " << s << ", frame at " << frame.left << "," << frame.top;
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(got[i].left(), expected[i].left(), 6) << "side " << s << ", line " << i;
        EXPECT_NEAR(got[i].right(), expected[i].right(), 6) << "side " << s << ", line " << i;
      }
      compared += int(expected.size());
    }
  }
  EXPECT_GE(compared, 5);
}

}  // namespace
