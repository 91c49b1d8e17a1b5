#pragma once
// What the walks that print share: the program started on a virtual X server for a fresh
// user, without a viewer opening printed PDF files, driven with xdotool; the draw-tool
// window; the print dialog's PDF target; a printed file waited for until it is whole.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::printwalk {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kPrintStartTimeoutMs = 90000;  // sanitizer builds start slowly
constexpr COLORREF kPrintFill = RGB(0x21, 0xB4, 0x5C);

// The box of the pixels of `colour` on the screen once it is at least 20 pixels each
// way; empty after `timeoutMs`. The last picture stays in `file`.
inline QRect WaitForColourOnScreen(const std::string& display, const fs::path& file, QRgb colour, int timeoutMs) {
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

class AppPrintProcess : public ProgramWalk {
 protected:
  AppPrintProcess() : ProgramWalk({"import", "xdotool"}) {}
  void SetUp() override {
    ProgramWalk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // No viewer opens the printed PDF file.
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings"), "PdfOpenPrintout", 0);
  }

  // A one-sided A4 letter sheet with a green rectangle between the objects `below` and
  // `above`, saved as a project; its side as the picture the pages are compared with.
  fs::path SaveProject(std::vector<std::unique_ptr<CDrawObj>> below = {},
                       std::vector<std::unique_ptr<CDrawObj>> above = {}) {
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    if (!a4) return {};
    std::unique_ptr<CXmlProject> project = a4->CreateProject();
    CXmlSheet* side = project->GetCurrentSheet();
    for (auto& object : below) side->AddObject(std::move(object), true);
    auto rect = std::make_unique<CDrawRect>(CRect(300, 400, 1500, 1600));
    rect->SetFill(true);
    rect->SetFillColor(kPrintFill);
    rect->SetBorderWidth(0);
    side->AddObject(std::move(rect), true);
    for (auto& object : above) side->AddObject(std::move(object), true);
    CSheetPreviewer previewer(nullptr, CSize(2100, 2970));
    previewer.SetSheet(side);
    previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
    side_ = previewer.GetPicture();
    const fs::path file = dir_ / "Brief.kvp";
    return project->SaveAs(file.string(), false, false) ? file : fs::path();
  }
  // The program started on `project`, its main window named "Brief - Kolvane Lunavel 2008"
  // once the side's green shows on the screen (kept in `picture`).
  std::optional<QRect> StartOnTheLetter(const fs::path& project, const fs::path& picture) {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    if (!WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, [this] { return Alive(); })) {
      ADD_FAILURE() << kv::test::ReadFile(dir_ / "kolvane.txt");
      return std::nullopt;
    }
    if (WaitForColourOnScreen(x_->Display(), picture, qRgb(0x21, 0xB4, 0x5C), 30000).isEmpty()) {
      ADD_FAILURE() << "the side is not shown";
      return std::nullopt;
    }
    // Project editing names the project before the program.
    return WindowOf("^Brief - Kolvane Lunavel 2008$");
  }
  // The program started on the card `project`, its main window named "Karte - Kolvane
  // Lunavel 2008" once it is shown.
  std::optional<QRect> StartOnTheCard(const fs::path& project) {
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    if (!WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, [this] { return Alive(); })) {
      ADD_FAILURE() << kv::test::ReadFile(dir_ / "kolvane.txt");
      return std::nullopt;
    }
    return WindowOf("^Karte - Kolvane Lunavel 2008$");
  }
  // "Datei" of project editing in the window at `main`, then one of its items (the rows of
  // the menu as it opens below its button): the print dialog, or the PDF export.
  static constexpr int kDruckenY = 308, kPdfDateiY = 220;
  void ChooseFromFileMenu(const QRect& main, int itemY) {
    ClickAt(main.x() + 272, main.y() + 20);
    ClickAt(main.x() + 292, main.y() + itemY);
  }
  // "Drucken..." of the window at `main`, confirmed with Return once the dialog has rendered
  // the side: the job goes to the default queue, the scheduler's test queue. With
  // `placeholders` the project holds placeholders, and the question whether to print them
  // comes first, answered "Nein". `confirmed` takes the log's length before the Return.
  void PrintToTheDefaultQueue(const QRect& main, const fs::path& picture, bool placeholders = false,
                              size_t* confirmed = nullptr) {
    const size_t mark = TextMark(log_);
    ChooseFromFileMenu(main, kDruckenY);
    if (placeholders)
      AnswerPlaceholderQuestion(mark, picture.parent_path() / (picture.stem().string() + "-placeholders.png"));
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, [this] { return Alive(); }))
        << kv::test::ReadFile(log_);
    // The dialog takes the keys once it is active.
    ASSERT_FALSE(
        WaitForWindowReport(log_, mark, "activated", "^Drucken\\.\\.\\.$", 20000, [this] { return Alive(); }).empty())
        << kv::test::ReadFile(log_);
    GrabScreen(x_->Display(), picture);
    // The dialog renders the side while it waits for the user; the job prints that.
    ASSERT_TRUE(WaitForText(log_, "side 0 rendered ahead\n", 20000, [this] { return Alive(); }, mark))
        << kv::test::ReadFile(log_);
    if (confirmed) *confirmed = TextMark(log_);
    PressKeys(x_->Display(), "Return");
  }
  // "Drucken..." of the birthday card (a project with placeholders, two sides) in the window
  // at `main`, on the queue the dialog opens on, as a user prints it: the placeholders left
  // out; the question about the printer's margin, where `marginQuestion` says the queue has
  // one, answered "Ja"; the paper turned at the prompt before the back side. The two jobs
  // the queue writes to `job`, one per side, kept as "papier-<side>.pdf" in the test's
  // folder; `pictures` names the screen pictures. `dialogShown` gets the log's length before
  // the dialog opened.
  std::vector<fs::path> PrintTheCardOnBothSides(const QRect& main, const fs::path& job,
                                                const std::function<fs::path(const std::string&)>& pictures,
                                                bool marginQuestion, size_t* dialogShown = nullptr) {
    std::vector<fs::path> paper;
    if (dialogShown) *dialogShown = TextMark(log_);
    size_t confirmed = 0;
    PrintToTheDefaultQueue(main, pictures("dialog"), true, &confirmed);
    if (HasFatalFailure()) return paper;
    if (marginQuestion && !AnswerQuestionWithReturn(confirmed, pictures("margin-question"))) {
      ADD_FAILURE() << "no question about the margin\n" << kv::test::ReadFile(log_);
      return paper;
    }
    for (int side = 0; side < 2; ++side) {
      const size_t mark = TextMark(log_);
      if (!kv::test::WaitForWholePdf(job)) {
        ADD_FAILURE() << "no job of side " << side << " in " << job << "\n" << kv::test::ReadFile(log_);
        return paper;
      }
      paper.push_back(dir_ / ("papier-" + std::to_string(side) + ".pdf"));
      fs::rename(job, paper.back());
      if (side > 0) break;
      if (WaitForWindowReport(log_, mark, "activated", "^Drucken$", 30000, [this] { return Alive(); }).empty()) {
        ADD_FAILURE() << "no prompt for the back side\n" << kv::test::ReadFile(log_);
        return paper;
      }
      GrabScreen(x_->Display(), pictures("back-prompt"));
      PressKeys(x_->Display(), "Return");
    }
    return paper;
  }
  // A question of the program's (a message of its name) that the log tells active after
  // `from`, answered with its first button ("Ja", "OK") by Return; false when none came.
  bool AnswerQuestionWithReturn(size_t from, const fs::path& picture) {
    if (WaitForWindowReport(log_, from, "activated", "^Kolvane Lunavel 2008$", 30000, [this] {
          return Alive();
        }).empty())
      return false;
    GrabScreen(x_->Display(), picture);
    PressKeys(x_->Display(), "Return");
    return true;
  }
  // A shipped design saved as the user's project `name` (with its project type's extension);
  // empty when it cannot be read.
  fs::path SaveShippedDesign(const fs::path& design, const std::string& name) {
    kv::test::ShippedTypes shipped;
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    if (!CXmlProject::ReadFileHeader(design.string(), type, category) || !category) return {};
    std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
    const fs::path file = dir_ / (name + "." + category->GetPrjType()->GetProjectExtension());
    if (!project->Load(design.string(), false, true) || !project->SaveAs(file.string(), false, false)) return {};
    return file;
  }
  // "PDF Datei..." of the window at `main`: the file the export wrote, proposed in the
  // user's PDF folder; empty when none came.
  fs::path ExportThePdf(const QRect& main, const fs::path& picture) {
    ChooseFromFileMenu(main, kPdfDateiY);
    const auto exportDialog = WindowOf("^PDF Export$");
    if (!exportDialog) {
      ADD_FAILURE() << kv::test::ReadFile(log_);
      return {};
    }
    GrabScreen(x_->Display(), picture);
    ClickAt(exportDialog->x() + 63, exportDialog->y() + 202);  // "PDF-Export"
    const fs::path exported = ExportedPdf();
    if (exported.empty() || !WaitForFile(exported)) {
      ADD_FAILURE() << kv::test::ReadFile(log_);
      return {};
    }
    return exported;
  }
  // The place of the window titled `name` that the program's log tells shown (waited for
  // up to `timeoutMs`), as the X server shows it.
  std::optional<QRect> WindowOf(const std::string& name, int timeoutMs = 20000) {
    const std::string id = WaitForReportedShown(log_, name, timeoutMs, [this] { return Alive(); });
    const QRect rect = id.empty() ? QRect() : ShownWindowRect(x_->Display(), id);
    if (rect.isEmpty()) return std::nullopt;
    return rect;
  }
  // Whether the log tells every window named `name` hidden within `timeoutMs`: a dialog
  // closes once the input on its button is handled.
  bool WindowClosed(const std::string& name, int timeoutMs = 20000) {
    return WaitForReportedGone(log_, name, timeoutMs, [this] { return Alive(); });
  }
  // The draw-tool window (88 × 200 pixels, no title), raised: the X server runs without a
  // window manager, which would keep it above its main window.
  std::optional<QRect> ToolWindow() {
    const std::string id = WaitForUntitledWindowOfSize(x_->Display(), log_, 0, QSize(88, 200), kPrintStartTimeoutMs,
                                                       [this] { return Alive(); });
    if (id.empty()) return std::nullopt;
    Xdo("windowraise " + id);
    return ShownWindowRect(x_->Display(), id);
  }
  // The alignment window (115 × 171) and the draw-tool window (88 × 200), which project
  // editing shows over the side, moved to the screen's right edge below the side, as a
  // user drags them aside.
  void MoveToolWindowsAside() {
    const struct {
      QSize size;
      const char* to;
    } windows[] = {{QSize(115, 171), "1160 813"}, {QSize(88, 200), "1180 590"}};
    for (const auto& window : windows) {
      const std::string id =
          WaitForUntitledWindowOfSize(x_->Display(), log_, 0, window.size, 20000, [this] { return Alive(); });
      EXPECT_FALSE(id.empty()) << "no tool window of " << window.size.width() << " x " << window.size.height();
      if (!id.empty()) Xdo("windowmove --sync " + id + " " + window.to);
    }
  }
  // A click, and the wait until the program reports it handled ("idle": all it set off is
  // done, a dialog or menu it opened running, a file it writes written), so that the next
  // input meets the state it set.
  void ClickAt(int x, int y) {
    const size_t mark = TextMark(log_);
    kv::apptest::ClickAt(x_->Display(), x, y);
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "idle", "", kPrintStartTimeoutMs, [this] { return Alive(); }).empty())
        << "the click at " << x << "," << y << " was never handled\n" << kv::test::ReadFile(log_);
  }
  // The question whether to print the placeholders too (a message of the program's name
  // that the log tells after `from`), answered "Nein".
  void AnswerPlaceholderQuestion(size_t from, const fs::path& picture) {
    const std::string id =
        WaitForWindowReport(log_, from, "exposed", "^Kolvane Lunavel 2008$", 30000, [this] { return Alive(); });
    const QRect box = id.empty() ? QRect() : ShownWindowRect(x_->Display(), id);
    if (box.isEmpty()) {
      ADD_FAILURE() << "no question about the placeholders\n" << kv::test::ReadFile(log_);
      return;
    }
    GrabScreen(x_->Display(), picture);
    ClickAt(box.x() + 354, box.y() + 112);
  }
  // In the open "Drucken..." dialog: the PDF target, "Drucken", the file typed into its
  // save dialog.
  void PrintToThePdfTarget(const fs::path& typed, const fs::path& picture) {
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, [this] { return ::kill(pid_, 0) == 0; }))
        << kv::test::ReadFile(log_);
    const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ChoosePdfTarget(x_->Display(), dialog->topLeft(), picture)) << "the printer list stays open";
    const size_t mark = TextMark(log_);
    ClickAt(dialog->x() + 652, dialog->y() + 540);  // "Drucken"
    // The save dialog takes the keys once it is active.
    ASSERT_FALSE(
        WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", 60000, [this] { return Alive(); }).empty())
        << kv::test::ReadFile(log_);
    GrabScreen(x_->Display(), picture.parent_path() / (picture.stem().string() + "-save.png"));
    AnswerActiveFileDialog(x_->Display(), typed);
  }
  // A file that exists and stopped growing; false after a minute.
  static bool WaitForFile(const fs::path& file) { return WaitForFinishedFile(file, 60000); }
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

  std::unique_ptr<CPictureInfo> side_;
};

}  // namespace kv::printwalk
