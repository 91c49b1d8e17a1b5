// The template manager's frame over the shipped catalogue, with the user's data in a
// temporary folder: the tree and what it fills on expansion, renaming and deleting there,
// the list with the templates' thumbnails and their pages, the frame's messages and bars.
#include "authoring/TplManagerWnd.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "authoring/ResTplManager.h"
#include "authoring/TplManagerDocument.h"
#include "authoring/TplManagerViews.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "platform/ui/LabelEdit.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectionPane.h"
#include "tests/authoring/TplManagerFixture.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/templates/SelectionTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCards = "Grußkarte A5 gefaltet";
constexpr const char* kWallCalendar = "Wandkalender A4 hoch";

class TplManagerTest : public kv::test::TplManagerFixture {
 protected:
  // A file of the type's folder below the installed or the user's data, by its listed path.
  static fs::path TypeFile(const fs::path& root, const CPrjType* type, const std::string& listed, const std::string& ext) {
    return kv::ResolveCaseInsensitive(root / kv::DataFileRelative(kv::GetPrjTypeFolder(type) + listed + "." + ext));
  }
  static fs::path TypeFolder(const fs::path& root, const CPrjType* type) {
    return kv::ResolveCaseInsensitive(root / kv::DataFileRelative(kv::GetPrjTypeFolder(type)));
  }
  // Shows the tree node's children in the list, which then has the focus.
  void ShowNode(HTREEITEM node) {
    tree_->ExpandNode(node);
    Tree().SelectItem(node);
    frame_->SetActiveView(list_);
  }
  void SelectRows(const std::vector<int>& rows) {
    List().SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Runs a list command whose file dialog is answered with `file`.
  void ChooseFile(UINT id, const fs::path& file) {
    kv::uitest::WhenModal([file] { kv::uitest::AnswerFileDialog(true, file.string()); });
    list_->SendMessage(WM_COMMAND, id);
    EXPECT_EQ(kv::uitest::DropModalActions(), 0u) << "no file dialog for " << file;
  }
};

TEST_F(TplManagerTest, TheTreeShowsTheCatalogueAndTheListTheSelectedNodesChildren) {
  MakeFrame();
  const HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Tree().GetItemText(root), "Vorlagen");
  std::vector<std::string> types;
  for (CPrjType* type : manager_->GetPrjTypeList()) types.push_back(type->GetName());
  EXPECT_EQ(Children(root), types);
  const HTREEITEM firstType = Tree().GetChildItem(root);
  EXPECT_EQ(Children(firstType), (std::vector<std::string>{"Blanko", "DP"}));

  // Categories, albums and families appear on expansion; single templates show in cyan.
  const HTREEITEM cards = CategoryNode(kCards);
  ASSERT_NE(cards, nullptr);
  const HTREEITEM album = ChildNamed(cards, "Grußkarten");
  ASSERT_NE(album, nullptr);
  tree_->ExpandNode(album);
  ASSERT_EQ(Children(album).size(), 3u);
  int image = -1, selected = -1;
  Tree().GetItemImage(Tree().GetChildItem(album), image, selected);
  EXPECT_EQ(image, 0);
  HTREEITEM single = ChildNamed(album, Children(album)[2]);
  Tree().GetItemImage(single, image, selected);
  EXPECT_EQ(std::pair(image, selected), std::pair(3, 4));
  EXPECT_FALSE(Tree().ItemHasChildren(single));

  // The root lists the project types; an album its families, with the counts below.
  Tree().SelectItem(root);
  EXPECT_EQ(Rows(), types);
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / " + std::to_string(types.size()) + " Objekte");
  EXPECT_FALSE(frame_->GetStatusBar().IsProgressVisible());
  EXPECT_EQ(frame_->SendMessage(WM_TM_GET_SORT_KEY), 0);  // nothing to sort by
  Tree().SelectItem(album);
  EXPECT_EQ(Rows(), Children(album));
  EXPECT_EQ(frame_->GetSortToolBar().GetComboBox().GetCount(), 2);
  EXPECT_EQ(frame_->SendMessage(WM_TM_GET_SORT_KEY), 1);
  List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Status(), "1 Objekt(e) ausgewählt / 3 Objekte");

  // Opening a row selects its node, which lists the family's templates.
  frame_->SendMessage(WM_TM_STATUS_TEXT, 0, 0);
  EXPECT_EQ(Status(), "");
  list_->SendMessage(WM_COMMAND, ID_TM_OPEN);
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), Children(album)[0]);
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Rows()[0].substr(0, 18), "\\karten\\geburtstag");
}

TEST_F(TplManagerTest, TheTreeTakesAThirdOfTheWidth) {
  for (const auto& [width, tree] : {std::pair(900, 300), std::pair(901, 300), std::pair(902, 301)}) {
    MakeFrame(width);
    auto* outer = dynamic_cast<CSplitterWnd*>(tree_->GetParent());
    ASSERT_NE(outer, nullptr);
    int current = 0, minimum = 0;
    outer->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, tree) << width;
    parent_.DestroyWindow();
  }
}

TEST_F(TplManagerTest, AFamilyShowsItsTemplatesThumbnailsPageByPage) {
  CKVCategory* calendar = Category(kWallCalendar);
  ASSERT_NE(calendar, nullptr);
  ASSERT_GE(calendar->GetUnitCount(), 3);
  auto* album = dynamic_cast<CTplAlbum*>(calendar->GetAlbumList().front().get());
  CXmlTplFamily* family = album->GetFamilies().front().get();
  ASSERT_TRUE(family->Read(false));
  ASSERT_GE(family->GetTemplateList().size(), 2u);
  // The second template has previews, the first none.
  SavePreviews(calendar, family->GetTemplateList()[1]);
  kv::SettingsStore::Instance().WriteProfileInt("Settings\\Thumbnails\\TplManager", "thumbcx", 120);
  kv::SettingsStore::Instance().WriteProfileInt("Settings\\Thumbnails\\TplManager", "spacingcx", 40);
  kv::SettingsStore::Instance().WriteProfileInt("Settings\\Thumbnails\\TplManager", "thumbcy", 90);
  kv::SettingsStore::Instance().WriteProfileInt("Settings\\Thumbnails\\TplManager", "spacingcy", 20);
  MakeFrame();
  EXPECT_FALSE(frame_->GetNavigateToolBar().IsWindowVisible());
  frame_->SendMessage(WM_TM_FILL_LIST, 0, LPARAM(static_cast<CObject*>(family)));
  ASSERT_EQ(List().GetItemCount(), int(family->GetTemplateList().size()));
  EXPECT_EQ(RowImage(0), -1);
  EXPECT_EQ(RowImage(1), 0);
  EXPECT_EQ(List().SetIconSpacing(-1, -1), CSize(150, 110));

  // The page box lists the units; only the forward buttons are on at the first page.
  CManagerPageToolBar& pages = frame_->GetNavigateToolBar();
  EXPECT_TRUE(pages.IsWindowVisible());
  CComboBox& box = pages.GetComboBox();
  ASSERT_EQ(box.GetCount(), calendar->GetUnitCount());
  EXPECT_EQ(box.GetLBText(2), calendar->GetUnit(2)->GetName());
  // The page commands belong to the list: they work while it is the active view.
  frame_->SetActiveView(list_);
  auto enabled = [&](UINT id) {
    frame_->UpdateBars();
    return pages.IsButtonEnabled(id);
  };
  EXPECT_FALSE(enabled(kv::kCmdManagerFirstPage));
  EXPECT_FALSE(enabled(kv::kCmdManagerPrevPage));
  EXPECT_TRUE(enabled(kv::kCmdManagerNextPage));
  EXPECT_TRUE(enabled(kv::kCmdManagerLastPage));

  // Choosing a page in the box shows its previews; an index no entry has changes nothing.
  box.SetCurSel(2);
  pages.SendMessage(WM_COMMAND, MAKEWPARAM(kv::kIdManagerPageBox, CBN_SELCHANGE), LPARAM(box.GetSafeHwnd()));
  EXPECT_EQ(list_->GetCurrentUnit(), 2);
  frame_->SendMessage(WM_TM_PAGE, 2, 99);
  EXPECT_EQ(box.GetCurSel(), 2);

  // Last, then next, stays on the last page; the box follows.
  ASSERT_TRUE(frame_->RunCommand(kv::kCmdManagerLastPage));
  EXPECT_EQ(list_->GetCurrentUnit(), calendar->GetUnitCount() - 1);
  EXPECT_EQ(box.GetCurSel(), calendar->GetUnitCount() - 1);
  EXPECT_FALSE(frame_->RunCommand(kv::kCmdManagerNextPage));
  EXPECT_EQ(list_->GetCurrentUnit(), calendar->GetUnitCount() - 1);
  ASSERT_TRUE(frame_->RunCommand(kv::kCmdManagerFirstPage));
  EXPECT_EQ(RowImage(1), 0);  // the item keeps its own slot

  // A family of a category of one page hides the page bar.
  CXmlTplFamily* card = dynamic_cast<CTplAlbum*>(Category(kCards)->GetAlbumList().front().get())->GetFamilies().front().get();
  frame_->SendMessage(WM_TM_FILL_LIST, 0, LPARAM(static_cast<CObject*>(card)));
  EXPECT_FALSE(pages.IsWindowVisible());
  // Opening a template does nothing.
  List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  const HTREEITEM before = Tree().GetSelectedItem();
  list_->SendMessage(WM_COMMAND, ID_TM_OPEN);
  EXPECT_EQ(Tree().GetSelectedItem(), before);
}

TEST_F(TplManagerTest, OnlyAlbumsAndFamiliesOfSeveralTemplatesAreRenamedAndTakenNamesAreRefused) {
  MakeFrame();
  const HTREEITEM cards = CategoryNode(kCards);
  ASSERT_NE(cards, nullptr);
  const HTREEITEM album = ChildNamed(cards, "Grußkarten");
  tree_->ExpandNode(album);
  const HTREEITEM family = Tree().GetChildItem(album);
  HTREEITEM single = family;
  while (Tree().GetNextSiblingItem(single)) single = Tree().GetNextSiblingItem(single);
  const HTREEITEM root = Tree().GetRootItem();
  for (HTREEITEM node : {root, Tree().GetChildItem(root), Tree().GetChildItem(Tree().GetChildItem(root)), cards, single})
    EXPECT_EQ(kv::TreeEditLabel(Tree(), node), nullptr) << Tree().GetItemText(node);

  auto rename = [&](HTREEITEM node, const std::string& text) {
    CWnd* editor = kv::TreeEditLabel(Tree(), node);
    if (!editor) return false;
    editor->SetWindowText(text);
    kv::TreeEndEditLabelNow(Tree(), false);
    return Tree().GetItemText(node) == text;
  };
  EXPECT_FALSE(rename(album, "grußkarten"));
  EXPECT_FALSE(rename(album, "Hochzeit"));
  EXPECT_TRUE(rename(album, "Karten"));
  EXPECT_EQ(Category(kCards)->GetAlbumList().front()->GetName(), "Karten");
  EXPECT_TRUE(rename(family, "Geburtstagskarten"));
  auto* model = dynamic_cast<CXmlTplFamily*>(reinterpret_cast<CObject*>(Tree().GetItemData(family)));
  EXPECT_EQ(model->GetName(), "Geburtstagskarten");
  // The names are in the user's copy of the category file; the installed one is untouched.
  const std::string written = kv::test::ReadFile(kv::CategoryCollectionFile(Category(kCards)));
  EXPECT_NE(written.find("name=\"Karten\""), std::string::npos);
}

TEST_F(TplManagerTest, DeletingInTheTreeAsksAndDropsTheNodeOfARemovedFamilyAlsoWhenTheFileFails) {
  MakeFrame();
  const HTREEITEM album = ChildNamed(CategoryNode(kCards), "Grußkarten");
  tree_->ExpandNode(album);
  auto* model = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(album)));
  const HTREEITEM family = Tree().GetChildItem(album);
  Tree().SelectItem(family);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDNO);
  tree_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(model->GetFamilyCount(), 3);
  EXPECT_EQ(Children(album).size(), 3u);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Sie möchten die Vorlage(n) Variante(n) 1 aus dem Vorlagen-Archiv 'Grußkarten' löschen. Sind Sie sicher?");

  // The category file cannot be written: the family is gone all the same, so its node
  // goes, the album is shown, and the message names the file.
  const std::string file = kv::CategoryCollectionFile(model->GetCategory());
  fs::create_directories(file);
  messages.Clear();
  messages.QueueAnswer(IDYES);
  messages.QueueAnswer(IDNO);
  tree_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(model->GetFamilyCount(), 2);
  EXPECT_EQ(Children(album).size(), 2u);
  EXPECT_EQ(Tree().GetSelectedItem(), album);
  EXPECT_EQ(Rows(), Children(album));
  ASSERT_GE(messages.Texts().size(), 3u);
  EXPECT_NE(messages.Texts().back().find(file), std::string::npos);
}

// The panels refuse names taken in other letters and write changes only when there are any.
TEST_F(TplManagerTest, ThePanelsRefuseTakenNamesAndCaseOnlyChangesAreNone) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  auto* album = dynamic_cast<CTplAlbum*>(cards->GetAlbumList().front().get());
  ASSERT_TRUE(album->GetFamilies()[0]->Read(false) && album->GetFamilies()[2]->Read(false));
  CXmlTplFamily* family = album->GetFamilies()[0].get();
  CXmlTplFamily* single = album->GetFamilies()[2].get();
  ASSERT_TRUE(single->IsSingleTemplate());
  CTplManagerDetailsView& details = *frame_->GetDetailsView();
  // Saving belongs to the details pane: it works while the pane is the active view.
  frame_->SetActiveView(&details);
  kv::MessageRecorder messages;

  struct Case {
    int kind;
    CObject* object;
    UINT field;
    std::string text;
    bool modified;
    std::string refusal;  // the start of the message, empty when it is saved
  };
  const std::string otherFamily = album->GetFamilies()[1]->GetName();
  const Case cases[] = {
      {kTmDetailsAlbum, album, CTplAlbumPropertiesDlg::IDC_NAME, "HOCHZEIT", true, "Das Vorlagen-Archiv 'HOCHZEIT'"},
      {kTmDetailsAlbum, album, CTplAlbumPropertiesDlg::IDC_NAME, "grußkarten", false, ""},
      {kTmDetailsFamily, family, CXmlTplFamilyPropertiesDialog::IDC_NAME, kv::ToUpper(otherFamily), true,
       "Die Vorlagen-Familie '" + kv::ToUpper(otherFamily) + "'"},
      {kTmDetailsFamily, single, CXmlTplFamilyPropertiesDialog::IDC_NAME, "Anders", false, ""},
      {kTmDetailsFamily, family, CXmlTplFamilyPropertiesDialog::IDC_NAME, "Geburtstag bunt", true, ""},
  };
  for (const Case& c : cases) {
    frame_->SendMessage(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, c.kind), LPARAM(c.object));
    CPropertyPanel* panel = details.GetPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetDlgItemText(c.field, c.text);
    EXPECT_EQ(panel->IsModified(), c.modified) << c.text;
    if (!c.modified) continue;
    messages.Clear();
    frame_->UpdateBars();
    EXPECT_TRUE(frame_->GetToolBar().IsButtonEnabled(ID_TM_SAVE)) << c.text;
    EXPECT_EQ(frame_->RunCommand(ID_TM_SAVE), true);
    if (c.refusal.empty()) {
      EXPECT_TRUE(messages.Texts().empty()) << c.text;
      EXPECT_FALSE(panel->IsModified());
    } else {
      ASSERT_EQ(messages.Texts().size(), 1u) << c.text;
      EXPECT_EQ(messages.Texts()[0].substr(0, c.refusal.size()), c.refusal);
    }
  }
  EXPECT_EQ(album->GetName(), "Grußkarten");
  EXPECT_EQ(family->GetName(), "Geburtstag bunt");
  // Categories and project types have the panels the occasion manager shows them in.
  frame_->SendMessage(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsCategory), LPARAM(cards));
  ASSERT_NE(dynamic_cast<CCategoryPropertiesDialog*>(details.GetPanel()), nullptr);
  EXPECT_EQ(details.GetPanel()->GetShownObject(), cards);
  EXPECT_FALSE(details.GetPanel()->IsModified());
  frame_->SendMessage(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsPrjType), LPARAM(cards->GetPrjType()));
  ASSERT_NE(dynamic_cast<CProjectTypePropertiesDialog*>(details.GetPanel()), nullptr);
  EXPECT_EQ(details.GetPanel()->GetShownObject(), cards->GetPrjType());
  // The family file written is the user's copy.
  EXPECT_NE(kv::test::ReadFile(kv::DataFileForWriting(manager_->GetDataPath() + cards->GetPrjType()->GetDataPath() +
                                                      family->GetPath() + "." + cards->GetPrjType()->GetFamilyExtension()))
                .find("Geburtstag bunt"),
            std::string::npos);
}

// The template panel writes the user's copy with a new modification time and previews, and
// the list shows the new thumbnail; a switch by selection applies edits, a refresh drops them.
TEST_F(TplManagerTest, TheTemplatePanelSavesTheUsersCopyAndASwitchAppliesOrDropsEdits) {
  CKVCategory* cards = Category(kCards);
  auto* album = dynamic_cast<CTplAlbum*>(cards->GetAlbumList().front().get());
  CXmlTplFamily* family = album->GetFamilies()[0].get();
  MakeFrame();
  frame_->SendMessage(WM_TM_FILL_LIST, 0, LPARAM(static_cast<CObject*>(family)));
  ASSERT_GE(List().GetItemCount(), 2);
  EXPECT_EQ(RowImage(0), -1);  // the shipped templates have no previews
  auto* project = dynamic_cast<CXmlProject*>(reinterpret_cast<CObject*>(List().GetItemData(0)));
  const std::string installed = project->GetPathName();
  const std::string shipped = kv::test::ReadFile(installed);
  const std::time_t before = project->GetModifiedTime();

  List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  CTplManagerDetailsView& details = *frame_->GetDetailsView();
  ASSERT_EQ(details.GetCurrentKind(), kTmDetailsTemplate);
  CTemplatePropertiesDialog& panel = details.GetTemplatePanel();
  EXPECT_EQ(panel.GetDlgItemText(CTemplatePropertiesDialog::IDC_CATEGORY), cards->GetName());
  EXPECT_EQ(panel.GetDlgItemText(CTemplatePropertiesDialog::IDC_TITLE), project->GetTitle());
  panel.SetDlgItemText(CTemplatePropertiesDialog::IDC_TITLE, kv::ToUpper(project->GetTitle()));
  EXPECT_FALSE(panel.IsModified());
  panel.SetDlgItemText(CTemplatePropertiesDialog::IDC_TITLE, "Neuer Titel");
  frame_->SetActiveView(&details);
  ASSERT_TRUE(frame_->RunCommand(ID_TM_SAVE));
  EXPECT_FALSE(panel.IsModified());
  EXPECT_EQ(kv::test::ReadFile(installed), shipped);
  const fs::path copy = kv::WritableCopyOf(installed);
  ASSERT_TRUE(fs::exists(copy));
  std::unique_ptr<CXmlProject> saved = cards->CreateEmptyProject();
  ASSERT_TRUE(saved->Load(copy.string(), false, true));
  EXPECT_EQ(saved->GetTitle(), "Neuer Titel");
  EXPECT_GE(saved->GetModifiedTime(), before);
  EXPECT_NE(saved->LoadStoredPreview(0, 0), nullptr);
  EXPECT_EQ(RowImage(0), 0);  // the item shows its new thumbnail

  // Selecting the next template applies the pending edit; a refresh drops it.
  panel.SetDlgItemText(CTemplatePropertiesDialog::IDC_AUTHOR, "Jemand");
  List().SetItemState(0, 0, LVIS_SELECTED);
  List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(project->GetAuthor(), "Jemand");
  auto* second = dynamic_cast<CXmlProject*>(reinterpret_cast<CObject*>(List().GetItemData(1)));
  const std::string author = second->GetAuthor();
  panel.SetDlgItemText(CTemplatePropertiesDialog::IDC_AUTHOR, "Verworfen");
  frame_->SendMessage(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsTemplate), LPARAM(project));
  EXPECT_EQ(second->GetAuthor(), author);
  frame_->SendMessage(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsNone), 0);
  EXPECT_EQ(details.GetPanel(), nullptr);
}

// Moving and sorting reorder the model, the items and the tree; the first item stays first.
TEST_F(TplManagerTest, MovingAnAlbumToTheFrontReordersModelListAndTree) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  const HTREEITEM node = CategoryNode(kCards);
  tree_->ExpandNode(node);
  Tree().SelectItem(node);
  ASSERT_EQ(Rows()[1], "Hochzeit");
  frame_->SetActiveView(list_);
  List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(frame_->RunCommand(kv::kCmdManagerMoveTop));
  EXPECT_EQ(cards->GetAlbumList().front()->GetName(), "Hochzeit");
  EXPECT_EQ(Rows()[0], "Hochzeit");
  ASSERT_FALSE(Children(node).empty());
  EXPECT_EQ(Children(node)[0], "Hochzeit");
  const std::string written = kv::test::ReadFile(kv::CategoryCollectionFile(cards));
  EXPECT_LT(written.find("name=\"Hochzeit\""), written.find("name=\"Grußkarten\""));
  // The first item to the front, and sorting by "Benutzerdefiniert..." (key 0), change nothing.
  const std::vector<std::string> order = Rows();
  List().SetItemState(1, 0, LVIS_SELECTED);
  List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  frame_->RunCommand(kv::kCmdManagerMoveTop);
  CComboBox& keys = frame_->GetSortToolBar().GetComboBox();
  keys.SetCurSel(keys.GetCount() - 1);
  ASSERT_EQ(frame_->SendMessage(WM_TM_GET_SORT_KEY), 0);
  frame_->RunCommand(kv::kCmdManagerSortDescending);
  EXPECT_EQ(Rows(), order);
  EXPECT_EQ(Children(node), order);
}

TEST_F(TplManagerTest, NewAlbumsInTheListTakeTheNextFreeNameAndOpenTheirLabel) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  const HTREEITEM node = CategoryNode(kCards);
  Tree().SelectItem(node);
  frame_->SetActiveView(list_);
  const size_t before = cards->GetAlbumList().size();
  for (int i = 0; i < 3; ++i) {
    list_->SendMessage(WM_COMMAND, ID_TM_NEW);
    ASSERT_NE(List().GetEditControl(), nullptr);
    kv::ListCancelEditLabel(List());
  }
  ASSERT_EQ(cards->GetAlbumList().size(), before + 3);
  EXPECT_EQ(cards->GetAlbumList().back()->GetName(), "Neues Archiv (3)");
  EXPECT_EQ(Rows().back(), "Neues Archiv (3)");
  EXPECT_EQ(Children(node).back(), "Neues Archiv (3)");
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / " + std::to_string(before + 3) + " Objekte");
  const std::string written = kv::test::ReadFile(kv::CategoryCollectionFile(cards));
  EXPECT_NE(written.find("name=\"Neues Archiv (2)\""), std::string::npos);
  // Nothing is made in a collection's list.
  Tree().SelectItem(Tree().GetParentItem(node));
  EXPECT_EQ(list_->OnCmdMsg(ID_TM_NEW, CN_COMMAND, nullptr, true), FALSE);
}

TEST_F(TplManagerTest, RenamingInTheListGoesToTheModelAndTheTree) {
  MakeFrame();
  const HTREEITEM node = CategoryNode(kCards);
  const HTREEITEM album = ChildNamed(node, "Grußkarten");
  tree_->ExpandNode(album);
  Tree().SelectItem(album);
  frame_->SetActiveView(list_);
  auto* model = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(album)));
  ASSERT_EQ(Rows().size(), 3u);
  // A single template is never renamed.
  EXPECT_EQ(List().EditLabel(2), nullptr);
  const std::string second = Rows()[1];
  auto rename = [&](int row, const std::string& text) {
    List().SetItemState(-1, 0, LVIS_SELECTED);
    List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_->SendMessage(WM_COMMAND, ID_TM_RENAME);
    CEdit* editor = List().GetEditControl();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(text);
    kv::uitest::Key(VK_RETURN);
    ASSERT_TRUE(kv::uitest::WaitFor([&] { return List().GetEditControl() == nullptr; }));
  };
  rename(0, second);  // taken by the second family
  EXPECT_NE(Rows()[0], second);
  const std::string first = model->GetFamilies()[0]->GetName();
  rename(0, kv::ToUpper(first));  // the same name: kept in the model
  EXPECT_EQ(Rows()[0], kv::ToUpper(first));
  EXPECT_EQ(model->GetFamilies()[0]->GetName(), first);
  rename(0, "Geburtstagskarten");
  EXPECT_EQ(model->GetFamilies()[0]->GetName(), "Geburtstagskarten");
  EXPECT_EQ(Tree().GetSelectedItem(), album);
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "Grußkarten");
  ASSERT_FALSE(Children(album).empty());
  EXPECT_EQ(Children(album)[0], "Geburtstagskarten");
}

TEST_F(TplManagerTest, DeletingInTheListAsksTwiceAndDropsTheItemsOfRemovedObjects) {
  MakeFrame();
  const HTREEITEM album = ChildNamed(CategoryNode(kCards), "Grußkarten");
  tree_->ExpandNode(album);
  Tree().SelectItem(album);
  frame_->SetActiveView(list_);
  auto* model = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(album)));
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDNO);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(Rows(), rows);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Sie möchten die Vorlage(n) Variante(n) 2 aus dem Vorlagen-Archiv 'Grußkarten' löschen. Sind Sie sicher?");

  // Yes, and No to deleting the files: the catalogue loses both, the files stay. The
  // category file cannot be written: the items go all the same and the file is named.
  CXmlTplFamily& removed = *model->GetFamilies()[0];
  ASSERT_TRUE(removed.Read(false));
  const std::string first =
      manager_->GetTemplateFilePath(removed.GetTemplateList().front(), model->GetCategory()->GetPrjType(), false);
  ASSERT_TRUE(fs::exists(first)) << first;
  const std::string file = kv::CategoryCollectionFile(model->GetCategory());
  fs::create_directories(file);
  messages.Clear();
  messages.QueueAnswer(IDYES);
  messages.QueueAnswer(IDNO);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(Rows(), std::vector<std::string>{rows[1]});
  EXPECT_EQ(Children(album), std::vector<std::string>{rows[1]});
  EXPECT_EQ(model->GetFamilyCount(), 1);
  EXPECT_TRUE(fs::exists(first)) << first;
  ASSERT_GE(messages.Texts().size(), 3u);
  EXPECT_EQ(messages.Texts()[1], "Soll die Vorlagendatei von der Festplatte gelöscht werden?");
  EXPECT_NE(messages.Texts().back().find(file), std::string::npos);
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 1 Objekte");
}

// "Neu" on an album adds family and template files of the type's folder, the installed
// one or the user's, keeping the letter case of their paths; a template listed already is
// not added again, and a file in a folder whose name only begins like the type's is refused.
TEST_F(TplManagerTest, NewOnAnAlbumAddsFilesOfTheTypeFolderOnce) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  CPrjType* type = cards->GetPrjType();
  auto* source = dynamic_cast<CTplAlbum*>(cards->FindAlbumByName("Grußkarten"));
  ASSERT_NE(source, nullptr);
  ASSERT_GE(source->GetFamilyCount(), 3);
  CXmlTplFamily& several = *source->GetFamilies()[0];
  CXmlTplFamily& single = *source->GetFamilies()[2];
  ASSERT_FALSE(several.IsSingleTemplate());
  ASSERT_TRUE(single.IsSingleTemplate());
  const fs::path familyFile = TypeFile(kv::InstalledDataFolder(), type, several.GetPath(), type->GetFamilyExtension());
  const fs::path templateFile = TypeFile(kv::InstalledDataFolder(), type, single.GetPath(), type->GetTemplateExtension());
  ASSERT_TRUE(fs::exists(familyFile) && fs::exists(templateFile));
  const std::string shipped = kv::test::ReadFile(templateFile);
  const fs::path own = TypeFolder(kv::UserDataFolder(), type) / "Eigene" / ("Mein Entwurf." + type->GetTemplateExtension());
  fs::create_directories(own.parent_path());
  fs::copy_file(templateFile, own);
  const fs::path typeFolder = TypeFolder(kv::UserDataFolder(), type);
  const fs::path sibling = typeFolder.parent_path() / (typeFolder.filename().string() + "-alt") / own.filename();
  fs::create_directories(sibling.parent_path());
  fs::copy_file(templateFile, sibling);

  const HTREEITEM node = ChildNamed(CategoryNode(kCards), "Hochzeit");
  ShowNode(node);
  auto* album = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(node)));
  ASSERT_NE(album, nullptr);
  std::vector<std::string> rows = Rows();
  kv::MessageRecorder messages;
  for (const fs::path& file : {familyFile, templateFile, templateFile, own}) ChooseFile(ID_TM_NEW, file);
  EXPECT_TRUE(messages.Texts().empty());
  rows.insert(rows.end(), {several.GetName(), single.GetName(), "Mein Entwurf"});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Children(node), rows);
  EXPECT_EQ(RowImage(int(rows.size()) - 1), 2);
  EXPECT_EQ(RowImage(int(rows.size()) - 3), 0);
  ASSERT_EQ(album->GetFamilyCount(), int(rows.size()));
  EXPECT_EQ(album->GetFamilies().back()->GetPath(), "\\Eigene\\Mein Entwurf");
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / " + std::to_string(rows.size()) + " Objekte");
  const std::string written = kv::test::ReadFile(kv::CategoryCollectionFile(cards));
  EXPECT_NE(written.find("path=\"\\Eigene\\Mein Entwurf\""), std::string::npos);

  ChooseFile(ID_TM_NEW, sibling);
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Die gewählten Vorlagen-Variante(n) befindet(en) sich nicht im richtigen Ordner!"});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(album->GetFamilyCount(), int(rows.size()));
  EXPECT_EQ(kv::test::ReadFile(templateFile), shipped);
  // Cancelled, nothing happens.
  kv::uitest::WhenModal([] { kv::uitest::AnswerFileDialog(false); });
  list_->SendMessage(WM_COMMAND, ID_TM_NEW);
  EXPECT_EQ(Rows(), rows);
}

// Deleting templates of the family shown asks twice; "Ja" to the files takes the user's
// copies and leaves the installed files, "Nein" keeps them. All templates take the family,
// and the tree shows the album.
TEST_F(TplManagerTest, DeletingTemplatesOfAFamilyTakesTheUsersFilesOnlyAndAllOfThemTheFamily) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  CPrjType* type = cards->GetPrjType();
  const HTREEITEM albumNode = ChildNamed(CategoryNode(kCards), "Grußkarten");
  tree_->ExpandNode(albumNode);
  auto* album = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(albumNode)));
  CXmlTplFamily* family = album->GetFamilies()[0].get();
  ASSERT_TRUE(family->Read(false));
  const std::string name = family->GetName();
  const StringList paths = family->GetTemplateList();
  ASSERT_GE(paths.size(), 4u);
  auto installed = [&](size_t i) { return TypeFile(kv::InstalledDataFolder(), type, paths[i], type->GetTemplateExtension()); };
  auto user = [&](size_t i) { return kv::WritableCopyOf(installed(i)); };
  for (size_t i : {1, 3}) {
    fs::create_directories(user(i).parent_path());
    fs::copy_file(installed(i), user(i));
  }
  const std::string shipped = kv::test::ReadFile(installed(1));
  ASSERT_TRUE(fs::exists(user(1)));
  ShowNode(ChildNamed(albumNode, name));
  ASSERT_EQ(Rows().size(), paths.size());

  kv::MessageRecorder messages;
  SelectRows({1, 2});
  messages.QueueAnswer(IDNO);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es werden 2 Vorlage(n) aus der Familie '" + name +
                                                       "' family gelöscht. Sind Sie sicher?"});
  EXPECT_EQ(Rows().size(), paths.size());

  StringList left = paths;
  left.erase(left.begin() + 1, left.begin() + 3);
  SelectRows({1, 2});
  messages.QueueAnswer(IDYES);
  messages.QueueAnswer(IDYES);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(family->GetTemplateList(), left);
  EXPECT_EQ(Rows().size(), left.size());
  EXPECT_FALSE(fs::exists(user(1)));
  EXPECT_EQ(kv::test::ReadFile(installed(1)), shipped);
  EXPECT_TRUE(fs::exists(installed(2)));
  CXmlTplFamily onDisk(family->GetPath(), album, false);
  ASSERT_TRUE(onDisk.Read(false));
  EXPECT_EQ(onDisk.GetTemplateList(), left);

  // "Nein" to the files: the template leaves the family, its file stays. The family file
  // cannot be written: the item goes all the same and the file is named.
  ASSERT_EQ(left[1], paths[3]);
  const fs::path familyFile = TypeFile(kv::UserDataFolder(), type, family->GetPath(), type->GetFamilyExtension());
  ASSERT_TRUE(fs::remove(familyFile));
  fs::create_directories(familyFile);
  SelectRows({1});
  messages.Clear();
  messages.QueueAnswer(IDYES);
  messages.QueueAnswer(IDNO);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  EXPECT_EQ(Rows().size(), left.size() - 1);
  EXPECT_TRUE(fs::exists(user(3)));
  ASSERT_GE(messages.Texts().size(), 3u);
  EXPECT_NE(messages.Texts().back().find(familyFile.string()), std::string::npos);

  // All of them: the family goes, and the list shows the album's families.
  const int families = album->GetFamilyCount();
  std::vector<int> all(size_t(List().GetItemCount()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  SelectRows(all);
  messages.Clear();
  messages.QueueAnswer(IDYES);
  messages.QueueAnswer(IDNO);
  list_->SendMessage(WM_COMMAND, ID_TM_DELETE);
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_EQ(messages.Texts()[0],
            "Sie möchten die Vorlage(n) Variante(n) 1 aus dem Vorlagen-Archiv 'Grußkarten' löschen. Sind Sie sicher?");
  EXPECT_EQ(album->GetFamilyCount(), families - 1);
  EXPECT_EQ(Tree().GetSelectedItem(), albumNode);
  EXPECT_EQ(list_->GetCurrentNode(), album);
  EXPECT_EQ(Rows(), Children(albumNode));
  const std::vector<std::string> shown = Rows();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), name), 0);
  EXPECT_TRUE(fs::exists(installed(0)));
}

// Import saves each chosen template into the album's category (the user's copy of an
// installed file) and lists it; a file that is no template is named and skipped.
TEST_F(TplManagerTest, ImportSavesTemplatesIntoTheAlbumsCategoryAndSkipsUnreadableOnes) {
  MakeFrame();
  CKVCategory* cards = Category(kCards);
  CPrjType* type = cards->GetPrjType();
  // A template of another category of the same type.
  std::string listed;
  for (CKVCategory* other : type->GetBlankoCategories()) {
    if (other == cards || !listed.empty()) continue;
    for (const auto& entry : other->GetAlbumList())
      if (auto* album = dynamic_cast<CTplAlbum*>(entry.get()); album && listed.empty())
        for (const auto& family : album->GetFamilies())
          if (listed.empty() && family->Read(false) && !family->GetTemplateList().empty())
            listed = family->GetTemplateList().front();
  }
  ASSERT_FALSE(listed.empty());
  const fs::path file = TypeFile(kv::InstalledDataFolder(), type, listed, type->GetTemplateExtension());
  const std::string shipped = kv::test::ReadFile(file);
  const fs::path damaged = TypeFolder(kv::UserDataFolder(), type) / ("kaputt." + type->GetTemplateExtension());
  fs::create_directories(damaged.parent_path());
  kv::test::WriteFile(damaged, "keine Vorlage");

  const HTREEITEM node = ChildNamed(CategoryNode(kCards), "Hochzeit");
  ShowNode(node);
  auto* album = dynamic_cast<CTplAlbum*>(reinterpret_cast<CObject*>(Tree().GetItemData(node)));
  const int before = album->GetFamilyCount();
  kv::MessageRecorder messages;
  ChooseFile(ID_TM_IMPORT, damaged);
  EXPECT_EQ(messages.Texts().back(), "Die Vorlage " + damaged.string() + " kann nicht gelesen werden!");
  EXPECT_EQ(album->GetFamilyCount(), before);
  messages.Clear();
  ChooseFile(ID_TM_IMPORT, file);
  EXPECT_TRUE(messages.Texts().empty());
  ASSERT_EQ(album->GetFamilyCount(), before + 1);
  EXPECT_EQ(album->GetFamilies().back()->GetPath(), listed);
  EXPECT_EQ(Rows().back(), album->GetFamilies().back()->GetName());
  EXPECT_EQ(kv::test::ReadFile(file), shipped);
  CPrjType* savedType = nullptr;
  CKVCategory* savedCategory = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(kv::WritableCopyOf(file).string(), savedType, savedCategory));
  EXPECT_EQ(savedCategory, cards);
}

// What the manager changed is what the next start shows: a renamed family, an album moved to
// the front, a template's new title and cliparts excluded from the category, all read back
// from the user's data by a fresh object manager; the installed files stay as shipped.
TEST_F(TplManagerTest, TheNextStartShowsTheRenamedFamilyTheAlbumOrderTheTitleAndNoCliparts) {
  const fs::path settingsFile = kv::test::BinDir() / "DefaultSettings.ini";
  auto start = [&] {
    manager_.reset();
    manager_ = std::make_unique<CKVObjMgr>(&settings_, settingsFile);
    ASSERT_TRUE(manager_->LoadResTypes());
    ASSERT_TRUE(manager_->LoadPrjTypes());
  };
  start();
  CKVCategory* cards = Category(kCards);
  ASSERT_NE(cards, nullptr);
  const CPrjType* type = cards->GetPrjType();
  constexpr int kCliparts = 3;
  ASSERT_NE(cards->FindResourceEntry(kCliparts), nullptr);
  ASSERT_NE(cards->GetUsedType(kCliparts), kResUsedNone);
  // The installed type folder and category file, byte by byte.
  const fs::path categoryFile = type->GetCategoryFilePath(true);
  const fs::path typeFolder = TypeFolder(kv::test::BinDir(), type);
  auto installed = [&] {
    std::map<fs::path, std::string> files{{categoryFile, kv::test::ReadFile(categoryFile)}};
    for (const auto& entry : fs::recursive_directory_iterator(typeFolder))
      if (entry.is_regular_file()) files[entry.path()] = kv::test::ReadFile(entry.path());
    return files;
  };
  const std::map<fs::path, std::string> shipped = installed();
  ASSERT_GT(shipped.size(), 1u);
  std::vector<std::string> order;
  for (const auto& album : cards->GetAlbumList()) order.push_back(album->GetName());
  ASSERT_GE(order.size(), 2u);
  ASSERT_EQ(order[1], "Hochzeit");
  std::rotate(order.begin(), order.begin() + 1, order.begin() + 2);

  MakeFrame();
  // The family is renamed in the tree.
  const HTREEITEM cardsNode = CategoryNode(kCards);
  ASSERT_NE(cardsNode, nullptr);
  const HTREEITEM albumNode = ChildNamed(cardsNode, "Grußkarten");
  ASSERT_NE(albumNode, nullptr);
  tree_->ExpandNode(albumNode);
  const HTREEITEM familyNode = Tree().GetChildItem(albumNode);
  CWnd* editor = kv::TreeEditLabel(Tree(), familyNode);
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText("Geburtstagskarten");
  kv::TreeEndEditLabelNow(Tree(), false);
  auto* family = dynamic_cast<CXmlTplFamily*>(reinterpret_cast<CObject*>(Tree().GetItemData(familyNode)));
  ASSERT_NE(family, nullptr);
  ASSERT_EQ(family->GetName(), "Geburtstagskarten");
  const std::string master = family->GetMasterPath();

  // The family's first template gets a new title, saved from the details.
  Show(family);
  int row = 0;
  while (row < List().GetItemCount() &&
         reinterpret_cast<CXmlProject*>(List().GetItemData(row))->GetPathName() != family->GetFullPath(master))
    ++row;
  ASSERT_LT(row, List().GetItemCount()) << family->GetFullPath(master);
  List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  CTplManagerDetailsView& details = *frame_->GetDetailsView();
  ASSERT_EQ(details.GetCurrentKind(), kTmDetailsTemplate);
  details.GetTemplatePanel().SetDlgItemText(CTemplatePropertiesDialog::IDC_TITLE, "Neuer Titel");
  frame_->SetActiveView(&details);
  ASSERT_TRUE(frame_->RunCommand(ID_TM_SAVE));

  // "Hochzeit" goes to the front of the category.
  ShowNode(cardsNode);
  ASSERT_EQ(Rows()[1], "Hochzeit");
  SelectRows({1});
  ASSERT_TRUE(frame_->RunCommand(kv::kCmdManagerMoveTop));
  ASSERT_EQ(Rows()[0], "Hochzeit");
  parent_.DestroyWindow();

  // The resource-template page excludes the cliparts of the category.
  CWnd resParent;
  CResTplManagerDocument resDocument;
  auto* resFrame = kv::test::OpenManagerFrame<CResTplManagerWnd>(resParent, resDocument, 900);
  ASSERT_NE(resFrame, nullptr);
  CTreeCtrl& resTree = resFrame->GetTreeView()->GetTreeCtrl();
  auto child = [&](HTREEITEM node, const std::string& text) -> HTREEITEM {
    resFrame->GetTreeView()->ExpandNode(node);
    for (HTREEITEM item = resTree.GetChildItem(node); item; item = resTree.GetNextSiblingItem(item))
      if (resTree.GetItemText(item) == text) return item;
    return nullptr;
  };
  const HTREEITEM resCategory = child(child(child(resTree.GetRootItem(), type->GetName()), "Blanko"), kCards);
  ASSERT_NE(resCategory, nullptr);
  resTree.SelectItem(resCategory);
  CResTplManagerView* view = resFrame->GetView();
  ASSERT_EQ(view->GetCategory(), cards);
  int tab = 0;
  while (manager_->GetResTypeAt(tab) && manager_->GetResTypeAt(tab)->GetId() != kCliparts) ++tab;
  view->GetTabs()->SetCurSel(tab);
  NMHDR change{view->GetTabs()->GetSafeHwnd(), CResTplManagerView::IDC_TABS, TCN_SELCHANGE};
  view->SendMessage(WM_NOTIFY, CResTplManagerView::IDC_TABS, LPARAM(&change));
  ASSERT_EQ(view->GetCurrentType(), manager_->FindResType(kCliparts));
  CResAvailableTypeDialog* panel = view->GetAvailabilityPanel();
  for (UINT id : {CResAvailableTypeDialog::IDC_ALL, CResAvailableTypeDialog::IDC_NONE, CResAvailableTypeDialog::IDC_CUSTOM})
    panel->CheckDlgButton(int(id), id == CResAvailableTypeDialog::IDC_NONE ? BST_CHECKED : BST_UNCHECKED);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(CResAvailableTypeDialog::IDC_NONE, BN_CLICKED), 0);
  ASSERT_EQ(cards->GetUsedType(kCliparts), kResUsedNone);
  resParent.DestroyWindow();

  // The next start reads the user's data.
  start();
  cards = Category(kCards);
  ASSERT_NE(cards, nullptr);
  std::vector<std::string> albums;
  for (const auto& album : cards->GetAlbumList()) albums.push_back(album->GetName());
  EXPECT_EQ(albums, order);
  CTplAlbum* greetings = nullptr;
  for (const auto& album : cards->GetAlbumList())
    if (album->GetName() == "Grußkarten") greetings = dynamic_cast<CTplAlbum*>(album.get());
  ASSERT_NE(greetings, nullptr);
  ASSERT_FALSE(greetings->GetFamilies().empty());
  // The template selection shows the album with the renamed family first and selected.
  CWnd selectionParent;
  ASSERT_TRUE(selectionParent.CreateEx(0, nullptr, "Auswahl", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 700), nullptr, 0));
  kv::test::RecordingSelectionHost host;
  host.main = &selectionParent;
  host.category = cards;
  host.type = cards->GetPrjType();
  auto* selection = new CSelectTplView(&host);
  ASSERT_TRUE(selection->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 780, 680), &selectionParent, 50));
  ASSERT_TRUE(selection->ShowAlbum(greetings, 0, false));
  auto* renamed = dynamic_cast<CXmlTplFamily*>(selection->GetSelectedObject());
  selectionParent.DestroyWindow();
  kv::uitest::Pump();
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->GetName(), "Geburtstagskarten");
  ASSERT_EQ(renamed->GetMasterPath(), master);
  // The template opens as the selection opens it, with its new title.
  bool loaded = false;
  std::unique_ptr<CXmlProject> project =
      kv::templates::LoadTemplateProject(*cards, renamed->GetFullPath(master), master, &loaded);
  ASSERT_TRUE(loaded) << renamed->GetFullPath(master);
  EXPECT_EQ(project->GetTitle(), "Neuer Titel");
  // Project editing's album pane offers no clipart type and no clipart album for the category.
  std::vector<CResType*> used;
  cards->GetUsedResTypes(used);
  EXPECT_TRUE(std::none_of(used.begin(), used.end(), [](CResType* t) { return t->GetId() == kCliparts; }));
  std::vector<CKVAlbum*> cliparts;
  cards->GetUsedAlbums(kCliparts, cliparts);
  EXPECT_TRUE(cliparts.empty());

  EXPECT_TRUE(installed() == shipped);
  // The file read above is the user's copy: the installed one still has the old title.
  kv::test::ExpectIntactArchive(renamed->GetFullPath(master));
  kv::test::ExpectWellFormedXml(kv::DataFileForWriting(categoryFile.string()));
  kv::test::ExpectWellFormedXml(kv::CategoryCollectionFile(cards));
}
}  // namespace
