// System colours, metrics, key state, cursors and the window under a point.
#include <QApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QScreen>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/DisplayWatch.h"
#include "platform/ui/Shell.h"
#include "platform/ui/WindowCore.h"

using kv::ui::WindowCore;

namespace {
// The spacing of icons in a list (not among the shared metric names).
constexpr int kSmCxIconSpacing = 38;
constexpr int kSmCyIconSpacing = 39;

// The classic grey scheme at 96 pixels per inch, which the program's own drawing
// (skins, controls that draw their frames) was made to match.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25: unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
};

// Counts MessageBeep calls for BeepCount, also those made without an application object.
std::atomic<int> g_beeps{0};
// The cursor last set, by SetCursor or by ApplyCursor; one value for the whole program, not one
// per window.
HCURSOR g_cursor = IDC_ARROW;

// The program's hand cursors (resources 865 and 864): open over a picture that can be
// dragged, closed while it is dragged.
constexpr HCURSOR kHandOpenCursor = 865;
constexpr HCURSOR kHandClosedCursor = 864;

// The fallback for ApplyCursor when FindProgramCursor has no cursor for the number. Numbers not
// listed give the arrow.
Qt::CursorShape ShapeOf(HCURSOR c) {
  switch (c) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO:
    case IDC_DRAG_NODROP: return Qt::ForbiddenCursor;
    case IDC_DRAG_COPY: return Qt::DragCopyCursor;
    case kHandOpenCursor: return Qt::OpenHandCursor;
    case kHandClosedCursor: return Qt::ClosedHandCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    case IDC_SPLITHORZ: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

// The index is the position in the table, so the unused entry 25 has to stay for COLOR_HOTLIGHT to
// be found at 26. Outside 0 to 26 the answer is 0, which is black.
COLORREF GetSysColor(int index) {
  if (index < 0 || index >= int(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

// Each brush is made on first request and kept in the static map, which owns it: callers get the
// same pointer each time and must not delete it. The lock covers both lookup and creation.
CBrush* GetSysColorBrush(int index) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<CBrush>> brushes;
  std::lock_guard g(lock);
  auto& b = brushes[index];
  if (!b) b = std::make_unique<CBrush>(GetSysColor(index));
  return b.get();
}

CRect GetWorkAreaAt(POINT screenPoint) {
  // A test's screen is answered before an application object is created, and for every point.
  if (kv::ScreenInfo tested; kv::GetScreenForTesting(tested)) return CRect(0, 0, tested.width, tested.height);
  kv::EnsureUiApplication();
  QScreen* s = QGuiApplication::screenAt(QPoint(screenPoint.x, screenPoint.y));
  // A point outside all screens gets the primary one; with no screen at all, 1024 by 768 is
  // assumed.
  if (!s) s = QGuiApplication::primaryScreen();
  const QRect work = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  // QRect::right() is left + width - 1, while CRect's right edge lies just past the last pixel.
  // For a left of 0 and a width of 1920 that is 1919 against the 1920 needed, hence the sums.
  return CRect(work.left(), work.top(), work.left() + work.width(), work.top() + work.height());
}

// Screen sizes are asked for at each call; the other metrics are fixed numbers that go with the
// classic colours above. An index not listed gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    // The virtual screen is taken to be the primary screen, so further monitors do not widen it.
    case SM_CXVIRTUALSCREEN: {
      if (kv::ScreenInfo tested; kv::GetScreenForTesting(tested)) return tested.width;
      kv::EnsureUiApplication();
      QScreen* s = QGuiApplication::primaryScreen();
      return s ? s->geometry().width() : 1024;
    }
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: {
      if (kv::ScreenInfo tested; kv::GetScreenForTesting(tested)) return tested.height;
      kv::EnsureUiApplication();
      QScreen* s = QGuiApplication::primaryScreen();
      return s ? s->geometry().height() : 768;
    }
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    // The screen plus a frame on both sides: 1920 + 2 * 4 = 1928.
    case SM_CXMAXTRACK: return GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME);
    case SM_CYMAXTRACK: return GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CYFRAME);
    case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: {
      kv::EnsureUiApplication();
      QScreen* s = QGuiApplication::primaryScreen();
      const QRect work = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
      // The frame is 4 pixels in both directions, so SM_CXFRAME serves for the height as well.
      return (index == SM_CXMAXIMIZED ? work.width() : work.height()) + 2 * GetSystemMetrics(SM_CXFRAME);
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case kSmCxIconSpacing:
    case kSmCyIconSpacing: return 75;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
  }
}

// Computes a * b / c rounded to the nearest whole number, halves away from zero. The product is
// formed in 64 bits, and the rounding works on absolute values with the sign put back at the end:
// 7 * 1 / 2 gives (14 + 2) / 4 = 4, and -7 * 1 / 2 gives -4. A zero divisor answers -1, which can
// also be a true result.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t n = int64_t(a) * b;
  const int64_t q = (std::llabs(n) * 2 + std::llabs(int64_t(c))) / (2 * std::llabs(int64_t(c)));
  return int(((n < 0) != (c < 0)) ? -q : q);
}

// Answers the same InputPosition as GetCursorPos, not a position stored with each message.
CPoint GetMessagePos() {
  const QPoint p = kv::ui::InputPosition();
  return CPoint(p.x(), p.y());
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  const QPoint p = kv::ui::InputPosition();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // GetCursorPos reads the window layer's position and not QCursor, so the new point is passed
  // there as well as to Qt.
  kv::ui::NoteInputPosition(QPoint(x, y));
  QCursor::setPos(x, y);
  return TRUE;
}

// 0x8000 is the sign bit of a short, so callers may test for a negative value or mask the bit. The
// low bit stays 0, for GetKeyState too.
short GetAsyncKeyState(int vk) { return kv::ui::IsKeyDown(UINT(vk)) ? short(0x8000) : 0; }
short GetKeyState(int vk) { return GetAsyncKeyState(vk); }

// A cursor handle is simply its number; ApplyCursor turns it into a Qt cursor.
HCURSOR LoadCursor(HCURSOR standardId) { return standardId; }

HCURSOR SetCursor(HCURSOR cursor) {
  // Read first, because both the next line and ApplyCursor overwrite it.
  const HCURSOR old = g_cursor;
  g_cursor = cursor;
  // The window that has captured the mouse takes the cursor even when the pointer is over another
  // one. With neither, the cursor is only remembered.
  WindowCore* c = kv::ui::CaptureCore();
  if (!c) c = kv::ui::CoreAtGlobal(kv::ui::InputPosition());
  if (c && c->host) kv::ui::ApplyCursor(c->host->InputWidget(), cursor);
  return old;
}

BOOL MessageBeep(UINT) {
  ++g_beeps;
  // Qt can beep only with an application object; the call is counted and answers TRUE without one.
  if (QCoreApplication::instance()) QApplication::beep();
  return TRUE;
}

UINT GetDoubleClickTime() {
  kv::EnsureUiApplication();
  return UINT(QApplication::doubleClickInterval());
}

UINT RegisterWindowMessage(const char* name) {
  static std::mutex lock;
  static std::map<std::string, UINT> messages;
  std::lock_guard g(lock);
  // The number is worked out from the size before the insertion: the first name gets 0xC000, the
  // second 0xC001. For a known name try_emplace ignores it and the old entry answers. Null counts
  // as the empty name. The map belongs to this process, so the numbers mean nothing to another
  // one.
  auto [it, fresh] = messages.try_emplace(name ? name : "", UINT(0xC000 + messages.size()));
  return it->second;
}

namespace kv {
int BeepCount() { return g_beeps.load(); }
}  // namespace kv

namespace kv::ui {

void ApplyCursor(QWidget* widget, HCURSOR cursor) {
  // Remembered even without a widget, so CurrentCursor and the next SetCursor report it.
  g_cursor = cursor;
  if (!widget) return;
  if (const QCursor* loaded = FindProgramCursor(cursor)) {
    widget->setCursor(*loaded);
  } else {
    widget->setCursor(ShapeOf(cursor));
  }
}

HCURSOR CurrentCursor() { return g_cursor; }

// Finds the window under a screen point: the first top-level window in z-order that is visible and
// contains the point, then the innermost of its windows there. `widgetOut`, if given, gets the
// deepest Qt widget, which may be a mere part of a control; it is left alone when the answer is
// null.
WindowCore* CoreAtGlobal(QPoint global, QWidget** widgetOut) {
  for (WindowCore* top : TopLevelZOrder()) {
    QWidget* w = top->widget;
    if (!w || !w->isVisible() || !(top->style & WS_VISIBLE)) continue;
    const QPoint local = w->mapFromGlobal(global);
    if (!w->rect().contains(local)) continue;
    // A point cut away by the window's region falls through to the windows below.
    if (top->windowRegion && !top->windowRegion->contains(local)) continue;
    QWidget* deepest = w->childAt(local);
    if (!deepest) deepest = w;
    if (widgetOut) *widgetOut = deepest;
    // The innermost window whose widget holds the deepest Qt widget.
    for (QWidget* x = deepest; x; x = x->parentWidget()) {
      // Climbs from the deepest widget, passing over plain Qt widgets that host no window of their
      // own.
      if (auto* hooks = dynamic_cast<HostHooks*>(x)) {
        // Walks down from the top-level core through the child whose widget is `x` or contains it,
        // until the core hosted by `x` is reached. If the chain ends early, the search goes on
        // with the parent widget.
        for (WindowCore* c = top;;) {
          if (c->host == hooks) return c;
          WindowCore* next = nullptr;
          for (WindowCore* k : c->children)
            if (k->widget && (k->widget == x || k->widget->isAncestorOf(x))) next = k;
          if (!next) break;
          c = next;
        }
      }
      if (x == w) break;
    }
    // The point lies in this window though no host matched, so the window itself answers and none
    // below it is tried.
    return top;
  }
  return nullptr;
}

}  // namespace kv::ui

// ---- window classes ---------------------------------------------------------------

namespace {
// Guards both the counter and the table of names in AfxRegisterWndClass.
std::mutex g_classLock;
int g_classCounter = 0;
}  // namespace

// Equal arguments give the same class: the first combination is registered as "Afx:1", and asking
// again returns that name without registering anything. The pointer stays valid because map
// entries do not move and none is erased. The lock is held during RegisterClassObject, which
// therefore must not call back into this function.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, COLORREF background, HICON icon) {
  static std::map<std::tuple<UINT, HCURSOR, COLORREF, HICON>, std::string> names;
  std::lock_guard g(g_classLock);
  auto key = std::make_tuple(classStyle, cursor, background, icon);
  auto it = names.find(key);
  if (it != names.end()) return it->second.c_str();
  std::string name = "Afx:" + std::to_string(++g_classCounter);
  kv::ui::RegisterClassObject(
      std::make_unique<kv::ui::WindowClass>(name, classStyle, cursor, background, icon));
  return names.emplace(key, name).first->second.c_str();
}

namespace kv {
bool RegisterWindowClass(const std::string& name, UINT classStyle, HCURSOR cursor,
                         COLORREF background) {
  // An empty name is the only thing refused.
  if (name.empty()) return false;
  ui::RegisterClassObject(std::make_unique<ui::WindowClass>(name, classStyle, cursor, background));
  return true;
}
}  // namespace kv

// ---- screen changes ---------------------------------------------------------------------

namespace kv::ui {

namespace {

void ReportDisplayChange(HWND hwnd) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The primary screen can be missing for a moment while monitors change, and the window may be
  // gone.
  if (!screen || !IsWindow(hwnd)) return;
  // Qt's geometry is in device-independent pixels; the message carries real ones. A screen of 1280
  // by 720 at a ratio of 1.5 is reported as 1920 by 1080.
  const QSize size = screen->geometry().size() * screen->devicePixelRatio();
  if (CWnd* wnd = CWnd::FromHandle(hwnd))
    wnd->SendMessage(WM_DISPLAYCHANGE, WPARAM(screen->depth()), MAKELPARAM(size.width(), size.height()));
}

// Every screen is watched, but only the one that is primary when the signal arrives is reported,
// so the watch stays right when the primary screen changes.
void WatchScreenGeometry(QScreen* screen, QWidget* context, HWND hwnd) {
  QObject::connect(screen, &QScreen::geometryChanged, context, [screen, hwnd] {
    if (screen == QGuiApplication::primaryScreen()) ReportDisplayChange(hwnd);
  });
}

}  // namespace

// Sends WM_DISPLAYCHANGE to `wnd` from now on. The window needs its widget already, or nothing is
// watched. Call it once per window: a second call adds a second set of connections, and each
// change would be reported twice.
void WatchDisplayChanges(CWnd* wnd) {
  kv::EnsureUiApplication();
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  QWidget* context = core ? core->widget.data() : nullptr;
  if (!context) return;
  // The connections end with the window's widget.
  const HWND hwnd = wnd->GetSafeHwnd();
  for (QScreen* screen : QGuiApplication::screens()) WatchScreenGeometry(screen, context, hwnd);
  auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
  // A screen plugged in later is not in the list above and gets its watch here.
  QObject::connect(app, &QGuiApplication::screenAdded, context,
                   [context, hwnd](QScreen* screen) { WatchScreenGeometry(screen, context, hwnd); });
  // A switch to another primary screen need not change any geometry, so it is reported separately.
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, [hwnd] { ReportDisplayChange(hwnd); });
}

}  // namespace kv::ui
