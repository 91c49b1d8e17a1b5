// The layout editing view: zoom arithmetic, page placement, what it paints, what it
// invalidates, and the selection through undoable commands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/MetafileBuilder.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "document/XmlSheet.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

// Pure arithmetic on static functions, so no window or project is needed. The divisor feeds the
// snap step: zoom / gcd(zoom, 100) pixels cover a whole number of page units, 100 / gcd. At 40 %
// the divisor is 20, so 2 pixels cover exactly 5 units.
TEST(TemplatesViewArithmetic, GreatestCommonDivisorAndZoomSteps) {
  EXPECT_EQ(CTemplatesView::GreatestCommonDivisor(40, 100), 20);
  EXPECT_EQ(CTemplatesView::GreatestCommonDivisor(150, 100), 50);
  EXPECT_EQ(CTemplatesView::GreatestCommonDivisor(1, 100), 1);
  EXPECT_EQ(CTemplatesView::GreatestCommonDivisor(1000, 100), 100);

  struct SnapCase {
    int zoom;
    CRect in, out;
  };
  // The top-left edges drop their remainder and the bottom-right edges go up to the next multiple,
  // so a positive rectangle only grows. With step 3, 4..8 becomes 3..9. In the negative case -3 %
  // 2 is -1, so the edge moves to -2, towards zero.
  const SnapCase snaps[] = {
      {100, CRect(3, 5, 10, 12), CRect(3, 5, 10, 12)},   // step 1
      {40, CRect(3, 5, 10, 12), CRect(2, 4, 10, 12)},    // step 2
      {30, CRect(4, 4, 8, 8), CRect(3, 3, 9, 9)},        // step 3
      {150, CRect(4, 4, 8, 8), CRect(3, 3, 9, 9)},       // step 3
      {40, CRect(-3, -3, 2, 2), CRect(-2, -2, 2, 2)},    // remainders keep the dividend's sign
  };
  for (const SnapCase& c : snaps) EXPECT_EQ(CTemplatesView::SnapToZoomSteps(c.in, c.zoom), c.out) << c.zoom;

  struct StepCase {
    int zoom, in, out;
  };
  // Both directions work from the ten at or below the zoom: 45 counts as 40, giving 50 and 30.
  // Zooming in is capped at 400, so even 1000 goes to 400, while zooming out has only the lower
  // limit of 10 and takes 1000 to 990.
  const StepCase steps[] = {{45, 50, 30}, {400, 400, 390}, {15, 20, 10}, {10, 20, 10}, {1000, 400, 990}};
  for (const StepCase& c : steps) {
    EXPECT_EQ(CTemplatesView::ZoomInStep(c.zoom), c.in) << c.zoom;
    EXPECT_EQ(CTemplatesView::ZoomOutStep(c.zoom), c.out) << c.zoom;
  }

  // The tighter side decides: 800 pixels for 2970 units would allow 26.9 %, the width 47.6 %. The
  // result must not exceed that, and a client of 20 × 20 pixels still gets 10 instead of a zoom
  // near zero.
  EXPECT_EQ(CTemplatesView::FitPageZoom(CSize(1000, 800), CSize(2100, 2970)), 25);
  EXPECT_EQ(CTemplatesView::FitPageZoom(CSize(20, 20), CSize(2100, 2970)), 10);
  EXPECT_EQ(CTemplatesView::RulerTickStep(40), 60);
  EXPECT_EQ(CTemplatesView::RulerTickStep(100), 20);
  // The tick step shrinks as the zoom grows and can reach 0, which a loop advancing by it has to
  // allow for.
  EXPECT_EQ(CTemplatesView::RulerTickStep(300), 0);
}

// A nonzero index picks a list entry and the percent is not consulted: 1 fits the page, 2 to 16
// mean (index - 1) * 10, so 5 gives 40, and higher ones are ignored. Index 0 takes the percent,
// clamped to 1..1000, except that exactly 100000 asks for the fitted zoom.
TEST(TemplatesViewArithmetic, ZoomRequestsAreClampedOrIgnored) {
  struct Case {
    WPARAM index;
    LPARAM percent;
    int zoom;  // 0: ignored
  };
  const Case cases[] = {
      {1, 0, CTemplatesView::kFitPageZoom}, {2, 0, 10},    {5, 0, 40},     {16, 0, 150}, {17, 0, 0},
      {1000, 0, 0},                          {0, 0, 1},     {0, -7, 1},     {0, 1, 1},    {0, 1000, 1000},
      {0, 1001, 1000},                       {0, 99999, 1000}, {0, 100000, CTemplatesView::kFitPageZoom},
      {0, 100001, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTemplatesView::ZoomFromRequest(c.index, c.percent), c.zoom) << c.index << " " << c.percent;
}

// The view with every invalidation recorded (and still performed).
class RecordingTemplatesView : public CTemplatesView {
 public:
  // Grows with every invalidation, including those caused by selecting or repainting, so a test
  // empties it right before the call it measures.
  std::vector<CRect> invalidated;

 protected:
  // Recording alone would keep the real window from being marked dirty, and tests that compare
  // pixels would then grab an old picture; hence the call to the base class.
  void InvalidateClient(const CRect& rect, bool erase) override {
    invalidated.push_back(rect);
    CTemplatesView::InvalidateClient(rect, erase);
  }
};

// Holds a real 800 × 600 window without a frame, the application and the undo manager. The pixel
// positions in the tests are worked out from that client size and from the page origin, so
// changing the window size changes many expected values.
class TemplatesViewTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    view_ = new RecordingTemplatesView;
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "Seite", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    kv::uitest::Pump();
  }
  void TearDown() override {
    // TearDown also runs when the ASSERT in SetUp fails, so the window may not exist. It goes
    // before the project, so no view is left on screen when the project is taken away.
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    // The project was built on category_, and members are destroyed in reverse order, category_
    // before app_. Detaching the project here keeps it from staying current while its category is
    // already gone.
    app_.SetCurrentProject(nullptr);
    UiFixture::TearDown();
  }
  // Needed before AddShape, which works on the current sheet. The fixture does not delete the
  // project; the returned pointer is meant for use only while the project is the current one.
  CXmlProject* OpenProject() {
    auto* project = new CXmlProject(&category_);
    app_.SetCurrentProject(project);
    return project;
  }
  // A shape on the current side; the side owns it.
  template <class Kind>
  Kind* AddShape(const CRect& rect, COLORREF fill = RGB(255, 0, 0)) {
    auto shape = std::make_unique<Kind>(rect);
    shape->SetFillColor(fill);
    // Taken before the move, because shape is empty afterwards. The pointer is good for as long as
    // the sheet keeps the object.
    Kind* raw = shape.get();
    CTemplatesView::GetCurrentSheet()->AddObject(std::move(shape), true);
    return raw;
  }
  // Invalidating only marks the area; the painting happens while the event queue is pumped. A Grab
  // without this could show the state before the last change.
  void Repaint() {
    view_->Invalidate(FALSE);
    kv::uitest::Pump();
  }

  CPavrinoApp app_;
  UndoRedo::CManager undo_;
  kv::test::TestCategory category_{1, true};
  RecordingTemplatesView* view_ = nullptr;
};

TEST_F(TemplatesViewTest, WithoutProjectOnlyTheDeskShowsAndNothingReacts) {
  Repaint();
  const kv::uitest::Picture picture = kv::uitest::Grab(view_);
  ASSERT_TRUE(picture.Valid());
  // Every seventh pixel in both directions is enough to catch a page, frame or ruler, at a
  // fraction of the comparisons.
  for (int y = 0; y < picture.height; y += 7)
    for (int x = 0; x < picture.width; x += 7) ASSERT_EQ(picture.At(x, y), CTemplatesView::kDeskColor) << x << "," << y;
  EXPECT_EQ(view_->SendMessage(CTemplatesView::kMsgSetZoom, 1, 0), 0);
  view_->ZoomIn();
  // 40 is the zoom a new view starts with. A working ZoomIn would have made it 50.
  EXPECT_EQ(view_->GetZoom(), 40);
}

TEST_F(TemplatesViewTest, PageOriginFollowsTheZoom) {
  OpenProject();
  AddShape<CDrawRect>(CRect(0, 0, 200, 200));
  struct Case {
    int zoom;
    CPoint corner;
  };
  // The origin is kept in page units and scaled with the page: 100 units are 100 pixels at 100 %
  // but 40 pixels at 40 %. That is why the corner moves while GetPageOrigin stays the same.
  for (const Case& c : {Case{100, CPoint(100, 100)}, Case{40, CPoint(40, 40)}}) {
    view_->ApplyZoom(c.zoom);
    ASSERT_EQ(view_->GetPageOrigin(), CPoint(100, 100));
    Repaint();
    const kv::uitest::Picture picture = kv::uitest::Grab(view_);
    // Inside the shape, just off its border; the desk left of the page frame.
    EXPECT_EQ(picture.At(c.corner.x + 6, c.corner.y + 6), RGB(255, 0, 0)) << c.zoom;
    EXPECT_EQ(picture.At(c.corner.x - 6, c.corner.y + 20), CTemplatesView::kDeskColor) << c.zoom;
    // The page frame lies just left of the page.
    if (c.zoom == 100) EXPECT_EQ(picture.At(c.corner.x - 1, c.corner.y + 20), RGB(0, 0, 0));
  }
  view_->ApplyZoom(40);
  view_->SetDocSize(2100, 2970);
  // The scaled page alone, without the origin's margin: 2100 * 0.4 = 840 and 2970 * 0.4 = 1188.
  EXPECT_EQ(view_->GetTotalSize(), CSize(840, 1188));
}

// A two-sided product whose shape shows only the left half and whose contour is a bar
// over the left quarter: the back of a sheet shows both mirrored; type 13 mirrors the
// contour of its odd pages as well.
TEST_F(TemplatesViewTest, TheBackOfASheetShowsShapeAndContourMirrored) {
  using kv::test::MetafileBuilder;
  constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);
  kv::test::DataFolders folders;
  const std::filesystem::path data = folders.Installed() / "Karten";
  // The id matters: 13 is the type whose odd pages get a mirrored contour, which the last row of
  // this test relies on.
  kv::test::WriteTypeArchive(folders.Installed() / "Types" / "cd.zip",
                             "<?xml version=\"1.0\"?>\n<Type id=\"13\" name=\"CD\" tpl_ext=\"kdt\" prj_ext=\"kdp\" "
                             "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\"/>\n");
  // White in the shape picture lets objects show and black clips them. The black fill comes first
  // so that the white left half stays on top.
  kv::test::WriteFile(data / "shape.wmf",
                      MetafileBuilder(100, 100).Fill(0, 0, 101, 101, kBlack).Fill(0, 0, 50, 101, kWhite).Bytes());
  kv::test::WriteFile(data / "contour.wmf", MetafileBuilder(100, 100).Fill(0, 0, 25, 100, kBlack).Bytes());
  kv::test::WriteFile(data / "Category.dat",
                      kv::test::CategoryFile("<category id=\"1\" name=\"Hülle\" size_x=\"1000\" size_y=\"1000\" verso=\"true\" "
                                             "ShapeFilePath=\"\\shape.wmf\" ContourFilePath=\"\\contour.wmf\"/>"));
  CPrjType type((folders.Installed() / "Types" / "cd.zip").string());
  CKVCategory* category = type.FindCategoryById(1);
  ASSERT_NE(category, nullptr);
  ASSERT_TRUE(category->HasShape());
  ASSERT_TRUE(category->IsVerso());
  auto* project = new CXmlProject(category);
  app_.SetCurrentProject(project);
  auto second = project->CreatePage();
  second->AddSheet(second->CreateSheet());
  second->SetUnitId(project->GetPage(0)->GetUnitId());
  project->AddPage(std::move(second));
  ASSERT_EQ(project->GetPageCount(), 2);
  view_->ApplyZoom(40);

  // What shows at a page position: the red fill, the contour's black or the paper.
  auto at = [&](int pageX) {
    // Each side has its own object list, and this runs four times per side, so the fill is added
    // only on the first call. It covers the whole page and has no border, which leaves fill,
    // contour and paper as the expected colours.
    CXmlPage* page = CTemplatesView::GetCurrentPage();
    if (page->GetSheet(page->GetCurrentSheetIndex())->GetObjectList().empty())
      AddShape<CDrawRect>(CRect(0, 0, 1000, 1000))->SetBorderWidth(0);
    Repaint();
    // Page position plus origin, then converted in place to client pixels. At 40 % the page of
    // 1000 units is 400 pixels wide, so all four samples lie inside the window.
    CPoint client = view_->GetPageOrigin() + CPoint(pageX, 500);
    view_->DocToClientPoint(client);
    const COLORREF c = kv::uitest::Grab(view_).At(client.x, client.y);
    return c == kRed ? 'r' : c == kBlack ? 'k' : c == kWhite ? 'w' : '?';
  };
  // The samples form mirrored pairs, 100 with 900 and 375 with 625. The outer pair tests the
  // contour's quarter and the inner pair the shape's half, so each letter string tells which of
  // the two was mirrored.
  auto row = [&] { return std::string{at(100), at(375), at(625), at(900)}; };
  EXPECT_EQ(row(), "krww");  // front: contour bar, fill, clipped, clipped
  project->GetPage(0)->SetCurrentSheet(1);
  ASSERT_EQ(CTemplatesView::GetCurrentPage()->GetCurrentSheetIndex(), 1);
  EXPECT_EQ(row(), "wwrk");  // back: both mirrored
  // Pages count from 0, so index 1 is the odd one. Its front is shown, so the shape stays
  // unmirrored and any change comes from the type's rule.
  project->SetCurrentPage(1);
  project->GetPage(1)->SetCurrentSheet(0);
  EXPECT_EQ(row(), "rrwk");  // odd page of type 13: the contour alone mirrored
  // The category belongs to type, a local that is destroyed before TearDown runs. The project has
  // to be given up while its category still exists.
  app_.SetCurrentProject(nullptr);
}

TEST_F(TemplatesViewTest, APageThatFitsIsCentred) {
  OpenProject();
  view_->ApplyZoom(10);
  // 800 × 600 pixels are 8000 × 6000 units; the page is 2100 × 1480.
  EXPECT_EQ(view_->GetPageOrigin(), CPoint((8000 - 2100) / 2, (6000 - 1480) / 2));
  // The page is only 210 × 148 pixels here, so the total size is the client's, not the scaled
  // page's.
  EXPECT_EQ(view_->GetTotalSize(), CSize(800, 600));
  view_->SendMessage(CTemplatesView::kMsgSetZoom, 0, 0);
  EXPECT_EQ(view_->GetZoom(), 1);
  // Index 40 lies beyond the zoom list, so the request is ignored and the previous zoom stays.
  view_->SendMessage(CTemplatesView::kMsgSetZoom, 40, 0);
  EXPECT_EQ(view_->GetZoom(), 1);
  view_->SendMessage(CTemplatesView::kMsgSetZoom, 1, 0);
  EXPECT_EQ(view_->GetZoom(), CTemplatesView::FitPageZoom(CSize(800, 600), CSize(2100, 1480)));
}

TEST_F(TemplatesViewTest, TheMainWindowReportsTheViewsZoomInProjectEditing) {
  CInterfaceMgr intf;
  OpenProject();
  view_->ApplyZoom(70);
  CMainWnd main;
  intf.SetAppMode(APPMODE_SELECT_TYPE);
  // Outside project editing the view's 70 is not used and the window reports a plain 100.
  EXPECT_EQ(main.GetCurrentZoom(), 100);
  intf.SetAppMode(APPMODE_EDIT_PROJECT);
  EXPECT_EQ(main.GetCurrentZoom(), 70);
}

TEST_F(TemplatesViewTest, TheGridLiesAboveObjectsAndHandlesEvery40PixelsAt40Percent) {
  CInterfaceMgr intf;
  OpenProject();
  CDrawRect* shape = AddShape<CDrawRect>(CRect(0, 0, 1000, 1000));
  view_->ApplyZoom(40);
  view_->SelectDrawObj(shape, false);
  view_->OnToggleGrid();
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(view_);
  const COLORREF grid = CGridModuleSettings::GetDefaultGridColor();
  // The default spacing of 100 units is 40 pixels at 40 %, and the page edge also lies at 40. Row
  // 210 falls between the horizontal lines at 200 and 240, so only vertical lines can match.
  for (int x = 40; x < picture.width; x += 40) EXPECT_EQ(picture.At(x, 210), grid) << x;
  for (int y = 40; y < picture.height; y += 40) EXPECT_EQ(picture.At(210, y), grid) << y;
  EXPECT_EQ(picture.At(60, 210), RGB(255, 0, 0));
  intf.GetEditProjModuleSettings()->SetGridSpacing(0);
  Repaint();
  const kv::uitest::Picture outlineOnly = kv::uitest::Grab(view_);
  // With spacing 0 the inner lines vanish but the grid's outline at the page edge, pixel 40, is
  // still drawn. Pixel 80, a line before, shows the fill again.
  EXPECT_EQ(outlineOnly.At(40, 210), grid);
  EXPECT_EQ(outlineOnly.At(80, 210), RGB(255, 0, 0));
}

TEST_F(TemplatesViewTest, InvalidationCoversObjectBorderAndHandles) {
  OpenProject();
  view_->ApplyZoom(100);
  CDrawRect* shape = AddShape<CDrawRect>(CRect(100, 100, 300, 200));
  CDrawPoly* poly = AddShape<CDrawPoly>(CRect(400, 400, 500, 500));

  struct Case {
    int border, inflate;
  };
  for (const Case& c : {Case{0, 2}, Case{3, 4}}) {
    shape->SetBorderWidth(c.border);
    view_->invalidated.clear();
    view_->InvalidateDrawObj(shape);
    ASSERT_EQ(view_->invalidated.size(), 1u);
    // At 100 % a unit is a pixel, so the expected rectangle is the extent moved by the origin of
    // 100. The margins of 2 and 4 match 2 pixels plus half the border, rounded up.
    CRect expected = shape->GetExtentWithShadow();
    expected.OffsetRect(100, 100);
    expected.InflateRect(c.inflate, c.inflate);
    EXPECT_EQ(view_->invalidated.back(), expected) << c.border;
  }

  view_->SelectDrawObj(shape, true);
  view_->invalidated.clear();
  view_->InvalidateDrawObj(shape);
  // 8 handles, the rotation grip, the centre and the main area.
  EXPECT_EQ(view_->invalidated.size(), shape->CanRotate() ? 11u : 10u);

  view_->SelectDrawObj(poly, true);
  view_->invalidated.clear();
  view_->InvalidateDrawObj(poly);
  // One rectangle for each handle, one for the grip if the polygon can turn, and one for the main
  // area. Unlike the rectangle above, no separate centre is counted.
  EXPECT_EQ(view_->invalidated.size(), size_t(poly->GetHandleCount() + (poly->CanRotate() ? 1 : 0) + 1));
}

TEST_F(TemplatesViewTest, SelectionGoesThroughUndoableCommands) {
  // The select commands are given an object but no view; they find the view through a registered
  // lookup, so this has to come before the first Execute.
  CTemplatesView::Register();
  OpenProject();
  CDrawRect* first = AddShape<CDrawRect>(CRect(100, 100, 300, 200));
  CDrawRect* second = AddShape<CDrawRect>(CRect(400, 100, 600, 200));
  ASSERT_EQ(CTemplatesView::GetCurrent(), view_);

  undo_.Execute(std::make_unique<UndoRedo::CSelectCommand>(first, false));
  // The flag decides between replacing the selection (false) and adding to it (true); the order of
  // selecting is kept in the list.
  undo_.Execute(std::make_unique<UndoRedo::CSelectCommand>(second, true));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{first, second}));
  undo_.Undo(1);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{first}));
  undo_.Redo(1);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{first, second}));

  // Hint 4 with nothing selected invalidates nothing; hint 3 with the view's own list
  // does nothing, with another list one unselect per object in one step.
  const unsigned steps = undo_.GetUndoCount();
  view_->OnUpdate(nullptr, 3, &view_->GetSelection());
  EXPECT_EQ(view_->GetSelectedCount(), 2);
  // Same objects in the same order as the selection, yet a different vector: the view recognises
  // its own list by address, not by content, so this one does unselect.
  const std::vector<CDrawObj*> both{first, second};
  view_->OnUpdate(nullptr, 3, &both);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  view_->invalidated.clear();
  view_->OnUpdate(nullptr, 4, nullptr);
  EXPECT_TRUE(view_->invalidated.empty());

  // The rubber band, in client pixels at 40 %, over the first shape only.
  view_->SelectInRect(CRect(70, 70, 110, 110), false);
  // With the origin at 100 units, the first shape spans 80..160 by 80..120 client pixels, so the
  // band up to 110 only overlaps it; touching is enough. The second shape starts at pixel 200.
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{first}));
  view_->SelectInRect(CRect(700, 500, 790, 590), false);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  // The lookup outlives this test, so it is cleared while the view still exists; a later command
  // must not reach a destroyed window.
  UndoRedo::SetSelectionTargetLookup(nullptr);
}

TEST(TemplatesViewCommands, SelectionLabelsFollowTheKind) {
  struct Case {
    int kind;
    const char* selected;
    const char* unselected;
  };
  const Case cases[] = {
      {CDrawRect::Rectangle, "Objekt ausgewählt (Rechteck)", "Auswahl aufgehoben (Rechteck)"},
      {CDrawRect::RoundRectangle, "Objekt ausgewählt (Rechteck mit runden Ecken)",
       "Auswahl aufgehoben (Rechteck mit runden Ecken)"},
      {CDrawRect::Ellipse, "Objekt ausgewählt (Ellipse)", "Auswahl aufgehoben (Rechteck)"},
      {CDrawRect::Line, "Objekt ausgewählt (Linie)", "Auswahl aufgehoben (Linie)"},
  };
  for (const Case& c : cases) {
    CDrawRect shape(CRect(0, 0, 10, 10));
    shape.SetKind(c.kind);
    // Only built to read its label, never executed, so a shape on the stack without a sheet will
    // do.
    EXPECT_EQ(UndoRedo::CSelectCommand(&shape, true).GetLabel(), c.selected);
    EXPECT_EQ(UndoRedo::CUnselectCommand(&shape, true).GetLabel(), c.unselected);
  }
  CDrawPoly poly(CRect(0, 0, 10, 10));
  EXPECT_EQ(UndoRedo::CSelectCommand(&poly, true).GetLabel(), "Objekt ausgewählt (Polygon)");
  EXPECT_EQ(UndoRedo::CUnselectCommand(&poly, true).GetLabel(), "Objekt Auswahl umkehren (Polygon)");
  // Without a view both fail and change nothing.
  UndoRedo::SetSelectionTargetLookup(nullptr);
  EXPECT_FALSE(UndoRedo::CSelectCommand(&poly, true).Do());
  // The object is null here as well, so creating the command must not touch it.
  EXPECT_FALSE(UndoRedo::CUnselectCommand(nullptr, true).Undo());
}

}  // namespace

namespace {

TEST(TemplatesViewCommands, PlacementCommandsAndTheirTexts) {
  struct Case {
    int kind;
    const char* position;
    const char* rotation;
    const char* insertion;
  };
  const Case cases[] = {
      {CDrawRect::Rectangle, "Position geändert (Rechteck)", "Drehung geändert (Rechteck)",
       "Objekt hinzugefügt (Rechteck)"},
      {CDrawRect::RoundRectangle, "Position geändert (Rechteck mit runden Ecken)",
       "Drehung geändert (Rechteck mit runden Ecken)", "Objekt hinzugefügt (Rechteck mit runden Ecken)"},
      {CDrawRect::Ellipse, "Position geändert (Ellipse)", "Drehung geändert  (Ellipse)", "Objekt hinzugefügt (Ellipse)"},
      {CDrawRect::Line, "Position geändert (Linie)", "Drehung geändert (Linie)", "Objekt hinzugefügt (Linie)"},
  };
  for (const Case& c : cases) {
    auto shape = std::make_unique<CDrawRect>(CRect(0, 0, 10, 10));
    shape->SetKind(c.kind);
    EXPECT_EQ(UndoRedo::CPositionCommand(shape.get(), 0, 0, 1, 1).GetLabel(), c.position);
    EXPECT_EQ(UndoRedo::CRotationCommand(shape.get(), 10).GetLabel(), c.rotation);
    // Has to be the last of the three, since the move leaves shape empty for the commands above.
    // The null sheet is harmless because only the label is read.
    EXPECT_EQ(UndoRedo::CDrawObjCommand(nullptr, std::move(shape)).GetLabel(), c.insertion);
  }
  CDrawPoly poly(CRect(0, 0, 10, 10));
  EXPECT_EQ(UndoRedo::CPositionCommand(&poly, 0, 0, 1, 1).GetLabel(), "Position verändert (Polygon)");

  // A locked object: the step is recorded, the frame stays.
  CDrawRect locked(CRect(10, 20, 30, 40));
  locked.SetFixedObjRect(true);
  UndoRedo::CPositionCommand move(&locked, 50, 60, 70, 80);
  EXPECT_TRUE(move.Do());
  EXPECT_EQ(locked.GetRect(), CRect(10, 20, 30, 40));
  // The text names the requested frame, not the one the object ended up with, and Do still returns
  // true, so the step counts as done.
  EXPECT_EQ(move.GetInfoText(), "Alte Position: 10,20,30,40\nNeue Position: 50,60,70,80");
  UndoRedo::CRotationCommand turn(&locked, 450);
  EXPECT_TRUE(turn.Do());
  EXPECT_EQ(turn.GetInfoText(), "Alte Drehung: 0\nNeue Drehung: 450");
}

TEST(TemplatesViewCommands, AnUndoneInsertionOwnsItsObject) {
  kv::test::TestCategory category(1, false);
  CXmlProject project(&category);
  CXmlSheet* sheet = project.GetCurrentSheet();
  // Declared after the project, so it is destroyed first, while the sheet its commands point to
  // still exists.
  UndoRedo::CManager undo;
  auto shape = std::make_unique<CDrawRect>(CRect(0, 0, 100, 100));
  CDrawRect* raw = shape.get();
  ASSERT_TRUE(undo.Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(shape))));
  ASSERT_EQ(sheet->GetObjectList().size(), 1u);
  const int id = raw->GetId();
  EXPECT_GE(id, 0);
  undo.Undo(1);
  EXPECT_TRUE(sheet->GetObjectList().empty());
  undo.Redo(1);
  ASSERT_EQ(sheet->GetObjectList().size(), 1u);
  // Redo puts back the very same object with its id, so pointers held by other steps in the
  // history stay meaningful.
  EXPECT_EQ(raw->GetId(), id);
  // Undone and then dropped from the history: the command frees the object (the
  // sanitizer build reports a leak otherwise).
  undo.Undo(1);
  undo.ClearAll();
  // From ClearAll on, raw points to a freed object, so only the sheet may still be asked.
  EXPECT_TRUE(sheet->GetObjectList().empty());
}

}  // namespace
