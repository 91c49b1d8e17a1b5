// The dialog "Anlass - Verwaltung", offscreen: its two pages, the buttons acting on the
// page of the current tab, the participant position and navigation, and closing, which
// writes the occasions file (and stays open when it cannot).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "albums/EventsPartDlg.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using namespace kv::uitest;

class EventsPartDlgTest : public ::testing::Test {
 protected:
  // Two occasions, the second one selected with its second participant.
  void SetUp() override {
    CEventsPartDlg events;
    auto* christening = new CKVEvent("Taufe");
    christening->SetField(1, "1.5.2026");
    auto* anna = new CParticipant;
    anna->SetField(1, "Anna");
    christening->GetParticipantList()->AddTail(anna);
    auto* wedding = new CKVEvent("Hochzeit");
    wedding->SetField(2, "Jürgen");
    wedding->SetField(6, "80");
    for (const char* name : {"Ben", "Clara"}) {
      auto* participant = new CParticipant;
      participant->SetField(1, name);
      wedding->GetParticipantList()->AddTail(participant);
    }
    events.GetEventList()->AddTail(christening);
    events.GetEventList()->AddTail(wedding);
    ASSERT_TRUE(CArchive::StoreToFile(CEventsPartDlg::EventsFileForWriting(), [&](CArchive& ar) {
      ar << int32_t(1) << int32_t(1);
      events.GetEventList()->Serialize(ar);
    }));
  }
  static CEventsPartDlg* Shown() { return dynamic_cast<CEventsPartDlg*>(CWnd::GetActiveWindow()); }
  static void ClickButton(CEventsPartDlg& dialog, UINT id) { dialog.GetDlgItem(int(id))->SendMessage(BM_CLICK); }
  static void ChooseTab(CEventsPartDlg& dialog, int tab) {
    auto* tabs = static_cast<CTabCtrl*>(dialog.GetDlgItem(IDC_EVENTS_TABS));
    CRect item;
    ASSERT_TRUE(tabs->GetItemRect(tab, &item));
    Click(tabs, item.CenterPoint());
    Pump();
    ASSERT_EQ(tabs->GetCurSel(), tab);
  }
  static void ChooseEvent(CEventsPartDlg& dialog, int index) {
    static_cast<CListBox*>(dialog.GetDlgItem(IDC_EVENTS_LIST))->SetCurSel(index);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EVENTS_LIST, LBN_SELCHANGE), 0);
  }
  static bool Visible(CEventsPartDlg& dialog, UINT id) { return dialog.GetDlgItem(int(id))->IsWindowVisible(); }
  static std::vector<std::string> ListTexts(CEventsPartDlg& dialog) {
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_EVENTS_LIST));
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetText(i));
    return texts;
  }
  static std::pair<int, int> Selection(const CEventsPartDlg& dialog) {
    std::pair<int, int> selection;
    dialog.GetSelection(selection.first, selection.second);
    return selection;
  }

  kv::test::DataFolders folders_;
};

TEST_F(EventsPartDlgTest, PagesShowTheSelectionAndEditsAreSavedAndWrittenOnClosing) {
  bool shown = false;
  WhenModal([&] {
    CEventsPartDlg* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->GetWindowText(), "Anlass - Verwaltung");
    // The occasion page with the saved occasions and the selected one's fields.
    EXPECT_EQ(ListTexts(*dialog), (std::vector<std::string>{"Taufe", "Hochzeit"}));
    EXPECT_EQ(static_cast<CListBox*>(dialog->GetDlgItem(IDC_EVENTS_LIST))->GetCurSel(), 1);
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[0]), "Hochzeit");
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[2]), "Jürgen");
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[6]), "80");
    EXPECT_TRUE(Visible(*dialog, kEventFieldEdits[0]));
    EXPECT_TRUE(Visible(*dialog, IDC_EVENTS_CONTACT_GROUP));
    EXPECT_FALSE(Visible(*dialog, kParticipantFieldEdits[0]));
    EXPECT_FALSE(Visible(*dialog, IDC_EVENTS_NEXT));
    SavePng(Grab(dialog), ArtefactFolder() / "EventsPartDlgOccasion.png");

    // "Speichern" without changes changes nothing.
    ClickButton(*dialog, IDC_EVENTS_SAVE);
    EXPECT_EQ(Selection(*dialog), std::make_pair(1, 1));
    EXPECT_EQ(dialog->GetEventList()->GetCount(), 2);
    EXPECT_EQ(dialog->GetEventList()->GetAt(1)->GetParticipantList()->GetCount(), 2);

    // The participant page: the second participant of two, and the navigation.
    ChooseTab(*dialog, CEventsPartDlg::kTabParticipant);
    EXPECT_FALSE(Visible(*dialog, IDC_EVENTS_LIST));
    EXPECT_TRUE(Visible(*dialog, kParticipantFieldEdits[9]));
    EXPECT_TRUE(Visible(*dialog, IDC_EVENTS_POSITION));
    EXPECT_EQ(dialog->GetDlgItemText(kParticipantFieldEdits[1]), "Clara");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "2 / 2");
    SavePng(Grab(dialog), ArtefactFolder() / "EventsPartDlgParticipant.png");
    ClickButton(*dialog, IDC_EVENTS_NEXT);  // already the last
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "2 / 2");
    ClickButton(*dialog, IDC_EVENTS_FIRST);
    EXPECT_EQ(dialog->GetDlgItemText(kParticipantFieldEdits[1]), "Ben");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "1 / 2");
    ClickButton(*dialog, IDC_EVENTS_PREVIOUS);  // already the first
    EXPECT_EQ(Selection(*dialog), std::make_pair(1, 0));
    ClickButton(*dialog, IDC_EVENTS_LAST);
    EXPECT_EQ(Selection(*dialog), std::make_pair(1, 1));

    // "Neu" on the participant page, typing and "Speichern": appended at the end and selected.
    ClickButton(*dialog, IDC_EVENTS_NEW);
    EXPECT_EQ(dialog->GetDlgItemText(kParticipantFieldEdits[1]), "");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "3 / 3");
    dialog->SetDlgItemText(kParticipantFieldEdits[1], "Dora");
    dialog->SetDlgItemText(kParticipantFieldEdits[5], "Köln");
    ClickButton(*dialog, IDC_EVENTS_SAVE);
    EXPECT_EQ(Selection(*dialog), std::make_pair(1, 2));
    EXPECT_EQ(dialog->GetEventList()->GetAt(1)->GetParticipantList()->GetAt(2)->GetField(5), "Köln");
    ClickButton(*dialog, IDC_EVENTS_PREVIOUS);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "2 / 3");

    // Another occasion chosen without saving: the edits of this one are dropped.
    ChooseTab(*dialog, CEventsPartDlg::kTabEvent);
    dialog->SetDlgItemText(kEventFieldEdits[0], "Polterabend");
    ChooseEvent(*dialog, 0);
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[0]), "Taufe");
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[1]), "1.5.2026");
    EXPECT_EQ(Selection(*dialog), std::make_pair(0, 0));
    ChooseEvent(*dialog, 1);
    EXPECT_EQ(dialog->GetEventList()->GetAt(1)->GetField(0), "Hochzeit");
    // A saved rename replaces the list entry in place.
    dialog->SetDlgItemText(kEventFieldEdits[0], "Silberhochzeit");
    ClickButton(*dialog, IDC_EVENTS_SAVE);
    EXPECT_EQ(ListTexts(*dialog), (std::vector<std::string>{"Taufe", "Silberhochzeit"}));

    // A new occasion, left with its number of persons in letters for closing to save.
    ClickButton(*dialog, IDC_EVENTS_NEW);
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[0]), "");
    EXPECT_EQ(static_cast<CListBox*>(dialog->GetDlgItem(IDC_EVENTS_LIST))->GetCurSel(), -1);
    dialog->SetDlgItemText(kEventFieldEdits[0], "Jubiläum");
    dialog->SetDlgItemText(kEventFieldEdits[6], "zwanzig");
    ClickButton(*dialog, IDOK);
  });
  CEventsPartDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_TRUE(shown);

  CEventsPartDlg again;
  ASSERT_TRUE(again.LoadEvents());
  // The new occasion is selected; it has nobody yet.
  EXPECT_EQ(Selection(again), std::make_pair(2, -1));
  ASSERT_EQ(again.GetEventList()->GetCount(), 3);
  EXPECT_EQ(again.GetEventList()->GetAt(1)->GetField(0), "Silberhochzeit");
  EXPECT_EQ(again.GetEventList()->GetAt(1)->GetParticipantList()->GetAt(2)->GetField(1), "Dora");
  EXPECT_EQ(again.GetEventList()->GetAt(2)->GetField(0), "Jubiläum");
  EXPECT_EQ(again.GetEventList()->GetAt(2)->GetField(6), "0");
}

TEST_F(EventsPartDlgTest, DeletingMovesTheSelectionBackAndAFailedWriteKeepsTheDialogOpen) {
  const std::string before = kv::test::ReadFile(CEventsPartDlg::EventsFileForReading());
  WhenModal([&] {
    CEventsPartDlg* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    // The last participant deleted: the one before is shown.
    ChooseTab(*dialog, CEventsPartDlg::kTabParticipant);
    ClickButton(*dialog, IDC_EVENTS_DELETE);
    EXPECT_EQ(Selection(*dialog), std::make_pair(1, 0));
    EXPECT_EQ(dialog->GetDlgItemText(kParticipantFieldEdits[1]), "Ben");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_EVENTS_POSITION), "1 / 1");
    // The last occasion deleted selects the one before it; the only one leaves none.
    ChooseTab(*dialog, CEventsPartDlg::kTabEvent);
    ClickButton(*dialog, IDC_EVENTS_DELETE);
    EXPECT_EQ(Selection(*dialog).first, 0);
    EXPECT_EQ(ListTexts(*dialog), std::vector<std::string>{"Taufe"});
    EXPECT_EQ(dialog->GetDlgItemText(kEventFieldEdits[0]), "Taufe");
    ClickButton(*dialog, IDC_EVENTS_DELETE);
    EXPECT_EQ(Selection(*dialog).first, -1);
    EXPECT_TRUE(ListTexts(*dialog).empty());
    ClickButton(*dialog, IDC_EVENTS_DELETE);  // nothing left to delete
    EXPECT_TRUE(dialog->GetEventList()->IsEmpty());

    // The file cannot be replaced: closing keeps the dialog open without a message.
    const fs::path file = CEventsPartDlg::EventsFileForWriting();
    fs::rename(file, file.string() + ".weg");
    fs::create_directories(file / "belegt");
    ClickButton(*dialog, IDOK);
    Pump();
    EXPECT_EQ(CWnd::GetActiveWindow(), dialog);
    fs::remove_all(file);
    fs::rename(file.string() + ".weg", file);
    Key(VK_ESCAPE);
  });
  CEventsPartDlg dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Cancelled: nothing written.
  EXPECT_EQ(kv::test::ReadFile(CEventsPartDlg::EventsFileForReading()), before);
}

TEST_F(EventsPartDlgTest, ADamagedFileIsKeptAsBackupBeforeItIsFirstReplaced) {
  std::string damaged = kv::test::ReadFile(CEventsPartDlg::EventsFileForReading());
  damaged.resize(damaged.size() - 3);  // cut inside the last participant
  kv::test::WriteFile(CEventsPartDlg::EventsFileForWriting(), damaged);
  fs::path backup = CEventsPartDlg::EventsFileForWriting();
  backup += ".bak";
  CEventsPartDlg events;
  EXPECT_FALSE(events.LoadEvents());
  ASSERT_TRUE(events.SaveEvents());
  EXPECT_EQ(kv::test::ReadFile(backup), damaged);
  // The next write replaces the file only; a sound file leaves no backup behind.
  fs::remove(backup);
  ASSERT_TRUE(events.SaveEvents());
  EXPECT_FALSE(fs::exists(backup));
  CEventsPartDlg again;
  EXPECT_TRUE(again.LoadEvents());
  ASSERT_TRUE(again.SaveEvents());
  EXPECT_FALSE(fs::exists(backup));
}

}  // namespace
