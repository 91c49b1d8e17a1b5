// The "tooltips_class32" class, and the tooltips of windows that answer OnToolHitTest.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstring>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/ToolTipCtrl.h"

// Shows a short text near the mouse, by two separate paths. A tooltip control keeps a list of
// tools: mouse messages relayed to it are hit-tested against that list, a hit on a new tool starts
// a timer, and the timer measures and places the tip. Windows that answer a hit test themselves
// share one program-wide label instead, driven by RelayToolTipMouse. Both paths ask the tool's
// window for its text when none was given, and both keep handles and look the window up when it is
// needed, because a notification can destroy it.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CRect(0, 0, 0, 0), parent, 0);
}

namespace {
const RECT kEmptyRect{0, 0, 0, 0};

// Builds the record that names a tool. Without a rectangle the tool is a whole window: its handle
// replaces the id passed in, and hwnd becomes its parent, the window that is asked for the text
// (the window itself if it has no parent). With a rectangle, hwnd is the window and the caller's
// id is kept.
TOOLINFO ToolFor(CWnd* wnd, const RECT* rect, UINT_PTR id, char* text) {
  TOOLINFO ti{sizeof(TOOLINFO), TTF_SUBCLASS, nullptr, id, RECT{0, 0, 0, 0}, nullptr, text, 0};
  if (wnd) ti.hwnd = wnd->m_hWnd;
  if (!rect) {
    ti.uFlags |= TTF_IDISHWND;
    ti.uId = UINT_PTR(ti.hwnd);
    if (wnd) ti.hwnd = wnd->GetParent() ? wnd->GetParent()->m_hWnd : wnd->m_hWnd;
  } else {
    ti.rect = *rect;
  }
  return ti;
}
}  // namespace

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const std::string& text, const RECT* rect, UINT_PTR id) {
  // The record takes a writable char*, so a copy is sent. It need only live until SendMessage
  // returns, since TTM_ADDTOOL stores the text in a string of its own.
  std::string copy = text;
  TOOLINFO ti = ToolFor(wnd, rect, id, copy.data());
  return BOOL(SendMessage(TTM_ADDTOOL, 0, LPARAM(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const RECT* rect, UINT_PTR id) {
  TOOLINFO ti = ToolFor(wnd, rect, id, LPSTR_TEXTCALLBACK);
  return BOOL(SendMessage(TTM_ADDTOOL, 0, LPARAM(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  // A non-zero id means a rectangle tool. The empty rectangle merely keeps ToolFor from choosing
  // the whole-window form; SameTool does not compare rectangles.
  TOOLINFO ti = ToolFor(wnd, id ? &kEmptyRect : nullptr, id, nullptr);
  SendMessage(TTM_DELTOOL, 0, LPARAM(&ti));
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* wnd, UINT_PTR id) {
  std::string copy = text;
  TOOLINFO ti = ToolFor(wnd, id ? &kEmptyRect : nullptr, id, copy.data());
  SendMessage(TTM_UPDATETIPTEXT, 0, LPARAM(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, const RECT* rect) {
  // The rectangle is both the new value and the choice of form: with null the record names the
  // whole window and the id is ignored.
  TOOLINFO ti = ToolFor(wnd, rect, id, nullptr);
  SendMessage(TTM_NEWTOOLRECT, 0, LPARAM(&ti));
}

std::string CToolTipCtrl::GetText(CWnd* wnd, UINT_PTR id) const {
  // Zeroed so that an unknown tool gives an empty string. A tool that asks for its text has none
  // stored and gives an empty string as well; a long text is cut to 1023 bytes.
  char buf[1024] = {0};
  TOOLINFO ti = ToolFor(wnd, id ? &kEmptyRect : nullptr, id, buf);
  SendMessage(TTM_GETTEXT, sizeof(buf), LPARAM(&ti));
  return buf;
}

namespace kv::ui {

namespace {

struct Tool {
  UINT flags;
  HWND hwnd;
  UINT_PTR id;
  RECT rect;
  std::string text;
  bool callback;
};

// For a whole-window tool the id is already the window's handle, so hwnd, which is only the window
// to ask, is left out of the comparison. Rectangle tools need both, as two windows may use the
// same id.
bool SameTool(const Tool& t, const TOOLINFO& ti) {
  if ((t.flags & TTF_IDISHWND) || (ti.uFlags & TTF_IDISHWND)) return t.id == ti.uId;
  return t.hwnd == ti.hwnd && t.id == ti.uId;
}

// Asks a tool's window for its text: TTN_NEEDTEXTA, then TTN_NEEDTEXTW.
std::string AskText(HWND from, HWND tool, UINT_PTR id, UINT flags, LPARAM param) {
  WindowCore* target = WindowCore::FromHandle(tool);
  if (!target) return {};
  NMTTDISPINFOA a{};
  a.hdr = NMHDR{from, id, TTN_NEEDTEXTA};
  a.lpszText = a.szText;
  a.uFlags = flags;
  a.lParam = param;
  target->Send(WM_NOTIFY, id, LPARAM(&a));
  // The answer may lie in szText or behind a pointer the window has put in; it is copied at once
  // because the record ends with this call.
  std::string text = a.lpszText && a.lpszText != LPSTR_TEXTCALLBACK ? std::string(a.lpszText) : std::string();
  // The wide form is tried only after an empty answer, and the handle is looked up again because
  // the handler may have destroyed the window.
  if (!text.empty() || !(target = WindowCore::FromHandle(tool))) return text;
  NMTTDISPINFOW w{};
  w.hdr = NMHDR{from, id, TTN_NEEDTEXTW};
  w.lpszText = w.szText;
  w.uFlags = flags;
  w.lParam = param;
  target->Send(WM_NOTIFY, id, LPARAM(&w));
  if (w.lpszText) text = QString::fromUtf16(w.lpszText).toStdString();
  return text;
}

// Places the tip 20 pixels below the mouse and keeps it on the primary screen. On 1920 x 1080, a
// 100 x 30 tip with the mouse at (1900, 1070) would start at (1900, 1090); it is moved left to
// 1919 - 100 = 1819 and up above the mouse to 1070 - 30 - 2 = 1038.
QPoint TipPosition(QSize size) {
  QPoint p = InputPosition() + QPoint(0, 20);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    if (p.x() + size.width() > g.right()) p.setX(g.right() - size.width());
    if (p.y() + size.height() > g.bottom()) p.setY(InputPosition().y() - size.height() - 2);
  }
  return p;
}

struct TipWidget : public Host<QWidget> {
  using Host<QWidget>::Host;
  // The order matters: the hit test takes the first tool that fits, and `current` is an index into
  // this list, so removing a tool must reset it.
  std::vector<Tool> tools;
  bool active = true;
  int initialMs = 500;
  int autopopMs = 5000;
  // 0 or less means no limit; lines then break only where the text breaks them.
  int maxWidth = -1;
  int current = -1;
  bool suppressed = false;
  // The text on display, empty once the tip is hidden. The update messages test it to learn
  // whether there is a tip to refresh.
  std::string shown;
  QTimer showTimer, popTimer;
};

TipWidget* TipOf(const WindowCore& core) { return static_cast<TipWidget*>(core.host); }

// Leaves `current` as it is: after the tip times out, moves within the same tool change nothing in
// Relay, so the tip does not come back until the mouse has been elsewhere.
void Hide(WindowCore& core) {
  TipWidget* w = TipOf(core);
  w->showTimer.stop();
  w->popTimer.stop();
  w->shown.clear();
  if (core.style & WS_VISIBLE) core.wnd->ShowWindow(SW_HIDE);
}

void Show(HWND hwnd) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  TipWidget* w = TipOf(*core);
  if (w->current < 0 || w->current >= int(w->tools.size()) || !w->active) return;
  // A copy, because asking for the text runs the window's own code, which may add or remove tools
  // and so move the list's elements.
  const Tool tool = w->tools[size_t(w->current)];
  const std::string text = tool.callback ? AskText(hwnd, tool.hwnd, tool.id, tool.flags, 0) : tool.text;
  if (!(core = WindowCore::FromHandle(hwnd)) || text.empty()) return;
  w->shown = text;
  core->text = text;
  const QFontMetrics fm(w->font());
  const int width = w->maxWidth > 0 ? w->maxWidth : 10000;
  const QRect br = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, Q(text));
  // The margins match the text rectangle in WM_PAINT: 4 pixels left and right, 3 above and below.
  // A text of 50 x 13 gives a window of 58 x 19.
  const QSize size(br.width() + 8, br.height() + 6);
  const QPoint at = TipPosition(size);
  core->wnd->SetWindowPos(&wndTopMost, at.x(), at.y(), size.width(), size.height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  core->wnd->Invalidate();
  // With a time of 0 or less the tip stays until the mouse or a message hides it.
  if (w->autopopMs > 0) w->popTimer.start(w->autopopMs);
}

void Relay(WindowCore& core, const MSG& msg) {
  TipWidget* w = TipOf(core);
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      break;
    default:
      return;
  }
  int hit = -1;
  const CPoint p = LParamToPoint(msg.lParam);
  // Finds the first tool that fits. A whole-window tool matches by the message's window and its
  // client area, a rectangle tool by its window and a point in that window's coordinates.
  for (size_t i = 0; i < w->tools.size(); ++i) {
    const Tool& t = w->tools[i];
    if (t.flags & TTF_IDISHWND) {
      WindowCore* tool = WindowCore::FromHandle(msg.hwnd);
      if (t.id == UINT_PTR(msg.hwnd) && tool && QRect(QPoint(0, 0), tool->ClientSize()).contains(QPoint(p.x, p.y)))
        hit = int(i);
    } else if (t.hwnd == msg.hwnd && CRect(t.rect).PtInRect(p)) {
      hit = int(i);
    }
    if (hit >= 0) break;
  }
  if (msg.message != WM_MOUSEMOVE) {
    // A press puts the tip away until the mouse goes to another tool.
    Hide(core);
    w->suppressed = true;
    // With the pressed tool recorded as current, further moves over it end at the comparison below
    // and start no timer.
    w->current = hit;
    return;
  }
  if (hit == w->current) return;
  Hide(core);
  w->current = hit;
  w->suppressed = false;
  if (hit >= 0 && w->active) w->showTimer.start(w->initialMs);
}

class ToolTipClass : public WindowClass {
 public:
  ToolTipClass() : WindowClass(TOOLTIPS_CLASS, CS_SAVEBITS, IDC_ARROW, GetSysColor(COLOR_INFOBK)) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new TipWidget(&core, parent);
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->showTimer.setSingleShot(true);
    w->popTimer.setSingleShot(true);
    // The timers keep the handle rather than the core, and look it up when they fire.
    const HWND hwnd = core.Handle();
    QObject::connect(&w->showTimer, &QTimer::timeout, w, [hwnd] { Show(hwnd); });
    QObject::connect(&w->popTimer, &QTimer::timeout, w, [hwnd] {
      if (WindowCore* c = WindowCore::FromHandle(hwnd)) Hide(*c);
    });
    return w;
  }
  CWnd* MakeObject() const override { return new CToolTipCtrl; }
  Qt::WindowFlags TopLevelKind(Qt::WindowFlags byStyles) const override {
    return Qt::ToolTip | Qt::FramelessWindowHint | (byStyles & Qt::WindowStaysOnTopHint);
  }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    TipWidget* w = TipOf(core);
    auto* ti = reinterpret_cast<TOOLINFO*>(l);
    // The result points into the list and holds only until a tool is added or removed. It reads
    // lParam as a tool record, so it may be called only for messages that carry one, or null.
    auto find = [&]() -> Tool* {
      if (!ti) return nullptr;
      for (Tool& t : w->tools)
        if (SameTool(t, *ti)) return &t;
      return nullptr;
    };
    *r = 0;
    switch (m) {
      case TTM_ACTIVATE:
        w->active = wp != 0;
        if (!w->active) Hide(core);
        return true;
      case TTM_SETDELAYTIME: {
        // The delay is a signed 16-bit value, so 32767 ms is the longest. For TTDT_AUTOMATIC, 300
        // gives 300 ms before the tip and 3000 ms of display, while -1 restores 500 and 5000.
        const int ms = int16_t(LOWORD(l));
        if (wp == TTDT_INITIAL) w->initialMs = ms;
        else if (wp == TTDT_AUTOPOP) w->autopopMs = ms;
        else if (wp == TTDT_AUTOMATIC) {
          w->initialMs = ms < 0 ? 500 : ms;
          w->autopopMs = ms < 0 ? 5000 : ms * 10;
        }
        return true;
      }
      case TTM_ADDTOOL: {
        if (!ti) return true;
        const bool callback = ti->lpszText == LPSTR_TEXTCALLBACK;
        Tool tool{ti->uFlags, ti->hwnd, ti->uId, ti->rect,
                  !callback && ti->lpszText ? std::string(ti->lpszText) : std::string(), callback};
        // Tools with the same window and id may be added more than once (the rectangles
        // of one window's cells); each counts.
        w->tools.push_back(tool);
        // The tool's window keeps a list of tooltip handles to pass its mouse messages to. A
        // window with many rectangle tools must list this tooltip once, or each message would be
        // relayed several times.
        if (ti->uFlags & TTF_SUBCLASS) {
          const HWND relayFrom = (ti->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd;
          if (WindowCore* from = WindowCore::FromHandle(relayFrom)) {
            auto& relays = from->toolTipRelays;
            if (std::find(relays.begin(), relays.end(), core.Handle()) == relays.end()) relays.push_back(core.Handle());
          }
        }
        *r = TRUE;
        return true;
      }
      case TTM_DELTOOL:
        if (Tool* t = find()) {
          // The pointer's distance from the start of the list is the index. Later tools move down
          // by one, so `current` is no longer valid and is reset.
          w->tools.erase(w->tools.begin() + (t - w->tools.data()));
          w->current = -1;
          Hide(core);
        }
        return true;
      case TTM_NEWTOOLRECT:
        if (Tool* t = find()) t->rect = ti->rect;
        return true;
      case TTM_UPDATETIPTEXT:
        if (Tool* t = find()) {
          t->callback = ti->lpszText == LPSTR_TEXTCALLBACK;
          t->text = !t->callback && ti->lpszText ? std::string(ti->lpszText) : std::string();
          // A tip on display is measured and placed afresh, since the new text may need another
          // size.
          if (!w->shown.empty()) Show(core.Handle());
        }
        return true;
      case TTM_GETTEXT:
        if (Tool* t = find(); t && ti->lpszText) {
          // wParam is the buffer's size including the terminator; 0 is taken as 80, which leaves
          // 79 bytes of text.
          const size_t cap = wp ? size_t(wp) : 80;
          const size_t n = std::min(t->text.size(), cap - 1);
          std::memcpy(ti->lpszText, t->text.data(), n);
          ti->lpszText[n] = 0;
        }
        return true;
      case TTM_GETTOOLINFO:
      case TTM_SETTOOLINFO:
        if (Tool* t = find()) {
          if (m == TTM_GETTOOLINFO) {
            ti->uFlags = t->flags;
            ti->rect = t->rect;
          } else {
            t->flags = ti->uFlags;
            t->rect = ti->rect;
          }
          *r = TRUE;
        }
        return true;
      case TTM_GETTOOLCOUNT: *r = LRESULT(w->tools.size()); return true;
      case TTM_SETMAXTIPWIDTH: *r = w->maxWidth; w->maxWidth = int(l); return true;
      case TTM_POP: Hide(core); return true;
      case TTM_UPDATE:
        if (!w->shown.empty()) Show(core.Handle());
        return true;
      case TTM_RELAYEVENT:
        if (auto* msg = reinterpret_cast<MSG*>(l)) Relay(core, *msg);
        return true;
      // Lets the mouse reach the window beneath, so a tip under the pointer does not cut off the
      // moves it depends on.
      case WM_NCHITTEST: *r = HTTRANSPARENT; return true;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC* dc = core.wnd->BeginPaint(&ps);
        if (!dc) return true;
        const QSize s = core.ClientSize();
        CRect all(0, 0, s.width(), s.height());
        CBrush frame(RGB(0, 0, 0));
        FrameRect(dc, &all, &frame);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(COLOR_INFOTEXT));
        dc->SelectStockObject(DEFAULT_GUI_FONT);
        CRect text(4, 3, s.width() - 4, s.height() - 3);
        dc->DrawText(w->shown, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        core.wnd->EndPaint(&ps);
        return true;
      }
      default: return false;
    }
  }
};

// The tooltip of windows that answer OnToolHitTest: one for the whole program.
struct AppTip {
  // Becomes null by itself if the label is destroyed, and ShowAppTip then makes another.
  QPointer<QLabel> label;
  HWND hwnd = nullptr;
  // The hit test's answer for the tool under the mouse; negative means none.
  intptr_t id = -1;
  TOOLINFO info{};
  std::string staticText;
  QTimer* timer = nullptr;
};

AppTip& Tip() {
  static AppTip tip;
  return tip;
}

void ShowAppTip() {
  AppTip& tip = Tip();
  if (tip.id < 0) return;
  // A text the tool handed over with its hit test is shown as it is; without one the
  // tool's window is asked for it.
  const bool callback = tip.staticText.empty();
  // The tool's record may name another window to ask; otherwise the one that was hit-tested is
  // asked.
  const std::string text = callback ? AskText(tip.hwnd, tip.info.hwnd ? tip.info.hwnd : tip.hwnd, tip.info.uId,
                                              tip.info.uFlags, tip.info.lParam)
                                    : tip.staticText;
  if (text.empty()) return;
  if (!tip.label) {
    tip.label = new QLabel;
    tip.label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    tip.label->setAttribute(Qt::WA_ShowWithoutActivating);
    tip.label->setMargin(2);
    tip.label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid black; }"));
  }
  tip.label->setText(Q(text));
  tip.label->adjustSize();
  tip.label->move(TipPosition(tip.label->size()));
  tip.label->show();
}

void HideAppTip() {
  AppTip& tip = Tip();
  if (tip.timer) tip.timer->stop();
  if (tip.label) tip.label->hide();
}

}  // namespace

// Hit-tests a mouse position in the window and restarts the 400 ms wait when the tool or window
// changes. A point outside the client area counts as no tool, which hides the tip.
void RelayToolTipMouse(WindowCore& core, QPoint clientPoint) {
  AppTip& tip = Tip();
  TOOLINFO ti{sizeof(TOOLINFO), 0, nullptr, 0, RECT{0, 0, 0, 0}, nullptr, nullptr, 0};
  const bool inside = QRect(QPoint(0, 0), core.ClientSize()).contains(clientPoint);
  const intptr_t id = inside && core.wnd ? core.wnd->OnToolHitTest(CPoint(clientPoint.x(), clientPoint.y()), &ti) : -1;
  // OnToolHitTest hands over a malloc'ed text, whether the tool is new or not.
  std::string staticText;
  if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK) {
    staticText = ti.lpszText;
    free(ti.lpszText);
    ti.lpszText = nullptr;
  }
  // Still on the same tool: a running wait or a visible tip is left alone. Restarting here would
  // keep the tip from appearing while the mouse moves.
  if (id == tip.id && core.Handle() == tip.hwnd) return;
  HideAppTip();
  tip.hwnd = core.Handle();
  tip.id = id;
  tip.info = ti;
  tip.staticText = std::move(staticText);
  if (id < 0) return;
  if (!tip.timer) {
    tip.timer = new QTimer(qApp);
    tip.timer->setSingleShot(true);
    QObject::connect(tip.timer, &QTimer::timeout, [] { ShowAppTip(); });
  }
  tip.timer->start(400);
}

// Drops the tool if it belongs to this window: the wait is stopped, and the cleared handle cannot
// match a later window that gets the same value.
void ForgetToolTipOwner(HWND hwnd) {
  AppTip& tip = Tip();
  if (tip.hwnd != hwnd) return;
  HideAppTip();
  tip.hwnd = nullptr;
  tip.id = -1;
}

void RelayToToolTips(WindowCore& core, const MSG& msg) {
  // A copy, as handling the message may change the window's list. Handles of tooltips that are
  // gone find nothing and are passed over.
  const std::vector<HWND> relays = core.toolTipRelays;
  for (HWND h : relays)
    if (WindowCore* tip = WindowCore::FromHandle(h)) tip->Send(TTM_RELAYEVENT, 0, LPARAM(&msg));
}

// The program-wide label comes first, then the first visible tooltip control in z-order; empty if
// neither is showing.
std::string CurrentToolTipText() {
  if (Tip().label && Tip().label->isVisible()) return S(Tip().label->text());
  for (WindowCore* c : TopLevelZOrder())
    if (c->cls && c->cls->Name() == TOOLTIPS_CLASS && (c->style & WS_VISIBLE)) return TipOf(*c)->shown;
  return {};
}

void RegisterToolTipClass() { RegisterClassObject(std::make_unique<ToolTipClass>()); }

}  // namespace kv::ui

// By default a window has no tools of its own, and -1 keeps the program-wide tip hidden.
intptr_t CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }
