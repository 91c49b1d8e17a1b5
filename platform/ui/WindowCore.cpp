#include "platform/ui/WindowCore.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiThread.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/Text.h"
#include "platform/ui/EventLoop.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/XServer.h"

namespace kv::ui {

namespace {

std::unordered_set<WindowCore*>& LiveCores() {
  static std::unordered_set<WindowCore*> live;
  return live;
}

// The handle table. A handle is (generation << 32) | (slot + 1); a slot's generation
// grows each time its window goes, so an old handle never names the slot's next window.
struct HandleSlot {
  WindowCore* core = nullptr;
  uint32_t generation = 1;
};
struct HandleTable {
  std::vector<HandleSlot> entries;
  std::deque<uint32_t> free;  // slots without a window, reused oldest first
};
HandleTable& Handles() {
  static HandleTable table;
  return table;
}

HWND MakeHandle(uint32_t slot, uint32_t generation) {
  return reinterpret_cast<HWND>((uintptr_t(generation) << 32) | uintptr_t(slot + 1));
}

struct Dispatch {
  MSG msg;
  WindowCore* core;
  const QEvent* event;
  Dispatch* prev;
};
thread_local Dispatch* g_current = nullptr;

QPoint g_inputPos;
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
bool g_keyDown[256];
WindowCore* g_dragCore = nullptr;

DWORD MessageTime() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return DWORD(clock.elapsed());
}

MSG MakeMsg(WindowCore& core, UINT m, WPARAM w, LPARAM l, QPoint global) {
  if (global.x() == INT32_MIN) global = g_inputPos;
  return MSG{core.Handle(), m, w, l, MessageTime(), POINT{global.x(), global.y()}};
}

// The input message passes the target and its parents before dispatch.
bool PreTranslateChain(WindowCore& core, MSG& msg) {
  for (WindowCore* c = &core; c; c = c->IsChild() ? c->parent : nullptr) {
    if (c->destroyed || !c->wnd) return false;
    if (c->wnd->PreTranslateMessage(&msg)) return true;
    if (core.destroyed) return true;
  }
  return false;
}

// Lets go of widgets once no event of theirs is being handled.
std::vector<WindowCore*>& Graveyard() {
  static std::vector<WindowCore*> g;
  return g;
}

}  // namespace

int& EventDepth() {
  static int depth = 0;
  return depth;
}

void BuryCore(WindowCore* core) { Graveyard().push_back(core); }

void FlushGraveyard() {
  if (EventDepth() > 0 || g_current) return;
  auto cores = std::move(Graveyard());
  Graveyard().clear();
  for (WindowCore* c : cores) delete c;
}

// ---- registry of live windows ---------------------------------------------------

void RegisterCore(WindowCore* core) {
  HandleTable& table = Handles();
  uint32_t slot;
  // Freed slots wait their turn behind the others, so a handle value comes back only
  // after 2^32 windows have used its slot.
  if (!table.free.empty()) {
    slot = table.free.front();
    table.free.pop_front();
  } else {
    slot = uint32_t(table.entries.size());
    table.entries.emplace_back();
  }
  table.entries[slot].core = core;
  core->handle = MakeHandle(slot, table.entries[slot].generation);
  LiveCores().insert(core);
}

void UnregisterCore(WindowCore* core) {
  LiveCores().erase(core);
  HandleTable& table = Handles();
  const uintptr_t value = reinterpret_cast<uintptr_t>(core->handle);
  const uint32_t slot = uint32_t(value & 0xFFFFFFFFu) - 1;
  if (value == 0 || slot >= table.entries.size() || table.entries[slot].core != core) return;
  table.entries[slot].core = nullptr;
  ++table.entries[slot].generation;
  table.free.push_back(slot);
}

WindowCore* WindowCore::FromHandle(HWND hwnd) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  const uint32_t slot = uint32_t(value & 0xFFFFFFFFu) - 1;
  const uint32_t generation = uint32_t(value >> 32);
  const HandleTable& table = Handles();
  if (value == 0 || slot >= table.entries.size()) return nullptr;
  const HandleSlot& entry = table.entries[slot];
  if (entry.generation != generation || !entry.core || entry.core->destroyed) return nullptr;
  return entry.core;
}

std::vector<WindowCore*>& TopLevelZOrder() {
  static std::vector<WindowCore*> order;
  return order;
}

namespace {
void RaiseInZOrder(WindowCore* core) {
  auto& order = TopLevelZOrder();
  order.erase(std::remove(order.begin(), order.end(), core), order.end());
  order.insert(order.begin(), core);
  // Owned windows that show stay above their owner.
  for (WindowCore* owned : std::vector<WindowCore*>(core->owned))
    if (owned != core && (owned->style & WS_VISIBLE)) RaiseInZOrder(owned);
}
}  // namespace

WindowCore*& LastRaisedTopLevel() {
  static WindowCore* core = nullptr;
  return core;
}

void RaiseTopLevel(WindowCore* core) {
  RaiseInZOrder(core);
  // The window raised itself is the active one, not the owned windows that went above it.
  if (!(core->exStyle & WS_EX_NOACTIVATE)) LastRaisedTopLevel() = core;
}

void RaiseOwnedWidgets(WindowCore* core) {
  for (WindowCore* owned : std::vector<WindowCore*>(core->owned))
    if (owned != core && (owned->style & WS_VISIBLE) && owned->widget) {
      owned->widget->raise();
      RaiseOwnedWidgets(owned);
    }
}

namespace {
// Runs `then` once, at the first time `window` is exposed.
class OnFirstExpose : public QObject {
 public:
  OnFirstExpose(QWindow* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      deleteLater();
      then_();
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

}  // namespace

// kv::RunWhenOnScreen; `early` while the window may still be on its way to being shown.
void RunWhenOnScreenOf(HWND window, UiCall call, bool early = true) {
  WindowCore* core = WindowCore::FromHandle(window);
  if (!core || !core->widget) return;
  QWindow* handle = core->widget->window()->windowHandle();
  if (!handle) {
    // A dialog being set up gets its window when it is shown, before its loop runs: looked
    // at again from there. Without one then, nothing will be shown and the call only waits
    // its turn.
    if (early)
      PostToUiThread([window, call = std::move(call)]() mutable { RunWhenOnScreenOf(window, std::move(call), false); });
    else
      PostToUiThread(std::move(call));
    return;
  }
  // Queued behind the expose, which the window paints from.
  QPointer<QWindow> alive(handle);
  auto queued = [alive, call = std::move(call)] {
    PostToUiThread([alive, call] {
      if (alive) call();
    });
  };
  if (handle->isExposed()) {
    queued();
    return;
  }
  new OnFirstExpose(handle, std::move(queued));
}

namespace {

// Names the owner of each shown window that `core` owns again; false when it has none.
bool NameOwnerToShownOwned(WindowCore* core) {
  bool any = false;
  for (WindowCore* owned : std::vector<WindowCore*>(core->owned)) {
    if (owned == core || !(owned->style & WS_VISIBLE) || !owned->widget || !owned->widget->isVisible()) continue;
    NameOwnerAgain(owned->widget);
    any = true;
  }
  return any;
}
}  // namespace

void NameOwnerToOwnedAgain(WindowCore* core) {
  // Mapped while its owner was not, an owned window stands wherever the window manager put
  // it: openbox, for one, keeps an owner that covers the screen without a frame above every
  // window it does not know as the owner's. Told the owner again, the window manager keeps
  // it above the owner, and the caller's raise brings it there now. Both are done once
  // more when the owner is first exposed: by then the window manager has surely taken the
  // owned window in and listens to its changes, which it may not yet do now. (Unmapping
  // and mapping it again instead can lose the window: a map request that reaches the
  // window manager before it has taken in the unmap is ignored.)
  if (!NameOwnerToShownOwned(core) || !core->widget || !core->widget->windowHandle()) return;
  const HWND owner = core->Handle();
  new OnFirstExpose(core->widget->windowHandle(), [owner] {
    if (WindowCore* c = WindowCore::FromHandle(owner); c && NameOwnerToShownOwned(c)) RaiseOwnedWidgets(c);
  });
}

WindowCore*& FocusCore() {
  static WindowCore* focus = nullptr;
  return focus;
}

WindowCore*& CaptureCore() {
  static WindowCore* capture = nullptr;
  return capture;
}

WindowCore*& DragCore() { return g_dragCore; }

namespace {
std::vector<HWND>& RunningModalDialogs() {
  static std::vector<HWND> dialogs;
  return dialogs;
}
// The running modal dialogs whose answer has been given; their loops are winding up.
std::vector<HWND>& EndedModalDialogs() {
  static std::vector<HWND> dialogs;
  return dialogs;
}
bool InnermostModalDialogEnded() {
  const std::vector<HWND>& ended = EndedModalDialogs();
  return !RunningModalDialogs().empty() &&
         std::find(ended.begin(), ended.end(), RunningModalDialogs().back()) != ended.end();
}
// Input that came for the windows below an ended dialog, in its order; it goes on its way
// when the dialog has gone.
struct HeldInput {
  QPointer<QWidget> receiver;
  std::unique_ptr<QEvent> event;
};
std::vector<HeldInput>& HeldInputs() {
  static std::vector<HeldInput> inputs;
  return inputs;
}
}  // namespace

ModalDialogScope::ModalDialogScope(HWND dialog) { RunningModalDialogs().push_back(dialog); }
ModalDialogScope::~ModalDialogScope() {
  std::vector<HWND>& ended = EndedModalDialogs();
  ended.erase(std::remove(ended.begin(), ended.end(), RunningModalDialogs().back()), ended.end());
  RunningModalDialogs().pop_back();
  // The windows below take input again: what came for them meanwhile is theirs now.
  std::vector<HeldInput> held = std::move(HeldInputs());
  HeldInputs().clear();
  for (HeldInput& input : held)
    if (input.receiver) QCoreApplication::postEvent(input.receiver, input.event.release());
}

void NoteModalDialogEnded(HWND dialog) {
  const std::vector<HWND>& running = RunningModalDialogs();
  if (std::find(running.begin(), running.end(), dialog) != running.end()) EndedModalDialogs().push_back(dialog);
}

ModalDisabling::ModalDisabling(HWND modal) {
  WindowCore* dialog = WindowCore::FromHandle(modal);
  const auto ownedByDialog = [dialog](const WindowCore* core) {
    for (const WindowCore* c = core; c; c = c->owner)
      if (c == dialog) return true;
    return false;
  };
  for (WindowCore* core : std::vector<WindowCore*>(TopLevelZOrder())) {
    if (!WindowCore::FromHandle(core->Handle()) || core->IsChild() || ownedByDialog(core)) continue;
    if (!(core->style & WS_VISIBLE) || (core->style & WS_DISABLED) || !core->wnd) continue;
    const HWND hwnd = core->Handle();
    core->wnd->EnableWindow(FALSE);
    disabled_.push_back(hwnd);
  }
}

void ModalDisabling::Restore() {
  // The last disabled first: the owner of a family comes back after the windows over it.
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
    if (WindowCore* core = WindowCore::FromHandle(*it); core && core->wnd) core->wnd->EnableWindow(TRUE);
  disabled_.clear();
}

CWnd* SafeOwnerWindow() {
  for (auto it = RunningModalDialogs().rbegin(); it != RunningModalDialogs().rend(); ++it)
    if (WindowCore* dialog = WindowCore::FromHandle(*it); dialog && (dialog->style & WS_VISIBLE)) return dialog->wnd;
  CWnd* active = CWnd::GetActiveWindow();
  WindowCore* core = active ? active->Core() : nullptr;
  while (core && core->owner && WindowCore::FromHandle(core->owner->Handle())) core = core->owner;
  return core ? core->wnd : nullptr;
}

void EndModalLoops() {
  // The innermost first: each ends as cancelled once control gets back to its loop.
  const std::vector<HWND> dialogs = RunningModalDialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (WindowCore* core = WindowCore::FromHandle(*it))
      if (auto* dialog = dynamic_cast<CDialog*>(core->wnd)) dialog->EndDialog(IDCANCEL);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (auto* menu = qobject_cast<QMenu*>(widget))
      menu->close();
    else if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isModal())
      dialog->reject();
  }
}

int RunToolkitDialog(QDialog& dialog) {
  // Once the session has ended nobody answers: the dialog ends as cancelled unseen.
  if (kv::SessionEnded()) return QDialog::Rejected;
  CancelModeForModalWindow();
  EnterModalLoop();
  return ExecToolkitModal(dialog);
}

namespace {
// The innermost dialog of the layer that runs modal, is shown and still waits for its
// answer, among those that started after the first `depth` running ones; null for none.
QWidget* InnermostModalDialogAbove(size_t depth) {
  const std::vector<HWND>& running = RunningModalDialogs();
  const std::vector<HWND>& ended = EndedModalDialogs();
  for (size_t i = running.size(); i > depth; --i) {
    if (std::find(ended.begin(), ended.end(), running[i - 1]) != ended.end()) continue;
    if (WindowCore* core = WindowCore::FromHandle(running[i - 1]); core && core->widget && core->widget->isVisible())
      return core->widget;
  }
  return nullptr;
}
}  // namespace

void GiveKeyboardTo(QWidget* window) {
  // The active window itself, not isActiveWindow(): that also answers true for a window
  // whose owned window has the keyboard, and that one may be the window about to go.
  if (window && window->isVisible() && window->isEnabled() && QApplication::activeWindow() != window)
    window->activateWindow();
}

QWidget* ActivationHeir(QWidget* owner, const QWidget* leaving) {
  const auto takesInput = [leaving](const QWidget* w) { return w && w != leaving && w->isVisible() && w->isEnabled(); };
  if (takesInput(owner)) return owner;
  for (WindowCore* c : TopLevelZOrder()) {
    // Windows of a family that is going down are no heirs.
    if (c->destroying || (c->owner && c->owner->destroying) || (c->exStyle & WS_EX_NOACTIVATE)) continue;
    if (takesInput(c->widget)) return c->widget;
  }
  return nullptr;
}

int ExecToolkitModal(QDialog& dialog) {
  const QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
  // A dialog of the layer may start from the loop of this one (posted before it opened) and
  // run on behind it once it is answered: it takes the keyboard as this one closes, the
  // owner only when none runs, and an owner that takes no input (disabled under a progress
  // window) passes it on to the window above it. On a bare X server nobody else hands the
  // keyboard on, and the next key would reach no window.
  const size_t depth = RunningModalDialogs().size();
  const auto handOn = [owner, depth, &dialog] {
    QWidget* heir = InnermostModalDialogAbove(depth);
    GiveKeyboardTo(heir ? heir : owner ? ActivationHeir(owner, &dialog) : nullptr);
  };
  const QMetaObject::Connection closed = QObject::connect(&dialog, &QDialog::finished, &dialog, handOn);
  const int answer = dialog.exec();
  QObject::disconnect(closed);
  handOn();
  return answer;
}

QWidget* ToolkitModalBlocking(const QWidget* window) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !window) return nullptr;
  for (const QWidget* w = window; w; w = w->parentWidget())
    if (w == modal) return nullptr;
  return modal;
}

void CancelModeForModalWindow() {
  WatchSessionEndInModalLoops();
  if (WindowCore* c = CaptureCore(); c && WindowCore::FromHandle(c->Handle())) c->Send(WM_CANCELMODE, 0, 0);
  if (CaptureCore()) ::ReleaseCapture();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void NoteInputPosition(QPoint global) { g_inputPos = global; }
QPoint InputPosition() { return g_inputPos; }
void NoteModifiers(Qt::KeyboardModifiers m) {
  g_modifiers = m;
  g_keyDown[VK_SHIFT] = m & Qt::ShiftModifier;
  g_keyDown[VK_CONTROL] = m & Qt::ControlModifier;
  g_keyDown[VK_MENU] = m & Qt::AltModifier;
}
void NoteMouseButtons(Qt::MouseButtons b) {
  g_buttons = b;
  g_keyDown[VK_LBUTTON] = b & Qt::LeftButton;
  g_keyDown[VK_RBUTTON] = b & Qt::RightButton;
  g_keyDown[VK_MBUTTON] = b & Qt::MiddleButton;
}
void NoteKeyState(UINT vk, bool down) {
  if (vk < 256) g_keyDown[vk] = down;
}
bool IsKeyDown(UINT vk) { return vk < 256 && g_keyDown[vk]; }

void SetFocusCore(WindowCore* core) {
  WindowCore* old = FocusCore();
  if (old == core) {
    // The toolkit takes its focus out of a window while the window is disabled (under a
    // modal dialog) and does not give it back: the window asks again, it gets it again.
    if (core && !core->destroyed && core->widget && !core->widget->hasFocus() && core->widget->isEnabled())
      core->widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (old && !WindowCore::FromHandle(old->Handle())) old = nullptr;
  FocusCore() = core;
  if (old) old->Send(WM_KILLFOCUS, WPARAM(core ? core->Handle() : nullptr));
  if (core && FocusCore() == core && !core->destroyed) {
    core->Send(WM_SETFOCUS, WPARAM(old ? old->Handle() : nullptr));
    if (!core->destroyed && core->widget && !core->widget->hasFocus()) {
      QWidget* w = core->widget;
      if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
      w->setFocus(Qt::OtherFocusReason);
    }
  }
}

// ---- window classes ---------------------------------------------------------------

namespace {
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}
}  // namespace

void RegisterClassObject(std::unique_ptr<WindowClass> cls) {
  auto& classes = Classes();
  for (auto& c : classes)
    if (EqualsNoCase(c->Name(), cls->Name())) {
      c = std::move(cls);
      return;
    }
  classes.push_back(std::move(cls));
}

void RegisterStandardClasses();

const WindowClass* FindWindowClass(const std::string& name) {
  static bool once = (RegisterStandardClasses(), true);
  (void)once;
  for (auto& c : Classes())
    if (EqualsNoCase(c->Name(), name)) return c.get();
  return nullptr;
}

HostHooks* WindowClass::CreateHost(WindowCore& core, QWidget* parent) const {
  auto* host = new Host<QWidget>(&core, parent);
  host->setFocusPolicy(Qt::NoFocus);
  host->setAttribute(Qt::WA_OpaquePaintEvent);
  return host;
}

bool OffscreenPlatform() {
  static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  return offscreen;
}

void WindowClass::SetText(WindowCore& core, const std::string& text) const {
  core.text = text;
  if (core.widget && !core.IsChild()) core.widget->setWindowTitle(QString::fromStdString(text));
}

std::string WindowClass::GetText(const WindowCore& core) const { return core.text; }

void WindowClass::FontChanged(WindowCore& core) const {
  if (core.widget) core.widget->setFont(QtFontFor(core.font));
}

// ---- geometry ---------------------------------------------------------------------

QRect WindowCore::ClientRectInWidget() const {
  if (!widget) return QRect();
  // A scroll area's client area is its viewport.
  if (host && host->InputWidget() != widget.data()) return host->InputWidget()->geometry();
  QRect r(QPoint(0, 0), widget->size());
  r = r.marginsRemoved(frame);
  for (int bar = 0; bar < 2; ++bar)
    if (scrollBars[bar] && scrollBars[bar]->isVisibleTo(widget)) {
      if (bar == SB_VERT)
        r.setRight(r.right() - scrollBars[bar]->width());
      else
        r.setBottom(r.bottom() - scrollBars[bar]->height());
    }
  if (r.width() < 0) r.setWidth(0);
  if (r.height() < 0) r.setHeight(0);
  return r;
}

QPoint WindowCore::WidgetToClient(QPoint p) const { return p - ClientRectInWidget().topLeft(); }

QPoint WindowCore::ClientOriginGlobal() const {
  if (!widget) return QPoint();
  return widget->mapToGlobal(ClientRectInWidget().topLeft());
}

void WindowCore::UpdateFrame() {
  QMargins m;
  // A top-level window with a caption is framed by the window manager.
  if (cls && cls->HasLayerFrame(*this) && (IsChild() || (style & WS_CAPTION) != WS_CAPTION)) {
    int b = 0;
    if ((style & WS_CAPTION) == WS_BORDER || (style & WS_CAPTION) == WS_CAPTION) b += 1;
    if (style & WS_THICKFRAME) b += 3;
    if ((style & WS_DLGFRAME) && (style & WS_CAPTION) != WS_CAPTION) b += 3;
    if (exStyle & WS_EX_CLIENTEDGE) b += 2;
    if (exStyle & WS_EX_STATICEDGE) b += 1;
    if (exStyle & WS_EX_DLGMODALFRAME) b += 2;
    m = QMargins(b, b, b, b);
  }
  frame = m;
  // The window's own scroll bars (Qt's controls have theirs).
  for (int bar = 0; bar < 2; ++bar) {
    const bool want = (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) && cls && cls->HasLayerFrame(*this);
    if (!want) {
      if (scrollBars[bar]) scrollBars[bar]->hide();
      continue;
    }
    if (!scrollBars[bar]) {
      auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget);
      sb->setFocusPolicy(Qt::NoFocus);
      scrollBars[bar] = sb;
      const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
      QObject::connect(sb, &QScrollBar::actionTriggered, sb, [this, bar, message, sb](int action) {
        UINT code = SB_ENDSCROLL;
        if (!ScrollCodeOfAction(action, &code)) return;
        const int track = sb->sliderPosition();
        scroll[bar].nTrackPos = track;
        Send(message, MAKEWPARAM(code, code == SB_THUMBTRACK ? track : 0), 0);
        if (!destroyed) sb->setSliderPosition(scroll[bar].nPos);
      });
      QObject::connect(sb, &QScrollBar::sliderReleased, sb, [this, message, sb] {
        const int track = sb->sliderPosition();
        Send(message, MAKEWPARAM(SB_THUMBPOSITION, track), 0);
        if (!destroyed) Send(message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      });
    }
    scrollBars[bar]->show();
  }
  if (widget) {
    const QRect all(QPoint(0, 0), widget->size());
    const QRect inner = all.marginsRemoved(frame);
    const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
    const bool both = scrollBars[0] && scrollBars[0]->isVisibleTo(widget) && scrollBars[1] &&
                      scrollBars[1]->isVisibleTo(widget);
    if (scrollBars[SB_VERT] && scrollBars[SB_VERT]->isVisibleTo(widget))
      scrollBars[SB_VERT]->setGeometry(inner.right() + 1 - w, inner.top(), w,
                                       inner.height() - (both ? h : 0));
    if (scrollBars[SB_HORZ] && scrollBars[SB_HORZ]->isVisibleTo(widget))
      scrollBars[SB_HORZ]->setGeometry(inner.left(), inner.bottom() + 1 - h,
                                       inner.width() - (both ? w : 0), h);
  }
}

void WindowCore::ApplyWindowRegion() {
  if (!widget || (!IsChild() && OffscreenPlatform())) return;
  if (windowRegion)
    widget->setMask(*windowRegion);
  else
    widget->clearMask();
}

void WindowCore::SendSizeMove() {
  if (!widget || destroyed) return;
  const QSize size = ClientSize();
  QPoint pos = IsChild() && parent ? widget->pos() + ClientRectInWidget().topLeft()
                                   : ClientOriginGlobal();
  if (IsChild() && parent) pos -= parent->ClientRectInWidget().topLeft();
  if (pos != lastPos) {
    lastPos = pos;
    Send(WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
  }
  if (destroyed) return;
  if (size != lastSize) {
    const QSize old = lastSize;
    lastSize = size;
    UpdateFrame();
    // New parts of the client area need painting; classes that redraw on size changes
    // repaint all of it.
    const UINT cs = cls ? cls->ClassStyle() : 0;
    QRegion fresh(QRect(QPoint(0, 0), size));
    if (old.width() >= 0 && !((cs & CS_HREDRAW) && old.width() != size.width()) &&
        !((cs & CS_VREDRAW) && old.height() != size.height()))
      fresh -= QRegion(QRect(QPoint(0, 0), old));
    InvalidateClient(fresh, true);
    Send(WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(size.width(), size.height()));
  }
}

// ---- painting ---------------------------------------------------------------------

void WindowCore::InvalidateClient(const QRegion& region, bool erase) {
  if (!widget || destroyed) return;
  const QRegion r = region & QRect(QPoint(0, 0), ClientSize());
  if (r.isEmpty()) return;
  invalid |= r;
  if (erase) eraseWanted = true;
  if (redraw) {
    if (auto* in = host->InputWidget(); in != widget.data())
      in->update();
    else
      widget->update(r.translated(ClientRectInWidget().topLeft()));
  }
  // Children that paint themselves and do not keep their parent out of their area
  // repaint with it, as they show the parent's pixels between their own.
  if (!(style & WS_CLIPCHILDREN)) {
    for (QObject* o : widget->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      auto* hooks = dynamic_cast<HostHooks*>(w);
      if (!w || !hooks || !w->isVisible()) continue;
      for (WindowCore* c : LiveCores()) {
        if (c->host != hooks || c->cls->PaintsNatively(*c)) continue;
        const QRect childRect = QRect(w->pos(), w->size()).translated(-ClientRectInWidget().topLeft());
        const QRegion part = r & childRect;
        if (!part.isEmpty()) c->InvalidateClient(part.translated(-childRect.topLeft()), erase);
      }
    }
  }
}

QPoint WindowCore::OffsetInParent() const {
  if (!parent || !widget) return QPoint();
  return widget->pos() + ClientRectInWidget().topLeft() - parent->ClientRectInWidget().topLeft();
}

bool WindowCore::WantsParentPixels() const {
  if (!IsChild() || !parent || !widget || !parent->widget || !cls || !parent->cls) return false;
  if (destroying || destroyed || parent->destroying || parent->destroyed) return false;
  // Only a parent that keeps out of its children's areas leaves the pane's pixels alone,
  // and only a pane that repaints whenever the parent painted under it shows itself.
  if (!(parent->style & WS_CLIPCHILDREN) || !redraw || !parent->redraw || !widget->isVisible()) return false;
  if (cls->PaintsNatively(*this) || parent->cls->PaintsNatively(*parent)) return false;
  // A parent without pixels is not given a picture for the pane's sake.
  if (parent->pixels->isNull() && !parent->WantsParentPixels()) return false;
  const QSize whole = parent->ClientSize();
  const QRect area(OffsetInParent(), ClientSize());
  if (area.isEmpty() || !QRect(QPoint(0, 0), whole).contains(area)) return false;
  // Small controls keep pixels of their own: they would save little and repaint often.
  constexpr qint64 kLeastPanePixels = 256 * 256;
  const qint64 panePixels = qint64(area.width()) * area.height();
  if (panePixels < kLeastPanePixels || panePixels * 4 < qint64(whole.width()) * whole.height()) return false;
  // A sibling over the pane would take the pane's pixels for the parent's.
  const QPoint parentClient = parent->ClientRectInWidget().topLeft();
  for (const WindowCore* sibling : parent->children)
    if (sibling != this && sibling->widget && sibling->widget->isVisible() &&
        QRect(sibling->widget->pos() - parentClient, sibling->widget->size()).intersects(area))
      return false;
  return true;
}

void WindowCore::LeaveParentPixels(bool keep) {
  if (!onParentPixels) return;
  const QRect was(parentPixelsAt, pixels->size());
  pixels = keep ? std::make_shared<QImage>(pixels->copy()) : std::make_shared<QImage>();
  onParentPixels = false;
  backdropFresh = QRegion();
  // The pane's pixels are the parent's own again: it paints them.
  if (parent && !parent->destroying && !parent->destroyed) parent->InvalidateClient(was, true);
}

void WindowCore::RepaintPanesOver(const QRegion& written, bool painted) {
  if (pixels->isNull()) return;
  const qsizetype stride = pixels->bytesPerLine();
  for (WindowCore* pane : children) {
    if (!pane->onParentPixels || pane->askingBackdrop || pane->destroyed) continue;
    const QPoint at = pane->parentPixelsAt;
    if (pane->pixels->constBits() != pixels->constBits() + at.y() * stride + qsizetype(at.x()) * 4) continue;
    const QRegion hit = (written & QRect(at, pane->pixels->size())).translated(-at);
    if (hit.isEmpty()) continue;
    if (painted) pane->backdropFresh |= hit;
    pane->InvalidateClient(hit, true);
    // Panes on the pane's pixels were drawn over as well, whether the pane repaints or not;
    // what lies under them is the pane's to paint.
    pane->RepaintPanesOver(hit, false);
  }
}

void WindowCore::PaintBackdrop(const QRegion& region) {
  if (!onParentPixels || !parent || region.isEmpty()) return;
  const HWND hwnd = Handle();
  askingBackdrop = true;
  parent->InvalidateClient(region.translated(parentPixelsAt), true);
  parent->PaintNow();
  if (WindowCore* self = FromHandle(hwnd)) self->askingBackdrop = false;
}

void WindowCore::EnsurePixels() {
  QSize size = ClientSize();
  if (size.isEmpty()) size = QSize(1, 1);
  if (WantsParentPixels()) {
    parent->EnsurePixels();
    QImage& whole = *parent->pixels;
    const QPoint at = OffsetInParent();
    const qsizetype stride = whole.bytesPerLine();
    const uchar* place = whole.constBits() + at.y() * stride + qsizetype(at.x()) * 4;
    if (onParentPixels && pixels->size() == size && pixels->constBits() == place &&
        pixels->bytesPerLine() == stride)
      return;
    uchar* first = whole.bits() + at.y() * stride + qsizetype(at.x()) * 4;
    // The part of the parent's image lives as long as the pane's pixels do.
    auto* holder = new std::shared_ptr<QImage>(parent->pixels);
    auto fresh = std::make_shared<QImage>(
        first, size.width(), size.height(), stride, QImage::Format_RGB32,
        [](void* held) { delete static_cast<std::shared_ptr<QImage>*>(held); }, holder);
    const bool samePlace = onParentPixels && fresh->constBits() == pixels->constBits();
    const QRect was = onParentPixels ? QRect(parentPixelsAt, pixels->size()) : QRect();
    // What the pane showed goes with it; under a part it grew by lies what the parent
    // painted there.
    if (!pixels->isNull() && !samePlace) {
      const QImage shown = pixels->copy();
      QPainter p(fresh.get());
      p.drawImage(QPoint(0, 0), shown);
      backdropFresh = QRegion();
    }
    pixels = std::move(fresh);
    onParentPixels = true;
    parentPixelsAt = at;
    const QRegion uncovered = QRegion(was) - QRect(at, size);
    if (!uncovered.isEmpty()) parent->InvalidateClient(uncovered, true);
    return;
  }
  if (onParentPixels) LeaveParentPixels(true);
  if (pixels->size() == size) return;
  auto fresh = std::make_shared<QImage>(size, QImage::Format_RGB32);
  COLORREF fill = GetSysColor(COLOR_3DFACE);
  if (cls && cls->Background() != kNoBackground) fill = cls->Background();
  fresh->fill(ToQColor(fill));
  QPainter p(fresh.get());
  if (parent && parent->pixelsValid && widget)
    p.drawImage(QPoint(0, 0), *parent->pixels, QRect(OffsetInParent(), size));
  if (!pixels->isNull()) p.drawImage(QPoint(0, 0), *pixels);
  p.end();
  pixels = std::move(fresh);
}

void WindowCore::ShowPixels(const QRect& clientRect) {
  if (!widget || !widget->isVisible()) return;
  host->InputWidget()->update(HostRegion(clientRect));
}

QRegion WindowCore::HostRegion(const QRegion& clientRegion) const {
  // A viewport host shows the client area at its origin; the widget itself inside its frame.
  return host->InputWidget() == widget.data() ? clientRegion.translated(ClientRectInWidget().topLeft())
                                              : clientRegion;
}

namespace {

void DrawLayerFrame(WindowCore& core, QPainter& p) {
  if (core.frame.isNull()) return;
  const QRect all(QPoint(0, 0), core.widget->size());
  int inset = 0;
  auto line = [&](QColor tl, QColor br) {
    const QRect r = all.adjusted(inset, inset, -inset - 1, -inset - 1);
    p.setPen(tl);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(br);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    ++inset;
  };
  const QColor face = ToQColor(GetSysColor(COLOR_3DFACE));
  const QColor light = ToQColor(GetSysColor(COLOR_3DLIGHT));
  const QColor hi = ToQColor(GetSysColor(COLOR_3DHIGHLIGHT));
  const QColor shadow = ToQColor(GetSysColor(COLOR_3DSHADOW));
  const QColor dark = ToQColor(GetSysColor(COLOR_3DDKSHADOW));
  if ((core.style & WS_CAPTION) == WS_BORDER || (core.style & WS_CAPTION) == WS_CAPTION)
    line(Qt::black, Qt::black);
  if (core.style & WS_THICKFRAME || ((core.style & WS_DLGFRAME) && (core.style & WS_CAPTION) != WS_CAPTION)) {
    line(light, dark);
    line(hi, shadow);
    line(face, face);
  }
  if (core.exStyle & WS_EX_DLGMODALFRAME) {
    line(light, dark);
    line(hi, shadow);
  }
  if (core.exStyle & WS_EX_CLIENTEDGE) {
    line(shadow, hi);
    line(dark, light);
  }
  if (core.exStyle & WS_EX_STATICEDGE) line(shadow, hi);
}
}  // namespace

void WindowCore::PaintNow() {
  if (destroyed || invalid.isEmpty() || !redraw || inPaint || cls->PaintsNatively(*this)) return;
  inPaint = true;
  paintedPixels = false;
  const HWND hwnd = Handle();
  // The paint's device context is clipped to this region: nothing else changes.
  const QRegion painted = invalid;
  Send(WM_PAINT, 0, 0);
  if (!FromHandle(hwnd)) return;
  inPaint = false;
  invalid = QRegion();
  eraseWanted = false;
  lastPainted = painted;
  if (widget) {
    showingPixels = true;
    host->InputWidget()->update(HostRegion(painted));
  }
}

bool ScrollCodeOfAction(int action, UINT* code) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: *code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderSingleStepSub: *code = SB_LINEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: *code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: *code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderToMinimum: *code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: *code = SB_BOTTOM; return true;
    case QAbstractSlider::SliderMove: *code = SB_THUMBTRACK; return true;
    default: return false;
  }
}

void HandleHostPaint(WindowCore& core, QPaintEvent* e) {
  QWidget* target = core.host->InputWidget();
  const bool viewport = target != core.widget.data();
  const QPoint clientOffset = viewport ? QPoint() : core.ClientRectInWidget().topLeft();
  const bool native = core.cls->PaintsNatively(core);
  if (!native) {
    // The window paints its own pixels; Qt only shows them.
    // The update that shows freshly painted pixels is not one of Qt's own: taking it for
    // one would paint again, show again, and so on without end.
    const bool ownUpdate = std::exchange(core.showingPixels, false);
    if (!core.pixelsValid) core.InvalidateClient(QRect(QPoint(0, 0), core.ClientSize()), true);
    else if (core.cls->RepaintOnQtUpdate(core) && !core.inPaint && !ownUpdate)
      core.invalid |= e->region().translated(-clientOffset) & QRect(QPoint(0, 0), core.ClientSize());
    if (!core.inPaint) core.PaintNow();
    if (core.destroyed) return;
    core.EnsurePixels();
    QPainter p(target);
    p.setClipRegion(e->region());
    p.drawImage(clientOffset, *core.pixels);
    if (!viewport) {
      p.setClipping(false);
      DrawLayerFrame(core, p);
    }
    return;
  }
  // Qt controls paint through Qt unless the window object paints them itself; each Qt
  // paint becomes a WM_PAINT so that it can.
  core.invalid |= e->region().translated(-clientOffset) & QRect(QPoint(0, 0), core.ClientSize());
  core.eraseWanted = true;
  core.nativePaint = false;
  if (core.redraw && !core.inPaint) {
    core.inPaint = true;
    core.paintedPixels = false;
    const HWND hwnd = core.Handle();
    core.Send(WM_PAINT, 0, 0, e);
    if (!WindowCore::FromHandle(hwnd)) return;
    core.inPaint = false;
    core.invalid = QRegion();
    core.eraseWanted = false;
  }
  if (core.nativePaint) {
    core.pixelsValid = false;
  } else if (core.paintedPixels) {
    QPainter p(target);
    p.drawImage(clientOffset, *core.pixels);
  }
  if (!viewport && !core.frame.isNull()) {
    QPainter p(target);
    DrawLayerFrame(core, p);
  }
}

// Renders a window's widget with its children into an image (grabs and tests).
QImage RenderWindow(WindowCore& core) {
  QWidget* w = core.widget;
  if (!w) return QImage();
  QImage image(w->size(), QImage::Format_RGB32);
  image.fill(ToQColor(GetSysColor(COLOR_3DFACE)));
  w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
  return image;
}

// ---- messages ---------------------------------------------------------------------

LRESULT WindowCore::Send(UINT m, WPARAM w, LPARAM l, const QEvent* event, QPoint global) {
  if (destroyed || !wnd) return 0;
  Dispatch d{MakeMsg(*this, m, w, l, global), this, event, g_current};
  g_current = &d;
  CWnd* object = wnd;
  LRESULT r = object->WindowProc(m, w, l);
  g_current = d.prev;
  if (!g_current) FlushGraveyard();
  return r;
}

QEvent* WindowCore::CurrentEvent() const {
  if (!g_current || g_current->core != this) return nullptr;
  return const_cast<QEvent*>(g_current->event);
}

QEvent* WindowCore::CurrentEventFor(UINT message) const {
  if (!g_current || g_current->core != this || g_current->msg.message != message) return nullptr;
  return const_cast<QEvent*>(g_current->event);
}

const MSG* CurrentMsg() {
  static MSG empty{};
  if (!g_current) {
    empty.pt = POINT{g_inputPos.x(), g_inputPos.y()};
    return &empty;
  }
  return &g_current->msg;
}

void NotifyParentCommand(WindowCore& control, UINT code) {
  WindowCore* p = control.IsChild() ? control.parent : control.owner;
  if (!p) return;
  p->Send(WM_COMMAND, MAKEWPARAM(control.id, code), LPARAM(control.Handle()));
}

LRESULT NotifyParent(WindowCore& control, NMHDR* header, UINT code) {
  WindowCore* p = control.IsChild() ? control.parent : control.owner;
  header->hwndFrom = control.Handle();
  header->idFrom = control.id;
  header->code = code;
  if (!p) return 0;
  return p->Send(WM_NOTIFY, control.id, LPARAM(header));
}

namespace {

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button, bool dblClicks) {
  int base;
  switch (button) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: return 0;
  }
  if (type == QEvent::MouseButtonPress) return base;
  if (type == QEvent::MouseButtonRelease) return base + 1;
  if (type == QEvent::MouseButtonDblClick) return dblClicks ? base + 2 : base;
  return 0;
}

}  // namespace

MINMAXINFO AskMinMaxInfo(WindowCore& core) {
  EnsureUiApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QRect work = screen ? screen->availableGeometry() : full;
  if (kv::ScreenInfo tested; kv::GetScreenForTesting(tested)) full = work = QRect(0, 0, tested.width, tested.height);
  // A window with a caption fills the work area with its border outside it; a bare
  // pop-up window the whole screen.
  const bool captioned = (core.style & WS_CAPTION) == WS_CAPTION;
  const QRect area = captioned ? work : full;
  const int f = captioned ? GetSystemMetrics(SM_CXFRAME) : 0;
  MINMAXINFO mmi{};
  mmi.ptMaxSize = POINT{area.width() + 2 * f, area.height() + 2 * f};
  mmi.ptMaxPosition = POINT{area.x() - f, area.y() - f};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  core.Send(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
  return mmi;
}

QSize TrackSizeWithin(const MINMAXINFO& mmi, QSize size) {
  // A window never becomes too small to be there at all.
  const int minW = std::max(1, int(mmi.ptMinTrackSize.x)), minH = std::max(1, int(mmi.ptMinTrackSize.y));
  const int maxW = std::max(minW, int(mmi.ptMaxTrackSize.x)), maxH = std::max(minH, int(mmi.ptMaxTrackSize.y));
  return QSize(std::clamp(size.width(), minW, maxW), std::clamp(size.height(), minH, maxH));
}

QRect DefaultRestoreRect(const MINMAXINFO& mmi) {
  const QRect area(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y);
  QSize size(area.width() * 2 / 3, area.height() * 2 / 3);
  size = size.boundedTo(area.size());
  size = TrackSizeWithin(mmi, size);
  return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
               size.width(), size.height());
}

QRect UsableWindowRect(const MINMAXINFO& mmi, const QRect& rect) {
  const QRect area(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y);
  if (rect.width() <= 0 || rect.height() <= 0 || !rect.intersects(area)) return DefaultRestoreRect(mmi);
  // The size the window will have, its minimum included, decides where it fits: a place
  // kept for a smaller window is moved so that the grown window lies inside too. A minimum
  // beyond the work area leaves the window at its top left corner.
  const QSize size = TrackSizeWithin(mmi, rect.size().boundedTo(area.size()));
  const int x = std::max(area.x(), std::min(rect.x(), area.x() + area.width() - size.width()));
  const int y = std::max(area.y(), std::min(rect.y(), area.y() + area.height() - size.height()));
  return QRect(QPoint(x, y), size);
}

namespace {

// The window notes that it is minimised and tells its size as none.
void NoteMinimized(WindowCore& core) {
  if (!core.maximized) core.restoreRect = QRect(core.widget->pos(), core.widget->size());
  core.minimized = true;
  core.style |= WS_MINIMIZE;
  core.lastSize = QSize(0, 0);
  core.Send(WM_SIZE, SIZE_MINIMIZED, 0);
}

// The window tells the size it has again, so that it lays its controls out anew.
void ResendSize(WindowCore& core) {
  core.lastSize = QSize(-1, -1);
  core.SendSizeMove();
}

// A window manager minimises a window and brings it back of its own accord (its buttons,
// a task bar, an activation): the window follows as it does the program's own SW_MINIMIZE
// and SW_RESTORE, and lays its controls out again for the size it has when it comes back.
void FollowWindowState(WindowCore& core) {
  if (core.IsChild() || !core.widget || core.destroyed) return;
  const bool iconic = core.widget->windowState() & Qt::WindowMinimized;
  if (iconic == core.minimized) return;
  if (iconic) {
    NoteMinimized(core);
    return;
  }
  core.minimized = false;
  core.style &= ~WS_MINIMIZE;
  ResendSize(core);
}

}  // namespace

void ApplyShowState(WindowCore& core, int command) {
  if (core.IsChild() || !core.widget || !core.wnd) return;
  const HWND hwnd = core.Handle();
  const QRect windowRect(core.widget->pos(), core.widget->size());
  // A minimised window comes back in the state it had (SW_RESTORE) or the one asked.
  auto unminimize = [&] {
    core.minimized = false;
    core.style &= ~WS_MINIMIZE;
    if (!OffscreenPlatform()) core.widget->showNormal();
  };
  auto resend = [&] { ResendSize(core); };
  switch (command) {
    case SW_SHOWMAXIMIZED: {
      if (core.maximized) {
        if (core.minimized) {
          unminimize();
          resend();
        }
        return;
      }
      if (!core.minimized) core.restoreRect = windowRect;
      const MINMAXINFO mmi = AskMinMaxInfo(core);
      if (!WindowCore::FromHandle(hwnd)) return;
      if (core.minimized) unminimize();
      core.maximized = true;
      core.style |= WS_MAXIMIZE;
      core.lastSize = QSize(-1, -1);  // WM_SIZE tells the new state
      core.wnd->SetWindowPos(nullptr, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                             SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      if (core.minimized) return;
      NoteMinimized(core);
      if (WindowCore::FromHandle(hwnd) && !OffscreenPlatform()) core.widget->showMinimized();
      return;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      if (core.minimized) {
        unminimize();
        if (core.maximized && command == SW_RESTORE) {
          resend();
          return;
        }
        if (!core.maximized) {
          resend();
          return;
        }
      } else if (!core.maximized) {
        return;
      }
      core.maximized = false;
      core.style &= ~WS_MAXIMIZE;
      core.lastSize = QSize(-1, -1);
      // A window that was maximised before it ever had a size of its own (a first start
      // without a saved rectangle) or whose rectangle lies off the screens now comes back
      // centred; SetWindowPos keeps it within its tracking sizes.
      const MINMAXINFO mmi = AskMinMaxInfo(core);
      if (!WindowCore::FromHandle(hwnd)) return;
      // A rectangle as large as the maximised window would make restoring look like nothing.
      const QRect maxArea(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y);
      const QRect r = core.restoreRect.contains(maxArea) ? DefaultRestoreRect(mmi) : UsableWindowRect(mmi, core.restoreRect);
      core.wnd->SetWindowPos(nullptr, r.x(), r.y(), r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    default:
      return;
  }
}

namespace {

void DragMove(WindowCore& core, QPoint global) {
  const QPoint d = global - core.dragStartGlobal;
  QRect g = core.dragStartGeometry;
  const HWND hwnd = core.Handle();
  const MINMAXINFO mmi = core.dragHit == HTCAPTION ? MINMAXINFO{} : AskMinMaxInfo(core);
  if (!WindowCore::FromHandle(hwnd)) return;
  // The dragged edges stop at the tracking sizes; the others stay.
  auto clampWidth = [&](bool leftEdge) {
    const int w = std::clamp(g.width(), int(mmi.ptMinTrackSize.x), std::max(int(mmi.ptMinTrackSize.x), int(mmi.ptMaxTrackSize.x)));
    if (leftEdge)
      g.setLeft(g.right() + 1 - w);
    else
      g.setWidth(w);
  };
  auto clampHeight = [&](bool topEdge) {
    const int h = std::clamp(g.height(), int(mmi.ptMinTrackSize.y), std::max(int(mmi.ptMinTrackSize.y), int(mmi.ptMaxTrackSize.y)));
    if (topEdge)
      g.setTop(g.bottom() + 1 - h);
    else
      g.setHeight(h);
  };
  switch (core.dragHit) {
    case HTCAPTION: g.moveTopLeft(g.topLeft() + d); break;
    case HTLEFT: g.setLeft(g.left() + d.x()); break;
    case HTRIGHT: g.setRight(g.right() + d.x()); break;
    case HTTOP: g.setTop(g.top() + d.y()); break;
    case HTBOTTOM: g.setBottom(g.bottom() + d.y()); break;
    case HTTOPLEFT: g.setTopLeft(g.topLeft() + d); break;
    case HTTOPRIGHT: g.setTopRight(g.topRight() + d); break;
    case HTBOTTOMLEFT: g.setBottomLeft(g.bottomLeft() + d); break;
    case HTBOTTOMRIGHT: g.setBottomRight(g.bottomRight() + d); break;
    default: return;
  }
  if (core.dragHit != HTCAPTION) {
    const int hit = core.dragHit;
    if (hit != HTTOP && hit != HTBOTTOM) clampWidth(hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT);
    if (hit != HTLEFT && hit != HTRIGHT) clampHeight(hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT);
  }
  if (g.width() < 1) g.setWidth(1);
  if (g.height() < 1) g.setHeight(1);
  core.wnd->SetWindowPos(nullptr, g.x(), g.y(), g.width(), g.height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | (core.dragHit == HTCAPTION ? SWP_NOSIZE : 0));
}

bool DispatchMouse(WindowCore& core, QWidget* receiver, QMouseEvent* me) {
  (void)receiver;
  const QPoint global = me->globalPosition().toPoint();
  if (g_dragCore == &core) {
    if (me->type() == QEvent::MouseMove)
      DragMove(core, global);
    else if (me->type() == QEvent::MouseButtonRelease) {
      g_dragCore = nullptr;
      core.dragHit = 0;
    }
    return true;
  }
  const bool dbl = core.cls && (core.cls->ClassStyle() & CS_DBLCLKS);
  UINT msg = me->type() == QEvent::MouseMove ? UINT(WM_MOUSEMOVE)
                                             : MouseMessage(me->type(), me->button(), dbl);
  if (!msg) return false;
  const bool captured = CaptureCore() == &core;
  int hit = HTCLIENT;
  if (!captured) {
    hit = int(core.Send(WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()), me, global));
    if (core.destroyed) return true;
    if (hit == HTTRANSPARENT || hit == HTNOWHERE) {
      me->ignore();
      return false;
    }
    core.Send(WM_SETCURSOR, WPARAM(core.Handle()), MAKELPARAM(hit, msg), me, global);
    if (core.destroyed) return true;
  }
  if (hit != HTCLIENT) {
    UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    if (msg == WM_MOUSEMOVE) nc = WM_NCMOUSEMOVE;
    if (nc >= WM_NCMOUSEMOVE && nc <= WM_NCMOUSEMOVE + 9)
      core.Send(nc, WPARAM(hit), MAKELPARAM(global.x(), global.y()), me, global);
    return true;
  }
  QWidget* input = core.host->InputWidget();
  QPoint local = receiver == input ? me->position().toPoint() : input->mapFromGlobal(global);
  if (input == core.widget.data()) local = core.WidgetToClient(local);
  const UINT flags = MouseKeyFlags(me->buttons(), me->modifiers());
  if (msg == WM_MOUSEMOVE && core.trackFlags & TME_HOVER) {
    if (core.hoverTimer) core.widget->killTimer(core.hoverTimer);
    core.hoverTimer = core.widget->startTimer(400);
  }
  // Mouse input passes the window and its parents first, as all input does.
  MSG queued = MakeMsg(core, msg, flags, MAKELPARAM(local.x(), local.y()), global);
  if (PreTranslateChain(core, queued)) return true;
  if (core.destroyed) return true;
  msg = queued.message;
  core.Send(queued.message, queued.wParam, queued.lParam, me, global);
  if (!core.destroyed && !core.toolTipRelays.empty())
    RelayToToolTips(core, MakeMsg(core, msg, flags, MAKELPARAM(local.x(), local.y()), global));
  if (!core.destroyed && core.toolTips && msg == WM_MOUSEMOVE) {
    RelayToolTipMouse(core, local);
  }
  return true;
}

UINT KeyLParamBits(const QKeyEvent* ke, bool release) {
  UINT l = 1;
  l |= (ke->nativeScanCode() & 0xFF) << 16;
  if (ke->modifiers() & Qt::AltModifier) l |= 1u << 29;
  if (release) l |= (1u << 30) | (1u << 31);
  else if (ke->isAutoRepeat()) l |= 1u << 30;
  return l;
}

// What TranslateMessage makes of a key press: the characters it types.
std::u32string CharsOf(const QKeyEvent* ke, UINT vk) {
  const auto mods = ke->modifiers();
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (vk >= 'A' && vk <= 'Z') return std::u32string(1, char32_t(vk - 'A' + 1));
    if (vk == VK_BACK) return U"\x7f";
    if (vk == VK_RETURN) return U"\n";
    return {};
  }
  switch (vk) {
    case VK_BACK: return U"\b";
    case VK_RETURN: return U"\r";
    case VK_ESCAPE: return U"\x1b";
    case VK_TAB: return (mods & Qt::ShiftModifier) ? std::u32string() : U"\t";
    case VK_SPACE: return U" ";
    default: break;
  }
  std::u32string out;
  for (char32_t c : ke->text().toStdU32String())
    if (c >= 0x20 && c != 0x7F) out.push_back(c);
  return out;
}

// A window whose top-level window is disabled (the one under a modal dialog) takes no
// keys, however they reach it: it may still hold the window system's keyboard focus for a
// moment after the dialog came up, and an Escape meant for the dialog must not close the
// window under it. The key goes to the modal dialog running on top instead, to its
// control with the focus, and the dialog is made active.
bool IgnoresKeys(const WindowCore& core) {
  const WindowCore* top = &core;
  while (top->IsChild() && top->parent) top = top->parent;
  return (top->style & WS_DISABLED) != 0;
}

// A disabled window, or one inside a disabled window (a window under a modal dialog), takes
// no clicks and no wheel: the toolkit hands them to the widget all the same.
bool TakesNoClicks(const WindowCore& core) {
  for (const WindowCore* c = &core; c; c = c->IsChild() ? c->parent : nullptr)
    if (c->style & WS_DISABLED) return true;
  return false;
}

// Input for a window under a modal dialog whose answer has been given, while the dialog's
// loop still winds up: the user answered and went on at once, and the window system handed
// over both together. The input is held until the dialog has gone and the windows below
// take input again, and then reaches the window it was aimed at, in its order. True when
// the event was held.
bool DeferredPastEndedDialog(QWidget* receiver, QEvent* e) {
  if (!receiver || !InnermostModalDialogEnded()) return false;
  HeldInputs().push_back(HeldInput{receiver, std::unique_ptr<QEvent>(e->clone())});
  e->accept();
  return true;
}

// A top-level window under a running modal dialog that the window system has activated
// anyway (a window manager activates, and raises, the window the user clicks) hands the
// activation on to the dialog, which comes up above everything it covered: the keys typed
// next are the dialog's, as they are where a disabled window cannot be activated. True
// when a dialog takes it.
bool HandActivationToModalDialog(const WindowCore& core) {
  if (core.IsChild() || !IgnoresKeys(core)) return false;
  // A toolkit dialog (a file dialog) runs above the layer's dialogs when there is one.
  QWidget* modal = QApplication::activeModalWidget();
  QPointer<QWidget> dialog = modal ? modal : InnermostModalDialogAbove(0);
  if (!dialog || dialog == core.widget) return false;
  // After the activation in hand has been handled: the window manager may still be busy
  // with the click that brought it.
  QTimer::singleShot(0, dialog, [dialog] {
    if (!dialog || !dialog->isVisible() || !dialog->isEnabled()) return;
    dialog->raise();
    dialog->activateWindow();
  });
  return true;
}

WindowCore* ModalKeyTarget() {
  for (auto it = RunningModalDialogs().rbegin(); it != RunningModalDialogs().rend(); ++it) {
    WindowCore* dialog = WindowCore::FromHandle(*it);
    if (!dialog || dialog->destroyed || !(dialog->style & WS_VISIBLE) || (dialog->style & WS_DISABLED)) continue;
    if (dialog->widget) dialog->widget->activateWindow();
    for (WindowCore* f = FocusCore(); f; f = f->IsChild() ? f->parent : nullptr)
      if (f == dialog) return FocusCore();
    return dialog;
  }
  return nullptr;
}

bool DispatchKey(WindowCore& core, QKeyEvent* ke) {
  const bool press = ke->type() == QEvent::KeyPress;
  NoteModifiers(ke->modifiers());
  const UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers());
  if (!vk) return core.host->BaseEvent(ke);
  NoteKeyState(vk, press);
  const bool alt = ke->modifiers() & Qt::AltModifier;
  const bool sys = alt || vk == VK_F10;
  const UINT msgId = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  MSG msg = MakeMsg(core, msgId, vk, LPARAM(KeyLParamBits(ke, !press)), g_inputPos);
  if (PreTranslateChain(core, msg)) return true;
  if (core.destroyed) return true;
  core.Send(msg.message, msg.wParam, msg.lParam, ke);
  // The key was the focus window's, whatever its control did with it: a key the toolkit's
  // widget ignores (arrows in a one-line edit) must not travel on to the parent windows.
  ke->accept();
  if (!press || core.destroyed) return true;
  for (char32_t c : CharsOf(ke, vk)) {
    MSG cm = MakeMsg(core, sys ? WM_SYSCHAR : WM_CHAR, WPARAM(c), msg.lParam, g_inputPos);
    if (PreTranslateChain(core, cm)) continue;
    if (core.destroyed) return true;
    core.Send(cm.message, cm.wParam, cm.lParam, ke);
    ke->accept();
    if (core.destroyed) return true;
  }
  return true;
}

}  // namespace

bool HandleHostEvent(WindowCore& core, QWidget* receiver, QEvent* e) {
  if (core.dropTarget && HandleDropEvent(core, e)) return true;
  if (bool result = false; core.cls->QtEvent(core, e, &result)) return result;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      NoteInputPosition(me->globalPosition().toPoint());
      NoteMouseButtons(me->buttons());
      NoteModifiers(me->modifiers());
      WindowCore* target = &core;
      if (g_dragCore && WindowCore::FromHandle(g_dragCore->Handle()))
        target = g_dragCore;
      else if (CaptureCore() && CaptureCore() != &core &&
               WindowCore::FromHandle(CaptureCore()->Handle()))
        target = CaptureCore();
      // Under a modal dialog the windows below do not even see the mouse pass: no button
      // lights up, no tooltip comes.
      if (e->type() == QEvent::MouseMove && IgnoresKeys(*target)) {
        e->accept();
        return true;
      }
      if (e->type() != QEvent::MouseMove && TakesNoClicks(*target)) {
        if (DeferredPastEndedDialog(receiver, e)) return true;
        e->accept();
        return true;
      }
      // The event's own position is the receiver's: a window that has the capture while the
      // toolkit hands the event to the one that was pressed takes the point from the screen.
      const bool r = DispatchMouse(*target, receiver, me);
      if (r) e->accept();
      return r;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      if (TakesNoClicks(core)) {
        if (DeferredPastEndedDialog(receiver, e)) return true;
        e->accept();
        return true;
      }
      const QPoint global = we->globalPosition().toPoint();
      NoteInputPosition(global);
      const UINT flags = MouseKeyFlags(we->buttons(), we->modifiers());
      const int delta = we->angleDelta().y() ? we->angleDelta().y() : we->angleDelta().x();
      core.Send(WM_MOUSEWHEEL, MAKEWPARAM(flags, delta), MAKELPARAM(global.x(), global.y()), we, global);
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (IgnoresKeys(core)) {
        if (DeferredPastEndedDialog(receiver, e)) return true;
        e->accept();
        WindowCore* modal = ModalKeyTarget();
        return modal && !IgnoresKeys(*modal) ? DispatchKey(*modal, static_cast<QKeyEvent*>(e)) : true;
      }
      return DispatchKey(core, static_cast<QKeyEvent*>(e));
    case QEvent::ShortcutOverride:
      e->accept();  // keys go to the window; there are no application shortcuts
      return true;
    case QEvent::FocusIn: {
      // Qt hands the focus on to a sibling while a window family goes down; a window
      // whose parent is being destroyed takes none of it.
      for (const WindowCore* c = &core; c; c = c->parent)
        if (c->destroying) return core.destroyed ? true : core.host->BaseEvent(e);
      if (FocusCore() != &core) SetFocusCore(&core);
      if (core.destroyed) return true;
      return core.host->BaseEvent(e);
    }
    case QEvent::Enter:
      core.mouseInside = true;
      return core.host->BaseEvent(e);
    case QEvent::Leave:
      core.mouseInside = false;
      if (core.hoverTimer) {
        core.widget->killTimer(core.hoverTimer);
        core.hoverTimer = 0;
      }
      if (core.trackFlags & TME_LEAVE) {
        core.trackFlags = 0;
        core.wnd->PostMessage(WM_MOUSELEAVE);
      }
      if (core.toolTips) RelayToolTipMouse(core, QPoint(-100000, -100000));
      if (!core.toolTipRelays.empty())
        RelayToToolTips(core, MakeMsg(core, WM_MOUSEMOVE, 0, MAKELPARAM(-30000, -30000), g_inputPos));
      return core.host->BaseEvent(e);
    case QEvent::Timer: {
      const int qtId = static_cast<QTimerEvent*>(e)->timerId();
      if (qtId == core.hoverTimer) {
        core.widget->killTimer(core.hoverTimer);
        core.hoverTimer = 0;
        if (core.trackFlags & TME_HOVER) {
          core.trackFlags &= ~TME_HOVER;
          const QPoint local = core.widget->mapFromGlobal(g_inputPos);
          const QPoint client = core.WidgetToClient(local);
          core.Send(WM_MOUSEHOVER, MouseKeyFlags(g_buttons, g_modifiers),
                    MAKELPARAM(client.x(), client.y()));
        }
        return true;
      }
      for (auto& [id, timer] : core.timers)
        if (timer == qtId) {
          core.Send(WM_TIMER, id, 0, e);
          return true;
        }
      return core.host->BaseEvent(e);
    }
    case QEvent::Close:
      e->ignore();
      // A window under a running modal dialog takes no close request, although the window
      // system still offers its close box: the dialog comes to the front instead and keeps
      // the window and the work in it.
      if (IgnoresKeys(core) && !RunningModalDialogs().empty()) {
        ModalKeyTarget();
        return true;
      }
      if (!DroppingCloseRequests()) core.Send(WM_CLOSE, 0, 0, e);
      return true;
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      if (ce->reason() == QContextMenuEvent::Keyboard)
        core.Send(WM_CONTEXTMENU, WPARAM(core.Handle()), LPARAM(-1), e);
      e->accept();
      return true;
    }
    case QEvent::Resize:
    case QEvent::Move: {
      const bool r = core.host->BaseEvent(e);
      if (receiver == core.widget.data()) core.SendSizeMove();
      return r;
    }
    case QEvent::WindowStateChange: {
      const bool r = core.host->BaseEvent(e);
      if (receiver == core.widget.data()) FollowWindowState(core);
      return r;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      const bool r = core.host->BaseEvent(e);
      if (e->type() == QEvent::WindowActivate && HandActivationToModalDialog(core)) return r;
      if (!core.IsChild())
        core.Send(WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0, e);
      return r;
    }
    default:
      return core.host->BaseEvent(e);
  }
}

// ---- generic default processing ----------------------------------------------------

LRESULT WindowCore::DefaultProc(UINT m, WPARAM w, LPARAM l) {
  QEvent* ev = CurrentEvent();
  const bool sameEvent = ev && g_current->msg.message == m;
  auto forward = [&]() -> LRESULT {
    if (sameEvent && host) host->BaseEvent(ev);
    return 0;
  };
  switch (m) {
    case WM_CREATE:
    case WM_NCCREATE:
      return m == WM_NCCREATE ? TRUE : 0;
    case WM_SETTEXT:
      cls->SetText(*this, l ? std::string(reinterpret_cast<const char*>(l)) : std::string());
      if (widget && !cls->PaintsNatively(*this)) InvalidateClient(QRect(QPoint(0, 0), ClientSize()), true);
      return TRUE;
    case WM_GETTEXT: {
      const std::string t = cls->GetText(*this);
      if (!l || w == 0) return 0;
      const size_t n = std::min<size_t>(t.size(), w - 1);
      std::memcpy(reinterpret_cast<char*>(l), t.data(), n);
      reinterpret_cast<char*>(l)[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(cls->GetText(*this).size());
    case WM_SETFONT:
      font = reinterpret_cast<CFont*>(w);
      cls->FontChanged(*this);
      if (LOWORD(l) && widget) widget->update();
      return 0;
    case WM_GETFONT:
      return LRESULT(font);
    case WM_CANCELMODE:
      if (CaptureCore() == this) ::ReleaseCapture();
      return 0;
    case WM_PAINT:
      if (cls->PaintsNatively(*this)) {
        if (sameEvent && ev->type() == QEvent::Paint) {
          nativePaint = true;
          host->BasePaint(static_cast<QPaintEvent*>(ev));
        }
      } else {
        PAINTSTRUCT ps;
        wnd->BeginPaint(&ps);
        wnd->EndPaint(&ps);
      }
      invalid = QRegion();
      return 0;
    case WM_ERASEBKGND: {
      const COLORREF bg = cls->Background();
      auto* dc = reinterpret_cast<CDC*>(w);
      if (bg == kNoBackground || !dc) return 0;
      const QSize size = ClientSize();
      dc->FillSolidRect(0, 0, size.width(), size.height(), bg);
      return 1;
    }
    case WM_NCHITTEST: {
      if (!widget) return HTNOWHERE;
      const QPoint local = widget->mapFromGlobal(QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
      if (!QRect(QPoint(0, 0), widget->size()).contains(local)) return HTNOWHERE;
      if (ClientRectInWidget().contains(local)) return HTCLIENT;
      for (int bar = 0; bar < 2; ++bar)
        if (scrollBars[bar] && scrollBars[bar]->isVisible() &&
            scrollBars[bar]->geometry().contains(local))
          return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
      if (style & WS_THICKFRAME && !IsChild()) {
        const QRect all(QPoint(0, 0), widget->size());
        const bool left = local.x() < frame.left(), right = local.x() >= all.width() - frame.right();
        const bool top = local.y() < frame.top(), bottom = local.y() >= all.height() - frame.bottom();
        if (top && left) return HTTOPLEFT;
        if (top && right) return HTTOPRIGHT;
        if (bottom && left) return HTBOTTOMLEFT;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
      }
      return HTBORDER;
    }
    case WM_SETCURSOR: {
      // A child asks its parent first; the parent may set the cursor for it.
      if (IsChild() && parent) {
        if (parent->Send(WM_SETCURSOR, w, l)) return TRUE;
      }
      const int hit = int16_t(LOWORD(l));
      HCURSOR c = IDC_ARROW;
      switch (hit) {
        case HTCLIENT: c = cls->Cursor() ? cls->Cursor() : IDC_ARROW; break;
        case HTLEFT: case HTRIGHT: c = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: c = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: c = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: c = IDC_SIZENESW; break;
        default: break;
      }
      if (hit == HTCLIENT && cls->PaintsNatively(*this)) return FALSE;  // Qt's own cursor
      ApplyCursor(host ? host->InputWidget() : widget.data(), c);
      return FALSE;
    }
    case WM_NCLBUTTONDOWN: {
      const int hit = int(w);
      if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
        if (!IsChild()) wnd->SetActiveWindow();
        dragHit = hit;
        dragStartGlobal = QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        QRect r;
        RECT wr;
        wnd->GetWindowRect(&wr);
        if (IsChild() && parent) {
          CPoint tl(wr.left, wr.top);
          parent->wnd->ScreenToClient(&tl);
          r = QRect(tl.x, tl.y, wr.right - wr.left, wr.bottom - wr.top);
        } else {
          r = QRect(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
        }
        dragStartGeometry = r;
        g_dragCore = this;
      }
      return 0;
    }
    case WM_RBUTTONUP:
      forward();
      if (!destroyed) {
        const QPoint g = g_current ? QPoint(g_current->msg.pt.x, g_current->msg.pt.y) : g_inputPos;
        Send(WM_CONTEXTMENU, WPARAM(Handle()), MAKELPARAM(g.x(), g.y()));
      }
      return 0;
    case WM_CONTEXTMENU:
      if (IsChild() && parent) return parent->Send(WM_CONTEXTMENU, w, l);
      return 0;
    case WM_MOUSEWHEEL:
      if (cls->PaintsNatively(*this) && sameEvent) return forward();
      if (IsChild() && parent) return parent->Send(WM_MOUSEWHEEL, w, l);
      return 0;
    case WM_CLOSE:
      wnd->DestroyWindow();
      return 0;
    case WM_SYSCOMMAND:
      switch (w & 0xFFF0) {
        case SC_MAXIMIZE: wnd->ShowWindow(SW_SHOWMAXIMIZED); return 0;
        case SC_MINIMIZE: wnd->ShowWindow(SW_MINIMIZE); return 0;
        case SC_RESTORE: wnd->ShowWindow(SW_RESTORE); return 0;
        case SC_CLOSE: Send(WM_CLOSE); return 0;
        default: return 0;
      }
    case WM_GETDLGCODE:
      return cls->DlgCode(*this);
    case WM_SETREDRAW:
      redraw = w != 0;
      if (redraw && !invalid.isEmpty() && widget) widget->update();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      // Controls that take the focus by the mouse take it when pressed.
      if (cls->PaintsNatively(*this) && widget && (widget->focusPolicy() & Qt::ClickFocus) &&
          m != WM_RBUTTONDOWN) {
        const HWND self = Handle();
        SetFocusCore(this);
        if (!FromHandle(self)) return 0;
      }
      return forward();
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return forward();
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A key that types a character reaches the Qt control with its WM_CHAR.
      if (sameEvent) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (CharsOf(ke, UINT(w)).empty()) return forward();
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (ev && (ev->type() == QEvent::KeyPress) && g_current->core == this && host) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        const auto chars = CharsOf(ke, VirtualKeyFromQt(ke->key(), ke->modifiers()));
        if (!chars.empty() && chars.front() == char32_t(w)) host->BaseEvent(ev);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_MOVE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_TIMER:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
    case WM_MOUSEHOVER:
      return 0;
    default:
      return 0;
  }
}

// ---- keys -----------------------------------------------------------------------

UINT MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  UINT f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

namespace {
struct KeyPair {
  int qt;
  UINT vk;
};
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},        {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},       {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Help, VK_HELP},
    {Qt::Key_Menu, VK_APPS},        {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Semicolon, 0xBA},     {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},           {Qt::Key_Comma, 0xBC},         {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},         {Qt::Key_Slash, 0xBF},         {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_Backslash, 0xDC},     {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_Udiaeresis, 0xBA},    {Qt::Key_Odiaeresis, 0xC0},
    {Qt::Key_Adiaeresis, 0xDE},     {Qt::Key_ssharp, 0xDB},        {Qt::Key_NumberSign, 0xBF},
};
}  // namespace

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + UINT(key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return UINT('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + UINT(key - Qt::Key_F1);
  for (const auto& k : kKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

int QtKeyFromVirtualKey(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + int(vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + int(vk - VK_NUMPAD0);
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// ---- colours and fonts ----------------------------------------------------------

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) { return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

QRegion ToQRegion(const CRgn& region) {
  QRegion r;
  for (const RECT& rc : region.GetRects()) r |= QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  return r;
}

QFont DefaultGuiFont() {
  // The dialog font of the program: 8 point "MS Sans Serif", which fontconfig's
  // aliases give a metric-compatible face for.
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(11);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

QFont QtFontFor(const CFont* font) {
  if (!font || !font->IsValid()) return DefaultGuiFont();
  const LOGFONT& lf = font->Data();
  QFont f(QString::fromStdString(kv::LogFontFaceName(lf)));
  f.setStyleHint(QFont::SansSerif);
  int h = lf.lfHeight;
  if (h < 0)
    f.setPixelSize(-h);
  else if (h > 0)
    f.setPixelSize(std::max(1, h * 4 / 5));  // a cell height holds about 5/4 of the em
  else
    f.setPixelSize(11);
  // The faces of controls had no lighter style than their regular one, which a lighter
  // weight therefore showed; here the face that stands in may have one (an extra-light
  // text looks like a disabled control's).
  if (lf.lfWeight > 0) f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), int(FW_NORMAL), 1000)));
  f.setItalic(lf.lfItalic);
  f.setUnderline(lf.lfUnderline);
  f.setStrikeOut(lf.lfStrikeOut);
  return f;
}

}  // namespace kv::ui

namespace kv {
void RunWhenOnScreen(HWND window, UiCall call) { ui::RunWhenOnScreenOf(window, std::move(call)); }

void PaintOnScreenNow(HWND window) {
  ui::WindowCore* core = ui::WindowCore::FromHandle(window);
  if (!core || !core->widget || !core->widget->isVisible()) return;
  core->widget->repaint();
  // What was painted goes to the X server now, not when the thread next waits for events.
  if (xcb_connection_t* connection = ui::XConnection()) xcb_flush(connection);
}
}  // namespace kv
