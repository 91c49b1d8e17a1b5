/*
 * Checks how CKVObjMgr builds occasions from zip archives and how an occasion's project types and
 * categories are reset, saved and read back. The fixture switches the process-wide program folder
 * to the staged test data and starts each test with an empty user folder for occasions. A test
 * puts its archives there before LoadOccasions runs; the index in an archive names the data file,
 * which lies beside the archive and holds the tree. The shipped occasions are loaded too, so tests
 * pick out their own by path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "document/PrjType.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using kv::test::TempDir;

class OccasionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once and leaves oldProgram_ empty, which TearDown uses as its
    // sign that nothing was changed.
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    oldProgram_ = kv::ProgramFolder();
    kv::SetProgramFolder(kv::test::BinDir());
    folder_ = kv::UserDataFolder() / "Occasions";
    // Archives left over from an interrupted run would otherwise be counted among the test's own
    // occasions.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // gtest calls TearDown even after a skip in SetUp. folder_ is then still empty and there is no
    // folder to restore.
    if (oldProgram_.empty()) return;
    fs::remove_all(folder_);
    kv::SetProgramFolder(oldProgram_);
  }
  // The occasions read from the user's folder (the shipped ones follow them).
  std::vector<const COccasion*> OwnOccasions(const CKVObjMgr& mgr) const {
    // The result points at the manager's own entries, so it must not outlive the manager.
    std::vector<const COccasion*> own;
    for (const COccasion* occasion : mgr.GetOccasionList())
      if (occasion->GetPath().starts_with(folder_.string())) own.push_back(occasion);
    return own;
  }
  void WriteOccasion(const std::string& file, const std::string& index) {
    // ASSERT_TRUE returns from this helper only; the calling test carries on after a failed write.
    ASSERT_TRUE(kv::WriteZipArchive(folder_ / file, {{"index.xml", index}}));
  }
  fs::path oldProgram_;
  fs::path folder_;
  TempDir dir_;
};

TEST_F(OccasionTest, OccasionsComeFromTheArchivesOfTheOccasionsFolder) {
  WriteOccasion("geburtstag.zip",
                "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>"
                "<Type version=\"1\" id=\"4\" name=\"Geburtstag\" dat_file=\"geburtstag.xml\"/>");
  kv::test::WriteFile(folder_ / "kaputt.zip", "kein Archiv");
  fs::create_directories(folder_ / "ordner.zip");
  kv::test::WriteFile(folder_ / "geburtstag.xml",
                      "<PRJTYPES><prjtype id=\"7\"><categories><category id=\"2\"/><category id=\"5\"/>"
                      "</categories></prjtype></PRJTYPES>");

  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadOccasions());
  // A damaged archive still gives an (empty) occasion; a folder gives none. The user's
  // archives come before the shipped ones.
  const std::vector<const COccasion*> own = OwnOccasions(mgr);
  // Three names in the folder end in .zip, but the directory is passed over. front() and back()
  // below rely on geburtstag.zip being listed before kaputt.zip.
  ASSERT_EQ(own.size(), 2u);
  const COccasion* birthday = own.front();
  EXPECT_EQ(birthday->GetName(), "Geburtstag");
  EXPECT_EQ(birthday->GetId(), 4);
  EXPECT_EQ(birthday->GetDatFile(), "geburtstag.xml");
  ASSERT_EQ(birthday->GetPrjTypes().size(), 1u);
  EXPECT_EQ(birthday->GetPrjTypes().front()->GetId(), 7);
  EXPECT_EQ(birthday->GetPrjTypes().front()->GetCategories().size(), 2u);
  const COccasion* broken = own.back();
  // Without a readable index the id stays -1 and there is no data file, so the path is empty and
  // saving is refused, just as for a null occasion.
  EXPECT_EQ(broken->GetId(), -1);
  EXPECT_TRUE(broken->GetPrjTypes().empty());
  EXPECT_EQ(mgr.GetOccasionDatFilePath(broken), "");
  EXPECT_EQ(mgr.GetOccasionDatFilePath(nullptr), "");
  EXPECT_FALSE(mgr.SavePrjTypesXml(broken));
  EXPECT_FALSE(mgr.SavePrjTypesXml(nullptr));

  // A data file named outside the data folder is neither read nor written.
  ASSERT_TRUE(kv::WriteZipArchive(dir_ / "fremd.zip", {{"index.xml", "<Type name=\"x\" dat_file=\"..\\..\\..\\x.xml\"/>"}}));
  // Built directly from its archive, without LoadOccasions. The name is still read; only the data
  // file, three levels up, is rejected.
  COccasion outside((dir_ / "fremd.zip").string(), &mgr);
  EXPECT_EQ(outside.GetName(), "x");
  EXPECT_EQ(mgr.GetOccasionDatFilePath(&outside), "");
  EXPECT_FALSE(mgr.SavePrjTypesXml(&outside));
}

TEST_F(OccasionTest, ResetTreeIsWrittenAndReadBack) {
  WriteOccasion("trauung.zip", "<Type id=\"2\" name=\"Trauung\" dat_file=\"trauung.xml\"/>");
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  // The project types have to be loaded before the reset below, which creates its entries from
  // them.
  ASSERT_TRUE(mgr.LoadPrjTypes());
  ASSERT_TRUE(mgr.LoadOccasions());
  ASSERT_EQ(OwnOccasions(mgr).size(), 1u);
  COccasion* wedding = mgr.GetOccasionList().front();
  // trauung.xml does not exist yet, so the occasion starts without entries.
  EXPECT_TRUE(wedding->GetPrjTypes().empty());

  mgr.ResetOccasionPrjTypes(wedding);
  size_t withCategories = 0;
  for (CPrjType* type : mgr.GetPrjTypeList())
    if (type->GetCategories(true).GetCount() > 0) ++withCategories;
  // A reset makes one entry for each project type that has at least one category and leaves out
  // the others.
  ASSERT_EQ(wedding->GetPrjTypes().size(), withCategories);
  {
    // The entries find their types through the occasion's manager while a newer one lives.
    kv::SettingsStore otherSettings(dir_ / "other");
    CKVObjMgr other(&otherSettings);
    ASSERT_FALSE(wedding->GetPrjTypes().empty());
    const COccPrjType* entry = wedding->GetPrjTypes().front();
    // An entry looks its type up by id through its occasion's manager. `other` is newer but has no
    // types loaded, so a lookup that went to the latest manager would find nothing.
    EXPECT_NE(entry->FindPrjType(), nullptr);
    EXPECT_EQ(entry->FindPrjType(), mgr.FindPrjType(entry->GetId()));
  }
  ASSERT_TRUE(mgr.SavePrjTypesXml(wedding));
  const std::string written = kv::test::ReadFile(folder_ / "trauung.xml");
  EXPECT_NE(written.find("ISO-8859-2"), std::string::npos);
  EXPECT_NE(written.find("<PRJTYPES"), std::string::npos);

  // A maker of the template side decides which types take part.
  COccasion::SetPrjTypeEntryMaker([](CPrjType& type, COccasion& occasion) -> COccPrjType* {
    // Returning null leaves a type out, so only type 1 gets an entry.
    if (type.GetId() != 1) return nullptr;
    auto* entry = new COccPrjType(type.GetId(), &occasion);
    entry->AddCategory(new COccCategory(3));
    // A null category must be ignored: exactly one category, id 3, is expected after the round
    // trip.
    entry->AddCategory(nullptr);
    return entry;
  });
  mgr.ResetOccasionPrjTypes(wedding);
  // The maker is static and would otherwise influence later resets in the same process.
  COccasion::SetPrjTypeEntryMaker(nullptr);
  const size_t made = wedding->GetPrjTypes().size();
  ASSERT_TRUE(mgr.SavePrjTypesXml(wedding));
  // Loading replaces the entries in memory. If it appended, the count would be 2 instead of 1.
  ASSERT_TRUE(wedding->LoadPrjTypes(&mgr));
  ASSERT_EQ(wedding->GetPrjTypes().size(), made);
  ASSERT_EQ(made, 1u);
  {
    EXPECT_EQ(wedding->GetPrjTypes().front()->GetId(), 1);
    ASSERT_EQ(wedding->GetPrjTypes().front()->GetCategories().size(), 1u);
    EXPECT_EQ(wedding->GetPrjTypes().front()->GetCategories().front()->GetId(), 3);
  }
  // The installed data are never written.
  EXPECT_FALSE(fs::exists(kv::InstalledDataFolder() / "Occasions" / "trauung.xml"));
}

}  // namespace
