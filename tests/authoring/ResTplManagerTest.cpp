// The resource-template manager over the shipped catalogue, with the user's data in a
// temporary folder: which albums of a resource type a category offers, changed through
// the availability buttons, the attach dialog, detaching and the in-place choice, each
// change saved in the user's copy of the category file.
#include "authoring/ResTplManager.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "tests/authoring/TplManagerFixture.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Looked up by name in SetUp, clicked by name in the tree and quoted in the detach question, so
// the three must agree on this spelling.
constexpr const char* kCardCategory = "Grußkarte A5 gefaltet";
// The id used in memory to find the type and the category's entry, and again in the saved file,
// where SavedEntry searches for resource id="3".
constexpr int kClipartType = 3;

long Count(const std::vector<std::string>& texts, const std::string& text) {
  return std::count(texts.begin(), texts.end(), text);
}

// Fixture that holds one catalogue, one card category and its clipart type for each test. A test
// first arranges albums and the category directly, then calls MakeFrame and ShowCliparts, so that
// the window is filled from the finished state. After that it acts through messages and compares
// three places: the rows and choices on screen, the category in memory and the saved file.
class ResTplManagerTest : public ::testing::Test {
 protected:
  ResTplManagerTest() { kv::EnsureUiApplication(); }
  void SetUp() override {
    // A skip here leaves every pointer null. TearDown still runs afterwards, which is why it asks
    // for the window handle before destroying anything.
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    // The temporary data folders come before the manager, so that everything loaded or saved later
    // already finds them in place.
    folders_ = std::make_unique<kv::test::DataFolders>(kv::test::BinDir());
    manager_ = std::make_unique<CKVObjMgr>(&settings_, kv::test::BinDir() / "DefaultSettings.ini");
    ASSERT_TRUE(manager_->LoadResTypes());
    ASSERT_TRUE(manager_->LoadPrjTypes());
    type_ = manager_->FindResType(kClipartType);
    ASSERT_NE(type_, nullptr);
    // The loop does not stop at a hit: if several project types had a category of this name, the
    // last one would be used.
    for (CPrjType* prjType : manager_->GetPrjTypeList())
      if (CKVCategory* category = prjType->FindCategoryByName(kCardCategory)) category_ = category;
    ASSERT_NE(category_, nullptr);
    // The shipped file's path and bytes are taken before a test changes anything, so a later
    // comparison shows whether a save touched that file.
    installed_ = category_->GetPrjType()->GetCategoryFilePath(true);
    installedText_ = kv::test::ReadFile(installed_);
  }
  // Teardown runs against the order of construction: the windows hold pointers to categories and
  // albums, so they go before the manager that owns these, and the data folders go last.
  void TearDown() override {
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    manager_.reset();
    folders_.reset();
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void MakeFrame() {
    frame_ = kv::test::OpenManagerFrame<CResTplManagerWnd>(parent_, document_, 900);
    ASSERT_NE(frame_, nullptr);
    tree_ = frame_->GetTreeView();
    view_ = frame_->GetView();
    ASSERT_TRUE(tree_ && view_ && view_->GetList() && view_->GetTabs());
  }
  CTreeCtrl& Tree() { return tree_->GetTreeCtrl(); }
  // Expands the node before searching, so the result does not depend on whether it was opened
  // earlier. The text must match exactly, the first match wins, and null means no such child.
  HTREEITEM Child(HTREEITEM node, const std::string& text) {
    tree_->ExpandNode(node);
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      if (Tree().GetItemText(child) == text) return child;
    return nullptr;
  }
  // Selects the category in the tree and the clipart tab.
  void ShowCliparts() {
    const HTREEITEM type = Child(Tree().GetRootItem(), category_->GetPrjType()->GetName());
    ASSERT_NE(type, nullptr);
    const HTREEITEM node = Child(Child(type, "Blanko"), kCardCategory);
    ASSERT_NE(node, nullptr);
    Tree().SelectItem(node);
    ASSERT_EQ(view_->GetCategory(), category_);
    // The tab's index is the type's position in the manager's list. With two other types ahead of
    // it, the loop stops at 2. The ASSERT at the end confirms that the tab at this index really
    // shows the clipart type.
    int tab = 0;
    while (manager_->GetResTypeAt(tab) && manager_->GetResTypeAt(tab) != type_) ++tab;
    view_->GetTabs()->SetCurSel(tab);
    // Setting the selection by program sends no TCN_SELCHANGE, so the notification a user's click
    // would cause is built by hand. SendMessage returns after it is handled, so a local structure
    // is enough.
    NMHDR change{view_->GetTabs()->GetSafeHwnd(), CResTplManagerView::IDC_TABS, TCN_SELCHANGE};
    view_->SendMessage(WM_NOTIFY, CResTplManagerView::IDC_TABS, LPARAM(&change));
    ASSERT_EQ(view_->GetCurrentType(), type_);
  }
  // A click on one of the panel's buttons.
  void Choose(UINT button) {
    CResAvailableTypeDialog* panel = view_->GetAvailabilityPanel();
    // Checking a button by program does not report a click. The states are therefore set first,
    // exactly one of the three checked, and the click is sent afterwards.
    for (UINT id : {CResAvailableTypeDialog::IDC_ALL, CResAvailableTypeDialog::IDC_NONE, CResAvailableTypeDialog::IDC_CUSTOM})
      panel->CheckDlgButton(int(id), id == button ? BST_CHECKED : BST_UNCHECKED);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    CListCtrl& list = *view_->GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i, 0));
    return rows;
  }
  // Needs a list whose first column has a choice attached; the tests call it in the custom state.
  std::vector<std::string> Options() { return view_->GetList()->FindOptionColumn(0)->texts; }
  std::vector<std::string> Titles() { return category_->FindResourceEntry(kClipartType)->titles; }
  // The expected rows and choices, in the order in which the type lists its albums.
  std::vector<std::string> NonUserTitles() {
    std::list<CKVAlbum*> albums;
    type_->GetAlbums(albums, false);
    std::vector<std::string> titles;
    for (CKVAlbum* album : albums) titles.push_back(album->GetTitle());
    return titles;
  }
  // The clipart entry as the user's copy of the category file has it.
  std::string SavedEntry() {
    const std::string text = kv::test::ReadFile(kv::DataFileForWriting(installed_));
    // The category is found first because other categories can have a resource entry with the same
    // id. The closing quote belongs to the search text, so id 12 does not match 123.
    const size_t category = text.find("<category id=\"" + std::to_string(category_->GetId()) + "\"");
    if (category == std::string::npos) return {};
    const size_t at = text.find(std::string("<resource id=\"") + std::to_string(kClipartType) + "\"", category);
    // The piece runs from the opening tag up to, but without, the closing one, so it holds the
    // used_type attribute and the album elements. An entry that is not there gives an empty
    // string.
    return at == std::string::npos ? std::string() : text.substr(at, text.find("</resource>", at) - at);
  }
  bool Enabled(UINT id) {
    // Stands in for a toolbar button or menu item while the command's state is asked for. It
    // starts disabled, so a command that no handler enables counts as disabled.
    struct Probe : CCmdUI {
      void Enable(BOOL on) override { enabled = on; }
      bool enabled = false;
    } probe;
    probe.m_nID = id;
    frame_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, false);
    return probe.enabled;
  }
  void Select(int row, bool on = true) {
    // The mask covers the selected state alone, so the focus stays where it is and other rows keep
    // their selection: Select(0) and then Select(1) leaves both selected.
    view_->GetList()->SetItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }

  std::unique_ptr<kv::test::DataFolders> folders_;
  kv::test::TempDir dir_;
  // Built from dir_, which must therefore stay declared above it. The manager keeps working with
  // these settings, so they also have to outlive it.
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  // Borrowed from the manager, like category_ below; neither may be used after the manager is
  // reset.
  CResType* type_ = nullptr;
  CKVCategory* category_ = nullptr;
  fs::path installed_;
  std::string installedText_;
  CWnd parent_;
  CResTplManagerDocument document_;
  CResTplManagerWnd* frame_ = nullptr;
  CResTplManagerTreeView* tree_ = nullptr;
  CResTplManagerView* view_ = nullptr;
};

TEST_F(ResTplManagerTest, OnlyACategoryShowsItsAlbumsAndEmptyCollectionsLoseTheirButton) {
  MakeFrame();
  const HTREEITEM root = Tree().GetRootItem();
  EXPECT_EQ(Tree().GetItemText(root), "Vorlagen");
  const HTREEITEM type = Child(root, category_->GetPrjType()->GetName());
  ASSERT_NE(type, nullptr);
  // The project type's node shows the hint only.
  Tree().SelectItem(type);
  EXPECT_EQ(view_->GetCategory(), nullptr);
  EXPECT_TRUE(view_->GetHint()->IsWindowVisible());
  EXPECT_FALSE(view_->GetList()->IsWindowVisible());
  EXPECT_FALSE(view_->GetTabs()->IsWindowVisible());
  EXPECT_EQ(view_->GetHint()->GetWindowText(), "Please select a category in order to view attached albums.");
  // A collection without categories has no button once it was opened.
  const HTREEITEM designPapers = Child(type, "DP");
  ASSERT_NE(designPapers, nullptr);
  // Checked just when the project type has no design paper categories, since otherwise the node
  // has children to show.
  if (category_->GetPrjType()->GetDesignPaperCategories().begin() == category_->GetPrjType()->GetDesignPaperCategories().end()) {
    tree_->ExpandNode(designPapers);
    EXPECT_FALSE(Tree().ItemHasChildren(designPapers));
  }
  ShowCliparts();
  EXPECT_FALSE(view_->GetHint()->IsWindowVisible());
  EXPECT_TRUE(view_->GetList()->IsWindowVisible());
  std::list<CResType*> types;
  manager_->GetResTypes(types);
  EXPECT_EQ(view_->GetTabs()->GetItemCount(), int(types.size()));
  // Going back from a category to its collection must clear the category and bring the hint back,
  // not merely show it at the start.
  Tree().SelectItem(Child(type, "Blanko"));
  EXPECT_EQ(view_->GetCategory(), nullptr);
  EXPECT_TRUE(view_->GetHint()->IsWindowVisible());
}

TEST_F(ResTplManagerTest, AvailabilityAttachAndDetachKeepListAndChoicesInStepAndSaveTheUsersCopy) {
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Tiere", false));
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Pflanzen", false));
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Eigene", true));
  const std::vector<std::string> offered = NonUserTitles();
  // Three albums make the first and the last different and leave at least one between them, which
  // the later comparisons of the choices rely on.
  ASSERT_GE(offered.size(), 3u);
  MakeFrame();
  ShowCliparts();

  Choose(CResAvailableTypeDialog::IDC_NONE);
  EXPECT_EQ(category_->GetUsedType(kClipartType), kResUsedNone);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(Enabled(ID_RTM_ATTACH));
  EXPECT_FALSE(Enabled(ID_RTM_DETACH));
  EXPECT_NE(SavedEntry().find("used_type=\"1\""), std::string::npos) << SavedEntry();

  Choose(CResAvailableTypeDialog::IDC_ALL);
  EXPECT_EQ(Rows(), offered);  // the user's own album is never offered here
  // With every album available there is nothing left to attach, and a selected row cannot be
  // detached either, because the rows do not come from a list chosen by hand.
  EXPECT_FALSE(Enabled(ID_RTM_ATTACH));
  Select(0);
  EXPECT_FALSE(Enabled(ID_RTM_DETACH));

  Choose(CResAvailableTypeDialog::IDC_CUSTOM);
  // Switching to custom starts with nothing attached, so all the albums move from the rows to the
  // choices.
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Options(), offered);
  ASSERT_TRUE(Enabled(ID_RTM_ATTACH));
  // Attach the first and the last album offered; a cancelled dialog changes nothing.
  kv::uitest::WhenModal([] {
    if (CWnd* dialog = CWnd::GetActiveWindow()) dialog->SendMessage(WM_COMMAND, IDCANCEL);
  });
  // The dialog's modal loop runs inside this call, so its answer has to be registered beforehand.
  // Once the call returns, the dialog is closed and the rows can be compared.
  frame_->SendMessage(WM_COMMAND, ID_RTM_ATTACH);
  EXPECT_TRUE(Rows().empty());
  kv::uitest::WhenModal([] {
    auto* dialog = dynamic_cast<CResTplAddResourcesDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Attach Resources");
    CListBox& list = dialog->GetListBox();
    list.SetSel(0, TRUE);
    list.SetSel(list.GetCount() - 1, TRUE);
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
  frame_->SendMessage(WM_COMMAND, ID_RTM_ATTACH);
  EXPECT_EQ(Rows(), (std::vector<std::string>{offered.front(), offered.back()}));
  EXPECT_EQ(Titles(), Rows());
  // With a, b, c, d offered, the rows are now a, d and the choices b, c: an album is either
  // attached or on offer, not both.
  EXPECT_EQ(Options(), std::vector<std::string>(offered.begin() + 1, offered.end() - 1));
  const std::string saved = SavedEntry();
  EXPECT_NE(saved.find("used_type=\"2\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("title=\"" + offered.back() + "\""), std::string::npos) << saved;

  // Detaching both: No keeps them, Yes moves them back, the last row first.
  Select(0);
  Select(1);
  ASSERT_TRUE(Enabled(ID_RTM_DETACH));
  kv::MessageRecorder messages;
  // The answers are used up in this order: the first detach command gets No and the second Yes.
  messages.QueueAnswer(IDNO);
  messages.QueueAnswer(IDYES);
  frame_->SendMessage(WM_COMMAND, ID_RTM_DETACH);
  EXPECT_EQ(Rows().size(), 2u);
  frame_->SendMessage(WM_COMMAND, ID_RTM_DETACH);
  // One question for each command, not for each selected row; the number of albums is part of its
  // text.
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "You are about to make unavailable 2 resources album(s) of type `" + type_->GetName() +
                                     "` for category " + kCardCategory + ". Are you sure?");
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Titles().empty());
  // Traced with a, b, c, d: the choices are b, c. Detaching from the last row upwards appends d
  // and then a, which gives b, c, d, a.
  std::vector<std::string> back(offered.begin() + 1, offered.end() - 1);
  back.push_back(offered.back());
  back.push_back(offered.front());
  EXPECT_EQ(Options(), back);
  EXPECT_EQ(SavedEntry().find("<album "), std::string::npos) << SavedEntry();
  // The shipped file stays as it was.
  EXPECT_EQ(kv::test::ReadFile(installed_), installedText_);
}

TEST_F(ResTplManagerTest, ChoosingInTheCellReplacesTheAlbumAndARefusedTitleKeepsTheOldOne) {
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Tiere", false));
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Pflanzen", false));
  ASSERT_TRUE(type_->CreateAlbum("Testarchiv Zweite", false));
  // Two albums whose titles differ in letter case only: the first takes the title.
  type_->FindAlbum("Testarchiv Zweite")->SetTitle("TESTARCHIV TIERE");
  // The category is prepared before the window exists, so the list has to show these two albums
  // from its first fill.
  ASSERT_TRUE(category_->SetUsedType(kClipartType, kResUsedCustom));
  ASSERT_TRUE(category_->AddUsedAlbum(kClipartType, "Testarchiv Tiere"));
  ASSERT_TRUE(category_->AddUsedAlbum(kClipartType, "Testarchiv Pflanzen"));
  MakeFrame();
  ShowCliparts();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Testarchiv Tiere", "Testarchiv Pflanzen"}));
  const std::vector<std::string> options = Options();
  // The choices leave out attached albums by exact title, so the capital spelling is still on
  // offer although the category will refuse it.
  ASSERT_NE(std::find(options.begin(), options.end(), "TESTARCHIV TIERE"), options.end());
  CResTplManagerListCtrl& list = *view_->GetList();

  // Opens the choice over a row's cell with a click on the focused row and picks `title`.
  auto choose = [&](int row, const std::string& title) {
    // The row gets the focus first because the choice opens on a click on a row that already has
    // it.
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CRect cell;
    list.GetItemRect(row, &cell, LVIR_BOUNDS);
    kv::uitest::Click(&list, CPoint(cell.left + 20, cell.CenterPoint().y));
    auto* choice = dynamic_cast<CComboBox*>(list.GetDlgItem(IDC_INPLACE_LIST));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetLBText(0), Rows()[size_t(row)]);  // the row's own album heads the choice
    const int entry = choice->FindStringExact(-1, title);
    ASSERT_GE(entry, 0);
    choice->SetCurSel(entry);
    // Picking an entry by program is not yet a decision; moving the focus from the choice back to
    // the list ends the editing and applies it.
    list.SetFocus();
    kv::uitest::Pump();
  };

  // "Testarchiv Pflanzen" cannot become "TESTARCHIV TIERE" (taken in other letters): row and category keep it.
  choose(1, "TESTARCHIV TIERE");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Testarchiv Tiere", "Testarchiv Pflanzen"}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Testarchiv Tiere", "Testarchiv Pflanzen"}));
  EXPECT_EQ(list.AlbumAt(1), type_->FindAlbum("Testarchiv Pflanzen"));
  EXPECT_FALSE(list.IsOpenedByClick());
  // The refused change must not leave the kept album among the choices as well.
  EXPECT_EQ(Count(Options(), "Testarchiv Pflanzen"), 0);

  // Another album takes the row's place; the old one becomes a choice, the file follows.
  const std::string other = Options().front();
  // Makes sure the second pick is a title the category can accept; otherwise it would just repeat
  // the refusal above.
  ASSERT_NE(other, "TESTARCHIV TIERE");
  choose(1, other);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Testarchiv Tiere", other}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Testarchiv Tiere", other}));
  EXPECT_EQ(list.AlbumAt(1)->GetTitle(), other);
  EXPECT_EQ(Count(Options(), other), 0);
  // The replaced album goes to the end of the choices, as a detached one does.
  EXPECT_EQ(Options().back(), "Testarchiv Pflanzen");
  EXPECT_NE(SavedEntry().find("title=\"" + other + "\""), std::string::npos) << SavedEntry();
  EXPECT_EQ(SavedEntry().find("title=\"Pflanzen\""), std::string::npos) << SavedEntry();
}

}  // namespace
