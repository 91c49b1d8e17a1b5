// The test skin's scroll-view frame: a test view with two skinned bars and two rulers,
// driven through the messages the bars, the mouse and the wheel send.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Skin.h"
#include "ui/SkinControls.h"
#include "ui/XMLRulerWnd.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"

namespace {

using kv::uitest::Picture;

// The view of the test skin's frame; keeps what its frame hands it.
class FrameTestView : public CXMLScrollView {
 public:
  // These lists keep the points and flags in the order the frame hands them over, unconverted, so
  // a test can compare them with what it sent.
  std::vector<CPoint> framePresses;
  std::vector<CPoint> frameReleases;
  std::vector<BOOL> frameShows;
  void OnFrameLButtonDown(UINT, CPoint point) override { framePresses.push_back(point); }
  void OnFrameLButtonUp(UINT, CPoint point) override { frameReleases.push_back(point); }
  void OnFrameShowWindow(BOOL show, UINT) override { frameShows.push_back(show); }
};


bool IsBlack(COLORREF c) { return c == RGB(0, 0, 0); }
// Labels are tested with this looser check, since glyph pixels need not be pure black. Ticks,
// markers and edge lines are tested with IsBlack.
bool IsDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

class ScrollViewFrameTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::RegisterSkinnedControls();
    // The factory has to be in place before CreateEx, because the frame already holds its view
    // when it is looked up right after the window is created. Any name other than "testview" gets
    // no view.
    CXMLScrollViewFrame::SetViewFactory([](const std::string& name) -> CXMLScrollView* {
      return name == "testview" ? new FrameTestView : nullptr;
    });
    // A fatal failure inside a helper only leaves that helper. The wrapper makes SetUp stop as
    // well, before the document is used.
    ASSERT_NO_FATAL_FAILURE(kv::test::OpenStagedSkin(mgr_, "TEST", doc_));
    XmlElement node = kv::test::SkinWindowClass(doc_, "class", "viewwnd");
    ASSERT_TRUE(node);
    wnd_ = new CXMLDibWnd;
    wnd_->SetSkinNode(node);
    wnd_->SetSize(320, 240);
    ASSERT_TRUE(wnd_->CreateEx(0, nullptr, "Ansicht", WS_POPUP | WS_VISIBLE, CRect(40, 40, 360, 280), nullptr, 0));
    // dynamic_cast gives null both for a missing child and for one of another type, so the one
    // assertion after it covers both. The view's cast below also proves that the factory made it.
    frame_ = dynamic_cast<CXMLScrollViewFrame*>(wnd_->FindChildById(400));
    ASSERT_NE(frame_, nullptr);
    view_ = dynamic_cast<FrameTestView*>(frame_->GetView());
    ASSERT_NE(view_, nullptr);
    kv::uitest::Pump();
  }
  void TearDown() override {
    // Google Test runs TearDown even when an assertion ended SetUp early, so the window may be
    // null or not yet created here.
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->DestroyWindow();
    // The factory is static and would outlive this test, so it is taken back for the tests that
    // follow.
    CXMLScrollViewFrame::SetViewFactory(nullptr);
    UiFixture::TearDown();
  }
  // The rectangle goes through screen coordinates, so the result is relative to the frame's client
  // area whichever window is the child's parent.
  CRect InFrame(CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    frame_->ScreenToClient(&r);
    return r;
  }
  // Axis 0 is the horizontal bar and axis 1 the vertical one.
  CXMLScrollBar* Bar(int axis) { return frame_->GetScrollBar(axis); }
  int BarMax(int axis) {
    // Starting at -1 lets a range that was never filled in show up as a failure instead of passing
    // for 0.
    int lo = -1, hi = -1;
    Bar(axis)->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    return hi;
  }
  LRESULT Wheel(short delta, UINT keys = 0) {
    // The message goes straight to the view, with the keys in the low word and the delta in the
    // high word. The result tells whether the view took the wheel as its own.
    return view_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), int(delta)), 0);
  }

  CSkinMgr mgr_;
  XmlDocument doc_;
  CXMLDibWnd* wnd_ = nullptr;
  CXMLScrollViewFrame* frame_ = nullptr;
  FrameTestView* view_ = nullptr;
};

TEST_F(ScrollViewFrameTest, FrameFindsItsPartsAndLaysTheViewOutBesideShownRulers) {
  ASSERT_NE(frame_->GetRuler(false), nullptr);
  ASSERT_NE(frame_->GetRuler(true), nullptr);
  EXPECT_TRUE(frame_->GetRuler(true)->IsVertical());
  ASSERT_NE(Bar(0), nullptr);
  ASSERT_NE(Bar(1), nullptr);
  EXPECT_TRUE(Bar(1)->IsVertical());
  EXPECT_EQ(frame_->GetScrollBar(2), nullptr);
  // A typed "window" inside a frame builds nothing; the view's own children neither.
  EXPECT_EQ(frame_->FindChildById(405), nullptr);
  EXPECT_EQ(view_->GetDlgItem(406), nullptr);
  // The view's "tooltip" is the frame's one tool; the ruler's is ignored.
  EXPECT_EQ(frame_->GetToolTipCtrl().GetToolCount(), 1);

  // Rulers start hidden: the view covers the frame.
  EXPECT_FALSE(frame_->AreRulersShown());
  EXPECT_FALSE(frame_->GetRuler(false)->IsWindowVisible());
  EXPECT_EQ(InFrame(view_), CRect(0, 0, 220, 170));

  frame_->ShowRulers(true);
  EXPECT_TRUE(frame_->GetRuler(true)->IsWindowVisible());
  // The frame's area is 220 by 170. Each ruler takes 20 pixels, one along the top and one along
  // the left, and the view's right and bottom edges stay where they were.
  EXPECT_EQ(InFrame(view_), CRect(20, 20, 220, 170));
  EXPECT_EQ(frame_->GetViewOrigin(), CPoint(20, 20));

  // The same value again lays nothing out.
  view_->MoveWindow(5, 5, 50, 50);
  // The view was moved out of place first, so a layout would be seen. It stays at (5, 5) until the
  // value really changes in the next call.
  frame_->ShowRulers(true);
  EXPECT_EQ(InFrame(view_), CRect(5, 5, 55, 55));
  frame_->ShowRulers(false);
  EXPECT_EQ(InFrame(view_), CRect(0, 0, 220, 170));
}

TEST_F(ScrollViewFrameTest, ViewSizeShowsTheBarsThatAreNeededWithRangeTotalLessClient) {
  // The client area is 220 by 170, and a total equal to it needs no bar, while one pixel more
  // gives a bar with the range 1. For 500 by 400 the ranges are 500 - 220 = 280 and 400 - 170 =
  // 230: two shown bars take nothing from the client area. A hidden bar has the range 0.
  struct Case {
    CSize total;
    bool hShown, vShown;
    int hMax, vMax;
  } cases[] = {
      {{100, 100}, false, false, 0, 0},
      {{220, 170}, false, false, 0, 0},
      {{221, 170}, true, false, 1, 0},
      {{500, 170}, true, false, 280, 0},
      {{220, 400}, false, true, 0, 230},
      {{500, 400}, true, true, 280, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total.cx << "x" << c.total.cy);
    // The cases share one view, so bars shown by one case must also disappear again in a later
    // one.
    view_->SetViewSize(c.total.cx, c.total.cy);
    EXPECT_EQ(bool(Bar(0)->IsWindowVisible()), c.hShown);
    EXPECT_EQ(bool(Bar(1)->IsWindowVisible()), c.vShown);
    EXPECT_EQ(BarMax(0), c.hMax);
    EXPECT_EQ(BarMax(1), c.vMax);
    // The view's own bars never show.
    EXPECT_EQ(view_->GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
  }
}

TEST_F(ScrollViewFrameTest, ScrollToPositionStopsAtTheLimitsAndTellsTheRulers) {
  view_->SetViewSize(500, 400);
  EXPECT_EQ(view_->GetScrollLimit(SB_HORZ), 280);
  EXPECT_EQ(view_->GetScrollLimit(SB_VERT), 230);
  // Each axis is limited on its own: -5 becomes 0 and 1000 becomes 230. The horizontal ruler is
  // told x, the vertical one y.
  view_->ScrollToPosition(CPoint(-5, 1000));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(0, 230));
  EXPECT_EQ(frame_->GetRuler(false)->GetScrolledPx(), 0);
  EXPECT_EQ(frame_->GetRuler(true)->GetScrolledPx(), 230);
  view_->ScrollToPosition(CPoint(120, 40));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(120, 40));
  EXPECT_EQ(frame_->GetRuler(false)->GetScrolledPx(), 120);
}

TEST_F(ScrollViewFrameTest, ArrowStepsAreFivePixelsWithinTheRange) {
  view_->SetViewSize(500, 400);
  struct Case {
    int from;
    UINT code;
    int to;
  } cases[] = {{2, 6, 0}, {0, 6, 0}, {0, 7, 5}, {230, 7, 230}, {100, 5, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " code " << c.code);
    view_->ScrollToPosition(CPoint(0, c.from));
    // Code 5 carries the thumb's position; it moves to 42 here.
    const UINT pos = c.code == 5 ? 42 : 0;
    frame_->SendMessage(WM_VSCROLL, MAKEWPARAM(int(c.code), int(pos)), 0);
    EXPECT_EQ(view_->GetScrollPosition().y, c.code == 5 ? 42 : c.to);
    if (c.code != 5) EXPECT_EQ(Bar(1)->GetPos(), c.to);
  }
  // The loop scrolled with x = 0 throughout, so one step forward on the other axis ends at 5.
  frame_->SendMessage(WM_HSCROLL, MAKEWPARAM(7, 0), 0);
  EXPECT_EQ(view_->GetScrollPosition().x, 5);
}

TEST_F(ScrollViewFrameTest, WheelScrollsTheAxisWhoseBarShows) {
  const int lines = CScrollView::GetMouseScrollLines();
  // The expected distances below are multiples of this system setting, so a value under one would
  // make them meaningless.
  ASSERT_GE(lines, 1);
  // Only the horizontal bar shows: the wheel moves sideways, by lines of a hundredth of
  // the total, at most a page.
  view_->SetViewSize(2000, 100);
  EXPECT_TRUE(Wheel(-120));
  // A line is 2000 / 100 = 20 pixels. With a setting of 3 lines one notch moves 60; from 10 lines
  // on the limit of 200 applies.
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(std::min(lines * 20, 200), 0));
  EXPECT_EQ(Bar(0)->GetPos(), view_->GetScrollPosition().x);

  // Ctrl or Shift: not the view's business.
  const CPoint before = view_->GetScrollPosition();
  // The false result reports the message as not handled, and the position must not change either.
  EXPECT_FALSE(Wheel(-120, MK_CONTROL));
  EXPECT_FALSE(Wheel(-120, MK_SHIFT));
  EXPECT_EQ(view_->GetScrollPosition(), before);

  // No bar shows: nothing moves, and the wheel counts as handled.
  view_->SetViewSize(100, 100);
  EXPECT_TRUE(Wheel(-120));
  EXPECT_EQ(view_->GetScrollPosition(), CPoint(0, 0));

  view_->SetViewSize(100, 2000);
  EXPECT_TRUE(Wheel(-120));
  EXPECT_EQ(view_->GetScrollPosition().y, std::min(lines * 20, 200));
}

TEST_F(ScrollViewFrameTest, RealWheelAndArrowClicksReachTheView) {
  view_->SetViewSize(100, 2000);
  kv::uitest::Pump();
  const CPoint inside = kv::uitest::ToScreen(view_, CPoint(50, 50));
  // This goes through simulated input at a screen point, unlike the fixture's own Wheel, which
  // sends to the view directly. The Ctrl notch comes first, so a position still at 0 shows it was
  // ignored.
  kv::uitest::Wheel(inside, -120, kv::uitest::kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetScrollPosition().y, 0);
  kv::uitest::Wheel(inside, -120);
  kv::uitest::Pump();
  // The distance of a notch depends on the mouse settings, so the arrow's step is measured from
  // where the wheel stopped.
  const int afterWheel = view_->GetScrollPosition().y;
  EXPECT_GT(afterWheel, 0);
  // The vertical bar's increment arrow: one step of 5 pixels.
  CWnd* arrow = Bar(1)->GetDlgItem(CXMLScrollBar::kIncrementId);
  ASSERT_NE(arrow, nullptr);
  kv::uitest::Click(arrow, CPoint(8, 8));
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetScrollPosition().y, afterWheel + 5);
  EXPECT_EQ(Bar(1)->GetPos(), afterWheel + 5);
}

TEST_F(ScrollViewFrameTest, DisabledVerticalBarStopsTheWheelButNotTheBarsMessages) {
  view_->SetViewSize(100, 2000);
  Bar(1)->EnableWindow(FALSE);
  // The total is long enough to scroll, so only the disabled bar can be what holds the view at 0.
  // The frame's WM_VSCROLL below still moves it by one step of 5.
  Wheel(-120);
  EXPECT_EQ(view_->GetScrollPosition().y, 0);
  frame_->SendMessage(WM_VSCROLL, MAKEWPARAM(7, 0), 0);
  EXPECT_EQ(view_->GetScrollPosition().y, 5);
}

TEST_F(ScrollViewFrameTest, FramePassesPressesMovesAndShowingToTheView) {
  frame_->ShowRulers(true);
  frame_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  frame_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 7));
  ASSERT_EQ(view_->framePresses.size(), 1u);
  // The view starts at (20, 20) while the rulers show, yet the point arrives as the frame got it,
  // without that origin taken off.
  EXPECT_EQ(view_->framePresses[0], CPoint(3, 4));
  ASSERT_EQ(view_->frameReleases.size(), 1u);
  EXPECT_EQ(view_->frameReleases[0], CPoint(6, 7));

  // A move over the view marks its point on the rulers, in ruler pixels.
  view_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
  // The view's origin of 20 is added and the ruler's own start of 20 taken off, so the two cancel
  // and the mark equals the point in the view.
  EXPECT_EQ(frame_->GetRuler(false)->GetMarker(), 30 + 20 - 20);
  EXPECT_EQ(frame_->GetRuler(true)->GetMarker(), 40 + 20 - 20);
  // A move over the frame goes to the view with the frame's point as it is.
  frame_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 8));
  EXPECT_EQ(frame_->GetRuler(false)->GetMarker(), 12);
  EXPECT_EQ(frame_->GetRuler(true)->GetMarker(), 8);

  frame_->ShowWindow(SW_HIDE);
  frame_->ShowWindow(SW_SHOW);
  // Showing during creation may already have been recorded, so only the last two entries are
  // looked at: the hiding and then the showing.
  ASSERT_GE(view_->frameShows.size(), 2u);
  EXPECT_FALSE(view_->frameShows[view_->frameShows.size() - 2]);
  EXPECT_TRUE(view_->frameShows.back());
}

TEST_F(ScrollViewFrameTest, RulerOffsetsCountFromTheView) {
  frame_->ShowRulers(true);
  frame_->SetRulerOffset(100, 50);
  // The offset is converted like the marker: 20 for the view's origin is added and 20 for the
  // ruler's start taken off, which leaves 100.
  EXPECT_EQ(frame_->GetRuler(false)->GetZeroPosition(), 100 + 20 - 20);
  EXPECT_EQ(frame_->GetRuler(true)->GetZeroPosition(), 50 + 20 - 20);
  frame_->SetRulerZoom(60, 70);
  frame_->SetRulerUnitScale(0.4, 0.5);
  EXPECT_EQ(frame_->GetRuler(false)->GetTickStep(), 60);
  EXPECT_EQ(frame_->GetRuler(true)->GetTickStep(), 70);
  EXPECT_DOUBLE_EQ(frame_->GetRuler(true)->GetUnitScale(), 0.5);
}

// ---- the rulers' picture

class RulerPaintTest : public ScrollViewFrameTest {
 protected:
  // The ruler is invalidated and the queue run before the pixels are read, so the picture shows
  // the settings made just before.
  Picture Paint(CXMLRulerWnd* ruler) {
    ruler->Invalidate(TRUE);
    kv::uitest::Pump();
    return kv::uitest::GrabPixels(ruler);
  }
  // The right and bottom edges are not scanned, so a rectangle can end right at a tick or an edge
  // line without counting it.
  static bool DarkIn(const Picture& p, CRect r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (IsDark(p.At(x, y))) return true;
    return false;
  }
};

TEST_F(RulerPaintTest, HorizontalTicksEveryScaledStepWithLabelsEveryFourth) {
  frame_->ShowRulers(true);
  CXMLRulerWnd* ruler = frame_->GetRuler(false);
  // Tick 0 lies at 100 - 30 = 70 and the ticks are 60 * 0.4 = 24 pixels apart, which gives 94,
  // 118, 142 and 166, and 46 to the left. A tick at 22 would be closer than 30 to the edge and is
  // left out. Tick 4 is labelled 4 * 60 = 240.
  ruler->SetScrollOffset(100);
  ruler->SetOrigin(30);
  ruler->SetZoom(60);
  ruler->SetUnitScale(0.4);
  const Picture p = Paint(ruler);
  ASSERT_TRUE(p.Valid());
  // Tick x, its length.
  struct Tick {
    int x, length;
  } ticks[] = {{70, 15}, {94, 5}, {118, 10}, {142, 5}, {166, 15}, {46, 5}};
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.x);
    // The first and last pixel must be black and the next one not, which fixes the length exactly.
    EXPECT_TRUE(IsBlack(p.At(t.x, 0)));
    EXPECT_TRUE(IsBlack(p.At(t.x, t.length - 1)));
    EXPECT_FALSE(IsBlack(p.At(t.x, t.length)));
  }
  // Less than 30 pixels from the left edge: no tick.
  EXPECT_FALSE(DarkIn(p, CRect(0, 0, 30, 15)));
  // Labels beside ticks 0 and 4 ("0", "240"), none beside the small ticks.
  EXPECT_TRUE(DarkIn(p, CRect(72, 4, 80, 18)));
  EXPECT_TRUE(DarkIn(p, CRect(168, 4, 190, 18)));
  // Both rectangles lie between two ticks, so only a label could make them dark.
  EXPECT_FALSE(DarkIn(p, CRect(96, 4, 116, 18)));
  EXPECT_FALSE(DarkIn(p, CRect(48, 4, 68, 18)));
  // The edge line along the bottom.
  EXPECT_TRUE(IsBlack(p.At(10, 19)));
}

TEST_F(RulerPaintTest, VerticalRulerDrawsNothingAboveItsZero) {
  frame_->ShowRulers(true);
  CXMLRulerWnd* ruler = frame_->GetRuler(true);
  // The zero lies at y = 50 and the next tick 24 pixels below, at 74. Here nothing is drawn before
  // the zero, unlike on the horizontal ruler, which has a tick at 46 before its zero at 70.
  ruler->SetScrollOffset(50);
  ruler->SetOrigin(0);
  ruler->SetZoom(60);
  ruler->SetUnitScale(0.4);
  const Picture p = Paint(ruler);
  EXPECT_TRUE(IsBlack(p.At(0, 50)));
  EXPECT_TRUE(IsBlack(p.At(14, 50)));
  EXPECT_TRUE(IsBlack(p.At(4, 74)));
  EXPECT_FALSE(IsBlack(p.At(5, 74)));
  EXPECT_FALSE(DarkIn(p, CRect(0, 0, 18, 50)));
  // The label of the zero tick stands below it, from 8 pixels in.
  EXPECT_TRUE(DarkIn(p, CRect(8, 51, 19, 70)));
  // The edge line along the right.
  EXPECT_TRUE(IsBlack(p.At(19, 10)));
}

TEST_F(RulerPaintTest, MarkerStaysWhenSetTwiceAndMovesCleanly) {
  frame_->ShowRulers(true);
  CXMLRulerWnd* ruler = frame_->GetRuler(false);
  ruler->SetScrollOffset(5000);  // ticks far off to the right
  ruler->SetMarker(100, false);
  kv::uitest::Pump();
  Picture p = kv::uitest::GrabPixels(ruler);
  // 4/5 of the ruler's 20 pixels.
  EXPECT_TRUE(IsBlack(p.At(100, 0)));
  EXPECT_TRUE(IsBlack(p.At(100, 15)));
  EXPECT_FALSE(IsBlack(p.At(100, 16)));
  // Setting the same place again must leave the mark visible; drawing that inverts pixels would
  // wipe it out on the second call.
  ruler->SetMarker(100, false);
  kv::uitest::Pump();
  p = kv::uitest::GrabPixels(ruler);
  EXPECT_TRUE(IsBlack(p.At(100, 10)));
  ruler->SetMarker(130, false);
  kv::uitest::Pump();
  p = kv::uitest::GrabPixels(ruler);
  // The old place must be restored when the mark moves, or the ruler would fill up with lines.
  EXPECT_FALSE(IsBlack(p.At(100, 10)));
  EXPECT_TRUE(IsBlack(p.At(130, 10)));
}

TEST_F(RulerPaintTest, TickStepZeroOfHighZoomsPaintsWithoutTicks) {
  frame_->ShowRulers(true);
  for (CXMLRulerWnd* ruler : {frame_->GetRuler(false), frame_->GetRuler(true)}) {
    ruler->SetScrollOffset(40);
    ruler->SetUnitScale(3.0);  // 300 %
    // A step of 0 stays 0 at any scale, so a loop that advances by it would never end. Returning
    // from Paint is therefore part of the test. The checked areas stop at 18 to leave out the edge
    // line at 19.
    ruler->SetZoom(0);
    const Picture p = Paint(ruler);
    ASSERT_TRUE(p.Valid());
    EXPECT_FALSE(DarkIn(p, ruler->IsVertical() ? CRect(0, 0, 18, 150) : CRect(0, 0, 200, 18)));
  }
}

TEST_F(RulerPaintTest, PreviewRulerIsGreyWithItsOwnTicks) {
  // The function turns tenths of a millimetre into the number shown: tick 4 stands for 4 * 100 =
  // 400 and is labelled "40.00". Ticks lie 100 * 0.25 = 25 pixels apart.
  auto* ruler = new CPreviewRulerWnd([](double tenthMm) { return tenthMm / 10.0; });
  ASSERT_TRUE(ruler->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 300, 220), wnd_, 420));
  ruler->SetUnitScale(0.25);
  ruler->SetZoom(100);  // a tick every 25 pixels, "0.00", "40.00", ...
  const Picture p = Paint(ruler);
  EXPECT_EQ(p.At(12, 17), RGB(0xAA, 0xAA, 0xAA));
  EXPECT_TRUE(IsBlack(p.At(0, 14)));
  EXPECT_TRUE(IsBlack(p.At(25, 4)));
  EXPECT_FALSE(IsBlack(p.At(25, 5)));
  // Labels with two decimals: "0.00" reaches well past a lone "0".
  EXPECT_TRUE(DarkIn(p, CRect(2, 4, 8, 18)));
  // This area ends before the tick at 25, so what is dark in it belongs to the label of the zero
  // tick.
  EXPECT_TRUE(DarkIn(p, CRect(12, 4, 24, 18)));
  ruler->DestroyWindow();
}

}  // namespace
