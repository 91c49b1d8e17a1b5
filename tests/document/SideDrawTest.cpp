// Drawing a side: colour, background and frame under the objects in list order, the
// options that leave kinds out, clipping, parts of scaled renderings, whole renderings,
// output at another resolution and the drawing of one kind at a time.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocumentTestSupport.h"
#include "ProductTestSupport.h"
#include "SideDrawTestSupport.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "tests/support/TestPaths.h"

using namespace kv::test;
using Kind = kv::SideObjectKind;

namespace {

// A project of one sheet of paper 2100 x 1480 (drawn at 210 x 148 pixels: 10 units a pixel).
struct SideFixture {
  // Declared before project, which takes its address, and side is looked up in the finished
  // project, so the three members must stay in this order.
  TestCategory category{1, false};
  CXmlProject project{&category};
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  // Objects made by Add keep a pointer to this vector, so the fixture must stay where it was built
  // while they can still be drawn.
  std::vector<std::string> log;

  // The side takes ownership; the returned pointer lets a test set answers beforehand and read
  // records afterwards. Objects are drawn in the order of the Add calls, and the expected logs
  // rely on that.
  CLoggedObj* Add(const std::string& name, Kind kind, const CRect& rect) {
    auto object = std::make_unique<CLoggedObj>(name, kind, rect, &log);
    CLoggedObj* raw = object.get();
    side->AddObject(std::move(object), false);
    return raw;
  }
  // The whole side into a canvas of 210 x 148 through DrawRegion with these options.
  void DrawAll(Canvas& canvas, const SheetDrawOptions& o = {}) {
    // The size is that of the whole rendering and the rectangle the part wanted from it, here the
    // same. The last argument would stretch the side to the size; 2100:1480 equals 210:148, so it
    // makes no difference here.
    side->DrawRegion(canvas.Dc(), CSize(210, 148), CRect(0, 0, 210, 148), o.picturesInClip, o.skipUserData,
                     o.skipYears, o.skipMonths, o.skipPlaceholders, o.outlinePlaceholders, o.skipGuides, false);
  }
};

// A line that logs its drawing; the side sees a rectangle kind.
class LoggedLine : public CDrawRect {
 public:
  // Being no CLoggedObj, it makes LoggingServices fall back to the class name for its kind.
  // SetKind chooses the shape within CDrawRect, which is a different thing from SideObjectKind.
  LoggedLine(const CRect& rect, std::vector<std::string>* log) : CDrawRect(rect), log_(log) { SetKind(Line); }
  // Paints nothing and keeps no clip, so the log entry is the sole trace of the call.
  void Draw(CDC*, const CRect&, bool) override { log_->push_back("line"); }

 private:
  std::vector<std::string>* log_;
};

}  // namespace

TEST(SideDraw, ColourThenObjectsFirstToLastAndTheMappingComesBack) {
  SideFixture f;
  f.side->SetBackgroundColor(kRed);
  // In pixels the rectangle spans 10 to 100 both ways, the ellipse 50 to 150 by 50 to 130, and the
  // triangle has its corners at (160, 10), (200, 10) and (160, 50).
  f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(100, 100, 1000, 1000), kBlue), false);
  f.side->AddObject(Shape(CDrawRect::Ellipse, CRect(500, 500, 1500, 1300), kGreen), false);
  f.side->AddObject(Triangle(CPoint(1600, 100), CPoint(2000, 100), CPoint(1600, 500), kYellow), false);

  Canvas canvas(210, 148);
  CDC* dc = canvas.Dc();
  // An origin other than the default shows whether drawing restores the caller's mapping; a reset
  // to (0, 0) would fail the check below.
  dc->SetWindowOrg(3, 4);
  f.DrawAll(canvas);
  EXPECT_EQ(dc->GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc->GetWindowOrg(), CPoint(3, 4));
  EXPECT_EQ(dc->GetWindowExt(), CSize(1, 1));
  EXPECT_EQ(dc->GetViewportExt(), CSize(1, 1));
  dc->SetWindowOrg(0, 0);

  // Three of the points need arithmetic. (90, 90) lies in both rectangle and ellipse, so the later
  // one must win. (140, 55) is 40 right of and 35 above the ellipse's centre (100, 90), and
  // (40/50)² + (35/40)² is about 1.4, so outside. The triangle's slope is x + y = 210: (165, 15)
  // gives 180, inside, and (195, 45) gives 240, outside.
  EXPECT_EQ(canvas.At(2, 2), kRed);       // the side's colour
  EXPECT_EQ(canvas.At(20, 20), kBlue);    // only the rectangle
  EXPECT_EQ(canvas.At(90, 90), kGreen);   // the later ellipse over the rectangle
  EXPECT_EQ(canvas.At(140, 55), kRed);    // outside the ellipse's curve, right of the rectangle
  EXPECT_EQ(canvas.At(165, 15), kYellow); // polygon
  EXPECT_EQ(canvas.At(195, 45), kRed);    // beside the polygon's slope
  EXPECT_EQ(canvas.At(205, 140), kRed);
}

TEST(SideDraw, BackgroundImageOrColourAndFrameUnderTheObjects) {
  SideFixture f;
  LoggingServices services(&f.log);
  f.side->SetBackgroundColor(kRed);
  // The object has an empty frame and its name never reaches the log: the side passes it to the
  // services, which log "background" and receive the whole page as the area to fill.
  f.side->SetBackground(std::make_unique<CLoggedObj>("bg", Kind::Other, CRect(), &f.log));
  f.Add("a", Kind::Other, CRect(0, 0, 500, 500))->color = kBlue;

  Canvas canvas(210, 148);
  f.DrawAll(canvas);
  EXPECT_EQ(f.log, (std::vector<std::string>{"background", "a"}));
  EXPECT_EQ(services.backgroundPage, CRect(0, 0, 2100, 1480));
  // Pixel (100, 100) is side (1000, 1000), clear of "a", which ends at 500, so it shows whatever
  // lies beneath the objects. Pixel (10, 10) is inside "a".
  EXPECT_EQ(canvas.At(100, 100), kYellow);
  EXPECT_EQ(canvas.At(10, 10), kBlue);

  // A background that cannot draw leaves the colour.
  services.backgroundDraws = false;
  // The canvas still holds the yellow of the first drawing, so red here also proves that the
  // side's colour is painted afresh.
  f.DrawAll(canvas);
  EXPECT_EQ(canvas.At(100, 100), kRed);

  // The frame lies between background and objects.
  services.framePicture = SolidFramePicture(kGreen);
  // LoggingServices returns its frame picture whatever object it is asked about, so a bare CObject
  // will do. The background still refuses to draw, which leaves the frame as the one source of
  // green.
  f.side->SetFrame(std::make_unique<CObject>());
  f.DrawAll(canvas);
  EXPECT_EQ(canvas.At(100, 100), kGreen);
  EXPECT_EQ(canvas.At(10, 10), kBlue);
  // BLACKONWHITE is the default of a new device context, so a stretch mode changed for the frame
  // has to be put back.
  EXPECT_EQ(canvas.Dc()->GetStretchBltMode(), BLACKONWHITE);
}

TEST(SideDraw, OptionsLeaveOutKindsAndOutlinePlaceholders) {
  SideFixture f;
  LoggingServices services(&f.log);
  // One frame, well inside the page, serves all six objects, so a missing entry can come from an
  // option but not from clipping.
  const CRect r(100, 100, 300, 300);
  f.Add("user", Kind::UserData, r);
  f.Add("year", Kind::Year, r);
  f.Add("month", Kind::Month, r);
  // Placeholder and guide are flags on the object, independent of its kind: here a Rect and an
  // Other carry them.
  f.Add("holder", Kind::Rect, r)->SetPlaceholder(true);
  f.Add("guide", Kind::Other, r)->SetGuide(true);
  f.Add("picture", Kind::Picture, r);

  struct Case {
    const char* what;
    void (*set)(SheetDrawOptions&);
    std::vector<std::string> drawn;
  };
  // The outline comes right after its own placeholder and before the next object, not in a pass at
  // the end. With picturesInClip the picture gets DrawInClip in place of Draw, hence one entry
  // with a suffix and no plain "picture".
  const std::vector<Case> cases = {
      {"nothing left out", [](SheetDrawOptions&) {},
       {"user", "year", "month", "holder", "guide", "picture"}},
      {"user fields", [](SheetDrawOptions& o) { o.skipUserData = true; },
       {"year", "month", "holder", "guide", "picture"}},
      {"years", [](SheetDrawOptions& o) { o.skipYears = true; }, {"user", "month", "holder", "guide", "picture"}},
      {"months", [](SheetDrawOptions& o) { o.skipMonths = true; }, {"user", "year", "holder", "guide", "picture"}},
      {"placeholders", [](SheetDrawOptions& o) { o.skipPlaceholders = true; },
       {"user", "year", "month", "guide", "picture"}},
      {"guides", [](SheetDrawOptions& o) { o.skipGuides = true; }, {"user", "year", "month", "holder", "picture"}},
      {"outlined placeholders", [](SheetDrawOptions& o) { o.outlinePlaceholders = true; },
       {"user", "year", "month", "holder", "holder:outline", "guide", "picture"}},
      {"pictures in clip", [](SheetDrawOptions& o) { o.picturesInClip = true; },
       {"user", "year", "month", "holder", "guide", "picture:inclip"}},
  };
  Canvas canvas(210, 148);
  for (const Case& c : cases) {
    // Fresh options for each case, so a flag set by one row cannot leak into the next; the fixture
    // and the canvas are shared.
    SheetDrawOptions options;
    c.set(options);
    f.log.clear();
    f.DrawAll(canvas, options);
    EXPECT_EQ(f.log, c.drawn) << c.what;
  }
}

TEST(SideDraw, ObjectsMeetingTheClipGetTheirPartOfItAndALineOnItsEdgeIsDrawn) {
  SideFixture f;
  LoggingServices services(&f.log);
  // Left and top are greater than right and bottom here. The side has to normalize the frame
  // before intersecting it, and the clip handed over is (100, 100, 300, 300).
  CLoggedObj* inside = f.Add("inside", Kind::Other, CRect(300, 300, 100, 100));  // reversed frame
  f.Add("apart", Kind::Other, CRect(1200, 0, 1300, 100));
  // Its left edge 1000 equals the clip's right edge, so the common area has no width and the
  // object is skipped.
  f.Add("edge", Kind::Picture, CRect(1000, 0, 1100, 100));  // touches the clip's right edge
  // A horizontal line has a frame without height, so its intersection with any clip is empty too.
  // It must still be drawn, unlike the picture that merely touches the edge.
  f.side->AddObject(std::make_unique<LoggedLine>(CRect(0, 500, 900, 500), &f.log), false);  // on the bottom edge
  CLoggedObj* across = f.Add("across", Kind::Other, CRect(800, 400, 1200, 700));

  Canvas canvas(210, 148);
  SheetDrawOptions options;
  options.dc = canvas.Dc();
  // Draw takes the clip in side units, the same units as the object frames; no pixel mapping is
  // involved. "across" reaches to (1200, 700) and is therefore given (800, 400, 1000, 500).
  options.clip = CRect(0, 0, 1000, 500);
  f.side->Draw(options);
  EXPECT_EQ(f.log, (std::vector<std::string>{"inside", "line", "across"}));
  EXPECT_EQ(inside->lastClip, CRect(100, 100, 300, 300));
  EXPECT_EQ(across->lastClip, CRect(800, 400, 1000, 500));
}

TEST(SideDraw, ATileOfARenderingShowsItsOwnPartAtItsCorner) {
  SideFixture f;
  f.side->SetBackgroundColor(kRed);
  f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(1100, 200, 1500, 600), kBlue), false);
  f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(100, 200, 500, 600), kGreen), false);

  Canvas canvas(105, 148);
  // The tile begins at pixel 105 of a rendering 210 wide, so canvas x shows side (105 + x) * 10,
  // and row 40 is side y 400, inside both rectangles' 200 to 600.
  f.side->DrawRegion(canvas.Dc(), CSize(210, 148), CRect(105, 0, 210, 148), false, false, false, false, false,
                     false, false, false);
  EXPECT_EQ(canvas.At(2, 40), kRed);   // side x 1070
  EXPECT_EQ(canvas.At(10, 40), kBlue); // side x 1150
  EXPECT_EQ(canvas.At(47, 40), kRed);  // side x 1520
  // The green rectangle covers pixels 10 to 50 of the whole rendering, left of the tile. Were the
  // tile's offset ignored, it would turn up at those columns, and steps of 7 would hit it several
  // times.
  for (int x = 0; x < 105; x += 7) EXPECT_NE(canvas.At(x, 40), kGreen) << x;  // the left half is not here

  // Stretched rendering: the side fills a square bitmap.
  Canvas square(100, 100);
  // The last argument lets each axis have its own scale: 21 units a pixel across and 14.8 down.
  f.side->DrawRegion(square.Dc(), CSize(100, 100), CRect(0, 0, 100, 100), false, false, false, false, false, false,
                     false, true);
  EXPECT_EQ(square.At(60, 30), kBlue);  // side (1260, 444)
  EXPECT_EQ(square.At(99, 99), kRed);
  Canvas kept(100, 100);
  // With one scale for both axes the width decides: 100 pixels for 2100 units leave 1480 * 100 /
  // 2100, about 70 rows, for the height. Row 99 is below that and stays white.
  f.side->DrawRegion(kept.Dc(), CSize(100, 100), CRect(0, 0, 100, 100), false, false, false, false, false, false,
                     false, false);
  EXPECT_EQ(kept.At(99, 99), kWhite);  // proportions kept: the side ends above
}

TEST(SideDraw, RenderPlacesTheSideAtTheViewportOriginWhateverTheTargetsPosition) {
  SideFixture f;
  LoggingServices services(&f.log);
  f.side->SetBackgroundColor(kRed);
  f.Add("a", Kind::Other, CRect(0, 0, 500, 500))->color = kBlue;
  CLoggedObj* picture = f.Add("picture", Kind::Picture, CRect(600, 0, 700, 100));
  CLoggedObj* clipart = f.Add("clipart", Kind::Clipart, CRect(800, 0, 900, 100));
  f.Add("user", Kind::UserData, CRect(800, 0, 900, 100));
  f.Add("holder", Kind::Other, CRect(800, 0, 900, 100))->SetPlaceholder(true);
  // Starts at 2200, beyond the page width of 2100, so it is missing from the logs below.
  f.Add("off page", Kind::Other, CRect(2200, 0, 2300, 100));
  services.framePicture = SolidFramePicture(kGreen);
  // The picture itself is available; the loaded flag alone has to keep the frame from being drawn.
  services.frameLoaded = false;
  f.side->SetFrame(std::make_unique<CObject>());

  Canvas canvas(210, 148);
  // Only the size 210 x 148 of the target counts. Pixel (10, 10) shows side (100, 100), inside
  // "a"; if the target's corner (100, 100) were honoured, that pixel would remain white.
  f.side->Render(canvas.Dc(), CRect(100, 100, 310, 248), false, false, false, false, false);
  EXPECT_EQ(canvas.At(10, 10), kBlue);
  EXPECT_EQ(canvas.At(100, 100), kRed);  // a frame whose data is not loaded is not drawn
  EXPECT_EQ(canvas.Dc()->GetMapMode(), MM_TEXT);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a", "picture", "clipart", "user", "holder"}));
  EXPECT_EQ(picture->lastClip, CRect(600, 0, 700, 100));

  f.log.clear();
  services.frameLoaded = true;
  // With each flag set, user fields and placeholders vanish, pictures go through the full
  // resolution service and cliparts lose their mark while drawn. The outline flag is on as well,
  // yet "holder:outline" is absent: leaving placeholders out wins over outlining them.
  f.side->Render(canvas.Dc(), CRect(100, 100, 310, 248), true, true, true, true, true);
  EXPECT_EQ(canvas.At(100, 100), kGreen);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a", "picture:full", "clipart:mark off", "clipart", "clipart:mark on"}));
  // The mark was on at first, and the side must put back the state it found once the clipart is
  // drawn.
  EXPECT_TRUE(clipart->wizardMark);

  f.log.clear();
  // The third flag alone asks for outlines, which are added after the placeholder's normal
  // drawing.
  f.side->Render(canvas.Dc(), CRect(0, 0, 210, 148), false, false, true, false, false);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a", "picture", "clipart", "user", "holder", "holder:outline"}));

  // Targets without area draw nothing.
  f.log.clear();
  // The three targets are a zero width, a negative height and a zero height.
  f.side->Render(canvas.Dc(), CRect(10, 10, 10, 50), false, false, false, false, false);
  f.side->RenderWithItem(canvas.Dc(), CRect(10, 50, 40, 10), false, nullptr);
  f.side->DrawUserDataObjects(canvas.Dc(), CRect(10, 10, 40, 10));
  EXPECT_TRUE(f.log.empty());
}

TEST(SideDraw, ASideImageHasUserFieldsAndFullPicturesButNoPlaceholdersOrWizardMarks) {
  SideFixture f;
  LoggingServices services(&f.log);
  f.Add("a", Kind::Other, CRect(0, 0, 500, 500))->color = kBlue;
  f.Add("picture", Kind::Picture, CRect(600, 0, 700, 100));
  f.Add("clipart", Kind::Clipart, CRect(800, 0, 900, 100));
  f.Add("user", Kind::UserData, CRect(800, 0, 900, 100));
  // Shares its frame with the clipart and the user field, which are both drawn, so its absence
  // from the log is not due to clipping.
  f.Add("holder", Kind::Other, CRect(800, 0, 900, 100))->SetPlaceholder(true);

  Canvas canvas(210, 148);
  f.project.GetPage(0)->RenderSheet(CSize(210, 148), canvas.Dc(), 0);
  EXPECT_EQ(canvas.At(10, 10), kBlue);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a", "picture:full", "clipart:mark off", "clipart", "clipart:mark on", "user"}));

  f.log.clear();
  // An index past the last side and a negative one are both ignored without drawing.
  f.project.GetPage(0)->RenderSheet(CSize(210, 148), canvas.Dc(), 1);
  f.project.GetPage(0)->RenderSheet(CSize(210, 148), canvas.Dc(), -1);
  EXPECT_TRUE(f.log.empty()) << "no such side";
}

TEST(SideDraw, RenderWithItemShowsTheItemInWizardClipartsAndLeavesOtherCliparts) {
  SideFixture f;
  LoggingServices services(&f.log);
  CObject item;
  // Lets the service tell the item passed on by the side from a different one, which would be
  // logged as ":with other item".
  services.expectedItem = &item;
  f.Add("plain", Kind::Clipart, CRect(0, 0, 100, 100));
  f.Add("wizard", Kind::Clipart, CRect(0, 0, 100, 100))->wizard = true;
  f.Add("user", Kind::UserData, CRect(0, 0, 100, 100));
  f.Add("holder", Kind::Other, CRect(0, 0, 100, 100))->SetPlaceholder(true);

  Canvas canvas(210, 148);
  f.side->RenderWithItem(canvas.Dc(), CRect(0, 0, 210, 148), false, &item);
  // The plain clipart leaves no entry at all, neither a normal drawing nor one with the item,
  // although it has the same frame as the wizard one.
  EXPECT_EQ(f.log, (std::vector<std::string>{"wizard:with item", "user", "holder"}));
  f.log.clear();
  // The flag drops user fields but keeps placeholders.
  f.side->RenderWithItem(canvas.Dc(), CRect(0, 0, 210, 148), true, &item);
  EXPECT_EQ(f.log, (std::vector<std::string>{"wizard:with item", "holder"}));
}

TEST(SideDraw, DrawScaledLetsEveryObjectDrawItselfMovedAndPutsItBack) {
  SideFixture f;
  LoggingServices services(&f.log);
  f.side->SetBackgroundColor(kRed);
  CLoggedObj* a = f.Add("a", Kind::Other, CRect(100, 200, 300, 400));
  CLoggedObj* b = f.Add("b", Kind::Other, CRect(3000, 200, 3100, 400));  // off the page: still asked
  // Cleared once the objects are in, so that the check below sees the effect of DrawScaled alone.
  f.side->SetModified(false);

  Canvas canvas(300, 300);
  const CRect target(40, 20, 250, 168);  // 210 x 148: a tenth of the side
  // The objects do the scaling themselves, so the side first moves each by the target's corner in
  // unscaled units. For "a", left becomes 100 + 40 / 0.1 = 500, and scaling by 0.1 gives pixel 50,
  // which is 10 pixels into the target.
  f.side->DrawScaled(canvas.Dc(), target);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:scale", "b:scale"}));
  EXPECT_FLOAT_EQ(a->scaleX, 0.1f);
  EXPECT_FLOAT_EQ(a->scaleY, 0.1f);
  EXPECT_EQ(a->scaledRect, CRect(500, 400, 700, 600));  // moved by (40 / 0.1, 20 / 0.1)
  EXPECT_EQ(a->GetRect(), CRect(100, 200, 300, 400));
  EXPECT_EQ(b->GetRect(), CRect(3000, 200, 3100, 400));
  // Moving the objects there and back must not count as an edit.
  EXPECT_FALSE(f.side->IsModified());
  // These pixels bracket the target: columns 40 to 249 and rows 20 to 167 belong to it, while its
  // right and bottom edges, 250 and 168, do not.
  EXPECT_EQ(canvas.At(41, 21), kRed);
  EXPECT_EQ(canvas.At(249, 167), kRed);
  EXPECT_EQ(canvas.At(39, 19), kWhite);
  EXPECT_EQ(canvas.At(250, 168), kWhite);

  // A target without size draws nothing.
  f.log.clear();
  f.side->DrawScaled(canvas.Dc(), CRect(5, 5, 5, 50));
  EXPECT_TRUE(f.log.empty());
}

TEST(SideDraw, DrawScaledPutsTheCategorysCuttingContourOnTop) {
  DataFolders folders;
  // The type and category files must be on disk before CPrjType is built, and the contour before
  // the side is drawn.
  WriteTypeArchive(folders.Installed() / "Types" / "karten.zip",
                   "<?xml version=\"1.0\"?>\n<Type id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" "
                   "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\"/>\n");
  const fs::path folder = folders.Installed() / "Karten";
  fs::create_directories(folder);
  // Black over the whole product with a white left half.
  fs::copy_file(kv::test::SourceDir() / "tests/fixtures/half_shape.wmf", folder / "contour.wmf");
  WriteFile(folder / "Category.dat", CategoryFile("<category id=\"1\" name=\"Halb\" size_x=\"2000\" size_y=\"1000\" "
                                                  "ContourFilePath=\"\\contour.wmf\"/>"));
  CPrjType type((folders.Installed() / "Types" / "karten.zip").string());
  CKVCategory* category = type.FindCategoryById(1);
  ASSERT_NE(category, nullptr);
  CKVCategory::CUnit unit;
  unit.SetId(1);
  category->AddUnit(unit);
  CXmlProject project(category);
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  side->SetBackgroundColor(kRed);

  Canvas canvas(300, 200);
  // The side is 2000 x 1000, so this target is again a tenth of it. Its left half covers columns
  // 50 to 150 and its right half 150 to 250.
  side->DrawScaled(canvas.Dc(), CRect(50, 50, 250, 150));
  EXPECT_TRUE(category->IsContourLoaded());
  // Red at either of these points would mean that the side's colour had covered the contour.
  EXPECT_EQ(canvas.At(100, 100), kWhite);
  EXPECT_EQ(canvas.At(200, 100), 0u);
  EXPECT_EQ(canvas.At(20, 20), kWhite);  // outside the target
}

TEST(SideDraw, DrawingOneKindReachesIntoGroups) {
  SideFixture f;
  LoggingServices services(&f.log);
  const CRect r(100, 100, 200, 200);
  CLoggedObj* user = f.Add("user", Kind::UserData, r);
  f.Add("year", Kind::Year, r);
  f.Add("month", Kind::Month, r);
  f.Add("guide", Kind::Other, r)->SetGuide(true);
  CLoggedObj* group = f.Add("group", Kind::Group, r);
  // The inner objects are not in the side's list: they can be reached only through the members
  // that the services report for a group. The group merely points at them, so they have to live
  // until the last drawing.
  CLoggedObj innerUser("inner user", Kind::UserData, r, &f.log);
  CLoggedObj innerYear("inner year", Kind::Year, r, &f.log);
  CLoggedObj innerGroup("inner group", Kind::Group, r, &f.log);
  CLoggedObj deepMonth("deep month", Kind::Month, r, &f.log);
  // Puts the month two levels down, so a search that opens only the outermost group would miss it.
  innerGroup.members = {&deepMonth};
  group->members = {&innerUser, &innerYear, &innerGroup};
  // Lies beyond the page width of 2100 and so is missing from the user field logs.
  f.Add("far", Kind::UserData, CRect(5000, 100, 5100, 200));

  Canvas canvas(210, 148);
  const CRect target(0, 0, 210, 148);
  // The four operations share one signature, so a member pointer is enough to run them. The log is
  // returned by value because the next run clears it.
  const auto run = [&](void (CXmlSheet::*op)(CDC*, const CRect&)) {
    f.log.clear();
    (f.side->*op)(canvas.Dc(), target);
    return f.log;
  };
  // Members appear at their group's place in the list order, and the group itself is never drawn.
  EXPECT_EQ(run(&CXmlSheet::DrawYearObjects), (std::vector<std::string>{"year", "inner year"}));
  EXPECT_EQ(run(&CXmlSheet::DrawMonthObjects), (std::vector<std::string>{"month", "deep month"}));
  EXPECT_EQ(run(&CXmlSheet::DrawUserDataObjects), (std::vector<std::string>{"user", "inner user"}));
  EXPECT_EQ(run(&CXmlSheet::DrawGuideObjects), (std::vector<std::string>{"guide"}));

  f.log.clear();
  // Differs from the default 0, so that a colour reset to the default would not pass for one that
  // was restored.
  user->textColor = kBlue;
  f.side->SetModified(false);
  f.side->DrawUserDataObjectsAs(canvas.Dc(), target, kRed, "Courier");
  // The field directly on the side is switched to the given face, drawn and switched back before
  // the next object. The one inside the group is drawn as it is, with no switch.
  EXPECT_EQ(f.log, (std::vector<std::string>{"user:Courier", "user", "user:Arial", "inner user"}));
  EXPECT_EQ(user->textColor, kBlue);
  EXPECT_EQ(user->face, "Arial");
  // Setting the text colour marks the side as modified, so the flag has to be restored along with
  // colour and face.
  EXPECT_FALSE(f.side->IsModified());
  EXPECT_EQ(canvas.Dc()->GetViewportOrg(), CPoint(0, 0));
  EXPECT_EQ(canvas.Dc()->GetMapMode(), MM_TEXT);
}

TEST(SideDraw, ASideWithoutSheetOfPaperDrawsNothing) {
  std::vector<std::string> log;
  LoggingServices services(&log);
  // Built on its own, so it has no paper to take a size from. Each drawing entry point has to
  // return early, before the background colour too, which is why a white pixel is checked as well
  // as the log.
  CXmlSheet side;
  side.SetBackgroundColor(kRed);
  side.AddObject(std::make_unique<CLoggedObj>("a", Kind::Other, CRect(0, 0, 100, 100), &log), false);
  Canvas canvas(50, 50);
  SheetDrawOptions options;
  options.dc = canvas.Dc();
  // Covers the object completely, so clipping is not what keeps it from being drawn.
  options.clip = CRect(0, 0, 100, 100);
  side.Draw(options);
  side.DrawRegion(canvas.Dc(), CSize(50, 50), CRect(0, 0, 50, 50), false, false, false, false, false, false, false,
                  false);
  side.Render(canvas.Dc(), CRect(0, 0, 50, 50), false, false, false, false, false);
  side.RenderWithItem(canvas.Dc(), CRect(0, 0, 50, 50), false, nullptr);
  side.DrawScaled(canvas.Dc(), CRect(0, 0, 50, 50));
  side.DrawUserDataObjects(canvas.Dc(), CRect(0, 0, 50, 50));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  EXPECT_EQ(side.CreatePrintMemDC(nullptr, false, false, false, false), nullptr);
}
