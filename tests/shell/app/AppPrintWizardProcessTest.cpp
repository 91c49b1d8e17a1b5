// The calendar print wizard in the running program on a virtual X server, driven with
// xdotool as a user would: "Druck Assistent..." from the type selection's "Datei", the wall
// calendar, "Use All" with a folder of twelve photos, "Drucken" to the PDF target. The PDF
// holds the cover and the twelve months, each month with its photo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>

#include "document/User.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiTest.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kWizardStartTimeoutMs = 90000;  // sanitizer builds start slowly

// The photo of month k (1 to 12): one clear colour each.
QColor WizardPhotoColour(int k) { return QColor::fromHsv((k - 1) * 30, 255, 230); }

class AppPrintWizardProcess : public ProgramWalk {
 protected:
  AppPrintWizardProcess() : ProgramWalk({"xdotool", "pdftoppm", "import"}) {}
  void SetUp() override {
    ProgramWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    photos_ = dir_ / "Fotos";
    fs::create_directories(photos_);
    for (int k = 1; k <= 12; ++k) {
      QImage photo(160, 120, QImage::Format_RGB32);
      photo.fill(WizardPhotoColour(k));
      char name[16];
      std::snprintf(name, sizeof name, "%02d.png", k);
      ASSERT_TRUE(photo.save(QString::fromStdString((photos_ / name).string())));
    }
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetInt(key, "PdfOpenPrintout", 0);
    settings.SetString(key, "pwc_last_folder", photos_.string());
  }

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
  void ClickAt(const QPoint& p) {
    Xdo("mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1");
  }
  void Grab(const std::string& name) {
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    GrabScreen(x_->Display(), artefacts / name);
  }
  // A point of the wizard given in its dialog units: on the sheet, or on its pages, which
  // lie 7 units in from the sheet's corner.
  QPoint SheetPoint(int x, int y) const {
    const CRect r = kv::MapDialogUnits(CRect(x, y, x, y), kv::DialogBaseUnits("MS Sans Serif", 8));
    return QPoint(wizard_.x() + r.left, wizard_.y() + r.top);
  }
  QPoint PagePoint(int x, int y) const { return SheetPoint(7 + x, 7 + y); }
  bool WaitForLog(const std::string& text, int timeoutMs = 60000) {
    return WaitForText(log_, text, timeoutMs, [this] { return Alive(); });
  }
  // A file that exists and stopped growing; false after five minutes (the PDF of
  // thirteen pages is written once all are drawn, which takes a sanitizer build minutes).
  static bool WaitForFile(const fs::path& file) { return WaitForFinishedFile(file, 300000); }

  // Starts the program and opens the wizard as a user does: "Datei" of the type
  // selection, then its third item "Druck Assistent...", once the menu's window is mapped.
  // The wizard and its X id are kept; they take clicks from then on.
  void OpenWizardFromTheMenu() {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log"}, Environment(env_), dir_ / "kolvane.txt");
    ASSERT_TRUE(WaitForLog("Start-up: main window shown", kWizardStartTimeoutMs))
        << kv::test::ReadFile(dir_ / "kolvane.txt");
    const auto alive = [this] { return Alive(); };
    // The main window takes clicks once the X server has mapped it.
    ASSERT_FALSE(WaitForWindowReport(log_, 0, "exposed", ".*Kolvane Lunavel 2008", 60000, alive).empty())
        << kv::test::ReadFile(log_);
    const auto main = WindowOf("Kolvane Lunavel 2008$");
    ASSERT_TRUE(main);
    size_t mark = TextMark(log_);
    ClickAt(QPoint(main->x() + 272, main->y() + 20));
    ASSERT_FALSE(WaitForWindowReport(log_, mark, "exposed", ".*", 20000, alive).empty()) << kv::test::ReadFile(log_);
    Grab("wizard-menu.png");
    mark = TextMark(log_);
    ClickAt(QPoint(main->x() + 292, main->y() + 107));
    // The wizard loads and draws every design of its album before it shows; it takes clicks
    // once mapped and its loop has run dry.
    ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "Druck Assistent", 150000, alive).empty())
        << kv::test::ReadFile(log_);
    wizardId_ = WaitForWindowReport(log_, mark, "exposed", "^Druck Assistent$", 20000, alive);
    ASSERT_FALSE(wizardId_.empty()) << kv::test::ReadFile(log_);
    const auto wizard = WindowOf("^Druck Assistent$");
    ASSERT_TRUE(wizard) << kv::test::ReadFile(log_);
    wizard_ = *wizard;
  }

  // "Drucken" of the print step: the file dialog of the PDF target answered with `pdf`,
  // the finished file kept among the artefacts as `artefact`.
  void PrintToPdf(const fs::path& pdf, const std::string& artefact) {
    ClickAt(SheetPoint(346, 278));
    ASSERT_TRUE(WindowOf("^Speichern unter$", 60000)) << kv::test::ReadFile(log_);
    AnswerFileDialogNamed(x_->Display(), "^Speichern unter$", pdf);
    ASSERT_TRUE(WaitForFile(pdf)) << kv::test::ReadFile(log_);
    fs::copy_file(pdf, kv::uitest::ArtefactFolder() / artefact, fs::copy_options::overwrite_existing);
  }

  fs::path photos_;
  QRect wizard_;
  std::string wizardId_;
};

TEST_F(AppPrintWizardProcess, TwelvePhotosOfAFolderMakeAWallCalendarPdfOfThirteenPages) {
  ASSERT_NO_FATAL_FAILURE(OpenWizardFromTheMenu());
  // The wall calendar, the first product with the wizard's album, shows its designs.
  ASSERT_TRUE(WaitForLog("Print wizard : end load templates")) << kv::test::ReadFile(log_);
  Grab("wizard-1.png");
  ClickAt(PagePoint(199, 55));             // the first design
  ClickAt(SheetPoint(346, 278));           // "Weiter >"
  ClickAt(PagePoint(37, 189));             // "Use All" of the page it turned to
  ASSERT_TRUE(WaitForLog("Print wizard: 12 photos used, 0 placeholders free")) << kv::test::ReadFile(log_);
  Grab("wizard-2.png");
  // January beside its photo: ">" right of the page list.
  ClickAt(PagePoint(208, 31) + QPoint(173, 0));
  Grab("wizard-2-used.png");
  ClickAt(SheetPoint(346, 278));           // "Weiter >"
  // Page 3 prepares its print copy of all 13 pages first, which takes a sanitizer build
  // minutes; the log says when it is done.
  ASSERT_TRUE(WaitForLog("Print wizard: 13 pages to print", 180000)) << kv::test::ReadFile(log_);
  Grab("wizard-3.png");
  const fs::path typed = dir_ / "Kalender.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(typed, "wizard-calendar.pdf"));

  const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(typed));
  EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "13") << info;
  // Page k + 1 shows photo k in the middle of its photo frame; the cover shows none.
  const auto colourNear = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
  };
  for (int page = 1; page <= 13; ++page) {
    const fs::path stem = dir_ / ("page" + std::to_string(page));
    kv::test::Tool("pdftoppm -r 20 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                   kv::test::Quote(typed) + " " + kv::test::Quote(stem));
    const QImage image(QString::fromStdString(stem.string() + ".png"));
    ASSERT_FALSE(image.isNull()) << page;
    // The frame runs from 15 to 195 mm across and 15 to 145 mm down on A4.
    const QColor middle = image.pixelColor(image.width() / 2, int(image.height() * 80.0 / 297.0));
    if (page == 1) {
      for (int k = 1; k <= 12; ++k) EXPECT_FALSE(colourNear(middle, WizardPhotoColour(k))) << "cover shows photo " << k;
    } else {
      EXPECT_TRUE(colourNear(middle, WizardPhotoColour(page - 1)))
          << "page " << page << " shows " << middle.name().toStdString() << " for "
          << WizardPhotoColour(page - 1).name().toStdString();
    }
  }

  // The folder stays for the next run.
  Kill(pid_);
  pid_ = -1;
  kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  std::string folder;
  settings.GetString(kv::Hive::CurrentUser, kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"),
                     "pwc_last_folder", folder);
  EXPECT_EQ(folder, photos_.string());
}

// A fresh home whose "Meine Daten" name the Bundesland "Bayern": the first calendar of the
// wizard, printed before the calendar settings were ever opened, marks and names the
// holidays of Bavaria, Mariä Himmelfahrt among them.
TEST_F(AppPrintWizardProcess, AFreshHomesFirstCalendarNamesTheHolidaysOfTheUsersBundesland) {
  {
    CUser me(true);
    me.SetFieldValueAt(13, "Bayern");
    CUserList users;
    users.AddTail(&me);
    const fs::path folder = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008";
    fs::create_directories(folder);
    ASSERT_TRUE(CArchive::StoreToFile(folder / "users_2.dat", [&](CArchive& ar) {
      ar.WriteString8("2.0");
      ar << int32_t(0) << int32_t(0);
      users.Serialize(ar);
    }));
  }
  ASSERT_NO_FATAL_FAILURE(OpenWizardFromTheMenu());
  ASSERT_TRUE(WaitForLog("Print wizard : end load templates")) << kv::test::ReadFile(log_);
  ClickAt(PagePoint(199, 55));    // the first design, the wall calendar A4 upright
  ClickAt(SheetPoint(346, 278));  // "Weiter >" to the photos, none chosen
  ClickAt(SheetPoint(346, 278));  // "Weiter >" to the print step
  ASSERT_TRUE(WaitForLog("Print wizard: 13 pages to print", 180000)) << kv::test::ReadFile(log_);
  const fs::path typed = dir_ / "Kalender.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(typed, "wizard-holidays.pdf"));

  // The month grid runs from 15 to 195 mm across the lower half of A4, Monday to Sunday
  // in seven columns. A holiday is a red day number with its name in red below; without a
  // region only the Sunday column is red.
  const auto redInColumn = [&](int page, int column) {
    const fs::path stem = dir_ / ("month" + std::to_string(page));
    kv::test::Tool("pdftoppm -r 40 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                   kv::test::Quote(typed) + " " + kv::test::Quote(stem));
    const QImage image(QString::fromStdString(stem.string() + ".png"));
    int red = 0;
    const double mm = image.width() / 210.0;
    const int left = int((15 + column * 180 / 7.0 + 2) * mm), right = int((15 + (column + 1) * 180 / 7.0 - 2) * mm);
    for (int y = int(150 * mm); y < image.height(); ++y)
      for (int x = left; x < right; ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c.red() > 170 && c.green() < 110 && c.blue() < 110;
      }
    return red;
  };
  // January 2026: Neujahr on Thursday, Heilige Drei Könige on Tuesday.
  EXPECT_GT(redInColumn(2, 3), 0) << "Neujahr not marked";
  EXPECT_GT(redInColumn(2, 1), 0) << "Heilige Drei Könige not marked";
  EXPECT_EQ(redInColumn(2, 2), 0) << "Wednesday holds no holiday";
  // August 2026: Mariä Himmelfahrt, a holiday of Bavaria, on Saturday the 15th.
  EXPECT_GT(redInColumn(9, 5), 0) << "Mariä Himmelfahrt not marked";
}

// Two queues, the second the one the print scheduler names its default (lpstat -d): the
// print step of the wizard opens on that one, not on the first of the list.
TEST_F(AppPrintWizardProcess, ThePrintStepOpensOnTheSystemsDefaultPrinter) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kSecondQueue));
  ASSERT_TRUE(queue.scheduler.SetDefault(kv::test::kSecondQueue));
  ASSERT_NO_FATAL_FAILURE(OpenWizardFromTheMenu());
  const auto alive = [this] { return Alive(); };
  ASSERT_TRUE(WaitForLog("Print wizard : end load templates")) << kv::test::ReadFile(log_);
  ClickAt(PagePoint(199, 55));    // the first design
  ClickAt(SheetPoint(346, 278));  // "Weiter >" to the photos, none chosen
  const size_t mark = TextMark(log_);
  ClickAt(SheetPoint(346, 278));  // "Weiter >" to the print step
  ASSERT_TRUE(WaitForLog("Print wizard: 13 pages to print", 180000)) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Druck Assistent$", 60000, alive).empty())
      << kv::test::ReadFile(log_);
  Grab("wizard-default-printer.png");
  EXPECT_TRUE(WaitForControlReport(log_, mark, wizardId_, "COMBOBOX 1127", kv::test::kSecondQueue, 1000, alive))
      << kv::test::ReadFile(log_);
}

// The print step's preview as the user meets it: the whole first page of the calendar in
// view, "200%" chosen in the zoom box enlarges it past the view, "Beste Ansicht" gives the
// whole page back.
TEST_F(AppPrintWizardProcess, ThePrintStepShowsTheWholePageAndItsZoomBoxZooms) {
  ASSERT_NO_FATAL_FAILURE(OpenWizardFromTheMenu());
  const auto alive = [this] { return Alive(); };
  ASSERT_TRUE(WaitForLog("Print wizard : end load templates")) << kv::test::ReadFile(log_);
  ClickAt(PagePoint(199, 55));    // the first design
  ClickAt(SheetPoint(346, 278));  // "Weiter >"
  ClickAt(PagePoint(37, 189));    // "Use All"
  ASSERT_TRUE(WaitForLog("Print wizard: 12 photos used, 0 placeholders free")) << kv::test::ReadFile(log_);
  // "Weiter >": the print step builds its print copy and shows its first page.
  size_t mark = TextMark(log_);
  ClickAt(SheetPoint(346, 278));
  ASSERT_TRUE(WaitForLog("Print wizard: 13 pages to print", 180000)) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Druck Assistent$", 60000, alive).empty())
      << kv::test::ReadFile(log_);
  const auto view = WaitForControlReport(log_, mark, wizardId_, "AfxWnd 59648", "", 1000, alive);
  const auto zoomBox = WaitForControlReport(log_, mark, wizardId_, "COMBOBOX 65521", "Beste Ansicht", 1000, alive);
  ASSERT_TRUE(view && zoomBox) << kv::test::ReadFile(log_);

  // The view's picture on the screen: grey around the paper; what is not grey is the paper
  // (or a scroll bar).
  const QRect shown(wizard_.topLeft() + view->rect.topLeft(), view->rect.size());
  const auto viewSeen = [&](const std::string& name) {
    Grab(name);
    return QImage(QString::fromStdString((kv::uitest::ArtefactFolder() / name).string())).copy(shown);
  };
  const auto paperIn = [](const QImage& part) {
    QRect paper;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x)
        if (part.pixel(x, y) != part.pixel(1, 1)) paper |= QRect(x, y, 1, 1);
    return paper;
  };
  // Well inside the view's lower right corner: grey beside a page in view.
  const QPoint corner(shown.width() - 30, shown.height() - 30);
  const QImage best = viewSeen("wizard-preview-best.png");
  const QRect whole = paperIn(best);
  // The whole page with the grey around it: the paper's outline inside the view.
  ASSERT_FALSE(whole.isEmpty());
  EXPECT_GT(whole.left(), 2);
  EXPECT_GT(whole.top(), 2);
  EXPECT_LT(whole.right(), shown.width() - 3);
  EXPECT_LT(whole.bottom(), shown.height() - 3);
  EXPECT_EQ(best.pixel(corner), best.pixel(1, 1));
  // A4 upright, fitted: as high as the view leaves room for.
  EXPECT_NEAR(double(whole.height()) / whole.width(), 297.0 / 210.0, 0.05);
  EXPECT_GT(whole.height(), shown.height() * 3 / 4);

  // The zoom box opens its list; "200%", the fourteenth entry, chosen by the keys.
  const QPoint box = wizard_.topLeft() + zoomBox->rect.center();
  mark = TextMark(log_);
  ClickAt(box);
  ASSERT_FALSE(WaitForNewWindowExposed(log_, mark, ".*", 20000, alive).empty()) << kv::test::ReadFile(log_);
  ASSERT_TRUE(PressKeysHandled(x_->Display(), log_, "Down Down Down Down Down Down Down Down Down Down Down Down Down Return",
                               20000, alive))
      << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForControlReport(log_, mark, wizardId_, "COMBOBOX 65521", "200%", 20000, alive))
      << kv::test::ReadFile(log_);
  // The page runs past the view's lower right corner now.
  const QImage enlarged = viewSeen("wizard-preview-200.png");
  EXPECT_NE(enlarged.pixel(corner), enlarged.pixel(1, 1));

  // "Beste Ansicht" again, the list's first entry: the whole page as before.
  mark = TextMark(log_);
  ClickAt(box);
  ASSERT_FALSE(WaitForNewWindowExposed(log_, mark, ".*", 20000, alive).empty()) << kv::test::ReadFile(log_);
  ASSERT_TRUE(PressKeysHandled(x_->Display(), log_, "Home Return", 20000, alive)) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForControlReport(log_, mark, wizardId_, "COMBOBOX 65521", "Beste Ansicht", 20000, alive))
      << kv::test::ReadFile(log_);
  EXPECT_EQ(paperIn(viewSeen("wizard-preview-best-again.png")), whole);
}

}  // namespace
