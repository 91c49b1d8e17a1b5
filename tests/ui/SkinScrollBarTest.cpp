// The slider thumb's value mapping and dragging, and the skinned scroll bar's arrows, track
// presses and messages.
#include "tests/ui/SkinBarsTestSupport.h"
#include "ui/SliderThumbRange.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderButton.h"

namespace {

using kv::test::FillZone;
using kv::test::ScrollRecordingWnd;
using kv::uitest::Pump;

// The arrows take 20 pixels at either end and the thumb is 20 high, so a bar of height 340 has a
// track from 20 to 320. Each part has its own colour: decrement red, increment green, thumb blue,
// track grey.
std::string VerticalBarXml(int height) {
  return "<scrollbar id=\"50\" left=\"10\" top=\"10\" width=\"20\" height=\"" + std::to_string(height) +
         "\" orientation=\"true\" tooltip=\"Leiste\">"
         "<timerbmpbutton id=\"1001\" left=\"0\" top=\"0\" width=\"20\" height=\"20\">" + FillZone(255) +
         "</timerbmpbutton>"
         "<timerbmpbutton id=\"1002\" left=\"0\" top=\"" + std::to_string(height - 20) +
         "\" width=\"20\" height=\"20\">" + FillZone(65280) + "</timerbmpbutton>"
         "<sliderbutton id=\"1003\" left=\"0\" top=\"20\" width=\"20\" height=\"20\">" + FillZone(16711680) +
         "</sliderbutton>" + FillZone(8421504) + "</scrollbar>";
}

TEST(SliderThumbRange, MapsValuesAndPixels) {
  // The fields are the lowest and highest value, then the first pixel and the end pixel. The end
  // pixel is exclusive for PixelOf: value 100 lands on 99, and 99 maps back to 100.
  kv::SliderThumbRange r{0, 100, 0, 100};
  EXPECT_EQ(r.PixelOf(100), 99);
  EXPECT_EQ(r.PixelOf(0), 0);
  EXPECT_EQ(r.ValueOf(99), 100);
  EXPECT_EQ(r.ValueOf(100), 100);
  // Pixels beyond the end are clamped to the highest value.
  EXPECT_EQ(r.ValueOf(250), 100);
  EXPECT_EQ(r.ValueOf(0), 0);
  // No room to travel: the thumb stays at the start and stands for the minimum.
  const kv::SliderThumbRange empty{10, 20, 30, 30};
  // Both pixel limits are 30, so there is no distance to divide by. PixelOf gives 30 for a value
  // in mid-range, and ValueOf gives the minimum 10 on or before the start.
  EXPECT_EQ(empty.PixelOf(15), 30);
  EXPECT_EQ(empty.ValueOf(30), 10);
  EXPECT_EQ(empty.ValueOf(0), 10);
}

class SkinScrollBarTest : public kv::test::SkinBarsFixture {
 protected:
  CXMLScrollBar* Bar(ScrollRecordingWnd* wnd) { return dynamic_cast<CXMLScrollBar*>(wnd->FindChildById(50)); }
};

TEST_F(SkinScrollBarTest, BuiltWithArrowsAndThumbOnlyAndWithoutTooltip) {
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + VerticalBarXml(340) + "</window>");
  CXMLScrollBar* bar = Bar(wnd);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVertical());
  ASSERT_NE(bar->GetThumb(), nullptr);
  EXPECT_EQ(bar->GetThumb()->GetThumbRange().pixelMin, 20);
  // 340 - 20 for the lower arrow - 20 for the thumb = 300, the top edge at which the thumb touches
  // the arrow.
  EXPECT_EQ(bar->GetThumb()->GetThumbRange().pixelMax, 300);
  // A bar's "tooltip" registers nothing in its parent.
  EXPECT_EQ(wnd->GetToolTipCtrl().GetToolCount(), 0);

  // Without its thumb there is no bar.
  XmlElement noThumb = Element(R"(<scrollbar id="51" left="0" top="0" width="20" height="100" orientation="true">
      <timerbmpbutton id="1001" left="0" top="0" width="20" height="20"/>
      <timerbmpbutton id="1002" left="0" top="80" width="20" height="20"/></scrollbar>)");
  // The failed build must also leave no half-made window with id 51 in the parent.
  EXPECT_EQ(CXMLScrollBar::CreateFromNode(noThumb, wnd), nullptr);
  EXPECT_EQ(wnd->FindChildById(51), nullptr);
}

TEST_F(SkinScrollBarTest, ArrowsSendTheirCodesAndRepeatWhileHeld) {
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + VerticalBarXml(340) + "</window>");
  CXMLScrollBar* bar = Bar(wnd);
  ASSERT_NE(bar, nullptr);
  kv::uitest::Click(bar->FindChildById(1001), CPoint(5, 5));
  Pump();
  auto told = wnd->Only(WM_VSCROLL);
  ASSERT_EQ(told.size(), 1u);
  // The upper arrow sends code 6 and the lower one 7. Both pass 0 as lParam, whereas a press on
  // the track passes the bar's handle.
  EXPECT_EQ(told[0].wParam, MAKEWPARAM(6, 0));
  EXPECT_EQ(told[0].lParam, 0);

  wnd->told.clear();
  CWnd* increment = bar->FindChildById(1002);
  const CPoint at = kv::uitest::ToScreen(increment, CPoint(5, 5));
  kv::uitest::MouseDown(at);
  Pump();
  // The fixture's clock is moved by hand, so the repeats do not depend on real time. Four periods
  // give four messages in total, collected before the button is released.
  clock_.Advance(4 * CXMLTimerBitmapButton::kRepeatMs);
  Pump();
  told = wnd->Only(WM_VSCROLL);
  EXPECT_EQ(told.size(), 4u);
  for (const auto& t : told) EXPECT_EQ(t.wParam, MAKEWPARAM(7, 0));
  kv::uitest::MouseUp(at);
  Pump();
}

TEST_F(SkinScrollBarTest, TrackPressMovesTheThumbAtOnce) {
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + VerticalBarXml(340) + "</window>");
  CXMLScrollBar* bar = Bar(wnd);
  ASSERT_NE(bar, nullptr);
  // The track is 300 pixels long, so with this range one pixel is one unit and the expected
  // position is y - 20: 170 gives 150.
  bar->SetRange(0, 300);
  struct Case {
    int y;
    int position;
  };
  // End of the decrement arrow, start of the increment arrow, below the thumb.
  for (const Case c : {Case{20, 0}, Case{320, 300}, Case{170, 150}}) {
    wnd->told.clear();
    // Sent straight to the bar, because at y 320 a real click would hit the increment arrow's
    // window instead.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, c.y));
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, c.y));
    Pump();
    EXPECT_EQ(bar->GetPos(), c.position);
    // The thumb's edge follows its shorter travel of 20 to 300, so it is compared with PixelOf and
    // not with the pressed y.
    EXPECT_EQ(bar->GetThumb()->GetLeadingEdge(), bar->GetThumb()->GetThumbRange().PixelOf(c.position));
    const auto told = wnd->Only(WM_VSCROLL);
    // Press and release together give a single message; the release adds none.
    ASSERT_EQ(told.size(), 1u) << c.y;
    EXPECT_EQ(told[0].wParam, MAKEWPARAM(SB_THUMBTRACK, c.position));
    EXPECT_EQ(told[0].lParam, LPARAM(bar->GetSafeHwnd()));
  }
  SavePicture(wnd, "skin_scrollbar");
}

TEST_F(SkinScrollBarTest, PressOnABarWithoutTrackDoesNothing) {
  // At height 40 the two arrows fill the bar completely and the track has length 0, so a press has
  // no position to stand for.
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + VerticalBarXml(40) + "</window>");
  CXMLScrollBar* bar = Bar(wnd);
  ASSERT_NE(bar, nullptr);
  bar->SetPos(0);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 20));
  bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 20));
  Pump();
  EXPECT_EQ(bar->GetPos(), 0);
  EXPECT_TRUE(wnd->Only(WM_VSCROLL).empty());
}

TEST_F(SkinScrollBarTest, SetRangeAndSetPosKeepTheThumbInItsRange) {
  ScrollRecordingWnd* wnd = MakeWindow("<window>" + VerticalBarXml(340) + "</window>");
  CXMLScrollBar* bar = Bar(wnd);
  ASSERT_NE(bar, nullptr);
  // An empty range must keep the thumb at its first pixel, 20.
  bar->SetRange(0, 0);
  bar->SetPos(0);
  EXPECT_EQ(bar->GetThumb()->GetLeadingEdge(), 20);
  bar->SetRange(0, 100);
  bar->SetRange(50, 10);  // kept by the bar, ignored by the thumb
  int lo = 0, hi = 0;
  bar->GetRange(lo, hi);
  EXPECT_EQ(lo, 50);
  EXPECT_EQ(hi, 10);
  // The reversed range leaves the thumb with its previous limits of 0 to 100, so bar and thumb can
  // disagree from here on.
  EXPECT_EQ(bar->GetThumb()->GetThumbRange().rangeMax, 100);
  bar->SetPos(500);
  // The bar reports the value it was given, while the thumb clamps it to its own maximum.
  EXPECT_EQ(bar->GetPos(), 500);
  EXPECT_EQ(bar->GetThumb()->GetPos(), 100);
  Pump();
  // Positions set by the program are not reported to the parent. The messages are pumped first, so
  // that a posted one would have been seen.
  EXPECT_TRUE(wnd->Only(WM_VSCROLL).empty());
}

// A thumb in a host window that records what the thumb tells it; the outer window is the
// host's parent.
class SliderThumbTest : public kv::test::SkinBarsFixture {
 protected:
  // Builds three levels: outer window, host and thumb. A failed ASSERT in SetUp keeps the test
  // body from running, so the tests use `thumb_` without checking it.
  void SetUp() override {
    SkinBarsFixture::SetUp();
    outer_ = MakeWindow("<window/>");
    host_ = new ScrollRecordingWnd;
    ASSERT_TRUE(host_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), outer_, 77));
    thumb_ = CreateSliderButtonFromNode(
        host_, Element("<sliderbutton id=\"9\" left=\"0\" top=\"5\" width=\"12\" height=\"20\">" + FillZone(255) +
                       "</sliderbutton>"));
    ASSERT_NE(thumb_, nullptr);
    // Pixels and values both run from 0 to 100, which makes edge and position nearly the same
    // number.
    thumb_->SetPixelRange(0, 100);
    thumb_->SetRange(0, 100);
    Pump();
  }
  // Drags the thumb by `steps` moves of `stepPx` pixels.
  void Drag(int steps, int stepPx) {
    // Grabs the middle of the 12 by 20 thumb. The point stays in screen coordinates, so the moves
    // do not depend on where the thumb has got to.
    CPoint at = kv::uitest::ToScreen(thumb_, CPoint(6, 10));
    kv::uitest::MouseDown(at);
    Pump();
    for (int i = 0; i < steps; ++i) {
      at.x += stepPx;
      kv::uitest::MouseMove(at, kv::uitest::kLeft);
      // Messages are handled after each move, so that successive moves are not merged into one and
      // can be counted.
      Pump();
    }
    kv::uitest::MouseUp(at);
    Pump();
  }
  ScrollRecordingWnd* outer_ = nullptr;
  ScrollRecordingWnd* host_ = nullptr;
  CXMLSliderButton* thumb_ = nullptr;
};

TEST_F(SliderThumbTest, SetPosMovesTheEdgeAndClampsOutsideTheRange) {
  thumb_->SetPos(100);
  EXPECT_EQ(thumb_->GetLeadingEdge(), 99);
  thumb_->SetPos(0);
  EXPECT_EQ(thumb_->GetLeadingEdge(), 0);
  Pump();
  // SetPos reports to the host's parent, once for each of the two calls.
  EXPECT_EQ(outer_->Only(WM_HSCROLL).size(), 2u);
  outer_->told.clear();
  thumb_->SetPos(150);
  Pump();
  // A value beyond the range is clamped in the stored position only: the edge stays where it was
  // and no message is sent.
  EXPECT_EQ(thumb_->GetLeadingEdge(), 0);
  EXPECT_EQ(thumb_->GetPos(), 100);
  EXPECT_TRUE(outer_->Only(WM_HSCROLL).empty());
}

TEST_F(SliderThumbTest, NotifiesTheHostWhileDragging) {
  // Three moves of one pixel give three position messages to the host and one WM_COMMAND with the
  // thumb's id 9; the host's parent hears nothing.
  Drag(3, 1);
  EXPECT_EQ(thumb_->GetLeadingEdge(), 3);
  EXPECT_EQ(host_->Only(WM_SLIDERBUTTON_POS).size(), 3u);
  const auto commands = host_->Only(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 9);
  EXPECT_TRUE(outer_->Only(WM_HSCROLL).empty());
}

TEST_F(SliderThumbTest, WithoutNotifyTheHostsParentHearsOnceAtTheRelease) {
  thumb_->SetNotifyWhileDragging(false);
  Drag(2, 200);  // far past the end
  // Dragging stops at the end pixel 100 itself, while SetPos(100) puts the edge at 99. Both stand
  // for the value 100.
  EXPECT_EQ(thumb_->GetLeadingEdge(), 100);
  EXPECT_EQ(thumb_->GetPos(), 100);
  EXPECT_TRUE(host_->Only(WM_SLIDERBUTTON_POS).empty());
  const auto told = outer_->Only(WM_HSCROLL);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, MAKEWPARAM(SB_THUMBTRACK, 100));
  // The message names the host as its source, not the thumb, just as a scroll bar passes its own
  // handle.
  EXPECT_EQ(told[0].lParam, LPARAM(host_->GetSafeHwnd()));
}

}  // namespace
