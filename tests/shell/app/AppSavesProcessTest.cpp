// The running program on a virtual X server saves where the user means it to: a card
// opened from the command line (as a file manager opens it) goes back into its own file, a
// project saved under a name of its own is saved there on leaving, a save over a file that
// another copy of the program saved meanwhile asks first, and a question about saving that
// the session's end closes keeps what the user typed.
//
// The walks wait for what the program reports in its log and act once on each report.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestSupport.h"

namespace saves_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr COLORREF kFill = RGB(0x21, 0xB4, 0x5C);
const QRgb kGreen = qRgb(0x21, 0xB4, 0x5C);

class AppSavesProcess : public CardEditingWalk {
 protected:
  // A card of the first shipped category with a green shape, saved as "Karte" in the folder
  // "Voll"; its path, empty when there is no shipped category.
  fs::path WriteGreenCard() {
    kv::test::ShippedTypes shipped;
    if (shipped.Categories().empty()) return {};
    extension_ = shipped.Categories().front()->GetPrjType()->GetProjectExtension();
    fs::create_directories(dir_ / "Voll");
    const fs::path card = dir_ / "Voll" / ("Karte." + extension_);
    const bool saved = SaveProjectWithRects(card, [](const CSize& side) {
      return ColouredRects{{kFill, CRect(side.cx / 5, side.cy / 5, side.cx * 2 / 5, side.cy * 2 / 5)}};
    });
    return saved ? card : fs::path();
  }

  // The objects on the first side of a project file; -1 when it does not open.
  static int ObjectsIn(const fs::path& file) {
    kv::test::ShippedTypes shipped;
    std::unique_ptr<CXmlProject> project = CXmlProject::LoadFile(file.string(), false, true);
    const CXmlPage* page = project ? project->GetPage(0) : nullptr;
    return page && page->GetSheet(0) ? int(page->GetSheet(0)->GetObjectList().size()) : -1;
  }

  // In the program whose log is `log`: the green shape clicked and copied beside itself with
  // Ctrl+C and Ctrl+V, each key once the one before is handled; whether the copy shows.
  bool CopyTheShape(const fs::path& log, pid_t pid, const std::string& name) {
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    const auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
    // Project editing shows the card once it reports its group shown; the shape is where
    // two pictures of the screen in a row show it (a window drawn over another is drawn
    // a part at a time).
    if (!WaitForText(log, "Edit template group: show group", kWaitMs, alive)) return false;
    const fs::path shot = Artefact("saves", name + "-shape");
    QRect last;
    const QRect shape = WaitForColourBox(
        display_, shot, kGreen,
        [&](const QRect& box) {
          const bool settled = shown(box) && box == last;
          last = box;
          return settled;
        },
        kWaitMs);
    if (!shown(shape)) return false;
    if (ClickAndWaitIdle(display_, log, shape.center().x(), shape.center().y(), kWaitMs, alive).empty()) return false;
    if (!PressKeysHandled(display_, log, "ctrl+c ctrl+v", kWaitMs, alive)) return false;
    // The copy lies a little right of and below the shape: the green reaches further.
    const fs::path copied = Artefact("saves", name + "-copied");
    const auto copiedBeside = [&](const QRect& box) {
      return box.topLeft() == shape.topLeft() && box.right() > shape.right() + 2 && box.bottom() > shape.bottom() + 2;
    };
    return copiedBeside(WaitForColourBox(display_, copied, kGreen, copiedBeside, kWaitMs));
  }

  // Ctrl+S in the program whose log is `log` and Return in the "Speichern unter" that comes,
  // whose proposal stands; the question whether to overwrite the file answered "Ja". Empty
  // when all came, else what did not.
  std::string SaveWithCtrlSAndReturn(const fs::path& log, pid_t pid) {
    const auto alive = [pid] { return ::kill(pid, 0) == 0; };
    size_t mark = TextMark(log);
    PressKeys(display_, "ctrl+s");
    const std::string dialog = WaitForWindowReport(log, mark, "activated", "^Speichern unter$", kWaitMs, alive);
    if (dialog.empty()) return "no \"Speichern unter\"";
    mark = TextMark(log);
    PressKeys(display_, "Return");
    const std::string box = WaitForNewWindowReport(log, mark, "activated", "^Speichern unter$", {dialog}, kWaitMs, alive);
    if (box.empty()) return "no question whether to overwrite the file";
    const auto yes = WaitForControlReport(log, mark, box, "QPushButton", "&?Ja", kWaitMs, alive);
    const auto place = yes ? ScreenRectOf(display_, *yes) : std::nullopt;
    if (!place) return "the question has no \"Ja\"";
    mark = TextMark(log);
    ClickAt(display_, place->center().x(), place->center().y());
    if (!WaitForReportOfWindow(log, mark, "hidden", dialog, kWaitMs, alive)) return "\"Speichern unter\" stays";
    return {};
  }

  std::string Log() const { return kv::test::ReadFile(log_); }

  std::string extension_;
};

// A card opened from the command line has no name of the user's yet: Ctrl+S shows
// "Speichern unter" in the card's own folder with its name, and Return (and "Ja" to the
// question whether to overwrite it) writes the card's own file; nothing lands elsewhere.
TEST_F(AppSavesProcess, ACardOpenedFromTheCommandLineIsSavedBackIntoItsOwnFile) {
  const fs::path card = WriteGreenCard();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  ASSERT_EQ(ObjectsIn(card), 1);
  ASSERT_TRUE(StartEditing({card.string()})) << Log();
  ASSERT_TRUE(CopyTheShape(log_, program_.pid, "own-file")) << Log();

  const std::string failed = SaveWithCtrlSAndReturn(log_, program_.pid);
  ASSERT_TRUE(failed.empty()) << failed << "\n" << Log();
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(ObjectsIn(card), 2) << "the card's own file is not the one saved";
  const std::string written =
      kv::test::RunCommand("find '" + dir_.Path().string() + "' -name '*." + extension_ + "' | sort");
  EXPECT_EQ(written, card.string() + "\n") << "a project file was written elsewhere";
}

// A project saved under a name of its own ("Sudoku Blatt") and changed: closing the
// program, "Ja" to "Soll das Dokument gespeichert werden?" saves it into that file, with no
// "Speichern unter" and no question whether to overwrite it.
TEST_F(AppSavesProcess, ASavedProjectChangedAndQuitWithJaIsSavedIntoItsFileWithoutADialog) {
  const fs::path card = WriteGreenCard();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(StartEditing({card.string()})) << Log();
  const auto alive = [this] { return Alive(); };

  const fs::path sheet = dir_ / ("Sudoku Blatt." + extension_);
  const std::string dialog = ClickSaveAs();
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << Log();
  size_t mark = TextMark(log_);
  AnswerActiveFileDialog(display_, sheet);
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "hidden", dialog, kWaitMs, alive)) << Log();
  // A key in the main window, handled once the save is done.
  ASSERT_TRUE(PressKeysHandled(display_, log_, "shift", kWaitMs, alive)) << Log();
  ASSERT_EQ(ObjectsIn(sheet), 1) << "not saved as \"Sudoku Blatt\"";

  ASSERT_TRUE(CopyTheShape(log_, program_.pid, "quit-ja")) << Log();
  mark = TextMark(log_);
  ASSERT_TRUE(SendCloseRequest(display_, std::stoul(main_)));
  const std::string question =
      WaitForNewWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", {main_}, kWaitMs, alive);
  ASSERT_FALSE(question.empty()) << "no question on closing\n" << Log();
  mark = TextMark(log_);
  PressKeys(display_, "Return");  // "Ja"
  // The program ends by itself, unless a save dialog keeps it.
  std::string told;
  WaitForFileText(
      log_, mark,
      [&](std::string_view said) {
        told = std::string(said);
        return said.find("Shut-down done") != std::string_view::npos ||
               said.find("\"Speichern unter\"\n") != std::string_view::npos;
      },
      kWaitMs, alive);
  EXPECT_EQ(told.find("\"Speichern unter\"\n"), std::string::npos) << "\"Ja\" asked for a name again";
  EXPECT_NE(told.find("Shut-down done"), std::string::npos) << Log();
  const auto code = WaitExit(program_.pid, kWaitMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end\n" << Log();
  program_.pid = -1;
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(ObjectsIn(sheet), 2) << "the change is not in \"Sudoku Blatt\"";
  EXPECT_EQ(ObjectsIn(card), 1) << "the card it came from changed";
}

// One card open in two copies of the program (two logins of one user: each has its own
// runtime folder, which holds the one-copy lock). The first copy saves its change; the
// second, saving later over the file it opened, is asked in German whether to overwrite
// what was saved meanwhile, and "Abbrechen" keeps the first copy's save.
TEST_F(AppSavesProcess, TheSecondCopysSaveAsksBeforeItOverwritesTheFirstCopysSave) {
  const fs::path card = WriteGreenCard();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  // The second copy opens the card first; the first one opens it over it, changes it and
  // saves it.
  ASSERT_TRUE(StartEditing({card.string()})) << Log();
  const fs::path firstFolder = dir_ / "bin-a";
  ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), firstFolder));
  const fs::path firstLog = firstFolder / log_.filename();
  auto env = FreshUser(dir_ / "home");
  env["XDG_RUNTIME_DIR"] = (dir_ / "runtime-a").string();
  fs::create_directories(dir_ / "runtime-a");
  fs::permissions(dir_ / "runtime-a", fs::perms::owner_all);
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, display_);
  ProcessReaper first{Spawn({(firstFolder / "kolvane").string(), "-log", card.string()}, Environment(env),
                            dir_ / "kolvane-a.txt")};
  const auto firstAlive = [&first] { return ::kill(first.pid, 0) == 0; };
  ASSERT_FALSE(WaitForWindowReport(firstLog, 0, "exposed", "^Karte - Kolvane Lunavel 2008$", kStartTimeoutMs,
                                   firstAlive)
                   .empty())
      << kv::test::ReadFile(firstLog);
  ASSERT_TRUE(CopyTheShape(firstLog, first.pid, "first-copy")) << kv::test::ReadFile(firstLog);
  std::string failed = SaveWithCtrlSAndReturn(firstLog, first.pid);
  ASSERT_TRUE(failed.empty()) << failed << "\n" << kv::test::ReadFile(firstLog);
  ::kill(first.pid, SIGTERM);
  const auto firstCode = WaitExit(first.pid, kStartTimeoutMs);
  ASSERT_TRUE(firstCode.has_value()) << "the first copy did not end";
  first.pid = -1;
  const std::string firstSave = kv::test::ReadFile(card);
  ASSERT_EQ(ObjectsIn(card), 2);

  // The second copy: its own change, Ctrl+S, Return, "Ja" to overwrite, and then the
  // question about the other save.
  ASSERT_TRUE(CopyTheShape(log_, program_.pid, "second-copy")) << Log();
  const size_t mark = TextMark(log_);
  failed = SaveWithCtrlSAndReturn(log_, program_.pid);
  ASSERT_TRUE(failed.empty()) << failed << "\n" << Log();
  const auto told = WaitForControlReport(log_, mark, "", "QLabel", ".*wurde seit dem Öffnen.*", kWaitMs,
                                         [this] { return Alive(); });
  ASSERT_TRUE(told) << "no question about the other save\n" << Log();
  EXPECT_NE(ReadText(log_).find(card.string(), mark), std::string::npos) << "the question names no file";
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "activated", told->window, kWaitMs, [this] { return Alive(); }));
  ASSERT_TRUE(PressKeysHandled(display_, log_, "Escape", kWaitMs, [this] { return Alive(); })) << Log();
  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(kv::test::ReadFile(card), firstSave) << "the first copy's save was overwritten";
}

// "Meine Daten": a name typed, "Schließen" asks "Wollen sie speichern!", and the session
// ends (SIGTERM) while it asks. Nobody said no: the typed user is kept.
TEST_F(AppSavesProcess, TheSessionsEndAtMeineDatensQuestionKeepsTheTypedUser) {
  const fs::path card = WriteGreenCard();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(StartEditing({card.string()})) << Log();
  const auto alive = [this] { return Alive(); };

  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem("Einstellungen", "Meine Daten.*")) << Log();
  // Without data yet, a hint asks for them first.
  const std::string hint = WaitForNewWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", {main_}, kWaitMs, alive);
  ASSERT_FALSE(hint.empty()) << Log();
  PressKeys(display_, "Return");
  const std::string users = WaitForWindowReport(log_, mark, "idle", "^Benutzereinstellungen$", kWaitMs, alive);
  ASSERT_FALSE(users.empty()) << Log();
  for (const auto& [edit, text] : {std::pair<std::string, std::string>{"1007", "Erika"}, {"1008", "Zobel"}}) {
    const auto field = ControlOnScreen(mark, "\\S+ " + edit, ".*", users);
    ASSERT_TRUE(field) << "no field " << edit << "\n" << Log();
    ASSERT_TRUE(ClickHandled(field->center())) << Log();
    ASSERT_TRUE(TypeTextHandled(display_, log_, text, kWaitMs, alive)) << Log();
  }
  const auto close = ControlOnScreen(mark, "\\S+ 1", "Schlie(ß|&szlig;)en", users);
  ASSERT_TRUE(close) << "no \"Schließen\"\n" << Log();
  mark = TextMark(log_);
  ClickAt(display_, close->center().x(), close->center().y());
  const auto question = WaitForControlReport(log_, mark, "", "QLabel", "Wollen sie speichern!", kWaitMs, alive);
  ASSERT_TRUE(question) << "no question on closing\n" << Log();
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "activated", question->window, kWaitMs, alive)) << Log();

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
  const std::string files = kv::test::RunCommand("find '" + (dir_ / "home").string() + "' -name users_2.dat");
  ASSERT_FALSE(files.empty()) << "no users file";
  EXPECT_NE(kv::test::ReadFile(files.substr(0, files.find('\n'))).find("Zobel"), std::string::npos)
      << "the typed user is lost";
}

}  // namespace saves_walk
