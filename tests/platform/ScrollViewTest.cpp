// The scroll view of the window layer: its scroll state per axis, the limit of the
// position, the scroll codes and the wheel, with the window's own bars.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiTest.h"

namespace {

// Paints nothing; keeps the origin its context was prepared with.
class PlainScrollView : public CScrollView {
 public:
  // Gets one entry per OnDraw call, oldest first, so a test that clears it before a redraw can
  // judge the last entry however many paints came.
  std::vector<CPoint> paintedOrigins;

 protected:
  void OnDraw(CDC* dc) override { paintedOrigins.push_back(dc->GetViewportOrg()); }
};

class ScrollViewTest : public testing::Test {
 protected:
  // The application object has to exist before the window is made. The rectangle gives a window
  // 200 wide and 100 high, smaller than the contents most tests set, so both axes can scroll.
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "Ansicht", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 150), nullptr, 0));
    kv::uitest::Pump();
  }
  // The handle is checked because a test may have no window left to destroy, for instance when
  // CreateEx failed in SetUp.
  void TearDown() override {
    if (view_.GetSafeHwnd()) view_.DestroyWindow();
    kv::uitest::Pump();
  }
  CSize Client() {
    CRect r;
    view_.GetClientRect(&r);
    return r.Size();
  }
  PlainScrollView view_;
};

TEST_F(ScrollViewTest, NothingScrollsBeforeTheViewHasASize) {
  EXPECT_EQ(view_.GetScrollLimit(SB_HORZ), 0);
  EXPECT_EQ(view_.GetScrollLimit(SB_VERT), 0);
  view_.ScrollToDevicePosition(CPoint(40, 40));
  EXPECT_EQ(view_.GetScrollPosition(), CPoint(0, 0));
}

TEST_F(ScrollViewTest, LimitIsTheTotalLessTheClientAndPositionsStayWithinIt) {
  view_.SetScrollSizes(MM_TEXT, CSize(1000, 500));
  // The bars the content needs show, and take their room from the client area.
  EXPECT_TRUE(view_.GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(view_.GetStyle() & WS_VSCROLL);
  // Measured only after SetScrollSizes: the bars have taken their room by then, and an earlier
  // size would give limits that are too small.
  const CSize client = Client();
  EXPECT_EQ(view_.GetScrollLimit(SB_HORZ), 1000 - client.cx);
  EXPECT_EQ(view_.GetScrollLimit(SB_VERT), 500 - client.cy);
  // No page or line size was passed, so they follow from the total: a page is a tenth of it and a
  // line a tenth of a page, here 1000 to 100 to 10 across and 500 to 50 to 5 down.
  EXPECT_EQ(view_.GetPageSize(), CSize(100, 50));
  EXPECT_EQ(view_.GetLineSize(), CSize(10, 5));

  view_.ScrollToDevicePosition(CPoint(-20, 5000));
  EXPECT_EQ(view_.GetScrollPosition(), CPoint(0, 500 - client.cy));

  // A content smaller than the window needs no scrolling: back to 0, bars gone.
  view_.SetScrollSizes(MM_TEXT, CSize(50, 40));
  EXPECT_EQ(view_.GetScrollPosition(), CPoint(0, 0));
  EXPECT_FALSE(view_.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  // OnScrollBy returns false when the position does not change, which is how a caller learns that
  // there was nothing to scroll.
  EXPECT_FALSE(view_.OnScrollBy(CSize(10, 10)));
}

TEST_F(ScrollViewTest, ScrollCodesMoveByLinePageAndToTheEnds) {
  view_.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
  const int limit = view_.GetScrollLimit(SB_VERT);
  struct Case {
    UINT code;
    int from, to;
  } cases[] = {
      {SB_LINEDOWN, 0, 20},   {SB_LINEUP, 20, 0},     {SB_LINEUP, 0, 0},  {SB_PAGEDOWN, 0, 200},
      {SB_PAGEUP, 300, 100},  {SB_BOTTOM, 0, limit},  {SB_TOP, 300, 0},   {SB_THUMBTRACK, 0, 77},
      {SB_ENDSCROLL, 40, 40}, {SB_LINEDOWN, limit, limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.from);
    view_.ScrollToDevicePosition(CPoint(0, c.from));
    // The thumb position 77 goes along with every code, but only SB_THUMBTRACK may use it; the
    // other rows would end at 77 if it leaked into them.
    view_.SendMessage(WM_VSCROLL, MAKEWPARAM(int(c.code), 77), 0);
    EXPECT_EQ(view_.GetScrollPosition().y, c.to);
  }
}

// A parent that lays its view out itself and says which client area the view gets.
class LayingOutParent : public CWnd {
 protected:
  // The size is handed back through the RECT that the LPARAM points to, and TRUE tells the view
  // that it was filled in. The answer of 100 by 50 differs from the real 300 by 300, so the limits
  // show which one was used: 1000 - 100 = 900 and 500 - 50 = 450.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_RECALCPARENT && l) {
      *reinterpret_cast<RECT*>(l) = RECT{0, 0, 100, 50};
      return TRUE;
    }
    return CWnd::WindowProc(message, w, l);
  }
};

TEST_F(ScrollViewTest, ParentThatLaysOutFirstGivesTheClientSize) {
  LayingOutParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  auto* child = new PlainScrollView;
  ASSERT_TRUE(child->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &parent, 1));
  child->SetScrollSizes(MM_TEXT, CSize(1000, 500));
  EXPECT_EQ(child->GetScrollLimit(SB_HORZ), 900);
  EXPECT_EQ(child->GetScrollLimit(SB_VERT), 450);
  child->DestroyWindow();
  delete child;
  parent.DestroyWindow();
}

TEST_F(ScrollViewTest, PaintingMovesTheOriginByThePosition) {
  view_.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
  view_.ScrollToDevicePosition(CPoint(30, 70));
  // Sizing and scrolling may have painted already; only paints at the final position should count.
  view_.paintedOrigins.clear();
  view_.RedrawWindow();
  kv::uitest::Pump();
  ASSERT_FALSE(view_.paintedOrigins.empty());
  EXPECT_EQ(view_.paintedOrigins.back(), CPoint(-30, -70));
}

TEST_F(ScrollViewTest, WheelScrollsLinesOfTheDesktopSetting) {
  view_.SetScrollSizes(MM_TEXT, CSize(1000, 2000));
  const int lines = CScrollView::GetMouseScrollLines();
  EXPECT_GE(lines, 1);
  EXPECT_TRUE(view_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0));
  // A line is 20 here, so three lines per notch move 60. One notch moves at most a page, so from
  // ten lines on the result stays at 200.
  EXPECT_EQ(view_.GetScrollPosition().y, std::min(lines * 20, 200));
  view_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(view_.GetScrollPosition().y, 0);
}

}  // namespace
