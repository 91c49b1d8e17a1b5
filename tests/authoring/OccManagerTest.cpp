// The occasion manager's frame over occasions of a folder of the user's data: the tree and
// the list it fills, the occasion panel and its checks, writing the occasions' data files
// and what a rebuild leaves of the tree and the list, the layout, and the sheet's page.
#include "authoring/OccManagerWnd.h"
#include "authoring/ResTplManager.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "albums/ResManagerWnd.h"
#include "authoring/OccManagerViews.h"
#include "authoring/TplManagerDocument.h"
#include "document/PrjType.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/LabelEdit.h"
#include "platform/ui/UiTest.h"
#include "templates/selection/TplTypeManagerPropertyPage.h"
#include "tests/authoring/TplManagerFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tests write their archives into folder_ first, then call MakeFrame, which loads a manager over
// them and opens the frame. Row numbers, tree child indexes and Occasion() indexes all count from
// 0. The checks rely on list rows and root children standing in the order of the manager's
// occasion list.
class OccManagerTest : public ::testing::Test {
 protected:
  OccManagerTest() { kv::EnsureUiApplication(); }
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the test body does not run, but TearDown still does.
    // oldProgram_ is then still empty, and TearDown uses that to tell a skipped setup from a
    // finished one.
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    oldProgram_ = kv::ProgramFolder();
    kv::SetProgramFolder(kv::test::BinDir());
    folder_ = kv::UserDataFolder() / "OccTest";
    fs::remove_all(folder_);
    // ThePanelSaves... points OccasionsPath at this folder, so copies left by an earlier run would
    // otherwise be found there.
    fs::remove_all(kv::UserDataFolder() / "Occasions");
    fs::create_directories(folder_);
    settings_.WriteProfileString("Settings", "OccasionsPath", "\\OccTest");
  }
  // The window goes before the manager because tree item data and list rows hold plain pointers to
  // objects the manager's occasions own.
  void TearDown() override {
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    kv::uitest::DropModalActions();
    manager_.reset();
    // After a skipped SetUp nothing was redirected. Going on would remove the Occasions folder of
    // whatever user data folder is in force and set an empty program folder.
    if (oldProgram_.empty()) return;
    fs::remove_all(folder_);
    fs::remove_all(kv::UserDataFolder() / "Occasions");
    kv::SetProgramFolder(oldProgram_);
  }

  // An occasion archive of the test folder; its data file names the first product type
  // with two of its categories.
  void WriteOccasion(const std::string& stem, int id, const std::string& name, bool withTypes = true) {
    // For stem "a_geburtstag" this makes a_geburtstag.zip, whose index names a_geburtstag.xml as
    // the data file beside it. A failed ASSERT leaves only this helper, so the calling test goes
    // on.
    ASSERT_TRUE(kv::WriteZipArchive(folder_ / (stem + ".zip"),
                                    {{"index.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><Type version=\"1\" id=\"" +
                                                       std::to_string(id) + "\" name=\"" + name +
                                                       "\" keywords=\"a;b\" dat_file=\"" + stem + ".xml\"/>"},
                                     {"preview_u.bmp", "BM"}}));
    // Without types the index still names the data file, but no such file is written. That is how
    // a test gets an occasion with no project types.
    if (withTypes)
      kv::test::WriteFile(folder_ / (stem + ".xml"),
                          "<PRJTYPES><prjtype id=\"" + std::to_string(FirstTypeId()) +
                              "\"><categories><category id=\"1\"/><category id=\"2\"/></categories></prjtype></PRJTYPES>");
  }
  // Asks a short-lived manager with its own settings store, so neither settings_ nor manager_ is
  // touched and archives can be written before MakeFrame. With no types loaded it falls back to 1.
  int FirstTypeId() {
    kv::SettingsStore settings(dir_ / "types");
    CKVObjMgr types(&settings, kv::test::BinDir() / "DefaultSettings.ini");
    types.LoadPrjTypes();
    return types.GetPrjTypeList().empty() ? 1 : types.GetPrjTypeList().front()->GetId();
  }
  // Occasions are read here, so archives and the OccasionsPath setting must be in place before the
  // call. Project types are loaded as well because the occasions' entries look up their types and
  // categories by id.
  void MakeFrame(int width = 880) {
    manager_ = std::make_unique<CKVObjMgr>(&settings_, kv::test::BinDir() / "DefaultSettings.ini");
    ASSERT_TRUE(manager_->LoadPrjTypes());
    ASSERT_TRUE(manager_->LoadOccasions());
    frame_ = kv::test::OpenManagerFrame<COccManagerWnd>(parent_, document_, width, "Anlässe");
    ASSERT_NE(frame_, nullptr);
    tree_ = frame_->GetTreeView();
    list_ = frame_->GetListView();
    details_ = frame_->GetDetailsView();
    ASSERT_TRUE(tree_ && list_ && details_);
  }
  CTreeCtrl& Tree() { return tree_->GetTreeCtrl(); }
  CListCtrl& List() { return list_->GetListCtrl(); }
  // Reads only the nodes that exist at the moment. It expands nothing, so a node whose children
  // are not yet filled in gives an empty list.
  std::vector<std::string> Children(HTREEITEM node) {
    std::vector<std::string> texts;
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      texts.push_back(Tree().GetItemText(child));
    return texts;
  }
  // Child(root, 2) steps twice from the first child and gives the third. An index past the last
  // child gives null.
  HTREEITEM Child(HTREEITEM node, int index) {
    HTREEITEM child = Tree().GetChildItem(node);
    while (child && index-- > 0) child = Tree().GetNextSiblingItem(child);
    return child;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < List().GetItemCount(); ++i) rows.push_back(List().GetItemText(i, 0));
    return rows;
  }
  void Select(int row, bool on) { List().SetItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED); }
  // Null means either that no panel is shown or that the panel shown is not the occasion's. Tests
  // that must tell these apart ask IsPanelShown or GetCurrentPanel.
  COccasion* Shown() {
    return details_->IsPanelShown() ? details_->GetOccasionPanel().GetOccasion() : nullptr;
  }
  // The index is not checked against the list's size, so it must name an existing occasion.
  COccasion* Occasion(int index) {
    auto it = manager_->GetOccasionList().begin();
    std::advance(it, index);
    return *it;
  }
  std::string Status() { return frame_->GetStatusBar().GetStatusText(); }

  fs::path oldProgram_;
  fs::path folder_;
  // Must stay declared before settings_, whose initialiser already uses this folder; members are
  // initialised in the order of declaration.
  kv::test::TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  // Keeps a pointer to settings_, so it has to be gone before the store is.
  std::unique_ptr<CKVObjMgr> manager_;
  CWnd parent_;
  CTplManagerDocument document_;
  // This and the view pointers below are borrowed from the open window. They stay null until
  // MakeFrame has run and are stale once parent_ is destroyed.
  COccManagerWnd* frame_ = nullptr;
  COccManagerTreeView* tree_ = nullptr;
  COccManagerListView* list_ = nullptr;
  COccManagerDetailsView* details_ = nullptr;
};

// File stems and occasion names have the same alphabetical order, so the expected sequences do not
// show which of the two decides it.
TEST_F(OccManagerTest, TheTreeAndTheListShowOccasionsTheirTypesAndCategories) {
  WriteOccasion("a_geburtstag", 1, "Geburtstag");
  WriteOccasion("b_hochzeit", 2, "Hochzeit");
  WriteOccasion("c_ostern", 3, "Ostern", false);
  MakeFrame();
  const HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Tree().GetItemText(root), "Anlässe");
  EXPECT_EQ(Children(root), (std::vector<std::string>{"Geburtstag", "Hochzeit", "Ostern"}));
  // Opening the frame selects nothing; the list is filled only once a node is selected, hence the
  // SelectItem calls before rows are read.
  EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
  // Project types come on the first expansion; an occasion without any loses its button.
  const HTREEITEM easter = Child(root, 2);
  EXPECT_TRUE(Tree().ItemHasChildren(easter));
  tree_->ExpandNode(easter);
  EXPECT_FALSE(Tree().ItemHasChildren(easter));

  Tree().SelectItem(root);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Geburtstag", "Hochzeit", "Ostern"}));
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 3 Objekte");
  EXPECT_FALSE(frame_->GetStatusBar().IsProgressVisible());

  // Items 1 and 3 selected: letting go of 1 shows 3, letting go of 3 hides the panel.
  Select(0, true);
  // With several rows selected the panel follows the row selected last. When that one stays
  // selected, letting go of another row leaves the panel alone.
  EXPECT_EQ(Shown(), Occasion(0));
  Select(2, true);
  EXPECT_EQ(Shown(), Occasion(2));
  Select(0, false);
  EXPECT_EQ(Shown(), Occasion(2));
  EXPECT_EQ(Status(), "1 Objekt(e) ausgewählt / 3 Objekte");
  Select(2, false);
  EXPECT_EQ(Shown(), nullptr);

  // Opening an occasion selects its node and lists its types; a type lists its categories.
  Select(0, true);
  // As in MFC, the frame offers a command to its active view first, so the list has to be active
  // for its selected row to be opened.
  frame_->SetActiveView(list_);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_OPEN));
  const HTREEITEM birthday = Child(root, 0);
  EXPECT_EQ(Tree().GetSelectedItem(), birthday);
  ASSERT_EQ(Occasion(0)->GetPrjTypes().size(), 1u);
  const COccPrjType* entry = Occasion(0)->GetPrjTypes().front();
  EXPECT_EQ(Rows(), std::vector<std::string>{entry->GetName()});
  EXPECT_FALSE(entry->GetName().empty());
  // Opening refills the list with no row selected, so the occasion's panel goes away although its
  // node is now the selected one.
  EXPECT_EQ(Shown(), nullptr);
  // A type's row shows the project type's panel, a category's row the category's.
  Select(0, true);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(details_->GetCurrentPanel(), &details_->GetPrjTypePanel());
  // The panel gets the catalogue's project type that the entry refers to, not the occasion's own
  // entry. The category panel below works the same way.
  EXPECT_EQ(details_->GetPrjTypePanel().GetPrjType(), entry->FindPrjType());
  ASSERT_TRUE(frame_->RunCommand(ID_OM_OPEN));
  EXPECT_EQ(Children(birthday), std::vector<std::string>{entry->GetName()});
  EXPECT_EQ(Tree().GetSelectedItem(), Child(birthday, 0));
  // The two rows are categories 1 and 2 from the data file WriteOccasion wrote.
  EXPECT_EQ(List().GetItemCount(), 2);
  const CKVCategory* first = entry->GetCategories().front()->FindCategory();
  ASSERT_NE(first, nullptr);
  Select(0, true);
  EXPECT_EQ(details_->GetCurrentPanel(), &details_->GetCategoryPanel());
  EXPECT_EQ(details_->GetCategoryPanel().GetCategory(), first);
  Select(0, false);
  EXPECT_FALSE(details_->IsPanelShown());
  // Opening a category changes nothing; no node is renamed.
  Select(0, true);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_OPEN));
  EXPECT_EQ(List().GetItemCount(), 2);
  frame_->SetActiveView(tree_);
  frame_->RunCommand(ID_OM_RENAME);
  EXPECT_EQ(kv::TreeEditControl(Tree()), nullptr);
}

TEST_F(OccManagerTest, WithoutOccasionsTheTreeIsTheRootAlone) {
  MakeFrame();
  const HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr);
  // Before the first expansion the root has a button even though there is nothing below it.
  // Expanding finds no occasions and takes the button away.
  EXPECT_TRUE(Tree().ItemHasChildren(root));
  tree_->ExpandNode(root);
  EXPECT_EQ(Tree().GetChildItem(root), nullptr);
  EXPECT_FALSE(Tree().ItemHasChildren(root));
  Tree().SelectItem(root);
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 0 Objekte");
}

// The panel saves into the user's copy of a shipped occasion; the installed archive stays
// as it was. Ids and names of other occasions are refused (the name with its letter case).
TEST_F(OccManagerTest, ThePanelSavesAnOccasionIntoTheUsersDataAndRefusesTakenValues) {
  // Replaces the path SetUp wrote and has to come before MakeFrame, which loads the occasions. The
  // same relative path is looked up in the program folder and in the user's data, so the shipped
  // archive is found there.
  settings_.WriteProfileString("Settings", "OccasionsPath", "\\Occasions");
  const fs::path installed = kv::test::BinDir() / "Occasions" / "geburtstag.zip";
  ASSERT_TRUE(fs::exists(installed));
  const std::string shipped = kv::test::ReadFile(installed);
  MakeFrame();
  COccasion* birthday = nullptr;
  int row = 0;
  for (COccasion* occasion : manager_->GetOccasionList()) {
    if (occasion->GetName() == "Geburtstag") break;
    ++row;
  }
  birthday = Occasion(row);
  ASSERT_EQ(birthday->GetName(), "Geburtstag");
  const COccasion* other = Occasion(row == 0 ? 1 : 0);
  Tree().SelectItem(Tree().GetRootItem());
  Select(row, true);
  ASSERT_EQ(Shown(), birthday);
  COccasionPropertiesDialog& panel = details_->GetOccasionPanel();
  frame_->SetActiveView(details_);
  // RunCommand returns false when the command is not available, here because the panel holds no
  // change.
  EXPECT_FALSE(frame_->RunCommand(ID_OM_SAVE));

  kv::MessageRecorder messages;
  struct Case {
    std::string id, name, message;
  };
  // Each case collides in one field and keeps the occasion's own value in the other, so the single
  // message expected can come from one check only.
  const Case refused[] = {
      {std::to_string(other->GetId()), "Geburtstag", "Die ID `" + std::to_string(other->GetId()) + "` ist mit einem anderen Anlass verknüpft."},
      {std::to_string(birthday->GetId()), other->GetName(), "Der Name `" + other->GetName() + "` ist mit einem anderen Anlass verknüpft."},
  };
  for (const Case& c : refused) {
    messages.Clear();
    panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_ID, c.id);
    panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME, c.name);
    // True even though the save is refused: the result tells that the command ran, not that
    // anything was saved.
    EXPECT_TRUE(frame_->RunCommand(ID_OM_SAVE));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(birthday->GetName(), "Geburtstag");
  }
  // A refused value is put back to the occasion's own. Id and name then both match the occasion
  // again, so Save is unavailable on the next line.
  EXPECT_EQ(panel.GetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME), "Geburtstag");
  EXPECT_FALSE(frame_->RunCommand(ID_OM_SAVE));

  // Letter case alone is a change of the name.
  messages.Clear();
  panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME, "GEBURTSTAG");
  EXPECT_TRUE(frame_->RunCommand(ID_OM_SAVE));
  panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME, "Geburtstag & Jubiläum");
  EXPECT_TRUE(frame_->RunCommand(ID_OM_SAVE));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_FALSE(frame_->RunCommand(ID_OM_SAVE));
  EXPECT_EQ(kv::test::ReadFile(installed), shipped);
  const fs::path copy = kv::UserDataFolder() / "Occasions" / "geburtstag.zip";
  ASSERT_TRUE(fs::exists(copy));
  // Read from the file into a separate object, so the name checked is the one on disk and not the
  // one in the manager's memory.
  COccasion reread(copy.string(), manager_.get());
  EXPECT_EQ(reread.GetName(), "Geburtstag & Jubiläum");
  // The pictures of the shipped archive come along.
  EXPECT_EQ(kv::ZipReader(copy.string()).EntryNames().size(), kv::ZipReader(installed.string()).EntryNames().size());

  // A save that fails says which file and leaves the occasion as its file has it.
  fs::remove(copy);
  panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME, "Fest");
  EXPECT_TRUE(frame_->RunCommand(ID_OM_SAVE));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("geburtstag.zip"), std::string::npos) << messages.Texts()[0];
  EXPECT_EQ(birthday->GetName(), "Geburtstag & Jubiläum");
  // Unlike a refused value, text whose save failed stays in the field, while the occasion itself
  // goes back to its former name.
  EXPECT_EQ(panel.GetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME), "Fest");
}

// Writing the data files: at the root for the selected occasions with a closing note, on an
// occasion's node silently; the rebuilt entries replace the old ones in the list and the
// tree, and a file that cannot be written is named instead of the note.
TEST_F(OccManagerTest, CreatingDataFilesRebuildsTheOccasionsAndDropsTheirOldNodes) {
  WriteOccasion("a_geburtstag", 1, "Geburtstag");
  WriteOccasion("b_hochzeit", 2, "Hochzeit");
  // The data file named here lies three folders up from the archive's own. The run that includes
  // this occasion must end with a message naming x.xml.
  ASSERT_TRUE(kv::WriteZipArchive(folder_ / "c_fremd.zip",
                                  {{"index.xml", "<Type id=\"9\" name=\"Fremd\" dat_file=\"..\\..\\..\\x.xml\"/>"}}));
  MakeFrame();
  kv::MessageRecorder messages;
  const HTREEITEM root = Tree().GetRootItem();
  Tree().SelectItem(root);
  frame_->SetActiveView(list_);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_CREATE_DAT));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Operation completed"});
  // Taken after the run with no row selected, so the difference found further down comes from the
  // second run.
  const std::string before = kv::test::ReadFile(folder_ / "a_geburtstag.xml");

  messages.Clear();
  Select(0, true);
  Select(2, true);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_CREATE_DAT));
  // Rows 0 and 2 are a_geburtstag and c_fremd. One failure replaces the closing note, yet the file
  // of the other occasion is still written.
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("x.xml"), std::string::npos) << messages.Texts()[0];
  const std::string written = kv::test::ReadFile(folder_ / "a_geburtstag.xml");
  EXPECT_NE(written, before);
  EXPECT_NE(written.find("ISO-8859-2"), std::string::npos);
  EXPECT_NE(written.find("<PRJTYPES"), std::string::npos);

  // On an occasion's node: its shown entry node and rows go, new ones come.
  messages.Clear();
  const HTREEITEM wedding = Child(root, 1);
  tree_->ExpandNode(wedding);
  ASSERT_NE(Tree().GetChildItem(wedding), nullptr);
  // Visiting the entry's node and coming back makes both views handle the old entries, so the
  // rebuild has real pointers to drop from each.
  Tree().SelectItem(Tree().GetChildItem(wedding));
  Tree().SelectItem(wedding);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_CREATE_DAT));
  EXPECT_TRUE(messages.Texts().empty());
  COccasion* occasion = Occasion(1);
  std::vector<void*> entries;
  // The cast to CObject* comes before the one to void* because a base's address can differ from
  // the derived object's. Row objects and item data are compared as raw addresses, so they must go
  // through the same base.
  for (COccPrjType* entry : occasion->GetPrjTypes()) entries.push_back(static_cast<CObject*>(entry));
  EXPECT_EQ(list_->RowObjects(), entries);
  EXPECT_EQ(Tree().GetChildItem(wedding), nullptr);
  EXPECT_EQ(Tree().GetSelectedItem(), wedding);
  // Expanding and selecting afterwards reach the new entries only.
  tree_->ExpandNode(wedding);
  // A rebuilt occasion may have no entries, and then there is no child node; entries.front() is
  // only reached when there is one.
  if (HTREEITEM first = Tree().GetChildItem(wedding)) {
    EXPECT_EQ(reinterpret_cast<void*>(Tree().GetItemData(first)), entries.front());
    Tree().SelectItem(first);
  }
  EXPECT_TRUE(fs::exists(folder_ / "b_hochzeit.xml"));
  messages.Clear();
  frame_->SetActiveView(list_);
  Tree().SelectItem(Tree().GetChildItem(wedding) ? Tree().GetChildItem(wedding) : wedding);
  ASSERT_TRUE(frame_->RunCommand(ID_OM_CREATE_DAT));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(OccManagerTest, TheTreeTakesAThirdAndTheListThreeQuartersOfTheRightHalf) {
  MakeFrame(400);
  // The list's parent is the inner splitter, and that splitter's parent is the view being looked
  // for.
  auto* right = dynamic_cast<COccManagerSplitterView*>(list_->GetParent()->GetParent());
  ASSERT_NE(right, nullptr);
  auto* outer = dynamic_cast<CSplitterWnd*>(right->GetParent());
  ASSERT_NE(outer, nullptr);
  int current = 0, minimum = 0;
  outer->GetColumnInfo(0, current, minimum);
  // 400 / 3 = 133 in whole numbers, which leaves the 267 used as the right half's width below.
  EXPECT_EQ(current, 133);
  for (int height : {401, 120}) {
    right->MoveWindow(0, 0, 267, height);
    right->GetSplitter().GetRowInfo(0, current, minimum);
    EXPECT_EQ(minimum, 100);
    // Height 401 gives 1203 / 4 = 300, which is kept. Height 120 gives 90, below the row's minimum
    // of 100, so the row is reported as 0.
    const int ideal = height * 3 / 4;
    EXPECT_EQ(current, ideal < 100 ? 0 : ideal) << height;
  }
}

// In authoring mode the resource manager's sheet has the template, occasion and resource
// template managers' pages. Outside authoring mode none shows.
TEST_F(OccManagerTest, TheSheetHasTheOccasionPageInAuthoringModeOnly) {
  for (bool authoring : {true, false}) {
    // Written before the manager and the sheet are made, since the sheet decides on its pages
    // while it is being constructed.
    settings_.WriteProfileString("Settings", "ST", authoring ? "1" : "");
    CKVObjMgr manager(&settings_, kv::test::BinDir() / "DefaultSettings.ini");
    ASSERT_TRUE(manager.LoadResTypes());
    CResManagerPropertySheet sheet(nullptr);
    std::vector<std::string> captions;
    // Pages are told apart by class, not by title, and the comparison below also fixes their
    // order.
    for (int i = 0; i < sheet.GetPageCount(); ++i)
      captions.push_back(dynamic_cast<COccManagerPropertyPage*>(sheet.GetPage(i))          ? "occasions"
                         : dynamic_cast<CTplTypeManagerPropertyPage*>(sheet.GetPage(i)) ? "templates"
                         : dynamic_cast<CResTplManagerPropertyPage*>(sheet.GetPage(i))  ? "resource templates"
                                                                                         : "other");
    EXPECT_EQ(captions, authoring ? (std::vector<std::string>{"other", "templates", "occasions", "resource templates"})
                                  : std::vector<std::string>{"other"});
  }
}

// Closing the sheet while an occasion's name is edited saves the edit first.
TEST_F(OccManagerTest, ClosingTheSheetAppliesThePendingEditOfTheOccasion) {
  WriteOccasion("a_geburtstag", 1, "Geburtstag");
  settings_.WriteProfileString("Settings", "ST", "1");
  // A local manager stands in for MakeFrame here, because the frame under test is the one the
  // sheet's own page creates.
  CKVObjMgr manager(&settings_, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(manager.LoadResTypes());
  ASSERT_TRUE(manager.LoadOccasions());
  CResManagerPropertySheet sheet(nullptr);
  ASSERT_EQ(sheet.GetPageCount(), 4);
  // Page 2 is the occasion page in the order the test above checks.
  auto* page = dynamic_cast<COccManagerPropertyPage*>(sheet.GetPage(2));
  ASSERT_NE(page, nullptr);
  bool edited = false;
  // DoModal blocks until the sheet closes, so the action has to be registered beforehand. It
  // captures locals by reference, which works because they outlive that call.
  kv::uitest::WhenModal([&] {
    sheet.SetActivePage(page);
    COccManagerWnd* frame = page->GetFrame();
    if (frame && frame->GetTreeView() && frame->GetListView()) {
      CTreeCtrl& tree = frame->GetTreeView()->GetTreeCtrl();
      tree.SelectItem(tree.GetRootItem());
      frame->GetListView()->GetListCtrl().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
      COccasionPropertiesDialog& panel = frame->GetDetailsView()->GetOccasionPanel();
      // Stays false when the panel was not reached, so a missing panel is not mistaken for an edit
      // that was not saved.
      edited = panel.GetSafeHwnd() && panel.GetOccasion();
      if (edited) panel.SetDlgItemText(COccasionPropertiesDialog::IDC_OCC_NAME, "Geburtstagsfeier");
    }
    // Runs even if the frame or a view is missing, otherwise DoModal would not return. Closing
    // with IDCANCEL shows that the edit is saved without any confirmation.
    sheet.EndDialog(IDCANCEL);
  });
  sheet.DoModal();
  ASSERT_TRUE(edited) << "no occasion panel";
  EXPECT_EQ(manager.GetOccasionList().front()->GetName(), "Geburtstagsfeier");
  // The line above checks the occasion in memory; this one reads the archive again to check that
  // the name reached the file.
  EXPECT_EQ(COccasion((folder_ / "a_geburtstag.zip").string(), &manager).GetName(), "Geburtstagsfeier");
}

}  // namespace
