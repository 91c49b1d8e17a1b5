// The album item pane of project editing over the shipped skin and albums: the grid pages
// through an album and keeps its first visible item when resized, its buttons follow the
// album, a missing file is marked, deleting asks first and keeps the base set; clicking
// items puts backgrounds, frames and photos onto the side as one undo step each, a photo
// or clipart with nothing fitting selected starts a drop, and the side buttons switch
// sides undoably.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/LayoutAlbum.h"
#include "albums/ResType.h"
#include "calendar/HolidayManager.h"
#include "document/KVCategory.h"
#include "pageobjects/DrawText.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/WIAMgr.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"
#include "ui/BrowseFileDlg.h"
#include "ui/BrowseFileFilter.h"
#include "ui/XMLListCtrl.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/editing/SideCommands.h"
#include "shell/editing/TemplatesView.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectWizardView.h"
#include "shell/photo/WiaAcquire.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/shell/support/MainWndFixture.h"
#include "undo/SheetCommands.h"
#include "undo/UndoManager.h"

namespace {

constexpr UINT kLButtonDown = WM_LBUTTONDOWN;

class AlbumItemPaneTest : public kv::test::MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LoadPicturePlugins();
  }
  CKVObjFrameWnd* Pane() const { return CKVObjFrameWnd::GetEditingPane(); }
  CKVObjContainerWnd* Grid() const { return Pane() ? Pane()->GetObjContainer() : nullptr; }
  bool Enabled(int id) const {
    CWnd* button = Pane() ? Pane()->FindChildById(id) : nullptr;
    return button && button->IsWindowEnabled();
  }
  bool Shown(int id) const {
    CWnd* button = Pane() ? Pane()->FindChildById(id) : nullptr;
    return button && button->IsWindowVisible();
  }
  std::vector<bool> Paging() const {
    return {Enabled(CKVObjFrameWnd::kBtnFirst), Enabled(CKVObjFrameWnd::kBtnPrev), Enabled(CKVObjFrameWnd::kBtnNext),
            Enabled(CKVObjFrameWnd::kBtnLast)};
  }
  // A user album of photos with `count` items of their own small files.
  CKVAlbum* PhotoAlbum(const std::string& title, int count) {
    CResType* photos = objects_->FindResType(0);
    if (!photos || !objects_->CreateAlbum(photos, title, true)) return nullptr;
    CKVAlbum* album = photos->FindAlbum(title);
    for (int i = 0; album && i < count; ++i) {
      const auto file = dir_ / (title + std::to_string(i) + ".bmp");
      kv::test::WriteBmpFile(file, *kv::test::FilledPicture(40, 30, RGB(20 * i, 100, 200)));
      CKVObj* item = objects_->CreateObjFromFile(photos, true, true, file.string());
      if (!item || !album->AddObj(item)) return nullptr;
    }
    return album;
  }
  // The first ordinary album of a resource type that holds items.
  CKVAlbum* ShippedAlbum(int typeId) {
    CResType* type = objects_->FindResType(typeId);
    if (!type) return nullptr;
    std::list<CKVAlbum*> albums;
    objects_->GetTypeAlbums(type, albums, 1);
    for (CKVAlbum* album : albums) {
      if (!album->IsLoaded()) objects_->LoadAlbumObjects(album, nullptr, nullptr);
      if (album->GetObjCount() > 0) return album;
    }
    return nullptr;
  }
  void ClickItem(int index) {
    CKVObjContainerWnd* grid = Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_LT(size_t(index), grid->GetObjWnds().size());
    grid->GetObjWnds()[size_t(index)]->SendMessage(kLButtonDown, MK_LBUTTON, MAKELPARAM(10, 10));
    kv::PumpUiEvents();
  }
  std::string LastStep() const {
    const UndoRedo::CCommand* last = undo_.GetUndoList().GetTail();
    return last ? last->GetLabel() : "<none>";
  }
};

TEST_F(AlbumItemPaneTest, TheGridPagesThroughTheAlbumAndKeepsItsPlaceWhenResized) {
  ASSERT_NE(EditCard(), nullptr);
  ASSERT_NE(Pane(), nullptr);
  CKVObjContainerWnd* grid = Grid();
  ASSERT_NE(grid, nullptr);
  // The shipped skin's grid holds three rows of three.
  CKVAlbum* empty = PhotoAlbum("Leer", 0);
  CKVAlbum* page = PhotoAlbum("Eine Seite", 9);
  CKVAlbum* more = PhotoAlbum("Mehr", 20);
  ASSERT_TRUE(empty && page && more);

  Pane()->ShowAlbum(empty);
  EXPECT_EQ(grid->Layout(), 0u);
  EXPECT_EQ(Paging(), std::vector<bool>({false, false, false, false}));
  EXPECT_TRUE(Shown(CKVObjFrameWnd::kBtnAddItems));
  Pane()->ShowAlbum(page);
  EXPECT_EQ(grid->GetObjWnds().size(), 9u);
  EXPECT_EQ(Paging(), std::vector<bool>({false, false, false, false}));
  Pane()->ShowAlbum(more);
  EXPECT_EQ(grid->GetItemsPerPage(), 9);
  EXPECT_EQ(Paging(), std::vector<bool>({false, false, true, true}));
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnNext, 0);
  EXPECT_EQ(grid->GetFirstVisible(), 10);
  EXPECT_EQ(Paging(), std::vector<bool>({true, true, true, true}));
  std::vector<CKVObj*> visible;
  Pane()->GetVisibleObjs(visible);
  ASSERT_EQ(visible.size(), 9u);
  EXPECT_EQ(visible.front(), *std::next(more->GetObjList().begin(), 9));
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnLast, 0);
  EXPECT_EQ(grid->GetFirstVisible(), 19);
  EXPECT_EQ(Paging(), std::vector<bool>({true, true, false, false}));

  // Wider: four columns; the first visible item stays and no two items overlap.
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnPrev, 0);
  ASSERT_EQ(grid->GetFirstVisible(), 10);
  grid->MoveWindow(0, 4, 290, 210, TRUE);
  grid->Layout();
  EXPECT_EQ(grid->GetFirstVisible(), 10);
  EXPECT_EQ(grid->GetItemsPerPage(), 12);
  std::vector<CRect> shownAt;
  for (CKVObjWnd* wnd : grid->GetObjWnds()) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    if (rect.Width() <= 0) continue;
    for (const CRect& other : shownAt) {
      CRect overlap;
      EXPECT_FALSE(overlap.IntersectRect(rect, other)) << "items overlap";
    }
    shownAt.push_back(rect);
  }
  EXPECT_EQ(shownAt.size(), 11u);  // items 10 to 20

  // The hard-disk album shows nothing; layouts, texts and user data take no files.
  CResType* photos = objects_->FindResType(0);
  Pane()->ShowAlbum(photos->GetHddAlbum());
  EXPECT_TRUE(grid->GetObjWnds().empty());
  for (int id : {15, 9}) {
    CResType* type = objects_->FindResType(id);
    ASSERT_NE(type, nullptr);
    std::list<CKVAlbum*> albums;
    objects_->GetTypeAlbums(type, albums, 2);
    if (albums.empty()) continue;
    Pane()->ShowAlbum(albums.back());
    EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnAddItems)) << id;
    EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnDeleteItem)) << id;
  }
}

TEST_F(AlbumItemPaneTest, AMissingFileIsMarkedAndDeletingAsksAndKeepsTheBaseSet) {
  ASSERT_NE(EditCard(), nullptr);
  CKVAlbum* album = PhotoAlbum("Verloren", 2);
  ASSERT_NE(album, nullptr);
  std::filesystem::remove(album->GetObjList().back()->GetFilePath());
  Pane()->ShowAlbum(album);
  CKVObjContainerWnd* grid = Grid();
  ASSERT_EQ(grid->GetObjWnds().size(), 2u);
  EXPECT_FALSE(grid->GetObjWnds()[0]->IsMarkedMissing());
  ASSERT_TRUE(grid->GetObjWnds()[1]->IsMarkedMissing());
  // The red mark in the bottom-right corner of the inner square.
  CKVObjWnd* lost = grid->GetObjWnds()[1];
  const CRect inner = lost->GetInnerRect();
  {
    CClientDC dc(lost);
    lost->DrawItemWindow(&dc);
    EXPECT_EQ(dc.GetPixel(inner.right - 8, inner.bottom - 3), RGB(255, 0, 0));
  }

  kv::MessageRecorder messages;
  ClickItem(1);
  messages.QueueAnswer(IDNO);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnDeleteItem, 0);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Sie möchten das Objekt (die Objekte) 1 aus dem Archiv 'Verloren' löschen. Sind Sie sicher?");
  EXPECT_EQ(album->GetObjCount(), 2);
  messages.QueueAnswer(IDYES);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnDeleteItem, 0);
  EXPECT_EQ(album->GetObjCount(), 1);
  EXPECT_EQ(grid->GetObjWnds().size(), 1u);

  // An item of the installed set stays.
  CKVAlbum* shipped = ShippedAlbum(6);
  ASSERT_NE(shipped, nullptr);
  Pane()->ShowAlbum(shipped);
  const int count = shipped->GetObjCount();
  ClickItem(0);
  undo_.ClearAll();
  messages.QueueAnswer(IDYES);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnDeleteItem, 0);
  ASSERT_GE(messages.Texts().size(), 3u);
  EXPECT_EQ(messages.Texts().back(),
            "Diese Ressource kann nicht gelöscht werden, da diese zum Basisumfang gehört und ansonsten Vorlagen ggf. "
            "nicht mehr funktionieren würden.");
  EXPECT_EQ(shipped->GetObjCount(), count);
}

TEST_F(AlbumItemPaneTest, ClickedItemsGoOntoTheSideAsOneUndoStepEach) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  CXmlSheet* side = project->GetCurrentSheet();
  CTemplatesView* view = CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView();
  ASSERT_NE(view, nullptr);

  CKVAlbum* backgrounds = ShippedAlbum(6);
  ASSERT_NE(backgrounds, nullptr);
  Pane()->ShowAlbum(backgrounds);
  ClickItem(0);
  EXPECT_TRUE(side->HasBackground());
  EXPECT_EQ(LastStep(), "Bild hinzugefügt (Hintergrund)");
  undo_.Undo(1);
  EXPECT_FALSE(side->HasBackground());
  undo_.Redo(1);
  EXPECT_TRUE(side->HasBackground());

  if (CKVAlbum* frames = ShippedAlbum(7)) {
    Pane()->ShowAlbum(frames);
    ClickItem(0);
    EXPECT_TRUE(side->HasFrame());
    EXPECT_EQ(LastStep(), "Umrandung hinzugefügt");
    undo_.Undo(1);
    EXPECT_FALSE(side->HasFrame());
  }

  // A photo with no picture selected starts a drop of half the size that fits the page.
  CKVAlbum* photos = PhotoAlbum("Urlaub", 1);
  ASSERT_NE(photos, nullptr);
  view->DeselectAll(true);
  Pane()->ShowAlbum(photos);
  ClickItem(0);
  EXPECT_EQ(view->GetDragKind(), 4);
  view->EndDrag();
  EXPECT_EQ(CKVObjWnd::DropHalfSize(CSize(400, 300), CSize(2100, 2970)), CSize(525, 393));

  // With a picture selected the photo goes into it, the placeholder flag going with it.
  auto frame = std::make_unique<CDrawPicture>(CRect(100, 100, 600, 500), nullptr);
  frame->SetPlaceholder(true);
  CDrawPicture* picture = frame.get();
  side->AddObject(std::move(frame), true);
  view->SelectDrawObj(picture, false);
  const size_t steps = undo_.GetUndoList().GetCount();
  ClickItem(0);
  EXPECT_EQ(undo_.GetUndoList().GetCount(), int(steps) + 1);
  ASSERT_NE(picture->GetItem(), nullptr);
  EXPECT_FALSE(picture->IsPlaceholder());
  undo_.Undo(1);
  EXPECT_TRUE(picture->IsPlaceholder());
  EXPECT_EQ(picture->GetItem(), nullptr);
  undo_.Redo(1);
  EXPECT_FALSE(picture->IsPlaceholder());
  EXPECT_NE(picture->GetItem(), nullptr);
}

// The card's layouts show their pages as thumbnails; one clicked lays its page onto the
// side in place of what it held, as one undo step. A layout whose template cannot be read
// says so and leaves the side as it was.
TEST_F(AlbumItemPaneTest, AClickedLayoutLaysItsPageOntoTheSideAndAnUnreadableOneChangesNothing) {
  LoadPicturePlugins();
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  CXmlSheet* side = project->GetCurrentSheet();
  side->AddObject(std::make_unique<CDrawRect>(CRect(100, 100, 400, 300)), true);
  std::list<CKVAlbum*> built;
  objects_->BuildLayoutAlbums(dynamic_cast<CKVCategory*>(project->GetCategory()),
                              project->GetCurrentPage()->GetUnitId(), 0, built);
  std::vector<std::unique_ptr<CKVAlbum>> albums(built.begin(), built.end());
  auto* layouts = albums.empty() ? nullptr : dynamic_cast<CKVLayoutAlbum*>(albums.front().get());
  ASSERT_TRUE(layouts && layouts->GetObjCount() > 0) << "the card's category lists no templates";
  Pane()->ShowAlbum(layouts);
  auto* first = dynamic_cast<CKVLayout*>(layouts->GetFirstObj());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsThumbnailLoaded()) << "the layout shows no thumbnail";

  const int steps = undo_.GetUndoList().GetCount();
  ClickItem(0);
  CXmlSheet* page = first->GetLayoutSheet();
  ASSERT_NE(page, nullptr) << first->GetTemplatePath();
  ASSERT_FALSE(page->GetObjectList().empty());
  EXPECT_EQ(side->GetObjectList().size(), page->GetObjectList().size());
  for (const auto& object : side->GetObjectList())
    EXPECT_NE(object->GetRect(), CRect(100, 100, 400, 300)) << "the rectangle stayed";
  EXPECT_EQ(undo_.GetUndoList().GetCount(), steps + 1);
  EXPECT_EQ(LastStep(), "Layout ändern");
  undo_.Undo(1);
  ASSERT_EQ(side->GetObjectList().size(), 1u);
  EXPECT_NE(dynamic_cast<CDrawRect*>(side->GetObjectList().front().get()), nullptr);

  // A template that is no template: the message names its file (not the folders above it),
  // and the side keeps its rectangle.
  kv::test::WriteFile(dir_ / "kaputt.kdt", "kein Archiv");
  CKVLayoutAlbum broken;
  auto* unreadable = new CKVLayout;
  unreadable->SetTemplateName((dir_ / "kaputt.kdt").string());
  unreadable->SetCategory(first->GetCategory());
  broken.AppendObj(unreadable);
  Pane()->ShowAlbum(&broken);
  EXPECT_FALSE(unreadable->IsThumbnailLoaded());
  kv::MessageRecorder messages;
  ClickItem(0);
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Die Vorlage kaputt.kdt kann nicht gelesen werden!"});
  ASSERT_EQ(side->GetObjectList().size(), 1u);
  EXPECT_NE(dynamic_cast<CDrawRect*>(side->GetObjectList().front().get()), nullptr);
  EXPECT_EQ(undo_.GetUndoList().GetCount(), steps) << "the unreadable layout made an undo step";
  // The side's command itself takes nothing out for a layout without a side.
  EXPECT_FALSE(undo_.Execute(
      std::make_unique<UndoRedo::CLayoutCommand>(side, static_cast<CKVLayout*>(unreadable->Clone()))));
  EXPECT_EQ(side->GetObjectList().size(), 1u);
  // The item windows let go of the items before their albums go.
  Grid()->Clear();
}

// With the layouts chosen in the category window, the main window closes: its item pane
// lets go of their items before their albums go, whichever of its windows goes first.
TEST_F(AlbumItemPaneTest, TheMainWindowClosesWhileLayoutsAreShown) {
  LoadPicturePlugins();
  ASSERT_NE(EditCard(), nullptr);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  CResType* layouts = objects_->FindResType(15);
  ASSERT_TRUE(categ && layouts);
  ASSERT_TRUE(categ->FillResourceTypes(layouts, nullptr));
  kv::PumpUiEvents();
  ASSERT_TRUE(Grid() && !Grid()->GetObjWnds().empty()) << "no layouts shown";
  EXPECT_NE(dynamic_cast<CKVLayout*>(Grid()->GetObjWnds().front()->GetObj()), nullptr);
  main_->DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd_));
}

// On the inside of a folded card the layouts are the templates' insides: the item pane
// follows the side shown, and a layout clicked there lays its template's inside onto the
// card's inside, not a second outside; the outside stays as it was.
TEST_F(AlbumItemPaneTest, OnTheInsideOfACardTheLayoutsAreTheTemplatesInsides) {
  LoadPicturePlugins();
  const std::string file = (kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt").string();
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(file, type, category) && category);
  std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
  ASSERT_TRUE(card && card->Load(file, true, true));
  CXmlProject* project = card.get();
  app_.SetCurrentProject(card.release());
  Enter(APPMODE_EDIT_PROJECT);
  CXmlPage* page = project->GetCurrentPage();
  ASSERT_TRUE(page && page->GetSheetCount() == 2);
  const size_t outside = page->GetSheet(0)->GetObjectList().size();
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_TRUE(categ && categ->FillResourceTypes(objects_->FindResType(15), nullptr));
  kv::PumpUiEvents();
  auto shownSide = [&](size_t index) {
    const auto& items = Grid()->GetObjWnds();
    auto* layout = index < items.size() ? dynamic_cast<CKVLayout*>(items[index]->GetObj()) : nullptr;
    return layout ? layout->GetSideIndex() : -1;
  };
  ASSERT_TRUE(Grid() && Grid()->GetObjWnds().size() >= 2) << "no layouts shown";
  EXPECT_EQ(shownSide(1), 0);

  main_->SendMessage(WM_COMMAND, CEditTplProjGroupWnd::kRadioBack, 0);
  kv::PumpUiEvents();
  ASSERT_EQ(page->GetCurrentSheetIndex(), 1);
  ASSERT_TRUE(Grid() && Grid()->GetObjWnds().size() >= 2) << "no layouts shown on the inside";
  EXPECT_EQ(shownSide(1), 1) << "the layouts are still the templates' outsides";
  const auto* layout = dynamic_cast<CKVLayout*>(Grid()->GetObjWnds()[1]->GetObj());
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->IsThumbnailLoaded()) << "the inside's layout shows no thumbnail";

  const int steps = undo_.GetUndoList().GetCount();
  ClickItem(1);
  EXPECT_EQ(undo_.GetUndoList().GetCount(), steps + 1);
  CXmlSheet* inside = page->GetSheet(1);
  int fields = 0, pictures = 0;
  for (const auto& object : inside->GetObjectList()) {
    fields += dynamic_cast<CDrawUserData*>(object.get()) != nullptr;
    pictures += dynamic_cast<CDrawPicture*>(object.get()) != nullptr;
  }
  EXPECT_GT(fields, 0) << "the inside lost the sender's address";
  EXPECT_EQ(pictures, 0) << "the inside got an outside's photo";
  EXPECT_EQ(page->GetSheet(0)->GetObjectList().size(), outside);
  Grid()->Clear();
}

// A wall calendar's month page as a layout shows its month table: the thumbnail is drawn
// from the template prepared as an opened project is, not from the bare file.
TEST_F(AlbumItemPaneTest, ACalendarsLayoutShowsItsMonthTable) {
  LoadPicturePlugins();
  CHolidayManager holidays;
  ASSERT_TRUE(holidays.LoadAll());
  holidays.SetCurrentCountry(1, false);
  holidays.SetCurrentRegion(1, false);
  holidays.SetCurrentYear(2026, true);
  const std::string file = (kv::test::BinDir() / "Kalender" / "wandkalender" / "tpl0.kkt").string();
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(file, type, category) && category);
  CKVLayout layout;
  layout.SetTemplateName(file);
  layout.SetCategory(category);
  layout.SetPageIndex(1);
  ASSERT_TRUE(layout.LoadThumbnail(nullptr));
  const CPictureInfo* thumbnail = layout.GetThumbnail();
  ASSERT_NE(thumbnail, nullptr);
  // Below the photo and the line the page holds only its month table.
  const int width = thumbnail->GetWidth(), height = thumbnail->GetHeight();
  int ink = 0;
  for (int y = height * 55 / 100; y < height * 93 / 100; ++y)
    for (int x = width / 10; x < width * 9 / 10; ++x) {
      const COLORREF c = thumbnail->GetPixel(CPoint(x, y));
      ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 600;
    }
  EXPECT_GT(ink, 50) << "the month page's thumbnail shows no month table";
}

TEST_F(AlbumItemPaneTest, TheSideButtonsSwitchSidesAsUndoSteps) {
  // A folded card: a page of two sides.
  CXmlProject* project = nullptr;
  for (CPrjType* type : objects_->GetPrjTypeList())
    for (bool blank : {true, false})
      for (CKVCategory* category : type->GetCategories(blank)) {
        if (project) break;
        std::unique_ptr<CXmlProject> made = category->CreateProject();
        if (!made || !made->GetCurrentPage() || made->GetCurrentPage()->GetSheetCount() < 2) continue;
        project = made.get();
        app_.SetCurrentProject(made.release());
      }
  if (!project) GTEST_SKIP() << "no category with two sides";
  Enter(APPMODE_EDIT_PROJECT);
  CXmlPage* page = project->GetCurrentPage();
  ASSERT_EQ(page->GetCurrentSheetIndex(), 0);
  main_->SendMessage(WM_COMMAND, CEditTplProjGroupWnd::kRadioBack, 0);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 1);
  main_->SendMessage(WM_COMMAND, CEditTplProjGroupWnd::kRadioBack, 0);
  EXPECT_EQ(undo_.GetUndoList().GetCount(), 1);
  undo_.Undo(1);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 0);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_NE(categ, nullptr);
  categ->SendMessage(WM_COMMAND, CEditTplProjGroupWnd::kSideBack, 0);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 1);
  categ->SendMessage(WM_COMMAND, CEditTplProjGroupWnd::kSideFront, 0);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 0);
}

TEST(ResourceImportTest, PhotoSizeTextLinesAndTheRemovableVolume) {
  EXPECT_EQ(kv::shell::ImportedPhotoSize(CSize(400, 300), CSize(2100, 2970)), CSize(1050, 787));
  EXPECT_EQ(kv::shell::ImportedPhotoSize(CSize(0, 300), CSize(2100, 2970)), CSize(0, 0));

  kv::test::TempDir dir;
  struct TextCase {
    std::string bytes;
    std::string text;
  };
  const TextCase texts[] = {
      {"Alles Gute\nzum Geburtstag", "Alles Gute\r\nzum Geburtstag\r\n"},
      {"Grüße\r\n", "Grüße\r\n"},
      {"Gr\xFC\xDF" "e", "Grüße\r\n"},  // Windows-1252
  };
  for (const TextCase& entry : texts) {
    kv::test::WriteFile(dir / "text.txt", entry.bytes);
    std::string text;
    ASSERT_TRUE(kv::shell::ReadTextFileLines((dir / "text.txt").string(), text));
    EXPECT_EQ(text, entry.text);
  }
  std::string none;
  EXPECT_FALSE(kv::shell::ReadTextFileLines((dir / "fehlt.txt").string(), none));

  // The first removable volume of the mount table; none gives "".
  const std::string table =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/karte rw - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /media/kamera rw - vfat /dev/sdc1 rw\n";
  kv::test::WriteFile(dir / "mountinfo", table);
  kv::shell::SetMountTableForTesting((dir / "mountinfo").string(), [](const std::string& volume) {
    return volume == "/" ? 0 : 2;
  });
  EXPECT_EQ(kv::shell::FirstRemovableVolume(), "/media/kamera");  // volumes in name order
  kv::shell::SetMountTableForTesting((dir / "mountinfo").string(), [](const std::string&) { return 0; });
  EXPECT_EQ(kv::shell::FirstRemovableVolume(), "");
  kv::shell::SetMountTableForTesting({}, nullptr);
}

// "- von Festplatte -" offers the file browser even while scanner and camera albums are
// held back, and the album list goes back to an ordinary album afterwards. A photo from a
// source becomes a picture object of half the fitting size, or goes into the selected
// picture, as one undo step.
TEST_F(AlbumItemPaneTest, AHardDiskPhotoGoesOntoTheSideOrIntoTheSelectedPicture) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  CResType* photos = objects_->FindResType(0);
  ASSERT_NE(PhotoAlbum("Eigene", 1), nullptr);
  CKVAlbum* hdd = photos->GetHddAlbum();
  ASSERT_NE(hdd, nullptr);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_NE(categ, nullptr);
  ASSERT_TRUE(categ->FillResourceTypes(photos, nullptr));
  kv::PumpUiEvents();
  CXMLListCtrl* albums = categ->GetAlbumListBox();
  int hddRow = -1;
  for (int i = 0; i < albums->GetItemCount(); ++i)
    if (reinterpret_cast<CKVAlbum*>(albums->GetItemData(i)) == hdd) hddRow = i;
  ASSERT_GE(hddRow, 0);
  EXPECT_EQ(albums->GetItemText(hddRow, 0), "- von Festplatte -");

  kv::shell::SuppressSourceAlbum() = true;
  bool offered = false;
  kv::uitest::WhenModal([&offered] {
    CBrowseFileDlg* dialog = nullptr;
    kv::uitest::WaitFor([&dialog] {
      dialog = dynamic_cast<CBrowseFileDlg*>(CWnd::GetActiveWindow());
      return dialog != nullptr;
    });
    if (!dialog) {
      ADD_FAILURE() << "no file browser";
      return;
    }
    offered = true;
    // Cancelled, so that the browser's folder of this run stays as it was.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  CXmlSheet* side = project->GetCurrentSheet();
  const size_t before = side->GetObjectList().size();
  albums->SetItemState(hddRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  kv::PumpUiEvents();
  EXPECT_TRUE(offered);
  EXPECT_FALSE(kv::shell::SuppressSourceAlbum());
  EXPECT_EQ(side->GetObjectList().size(), before);
  EXPECT_TRUE(kv::uitest::WaitFor([&] {
    kv::PumpUiEvents();
    const int chosen = albums->GetNextItem(-1, LVNI_SELECTED);
    return chosen >= 0 && !photos->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(albums->GetItemData(chosen)));
  }));

  // The fixture photo of 400 x 300 pixels as a new object.
  const std::string file = (kv::test::Fixtures() / "eigenes_foto.jpg").string();
  auto item = std::make_unique<CPictureKVObj>(file);
  item->SetPersistent(false);
  ASSERT_TRUE(kv::shell::PlaceImportedPhoto(std::move(item)));
  ASSERT_EQ(side->GetObjectList().size(), before + 1);
  auto* picture = dynamic_cast<CDrawPicture*>(side->GetObjectList().back().get());
  ASSERT_NE(picture, nullptr);
  const CSize expected = kv::shell::ImportedPhotoSize(CSize(400, 300), project->GetCurrentPage()->GetSize());
  EXPECT_EQ(picture->GetRect().Width(), expected.cx);
  EXPECT_EQ(std::abs(picture->GetRect().Height()), expected.cy);
  undo_.Undo(1);
  EXPECT_EQ(side->GetObjectList().size(), before);
  undo_.Redo(1);
  ASSERT_EQ(side->GetObjectList().size(), before + 1);

  // With that picture selected, the next photo replaces its photo.
  CTemplatesView* view = CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView();
  auto* placed = dynamic_cast<CDrawPicture*>(side->GetObjectList().back().get());
  view->DeselectAll(true);
  view->SelectDrawObj(placed, false);
  auto second = std::make_unique<CPictureKVObj>((kv::test::Fixtures() / "eigenes_foto.png").string());
  second->SetPersistent(false);
  ASSERT_TRUE(kv::shell::PlaceImportedPhoto(std::move(second)));
  EXPECT_EQ(side->GetObjectList().size(), before + 1);
  ASSERT_NE(placed->GetItem(), nullptr);
  EXPECT_EQ(placed->GetItem()->GetPixelSize(), CSize(160, 120));

  view->DeselectAll(true);
  // The browser's "Bilddateien" take the TIFF the program writes, and it opens as a photo.
  const std::string filter = kv::LoadString(73);
  const size_t firstBar = filter.find('|');
  ASSERT_NE(firstBar, std::string::npos);
  CExtensionFilter pictureFiles(filter.substr(firstBar + 1, filter.find('|', firstBar + 1) - firstBar - 1));
  EXPECT_TRUE(pictureFiles.Accept("Urlaub.tif")) << filter;
  kv::test::TempDir tiffDir;
  const std::filesystem::path tiff = tiffDir / "Urlaub.tif";
  QImage tiffPhoto(90, 60, QImage::Format_RGB32);
  tiffPhoto.fill(QColor(10, 120, 200));
  ASSERT_TRUE(tiffPhoto.save(QString::fromStdString(tiff.string()), "TIFF"));
  auto third = std::make_unique<CPictureKVObj>(tiff.string());
  third->SetPersistent(false);
  ASSERT_TRUE(kv::shell::PlaceImportedPhoto(std::move(third)));
  ASSERT_EQ(side->GetObjectList().size(), before + 2);
  auto* fromTiff = dynamic_cast<CDrawPicture*>(side->GetObjectList().back().get());
  ASSERT_NE(fromTiff, nullptr);
  ASSERT_NE(fromTiff->GetItem(), nullptr);
  EXPECT_EQ(fromTiff->GetItem()->GetPixelSize(), CSize(90, 60));

  // Three photos of one import (a camera's) land stepped, each right of and below the one
  // before; the later ones never go into the selected picture.
  const size_t single = side->GetObjectList().size();
  std::vector<CRect> frames;
  for (int order = 0; order < 3; ++order) {
    auto photo = std::make_unique<CPictureKVObj>(file);
    photo->SetPersistent(false);
    view->DeselectAll(true);
    if (order > 0) view->SelectDrawObj(placed, false);
    ASSERT_TRUE(kv::shell::PlaceImportedPhoto(std::move(photo), order));
    frames.push_back(side->GetObjectList().back()->GetRect());
  }
  EXPECT_EQ(side->GetObjectList().size(), single + 3);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GE(frames[i].left - frames[i - 1].left, kv::shell::kImportedPhotoStep - 19) << i;
    EXPECT_GE(frames[i].top - frames[i - 1].top, kv::shell::kImportedPhotoStep - 19) << i;
  }
}

// In the design generator, choosing an item of its own album pane starts the blinking
// outline of the target on the master item; the main window stops it as the wizard is
// left. The item pane of project editing starts nothing.
TEST_F(AlbumItemPaneTest, AnItemChosenInTheWizardsPaneStartsTheTargetsOutlineUntilTheWizardIsLeft) {
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 1);
  CKVAlbum* album = PhotoAlbum("Assistent", 2);
  ASSERT_NE(album, nullptr);
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  std::unique_ptr<CXmlProject> project = cards->GetCategories(true).GetAt(0)->CreateProject();
  auto frame = std::make_unique<CDrawPicture>(CRect(200, 300, 900, 1000), nullptr);
  CDrawPicture* target = frame.get();
  project->GetCurrentSheet()->AddObject(std::move(frame), true);

  Enter(APPMODE_WIZARD);
  auto* wizard = dynamic_cast<CSelWizardGroupWnd*>(main_->GetGroupWnd(CMainWnd::kGroupSelWizard));
  ASSERT_NE(wizard, nullptr);
  CSelectWizardView* view = wizard->GetSelectView();
  auto* items = wizard->FindMember<CKVObjFrameWnd>();
  ASSERT_TRUE(view && items && items != Pane());
  wizard->SetProject(std::move(project));
  wizard->SetTarget({target, nullptr});
  ASSERT_TRUE(view->ShowVariants(wizard->GetProject(), 0, wizard->GetTarget(), {}));
  items->ShowAlbum(album);
  CKVObjContainerWnd* grid = items->GetObjContainer();
  ASSERT_TRUE(grid && grid->GetObjWnds().size() == 2);
  EXPECT_FALSE(kv::uitest::TimerRunning(view, CSelectWizardView::kOutlineTimer));

  grid->GetObjWnds()[1]->SendMessage(kLButtonDown, MK_LBUTTON, MAKELPARAM(10, 10));
  kv::PumpUiEvents();
  EXPECT_EQ(grid->GetSelectedObj(), album->GetObjList().back());
  EXPECT_TRUE(kv::uitest::TimerRunning(view, CSelectWizardView::kOutlineTimer)) << "the outline does not blink";

  Enter(APPMODE_SELECT_TEMPLATE);
  EXPECT_FALSE(kv::uitest::TimerRunning(view, CSelectWizardView::kOutlineTimer)) << "leaving the wizard keeps it";

  // Project editing's own pane leaves the wizard's view alone.
  ASSERT_NE(EditCard(), nullptr);
  Pane()->ShowAlbum(album);
  ClickItem(0);
  EXPECT_FALSE(kv::uitest::TimerRunning(view, CSelectWizardView::kOutlineTimer));
}

// With cameras reachable, "- von DigiCam (WIA) -" of the photo albums lists the folder
// camera's pictures; the chosen one is kept as a file of the photo folder with its own
// file type and lands on the side as a new picture.
class CameraAlbumTest : public AlbumItemPaneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cameras_.CreateDevMgr());
    AlbumItemPaneTest::SetUp();
  }
  void TearDown() override {
    ::unsetenv("KV_CAMERA_FOLDERS");
    AlbumItemPaneTest::TearDown();
  }
  CWIAMgr cameras_;
};

TEST_F(CameraAlbumTest, AChosenCameraPictureLandsOnTheSide) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  const std::filesystem::path card = dir_ / "card";
  std::filesystem::create_directories(card);
  std::filesystem::copy_file(kv::test::Fixtures() / "eigenes_foto.jpg", card / "IMG_0001.jpg");
  ::setenv("KV_CAMERA_FOLDERS", card.c_str(), 1);
  CResType* photos = objects_->FindResType(0);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_TRUE(photos && categ);
  ASSERT_TRUE(categ->FillResourceTypes(photos, nullptr));
  kv::PumpUiEvents();
  CXMLListCtrl* albums = categ->GetAlbumListBox();
  int cameraRow = -1;
  for (int i = 0; i < albums->GetItemCount(); ++i)
    if (albums->GetItemText(i, 0) == "- von DigiCam (WIA) -") cameraRow = i;
  ASSERT_GE(cameraRow, 0);
  std::vector<std::string> offered;
  kv::uitest::WhenModal([&offered] {
    CCameraPicturesDlg* dialog = nullptr;
    kv::uitest::WaitFor([&dialog] {
      dialog = dynamic_cast<CCameraPicturesDlg*>(CWnd::GetActiveWindow());
      return dialog != nullptr;
    });
    if (!dialog) {
      CWnd* active = CWnd::GetActiveWindow();
      ADD_FAILURE() << "no picture choice: " << (active ? active->GetWindowText() : std::string("none"));
      if (active) active->SendMessage(WM_COMMAND, IDCANCEL);
      return;
    }
    auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_CAMERA_PICTURES));
    for (int i = 0; list && i < list->GetItemCount(); ++i) offered.push_back(list->GetItemText(i, 0));
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
  CXmlSheet* side = project->GetCurrentSheet();
  const size_t before = side->GetObjectList().size();
  albums->SetItemState(cameraRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  kv::PumpUiEvents();
  EXPECT_EQ(offered, std::vector<std::string>{"IMG_0001.jpg"});
  ASSERT_EQ(side->GetObjectList().size(), before + 1);
  auto* placed = dynamic_cast<CDrawPicture*>(side->GetObjectList().back().get());
  ASSERT_NE(placed, nullptr);
  ASSERT_NE(placed->GetItem(), nullptr);
  EXPECT_EQ(placed->GetItem()->GetPixelSize(), CSize(400, 300));
  const std::filesystem::path kept = photos->GetNewImagePath("jpg").parent_path() / "image0.jpg";
  EXPECT_EQ(kv::test::ReadFile(kept), kv::test::ReadFile(card / "IMG_0001.jpg"));
}

// Several camera pictures chosen as in a file list, a click on the first, Shift on the
// third (the first three), Ctrl on the second (off again) and on the fourth: each chosen
// picture is kept with its own file type and lands on the side as a picture of its own.
TEST_F(CameraAlbumTest, ShiftAndCtrlChooseSeveralCameraPicturesAndEachLandsOnTheSide) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  const std::filesystem::path card = dir_ / "card";
  std::filesystem::create_directories(card);
  const std::vector<std::string> names = {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.png", "IMG_0004.jpg"};
  for (size_t i = 0; i < names.size(); ++i) {
    QImage picture(40 + int(i) * 10, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40 * int(i), 30));
    ASSERT_TRUE(picture.save(QString::fromStdString((card / names[i]).string()), i == 2 ? "PNG" : "JPG"));
  }
  ::setenv("KV_CAMERA_FOLDERS", card.c_str(), 1);
  CResType* photos = objects_->FindResType(0);
  CCategWnd* categ = CCategWnd::OfGroup(*main_, CMainWnd::kGroupEditProject);
  ASSERT_TRUE(photos && categ);
  ASSERT_TRUE(categ->FillResourceTypes(photos, nullptr));
  kv::PumpUiEvents();
  CXMLListCtrl* albums = categ->GetAlbumListBox();
  int cameraRow = -1;
  for (int i = 0; i < albums->GetItemCount(); ++i)
    if (albums->GetItemText(i, 0) == "- von DigiCam (WIA) -") cameraRow = i;
  ASSERT_GE(cameraRow, 0);
  std::vector<int> chosen;
  kv::uitest::WhenModal([&chosen] {
    CCameraPicturesDlg* dialog = nullptr;
    kv::uitest::WaitFor([&dialog] {
      dialog = dynamic_cast<CCameraPicturesDlg*>(CWnd::GetActiveWindow());
      return dialog != nullptr;
    });
    auto* list = dialog ? dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_CAMERA_PICTURES)) : nullptr;
    if (!list) {
      ADD_FAILURE() << "no picture choice";
      if (dialog) dialog->SendMessage(WM_COMMAND, IDCANCEL);
      return;
    }
    const auto click = [list](int index, unsigned mods) {
      CRect item;
      list->GetItemRect(index, &item, LVIR_ICON);
      kv::uitest::Click(list, item.CenterPoint(), kv::uitest::kLeft, mods);
    };
    click(0, kv::uitest::kNone);
    click(2, kv::uitest::kShift);
    click(1, kv::uitest::kCtrl);
    click(3, kv::uitest::kCtrl);
    for (int row = list->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list->GetNextItem(row, LVNI_SELECTED))
      chosen.push_back(row);
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
  CXmlSheet* side = project->GetCurrentSheet();
  const size_t before = side->GetObjectList().size();
  albums->SetItemState(cameraRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  kv::PumpUiEvents();
  EXPECT_EQ(chosen, (std::vector<int>{0, 2, 3}));
  ASSERT_EQ(side->GetObjectList().size(), before + 3);
  std::vector<std::string> kept;
  for (size_t i = before; i < side->GetObjectList().size(); ++i) {
    auto* placed = dynamic_cast<CDrawPicture*>(side->GetObjectList()[i].get());
    ASSERT_TRUE(placed && placed->GetItem());
    kept.push_back(std::filesystem::path(placed->GetItem()->GetItemUrl()).filename().string());
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"image0.jpg", "image0.png", "image1.jpg"}));
  const std::filesystem::path folder = photos->GetNewImagePath("jpg").parent_path();
  EXPECT_EQ(kv::test::ReadFile(folder / "image0.jpg"), kv::test::ReadFile(card / names[0]));
  EXPECT_EQ(kv::test::ReadFile(folder / "image0.png"), kv::test::ReadFile(card / names[2]));
  EXPECT_EQ(kv::test::ReadFile(folder / "image1.jpg"), kv::test::ReadFile(card / names[3]));
}

// Every clipart of the rendered albums prints at 300 dpi or more at the size a drop gives
// it, on every page size the products have (the greeting card's sheet, A4 both ways, the
// desk calendar, the CD cover and the A3 newspaper); its mask has its size.
TEST(ShippedCliparts, PrintAt300DpiWhereADropPutsThem) {
  namespace fs = std::filesystem;
  const fs::path root = kv::test::BinDir() / "Albums/Clipart/bilder";
  if (!fs::is_directory(root / "album1")) GTEST_SKIP() << "the clipart albums were not rendered";
  // Width and height from a PNG's header or a bitmap's header.
  const auto sizeOf = [](const fs::path& file, bool png) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[26] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (png) return CSize(int(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19]),
                          int(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23]));
    return CSize(int(header[18] | header[19] << 8 | header[20] << 16 | header[21] << 24),
                 int(header[22] | header[23] << 8 | header[24] << 16 | header[25] << 24));
  };
  const CSize pages[] = {{2970, 2100}, {2100, 2970}, {2100, 1480}, {1200, 1200}, {2970, 4200}};
  int cliparts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".png") continue;
    ++cliparts;
    const CSize pixels = sizeOf(entry.path(), true);
    EXPECT_EQ(sizeOf(fs::path(entry.path()).replace_extension(".msk"), false), pixels) << entry.path();
    for (const CSize& page : pages) {
      const CSize half = CKVObjWnd::DropHalfSize(pixels, page);
      // Pixels per inch across the dropped object: its width is 2 x half in tenths of a mm.
      EXPECT_GE(pixels.cx * 254.0 / (2 * half.cx), 299.5) << entry.path() << " on " << page.cx << " x " << page.cy;
    }
  }
  EXPECT_GT(cliparts, 0);
}

}  // namespace
