// The category window of the main window over the shipped skin and catalogue: the
// categories and template albums of template selection, the choice of an album filling
// the template view, the kind of paper, the resource types of project editing and the
// way back to the previous screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include <QTimer>

#include "albums/KVAlbum.h"
#include "albums/ResType.h"
#include "albums/UserMgr.h"
#include "platform/MessageBox.h"
#include "platform/ui/ListCtrl.h"
#include "albums/Occasion.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "shell/photo/TwainMgr.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/shell/support/SaneTestConfig.h"
#include "tests/support/TestPaths.h"
#include "ui/XMLListCtrl.h"

namespace {

class CategWndTest : public kv::test::MainWndFixture {
 protected:
  CCategWnd* Categories(int group = CMainWnd::kGroupSelTpl) const { return CCategWnd::OfGroup(*main_, group); }
  static std::vector<std::string> Texts(CXMLListCtrl* list) {
    std::vector<std::string> texts;
    for (int i = 0; list && i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, 0));
    return texts;
  }
  static int blankCount(CPrjType* type) { return type->GetCategories(true).GetCount(); }
  static int Selected(CXMLListCtrl* list) { return list ? list->GetNextItem(-1, LVNI_SELECTED) : -1; }
  // A click on the middle of a row, as the user chooses it.
  static void ClickRow(CXMLListCtrl* list, int index) {
    RECT row{};
    ASSERT_TRUE(list->GetItemRect(index, &row, LVIR_BOUNDS));
    kv::uitest::Click(list, CRect(row).CenterPoint());
    kv::PumpUiEvents();
  }
  // Template selection for the greeting cards with their categories of blank paper.
  void EnterCards() {
    main_->SetCurrentPrjType(objects_->FindPrjType(1));
    main_->SetBlankoMode(TRUE);
    Enter(APPMODE_SELECT_TEMPLATE);
  }
};

TEST_F(CategWndTest, TemplateSelectionListsTheCategoriesAndShowsTheChosenAlbum) {
  LoadPicturePlugins();
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  EnterCards();
  CCategWnd* pane = Categories();
  ASSERT_NE(pane, nullptr);
  CXMLListCtrl* types = pane->GetTypeListBox();
  CXMLListCtrl* albums = pane->GetAlbumListBox();
  ASSERT_NE(types, nullptr);
  ASSERT_NE(albums, nullptr);

  std::vector<std::string> names;
  for (CKVCategory* category : cards->GetCategories(true)) names.push_back(category->GetName());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Texts(types), names);
  // No category was current: the first is chosen and becomes the main window's.
  EXPECT_EQ(Selected(types), 0);
  CKVCategory* category = cards->GetCategories(true).GetAt(0);
  EXPECT_EQ(main_->GetCurrentCategory(), category);

  // The user clicks the category of the greeting cards: its albums follow, the own
  // templates first, and the first real album is chosen and shown.
  int cardsRow = -1;
  for (int i = 0; i < blankCount(cards); ++i)
    if (cards->GetCategories(true).GetAt(i)->HasAlbum("Grußkarten")) cardsRow = i;
  ASSERT_GE(cardsRow, 0);
  ClickRow(types, cardsRow);
  category = cards->GetCategories(true).GetAt(cardsRow);
  EXPECT_EQ(Selected(types), cardsRow);
  EXPECT_EQ(main_->GetCurrentCategory(), category);
  std::vector<std::string> albumNames;
  if (category->GetOwnTemplatesAlbum()) albumNames.push_back(category->GetOwnTemplatesAlbum()->GetName());
  for (const auto& album : category->GetAlbumList()) albumNames.push_back(album->GetName());
  ASSERT_EQ(Texts(albums), albumNames);
  const int count = int(albumNames.size());
  const int expected = count > 2 ? 1 : count - 1;
  ASSERT_EQ(Selected(albums), expected);
  auto* templates = dynamic_cast<CSelTplGroupWnd*>(main_->GetSelTplGroupWnd());
  ASSERT_NE(templates, nullptr);
  ASSERT_NE(templates->GetAlbum(), nullptr);
  EXPECT_EQ(templates->GetAlbum()->GetName(), albumNames[size_t(expected)]);
  EXPECT_EQ(main_->GetCurrentTplAlbum(), templates->GetAlbum());
  CSelectTplView* view = TemplateView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(kv::uitest::WaitFor([&] { return view->GetItems().size() == templates->GetAlbum()->GetFamilies().size(); }));
  EXPECT_FALSE(view->GetItems().empty());
  kv::PumpUiEvents();
  kv::uitest::SavePng(kv::uitest::Grab(main_), kv::uitest::ArtefactFolder() / "categwnd_template_selection.png");

  // Another album clicked by the user shows its families.
  const int other = expected == 0 ? 1 : 0;
  ASSERT_LT(other, count);
  ClickRow(albums, other);
  EXPECT_EQ(Selected(albums), other);
  ASSERT_NE(templates->GetAlbum(), nullptr);
  EXPECT_EQ(templates->GetAlbum()->GetName(), albumNames[size_t(other)]);
  EXPECT_TRUE(kv::uitest::WaitFor([&] { return view->GetItems().size() == templates->GetAlbum()->GetFamilies().size(); }));
}

TEST_F(CategWndTest, TheCurrentCategoryAndAlbumStayChosenAndThePaperButtonsSwitchTheList) {
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  CKVCategoryList& blank = cards->GetCategories(true);
  ASSERT_GE(blank.GetCount(), 1);
  CKVCategory* last = blank.GetAt(blank.GetCount() - 1);
  main_->SetCurrentCategory(last);
  EnterCards();
  CCategWnd* pane = Categories();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Selected(pane->GetTypeListBox()), blank.GetCount() - 1);
  EXPECT_EQ(main_->GetCurrentCategory(), last);

  // The design-paper button shows the other kind of categories.
  CKVCategoryList& design = cards->GetCategories(false);
  pane->SendMessage(WM_COMMAND, CCategWnd::kCmdDesignPaper, 0);
  kv::PumpUiEvents();
  EXPECT_FALSE(main_->GetBlankoMode());
  std::vector<std::string> names;
  for (CKVCategory* category : design) names.push_back(category->GetName());
  EXPECT_EQ(Texts(pane->GetTypeListBox()), names);
  pane->SendMessage(WM_COMMAND, CCategWnd::kCmdBlankoPaper, 0);
  kv::PumpUiEvents();
  EXPECT_TRUE(main_->GetBlankoMode());
  EXPECT_EQ(pane->GetTypeListBox()->GetItemCount(), blank.GetCount());
}

TEST_F(CategWndTest, BackReturnsToThePreviousScreenWithoutAStepInTheHistory) {
  Enter(APPMODE_SELECT_TYPE);
  EnterCards();
  ASSERT_EQ(intf_->GetPreviousMode(), APPMODE_SELECT_TYPE);
  const std::vector<app_mode> before(intf_->GetModeHistory().begin(), intf_->GetModeHistory().end() - 1);
  CCategWnd* pane = Categories();
  ASSERT_NE(pane, nullptr);
  pane->SendMessage(WM_COMMAND, CCategWnd::kCmdBack, 0);
  kv::PumpUiEvents();
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  EXPECT_EQ(intf_->GetModeHistory(), before);
  EXPECT_TRUE(Checked(CMainWnd::kNavType));
}

TEST_F(CategWndTest, ProjectEditingListsTheResourceTypesWithPhotosFirstChosen) {
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  CKVCategory* category = cards->GetCategories(true).GetAt(0);
  ASSERT_NE(category, nullptr);
  Enter(APPMODE_EDIT_PROJECT);
  CCategWnd* pane = Categories(CMainWnd::kGroupEditProject);
  ASSERT_NE(pane, nullptr);
  for (BYTE blanko : {BYTE(0), BYTE(1)}) {
    main_->SetBlankoMode(blanko);
    ASSERT_TRUE(pane->FillResourceTypes(nullptr, nullptr));
    kv::PumpUiEvents();
    CXMLListCtrl* types = pane->GetTypeListBox();
    std::vector<int> ids;
    for (int i = 0; i < types->GetItemCount(); ++i)
      ids.push_back(reinterpret_cast<CResTypeSel*>(types->GetItemData(i))->GetResType()->GetId());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 13), 0) << "fonts are never listed";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 11), blanko ? 0 : 1) << "design paper only without blank paper";
    const int chosen = Selected(types);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(ids[size_t(chosen)], 0) << "photos are chosen first";
    ASSERT_NE(main_->GetCurrentResType(), nullptr);
    EXPECT_EQ(main_->GetCurrentResType()->GetId(), 0);
    // The albums of the photos: the first one that is not a special album is chosen.
    CXMLListCtrl* albums = pane->GetAlbumListBox();
    const int album = Selected(albums);
    CResType* photos = main_->GetCurrentResType();
    if (albums->GetItemCount() > 0) {
      ASSERT_GE(album, 0);
      auto* chosenAlbum = reinterpret_cast<CKVAlbum*>(albums->GetItemData(album));
      bool anyOrdinary = false;
      for (int i = 0; i < albums->GetItemCount(); ++i)
        anyOrdinary |= !photos->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(albums->GetItemData(i)));
      EXPECT_EQ(!photos->IsSpecialAlbum(chosenAlbum), anyOrdinary);
    }
  }
  // The record of every entry goes with the list.
  pane->ClearTypeList();
  EXPECT_EQ(pane->GetTypeListBox()->GetItemCount(), 0);
}

TEST_F(CategWndTest, APaneWithoutItsListsFillsNothing) {
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  ASSERT_TRUE(InitXmlDocument(doc, "window", ""));
  const XmlElement element = GetRootElement(doc);
  for (const auto& [name, value] : {std::pair{"id", "1302"}, {"class", "categwnd"}, {"width", "100"}, {"height", "100"}})
    SetAttribute(element, name, value);
  auto* bare = new CCategWnd;
  ASSERT_TRUE(CXMLDibWnd::CreateSkinnedChild(bare, main_, element, WS_CHILD));
  main_->SetCurrentPrjType(objects_->FindPrjType(1));
  EXPECT_FALSE(bare->FillCategories(nullptr));
  EXPECT_FALSE(bare->FillOccasionTypes(nullptr));
  EXPECT_FALSE(bare->FillResourceTypes(nullptr, nullptr));
  EXPECT_FALSE(bare->FillWizardSlots());
  EXPECT_FALSE(bare->FillEffects());
  bare->DestroyWindow();
}

}  // namespace

namespace {

// The clipart album chosen last is chosen again when the cliparts come back, after other
// resource types and at the next start of editing, not the first album.
TEST_F(CategWndTest, TheAlbumChosenLastOfATypeIsChosenAgain) {
  CResType* cliparts = objects_->FindResType(3);
  CResType* photos = objects_->FindResType(0);
  ASSERT_TRUE(cliparts && photos);
  main_->SetCurrentResType(cliparts);
  Enter(APPMODE_EDIT_PROJECT);
  CCategWnd* pane = Categories(CMainWnd::kGroupEditProject);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->FillResourceTypes(cliparts, nullptr));
  kv::PumpUiEvents();
  CXMLListCtrl* albums = pane->GetAlbumListBox();
  const int first = Selected(albums);
  ASSERT_GE(first, 0);
  int other = -1;
  for (int i = albums->GetItemCount() - 1; i > first && other < 0; --i)
    if (!cliparts->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(albums->GetItemData(i)))) other = i;
  ASSERT_GT(other, first) << "the cliparts need two ordinary albums";
  const std::string chosen = albums->GetItemText(other, 0);
  albums->EnsureVisible(other, FALSE);
  ClickRow(albums, other);
  ASSERT_EQ(Selected(albums), other);

  ASSERT_TRUE(pane->FillResourceTypes(photos, nullptr));
  kv::PumpUiEvents();
  ASSERT_TRUE(pane->FillResourceTypes(cliparts, nullptr));
  kv::PumpUiEvents();
  ASSERT_GE(Selected(albums), 0);
  EXPECT_EQ(albums->GetItemText(Selected(albums), 0), chosen);

  // Editing entered anew, as at the next start.
  Enter(APPMODE_SELECT_TYPE);
  main_->SetCurrentResType(cliparts);
  Enter(APPMODE_EDIT_PROJECT);
  ASSERT_TRUE(pane->FillResourceTypes(cliparts, nullptr));
  kv::PumpUiEvents();
  ASSERT_GE(Selected(albums), 0);
  EXPECT_EQ(albums->GetItemText(Selected(albums), 0), chosen);
}

TEST_F(CategWndTest, DeletingAnAlbumAsksAndRefusesTheStandardAlbum) {
  kv::MessageRecorder messages;
  CResType* photos = objects_->FindResType(0);
  ASSERT_NE(photos, nullptr);
  ASSERT_TRUE(objects_->CreateAlbum(photos, "Urlaub am Meer", true));
  main_->SetCurrentResType(photos);
  Enter(APPMODE_EDIT_PROJECT);
  CCategWnd* pane = Categories(CMainWnd::kGroupEditProject);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->FillResourceTypes(photos, nullptr));
  kv::PumpUiEvents();
  CXMLListCtrl* albums = pane->GetAlbumListBox();
  auto rowOf = [&](const std::string& title) {
    for (int i = 0; i < albums->GetItemCount(); ++i)
      if (albums->GetItemText(i, 0) == title) return i;
    return -1;
  };
  auto choose = [&](int row) {
    albums->EnsureVisible(row, FALSE);
    ClickRow(albums, row);
    ASSERT_EQ(Selected(albums), row);
  };
  auto deleteCommand = [&] {
    pane->SendMessage(WM_COMMAND, CCategWnd::kCmdDeleteAlbum, 0);
    kv::PumpUiEvents();
  };

  // A special album (the first entries) is refused; the internet album is one that
  // imports nothing when chosen.
  const int internetRow = rowOf("- aus dem Internet -");
  ASSERT_GE(internetRow, 0);
  ASSERT_TRUE(photos->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(albums->GetItemData(internetRow))));
  choose(internetRow);
  deleteCommand();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Das Standardalbum kann nicht gelöscht werden!");

  // The user's album: No keeps it, Yes deletes it and the entry at its place is chosen.
  const int row = rowOf("Urlaub am Meer");
  ASSERT_GE(row, 0);
  const int count = albums->GetItemCount();
  choose(row);
  messages.Clear();
  messages.QueueAnswer(IDNO);
  deleteCommand();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Sie möchten die Archiv 1 aus der Ressource-Kategorie '" + photos->GetName() + "' löschen. Sind Sie sicher?");
  EXPECT_EQ(albums->GetItemCount(), count);
  messages.QueueAnswer(IDYES);
  deleteCommand();
  EXPECT_EQ(albums->GetItemCount(), count - 1);
  EXPECT_EQ(rowOf("Urlaub am Meer"), -1);
  EXPECT_EQ(Selected(albums), std::min(row, count - 2));
  for (CKVAlbum* album : *objects_->GetTypeAlbumList(photos)) EXPECT_NE(album->GetTitle(), "Urlaub am Meer");
}

TEST_F(CategWndTest, BackFromTheWizardToEditingAsksOnlyForAVariant) {
  kv::MessageRecorder messages;
  auto* wizard = dynamic_cast<CSelWizardGroupWnd*>(main_->GetSelWizardGroupWnd());
  ASSERT_NE(wizard, nullptr);
  Enter(APPMODE_EDIT_PROJECT);
  Enter(APPMODE_WIZARD);
  CCategWnd* pane = Categories(CMainWnd::kGroupSelWizard);
  ASSERT_NE(pane, nullptr);
  const std::vector<app_mode> history = intf_->GetModeHistory();
  auto back = [&] {
    pane->SendMessage(WM_COMMAND, CCategWnd::kCmdBack, 0);
    kv::PumpUiEvents();
  };
  // A variant made: Cancel stays in the wizard with the history as it was.
  wizard->SetWizardRunning(true);
  messages.QueueAnswer(IDCANCEL);
  back();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Soll die markierte Variante in den Bearbeitungsmodus geladen werden? ");
  EXPECT_EQ(Mode(), APPMODE_WIZARD);
  EXPECT_EQ(intf_->GetModeHistory(), history);
  // No: editing again, straight, without a step in the history.
  messages.QueueAnswer(IDNO);
  back();
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_TRUE(Checked(CMainWnd::kNavProject));
  EXPECT_EQ(intf_->GetModeHistory(), std::vector<app_mode>(history.begin(), history.end() - 1));
  // Without a variant nobody is asked.
  Enter(APPMODE_WIZARD);
  wizard->SetWizardRunning(false);
  messages.Clear();
  back();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
}

TEST_F(CategWndTest, ByOccasionTheProjectTypesAndTheirCategoriesAreListed) {
  LoadPicturePlugins();
  ASSERT_FALSE(objects_->GetOccasionList().empty()) << "no occasion shipped";
  COccasion* occasion = objects_->GetOccasionList().front();
  ASSERT_FALSE(occasion->GetPrjTypes().empty());
  auto* typePane = dynamic_cast<CSelTypeGroupWnd*>(main_->GetSelTypeGroupWnd());
  ASSERT_NE(typePane, nullptr);
  Enter(APPMODE_SELECT_TYPE);
  typePane->SetSelectionKind(1);
  main_->SetCategorySelection(occasion);
  Enter(APPMODE_SELECT_TEMPLATE);
  CCategWnd* pane = Categories();
  ASSERT_NE(pane, nullptr);
  std::vector<std::string> names;
  for (COccPrjType* entry : occasion->GetPrjTypes()) names.push_back(entry->GetName());
  EXPECT_EQ(Texts(pane->GetTypeListBox()), names);
  ASSERT_EQ(Selected(pane->GetTypeListBox()), 0);
  COccPrjType* first = occasion->GetPrjTypes().front();
  EXPECT_EQ(main_->GetCurrentPrjType(), first->FindPrjType());
  names.clear();
  for (COccCategory* entry : first->GetCategories()) names.push_back(entry->GetName());
  EXPECT_EQ(Texts(pane->GetAlbumListBox()), names);
  if (names.empty()) return;
  // The first occasion category is chosen: its category becomes current and the view
  // shows its families.
  EXPECT_EQ(Selected(pane->GetAlbumListBox()), 0);
  COccCategory* chosen = first->GetCategories().front();
  EXPECT_EQ(main_->GetCurrentCategory(), chosen->FindCategory());
  auto* templates = dynamic_cast<CSelTplGroupWnd*>(main_->GetSelTplGroupWnd());
  ASSERT_NE(templates, nullptr);
  EXPECT_EQ(templates->GetOccCategory(), chosen);
  CSelectTplView* view = TemplateView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(kv::uitest::WaitFor([&] { return !view->GetItems().empty(); }));
}

TEST_F(CategWndTest, TheWizardListsItsSlotsAndTheAlbumsOfTheChosenOne) {
  ASSERT_NE(ShowCards(), nullptr);
  auto* templates = dynamic_cast<CSelTplGroupWnd*>(main_->GetSelTplGroupWnd());
  auto* wizard = dynamic_cast<CSelWizardGroupWnd*>(main_->GetSelWizardGroupWnd());
  ASSERT_TRUE(templates && wizard);
  bool loaded = false;
  std::unique_ptr<CXmlProject> project = templates->LoadSelectedTemplate(&loaded);
  ASSERT_TRUE(project && loaded);
  CXmlSheet* side = project->GetCurrentPage() ? project->GetCurrentPage()->GetSheet(0) : nullptr;
  ASSERT_NE(side, nullptr);
  // A name field of the project's user: its slot reads the name, not the field's title.
  CUserMgr users(nullptr);
  users.Init();
  auto user = std::make_unique<CUser>(true);
  user->SetFieldValueAt(0, "Muster");
  user->SetFieldValueAt(1, "Max");
  project->SetUser(std::move(user));
  auto nameField = std::make_unique<CDrawUserData>(CRect(100, 100, 600, 160), 27);
  CDrawUserData* field = nameField.get();
  ASSERT_TRUE(side->AddObject(std::move(nameField), true));
  std::string fieldValue;
  field->GetDisplayText(fieldValue);
  ASSERT_NE(fieldValue.find("Muster"), std::string::npos);
  ASSERT_NE(fieldValue, field->GetFieldName());
  wizard->SetProject(std::move(project));
  // The wizard's pane, its view's variants made by the chosen album.
  intf_->SetAppMode(APPMODE_WIZARD);
  wizard->Show(true);
  CCategWnd* pane = Categories(CMainWnd::kGroupSelWizard);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->FillWizardSlots());
  kv::PumpUiEvents();
  CXMLListCtrl* slotList = pane->GetTypeListBox();
  ASSERT_GE(slotList->GetItemCount(), 2);
  // Backgrounds first, then (without design paper in a blank-paper category) the frames.
  EXPECT_EQ(slotList->GetItemText(0, 0), objects_->FindResType(6)->GetName());
  EXPECT_EQ(Selected(slotList), 0);
  EXPECT_EQ(wizard->GetTarget().type, objects_->FindResType(6));
  // Every picture placeholder of the page's first side follows as a slot of photos.
  int pictures = 0;
  for (const auto& object : side->GetObjectList()) pictures += dynamic_cast<CDrawPicture*>(object.get()) != nullptr;
  int photoSlots = 0;
  for (int i = 0; i < slotList->GetItemCount(); ++i) photoSlots += slotList->GetItemText(i, 0) == objects_->FindResType(0)->GetName();
  EXPECT_EQ(photoSlots, pictures);
  int fieldRow = -1;
  for (int i = 0; i < slotList->GetItemCount(); ++i)
    if (slotList->GetItemData(i) == uintptr_t(static_cast<CObject*>(field))) fieldRow = i;
  ASSERT_GE(fieldRow, 0) << "the user field has no slot";
  EXPECT_EQ(slotList->GetItemText(fieldRow, 0), fieldValue);
  // The chosen slot's albums: those of the backgrounds.
  const std::list<CKVAlbum*>* albums = objects_->GetTypeAlbumList(objects_->FindResType(6));
  ASSERT_NE(albums, nullptr);
  EXPECT_EQ(pane->GetAlbumListBox()->GetItemCount(), int(albums->size()));
  // The album chosen shows its items in the pane's item frame; "start" (1062) gives the
  // generator the visible ones: the master and one variant per item.
  ASSERT_FALSE(albums->empty());
  auto* items = wizard->FindMember<CKVObjFrameWnd>();
  ASSERT_NE(items, nullptr);
  CXMLListCtrl* albumList = pane->GetAlbumListBox();
  ClickRow(albumList, 0);
  ASSERT_TRUE(albums->front()->IsLoaded());
  const int backgrounds = albums->front()->GetObjCount();
  ASSERT_GT(backgrounds, 0);
  std::vector<CKVObj*> visible;
  items->GetVisibleObjs(visible);
  ASSERT_FALSE(visible.empty());
  CSelectWizardView* view = wizard->GetSelectView();
  ASSERT_NE(view, nullptr);
  pane->SendMessage(WM_COMMAND, MAKEWPARAM(1062, BN_CLICKED), 0);
  ASSERT_TRUE(kv::uitest::WaitFor(
      [&] { return !view->IsFilling() && view->GetItems().size() == 1 + visible.size(); }))
      << view->GetItems().size();
  EXPECT_TRUE(wizard->IsWizardRunning());
  EXPECT_TRUE(view->IsMasterItem(view->GetItems().front().get()));
  // Another slot and back, the album chosen again: its items are not doubled.
  ClickRow(slotList, 1);
  ClickRow(slotList, 0);
  ClickRow(albumList, 0);
  EXPECT_EQ(albums->front()->GetObjCount(), backgrounds);
  // A placeholder chosen becomes the wizard's target.
  if (pictures > 0) {
    const int row = slotList->GetItemCount() - 1;
    ClickRow(slotList, row);
    EXPECT_NE(wizard->GetTarget().object, nullptr);
    // The master item's object chooses its entry again.
    ClickRow(slotList, 0);
    auto* target = reinterpret_cast<CObject*>(slotList->GetItemData(row));
    EXPECT_TRUE(wizard->SelectTargetInList(target));
    EXPECT_EQ(Selected(slotList), row);
    EXPECT_FALSE(wizard->SelectTargetInList(slotList));
  }
  // The chosen album's items show in the pane's item frame.
  ClickRow(slotList, 0);
  if (albumList->GetItemCount() > 0) {
    ClickRow(albumList, 0);
    ASSERT_NE(items->GetObjContainer(), nullptr);
    EXPECT_EQ(items->GetObjContainer()->GetAlbum(), reinterpret_cast<CKVAlbum*>(albumList->GetItemData(0)));
  }
}

}  // namespace

// ---- the scan button of project editing

namespace {

bool ScanButtonShown(CCategWnd& pane) {
  CWnd* scan = pane.FindChildById(int(CCategWnd::kCmdScan));
  return scan && (scan->GetStyle() & WS_VISIBLE) != 0;
}

}  // namespace

TEST_F(CategWndTest, TheScanButtonHidesWithoutAScannerManagerAndWhileTemplatesAreMade) {
  kv::test::SaneTestConfig sane;
  sane.Configure("test\n", "");
  g_twainSources.clear();
  // Authoring mode: the profile says so before the object manager reads it.
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
  objects_.reset();
  objects_ = std::make_unique<CKVObjMgr>(&kv::SettingsStore::Instance(),
                                         kv::test::BinDir() / "DefaultSettings.ini");
  objects_->LoadResTypes();
  ASSERT_TRUE(objects_->LoadPrjTypes());
  kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "");
  Enter(APPMODE_EDIT_PROJECT);
  CCategWnd* pane = Categories(CMainWnd::kGroupEditProject);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->FindChildById(int(CCategWnd::kCmdScan)), nullptr);
  pane->UpdateScanButton();
  EXPECT_FALSE(ScanButtonShown(*pane));
  // A scanner is there, but templates are being made.
  CTwainMgr twain;
  ASSERT_TRUE(twain.IsTwainAvailable());
  ASSERT_TRUE(twain.EnumSources());
  EXPECT_FALSE(g_twainSources.empty());
  pane->UpdateScanButton();
  EXPECT_FALSE(ScanButtonShown(*pane));
  g_twainSources.clear();
}

// Entering project editing asks about the scanner without waiting for SANE (nor running the
// windows' events in the middle of the main window's layout); the button shows once SANE
// has answered.
TEST_F(CategWndTest, TheScanButtonShowsOnceSaneAnsweredWithoutHoldingUpProjectEditing) {
  kv::test::SaneTestConfig sane;
  sane.Configure("test\n", "");
  g_twainSources.clear();
  Enter(APPMODE_EDIT_PROJECT);
  CCategWnd* pane = Categories(CMainWnd::kGroupEditProject);
  ASSERT_NE(pane, nullptr);
  CTwainMgr twain;
  twain.StartLookup();
  bool eventRan = false;
  QTimer::singleShot(0, [&eventRan] { eventRan = true; });
  pane->UpdateScanButton();
  EXPECT_FALSE(eventRan) << "the check ran the windows' events";
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return ScanButtonShown(*pane); }, 30000));
  // Known now: asked again, the answer comes at once.
  pane->UpdateScanButton();
  EXPECT_TRUE(ScanButtonShown(*pane));
  // The button scans the side's background, also beside the photo albums; its tooltip says so.
  EXPECT_EQ(pane->GetToolTipCtrl().GetText(pane->FindChildById(int(CCategWnd::kCmdScan))),
            "Einen Hintergrund einscannen");
  g_twainSources.clear();
}
