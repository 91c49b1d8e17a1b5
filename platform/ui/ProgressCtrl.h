/*
 * Wraps the progress bar's PBM_ messages in typed calls. Range, position, step and colours belong
 * to the window that answers them, so the class keeps no fields of its own.
 */
#pragma once
// Progress bars (class "msctls_progress32"): drawn by the layer in the window's pixels,
// so a subclass may fill the background itself in WM_ERASEBKGND.
#include "platform/ui/Wnd.h"

#define PROGRESS_CLASS "msctls_progress32"

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = 0x2001;

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Both limits travel as 16-bit halves of one lParam, so a range such as 0 to 100000 needs
  // SetRange32.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), upper); }
  void GetRange(int& lower, int& upper) const;
  int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
  int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
  // wParam is unsigned: a delta of -5 becomes a huge value, and narrowing it back to int gives -5
  // again.
  int OffsetPos(int delta) { return int(SendMessage(PBM_DELTAPOS, WPARAM(delta))); }
  int SetStep(int step) { return int(SendMessage(PBM_SETSTEP, WPARAM(step))); }
  int StepIt() { return int(SendMessage(PBM_STEPIT)); }
  COLORREF SetBarColor(COLORREF c) { return COLORREF(SendMessage(PBM_SETBARCOLOR, 0, LPARAM(c))); }
  COLORREF SetBkColor(COLORREF c) { return COLORREF(SendMessage(PBM_SETBKCOLOR, 0, LPARAM(c))); }
};
