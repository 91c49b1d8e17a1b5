// The paper choices per product and the overfill per printer driver, as stored between
// runs of the program.
#include <gtest/gtest.h>

#include "output/PrintManager.h"
#include "output/PrintSettings.h"
#include "platform/Settings.h"

namespace {

kv::KeyPath PaperFormatKey() { return kv::SettingsStore::Instance().ProfileKey("Paper Format"); }

std::unique_ptr<CPrintSettings> Choice(int type, int category, const std::string& producer, const std::string& format) {
  auto settings = std::make_unique<CPrintSettings>();
  settings->SetProjectTypeId(type);
  settings->SetCategoryId(category);
  settings->SetProducer(producer);
  settings->SetFormat(format);
  return settings;
}

TEST(PrintSettingsList, SavedAgainShorterLeavesNoOldRecords) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  CPrintSettingsList list;
  list.Add(Choice(1, 10, "Zweckform", "C32010"));
  // Add hands back a plain pointer to the entry the list now holds, which is what Remove takes
  // further down.
  CPrintSettings* second = list.Add(Choice(2, 20, "Sigel", "DP839"));
  list.Add(Choice(3, 30, "Herma", "4711"));
  ASSERT_TRUE(list.Save());
  uint32_t count = 0;
  ASSERT_TRUE(store.GetInt(kv::Hive::CurrentUser, PaperFormatKey(), "Count", count));
  EXPECT_EQ(count, 3u);
  list.Remove(second);
  // With the second entry gone the list is Zweckform, Herma, so index 1 now means Herma and only
  // Zweckform is left to save.
  list.Remove(list.GetAt(1));
  ASSERT_TRUE(list.Save());
  // Comparing the complete list of names catches leftovers such as "Format2", which a correct
  // Count of 1 would hide.
  EXPECT_EQ(store.EnumValueNames(kv::Hive::CurrentUser, PaperFormatKey()),
            (std::vector<std::string>{"Count", "ProjectTypeId0", "CategoryId0", "Producer0", "Format0"}));

  CPrintSettingsList loaded;
  ASSERT_TRUE(loaded.Load());
  ASSERT_EQ(loaded.GetCount(), 1);
  EXPECT_EQ(loaded.GetAt(0)->GetProducer(), "Zweckform");
  EXPECT_EQ(loaded.GetAt(0)->GetFormat(), "C32010");
  EXPECT_EQ(loaded.GetAt(0)->GetCategoryId(), 10);
}

TEST(PrintSettingsList, DamagedRecordsAreLeftOut) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  // The store is shared by the tests of this process, so records saved earlier must go before Load
  // can be seen to fail on a missing key.
  store.DeleteKeyTree(PaperFormatKey());
  CPrintSettingsList none;
  EXPECT_FALSE(none.Load());

  const kv::KeyPath key = PaperFormatKey();
  store.SetInt(key, "Count", 2);
  // Record 0 gets no CategoryId0. That alone drops it, while Load still succeeds with record 1.
  store.SetInt(key, "ProjectTypeId0", 5);
  store.SetString(key, "Producer0", "fehlt");
  store.SetString(key, "Format0", "A4");
  store.SetInt(key, "ProjectTypeId1", 6);
  store.SetInt(key, "CategoryId1", 60);
  // The length 10 (5 + 1 + 4) keeps the zero byte and "Rest" in the stored string; without it the
  // constructor would stop after "Avery".
  store.SetString(key, "Producer1", std::string("Avery\0Rest", 10));
  store.SetString(key, "Format1", "L7160");
  CPrintSettingsList list;
  ASSERT_TRUE(list.Load());
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetProjectTypeId(), 6);
  EXPECT_EQ(list.GetAt(0)->GetProducer(), "Avery");

  // Same type and category as the loaded entry: Find must return the earlier one.
  list.Add(Choice(6, 60, "zweiter", "X"));
  EXPECT_EQ(list.Find(6, 60), list.GetAt(0));
  EXPECT_EQ(list.Find(6, 61), nullptr);
}

TEST(Overfill, LongDriverNamesAndRoundTrip) {
  const std::string longName(300, 'D');
  const std::vector<uint8_t> bytes = WriteOverfillValue({{longName, -3}});
  ASSERT_EQ(bytes.size(), 4u + 3u + 300u + 4u);
  // The name's length follows 0xFF as two bytes, low byte first: 0x2C + 0x01 * 256 = 300.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7), (std::vector<uint8_t>{1, 0, 0, 0, 0xFF, 0x2C, 0x01}));
  EXPECT_EQ(bytes[7], 'D');
  std::map<std::string, int> map;
  ASSERT_TRUE(ReadOverfillValue(bytes, map));
  EXPECT_EQ(map.at(longName), -3);

  // Drops two of the last four bytes, so the entry's number is incomplete and reading must fail.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2);
  std::map<std::string, int> damaged;
  EXPECT_FALSE(ReadOverfillValue(cut, damaged));

  {
    // The inner block ends this manager's life before the next one loads.
    CPrintManager manager;
    manager.SetOverfill("Treiber Ä", 4);
    *manager.SetOverfill("Treiber B", 1) = 2;
  }  // saved as the manager goes
  CPrintManager again;
  again.LoadSettings();
  EXPECT_EQ(again.GetOverfill("Treiber Ä"), 4);
  // 2 and not 1, because the value was changed through the pointer SetOverfill returned.
  EXPECT_EQ(again.GetOverfill("Treiber B"), 2);
  EXPECT_EQ(again.GetOverfill("unbekannt"), 0);
}

}  // namespace
