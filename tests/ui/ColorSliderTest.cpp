// The colour-range slider: where the gradients go, the margins, the tick marks, the
// range rules, the repaint callback and the plain look without colours.
#include <gtest/gtest.h>

#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SliderCtrlEx.h"

namespace {

using namespace kv::uitest;

// These tests create real sliders under a recording parent, paint them and read single pixels back
// from the grabbed picture. Expected positions are computed from the channel and thumb rectangles
// the control reports, so they do not depend on fixed pixel places. Most checks go through Shown,
// which forces a repaint and then grabs the window; the callback test uses the same repaint as its
// trigger. Colour ranges are added after SetRange, because they are checked against the slider's
// range and a later SetRange may clear them.
class ColorSliderTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
  }
  // Invalidate marks the whole window and UpdateWindow paints it at once, so the picture shows the
  // current state, not an older painting.
  static Picture Shown(CWnd* wnd) {
    wnd->Invalidate();
    wnd->UpdateWindow();
    return Grab(wnd);
  }
  kv::test::RecordingParent parent;
};

struct CallbackLog {
  std::vector<std::pair<int, BOOL>> calls;
  // The slider hands back the two numbers given to SetCallback: the first is the log's address,
  // which turns this static function into a call on one log, the second is a plain tag.
  static void Record(uintptr_t self, uintptr_t tag, int pos, BOOL down) {
    EXPECT_EQ(tag, 77u);
    reinterpret_cast<CallbackLog*>(self)->calls.emplace_back(pos, down);
  }
};

TEST_F(ColorSliderTest, ARangePaintsItsGradientFromTheThumbCentreAndFillsTheMargin) {
  CSliderCtrlEx slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_NOTICKS, CRect(10, 10, 230, 40), &parent, 50));
  slider.SetRange(0, 100);
  slider.SetPos(100);  // the thumb at the far end, clear of the colours
  ASSERT_TRUE(slider.AddColor(0, 50, RGB(255, 0, 0), RGB(0, 0, 255)));
  CRect channel, thumb;
  slider.GetChannelRect(&channel);
  slider.GetThumbRect(&thumb);
  // At the lowest position the thumb's centre lies half a thumb inside the channel, so the centre
  // can travel only the channel's width less one thumb.
  const int start = channel.left + thumb.Width() / 2;
  const int span = channel.Width() - thumb.Width();
  ASSERT_GT(span, 50);
  // With a span of 190 each pixel is worth 100 / 190 of a position, so 50 positions take 95
  // pixels, plus one for the end pixel.
  const int length = int(50 / (100.0 / span)) + 1;  // 96 for a channel of 200 and a thumb of 10

  const Picture pic = Shown(&slider);
  ASSERT_TRUE(pic.Valid());
  const int row = 1;
  EXPECT_EQ(pic.At(start, row), RGB(255, 0, 0));
  EXPECT_EQ(pic.At(start + length - 1, row), RGB(0, 0, 255));
  // Halfway along, red and blue are each near 127, so the bound of 60 leaves room for rounding.
  const COLORREF middle = pic.At(start + length / 2, row);
  EXPECT_GT(GetRValue(middle), 60);
  EXPECT_GT(GetBValue(middle), 60);
  EXPECT_EQ(GetGValue(middle), 0);
  for (int x = 0; x < start; ++x) EXPECT_EQ(pic.At(x, row), RGB(255, 0, 0)) << "left margin at " << x;
  const COLORREF after = pic.At(start + length, row);
  EXPECT_TRUE(after != RGB(0, 0, 255) && GetGValue(after) > 0) << "nothing painted past the range";
  SavePicture(&slider, "colourslider");
}

TEST_F(ColorSliderTest, AVerticalSliderPaintsDownwards) {
  CSliderCtrlEx slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_VERT | TBS_NOTICKS, CRect(10, 10, 40, 230), &parent, 55));
  slider.SetRange(0, 100);
  slider.SetPos(100);
  ASSERT_TRUE(slider.AddColor(0, 50, RGB(255, 0, 0), RGB(0, 0, 255)));
  CRect channel, thumb;
  slider.GetChannelRect(&channel);
  slider.GetThumbRect(&thumb);
  EXPECT_GT(channel.Width(), channel.Height()) << "the channel comes with x and y swapped";
  // Only the channel is swapped, so its left is a distance from the top, while the thumb's extent
  // along the slider is its height.
  const int start = channel.left + thumb.Height() / 2;
  const int length = int(50 / (100.0 / (channel.Width() - thumb.Height()))) + 1;
  const Picture pic = Shown(&slider);
  EXPECT_EQ(pic.At(1, start), RGB(255, 0, 0));
  EXPECT_EQ(pic.At(1, start + length - 1), RGB(0, 0, 255));
  EXPECT_EQ(pic.At(1, 0), RGB(255, 0, 0)) << "the top margin";
}

TEST_F(ColorSliderTest, TickMarksStayBlackAndWithoutColoursItLooksPlain) {
  // Both sliders get the same size, range, ticks and position, so their pictures can be compared
  // pixel by pixel.
  CSliderCtrl plain;
  CSliderCtrlEx coloured;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 230, 50), &parent, 51));
  ASSERT_TRUE(coloured.Create(WS_CHILD | WS_VISIBLE, CRect(10, 60, 230, 100), &parent, 52));
  for (CSliderCtrl* s : {&plain, static_cast<CSliderCtrl*>(&coloured)}) {
    s->SetRange(0, 20);
    s->SetTicFreq(2);
    s->SetPos(7);
  }
  const Picture plainPic = Shown(&plain);
  Picture pic = Shown(&coloured);
  ASSERT_EQ(pic.width, plainPic.width);
  EXPECT_EQ(pic.pixels, plainPic.pixels) << "no colour ranges: a plain track bar";

  ASSERT_TRUE(coloured.AddColor(0, 20, RGB(0, 200, 0), RGB(250, 250, 0)));
  pic = Shown(&coloured);
  int black = 0, changed = 0;
  for (size_t i = 0; i < pic.pixels.size(); ++i) {
    if (plainPic.pixels[i] == RGB(0, 0, 0)) {
      ++black;
      EXPECT_EQ(pic.pixels[i], RGB(0, 0, 0)) << "pixel " << i;
    }
    changed += pic.pixels[i] != plainPic.pixels[i];
  }
  EXPECT_GT(black, 0) << "the plain slider draws black tick marks";
  // Without this the loop above would also pass if no colour had been painted at all.
  EXPECT_GT(changed, pic.width * pic.height / 2);
}

TEST_F(ColorSliderTest, RangesMustLieInsideAndSurviveOnlyANarrowerRange) {
  CSliderCtrlEx slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 230, 40), &parent, 53));
  slider.SetRange(0, 100);
  EXPECT_FALSE(slider.AddColor(-1, 50, 0, 0));
  EXPECT_FALSE(slider.AddColor(10, 101, 0, 0));
  EXPECT_TRUE(slider.AddColor(10, 90, 0, 0));
  // Added after the black range from 10 to 90 and painted over it, which is why only red is
  // expected further down.
  ASSERT_TRUE(slider.AddColor(0, 100, RGB(255, 0, 0), RGB(255, 0, 0)));
  slider.SetRange(20, 80);
  EXPECT_EQ(slider.GetColors().size(), 2u) << "narrowing keeps them";
  {
    // The range reaching past both new ends paints the whole channel and both margins.
    slider.SetPos(50);
    const Picture pic = Shown(&slider);
    CRect channel, thumb;
    slider.GetChannelRect(&channel);
    slider.GetThumbRect(&thumb);
    const int start = channel.left + thumb.Width() / 2;
    const int span = channel.Width() - thumb.Width();
    // The points are the left margin, the start, a quarter and the end of the thumb's travel, and
    // the right margin.
    for (const int x : {0, start, start + span / 4, start + span, pic.width - 2})
      EXPECT_EQ(pic.At(x, 1), RGB(255, 0, 0)) << x;
  }
  // The lower end moves from 20 down to 0, which is enough to count as widening though the upper
  // end stays.
  slider.SetRange(0, 80);
  EXPECT_TRUE(slider.GetColors().empty()) << "widening clears them";

  // A backwards range or no room for colours paints nothing and divides by nothing.
  ASSERT_TRUE(slider.AddColor(60, 40, RGB(255, 0, 0), RGB(255, 0, 0)));
  Picture pic = Shown(&slider);
  for (const COLORREF c : pic.pixels) ASSERT_NE(c, RGB(255, 0, 0));
  slider.MoveWindow(10, 10, 8, 30);
  // Drops the backwards range, so the narrow slider is painted with one valid range only.
  slider.ClearColors();
  ASSERT_TRUE(slider.AddColor(0, 80, RGB(255, 0, 0), RGB(255, 0, 0)));
  pic = Shown(&slider);
  EXPECT_TRUE(pic.Valid());
}

TEST_F(ColorSliderTest, CallbackRunsAtRepaintOnlyWhenThePositionChanged) {
  CSliderCtrlEx slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 230, 40), &parent, 54));
  CallbackLog log;
  slider.SetRange(0, 10);
  slider.SetPos(3);
  slider.SetCallback(&CallbackLog::Record, reinterpret_cast<uintptr_t>(&log), 77);
  Shown(&slider);
  Shown(&slider);
  // Two repaints at position 3 give one call: the first reports it and the second finds no change.
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0], std::make_pair(3, FALSE));
  slider.SetPos(4);
  slider.Refresh();
  slider.UpdateWindow();
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1].first, 4);
  // The log is declared after the slider and so is destroyed before it; clearing the callback here
  // also ends the use of its address.
  slider.ClearCallback();
  slider.SetPos(5);
  Shown(&slider);
  EXPECT_EQ(log.calls.size(), 2u);
}

}  // namespace
