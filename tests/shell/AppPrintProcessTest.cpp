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

#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/Geometry.h"
#include "platform/Settings.h"
#include "tests/calendar/MonthPrintCheck.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/editor/EditorTestSupport.h"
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
  // The question whether to print the placeholders too, answered "Nein" (the small window
  // of the program's name).
  void AnswerPlaceholderQuestion(const fs::path& picture) {
    const auto start = std::chrono::steady_clock::now();
    while (ElapsedMs(start) < 30000) {
      std::istringstream ids(Xdo("search --onlyvisible --name '^Kolvane Lunavel 2008$'"));
      for (std::string id; ids >> id;) {
        const std::string geometry = Xdo("getwindowgeometry --shell " + id);
        std::smatch m;
        if (std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")) &&
            std::stoi(m[3]) < 800) {
          GrabScreen(x_->Display(), picture);
          ClickAt(std::stoi(m[1]) + 354, std::stoi(m[2]) + 112);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "no question about the placeholders";
  }
  // In the open "Drucken..." dialog: the PDF target, "Drucken", the file typed into its
  // save dialog.
  void PrintToThePdfTarget(const fs::path& typed, const fs::path& picture) {
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, [this] { return ::kill(pid_, 0) == 0; }))
        << kv::test::ReadFile(log_);
    const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
    ASSERT_TRUE(dialog);
    // The printer list opens below its box; the PDF target is its second entry.
    ClickAt(dialog->x() + 632, dialog->y() + 82);
    ClickAt(dialog->x() + 560, dialog->y() + 92);
    GrabScreen(x_->Display(), picture);
    ClickAt(dialog->x() + 652, dialog->y() + 540);  // "Drucken"
    ASSERT_TRUE(WindowOf("^Speichern unter$")) << kv::test::ReadFile(log_);
    GrabScreen(x_->Display(), picture.parent_path() / (picture.stem().string() + "-save.png"));
    Xdo("type --delay 20 '" + typed.string() + "'");
    Xdo("key --clearmodifiers Return");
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
  const fs::path typed = dir_ / "Gedruckt.pdf";
  PrintToThePdfTarget(typed, artefacts / "print-dialog-pdf.png");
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
  const auto answerPlaceholderQuestion = [&] { AnswerPlaceholderQuestion(artefacts / "print-card-placeholders.png"); };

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

// The shipped wall calendar as a Bavarian user of 2026 works with it: saved from its
// template and opened from the command line at its cover, a month calendar dragged with
// the draw-tool window's month button, undone and redone, a year text dragged with the year
// button, saved under a name of the user's, the program closed and started again on the
// project, which shows both and holds the same objects.
TEST_F(AppPrintProcess, TheWallCalendarTakesAMonthAndAYearThatSurviveSavingAndReopening) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto calendar = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
    settings.SetInt(calendar, "CurrentCountry", 1);
    settings.SetInt(calendar, "CurrentRegion", 2);
    settings.SetInt(calendar, "CurrentYear", 2026);
  }
  kv::test::ShippedTypes shipped;
  kv::test::BavarianCalendar bavaria(2026);
  ASSERT_TRUE(bavaria.loaded);

  // The first wall-calendar design, saved as the user's project.
  const fs::path design = fs::path(KV_BIN_DIR) / "Kalender" / "wandkalender" / "tpl0.kkt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  ASSERT_EQ(category->GetName(), "Wandkalender A4 hoch");
  fs::path project = dir_ / ("Wandkalender." + category->GetPrjType()->GetProjectExtension());
  {
    std::unique_ptr<CXmlProject> calendar = category->CreateEmptyProject();
    ASSERT_TRUE(calendar->Load(design.string(), false, true));
    ASSERT_TRUE(calendar->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("wall-calendar-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  auto start = [&] {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    return WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive);
  };
  ASSERT_TRUE(start()) << kv::test::ReadFile(dir_ / "kolvane.txt") << kv::test::ReadFile(log_);

  // The cover: its two bands in the design's colour span the page's width, from its top to
  // its bottom.
  const QRect page = WaitForColourOnScreen(x_->Display(), picture("1-cover"), qRgb(0x1E, 0x32, 0x6E), 30000);
  ASSERT_GT(page.height(), 200) << "the cover is not shown";
  const double scale = page.width() / 2100.0;
  auto onScreen = [&](int x, int y) { return page.topLeft() + QPoint(int(x * scale + 0.5), int(y * scale + 0.5)); };
  // Ink (what is far from the white page) on the screen within a part of the cover.
  auto inkIn = [&](const std::string& name, const CRect& part) {
    GrabScreen(x_->Display(), picture(name));
    const QImage screen = QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
    const QRect area(onScreen(part.left, part.top), onScreen(part.right, part.bottom));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ink += qGray(screen.pixel(x, y)) < 160;
    return ink;
  };
  // The draw-tool window (88 × 200 pixels, no title) and its month and year buttons.
  std::optional<QRect> tools;
  {
    const auto begin = std::chrono::steady_clock::now();
    while (!tools && ElapsedMs(begin) < 20000) {
      std::istringstream ids(Xdo("search --onlyvisible --name '.*'"));
      for (std::string id; ids >> id && !tools;) {
        std::smatch m;
        const std::string geometry = Xdo("getwindowgeometry --shell " + id);
        if (std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=88\s+HEIGHT=200)"))) {
          tools = QRect(std::stoi(m[1]), std::stoi(m[2]), 88, 200);
          // The X server runs without a window manager, which would keep the tool window
          // above its main window.
          Xdo("windowraise " + id);
        }
      }
    }
  }
  ASSERT_TRUE(tools) << "no draw-tool window";
  // A drag with the tool of the button at (`bx`, `by`) of the draw-tool window over `part`.
  auto dragWith = [&](int bx, int by, const CRect& part) {
    ClickAt(tools->x() + bx, tools->y() + by);
    const QPoint from = onScreen(part.left, part.top), to = onScreen(part.right, part.bottom);
    std::string drag = "mousemove --sync " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
    for (int i = 1; i <= 4; ++i)
      drag += " mousemove --sync " + std::to_string(from.x() + (to.x() - from.x()) * i / 4) + " " +
              std::to_string(from.y() + (to.y() - from.y()) * i / 4);
    Xdo(drag + " mouseup 1");
  };
  // A new calendar or year opens its properties at once: cancelled here.
  auto cancelProperties = [&](const std::string& title) {
    ASSERT_TRUE(WindowOf(title, 15000)) << "no window " << title;
    const auto begin = std::chrono::steady_clock::now();
    while (ElapsedMs(begin) < 10000) {
      std::istringstream ids(Xdo("search --onlyvisible --name '" + title + "'"));
      std::string id;
      if (!(ids >> id)) return;
      Xdo("windowfocus --sync " + id + " key Escape");
      ::usleep(300000);
    }
    ADD_FAILURE() << title << " stayed open";
  };
  // Between the clipart and the year, and between the top band and the clipart: free.
  const CRect monthPart(200, 1620, 1900, 1980), yearPart(300, 480, 1800, 860);
  const int blank = inkIn("1-cover", monthPart);
  EXPECT_LT(blank, 20);
  dragWith(3 + 13, 143 + 13, monthPart);
  cancelProperties("^Eigenschaften - Monat$");
  const auto waitForInk = [&](const std::string& name, const CRect& part, bool wanted, int enough = 400) {
    const auto begin = std::chrono::steady_clock::now();
    int ink = 0;
    do ink = inkIn(name, part);
    while ((ink > enough) != wanted && ElapsedMs(begin) < 10000);
    return ink;
  };
  EXPECT_GT(waitForInk("2-month", monthPart, true), 400) << "no month calendar drawn";
  dragWith(31 + 13, 143 + 13, yearPart);
  cancelProperties("^Jahr-Eigenschaften$");
  // The year's text in its default size is small.
  EXPECT_GT(waitForInk("5-year", yearPart, true, 40), 40) << "no year text drawn";

  // Saved with the toolbar's "Speichern", which asks for a name for a project that did not
  // come from the user's folder: the cover holds a month calendar of the present month and
  // the year, the file's XML is clean.
  const auto editing = WindowOf("^Wandkalender - Kolvane Lunavel 2008$");
  ASSERT_TRUE(editing);
  ClickAt(editing->x() + 223, editing->y() + 60);
  ASSERT_TRUE(WindowOf("^Speichern unter$")) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("6-save-dialog"));
  project = dir_ / ("Mein Kalender." + category->GetPrjType()->GetProjectExtension());
  Xdo("type --delay 20 '" + project.string() + "'");
  Xdo("key --clearmodifiers Return");
  ASSERT_TRUE(WaitForFile(project));
  int status = -1;
  const std::string lint =
      kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml | xmllint --noout - 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  std::unique_ptr<CXmlProject> saved = category->CreateEmptyProject();
  ASSERT_TRUE(saved->Load(project.string(), false, true));
  CXmlSheet* cover = saved->GetPage(0)->GetSheet(0);
  ASSERT_NE(cover, nullptr);
  const CDrawMonth* month = nullptr;
  const CDrawYear* year = nullptr;
  for (const auto& object : cover->GetObjectList()) {
    if (auto* m = dynamic_cast<const CDrawMonth*>(object.get())) month = m;
    if (auto* y = dynamic_cast<const CDrawYear*>(object.get()); y && y->GetRect().top < 1000) year = y;
  }
  ASSERT_NE(month, nullptr) << "no month calendar saved on the cover";
  ASSERT_NE(year, nullptr) << "no year text saved on the cover";
  ASSERT_NE(month->GetMonthObject(), nullptr);
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), COleDateTime::GetCurrentTime().GetMonth());
  // Written again, the objects read back give the same XML.
  auto objectsXml = [](const CXmlSheet& sheet) {
    kv::test::XmlFixture xml;
    for (const auto& object : sheet.GetObjectList()) AddChild(xml.root, object->WriteXml(xml.doc), -1);
    return xml.SaveAndLint();
  };
  const std::string savedXml = objectsXml(*cover);

  // Closed and started again on the project: the month calendar and the year are there.
  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kPrintStartTimeoutMs).has_value()) << "the program did not end";
  pid_ = -1;
  ASSERT_TRUE(start()) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForColourOnScreen(x_->Display(), picture("6-reopened"), qRgb(0x1E, 0x32, 0x6E), 30000).isEmpty());
  EXPECT_GT(waitForInk("6-reopened", monthPart, true), 400);
  EXPECT_GT(waitForInk("6-reopened", yearPart, true, 40), 40);
  {
    std::unique_ptr<CXmlProject> again = category->CreateEmptyProject();
    ASSERT_TRUE(again->Load(project.string(), false, true));
    EXPECT_EQ(objectsXml(*again->GetPage(0)->GetSheet(0)), savedXml);
  }
}

// ---- the calendar settings

// "Einstellungen" in the running program: the wall calendar's March of 2025 shown for
// Baden-Württemberg, the settings' "Kalender" set to Berlin and OK: the open calendar
// redraws 8 March (a Saturday) in the red of a holiday. Started again, the program keeps
// Berlin and 2025; the user's holiday file lies in the user's data folder and the shipped
// one is unchanged.
TEST_F(AppPrintProcess, CalendarSettingsChooseBerlinAndTheOpenWallCalendarRedraws) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  const fs::path registry = dir_ / "home" / "config" / "Orlenhaus" / "registry.conf";
  const auto calendarKey = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
  {
    kv::SettingsStore settings(registry);
    settings.SetInt(calendarKey, "CurrentCountry", 1);
    settings.SetInt(calendarKey, "CurrentRegion", 1);
    settings.SetInt(calendarKey, "CurrentYear", 2025);
  }
  const std::string shippedHolidays = kv::test::ReadFile(fs::path(KV_BIN_DIR) / "holiday.dat");
  kv::test::ShippedTypes shipped;
  const fs::path design = fs::path(KV_BIN_DIR) / "Kalender" / "wandkalender" / "tpl0.kkt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  const fs::path project = dir_ / ("Wandkalender." + category->GetPrjType()->GetProjectExtension());
  {
    std::unique_ptr<CXmlProject> calendar = category->CreateEmptyProject();
    ASSERT_TRUE(calendar->Load(design.string(), false, true));
    ASSERT_TRUE(calendar->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("calendar-settings-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  auto start = [&] {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    return WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive) &&
           !WaitForColourOnScreen(x_->Display(), picture("cover"), qRgb(0x1E, 0x32, 0x6E), 30000).isEmpty();
  };
  // March from the page box at the bottom left; the red (Sundays and holidays) on screen
  // once no settings are shown.
  auto showMarch = [&] {
    // Three steps down from "Deckblatt", whether the list has dropped down yet or not.
    ClickAt(180, 977);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdo("key --delay 150 Down Down Down Return");
    // A list still dropped down takes "März" from a click; else the click meets the empty
    // foot of the album pane.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ClickAt(30, 879);
  };
  auto redIn = [&](const std::string& name) {
    const auto begin = std::chrono::steady_clock::now();
    while (!Xdo("search --onlyvisible --name '^Einstellungen$'").empty() && ElapsedMs(begin) < 10000)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    GrabScreen(x_->Display(), picture(name));
    const QImage shot = QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qRed(shot.pixel(x, y)) > 180 && qGreen(shot.pixel(x, y)) < 90 && qBlue(shot.pixel(x, y)) < 90) ++red;
    return red;
  };
  ASSERT_TRUE(start()) << kv::test::ReadFile(dir_ / "kolvane.txt") << kv::test::ReadFile(log_);
  showMarch();
  const int sundays = redIn("1-march-bw");
  EXPECT_GT(sundays, 20) << "no red Sundays";

  // "Einstellungen" > "Einstellungen": the sheet with the page "Kalender".
  ClickAt(544, 22);
  ClickAt(549, 56);
  const auto sheet = WindowOf("^Einstellungen$");
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("2-settings"));
  ClickAt(sheet->x() + 193, sheet->y() + 149);  // "Gebiet:"
  ClickAt(sheet->x() + 102, sheet->y() + 173);  // its third entry, "Berlin"
  GrabScreen(x_->Display(), picture("3-berlin"));
  ClickAt(sheet->x() + 318, sheet->y() + 400);  // "OK"
  EXPECT_GT(redIn("4-march-berlin"), sundays + 10) << "8 March is not drawn as a holiday";

  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kPrintStartTimeoutMs).has_value()) << "the program did not end";
  pid_ = -1;
  {
    kv::SettingsStore settings(registry);
    uint32_t region = 0, year = 0;
    EXPECT_TRUE(settings.GetInt(kv::Hive::CurrentUser, calendarKey, "CurrentRegion", region));
    EXPECT_TRUE(settings.GetInt(kv::Hive::CurrentUser, calendarKey, "CurrentYear", year));
    EXPECT_EQ(region, 3u);
    EXPECT_EQ(year, 2025u);
  }
  EXPECT_TRUE(fs::exists(dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "holiday.dat"));
  EXPECT_EQ(kv::test::ReadFile(fs::path(KV_BIN_DIR) / "holiday.dat"), shippedHolidays);
  ASSERT_TRUE(start()) << kv::test::ReadFile(log_);
  showMarch();
  EXPECT_GT(redIn("5-march-again"), sundays + 10) << "Berlin did not hold";
}

}  // namespace
