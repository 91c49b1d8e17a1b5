/*
 * Carries a drag from its source to the window that takes it. Two drivers share one state machine:
 * DragLoop watches mouse and keys for drags begun by DoDragDrop, and HandleDropEvent translates
 * the drag events of Qt. Both feed DragState, which looks up the target under the pointer, sends
 * it enter, over, leave and drop calls and remembers the effect last agreed. A target is found
 * only once Register has stored it in the window's WindowCore. Its default handlers pass the call
 * to the window itself when that is a DropSite.
 */
#include "platform/ui/DragDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstring>

#include "platform/ui/WindowCore.h"

namespace kv::ui {
QString MimeOfFormat(UINT format);  // Clipboard.cpp
}  // namespace kv::ui

using namespace kv::ui;

// ---- data -------------------------------------------------------------------------

BOOL COleDataObject::IsDataAvailable(UINT format) const {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return hasText;
    case CF_HDROP: return !files.empty();
    default: return blocks.count(format) != 0;
  }
}

kv::GlobalMemory COleDataObject::GetGlobalData(UINT format) const {
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    if (!hasText) return {};
    // One byte beyond the text is requested for the terminating zero: "abc" asks for 4 bytes and
    // copies 3.
    auto block = kv::GlobalMemory::Allocate(text.size() + 1);
    if (block) std::memcpy(block.Data(), text.data(), text.size());
    return block;
  }
  auto it = blocks.find(format);
  return it == blocks.end() ? kv::GlobalMemory{} : kv::GlobalMemory::CopyOf(it->second);
}

std::string COleDataObject::GetText() const { return hasText ? text : std::string(); }

std::vector<std::string> COleDataObject::GetFileNames() const { return files; }

void COleDataSource::CacheText(const std::string& text) {
  data_.hasText = true;
  data_.text = text;
}

void COleDataSource::CacheFiles(const std::vector<std::string>& files) { data_.files = files; }

void COleDataSource::CacheGlobalData(UINT format, kv::GlobalMemory block) {
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    std::string_view t = block.View();
    // A text block may carry a terminator and spare bytes behind it, so the text ends at the first
    // zero; without one the whole block is the text.
    if (const size_t nul = t.find('\0'); nul != std::string_view::npos) t = t.substr(0, nul);
    CacheText(std::string(t));
    return;
  }
  data_.blocks[format] = std::string(block.View());
}

void COleDataSource::Empty() { data_ = COleDataObject{}; }

// ---- targets ----------------------------------------------------------------------

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* wnd) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core || core->dropTarget || wnd_) return FALSE;
  core->dropTarget = this;
  wnd_ = wnd;
  hwnd_ = core->Handle();
  if (core->widget) {
    QWidget* input = core->host->InputWidget();
    // The widget's own setting is saved so that Revoke can put it back.
    acceptedBefore_ = input->acceptDrops();
    input->setAcceptDrops(true);
  }
  return TRUE;
}

void COleDropTarget::Revoke() {
  // The core is looked up through the handle because the window may have been destroyed before its
  // target. The comparison with `this` leaves a registration of another target alone.
  if (WindowCore* core = WindowCore::FromHandle(hwnd_); core && core->dropTarget == this) {
    core->dropTarget = nullptr;
    if (core->widget) core->host->InputWidget()->setAcceptDrops(acceptedBefore_);
  }
  wnd_ = nullptr;
  hwnd_ = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  auto* site = dynamic_cast<kv::DropSite*>(wnd);
  return site ? site->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  auto* site = dynamic_cast<kv::DropSite*>(wnd);
  return site ? site->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* wnd) {
  if (auto* site = dynamic_cast<kv::DropSite*>(wnd)) site->OnDragLeave();
}

BOOL COleDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  auto* site = dynamic_cast<kv::DropSite*>(wnd);
  return site ? site->OnDrop(data, effect, point) : FALSE;
}

namespace kv::ui {

// Walks up from the window itself and stops after the first one that is not a child, so a drag
// over a popup is not passed on through its parent link. On failure `site` is set to null.
COleDropTarget* DropTargetFor(HWND hwnd, CWnd** site) {
  for (WindowCore* c = WindowCore::FromHandle(hwnd); c; c = c->parent) {
    if (c->dropTarget) {
      if (site) *site = c->wnd;
      return c->dropTarget;
    }
    if (!c->IsChild()) break;
  }
  if (site) *site = nullptr;
  return nullptr;
}

namespace {

// The effect a target's answer gives, within what the source allows. A target that
// offers several takes the one the keys ask for (Ctrl copies, Shift moves), else move,
// copy, link in that order.
DROPEFFECT Settle(DROPEFFECT answer, DROPEFFECT allowed, DWORD keyState) {
  const DROPEFFECT both = answer & allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  if (!both) return DROPEFFECT_NONE;
  // The keys state a preference, not a demand. With copy and move on offer (3), Ctrl gives copy
  // (1) and no key gives move (2). Ctrl with Shift gives copy as well, because link is missing. A
  // target offering only copy still gets copy while Shift is held.
  if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT) && (both & DROPEFFECT_LINK)) return DROPEFFECT_LINK;
  if ((keyState & MK_CONTROL) && (both & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
  if ((keyState & MK_SHIFT) && (both & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
  for (DROPEFFECT e : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
    if (both & e) return e;
  return DROPEFFECT_NONE;
}

CPoint ClientPoint(CWnd* wnd, QPoint global) {
  CPoint p(global.x(), global.y());
  wnd->ScreenToClient(&p);
  return p;
}

// One drag's walk over the windows: which target it is over and what it answered.
struct DragState {
  COleDataObject* data = nullptr;
  DROPEFFECT allowed = 0;
  COleDropTarget* target = nullptr;
  CWnd* site = nullptr;
  HWND siteHandle = nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;

  // Asked before `target` or `site` is used, since a handler may destroy the window in the middle
  // of a drag.
  bool SiteAlive() const { return target && WindowCore::FromHandle(siteHandle); }

  void Leave() {
    if (SiteAlive()) target->OnDragLeave(site);
    target = nullptr;
    site = nullptr;
    siteHandle = nullptr;
    effect = DROPEFFECT_NONE;
  }

  void Over(WindowCore* under, QPoint global, DWORD keyState) {
    CWnd* newSite = nullptr;
    COleDropTarget* newTarget = under ? DropTargetFor(under->Handle(), &newSite) : nullptr;
    // Moving off all targets makes newTarget null, which differs from the current one and so sends
    // the leave. The handle is compared too, so that the same target on another window starts with
    // a fresh enter.
    if (newTarget != target || (newSite && newSite->Core() && newSite->Core()->Handle() != siteHandle)) {
      Leave();
      if (newTarget) {
        target = newTarget;
        site = newSite;
        siteHandle = newSite->Core()->Handle();
        effect = Settle(target->OnDragEnter(site, data, keyState, ClientPoint(site, global)), allowed, keyState);
        // The answer to the enter stands until the next event.
        return;
      }
    }
    if (SiteAlive())
      effect = Settle(target->OnDragOver(site, data, keyState, ClientPoint(site, global)), allowed, keyState);
  }

  DROPEFFECT Drop(QPoint global, DWORD keyState) {
    // A refused drop ends in a leave, so a target hears either the leave or the drop at the end,
    // not both.
    if (!SiteAlive() || effect == DROPEFFECT_NONE) {
      Leave();
      return DROPEFFECT_NONE;
    }
    const DROPEFFECT e = effect;
    const bool done = target->OnDrop(site, data, e, ClientPoint(site, global));
    // With the target cleared, a later Leave sends no call for a finished drag.
    target = nullptr;
    return done ? e : DROPEFFECT_NONE;
  }
};

// Follows the mouse for a drag inside the program. It sees every mouse and key event
// before the windows do and keeps them from the windows.
class DragLoop : public QObject {
 public:
  DragLoop(COleDataObject* data, DROPEFFECT allowed, Qt::MouseButton button) : button_(button) {
    state_.data = data;
    state_.allowed = allowed;
  }

  bool done = false;
  DROPEFFECT result = DROPEFFECT_NONE;

  void Start(QPoint global, Qt::KeyboardModifiers mods) {
    state_.Over(CoreAtGlobal(global), global, MouseKeyFlags(button_, mods));
    ShowCursor();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // Once the result is set, events go to the windows again although the filter is still
    // installed.
    if (done) return false;
    switch (e->type()) {
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint global = me->globalPosition().toPoint();
        NoteInputPosition(global);
        state_.Over(CoreAtGlobal(global), global, MouseKeyFlags(me->buttons(), me->modifiers()));
        ShowCursor();
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint global = me->globalPosition().toPoint();
        NoteInputPosition(global);
        if (me->button() == button_) {
          const DWORD keys = MouseKeyFlags(me->buttons(), me->modifiers());
          // The release may come at a point that no move has reported, so the target there is
          // entered or moved over first and the drop uses its fresh answer. Qt leaves the released
          // button out of buttons(), so `keys` no longer has it.
          state_.Over(CoreAtGlobal(global), global, keys);
          Finish(state_.Drop(global, keys));
        }
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress && ke->key() == Qt::Key_Escape) {
          state_.Leave();
          Finish(DROPEFFECT_NONE);
        } else if (ke->key() == Qt::Key_Control || ke->key() == Qt::Key_Shift) {
          // The keys change the effect where the mouse is.
          POINT p;
          // A key event carries no mouse position or buttons, so the position is asked for and
          // button_ stands for the held button. Its modifiers() give the state after the event: a
          // Ctrl just pressed counts as held, one just let go does not.
          GetCursorPos(&p);
          const QPoint global(p.x, p.y);
          state_.Over(CoreAtGlobal(global), global, MouseKeyFlags(button_, ke->modifiers()));
          ShowCursor();
        }
        return true;
      }
      case QEvent::ShortcutOverride:
        return true;
      default:
        return false;
    }
  }

 private:
  void ShowCursor() { SetCursor(LoadCursor(state_.effect == DROPEFFECT_NONE ? IDC_NO : IDC_ARROW)); }
  void Finish(DROPEFFECT r) {
    result = r;
    done = true;
    SetCursor(LoadCursor(IDC_ARROW));
  }

  Qt::MouseButton button_;
  DragState state_;
};

// Drops from Qt (other programs, or the platform's own drags) on a registered window.
COleDataObject FromMime(const QMimeData* mime) {
  COleDataObject d;
  if (!mime) return d;
  if (mime->hasText()) {
    d.hasText = true;
    d.text = mime->text().toStdString();
  }
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) d.files.push_back(url.toLocalFile().toStdString());
  // The scan ends at the first number without a name, so it relies on the formats being numbered
  // without gaps. At most 1024 are tried.
  for (UINT f = 0xC000; f < 0xC000 + 0x400; ++f) {
    const QString type = MimeOfFormat(f);
    if (type.isEmpty()) break;
    if (mime->hasFormat(type)) {
      const QByteArray b = mime->data(type);
      d.blocks[f] = std::string(b.constData(), size_t(b.size()));
    }
  }
  return d;
}

DROPEFFECT FromQtActions(Qt::DropActions a) {
  DROPEFFECT e = 0;
  if (a & Qt::CopyAction) e |= DROPEFFECT_COPY;
  if (a & Qt::MoveAction) e |= DROPEFFECT_MOVE;
  if (a & Qt::LinkAction) e |= DROPEFFECT_LINK;
  return e;
}

// Qt wants a single action. Settle has already reduced the effect to one flag, so the order of the
// tests does not matter for its results.
Qt::DropAction ToQtAction(DROPEFFECT e) {
  if (e & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (e & DROPEFFECT_COPY) return Qt::CopyAction;
  if (e & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// The data of the Qt drag over a window, kept from its entering to its drop.
struct QtDrag {
  COleDataObject data;
  DragState state;
};
QtDrag* g_qtDrag = nullptr;

}  // namespace

// False means the event was not dealt with: the window has no target of its own or it is no drag
// event. A refused drop still returns true.
bool HandleDropEvent(WindowCore& core, QEvent* e) {
  if (!core.dropTarget) return false;
  switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      const QPoint global = core.host->InputWidget()->mapToGlobal(de->position().toPoint());
      NoteInputPosition(global);
      // The data is read once per drag, not at each move. A move or drop that finds nothing kept
      // starts as an enter would.
      if (e->type() == QEvent::DragEnter || !g_qtDrag) {
        delete g_qtDrag;
        g_qtDrag = new QtDrag{FromMime(de->mimeData()), {}};
        // Set only now, because `data` gets its final address inside the allocated object.
        g_qtDrag->state.data = &g_qtDrag->data;
      }
      DragState& s = g_qtDrag->state;
      s.allowed = FromQtActions(de->possibleActions());
      const DWORD keys = MouseKeyFlags(de->buttons(), de->modifiers());
      // A drop goes through Over first as well, so its effect is settled for the final point and
      // keys.
      s.Over(&core, global, keys);
      if (e->type() == QEvent::Drop) {
        const DROPEFFECT done = s.Drop(global, keys);
        delete g_qtDrag;
        g_qtDrag = nullptr;
        if (done == DROPEFFECT_NONE) {
          de->ignore();
          return true;
        }
        de->setDropAction(ToQtAction(done));
        de->accept();
        return true;
      }
      if (s.effect != DROPEFFECT_NONE) {
        de->setDropAction(ToQtAction(s.effect));
        de->accept();
      } else if (e->type() == QEvent::DragEnter) {
        de->accept();  // refused here, but the later moves are wanted
      } else {
        de->ignore();
      }
      return true;
    }
    case QEvent::DragLeave:
      if (g_qtDrag) {
        g_qtDrag->state.Leave();
        delete g_qtDrag;
        g_qtDrag = nullptr;
      }
      e->accept();
      return true;
    default:
      return false;
  }
}

}  // namespace kv::ui

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed) {
  kv::EnsureUiApplication();
  POINT p;
  GetCursorPos(&p);
  const QPoint global(p.x, p.y);
  Qt::MouseButton button = Qt::LeftButton;
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000)
      button = Qt::RightButton;
    else if (GetAsyncKeyState(VK_MBUTTON) & 0x8000)
      button = Qt::MiddleButton;
  }
  // The mouse goes to one window for the whole drag: the one that has it, else the one
  // under the pointer.
  CWnd* holder = CWnd::GetCapture();
  if (!holder) holder = CWnd::WindowFromPoint(p);
  // With no capture and the pointer outside the program's windows, the active window takes the
  // mouse.
  if (!holder) holder = CWnd::GetActiveWindow();
  if (holder) holder->SetCapture();

  // The loop works on data_ itself, not on a copy, so this source must stay alive until the call
  // returns.
  DragLoop loop(&data_, allowed, button);
  Qt::KeyboardModifiers mods;
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) mods |= Qt::ControlModifier;
  if (GetAsyncKeyState(VK_SHIFT) & 0x8000) mods |= Qt::ShiftModifier;
  // Installed before Start, so that input processed while the first OnDragEnter runs already
  // reaches the loop.
  qApp->installEventFilter(&loop);
  loop.Start(global, mods);
  EnterModalLoop();
  while (!loop.done) {
    WaitForUiEvents(50);
    FlushGraveyard();
  }
  qApp->removeEventFilter(&loop);
  ReleaseCapture();
  return loop.result;
}
