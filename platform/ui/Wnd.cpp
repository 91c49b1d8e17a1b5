/*
 * Puts a Windows-style window interface on top of Qt widgets: window objects, their messages,
 * geometry, visibility, focus, capture, timers and scroll bars, and the pumping of events. A CWnd
 * finds its lasting state, a WindowCore, through its handle, and the core holds the widget that Qt
 * shows. A message given to WindowProc goes to OnWndMsg, which unpacks it for a handler; the base
 * handlers mostly fall back through Default to DefWindowProc, where the window class and then the
 * core finish it. Posts, and sends from other threads, reach the user-interface thread as Qt
 * events for one receiver. Handlers may destroy the window they run for, so code that carries on
 * after a message looks the handle up again before using the core.
 */
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/gfx/ApplicationMaker.h"
#include "platform/gfx/Region.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/XServer.h"

using kv::ui::WindowCore;

IMPLEMENT_DYNAMIC(CWnd, CObject)

const CWnd wndTop;
// SetWindowPos recognises these markers, wndTop included, by their address and not by their
// contents. They have no window of their own, so a copy of one would match none of the marker
// branches there.
const CWnd wndBottom;
const CWnd wndTopMost;
const CWnd wndNoTopMost;

namespace kv::ui {

namespace {

// Posted messages travel as Qt events to one receiver on the user-interface thread,
// which keeps them in the order they were posted.
class PostedMessage : public QEvent {
 public:
  // registerEventType hands out a new number at each call, so the first one is kept for the life
  // of the process. The initialisation of a local static is thread-safe, which matters here
  // because a worker may be the first to post.
  static QEvent::Type Kind() {
    static const auto kind = QEvent::Type(QEvent::registerEventType());
    return kind;
  }
  // The event carries the handle and not the core: the window may be destroyed while the event
  // waits in the queue, and PostReceiver looks the handle up again on delivery.
  PostedMessage(HWND hwnd, UINT m, WPARAM w, LPARAM l)
      : QEvent(Kind()), hwnd(hwnd), message(m), wParam(w), lParam(l) {}
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A message sent from another thread: the sender waits until the user-interface thread
// has handled it (or will not handle it any more).
struct CrossThreadSend {
  // These four are filled in by the sender before the send is put in the waiting list and are only
  // read afterwards, so they need no lock.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Written by Finish under the lock and read by the sender once `done` is set. It stays 0 when
  // nobody handles the message.
  LRESULT result = 0;
  // What the sender really waits for. It covers an answer that comes before the wait has begun as
  // well as a wake-up without an answer.
  bool done = false;
  // Set by whoever handles the message: the event loop, or a user-interface thread that
  // serves sends while it waits for a worker (ServeSentMessagesUntil). Only one of them runs it.
  std::atomic<bool> taken{false};
  // Guards `result` and `done`. `taken` is atomic and stands apart, because it is claimed before
  // there is anything to answer.
  std::mutex lock;
  std::condition_variable answered;

  // To be called only by the party that changed `taken` from false to true, so a send is answered
  // once. The sender is woken after the lock is released, so that it does not run straight into a
  // lock still held here.
  void Finish(LRESULT r) {
    {
      std::lock_guard g(lock);
      result = r;
      done = true;
    }
    answered.notify_all();
  }
};

// Carries a send through Qt's event queue. The event and the sender share the send, so it lives on
// whichever of them finishes first.
class SentMessage : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto kind = QEvent::Type(QEvent::registerEventType());
    return kind;
  }
  explicit SentMessage(std::shared_ptr<CrossThreadSend> send) : QEvent(Kind()), send(std::move(send)) {}
  // Dropped unhandled (the application went away): the sender must not wait on.
  ~SentMessage() override {
    // After a normal delivery `taken` is already true and nothing happens here. Only an event that
    // goes away undelivered wins the exchange, and its sender then gets 0.
    if (send && !send->taken.exchange(true)) send->Finish(0);
  }
  std::shared_ptr<CrossThreadSend> send;
};

// Atomic because sending threads read it without a lock. While it is false, a send from another
// thread returns 0 instead of waiting.
std::atomic<bool> g_servingOtherThreads{true};
// Depth of PumpUiEventsDroppingClose calls (they nest when a pumped handler pumps again).
int g_dropCloseDepth = 0;

// Senders waiting for an answer; told when the user-interface thread stops serving them.
std::mutex& WaitingSendsLock() {
  static std::mutex lock;
  return lock;
}
// The list holds weak pointers, so it does not keep a finished send alive. Expired entries are
// swept out when the next send comes in.
std::vector<std::weak_ptr<CrossThreadSend>>& WaitingSends() {
  static std::vector<std::weak_ptr<CrossThreadSend>> waiting;
  return waiting;
}
// Told of every new send (under WaitingSendsLock), for a user-interface thread that waits
// for a worker.
std::condition_variable& SendArrived() {
  static std::condition_variable arrived;
  return arrived;
}

// Runs a waiting send on the user-interface thread unless the event loop already took it.
void HandleSend(const std::shared_ptr<CrossThreadSend>& send) {
  // The exchange lets exactly one of the event loop and ServeSentMessagesUntil run the message.
  // The loser leaves without answering, since the winner will call Finish.
  if (send->taken.exchange(true)) return;
  // The window may have gone since the message was sent; its sender then gets 0 rather than
  // waiting on.
  WindowCore* core = WindowCore::FromHandle(send->hwnd);
  send->Finish(core ? core->Send(send->message, send->wParam, send->lParam) : 0);
  FlushGraveyard();
}

// Qt delivers an event on the thread its receiver belongs to, so this one object brings posts and
// sends from other threads over to the user-interface thread.
class PostReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == SentMessage::Kind()) {
      auto* sm = static_cast<SentMessage*>(e);
      HandleSend(std::move(sm->send));
      return true;
    }
    if (e->type() != PostedMessage::Kind()) return QObject::event(e);
    auto* pm = static_cast<PostedMessage*>(e);
    WindowCore* core = WindowCore::FromHandle(pm->hwnd);
    // A post to a window that is gone is consumed silently. A posted close is dropped, not put
    // off, while PumpUiEventsDroppingClose runs: it does not come back when that call ends.
    if (!core || (pm->message == WM_CLOSE && g_dropCloseDepth > 0)) return true;
    MSG msg{pm->hwnd, pm->message, pm->wParam, pm->lParam, 0,
            POINT{InputPosition().x(), InputPosition().y()}};
    // While the depth is above zero DestroyCore leaves widgets to deleteLater, so a widget
    // destroyed by a handler is not deleted under code that is still running further up the stack.
    ++EventDepth();
    bool swallowed = false;
    // The target is asked first, then its parents up to and including the top-level window; the
    // first that returns TRUE swallows the message. For a button in a dialog that means the
    // button, then the dialog, but not the dialog's owner, since the walk ends at the first window
    // that is not a child.
    for (WindowCore* c = core; c && !swallowed; c = c->IsChild() ? c->parent : nullptr) {
      if (!c->wnd || c->destroyed) break;
      swallowed = c->wnd->PreTranslateMessage(&msg);
      // If a PreTranslateMessage destroyed the target there is nobody left to receive the message,
      // so it counts as swallowed whatever was returned.
      if (core->destroyed) swallowed = true;
    }
    if (!swallowed) core->Send(pm->message, pm->wParam, pm->lParam);
    --EventDepth();
    FlushGraveyard();
    return true;
  }
};

PostReceiver* Receiver() {
  // Made once, by whichever thread posts first.
  static PostReceiver* const receiver = [] {
    kv::EnsureUiApplication();
    auto* r = new PostReceiver;
    // The first post may come from a worker, and the receiver would then belong to that worker's
    // thread. Moving it makes Qt deliver its events on the application's thread.
    r->moveToThread(qApp->thread());
    return r;
  }();
  return receiver;
}

void DestroyCore(WindowCore* core);

// Blocks the calling thread until the message is answered. The send is entered both in the waiting
// list and in Qt's event queue: the list serves a user-interface thread that is itself waiting for
// a worker, the queue serves the normal event loop, and `taken` decides between them. Without a
// handle, an application or service for other threads the answer is 0 at once.
LRESULT SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd || !QCoreApplication::instance() || !g_servingOtherThreads) return 0;
  auto send = std::make_shared<CrossThreadSend>();
  send->hwnd = hwnd;
  send->message = message;
  send->wParam = wParam;
  send->lParam = lParam;
  {
    std::lock_guard g(WaitingSendsLock());
    auto& waiting = WaitingSends();
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [](const auto& w) { return w.expired(); }),
                  waiting.end());
    waiting.push_back(send);
  }
  SendArrived().notify_all();
  // Checked again after the entry: a stop that came between the first check and the
  // entry found the list without this send.
  if (!g_servingOtherThreads) return 0;
  // Qt owns the event from here on and deletes it after delivery or when it drops the queue; the
  // event's destructor then releases the sender if the message was not run.
  QCoreApplication::postEvent(Receiver(), new SentMessage(send));
  std::unique_lock wait(send->lock);
  send->answered.wait(wait, [&] { return send->done; });
  return send->result;
}

// Takes the core out of the lists of its parent and its owner and out of the top-level order, so
// that later walks do not meet it. The core's own `parent` and `owner` pointers are left as they
// are.
void DetachFromFamily(WindowCore* core) {
  if (core->parent) {
    auto& v = core->parent->children;
    v.erase(std::remove(v.begin(), v.end(), core), v.end());
  }
  if (core->owner) {
    auto& v = core->owner->owned;
    v.erase(std::remove(v.begin(), v.end(), core), v.end());
  }
  auto& z = TopLevelZOrder();
  z.erase(std::remove(z.begin(), z.end(), core), z.end());
  if (LastRaisedTopLevel() == core) LastRaisedTopLevel() = nullptr;
}

// Destroys every window of a list (children or owned windows). One that is already on its
// way out further up the call chain (its destructor destroys this window, say) finishes
// there: it only loses its link to us, which is gone when it gets back to it.
void DestroyFamily(std::vector<WindowCore*>& family, WindowCore* WindowCore::*link) {
  // Destroying one member can take others with it, so the front is fetched afresh on each round
  // instead of keeping an iterator. `link` names the member's pointer back to us: `owner` for
  // owned windows, `parent` for children.
  while (!family.empty()) {
    WindowCore* member = family.front();
    if (member->destroying) {
      family.erase(family.begin());
      member->*link = nullptr;
      // Its widget must not go down with ours: it is still in use back up the chain.
      if (QWidget* w = member->widget; w && w->parentWidget()) {
        w->hide();
        w->setParent(nullptr);
      }
    } else {
      // The loop moves on because DestroyCore, through DetachFromFamily, takes the member out of
      // this very list.
      DestroyCore(member);
    }
  }
}

// The window that takes the keyboard once the top-level window `core`, about to be hidden
// or destroyed, has gone, as on Windows: null unless `core` has the keyboard on a bare X
// server. There nobody else hands it on: the X server leaves it on the root window, no
// window of the program would be active, and the keys typed next would reach whatever
// window lies under the mouse. (A window manager hands it on itself.) The X server is
// asked, not the toolkit: the toolkit learns of a change of the keyboard only later.
QPointer<QWidget> KeyboardHeir(WindowCore* core) {
  QWidget* w = core->widget;
  if (core->IsChild() || !w || !w->isVisible() || !HasXKeyboard(w) || XWindowManagerRuns()) return nullptr;
  // An owner that is being destroyed cannot take the keyboard, so the heir is then looked for
  // without one.
  WindowCore* owner = core->owner && !core->owner->destroying ? core->owner : nullptr;
  return ActivationHeir(owner ? owner->widget.data() : nullptr, w);
}

// Hands the keyboard to `heir` once the window that had it is hidden.
void HandKeyboardOn(const QPointer<QWidget>& heir) {
  // The heir was chosen before the window's last messages ran. By now it may be deleted, which
  // empties the QPointer, or be hidden or disabled, and then the keyboard is not given to it.
  if (heir && heir->isVisible() && heir->isEnabled()) GiveXKeyboardTo(heir);
}

// The one way a window ends. The flag is set first, so that a handler, or the destructor of the
// window's object, that asks for destruction again returns at once. The messages go out while the
// core can still be found by its handle; the links, the widget and the core itself are taken down
// afterwards.
void DestroyCore(WindowCore* core) {
  if (core->destroying) return;
  core->destroying = true;
  // Asked before anything is hidden: KeyboardHeir gives an heir only for a window that is still
  // visible and has the keyboard.
  const QPointer<QWidget> heir = KeyboardHeir(core);
  const HWND hwnd = core->Handle();
  if (CaptureCore() == core) ReleaseCapture();
  // The focus may sit in a control deep inside the window, so the walk climbs from the focused
  // core through its parents. It is cleared if the dying window lies on that path.
  for (WindowCore* f = FocusCore(); f; f = f->IsChild() ? f->parent : nullptr)
    if (f == core) {
      SetFocusCore(nullptr);
      break;
    }
  // Owned windows go first, then the window is told, then its children (each told and
  // finished), then the window's final message.
  DestroyFamily(core->owned, &WindowCore::owner);
  core->Send(WM_DESTROY);
  DestroyFamily(core->children, &WindowCore::parent);
  for (auto& [id, timer] : core->timers)
    if (core->widget) core->widget->killTimer(timer);
  core->timers.clear();
  if (DragCore() == core) DragCore() = nullptr;
  ForgetToolTipOwner(hwnd);
  // Noted before the final message, because its handler may delete the program's own object; the
  // core's fields are then no guide to who has to delete what.
  CWnd* object = core->wnd;
  const bool owns = core->ownsObject;
  core->Send(WM_NCDESTROY);
  // An object of the program's own may be gone now (self-deleting windows); one the
  // layer made for a standard control is the layer's to delete.
  if (owns && object) {
    // With its handle cleared the object's destructor finds no core, so it does not try to destroy
    // the window a second time.
    object->m_hWnd = nullptr;
    delete object;
  }
  (void)hwnd;
  core->wnd = nullptr;
  core->destroyed = true;
  core->LeaveParentPixels(false);
  // From here on the handle finds nothing. Callers further up the stack notice the destruction in
  // just this way, by looking the handle up after a message.
  UnregisterCore(core);
  DetachFromFamily(core);
  // The focus was cleared before the messages went out, but one of their handlers may have given
  // it back to this window.
  if (FocusCore() == core) FocusCore() = nullptr;
  if (core->host) core->host->DetachCore();
  if (QWidget* w = core->widget) {
    w->hide();
    HandKeyboardOn(heir);
    // Cut loose from its Qt parent first: a Qt parent deletes its child widgets, and this one's
    // end is settled right below.
    w->setParent(nullptr);
    // Inside an event the widget may be the very one whose event is running, so Qt deletes it
    // later. Outside of events it can go at once.
    if (EventDepth() > 0)
      w->deleteLater();
    else
      delete w;
  }
  core->widget = nullptr;
  core->host = nullptr;
  BuryCore(core);
  FlushGraveyard();
}

// Top-level windows with a sizing border keep to their tracking sizes (WM_GETMINMAXINFO)
// whoever sizes them.
bool KeepsTrackSizes(const WindowCore& core) { return !core.IsChild() && (core.style & WS_THICKFRAME); }

// The window manager keeps an owned window above its owner only when the window is one of
// the transient kinds (a dialog, a tool window) and names its owner: an owned window with
// a caption is a dialog, an owned pop-up without one a tool window. A window without an
// owner is an application window of its own, never transient for a hidden window.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned) {
  Qt::WindowFlags f = Qt::Window;
  // WS_CAPTION consists of two bits, and one of them alone is a plain border, so both must be set.
  // An owned window with a caption becomes Qt::Dialog; an owned pop-up with only the border bit
  // becomes a frameless Qt::Tool; a captioned window without an owner stays Qt::Window.
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  if (caption && owned) f = Qt::Dialog;
  else if (style & WS_POPUP && !caption && owned) f = Qt::Tool | Qt::FramelessWindowHint;
  else if (!caption) f |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOOLWINDOW) f |= Qt::Tool;
  if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  return f;
}

// Follows parents only, not owners: a control in a dialog gives the dialog, not the window that
// owns the dialog. Null stays null.
WindowCore* TopLevelOf(WindowCore* c) {
  while (c && c->IsChild() && c->parent) c = c->parent;
  return c;
}

}  // namespace

// False on every thread until the application object exists. A SendMessage made that early
// therefore takes the path for other threads and returns 0.
bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool DroppingCloseRequests() { return g_dropCloseDepth > 0; }

void SetServingOtherThreads(bool serving) {
  // The flag changes before the list is gathered. A sender that entered the list earlier is
  // released below, and one that enters later sees the flag at its second check, so neither is
  // left waiting.
  g_servingOtherThreads = serving;
  if (serving) return;
  // Whoever waits now would wait for ever.
  std::vector<std::shared_ptr<CrossThreadSend>> waiting;
  {
    std::lock_guard g(WaitingSendsLock());
    for (auto& w : WaitingSends())
      if (auto send = w.lock()) waiting.push_back(std::move(send));
    WaitingSends().clear();
  }
  // Answered after WaitingSendsLock is released, so the two locks are not held together here. A
  // send whose handler is already running is `taken` and gets its real answer from there.
  for (auto& send : waiting)
    if (!send->taken.exchange(true)) send->Finish(0);
}

// Lets the user-interface thread wait for a worker that may itself be blocked in a SendMessage to
// one of our windows; a plain wait would leave both waiting for each other. On any other thread it
// returns at once, without waiting for `done`.
void ServeSentMessagesUntil(const std::function<bool()>& done) {
  if (!OnUiThread()) return;
  while (!done()) {
    std::vector<std::shared_ptr<CrossThreadSend>> sends;
    {
      std::unique_lock l(WaitingSendsLock());
      // Runs under WaitingSendsLock and fills `sends` afresh each time it is asked. The shared
      // pointers keep the sends alive once the lock is released.
      auto pending = [&] {
        sends.clear();
        for (const auto& w : WaitingSends())
          if (auto send = w.lock(); send && !send->taken) sends.push_back(std::move(send));
        return !sends.empty();
      };
      // `done` may change without a word to us: looked at again every few milliseconds.
      if (!pending()) SendArrived().wait_for(l, std::chrono::milliseconds(2), pending);
    }
    // Run without the lock, so that workers can enter new sends while a handler is busy. The Qt
    // event for the same send is still in the queue; when it arrives it finds `taken` set and does
    // nothing.
    for (const auto& send : sends) HandleSend(send);
  }
}

void ApplyWindowIcon(WindowCore& core) {
  if (!core.widget || core.IsChild()) return;
  QIcon icon;
  // Both of the window's own icons go into one QIcon, from which Qt picks by size. The class icon
  // counts only when neither is set, and with no icon at all an empty QIcon takes away what was
  // shown before.
  for (HICON own : core.icons)
    if (own) icon.addPixmap(QPixmap::fromImage(own->image));
  if (icon.isNull() && core.cls && core.cls->Icon()) icon.addPixmap(QPixmap::fromImage(core.cls->Icon()->image));
  core.widget->setWindowIcon(icon);
}

}  // namespace kv::ui

using namespace kv::ui;

// ---- construction -------------------------------------------------------------------

CWnd::CWnd() = default;

// By the time this runs the derived part of the object is gone, so the messages of the destruction
// reach the CWnd versions of the handlers. A derived class whose own WM_DESTROY handling matters
// has to destroy its window earlier.
CWnd::~CWnd() {
  if (WindowCore* core = WindowCore::FromHandle(m_hWnd); core && core->wnd == this) {
    // The object is already being destroyed, so DestroyCore must not delete it again as one the
    // layer owns.
    core->ownsObject = false;
    DestroyWindow();
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  return core ? core->wnd : nullptr;
}

WindowCore* CWnd::Core() const {
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  return core && core->wnd == this ? core : WindowCore::FromHandle(m_hWnd);
}

// Called before anything is made. An override may change the fields it is given, since CreateEx
// reads class, style, parent and place back from the structure, or return FALSE to stop the
// creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// Adds WS_CHILD, so a parent with a live window is required: CreateEx refuses a child without one.
BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* createParam) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parentOrOwner, UINT id, void* createParam) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top,
                  parentOrOwner ? parentOrOwner->m_hWnd : nullptr, id, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parentOrOwner, UINT id,
                    void* createParam) {
  kv::EnsureUiApplication();
  // An object stands for one window at a time; it can be used again once that window is destroyed.
  if (WindowCore::FromHandle(m_hWnd)) return FALSE;
  // The structure has height before width and y before x, the reverse of the parameters.
  CREATESTRUCT cs{createParam, nullptr, parentOrOwner, height, width, y, x, style,
                  windowName, className, exStyle};
  if (!PreCreateWindow(cs)) return FALSE;
  const WindowClass* cls = FindWindowClass(cs.lpszClass ? cs.lpszClass : "AfxWnd");
  if (!cls) return FALSE;
  WindowCore* parentCore = WindowCore::FromHandle(cs.hwndParent);
  // Read from the structure and not from the parameter, because PreCreateWindow may have changed
  // the style.
  const bool child = cs.style & WS_CHILD;
  if (child && !parentCore) return FALSE;

  auto* core = new WindowCore;
  core->wnd = this;
  core->cls = cls;
  // Visibility is held back until the end. ShowWindow compares the wish with this bit, so a bit
  // set now would make it take the window for one already shown and skip WM_SHOWWINDOW.
  core->style = cs.style & ~WS_VISIBLE;
  core->exStyle = cs.dwExStyle;
  // Only children have an id; one passed for a top-level window is dropped, and GetDlgCtrlID gives
  // 0 for it.
  core->id = child ? id : 0;
  core->text = cs.lpszName ? cs.lpszName : "";
  QWidget* parentWidget = nullptr;
  if (child) {
    core->parent = parentCore;
    parentCore->children.push_back(core);
    parentWidget = parentCore->widget;
  } else if (parentCore) {
    // Owners are always top-level windows. If a control is passed, the window it sits in becomes
    // the owner.
    WindowCore* owner = TopLevelOf(parentCore);
    core->owner = owner;
    owner->owned.push_back(core);
    parentWidget = owner->widget;
  }
  RegisterCore(core);
  m_hWnd = core->Handle();
  core->host = cls->CreateHost(*core, parentWidget);
  core->widget = core->host->Widget();
  core->host->ready = true;
  QWidget* w = core->widget;
  // Every window hears the mouse move over it, buttons down or not.
  w->setMouseTracking(true);
  core->host->InputWidget()->setMouseTracking(true);
  if (!child) {
    // Parent and flags are set in one call, because changing a widget's parent alone resets its
    // window flags.
    w->setParent(parentWidget, cls->TopLevelKind(TopLevelFlags(cs.style, cs.dwExStyle, parentWidget != nullptr)));
    RaiseTopLevel(core);
    ApplyWindowIcon(*core);
  }
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  if (core->style & WS_DISABLED)
    w->setEnabled(false);
  else if (!child && !w->isEnabled())
    w->setEnabled(true);  // the toolkit would take a disabled owner's state over
  core->UpdateFrame();
  // Negative sizes count as zero.
  QRect geometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
  cls->AdjustGeometry(*core, geometry);
  // A child's place is given in the parent's client area, while Qt counts from the corner of the
  // parent widget. With a client area that begins at (2,20), a child asked for at (10,5) lands at
  // (12,25).
  if (child) geometry.translate(parentCore->ClientRectInWidget().topLeft());
  w->setGeometry(geometry);
  // Qt shows every child that was never hidden on purpose together with its parent; a
  // window made without WS_VISIBLE stays hidden until it is shown.
  if (child) w->hide();
  w->setFont(QtFontFor(nullptr));
  cls->SetText(*core, core->text);
  cls->Created(*core);
  core->UpdateFrame();

  // A copy, because the calls below can destroy the window and even delete this object. The local
  // handle can still be looked up then, a member could not be read.
  const HWND hwnd = m_hWnd;
  // The object sees its window before the first message, as when it subclasses one.
  PreSubclassWindow();
  if (!WindowCore::FromHandle(hwnd)) return FALSE;
  if (KeepsTrackSizes(*core)) {
    // No size at all, or a place off the screens (one saved on a screen that is gone),
    // asks for the default place: centred in the work area. Any other place grows to the
    // minimum tracking size first and then lies wholly in the work area.
    const MINMAXINFO mmi = AskMinMaxInfo(*core);
    if (!WindowCore::FromHandle(hwnd)) return FALSE;
    geometry = UsableWindowRect(mmi, geometry);
    // The window manager learns the smallest size too (the size hints of the window), so
    // that a user's drag at the frame stops there as the program's own sizing does.
    w->setMinimumSize(TrackSizeWithin(mmi, QSize(1, 1)));
    w->setGeometry(geometry);
  }
  // A zero answer to WM_NCCREATE or -1 to WM_CREATE calls the creation off. The handler may have
  // destroyed the window itself, hence the look-up before DestroyCore.
  if (!core->Send(WM_NCCREATE, 0, LPARAM(&cs))) {
    if (WindowCore::FromHandle(hwnd)) DestroyCore(core);
    return FALSE;
  }
  if (core->Send(WM_CREATE, 0, LPARAM(&cs)) == -1) {
    if (WindowCore::FromHandle(hwnd)) DestroyCore(core);
    return FALSE;
  }
  if (!WindowCore::FromHandle(hwnd)) return FALSE;
  // Size and place are sent after WM_CREATE has succeeded, so that a size handler can arrange the
  // controls the create handler made.
  core->SendSizeMove();
  if (!WindowCore::FromHandle(hwnd)) return FALSE;
  core->created = true;
  if (child && parentCore && !(cs.dwExStyle & WS_EX_NOPARENTNOTIFY))
    parentCore->Send(WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, core->id), LPARAM(hwnd));
  if (cs.style & WS_VISIBLE && WindowCore::FromHandle(hwnd)) ShowWindow(SW_SHOW);
  return WindowCore::FromHandle(hwnd) != nullptr;
}

// Returns FALSE if there is no window. An object that deletes itself in PostNcDestroy is gone when
// this returns, so the caller must not touch it then.
BOOL CWnd::DestroyWindow() {
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  if (!core) return FALSE;
  DestroyCore(core);
  return TRUE;
}

// The last call a program's own object gets for its window, with the handle already cleared: the
// place for an override to delete the object. Objects made by the layer do not get here, because
// the layer deletes them itself.
void CWnd::PostNcDestroy() {}

// Puts this object in the place of the one attached to an existing window; the window and its
// state in the core stay. It fails if there is no such window or if this object already has one.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core || WindowCore::FromHandle(m_hWnd)) return FALSE;
  CWnd* old = core->wnd;
  if (old && old != this) {
    // Cleared before the delete, or the old object's destructor would destroy the window that is
    // being taken over. An old object that belongs to the program merely loses its window.
    old->m_hWnd = nullptr;
    if (core->ownsObject) delete old;
  }
  // The new object belongs to the program, so the layer must not delete it with the window.
  core->ownsObject = false;
  core->wnd = this;
  m_hWnd = hwnd;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* item = parent ? parent->GetDlgItem(int(id)) : nullptr;
  return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// The counterpart of SubclassWindow: the window lives on with a fresh object that the layer owns,
// so the core is not left without one. It returns null if this object is not the one attached.
HWND CWnd::UnsubclassWindow() {
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  if (!core || core->wnd != this) return nullptr;
  const HWND hwnd = m_hWnd;
  CWnd* object = MakeDefaultObject(*core->cls);
  if (!object) object = new CWnd;
  object->m_hWnd = hwnd;
  core->wnd = object;
  core->ownsObject = true;
  m_hWnd = nullptr;
  return hwnd;
}

// Called for a new window before its first creation message and for a window just taken over by
// SubclassWindow. In both cases the handle is already set, so set-up that needs the window and
// must cover both belongs here.
void CWnd::PreSubclassWindow() {}

// ---- messages ---------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Window code runs on the user-interface thread only.
  if (!OnUiThread()) return SendFromOtherThread(m_hWnd, message, wParam, lParam);
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  return core ? core->Send(message, wParam, lParam) : 0;
}

// On the user-interface thread a dead window is refused at once. Elsewhere TRUE means no more than
// that the message was queued, and if the window is gone by then it is dropped on delivery.
// Anything wParam or lParam points to must live until the message is handled, not just until this
// returns.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (!m_hWnd) return FALSE;
  if (OnUiThread() && !WindowCore::FromHandle(m_hWnd)) return FALSE;
  QCoreApplication::postEvent(Receiver(), new PostedMessage(m_hWnd, message, wParam, lParam));
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // TRUE from OnWndMsg means that a handler ran and `result` is set. Anything else goes on to the
  // default handling.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  if (!core) return 0;
  LRESULT result = 0;
  // The window class, which knows the behaviour of a standard control, comes before the general
  // defaults of the core.
  if (core->cls->Proc(*core, message, wParam, lParam, &result)) return result;
  // The class may have destroyed the window while handling the message; nothing more is done for
  // it then.
  if (core->destroyed) return result;
  return core->DefaultProc(message, wParam, lParam);
}

// Passes on the current message with the parameters it arrived with. A handler that changes its
// own arguments and then calls the base version has no effect on the default handling. It is meant
// to be called from inside a handler, as it reads the message being handled.
LRESULT CWnd::Default() {
  const MSG* m = CurrentMsg();
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() { return CurrentMsg(); }

// Asked for posted messages before they are delivered, first on the target and then on its
// parents. TRUE means the message is used up and WindowProc will not see it.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menus and accelerators (no control) send plain commands; a control's notification
  // code goes with it, so only its clicks (code 0) reach the command handlers.
  const int code = lParam ? int(HIWORD(wParam)) : CN_COMMAND;
  // The low word is the command id. A menu command with id 100 becomes (100, CN_COMMAND) whatever
  // its high word holds, while a control's notification with code 5 becomes (100, 5).
  return OnCmdMsg(LOWORD(wParam), code, nullptr, false);
}

BOOL CWnd::OnCmdMsg(UINT, int, CCmdUI*, bool) { return FALSE; }

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

// For a control class to override: here a control hears the messages about itself that went to its
// parent. TRUE uses the message up, and the parent's own handler is not called.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// Runs on the parent and offers the message to the child's object. A handle that is unknown or
// names this window itself is not reflected, and the ordinary handling goes on.
BOOL CWnd::ReflectChildNotify(HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result) {
  CWnd* wnd = FromHandle(child);
  if (!wnd || wnd == this) return FALSE;
  return wnd->OnChildNotify(message, wParam, lParam, result);
}

namespace {
CWnd* WndFromParam(WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); }
CPoint Pt(LPARAM l) { return LParamToPoint(l); }
}  // namespace

// Unpacks wParam and lParam for the handler of each message. It returns TRUE once a handler was
// called, with 0 as the result where the handler returns nothing, and FALSE where WindowProc
// should go on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  switch (message) {
    case WM_COMMAND: {
      // The control's own handling comes first; then the window's commands.
      if (lParam && ReflectChildNotify(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
      if (!OnCommand(wParam, lParam)) return FALSE;
      *result = 0;
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      // As with commands, the control that sent the notification is asked before the window's own
      // OnNotify.
      if (hdr && ReflectChildNotify(hdr->hwndFrom, message, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
      if (!OnNotify(wParam, lParam, &r)) return FALSE;
      *result = r;
      return TRUE;
    }
    case WM_CREATE: r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: r = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)); break;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    // Positions are signed, unlike sizes: a window left of the screen's origin has a negative x.
    // The word 0xFFFF must arrive as -1 here, where LOWORD would give 65535.
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_SHOWWINDOW: OnShowWindow(BOOL(wParam), UINT(lParam)); break;
    case WM_ENABLE: OnEnable(BOOL(wParam)); break;
    case WM_CLOSE: OnClose(); break;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), Pt(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), Pt(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), Pt(lParam)); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), Pt(lParam)); break;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), Pt(lParam)); break;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), Pt(lParam)); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), Pt(lParam)); break;
    case WM_MBUTTONDOWN: OnMButtonDown(UINT(wParam), Pt(lParam)); break;
    case WM_MBUTTONUP: OnMButtonUp(UINT(wParam), Pt(lParam)); break;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(UINT(wParam), Pt(lParam)); break;
    case WM_MOUSEWHEEL:
      // The high word is the signed turn of the wheel. Without the cast to short a turn of -120,
      // stored as 0xFF88, would arrive as 65416.
      r = OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), Pt(lParam));
      break;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_MOUSEHOVER: OnMouseHover(UINT(wParam), Pt(lParam)); break;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYUP: OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYDOWN: OnSysKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSKEYUP: OnSysKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SYSCHAR: OnSysChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SETFOCUS: OnSetFocus(WndFromParam(wParam)); break;
    case WM_KILLFOCUS: OnKillFocus(WndFromParam(wParam)); break;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); break;
    case WM_DRAWITEM:
      OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    case WM_MEASUREITEM:
      OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      r = TRUE;
      break;
    case WM_DELETEITEM: {
      auto* del = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
      // There is no handler of the window's own for this message: either the control takes it or
      // it goes on to the default handling.
      if (!del || !ReflectChildNotify(del->hwndItem, message, wParam, lParam, &r)) return FALSE;
      r = TRUE;
      break;
    }
    case WM_CONTEXTMENU: OnContextMenu(WndFromParam(wParam), Pt(lParam)); break;
    case WM_SETCURSOR:
      r = OnSetCursor(WndFromParam(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_NCHITTEST: r = OnNcHitTest(Pt(lParam)); break;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(UINT(wParam), Pt(lParam)); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      auto* bar = reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      // A bar that is a control gets the message first, and if it takes it the window's scroll
      // handler is not called. A zero lParam stands for the window's own scroll bar, and there is
      // nobody to ask.
      if (lParam && ReflectChildNotify(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &r)) break;
      if (message == WM_HSCROLL)
        OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
      else
        OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
      break;
    }
    case WM_GETDLGCODE: r = OnGetDlgCode(); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The colour messages have consecutive numbers, so the difference gives the kind of control:
      // 0 for WM_CTLCOLORMSGBOX, 1 for WM_CTLCOLOREDIT, up to 6 for WM_CTLCOLORSTATIC.
      r = LRESULT(OnCtlColor(reinterpret_cast<CDC*>(wParam),
                             CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                             message - WM_CTLCOLORMSGBOX));
      break;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      break;
    case WM_ACTIVATEAPP: OnActivateApp(BOOL(wParam), DWORD(lParam)); break;
    case WM_CANCELMODE: OnCancelMode(); break;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); break;
    case WM_PALETTECHANGED: OnPaletteChanged(WndFromParam(wParam)); break;
    case WM_QUERYNEWPALETTE: r = OnQueryNewPalette(); break;
    default:
      return FALSE;
  }
  *result = r;
  return TRUE;
}

// ---- default handlers ---------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  // Must come while the handle is still set, because DefWindowProc finds the core through it.
  Default();
  WindowCore* core = WindowCore::FromHandle(m_hWnd);
  if (core && core->ownsObject) return;  // the layer deletes its own objects
  m_hWnd = nullptr;
  // Nothing may follow this call: an override may have deleted the object.
  PostNcDestroy();
}
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT draw) {
  LRESULT r = 0;
  // A control draws its own items if it wants to. Menu items are left out, because no control
  // window stands behind them.
  if (draw && draw->CtlType != ODT_MENU &&
      ReflectChildNotify(draw->hwndItem, WM_DRAWITEM, WPARAM(draw->CtlID), LPARAM(draw), &r))
    return;
  if (draw && draw->CtlType == ODT_MENU) {
    kv::ui::DrawMenuItem(this, draw);
    return;
  }
  Default();
}
void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  LRESULT r = 0;
  if (measure && measure->CtlType != ODT_MENU) {
    // A measure request names its control by id only, without a window handle, so the control is
    // looked up among the children. If it is missing or does not answer, the default handling
    // decides.
    if (CWnd* item = GetDlgItem(id);
        item && ReflectChildNotify(item->m_hWnd, WM_MEASUREITEM, WPARAM(id), LPARAM(measure), &r))
      return;
  }
  if (measure && measure->CtlType == ODT_MENU) {
    kv::ui::MeasureMenuItem(this, measure);
    return;
  }
  Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT) {
  LRESULT r = 0;
  const MSG* m = CurrentMsg();
  // The control chooses its brush before the window does. The message is repeated from CurrentMsg,
  // because the last parameter here is only the kind of control and no longer the message number.
  if (wnd && wnd != this && ReflectChildNotify(wnd->m_hWnd, m->message, m->wParam, m->lParam, &r))
    return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }

// ---- geometry ---------------------------------------------------------------------

void CWnd::GetWindowRect(RECT* rect) const {
  WindowCore* core = Core();
  if (!core || !core->widget) {
    *rect = RECT{0, 0, 0, 0};
    return;
  }
  QWidget* w = core->widget;
  // A RECT's right and bottom lie just past the last pixel, while QRect::right() is the last pixel
  // itself, so the edges are built from left plus width. A widget at 10 that is 100 wide gives
  // right 110, not 109.
  QRect g;
  if (core->IsChild())
    g = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  else
    g = QRect(w->pos(), w->size());
  *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CWnd::GetClientRect(RECT* rect) const {
  WindowCore* core = Core();
  const QSize s = core ? core->ClientSize() : QSize();
  *rect = RECT{0, 0, s.width(), s.height()};
}

// Without a window the point is left unchanged.
void CWnd::ClientToScreen(POINT* p) const {
  WindowCore* core = Core();
  if (!core) return;
  const QPoint o = core->ClientOriginGlobal();
  p->x += o.x();
  p->y += o.y();
}

void CWnd::ClientToScreen(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* p) const {
  WindowCore* core = Core();
  if (!core) return;
  const QPoint o = core->ClientOriginGlobal();
  p->x -= o.x();
  p->y -= o.y();
}

void CWnd::ScreenToClient(RECT* r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *r = RECT{a.x, a.y, b.x, b.y};
}

// Goes by way of screen coordinates. With client origins at (100,100) here and (150,120) in `to`,
// the point (60,30) becomes (160,130) and then (10,10). A null `to` leaves the points in screen
// coordinates.
void CWnd::MapWindowPoints(CWnd* to, POINT* points, int count) const {
  for (int i = 0; i < count; ++i) {
    ClientToScreen(&points[i]);
    if (to) to->ScreenToClient(&points[i]);
  }
}

void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const {
  // A RECT is laid out as two POINTs in a row, left and top and then right and bottom, so its
  // corners can be mapped as an array of two.
  MapWindowPoints(to, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  SetWindowPos(nullptr, x, y, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT* r, BOOL repaint) {
  MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}

// Works in a fixed order: the window may alter the request, then come size and place, stacking,
// frame, and last showing or hiding. Each step that sends messages may end the window, and the
// handle is looked up before going on. FALSE is returned while nothing has been changed yet, TRUE
// if the window goes after that.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowCore* core = Core();
  if (!core || !core->widget) return FALSE;
  const HWND hwnd = m_hWnd;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The window may still change where it goes.
    WINDOWPOS pos{hwnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags};
    core->Send(WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    if (!WindowCore::FromHandle(hwnd)) return FALSE;
    x = pos.x;
    y = pos.y;
    cx = pos.cx;
    cy = pos.cy;
    flags = pos.flags;
  }
  QWidget* w = core->widget;
  QRect g = w->geometry();
  if (!(flags & SWP_NOMOVE)) {
    QPoint p(x, y);
    // From the parent's client area to the parent widget, the same shift CreateEx makes.
    if (core->IsChild() && core->parent) p += core->parent->ClientRectInWidget().topLeft();
    g.moveTopLeft(p);
  }
  if (!(flags & SWP_NOSIZE)) {
    QRect asked(QPoint(0, 0), QSize(std::max(cx, 0), std::max(cy, 0)));
    // The class may adjust the size first; then the tracking limits are applied, so they have the
    // last word for windows with a sizing border.
    core->cls->AdjustGeometry(*core, asked);
    if (KeepsTrackSizes(*core)) {
      const MINMAXINFO mmi = AskMinMaxInfo(*core);
      if (!WindowCore::FromHandle(hwnd)) return FALSE;
      asked.setSize(TrackSizeWithin(mmi, asked.size()));
    }
    g.setSize(asked.size());
  }
  // Nothing is moved and no size or move message goes out when the geometry stays the same.
  if (g != w->geometry()) {
    const bool oldRedraw = core->redraw;
    if (flags & SWP_NOREDRAW) core->redraw = false;
    w->setGeometry(g);
    core->SendSizeMove();
    if (!WindowCore::FromHandle(hwnd)) return TRUE;
    // Put back only if the window survived; the early return above covers the case where its core
    // is no longer to be used.
    core->redraw = oldRedraw;
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == &wndTop || insertAfter == &wndTopMost) {
      if (insertAfter == &wndTopMost && !core->IsChild()) {
        core->exStyle |= WS_EX_TOPMOST;
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
      }
      // The offscreen platform cannot raise top-level windows, so only the layer's own order is
      // changed there. Children are ordinary widgets and can be raised on any platform.
      if (core->IsChild() || !OffscreenPlatform()) w->raise();
      if (!core->IsChild()) RaiseTopLevel(core);
      if (!core->IsChild() && !OffscreenPlatform()) RaiseOwnedWidgets(core);
    } else if (insertAfter == &wndBottom) {
      if (core->IsChild() || !OffscreenPlatform()) w->lower();
      if (!core->IsChild()) {
        // The order runs from the top down, so the lowest window goes to the end.
        auto& z = TopLevelZOrder();
        z.erase(std::remove(z.begin(), z.end(), core), z.end());
        z.push_back(core);
      }
    } else if (insertAfter == &wndNoTopMost) {
      core->exStyle &= ~WS_EX_TOPMOST;
      if (!core->IsChild()) w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    } else if (insertAfter) {
      if (WindowCore* other = insertAfter->Core(); other && other->widget) {
        w->stackUnder(other->widget);
        if (core->IsChild() && core->parent && other->parent == core->parent) {
          auto& v = core->parent->children;
          // The core is erased before the search, because erasing shifts the elements and would
          // spoil a position found earlier. It then goes right behind `other`, matching the
          // stacking of the widgets.
          v.erase(std::remove(v.begin(), v.end(), core), v.end());
          v.insert(std::find(v.begin(), v.end(), other) + 1, core);
        }
      }
    }
  }
  if (flags & SWP_FRAMECHANGED) {
    // Whoever changed style bits that affect the frame asks for this flag. The client area may
    // have changed with the frame, so the size is sent again even though the outer geometry is the
    // same.
    core->UpdateFrame();
    core->SendSizeMove();
    if (!WindowCore::FromHandle(hwnd)) return TRUE;
    w->update();
  }
  if (flags & SWP_SHOWWINDOW)
    ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW)
    ShowWindow(SW_HIDE);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  WindowCore* core = Core();
  if (!core) return;
  RECT me;
  GetWindowRect(&me);
  CRect area;
  CWnd* ref = alternateOwner ? alternateOwner : GetParent();
  // A top-level window is centred over the alternate owner, else over its own owner, else on the
  // screen. A child is centred in its parent's client area, and the alternate owner is ignored.
  if (ref && !core->IsChild()) {
    ref->GetWindowRect(&area);
  } else if (core->IsChild() && GetParent()) {
    GetParent()->GetClientRect(&area);
    GetParent()->ClientToScreen(&area);
  } else {
    area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  const int w = me.right - me.left, h = me.bottom - me.top;
  // With an area from 100 to 500 and a window 200 wide, the left edge comes to 100 + (400 - 200) /
  // 2 = 200.
  CPoint p(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2);
  // The sum was done in screen coordinates, but SetWindowPos takes a child's place in its parent's
  // client area.
  if (core->IsChild() && GetParent()) GetParent()->ScreenToClient(&p);
  SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw) {
  WindowCore* core = Core();
  if (!core) return 0;
  // A null or invalid region takes the shape away and makes the window rectangular again.
  if (region && region->IsValid())
    core->windowRegion = ToQRegion(*region);
  else
    core->windowRegion.reset();
  core->ApplyWindowRegion();
  if (redraw) Invalidate(TRUE);
  return 1;
}

int CWnd::GetWindowRgn(CRgn* region) const {
  WindowCore* core = Core();
  if (!core || !core->windowRegion || !region) return ERROR_REGION;
  // Starts from an empty but existing region, to which the rectangles of the stored shape are then
  // added one at a time.
  region->CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : *core->windowRegion) {
    CRgn part;
    // QRect's right and bottom are the last pixels inside, while the region wants the edges just
    // past them: a strip 10 wide from 0 has right() 9 and needs 10.
    part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    region->CombineRgn(region, &part, RGN_OR);
  }
  return region->GetType();
}

// ---- state ------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int command) {
  WindowCore* core = Core();
  if (!core || !core->widget) return FALSE;
  const HWND hwnd = m_hWnd;
  // The return value is this earlier state, not success: FALSE for a window that was hidden and
  // has now been shown.
  const bool was = core->style & WS_VISIBLE;
  const bool show = command != SW_HIDE;
  if (show != was) {
    core->Send(WM_SHOWWINDOW, show, 0);
    if (!WindowCore::FromHandle(hwnd)) return was;
  }
  QWidget* w = core->widget;
  if (show) {
    core->style |= WS_VISIBLE;
    const bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                          command != SW_SHOWMINNOACTIVE && !(core->exStyle & WS_EX_NOACTIVATE);
    // Qt reads this attribute while it shows the window, so it must be set before setVisible.
    if (!core->IsChild()) w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // A window that was hidden may have nothing valid on screen, so its whole client area is
    // marked for painting.
    if (!was) core->InvalidateClient(QRect(QPoint(0, 0), core->ClientSize()), true);
    w->setVisible(true);
    if (!core->IsChild()) {
      RaiseTopLevel(core);
      if (!OffscreenPlatform()) {
        w->raise();
        if (!was) NameOwnerToOwnedAgain(core);
        RaiseOwnedWidgets(core);
      }
      if (activate) {
        // Behind a toolkit dialog or message box that blocks it, the window waits for the
        // keyboard until that box has closed, and the box keeps it: the toolkit would hand
        // it straight back to the box, and a key pressed meanwhile would reach neither.
        if (QWidget* modal = ToolkitModalBlocking(w))
          GiveKeyboardTo(modal);
        else
          w->activateWindow();
        // An activated window takes the focus unless one of its controls has it.
        bool inside = false;
        // Looks whether the focus is already on this window or somewhere inside it; a control that
        // has it keeps it.
        for (WindowCore* f = FocusCore(); f; f = f->IsChild() ? f->parent : nullptr)
          if (f == core) inside = true;
        if (!inside) SetFocusCore(core);
        if (!WindowCore::FromHandle(hwnd)) return was;
      }
    }
    core->SendSizeMove();
    if (WindowCore::FromHandle(hwnd)) ApplyShowState(*core, command);
    // SetCapture grabs the mouse only for a visible window. One that took the capture while hidden
    // gets its grab here.
    if (WindowCore::FromHandle(hwnd) && CaptureCore() == core && !OffscreenPlatform()) w->grabMouse();
  } else {
    core->style &= ~WS_VISIBLE;
    if (QWidget::mouseGrabber() == w) w->releaseMouse();
    // Must be found before the window is hidden, because KeyboardHeir looks only at a visible
    // window. The keyboard is handed over after the hiding.
    const QPointer<QWidget> heir = KeyboardHeir(core);
    w->setVisible(false);
    HandKeyboardOn(heir);
    if (core->IsChild() && core->parent && !core->parent->cls->PaintsNatively(*core->parent)) {
      // The parent shows again where the child was.
      const QRect r = QRect(w->pos(), w->size()).translated(-core->parent->ClientRectInWidget().topLeft());
      core->parent->InvalidateClient(r, true);
      // So do the shown windows beside it that it covered.
      for (WindowCore* sibling : core->parent->children) {
        if (sibling == core || !sibling->widget || !sibling->widget->isVisible()) continue;
        // Both rectangles are in the parent widget's coordinates. If the hidden child covered
        // (10,10) to (60,60) and the sibling lies at (40,40), the overlap is 20 by 20 and, without
        // a frame, becomes (0,0) to (20,20) in the sibling.
        const QRect under = QRect(w->pos(), w->size()) & sibling->widget->geometry();
        if (!under.isEmpty())
          sibling->InvalidateClient(under.translated(-sibling->widget->pos() - sibling->ClientRectInWidget().topLeft()), true);
      }
    }
  }
  return was;
}

BOOL CWnd::IsZoomed() const {
  WindowCore* core = Core();
  // A window minimised from the maximised state may keep both marks; it counts as iconic then and
  // not as zoomed.
  return core && core->maximized && !core->minimized;
}

BOOL CWnd::IsIconic() const {
  WindowCore* core = Core();
  return core && core->minimized;
}

BOOL CWnd::IsWindowVisible() const {
  WindowCore* core = Core();
  if (!core) return FALSE;
  // Each window from this one up to its top-level window must have the style; a shown control in a
  // hidden dialog is not visible. Owners are not looked at.
  for (WindowCore* c = core; c; c = c->IsChild() ? c->parent : nullptr)
    if (!(c->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  const bool wasDisabled = core->style & WS_DISABLED;
  // Nothing changes and no WM_ENABLE goes out if the window is already in the wanted state. The
  // return value tells whether it was disabled before.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable)
    core->style &= ~WS_DISABLED;
  else
    core->style |= WS_DISABLED;
  if (core->widget) {
    // The toolkit disables the windows a window owns along with it, and takes the keyboard
    // focus from the control that held it in each; an owned window keeps its own state and
    // its focus here (a modal dialog stays usable while it disables its owner, and comes up
    // with the keys on the control it chose, not on the first one the toolkit finds).
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> keptFocus;
    // Noted before the widget is disabled, since that is the moment the toolkit clears the focus.
    // Owned windows that the program disabled itself are left out, or they would be enabled by
    // mistake below.
    if (!enable)
      for (WindowCore* owned : core->owned)
        if (owned->widget && !(owned->style & WS_DISABLED))
          keptFocus.emplace_back(owned->widget, owned->widget->focusWidget());
    core->widget->setEnabled(enable);
    for (const auto& [window, focus] : keptFocus) {
      // Changing states and focus can run handlers that delete widgets; the QPointers are empty
      // then.
      if (!window) continue;
      window->setEnabled(true);
      if (focus && focus->window() == window && focus->isEnabled() && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
    }
  }
  core->Send(WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  WindowCore* core = Core();
  return core && !(core->style & WS_DISABLED);
}

void CWnd::SetWindowText(std::string_view text) {
  // A string_view need not end in a zero, which the message requires. The copy outlives the
  // message, because SendMessage returns only when it has been handled, from another thread too.
  const std::string copy(text);
  SendMessage(WM_SETTEXT, 0, LPARAM(copy.c_str()));
}

std::string CWnd::GetWindowText() const {
  const LRESULT n = SendMessage(WM_GETTEXTLENGTH);
  if (n <= 0) return {};
  // One more than the length, for the closing zero. For "Open" the length is 4, the buffer has 5
  // bytes, and WM_GETTEXT answers 4, to which the string is cut back. Going by that second answer
  // also covers a text that became shorter between the two messages.
  std::string s(size_t(n) + 1, '\0');
  const LRESULT got = SendMessage(WM_GETTEXT, WPARAM(s.size()), LPARAM(s.data()));
  s.resize(size_t(std::max<LRESULT>(got, 0)));
  return s;
}

int CWnd::GetWindowTextLength() const { return int(SendMessage(WM_GETTEXTLENGTH)); }

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, WPARAM(font), redraw); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(SendMessage(WM_GETFONT)); }

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  WindowCore* core = Core();
  if (!core) return nullptr;
  // Slot 0 is the small icon and slot 1 the big one. The core keeps the handle and ApplyWindowIcon
  // reads the image through it at every later change, so the icon must live as long as it is set
  // here.
  HICON& slot = core->icons[bigIcon ? 1 : 0];
  const HICON old = slot;
  slot = icon;
  ApplyWindowIcon(*core);
  return old;
}

HICON CWnd::GetIcon(BOOL bigIcon) const {
  WindowCore* core = Core();
  return core ? core->icons[bigIcon ? 1 : 0] : nullptr;
}

DWORD CWnd::GetStyle() const {
  WindowCore* core = Core();
  return core ? core->style : 0;
}

DWORD CWnd::GetExStyle() const {
  WindowCore* core = Core();
  return core ? core->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  const DWORD old = core->style;
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  // The visible and disabled bits keep their old values for now. ShowWindow and EnableWindow
  // compare against the stored style, and with the new bits already in place they would see no
  // change and do nothing.
  core->style = now & ~(WS_VISIBLE | WS_DISABLED);
  core->style |= old & (WS_VISIBLE | WS_DISABLED);
  core->cls->StyleChanged(*core);
  if ((now ^ old) & WS_DISABLED) EnableWindow(!(now & WS_DISABLED));
  // Shown without being activated: a change of style is no reason to take the keyboard.
  if ((now ^ old) & WS_VISIBLE) ShowWindow(now & WS_VISIBLE ? SW_SHOWNA : SW_HIDE);
  if (swpFlags)
    SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else if ((now ^ old) & (WS_HSCROLL | WS_VSCROLL)) {
    // A scroll bar takes its room from the client area, so the frame is worked out again and the
    // new size is sent. A caller who passes flags gets the same by including SWP_FRAMECHANGED.
    core->UpdateFrame();
    core->SendSizeMove();
  }
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  const DWORD old = core->exStyle;
  core->exStyle = (old & ~remove) | add;
  if (core->exStyle == old) return FALSE;
  core->cls->StyleChanged(*core);
  if (swpFlags)
    SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

int CWnd::GetDlgCtrlID() const {
  WindowCore* core = Core();
  return core ? int(core->id) : 0;
}

int CWnd::SetDlgCtrlID(int id) {
  WindowCore* core = Core();
  if (!core) return 0;
  const int old = int(core->id);
  core->id = UINT(id);
  return old;
}

void CWnd::SetRedraw(BOOL redraw) { SendMessage(WM_SETREDRAW, redraw); }

// ---- family -----------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
  WindowCore* core = Core();
  if (!core) return nullptr;
  // For a child this is the window it sits in, for a top-level window its owner; GetOwner gives
  // the same answer.
  WindowCore* p = core->IsChild() ? core->parent : core->owner;
  return p ? p->wnd : nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent) {
  WindowCore* core = Core();
  if (!core) return nullptr;
  CWnd* old = GetParent();
  WindowCore* np = newParent ? newParent->Core() : nullptr;
  if (core->IsChild()) {
    // A child cannot exist without a parent, so the call changes nothing and returns null.
    if (!np) return nullptr;
    auto& v = core->parent->children;
    v.erase(std::remove(v.begin(), v.end(), core), v.end());
    core->parent = np;
    np->children.push_back(core);
    // Qt hides a widget and moves it to (0,0) when it gets a new parent, so place and visibility
    // are noted first and set again afterwards.
    const QPoint pos = core->widget->pos();
    // Asks whether the child would show if its parent did. Plain isVisible would be false for each
    // child of a hidden parent, and the child would then stay hidden for good.
    const bool visible = core->widget->isVisibleTo(core->widget->parentWidget());
    core->widget->setParent(np->widget);
    core->widget->move(pos);
    core->widget->setVisible(visible);
  } else {
    SetOwner(newParent);
  }
  return old;
}

CWnd* CWnd::GetOwner() const { return GetParent(); }

void CWnd::SetOwner(CWnd* owner) {
  WindowCore* core = Core();
  if (!core || core->IsChild()) return;
  if (core->owner) {
    auto& v = core->owner->owned;
    v.erase(std::remove(v.begin(), v.end(), core), v.end());
  }
  // As in CreateEx, a control given as owner is replaced by its top-level window. Null leaves the
  // window without an owner.
  core->owner = owner && owner->Core() ? TopLevelOf(owner->Core()) : nullptr;
  if (core->owner) core->owner->owned.push_back(core);
}

CWnd* CWnd::GetTopLevelParent() const {
  WindowCore* core = Core();
  if (!core) return nullptr;
  WindowCore* c = core;
  // Unlike TopLevelOf this follows owners too, up to the root: a control in a dialog owned by the
  // main window gives the main window.
  for (;;) {
    WindowCore* next = c->IsChild() ? c->parent : c->owner;
    if (!next) break;
    c = next;
  }
  return c->wnd;
}

CWnd* CWnd::GetDlgItem(int id) const {
  WindowCore* core = Core();
  if (!core) return nullptr;
  // Looks at direct children only. If several have the same id, the first in the list is returned.
  for (WindowCore* c : core->children)
    if (int(c->id) == id && !c->destroyed) return c->wnd;
  return nullptr;
}

CWnd* CWnd::GetWindow(UINT command) const {
  WindowCore* core = Core();
  if (!core) return nullptr;
  // A child is placed among its parent's children, a top-level window in the layer's stacking
  // order. If it is not in the list, the next and previous windows are null.
  const std::vector<WindowCore*>* siblings = core->IsChild() && core->parent ? &core->parent->children
                                                                             : &TopLevelZOrder();
  auto it = std::find(siblings->begin(), siblings->end(), core);
  switch (command) {
    case GW_CHILD: return core->children.empty() ? nullptr : core->children.front()->wnd;
    case GW_OWNER: return core->owner ? core->owner->wnd : nullptr;
    case GW_HWNDFIRST: return siblings->empty() ? nullptr : siblings->front()->wnd;
    case GW_HWNDLAST: return siblings->empty() ? nullptr : siblings->back()->wnd;
    case GW_HWNDNEXT:
      if (it == siblings->end() || it + 1 == siblings->end()) return nullptr;
      return (*(it + 1))->wnd;
    case GW_HWNDPREV:
      if (it == siblings->end() || it == siblings->begin()) return nullptr;
      return (*(it - 1))->wnd;
    default: return nullptr;
  }
}

BOOL CWnd::IsChild(const CWnd* wnd) const {
  WindowCore* me = Core();
  WindowCore* c = wnd ? wnd->Core() : nullptr;
  if (!me || !c) return FALSE;
  // Starts at the parent, so a window is not its own child. It finds descendants at any depth but
  // does not cross from a top-level window to its owner.
  for (c = c->IsChild() ? c->parent : nullptr; c; c = c->IsChild() ? c->parent : nullptr)
    if (c == me) return TRUE;
  return FALSE;
}

std::vector<CWnd*> CWnd::GetChildren() const {
  std::vector<CWnd*> out;
  if (WindowCore* core = Core())
    for (WindowCore* c : core->children)
      if (c->wnd) out.push_back(c->wnd);
  return out;
}

CWnd* CWnd::ChildWindowFromPoint(POINT p) const {
  WindowCore* core = Core();
  if (!core) return nullptr;
  // The point is in client coordinates. The first shown child that contains it is returned,
  // disabled or not, without looking inside that child; where no child lies the window itself is
  // the answer, and outside the client area null.
  for (WindowCore* c : core->children) {
    if (!(c->style & WS_VISIBLE) || !c->widget) continue;
    const QRect r = QRect(c->widget->pos(), c->widget->size()).translated(-core->ClientRectInWidget().topLeft());
    if (r.contains(QPoint(p.x, p.y))) return c->wnd;
  }
  const QSize s = core->ClientSize();
  return QRect(QPoint(0, 0), s).contains(QPoint(p.x, p.y)) ? const_cast<CWnd*>(this) : nullptr;
}

CWnd* CWnd::WindowFromPoint(POINT p) {
  WindowCore* c = CoreAtGlobal(QPoint(p.x, p.y));
  return c ? c->wnd : nullptr;
}

BOOL CWnd::BringWindowToTop() {
  return SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  WindowCore* core = Core();
  if (!core) return;
  // Handles are collected first, because a handler may destroy windows or change the list during
  // the walk. Each is looked up before its message, and once more before its own children are
  // visited.
  std::vector<HWND> kids;
  for (WindowCore* c : core->children) kids.push_back(c->Handle());
  for (HWND h : kids) {
    CWnd* w = FromHandle(h);
    if (!w) continue;
    w->SendMessage(message, wParam, lParam);
    if (deep && (w = FromHandle(h))) w->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

// ---- painting -------------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  WindowCore* core = Core();
  if (!core) return;
  const QRect all(QPoint(0, 0), core->ClientSize());
  core->InvalidateClient(rect ? QRect(rect->left, rect->top, rect->right - rect->left,
                                      rect->bottom - rect->top)
                              : all,
                         erase);
}

void CWnd::InvalidateRgn(const CRgn* region, BOOL erase) {
  WindowCore* core = Core();
  if (!core) return;
  if (!region) {
    Invalidate(erase);
    return;
  }
  core->InvalidateClient(ToQRegion(*region), erase);
}

void CWnd::ValidateRect(const RECT* rect) {
  WindowCore* core = Core();
  if (!core) return;
  // Takes the area out of what is still to be painted; without a rectangle nothing is left to
  // paint.
  if (!rect)
    core->invalid = QRegion();
  else
    core->invalid -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void CWnd::UpdateWindow() {
  WindowCore* core = Core();
  // Nothing to do unless something is marked as invalid and the window can be seen, parents
  // included.
  if (!core || !core->widget || core->invalid.isEmpty() || !IsWindowVisible()) return;
  if (core->cls->PaintsNatively(*core)) {
    // A paint now, whether or not the window system has shown the window yet: the
    // window paints into a scratch picture and Qt shows it at its next paint.
    QWidget* w = core->widget;
    // At least one pixel each way, because an image without any size cannot be painted on.
    QImage scratch(w->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    w->render(&scratch, QPoint(), QRegion(), QWidget::DrawChildren);
    if (WindowCore::FromHandle(m_hWnd)) w->update();
  } else {
    core->PaintNow();
  }
}

void CWnd::ShowPaintedNow() {
  WindowCore* core = Core();
  if (!core || !core->widget || !core->host || !IsWindowVisible()) return;
  // repaint() paints before it returns, whereas update() only asks for a later paint. With no
  // record of what was painted last, the whole widget is redrawn.
  if (core->lastPainted.isEmpty())
    core->host->InputWidget()->repaint();
  else
    core->host->InputWidget()->repaint(core->HostRegion(core->lastPainted));
}

BOOL CWnd::RedrawWindow(const RECT* rect, const CRgn* region, UINT flags) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  // The order matters: the area is marked first, then areas are taken out, then what remains is
  // painted. When a region is given, the rectangle is not used for marking.
  if (flags & RDW_INVALIDATE) {
    if (region)
      InvalidateRgn(region, flags & RDW_ERASE);
    else
      InvalidateRect(rect, flags & RDW_ERASE);
  }
  if (flags & RDW_VALIDATE) ValidateRect(rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  // The smallest rectangle around the whole invalid region, which may include parts that need no
  // painting.
  const QRect b = core->invalid.boundingRect();
  if (rect) *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return !core->invalid.isEmpty();
}

// ---- input -----------------------------------------------------------------------

CWnd* CWnd::SetCapture() {
  WindowCore* core = Core();
  WindowCore* old = CaptureCore();
  if (!core || old == core) return old ? old->wnd : nullptr;
  // Changed before the old holder is told, so that its WM_CAPTURECHANGED handler already sees the
  // new one.
  CaptureCore() = core;
  if (old && WindowCore::FromHandle(old->Handle())) {
    if (old->widget && QWidget::mouseGrabber() == old->widget) old->widget->releaseMouse();
    old->Send(WM_CAPTURECHANGED, 0, LPARAM(core->Handle()));
  }
  // That handler may have moved or released the capture again, so the mouse is grabbed only if it
  // still belongs to this window. A hidden window gets its grab later, in ShowWindow.
  if (CaptureCore() == core && core->widget && core->widget->isVisible() && !OffscreenPlatform())
    core->widget->grabMouse();
  return old ? old->wnd : nullptr;
}

BOOL ReleaseCapture() {
  WindowCore* old = CaptureCore();
  if (!old) return TRUE;
  // Cleared before the message, so a handler that calls ReleaseCapture itself finds nothing to
  // release and the calls do not go round in circles.
  CaptureCore() = nullptr;
  if (WindowCore::FromHandle(old->Handle())) {
    if (old->widget && QWidget::mouseGrabber() == old->widget) old->widget->releaseMouse();
    old->Send(WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

CWnd* CWnd::GetCapture() {
  WindowCore* c = CaptureCore();
  return c && WindowCore::FromHandle(c->Handle()) ? c->wnd : nullptr;
}

CWnd* CWnd::SetFocus() {
  WindowCore* core = Core();
  WindowCore* old = FocusCore();
  CWnd* oldWnd = old && WindowCore::FromHandle(old->Handle()) ? old->wnd : nullptr;
  // Without a window the focus stays where it is; the call then only reports who has it.
  if (core) SetFocusCore(core);
  return oldWnd;
}

CWnd* CWnd::GetFocus() {
  WindowCore* c = FocusCore();
  return c && WindowCore::FromHandle(c->Handle()) ? c->wnd : nullptr;
}

CWnd* CWnd::GetActiveWindow() {
  // The toolkit's answer counts first. If it knows of no active window, the last raised top-level
  // window is taken, provided it is still listed and shown, and after that the topmost shown one.
  for (WindowCore* c : TopLevelZOrder())
    if (c->widget && c->widget->isActiveWindow()) return c->wnd;
  const auto& order = TopLevelZOrder();
  if (WindowCore* last = LastRaisedTopLevel();
      last && std::find(order.begin(), order.end(), last) != order.end() && (last->style & WS_VISIBLE))
    return last->wnd;
  for (WindowCore* c : order)
    if (c->style & WS_VISIBLE) return c->wnd;
  return nullptr;
}

CWnd* CWnd::SetActiveWindow() {
  CWnd* old = GetActiveWindow();
  WindowCore* core = Core();
  if (!core) return old;
  WindowCore* top = TopLevelOf(core);
  // A window that must not be activated is still raised, but does not get the keyboard.
  if (top->widget && !(top->exStyle & WS_EX_NOACTIVATE)) top->widget->activateWindow();
  RaiseTopLevel(top);
  return old;
}

BOOL CWnd::SetForegroundWindow() {
  SetActiveWindow();
  return TRUE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void (*)(HWND, UINT, UINT_PTR, DWORD)) {
  WindowCore* core = Core();
  if (!core || !core->widget) return 0;
  // Setting a timer under an id already in use replaces it; the old Qt timer would otherwise go on
  // ticking with nothing left to stop it by.
  if (auto it = core->timers.find(id); it != core->timers.end()) core->widget->killTimer(it->second);
  // The shortest interval the old interface allowed.
  const int qtId = core->widget->startTimer(int(std::max<UINT>(elapseMs, 10)));
  if (!qtId) return 0;
  core->timers[id] = qtId;
  // 0 tells the caller of a failure, so a timer with id 0 answers 1, though it stays filed under
  // 0.
  return id ? id : 1;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  auto it = core->timers.find(id);
  if (it == core->timers.end()) return FALSE;
  if (core->widget) core->widget->killTimer(it->second);
  core->timers.erase(it);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request) return FALSE;
  WindowCore* core = WindowCore::FromHandle(request->hwndTrack);
  if (!core) return FALSE;
  if (request->dwFlags & TME_CANCEL) {
    // Takes back only the kinds of tracking named in the request; the other one stays on.
    core->trackFlags &= ~(request->dwFlags & (TME_HOVER | TME_LEAVE));
    return TRUE;
  }
  core->trackFlags |= request->dwFlags & (TME_HOVER | TME_LEAVE);
  // A leave request for a window the mouse is not over is answered at once.
  if ((request->dwFlags & TME_LEAVE) && core->widget) {
    const QPoint local = core->widget->mapFromGlobal(InputPosition());
    // Lying within the widget's rectangle is not enough, as another window may cover it at that
    // point.
    const bool inside = core->widget->rect().contains(local) && CoreAtGlobal(InputPosition()) == core;
    if (!inside) {
      // Cleared first, so the same request is not answered a second time. The message is posted,
      // not sent, so the caller gets back from here before it sees it.
      core->trackFlags &= ~TME_LEAVE;
      core->wnd->PostMessage(WM_MOUSELEAVE);
    }
  }
  return TRUE;
}

// ---- the window's own scroll bars ---------------------------------------------------

namespace {
void SyncScrollBar(WindowCore* core, int bar) {
  QScrollBar* sb = core->scrollBars[bar];
  if (!sb) return;
  const SCROLLINFO& si = core->scroll[bar];
  const int page = int(si.nPage);
  // Setting the values must not look like the user moving the bar, so the bar's signals are held
  // back.
  const QSignalBlocker block(sb);
  // The old interface counts the last unit as the maximum, Qt the last position the bar can take.
  // With a range of 0 to 99 and a page of 10 the bar runs from 0 to 90.
  sb->setRange(si.nMin, std::max(si.nMin, si.nMax - std::max(page - 1, 0)));
  sb->setPageStep(std::max(page, 1));
  sb->setValue(si.nPos);
}
}  // namespace

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL) {
  WindowCore* core = Core();
  if (!core || !info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  SCROLLINFO& si = core->scroll[bar];
  if (info->fMask & SIF_RANGE) {
    si.nMin = info->nMin;
    si.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
  if (info->fMask & SIF_POS) si.nPos = info->nPos;
  const int maxPos = si.nMax - std::max(int(si.nPage) - 1, 0);
  // Keeps the position reachable: 95 in a range of 0 to 99 with a page of 10 becomes 90. A page
  // longer than the range would put the upper limit below nMin, so it is lifted to nMin, since
  // clamp needs its limits in order.
  si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, maxPos));
  SyncScrollBar(core, bar);
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
  WindowCore* core = Core();
  if (!core || !info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  const SCROLLINFO& si = core->scroll[bar];
  // Only the fields named in the mask are written; the others keep what the caller had in them.
  if (mask & SIF_RANGE) {
    info->nMin = si.nMin;
    info->nMax = si.nMax;
  }
  if (mask & SIF_PAGE) info->nPage = si.nPage;
  if (mask & SIF_POS) info->nPos = si.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = si.nTrackPos;
  info->fMask = mask;
  return TRUE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  const int old = GetScrollPos(bar);
  SetScrollInfo(bar, &si, redraw);
  return old;
}

int CWnd::GetScrollPos(int bar) const {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, &si, SIF_POS);
  return si.nPos;
}

void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(bar, &si, redraw);
}

void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, &si, SIF_RANGE);
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
}

void CWnd::ShowScrollBar(int bar, BOOL show) {
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  // The bars are style bits, so ModifyStyle does the work, works out the frame again and sends the
  // new client size. Nothing happens if the bars are already as asked.
  if (show)
    ModifyStyle(0, bits);
  else
    ModifyStyle(bits, 0);
}

void CWnd::ScrollWindow(int dx, int dy, const RECT* rect, const RECT* clip) {
  WindowCore* core = Core();
  if (!core) return;
  if (!rect && !clip)
    for (WindowCore* c : core->children)
      if (c->widget) c->widget->move(c->widget->pos() + QPoint(dx, dy));
  Invalidate(TRUE);
}

BOOL CWnd::EnableToolTips(BOOL enable) {
  WindowCore* core = Core();
  if (!core) return FALSE;
  core->toolTips = enable;
  // Tracking is switched on if needed, but not off again, because CreateEx gives it to every
  // window for its own mouse messages.
  if (core->widget) core->widget->setMouseTracking(enable || core->widget->hasMouseTracking());
  return TRUE;
}

// ---- free functions -----------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return WindowCore::FromHandle(hwnd) != nullptr; }

namespace {
// Drawing before the first window makes the widget application object, not a plain one.
[[maybe_unused]] const bool g_madeByWindowLayer = (kv::gfx::SetApplicationMaker(&kv::EnsureUiApplication), true);
}  // namespace

namespace kv {

// May be called as often as needed; entry points that may come first call it. An application
// object that already exists is used and still gets the set-up below, once.
void EnsureUiApplication() {
  static bool configured = false;
  if (auto* app = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(app))
      qFatal("The user interface needs the widget application object; a plain one was made first.");
  } else {
    // Without a display server Qt could not start, so the platform that draws into memory is
    // chosen. It must happen before the QApplication is made, which reads the variable; a choice
    // already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "kolvane";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the process
  }
  if (!configured) {
    // Set before the work, so that a call coming back here from the set-up would not start it
    // again.
    configured = true;
    if (kv::ui::OffscreenPlatform()) {
      // Raising and grabbing are the layer's own business there; Qt's notes about the
      // platform lacking them are noise.
      static QtMessageHandler previous = qInstallMessageHandler(
          [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith(QLatin1String("This plugin does not support"))) return;
            if (previous) previous(type, context, text);
          });
    }
    // One look on every platform, and the dialog font the layouts were made with.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(kv::ui::DefaultGuiFont());
    QApplication::setDoubleClickInterval(500);
    kv::InstallQtTranslations();
  }
}

}  // namespace kv

namespace kv::ui {

void WaitForUiEvents(int maxMs) {
  // The untimed blocking wait, woken by a timer at the latest.
  QTimer wake;
  wake.setSingleShot(true);
  // Handles what is waiting, or sleeps until something comes, and may return well before maxMs.
  // Zero or less makes the timer due at once, so the call does not hang.
  wake.start(std::max(0, maxMs));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace kv::ui

namespace kv {

void PumpUiEventsDroppingClose() {
  EnsureUiApplication();
  // Pumping means that sends from other threads are handled again, so an earlier stop is lifted.
  kv::ui::SetServingOtherThreads(true);
  ++kv::ui::g_dropCloseDepth;
  // Widgets that DestroyCore gave to deleteLater go now; processEvents alone may leave them
  // waiting for a running event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Counted down rather than reset, so an inner call that ends leaves the outer one still dropping
  // closes.
  --kv::ui::g_dropCloseDepth;
  kv::ui::FlushGraveyard();
}

void PumpUiEvents() {
  EnsureUiApplication();
  kv::ui::SetServingOtherThreads(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  kv::ui::FlushGraveyard();
}

// Returns true as soon as `done` holds and false if it still does not when the time is up. With a
// timeout of 0 it only asks and handles no events.
bool PumpUiEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  EnsureUiApplication();
  kv::ui::SetServingOtherThreads(true);
  // A condition set by another thread posts no event: look again at least this often.
  constexpr qint64 kLookAgainMs = 10;
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return done();
    // Waits in slices of at most 10 ms: with 25 ms left and no events to cut them short, about 10,
    // 10 and 5.
    kv::ui::WaitForUiEvents(static_cast<int>(std::min(left, kLookAgainMs)));
    kv::ui::FlushGraveyard();
  }
  return true;
}

}  // namespace kv
