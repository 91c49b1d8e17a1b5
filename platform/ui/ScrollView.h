#pragma once
// The scrolling view: a window whose content is larger than its client area. It keeps,
// per axis, the scroll state of the window (range, page, position; the position never
// passes the range's maximum less the page plus one) and moves the content by that
// position when it paints. Lengths are pixels: the program's views use MM_TEXT only.
//
// The window's own scroll bars are a model here: the state is kept and updated when
// the window is resized or the content size changes; whether bars show is the style's
// WS_HSCROLL / WS_VSCROLL.
#include "platform/ui/Wnd.h"

class CDC;

class CScrollView : public CWnd {
  DECLARE_DYNAMIC(CScrollView)

 public:
  // The default page (a tenth of the total) and line (a tenth of the page).
  static const CSize sizeDefault;

  CScrollView() = default;

  // `mapMode` is MM_TEXT; a page or line of 0 takes the default; negative heights count
  // as positive.
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
  int GetMapMode() const { return mapMode_; }
  CSize GetTotalSize() const { return totalLog_; }
  CSize GetPageSize() const { return pageDev_; }
  CSize GetLineSize() const { return lineDev_; }
  // The scroll position: the content point shown at the client's top-left corner.
  CPoint GetScrollPosition() const { return GetDeviceScrollPosition(); }
  CPoint GetDeviceScrollPosition() const;
  // Moves to a content point, limited to the scrollable range of each axis.
  void ScrollToDevicePosition(POINT point);
  // The largest position of an axis (SB_HORZ, SB_VERT): the range's maximum less the
  // page plus one (a page of 0 or 1 takes nothing off).
  int GetScrollLimit(int bar) const;

  // Recomputes the scroll state from the client and total sizes and scrolls into range.
  virtual void UpdateBars();
  // Scrolls by `amount` pixels within the limits; false when nothing would move.
  // Without `doScroll` only answers whether it would move.
  virtual BOOL OnScrollBy(CSize amount, BOOL doScroll = TRUE);
  // A scroll bar code (SB_LINEUP ... SB_THUMBTRACK) for the horizontal (low byte) or
  // vertical (high byte) axis; 0xFF leaves an axis alone.
  virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
  // Whether OnScrollBy may move an axis (SB_HORZ, SB_VERT): the window has that bar.
  virtual bool CanScrollAxis(int bar) const;
  // Which bars the wheel may move.
  virtual void CheckScrollBars(BOOL& hasHorzBar, BOOL& hasVertBar) const;
  // Scrolls by the wheel: lines of the user's setting per notch, vertically when that
  // bar shows, else horizontally; false when no bar shows or nothing moved.
  virtual BOOL DoMouseWheel(UINT flags, short delta, CPoint point);

  // Lines per wheel notch from the desktop's setting, asked once per run; 3 when it
  // gives none.
  static int GetMouseScrollLines();

 protected:
  // Draws the content; the context's origin is moved by the scroll position.
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC* dc);
  // Views whose bars are drawn elsewhere keep the window's own bars hidden.
  virtual bool ShowsOwnScrollBars() const { return true; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

  int mapMode_ = 0;
  CSize totalLog_;
  CSize totalDev_;
  CSize pageDev_;
  CSize lineDev_;
  bool insideUpdate_ = false;
};
