// The plain slider's thumb drawn over its host's background with its shadow.
#include "platform/gfx/DeviceContext.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SliderButton.h"

namespace {

// Checks that the slider's thumb is composed from its host's background, a mask and a shadow.
// ThumbHost fills a 200 by 40 memory bitmap with one colour and hands out its DC through
// GetBackgroundDC, so the expected pixels follow from kBackground. One test grabs the painted
// thumb and then moves it with SetPos; the other calls Compose directly on a pixel array.
constexpr COLORREF kBackground = RGB(20, 200, 31);

// A host whose background is one colour.
class ThumbHost : public CWnd, public CSliderButtonHost {
 public:
  ThumbHost() {
    background_.CreateCompatibleDC(nullptr);
    picture_.CreateBitmap(200, 40);
    old_ = background_.SelectObject(&picture_);
    background_.FillSolidRect(0, 0, 200, 40, kBackground);
  }
  // Puts the old bitmap back first: picture_ is destroyed before background_, and GDI does not
  // delete a bitmap still selected into a DC.
  ~ThumbHost() override { background_.SelectObject(old_); }
  CDC* GetBackgroundDC() override { return &background_; }

 private:
  CDC background_;
  CBitmap picture_;
  CBitmap* old_ = nullptr;
};

class SliderButtonTest : public kv::test::UiFixture {};

TEST_F(SliderButtonTest, DrawsMaskShadowAndColoursOverTheBackground) {
  ThumbHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Regler", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 140), nullptr, 0));
  CSliderButton thumb;
  ASSERT_TRUE(thumb.Create("Btn", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW, CRect(0, 8, 12, 28), &host,
                           1000));
  ASSERT_TRUE(thumb.LoadFromName("BTN_SCROLL"));
  ASSERT_NE(thumb.m_bitmap, nullptr);
  thumb.SetPixelRange(0, 100);
  thumb.SetRange(0, 100);
  thumb.Invalidate(TRUE);
  kv::uitest::Pump();
  const kv::uitest::Picture pic = kv::uitest::Grab(&thumb);
  SavePicture(&thumb, "slider_thumb");
  // The shadow takes 30 from each channel: 20 stops at 0, 200 becomes 170 and 31 becomes 1.
  EXPECT_EQ(pic.At(11, 10), RGB(0, 170, 1));  // shadow (mask 128), no colour on it
  EXPECT_EQ(pic.At(0, 0), RGB(0, 0, 0));      // outline (mask 0), black
  EXPECT_EQ(pic.At(11, 0), kBackground);      // outside the shape

  thumb.SetPos(100);
  EXPECT_EQ(thumb.GetLeadingEdge(), 99);
  // 200 lies past the range's end, so the position is held at 100 and the edge stays at 99.
  thumb.SetPos(200);
  EXPECT_EQ(thumb.GetLeadingEdge(), 99);
  EXPECT_EQ(thumb.GetPos(), 100);
  host.DestroyWindow();
}

TEST_F(SliderButtonTest, ShadowDarkensEachChannelAndStopsAtZero) {
  ThumbHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Regler", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 140), nullptr, 0));
  CSliderButton thumb;
  ASSERT_TRUE(thumb.Create("Btn", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 8, 12, 28), &host, 1000));
  ASSERT_TRUE(thumb.LoadFromName("BTN_SCROLL"));
  std::vector<uint32_t> pixels(12 * 20, RGB(20, 200, 31));
  thumb.Compose(pixels, 12, 20);
  // Row 10, column 11 of a 12 pixel wide array, the same shadow pixel as in the test above.
  EXPECT_EQ(pixels[10 * 12 + 11], RGB(0, 170, 1));
  // A missing picture leaves the background alone.
  ASSERT_TRUE(thumb.LoadFromName("NO_SUCH_THUMB"));
  std::vector<uint32_t> plain(12 * 20, RGB(20, 200, 31));
  thumb.Compose(plain, 12, 20);
  EXPECT_EQ(plain[0], RGB(20, 200, 31));
  host.DestroyWindow();
}

}  // namespace
