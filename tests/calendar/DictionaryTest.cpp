// Calendar word lists: reading the files and choosing the current list.
#include <gtest/gtest.h>

#include "calendar/KVDictionary.h"
#include "platform/Settings.h"
#include "tests/calendar/CalendarTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using kv::test::WriteFile;

// Gives a test a program folder of its own with a dictionaries folder in it. A test writes list
// files with List and the wanted name with Setting, then has a CKVDictionaryMgr read the name with
// LoadSettings and the files with LoadDictionaries. The settings store is a single shared
// instance, so a test that depends on the setting writes it first.
class WordLists : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(folder_ / "dictionaries"); }
  void Setting(const std::string& name) {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "CalendarDictionary", name);
  }
  // The January word carries the list's name ("Zwei" gives "Zwei-1"), so a lookup shows which list
  // answered. The other entries are the odd cases: no id, an empty id, and May without a value.
  void List(const std::string& file, const std::string& name) {
    WriteFile(folder_ / "dictionaries" / file,
              "<dictionary name=\"" + name + "\" description=\"d\"><entries><e id=\"January\" value=\"" + name +
                  "-1\"/><e value=\"x\"/><e id=\"\" value=\"y\"/><e id=\"May\"/></entries></dictionary>");
  }
  kv::test::OwnProgramFolder folder_;
};

TEST_F(WordLists, SettingChoosesTheListAndEmptyTakesTheFirst) {
  List("a.dat", "Eins");
  List("b.dat", "Zwei");
  // Neither of these may count as a list: c.dat has no entries element, and d.txt has the wrong
  // extension. That leaves a.dat and b.dat, hence the 2 below.
  WriteFile(folder_ / "dictionaries" / "c.dat", "<dictionary name=\"Ohne\"/>");
  WriteFile(folder_ / "dictionaries" / "d.txt", "<dictionary name=\"Fremd\"><entries/></dictionary>");
  Setting("Zwei");
  {
    CKVDictionaryMgr manager;
    manager.LoadSettings();
    ASSERT_TRUE(manager.LoadDictionaries());
    ASSERT_EQ(manager.GetDictionaries().size(), 2u);
    ASSERT_NE(manager.GetCurrentDictionary(), nullptr);
    EXPECT_EQ(manager.GetCurrentName(), "Zwei");
    // The marker text separates two results: an entry without a value is found and overwrites the
    // word with an empty one, while a missing key leaves the word untouched.
    std::string word = "unverändert";
    EXPECT_TRUE(manager.GetCurrentDictionary()->Lookup("January", word));
    EXPECT_EQ(word, "Zwei-1");
    EXPECT_TRUE(manager.GetCurrentDictionary()->Lookup("May", word));
    EXPECT_EQ(word, "");
    word = "unverändert";
    EXPECT_FALSE(manager.GetCurrentDictionary()->Lookup("June", word));
    EXPECT_EQ(word, "unverändert");
    // Having no current list counts as an empty name, and SaveSettings must write that too. The
    // default "?" further down would show up if the key were missing.
    manager.SetCurrentDictionary(nullptr);
    EXPECT_EQ(manager.GetCurrentName(), "");
    manager.SaveSettings();
  }
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings", "CalendarDictionary", "?"), "");
  // A second manager starts from the saved empty name and falls back to the first list, a.dat.
  CKVDictionaryMgr manager;
  manager.LoadSettings();
  manager.LoadDictionaries();
  EXPECT_EQ(manager.GetCurrentName(), "Eins");
}

// A name that matches no list must not leave the current dictionary null; the first list steps in,
// as with an empty setting.
TEST_F(WordLists, UnknownSettingStillLeavesAListForTheCalendar) {
  List("a.dat", "Eins");
  Setting("Klingonisch");
  CKVDictionaryMgr manager;
  manager.LoadSettings();
  manager.LoadDictionaries();
  ASSERT_NE(manager.GetCurrentDictionary(), nullptr);
  EXPECT_EQ(manager.GetCurrentName(), "Eins");
}

// The dictionaries folder exists but holds no files, so the single list found here can only be the
// built-in one.
TEST_F(WordLists, WithoutListsTheBuiltInGermanOneServes) {
  Setting("");
  CKVDictionaryMgr manager;
  manager.LoadSettings();
  manager.LoadDictionaries();
  ASSERT_EQ(manager.GetDictionaries().size(), 1u);
  CKVDictionary* german = manager.GetCurrentDictionary();
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->GetName(), "Deutsch");
  std::string word;
  EXPECT_TRUE(german->Lookup("March", word));
  EXPECT_EQ(word, "März");
  EXPECT_TRUE(german->Lookup("Wednesday_3L", word));
  EXPECT_EQ(word, "Mit");
}

TEST(ShippedWordLists, EveryListHasEveryWordAndGermanEqualsTheBuiltIn) {
  kv::test::ProgramFolderScope folder(kv::test::BinDir());
  kv::SettingsStore::Instance().WriteProfileString("Settings", "CalendarDictionary", "");
  CKVDictionaryMgr manager;
  manager.LoadSettings();
  manager.LoadDictionaries();
  ASSERT_GE(manager.GetDictionaries().size(), 2u);
  // Made apart from the loaded lists, this is the measure for the shipped German file.
  const auto builtIn = manager.CreateDefaultDictionary();
  // Twelve months here and seven weekdays in four forms below make 40 keys for each list.
  std::vector<std::string> keys = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
  for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
    for (const char* suffix : {"", "_1L", "_2L", "_3L"}) keys.push_back(std::string(day) + suffix);
  bool sawGerman = false, sawEnglish = false;
  for (const auto& list : manager.GetDictionaries()) {
    for (const std::string& key : keys) {
      std::string word;
      EXPECT_TRUE(list->Lookup(key, word)) << list->GetName() << " " << key;
      EXPECT_FALSE(word.empty()) << list->GetName() << " " << key;
      if (key.size() > 3 && key[key.size() - 2] == 'L')
        EXPECT_EQ(word.size(), size_t(key[key.size() - 3] - '0')) << list->GetName() << " " << key;
      if (list->GetName() == "Deutsch") {
        std::string expected;
        builtIn->Lookup(key, expected);
        EXPECT_EQ(word, expected) << key;
      }
    }
    // Collected over the whole loop, because the order in which the lists were loaded does not
    // matter here.
    sawGerman |= list->GetName() == "Deutsch";
    sawEnglish |= list->GetName() == "English";
  }
  EXPECT_TRUE(sawGerman);
  EXPECT_TRUE(sawEnglish);
}

}  // namespace
