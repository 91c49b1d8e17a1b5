// Handing a file to the desktop: when the desktop's opener gives up on it, the caller hears
// that no program takes it (and names the file to the user itself).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestSupport.h"

namespace shell_run_test {

namespace fs = std::filesystem;

// Sets variables for the test's lifetime (an empty value removes one) and restores them.
class EnvironmentFor {
 public:
  explicit EnvironmentFor(const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~EnvironmentFor() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ShellRun, AFileTheDesktopCannotOpenIsAnsweredAsNoProgram) {
  if (!kv::test::HaveCommand("xdg-open")) GTEST_SKIP() << "the desktop's opener xdg-open is not installed";
  kv::test::TempDir dir;
  const fs::path file = dir / "Handbuch.kvzz";
  kv::test::WriteFile(file, std::string("\x01\x02\x03 keine bekannte Art", 22));
  // A desktop without a program for the file and a browser that fails.
  const EnvironmentFor desktop({{"HOME", dir.Path().string()},
                                {"XDG_DATA_HOME", (dir / "data").string()},
                                {"XDG_DATA_DIRS", (dir / "data").string()},
                                {"XDG_CONFIG_HOME", (dir / "config").string()},
                                {"XDG_CONFIG_DIRS", (dir / "config").string()},
                                {"XDG_CURRENT_DESKTOP", ""},
                                {"DISPLAY", ""},
                                {"BROWSER", "false"}});
  kv::MessageRecorder messages;
  std::optional<int> answer;
  kv::OpenDocumentOnDesktop(file.string(), [&](int result) { answer = result; });
  // The opener gives up at once without a desktop, and the watcher ends with it.
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return answer.has_value(); }, 20000));
  EXPECT_EQ(answer, kv::kShellNoAssociation);
  EXPECT_TRUE(messages.Texts().empty()) << "the caller tells the user, once";
}

}  // namespace shell_run_test
