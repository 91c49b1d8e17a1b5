/*
 * Builds shapes of the four CDrawRect kinds (rectangle, rounded rectangle, ellipse and line) and
 * checks their storage, copies, handles, hit tests, dragging, drawing, scaling and printing. As
 * with other shapes, a drag changes the tracked frame and roundness, and CommitTrackRect makes
 * them the shape's own. Drawing is judged by single pixels of a memory canvas, chosen so that the
 * answer differs between the right outline and its box, its unturned form or its unscaled form.
 * Mask tests let PrepareContent and MadeMask produce the picture first and then check which
 * changes defer it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShapeTestSupport.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectDefaults.h"
#include "pageobjects/OutputRendering.h"
#include "platform/ui/Wnd.h"

using kv::test::CanvasView;
using kv::test::GradientSheet;
using kv::test::MemoryCanvas;

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kWhite = 0xFFFFFF;

// The frame is handed over as given, even with left greater than right, because a line takes its
// direction from it. With fill off the fill colour is still set, so a red pixel in such a shape
// would mean that the flag was ignored.
std::unique_ptr<CDrawRect> Shape(int kind, const CRect& frame, int borderWidth = 4, bool fill = true) {
  auto shape = std::make_unique<CDrawRect>(frame);
  shape->SetKind(kind);
  shape->SetBorderWidth(borderWidth);
  shape->SetLineColor(kBlack);
  shape->SetFillColor(kRed);
  shape->SetFill(fill);
  return shape;
}

// The clip covers the whole canvas, so a pixel left empty is the shape's doing and not the clip's.
void Draw(CDrawObj& shape, MemoryCanvas& canvas) { shape.Draw(&canvas.dc, CRect(0, 0, 400, 400), false); }

// The value of an 8-bit picture at (x, y), row 0 at the top.
uint8_t MaskAt(const CPictureInfo& mask, int x, int y) {
  // Bottom-up pictures have a positive biHeight and keep their last row first: in a picture 100
  // rows high, y = 0 is row 99.
  const int row = mask.GetInfoHeader()->biHeight > 0 ? mask.GetHeight() - 1 - y : y;
  return mask.GetBits()[size_t(row) * size_t(mask.GetBytesPerLine()) + size_t(x)];
}

}  // namespace

// ---- kinds and storage ---------------------------------------------------------------

TEST(DrawRectKinds, NamesAndXmlTypesOfEveryKind) {
  const struct {
    int kind;
    const char* name;
    const char* type;
  } cases[] = {{0, "Rectangle", "rectangle"},
               {1, "RoundRectangle", "roundrectangle"},
               {2, "Ellipse", "ellipse"},
               {3, "Line", "line"}};
  for (const auto& c : cases) {
    auto shape = Shape(c.kind, CRect(10, 20, 110, 80));
    EXPECT_EQ(shape->GetKindName(), c.name);
    XmlDocument doc;
    CreateXmlDocument(doc);
    XmlElement element = shape->WriteXml(doc);
    std::string type;
    ASSERT_TRUE(GetAttribute(element, "type", type));
    EXPECT_EQ(type, c.type);
    // Only the rounded rectangle writes "properties".
    EXPECT_EQ(bool(GetChildItemByName(GetChildren(element), "properties")), c.kind == 1) << c.name;
  }
  CDrawRect other;
  // A kind outside 0 to 3 has an empty name.
  other.SetKind(7);
  EXPECT_EQ(other.GetKindName(), "");
}

TEST(DrawRectKinds, XmlTypeIsReadWithoutRegardToCaseAndUnknownTypesKeepTheKind) {
  const struct {
    const char* text;
    int kind;
    CPoint roundness;
  } cases[] = {
      {R"(<object type="Ellipse"/>)", CDrawRect::Ellipse, CPoint(10, 10)},
      {R"(<object type="LINE"/>)", CDrawRect::Line, CPoint(10, 10)},
      {R"(<object type="roundRectangle"><properties roundnessX="30" roundnessY="12"/></object>)",
       CDrawRect::RoundRectangle, CPoint(30, 12)},
      {R"(<object type="roundrectangle"><properties roundnessY="12"/></object>)", CDrawRect::RoundRectangle,
       CPoint(10, 12)},
      {R"(<object type="hexagon"/>)", CDrawRect::Ellipse, CPoint(10, 10)},
      {R"(<object/>)", CDrawRect::Ellipse, CPoint(10, 10)},
  };
  for (const auto& c : cases) {
    CDrawRect shape;
    // Starting from a kind other than the rectangle makes a read that falls back to some default
    // visible: "hexagon" and a missing type must leave Ellipse in place.
    shape.SetKind(CDrawRect::Ellipse);
    XmlDocument doc;
    shape.ReadXml(kv::test::ParseElement(c.text, doc));
    EXPECT_EQ(shape.GetKind(), c.kind) << c.text;
    // Each roundness attribute is read on its own, so a missing roundnessX keeps 10 while
    // roundnessY becomes 12.
    EXPECT_EQ(shape.GetRoundness(), c.roundness) << c.text;
    // Reading XML leaves the tracked roundness at its starting value, even where the shape's own
    // becomes (30, 12).
    EXPECT_EQ(shape.GetTrackRoundness(), CPoint(10, 10)) << c.text;
  }
}

// What the user last poured with the paint bucket colours the objects he draws, never
// those a file brings without a fill colour of their own (the placeholders of templates).
TEST(DrawRectStorage, AStoredShapeWithoutFillColourIsGreyWhateverThePaintBucketHolds) {
  // The source is set through a free function and outlives this test's shapes, so it has to be
  // taken away again at the end.
  kv::SetPaintBucketColorSource([] { return std::optional<COLORREF>(0x0000FF); });
  const struct {
    const char* text;
    COLORREF fill;
  } cases[] = {
      {R"(<object type="rectangle" fill="true"/>)", 0xC0C0C0},
      {R"(<object type="rectangle" fill="true" brushColor="3942600"/>)", 3942600},
  };
  for (const auto& c : cases) {
    CDrawRect shape;
    // Checked before reading, so that the grey found afterwards is known to come from the read and
    // not from a new shape's starting colour.
    EXPECT_EQ(shape.GetFillColor(), 0x0000FFu) << "a new shape takes the bucket's colour";
    XmlDocument doc;
    shape.ReadXml(kv::test::ParseElement(c.text, doc));
    EXPECT_EQ(shape.GetFillColor(), c.fill) << c.text;
  }
  // Without this, shapes made by later tests would start out with the red given here.
  kv::SetPaintBucketColorSource(nullptr);
}

TEST(DrawRectStorage, XmlAndArchiveKeepKindRoundnessAndALinesDirection) {
  auto round = Shape(CDrawRect::RoundRectangle, CRect(10, 20, 310, 220));
  round->SetRoundness(CPoint(40, 24));
  // Angles are in tenths of a degree, so this is 30 degrees.
  round->SetAngle(300);
  // A line drawn from bottom-right to top-left.
  auto line = Shape(CDrawRect::Line, CRect(300, 250, 20, 40), 7);
  // The rounded rectangle brings an angle and a roundness, the line a reversed frame and a wide
  // pen; together they exercise each value compared below.
  for (CDrawRect* source : {round.get(), line.get()}) {
    CDrawRect fromXml;
    kv::test::XmlRoundTrip(*source, fromXml);
    CDrawRect fromArchive;
    kv::test::LoadObject(fromArchive, kv::test::StoreObject(*source));
    for (const CDrawRect* read : {&fromXml, &fromArchive}) {
      EXPECT_EQ(read->GetKind(), source->GetKind());
      EXPECT_EQ(read->GetRect(), source->GetRect());
      EXPECT_EQ(read->GetAngle(), source->GetAngle());
      EXPECT_EQ(read->GetRoundness(), source->GetRoundness());
      EXPECT_EQ(read->GetBorderWidth(), source->GetBorderWidth());
    }
    // Unlike the XML reader, the archive reader brings the tracked roundness into line with the
    // stored one.
    EXPECT_EQ(fromArchive.GetTrackRoundness(), source->GetRoundness());
  }
  CDrawRect readLine;
  kv::test::XmlRoundTrip(*line, readLine);
  // Handles 1 and 5 are the two ends of the line. A frame put in order while storing would have
  // the same box but swap the ends.
  EXPECT_EQ(readLine.GetHandle(1), line->GetHandle(1));
  EXPECT_EQ(readLine.GetHandle(5), line->GetHandle(5));
  // The left side stays at 300 and the right at 20, so the frame is still reversed.
  EXPECT_GT(readLine.GetRect().left, readLine.GetRect().right);
}

TEST(DrawRectStorage, ArchiveTailIsKindThenRoundnessAndUnknownKindsAreRefused) {
  auto round = Shape(CDrawRect::RoundRectangle, CRect(0, 0, 100, 100));
  // A negative number and one with four different bytes show both the sign and the byte order in
  // the stored form.
  round->SetRoundness(CPoint(-3, 0x01020304));
  std::string bytes = kv::test::StoreObject(*round);
  // The tail is two bytes of kind and four for each roundness value: 2 + 4 + 4 = 10.
  const std::string tail = bytes.substr(bytes.size() - 10);
  // Numbers are stored lowest byte first, so -3 becomes fd ff ff ff. The length is passed
  // explicitly because the text holds a zero byte that would otherwise end it.
  EXPECT_EQ(tail, std::string("\x01\x00\xfd\xff\xff\xff\x04\x03\x02\x01", 10));

  // This is the low byte of the kind, which turns the stored 1 into 9; loading must throw instead
  // of making a shape of no known kind.
  bytes[bytes.size() - 10] = 9;
  CDrawRect damaged;
  EXPECT_THROW(kv::test::LoadObject(damaged, bytes), kv::ArchiveError);
}

TEST(DrawRectStorage, ArchivesCreateTheKindByItsClassName) {
  auto ellipse = Shape(CDrawRect::Ellipse, CRect(5, 6, 70, 80));
  std::string bytes;
  {
    // The block ends the writer before the reader takes up the bytes.
    CArchive out(&bytes);
    out.WriteObject(ellipse.get());
  }
  CArchive in(bytes);
  std::unique_ptr<CObject> read(in.ReadObject(RUNTIME_CLASS(CDrawObj)));
  ASSERT_TRUE(read && read->IsKindOf(RUNTIME_CLASS(CDrawRect)));
  // The stream has to bring back the kind as well as the class, since all four kinds share
  // CDrawRect.
  EXPECT_TRUE(static_cast<CDrawRect*>(read.get())->IsEllipse());
}

TEST(DrawRectCopies, CloneWithoutSheetKeepsKindAndRoundnessButNoIdOrSide) {
  // Declared first, the sheet is destroyed last and outlives the shapes that point to it.
  GradientSheet sheet;
  auto ellipse = Shape(CDrawRect::Ellipse, CRect(5, 6, 70, 80));
  // An ellipse has no corners to round, yet its roundness must travel with the copy.
  ellipse->SetRoundness(CPoint(33, 44));
  ellipse->SetId(12);
  ellipse->AttachToSheet(&sheet);
  const auto copy = ellipse->CloneWithoutSheet();
  auto* rect = dynamic_cast<CDrawRect*>(copy.get());
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->IsEllipse());
  EXPECT_EQ(rect->GetRoundness(), CPoint(33, 44));
  // An id of -1 marks a shape without one.
  EXPECT_EQ(rect->GetId(), -1);
  EXPECT_EQ(rect->GetSheet(), nullptr);

  // Clone is the counterpart: it keeps the id and the sheet that CloneWithoutSheet drops.
  const auto clone = ellipse->Clone();
  EXPECT_EQ(clone->GetId(), 12);
  EXPECT_EQ(clone->GetSheet(), &sheet);
  EXPECT_TRUE(static_cast<CDrawRect*>(clone.get())->IsEllipse());
}

// ---- handles, hit tests and turning --------------------------------------------------

TEST(DrawRectHandles, LineHasTwoEndsAndNoRotation) {
  auto line = Shape(CDrawRect::Line, CRect(300, 300, 100, 100), 2);
  EXPECT_EQ(line->GetHandleCount(), 3);
  // Handle 2 stands for the same point as handle 5, the far end of the line. Hit tests report that
  // end as 5.
  EXPECT_EQ(line->GetHandle(2), line->GetHandle(5));
  EXPECT_EQ(line->HitTestHandles(line->GetHandle(1), true), 1);
  EXPECT_EQ(line->HitTestHandles(line->GetHandle(5), true), 5);
  // The corner handle 3 of its frame is no handle of a line.
  EXPECT_EQ(line->HitTestHandles(CPoint(100, 300), true), 0);
  EXPECT_FALSE(line->CanRotate());
  // The refusal is reported by the return value, and the angle stays 0.
  EXPECT_FALSE(line->SetAngle(900));
  EXPECT_EQ(line->GetAngle(), 0);
  // The point is the middle of the line itself: a line has no interior, not even on its stroke.
  EXPECT_FALSE(line->HitTestInterior(CPoint(200, 200)));
}

TEST(DrawRectHandles, RoundnessHandleSitsAtTheCornerCurvesCentreAndTurns) {
  auto round = Shape(CDrawRect::RoundRectangle, CRect(100, 100, 300, 200));
  round->SetRoundness(CPoint(40, 20));
  // The count stays at 9 although the roundness handle goes by number 10, so a loop up to the
  // count does not reach it.
  EXPECT_EQ(round->GetHandleCount(), 9);
  // Roundness is the full width and height of the corner's ellipse, and the handle sits at half of
  // each: (100 + 40 / 2, 100 + 20 / 2).
  EXPECT_EQ(round->GetHandle(10), CPoint(120, 110));
  EXPECT_EQ(round->HitTestHandles(CPoint(121, 111), true), 10);
  EXPECT_EQ(round->GetHandleCursor(10), kv::HandleCursor::SizeAll);
  EXPECT_EQ(round->HitTestHandles(round->GetHandle(9), true), 9);
  // Half a turn puts it at the opposite corner's curve.
  round->SetAngle(1800);
  const CPoint turned = round->GetHandle(10);
  // Half a turn about the centre (200, 150) takes (120, 110) to (280, 190); one unit is allowed
  // for rounding.
  EXPECT_NEAR(turned.x, 280, 1);
  EXPECT_NEAR(turned.y, 190, 1);
}

TEST(DrawRectHitTest, ALineIsHitWithinTwoMillimetresBeyondItsPen) {
  // With 254 units to the inch, two millimetres are 20 units. Added to the pen of 5 that makes a
  // reach of 25, so 24 away is a hit and 26 is not. For the slanted line the outside point is a
  // corner of its frame, about 141 units from the stroke.
  const struct {
    CRect frame;
    CPoint inside;
    CPoint outside;
  } cases[] = {
      // vertical, also at its middle; horizontal; slanted
      {CRect(100, 100, 100, 500), CPoint(124, 300), CPoint(126, 300)},
      {CRect(100, 100, 500, 100), CPoint(300, 124), CPoint(300, 126)},
      {CRect(100, 100, 300, 300), CPoint(200, 200), CPoint(100, 300)},
  };
  for (const auto& c : cases) {
    auto line = Shape(CDrawRect::Line, c.frame, 5);
    EXPECT_TRUE(line->HitTestPoint(c.inside)) << c.frame.left << "," << c.frame.bottom;
    EXPECT_FALSE(line->HitTestPoint(c.outside)) << c.frame.left << "," << c.frame.bottom;
  }
}

TEST(DrawRectHitTest, RoundShapesAreHitOnlyInsideTheirOutline) {
  auto ellipse = Shape(CDrawRect::Ellipse, CRect(100, 100, 300, 200));
  EXPECT_TRUE(ellipse->HitTestPoint(CPoint(200, 150)));
  // Inside the box but not the ellipse: 95 of 100 across and 45 of 50 down give 0.90 + 0.81, which
  // is more than 1.
  EXPECT_FALSE(ellipse->HitTestPoint(CPoint(105, 105)));
  EXPECT_TRUE(ellipse->Intersects(CRect(190, 140, 190, 160)));  // zero width counts
  auto round = Shape(CDrawRect::RoundRectangle, CRect(100, 100, 300, 200));
  round->SetRoundness(CPoint(80, 80));
  // A roundness of 80 gives a corner radius of 40 around (140, 140), and (106, 106) is about 48
  // away from there. The next point, (106, 150), lies beside the straight part of the left side.
  EXPECT_FALSE(round->HitTestPoint(CPoint(106, 106)));
  EXPECT_TRUE(round->HitTestPoint(CPoint(106, 150)));
  // Corners beyond the frame (a damaged file) are held to the frame.
  round->SetRoundness(CPoint(100000, -5));
  EXPECT_TRUE(round->HitTestPoint(CPoint(200, 150)));
  EXPECT_FALSE(round->HitTestPoint(CPoint(320, 150)));
  EXPECT_FALSE(round->HitTestPoint(CPoint(200, 210)));
  // Turned by 90 degrees the ellipse stands upright.
  ellipse->SetAngle(900);
  // The long half axis of 100 now stands upright, so the ellipse spans y from 50 to 250 and x from
  // 150 to 250. Both answers are the reverse of those for the unturned ellipse.
  EXPECT_TRUE(ellipse->HitTestPoint(CPoint(200, 240)));
  EXPECT_FALSE(ellipse->HitTestPoint(CPoint(280, 150)));
  // Moved, and made a rectangle with rounded corners: the clicks follow at once.
  ellipse->SetAngle(0);
  ellipse->SetRect(CRect(1100, 100, 1300, 200));
  // Any outline kept from an earlier hit test has to be dropped on each of these changes, or the
  // old place would still answer.
  EXPECT_FALSE(ellipse->HitTestPoint(CPoint(200, 150)));
  EXPECT_TRUE(ellipse->HitTestPoint(CPoint(1200, 150)));
  EXPECT_FALSE(ellipse->HitTestPoint(CPoint(1106, 195)));
  ellipse->SetKind(CDrawRect::RoundRectangle);
  ellipse->SetRoundness(CPoint(4, 4));
  // The same point missed the ellipse a moment ago; a corner radius of 2 cuts off too little to
  // exclude it.
  EXPECT_TRUE(ellipse->HitTestPoint(CPoint(1106, 195)));
}

// Clicks and rubber bands on round shapes answer from the outline's points exactly as the
// shape's region does: on every unit along either side of the outline and at a sample of
// the rest of the frame and its surroundings, whatever the pen, turned or mirrored.
TEST(DrawRectHitTest, RoundShapesAnswerAsTheirRegionsEverywhereAroundThem) {
  // One shape to compare: angle is in tenths of a degree, pen is the border width, and roundness
  // is applied to rounded rectangles alone.
  struct Case {
    int kind;
    CRect frame;
    CPoint roundness;
    int angle;
    int pen;
  };
  const Case cases[] = {
      {CDrawRect::Ellipse, CRect(10, 20, 70, 55), {}, 0, 4},
      {CDrawRect::Ellipse, CRect(10, 20, 70, 55), {}, 0, 40},  // a thick outline changes nothing
      {CDrawRect::Ellipse, CRect(70, 55, 10, 20), {}, 0, 4},   // mirrored frame
      {CDrawRect::Ellipse, CRect(10, 20, 70, 55), {}, 300, 4},
      {CDrawRect::Ellipse, CRect(0, 0, 7, 5), {}, 0, 1},
      {CDrawRect::RoundRectangle, CRect(10, 20, 70, 55), {24, 16}, 0, 4},
      {CDrawRect::RoundRectangle, CRect(10, 20, 70, 55), {24, 16}, 0, 60},
      {CDrawRect::RoundRectangle, CRect(10, 20, 70, 55), {24, 16}, 450, 4},
      {CDrawRect::RoundRectangle, CRect(10, 20, 70, 55), {500, 500}, 1350, 4},
  };
  for (const Case& c : cases) {
    auto shape = Shape(c.kind, c.frame, c.pen);
    if (c.kind == CDrawRect::RoundRectangle) shape->SetRoundness(c.roundness);
    shape->SetAngle(c.angle);
    // The region serves as the reference answer and is made once per case, after kind, roundness
    // and angle are set.
    const auto region = shape->CreateObjectRegion();
    ASSERT_TRUE(region);
    CRect around = shape->GetRotatedRect();
    // The margin of three units makes sure that points outside the shape are asked about on all
    // sides of the turned box.
    around.InflateRect(3, 3);
    // Counting the inside points guards against an empty region, with which a shape that is hit
    // nowhere would agree.
    int inside = 0, differ = 0;
    for (int y = around.top; y < around.bottom; ++y)
      for (int x = around.left; x < around.right; ++x) {
        const bool expected = region->PtInRegion(x, y);
        inside += expected;
        // Every unit on either side of the outline; a sample of the rest.
        const bool edge = region->PtInRegion(x - 1, y) != expected || region->PtInRegion(x + 1, y) != expected ||
                          region->PtInRegion(x, y - 1) != expected || region->PtInRegion(x, y + 1) != expected;
        // Off the outline one point in five is tested, moved by two columns from row to row: x =
        // 0, 5, 10 in row 0 and x = 3, 8, 13 in row 1.
        if (!edge && (x + 2 * y) % 5 != 0) continue;
        if (shape->HitTestPoint(CPoint(x, y)) != expected) {
          ++differ;
          ADD_FAILURE() << "kind " << c.kind << " angle " << c.angle << " at " << x << "," << y;
        }
        const CRect band(x, y, x + 2, y + 2);
        // Bands are two units wide and high. After five differences they are no longer compared,
        // which shortens the output of a broken shape; points are still checked.
        if (differ < 5 && shape->Intersects(band) != bool(region->RectInRegion(&band))) {
          ++differ;
          ADD_FAILURE() << "band kind " << c.kind << " angle " << c.angle << " at " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(differ, 0);
  }
}

// A huge round shape (the largest frame a file may hold) is hit where it lies, not beyond.
TEST(DrawRectHitTest, HugeRoundShapesAreHitInsideTheirOutline) {
  // The frame reaches this far from the origin in all four directions, so it is twice as wide and
  // high. Being square, it makes the ellipse a circle, for which the turn by 45 degrees changes
  // nothing.
  const int half = kv::kMaxCoordinate;
  for (int kind : {int(CDrawRect::Ellipse), int(CDrawRect::RoundRectangle)}) {
    auto shape = Shape(kind, CRect(-half, -half, half, half));
    shape->SetRoundness(CPoint(half / 2, half / 2));
    for (int angle : {0, 450}) {
      shape->SetAngle(angle);
      EXPECT_TRUE(shape->HitTestPoint(CPoint(0, 0)));
      EXPECT_TRUE(shape->HitTestPoint(CPoint(-half + 100, 0)));
      EXPECT_FALSE(shape->HitTestPoint(CPoint(-half + 1000, -half + 1000)));
      EXPECT_FALSE(shape->HitTestPoint(CPoint(half - 1000, half - 1000)));
      // This band begins inside the right edge and ends 50 units beyond it, while the next one
      // fills a corner of the frame that the outline does not reach.
      EXPECT_TRUE(shape->Intersects(CRect(half - 200, -5, half + 50, 5)));
      EXPECT_FALSE(shape->Intersects(CRect(half - 1000, half - 1000, half, half)));
    }
  }
}

TEST(DrawRectGeometry, ExtentGrowsByHalfThePenAndTurningRebuildsTheMask) {
  auto rect = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 200), 9);
  // Half of the pen is taken in whole units: 9 / 2 = 4, so 100 becomes 96 and 300 becomes 304.
  EXPECT_EQ(rect->GetExtentWithShadow(), CRect(96, 96, 304, 204));
  rect->PrepareContent();
  ASSERT_NE(kv::test::MadeMask(*rect), nullptr);
  EXPECT_TRUE(rect->SetAngle(450));
  EXPECT_TRUE(rect->IsMaskDeferred()) << "the unturned mask stays";
  ASSERT_NE(kv::test::MadeMask(*rect), nullptr);
  // The mask made after the turn must have the width of the turned box, not that of the frame.
  EXPECT_EQ(rect->GetMask()->GetWidth(), rect->GetContentBoundingRect().Width());
  // Setting the angle it already has reports no change.
  EXPECT_FALSE(rect->SetAngle(450));
}

// ---- dragging ------------------------------------------------------------------------

TEST(DrawRectDrag, ResizingARoundedRectangleScalesItsCorners) {
  MemoryCanvas canvas(400, 400);
  CanvasView view(canvas);
  auto round = Shape(CDrawRect::RoundRectangle, CRect(0, 0, 100, 50));
  round->SetRoundness(CPoint(10, 10));
  // The width doubles and the height stays, so the roundness goes from (10, 10) to (20, 10). Each
  // direction has its own ratio.
  round->TrackResize(CRect(0, 0, 200, 50));
  EXPECT_EQ(round->GetTrackRoundness(), CPoint(20, 10));
  round->CommitTrackRect();
  EXPECT_EQ(round->GetRoundness(), CPoint(20, 10));

  // The select tool's drag: ratios taken from the frame at the first move.
  round->SetTrackRect(CRect(0, 0, 100, 25), &view);
  EXPECT_EQ(round->GetTrackRoundness(), CPoint(10, 5));

  // Corners larger than the frame only beep.
  const int beeps = kv::BeepCount();
  round->SetRoundness(CPoint(300, 10));
  round->TrackResize(CRect(0, 0, 400, 50));
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
  // The width goes from 200 to 400, so 300 becomes 600: the value is scaled like any other and is
  // not cut down to the frame.
  EXPECT_EQ(round->GetTrackRoundness(), CPoint(600, 10));
}

TEST(DrawRectDrag, RoundnessHandleGivesTheFrameAtTheCentreAndNothingBeyondTheCorner) {
  MemoryCanvas canvas(400, 400);
  CanvasView view(canvas);
  // The roundness is twice the distance from the frame's corner to the pointer: (150, 120) is (50,
  // 20) from (100, 100) and gives (100, 40). A pointer outside the corner gives 0, and one past
  // the centre (200, 150) is held there, giving (200, 100).
  const struct {
    CPoint to;
    CPoint roundness;
  } cases[] = {{CPoint(200, 150), CPoint(200, 100)},
               {CPoint(50, 50), CPoint(0, 0)},
               {CPoint(150, 120), CPoint(100, 40)},
               {CPoint(260, 180), CPoint(200, 100)}};  // past the centre: held at it
  for (const auto& c : cases) {
    auto round = Shape(CDrawRect::RoundRectangle, CRect(100, 100, 300, 200));
    // A finished mask has to exist before the drag, or the check for a deferred one at the end
    // would prove nothing.
    round->PrepareContent();
    ASSERT_NE(kv::test::MadeMask(*round), nullptr);
    round->MoveHandleTo(CDrawRect::kRoundnessHandle, c.to, &view, false);
    EXPECT_EQ(round->GetTrackRoundness(), c.roundness) << c.to.x;
    round->CommitTrackRect();
    EXPECT_EQ(round->GetRoundness(), c.roundness);
    // A new corner is a new shape: the old mask goes at once.
    EXPECT_TRUE(round->IsMaskDeferred());
  }
}

TEST(DrawRectDrag, LineEndsFollowThePointerAndAConstrainedEndKeepsTheDirection) {
  MemoryCanvas canvas(400, 400);
  CanvasView view(canvas);
  auto line = Shape(CDrawRect::Line, CRect(0, 0, 100, 100), 1);
  // Handle 2 moves the far end, here to a point off the old diagonal; the start at (0, 0) stays.
  line->MoveHandleTo(2, CPoint(250, 40), &view, false);
  EXPECT_EQ(line->GetTrackRect(), CRect(0, 0, 250, 40));

  auto constrained = Shape(CDrawRect::Line, CRect(0, 0, 100, 100), 1);
  // This value in both coordinates tells the shape that the view has no drag start to offer.
  view.dragStart = CPoint(kv::kNoDragStart, kv::kNoDragStart);
  constrained->MoveHandleTo(5, CPoint(300, 50), &view, true);
  // 45 degrees, as far from the start as the pointer: trunc(sin 45 * 304.1) = 215.
  EXPECT_EQ(constrained->GetTrackRect(), CRect(0, 0, 215, 215));
  // Nothing was committed in between, so this move builds on the tracked frame: the start changes
  // and the far end stays at (215, 215).
  constrained->MoveHandleTo(1, CPoint(60, 20), &view, false);
  EXPECT_EQ(constrained->GetTrackRect(), CRect(60, 20, 215, 215));
}

// ---- drawing at 100 % ----------------------------------------------------------------

TEST(DrawRectDraw, EachKindFillsItsOwnOutline) {
  // The empty points lie in the box but outside the outline. For the rectangle turned by 45
  // degrees, the diamond around (200, 200) reaches about 141 in the sum of both distances: (150,
  // 150) has 100 and is filled, (108, 108) has 184 and is not.
  const struct {
    int kind;
    int angle;
    CPoint filled;
    CPoint empty;  // inside the frame's box but outside the shape
  } cases[] = {
      {CDrawRect::Rectangle, 0, CPoint(200, 150), CPoint(95, 150)},
      {CDrawRect::Rectangle, 450, CPoint(150, 150), CPoint(108, 108)},
      {CDrawRect::RoundRectangle, 0, CPoint(200, 150), CPoint(106, 106)},
      {CDrawRect::Ellipse, 0, CPoint(200, 150), CPoint(110, 110)},
      {CDrawRect::Ellipse, 900, CPoint(200, 250), CPoint(290, 150)},
  };
  for (const auto& c : cases) {
    MemoryCanvas canvas(400, 400);
    // The rectangle turned by 45 degrees uses a square, and the ellipse turned by 90 degrees a
    // frame centred on (200, 200). Upright, that ellipse spans y from 100 to 300, so (200, 250)
    // lies well inside it.
    const CRect frame = c.angle == 450 ? CRect(100, 100, 300, 300) : CRect(100, 100, 300, 200);
    auto shape = Shape(c.kind, c.angle == 900 ? CRect(100, 150, 300, 250) : frame, 0);
    // Set for all kinds, although the corners of the rounded rectangle alone depend on it: a plain
    // rectangle must ignore it.
    shape->SetRoundness(CPoint(80, 80));
    shape->SetAngle(c.angle);
    Draw(*shape, canvas);
    EXPECT_EQ(canvas.Pixel(c.filled.x, c.filled.y), kRed) << shape->GetKindName() << c.angle;
    EXPECT_EQ(canvas.Pixel(c.empty.x, c.empty.y), kWhite) << shape->GetKindName() << c.angle;
  }
}

TEST(DrawRectDraw, OutlineWithThePenAndNothingForAnEmptyPenWithoutFill) {
  MemoryCanvas canvas(400, 400);
  auto rect = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 200), 4, false);
  Draw(*rect, canvas);
  // The pen of 4 is centred on the frame's edge and covers about 98 to 102, so the edge itself is
  // black and column 95 is untouched.
  EXPECT_EQ(canvas.Pixel(100, 150), kBlack);
  EXPECT_EQ(canvas.Pixel(200, 100), kBlack);
  EXPECT_EQ(canvas.Pixel(200, 150), kWhite);
  EXPECT_EQ(canvas.Pixel(95, 150), kWhite);

  MemoryCanvas blank(400, 400);
  const auto before = blank.Pixels();
  // In GDI a pen of width 0 still draws a line one pixel wide, so a border width of 0 has to mean
  // that no outline is drawn. The whole canvas is compared because a stray line could be anywhere.
  auto invisible = Shape(CDrawRect::Ellipse, CRect(100, 100, 300, 200), 0, false);
  Draw(*invisible, blank);
  EXPECT_EQ(blank.Pixels(), before);
}

TEST(DrawRectDraw, GradientFillIsClippedToTheShapeAndTurnsWithIt) {
  GradientSheet sheet;
  const CFillEffectData gradient(2, kRed,
                                 kBlue);  // red at the top, blue at the bottom

  MemoryCanvas canvas(400, 400);
  canvas.dc.FillSolidRect(0, 0, 400, 400, kGreen);
  auto upright = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 300), 0);
  upright->SetFillEffect(gradient);
  upright->AttachToSheet(&sheet);
  Draw(*upright, canvas);
  // Rows 103 and 297 are 1.5 % from either end of a gradient 200 rows long, so each shows almost
  // pure red or blue.
  const COLORREF top = canvas.Pixel(200, 103), bottom = canvas.Pixel(200, 297);
  EXPECT_GT(GetRValue(top), 230);
  EXPECT_LT(GetBValue(top), 25);
  EXPECT_GT(GetBValue(bottom), 230);
  EXPECT_EQ(canvas.Pixel(98, 200), kGreen);

  MemoryCanvas turnedCanvas(400, 400);
  turnedCanvas.dc.FillSolidRect(0, 0, 400, 400, kGreen);
  auto turned = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 300), 0);
  turned->SetFillEffect(gradient);
  turned->AttachToSheet(&sheet);
  turned->SetAngle(450);
  Draw(*turned, turnedCanvas);
  // Outside the diamond the canvas stays; inside, the gradient runs from the upper left to
  // the lower right, so the two other corners of the frame get the same mix.
  EXPECT_EQ(turnedCanvas.Pixel(110, 110), kGreen);
  const COLORREF upperLeft = turnedCanvas.Pixel(150, 150), lowerRight = turnedCanvas.Pixel(250, 250);
  // The two points lie about 71 units before and behind the centre along the turned gradient, near
  // 15 % and 85 % of its length. Their red values differ by some 180, well over the 100 asked for.
  EXPECT_GT(GetRValue(upperLeft), GetRValue(lowerRight) + 100);
  EXPECT_NEAR(GetRValue(turnedCanvas.Pixel(250, 150)), GetRValue(turnedCanvas.Pixel(150, 250)), 12);

  // A gradient of a shape that is not filled is not drawn.
  MemoryCanvas unfilled(400, 400);
  // Without a pen and without a fill, any coloured pixel could come from the gradient alone.
  auto hollow = Shape(CDrawRect::Ellipse, CRect(100, 100, 300, 300), 0, false);
  hollow->SetFillEffect(gradient);
  hollow->AttachToSheet(&sheet);
  Draw(*hollow, unfilled);
  EXPECT_EQ(unfilled.Pixel(200, 200), kWhite);
}

TEST(DrawRectDraw, ALineNeverShowsAFillAndRunsBetweenItsCorners) {
  GradientSheet sheet;
  MemoryCanvas canvas(400, 400);
  // The frame runs from (300, 100) to (100, 300), so the line follows the points where x + y =
  // 400. The white pixels checked lie on the other diagonal, which a frame put in order would have
  // drawn.
  auto line = Shape(CDrawRect::Line, CRect(300, 100, 100, 300), 1);
  line->SetFillEffect(CFillEffectData(1, kRed, kBlue));
  line->AttachToSheet(&sheet);
  Draw(*line, canvas);
  EXPECT_EQ(canvas.Pixel(200, 200), kBlack);
  EXPECT_EQ(canvas.Pixel(250, 150), kBlack);
  EXPECT_EQ(canvas.Pixel(150, 150), kWhite);
  EXPECT_EQ(canvas.Pixel(250, 250), kWhite);
}

TEST(DrawRectDraw, MaskCoversTheFilledShapeOrOnlyTheOutline) {
  auto filled = Shape(CDrawRect::Ellipse, CRect(100, 100, 300, 200), 4);
  filled->PrepareContent();
  ASSERT_NE(kv::test::MadeMask(*filled), nullptr);
  // The middle of the mask is covered and its corner is not, so the mask follows the ellipse and
  // not the box.
  EXPECT_EQ(MaskAt(*filled->GetMask(), 100, 50), 0xFF);
  EXPECT_EQ(MaskAt(*filled->GetMask(), 3, 3), 0);

  auto hollow = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 200), 4, false);
  hollow->PrepareContent();
  ASSERT_NE(kv::test::MadeMask(*hollow), nullptr);
  EXPECT_EQ(MaskAt(*hollow->GetMask(), 100, 50), 0);
  // Column 0 belongs to the outer half of the pen, which the mask has to include.
  EXPECT_EQ(MaskAt(*hollow->GetMask(), 0, 50), 0xFF);
  // Colours are the object's again afterwards.
  EXPECT_EQ(hollow->GetLineColor(), kBlack);
  EXPECT_EQ(hollow->GetFillColor(), kRed);
}

TEST(DrawRectDraw, ShadowFollowsTheEllipse) {
  MemoryCanvas canvas(400, 400);
  auto ellipse = Shape(CDrawRect::Ellipse, CRect(100, 100, 300, 200), 0);
  ellipse->SetShadowShow(true);
  ellipse->SetShadowSize(2);
  ellipse->PrepareContent();
  Draw(*ellipse, canvas);
  // The shadow lies 18 right and 17 down: below the ellipse's lowest point, not in the
  // corner of its box.
  EXPECT_LT(GetRValue(canvas.Pixel(218, 210)), 200);
  EXPECT_EQ(canvas.Pixel(310, 210), kWhite);
}

TEST(DrawRectDraw, DrawInClipDrawsOnlyWhatMeetsTheClip) {
  MemoryCanvas canvas(400, 400);
  const auto before = canvas.Pixels();
  auto rect = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 200), 4);
  // The pen's outer half counts: the extent reaches 98.
  EXPECT_TRUE(rect->DrawInClip(CRect(0, 0, 97, 97), &canvas.dc));
  // A shape that misses the clip is still reported as true, so the return value does not tell
  // whether anything was drawn; the pixels do.
  EXPECT_EQ(canvas.Pixels(), before);
  {
    // The scope object switches the output state on for the length of this block and back off at
    // its end.
    kv::OutputRenderingScope printing;
    EXPECT_TRUE(kv::IsRenderingForOutput());
    EXPECT_TRUE(rect->DrawInClip(CRect(0, 0, 98, 98), &canvas.dc));
  }
  EXPECT_FALSE(kv::IsRenderingForOutput());
  // The clip ended at 98, yet the middle of the shape is painted: the clip decides whether the
  // shape is drawn, not how much of it.
  EXPECT_EQ(canvas.Pixel(200, 150), kRed);
}

TEST(DrawRectDraw, ANewRoundnessMarksTheSideAndRebuildsTheMask) {
  kv::test::CountingSheet sheet;
  auto round = Shape(CDrawRect::RoundRectangle, CRect(100, 100, 300, 200));
  round->AttachToSheet(&sheet);
  round->PrepareContent();
  const CPictureInfo* mask = kv::test::MadeMask(*round);
  // A new shape already has a roundness of (10, 10), so this changes nothing: no call to the
  // sheet, and the same mask object stays.
  EXPECT_FALSE(round->SetRoundness(CPoint(10, 10)));
  EXPECT_EQ(sheet.modifiedCalls, 0);
  EXPECT_EQ(round->GetMask(), mask);
  EXPECT_TRUE(round->SetRoundness(CPoint(60, 40)));
  EXPECT_EQ(sheet.modifiedCalls, 1);
  EXPECT_TRUE(round->IsMaskDeferred()) << "the mask of the old corners stays";
  // The shadow follows the same outline, so new corners make it out of date together with the
  // mask.
  EXPECT_TRUE(round->IsShadowDirty());
}

// ---- scaled and printed --------------------------------------------------------------

TEST(DrawRectScale, HalfScaleHalvesFrameAndPen) {
  MemoryCanvas canvas(400, 400);
  auto rect = Shape(CDrawRect::Rectangle, CRect(100, 100, 300, 200), 3);
  // The frame becomes (50, 50, 150, 100), and of the pen of 3 column 50 alone is fully black, not
  // its neighbours. The white point at (200, 150) is the centre of the unscaled shape.
  rect->Scale(&canvas.dc, 0.5f, 0.5f);
  EXPECT_EQ(canvas.Pixel(100, 75), kRed);
  EXPECT_EQ(canvas.Pixel(50, 75), kBlack);
  EXPECT_NE(canvas.Pixel(49, 75), kBlack);
  EXPECT_NE(canvas.Pixel(51, 75), kBlack);
  EXPECT_EQ(canvas.Pixel(200, 150), kWhite);
}

TEST(DrawRectScale, ScaledGradientIsClippedAndTheClipOfTheContextComesBack) {
  GradientSheet sheet;
  MemoryCanvas canvas(400, 400);
  canvas.dc.FillSolidRect(0, 0, 400, 400, kGreen);
  auto ellipse = Shape(CDrawRect::Ellipse, CRect(100, 100, 500, 500), 0);
  ellipse->SetFillEffect(CFillEffectData(2, kRed, kBlue));
  ellipse->AttachToSheet(&sheet);
  CRgn clip;
  // A clip is selected beforehand because drawing the gradient needs a clip of its own, and the
  // caller's has to be in force again afterwards.
  clip.CreateRectRgn(0, 0, 400, 400);
  canvas.dc.SelectClipRgn(&clip);
  ellipse->Scale(&canvas.dc, 0.5f, 0.5f);
  // The scaled ellipse spans 50 to 250, so rows 55 and 245 are 2.5 % from the ends of the
  // gradient. The green point (55, 55) is in a corner of its box.
  EXPECT_GT(GetRValue(canvas.Pixel(150, 55)), 200);
  EXPECT_GT(GetBValue(canvas.Pixel(150, 245)), 200);
  EXPECT_EQ(canvas.Pixel(55, 55), kGreen);
  CRgn after;
  // GetClipRgn answers 1 when a clip region is selected and 0 when there is none.
  EXPECT_EQ(canvas.dc.GetClipRgn(&after), 1);
}

TEST(DrawRectPrint, PrintedLinesEndAtTheFrameInEitherDirection) {
  // Both directions share one target box, so the same pixels must result whichever end the line
  // was drawn from.
  for (const CRect frame : {CRect(100, 100, 300, 300), CRect(300, 300, 100, 100)}) {
    MemoryCanvas canvas(400, 400);
    auto line = Shape(CDrawRect::Line, frame, 10);
    line->PrintShape(&canvas.dc, CRect(100, 100, 300, 300));
    // The stroke, ten wide, is pulled in by half its width at both ends.
    EXPECT_EQ(canvas.Pixel(200, 200), kBlack);
    // Pulled in by 5 at each end, the stroke runs from about 105 to 295 in both directions, which
    // separates 106 and 294 from the bare corners.
    EXPECT_EQ(canvas.Pixel(106, 106), kBlack);
    EXPECT_EQ(canvas.Pixel(294, 294), kBlack);
    EXPECT_EQ(canvas.Pixel(100, 100), kWhite);
    EXPECT_EQ(canvas.Pixel(299, 299), kWhite);
  }
}

TEST(DrawRectPrint, RoundShapesPrintUnturnedAndTurnedRectanglesTurned) {
  MemoryCanvas canvas(400, 400);
  auto round = Shape(CDrawRect::RoundRectangle, CRect(0, 0, 20, 10), 0);
  round->SetAngle(450);
  // The target box sets the printed size, here ten times that of the shape's own frame.
  round->PrintShape(&canvas.dc, CRect(100, 100, 300, 200));
  // A shape turned by 45 degrees would miss both points: 95 units from the centre along the row,
  // they would lie about 67 off its long axis, beyond the half height of 50.
  EXPECT_EQ(canvas.Pixel(105, 150), kRed);
  EXPECT_EQ(canvas.Pixel(295, 150), kRed);

  MemoryCanvas turnedCanvas(400, 400);
  auto rect = Shape(CDrawRect::Rectangle, CRect(0, 0, 20, 20), 0);
  rect->SetAngle(450);
  rect->PrintShape(&turnedCanvas.dc, CRect(100, 100, 300, 300));
  EXPECT_EQ(turnedCanvas.Pixel(200, 200), kRed);
  EXPECT_EQ(turnedCanvas.Pixel(105, 105), kWhite);
  // Row 70 is above the target box, which begins at 100. The diamond reaches about 141 up from the
  // centre, so the point is filled once the rectangle is turned.
  EXPECT_EQ(turnedCanvas.Pixel(200, 70), kRed);

  // A gradient prints as no fill at all.
  MemoryCanvas plain(400, 400);
  auto gradient = Shape(CDrawRect::Ellipse, CRect(0, 0, 20, 20), 2);
  gradient->SetFillEffect(CFillEffectData(1, kRed, kBlue));
  gradient->PrintShape(&plain.dc, CRect(100, 100, 300, 300));
  EXPECT_EQ(plain.Pixel(200, 200), kWhite);
  // The outline is still printed although the fill is left out.
  EXPECT_EQ(plain.Pixel(101, 200), kBlack);
}
