/*
 * Builds small polygons from vertex lists and checks what CDrawPoly answers about their geometry,
 * dragging, storage, drawing and printing. A polygon holds two sets of points: the committed ones
 * and the tracked ones that a drag changes until CommitTrackRect takes them over, and many checks
 * compare the two. Pixel checks draw into a memory canvas and pick points whose colour depends on
 * a single rule, such as the fill mode, the clip or the scale. Mask checks first let
 * PrepareContent and the MadeMask helper produce the picture, then ask whether a later change
 * keeps or defers it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPoly.h"

using kv::test::CanvasView;
using kv::test::GradientSheet;
using kv::test::MemoryCanvas;

namespace {

// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kWhite = 0xFFFFFF;

// Vertices go in one by one through AddPoint, so equal neighbours in the list would collapse. The
// null view means that no area is invalidated. Outline and fill get different colours so that a
// pixel tells which of them was drawn there.
std::unique_ptr<CDrawPoly> Polygon(const std::vector<CPoint>& points, int borderWidth = 0) {
  auto poly = std::make_unique<CDrawPoly>();
  for (const CPoint& p : points) poly->AddPoint(p, nullptr);
  poly->SetBorderWidth(borderWidth);
  poly->SetLineColor(kBlack);
  poly->SetFillColor(kRed);
  return poly;
}

// Copying into a vector lets one EXPECT_EQ compare number, order and coordinates of the vertices
// together.
std::vector<CPoint> Vertices(const CPolyPoints& points) {
  std::vector<CPoint> out;
  for (int i = 0; i < points.GetCount(); ++i) out.push_back(points.GetPoint(i));
  return out;
}

// A five-pointed star whose self-crossing parts enclose a pentagon around (200, 200).
const std::vector<CPoint> kStar = {{200, 50}, {290, 330}, {50, 150}, {350, 150}, {110, 330}};

}  // namespace

TEST(DrawPolyGeometry, FrameIsTheBoxOfTheVerticesEachOfThemAHandle) {
  auto poly = Polygon({{0, 0}, {100, 0}, {50, 80}});
  EXPECT_EQ(poly->GetRect(), CRect(0, 0, 100, 80));
  EXPECT_EQ(poly->GetTrackRect(), CRect(0, 0, 100, 80));
  EXPECT_EQ(poly->GetHandleCount(), 3);
  // Handles are numbered from 1 and vertices from 0, so handle 3 is the vertex at index 2. Handle
  // 4 lies past the last vertex and is answered with kNoCoordinate in both directions.
  EXPECT_EQ(poly->GetHandle(3), CPoint(50, 80));
  EXPECT_EQ(poly->GetHandle(4), CPoint(CPolyPoints::kNoCoordinate, CPolyPoints::kNoCoordinate));
  EXPECT_EQ(poly->GetHandleCursor(2), kv::HandleCursor::Arrow);
  // The point is one unit off the vertex (50, 80) both ways, so a handle is hit within a
  // tolerance.
  EXPECT_EQ(poly->HitTestHandles(CPoint(51, 79), true), 3);
  EXPECT_FALSE(poly->CanRotate());
  // A refused angle must leave both the committed and the tracked angle at 0.
  EXPECT_FALSE(poly->SetAngle(900));
  EXPECT_EQ(poly->GetAngle(), 0);
  EXPECT_EQ(poly->GetTrackAngle(), 0);
  // The rectangle test is against the polygon itself, not its box.
  EXPECT_TRUE(poly->Intersects(CRect(45, 10, 55, 20)));
  // This rectangle lies inside the box but left of the edge from (0, 0) to (50, 80): at y = 60
  // that edge is already at x = 37.5, and the rectangle ends at x = 10.
  EXPECT_FALSE(poly->Intersects(CRect(0, 60, 10, 80)));
}

TEST(DrawPolyGeometry, AddingAVertexInvalidatesTheOldAndTheNewArea) {
  MemoryCanvas canvas(100, 100);
  CanvasView view(canvas);
  // The frame starts as an empty box at the first vertex, so adding that vertex leaves the box as
  // it was and costs a single invalidation.
  CDrawPoly poly(CRect(50, 50, 50, 50));
  poly.AddPoint(CPoint(50, 50), &view);
  EXPECT_EQ(view.invalidations, 1);  // the box did not change
  poly.AddPoint(CPoint(80, 60), &view);
  // Here the box grows from a point to (50, 50, 80, 60), so the old and the new area are
  // invalidated separately: 1 + 2 = 3.
  EXPECT_EQ(view.invalidations, 3);
  EXPECT_EQ(poly.GetRect(), CRect(50, 50, 80, 60));
  poly.AddPoint(CPoint(80, 60), &view);  // a repeat is refused
  EXPECT_EQ(poly.GetHandleCount(), 2);
  // RemovePointAt counts from 0, unlike the handle numbers. The vertex has to go from the
  // committed and the tracked points alike, or the next commit would bring it back.
  poly.RemovePointAt(0);
  EXPECT_EQ(Vertices(poly.GetPoints()), std::vector<CPoint>({{80, 60}}));
  EXPECT_EQ(Vertices(poly.GetTrackPoints()), std::vector<CPoint>({{80, 60}}));
}

TEST(DrawPolyDrag, MovingThePolygonTranslatesItsVerticesAndKeepsTheMask) {
  MemoryCanvas canvas(400, 400);
  CanvasView view(canvas);
  auto poly = Polygon({{0, 0}, {100, 0}, {50, 80}});
  poly->PrepareContent();
  // The pointer is kept so that the check after the move can prove that the very same mask is
  // still in use, not an equal one built again.
  const CPictureInfo* mask = kv::test::MadeMask(*poly);
  ASSERT_NE(mask, nullptr);
  // The new frame is 100 by 80 like the old one, so this is a pure move by (30, 20), and the mask
  // does not depend on the position.
  poly->SetTrackRect(CRect(30, 20, 130, 100), &view);
  poly->CommitTrackRect();
  EXPECT_EQ(Vertices(poly->GetPoints()), std::vector<CPoint>({{30, 20}, {130, 20}, {80, 100}}));
  EXPECT_EQ(poly->GetRect(), CRect(30, 20, 130, 100));
  EXPECT_FALSE(poly->IsMaskDeferred());
  EXPECT_EQ(poly->GetMask(), mask);

  // Moving one vertex is a new shape.
  poly->MoveHandleTo(3, CPoint(80, 150), &view, false);
  // Until the commit the new vertex shows in the tracked points alone; the committed point keeps y
  // = 100.
  EXPECT_EQ(poly->GetTrackPoints().GetPoint(2), CPoint(80, 150));
  EXPECT_EQ(poly->GetPoints().GetPoint(2), CPoint(80, 100));
  poly->CommitTrackRect();
  EXPECT_EQ(poly->GetRect(), CRect(30, 20, 130, 150));
  EXPECT_TRUE(poly->IsMaskDeferred()) << "the mask of the old shape stays";
  // A deferred mask is made on demand by this helper, which has to run before the height of the
  // new mask can be compared.
  ASSERT_NE(kv::test::MadeMask(*poly), nullptr);
  EXPECT_EQ(poly->GetMask()->GetHeight(), poly->GetContentBoundingRect().Height());
}

TEST(DrawPolyDrag, ANewFrameMovesButNeverScalesThePolygon) {
  auto poly = Polygon({{0, 0}, {100, 0}, {50, 80}});
  // The requested frame is 390 by 290, yet its upper left corner alone counts: every vertex moves
  // by (10, 10), and the commit yields a frame of 100 by 80.
  poly->TrackResize(CRect(10, 10, 400, 300));
  EXPECT_EQ(Vertices(poly->GetTrackPoints()), std::vector<CPoint>({{10, 10}, {110, 10}, {60, 90}}));
  poly->CommitTrackRect();
  EXPECT_EQ(poly->GetRect(), CRect(10, 10, 110, 90));

  // Offset works on the committed and the tracked points in one go, without a commit: (10, 10)
  // plus (-10, 5) gives (0, 15).
  poly->Offset(CSize(-10, 5));
  EXPECT_EQ(Vertices(poly->GetPoints()), std::vector<CPoint>({{0, 15}, {100, 15}, {50, 95}}));
  EXPECT_EQ(Vertices(poly->GetTrackPoints()), Vertices(poly->GetPoints()));
  EXPECT_EQ(poly->GetRect(), CRect(0, 15, 100, 95));

  // The target has the polygon's own size, so the vertices move by (100, 100). A null view is
  // accepted.
  poly->MoveTo(CRect(100, 115, 200, 195), nullptr);
  EXPECT_EQ(poly->GetPoints().GetPoint(0), CPoint(100, 115));
  // With a fixed frame Offset does nothing, so the first vertex stays where MoveTo put it.
  poly->SetFixedObjRect(true);
  poly->Offset(CSize(5, 5));
  EXPECT_EQ(poly->GetPoints().GetPoint(0), CPoint(100, 115));
}

// ---- storage -------------------------------------------------------------------------

TEST(DrawPolyStorage, XmlAndArchiveKeepVerticesAndFillMode) {
  auto star = Polygon(kStar, 3);
  star->SetFillMode(CPolyPoints::kAlternate);
  XmlDocument doc;
  CreateXmlDocument(doc);
  XmlElement element = star->WriteXml(doc);
  const XmlElement points =
      GetChildItemByName(GetChildren(GetChildItemByName(GetChildren(element), "properties")), "points");
  std::string value;
  ASSERT_TRUE(GetAttribute(points, "count", value));
  EXPECT_EQ(value, "5");
  // The attribute alloc_count is a number of its own beside count: five vertices are written with
  // 10.
  ASSERT_TRUE(GetAttribute(points, "alloc_count", value));
  EXPECT_EQ(value, "10");
  ASSERT_TRUE(GetAttribute(points, "fillmode", value));
  // The alternate fill mode is stored as 1; a polygon read without the attribute ends up with 2,
  // as the table of the next test shows.
  EXPECT_EQ(value, "1");

  CDrawPoly fromXml;
  kv::test::XmlRoundTrip(*star, fromXml);
  CDrawPoly fromArchive;
  kv::test::LoadObject(fromArchive, kv::test::StoreObject(*star));
  // Both ways of storing must fill the tracked points and their fill mode too, since a drag starts
  // from them.
  for (const CDrawPoly* read : {&fromXml, &fromArchive}) {
    EXPECT_EQ(Vertices(read->GetPoints()), kStar);
    EXPECT_EQ(Vertices(read->GetTrackPoints()), kStar);
    EXPECT_EQ(read->GetPoints().GetFillMode(), CPolyPoints::kAlternate);
    EXPECT_EQ(read->GetTrackPoints().GetFillMode(), CPolyPoints::kAlternate);
    EXPECT_EQ(read->GetRect(), star->GetRect());
    // The centre of the star stays empty in alternate mode.
    MemoryCanvas canvas(400, 400);
    // Draw is not const, hence the cast. Drawing the copies proves that the fill mode read back
    // governs the painting and is not merely reported.
    const_cast<CDrawPoly*>(read)->Draw(&canvas.dc, CRect(0, 0, 400, 400), false);
    EXPECT_EQ(canvas.Pixel(200, 200), kWhite);
    EXPECT_EQ(canvas.Pixel(200, 90), kRed);
  }

  std::string bytes;
  {
    // The inner block ends the writing archive before its bytes are read.
    CArchive out(&bytes);
    out.WriteObject(star.get());
  }
  CArchive in(bytes);
  // The reader asks for the base class, so the concrete class has to come from the stream itself.
  std::unique_ptr<CObject> read(in.ReadObject(RUNTIME_CLASS(CDrawObj)));
  ASSERT_TRUE(read && read->IsKindOf(RUNTIME_CLASS(CDrawPoly)));
}

TEST(DrawPolyStorage, XmlCountIsNeverTrustedBeyondThePointsThatFollow) {
  // Each case pairs a "points" element with the vertices and the fill mode expected from it. The
  // count is an upper limit: reading stops at the count or at the last point present, whichever
  // comes first, and a missing or negative count yields nothing. Fill mode 2 is the result when
  // the attribute is absent.
  const struct {
    const char* points;
    std::vector<CPoint> read;
    int fillMode;
  } cases[] = {
      // equal neighbours collapse
      {R"(<points count="3" fillmode="1"><point x="10" y="10"/><point x="10" y="10"/><point x="50" y="50"/></points>)",
       {{10, 10}, {50, 50}},
       1},
      // fewer points than the count, a huge count, a negative one
      {R"(<points count="5"><point x="1" y="2"/><point x="3" y="4"/></points>)", {{1, 2}, {3, 4}}, 2},
      {R"(<points count="2000000000"><point x="1" y="2"/><point x="3" y="4"/><point x="5" y="6"/></points>)",
       {{1, 2}, {3, 4}, {5, 6}},
       2},
      {R"(<points count="-4"><point x="1" y="2"/></points>)", {}, 2},
      // more points than the count: only the count
      {R"(<points count="2"><point x="1" y="2"/><point x="3" y="4"/><point x="5" y="6"/></points>)",
       {{1, 2}, {3, 4}},
       2},
      // a point without both coordinates is left out; no count, no points
      {R"(<points count="3"><point x="1" y="2"/><point x="3"/><point x="5" y="6"/></points>)", {{1, 2}, {5, 6}}, 2},
      {R"(<points><point x="1" y="2"/></points>)", {}, 2},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string(R"(<object type="polygon"><position left="0" top="0" right="9" bottom="9"/>)") + "<properties>" +
        c.points + "</properties></object>";
    XmlDocument doc;
    CDrawPoly poly;
    poly.ReadXml(kv::test::ParseElement(text, doc));
    EXPECT_EQ(Vertices(poly.GetPoints()), c.read) << c.points;
    EXPECT_EQ(Vertices(poly.GetTrackPoints()), c.read) << c.points;
    EXPECT_EQ(poly.GetPoints().GetFillMode(), c.fillMode) << c.points;
    // The frame comes from the "position" element and is not worked out from the vertices, which
    // in most cases would give another box.
    EXPECT_EQ(poly.GetRect(), CRect(0, 0, 9, 9)) << c.points;
  }
}

// ---- drawing -------------------------------------------------------------------------

TEST(DrawPolyDraw, WindingFillsTheWholeStarAndAGradientIsClippedToThePolygon) {
  MemoryCanvas canvas(400, 400);
  auto star = Polygon(kStar, 1);
  star->Draw(&canvas.dc, CRect(0, 0, 400, 400), false);
  // The outline winds twice around the centre, so the default mode fills it, where the alternate
  // mode leaves it empty.
  EXPECT_EQ(canvas.Pixel(200, 200), kRed);
  EXPECT_EQ(canvas.Pixel(60, 300), kWhite);

  GradientSheet sheet;
  MemoryCanvas gradientCanvas(400, 400);
  // Green is neither end of the gradient, so any paint beyond the triangle would show.
  gradientCanvas.dc.FillSolidRect(0, 0, 400, 400, kGreen);
  auto triangle = Polygon({{100, 100}, {300, 100}, {200, 300}});
  triangle->SetFillEffect(CFillEffectData(2, kRed, kBlue));
  triangle->AttachToSheet(&sheet);
  triangle->Draw(&gradientCanvas.dc, CRect(0, 0, 400, 400), false);
  // Row 105 is 5 of 200 rows down, about 2.5 % of the way from red to blue; row 290 is at 95 %.
  // Both thresholds leave room for rounding.
  EXPECT_GT(GetRValue(gradientCanvas.Pixel(200, 105)), 220);
  EXPECT_GT(GetBValue(gradientCanvas.Pixel(200, 290)), 220);
  // Inside the box but outside the triangle: at y = 250 the left edge is at x = 175.
  EXPECT_EQ(gradientCanvas.Pixel(110, 250), kGreen);
}

TEST(DrawPolyDraw, ScaledVerticesAndPen) {
  MemoryCanvas canvas(400, 400);
  auto triangle = Polygon({{100, 100}, {300, 100}, {200, 300}}, 3);
  // The scaled vertices are (50, 50), (150, 50) and (100, 150). The top edge therefore runs along
  // row 50, and (200, 200), near the middle of the unscaled shape, stays empty.
  triangle->Scale(&canvas.dc, 0.5f, 0.5f);
  EXPECT_EQ(canvas.Pixel(100, 70), kRed);
  EXPECT_EQ(canvas.Pixel(100, 50), kBlack);
  EXPECT_NE(canvas.Pixel(100, 49), kBlack);
  EXPECT_EQ(canvas.Pixel(200, 200), kWhite);
}

TEST(DrawPolyDraw, MaskOfTheFilledPolygon) {
  auto triangle = Polygon({{100, 100}, {300, 100}, {200, 300}});
  triangle->SetFillEffect(CFillEffectData(2, kRed, kBlue));
  triangle->PrepareContent();
  const CPictureInfo* mask = kv::test::MadeMask(*triangle);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetWidth(), 200);
  EXPECT_EQ(mask->GetHeight(), 200);
  auto at = [mask](int x, int y) {
    // A positive biHeight means that the bottom row comes first in memory: with 200 rows, y = 50
    // is found in row 149. A negative one stores the top row first.
    const int row = mask->GetInfoHeader()->biHeight > 0 ? mask->GetHeight() - 1 - y : y;
    return mask->GetBits()[size_t(row) * size_t(mask->GetBytesPerLine()) + size_t(x)];
  };
  // Mask coordinates start at the box's corner, so (100, 50) is document point (200, 150), inside
  // the triangle, and (10, 180) is (110, 280), left of it.
  EXPECT_EQ(at(100, 50), 0xFF);
  EXPECT_EQ(at(10, 180), 0);
  // Making the mask must not leave a replaced fill behind in the object.
  EXPECT_EQ(triangle->GetFillEffect().type, 2);
  EXPECT_EQ(triangle->GetFillColor(), kRed);
}

TEST(DrawPolyPrint, VerticesInDeviceUnitsPushedAwayFromTheCentre) {
  // 254 document units are one inch.
  const std::vector<CPoint> triangle = {{0, 0}, {254, 0}, {127, 254}};
  MemoryCanvas plain(400, 400);
  // Expected pixels are worked out from the resolution of the context. At 96 dpi the triangle
  // placed at (20, 20) has its vertices at (20, 20), (116, 20) and (68, 116).
  const int dpi = plain.dc.GetDeviceCaps(LOGPIXELSX);
  ASSERT_EQ(plain.dc.GetDeviceCaps(LOGPIXELSY), dpi);
  auto poly = Polygon(triangle);
  poly->PrintShape(&plain.dc, CPoint(20, 20), CSize(0, 0));
  EXPECT_EQ(plain.Pixel(20 + dpi / 2, 22), kRed);
  EXPECT_EQ(plain.Pixel(17, 17), kWhite);

  MemoryCanvas shifted(400, 400);
  poly->PrintShape(&shifted.dc, CPoint(20, 20), CSize(5, 5));
  // The first vertex, left of and above the centre, moved to (15, 15); the apex, on the
  // centre's column, moved right and down.
  EXPECT_EQ(shifted.Pixel(17, 16), kRed);
  // At 96 dpi the apex moves from (68, 116) to (73, 121), so row 119 is now filled. The centre's
  // own column thus counts as the right side.
  EXPECT_EQ(shifted.Pixel(20 + dpi / 2 + 5, 20 + dpi + 3), kRed);
  // The second vertex moves from (116, 20) to (121, 15), right and up; the same pixel is white in
  // the unshifted print.
  EXPECT_EQ(shifted.Pixel(20 + dpi + 3, 16), kRed);
  EXPECT_EQ(plain.Pixel(20 + dpi + 3, 16), kWhite);

  // A gradient prints as no fill.
  GradientSheet sheet;
  MemoryCanvas gradient(400, 400);
  poly->SetFillEffect(CFillEffectData(1, kRed, kBlue));
  poly->PrintShape(&gradient.dc, CPoint(20, 20), CSize(0, 0));
  EXPECT_EQ(gradient.Pixel(20 + dpi / 2, 22), kWhite);
}
