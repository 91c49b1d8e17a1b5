#pragma once
// The window object: one window of the user interface (top-level, pop-up, child or
// control) and the object that handles its messages.
//
// Messages reach an object through WindowProc: OnWndMsg hands the known messages to
// the virtual On... handlers, whose base versions call Default(), which lets the
// window class do what it always does with the message (a button presses itself, an
// edit inserts a character, a frameless pop-up is moved by its caption). Messages
// without a handler of their own (private WM_USER messages, control messages) reach a
// subclass through an override of OnWndMsg or WindowProc.
//
// SendMessage runs the receiver at once; from another thread it is carried to the
// user-interface thread, which runs the receiver while the sender waits for the answer.
// PostMessage queues the message, in order, for the user-interface thread's event loop;
// a message whose window is gone by then is dropped. Timers post WM_TIMER with their id.
//
// Commands (WM_COMMAND) go to OnCommand, whose base hands them to OnCmdMsg: a window that
// keeps its handlers in a command table (CmdUI.h) answers from it both the command and,
// before a menu shows, whether the command's item is enabled and checked.
// Windows are built on Qt widgets; nothing of Qt shows here.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Archive.h"
#include "platform/ui/WindowDefs.h"

class CCmdUI;
class CScrollBar;
class CRgn;
struct TOOLINFO;

namespace kv::ui {
struct WindowCore;
}

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// Mouse tracking requests (TrackMouseEvent).
constexpr DWORD TME_HOVER = 0x1;
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

class CWnd : public CObject {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object that handles the messages of a window; null for a handle that names no
  // live window.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

  // ---- creation and destruction
  // `className`: a standard class ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX",
  // "SCROLLBAR", the common controls' class names) or one registered with
  // AfxRegisterWndClass / kv::RegisterWindowClass; null means the default window class.
  // Child windows (WS_CHILD) take `rect` in the parent's client coordinates, others in
  // screen coordinates; `parent` is then their owner.
  virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                      const RECT& rect, CWnd* parent, UINT id, void* createParam = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                const RECT& rect, CWnd* parentOrOwner, UINT id, void* createParam = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                int y, int width, int height, HWND parentOrOwner, UINT id,
                void* createParam = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL DestroyWindow();
  // Called after the final message (WM_NCDESTROY) once the object has let go of its
  // window; self-deleting windows delete themselves here.
  virtual void PostNcDestroy();

  // Takes over the messages of an existing window (a control of a dialog template).
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  virtual void PreSubclassWindow();

  // ---- messages
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The window class's own handling of a message.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc with the message being handled now.
  LRESULT Default();
  // The message being handled (with the mouse position of the event that caused it).
  static const MSG* GetCurrentMessage();
  // Input messages pass the target window and its parents up to the top-level window
  // before they are dispatched; TRUE swallows the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // WM_COMMAND and WM_NOTIFY for this window; a control's own notification is first
  // offered to the control (OnChildNotify), as is WM_DRAWITEM and WM_MEASUREITEM when
  // the parent's handler leaves it to the base class.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The window's command table: `code` CN_COMMAND runs the handler of command `id`,
  // CN_UPDATE_COMMAND_UI lets its update handler set the state of `cmdUI`; with `probe`
  // nothing runs and the answer says only whether there is such a handler. TRUE when
  // handled (or, probing, when a handler exists); the base has no commands.
  virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers the message being handled to the control `child` (see OnChildNotify).
  BOOL ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* result);

  // ---- geometry
  void GetWindowRect(RECT* rect) const;  // screen coordinates, border included
  void GetClientRect(RECT* rect) const;  // (0, 0, client width, client height)
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void MapWindowPoints(CWnd* to, POINT* points, int count) const;
  void MapWindowPoints(CWnd* to, RECT* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  // The window region shapes the window and limits its hit area; the window keeps a
  // copy (null removes it). GetWindowRgn copies the region into `region`.
  int SetWindowRgn(const CRgn* region, BOOL redraw);
  int GetWindowRgn(CRgn* region) const;

  // ---- state
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  // Top-level windows maximised (SW_SHOWMAXIMIZED) or minimised (SW_MINIMIZE).
  BOOL IsZoomed() const;
  BOOL IsIconic() const;
  BOOL EnableWindow(BOOL enable = TRUE);  // answers whether it was disabled before
  BOOL IsWindowEnabled() const;
  void SetWindowText(std::string_view text);
  std::string GetWindowText() const;
  void GetWindowText(std::string& text) const { text = GetWindowText(); }
  int GetWindowTextLength() const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  // The window's own big or small icon, shown by a top-level window in place of its
  // class's icon; answers the previous one.
  HICON SetIcon(HICON icon, BOOL bigIcon);
  HICON GetIcon(BOOL bigIcon) const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  void SetRedraw(BOOL redraw = TRUE);

  // ---- family
  CWnd* GetParent() const;  // the parent of a child, the owner of a pop-up
  CWnd* SetParent(CWnd* newParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int id) const;
  CWnd* GetWindow(UINT command) const;
  CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const { return GetWindow(command); }
  BOOL IsChild(const CWnd* wnd) const;
  // Child windows in z-order, topmost first.
  std::vector<CWnd*> GetChildren() const;
  CWnd* ChildWindowFromPoint(POINT clientPoint) const;
  static CWnd* WindowFromPoint(POINT screenPoint);
  BOOL BringWindowToTop();
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL deep = TRUE);

  // ---- painting
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void InvalidateRgn(const CRgn* region, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  void UpdateWindow();
  // Puts what the window has painted on the screen now, without waiting for the event
  // loop: for animations whose frames are painted inside one handler.
  void ShowPaintedNow();
  BOOL RedrawWindow(const RECT* rect = nullptr, const CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE);
  // A device context for the whole client area outside WM_PAINT: it draws on the
  // window's pixels and shows at once. ReleaseDC deletes it.
  CDC* GetDC();
  CDC* GetWindowDC() { return GetDC(); }
  int ReleaseDC(CDC* dc);
  CDC* BeginPaint(PAINTSTRUCT* paint);
  void EndPaint(const PAINTSTRUCT* paint);

  // ---- input
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow() { return GetActiveWindow(); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void (*unused)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
  BOOL KillTimer(UINT_PTR id);
  // Tooltips of the window's own (OnToolHitTest answers which tool the mouse is over).
  BOOL EnableToolTips(BOOL enable = TRUE);
  virtual intptr_t OnToolHitTest(CPoint point, TOOLINFO* info) const;

  // ---- scroll bars of the window itself (WS_HSCROLL, WS_VSCROLL)
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
  int GetScrollPos(int bar) const;
  void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(int bar, int* minPos, int* maxPos) const;
  BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
  void ShowScrollBar(int bar, BOOL show = TRUE);
  void ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);

  // Dialog data exchange hook of dialogs and views (empty here).
  virtual void DoDataExchange(class CDataExchange* dx) {}

  kv::ui::WindowCore* Core() const;

 protected:
  // ---- message handlers; the base versions call Default()
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnEnable(BOOL enable);
  virtual void OnClose();
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDblClk(UINT flags, CPoint point);
  virtual void OnMButtonDown(UINT flags, CPoint point);
  virtual void OnMButtonUp(UINT flags, CPoint point);
  virtual void OnMButtonDblClk(UINT flags, CPoint point);
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
  virtual void OnMouseLeave();
  virtual void OnMouseHover(UINT flags, CPoint point);
  virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
  virtual void OnSysKeyUp(UINT vk, UINT repeat, UINT flags);
  virtual void OnSysChar(UINT ch, UINT repeat, UINT flags);
  virtual void OnSetFocus(CWnd* oldWnd);
  virtual void OnKillFocus(CWnd* newWnd);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
  virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
  virtual void OnContextMenu(CWnd* wnd, CPoint screenPoint);
  virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  virtual LRESULT OnNcHitTest(CPoint screenPoint);
  virtual void OnNcLButtonDown(UINT hitTest, CPoint screenPoint);
  virtual void OnCaptureChanged(CWnd* wnd);
  virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual UINT OnGetDlgCode();
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlType);
  virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual void OnActivateApp(BOOL active, DWORD threadId);
  virtual void OnCancelMode();
  virtual void OnSysColorChange();
  virtual void OnPaletteChanged(CWnd* focusWnd);
  virtual BOOL OnQueryNewPalette();

 private:
  friend struct kv::ui::WindowCore;
  LRESULT CallHandler(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
};

// Window class registration. A class gives its windows class styles (CS_DBLCLKS, ...),
// a cursor, a background colour (COLORREF, or CLR_NONE for none) and the icon of its
// top-level windows (null for none). Answers the class name; registering the same
// values again answers the same name.
constexpr COLORREF kNoBackground = 0xFFFFFFFFu;
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = 0,
                                COLORREF background = kNoBackground, HICON icon = nullptr);
namespace kv {
bool RegisterWindowClass(const std::string& name, UINT classStyle, HCURSOR cursor,
                         COLORREF background);
}

// System colours of the user interface (the classic grey scheme the skins were drawn
// against) and system metrics.
COLORREF GetSysColor(int index);
CBrush* GetSysColorBrush(int index);
int GetSystemMetrics(int index);
// Mouse position of the last input message, in screen coordinates.
CPoint GetMessagePos();
BOOL GetCursorPos(POINT* point);
// The work area (screen without panels) of the monitor at a screen point, or of the
// nearest monitor.
CRect GetWorkAreaAt(POINT screenPoint);
BOOL SetCursorPos(int x, int y);
// A key's state now: the high bit while it is down.
short GetAsyncKeyState(int vk);
short GetKeyState(int vk);
// Shows one of the standard cursors (IDC_...) until the next WM_SETCURSOR.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursor(HCURSOR standardId);
BOOL MessageBeep(UINT type);
BOOL ReleaseCapture();
BOOL IsWindow(HWND hwnd);
// a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
UINT GetDoubleClickTime();
UINT RegisterWindowMessage(const char* name);

// Creates the application object of the user interface when none exists (tests, tools).
namespace kv {
void EnsureUiApplication();
// Runs the user-interface thread's pending events once.
void PumpUiEvents();
// Runs the pending events once, as a long operation does between its steps (a thumbnail
// fill, a file search): requests to close a window (WM_CLOSE, posted or from the window
// system) are dropped unseen meanwhile. The caller's window may be gone afterwards: check
// its handle with IsWindow before touching it.
void PumpUiEventsDroppingClose();
// Runs events until `done` answers true or `timeoutMs` passed; answers `done()`.
bool PumpUiEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Counts of MessageBeep calls (tests check refusals by it).
int BeepCount();
}  // namespace kv
