// The title manager: searching, previewing and removing listed projects in its dialog,
// and the main window opening the chosen project by mode.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjMgr.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/Base64.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/commands/PrjMgrDlg.h"
#include "shell/commands/ProjectManagerCommand.h"
#include "tests/shell/support/MainWndFixture.h"

namespace {
namespace fs = std::filesystem;
namespace ut = kv::uitest;

// Project files are written with the document classes into the fixture's folder and then handled
// through the title manager dialog, as a user would. The dialog is not handed the project list: a
// test builds the CPrjMgr first, and what is added there shows up in the dialog. Showing the
// dialog blocks, so the steps to run inside it are registered with WhenModal beforehand; they find
// the dialog as the active window, work on it and close it with WM_COMMAND. The last test goes
// through the main window's command instead and checks the mode and the current project
// afterwards.
class ProjectManagerTest : public kv::test::MainWndFixture {
 protected:
  // Gives the first category of project type 1, or null when the fixture's objects have no such
  // type. Callers use the result unchecked, so the tests depend on that type being loaded.
  CKVCategory* Cards() const {
    CPrjType* type = objects_->FindPrjType(1);
    return type ? type->GetCategories(true).GetAt(0) : nullptr;
  }
  // A greeting card whose front shows `text`, saved under the name.
  fs::path SaveCard(const std::string& name, const std::string& text) {
    // The project lives just until this method returns. What remains is the file, so a list or
    // window that gets the path has to load a project of its own.
    std::unique_ptr<CXmlProject> project = Cards()->CreateProject();
    // The text goes in as Base64, announced by the encoding attribute, so umlauts and characters
    // special to XML need no escaping in this hand-built string.
    const std::string side = "<page><background color=\"16777215\"/><objects><object type=\"text\"><position "
                             "left=\"10\" top=\"10\" right=\"900\" bottom=\"200\"/><properties encoding=\"base64\" "
                             "text=\"" + EncodeBase64Text(text) + "\"/></object></objects></page>";
    const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(side);
    XmlDocument doc = LoadXmlDocumentFromMemory(block, block.Size());
    project->GetPage(0)->GetSheet(0)->ReadXml(GetRootElement(doc));
    const fs::path path = dir_ / name;
    // An ASSERT cannot stand here because it returns without a value, and this method returns a
    // path. A failed save is recorded and the test runs on.
    EXPECT_TRUE(project->SaveAs(path.string(), false, false));
    return path;
  }
  // The condition stores the cast result on each try, so the wait ends as soon as the active
  // window is a title manager. Another active window casts to null and the waiting goes on. After
  // a time-out the failure is recorded and null returned, which callers must check before using
  // the dialog.
  static CPrjMgrDlg* ShownDialog() {
    CPrjMgrDlg* dialog = nullptr;
    ut::WaitFor([&] { return (dialog = dynamic_cast<CPrjMgrDlg*>(CWnd::GetActiveWindow())) != nullptr; });
    if (!dialog) ADD_FAILURE() << "the title manager is not shown";
    return dialog;
  }
  static CListCtrl* List(CPrjMgrDlg* dialog) {
    return dynamic_cast<CListCtrl*>(dialog->GetDlgItem(CPrjMgrDlg::IDC_PROJECT_LIST));
  }
  static bool Enabled(CPrjMgrDlg* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowEnabled(); }
  static bool Visible(CPrjMgrDlg* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowVisible(); }
  // Command 790 with the dialog answered: every listed project shown and the first one
  // taken with "Bearbeiten".
  void EditFirstListedProject() {
    // This must be registered before the command is sent, since the command does not return until
    // the dialog has been answered.
    ut::WhenModal([] {
      if (CPrjMgrDlg* dialog = ShownDialog()) {
        dialog->OnShowAll();
        // Without a shown project "Bearbeiten" does nothing: the test cancels then.
        EXPECT_NE(dialog->GetSelectedProject(), nullptr);
        dialog->SendMessage(WM_COMMAND, dialog->GetSelectedProject() ? IDOK : IDCANCEL, 0);
      }
    });
    Command(kv::shell::kCmdProjectManager);
  }
};

TEST(ProjectManagerWords, BlanksAndCommasSeparateTrimmedWords) {
  using Words = std::vector<std::string>;
  // Separators alone give no words at all, not a list of empty ones. Likewise the comma and blank
  // in "Herz, Baum" count as one gap, and a comma at the end adds nothing.
  EXPECT_EQ(CPrjMgrDlg::SplitSearchWords(" , ,,  "), Words{});
  EXPECT_EQ(CPrjMgrDlg::SplitSearchWords("Herz, Baum"), (Words{"Herz", "Baum"}));
  EXPECT_EQ(CPrjMgrDlg::SplitSearchWords("\tRose\t,Tulpe"), (Words{"Rose", "Tulpe"}));
  EXPECT_EQ(CPrjMgrDlg::SplitSearchWords("Ende,"), Words{"Ende"});
}

TEST_F(ProjectManagerTest, SearchesPreviewsAndRemovesWithoutTouchingFilesOrTheStoredHistory) {
  kv::MessageRecorder messages;
  CPrjMgr list((dir_ / "prjmgr.dat").string());
  const fs::path apples = SaveCard("aepfel.kdp", "Bratäpfel zum Fest");
  const fs::path tree = SaveCard("baum.kdp", "Ein Baum");
  ASSERT_TRUE(list.AddProject(apples.string(), true));
  ASSERT_TRUE(list.AddProject(tree.string(), true));
  // A history entry planted to be found unchanged at the end: the searches below must not replace
  // "Stern" with their own words.
  kv::SettingsStore::Instance().WriteProfileString("SearchHistory", "Item0", "Stern");

  CPrjMgrDlg dialog("", "", main_);
  // The checks sit in a lambda of their own because a failed ASSERT returns from the function it
  // stands in. Here it leaves just this lambda, and the caller still sends the cancel without
  // which DoModal would not return.
  const auto check = [&](CPrjMgrDlg* shown) {
    // The stored projects show at once, the first one previewed.
    EXPECT_EQ(shown->GetCheckedRadioButton(CPrjMgrDlg::IDC_SHOW_ALL, CPrjMgrDlg::IDC_FILTER),
              CPrjMgrDlg::IDC_SHOW_ALL);
    ASSERT_EQ(List(shown)->GetItemCount(), 2);
    EXPECT_EQ(List(shown)->GetItemText(0, 0), apples.filename().string());
    ASSERT_NE(shown->GetSelectedProject(), nullptr);
    EXPECT_EQ(shown->GetSelectedProject()->GetPathName(), apples.string());
    EXPECT_TRUE(Enabled(shown, IDOK));
    shown->GetDlgItem(CPrjMgrDlg::IDC_SEARCH_TEXT)->SetWindowText(" , ,");
    shown->OnSearch();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Sie haben keine Suchwörter angegeben!"});

    // The file is called "aepfel.kdp", so the hit comes from the card's text "Bratäpfel zum Fest".
    // It shows that the search reads the decoded text, finds parts of words and ignores case for
    // umlauts too.
    shown->GetDlgItem(CPrjMgrDlg::IDC_SEARCH_TEXT)->SetWindowText("ÄPFEL");
    shown->OnSearch();
    ASSERT_EQ(List(shown)->GetItemCount(), 1);
    EXPECT_EQ(List(shown)->GetItemText(0, 0), apples.filename().string());
    EXPECT_EQ(List(shown)->GetItemText(0, 1), Cards()->GetPrjType()->GetName());
    EXPECT_EQ(List(shown)->GetItemText(0, 2), Cards()->GetName());
    ASSERT_NE(shown->GetSelectedProject(), nullptr);
    EXPECT_EQ(shown->GetSelectedProject()->GetPathName(), apples.string());
    EXPECT_TRUE(Enabled(shown, IDOK));
    const bool twoSided = Cards()->IsVerso();
    EXPECT_EQ(Visible(shown, CPrjMgrDlg::IDC_FIRST_PAGE), twoSided);
    EXPECT_EQ(Visible(shown, CPrjMgrDlg::IDC_SECOND_PAGE), twoSided);

    // The frame around the preview area, its grey and the white page in its middle.
    ut::Pump();
    kv::ui::WindowCore* core = kv::ui::WindowCore::FromHandle(shown->GetSafeHwnd());
    ASSERT_TRUE(core && core->widget);
    // Grabbing just the client area makes the picture's origin the client origin, so the
    // coordinates of GetPreviewRect can be used as pixel positions unchanged.
    const QImage image = core->widget->grab(core->ClientRectInWidget()).toImage();
    const CRect area = shown->GetPreviewRect();
    // QImage delivers alpha in the top byte; the mask drops it and leaves red, green and blue to
    // compare.
    const auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(area.left - 2, area.top - 2), 0xEEEEEEu);
    // The right and bottom of a CRect lie just outside it, so this pixel is in the first row below
    // the area. The light left edge reaches down that far, while the right and bottom edges are
    // dark.
    EXPECT_EQ(at(area.left - 2, area.bottom), 0xEEEEEEu);
    EXPECT_EQ(at(area.right + 1, area.top), 0x444444u);
    EXPECT_EQ(at(area.left, area.bottom + 1), 0x444444u);
    EXPECT_EQ(at(area.left + 1, area.top + 1), 0xDDDDDDu);
    EXPECT_EQ(at(area.CenterPoint().x, area.CenterPoint().y), 0xFFFFFFu);

    // One matching word is enough: "Herz" occurs in neither card, "Baum" in the second.
    shown->GetDlgItem(CPrjMgrDlg::IDC_SEARCH_TEXT)->SetWindowText("Herz, Baum");
    shown->OnSearch();
    EXPECT_EQ(List(shown)->GetItemCount(), 1);
    EXPECT_EQ(List(shown)->GetItemText(0, 0), tree.filename().string());

    // Removing the shown project clears the preview; the file stays.
    messages.QueueAnswer(IDYES);
    shown->OnDelete();
    // The list still shows the search result, whose single row is now gone. The other project
    // remains stored, as the entry count after the dialog shows.
    EXPECT_EQ(List(shown)->GetItemCount(), 0);
    EXPECT_EQ(shown->GetSelectedProject(), nullptr);
    EXPECT_FALSE(Enabled(shown, IDOK));
  };
  ut::WhenModal([&] {
    if (CPrjMgrDlg* shown = ShownDialog()) {
      check(shown);
      shown->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(fs::exists(tree));
  // The removal took effect at once; ending the dialog with Cancel does not bring the entry back.
  ASSERT_EQ(list.GetEntries().size(), 1u);
  EXPECT_EQ(list.GetEntries()[0].path, apples.string());
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("SearchHistory", "Item0"), "Stern");
}

// The list names a project by the title it was given, else by its file's name without the
// folders; a name wider than its column shows its start and its end with dots between.
TEST_F(ProjectManagerTest, TheListNamesProjectsByTheirTitlesAndShowsTheEndOfALongOne) {
  CPrjMgr list((dir_ / "prjmgr.dat").string());
  const fs::path folder = dir_ / "Eigene Dateien" / "Karten und Briefe aus dem Jahr 2026";
  fs::create_directories(folder);
  // Wide letters at both ends, blanks between: the column's right edge shows ink only when
  // the dots stand in the middle.
  const std::string longTitle = "WWWWWWWWWWWW" + std::string(120, ' ') + "MMMMMMMMMMMM";
  const fs::path titled = folder / "karte1.kdp", untitled = folder / "Geburtstagskarte ohne Titel.kdp";
  for (const auto& [file, title] : {std::pair{titled, longTitle}, std::pair{untitled, std::string()}}) {
    std::unique_ptr<CXmlProject> project = Cards()->CreateProject();
    ASSERT_NE(project, nullptr);
    project->SetTitle(title);
    ASSERT_TRUE(project->SaveAs(file.string(), false, false));
    ASSERT_TRUE(list.AddProject(file.string(), true));
  }
  CPrjMgrDlg dialog("", "", main_);
  ut::WhenModal([&] {
    CPrjMgrDlg* shown = ShownDialog();
    if (!shown) return;
    CListCtrl* names = List(shown);
    // Inside this callback the checks are EXPECTs: an ASSERT would leave it before the cancel at
    // its end, and the dialog would stay open.
    EXPECT_EQ(names->GetItemCount(), 2);
    int titledRow = -1;
    // The row is looked up by its text, so the test does not depend on the order in which the list
    // shows the two projects.
    for (int row = 0; row < names->GetItemCount(); ++row) {
      const std::string text = names->GetItemText(row, 0);
      EXPECT_EQ(text.find(folder.string()), std::string::npos) << text;
      if (text == longTitle) titledRow = row;
    }
    EXPECT_NE(titledRow, -1) << "the title names the project";
    EXPECT_EQ(names->GetItemText(titledRow == 0 ? 1 : 0, 0), untitled.filename().string());
    if (titledRow >= 0) {
      // Not selected, so the text lies on the list's own background.
      names->SetItemState(titledRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
      names->SetItemState(titledRow == 0 ? 1 : 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ut::Pump();
      CRect row;
      names->GetItemRect(titledRow, &row, LVIR_BOUNDS);
      const ut::Picture picture = ut::Grab(names);
      ut::SavePng(picture, ut::ArtefactFolder() / "title_manager_long_title.png");
      const int left = row.left, right = row.left + names->GetColumnWidth(0);
      // The background colour is taken from a pixel at the row's left rim, before the text begins;
      // whatever differs from it counts as ink.
      const COLORREF ground = picture.At(left + 1, (row.top + row.bottom) / 2);
      const auto ink = [&](int from, int to) {
        int count = 0;
        for (int y = row.top + 1; y < row.bottom - 1; ++y)
          for (int x = from; x < to; ++x) count += picture.At(x, y) != ground;
        return count;
      };
      const int atStart = ink(left, left + 40), atEnd = ink(right - 40, right);
      EXPECT_GT(atStart, 0);
      // Whole-number form of "more than 60 percent": with 200 ink pixels at the start, the end
      // needs at least 121, as 1210 exceeds 1200. A name cut off at its end would show mostly
      // blanks there.
      EXPECT_GT(atEnd * 10, atStart * 6) << "the wide letters of the end show at the column's right edge";
    }
    shown->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// With no project kept, the dialog opens filtering an empty list; a project added through
// "Hinzufügen..." is listed and chosen at once, and so is one added beside a search result.
TEST_F(ProjectManagerTest, AnAddedProjectIsListedAndChosenAtOnce) {
  CPrjMgr list((dir_ / "prjmgr.dat").string());
  const fs::path first = SaveCard("sommer.kdp", "Sommerfest");
  const fs::path second = SaveCard("winter.kdp", "Winterwald");
  CPrjMgrDlg dialog("", "kdp", main_);
  const auto check = [&](CPrjMgrDlg* shown) {
    EXPECT_EQ(shown->GetCheckedRadioButton(CPrjMgrDlg::IDC_SHOW_ALL, CPrjMgrDlg::IDC_FILTER), CPrjMgrDlg::IDC_FILTER);
    EXPECT_EQ(List(shown)->GetItemCount(), 0);
    for (const fs::path& file : {first, second}) {
      SCOPED_TRACE(file.string());
      if (file == second) {
        // A search that finds only the first project is shown.
        shown->GetDlgItem(CPrjMgrDlg::IDC_SEARCH_TEXT)->SetWindowText("sommer");
        shown->OnSearch();
        ASSERT_EQ(List(shown)->GetItemCount(), 1);
      }
      // A second modal step nested in the first: OnAdd opens the file dialog and waits, so its
      // answer has to be registered before the call.
      ut::WhenModal([&] { ut::AnswerFileDialog(true, file.string()); });
      shown->OnAdd();
      CListCtrl* names = List(shown);
      // Searching from -1 starts at the first row; the result is -1 when no row is selected.
      const int chosen = names->GetNextItem(-1, LVNI_SELECTED);
      ASSERT_GE(chosen, 0) << "nothing chosen after the project was added";
      EXPECT_EQ(names->GetItemText(chosen, 0), file.filename().string());
      ASSERT_NE(shown->GetSelectedProject(), nullptr);
      EXPECT_EQ(shown->GetSelectedProject()->GetPathName(), file.string());
      EXPECT_TRUE(Enabled(shown, IDOK));
    }
    // "winter.kdp" does not match the search for "sommer" yet stands beside its result, so adding
    // does not run the search again over the new project.
    EXPECT_EQ(List(shown)->GetItemCount(), 2);
  };
  ut::WhenModal([&] {
    if (CPrjMgrDlg* shown = ShownDialog()) {
      check(shown);
      shown->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(ProjectManagerTest, EditingOpensTheChosenFileByModeAndAsksForAModifiedProject) {
  kv::MessageRecorder messages;
  CPrjMgr list((dir_ / "prjmgr.dat").string());
  const fs::path card = SaveCard("karte.kdp", "Hallo");
  ASSERT_TRUE(list.AddProject(card.string(), true));
  main_->SetCurrentPrjType(Cards()->GetPrjType());

  // The main screen and picture editing change nothing.
  Enter(APPMODE_SELECT_TYPE);
  EditFirstListedProject();
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  EXPECT_EQ(Current(), nullptr);

  Enter(APPMODE_SELECT_TEMPLATE);
  EditFirstListedProject();
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetPathName(), card.string());
  // Both objects come from the same path but are distinct, so changes made while editing do not
  // reach the project held by the list.
  EXPECT_NE(Current(), list.GetEntries()[0].project.get()) << "the list keeps its own copy";

  // In project editing a modified project is asked for first; cancelling keeps it.
  CXmlProject* edited = Current();
  // The new title is what makes the project modified, and so brings up the question.
  edited->SetTitle("geändert");
  messages.QueueAnswer(IDCANCEL);
  EditFirstListedProject();
  EXPECT_EQ(Current(), edited);
  EXPECT_EQ(messages.Texts().size(), 1u);
  messages.QueueAnswer(IDNO);
  EditFirstListedProject();
  // Answering No drops the new title and loads the file afresh. The old pointer serves just for
  // comparing addresses from here on, as its project has been replaced.
  EXPECT_NE(Current(), edited);
  EXPECT_EQ(Current()->GetPathName(), card.string());
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);

  // A file gone since the list was loaded is reported and changes nothing.
  messages.Clear();
  CXmlProject* before = Current();
  // The list still holds the project it loaded earlier, so the dialog can select it and accept OK;
  // opening fails afterwards, when the main window needs the file. The current project is
  // unmodified, so no question joins the one message expected.
  fs::remove(card);
  EditFirstListedProject();
  EXPECT_EQ(Current(), before);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("kann nicht als Projekt geöffnet werden"), std::string::npos);
}

}  // namespace
