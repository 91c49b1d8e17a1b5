// Windows over Qt: message dispatch, posting, timers, capture, focus, painting and
// the non-client moves of frameless windows, driven by real Qt input events.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/JobQueue.h"
#include "platform/gfx/Region.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace kv::uitest;

// One message as it came in. The parameters are kept raw, so a pointer in lParam may be dead by
// the time a test reads the log; the tests unpack just numbers, points and handles from it.
struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every message it gets; answers a few the tests ask for.
class RecWnd : public CWnd {
 public:
  // The optional shared log collects the messages of several windows in one sequence and must
  // outlive them. It also keeps what a window received after the window object itself is gone.
  explicit RecWnd(std::vector<Logged>* log = nullptr) : shared_(log) {}
  std::vector<Logged> log;
  // The value -1000 lies outside the HT codes and means that the base class decides.
  int hitTest = -1000;  // answer to WM_NCHITTEST when set
  bool swallowKeys = false;

  // Logging comes before dispatch, so a message counts as received whatever its handler does.
  // WM_USER + 1 is answered here with twice wParam, which gives SendMessage a result that a
  // default handler would not produce.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    log.push_back({m_hWnd, m, w, l});
    if (shared_) shared_->push_back({m_hWnd, m, w, l});
    if (m == WM_USER + 1) return LRESULT(w * 2);
    return CWnd::WindowProc(m, w, l);
  }
  // TRUE means the message is used up and goes no further. Just the key-down of Q is taken, and
  // that only while swallowKeys is set.
  BOOL PreTranslateMessage(MSG* msg) override {
    return swallowKeys && msg->message == WM_KEYDOWN && msg->wParam == 'Q';
  }
  // Returns a copy in order of arrival. A result kept in a variable is a snapshot and does not
  // grow with the log, so tests that act again have to ask again.
  std::vector<Logged> Only(UINT m) const {
    std::vector<Logged> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [m](const Logged& l) { return l.message == m; });
    return out;
  }

 protected:
  LRESULT OnNcHitTest(CPoint p) override { return hitTest != -1000 ? hitTest : CWnd::OnNcHitTest(p); }

 private:
  std::vector<Logged>* shared_;
};

class WindowTest : public testing::Test {
 protected:
  void SetUp() override { kv::EnsureUiApplication(); }
  // The capture is global to the interface, so one left over would steer the mouse input of the
  // next test. Pumping afterwards delivers what is still queued before that test starts.
  void TearDown() override {
    ReleaseCapture();
    Pump();
  }
  // A visible frameless top-level window at (x, y).
  static void MakeTop(CWnd& w, int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE) {
    // CRect takes edges, not a size: (50, 60, 200, 100) becomes the rectangle from (50, 60) to
    // (250, 160). A failed ASSERT here leaves just this helper; the calling test goes on.
    ASSERT_TRUE(w.CreateEx(0, nullptr, "top", style, CRect(x, y, x + cx, y + cy), nullptr, 0));
  }
};

TEST_F(WindowTest, CreationSendsCreateSizeAndMoveAndSendMessageAnswersAtOnce) {
  RecWnd top;
  MakeTop(top, 50, 60, 200, 100);
  ASSERT_TRUE(IsWindow(top.m_hWnd));
  ASSERT_GE(top.log.size(), 3u);
  EXPECT_EQ(top.log[0].message, UINT(WM_NCCREATE));
  EXPECT_EQ(top.log[1].message, UINT(WM_CREATE));
  // Exactly one WM_SIZE and one WM_MOVE are expected from creation, so a repeated notification
  // fails the test as much as a missing one.
  const auto size = top.Only(WM_SIZE);
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(LOWORD(size[0].lParam), 200);
  EXPECT_EQ(HIWORD(size[0].lParam), 100);
  const auto move = top.Only(WM_MOVE);
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(move[0].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(move[0].lParam), 60);

  // The answer 21 * 2 = 42 comes from RecWnd::WindowProc and is there on return, with no pumping
  // in between.
  EXPECT_EQ(top.SendMessage(WM_USER + 1, 21), 42);
  CRect r;
  top.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(50, 60, 250, 160));
  top.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 200, 100));

  RecWnd child;
  // The rectangle is 50 by 30. WS_BORDER takes one pixel on each side, which leaves a client area
  // of 48 by 28 whose origin is one pixel further in than the window's.
  ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE | WS_BORDER, CRect(10, 20, 60, 50), &top, 77));
  EXPECT_EQ(child.GetDlgCtrlID(), 77);
  EXPECT_EQ(top.GetDlgItem(77), &child);
  EXPECT_EQ(child.GetParent(), &top);
  child.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 48, 28)) << "a thin border is outside the client area";
  CPoint p(0, 0);
  child.ClientToScreen(&p);
  // The parent's origin, the child's offset and the border add up to (61, 81).
  EXPECT_EQ(p, CPoint(50 + 10 + 1, 60 + 20 + 1));
  EXPECT_EQ(top.Only(WM_PARENTNOTIFY).size(), 1u);
}

TEST_F(WindowTest, PostedMessagesArriveInTheOrderPostedAfterTheSender) {
  RecWnd a, b;
  MakeTop(a, 0, 0, 50, 50);
  MakeTop(b, 60, 0, 50, 50);
  a.log.clear();
  b.log.clear();
  std::vector<Logged> both;
  RecWnd* wnds[] = {&a, &b};
  // The comparison serves as the index: multiples of three go to b, which makes 14 messages, and
  // the other 26 go to a. Both windows thus get an interleaved share of one rising sequence.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(wnds[i % 3 == 0]->PostMessage(WM_USER + 7, WPARAM(i)));
  EXPECT_TRUE(a.Only(WM_USER + 7).empty()) << "posting never runs the receiver at once";
  ASSERT_TRUE(WaitFor([&] { return a.Only(WM_USER + 7).size() + b.Only(WM_USER + 7).size() == 40; }));
  std::vector<WPARAM> seenA, seenB;
  for (auto& l : a.Only(WM_USER + 7)) seenA.push_back(l.wParam);
  for (auto& l : b.Only(WM_USER + 7)) seenB.push_back(l.wParam);
  // The order is checked within each window. The two logs are separate, so nothing is said here
  // about the order between a and b.
  EXPECT_TRUE(std::is_sorted(seenA.begin(), seenA.end()));
  EXPECT_TRUE(std::is_sorted(seenB.begin(), seenB.end()));

  // Messages posted to a window destroyed before they arrive are dropped.
  a.PostMessage(WM_USER + 8);
  a.DestroyWindow();
  // This later message is the marker: once b has it, the queue has passed the place where a's
  // message stood. The log of a can still be read because DestroyWindow ends the window, not the
  // C++ object.
  b.PostMessage(WM_USER + 9);
  ASSERT_TRUE(WaitFor([&] { return !b.Only(WM_USER + 9).empty(); }));
  EXPECT_TRUE(a.Only(WM_USER + 8).empty());
}

TEST_F(WindowTest, TimerFiresWithItsIdUntilKilled) {
  RecWnd w;
  MakeTop(w, 0, 0, 40, 40);
  ASSERT_EQ(w.SetTimer(7, 10), 7u);
  // With 5000 ms the second timer should not come due during the short wait, so a WM_TIMER with id
  // 9 would point to mixed-up ids or intervals.
  ASSERT_EQ(w.SetTimer(9, 5000), 9u);
  ASSERT_TRUE(WaitFor([&] { return w.Only(WM_TIMER).size() >= 2; }));
  for (auto& t : w.Only(WM_TIMER)) EXPECT_EQ(t.wParam, 7u);
  EXPECT_TRUE(w.KillTimer(7));
  // A second kill finds no timer and says so.
  EXPECT_FALSE(w.KillTimer(7));
  const size_t fired = w.Only(WM_TIMER).size();
  RecWnd other;
  MakeTop(other, 0, 0, 10, 10);
  // Two ticks of 30 ms on another window give the killed 10 ms timer ample time to show itself.
  // Waiting on w would not do, since it is expected to receive nothing.
  other.SetTimer(1, 30);
  ASSERT_TRUE(WaitFor([&] { return other.Only(WM_TIMER).size() >= 2; }));
  EXPECT_EQ(w.Only(WM_TIMER).size(), fired);
}

TEST_F(WindowTest, MouseMessagesCarryClientCoordinatesAndKeyFlags) {
  RecWnd top;
  MakeTop(top, 100, 100, 200, 150);
  RecWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(20, 30, 120, 80), &top, 5));
  top.log.clear();
  // The child's origin on the screen is (100 + 20, 100 + 30), so the press at (125, 140) must
  // arrive as (5, 10) in its client area.
  MouseDown(CPoint(100 + 25, 100 + 40), kLeft, kShift);
  MouseUp(CPoint(100 + 25, 100 + 40), kLeft, kShift);
  const auto down = child.Only(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(LParamToPoint(down[0].lParam), CPoint(5, 10));
  const auto up = child.Only(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].wParam, WPARAM(MK_SHIFT)) << "the released button is not down any more";
  EXPECT_TRUE(top.Only(WM_LBUTTONDOWN).empty());
  // A hit test and a cursor request go to the window under the mouse as part of ordinary mouse
  // input.
  EXPECT_FALSE(child.Only(WM_NCHITTEST).empty());
  EXPECT_FALSE(child.Only(WM_SETCURSOR).empty());

  // The default class takes double clicks; the right button gives a context menu.
  DoubleClick(CPoint(100 + 25, 100 + 40));
  EXPECT_EQ(child.Only(WM_LBUTTONDBLCLK).size(), 1u);
  // Click takes client coordinates of the child, whereas WM_CONTEXTMENU carries screen
  // coordinates: (3, 4) becomes (123, 134). The wParam still names the child although the parent
  // receives the message.
  Click(&child, CPoint(3, 4), kRight);
  const auto menu = top.Only(WM_CONTEXTMENU);
  ASSERT_EQ(menu.size(), 1u) << "a child passes WM_CONTEXTMENU on to its parent";
  EXPECT_EQ(reinterpret_cast<HWND>(menu[0].wParam), child.m_hWnd);
  EXPECT_EQ(LParamToPoint(menu[0].lParam), CPoint(100 + 20 + 3, 100 + 30 + 4));
}

TEST_F(WindowTest, CaptureFollowsTheMouseOutsideTheWindow) {
  RecWnd top;
  MakeTop(top, 100, 100, 300, 200);
  RecWnd a, b;
  ASSERT_TRUE(a.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
  ASSERT_TRUE(b.Create(nullptr, "", WS_VISIBLE, CRect(150, 0, 250, 100), &top, 2));
  // SetCapture answers with the previous holder; nullptr shows that the test starts with no
  // capture.
  EXPECT_EQ(a.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &a);
  // The client origin of a is (100, 100) on the screen, so the two moves arrive as (200, 50) and
  // (-80, -70). The negative values require the packed coordinates to be read as signed.
  MouseMove(CPoint(100 + 200, 100 + 50));  // over b
  MouseMove(CPoint(20, 30));               // outside every window
  const auto moves = a.Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(LParamToPoint(moves[0].lParam), CPoint(200, 50));
  EXPECT_EQ(LParamToPoint(moves[1].lParam), CPoint(-80, -70));
  EXPECT_TRUE(b.Only(WM_MOUSEMOVE).empty());
  EXPECT_TRUE(a.Only(WM_NCHITTEST).empty()) << "no hit test while captured";

  // Taking the capture over tells the old holder who has it now. Releasing it later notifies b in
  // the same way.
  b.SetCapture();
  const auto changed = a.Only(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), b.m_hWnd);
  ReleaseCapture();
  EXPECT_EQ(b.Only(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // Back over a without a capture, the move reaches it through the normal search for the window
  // under the mouse and becomes its third.
  MouseMove(CPoint(100 + 20, 100 + 20));
  EXPECT_EQ(a.Only(WM_MOUSEMOVE).size(), 3u);
}

TEST_F(WindowTest, KeysPassPreTranslateThenBecomeKeyDownAndChar) {
  RecWnd top;
  MakeTop(top, 0, 0, 100, 100);
  RecWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
  std::vector<Logged> focusLog;
  child.SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), &child);
  ASSERT_EQ(child.Only(WM_SETFOCUS).size(), 1u);
  // One call makes a key-down, a character and a key-up. Holding Shift adds no WM_KEYDOWN of its
  // own to the log, which is why the counts stay at one.
  Key('A', kShift);
  const auto down = child.Only(WM_KEYDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, WPARAM('A'));
  const auto chars = child.Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, WPARAM('A'));
  EXPECT_EQ(child.Only(WM_KEYUP).size(), 1u);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0) << "as the last key event left it";

  // The character is the letter's code less 0x40: 0x56 for V gives 0x16.
  Key('V', kCtrl);
  ASSERT_EQ(child.Only(WM_CHAR).size(), 2u);
  EXPECT_EQ(child.Only(WM_CHAR)[1].wParam, WPARAM(0x16)) << "Ctrl+V types the control character";

  top.swallowKeys = true;  // a parent sees its children's input first
  // The counts stay at two, from A and V. The key-down is used up before it is translated, so no
  // character follows from it either.
  Key('Q');
  EXPECT_EQ(child.Only(WM_KEYDOWN).size(), 2u);
  EXPECT_EQ(child.Only(WM_CHAR).size(), 2u);

  RecWnd other;
  ASSERT_TRUE(other.Create(nullptr, "", WS_VISIBLE, CRect(50, 0, 100, 50), &top, 2));
  other.SetFocus();
  // The two messages mirror each other: the loser is told who gains the focus, the winner who had
  // it.
  const auto kill = child.Only(WM_KILLFOCUS);
  ASSERT_EQ(kill.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), other.m_hWnd);
  ASSERT_EQ(other.Only(WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(other.Only(WM_SETFOCUS)[0].wParam), child.m_hWnd);
}

TEST_F(WindowTest, FramelessWindowMovesAndSizesByItsHitTestCodes) {
  RecWnd w;
  MakeTop(w, 100, 100, 200, 100);
  // The forced answer holds for every point of the window, so a press anywhere in it counts as one
  // on the caption.
  w.hitTest = HTCAPTION;
  MouseDown(CPoint(150, 150));
  MouseMove(CPoint(180, 170), kLeft);
  // The offset is measured from the press, not summed up per move: (300, 400) less (150, 150) is
  // (150, 250), which takes the corner from (100, 100) to (250, 350). The size stays 200 by 100.
  MouseMove(CPoint(300, 400), kLeft);
  MouseUp(CPoint(300, 400));
  CRect r;
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(250, 350, 450, 450));
  EXPECT_TRUE(w.Only(WM_LBUTTONDOWN).empty()) << "a caption press is no client press";
  EXPECT_EQ(w.Only(WM_NCLBUTTONDOWN).size(), 1u);

  w.hitTest = HTBOTTOMRIGHT;
  MouseDown(CPoint(449, 449));
  // The corner follows the mouse by (30, 20), so 200 by 100 grows to 230 by 120 while the top left
  // stays put.
  MouseMove(CPoint(479, 469), kLeft);
  MouseUp(CPoint(479, 469));
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(250, 350, 480, 470));
  const auto sizes = w.Only(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(LOWORD(sizes.back().lParam), 230);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 120);
}

// Answers WM_GETMINMAXINFO with its own limits.
class LimitedWnd : public RecWnd {
 public:
  // A zero x in a limit means no answer, and the values already in the structure stand. The
  // maximised position is handed over only along with a maximised size.
  MINMAXINFO limits{};
  int asked = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_GETMINMAXINFO) {
      ++asked;
      auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
      if (limits.ptMinTrackSize.x) mmi->ptMinTrackSize = limits.ptMinTrackSize;
      if (limits.ptMaxSize.x) {
        mmi->ptMaxSize = limits.ptMaxSize;
        mmi->ptMaxPosition = limits.ptMaxPosition;
      }
      // Answered without the base class, so this message does not appear in the log; asked counts
      // it instead.
      return 0;
    }
    return RecWnd::WindowProc(m, w, l);
  }
};

TEST_F(WindowTest, SizingStopsAtTheTrackingSizesTheWindowAsksFor) {
  LimitedWnd w;
  MakeTop(w, 100, 100, 200, 150);
  w.limits.ptMinTrackSize = POINT{150, 120};
  w.hitTest = HTBOTTOMRIGHT;
  MouseDown(CPoint(299, 249));
  // The mouse moves by (-149, -99), which would leave 51 by 51. Each side stops at its own
  // minimum, 150 and 120, and the top left corner stays.
  MouseMove(CPoint(150, 150), kLeft);
  MouseUp(CPoint(150, 150));
  CRect r;
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 100, 250, 220));
  EXPECT_GT(w.asked, 0);
  // The left edge stops too; the right one stays.
  w.hitTest = HTLEFT;
  MouseDown(CPoint(100, 150));
  // Moving the left edge by 130 would leave a width of 20. At the minimum of 150 the left edge is
  // held at 100; a window that clamped its width but kept the new left edge would be pushed to the
  // right instead.
  MouseMove(CPoint(230, 150), kLeft);
  MouseUp(CPoint(230, 150));
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 100, 250, 220));
  // Without an answer the system's smallest size holds.
  w.limits.ptMinTrackSize = POINT{0, 0};
  w.hitTest = HTBOTTOMRIGHT;
  MouseDown(CPoint(249, 219));
  // The drag goes past the opposite corner, to a computed size of -99 each way, so the limit also
  // has to cope with negative sizes.
  MouseMove(CPoint(0, 0), kLeft);
  MouseUp(CPoint(0, 0));
  w.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)));
}

TEST_F(WindowTest, MaximiseMinimiseAndRestore) {
  LimitedWnd w;
  MakeTop(w, 100, 100, 200, 150);
  w.limits.ptMaxPosition = POINT{10, 20};
  w.limits.ptMaxSize = POINT{600, 400};
  // Drops the messages from creation, so that the sizes found below come from the changes of
  // state.
  w.log.clear();
  w.ShowWindow(SW_SHOWMAXIMIZED);
  EXPECT_TRUE(w.IsZoomed());
  EXPECT_NE(w.GetStyle() & WS_MAXIMIZE, 0u);
  CRect r;
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(10, 20, 610, 420)) << "where WM_GETMINMAXINFO puts it";
  auto sizes = w.Only(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, WPARAM(SIZE_MAXIMIZED));
  EXPECT_EQ(LOWORD(sizes.back().lParam), 600);

  // Minimising hides the maximised state but does not forget it: IsZoomed is false while the
  // window is an icon, and the first restore leads back to maximised. Getting the normal rectangle
  // takes a second restore.
  w.ShowWindow(SW_MINIMIZE);
  EXPECT_TRUE(w.IsIconic());
  EXPECT_FALSE(w.IsZoomed());
  EXPECT_EQ(w.Only(WM_SIZE).back().wParam, WPARAM(SIZE_MINIMIZED));
  w.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(w.IsIconic());
  EXPECT_TRUE(w.IsZoomed()) << "a maximised window comes back maximised";
  EXPECT_EQ(w.Only(WM_SIZE).back().wParam, WPARAM(SIZE_MAXIMIZED));

  w.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(w.IsZoomed());
  EXPECT_EQ(w.GetStyle() & WS_MAXIMIZE, 0u);
  w.GetWindowRect(&r);
  // The normal rectangle has survived maximising, minimising and both restores.
  EXPECT_EQ(r, CRect(100, 100, 300, 250));
  EXPECT_EQ(w.Only(WM_SIZE).back().wParam, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(LOWORD(w.Only(WM_SIZE).back().lParam), 200);

  // A bare pop-up without an answer covers the screen.
  w.limits.ptMaxSize = POINT{0, 0};
  w.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  w.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  w.ShowWindow(SW_SHOWNORMAL);
  w.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 100, 300, 250));
}

TEST_F(WindowTest, WindowRegionShapesTheHitArea) {
  RecWnd under, shaped;
  MakeTop(under, 0, 0, 300, 300);
  MakeTop(shaped, 0, 0, 100, 100);
  CRgn round;
  round.CreateEllipticRgn(0, 0, 100, 100);
  shaped.SetWindowRgn(&round, TRUE);
  Click(&shaped, CPoint(50, 50));
  EXPECT_EQ(shaped.Only(WM_LBUTTONDOWN).size(), 1u);
  // The point is about 68 pixels from the centre, beyond the radius of 50. The press falls through
  // to the window below, so the count of shaped stays at one.
  Click(&shaped, CPoint(2, 2));  // a corner outside the ellipse
  EXPECT_EQ(shaped.Only(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(under.Only(WM_LBUTTONDOWN).size(), 1u);
  // Region coordinates start at the window's own corner. Here that is also the screen's origin, so
  // clicks and region tests can use the same points.
  CRgn copy;
  EXPECT_NE(shaped.GetWindowRgn(&copy), int(ERROR_REGION));
  EXPECT_TRUE(copy.PtInRegion(50, 50));
  EXPECT_FALSE(copy.PtInRegion(2, 2));
}

// Paints a fixed picture in WM_PAINT and can draw feedback outside it.
class PaintWnd : public CWnd {
 public:
  int paints = 0;
  int erases = 0;
  // Draws straight to the client area without a paint message. XOR is its own inverse, so a second
  // call with the same line restores what was there.
  void DrawCross() {
    CClientDC dc(this);
    dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, 10);
    dc.LineTo(40, 10);
    // The pen is destroyed before the device context, as it was declared later, so it must be
    // deselected first.
    dc.SelectObject(old);
  }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    ++erases;
    CRect r;
    GetClientRect(&r);
    // Returning TRUE reports the background as done. The blue is the ground against which the
    // tests tell painted from unpainted pixels.
    dc->FillSolidRect(&r, RGB(0, 0, 255));
    return TRUE;
  }
  void OnPaint() override {
    ++paints;
    CPaintDC dc(this);
    // The square covers pixels 5 to 14 both ways, so (7, 7) is red while (30, 20) keeps the erased
    // blue.
    dc.FillSolidRect(5, 5, 10, 10, RGB(255, 0, 0));
  }
};

TEST_F(WindowTest, PaintGoesThroughEraseAndPaintAndOutsideDrawingShowsAtOnce) {
  PaintWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(10, 10, 50, 40), nullptr, 0));
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 1);
  EXPECT_EQ(w.erases, 1);
  Picture pic = Grab(&w);
  ASSERT_TRUE(pic.Valid());
  EXPECT_EQ(pic.At(7, 7), RGB(255, 0, 0));
  EXPECT_EQ(pic.At(30, 20), RGB(0, 0, 255));

  // White XOR blue gives (255, 255, 0), and another XOR with white gives blue again. The paint
  // count is checked after the grabs, so neither the drawing nor reading the pixels may cause a
  // paint.
  w.DrawCross();  // no paint message in between
  pic = GrabPixels(&w);
  EXPECT_EQ(pic.At(30, 10), RGB(255, 255, 0)) << "XOR with white on blue";
  w.DrawCross();
  EXPECT_EQ(GrabPixels(&w).At(30, 10), RGB(0, 0, 255)) << "drawn twice, XOR feedback is gone";
  EXPECT_EQ(w.paints, 1);

  CRect part(0, 0, 10, 10);
  // FALSE asks for a repaint that keeps the background: the paint count rises to 2 and the erase
  // count stays at 1.
  w.InvalidateRect(&part, FALSE);
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 2);
  EXPECT_EQ(w.erases, 1) << "invalidated without erasing";
  SavePng(Grab(&w), ArtefactFolder() / "window_paint.png");
}

TEST_F(WindowTest, AChildMadeHiddenStaysHiddenWhenItsParentIsShown) {
  PaintWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(10, 10, 60, 60), nullptr, 0));
  PaintWnd hidden, shown;
  // Its red square would lie at (25, 5) to (34, 14) in the parent. The probe at (27, 7) is inside
  // it and outside the parent's own square only in x terms beyond 14, so red there can come from
  // this child alone.
  ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD, CRect(20, 0, 40, 20), &parent, 1));
  ASSERT_TRUE(shown.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(25, 25, 45, 45), &parent, 2));
  parent.ShowWindow(SW_SHOW);
  parent.UpdateWindow();
  Pump();
  EXPECT_FALSE(hidden.IsWindowVisible());
  EXPECT_TRUE(shown.IsWindowVisible());
  const Picture pic = Grab(&parent);
  EXPECT_EQ(pic.At(27, 7), RGB(0, 0, 255)) << "the hidden child must not show";
  EXPECT_EQ(pic.At(32, 32), RGB(255, 0, 0));
  // The same point turns red once the child is shown, which proves that the earlier check looked
  // at the right place.
  hidden.ShowWindow(SW_SHOW);
  hidden.UpdateWindow();
  EXPECT_EQ(Grab(&parent).At(27, 7), RGB(255, 0, 0));
}

// A frame that keeps out of its children's areas, painting a band over its whole width on
// blue; its pane paints only its left half and leaves the rest to the frame.
class BandFrame : public PaintWnd {
 public:
  // A test can change the colour between paints, so a stale band can be told from a fresh one.
  COLORREF band = RGB(0, 160, 0);

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    // Covers rows 30 to 39. The base class's OnPaint is not called, so there is no red square and
    // paints does not count here; the blue erase is still inherited.
    dc.FillSolidRect(0, 30, r.Width(), 10, band);
  }
};

class HalfPane : public CWnd {
 protected:
  // Claims the background is done without drawing anything. The right half, which OnPaint leaves
  // out, therefore shows what the frame has there.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(0, 0, r.Width() / 2, r.Height(), RGB(255, 255, 0));
  }
};

// The pane's pixels are part of the frame's, as on a screen: no second picture of the
// pane's size. It shows what it painted, and beside that what the frame painted last,
// whoever paints or draws when.
TEST_F(WindowTest, APaneOfAFrameThatKeepsOutOfItsChildrenDrawsOnTheFramesPixels) {
  BandFrame frame;
  // WS_CLIPCHILDREN is what makes this the case under test: the frame's drawing is to keep out of
  // the pane, yet its band must show through the pane's unpainted half.
  MakeTop(frame, 10, 10, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HalfPane pane;
  ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 20, 400, 300), &frame, 1));
  frame.UpdateWindow();
  pane.UpdateWindow();
  Pump();
  // The pane's pixels begin in the frame's at row `y`.
  const auto onFramesPixels = [&](int y) {
    // Compares addresses, not colours: the pane's first pixel must be the frame's pixel at column
    // 0 of row y. This holds for a pane at the left edge without a border, and it may be asked
    // only while both windows exist.
    kv::ui::WindowCore* f = kv::ui::WindowCore::FromHandle(frame.m_hWnd);
    kv::ui::WindowCore* p = kv::ui::WindowCore::FromHandle(pane.m_hWnd);
    return p->pixels->constBits() == f->pixels->constBits() + y * f->pixels->bytesPerLine();
  };
  EXPECT_TRUE(onFramesPixels(20));
  // (x, y) in the frame: the pane's half, the frame's band and ground beside it.
  const auto expectShown = [&](COLORREF band, const char* when) {
    SCOPED_TRACE(when);
    const Picture pic = Grab(&frame);
    ASSERT_TRUE(pic.Valid());
    EXPECT_EQ(pic.At(50, 15), RGB(0, 0, 255));
    EXPECT_EQ(pic.At(50, 35), RGB(255, 255, 0)) << "the pane over the band";
    EXPECT_EQ(pic.At(300, 35), band) << "the frame's band beside the pane's half";
    EXPECT_EQ(pic.At(300, 100), RGB(0, 0, 255));
    // Row 15 of the pane is row 35 of the frame, so the band must also be found when the pane's
    // pixels are read directly.
    EXPECT_EQ(GrabPixels(&pane).At(300, 15), band);
  };
  expectShown(RGB(0, 160, 0), "first painted");

  // The frame repaints under the pane: the pane shows itself again over it.
  frame.band = RGB(160, 0, 160);
  frame.Invalidate(TRUE);
  frame.UpdateWindow();
  Pump();
  expectShown(RGB(160, 0, 160), "the frame repainted");
  // The frame draws outside a paint message over the pane's place.
  {
    CClientDC dc(&frame);
    // The red strip at rows 80 to 89 crosses the pane. The pane's left half must still be yellow
    // at (50, 85) afterwards.
    dc.FillSolidRect(0, 80, 400, 10, RGB(255, 0, 0));
  }
  Pump();
  expectShown(RGB(160, 0, 160), "the frame drew outside a paint");
  EXPECT_EQ(Grab(&frame).At(50, 85), RGB(255, 255, 0));

  // The pane repaints on its own: the frame's band under its other half comes again.
  CRect right(200, 0, 400, 280);
  pane.InvalidateRect(&right, FALSE);
  pane.UpdateWindow();
  Pump();
  EXPECT_EQ(Grab(&frame).At(300, 35), RGB(160, 0, 160));

  // Made smaller and moved, then gone: the frame shows its own painting where it was.
  pane.MoveWindow(0, 60, 400, 240);
  pane.UpdateWindow();
  frame.UpdateWindow();
  Pump();
  EXPECT_TRUE(onFramesPixels(60));
  {
    const Picture pic = Grab(&frame);
    EXPECT_EQ(pic.At(300, 35), RGB(160, 0, 160));
    EXPECT_EQ(pic.At(50, 35), RGB(160, 0, 160)) << "the pane's old place";
    EXPECT_EQ(pic.At(50, 100), RGB(255, 255, 0));
  }
  pane.MoveWindow(0, 20, 400, 280);
  pane.UpdateWindow();
  Pump();
  EXPECT_TRUE(onFramesPixels(20));
  // The pane is back at row 20 before it goes, so it covers both probed points. Blue at row 100
  // and the band at row 35 then show that the frame's painting has replaced the yellow.
  pane.DestroyWindow();
  frame.UpdateWindow();
  Pump();
  EXPECT_EQ(Grab(&frame).At(50, 100), RGB(0, 0, 255));
  EXPECT_EQ(Grab(&frame).At(50, 35), RGB(160, 0, 160));
}

// Deletes itself after its last message, as skinned windows do.
class SelfDeleting : public CWnd {
 public:
  // The trail belongs to the test and must outlive the window, since the destructor still writes
  // to it.
  explicit SelfDeleting(std::vector<std::string>* trail, std::string name) : trail_(trail), name_(std::move(name)) {}
  ~SelfDeleting() override { trail_->push_back(name_ + " deleted"); }

 protected:
  void OnDestroy() override {
    trail_->push_back(name_ + " destroy");
    CWnd::OnDestroy();
  }
  void OnNcDestroy() override {
    trail_->push_back(name_ + " ncdestroy");
    CWnd::OnNcDestroy();
  }
  // The last step of destruction. The object must come from new, and nobody may use it once
  // DestroyWindow has returned.
  void PostNcDestroy() override { delete this; }

 private:
  std::vector<std::string>* trail_;
  std::string name_;
};

TEST_F(WindowTest, DestroyTellsParentFirstAndFinishesChildrenFirst) {
  std::vector<std::string> trail;
  auto* parent = new SelfDeleting(&trail, "parent");
  ASSERT_TRUE(parent->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  auto* child = new SelfDeleting(&trail, "child");
  ASSERT_TRUE(child->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), parent, 3));
  auto* owned = new SelfDeleting(&trail, "owned");
  ASSERT_TRUE(owned->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), parent, 0));
  // The handle is copied out because the parent object is deleted by the time it is checked.
  const HWND h = parent->m_hWnd;
  parent->DestroyWindow();
  // The owned window goes completely before the parent hears of its own end. The child, in
  // contrast, is told after the parent but is finished and deleted before the parent's last
  // message.
  const std::vector<std::string> expected = {
      "owned destroy", "owned ncdestroy", "owned deleted",   "parent destroy", "child destroy",
      "child ncdestroy", "child deleted", "parent ncdestroy", "parent deleted"};
  EXPECT_EQ(trail, expected);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

// A window that takes its (hidden) owner with it when it goes, as the splash window does.
class TakesOwnerAlong : public SelfDeleting {
 public:
  TakesOwnerAlong(std::vector<std::string>* trail, CWnd* owner) : SelfDeleting(trail, "owned"), owner_(owner) {}
  // Runs before the base destructor, so the owner is destroyed while this window is still in the
  // middle of its own destruction. The owner deletes itself too, which leaves owner_ unusable
  // after the call.
  ~TakesOwnerAlong() override { owner_->DestroyWindow(); }

 private:
  CWnd* owner_;
};

TEST_F(WindowTest, DestroyingTheOwnerWhileTheOwnedWindowGoesFinishesBoth) {
  std::vector<std::string> trail;
  auto* owner = new SelfDeleting(&trail, "owner");
  ASSERT_TRUE(owner->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  const HWND ownerHandle = owner->m_hWnd;
  auto* owned = new TakesOwnerAlong(&trail, owner);
  ASSERT_TRUE(owned->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), owner, 0));
  const HWND ownedHandle = owned->m_hWnd;
  // The destruction nests: the owned window's last step destroys the owner, which in turn has to
  // cope with an owned window that is already going. Both handles are copied beforehand because
  // both objects are deleted inside this call.
  owned->DestroyWindow();
  EXPECT_FALSE(IsWindow(ownerHandle));
  EXPECT_FALSE(IsWindow(ownedHandle));
  // Asks just that both were deleted, without fixing the order between them.
  EXPECT_NE(std::find(trail.begin(), trail.end(), "owner deleted"), trail.end());
  EXPECT_NE(std::find(trail.begin(), trail.end(), "owned deleted"), trail.end());
}

TEST_F(WindowTest, ShowEnableAndZOrder) {
  RecWnd w;
  MakeTop(w, 0, 0, 100, 100, WS_POPUP);
  EXPECT_FALSE(w.IsWindowVisible());
  // ShowWindow answers with the earlier visibility, not with success: FALSE the first time, TRUE
  // for the repeated call.
  EXPECT_FALSE(w.ShowWindow(SW_SHOW));
  EXPECT_TRUE(w.IsWindowVisible());
  ASSERT_EQ(w.Only(WM_SHOWWINDOW).size(), 1u);
  EXPECT_EQ(w.Only(WM_SHOWWINDOW)[0].wParam, 1u);
  EXPECT_TRUE(w.ShowWindow(SW_SHOW));
  EXPECT_EQ(w.Only(WM_SHOWWINDOW).size(), 1u) << "no message when nothing changes";

  RecWnd a, b;
  ASSERT_TRUE(a.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 60, 60), &w, 1));
  ASSERT_TRUE(b.Create(nullptr, "", WS_VISIBLE, CRect(30, 30, 90, 90), &w, 2));
  // The child made first is at the top of the order and the next one lies below it.
  EXPECT_EQ(w.GetWindow(GW_CHILD), &a);
  EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
  // The answer tells whether the window was disabled before, so disabling an enabled one gives
  // FALSE.
  EXPECT_FALSE(a.EnableWindow(FALSE));
  EXPECT_FALSE(a.IsWindowEnabled());
  EXPECT_EQ(a.Only(WM_ENABLE).size(), 1u);
  EXPECT_TRUE(a.EnableWindow(TRUE)) << "answers that it was disabled";
  EXPECT_TRUE(a.ModifyStyle(0, WS_TABSTOP));
  EXPECT_TRUE(a.GetStyle() & WS_TABSTOP);
  a.ShowWindow(SW_HIDE);
  EXPECT_FALSE(a.IsWindowVisible());
  // Only the parent is hidden; b was not touched, so the answer has to take the parents into
  // account.
  w.ShowWindow(SW_HIDE);
  EXPECT_FALSE(b.IsWindowVisible()) << "a child of a hidden window is not visible";
}

TEST_F(WindowTest, MouseLeaveAfterTrackingRequest) {
  RecWnd top;
  MakeTop(top, 0, 0, 200, 100);
  RecWnd a;
  ASSERT_TRUE(a.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
  // The mouse must already be over the window when the request is made; in Windows, a request for
  // a window without the mouse brings the leave message at once.
  MouseMove(CPoint(10, 10));
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, a.m_hWnd, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  MouseMove(CPoint(20, 20));
  Pump();
  EXPECT_TRUE(a.Only(WM_MOUSELEAVE).empty());
  MouseMove(CPoint(150, 20));
  ASSERT_TRUE(WaitFor([&] { return a.Only(WM_MOUSELEAVE).size() == 1; }));
  // Entering and leaving again without a new request must stay silent, since the first
  // notification used the request up.
  MouseMove(CPoint(10, 10));
  MouseMove(CPoint(150, 20));
  Pump();
  EXPECT_EQ(a.Only(WM_MOUSELEAVE).size(), 1u) << "one request, one notification";
}

}  // namespace

namespace {

// Windows with a sizing border keep to the sizes they ask for however they are sized.
TEST_F(WindowTest, ASizingBorderKeepsEveryWayOfSizingWithinTheTrackingSizes) {
  constexpr DWORD kSizable = WS_POPUP | WS_THICKFRAME | WS_VISIBLE;
  LimitedWnd w;
  // Set before creation, so the window can give this answer from the first time it is asked.
  w.limits.ptMinTrackSize = POINT{300, 200};
  MakeTop(w, 100, 100, 400, 300, kSizable);
  struct Case {
    const char* how;
    int cx, cy;
    bool move;
    CSize expected;
  };
  // Each side is limited on its own: 10 by 500 becomes 300 by 500. A size above the minimum passes
  // unchanged, and 0 by 0 comes out at the full minimum.
  for (const Case& c : {Case{"SetWindowPos", 50, 50, false, CSize(300, 200)},
                        Case{"MoveWindow", 10, 500, true, CSize(300, 500)},
                        Case{"SetWindowPos", 500, 400, false, CSize(500, 400)},
                        Case{"MoveWindow", 0, 0, true, CSize(300, 200)}}) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy));
    if (c.move)
      w.MoveWindow(120, 110, c.cx, c.cy);
    else
      w.SetWindowPos(nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER);
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), c.expected);
    CRect client;
    w.GetClientRect(&client);
    // WM_SIZE carries the client size, so it is compared with the client rectangle and not with
    // the expected window size.
    EXPECT_EQ(LOWORD(w.Only(WM_SIZE).back().lParam), client.Width()) << "the window was told";
  }

  // A child takes the size it is given.
  RecWnd child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &w, 1));
  // The parent's sizing limits do not apply here: 5 by 5 stays 5 by 5.
  child.MoveWindow(0, 0, 5, 5);
  CRect r;
  child.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(5, 5));
}

TEST_F(WindowTest, WindowsWithoutAUsableRectangleComeOutCentredAndNeverVanishOnRestore) {
  const CSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  auto expectCentred = [&](CWnd& w, CSize atLeast) {
    CRect r;
    w.GetWindowRect(&r);
    EXPECT_GE(r.Width(), atLeast.cx);
    EXPECT_GE(r.Height(), atLeast.cy);
    EXPECT_LE(r.Width(), screen.cx);
    EXPECT_LE(r.Height(), screen.cy);
    // Halving an odd remainder can put the centre half a pixel off, hence the tolerance of 1.
    EXPECT_NEAR(r.CenterPoint().x, screen.cx / 2, 1);
    EXPECT_NEAR(r.CenterPoint().y, screen.cy / 2, 1);
  };
  // Made without a size (a first start with no saved rectangle).
  LimitedWnd sizable;
  sizable.limits.ptMinTrackSize = POINT{300, 200};
  // A size of zero is lifted to the 300 by 200 asked for, and the position at the origin is
  // replaced by a centred one.
  MakeTop(sizable, 0, 0, 0, 0, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
  expectCentred(sizable, CSize(300, 200));
  // Or made where no screen is (its place was saved on one that is gone).
  LimitedWnd lost;
  MakeTop(lost, -5000, 9000, 400, 300, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
  expectCentred(lost, CSize(112, 27));

  // Maximised before it ever had a size of its own, then restored.
  LimitedWnd bare;
  bare.limits.ptMinTrackSize = POINT{250, 150};
  // Without a sizing border the check waits until after the restore: the remembered rectangle is
  // empty, and going back to it would leave nothing to see.
  MakeTop(bare, 0, 0, 0, 0, WS_POPUP | WS_VISIBLE);
  bare.ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(bare.IsZoomed());
  bare.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(bare.IsZoomed());
  EXPECT_TRUE(bare.IsWindowVisible());
  expectCentred(bare, CSize(250, 150));

  // One that had the whole screen before it was maximised comes back smaller, centred.
  LimitedWnd full;
  // Going back to the remembered rectangle would look the same as staying maximised, so a smaller
  // width is required.
  MakeTop(full, 0, 0, screen.cx, screen.cy, WS_POPUP | WS_VISIBLE);
  full.ShowWindow(SW_SHOWMAXIMIZED);
  full.ShowWindow(SW_RESTORE);
  CRect restored;
  full.GetWindowRect(&restored);
  EXPECT_LT(restored.Width(), screen.cx);
  expectCentred(full, CSize(112, 27));

  // One that lay on a screen that is gone comes back centred too.
  LimitedWnd away;
  MakeTop(away, 20000, 20000, 200, 100, WS_POPUP | WS_VISIBLE);
  away.ShowWindow(SW_SHOWMAXIMIZED);
  away.ShowWindow(SW_RESTORE);
  expectCentred(away, CSize(112, 27));
}

// A handle names one window for the life of the process.
TEST_F(WindowTest, AMessagePostedToAWindowThatIsGoneIsDroppedEvenWhenANewWindowComesAtOnce) {
  std::vector<Logged> all;
  // On the heap so that reset() really frees the object's memory. The order matters: the message
  // is posted, the window and its object go, a new window comes, and only then is the queue run.
  auto first = std::make_unique<RecWnd>(&all);
  MakeTop(*first, 10, 10, 50, 50);
  const HWND old = first->m_hWnd;
  ASSERT_TRUE(first->PostMessage(WM_USER + 5, 1, 2));
  first->DestroyWindow();
  first.reset();
  RecWnd second(&all);
  MakeTop(second, 10, 10, 50, 50);
  Pump();
  EXPECT_NE(second.m_hWnd, old);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(CWnd::FromHandle(old), nullptr);
  EXPECT_TRUE(second.Only(WM_USER + 5).empty());
  // The shared log covers both windows, so the message must not have reached the first one on its
  // way out either.
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Logged& l) { return l.message == WM_USER + 5; }));

  // Handles never come back, however many windows come and go.
  std::vector<HWND> seen{old, second.m_hWnd};
  for (int i = 0; i < 200; ++i) {
    CWnd w;
    MakeTop(w, 0, 0, 10, 10, WS_POPUP);
    seen.push_back(w.m_hWnd);
    w.DestroyWindow();
    EXPECT_FALSE(IsWindow(seen.back()));
  }
  // Sorting brings equal handles together, so one pass over neighbours finds any repeat among the
  // 202 collected.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// Sanitizer builds keep freed memory out of use for a while, which hides a handle that
// is only an address; the same test again in a child that reuses memory at once.
TEST(WindowHandles, StayUniqueWhenFreedMemoryIsReusedAtOnce) {
  // The variable is set for the child process and keeps this test from starting yet another one.
  if (std::getenv("KV_HANDLE_REUSE_RUN")) GTEST_SKIP() << "this is the run that reuses memory";
  // The link names the running program itself, so the child is the same build wherever it lies.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Zero quarantine sizes let the sanitizer hand freed memory out again at once. The filter holds
  // the other test's name as text and must change with it. Error output is merged in, so a failure
  // message shows the sanitizer's report.
  const std::string output = kv::test::RunCommand(
      "KV_HANDLE_REUSE_RUN=1 ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0 '" + self +
      "' --gtest_filter='WindowTest.AMessagePostedToAWindowThatIsGoneIsDroppedEvenWhenANewWindowComesAtOnce' 2>&1");
  // The count matters: a filter that matches nothing would also end without a failure, but with 0
  // tests passed.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// A window that records on which thread its code ran.
class ThreadRecordingWnd : public CWnd {
 public:
  std::thread::id ranOn;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 7) {
      ranOn = std::this_thread::get_id();
      return LRESULT(w * 3);
    }
    return CWnd::WindowProc(m, w, l);
  }
};

class SendingJob : public CJob {
 public:
  SendingJob(const CWnd* target, WPARAM value) : target_(target), value_(value) {}
  void Execute() override {
    // Stores the answer before raising done, so a thread that sees done set also sees the result.
    // The initial -1 differs from the 0 expected for a window that is gone.
    result = target_->SendMessage(WM_USER + 7, value_, 0);
    done = true;
  }
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> done{false};

 private:
  const CWnd* target_;
  WPARAM value_;
};

TEST_F(WindowTest, SendMessageFromAJobQueueWorkerRunsOnTheUserInterfaceThreadAndAnswers) {
  ThreadRecordingWnd w;
  MakeTop(w, 10, 10, 50, 50);
  CWnd stale;  // a handle kept after its window went
  SendingJob job(&w, 14), late(&stale, 5);
  // Both jobs live on the stack, so the queue must not delete them after running them.
  job.SetAutoDelete(false);
  late.SetAutoDelete(false);
  {
    CMThreadedJobQMgr queue;  // its workers are gone before the jobs
    queue.AddJob(&job);
    // The worker's send is carried out on this very thread, so WaitFor has to keep handling
    // events; simply blocking here would leave both sides waiting. The answer is 14 * 3 = 42.
    ASSERT_TRUE(WaitFor([&] { return job.done.load(); }, 20000));
    EXPECT_EQ(job.result.load(), 42);
    EXPECT_EQ(w.ranOn, std::this_thread::get_id());

    // To a window that is gone: answered with 0, nothing runs.
    stale.m_hWnd = w.m_hWnd;
    w.DestroyWindow();
    queue.AddJob(&late);
    ASSERT_TRUE(WaitFor([&] { return late.done.load(); }, 20000));
    EXPECT_EQ(late.result.load(), 0);
  }
  // The handle was borrowed, so it is taken out before stale is destroyed.
  stale.m_hWnd = nullptr;
}

}  // namespace

// An owned window stays above its owner: shown again or brought to the top, the owner
// leaves the point where both lie to the window it owns.
TEST_F(WindowTest, AnOwnedWindowStaysAboveItsOwner) {
  RecWnd owner, owned;
  MakeTop(owner, 100, 100, 300, 200, WS_POPUP);
  ASSERT_TRUE(owned.CreateEx(WS_EX_NOACTIVATE, nullptr, "", WS_POPUP, CRect(150, 150, 250, 250), &owner, 0));
  owned.ShowWindow(SW_SHOW);
  // The owner is shown last, which would normally put it on top. The point (200, 200) lies in both
  // rectangles, so the window found there tells which one is above.
  owner.ShowWindow(SW_SHOW);
  kv::uitest::Pump();
  EXPECT_EQ(CWnd::WindowFromPoint(CPoint(200, 200)), &owned);
  owner.BringWindowToTop();
  EXPECT_EQ(CWnd::WindowFromPoint(CPoint(200, 200)), &owned);
  // Hidden, it is not in the way.
  owned.ShowWindow(SW_HIDE);
  EXPECT_EQ(CWnd::WindowFromPoint(CPoint(200, 200)), &owner);
  owned.DestroyWindow();
}
