// A save cut short by a crash or a kill at any moment must leave a project that opens:
// the old one or the new one, never a half-written archive. A forked child saves while
// the test kills it after a random part of one save's time. The temporary files killed
// saves leave are cleared by a later save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "foundation/ExtMgr.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

using kv::test::TempDir;
using kv::test::TestCategory;

TEST(ProjectFileKill, ASaveKilledAtAnyMomentLeavesAnOpenableProject) {
  using Clock = std::chrono::steady_clock;
  kv::MessageRecorder messages;
  CExtMgr plugins;
  plugins.LoadPlugins(kv::test::BinDir());
  TestCategory category(3, true);
  CXmlProject project(&category);
  kv::test::FillWithShapes(project);
  TempDir dir;
  const std::string path = (dir / "projekt.kvp").string();
  project.SetTitle("Stand 0");
  ASSERT_TRUE(project.SaveAs(path, false, false));
  const std::string sides = kv::test::ProjectContent(project).substr(kv::test::ProjectContent(project).find('\n'));

  // One save's time sets the range the kills fall into; a third of them come too late
  // and let the save finish.
  const auto begin = Clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(project.Save(false, false));
  const auto saveTime = (Clock::now() - begin) / 3;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3 / 2);

  int lastSaved = 0;
  int killed = 0;
  for (int i = 1; i <= 120; ++i) {
    project.SetTitle("Stand " + std::to_string(i));
    // Every other save writes previews as well (when the picture plug-ins are built).
    const pid_t child = kv::test::ForkWhenReady([&] { return project.Save(false, i % 2 == 1); });
    ASSERT_GT(child, 0);
    const auto until = Clock::now() + std::chrono::microseconds(delay(random));
    while (Clock::now() < until) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    killed += !finished;

    CXmlProject loaded;
    loaded.SetCategory(&category);
    ASSERT_TRUE(loaded.Load(path, false, true)) << "after kill " << i;
    const std::string title = loaded.GetTitle();
    if (finished) {
      EXPECT_EQ(title, project.GetTitle());
    } else {
      EXPECT_TRUE(title == project.GetTitle() || title == "Stand " + std::to_string(lastSaved)) << title;
    }
    if (title == project.GetTitle()) lastSaved = i;
    const std::string content = kv::test::ProjectContent(loaded);
    EXPECT_EQ(content.substr(content.find('\n')), sides);
  }
  EXPECT_GT(killed, 0);
  RecordProperty("killed", killed);

  // The killed saves left their temporary files; once they are older than any save could
  // take, the next save (with previews) clears them.
  const auto temporaries = [&dir] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      if (entry.path().filename().string().rfind(".projekt.kvp.", 0) == 0) found.push_back(entry.path());
    return found;
  };
  RecordProperty("leftovers", int(temporaries().size()));
  // Kills that all came before the writing leave none: one such half-written file then.
  if (temporaries().empty()) kv::test::WriteFile(dir / ".projekt.kvp.Ab12Cd", kv::test::ReadFile(path).substr(0, 100));
  for (const fs::path& left : temporaries())
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::seconds(kv::kLeftoverTemporaryAge + 1));
  project.SetTitle("Zuletzt");
  ASSERT_TRUE(project.Save(false, true));
  EXPECT_TRUE(temporaries().empty());
  if (plugins.FindSavePlugin(category.GetPreviewExtension()))
    EXPECT_TRUE(kv::ZipReader(path).HasEntry(project.GetPreviewEntryName(0)));
  CXmlProject last;
  last.SetCategory(&category);
  ASSERT_TRUE(last.Load(path, false, true));
  EXPECT_EQ(last.GetTitle(), "Zuletzt");
}
