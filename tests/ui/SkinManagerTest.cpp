/*
 * Checks how skin archives are found in a folder under the program folder, how the current one is
 * chosen by name, and how entries are read from it. The fixture points the process-wide program
 * folder at a temporary directory, so it must be put back after each test. Control runs from
 * settings to LoadSkins to SelectCurrentSkin; the archive itself is opened only when an entry is
 * first read. Absent folders, absent entries and broken archives are expected to give a plain
 * false or empty result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ZipArchive.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace {

namespace fs = std::filesystem;

class SkinManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the change, because the folder is global state that later tests in the same
    // process would otherwise inherit.
    oldProgramFolder_ = kv::ProgramFolder();
    kv::SetProgramFolder(dir_.Path());
    fs::create_directories(dir_.Path() / "skins");
  }
  void TearDown() override { kv::SetProgramFolder(oldProgramFolder_); }

  // A failed ASSERT in here leaves only this helper, not the test that called it.
  void MakeSkin(const std::string& file, std::vector<kv::ZipEntryData> entries) {
    ASSERT_TRUE(kv::WriteZipArchive(dir_.Path() / "skins" / file, entries));
  }

  kv::test::TempDir dir_;
  fs::path oldProgramFolder_;
};

TEST_F(SkinManagerTest, FindsSkinsAndChoosesCurrentIgnoringCase) {
  MakeSkin("Blue.zip", {{"index.xml", "<skin/>"}});
  MakeSkin("Classic.ZIP", {{"index.xml", "<skin/>"}});
  // A file that is no zip, to show that the count of 2 below comes from filtering.
  kv::test::WriteFile(dir_.Path() / "skins" / "notes.txt", "x");

  kv::SettingsStore& store = kv::SettingsStore::Instance();
  ASSERT_TRUE(store.WriteProfileString("Settings", "SkinDataPath", "\\Skins"));
  ASSERT_TRUE(store.WriteProfileString("Settings", "CurrentSkin", "CLASSIC"));

  CSkinMgr mgr;
  EXPECT_EQ(CSkinMgr::GetInstance(), &mgr);
  ASSERT_TRUE(mgr.ReadSettings());
  // ReadSettings lowers the case of both values, while the skin's own name keeps the spelling of
  // its file: "classic" selects "Classic".
  EXPECT_EQ(mgr.GetSkinDataPath(), "\\skins");
  EXPECT_EQ(mgr.GetCurrentSkinName(), "classic");
  ASSERT_TRUE(mgr.LoadSkins());
  ASSERT_EQ(mgr.GetSkins().size(), 2u);
  ASSERT_TRUE(mgr.SelectCurrentSkin());
  ASSERT_NE(mgr.GetCurrentSkin(), nullptr);
  EXPECT_EQ(mgr.GetCurrentSkin()->GetName(), "Classic");
  EXPECT_FALSE(mgr.GetCurrentSkin()->IsArchiveOpen());  // opened on first read only

  mgr.SetCurrentSkinName("none");
  CSkinMgr other;
  other.SetSkinDataPath("\\skins");
  other.SetCurrentSkinName("none");
  // Loading succeeds because archives exist; only the selection fails, and it leaves no current
  // skin rather than falling back to another.
  ASSERT_TRUE(other.LoadSkins());
  EXPECT_FALSE(other.SelectCurrentSkin());
  EXPECT_EQ(other.GetCurrentSkin(), nullptr);
}

TEST_F(SkinManagerTest, NoSkinFolderOrNoArchiveFindsNothing) {
  CSkinMgr mgr;
  mgr.SetSkinDataPath("\\missing");
  EXPECT_FALSE(mgr.LoadSkins());
  mgr.SetSkinDataPath("");  // program folder itself holds no archive
  EXPECT_FALSE(mgr.LoadSkins());
  EXPECT_TRUE(mgr.GetSkins().empty());
}

TEST_F(SkinManagerTest, EntriesReadIgnoringCaseFromOneOpenArchive) {
  MakeSkin("s.zip", {{"index.xml", "<skin/>"}, {"Images/Back.BMP", "BMdata"}});
  CSkin skin(dir_.Path() / "skins" / "s.zip", "s");
  size_t size = 0;
  kv::GlobalMemory a = skin.OpenArchiveFile("INDEX.XML", size);
  ASSERT_TRUE(a);
  // "<skin/>" is 7 bytes long; no terminator is counted.
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(a.View(), "<skin/>");
  kv::GlobalMemory b = skin.OpenArchiveFile("images/back.bmp", size);
  ASSERT_TRUE(b);
  EXPECT_EQ(b.View(), "BMdata");
  EXPECT_EQ(skin.OpenCount(), 1);
  EXPECT_FALSE(skin.OpenArchiveFile("missing.bmp", size));
  std::string bytes;
  // The resource source reads through the same open archive, which is why the count stays at 1
  // even after the failed lookup.
  EXPECT_TRUE(skin.GetResourceSource().ReadEntry("images/BACK.bmp", bytes));
  EXPECT_EQ(bytes, "BMdata");
  EXPECT_EQ(skin.OpenCount(), 1);
}

TEST_F(SkinManagerTest, DamagedArchiveReadsAsMissingEntry) {
  const fs::path damaged = dir_.Path() / "skins" / "bad.zip";
  // Starts with a zip's local header signature, so a check of the first bytes alone would accept
  // it.
  kv::test::WriteFile(damaged, std::string("PK\3\4 this is no archive at all") + std::string(200, '\0'));
  // A real archive cut in half.
  MakeSkin("cut.zip", {{"index.xml", std::string(4000, 'x')}});
  const fs::path cut = dir_.Path() / "skins" / "cut.zip";
  std::string whole = kv::test::ReadFile(cut);
  // A zip keeps its directory at the end, so the first half has lost it although the start is
  // intact.
  kv::test::WriteFile(cut, whole.substr(0, whole.size() / 2));

  // The third path was never created. A new CSkin for each path keeps one failure from influencing
  // the next.
  for (const fs::path& p : {damaged, cut, dir_.Path() / "skins" / "gone.zip"}) {
    CSkin skin(p, p.stem().string());
    size_t size = 0;
    EXPECT_FALSE(skin.OpenArchiveFile("index.xml", size)) << p;
    EXPECT_FALSE(skin.OpenArchive()) << p;
    std::string bytes;
    EXPECT_FALSE(skin.GetResourceSource().ReadEntry("index.xml", bytes)) << p;
  }
}

}  // namespace
