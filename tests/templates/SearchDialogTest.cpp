// The template search: phrases, case, categories, the first hit, stopping, and project
// folders with a link back up the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CatalogueTestSupport.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "templates/selection/SearchDialog.h"

namespace {

// Drives the real dialog through its controls and messages. The two templates share a subject and
// differ in the word order of their titles, so a phrase can fit one of them while a single word
// fits both.
class SearchDialogTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    MakeType("<album name=\"Grüße\"/>");
    MakeTemplate("\\k\\a", "Gruß", "Frohe Weihnachten");
    MakeTemplate("\\k\\b", "Gruß", "Weihnachten frohe");
    ASSERT_NE(Album()->AddFamily("\\k\\a", true), nullptr);
    ASSERT_NE(Album()->AddFamily("\\k\\b", true), nullptr);
  }
  // Runs the dialog; `inside` drives it, then it is closed.
  void Run(CSearchDialog& dialog, const std::function<void(CSearchDialog&)>& inside) {
    // DoModal blocks until the dialog closes, so the callback has to be registered first. It ends
    // with an OK click, and an ASSERT failing inside `inside` leaves just that function, so the
    // dialog still closes. The flag catches a callback that was never called.
    bool ran = false;
    kv::uitest::WhenModal([&] {
      ran = true;
      inside(dialog);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    dialog.DoModal();
    EXPECT_TRUE(ran);
  }
  // SetCheck changes the box without sending a click, so no handler of the dialog runs. The id
  // must belong to a CButton, because the cast is used at once.
  static void Check(CSearchDialog& dialog, UINT id, bool on) {
    dynamic_cast<CButton*>(dialog.GetDlgItem(int(id)))->SetCheck(on ? 1 : 0);
  }
  // Starts a search for `text` and answers the rows found.
  static std::vector<std::string> Search(CSearchDialog& dialog, const std::string& text) {
    dialog.SetDlgItemText(CSearchDialog::IDC_SEARCH_TEXT, text.c_str());
    // SendMessage returns after the handler has finished, so the search is over, completed or
    // stopped, when the rows are read.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_START, BN_CLICKED), 0);
    return Rows(dialog);
  }
  // Reduces each row to its file name, since the folders in front of it depend on where the
  // fixture was set up.
  static std::vector<std::string> Rows(CSearchDialog& dialog) {
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(CSearchDialog::IDC_RESULTS));
    std::vector<std::string> rows;
    for (int i = 0; i < list->GetItemCount(); ++i)
      rows.push_back(std::filesystem::path(list->GetItemText(i, 0)).filename().string());
    return rows;
  }
};

TEST_F(SearchDialogTest, PhraseAndCaseDecideTheMatches) {
  CSearchDialog dialog(type_);
  Run(dialog, [&](CSearchDialog& d) {
    Check(d, CSearchDialog::IDC_MATCH_TITLE, true);
    // The rows are in the order found. "Frohe Weihnachten" must occur as a connected phrase, so
    // b.kdt with "Weihnachten frohe" fits only the single word; lower case finds nothing once case
    // counts.
    struct Case {
      const char* text;
      bool caseSensitive;
      std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"Frohe Weihnachten", false, {"a.kdt"}},
        {"frohe weihnachten", false, {"a.kdt"}},
        {"frohe weihnachten", true, {}},
        {"Weihnachten", true, {"a.kdt", "b.kdt"}},
        {"Ostern", false, {}},
    };
    // One dialog runs all the cases, so each search must also clear the rows and counters of the
    // one before. The checked count stays 2 even without a hit, as both templates are read each
    // time.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (c.caseSensitive ? " (case)" : ""));
      Check(d, CSearchDialog::IDC_CASE_SENSITIVE, c.caseSensitive);
      EXPECT_EQ(Search(d, c.text), c.rows);
      EXPECT_EQ(d.GetCheckedCount(), 2);
      EXPECT_EQ(d.GetFoundCount(), int(c.rows.size()));
      // The first hit is selected, which enables "Bearbeiten" and "Eigenschaften".
      EXPECT_EQ(d.GetDlgItem(CSearchDialog::IDC_EDIT_RESULT)->IsWindowEnabled(), !c.rows.empty());
      EXPECT_EQ(d.GetDlgItem(CSearchDialog::IDC_RESULT_PROPERTIES)->IsWindowEnabled(), !c.rows.empty());
      // The button both starts and stops a search; its caption has to be back at the start text
      // once the search is done.
      EXPECT_EQ(d.GetDlgItemText(CSearchDialog::IDC_START), "Suche starten");
      EXPECT_FALSE(CSearchDialog::IsSearchRunning());
    }
  });
}

// The one column of results spans the list, measured once the dialog has its size.
TEST_F(SearchDialogTest, TheResultColumnIsAsWideAsTheList) {
  CSearchDialog dialog(type_);
  Run(dialog, [&](CSearchDialog& d) {
    auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(CSearchDialog::IDC_RESULTS));
    ASSERT_NE(list, nullptr);
    CRect client;
    list->GetClientRect(&client);
    // Guards the next check, which would say little if the list had not yet received its real
    // width.
    EXPECT_GT(client.Width(), 300);
    EXPECT_EQ(list->GetColumnWidth(0), client.Width() - 5);
  });
}

TEST_F(SearchDialogTest, CategoryListAndItsSeparator) {
  CSearchDialog dialog(type_);
  Run(dialog, [&](CSearchDialog& d) {
    auto* list = dynamic_cast<CComboBox*>(d.GetDlgItem(CSearchDialog::IDC_CATEGORIES));
    // The three entries are the category, a separator and "Alle" at index 2.
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetCurSel(), 2);  // "Alle"
    // Setting the selection from code sends no notification, so the message a user's choice would
    // cause is sent by hand. The separator can't stay selected, and the handler moves on to entry
    // 0.
    list->SetCurSel(1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_CATEGORIES, CBN_SELENDOK), LPARAM(list->GetSafeHwnd()));
    EXPECT_EQ(list->GetCurSel(), 0);
    // The single category searches its templates only.
    Check(d, CSearchDialog::IDC_MATCH_TITLE, true);
    EXPECT_EQ(Search(d, "Weihnachten").size(), 2u);
  });
}

TEST_F(SearchDialogTest, StoppingBetweenFilesKeepsTheRows) {
  CSearchDialog dialog(type_);
  Run(dialog, [&](CSearchDialog& d) {
    Check(d, CSearchDialog::IDC_MATCH_TITLE, true);
    // The second press arrives while the first file's events are handled.
    d.PostMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_START, BN_CLICKED), 0);
    // The posted press waits in the queue while Search sends the first one directly. The dialog
    // handles it after the first file, so a.kdt is found and kept, b.kdt is never opened, and the
    // checked count ends at 1.
    EXPECT_EQ(Search(d, "Weihnachten"), std::vector<std::string>{"a.kdt"});
    EXPECT_EQ(d.GetCheckedCount(), 1);
    EXPECT_EQ(d.GetDlgItemText(CSearchDialog::IDC_START), "Suche starten");
  });
}

TEST_F(SearchDialogTest, ProjectFoldersAreSearchedOnceThroughLinks) {
  const fs::path folder = settingsDir_ / "projekte";
  fs::create_directories(folder / "unten");
  // The project is saved one level below the searched folder, so it can be reached only by going
  // into subfolders.
  std::unique_ptr<CXmlProject> project = category_->CreateProject();
  project->SetTitle("Weihnachtsfeier");
  ASSERT_TRUE(project->SaveAs((folder / "unten" / "feier.kdp").string(), false, false));
  // A link back to the top makes a loop.
  fs::create_directory_symlink(folder, folder / "unten" / "zurueck");
  CSearchDialog dialog(type_);
  dialog.SetFolder(folder.string());
  Run(dialog, [&](CSearchDialog& d) {
    Check(d, CSearchDialog::IDC_MATCH_TITLE, true);
    Check(d, CSearchDialog::IDC_SEARCH_PROJECTS, true);
    // Templates are switched off so that the counter covers project files alone.
    Check(d, CSearchDialog::IDC_SEARCH_TEMPLATES, false);
    Check(d, CSearchDialog::IDC_SUBFOLDERS, true);
    EXPECT_EQ(Search(d, "weihnachtsfeier"), std::vector<std::string>{"feier.kdp"});
    // The link makes the same file reachable again as unten/zurueck/unten/feier.kdp and so on
    // without end. A count of 1 shows that a folder already visited is not entered a second time.
    EXPECT_EQ(d.GetCheckedCount(), 1);
    // Without subfolders the project below is not reached.
    Check(d, CSearchDialog::IDC_SUBFOLDERS, false);
    EXPECT_TRUE(Search(d, "weihnachtsfeier").empty());
  });
}

}  // namespace
