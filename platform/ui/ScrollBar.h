#pragma once
// Scroll bar controls (class "SCROLLBAR"). As the old scroll bars did, a scroll bar
// does not move itself: it tells its parent with WM_HSCROLL or WM_VSCROLL (SB_ codes,
// its own handle in the second parameter) and the parent sets the new position.
#include "platform/ui/Wnd.h"

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetScrollPos() const { return int(SendMessage(SBM_GETPOS)); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return int(SendMessage(SBM_SETPOS, WPARAM(pos), redraw)); }
  void GetScrollRange(int* minPos, int* maxPos) const {
    SendMessage(SBM_GETRANGE, WPARAM(minPos), LPARAM(maxPos));
  }
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) {
    SendMessage(SBM_SETRANGE, WPARAM(minPos), LPARAM(maxPos));
  }
  BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE) {
    return BOOL(SendMessage(SBM_SETSCROLLINFO, redraw, LPARAM(info)));
  }
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const {
    info->fMask = mask;
    return BOOL(SendMessage(SBM_GETSCROLLINFO, 0, LPARAM(info)));
  }
};
