#pragma once
// A one-line link: it shows its text, changes its look while the mouse is over it and
// after it was used, opens its address on a click or Enter, lets the user drag the
// address out, shows a tooltip, and tells its parent of every mouse and focus event
// (WM_NOTIFY with an NMBRISKOLINK record); the parent can veto opening and dragging.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Shell.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"

// Flags: the low 24 bits are the style the owner sets, the high byte the control's state.
constexpr DWORD BLS_HOVERCOLOR = 0x1;
constexpr DWORD BLS_VISITED = 0x4;
constexpr DWORD BLS_TOOLTIP = 0x10;
constexpr DWORD BLS_RIGHTDRAG = 0x1000000;
constexpr DWORD BLS_DBLCLICK = 0x2000000;
constexpr DWORD BLS_DEFAULTREQUEST = 0x10000000;
constexpr DWORD BLS_HOVERING = 0x20000000;
constexpr DWORD BLS_DRAGARMED = 0x40000000;
constexpr DWORD BLS_BUTTONDOWN = 0x80000000;

constexpr int BLN_LDBLCLK = -3;
constexpr int BLN_RCLICK = -5;
constexpr int BLN_RDBLCLK = -6;
constexpr int BLN_SETFOCUS = -7;
constexpr int BLN_KILLFOCUS = -8;
constexpr int BLN_MDBLCLK = -81;
constexpr int BLN_MCLICK = -82;
constexpr int BLN_RDRAGEND = -83;
constexpr int BLN_RDRAGBEGIN = -84;
constexpr int BLN_LDRAGEND = -85;
constexpr int BLN_LDRAGBEGIN = -86;
constexpr int BLN_MOUSELEAVE = -87;
constexpr int BLN_MOUSEHOVER = -88;
constexpr int BLN_MOUSEENTER = -89;
constexpr int BLN_OPENING = -90;

struct NMBRISKOLINK {
  HWND hwndFrom;
  UINT idFrom;
  int code;
  int value;  // in and out
  int keys;
  int x, y;  // screen position of the mouse
};

class CBriskoLinkCtrl : public CWnd {
 public:
  CBriskoLinkCtrl();
  ~CBriskoLinkCtrl() override;

  using CWnd::Create;
  BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* createParam = nullptr) override;

  DWORD ModifyLinkStyle(DWORD remove, DWORD add);
  DWORD GetLinkStyle() const { return m_dwFlags; }
  void SetAddress(const char* address);
  void SetShellRequest(const SHELLEXECUTEINFO& request);
  void SetLinkText(const char* text);
  void SetTooltipText(const char* text);
  bool SetNormalFont(const LOGFONT& font);
  bool SetUnderlinedFont(const LOGFONT& font);
  void SetColors(COLORREF link, COLORREF visited, COLORREF hover) {
    m_crLink = link;
    m_crVisited = visited;
    m_crHover = hover;
  }
  intptr_t Open();
  int Notify(int code, int value);
  static int GetKeyFlags();
  int GetLastError() const { return m_nLastError; }
  CRect GetTextRect() const { return m_rcText; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return FALSE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDblClk(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseHover(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnEnable(BOOL enable) override;

 private:
  void SetUp();
  void Redraw();
  void Press(CPoint point, bool right);
  void CancelTracking();
  std::string Target() const;

  SHELLEXECUTEINFO m_sei;
  CToolTipCtrl m_ctlToolTip;
  COLORREF m_crBackground;
  COLORREF m_crLink = 0;
  COLORREF m_crDisabled;
  COLORREF m_crVisited = 0;
  COLORREF m_crHover = RGB(0x22, 0x22, 0x22);
  std::string m_strAddress;
  std::string m_strLinkText;
  std::string m_strTooltipText;
  CPoint m_ptDragStart;
  int m_nLastError = 0;
  DWORD m_dwFlags = BLS_HOVERCOLOR | BLS_TOOLTIP;
  CRect m_rcText;
  std::unique_ptr<CFont> m_fontNormal;
  std::unique_ptr<CFont> m_fontUnderlined;
};
