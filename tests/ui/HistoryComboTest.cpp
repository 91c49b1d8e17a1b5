// The history combo box and its values in the program's profile.
#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/HistoryCombo.h"

namespace {

using kv::test::RecordingParent;
using kv::test::UiFixture;

// Runs the history combo in real windows and checks what it leaves in the settings store. Each
// test starts with a fresh parent and a combo that has no history section yet; LoadHistory ties it
// to a section and a prefix, AddToHistory fills the list and SaveHistory writes it out. Stored and
// IsStored go past the combo to the profile itself, and a second combo on the same section shows
// what a reload brings back. The saving tests use different section names, so that one does not
// load what another saved.
class HistoryComboTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent_);
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(10, 10, 200, 200), &parent_, 100));
  }
  static std::string Stored(const std::string& section, const std::string& name) {
    return kv::SettingsStore::Instance().GetProfileString(section, name);
  }
  // Stored returns a plain string, in which a missing value and an empty one could look alike;
  // has_value shows whether the value is really gone.
  static bool IsStored(const std::string& section, const std::string& name) {
    return kv::SettingsStore::Instance()
        .GetValue(kv::Hive::CurrentUser, kv::SettingsStore::Instance().ProfileKey(section), name)
        .has_value();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < combo_.GetCount(); ++i) out.push_back(combo_.GetLBText(i));
    return out;
  }
  RecordingParent parent_;
  CHistoryCombo combo_;
};

TEST_F(HistoryComboTest, NewestOnTopTrimmedAndOnce) {
  EXPECT_FALSE(combo_.GetStyle() & CBS_SORT);  // sorting was not allowed
  combo_.LoadHistory("HistoryOrder", "Item");
  EXPECT_EQ(combo_.AddToHistory("  Urlaub  "), 0);
  combo_.AddToHistory("Ostern");
  // Differs from an existing entry only in case: the old spelling gives way to the new one, which
  // moves to the top.
  combo_.AddToHistory("URLAUB");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"URLAUB", "Ostern"}));
  EXPECT_EQ(combo_.GetCurSel(), 0);
  // URLAUB and Ostern are already in the list. Text 1 to Text 8 fill it to ten, Text 9 pushes out
  // Ostern and Text 10 pushes out URLAUB.
  for (int i = 1; i <= 10; ++i) combo_.AddToHistory("Text " + std::to_string(i));
  ASSERT_EQ(combo_.GetCount(), 10);  // the eleventh and twelfth dropped the oldest
  EXPECT_EQ(combo_.GetLBText(0), "Text 10");
  EXPECT_EQ(combo_.GetLBText(9), "Text 1");
  combo_.SetMaxHistoryItems(4);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Text 10", "Text 9", "Text 8", "Text 7"}));
}

TEST_F(HistoryComboTest, SavingAShorterHistoryDeletesTheRest) {
  combo_.LoadHistory("SearchHistoryTest", "Item");
  for (const char* text : {"a", "b", "c", "d", "e"}) combo_.AddToHistory(text);
  combo_.SetWindowText("e");
  // FALSE writes the list as it stands, without first adding the current text as an entry.
  combo_.SaveHistory(FALSE);
  // Entries are numbered from the newest, so "a", the first of five added, lies at index 4.
  EXPECT_EQ(Stored("SearchHistoryTest", "Item4"), "a");
  EXPECT_EQ(Stored("SearchHistoryTest", "Item"), "e");  // the current text under the prefix itself

  CHistoryCombo second;
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 40, 200, 200), &parent_, 101));
  EXPECT_EQ(second.LoadHistory("SearchHistoryTest", "Item"), "e");
  EXPECT_EQ(second.GetCount(), 5);
  EXPECT_EQ(second.GetCurSel(), 0);  // "e" is an entry: selected
  // Cuts e, d, c, b, a down to e, d, c. Item3 and Item4 are still in the profile, and the save has
  // to delete them or the next load would bring b and a back.
  second.SetMaxHistoryItems(3);
  second.SaveHistory(FALSE);
  EXPECT_EQ(Stored("SearchHistoryTest", "Item2"), "c");
  EXPECT_FALSE(IsStored("SearchHistoryTest", "Item3"));
  EXPECT_FALSE(IsStored("SearchHistoryTest", "Item4"));

  // TRUE also removes the values from the profile, the current text under the bare prefix
  // included.
  second.ClearHistory(TRUE);
  EXPECT_EQ(second.GetCount(), 0);
  EXPECT_FALSE(IsStored("SearchHistoryTest", "Item0"));
  EXPECT_FALSE(IsStored("SearchHistoryTest", "Item"));
}

TEST_F(HistoryComboTest, CurrentTextWithoutKeyOrPrefixLiesUnderLast) {
  EXPECT_EQ(combo_.LoadHistory("HistoryLast", ""), "");
  combo_.SetWindowText("frei getippt");
  combo_.SaveHistory(TRUE);  // an empty prefix keeps the additions plain
  EXPECT_EQ(Stored("HistoryLast", "Last"), "frei getippt");
  EXPECT_EQ(Stored("HistoryLast", "0"), "frei getippt");

  CHistoryCombo again;
  ASSERT_TRUE(again.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 40, 200, 200), &parent_, 101));
  EXPECT_EQ(again.LoadHistory("HistoryLast", ""), "frei getippt");
  EXPECT_EQ(again.GetWindowText(), "frei getippt");
}

TEST_F(HistoryComboTest, WithoutSectionItIsAPlainComboBox) {
  EXPECT_EQ(combo_.LoadHistory(nullptr, "Item"), "");
  EXPECT_EQ(combo_.LoadHistory("", "Item"), "");
  // The spaces stay and "a" goes behind it: trimming and newest-first order apply only once a
  // section is set.
  combo_.AddToHistory("  b ");
  combo_.AddToHistory("a");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"  b ", "a"}));
  const std::vector<std::string> list{"x", "y"};
  combo_.ResetContent();
  EXPECT_EQ(combo_.LoadHistoryFromList(&list, TRUE), "x");
  EXPECT_EQ(combo_.LoadHistoryFromList(nullptr), "");
}

}  // namespace
