// The windows users open while editing, as they run: the main window's skinned bars in
// every mode, the month sheet and the day-type sheet with their colour boxes, the spelling
// dialog and message boxes with long titles. In each, every text shows whole (a skinned
// line shortened in the middle counts as whole) and no button lies over another one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlTextRoom.h"
#include "platform/ui/Edit.h"
#include "platform/ui/QtMessagePresenter.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/sheets/HolidayTypesPropertySheet.h"
#include "shell/spelling/SpellCheckDlg.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/support/ShownTextFaults.h"
#include "ui/XMLStatic.h"

namespace shown_window_texts_test {

// Fixture that gathers findings instead of stopping at the first one: Look adds to the faults, the
// number of looks and the count of own-drawn controls, and the test judges all three after the
// last window has closed.
class ShownWindowTextsTest : public kv::test::MainWndFixture {
 protected:
  // Cut texts and buttons over buttons below root, each as one line naming the window.
  void Look(const std::string& window, CWnd* root) {
    // On a null root this leaves only Look itself; the look is then not counted, and the caller
    // goes on.
    ASSERT_NE(root, nullptr) << window;
    ++looked_;
    kv::test::WalkShownControls(root, [&](CWnd* control) {
      // The key is the window name up to its first comma, so "Hauptfenster, Modus 1" counts under
      // "Hauptfenster". A name without a comma is used whole, because substr accepts npos as its
      // length.
      if (dynamic_cast<kv::ui::OwnTextRoom*>(control)) ++ownDrawn_[window.substr(0, window.find(','))];
    });
    kv::test::FindShownTextFaults(window, root, faults_);
  }
  // Null while no editing pane is current, so callers check the result before using it.
  CTemplatesView* EditingView() const {
    return CEditTplProjGroupWnd::GetCurrent() ? CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView() : nullptr;
  }

  std::vector<std::string> faults_;
  int looked_ = 0;
  // Controls that draw their own texts (colour boxes, skinned labels and buttons), by window.
  std::map<std::string, int> ownDrawn_;
};

TEST_F(ShownWindowTextsTest, EveryWindowShowsItsTextsWholeAndNoButtonOverAnother) {
  CHolidayManager holidays;
  holidays.SetCurrentCountry(1, false);
  holidays.SetCurrentYear(2025, false);
  holidays.CreateDefaultTypes();
  // The open functions capture the test's locals by reference and run in table order on one main
  // window, so an entry that needs a card makes its own with EditCard.
  struct Window {
    const char* name;
    std::function<void()> open;
  };
  const std::vector<Window> windows = {
      {"Hauptfenster",
       [&] {
         for (app_mode mode : {APPMODE_SELECT_TYPE, APPMODE_SELECT_TEMPLATE, APPMODE_SELECT_FAMILY, APPMODE_WIZARD}) {
           Enter(mode);
           Look("Hauptfenster, Modus " + std::to_string(int(mode)), main_);
         }
         CXmlProject* project = EditCard();
         ASSERT_NE(project, nullptr);
         // The long path with umlauts is a demanding text to fit. Refresh and the pumped events
         // come before the look, so that it is not taken on the state from before the new name.
         project->SetPathName((dir_ / "Geburtstagskarte für die ganze Familie Müller-Lüdenscheid.kdp").string());
         ASSERT_NE(CEditTplProjGroupWnd::GetCurrent(), nullptr);
         CEditTplProjGroupWnd::GetCurrent()->Refresh();
         kv::PumpUiEvents();
         Look("Hauptfenster, Projekt bearbeiten", main_);
       }},
      {"Monatsblatt",
       [&] {
         ASSERT_NE(EditCard(), nullptr);
         CTemplatesView* view = EditingView();
         ASSERT_NE(view, nullptr);
         auto object = std::make_unique<CDrawMonth>(CRect(100, 100, 500, 400), 1, 1);
         // The plain pointer is taken before the move, because object is empty once the sheet has
         // taken ownership.
         CDrawMonth* month = object.get();
         CTemplatesView::GetCurrentSheet()->AddObject(std::move(object), true);
         month->PrepareContent();
         // The property sheet gets both the clone and the original. The clone is owned here and
         // declared before the sheet, so it is destroyed after it.
         std::unique_ptr<CDrawObj> clone = month->Clone();
         CDrawMonthPropertySheet sheet(static_cast<CDrawMonth*>(clone.get()), month, view, IDS_MONTH_PROPERTIES);
         // Queued ahead of DoModal, which blocks until the sheet closes. The action looks at one
         // page after another and then presses Cancel, which ends DoModal with IDCANCEL.
         kv::uitest::WhenModal([&] {
           for (int index = 0; index < sheet.GetPageCount(); ++index) {
             ASSERT_TRUE(sheet.SetActivePage(index));
             Look("Monatsblatt, Seite " + std::to_string(index), &sheet);
           }
           sheet.PressButton(PSBTN_CANCEL);
         });
         EXPECT_EQ(sheet.DoModal(), IDCANCEL);
       }},
      {"Sondertage",
       [&] {
         CHolidayTypesPropertySheet sheet(598, main_);
         kv::uitest::WhenModal([&] {
           for (int index = 0; index < sheet.GetPageCount(); ++index) {
             ASSERT_TRUE(sheet.SetActivePage(index));
             Look("Sondertage, Seite " + std::to_string(index), &sheet);
           }
           sheet.PressButton(PSBTN_CANCEL);
         });
         sheet.DoModal();
       }},
      {"Rechtschreibprüfung",
       [&] {
         CSpellCheckerMgr manager;
         ASSERT_TRUE(manager.OpenSession());
         CEdit edit;
         ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 60), main_, 77));
         // "Hauss" is misspelled on purpose: FindNext must have found a word before the dialog is
         // opened and looked at.
         edit.SetWindowText("Das Hauss ist groß.");
         CSpellCheckDlg dialog(&manager, &edit, main_);
         ASSERT_TRUE(dialog.FindNext());
         kv::uitest::WhenModal([&] {
           Look("Rechtschreibprüfung", &dialog);
           dialog.EndDialog(IDCANCEL);
         });
         dialog.DoModal();
         edit.DestroyWindow();
       }},
      {"Meldungen",
       [&] {
         // The timer below looks for a QMessageBox, so the Qt presenter has to be in place for
         // these messages. The previous one is kept and put back at the end.
         kv::MessagePresenter* before = kv::SetMessagePresenter(nullptr);
         kv::InstallQtMessagePresenter();
         // The first pair has a short text under a long title, the second a long text under a
         // short title, so each part in turn is the one that needs the room.
         for (const auto& message : std::vector<std::pair<std::string, std::string>>{
                  {"Wollen sie speichern!", "Kolvane Kartenstudio – Geburtstagskarte für die ganze Familie Müller"},
                  {"Die Datei \"/home/anna/Dokumente/Karten/Geburtstagskarte für die ganze Familie "
                   "Müller-Lüdenscheid.kdp\" wurde verändert. Sollen die Änderungen gespeichert werden?",
                   "Kolvane"}}) {
           const std::string& title = message.second;
           bool seen = false;
           // The timer fires once the box runs its event loop, since ShowMessage blocks until
           // reject closes it. Without a message box seen stays false, and the check after the
           // call reports it.
           QTimer::singleShot(0, [&] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             if (!box) return;
             seen = true;
             // Counted by hand, because the box is a Qt widget and Look takes a CWnd.
             ++looked_;
             if (const int overflow = kv::ui::WindowTextOverflowPx(*box); overflow > 0)
               faults_.push_back("Meldung \"" + title + "\" cut by " + std::to_string(overflow) + " px");
             box->reject();
           });
           kv::ShowMessage(message.first, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION, title);
           EXPECT_TRUE(seen) << title;
         }
         kv::SetMessagePresenter(before);
       }},
  };
  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    window.open();
  }
  // Eight looks are fixed: five at the main window, one at the spelling dialog and two at
  // messages. The pages of the two sheets must supply at least two more.
  EXPECT_GE(looked_, 10);
  // The walk reaches the texts that only their own controls can measure.
  EXPECT_GE(ownDrawn_["Hauptfenster"], 20);
  // The keys must match the names passed to Look. A window never counted reads as 0 through
  // operator[] and so fails its minimum.
  EXPECT_GE(ownDrawn_["Monatsblatt"], 3);
  EXPECT_GE(ownDrawn_["Sondertage"], 2);
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:\n" << kv::test::FaultReport(faults_);
}

}  // namespace shown_window_texts_test
