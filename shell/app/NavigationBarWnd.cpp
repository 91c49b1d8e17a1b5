/*
 * Fills the bar's labels once at creation, then shows or hides button and label pairs from a fixed
 * table according to the application mode read from the interface manager. Showing and hiding the
 * whole bar also works out a collapsed rectangle and steps an outline between it and the window's
 * real rectangle. The pauses run on the calling thread through one sleeper shared by all bars, so
 * an animated show or hide returns only after its last frame.
 */
#include "shell/app/NavigationBarWnd.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/ui/OutlineOverlay.h"
#include "shell/app/InterfaceMgr.h"
#include "ui/XMLStatic.h"

IMPLEMENT_DYNAMIC(CNavigationBarWnd, CXMLDibWnd)

namespace {

constexpr int kNavigationModeTextId = 1080;

struct NavigationButton {
  int button;
  int label;
  const char* text;  // the label's text
};

// The buttons with their labels, by the mode they lead to (2 to 6).
constexpr NavigationButton kNavigationButtons[] = {
    {1008, 1081, "go to main screen"}, {1009, 1082, "go to templates mode"}, {1010, 1083, "go to families mode"},
    {1011, 1084, "go to wizard mode"}, {1012, 1085, "go to edit project"},
};

// A function-local static is built on first use, so a sleeper can be set at any time, even before
// a bar exists. While it is empty, the real sleep is used.
CNavigationBarWnd::Sleeper& NavigationBarSleeper() {
  static CNavigationBarWnd::Sleeper sleeper;
  return sleeper;
}

void NavigationBarSleep(uint32_t ms) {
  if (NavigationBarSleeper())
    NavigationBarSleeper()(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The bar must really be a CXMLDibWnd, since that cast is unchecked. A missing child or one of
// another type gives null, which callers skip.
CXMLStatic* NavigationLabel(CWnd* bar, int id) {
  return dynamic_cast<CXMLStatic*>(static_cast<CXMLDibWnd*>(bar)->FindChildById(id));
}

}  // namespace

// Null marks a mode the bar does not handle; UpdateForMode relies on that to stop before touching
// a control.
const char* CNavigationBarWnd::ModeText(int mode) {
  switch (mode) {
    case APPMODE_SELECT_TYPE:
      return "text text text text text text text text text text text text text text text text text text text "
             "text text text text text text text text text text text text text text text text text text text text ";
    case APPMODE_SELECT_TEMPLATE:
      return "text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 text_1 "
             "text_1 ";
    case APPMODE_SELECT_FAMILY:
      return "text_2 text_2 text_2 text_2 text_2 text_2 text_2 text_2 text_2 text_2 ";
    case APPMODE_WIZARD:
      return "text_wizard text_wizard text_wizard text_wizard text_wizard text_wizard text_wizard ";
    case APPMODE_EDIT_PROJECT:
      return "text_edit text_edit text_edit text_edit text_edit text_edit text_edit ";
    default: return nullptr;
  }
}

int CNavigationBarWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  for (int index : {0, 2, 1, 3, 4})
    if (CXMLStatic* label = NavigationLabel(this, kNavigationButtons[index].label))
      label->SetText(kNavigationButtons[index].text);
  UpdateForMode();
  return 0;
}

void CNavigationBarWnd::ShowButton(int button, int label, bool show) {
  if (CWnd* wnd = FindChildById(button)) wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (CXMLStatic* text = NavigationLabel(this, label)) text->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CNavigationBarWnd::UpdateForMode() {
  // Without an interface manager the mode is 0, which has no text, so the bar stays as it is.
  const int mode = g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : 0;
  const char* text = ModeText(mode);
  if (!text) return;
  // The buttons each mode offers.
  auto leadsAway = [mode](int button) {
    switch (mode) {
      case APPMODE_SELECT_TYPE: return button == 1009;
      case APPMODE_SELECT_TEMPLATE: return button == 1008 || button == 1010 || button == 1012;
      case APPMODE_SELECT_FAMILY: return button == 1008 || button == 1009 || button == 1012;
      case APPMODE_WIZARD: return button == 1012;
      // Only project editing gets here, because modes without a text have already returned: 1008
      // to 1011 show and 1012 hides.
      default: return button != 1012;
    }
  };
  // The main screen handles its own button first and the templates button last.
  static constexpr int kTypeOrder[] = {0, 2, 3, 4, 1};
  // Both arrays hold indexes into kNavigationButtons, not control ids, and must name each entry
  // once, or a button keeps its state from the previous mode.
  static constexpr int kOtherOrder[] = {1, 0, 2, 3, 4};
  for (int index : mode == APPMODE_SELECT_TYPE ? kTypeOrder : kOtherOrder) {
    const NavigationButton& nav = kNavigationButtons[index];
    ShowButton(nav.button, nav.label, leadsAway(nav.button));
  }
  if (CXMLStatic* modeText = NavigationLabel(this, kNavigationModeTextId)) modeText->SetText(text);
}

CRect CNavigationBarWnd::GetCollapsedRect(const CRect& rect, uint16_t style) const {
  // An empty rectangle has nothing to collapse to, and style 10 would divide by zero in its
  // remainders.
  if (rect.Width() <= 0 || rect.Height() <= 0) return rect;
  auto point = [](int x, int y) { return CRect(x, y, x + 1, y + 1); };
  switch (style) {
    case 1: return point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    case 2: return point(rect.left, rect.top);
    case 3: return point(rect.right, rect.top);
    case 4: return point(rect.left, rect.bottom);
    case 5: return point(rect.right, rect.bottom);
    // The edge styles keep the full length and collapse only the other dimension to one pixel, so
    // the outline folds along one axis.
    case 6: return CRect(rect.left, rect.top, rect.left + 1, rect.bottom);
    case 7: return CRect(rect.left, rect.top, rect.right, rect.top + 1);
    case 8: return CRect(rect.right - 1, rect.top, rect.right, rect.bottom);
    case 9: return CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom);
    case 10: {
      // Two separate statements fix which value becomes x and which y; calls inside one argument
      // list could run in either order.
      const int r1 = std::rand();
      const int r2 = std::rand();
      return point(rect.left + r1 % rect.Width(), rect.top + r2 % rect.Height());
    }
    default: return point(anchor_.x, anchor_.y);
  }
}

std::vector<CRect> CNavigationBarWnd::OutlineFrames(const CRect& from, const CRect& to, uint32_t steps) {
  std::vector<CRect> frames;
  frames.reserve(steps);
  // The cast drops the fraction: from 10 to 15 in 4 steps gives 10, 11, 12 and 13.
  auto edge = [](int a, int b, double t) { return int(double(a) + double(b - a) * t); };
  for (uint32_t i = 0; i < steps; ++i) {
    const double t = double(i) / double(steps);
    frames.emplace_back(edge(from.left, to.left, t), edge(from.top, to.top, t), edge(from.right, to.right, t),
                        edge(from.bottom, to.bottom, t));
  }
  return frames;
}

void CNavigationBarWnd::SetSleeper(Sleeper sleeper) { NavigationBarSleeper() = std::move(sleeper); }

// With the default 10 ms and 25 steps this takes about 300 ms: 50 ms first, then 25 pauses.
void CNavigationBarWnd::DrawOutlineAnimation(const CRect& from, const CRect& to, uint32_t pauseMs, uint32_t steps) {
  if (steps == 0) return;
  NavigationBarSleep(50);
  // The outline goes into a click-through overlay over both rectangles; where no such
  // window can show, only the pauses remain.
  CRect area;
  area.UnionRect(from, to);
  area.InflateRect(2, 2);
  kv::OutlineOverlay overlay(area);
  for (const CRect& frame : OutlineFrames(from, to, steps)) {
    overlay.ShowFrame(frame);
    NavigationBarSleep(pauseMs);
  }
}

// The window is hidden first, so the outline shrinks where the bar stood; its rectangle can still
// be read afterwards.
void CNavigationBarWnd::HideAnimated() {
  ShowWindow(SW_HIDE);
  if (!IsAnimationEnabled()) return;
  CRect rect;
  GetWindowRect(&rect);
  DrawOutlineAnimation(rect, GetCollapsedRect(rect, hideStyle_), pauseMs_, steps_);
}

void CNavigationBarWnd::ShowAnimated() {
  ShowWindow(SW_SHOW);
  // This reseeds rand for the whole process on every show, even with animation off. A later hide
  // with style 10 draws from the same sequence.
  std::srand(unsigned(std::time(nullptr)));
  if (!IsAnimationEnabled()) return;
  CRect rect;
  GetWindowRect(&rect);
  DrawOutlineAnimation(GetCollapsedRect(rect, showStyle_), rect, pauseMs_, steps_);
}
