/*
 * Implements a clickable text link as a window of its own. Mouse and key handlers turn raw input
 * into state bits in m_dwFlags, and painting picks colour and font from those bits. Notify sends
 * each event to the parent synchronously and returns the record's value, which Open and the drag
 * code read as permission. Open then either builds a shell request from the address or uses the
 * one the owner supplied.
 */
#include "ui/BriskoLinkCtrl.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/PaintDC.h"

namespace {
constexpr DWORD kLinkStyleMask = 0x00FFFFFF;
constexpr size_t kMaxDraggedAddress = 4096;
constexpr UINT_PTR kLinkToolId = 1;

// Registered when the program starts, so that every drag offers the same number.
const UINT g_cfUniformResourceLocator = RegisterClipboardFormat("UniformResourceLocator");
}  // namespace

CBriskoLinkCtrl::CBriskoLinkCtrl()
    : m_crBackground(GetSysColor(COLOR_BTNFACE)), m_crDisabled(GetSysColor(COLOR_GRAYTEXT)) {}

CBriskoLinkCtrl::~CBriskoLinkCtrl() = default;

BOOL CBriskoLinkCtrl::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                             UINT id, void* createParam) {
  if (!CWnd::Create(className, windowName, style, rect, parent, id, createParam)) return FALSE;
  SetUp();
  return TRUE;
}

void CBriskoLinkCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  SetUp();
}

void CBriskoLinkCtrl::SetUp() {
  // Create and PreSubclassWindow both come here, possibly for the same window; the tooltip's
  // handle makes the second call do nothing.
  if (m_ctlToolTip.GetSafeHwnd() || !m_hWnd) return;
  if (!m_ctlToolTip.Create(this)) return;
  CRect client;
  GetClientRect(&client);
  // The tip falls back from its own text to the address and then to the link text.
  const std::string& text = !m_strTooltipText.empty() ? m_strTooltipText
                            : !m_strAddress.empty()   ? m_strAddress
                                                      : m_strLinkText;
  m_ctlToolTip.AddTool(this, text, &client, kLinkToolId);
  m_ctlToolTip.Activate(TRUE);
}

void CBriskoLinkCtrl::Redraw() {
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

DWORD CBriskoLinkCtrl::ModifyLinkStyle(DWORD remove, DWORD add) {
  const DWORD old = m_dwFlags;
  // The mask keeps callers off the state bits: removing 0xFFFFFFFF and adding BLS_HOVERCOLOR
  // leaves 1 in the low 24 bits and the high byte as it was. The returned old value does include
  // the state.
  m_dwFlags = (m_dwFlags & ~(remove & kLinkStyleMask)) | (add & kLinkStyleMask);
  Redraw();
  return old;
}

void CBriskoLinkCtrl::SetAddress(const char* address) {
  m_strAddress = address ? address : "";
  // From now on Open builds its request from the address; SetShellRequest clears this bit so that
  // its own record is used instead.
  m_dwFlags |= BLS_DEFAULTREQUEST;
  Redraw();
}

void CBriskoLinkCtrl::SetShellRequest(const SHELLEXECUTEINFO& request) {
  m_sei = request;
  m_dwFlags &= ~BLS_DEFAULTREQUEST;
  Redraw();
}

void CBriskoLinkCtrl::SetLinkText(const char* text) {
  m_strLinkText = text ? text : "";
  Redraw();
}

void CBriskoLinkCtrl::SetTooltipText(const char* text) {
  m_strTooltipText = text ? text : "";
  // Without a tooltip window the text is just stored, and SetUp picks it up later.
  if (m_hWnd && m_ctlToolTip.GetSafeHwnd()) m_ctlToolTip.UpdateTipText(m_strTooltipText, this, kLinkToolId);
}

bool CBriskoLinkCtrl::SetNormalFont(const LOGFONT& font) {
  auto made = std::make_unique<CFont>();
  // The new font replaces the old one only after it was created, so a failure leaves the current
  // font in use.
  if (!made->CreateFontIndirect(&font)) return false;
  m_fontNormal = std::move(made);
  return true;
}

bool CBriskoLinkCtrl::SetUnderlinedFont(const LOGFONT& font) {
  auto made = std::make_unique<CFont>();
  if (!made->CreateFontIndirect(&font)) return false;
  m_fontUnderlined = std::move(made);
  return true;
}

std::string CBriskoLinkCtrl::Target() const { return m_strAddress.empty() ? m_strLinkText : m_strAddress; }

intptr_t CBriskoLinkCtrl::Open() {
  // The parent sees the value 1 and vetoes by setting it to 0. The link is marked visited after
  // this question but before the shell call, so a failed launch also counts as a visit.
  if (Notify(BLN_OPENING, 1) == 0) return 0;
  m_dwFlags |= BLS_VISITED;
  if (m_dwFlags & BLS_DEFAULTREQUEST) {
    m_sei = SHELLEXECUTEINFO{};
    m_sei.cbSize = 60;
    m_sei.hwnd = m_hWnd;
    m_sei.lpVerb = "open";
    m_sei.lpFile = Target();
    m_sei.nShow = SW_SHOWNORMAL;
  }
  const BOOL done = ShellExecuteEx(&m_sei);
  // The shell reports success by a value above 32; a smaller one is the error code. A result of 2,
  // file not found, is kept as 2, and 40 with a successful call becomes 0.
  m_nLastError = done && m_sei.hInstApp > 32 ? 0 : int(m_sei.hInstApp);
  Redraw();
  return m_sei.hInstApp;
}

int CBriskoLinkCtrl::GetKeyFlags() {
  // The top bit of the key state means the key is down right now.
  const auto down = [](UINT vk) { return (GetAsyncKeyState(int(vk)) & 0x8000) != 0; };
  int keys = 0;
  if (down(VK_RCONTROL)) keys |= 1;
  if (down(VK_LCONTROL)) keys |= 2;
  if (down(VK_RSHIFT)) keys |= 4;
  if (down(VK_LSHIFT)) keys |= 8;
  if (down(VK_RMENU)) keys |= 16;
  if (down(VK_LMENU)) keys |= 32;
  // The side-neutral keys are reported besides the sided ones: holding the left Ctrl key gives 2 +
  // 64 = 66.
  if (down(VK_CONTROL)) keys |= 64;
  if (down(VK_SHIFT)) keys |= 128;
  if (down(VK_MENU)) keys |= 256;
  return keys;
}

int CBriskoLinkCtrl::Notify(int code, int value) {
  CWnd* parent = GetParent();
  // With no parent the result is 0, which Open and the drag code take as a veto.
  if (!parent) return 0;
  NMBRISKOLINK nm{};
  nm.hwndFrom = m_hWnd;
  nm.idFrom = UINT(GetDlgCtrlID());
  nm.code = code;
  nm.value = value;
  nm.keys = GetKeyFlags();
  if (const MSG* current = GetCurrentMessage()) {
    nm.x = current->pt.x;
    nm.y = current->pt.y;
  }
  // SendMessage returns after the parent has handled the message, so the record can live on the
  // stack and the parent's change to value is there to read. The parent must not keep the pointer.
  parent->SendMessage(WM_NOTIFY, WPARAM(nm.idFrom), LPARAM(&nm));
  return nm.value;
}

BOOL CBriskoLinkCtrl::PreTranslateMessage(MSG* msg) {
  if (IsWindowEnabled() && m_ctlToolTip.GetSafeHwnd()) {
    // The tip is switched on or off before the event is relayed, so a change of BLS_TOOLTIP takes
    // effect with the next message.
    m_ctlToolTip.Activate((m_dwFlags & BLS_TOOLTIP) != 0);
    m_ctlToolTip.RelayEvent(msg);
  }
  return CWnd::PreTranslateMessage(msg);
}

void CBriskoLinkCtrl::OnPaint() {
  CPaintDC dc(this);
  // Restoring this state at the end also takes the member fonts out of the device context.
  const int saved = dc.SaveDC();
  // Fonts the owner did not set are derived once from the control's current font, or from the
  // default GUI font, and then kept.
  if (!m_fontNormal || !m_fontUnderlined) {
    LOGFONT lf{};
    CFont* current = GetFont();
    if (current)
      current->GetLogFont(&lf);
    else
      CDC::StockFont(DEFAULT_GUI_FONT)->GetLogFont(&lf);
    if (!m_fontNormal) SetNormalFont(lf);
    lf.lfUnderline = 1;
    if (!m_fontUnderlined) SetUnderlinedFont(lf);
  }
  // Disabled outranks visited, and visited outranks the plain link colour.
  COLORREF color = !IsWindowEnabled() ? m_crDisabled : (m_dwFlags & BLS_VISITED) ? m_crVisited : m_crLink;
  CFont* font = m_fontUnderlined.get();
  if ((m_dwFlags & BLS_HOVERCOLOR) && (m_dwFlags & BLS_HOVERING)) {
    CPoint mouse = GetCurrentMessage() ? CPoint(GetCurrentMessage()->pt) : GetMessagePos();
    // The message position is in screen coordinates and must be converted before it is compared
    // with the client area.
    ScreenToClient(&mouse);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(mouse)) {
      color = m_crHover;
    } else {
      font = m_fontNormal.get();
    }
  }
  dc.SelectObject(font);
  dc.SetTextColor(color);
  const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
  const CSize extent = dc.GetTextExtent(m_strLinkText);
  m_rcText = CRect(cx, cy, extent.cx + 2 * cy, extent.cy + 2 * cx);
  m_rcText.InflateRect(cx / 2, cy / 2);
  dc.SetBkColor(m_crBackground);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  dc.TextOut(cx, cy, m_strLinkText);
  dc.SetBkMode(oldMode);
  dc.RestoreDC(saved);
}

BOOL CBriskoLinkCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT) return FALSE;
  SetCursor(LoadCursor(IDC_HAND));
  return TRUE;
}

void CBriskoLinkCtrl::Press(CPoint point, bool right) {
  // A drag can start only from a press on the text as last painted, while a click counts in the
  // whole client area.
  if (m_rcText.PtInRect(point)) {
    m_dwFlags |= BLS_DRAGARMED;
    m_ptDragStart = point;
  } else {
    m_dwFlags &= ~BLS_DRAGARMED;
  }
  if (right) {
    if (m_dwFlags & BLS_DRAGARMED)
      m_dwFlags |= BLS_RIGHTDRAG;
    else
      m_dwFlags &= ~BLS_RIGHTDRAG;
  }
  m_dwFlags |= BLS_BUTTONDOWN;
  SetFocus();
  // With the capture held, the button's release arrives even when the mouse has left the control.
  SetCapture();
}

void CBriskoLinkCtrl::OnLButtonDown(UINT flags, CPoint point) {
  if (IsWindowEnabled()) Press(point, false);
}

void CBriskoLinkCtrl::OnRButtonDown(UINT flags, CPoint point) {
  if (IsWindowEnabled()) Press(point, true);
}

void CBriskoLinkCtrl::OnLButtonUp(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  CRect client;
  GetClientRect(&client);
  // A click needs both the press and the release in this control. It is worked out first because
  // the next line clears the button bit.
  const bool open = (m_dwFlags & BLS_BUTTONDOWN) && client.PtInRect(point);
  m_dwFlags &= ~(BLS_DRAGARMED | BLS_HOVERING | BLS_BUTTONDOWN);
  if (GetCapture() == this) ReleaseCapture();
  if (open) Open();
}

void CBriskoLinkCtrl::OnRButtonUp(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  // The release that ends a double click is swallowed here, so that the parent does not get a
  // click notification after the double click.
  if (m_dwFlags & BLS_DBLCLICK)
    m_dwFlags &= ~BLS_DBLCLICK;
  else
    Notify(BLN_RCLICK, 0);
  if (GetCapture() == this) ReleaseCapture();
}

void CBriskoLinkCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (IsWindowEnabled()) Notify(BLN_LDBLCLK, 0);
}

void CBriskoLinkCtrl::OnRButtonDblClk(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  Notify(BLN_RDBLCLK, 0);
  m_dwFlags |= BLS_DBLCLICK;
  if (GetCapture() == this) ReleaseCapture();
}

void CBriskoLinkCtrl::OnMButtonDblClk(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  Notify(BLN_MDBLCLK, 0);
  m_dwFlags |= BLS_DBLCLICK;
}

void CBriskoLinkCtrl::OnMButtonDown(UINT flags, CPoint point) {
  SetFocus();
  SetCapture();
}

void CBriskoLinkCtrl::OnMButtonUp(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  if (m_dwFlags & BLS_DBLCLICK)
    m_dwFlags &= ~BLS_DBLCLICK;
  else
    Notify(BLN_MCLICK, 0);
  if (GetCapture() == this) ReleaseCapture();
}

void CBriskoLinkCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (!IsWindowEnabled()) return;
  if (!(m_dwFlags & BLS_HOVERING)) {
    // A tracking request is used up when it fires, so a new one is made each time the mouse
    // enters. The hovering bit keeps further moves from repeating it and the enter notification.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    m_dwFlags |= BLS_HOVERING;
    Notify(BLN_MOUSEENTER, 0);
  }
  if (m_dwFlags & BLS_HOVERING) {
    Invalidate();
    UpdateWindow();
  }
  if (!(m_dwFlags & BLS_DRAGARMED)) return;
  // Reaching the system distance on one axis is enough: with a distance of 4, a move of (4, 0)
  // starts the drag and (3, 3) does not.
  if (std::abs(point.x - m_ptDragStart.x) < GetSystemMetrics(SM_CXDRAG) &&
      std::abs(point.y - m_ptDragStart.y) < GetSystemMetrics(SM_CYDRAG))
    return;
  const bool right = (m_dwFlags & BLS_RIGHTDRAG) != 0;
  if (Notify(right ? BLN_RDRAGBEGIN : BLN_LDRAGBEGIN, 1) == 0) {
    // Disarming after a veto keeps later moves of the same press from asking again.
    m_dwFlags &= ~BLS_DRAGARMED;
    return;
  }
  COleDataSource source;
  if (right) {
    const DROPEFFECT result =
        source.DoDragDrop(DROPEFFECT_SCROLL | DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    Notify(BLN_RDRAGEND, int(result));
  } else {
    kv::GlobalMemory block = kv::GlobalMemory::Allocate(kMaxDraggedAddress + 1);
    if (!block) {
      MessageBeep(kv::MB_ICONWARNING);  // the exclamation sound
    } else {
      // The cut to 4096 bytes keeps the copy within the block, which has one byte more.
      const std::string target = Target().substr(0, kMaxDraggedAddress);
      std::memcpy(block.Data(), target.data(), target.size());
      source.CacheGlobalData(g_cfUniformResourceLocator, std::move(block));
      if (GetCapture() == this) ReleaseCapture();
      const DROPEFFECT result = source.DoDragDrop(DROPEFFECT_SCROLL | DROPEFFECT_LINK);
      Notify(BLN_LDRAGEND, int(result));
    }
  }
  // The drag loop consumes the button's release, so the press ends here; otherwise a later release
  // could still open the link. Clearing the hovering bit makes the next move count as a new entry.
  m_dwFlags &= ~(BLS_DRAGARMED | BLS_HOVERING | BLS_BUTTONDOWN | BLS_RIGHTDRAG);
}

void CBriskoLinkCtrl::OnMouseHover(UINT flags, CPoint point) { Notify(BLN_MOUSEHOVER, 0); }

void CBriskoLinkCtrl::CancelTracking() {
  // TME_CANCEL withdraws the pending hover and leave requests instead of making new ones.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
  TrackMouseEvent(&track);
}

void CBriskoLinkCtrl::OnMouseLeave() {
  CancelTracking();
  m_dwFlags &= ~BLS_HOVERING;
  Notify(BLN_MOUSELEAVE, 0);
  Redraw();
}

void CBriskoLinkCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_RETURN && IsWindowEnabled() && GetFocus() == this) {
    // Enter takes the same way as a click, including the parent's veto, and does not reach the
    // base class.
    Open();
    return;
  }
  CWnd::OnKeyDown(vk, repeat, flags);
}

void CBriskoLinkCtrl::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  Notify(BLN_SETFOCUS, 0);
}

void CBriskoLinkCtrl::OnKillFocus(CWnd* newWnd) {
  if (m_dwFlags & BLS_HOVERING) {
    if (GetCapture() == this) ReleaseCapture();
    CancelTracking();
    // Losing the focus in mid-press drops the press, so the later release opens nothing.
    m_dwFlags &= ~(BLS_DRAGARMED | BLS_HOVERING | BLS_BUTTONDOWN);
    Redraw();
  }
  Notify(BLN_KILLFOCUS, 0);
}

void CBriskoLinkCtrl::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  Redraw();
}
