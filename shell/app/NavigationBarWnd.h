#pragma once
// The navigation bar: a small skinned tool window floating over the main window with the
// buttons that lead to the other modes (1008 main screen, 1009 templates, 1010 families,
// 1011 wizard, 1012 project editing) and their labels. Its buttons' commands go to the
// main window, which switches the mode. Showing and hiding draw a black outline that
// grows out of, or shrinks into, a point of the main window.
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/ToolWnd.h"

class CNavigationBarWnd : public CToolWnd {
  DECLARE_DYNAMIC(CNavigationBarWnd)

 public:
  CNavigationBarWnd() = default;
  ~CNavigationBarWnd() override = default;

  // Shows the buttons and labels that lead away from the current mode and sets the mode
  // text (control 1080). Modes outside 2 to 6 change nothing.
  void UpdateForMode();

  void SetAnimationPoint(int x, int y) { anchor_ = CPoint(x, y); }
  CPoint GetAnimationPoint() const { return anchor_; }
  void SetAnimationStyles(uint16_t showStyle, uint16_t hideStyle) {
    showStyle_ = showStyle;
    hideStyle_ = hideStyle;
  }
  uint16_t GetShowStyle() const { return showStyle_; }
  uint16_t GetHideStyle() const { return hideStyle_; }
  void SetAnimation(BOOL on, uint32_t pauseMs, uint32_t steps) {
    animationOn_ = on;
    pauseMs_ = pauseMs;
    steps_ = steps;
  }
  BOOL IsAnimationEnabled() const { return animationOn_ && pauseMs_ > 0 && steps_ > 0; }

  void ShowAnimated();
  void HideAnimated();

  // Where the outline of `rect` (screen coordinates) starts or ends for a style: 0 and
  // above 10 the anchor point, 1 the centre, 2 to 5 the corners, 6 to 9 the edges, 10 a
  // random point inside (two successive values of the C library's rand).
  CRect GetCollapsedRect(const CRect& rect, uint16_t style) const;

  // The frames of the outline from one rectangle to another: frame i lies at i / steps of
  // the way, edges truncated; the target itself is never reached.
  static std::vector<CRect> OutlineFrames(const CRect& from, const CRect& to, uint32_t steps);
  // How the animation waits between its frames; tests put their own clock here. None
  // restores the real sleep.
  using Sleeper = std::function<void(uint32_t ms)>;
  static void SetSleeper(Sleeper sleeper);
  // Draws the outline frames with the pause between them.
  static void DrawOutlineAnimation(const CRect& from, const CRect& to, uint32_t pauseMs, uint32_t steps);

  // The mode texts and the label texts that the bar shows.
  static const char* ModeText(int mode);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;

 private:
  void ShowButton(int button, int label, bool show);

  BOOL animationOn_ = TRUE;
  CPoint anchor_{0, 0};
  uint32_t pauseMs_ = 10;
  uint32_t steps_ = 25;
  uint16_t showStyle_ = 0;
  uint16_t hideStyle_ = 2;
};
