// The sheet "Ordner-Liste": its folder page scans a folder into the working copy and
// shows it fully open, its format page sets the look; what was applied is one undo step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QWidget>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TreeCtrl.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawFolderListPropertySheet.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderScan.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/ColorPopup.h"

namespace folder_list_sheet_test {

namespace fs = std::filesystem;
using namespace kv::uitest;

// The message is sent, not posted, so the page's handler has finished when this returns. It
// carries the click alone and changes no tick: a test that picks a radio button or check box sets
// the state first and then calls this. The id must belong to a control on the page, because the
// control's window handle goes into the message.
void Press(CDialog& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// Tells whether the user could press or change the control now. The tests use it to follow when
// the page allows another scan.
bool Enabled(CDialog& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled(); }

// The tree control's items depth first, "name(child,child)".
std::string Items(CTreeCtrl& tree, HTREEITEM item) {
  // The loop walks one row of siblings and calls itself for the children, so brackets show depth
  // and commas show order. An item without children gets no brackets. With no item at all the
  // result is empty, which is how a tree that was never filled reads.
  std::string text;
  for (; item; item = tree.GetNextSiblingItem(item)) {
    if (!text.empty()) text += ",";
    text += tree.GetItemText(item);
    if (HTREEITEM child = tree.GetChildItem(item)) text += "(" + Items(tree, child) + ")";
  }
  return text;
}

// Each test starts with a small folder on disk and an empty folder list on the side. A test clones
// the list, gives clone and original to the property sheet, and drives the pages from a function
// registered with WhenModal before DoModal blocks. Results from the pages are copied into locals
// while the sheet is open; the list itself is checked afterwards.
class FolderListSheetTest : public kv::test::EditingViewFixture {
 protected:
  // Builds "Sicherung" with the folder "Urlaub" and "Rechnung.txt" on its first level, "Strand"
  // and "Sonne.jpg" on the second and "Muschel.jpg" on the third. The level a test sets therefore
  // decides which of these names can turn up.
  void SetUp() override {
    EditingViewFixture::SetUp();
    root_ = dir_.Path() / "Sicherung";
    fs::create_directories(root_ / "Urlaub" / "Strand");
    kv::test::WriteFile(root_ / "Urlaub" / "Strand" / "Muschel.jpg", "x");
    kv::test::WriteFile(root_ / "Urlaub" / "Sonne.jpg", "x");
    kv::test::WriteFile(root_ / "Rechnung.txt", "x");
    auto object = std::make_unique<CDrawFolderList>(CRect(100, 100, 700, 500), 1, 1);
    // A fatal failure in SetUp keeps the test body from running, so no test meets a null list_.
    ASSERT_TRUE(object->PrepareContent());
    // The raw pointer is taken before the move, after which `object` is empty.
    list_ = object.get();
    Sheet()->AddObject(std::move(object), true);
  }
  kv::test::TempDir dir_;
  fs::path root_;
  // Does not own the list: the side took it over in SetUp. The tests read through the same pointer
  // after undo and redo, so those must restore the object in place.
  CDrawFolderList* list_ = nullptr;
};

// Goes through both pages in one opening of the sheet: level, kind of entry and scan on the first,
// size and connecting lines on the second. After OK the original list must hold the changes from
// both, one undo must take them all back and one redo must bring them again.
TEST_F(FolderListSheetTest, AScanAndTheLookAreAppliedAsOneUndoStep) {
  // Declared before the sheet and so destroyed after it, since the sheet works on this copy while
  // it lives.
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  const unsigned before = undo_.GetUndoCount();
  std::string tree, caption;
  // Registered before DoModal, which returns after the sheet is closed; the function runs in
  // between and closes it by its last button.
  WhenModal([&] {
    caption = sheet.GetWindowText();
    CFolderObjectPropertyPage& page = sheet.GetFolderPage();
    // A new page lists folders only, with every file type.
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_FOLDER_ONLY_FOLDERS), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_FOLDER_ALL_TYPES), UINT(BST_CHECKED));
    EXPECT_FALSE(Enabled(page, IDC_FOLDER_TYPE_LIST));
    EXPECT_EQ(page.GetTypeList().GetCount(), 7);
    EXPECT_EQ(page.GetTypeList().GetText(0), "Audiodateien (*.mp3;*.wav)");
    // Level 2 reaches "Strand" and "Sonne.jpg" but not "Muschel.jpg", which lies one level deeper.
    page.SetDlgItemText(IDC_FOLDER_LEVEL, "2");
    // Setting a radio button from code sends no click, so the page learns of the new choice by the
    // Press that follows.
    page.CheckRadioButton(IDC_FOLDER_ONLY_FOLDERS, IDC_FOLDER_BOTH, IDC_FOLDER_BOTH);
    Press(page, IDC_FOLDER_BOTH);
    EXPECT_TRUE(Enabled(page, IDC_FOLDER_REFRESH));
    // The path is handed over directly, so no folder picker has to be answered here.
    ASSERT_TRUE(page.ScanInto(root_.string()));
    // Read at once, because the tree's window does not outlast the sheet.
    tree = Items(page.GetTree(), page.GetTree().GetRootItem());
    // After a scan "Aktualisieren" waits for another choice; typed patterns alone are none.
    EXPECT_FALSE(Enabled(page, IDC_FOLDER_REFRESH));
    page.SetDlgItemText(IDC_FOLDER_PATTERNS, "*.jpg");
    EXPECT_FALSE(Enabled(page, IDC_FOLDER_REFRESH));
    Press(page, IDC_FOLDER_OWN_TYPES);
    EXPECT_TRUE(Enabled(page, IDC_FOLDER_REFRESH));

    // The format page is brought to the front before its controls are used; a property page gets
    // its window when it is first shown.
    ASSERT_TRUE(sheet.SetActivePage(1));
    CFolderTablePropertyPage& format = sheet.GetFormatPage();
    // The new list's font height is -67 in tenths of a millimetre, and 67 * 72 / 254 is 18.99,
    // shown as 19 points.
    EXPECT_EQ(format.GetDlgItemText(IDC_DAYFMT_SIZE), "19");
    EXPECT_FALSE(Enabled(format, IDC_FOLDERFMT_ROTATION)) << "the rotation cannot be changed here";
    format.SetDlgItemText(IDC_DAYFMT_SIZE, "12");
    // Setting a combo box's text from code sends no notification. Without this message the page
    // would not hear of the new size.
    format.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_SIZE, CBN_EDITCHANGE),
                       LPARAM(format.GetDlgItem(IDC_DAYFMT_SIZE)->m_hWnd));
    format.CheckDlgButton(IDC_FOLDERFMT_SHOW_LINES, BST_UNCHECKED);
    Press(format, IDC_FOLDERFMT_SHOW_LINES);
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(caption, "Ordner-Liste");
  // Folders stand before files on each level: "Strand" comes before "Sonne.jpg" and "Urlaub"
  // before "Rechnung.txt", though the alphabet would have it the other way round. "Strand" has no
  // brackets because its picture is beyond level 2.
  EXPECT_EQ(tree, "Sicherung(Urlaub(Strand,Sonne.jpg),Rechnung.txt)");
  EXPECT_EQ(undo_.GetUndoCount(), before + 1);
  const CFolderObject* root = list_->GetFolder();
  ASSERT_NE(root, nullptr);
  // The root keeps the folder's own name, not the full path that was scanned.
  EXPECT_EQ(root->GetPath(), "Sicherung");
  EXPECT_EQ(list_->GetLevel(), 2);
  // 12 points are 12 * 254 / 72 = 42.3 tenths of a millimetre, rounded to 42. The minus sign is
  // the Windows way of giving the character height instead of the cell height.
  EXPECT_EQ(list_->GetFont().lfHeight, -42);
  // The list began with style 7; unticking the lines takes away one flag and leaves the root and
  // the icons.
  EXPECT_EQ(list_->GetStyle(), CDrawFolderList::kShowRoot | CDrawFolderList::kShowIcons);
  int rows = 0;
  list_->GetRowCount(rows);
  // One row for each name in the tree: Sicherung, Urlaub, Strand, Sonne.jpg and Rechnung.txt.
  EXPECT_EQ(rows, 5);

  // A single undo has to bring back the content as well as the look: no folder name, level 1,
  // style 7 and 19 points. The list without a scan still counts one row.
  view_->OnEditUndo();
  EXPECT_EQ(list_->GetFolder()->GetPath(), "");
  EXPECT_EQ(list_->GetLevel(), 1);
  EXPECT_EQ(list_->GetStyle(), 7);
  EXPECT_EQ(list_->GetFont().lfHeight, -67);
  list_->GetRowCount(rows);
  EXPECT_EQ(rows, 1);
  view_->OnEditRedo();
  EXPECT_EQ(list_->GetFolder()->GetPath(), "Sicherung");
  EXPECT_EQ(list_->GetFont().lfHeight, -42);
  list_->GetRowCount(rows);
  EXPECT_EQ(rows, 5);
}

// A folder of 200 sub-folders scanned into a list on a side 148 mm high: OK lays the list
// out down to the side's bottom and says how many of the 201 entries it left out.
TEST_F(FolderListSheetTest, AListLongerThanItsPageSaysHowManyEntriesFindNoRoom) {
  // The page keeps its starting choices, folders only and level 1, which suffice to list the 200
  // sub-folders and the root.
  const fs::path many = dir_.Path() / "Viele";
  for (int i = 0; i < 200; ++i) fs::create_directories(many / ("Ordner " + std::to_string(i)));
  // Created before the sheet runs so that the message raised by OK is collected for the checks
  // below.
  kv::MessageRecorder messages;
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  WhenModal([&] {
    ASSERT_TRUE(sheet.GetFolderPage().ScanInto(many.string()));
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // The list begins at 100 and the side ends at 1480, both in tenths of a millimetre, and a row is
  // 18 high. 1380 / 18 gives 76 whole rows and 12 left over, so 125 of the 201 entries find no
  // room.
  const int kept = (1480 - 100) / 18;
  int rows = 0;
  list_->GetRowCount(rows);
  EXPECT_EQ(rows, kept);
  // The bottom may lie above the side's edge, because the remainder of 12 is too small for a row:
  // 100 + 76 * 18 is 1468.
  EXPECT_LE(list_->GetRect().bottom, 1480);
  // Has to be fatal, since the next line takes the first message.
  ASSERT_EQ(messages.Texts().size(), 1u);
  const std::string told = messages.Texts()[0];
  EXPECT_NE(told.find("Von den 201 Einträgen der Ordner-Liste passen " + std::to_string(201 - kept) +
                      " Einträge nicht mehr auf die Seite"),
            std::string::npos)
      << told;
  // The message must also give the advice to list folders alone.
  EXPECT_NE(told.find("\"nur Ordner\""), std::string::npos) << told;
}

// Gives the list a weight and an effect which the page cannot show exactly, then applies a size.
// The effect must come through unharmed, the weight becomes what the tick for bold says, and Apply
// followed by Cancel must leave one undo step.
TEST_F(FolderListSheetTest, TheFormatPageKeepsWhatItDoesNotTouch) {
  LOGFONT font = list_->GetFont();
  // 600 is neither of the two weights the "Fett" box stands for, 400 and 700, so the check below
  // can tell a rewritten weight from one left alone.
  font.lfWeight = 600;
  list_->SetFont(font);
  list_->SetEffect(3);
  // Cloned after the weight and effect are set, so the copy the sheet works on starts with them.
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  const unsigned before = undo_.GetUndoCount();
  // Starts empty, so a function that never ran differs from both possible answers.
  std::string listed100;
  WhenModal([&] {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CFolderTablePropertyPage& format = sheet.GetFormatPage();
    // 100 points: no larger size is listed, so it is not added.
    format.SetDlgItemText(IDC_DAYFMT_SIZE, "100");
    format.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_SIZE, CBN_EDITCHANGE),
                       LPARAM(format.GetDlgItem(IDC_DAYFMT_SIZE)->m_hWnd));
    // Applies the change to the list while the sheet stays open, which lets the test look at the
    // size box afterwards.
    sheet.PressButton(PSBTN_APPLYNOW);
    auto* sizes = static_cast<CComboBox*>(format.GetDlgItem(IDC_DAYFMT_SIZE));
    // A search from -1 covers the list from its first entry and gives a negative result when there
    // is no exact match. "100" is still the text in the field; it is just no entry of the list.
    listed100 = sizes->FindStringExact(-1, "100") >= 0 ? "listed" : "not listed";
    // A second apply without a change records nothing.
    sheet.PressButton(PSBTN_APPLYNOW);
    sheet.PressButton(PSBTN_CANCEL);
  });
  // An earlier apply does not turn the result of Cancel into IDOK.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(listed100, "not listed");
  EXPECT_EQ(undo_.GetUndoCount(), before + 1) << "one step for the apply; Cancel keeps it";
  // 100 * 254 / 72 is 352.8, rounded to 353.
  EXPECT_EQ(list_->GetFont().lfHeight, -353);
  EXPECT_EQ(list_->GetFont().lfWeight, 400) << "an unticked \"Fett\" is 400";
  EXPECT_EQ(list_->GetEffect(), 3) << "an effect no button shows stays";
  EXPECT_EQ(list_->GetAngle(), 0);
}

// Lists files only, leaves "Textdateien" as the one ticked type and checks what the scan finds. It
// also shows that a tick changed after a scan makes "Aktualisieren" available again, and that a
// scan followed by Cancel never reaches the original list.
TEST_F(FolderListSheetTest, TheTickedCommonTypesFilterTheFiles) {
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  std::string tree;
  WhenModal([&] {
    CFolderObjectPropertyPage& page = sheet.GetFolderPage();
    // Deep enough for "Muschel.jpg", so the pictures are missing because of their type and not
    // because of the level.
    page.SetDlgItemText(IDC_FOLDER_LEVEL, "3");
    page.CheckRadioButton(IDC_FOLDER_ONLY_FOLDERS, IDC_FOLDER_BOTH, IDC_FOLDER_ONLY_FILES);
    Press(page, IDC_FOLDER_ONLY_FILES);
    page.CheckRadioButton(IDC_FOLDER_ALL_TYPES, IDC_FOLDER_OWN_TYPES, IDC_FOLDER_COMMON_TYPES);
    Press(page, IDC_FOLDER_COMMON_TYPES);
    CCheckListBox& types = page.GetTypeList();
    // The list of types is off while every type is chosen; the Press on "common types" is what
    // turns it on.
    ASSERT_TRUE(types.IsWindowEnabled());
    // The space bar toggles the focused entry's tick and tells the page.
    for (int i = 0; i < types.GetCount(); ++i) {
      // rfind with position 0 asks whether the text begins with the word. That entry keeps its
      // tick; the others start ticked and lose theirs.
      if (types.GetText(i).rfind("Textdateien", 0) == 0) continue;
      // The key acts on the focused entry, so the entry is selected before the key is sent.
      types.SetCurSel(i);
      types.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
      EXPECT_EQ(types.GetCheck(i), 0) << types.GetText(i);
    }
    ASSERT_TRUE(page.ScanInto(root_.string()));
    tree = Items(page.GetTree(), page.GetTree().GetRootItem());
    EXPECT_FALSE(Enabled(page, IDC_FOLDER_REFRESH));
    // Entry 0 lost its tick in the loop, so the space bar sets it again and the check expects 1.
    types.SetCurSel(0);
    types.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(types.GetCheck(0), 1);
    EXPECT_TRUE(Enabled(page, IDC_FOLDER_REFRESH)) << "a changed tick allows a new scan";
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Only text files are ticked: the folders without one drop out.
  EXPECT_EQ(tree, "Sicherung(Rechnung.txt)");
  EXPECT_EQ(list_->GetFolder()->GetPath(), "") << "Cancel leaves the folder list";
}

// "Aktualisieren" needs a root, and here there is none: it must open the folder picker. The picker
// is cancelled and the sheet confirmed with OK, which must leave the copy, the list, the
// remembered root and the undo history as they were.
TEST_F(FolderListSheetTest, RefreshBeforeAnyRootAsksForOneAndACancelChangesNothing) {
  // The remembered root lives outside the sheet and could carry over from a test run earlier in
  // the same process; with a root left in it the picker would not be needed.
  CFolderObjectPropertyPage::LastRootFolder().clear();
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  const unsigned before = undo_.GetUndoCount();
  std::string title, tree;
  bool asked = false;
  WhenModal([&] {
    CFolderObjectPropertyPage& page = sheet.GetFolderPage();
    page.CheckRadioButton(IDC_FOLDER_ONLY_FOLDERS, IDC_FOLDER_BOTH, IDC_FOLDER_BOTH);
    Press(page, IDC_FOLDER_BOTH);
    // Ensures that the button is available through the changed choice before it is pressed.
    ASSERT_TRUE(Enabled(page, IDC_FOLDER_REFRESH));
    // A second function for the second modal window. It is registered before the Press, which does
    // not return until the picker is answered.
    WhenModal([&] {
      // Taken before the answer, which closes the picker.
      if (QWidget* picker = QApplication::activeModalWidget()) title = picker->windowTitle().toStdString();
      asked = AnswerFileDialog(false);
    });
    Press(page, IDC_FOLDER_REFRESH);
    tree = Items(page.GetTree(), page.GetTree().GetRootItem());
    sheet.PressButton(PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(asked) << "\"Aktualisieren\" without a root opens the folder picker";
  EXPECT_EQ(title, kv::LoadString(IDS_CHOOSE_ROOT_FOLDER));
  EXPECT_EQ(CFolderObjectPropertyPage::LastRootFolder(), "");
  EXPECT_EQ(tree, "");
  EXPECT_EQ(copy->GetFolder()->GetPath(), "");
  EXPECT_EQ(list_->GetFolder()->GetPath(), "");
  // The radio choice did change and OK was pressed, yet without a scan there is nothing to record.
  EXPECT_EQ(undo_.GetUndoCount(), before) << "a cancelled picker scans nothing and records nothing";
}

// The scan runs on its own thread: the sheet keeps painting under the progress window, and
// "Abbrechen" there leaves the tree of the last scan.
TEST_F(FolderListSheetTest, TheSheetRepaintsWhileTheScanRunsAndAbbrechenKeepsTheLastTree) {
  std::unique_ptr<CDrawObj> clone = list_->Clone();
  auto* copy = static_cast<CDrawFolderList*>(clone.get());
  CDrawFolderListPropertySheet sheet(copy, list_, view_);
  // Written by the scan's thread and read by the one that runs the sheet, therefore atomic.
  std::atomic<bool> held{false};
  std::string first, progressText, afterCancel;
  // Both start at the opposite of what is expected, so the checks fail if the function never gets
  // that far.
  bool rescanned = true, repainted = false;
  WhenModal([&] {
    CFolderObjectPropertyPage& page = sheet.GetFolderPage();
    ASSERT_TRUE(page.ScanInto(root_.string()));
    first = Items(page.GetTree(), page.GetTree().GetRootItem());
    // Level 1 gave "Sicherung(Urlaub)"; level 2 would add "Strand". A cancelled scan that still
    // replaced the tree would therefore be seen.
    page.SetDlgItemText(IDC_FOLDER_LEVEL, "2");
    // The next scan waits in its first folder until it is cancelled (10 s at most).
    kv::SetFolderScanProbeForTesting([&held](const kv::FolderScanState& state) {
      // Set before the wait, so the other thread knows that the scan is under way and being held.
      held = true;
      // A steady clock, so a change of the system time can neither shorten nor stretch the limit.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!state.Stopped() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Registered before ScanInto, which returns after the progress window is gone.
    WhenModal([&] {
      // Nothing is checked until the scan is held; from here on, it can end by cancelling or by
      // the time limit, not by being quick.
      ASSERT_TRUE(kv::uitest::WaitFor([&] { return held.load(); }));
      CWnd* progress = CWnd::GetActiveWindow();
      ASSERT_NE(progress, nullptr);
      // The active window has to be the progress window, not the sheet beneath it.
      ASSERT_NE(progress, &sheet);
      // Collects the texts of the child windows in their order. One without a text shows as an
      // empty piece between two bars, as in the expected "...||Abbrechen|".
      for (CWnd* child = progress->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        progressText += child->GetWindowText() + "|";
      // Marks the page as needing paint. GetUpdateRect turns false once that has been painted,
      // which must happen before the scan is cancelled.
      page.Invalidate();
      repainted = kv::uitest::WaitFor([&] { return !page.GetUpdateRect(nullptr); });
      progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(progress->GetDlgItem(IDCANCEL)->m_hWnd));
    });
    // False means that the scan was cancelled and gave no new tree.
    rescanned = page.ScanInto(root_.string());
    // The probe refers to the local `held`, so it is taken out before that goes away.
    kv::SetFolderScanProbeForTesting({});
    afterCancel = Items(page.GetTree(), page.GetTree().GetRootItem());
    sheet.PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Repeated for the case that an assertion left the function above before it took the probe out.
  kv::SetFolderScanProbeForTesting({});
  EXPECT_TRUE(held) << "the second scan never started";
  EXPECT_EQ(progressText, "Der Ordner wird gelesen ...||Abbrechen|");
  EXPECT_TRUE(repainted) << "the sheet did not paint while the scan ran";
  EXPECT_FALSE(rescanned);
  EXPECT_EQ(first, "Sicherung(Urlaub)");
  EXPECT_EQ(afterCancel, first) << "a cancelled scan changed the tree";
}

// The page shows a background colour, but the list may have a picture. Changing something else
// must leave the picture alone, and picking a colour must replace it.
TEST_F(FolderListSheetTest, APictureBackgroundStaysUntilAColourIsPicked) {
  list_->GetCellBackground()->SetType(1);
  list_->GetCellBackground()->SetFilePath((kv::test::Fixtures() / "eigenes_foto.png").string());
  // Opens a fresh sheet on a fresh clone for each call and confirms with OK, so the second call
  // starts from what the first one applied.
  const auto run = [&](const std::function<void(CFolderTablePropertyPage&)>& body) {
    std::unique_ptr<CDrawObj> clone = list_->Clone();
    auto* copy = static_cast<CDrawFolderList*>(clone.get());
    CDrawFolderListPropertySheet sheet(copy, list_, view_);
    WhenModal([&] {
      ASSERT_TRUE(sheet.SetActivePage(1));
      body(sheet.GetFormatPage());
      sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
  };
  // Changes the weight alone, while the colour field is left untouched.
  run([](CFolderTablePropertyPage& format) {
    format.CheckDlgButton(IDC_DAYFMT_BOLD, BST_CHECKED);
    Press(format, IDC_DAYFMT_BOLD);
  });
  EXPECT_EQ(list_->GetFont().lfWeight, 700);
  EXPECT_EQ(list_->GetCellBackground()->GetType(), 1);
  EXPECT_EQ(list_->GetCellBackground()->GetFilePath(), (kv::test::Fixtures() / "eigenes_foto.png").string());

  run([](CFolderTablePropertyPage& format) {
    auto* picker = static_cast<CColorPickerCtrl*>(format.GetDlgItem(IDC_FOLDERFMT_BACKGROUND));
    // Setting the colour changes the field; the message after it is what tells the page that the
    // user picked one, with the colour in the first parameter and the control in the second.
    picker->SetColor(0x00FFFF);
    format.SendMessage(WM_PICKER_SELENDOK, 0x00FFFF, IDC_FOLDERFMT_BACKGROUND);
  });
  EXPECT_EQ(list_->GetCellBackground()->GetType(), 0);
  // Windows stores a colour as blue, green, red from the high byte down, so this value is yellow.
  EXPECT_EQ(list_->GetCellBackground()->GetColor(), COLORREF(0x00FFFF));
}

}  // namespace folder_list_sheet_test
