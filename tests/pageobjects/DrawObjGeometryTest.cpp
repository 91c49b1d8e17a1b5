/*
 * Checks the geometry of page objects: frames, angles, handles, hit tests, drags and the link to a
 * sheet. An object holds a committed frame and angle beside tracking copies; drags change only the
 * copies, and the commit calls take them over. Angles count tenths of a degree, counter-clockwise
 * on a page whose y axis points down. The view supplies the drag anchor, which the first move
 * sets, so a test that reuses a view resets it before the next drag. A counting sheet records
 * modifications and fill references.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

#include "PageObjectTestSupport.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectDefaults.h"

using kv::test::CanvasView;
using kv::test::CountingSheet;
using kv::test::MemoryCanvas;

TEST(DrawObjModel, DefaultsAndBrushFromThePaintBucket) {
  CDrawObj plain;
  EXPECT_EQ(plain.GetId(), -1);
  EXPECT_EQ(plain.GetFillColor(), 0xC0C0C0u);
  EXPECT_EQ(plain.GetLogPen().lopnStyle, uint32_t(PS_INSIDEFRAME));
  EXPECT_EQ(plain.GetShadowDistance(), 25);
  EXPECT_EQ(plain.GetShadowAngle(), 135);
  EXPECT_EQ(plain.GetShadowOpacity(), 75);
  EXPECT_EQ(plain.GetShadowSize(), 10);
  EXPECT_TRUE(plain.IsShadowCustom());
  EXPECT_FALSE(plain.IsBlendingEnabled());
  EXPECT_EQ(plain.GetBlendingPercent(), 75);
  EXPECT_EQ(plain.GetContentScale(), 100);
  EXPECT_TRUE(plain.IsShadowDirty());

  // The source is asked when an object is constructed with a frame. It is shared by the whole
  // process, so it is cleared again below to give later tests the default grey.
  kv::SetPaintBucketColorSource([] { return std::optional<COLORREF>(0x0000FF); });
  EXPECT_EQ(CDrawObj(CRect(0, 0, 10, 10)).GetFillColor(), 0x0000FFu);
  kv::SetPaintBucketColorSource(nullptr);
}

// A full turn is 3600, so -10 is stored as 3590 and 7200 as 0. The setter returns whether the
// stored angle changed, and only then is the sheet marked as modified.
TEST(DrawObjAngles, NormalisedAndOnlyChangesMarkTheSide) {
  CountingSheet sheet;
  CDrawObj obj(CRect(0, 0, 100, 50));
  obj.AttachToSheet(&sheet);
  EXPECT_TRUE(obj.SetAngle(-10));
  EXPECT_EQ(obj.GetAngle(), 3590);
  EXPECT_EQ(sheet.modifiedCalls, 1);
  CDrawObj zero;
  EXPECT_FALSE(zero.SetAngle(7200));
  EXPECT_EQ(zero.GetAngle(), 0);

  // The preview is left when the angle asked for is the current one.
  EXPECT_TRUE(obj.SetTrackAngle(100));
  // 7190 comes down to 3590, the committed angle. The call returns false and leaves the preview at
  // 100 instead of setting it back to 3590.
  EXPECT_FALSE(obj.SetTrackAngle(3590 + 3600));
  EXPECT_EQ(obj.GetTrackAngle(), 100);
  obj.CommitTrackAngle();
  EXPECT_EQ(obj.GetAngle(), 100);
  // The two preview calls did not count as modifications; the commit is the second one after
  // SetAngle.
  EXPECT_EQ(sheet.modifiedCalls, 2);
}

// Handles 1 to 8 run clockwise from the top left corner, and 9 is the rotation mark outside the
// frame. Right and bottom are exclusive, so the far corner is (99, 49). Numbers out of range give
// (0, 0), which cannot be told apart from handle 1 in this frame.
TEST(DrawObjHandles, UnturnedFrameGivesThePartsNumbers) {
  CDrawObj obj(CRect(0, 0, 100, 50));
  const CPoint expected[] = {{0, 0}, {50, 0}, {99, 0}, {99, 25}, {99, 49}, {49, 49}, {0, 49}, {0, 24}, {-17, -8}};
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(obj.GetHandle(n), expected[n - 1]) << "handle " << n;
  EXPECT_EQ(obj.GetHandle(0), CPoint(0, 0));
  EXPECT_EQ(obj.GetHandle(11), CPoint(0, 0));
  CPoint centre;
  obj.GetCenter(centre);
  EXPECT_EQ(centre, CPoint(49, 24));
}

TEST(DrawObjHandles, TurnedFramesCarryTheirCornersAlong) {
  // The corner handles follow the frame's corners turned about its centre, within the
  // unit that the truncated radius takes off.
  const CRect frame(100, 200, 400, 300);
  for (int angle : {300, 900, 1350, 2000, 3300}) {
    CDrawObj obj(frame);
    obj.SetAngle(angle);
    POINT corners[4] = {
        {frame.left, frame.top}, {frame.right, frame.top}, {frame.right, frame.bottom}, {frame.left, frame.bottom}};
    const double rad = angle * 3.14159265358979 / 1800;
    const double cx = 250, cy = 250;
    // The odd handle numbers are the corners, listed in the same clockwise order as the corner
    // array.
    const int handleOf[4] = {1, 3, 5, 7};
    for (int i = 0; i < 4; ++i) {
      const double x = corners[i].x - cx, y = corners[i].y - cy;
      // The signs turn counter-clockwise although y grows downwards. At 900 a point 150 to the
      // right of the centre ends up 150 above it. The tolerance also has to cover the handles
      // sitting on the last pixel inside the frame, one unit short of the right and bottom edges.
      const double tx = cx + x * std::cos(rad) + y * std::sin(rad);
      const double ty = cy - x * std::sin(rad) + y * std::cos(rad);
      const CPoint h = obj.GetHandle(handleOf[i]);
      EXPECT_NEAR(h.x, tx, 1.6) << "angle " << angle << " handle " << handleOf[i];
      EXPECT_NEAR(h.y, ty, 1.6) << "angle " << angle << " handle " << handleOf[i];
    }
  }
}

// The frame's left is greater than its right. Handle 1 stays with the frame's own left side, which
// now lies on the right of the page, and normalising the frame first would swap the handles.
TEST(DrawObjHandles, MirroredFrameKeepsItsHandleOrder) {
  CDrawObj obj(CRect(100, 0, 0, 50));
  EXPECT_EQ(obj.GetHandle(1), CPoint(99, 0));
  EXPECT_EQ(obj.GetHandle(5), CPoint(0, 49));
}

TEST(DrawObjHandles, HitTestsFindHandlesAndTheRotationMark) {
  CDrawObj obj(CRect(0, 0, 100, 50));
  EXPECT_EQ(obj.HitTestHandles(CPoint(99, 1), true), 3);
  EXPECT_EQ(obj.HitTestHandles(CPoint(106, 0), true), 3);  // right edge of its rect is exclusive at 107
  EXPECT_EQ(obj.HitTestHandles(CPoint(107, 0), true), 0);
  EXPECT_EQ(obj.HitTestHandles(CPoint(-17, -8), true), 9);
  // A point in the middle of the object is no handle, so the result is 0 even though the object
  // itself is hit.
  EXPECT_EQ(obj.HitTestHandles(CPoint(50, 25), true), 0);
}

TEST(DrawObjHandles, CursorsFollowThePreviewAngle) {
  using C = kv::HandleCursor;
  CDrawObj obj(CRect(0, 0, 100, 50));
  EXPECT_EQ(obj.GetHandleCursor(1), C::SizeNWSE);
  EXPECT_EQ(obj.GetHandleCursor(2), C::SizeNS);
  // Cursors use the tracking angle while the committed one is still 0, so they fit the outline
  // during a turn. Turned by 45 degrees, the top left corner points left and handle 5 right, and
  // both get the horizontal cursor. A number that is no handle falls back to the vertical one.
  obj.SetTrackAngle(450);
  EXPECT_EQ(obj.GetHandleCursor(1), C::SizeWE);
  EXPECT_EQ(obj.GetHandleCursor(5), C::SizeWE);
  obj.SetTrackAngle(900);
  EXPECT_EQ(obj.GetHandleCursor(4), C::SizeNS);
  obj.SetTrackAngle(1350);
  EXPECT_EQ(obj.GetHandleCursor(3), C::SizeWE);
  EXPECT_EQ(obj.GetHandleCursor(9), C::Rotate);
  EXPECT_EQ(obj.GetHandleCursor(42), C::SizeNS);
}

// Turned by 90 degrees about (50, 10), the 100 x 20 bar stands upright from about 40 to 60 across
// and -40 to 60 down. A point or rectangle that lies only in the unturned frame must therefore
// miss.
TEST(DrawObjHitTests, TurnedRegionAndDegenerateRects) {
  CDrawObj bar(CRect(0, 0, 100, 20));
  bar.SetAngle(900);
  EXPECT_TRUE(bar.HitTestPoint(CPoint(50, -30)));
  EXPECT_FALSE(bar.HitTestPoint(CPoint(90, 10)));
  // Rectangles without width or height still count, here as a single point and a vertical line, so
  // a click or a very thin selection can hit the object.
  EXPECT_TRUE(bar.Intersects(CRect(50, -30, 50, -30)));
  EXPECT_TRUE(bar.Intersects(CRect(45, -40, 45, 0)));
  EXPECT_FALSE(bar.Intersects(CRect(70, 0, 90, 20)));
  // The box's top, -39.5 before rounding, truncates toward zero.
  EXPECT_EQ(bar.GetRotatedRect(), CRect(40, -39, 60, 61));
  EXPECT_EQ(bar.GetBoundingRect(), CRect(40, -39, 60, 61));
}

TEST(DrawObjFrames, LocksKeepTheGeometry) {
  CountingSheet sheet;
  CDrawObj obj(CRect(0, 0, 100, 50));
  obj.AttachToSheet(&sheet);
  obj.SetFixedSizeObjRect(true);
  sheet.modifiedCalls = 0;
  // With the size fixed, a rectangle of another size is refused as a whole and the sheet hears
  // nothing. The move below keeps 100 x 50 and is accepted, for the tracking rectangle too.
  obj.SetRect(CRect(0, 0, 120, 50));
  EXPECT_EQ(obj.GetRect(), CRect(0, 0, 100, 50));
  EXPECT_EQ(sheet.modifiedCalls, 0);
  obj.SetRect(CRect(10, 10, 110, 60));
  EXPECT_EQ(obj.GetRect(), CRect(10, 10, 110, 60));
  EXPECT_EQ(obj.GetTrackRect(), CRect(10, 10, 110, 60));
  EXPECT_EQ(sheet.modifiedCalls, 1);
  // This lock also stops moves, offsets and tracked resizes. It does not cover the border: width 4
  // is accepted afterwards and widens the outline by 3 on each side, from 10 to 7 and from 110 to
  // 113.
  obj.SetFixedObjRect(true);
  obj.SetRect(CRect(20, 20, 120, 70));
  obj.Offset(CSize(5, 5));
  obj.TrackResize(CRect(0, 0, 1, 1));
  EXPECT_EQ(obj.GetRect(), CRect(10, 10, 110, 60));
  EXPECT_EQ(obj.GetTrackRect(), CRect(10, 10, 110, 60));
  EXPECT_FALSE(obj.SetBorderWidth(1));
  EXPECT_TRUE(obj.SetBorderWidth(4));
  EXPECT_EQ(obj.GetOutlineBounds(), CRect(7, 7, 113, 63));
}

TEST(DrawObjDrag, SteepKeepRatioDragStaysWithinThePage) {
  // A square turned by 45 degrees: dragging a corner with the ratio kept meets the
  // tangent at 90 degrees, which asks for an endless edge.
  MemoryCanvas canvas(300, 200);
  CanvasView view(canvas);
  for (int handle : {1, 3, 5, 7}) {
    CDrawObj obj(CRect(0, 0, 100, 100));
    obj.SetAngle(450);
    // The view is shared by the four objects, so the anchor of the last drag has to be cleared
    // before each new one.
    view.dragStart = CPoint(kv::kNoDragStart, kv::kNoDragStart);
    obj.MoveHandleTo(handle, CPoint(10, 10), &view, true);
    obj.MoveHandleTo(handle, CPoint(40, 70), &view, true);
    const CRect r = obj.GetTrackRect();
    // Widening to 64 bits first keeps the absolute value defined even for the smallest 32-bit
    // number, which has no positive counterpart in 32 bits.
    for (int32_t edge : {r.left, r.top, r.right, r.bottom}) EXPECT_LE(std::abs(int64_t(edge)), 4 * kv::kMaxCoordinate);
  }
}

TEST(DrawObjDrag, ResizeByHandlesWithAndWithoutRatio) {
  MemoryCanvas canvas(300, 200);
  CanvasView view(canvas);
  CDrawObj obj(CRect(0, 0, 100, 50));
  obj.MoveHandleTo(5, CPoint(150, 80), &view, false);
  EXPECT_EQ(obj.GetTrackRect(), CRect(0, 0, 150, 80));
  EXPECT_EQ(view.dragStart.x, 150);  // the first move took the anchor

  CDrawObj ratio(CRect(0, 0, 100, 50));
  view.dragStart = CPoint(kv::kNoDragStart, kv::kNoDragStart);
  // Anchor (99, 49), dy 25; q = trunc(25 * tan D) with tan D a hair below 2 gives 49.
  ratio.MoveHandleTo(5, CPoint(149, 74), &view, true);
  // The vertical travel leads: bottom is 49 + 25 = 74 and right is 99 + 49 = 148. The 50 units the
  // mouse moved sideways do not enter the result.
  EXPECT_EQ(ratio.GetTrackRect(), CRect(0, 0, 148, 74));
  ratio.CommitTrackRect();
  EXPECT_EQ(ratio.GetRect(), CRect(0, 0, 148, 74));
}

TEST(DrawObjDrag, TurnedResizeKeepsTheOppositeSideInPlace) {
  MemoryCanvas canvas(300, 200);
  CanvasView view(canvas);
  CDrawObj obj(CRect(200, 200, 300, 250));
  obj.SetAngle(900);  // the right edge now faces up on the page
  const CRect before = obj.GetRotatedRect();
  EXPECT_EQ(before, CRect(225, 175, 275, 275));
  const CPoint handle = obj.GetHandle(4);
  EXPECT_EQ(handle.y, 175);
  obj.MoveHandleTo(4, CPoint(handle.x, handle.y - 20), &view, false);
  obj.CommitTrackRect();
  // The width grows by 20 to 120 while the centre moves up by 10, from (250, 225) to (250, 215).
  // On the page the box then spans 215 - 60 = 155 to 215 + 60 = 275, so its lower side stays at
  // 275. Changing only the right edge would have moved both ends.
  EXPECT_EQ(obj.GetRect(), CRect(190, 190, 310, 240));
  EXPECT_EQ(obj.GetRotatedRect(), CRect(225, 155, 275, 275));

  // The bottom edge (handle 6, now facing right) moves right by the drag.
  CDrawObj other(CRect(200, 200, 300, 250));
  other.SetAngle(900);
  view.dragStart = CPoint(kv::kNoDragStart, kv::kNoDragStart);
  const CPoint bottom = other.GetHandle(6);
  other.MoveHandleTo(6, CPoint(bottom.x + 10, bottom.y), &view, false);
  other.CommitTrackRect();
  EXPECT_EQ(other.GetRect().Height(), 60);
  EXPECT_EQ(other.GetRotatedRect().left, before.left);
  EXPECT_EQ(other.GetRotatedRect().right, before.right + 10);
}

TEST(DrawObjDrag, RotationHandleTurnsThePreview) {
  MemoryCanvas canvas(300, 200);
  CanvasView view(canvas);
  CDrawObj obj(CRect(0, 0, 100, 50));
  const CPoint centre = obj.GetRect().CenterPoint();
  // The first move only sets the anchor, so the angle stays 0. The turn is measured from there:
  // from right of the centre to straight above it is a quarter turn, 900.
  obj.MoveHandleTo(9, CPoint(centre.x + 100, centre.y), &view, false);
  EXPECT_EQ(view.dragStart, CPoint(centre.x + 100, centre.y));
  EXPECT_EQ(obj.GetTrackAngle(), 0);
  obj.MoveHandleTo(9, CPoint(centre.x, centre.y - 100), &view, false);
  EXPECT_EQ(obj.GetTrackAngle(), 900);
  EXPECT_EQ(obj.GetTrackRect(), CRect(0, 0, 100, 50));  // turning leaves the frame
  obj.CommitTrackAngle();
  EXPECT_EQ(obj.GetAngle(), 900);
}

TEST(DrawObjDrag, TrackerDrawnTwiceLeavesTheScreenAsItWas) {
  MemoryCanvas canvas(300, 200);
  CanvasView view(canvas);
  view.origin = CPoint(20, 10);
  CDrawObj obj(CRect(20, 20, 200, 120));
  obj.SetTrackAngle(300);
  const auto before = canvas.Pixels();
  // The tracker inverts what lies beneath it, so drawing it a second time in the same place
  // removes it. Each drawing has to be matched by exactly one more with the same rectangle and
  // angle.
  obj.DrawTracker(&view);
  EXPECT_NE(canvas.Pixels(), before);
  obj.DrawTracker(&view);
  EXPECT_EQ(canvas.Pixels(), before);

  // With the tracker shown, each new tracking rect replaces it: one tracker on screen.
  obj.DrawTracker(&view);
  // From here on SetTrackRect removes the old tracker and draws the new one by itself. A single
  // last drawing must then restore the canvas, which would fail if one step left an outline
  // behind.
  obj.SetTrackerShown(true);
  obj.SetTrackRect(CRect(30, 30, 210, 130), &view);
  obj.SetTrackRect(CRect(40, 40, 220, 140), &view);
  obj.DrawTracker(&view);
  EXPECT_EQ(canvas.Pixels(), before);
}

TEST(DrawObjSheet, AttachRegistersTheFillOnce) {
  CountingSheet sheet;
  CDrawObj obj(CRect(0, 0, 10, 10));
  obj.SetFillEffect(CFillEffectData(1, 0, 0xFFFFFF));
  // The second attach to the same sheet must not add a reference, and the second detach must not
  // take one away, so the count goes 0, 1, 0 and never below.
  obj.AttachToSheet(&sheet);
  obj.AttachToSheet(&sheet);
  EXPECT_EQ(sheet.fillRefs[1], 1);
  obj.DetachFromSheet();
  obj.DetachFromSheet();
  EXPECT_EQ(sheet.fillRefs[1], 0);
  EXPECT_EQ(obj.GetSheet(), nullptr);
}
