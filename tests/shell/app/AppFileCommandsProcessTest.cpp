// The running program on a virtual X server, editing the shipped birthday card: a
// "Speichern als" into a folder that cannot take files, and the end of the session while
// the PDF export asks whether to show the file it wrote.
//
// The walks wait for what the program reports in its log and act once on each report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace file_commands_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;

class AppFileCommandsProcess : public CardEditingWalk {
 protected:
  // The text of the first message box the log names after `from` whose text matches
  // `text` (a regular expression); empty when none comes.
  std::string MessageText(size_t from, const std::string& text, std::string& box) const {
    const auto told = WaitForControlReport(log_, from, "", "QLabel", text, kWaitMs, [this] { return Alive(); });
    if (!told) return {};
    box = told->window;
    const std::string said = ReadText(log_).substr(from);
    std::smatch m;
    if (!std::regex_search(said, m, std::regex("Control: 0x[0-9a-f]+ QLabel 0 [-0-9,]+ \"(" + text + ")\"\n")))
      return {};
    return m[1];
  }

  // The title the log names last after `from` for the window `id`.
  std::string LastTitleOf(size_t from, const std::string& id) const {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%lx", std::stoul(id));
    const std::string said = ReadText(log_).substr(from);
    const std::regex line("Window [a-z]+: 0x" + std::string(hex) + " \"([^\"\n]*)\"\n");
    std::string title;
    for (std::sregex_iterator m(said.begin(), said.end(), line), end; m != end; ++m) title = (*m)[1];
    return title;
  }

  std::string Log() const { return kv::test::ReadFile(log_); }
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// "Speichern als" under a name in a folder that cannot take files: the German refusal
// names the file once, and the project keeps its name, which the window's title shows.
// (Permissions do not stop the superuser: for root the folder is a read-only file system
// in a mount namespace the program runs in.)
TEST_F(AppFileCommandsProcess, AFailedSaveAsNamesTheFileOnceAndTheProjectKeepsItsName) {
  const fs::path card = WriteCardProject();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  const std::string before = kv::test::ReadFile(card);
  const fs::path locked = dir_ / "schreibgeschuetzt";
  fs::create_directories(locked);
  std::vector<std::string> wrapper;
  if (::geteuid() == 0) {
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0 ||
        !fs::exists("/usr/bin/unshare"))
      GTEST_SKIP() << "no mount namespace for a read-only folder";
    wrapper = {"/usr/bin/unshare",
               "--mount",
               "--propagation",
               "private",
               "/bin/sh",
               "-c",
               "mount -t tmpfs -o ro,size=64k tmpfs \"$0\" && exec \"$@\"",
               locked.string()};
  } else {
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  }
  ASSERT_TRUE(StartEditing({card.string()}, "^Karte - Kolvane Lunavel 2008$", {}, wrapper)) << Log();
  const auto alive = [this] { return Alive(); };

  const std::string dialog = ClickSaveAs();
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << Log();
  size_t mark = TextMark(log_);
  AnswerActiveFileDialog(display_, locked / "Neu");

  std::string box;
  const std::string told = MessageText(mark, ".*konnte nicht gespeichert werden.*", box);
  ASSERT_FALSE(told.empty()) << "the failed save was not told\n" << Log();
  const fs::path target = locked / ("Neu" + card.extension().string());
  EXPECT_EQ(Occurrences(told, locked.string()), 1u) << told;
  EXPECT_EQ(Occurrences(told, target.string()), 1u) << told;
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "activated", box, kWaitMs, alive)) << Log();
  mark = TextMark(log_);
  ASSERT_TRUE(PressKeysHandled(display_, log_, "Return", kWaitMs, alive)) << Log();
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "hidden", box, kWaitMs, alive)) << Log();

  // A key in the main window: its title as the program has it once the key is handled.
  mark = TextMark(log_);
  ASSERT_TRUE(PressKeysHandled(display_, log_, "shift", kWaitMs, alive)) << Log();
  EXPECT_EQ(LastTitleOf(mark, main_), "Karte - Kolvane Lunavel 2008") << Log();
  EXPECT_EQ(kv::test::ReadFile(card), before);

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

// The end of the session (SIGTERM) while the question after "PDF Datei..." and its
// "PDF-Export" asks whether to show the PDF file: nobody answered yes, and no viewer
// starts on the way out. The desktop's opener is a stand-in that notes each run.
TEST_F(AppFileCommandsProcess, TheSessionsEndWhileThePdfQuestionIsOpenStartsNoViewer) {
  const fs::path card = WriteCardProject();
  ASSERT_FALSE(card.empty()) << "the data are staged by the build target kv_data";
  const fs::path openers = dir_ / "openers", runs = dir_ / "opener-runs";
  fs::create_directories(openers);
  kv::test::WriteFile(openers / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + runs.string() + "'\n");
  fs::permissions(openers / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  ASSERT_TRUE(StartEditing({card.string()}, "^Karte - Kolvane Lunavel 2008$",
                           {{"PATH", openers.string() + ":" + (path ? path : "/usr/bin:/bin")}}))
      << Log();
  const auto alive = [this] { return Alive(); };

  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem("Datei", "PDF Datei\\.\\.\\.")) << Log();
  const std::string dialog = WaitForWindowReport(log_, mark, "idle", "^PDF Export$", kWaitMs, alive);
  ASSERT_FALSE(dialog.empty()) << "no PDF export dialog\n" << Log();
  const auto start = ControlOnScreen(mark, "BUTTON", "PDF-Export", dialog);
  ASSERT_TRUE(start) << "no \"PDF-Export\"\n" << Log();
  mark = TextMark(log_);
  ClickAt(display_, start->center().x(), start->center().y());
  // The export of the card takes a while in a sanitizer build.
  const auto question =
      WaitForControlReport(log_, mark, "", "QLabel", "Die PDF-Datei wurde erfolgreich erzeugt.*", 2 * kWaitMs, alive);
  ASSERT_TRUE(question) << "no question after the export\n" << Log();
  ASSERT_TRUE(WaitForReportOfWindow(log_, mark, "activated", question->window, kWaitMs, alive)) << Log();

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
  EXPECT_FALSE(fs::exists(runs)) << "a viewer was started for " << kv::test::ReadFile(runs);
}

}  // namespace file_commands_walk
