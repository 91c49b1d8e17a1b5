// The resource manager's frame with real albums in a user data folder: which types the
// tree shows, renaming in the tree and the list, new, duplicated and deleted albums,
// deleted items keeping the thumbnails of the others, the status texts, the layout of
// the right half and closing while a label is edited.
#include "albums/ResManagerWnd.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResManagerViews.h"
#include "albums/ResType.h"
#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 0;

class ResManagerTest : public ::testing::Test {
 protected:
  ResManagerTest() { kv::EnsureUiApplication(); }
  void SetUp() override {
    for (const char* type : {"Picture", "Text", "Font", "Attribute"}) {
      settings_.WriteProfileInt("Settings", std::string(type) + "InstallType", 0);
      settings_.WriteProfileString("Settings", std::string(type) + "DataPath", (dir_ / type).string());
      fs::create_directories(dir_ / type);
    }
    manager_ = std::make_unique<CKVObjMgr>(&settings_);
    ASSERT_TRUE(manager_->LoadResTypes());
    pictures_ = manager_->FindResType(kPictures);
    ASSERT_NE(pictures_, nullptr);
    ASSERT_TRUE(manager_->CreateAlbum(pictures_, "Urlaub", true));
    ASSERT_TRUE(manager_->CreateAlbum(pictures_, "Natur", true));
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Verwaltung", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 640), nullptr, 0));
    frame_ = new CResManagerWnd;
    CCreateContext context;
    context.m_pCurrentDoc = &document_;
    context.m_pCurrentFrame = frame_;
    ASSERT_TRUE(frame_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 620), &parent_,
                               WS_EX_CONTROLPARENT, &context));
    std::list<CResType*> types;
    manager_->GetResTypes(types);
    for (CResType* type : types) frame_->AddResType(type);
    frame_->ActivateFrame(SW_SHOW);
    tree_ = frame_->GetAlbumsView();
    list_ = frame_->GetObjectsView();
    ASSERT_TRUE(tree_ && list_ && frame_->GetDetailsView());
  }
  void TearDown() override {
    parent_.DestroyWindow();
    kv::uitest::DropModalActions();
  }

  HTREEITEM TypeNode(const CResType* type) const {
    CTreeCtrl& tree = tree_->GetTreeCtrl();
    for (HTREEITEM node = tree.GetRootItem(); node; node = tree.GetNextSiblingItem(node))
      if (reinterpret_cast<const CResType*>(tree.GetItemData(node)) == type) return node;
    return nullptr;
  }
  std::vector<std::string> Children(HTREEITEM node) const {
    CTreeCtrl& tree = tree_->GetTreeCtrl();
    std::vector<std::string> texts;
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
      texts.push_back(tree.GetItemText(child));
    return texts;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < list_->GetListCtrl().GetItemCount(); ++i) rows.push_back(list_->GetListCtrl().GetItemText(i, 0));
    return rows;
  }
  std::string Status() { return frame_->GetStatusBar().GetStatusText(); }
  void SelectRow(int row) {
    CListCtrl& list = list_->GetListCtrl();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  void Command(CWnd* view, UINT id) { view->SendMessage(WM_COMMAND, id); }
  // The titles "albums.dat" names, read back by a fresh type.
  std::vector<std::string> StoredTitles() {
    CKVObjMgr again(&settings_);
    EXPECT_TRUE(again.LoadResTypes());
    std::vector<std::string> titles;
    if (CResType* type = again.FindResType(kPictures))
      for (const CKVAlbum* album : type->GetAlbumList()) titles.push_back(album->GetTitle());
    return titles;
  }

  kv::test::TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  CResType* pictures_ = nullptr;
  CWnd parent_;
  CResManagerDocument document_;
  CResManagerWnd* frame_ = nullptr;
  CAlbumsView* tree_ = nullptr;
  CObjectsView* list_ = nullptr;
};

TEST_F(ResManagerTest, TheTreeLeavesOutFontsAndUserDataAndShowsATypesAlbumsInTheList) {
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  std::vector<int> ids;
  for (HTREEITEM node = tree.GetRootItem(); node; node = tree.GetNextSiblingItem(node))
    ids.push_back(reinterpret_cast<CResType*>(tree.GetItemData(node))->GetId());
  EXPECT_NE(std::find(ids.begin(), ids.end(), kPictures), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 13), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 9), ids.end());
  // A type listed twice is added once.
  EXPECT_EQ(frame_->AddResType(pictures_), pictures_);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kPictures), 1);

  const HTREEITEM type = TypeNode(pictures_);
  EXPECT_EQ(Children(type), (std::vector<std::string>{"Urlaub", "Natur"}));
  tree.SelectItem(type);
  EXPECT_EQ(list_->GetShownType(), pictures_);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Urlaub", "Natur"}));
  EXPECT_EQ(Status(), "0 Archive ausgewählt / 2 Archive");
  // Nothing selected in the list: what needs a row shows disabled.
  frame_->SetActiveView(list_);
  EXPECT_FALSE(frame_->RunCommand(ID_RM_RENAME));
  SelectRow(1);
  EXPECT_EQ(Status(), "1 Archive ausgewählt / 2 Archive");
  EXPECT_EQ(frame_->GetDetailsView()->GetCurrentKind(), kRmDetailsAlbum);
}

// A type's node offers only "Neu"; an album's node also duplicating, renaming, deleting.
TEST_F(ResManagerTest, TheTreesContextMenuFollowsTheNode) {
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  const HTREEITEM type = TypeNode(pictures_);
  tree.Expand(type, TVE_EXPAND);
  auto menuOf = [&](HTREEITEM node) {
    tree.SelectItem(node);
    std::vector<std::string> shown;
    kv::uitest::WhenModal([&] {
      shown = kv::uitest::ShownMenuItems();
      kv::uitest::CloseMenus();
    });
    tree_->SendMessage(WM_CONTEXTMENU, WPARAM(tree.GetSafeHwnd()), MAKELPARAM(-1, -1));
    return shown;
  };
  EXPECT_EQ(menuOf(type), (std::vector<std::string>{"Neu"}));
  EXPECT_EQ(menuOf(tree.GetChildItem(type)), (std::vector<std::string>{"Neu", "Duplizieren", "Umbenennen", "Löschen"}));
}

TEST_F(ResManagerTest, RenamingInTheTreeStoresTheTitleAndATakenTitleIsRefused) {
  kv::MessageRecorder messages;
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  const HTREEITEM type = TypeNode(pictures_);
  tree.Expand(type, TVE_EXPAND);
  const HTREEITEM first = tree.GetChildItem(type);
  // A type's node cannot be renamed.
  EXPECT_EQ(kv::TreeEditLabel(tree, type), nullptr);

  CWnd* editor = kv::TreeEditLabel(tree, first);
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText("Ferien");
  kv::TreeEndEditLabelNow(tree, false);
  EXPECT_EQ(tree.GetItemText(first), "Ferien");
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Ferien", "Natur"}));

  editor = kv::TreeEditLabel(tree, tree.GetNextSiblingItem(first));
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText("FERIEN");
  kv::TreeEndEditLabelNow(tree, false);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Das Album/Archiv 'FERIEN' existiert bereits! Bitte wählen Sie einen anderen Namen.");
  EXPECT_EQ(Children(type), (std::vector<std::string>{"Ferien", "Natur"}));
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Ferien", "Natur"}));

  // "Schließen" while a label is edited cancels the edit and keeps the manager open.
  ASSERT_NE(kv::TreeEditLabel(tree, first), nullptr);
  kv::TreeEditControl(tree)->SetWindowText("Verworfen");
  EXPECT_FALSE(frame_->CanClose());
  EXPECT_EQ(kv::TreeEditControl(tree), nullptr);
  EXPECT_EQ(tree.GetItemText(first), "Ferien");
  EXPECT_TRUE(frame_->CanClose());
}

// In the running sheet, with the mouse: a press on "Schließen" while a name is edited does
// not take the typed name before the sheet can cancel the edit; a click elsewhere, or a
// press on the button that is let go off it, takes the name as before.
TEST_F(ResManagerTest, SchliessenDuringARenameInTheSheetCancelsOnlyTheEdit) {
  CResManagerPropertySheet sheet(nullptr);
  bool ran = false;
  auto steps = [&] {
    ran = true;
    CResManagerWnd* frame = sheet.GetResTypePage().GetFrame();
    CWnd* close = sheet.GetDlgItem(IDCANCEL);
    if (!frame || !close || !frame->GetAlbumsView() || !frame->GetObjectsView()) {
      ADD_FAILURE() << "the sheet has no frame or no Schließen";
      return;
    }
    // The focus moves only inside the active window.
    sheet.SetActiveWindow();
    kv::uitest::WaitFor([] { return QApplication::activeWindow() != nullptr; }, 3000);
    CTreeCtrl& tree = frame->GetAlbumsView()->GetTreeCtrl();
    HTREEITEM type = tree.GetRootItem();
    while (type && reinterpret_cast<const CResType*>(tree.GetItemData(type)) != pictures_) type = tree.GetNextSiblingItem(type);
    tree.Expand(type, TVE_EXPAND);
    const HTREEITEM first = tree.GetChildItem(type);
    CRect closeRect;
    close->GetClientRect(&closeRect);
    auto rename = [&](const char* text) {
      tree.SetFocus();
      CWnd* editor = kv::TreeEditLabel(tree, first);
      if (editor) editor->SetWindowText(text);
      return editor != nullptr;
    };
    auto editEnded = [&] { return kv::uitest::WaitFor([&] { return kv::TreeEditControl(tree) == nullptr; }, 3000); };

    // A click into the list takes the name.
    ASSERT_TRUE(rename("Ferien"));
    kv::uitest::Click(&frame->GetObjectsView()->GetListCtrl(), CPoint(20, 200));
    EXPECT_TRUE(editEnded());
    EXPECT_EQ(tree.GetItemText(first), "Ferien");
    EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Ferien", "Natur"}));

    // Tab leaves the editor for the next control of the sheet and takes the name there, as
    // a click elsewhere does, before "Schließen" can be reached; the sheet stays.
    ASSERT_TRUE(rename("Reise"));
    kv::uitest::Key(VK_TAB);
    EXPECT_TRUE(editEnded());
    EXPECT_EQ(tree.GetItemText(first), "Reise");
    EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Reise", "Natur"}));
    EXPECT_TRUE(sheet.IsWindowVisible());

    // Pressed on "Schließen" and let go beside it: no click, the name is taken.
    ASSERT_TRUE(rename("Sommer"));
    kv::uitest::MouseDown(kv::uitest::ToScreen(close, closeRect.CenterPoint()));
    kv::uitest::Pump();
    EXPECT_NE(kv::TreeEditControl(tree), nullptr) << "the press alone ended the edit";
    kv::uitest::MouseUp(kv::uitest::ToScreen(close, CPoint(closeRect.right + 40, closeRect.bottom + 40)));
    EXPECT_TRUE(editEnded());
    EXPECT_EQ(tree.GetItemText(first), "Sommer");
    EXPECT_TRUE(sheet.IsWindowVisible());

    // Clicked, with the events between press and release handled as a user's click has
    // them: the edit is cancelled and the sheet stays.
    ASSERT_TRUE(rename("Verworfen"));
    kv::uitest::MouseDown(kv::uitest::ToScreen(close, closeRect.CenterPoint()));
    kv::uitest::Pump();
    kv::uitest::MouseUp(kv::uitest::ToScreen(close, closeRect.CenterPoint()));
    EXPECT_TRUE(editEnded());
    for (int i = 0; i < 5; ++i) kv::uitest::Pump();
    ASSERT_TRUE(::IsWindow(sheet.GetSafeHwnd()) && sheet.IsWindowVisible()) << "the sheet closed during the edit";
    EXPECT_EQ(tree.GetItemText(first), "Sommer");
    EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Sommer", "Natur"}));

    // The next click closes.
    kv::uitest::Click(close, closeRect.CenterPoint());
  };
  kv::uitest::WhenModal([&] {
    steps();
    if (::IsWindow(sheet.GetSafeHwnd()) && sheet.IsWindowVisible()) sheet.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(ran);
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Sommer", "Natur"}));
}

TEST_F(ResManagerTest, NewDuplicatedAndDeletedAlbumsReachTreeListAndAlbumsDat) {
  kv::MessageRecorder messages;
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  const HTREEITEM type = TypeNode(pictures_);
  tree.SelectItem(type);
  Command(list_, ID_RM_NEW);
  kv::ListCancelEditLabel(list_->GetListCtrl());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Urlaub", "Natur", "Neues Archiv"}));
  EXPECT_EQ(Children(type), (std::vector<std::string>{"Urlaub", "Natur", "Neues Archiv"}));

  SelectRow(0);
  Command(list_, ID_RM_DUPLICATE);
  EXPECT_EQ(Rows().back(), "Urlaub (2)");
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Urlaub", "Natur", "Neues Archiv", "Urlaub (2)"}));

  // A rename that changes only the letter case is taken and not stored.
  CEdit* editor = list_->GetListCtrl().EditLabel(0);
  ASSERT_NE(editor, nullptr);
  editor->SetWindowText("URLAUB");
  kv::uitest::Key(VK_RETURN);
  ASSERT_TRUE(kv::uitest::WaitFor([&] { return list_->GetListCtrl().GetEditControl() == nullptr; }));
  EXPECT_EQ(Rows().front(), "URLAUB");
  EXPECT_EQ(pictures_->GetAlbumList().front()->GetTitle(), "Urlaub");
  EXPECT_EQ(StoredTitles().front(), "Urlaub");

  SelectRow(1);
  messages.QueueAnswer(IDYES);
  Command(list_, ID_RM_DELETE);
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_EQ(messages.Texts()[0],
            "Sie möchten die Archiv 1 aus der Ressource-Kategorie '" + pictures_->GetName() + "' löschen. Sind Sie sicher?");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"URLAUB", "Neues Archiv", "Urlaub (2)"}));
  EXPECT_EQ(Children(type), (std::vector<std::string>{"Urlaub", "Neues Archiv", "Urlaub (2)"}));
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"Urlaub", "Neues Archiv", "Urlaub (2)"}));
  EXPECT_EQ(Status(), "0 Archive ausgewählt / 3 Archive");
}

TEST_F(ResManagerTest, DeletingAnItemKeepsTheOtherRowsWithTheirOwnThumbnails) {
  kv::MessageRecorder messages;
  CKVAlbum* album = pictures_->FindAlbum("Urlaub");
  ASSERT_NE(album, nullptr);
  const std::unique_ptr<CKVAlbum> maker(pictures_->NewAlbumObject());
  for (int i = 0; i < 5; ++i) {
    CKVObj* obj = maker->CreateObj();
    ASSERT_NE(obj, nullptr);
    obj->SetUrl((dir_ / ("bild" + std::to_string(i) + ".jpg")).string());
    obj->SetTitle("Bild " + std::to_string(i));
    // The second has no thumbnail.
    if (i != 1) obj->SetThumbnail(CPictureInfo::CreateFilled(CSize(8, 6), RGB(40 * i, 0, 0), 24).release());
    ASSERT_TRUE(album->AddObj(obj));
  }
  album->DeleteObjects();
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  tree.Expand(TypeNode(pictures_), TVE_EXPAND);
  tree.SelectItem(tree.GetChildItem(TypeNode(pictures_)));
  ASSERT_EQ(list_->GetShownAlbum(), album);
  auto images = [&] {
    std::vector<int> result;
    for (int i = 0; i < list_->GetListCtrl().GetItemCount(); ++i) result.push_back(list_->GetRowImage(i));
    return result;
  };
  ASSERT_EQ(images(), (std::vector<int>{0, -1, 1, 2, 3}));
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 5 Objekte");
  // Item 2 of 5 (the one without thumbnail), then the first.
  for (int row : {1, 0}) {
    SelectRow(row);
    messages.QueueAnswer(IDYES);
    Command(list_, ID_RM_DELETE);
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bild 2", "Bild 3", "Bild 4"}));
  EXPECT_EQ(images(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list_->GetListCtrl().GetImageList(LVSIL_NORMAL)->GetImageCount(), 3);
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 3 Objekte");
  EXPECT_EQ(album->GetObjCount(), 3);
}

// Dragging the selected item of an album onto another album of the tree moves it; onto
// an album that refuses it (its archive damaged) it stays where it was.
TEST_F(ResManagerTest, DraggingAnItemOntoAnotherAlbumMovesOnlyWhatTheTargetTook) {
  CKVAlbum* source = pictures_->FindAlbum("Urlaub");
  CKVAlbum* target = pictures_->FindAlbum("Natur");
  ASSERT_TRUE(source && target);
  // The drag cursors come from the program's resources.
  struct ProgramFolder {
    fs::path old = kv::ProgramFolder();
    ProgramFolder() { kv::SetProgramFolder(kv::test::BinDir()); }
    ~ProgramFolder() { kv::SetProgramFolder(old); }
  } program;
  const std::unique_ptr<CKVAlbum> maker(pictures_->NewAlbumObject());
  for (int i = 0; i < 2; ++i) {
    CKVObj* obj = maker->CreateObj();
    obj->SetUrl((dir_ / ("bild" + std::to_string(i) + ".jpg")).string());
    obj->SetTitle("Bild " + std::to_string(i));
    obj->SetThumbnail(CPictureInfo::CreateFilled(CSize(8, 6), RGB(0, 0, 200), 24).release());
    ASSERT_TRUE(source->AddObj(obj));
  }
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  const HTREEITEM type = TypeNode(pictures_);
  tree.Expand(type, TVE_EXPAND);
  const HTREEITEM sourceNode = tree.GetChildItem(type);
  const HTREEITEM targetNode = tree.GetNextSiblingItem(sourceNode);
  tree.SelectItem(sourceNode);
  ASSERT_EQ(list_->GetShownAlbum(), source);
  CListCtrl& list = list_->GetListCtrl();
  auto drag = [&] {
    SelectRow(0);
    CRect icon, node;
    ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
    ASSERT_TRUE(tree.GetItemRect(targetNode, &node, TRUE));
    const CPoint from = kv::uitest::ToScreen(&list, icon.CenterPoint());
    const CPoint to = kv::uitest::ToScreen(&tree, node.CenterPoint());
    kv::uitest::MouseDown(from);
    for (int step = 1; step <= 8; ++step)
      kv::uitest::MouseMove(CPoint(from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8), kv::uitest::kLeft);
    ASSERT_TRUE(list_->IsDragging());
    // Over an album that may take it the program's own move cursor shows.
    EXPECT_NE(kv::LoadCursorResource(149), 0u);
    EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(149));
    kv::uitest::MouseUp(to);
    kv::uitest::Pump();
  };
  drag();
  EXPECT_FALSE(list_->IsDragging());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bild 1"}));
  EXPECT_EQ(source->GetObjCount(), 1);
  ASSERT_TRUE(target->IsLoaded());
  ASSERT_EQ(target->GetObjCount(), 1);
  EXPECT_EQ(target->GetFirstObj()->GetTitle(), "Bild 0");

  // A target that takes nothing: the item stays in its album.
  target->DeleteObjects();
  kv::test::WriteFile(target->ArchivePathForWriting(), "kein zip");
  drag();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bild 1"}));
  EXPECT_EQ(source->GetObjCount(), 1);
}

// The details of a selected album: "Speichern" is enabled only after an edit and stores
// it; a pane smaller than the page scrolls by the difference, a larger one not at all.
TEST_F(ResManagerTest, TheDetailsSaveAnEditAndScrollByWhatThePaneLacks) {
  tree_->GetTreeCtrl().SelectItem(TypeNode(pictures_));
  SelectRow(0);
  CResManagerDetailsView* details = frame_->GetDetailsView();
  ASSERT_EQ(details->GetCurrentKind(), kRmDetailsAlbum);
  frame_->SetActiveView(details);
  EXPECT_FALSE(frame_->RunCommand(ID_RM_SAVE));
  CWnd* page = details->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  page->GetDlgItem(int(IDC_ALBUMPROP_DESCRIPTION))->SetWindowText("Sommer am Meer");
  EXPECT_TRUE(frame_->RunCommand(ID_RM_SAVE));
  EXPECT_EQ(pictures_->FindAlbum("Urlaub")->GetDescription(), "Sommer am Meer");
  EXPECT_FALSE(frame_->RunCommand(ID_RM_SAVE));

  auto* page718 = dynamic_cast<CAlbumPropertiesDialog*>(page);
  ASSERT_NE(page718, nullptr);
  const CSize natural = page718->GetInitialSize();
  details->MoveWindow(0, 0, natural.cx + 200, natural.cy + 100);
  EXPECT_FALSE(details->GetStyle() & WS_VSCROLL);
  EXPECT_FALSE(details->GetStyle() & WS_HSCROLL);
  details->MoveWindow(0, 0, natural.cx - 40, natural.cy - 30);
  ASSERT_TRUE(details->GetStyle() & WS_VSCROLL);
  ASSERT_TRUE(details->GetStyle() & WS_HSCROLL);
  CRect client;
  details->GetClientRect(&client);
  int low = 0, high = 0;
  details->GetScrollRange(SB_VERT, &low, &high);
  EXPECT_EQ(high - low, natural.cy - client.Height());
  details->GetScrollRange(SB_HORZ, &low, &high);
  EXPECT_EQ(high - low, natural.cx - client.Width());
}

// Pictures dropped from a file manager onto an album of the tree become its items titled
// "kein Titel"; the list shows them when it shows that album. A type's node takes none.
TEST_F(ResManagerTest, PicturesDroppedOnAnAlbumOfTheTreeBecomeItsItems) {
  const std::string picture = (kv::test::Fixtures() / "eigenes_foto.png").string();
  CTreeCtrl& tree = tree_->GetTreeCtrl();
  const HTREEITEM type = TypeNode(pictures_);
  tree.Expand(type, TVE_EXPAND);
  const HTREEITEM album = tree.GetChildItem(type);
  tree.SelectItem(album);
  CRect node;
  ASSERT_TRUE(tree.GetItemRect(type, &node, TRUE));
  EXPECT_FALSE(kv::uitest::DropFiles(&tree, node.CenterPoint(), {picture}));
  ASSERT_TRUE(tree.GetItemRect(album, &node, TRUE));
  EXPECT_TRUE(kv::uitest::DropFiles(&tree, node.CenterPoint(), {picture, picture}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"kein Titel", "kein Titel"}));
  EXPECT_EQ(pictures_->FindAlbum("Urlaub")->GetObjCount(), 2);
  EXPECT_EQ(Status(), "0 Objekt(e) ausgewählt / 2 Objekte");
}

TEST_F(ResManagerTest, TheRightHalfGivesTheListThreeQuartersOfItsHeight) {
  auto* right = dynamic_cast<CResManagerSplitterView*>(list_->GetParent()->GetParent());
  ASSERT_NE(right, nullptr);
  for (int height : {600, 300, 120}) {
    right->MoveWindow(0, 0, 500, height);
    int current = 0, minimum = 0;
    right->GetSplitter().GetRowInfo(0, current, minimum);
    EXPECT_EQ(minimum, 100);
    const int ideal = height * 3 / 4 - 5;
    // A row below its minimum is hidden.
    EXPECT_EQ(current, ideal < 100 ? 0 : ideal) << height;
  }
}

}  // namespace
