#pragma once
// Track bars (class "msctls_trackbar32"). Moving the thumb tells the parent with
// WM_HSCROLL (WM_VSCROLL for TBS_VERT): TB_ codes, the position with TB_THUMBTRACK and
// TB_THUMBPOSITION, the control's handle in the second parameter, and TB_ENDTRACK when
// the mouse or key is let go.
//
// Painting asks the parent (NM_CUSTOMDRAW, which a slider object may take back): at
// CDDS_PREPAINT, and when that answers CDRF_NOTIFYITEMDRAW, once more for the thumb
// (CDDS_ITEMPREPAINT, TBCD_THUMB) after the channel and tick marks are drawn on the
// context and before the thumb is drawn over them (not at all with CDRF_SKIPDEFAULT).
// TBM_GETCHANNELRECT and TBM_GETTHUMBRECT answer the rectangles drawn; the channel of a
// vertical track bar (TBS_VERT) with its x and y coordinates swapped.
#include "platform/ui/Wnd.h"

#define TRACKBAR_CLASS "msctls_trackbar32"

constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
constexpr uintptr_t TBCD_TICS = 1;
constexpr uintptr_t TBCD_THUMB = 2;
constexpr uintptr_t TBCD_CHANNEL = 3;
constexpr UINT TB_LINEUP = 0;
constexpr UINT TB_LINEDOWN = 1;
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;
constexpr UINT TB_THUMBTRACK = 5;
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  void SetRange(int minPos, int maxPos, BOOL redraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
    SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
  }
  void GetRange(int& minPos, int& maxPos) const {
    minPos = int(SendMessage(TBM_GETRANGEMIN));
    maxPos = int(SendMessage(TBM_GETRANGEMAX));
  }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void SetRangeMin(int v, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, v); }
  void SetRangeMax(int v, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, v); }
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
  int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
  int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, size)); }
  int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
  void GetThumbRect(RECT* rect) const { SendMessage(TBM_GETTHUMBRECT, 0, LPARAM(rect)); }
  void GetChannelRect(RECT* rect) const { SendMessage(TBM_GETCHANNELRECT, 0, LPARAM(rect)); }
};
