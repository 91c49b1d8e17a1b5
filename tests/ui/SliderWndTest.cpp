// The grid snap, the slider window and the resize window's corners.
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.h"
#include "ui/GridSnap.h"
#include "ui/SliderWnd.h"

namespace {

using kv::test::UiFixture;

TEST(GridSnap, LeftEdgeSnapsToTheNearGridLine) {
  struct Case {
    int left;
    unsigned grid;
    int snapped;
  } cases[] = {{219, 100, 200}, {285, 100, 300}, {250, 100, 250}, {300, 100, 300},
               {280, 100, 300}, {279, 100, 279}, {7, 0, 7}};
  for (const Case& c : cases) {
    const CRect moved = SnapRectToGridX(CRect(c.left - 10, 40, c.left + 50, 90), CPoint(10, 5), c.grid);
    EXPECT_EQ(moved.left, c.snapped) << c.left;
    EXPECT_EQ(moved.Width(), 60);
    EXPECT_EQ(moved.top, 45);  // never snapped vertically
  }
  // A rectangle given right to left is normalised first.
  EXPECT_EQ(SnapRectToGridX(CRect(300, 0, 215, 10), CPoint(0, 0), 100), CRect(200, 0, 285, 10));
}

class SliderWndTest : public UiFixture {};

TEST_F(SliderWndTest, ThumbOverTheGradient) {
  CSliderWnd slider;
  ASSERT_TRUE(slider.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 212, 136), nullptr, 0));
  ASSERT_NE(slider.GetThumb(), nullptr);
  CRect thumb;
  slider.GetThumb()->GetWindowRect(&thumb);
  slider.ScreenToClient(&thumb);
  EXPECT_EQ(thumb, CRect(0, 8, 12, 28));
  slider.SetPos(40);
  EXPECT_EQ(slider.GetPos(), 40);
  slider.OffsetPos(70);
  EXPECT_EQ(slider.GetPos(), 100);  // the range ends at 100
  // The background: grey at the left, white at the right.
  ASSERT_NE(slider.GetMemDC(), nullptr);
  EXPECT_EQ(slider.GetMemDC()->GetPixel(0, 0), RGB(128, 128, 128));
  EXPECT_EQ(slider.GetMemDC()->GetPixel(111, 35), RGB(255, 255, 255));

  CSliderWnd bare;  // no window, no thumb
  EXPECT_EQ(bare.GetPos(), -1);
  bare.SetPos(5);
  EXPECT_EQ(bare.GetPos(), -1);
}

TEST_F(SliderWndTest, CornersStopAtAMissingBitmap) {
  auto* resize = new CResizeWnd;
  ASSERT_TRUE(resize->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  CDC* mem = resize->GetMemDC();
  ASSERT_NE(mem, nullptr);
  mem->FillSolidRect(0, 0, 200, 100, RGB(1, 2, 3));
  // Corners from the program's bitmaps; the third is missing.
  EXPECT_FALSE(resize->DrawCorners("EFFECT_GRADATION", "890", "KeineSolcheBitmap", "890"));
  EXPECT_EQ(mem->GetPixel(0, 0), RGB(128, 128, 128));       // the first corner
  EXPECT_EQ(mem->GetPixel(199 - 29, 0), RGB(255, 0, 255));  // the second: 30 wide, magenta at its left
  EXPECT_EQ(mem->GetPixel(0, 99), RGB(1, 2, 3));            // the fourth was never drawn
  EXPECT_EQ(mem->GetPixel(199, 99), RGB(1, 2, 3));
  EXPECT_TRUE(resize->DrawCorners("890", "890", "890", "890"));
  resize->DestroyWindow();  // deletes itself
}

}  // namespace
