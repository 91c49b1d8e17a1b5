// The round dial: angles from clicks, wrapping keys, drag notifications, layout,
// the printed position and the shaded rim.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/RoundSliderCtrl.h"

namespace {

using namespace kv::uitest;
using kv::test::RecordingParent;

// Also keeps the WM_HSCROLL messages the dial posts.
class ScrollRecordingParent : public RecordingParent {
 protected:
  // Each WM_HSCROLL is stored first and still goes on to the base class, whose result is what the
  // sender gets back.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_HSCROLL) told.push_back({message, w, l});
    return RecordingParent::WindowProc(message, w, l);
  }
};

class RoundSliderTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
  }
  // The default rectangle is 101 pixels on each side (111 less 10), which puts the centre on (50,
  // 50), the point the click tests count from. Creation is left to the tests, since some need
  // another size.
  void MakeDial(CRect rect = CRect(10, 10, 111, 111)) {
    ASSERT_TRUE(dial.Create(WS_CHILD | WS_VISIBLE, rect, &parent, 40));
    Pump();
  }
  // (code, position) of every WM_HSCROLL the parent heard, then forgets them.
  std::vector<std::pair<UINT, int>> Scrolls() {
    // The dial posts its notifications, so the queue has to run before they can be read. Tests
    // also call this just to drop what earlier steps left behind.
    Pump();
    std::vector<std::pair<UINT, int>> out;
    for (const auto& t : parent.told)
      if (t.message == WM_HSCROLL) {
        EXPECT_EQ(HWND(t.lParam), dial.GetSafeHwnd());
        out.emplace_back(LOWORD(t.wParam), int(HIWORD(t.wParam)));
      }
    // This clears the whole list, other recorded messages included, so the next call returns only
    // what came after this one.
    parent.told.clear();
    return out;
  }
  using Told = std::vector<std::pair<UINT, int>>;
  ScrollRecordingParent parent;
  CRoundSliderCtrl dial;
};

TEST_F(RoundSliderTest, ClicksGiveTheAngleOfTheirDirection) {
  MakeDial();
  ASSERT_EQ(dial.GetCentre(), CPoint(50, 50));
  int lo = -1, hi = -1;
  dial.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 359);
  EXPECT_EQ(dial.GetPageSize(), 10);
  EXPECT_EQ(dial.GetLineSize(), 1);

  struct Case {
    CPoint at;
    bool counterClockwise;
    int pos;
  };
  // The points lie 30 pixels from the centre. Clockwise, a click to the right gives 90;
  // counter-clockwise the same click gives 360 less 90, so 270. The click above stays at 0.
  const Case cases[] = {{{80, 50}, false, 90}, {{50, 80}, false, 180}, {{20, 50}, false, 270},
                        {{50, 20}, false, 0},  {{80, 50}, true, 270},  {{20, 50}, true, 90}};
  for (const Case& c : cases) {
    dial.SetCounterClockwise(c.counterClockwise);
    Click(&dial, c.at);
    EXPECT_EQ(dial.GetPos(), c.pos) << c.at.x << "," << c.at.y << " ccw " << c.counterClockwise;
  }
  dial.SetCounterClockwise(false);
  dial.SetZeroAngle(90);
  Click(&dial, CPoint(80, 50));
  EXPECT_EQ(dial.GetPos(), 0) << "the range minimum lies at the zero angle";
}

TEST_F(RoundSliderTest, KeysWrapAroundAndNotify) {
  MakeDial();
  dial.SetFocus();
  dial.SetPos(355);
  Scrolls();
  // The range 0 to 359 has 360 positions, so a page of 10 from 355 reaches 365 and wraps to 5.
  // Page Up below takes 10 from 5 and wraps back to 355.
  KeyDown(VK_NEXT);
  EXPECT_EQ(dial.GetPos(), 5);
  EXPECT_EQ(Scrolls(), (Told{{TB_PAGEDOWN, 5}}));
  KeyUp(VK_NEXT);
  EXPECT_EQ(Scrolls(), (Told{{TB_ENDTRACK, 5}}));
  KeyDown(VK_PRIOR);
  EXPECT_EQ(dial.GetPos(), 355);
  dial.SetPos(0);
  Scrolls();
  KeyDown(VK_LEFT);
  EXPECT_EQ(dial.GetPos(), 359);
  KeyDown(VK_DOWN);
  EXPECT_EQ(dial.GetPos(), 0);
  // There is no TB_ENDTRACK here because neither arrow key was released. It is the key's release
  // that posts it, as with VK_NEXT above.
  EXPECT_EQ(Scrolls(), (Told{{TB_LINEUP, 359}, {TB_LINEDOWN, 0}}));
  KeyDown(VK_HOME);
  KeyUp(VK_HOME);
  EXPECT_EQ(dial.GetPos(), 0);
  EXPECT_TRUE(Scrolls().empty()) << "Home and End do nothing";
}

TEST_F(RoundSliderTest, DragTracksEveryChangeAndReportsOnePositionAtRelease) {
  MakeDial();
  Scrolls();
  MouseDown(ToScreen(&dial, CPoint(80, 50)));
  MouseMove(ToScreen(&dial, CPoint(50, 80)), kLeft);
  MouseMove(ToScreen(&dial, CPoint(50, 81)), kLeft);  // same angle: no change
  // The release lies at a new angle, so it first tracks 270 like a move and then posts the one
  // TB_THUMBPOSITION with the same value.
  MouseUp(ToScreen(&dial, CPoint(20, 50)));
  EXPECT_EQ(Scrolls(),
            (Told{{TB_THUMBTRACK, 90}, {TB_THUMBTRACK, 180}, {TB_THUMBTRACK, 270}, {TB_THUMBPOSITION, 270}}));

  Click(&dial, CPoint(20, 50));
  EXPECT_TRUE(Scrolls().empty()) << "a click without change posts nothing";
}

TEST_F(RoundSliderTest, LayoutFollowsTheSmallerSideAndResetsThePosition) {
  // The window is 101 by 80 pixels. The dial uses the 80 pixel square at its left, so its centre
  // is (40, 40) and the point (90, 40) is inside the window but outside its region.
  MakeDial(CRect(10, 10, 111, 90));
  EXPECT_EQ(dial.GetCentre(), CPoint(40, 40));
  EXPECT_EQ(dial.GetRadius(), 34);
  CRgn region;
  ASSERT_NE(dial.GetWindowRgn(&region), 0);
  EXPECT_TRUE(region.PtInRegion(40, 40));
  EXPECT_TRUE(region.PtInRegion(40, 1));
  EXPECT_FALSE(region.PtInRegion(2, 2)) << "outside the ellipse";
  EXPECT_FALSE(region.PtInRegion(90, 40)) << "beyond the dial square";

  dial.SetPos(45);
  // Both sides are now 120, so the centre moves to (60, 60). The new layout also drops the
  // position 45 set just before.
  dial.MoveWindow(10, 10, 120, 120);
  EXPECT_EQ(dial.GetPos(), 0);
  EXPECT_EQ(dial.GetCentre(), CPoint(60, 60));
}

// The rim's pixels, computed here the long way: every pixel of the midpoint circle and
// the colour blended by its direction.
std::vector<CPoint> MidpointCircle(CPoint c, int r) {
  std::vector<CPoint> out;
  // One eighth of the circle is walked and mirrored into the other seven. The error e tells when x
  // must step inwards: with r = 34 it starts at -34, h first reaches 2 at y = 5, and x becomes 33
  // for y = 6. The update of e uses x before it is lowered. Points on the axes and diagonals can
  // appear twice.
  for (int x = r, y = 0, e = -r; x >= y; ++y) {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        out.emplace_back(c.x + sx * x, c.y + sy * y);
        out.emplace_back(c.x + sx * y, c.y + sy * x);
      }
    const int h = e + 2 * y + 1;
    e = h < 0 ? h : h - 2 * (x - 1);
    if (h >= 0) --x;
  }
  return out;
}

// The weight w is 1 towards the upper left, where the first colour is pure, and falls to 0 towards
// the lower right. Screen y grows downwards, hence the minus before atan2. Channels are cut to
// whole numbers, not rounded, and the caller compares exact colours, so that detail matters.
COLORREF BlendByDirection(CPoint c, CPoint p, COLORREF first, COLORREF second) {
  double t = -std::atan2(p.y - c.y, p.x - c.x) - 2.356;
  if (t < -3.1415) t += 6.293;
  if (t > 3.1415) t = 6.293 - t;
  const double w = (std::cos(t) + 1) / 2;
  const auto ch = [&](int shift) {
    return unsigned(w * ((first >> shift) & 0xFF) + (1 - w) * ((second >> shift) & 0xFF)) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

TEST_F(RoundSliderTest, PaintsThePositionAboveTheCentreAndAShadedDoubleRim) {
  MakeDial(CRect(10, 10, 111, 90));
  EXPECT_EQ(dial.FormatText(), "0\xC2\xB0");
  dial.SetZeroAngle(135);  // position 45 points straight down, clear of the text
  dial.SetPos(45);
  EXPECT_EQ(dial.FormatText(), "45\xC2\xB0");
  EXPECT_EQ(dial.DisplayedAngle(), 180);
  dial.Invalidate();
  dial.UpdateWindow();
  const Picture pic = GrabPixels(&dial);
  ASSERT_TRUE(pic.Valid());
  const CPoint c = dial.GetCentre();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);

  // The text as a plain device context draws it, its middle 15 pixels above the centre.
  CDC ref;
  ref.CreateCompatibleDC(nullptr);
  CBitmap bits;
  bits.CreateCompatibleBitmap(&ref, pic.width, pic.height);
  ref.SelectObject(&bits);
  CRect all(0, 0, pic.width, pic.height);
  ref.FillSolidRect(&all, face);
  const CSize size = ref.GetTextExtent("45\xC2\xB0");
  ref.SetBkMode(TRANSPARENT);
  ref.TextOut(c.x - size.cx / 2, c.y - size.cy / 2 - 15, "45\xC2\xB0");
  // Counting the text pixels keeps the comparison from passing on two empty areas.
  int ink = 0;
  for (int y = c.y - size.cy / 2 - 15; y < c.y - size.cy / 2 - 15 + size.cy; ++y)
    for (int x = c.x - size.cx / 2; x < c.x - size.cx / 2 + size.cx; ++x) {
      ASSERT_EQ(pic.At(x, y), ref.GetPixel(x, y)) << x << "," << y;
      ink += ref.GetPixel(x, y) != face;
    }
  EXPECT_GT(ink, 10);
  // The pointer runs from the centre straight down to the rim.
  EXPECT_EQ(pic.At(c.x, c.y + 10), GetSysColor(COLOR_BTNTEXT));

  struct Ring {
    int radius;
    int first, second;
  };
  const int r = dial.GetRadius();
  // The outer pair is dark at the upper left and light at the lower right; the inner pair is the
  // other way round. With radius 34 the rings lie at 34, 33, 31 and 30.
  const Ring rings[] = {{r, COLOR_3DDKSHADOW, COLOR_3DHIGHLIGHT},
                        {r - 1, COLOR_BTNSHADOW, COLOR_3DLIGHT},
                        {r - 3, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW},
                        {r - 4, COLOR_3DLIGHT, COLOR_BTNSHADOW}};
  int checked = 0;
  for (const Ring& ring : rings)
    for (const CPoint p : MidpointCircle(c, ring.radius)) {
      if (p.y > c.y && std::abs(p.x - c.x) <= 8) continue;  // under the pointer
      // Where two rings meet on a diagonal the inner one was drawn last.
      bool overdrawn = false;
      for (const Ring& inner : rings)
        if (inner.radius < ring.radius)
          for (const CPoint q : MidpointCircle(c, inner.radius)) overdrawn |= q == p;
      if (overdrawn) continue;
      EXPECT_EQ(pic.At(p.x, p.y), BlendByDirection(c, p, GetSysColor(ring.first), GetSysColor(ring.second)))
          << "radius " << ring.radius << " at " << p.x << "," << p.y;
      ++checked;
    }
  // A floor on the count makes sure the two skips above did not leave the loop with little to
  // compare.
  EXPECT_GT(checked, 600);
  SavePicture(&dial, "roundslider");

  // Disabled: the text embossed in the 3-D colours, the pointer grey.
  dial.EnableWindow(FALSE);
  dial.Invalidate();
  dial.UpdateWindow();
  const Picture off = GrabPixels(&dial);
  int shadow = 0, plain = 0;
  // The same text box as before is scanned, now by colour: enough shadow pixels must be there and
  // none in the normal text colour.
  for (int y = c.y - size.cy / 2 - 15; y < c.y - size.cy / 2 - 15 + size.cy; ++y)
    for (int x = c.x - size.cx / 2; x < c.x - size.cx / 2 + size.cx; ++x) {
      shadow += off.At(x, y) == GetSysColor(COLOR_3DSHADOW);
      plain += off.At(x, y) == GetSysColor(COLOR_BTNTEXT);
    }
  EXPECT_GT(shadow, 10);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(off.At(c.x, c.y + 10), GetSysColor(COLOR_GRAYTEXT));
}

}  // namespace
