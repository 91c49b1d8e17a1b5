// The running program on a bare virtual X server, started for the first time with a file
// on the command line that is no project: it says so in a box that belongs to no window,
// and the first start's hint and "Benutzereinstellungen" come meanwhile. Once the box is
// answered, the dialog has the keyboard: what the user types next lands in its fields
// with no click into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kForeignFileStartMs = 90000;  // sanitizer builds start slowly
constexpr int kForeignFileStepMs = 30000;

// The X ids (in decimal) of the windows titled exactly `title` that the log `log` tells
// shown after the line that holds `after`, in their order, once there are `count` of
// them; fewer when they do not come in `timeoutMs` or the program ended.
template <typename Alive>
std::vector<std::string> WindowsShownAfter(const fs::path& log, const std::string& after, const std::string& title,
                                           size_t count, int timeoutMs, Alive alive) {
  const std::regex shown("Window shown: 0x([0-9a-f]+) \"" + title + "\"\n");
  std::vector<std::string> ids;
  WaitForFileText(
      log, 0,
      [&](std::string_view said) {
        ids.clear();
        const size_t start = said.find(after);
        if (start == std::string_view::npos) return false;
        for (std::regex_iterator<std::string_view::const_iterator> it(said.begin() + start, said.end(), shown), end;
             it != end && ids.size() < count; ++it)
          ids.push_back(std::to_string(std::stoul((*it)[1].str(), nullptr, 16)));
        return ids.size() == count;
      },
      timeoutMs, alive);
  return ids;
}

TEST(AppStartWithAForeignFileProcess, TheUserDataDialogHasTheKeyboardOnceTheBoxIsAnswered) {
  if (!fs::exists(kv::test::BinDir() / "kolvane")) GTEST_SKIP() << "the program is not built";
  if (!kv::test::HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is needed";
  kv::test::TempDir dir;
  ASSERT_TRUE(MakeProgramFolder(kv::test::BinDir(), dir.Path() / "bin"));
  const fs::path log = dir.Path() / "bin" / "Kolvane Lunavel 2008.log";
  VirtualDisplay x(1280, 1024, dir.Path() / "xvfb.txt");
  if (x.Display().empty()) GTEST_SKIP() << "no X server: " << kv::test::ReadFile(dir.Path() / "xvfb.txt");
  std::map<std::string, std::string> env = FreshUser(dir.Path() / "home", true);
  env["ASAN_OPTIONS"] = "detect_leaks=0";
  ShowOnDisplay(env, x.Display());
  const fs::path note = dir.Path() / "notiz.txt";
  kv::test::WriteFile(note, "Einkaufen: Brot, Milch\n");

  ProcessReaper program{Spawn({(dir.Path() / "bin" / "kolvane").string(), "-log", note.string()}, Environment(env),
                              dir.Path() / "run.txt")};
  const auto alive = [&] { return ::kill(program.pid, 0) == 0; };
  const auto trace = [&] { return kv::test::ReadFile(dir.Path() / "run.txt") + kv::test::ReadFile(log); };

  // The box about the file comes first; the hint for the user's data opens over it.
  const std::vector<std::string> boxes =
      WindowsShownAfter(log, "Start-up: project " + note.string(), "Kolvane Lunavel 2008", 2, kForeignFileStartMs, alive);
  ASSERT_EQ(boxes.size(), 2u) << "the box about the file and the hint did not come\n" << trace();
  const std::string& notAProject = boxes[0];
  const std::string& hint = boxes[1];
  const auto okOf = [&](const std::string& box) -> std::optional<QRect> {
    const auto ok = WaitForControlReport(log, 0, box, "QPushButton", "OK", kForeignFileStepMs, alive);
    if (!ok || !WaitForReportOfWindow(log, 0, "exposed", box, kForeignFileStepMs, alive)) return std::nullopt;
    return ScreenRectOf(x.Display(), *ok);
  };

  const std::optional<QRect> hintOk = okOf(hint);
  ASSERT_TRUE(hintOk) << "the hint's button is not shown\n" << trace();
  ClickAt(x.Display(), hintOk->center().x(), hintOk->center().y());
  const std::string dialog =
      WaitForWindowReport(log, 0, "idle", "^Benutzereinstellungen$", kForeignFileStepMs, alive);
  ASSERT_FALSE(dialog.empty()) << "no user settings after the hint\n" << trace();

  // The box about the file still stands; it is answered with a click on its button.
  const std::optional<QRect> boxOk = okOf(notAProject);
  ASSERT_TRUE(boxOk) << "the box about the file is not shown\n" << trace();
  const size_t answered = TextMark(log);
  ClickAt(x.Display(), boxOk->center().x(), boxOk->center().y());
  ASSERT_TRUE(WaitForReportOfWindow(log, answered, "activated", dialog, kForeignFileStepMs, alive))
      << "the dialog did not get the keyboard when the box was answered\n" << trace();

  // From the list of users on to the first name, typed.
  const size_t typed = TextMark(log);
  RunXdotool(x.Display(), "key Tab type --delay 20 Anna 2>&1");
  EXPECT_TRUE(WaitForControlReport(log, typed, dialog, "EDIT 1007", "Anna", kForeignFileStepMs, alive))
      << "the first name did not arrive in its field\n" << trace();
}

}  // namespace
