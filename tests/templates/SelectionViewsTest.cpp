// The thumbnail views of template and family selection and of project types: the grid,
// the selection with its red frame, opening by double-click, and fills that keep running
// while events are handled.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CatalogueTestSupport.h"
#include "SelectionTestSupport.h"
#include "document/PrjType.h"
#include "foundation/TransPicture.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "templates/selection/PreviewTip.h"
#include "templates/selection/PreviewTpl.h"
#include "platform/MessageBox.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectionHost.h"
#include "templates/selection/SelectionPane.h"
#include "ui/ToolTipContext.h"

namespace {

using kv::templates::ThumbnailGrid;

using kv::test::MainStandIn;

using TestHost = kv::test::RecordingSelectionHost;

class SelectionViewsTest : public kv::test::CatalogueFixture {
 protected:
  // The application object comes before any window, and main_ has its handle before host_ hands it
  // out. The two albums made here are Album(0) and Album(1) in the tests below.
  void SetUp() override {
    kv::EnsureUiApplication();
    MakeType("<album name=\"Grüße\"/><album name=\"Feste\"/>");
    SetAuthoring(false);
    host_.type = type_;
    host_.category = category_;
    ASSERT_NO_FATAL_FAILURE(main_.Make());
    host_.main = &main_;
  }
  void TearDown() override {
    // Destroying the main window takes the child views with it. The pump then delivers what is
    // still queued while main_ and the catalogue exist; only afterwards does the base class clear
    // up.
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    kv::uitest::Pump();
    CatalogueFixture::TearDown();
  }
  // The setting alone is not enough: LoadResTypes has to read it again, and the assertion proves
  // that the mode really changed. It can end with a fatal failure, hence the wrapper at the calls.
  void SetAuthoring(bool on) {
    settings_.WriteProfileString("Settings", "ST", on ? "x" : "");
    manager_->LoadResTypes();
    ASSERT_EQ(kv::GetProductServices().IsAuthoringMode(), on);
  }
  // `count` single-template families "\k\<prefix><i>" in album `album`.
  void MakeFamilies(int count, int album = 0, const std::string& prefix = "t") {
    // The paths depend on prefix and index only, so MakeFamilies(2) gives "\k\t0" and "\k\t1". A
    // second album needs another prefix, or it would name the same templates again.
    for (int i = 0; i < count; ++i) {
      const std::string path = "\\k\\" + prefix + std::to_string(i);
      MakeTemplate(path, "Gruß");
      ASSERT_NE(Album(album)->AddFamily(path, true), nullptr);
    }
  }
  // A view of `width` pixels as a child of the main window.
  template <class View>
  View* MakeView(int width) {
    // No test deletes the returned pointer. A view ends by DestroyWindow, or with its parent
    // window in TearDown.
    auto* view = new View(&host_);
    EXPECT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 600), &main_, 50));
    return view;
  }

  TestHost host_;
  MainStandIn main_;
};

// The expected rows are count / columns + 1 in whole numbers, so a full last row is followed by a
// spare one: 6 / 3 + 1 = 3. The height is rows x (cell height + 20) + 20, here 3 x 270 + 20 = 830.
// The free width is shared evenly between and beside the columns: (760 - 3 x 177) / 4 = 57, and
// the next column starts at 57 + 177 + 57 = 291. A width of 216 leaves less than 20 pixels on
// either side of a 177 pixel cell and gives no column, and zero items give an empty grid.
TEST(ThumbnailGridTest, ColumnsRowsAndPlaces) {
  struct Case {
    int width;
    CSize cell;
    int count;
    int columns, rows, height;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {760, {177, 250}, 6, 3, 3, 830, {57, 291, 525}},
      {300, {177, 250}, 6, 1, 7, 1910, {61}},
      {216, {177, 250}, 6, 0, 0, 0, {}},
      // Four project types in two columns count three rows.
      {540, {238, 76}, 4, 2, 3, 308, {21, 280}},
      {760, {177, 250}, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const ThumbnailGrid grid = ThumbnailGrid::Compute(c.width, c.cell, c.count);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(grid.height, c.height);
    // The list holds the first row only, so the item index equals the column.
    for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(grid.CellPosition(c.width, c.cell, int(i), 0).x, c.xs[i]);
  }
  // Type view rows start 20 pixels further down: the first at 40.
  const ThumbnailGrid types = ThumbnailGrid::Compute(540, CSize(238, 76), 4);
  // The last argument is added to the usual top margin of 20.
  EXPECT_EQ(types.CellPosition(540, CSize(238, 76), 0, 20).y, 40);
  // With two columns item 2 opens the second row, one cell and one gap lower: 40 + 76 + 20 = 136.
  EXPECT_EQ(types.CellPosition(540, CSize(238, 76), 2, 20).y, 136);
}

// The grid's numbers again, now seen through a real view. With one column the third item is two
// rows down, at 20 + 2 x 270 = 560. In the narrow case height and positions are not compared, as
// there is no column to place anything in.
TEST_F(SelectionViewsTest, TemplateViewFillLaysOutByWidthAndSelectsTheFirstFamily) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(6));
  struct Case {
    int width;
    size_t items;
    int columns;
    int height;
    CPoint first, third;
  };
  const Case cases[] = {
      {760, 6, 3, 830, {57, 20}, {525, 20}},
      {300, 6, 1, 1910, {61, 20}, {61, 560}},
      // Too narrow for one column: the fill ends after its first item.
      {216, 1, 0, 1000, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CSelectTplView* view = MakeView<CSelectTplView>(c.width);
    // ShowAlbum returns once the fill is over, so items and selection can be checked straight
    // away.
    ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
    EXPECT_FALSE(view->IsFilling());
    ASSERT_EQ(view->GetItems().size(), c.items);
    EXPECT_EQ(view->GetColumns(), c.columns);
    EXPECT_EQ(view->GetItems()[0]->GetId(), CSelectTplView::kFirstItemId);
    EXPECT_EQ(view->GetSelectedObject(), Album()->GetFamilies()[0].get());
    if (c.columns > 0) {
      EXPECT_EQ(view->GetTotalHeight(), c.height);
      EXPECT_EQ(view->GetItems()[0]->GetPosition(), c.first);
      EXPECT_EQ(view->GetItems()[2]->GetPosition(), c.third);
    }
    view->DestroyWindow();
  }
  // No album, or one already filling: refused.
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  EXPECT_FALSE(view->ShowAlbum(nullptr, 0, false));
  // Sets the filling flag without a fill, which is enough to make ShowAlbum refuse. The list stays
  // empty, so the refused call has added nothing.
  view->StartFilling();
  EXPECT_FALSE(view->ShowAlbum(Album(), 0, false));
  EXPECT_TRUE(view->GetItems().empty());
  // The flags are shared by all views of the class; left set, they would make the next test's view
  // refuse its album.
  view->StopFilling();
}

TEST_F(SelectionViewsTest, SelectedItemCarriesARedFrameAndClicksSelect) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(3));
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  ASSERT_EQ(view->GetItems().size(), 3u);
  CPreviewObj* second = view->GetItems()[1].get();
  // The click goes to the second item because the fill has already selected the first; only a real
  // change of selection can pass.
  kv::uitest::Click(view, second->GetRect().CenterPoint());
  kv::uitest::Pump();
  EXPECT_EQ(view->GetSelectedPreview(), second);
  EXPECT_FALSE(view->GetItems()[0]->IsSelected());

  // Pixels are read at half height, where a horizontal line crosses just the left and right sides
  // of the frame.
  const kv::uitest::Picture picture = kv::uitest::Grab(view);
  ASSERT_TRUE(picture.Valid());
  const CRect framed = second->GetRect(), plain = view->GetItems()[0]->GetRect();
  for (int inset : {0, 2}) {
    // Insets 0 and 2 are red and inset 3 is not, so the frame is three pixels wide and lies inside
    // the item's rectangle.
    EXPECT_EQ(picture.At(framed.left + inset, framed.CenterPoint().y), RGB(255, 0, 0)) << inset;
    // CRect's right edge lies just outside the rectangle, hence the extra 1.
    EXPECT_EQ(picture.At(framed.right - 1 - inset, framed.CenterPoint().y), RGB(255, 0, 0)) << inset;
  }
  EXPECT_NE(picture.At(framed.left + 3, framed.CenterPoint().y), RGB(255, 0, 0));
  EXPECT_NE(picture.At(plain.left, plain.CenterPoint().y), RGB(255, 0, 0));
  kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / "selecttpl_view.png");
}

TEST_F(SelectionViewsTest, DoubleClickOpensByTypeAndFamilySize) {
  // Two templates in one family, one single template.
  MakeTemplate("\\k\\a", "Gruß");
  MakeTemplate("\\k\\b", "Gruß");
  CXmlTplFamily* several = Album()->AddFamily("\\k\\fam", false);
  ASSERT_NE(several, nullptr);
  // Filled through the returned reference, which makes this a family of two. It was added before
  // the single one and is therefore item 0.
  several->GetTemplateList() = {"\\k\\a", "\\k\\b"};
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(1));
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  ASSERT_EQ(view->GetItems().size(), 2u);

  struct Case {
    int typeId;
    int item;
    int button;
  };
  // Only type 12 with more than one template leads to 1010, the family selection. A single
  // template, or another type, goes straight to 1012.
  const Case cases[] = {{12, 0, 1010}, {1, 0, 1012}, {12, 1, 1012}, {1, 1, 1012}};
  for (const Case& c : cases) {
    // Gives each case its own number in a failure message: type 12, item 0 shows as 120.
    SCOPED_TRACE(c.typeId * 10 + c.item);
    type_->SetId(c.typeId);
    view->SelectItem(view->GetItems()[size_t(c.item)].get());
    EXPECT_EQ(view->ChooseOpenButton(), c.button);
  }
  // Authoring opens every family in family selection.
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(true));
  // Type 1 with the single-template item is still set from the last case, which answered 1012 a
  // moment ago, so the change comes from the mode alone.
  EXPECT_EQ(view->ChooseOpenButton(), 1010);
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(false));
  // The double-click itself stops a fill and clicks the button.
  type_->SetId(12);
  // Type 12 and the family of two, so the double-click below must reach 1010.
  view->SelectItem(view->GetItems()[0].get());
  view->StartFilling();
  // The point (10, 10) lies outside the pictures, the first of which starts at (57, 20); the
  // selected item decides what opens.
  view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  kv::uitest::Pump();
  EXPECT_FALSE(view->IsFilling());
  EXPECT_EQ(main_.Button(1010).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(main_.Button(1012).got.empty());

  // A "+" button answers whatever its item's id, also beyond the first two hundred.
  view->GetItems()[1]->SetId(1500);
  main_.Button(1010).got.clear();
  // Item 1 holds a single template, for which ChooseOpenButton answers 1012 with type 12. The
  // command selects the item and clicks 1010 all the same, so it does not follow the
  // double-click's choice.
  view->SendMessage(WM_COMMAND, MAKEWPARAM(1500, BN_CLICKED), 0);
  kv::uitest::Pump();
  EXPECT_EQ(view->GetSelectedPreview(), view->GetItems()[1].get());
  EXPECT_EQ(main_.Button(1010).got.size(), 2u);
}

TEST_F(SelectionViewsTest, AlbumChangeDuringAFillRefillsAndTheOuterFillLeavesTheItems) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(4, 0, "a"));
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(2, 1, "b"));
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  bool nested = false;
  // Queued now and run in the middle of the fill started below, when that fill handles its events.
  // The captured locals are still alive then.
  main_.During([&] {
    // Without this the inner ShowAlbum would be refused, since a fill is in progress.
    view->StopFilling();
    nested = view->ShowAlbum(Album(1), 0, false);
  });
  // A close request meanwhile is dropped.
  main_.PostMessage(WM_CLOSE);
  ASSERT_TRUE(view->ShowAlbum(Album(0), 0, false));
  EXPECT_TRUE(nested);
  EXPECT_FALSE(view->IsFilling());
  EXPECT_TRUE(view->GetFillState().finished);
  // Two items from album 1, not four or six: the outer fill neither adds to the inner one's items
  // nor removes them, and still reports success.
  ASSERT_EQ(view->GetItems().size(), 2u);
  EXPECT_EQ(view->GetAlbum(), Album(1));
  EXPECT_EQ(view->GetSelectedObject(), Album(1)->GetFamilies()[0].get());
  kv::uitest::Pump();
  // Still zero after pumping, so the request was discarded and not merely put off until the fill
  // ended. The second request, with no fill running, does arrive.
  EXPECT_EQ(main_.closeRequests, 0);
  main_.PostMessage(WM_CLOSE);
  kv::uitest::Pump();
  EXPECT_EQ(main_.closeRequests, 1);
}

TEST_F(SelectionViewsTest, ViewDestroyedDuringItsFillEndsTheFill) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(3));
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  // The view goes away while its own ShowAlbum is still on the call stack. The fill has to notice
  // this and return without touching the destroyed view, and the test does not use the pointer
  // again either.
  main_.During([&] { view->DestroyWindow(); });
  EXPECT_TRUE(view->ShowAlbum(Album(), 0, false));
  // The flags are the class's: a new view fills again once told the old fill is over.
  CSelectTplView* next = MakeView<CSelectTplView>(760);
  next->StopFilling();
  next->GetFillState().finished = true;
  EXPECT_TRUE(next->ShowAlbum(Album(), 0, false));
  EXPECT_EQ(next->GetItems().size(), 3u);
}

TEST_F(SelectionViewsTest, FamilyViewShowsEveryTemplateAndRefusesANewFillMeanwhile) {
  const std::vector<std::string> paths = {"\\k\\f0", "\\k\\f1", "\\k\\f2", "\\k\\f3"};
  // Character 4 of "\k\f0" is the digit, so the titles run from "Titel 0" to "Titel 3".
  for (const std::string& path : paths) MakeTemplate(path, "Gruß", "Titel " + path.substr(4));
  CXmlTplFamily* family = Album()->AddFamily("\\k\\fam", false);
  ASSERT_NE(family, nullptr);
  struct Case {
    size_t templates;
    int rows;
  };
  // Two columns fit: 3 templates count 2 rows, 4 count 3.
  for (const Case& c : {Case{3, 2}, Case{4, 3}}) {
    SCOPED_TRACE(c.templates);
    // The family is reused with a longer list each round, while the templates themselves are made
    // once.
    family->GetTemplateList().assign(paths.begin(), paths.begin() + long(c.templates));
    CSelectFamilyView* view = MakeView<CSelectFamilyView>(420);
    bool refused = false;
    // Unlike the album change above, nothing stops the running fill first, so the second call
    // returns false and the outer fill completes undisturbed.
    main_.During([&] { refused = !view->ShowFamily(family, 0, false); });
    ASSERT_TRUE(view->ShowFamily(family, 0, false));
    EXPECT_TRUE(refused);
    ASSERT_EQ(view->GetItems().size(), c.templates);
    EXPECT_EQ(view->GetColumns(), 2);
    EXPECT_EQ(view->GetRows(), c.rows);
    // A picture cell is 250 high with a gap of 20, plus the margin of 20: two rows give 560, three
    // give 830.
    EXPECT_EQ(view->GetTotalHeight(), (250 + 20) * c.rows + 20);
    // Each item owns the project of its template, the first one selected.
    ASSERT_NE(view->GetSelectedItem(), nullptr);
    EXPECT_EQ(view->GetSelectedItem()->GetTitle(), "Titel 0");
    EXPECT_EQ(view->GetSelectedItem()->GetOriginalPathName(), "\\k\\f0");
    view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    kv::uitest::Pump();
    EXPECT_EQ(main_.Button(1012).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The button outlives the view, so clicks from this round would otherwise be counted in the
    // next.
    main_.Button(1012).got.clear();
    view->DestroyWindow();
  }
}

// The subject stored in a template file.
std::string StoredSubject(const CXmlTplFamily& family, const std::string& path) {
  auto project = family.GetCategory()->CreateEmptyProject();
  return project && project->LoadProperties(family.GetFullPath(path)) ? project->GetSubject() : "<none>";
}

TEST_F(SelectionViewsTest, AuthoringMenusOfTheTemplateAndFamilyViews) {
  MakeTemplate("\\k\\a", "Gruß A");
  MakeTemplate("\\k\\b", "Gruß B");
  CXmlTplFamily* family = Album()->AddFamily("\\k\\fam", false);
  ASSERT_NE(family, nullptr);
  family->GetTemplateList() = {"\\k\\a", "\\k\\b"};
  // Makes "\k\a" the source of the shared properties, so the subject to look for in "\k\b" is
  // "Gruß A".
  family->SetMasterPath("\\k\\a");
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  // Opens the context menu, returns its entries and picks one of them. The handler has to be
  // registered before the message is sent, because SendMessage does not return while the menu is
  // open. An entry that is missing fails the check and the menus are closed, so the test does not
  // hang in the menu.
  const auto menuOf = [&](CThumbnailView* shown, const std::string& choice) {
    std::vector<std::string> items;
    kv::uitest::WhenModal([&] {
      items = kv::uitest::ShownMenuItems();
      const bool chosen = !choice.empty() && kv::uitest::ChooseMenuItem(choice);
      EXPECT_EQ(chosen, !choice.empty()) << choice;
      if (!chosen) kv::uitest::CloseMenus();
    });
    // WM_CONTEXTMENU carries screen coordinates, unlike the mouse messages in the other tests.
    const CPoint screen = kv::uitest::ToScreen(shown, CPoint(30, 30));
    shown->SendMessage(WM_CONTEXTMENU, WPARAM(shown->GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
    // The chosen command, then what it posted.
    kv::uitest::Pump();
    kv::uitest::Pump();
    return items;
  };
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(true));
  EXPECT_EQ(menuOf(view, "Bearbeiten"), (std::vector<std::string>{"Bearbeiten", "Löschen",
                                                                   "Use same document properties for whole family",
                                                                   "-", "Eigenschaften"}));
  // The edit command goes to 1012 even though ChooseOpenButton answers 1010 in authoring mode.
  EXPECT_EQ(main_.Button(1012).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // The master's properties reach the family's other template.
  menuOf(view, "Use same document properties for whole family");
  EXPECT_EQ(StoredSubject(*family, "\\k\\b"), "Gruß A");
  // With nothing selected the command has no family to work on and asks the user to choose one.
  view->SelectItem(nullptr);
  {
    kv::MessageRecorder messages;
    menuOf(view, "Use same document properties for whole family");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte wählen Sie zuerst eine Vorlage aus"});
  }

  // The family view's menu: the selected template's properties go to every template.
  CSelFamilyGroupWnd pane(&host_);
  pane.SetCurrentItem(family);
  auto* familyView = MakeView<CSelectFamilyView>(760);
  familyView->SetPane(&pane);
  ASSERT_TRUE(familyView->ShowFamily(family, 0, false));
  // Item 1 is "\k\b", not the master. Its changed subject turning up in "\k\a" shows that here the
  // selection is the source, whereas the template view takes the master's properties.
  familyView->SelectItem(familyView->GetItems()[1].get());
  familyView->GetSelectedItem()->SetSubject("Neu");
  EXPECT_EQ(menuOf(familyView, "Use same document properties for whole family"),
            (std::vector<std::string>{"Bearbeiten", "Duplizieren", "Löschen", "Zur Master-Vorlage machen",
                                      "Use same document properties for whole family", "Eigenschaften"}));
  EXPECT_EQ(StoredSubject(*family, "\\k\\a"), "Neu");
  // Drops the click recorded from the template view's menu, so that the next check sees this
  // view's click alone.
  main_.Button(1012).got.clear();
  menuOf(familyView, "Bearbeiten");
  EXPECT_EQ(main_.Button(1012).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(false));
}

TEST_F(SelectionViewsTest, TypeViewSelectsTheFirstTypeAndMovesOnByButton1009) {
  CSelectTypeView* view = MakeView<CSelectTypeView>(760);
  // The argument chooses the list: 0 shows the project types, 1 the occasions, of which this
  // fixture has none.
  view->Fill(0);
  ASSERT_EQ(view->GetItems().size(), manager_->GetPrjTypeList().size());
  EXPECT_EQ(view->GetSelectedObject(), manager_->GetPrjTypeList().front());
  // The usual margin of 20 plus the 20 by which type rows start lower.
  EXPECT_EQ(view->GetItems()[0]->GetTop(), 40);
  // Each picture's tip is the name of the type it stands for, nothing else.
  int id = 1;
  // Ids count from 1 in list order, so id 0 belongs to no picture and yields an empty text.
  for (const CPrjType* type : manager_->GetPrjTypeList()) EXPECT_EQ(view->GetToolTipText(id++), type->GetName());
  EXPECT_EQ(view->GetToolTipText(0), "");
  view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  kv::uitest::Pump();
  // A whole click: the mouse's own release does not reach the button.
  EXPECT_EQ(main_.Button(1009).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // No occasions: an empty view without selection.
  view->Fill(1);
  EXPECT_TRUE(view->GetItems().empty());
  EXPECT_EQ(view->GetSelectedObject(), nullptr);
}

TEST_F(SelectionViewsTest, LargeTipShowsTheTemplatesDetailsAndAPictureCachedById) {
  MakeTemplate("\\k\\t", "Gruß");
  {
    // The template gets an author and keywords; the description stays empty.
    bool loaded = false;
    auto project =
        kv::templates::LoadTemplateProject(*category_, InstalledTemplate("\\k\\t").string(), "\\k\\t", &loaded);
    ASSERT_TRUE(loaded);
    // Author and keywords are saved to the file, and the project is closed at the end of the
    // block, before the family is added and its description is read.
    project->SetAuthor("Anna");
    project->SetKeywords("Herz");
    ASSERT_TRUE(project->Save(false, false));
  }
  ASSERT_NE(Album()->AddFamily("\\k\\t", true), nullptr);
  host_.tips.initialDelayMs = 0;
  CSelectTplView* view = MakeView<CSelectTplView>(760);
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  CXmlTplFamily* family = Album()->GetFamilies()[0].get();
  // A line appears only for a detail that has a value: the empty description adds none.
  EXPECT_EQ(CPreviewTip::DescribeObject(family), "Autor: Anna\nSuchwörter: Herz\n");
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(true));
  // rfind with position 0 tests just the beginning, so whatever follows name and path in authoring
  // mode is left open.
  EXPECT_EQ(CPreviewTip::DescribeObject(family).rfind("Name: t\nPfad: \\k\\t.kdf\n", 0), 0u)
      << CPreviewTip::DescribeObject(family);
  ASSERT_NO_FATAL_FAILURE(SetAuthoring(false));

  // The mouse over the item: one tool for its id, its picture fitted into 400 x 400.
  CPreviewTip* tip = view->GetPreviewTip();
  ASSERT_NE(tip, nullptr);
  const CPoint over = view->GetItems()[0]->GetRect().CenterPoint();
  // The mouse position decides which item the tip describes, so the move comes before the tool is
  // looked up at the same point.
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
  const CXTPToolTipToolItem* tool = tip->GetContext().HitTest(view, over);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->id, UINT_PTR(CSelectTplView::kFirstItemId));
  EXPECT_EQ(tool->description, "test\ntest");
  const CTransPicture* picture = tip->FindPicture(CSelectTplView::kFirstItemId);
  ASSERT_NE(picture, nullptr);
  // The height reaches the limit of 400 first, and the width follows in proportion. The sign of
  // the height is left out of the check.
  EXPECT_EQ(picture->GetWidth(), 282);
  EXPECT_EQ(std::abs(picture->GetHeight()), 400);
  // A refill forgets the pictures.
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  // Ids start again at kFirstItemId with each fill. A picture kept under its old id could
  // therefore be shown for a different template.
  EXPECT_EQ(tip->FindPicture(CSelectTplView::kFirstItemId), nullptr);
}

}  // namespace
