/*
 * Checks shadow drawing, blending, picture snapshots and outline drawing by running them on an
 * in-memory canvas and comparing exact pixels. Most tests set a frame and colour, build the mask,
 * set shadow or blending values, draw with a clip rectangle and then read the canvas back. The
 * mask has to exist before drawing, since the shadow comes from it. The expected greys follow
 * truncating integer arithmetic, so a change in rounding shows up as a difference of one. The
 * global shadow settings are shared by the whole process, and the test that changes them puts the
 * defaults back.
 */
#include <gtest/gtest.h>

#include "PageObjectTestSupport.h"
#include "SampleKinds.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "pageobjects/ObjectDefaults.h"
#include "pageobjects/ShadowBlend.h"

using kv::test::MemoryCanvas;

namespace {

// COLORREF keeps red in its lowest byte, so 0x0000FF is red and not blue.
constexpr COLORREF kRed = 0x0000FF;

// A red square on a white canvas drawn one to one, its shadow switched on.
struct ShadowScene {
  MemoryCanvas canvas{500, 400};
  CSampleRect obj{CRect(100, 100, 300, 200)};
  ShadowScene() {
    obj.SetFillColor(kRed);
    // The shadow needs a mask, and this call makes it from the sample shape. Without it Draw would
    // leave out the shadow, as the test with the plain CDrawObj shows.
    obj.UpdateMask();
    obj.SetShadowShow(true);
  }
  void Draw() { obj.Draw(&canvas.dc, CRect(0, 0, 500, 400), false); }
};

// Reading one channel is enough for a black shadow on white, where red, green and blue darken
// alike.
uint8_t Grey(COLORREF c) { return GetRValue(c); }

}  // namespace

// The angle is in degrees, with 0 pointing up and growing clockwise. At the default distance 25
// and angle 135 both parts come to 25 * 0.7071 = 17.68, and the expected result is 18 across but
// 17 down. At angle 0 the whole distance goes upwards, giving (0, -25).
TEST(DrawObjShadow, OffsetAndRectFollowDistanceAngleAndSize) {
  CSampleRect obj(CRect(100, 100, 300, 200));
  CPoint offset;
  obj.GetShadowOffset(offset);
  EXPECT_EQ(offset, CPoint(18, 17));
  obj.SetShadowAngle(0);
  obj.GetShadowOffset(offset);
  EXPECT_EQ(offset, CPoint(0, -25));
  CRect rect;
  // The frame moved by (0, -25) is (100, 75, 300, 175), and the expected rectangle is one unit
  // larger on each side. Sizes 0 and 1 get the same margin as size 2, so the margin does not fall
  // below one.
  for (int size : {0, 1, 2}) {
    obj.SetShadowSize(size);
    obj.GetShadowRect(rect);
    EXPECT_EQ(rect, CRect(99, 74, 301, 176)) << size;
  }
}

TEST(DrawObjShadow, DrawnWhereAndAsDarkAsTheOpacitySays) {
  ShadowScene scene;
  // A small blur keeps the test points in the evenly dark core. The shadow covers about (118, 117)
  // to (318, 217), so (310, 210) lies 8 and 7 pixels inside its lower right corner.
  scene.obj.SetShadowSize(2);
  scene.Draw();
  // Inside the object: the object. Below right of it, in the shadow's core: the default
  // opacity 75 % at the default object opacity 75 % darkens white by 56 %:
  // e = 255 - 255 * 56 / 100 = 113, pixel = (113 * 255) >> 8 = 112.
  EXPECT_EQ(scene.canvas.Pixel(150, 150), kRed);
  EXPECT_EQ(scene.canvas.Pixel(310, 210), RGB(112, 112, 112));
  EXPECT_EQ(scene.canvas.Pixel(200, 212), RGB(112, 112, 112));
  // Above left of the object and beyond the shadow's reach: untouched.
  EXPECT_EQ(scene.canvas.Pixel(110, 95), 0xFFFFFFu);
  EXPECT_EQ(scene.canvas.Pixel(330, 230), 0xFFFFFFu);
}

// The two percentages are multiplied once and truncated at each step. For 40: 40 * 75 / 100 = 30,
// e = 255 - 76 = 179, and (179 * 255) >> 8 = 178. For 100: e = 255 - 191 = 64, which gives 63.
// Opacity 0 must leave the white at 255, although the same formula would turn it into 254.
TEST(DrawObjShadow, EveryOpacityHasItsOwnDarkness) {
  // Opacity scaled once: 40 % and 80 % (times the object's 75 %) give 30 % and 60 %.
  const struct {
    int opacity;
    uint8_t grey;
  } cases[] = {{40, 178}, {80, 101}, {100, 63}, {0, 255}};
  for (const auto& c : cases) {
    // A new scene for each case gives a white canvas again, so the shadows of earlier cases don't
    // add up.
    ShadowScene scene;
    scene.obj.SetShadowSize(2);
    scene.obj.SetShadowOpacity(c.opacity);
    scene.Draw();
    EXPECT_EQ(Grey(scene.canvas.Pixel(310, 210)), c.grey) << c.opacity;
  }
}

TEST(DrawObjShadow, ColouredShadowAndSoftEdge) {
  ShadowScene scene;
  scene.obj.SetShadowColor(RGB(0, 0, 200));
  // The blending percentage scales the shadow even though blending itself is not switched on. Both
  // percentages have to be 100 for e to reach 0, where nothing of the white remains.
  scene.obj.SetBlendingPercent(100);
  scene.obj.SetShadowOpacity(100);
  scene.Draw();
  // Full opacity in the core takes the shadow colour.
  EXPECT_EQ(scene.canvas.Pixel(250, 205), RGB(0, 0, 200));
  // The blur of size 10 fades out towards the shadow's outer edge.
  const COLORREF edge = scene.canvas.Pixel(326, 150);
  // The point lies 8 pixels to the right of the moved frame's edge at 318, within the blur of 10.
  // Only a partly covered pixel is asked for, so the exact fall-off of the blur stays open.
  EXPECT_GT(GetRValue(edge), 0);
  EXPECT_LT(GetRValue(edge), 255);
}

TEST(DrawObjShadow, GlobalSwitchesDecideWhoCastsOne) {
  kv::GlobalShadowSettings off;
  off.show = false;
  // With the global show flag off, the object's own switch, which the scene turns on, no longer
  // has any effect.
  kv::SetGlobalShadowSettings(off);
  ShadowScene hidden;
  hidden.Draw();
  EXPECT_EQ(hidden.canvas.Pixel(310, 210), 0xFFFFFFu);

  kv::GlobalShadowSettings global;
  global.custom = false;  // every object casts the global shadow
  global.size = 2;
  global.opacity = 100;
  kv::SetGlobalShadowSettings(global);
  ShadowScene everyone;
  // The object's own switch is off, yet a shadow is expected because the global settings override
  // it. Its darkness is still scaled by the object's 75 %, so global opacity 100 gives 63, as in
  // the opacity table.
  everyone.obj.SetShadowShow(false);
  everyone.Draw();
  EXPECT_EQ(Grey(everyone.canvas.Pixel(310, 210)), 63);
  // The settings outlive this test, so later shadow tests would otherwise draw with size 2 and
  // opacity 100.
  kv::SetGlobalShadowSettings(kv::GlobalShadowSettings());
}

// Three cases where the canvas must stay as it was at the tested places: an object without a mask,
// a blur size far out of range, and a clip rectangle that touches neither the object nor its
// shadow. The last one has blending on, so the blending path must respect the clip as well.
TEST(DrawObjShadow, NoMaskNoShadowAndClipOutsideDrawsNothing) {
  MemoryCanvas canvas(500, 400);
  CDrawObj plain(CRect(100, 100, 300, 200));
  plain.SetShadowShow(true);
  const auto before = canvas.Pixels();
  plain.Draw(&canvas.dc, CRect(0, 0, 500, 400), false);
  EXPECT_EQ(canvas.Pixels(), before);

  ShadowScene huge;
  huge.obj.SetShadowSize(100000);  // only damaged files hold such a blur
  huge.Draw();
  EXPECT_EQ(huge.canvas.Pixel(310, 210), 0xFFFFFFu);

  ShadowScene scene;
  scene.obj.SetBlendingEnable(true);
  const auto clean = scene.canvas.Pixels();
  scene.obj.Draw(&scene.canvas.dc, CRect(400, 300, 450, 350), false);
  EXPECT_EQ(scene.canvas.Pixels(), clean);
}

// Alpha here is the share of the background: 0 shows the object in full and 255 hides it almost
// completely. Mode 0 is even over the whole frame, while mode 2 stores 255 - v for each column, so
// v = 100 in the first column becomes 155. The unknown mode 7 gives alpha 0.
TEST(DrawObjBlending, AlphaByModeAndPercent) {
  CSampleRect obj(CRect(0, 0, 4, 2));
  obj.SetBlendingEnable(true);
  obj.RebuildBlending();
  ASSERT_NE(obj.GetBlendingAlpha(), nullptr);
  EXPECT_EQ(obj.GetBlendingAlpha()->GetBits()[0], 63);  // (100 - 75) * 255 / 100
  EXPECT_FALSE(obj.IsBlendingDirty());
  obj.SetBlendingMode(2);
  obj.SetBlendingPercent(10);
  obj.RebuildBlending();
  // v = (10 * 255 / 100) * W / (x + 1) = 25 * 4 / (x + 1): 100, 50, 33, 25
  const uint8_t* row = obj.GetBlendingAlpha()->GetBits();
  EXPECT_EQ(row[0], 155);
  EXPECT_EQ(row[1], 205);
  EXPECT_EQ(row[2], 222);
  EXPECT_EQ(row[3], 230);
  obj.SetBlendingMode(7);
  obj.RebuildBlending();
  EXPECT_EQ(obj.GetBlendingAlpha()->GetBits()[0], 0);
}

TEST(DrawObjBlending, MapsFadeByModeTowardsTheRightAndTheTop) {
  struct Case {
    int mode, percent, width, height;
    int column, storedRow;  // stored row 0 is the bottom row
    int expected;
  };
  // For mode 2 at 50 % the last of 200 columns has v = 127 * 200 / 200 = 127, so alpha is 128. In
  // column 0 at 100 % the product is far above 255, and the expected 0 shows that v is limited
  // before it is subtracted.
  const Case cases[] = {
      {0, 75, 10, 10, 9, 9, 63},     {2, 100, 200, 4, 0, 0, 0},   {2, 100, 200, 4, 199, 0, 0},
      {2, 50, 200, 4, 199, 3, 128},  {1, 50, 200, 100, 199, 99, 192}, {1, 50, 200, 100, 0, 0, 0},
      {5, 50, 20, 20, 19, 19, 0},
  };
  for (const Case& c : cases) {
    auto map = kv::CreateBlendingMap(c.width, c.height, c.mode, c.percent);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetBitCount(), 8);
    // Rows are stepped by the stored line length and not by the width, because bitmap rows are
    // padded to four bytes: 10 pixels take 12 bytes.
    EXPECT_EQ(map->GetBits()[c.storedRow * map->GetBytesPerLine() + c.column], c.expected)
        << "mode " << c.mode << " at " << c.percent << " %";
  }
  EXPECT_EQ(kv::CreateBlendingMap(0, 10, 0, 50), nullptr);
}

TEST(DrawObjBlending, FadesTheObjectIntoWhatLiesBeneath) {
  const struct {
    int mode;
    int percent;
    COLORREF expected;
  } cases[] = {
      {0, 100, kRed},               // alpha 0: as without blending
      {0, 0, RGB(255, 254, 254)},   // alpha 255: only 1/256 of the object is left
      {0, 50, RGB(255, 126, 126)},  // alpha 127
      {5, 0, kRed},                 // unknown mode: unfaded
  };
  // Object and canvas both have red at 255, so only green and blue show the mix. With alpha 127
  // they become (255 * 127) >> 8 = 126, and with alpha 255 they become 254.
  for (const auto& c : cases) {
    MemoryCanvas canvas(300, 200);
    CSampleRect obj(CRect(50, 50, 150, 100));
    obj.SetFillColor(kRed);
    obj.UpdateMask();
    obj.SetBlendingEnable(true);
    obj.SetBlendingMode(c.mode);
    obj.SetBlendingPercent(c.percent);
    obj.Draw(&canvas.dc, CRect(0, 0, 300, 200), false);
    EXPECT_EQ(canvas.Pixel(100, 75), c.expected) << c.mode << "/" << c.percent;
    EXPECT_EQ(canvas.Pixel(40, 40), 0xFFFFFFu);
  }
}

TEST(DrawObjBlending, OnlyTheClippedPartIsBlended) {
  MemoryCanvas canvas(300, 200);
  CSampleRect obj(CRect(50, 50, 150, 100));
  obj.SetFillColor(kRed);
  obj.UpdateMask();
  obj.SetBlendingEnable(true);
  obj.SetBlendingPercent(0);
  obj.Draw(&canvas.dc, CRect(50, 50, 100, 100), false);
  EXPECT_EQ(canvas.Pixel(60, 75), RGB(255, 254, 254));
  // This point is inside the object but to the right of the clip edge at 100, so it must stay
  // white.
  EXPECT_EQ(canvas.Pixel(120, 75), 0xFFFFFFu);
}

TEST(DrawObjPictures, RenderMaskAndSnapshot) {
  CSampleRect obj(CRect(10, 20, 50, 40));
  obj.SetFillColor(kRed);
  obj.UpdateMask();
  auto whole = obj.RenderToDibOnColor(0x00FF00);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->GetWidth(), 40);
  EXPECT_EQ(whole->GetHeight(), 20);
  EXPECT_EQ(whole->GetBitCount(), 24);
  EXPECT_EQ(whole->GetPixel(CPoint(5, 5)), kRed);

  // Rectangles for RenderToDib and GetMaskDib24 count from the object's top left corner and not
  // from the page. This one is the lower right quarter of the height and width end of the 40 x 20
  // picture.
  auto part = obj.RenderToDib(CRect(30, 10, 40, 20));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 10);
  EXPECT_EQ(part->GetPixel(CPoint(2, 2)), kRed);

  auto mask = obj.GetMaskDib24(CRect(0, 0, 40, 20));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitCount(), 24);
  EXPECT_EQ(mask->GetPixel(CPoint(3, 3)), 0xFFFFFFu);
  EXPECT_EQ(CDrawObj().GetMaskDib24(CRect(0, 0, 4, 4)), nullptr);

  auto snapshot = obj.CreateSnapshot();
  ASSERT_TRUE(snapshot->m_pImage && snapshot->m_pMask);
  EXPECT_EQ(snapshot->m_pMask->GetBitCount(), 8);
  auto blended = obj.CreateBlendedMask();
  EXPECT_EQ(blended, nullptr);  // no blending shape yet
  // CreateBlendedMask returns null until this call has made the blending shape.
  obj.RebuildBlending();
  blended = obj.CreateBlendedMask();
  ASSERT_NE(blended, nullptr);
  EXPECT_TRUE(blended->IsEqual(*obj.GetMask()));
}

TEST(DrawObjPictures, ExtentWithShadowGrowsByTheObjectsOwnSize) {
  CSampleRect obj(CRect(100, 100, 300, 200));
  EXPECT_EQ(obj.GetExtentWithShadow(), CRect(100, 100, 300, 200));
  obj.SetShadowShow(true);
  obj.SetShadowSize(0);
  // The moved frame ends at 300 + 18 and 200 + 17. With size 0 no margin is added here, unlike in
  // GetShadowRect, which keeps at least one unit.
  EXPECT_EQ(obj.GetExtentWithShadow(), CRect(100, 100, 318, 217));
}

TEST(DrawObjDecorations, HandlesAndOutlinesDrawAndRestoreTheContext) {
  MemoryCanvas canvas(300, 200);
  CDrawObj obj(CRect(50, 50, 150, 100));
  // Inverting with a white brush turns the white canvas black. The square around (50, 50) runs
  // from 46 to 54, so 45 is the first pixel outside.
  CBrush white(0xFFFFFF);
  canvas.dc.SelectObject(&white);
  CPen* pen = canvas.dc.GetCurrentPen();
  obj.DrawHandles(&canvas.dc, true);
  // 9 x 9 squares inverted with the current brush around each handle.
  EXPECT_EQ(canvas.Pixel(50, 50), 0u);
  EXPECT_EQ(canvas.Pixel(46, 46), 0u);
  EXPECT_EQ(canvas.Pixel(45, 45), 0xFFFFFFu);
  obj.DrawDottedOutline(&canvas.dc);
  obj.DrawCenterCross(&canvas.dc);
  obj.DrawFilledRect(&canvas.dc);
  EXPECT_EQ(canvas.dc.GetCurrentPen(), pen);
  EXPECT_EQ(canvas.dc.GetCurrentBrush(), &white);
  EXPECT_EQ(canvas.Pixel(120, 90), 0xC0C0C0u);
}

TEST(ShadowBlend, DarknessPerGreyLevel) {
  auto shadow = CPictureInfo::CreateFilled(CSize(3, 1), 0, 8);
  shadow->NormalizeGrayPalette();
  shadow->GetBits()[0] = 0;
  shadow->GetBits()[1] = 128;
  shadow->GetBits()[2] = 255;
  uint8_t pixels[12];
  std::fill(std::begin(pixels), std::end(pixels), 200);
  // The row is 12 bytes long for 3 pixels of 3 bytes, in the order blue, green, red. Each channel
  // moves from the shadow colour c towards the old pixel p as c + ((e * (p - c)) >> 8), and a
  // darker grey in the shadow picture means more shadow.
  kv::BlendShadow8(kv::PixelRows24{pixels, 12, 3, 1}, *shadow, 50, RGB(0, 0, 100));
  // grey 0: e = 255 - 255 * 50 / 100 = 128; blue: ((128 * 100) >> 8) + 100 = 150.
  EXPECT_EQ(pixels[0], 150);
  EXPECT_EQ(pixels[1], 100);
  EXPECT_EQ(pixels[2], 100);
  // grey 128: e = 255 - 127 * 50 / 100 = 192.
  EXPECT_EQ(pixels[3], ((192 * 100) >> 8) + 100);
  EXPECT_EQ(pixels[6], 200);  // grey 255 leaves the pixel
}
