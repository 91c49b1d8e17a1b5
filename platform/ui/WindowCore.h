#pragma once
// Private to platform/ui: the Qt side of a window. Every window is a WindowCore (its
// handle) with a host widget. The host turns the widget's Qt events into messages for
// the window object and lets the window class do its default processing with the Qt
// base class's own handlers.
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QMargins>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class QAbstractScrollArea;
class QDialog;
class QScrollBar;

class COleDropTarget;

// A loaded icon: the picture of its file, with alpha.
struct HICON__ {
  QImage image;
};

namespace kv::ui {

struct WindowCore;

// What the core needs of its host widget.
class HostHooks {
 public:
  virtual ~HostHooks() = default;
  virtual QWidget* Widget() = 0;
  // The Qt base class's handling of an event (the window class's default behaviour).
  virtual bool BaseEvent(QEvent* e) = 0;
  virtual void BasePaint(QPaintEvent* e) = 0;
  // The widget that receives mouse input and paints (a scroll area's viewport).
  virtual QWidget* InputWidget() { return Widget(); }
  // The core is gone: the widget stops sending messages.
  virtual void DetachCore() = 0;
  // The window the widget hosts; null once it is gone.
  virtual WindowCore* HostedCore() const = 0;
  // Set once the core knows its host; events during the widget's own construction
  // get Qt's handling only.
  bool ready = false;
};

// Event and paint handling shared by every host (WindowCore.cpp).
bool HandleHostEvent(WindowCore& core, QWidget* receiver, QEvent* e);
void HandleHostPaint(WindowCore& core, QPaintEvent* e);
// Drag events on a window with a registered drop target (DragDrop.cpp).
bool HandleDropEvent(WindowCore& core, QEvent* e);

// Nesting depth of host event handling; widgets are deleted later while it is above 0.
int& EventDepth();

template <class Base>
class Host : public Base, public HostHooks {
 public:
  template <class... Args>
  explicit Host(WindowCore* core, Args&&... args)
      : Base(std::forward<Args>(args)...), core_(core) {}

  QWidget* Widget() override { return this; }
  bool BaseEvent(QEvent* e) override { return Base::event(e); }
  void BasePaint(QPaintEvent* e) override { Base::paintEvent(e); }
  void DetachCore() override { core_ = nullptr; }
  WindowCore* HostedCore() const override { return core_; }
  WindowCore* Core() const { return core_; }

 protected:
  bool event(QEvent* e) override {
    if (!core_ || !this->ready) return Base::event(e);
    ++EventDepth();
    const bool r = HandleHostEvent(*core_, this, e);
    --EventDepth();
    return r;
  }
  void paintEvent(QPaintEvent* e) override {
    if (core_ && this->ready)
      HandleHostPaint(*core_, e);
    else
      Base::paintEvent(e);
  }

  WindowCore* core_;
};

// Scroll areas (lists, trees, multi-line edits) get their input and paint events
// through their viewport.
template <class Base>
class ScrollHost : public Host<Base> {
 public:
  using Host<Base>::Host;
  // The viewport's events go back to the view's viewport handling; the area's own to
  // its event handling (nested event loops may interleave the two).
  bool BaseEvent(QEvent* e) override {
    if (e == viewportEvent_) return Base::viewportEvent(e);
    return Base::event(e);
  }
  void BasePaint(QPaintEvent* e) override { Base::viewportEvent(e); }
  QWidget* InputWidget() override { return this->viewport(); }

 protected:
  bool viewportEvent(QEvent* e) override {
    if (!this->core_ || !this->ready) return Base::viewportEvent(e);
    ++EventDepth();
    QEvent* const saved = viewportEvent_;
    viewportEvent_ = e;
    bool r;
    if (e->type() == QEvent::Paint)
      r = (HandleHostPaint(*this->core_, static_cast<QPaintEvent*>(e)), true);
    else
      r = HandleHostEvent(*this->core_, this->viewport(), e);
    viewportEvent_ = saved;
    --EventDepth();
    return r;
  }
  // The area's own paint draws its frame; the view paints its viewport only.
  void paintEvent(QPaintEvent* e) override {
    if (e == viewportEvent_)
      Base::paintEvent(e);
    else
      this->QFrame::paintEvent(e);
  }

 private:
  QEvent* viewportEvent_ = nullptr;
};

// A window class: makes the host widget of its windows and handles the messages that
// make up the class's behaviour. Custom classes paint into the window's pixels;
// standard controls let Qt paint them unless the window object paints itself.
class WindowClass {
 public:
  explicit WindowClass(std::string name, UINT classStyle = CS_DBLCLKS, HCURSOR cursor = IDC_ARROW,
                       COLORREF background = kNoBackground, HICON icon = nullptr)
      : name_(std::move(name)), classStyle_(classStyle), cursor_(cursor), background_(background), icon_(icon) {}
  virtual ~WindowClass() = default;

  const std::string& Name() const { return name_; }
  UINT ClassStyle() const { return classStyle_; }
  HCURSOR Cursor() const { return cursor_; }
  COLORREF Background() const { return background_; }
  // Shown by top-level windows of the class that have no icon of their own.
  HICON Icon() const { return icon_; }

  virtual HostHooks* CreateHost(WindowCore& core, QWidget* parent) const;
  // The class's handling of a message; false leaves it to the generic handling.
  virtual bool Proc(WindowCore& core, UINT message, WPARAM wParam, LPARAM lParam,
                    LRESULT* result) const {
    return false;
  }
  // Whether Qt draws the window when the object leaves WM_PAINT to the class.
  virtual bool PaintsNatively(const WindowCore& core) const { return false; }
  // Whether the non-client frame of WS_BORDER and similar styles is drawn by the layer
  // (Qt controls draw their own frames).
  virtual bool HasLayerFrame(const WindowCore& core) const { return !PaintsNatively(core); }
  // The object the layer makes for a window of this class that the program did not
  // make itself (controls of dialog templates).
  virtual CWnd* MakeObject() const { return nullptr; }
  // Whether Qt's own updates of the widget (a button pressed, an item hovered) ask for
  // WM_PAINT of a window that paints its own pixels.
  virtual bool RepaintOnQtUpdate(const WindowCore& core) const { return false; }
  // Dialog code of the class (WM_GETDLGCODE default).
  virtual UINT DlgCode(const WindowCore& core) const { return 0; }
  // The window text lives in the widget (labels, buttons, edits) rather than the core.
  virtual void SetText(WindowCore& core, const std::string& text) const;
  virtual std::string GetText(const WindowCore& core) const;
  // A Qt event the class handles before it becomes a message (drops, input methods);
  // true when handled, with the answer for Qt in `result`.
  virtual bool QtEvent(WindowCore& core, QEvent* e, bool* result) const { return false; }
  // The geometry a window takes when it is given `rect` (its parent's client
  // coordinates for a child, screen otherwise); a combo box keeps the height for its
  // dropped list and is as high as its selection field.
  virtual void AdjustGeometry(WindowCore& core, QRect& rect) const {}
  // The kind of top-level window the toolkit makes for a window of this class, from the
  // kind its styles ask for (a tip is a tooltip of the window system: never managed, never
  // given the keyboard).
  virtual Qt::WindowFlags TopLevelKind(Qt::WindowFlags byStyles) const { return byStyles; }
  // Called once the window exists (styles applied, before WM_CREATE returns).
  virtual void Created(WindowCore& core) const {}
  virtual void StyleChanged(WindowCore& core) const {}
  virtual void FontChanged(WindowCore& core) const;

 private:
  std::string name_;
  UINT classStyle_;
  HCURSOR cursor_;
  COLORREF background_;
  HICON icon_;
};


// The property of a menu's action for an owner-drawn item that holds the text the item had
// before it was made owner-drawn (the action itself has none).
inline constexpr char kOwnerDrawnItemText[] = "kvOwnerDrawnItemText";

// Finds a class by name (case-insensitive); null when none is registered.
const WindowClass* FindWindowClass(const std::string& name);
void RegisterClassObject(std::unique_ptr<WindowClass> cls);

struct WindowCore {
  // The window's handle: a slot of the handle table with the slot's generation, so a
  // handle of a window that is gone never names a later one. Null until registered.
  HWND handle = nullptr;
  CWnd* wnd = nullptr;  // the object handling the messages
  HostHooks* host = nullptr;
  QPointer<QWidget> widget;
  const WindowClass* cls = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  WindowCore* parent = nullptr;  // child windows
  WindowCore* owner = nullptr;   // pop-up and top-level windows
  std::vector<WindowCore*> children;  // child windows in z-order, topmost (first made) first
  std::vector<WindowCore*> owned;     // owned pop-ups and top-level windows
  bool ownsObject = false;            // the layer made the object and deletes it
  bool destroying = false;
  std::string text;
  CFont* font = nullptr;
  HICON icons[2] = {nullptr, nullptr};  // the window's own: small, big

  // Painting: the region waiting for WM_PAINT, and the window's pixels (client area)
  // that the paint and window device contexts draw on.
  QRegion invalid;
  // What the last paint drew (client area), for showing it at once.
  QRegion lastPainted;
  bool eraseWanted = false;
  // Replaced (not resized) when the client size changes, so device contexts that still
  // draw on the old image keep a live one.
  std::shared_ptr<QImage> pixels = std::make_shared<QImage>();
  bool pixelsValid = false;
  // A pane that fills much of a parent keeping out of its children's areas draws on the
  // parent's pixels, as windows draw on one screen: a picture of its own would only
  // hold, beside what it shows, parent pixels that never show. `pixels` is then that
  // part of the parent's image, and the parent's painting under the pane is made again
  // when the pane needs it (a pane without a background of its own shows it).
  bool onParentPixels = false;
  QPoint parentPixelsAt;          // the pane's place in the parent's pixels
  QRegion backdropFresh;          // the parent has just painted these of the pane's pixels
  bool askingBackdrop = false;    // the parent paints under the pane for its paint now
  bool paintedPixels = false;   // set by BeginPaint during the current paint
  bool nativePaint = false;     // the class paints through Qt this time
  bool inPaint = false;
  bool showingPixels = false;   // the Qt update that only shows what WM_PAINT just drew is due
  bool redraw = true;           // WM_SETREDRAW
  QMargins frame;               // non-client border drawn by the layer

  std::map<UINT_PTR, int> timers;  // timer id -> Qt timer id
  DWORD trackFlags = 0;
  int hoverTimer = 0;
  bool mouseInside = false;
  bool toolTips = false;
  std::vector<HWND> toolTipRelays;  // tooltips that hear this window's mouse messages

  COleDropTarget* dropTarget = nullptr;  // registered for this window
  std::optional<QRegion> windowRegion;
  // Moving and sizing by a non-client hit code.
  int dragHit = 0;
  QPoint dragStartGlobal;
  QRect dragStartGeometry;

  // Maximised or minimised top-level windows, and their window rectangle to restore.
  bool maximized = false;
  bool minimized = false;
  QRect restoreRect;

  QSize lastSize{-1, -1};
  QPoint lastPos{INT32_MIN, INT32_MIN};
  bool destroyed = false;
  bool created = false;

  // Scroll bars of WS_HSCROLL / WS_VSCROLL windows (non-client area).
  SCROLLINFO scroll[2] = {{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0},
                          {sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0}};
  QScrollBar* scrollBars[2] = {nullptr, nullptr};

  HWND Handle() const { return handle; }
  // Null for a handle that names no live window. User-interface thread only.
  static WindowCore* FromHandle(HWND hwnd);
  bool IsChild() const { return (style & WS_CHILD) != 0; }

  // The widget's client area (inside the layer's frame) in widget coordinates.
  QRect ClientRectInWidget() const;
  QSize ClientSize() const { return ClientRectInWidget().size(); }
  QPoint WidgetToClient(QPoint p) const;
  // Client (0, 0) in global coordinates.
  QPoint ClientOriginGlobal() const;

  // Sends a message to the window object (null result when the window is gone).
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, const QEvent* event = nullptr,
               QPoint globalPos = QPoint(INT32_MIN, INT32_MIN));
  // The Qt event that caused the message being handled, if it is this window's.
  QEvent* CurrentEvent() const;
  // The same, only while `message` is the message being handled.
  QEvent* CurrentEventFor(UINT message) const;

  // Generic default processing (after the class's own).
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  void InvalidateClient(const QRegion& region, bool erase);
  // Sends WM_PAINT now for the invalid area of a window that paints its own pixels
  // (what UpdateWindow does); Qt then shows the pixels.
  void PaintNow();
  void EnsurePixels();
  // Where the client area lies in the parent's client area.
  QPoint OffsetInParent() const;
  bool WantsParentPixels() const;
  // Gives the window pixels of its own again; `keep`: with what it showed.
  void LeaveParentPixels(bool keep);
  // Panes on this window's pixels repaint where `written` changed them; `painted`: this
  // window painted there (what the panes show through).
  void RepaintPanesOver(const QRegion& written, bool painted = true);
  // The parent paints `region` (client coordinates) of a pane's pixels first.
  void PaintBackdrop(const QRegion& region);
  // Shows pixels drawn outside a paint message.
  void ShowPixels(const QRect& clientRect);
  // The host widget's region showing `clientRegion` of the client area.
  QRegion HostRegion(const QRegion& clientRegion) const;
  void UpdateFrame();
  void ApplyWindowRegion();
  void SendSizeMove();
};

// Shows the window's own icons, else its class's, as the toolkit's icon of a top-level
// window.
void ApplyWindowIcon(WindowCore& core);

// The sizes a top-level window may take (defaults, then WM_GETMINMAXINFO).
MINMAXINFO AskMinMaxInfo(WindowCore& core);
// The window size a top-level window takes when it is given `size`: within its minimum
// and maximum tracking sizes. Child windows take any size.
QSize TrackSizeWithin(const MINMAXINFO& mmi, QSize size);
// Where a restored top-level window goes when it has no usable rectangle to go back to:
// its minimum tracking size or two thirds of the work area, whichever is larger (never
// beyond the work area), centred in the work area.
QRect DefaultRestoreRect(const MINMAXINFO& mmi);
// A usable place for a top-level window given `rect`: an empty rectangle, or one off the
// screen, gives the default place; any other keeps its size as far as the work area
// allows, grows to the minimum tracking size, and is moved (as little as needed) to lie
// wholly inside the work area, so that a place kept from a larger screen, another
// arrangement or a smaller window never starts the window partly off-screen.
QRect UsableWindowRect(const MINMAXINFO& mmi, const QRect& rect);
// SW_MAXIMIZE, SW_MINIMIZE and SW_RESTORE of top-level windows (after showing).
void ApplyShowState(WindowCore& core, int command);

// The ordered list of top-level windows, topmost first.
std::vector<WindowCore*>& TopLevelZOrder();
// Puts a top-level window first, and the windows it owns that show above it.
void RaiseTopLevel(WindowCore* core);
// The top-level window last raised as the active one (may be gone: check it against the
// z-order before use).
WindowCore*& LastRaisedTopLevel();
// Raises the shown windows that `core` owns above it on the screen.
void RaiseOwnedWidgets(WindowCore* core);
// Tells the window manager the owner of the shown windows that `core` owns again, once
// `core` itself shows after it was hidden: a window manager may know an owned window as
// its owner's own only when it managed the owner at the moment the window was mapped.
// The caller raises them (RaiseOwnedWidgets); once `core` is exposed, this does it again.
void NameOwnerToOwnedAgain(WindowCore* core);

// The window at a screen point (respecting visibility, regions and z-order), and the
// Qt widget there.
WindowCore* CoreAtGlobal(QPoint global, QWidget** widgetOut = nullptr);

// Focus, capture and active window of the user-interface thread.
WindowCore*& FocusCore();
WindowCore*& CaptureCore();
void SetFocusCore(WindowCore* core);

// Qt key to virtual-key code and back.
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
int QtKeyFromVirtualKey(UINT vk);
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// Mouse position and key state of the input being handled.
void NoteInputPosition(QPoint global);
void NoteKeyState(UINT vk, bool down);
void NoteModifiers(Qt::KeyboardModifiers modifiers);
void NoteMouseButtons(Qt::MouseButtons buttons);

QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);
QRegion ToQRegion(const CRgn& region);
// A Qt font for a window font (LOGFONT of `font`), or the dialog font.
QFont QtFontFor(const CFont* font);
QFont DefaultGuiFont();

// Live windows and their release once no event of theirs is handled any more.
// RegisterCore gives the window its handle.
void RegisterCore(WindowCore* core);
void UnregisterCore(WindowCore* core);
void BuryCore(WindowCore* core);
void FlushGraveyard();
// The window being moved or sized by its non-client area.
WindowCore*& DragCore();
QPoint InputPosition();
bool IsKeyDown(UINT vk);
const MSG* CurrentMsg();
void ApplyCursor(QWidget* widget, HCURSOR cursor);
// The picture of a cursor loaded from the program's resources, or null for any other handle.
const QCursor* FindProgramCursor(HCURSOR cursor);
// The SB_ code of a Qt scroll bar action (line, page, ends, thumb track); false for an
// action that has none.
bool ScrollCodeOfAction(int action, UINT* code);
void RelayToolTipMouse(WindowCore& core, QPoint clientPoint);
// A window going away takes the program-wide tooltip it shows with it.
void ForgetToolTipOwner(HWND hwnd);
void RelayToToolTips(WindowCore& core, const MSG& msg);
// Renders a window with its children (grabs for tests and pictures).
QImage RenderWindow(WindowCore& core);
// The object the layer makes for a window of a standard class (a CButton for a
// button of a dialog template); null for custom classes.
CWnd* MakeDefaultObject(const WindowClass& cls);

bool OnUiThread();
// Whether SendMessage from another thread is carried to the user-interface thread: true
// while its event loop runs or events are pumped; false once the program's event loop
// has ended, when such a message is answered with 0 at once (nobody would handle it).
void SetServingOtherThreads(bool serving);
// On the user-interface thread: handles the messages other threads send to its windows
// until `done` answers true, so that a worker it waits for can finish a send. Returns at
// once on any other thread.
void ServeSentMessagesUntil(const std::function<bool()>& done);
// True while a long operation pumps events between its steps (PumpUiEventsDroppingClose):
// requests to close a window are dropped unseen meanwhile.
bool DroppingCloseRequests();
// Runs one of the toolkit's own dialogs (a file, colour, font or print dialog) modal, as
// the layer's dialogs run: no grab left, the tests' work for modal loops done, and the
// window it belonged to active again afterwards. The dialog's answer (QDialog::exec's);
// after the session's end it is not shown and answers rejected.
int RunToolkitDialog(QDialog& dialog);
// Runs a toolkit dialog or message box with its own loop (QDialog::exec) and answers as
// that does. When it closes, the keyboard goes to the window that the user works in next,
// as after a dialog of the layer: a dialog of the layer that started from its loop and
// runs on (the innermost), else the window it belongs to (its parent's window), or the
// heir of that window when it takes no input (ActivationHeir).
int ExecToolkitModal(QDialog& dialog);
// The toolkit dialog or message box that runs modal and keeps `window` (a top-level
// widget) from taking input: it is not `window` nor a window that `window` belongs to.
// Null when none does.
QWidget* ToolkitModalBlocking(const QWidget* window);
// `window` (a top-level widget) takes the keyboard, when it is shown, takes input and does
// not have the keyboard yet.
void GiveKeyboardTo(QWidget* window);
// The window that takes the keyboard when `leaving` (a top-level window that had it) goes
// and `owner` is the window it belonged to: the owner when it is shown and takes input;
// else, as on Windows, the topmost top-level window of the layer that is shown, takes input
// and may be activated. Null when none does.
QWidget* ActivationHeir(QWidget* owner, const QWidget* leaving);
// Called by every modal loop of the layer (dialogs, menus, common dialogs) as it
// starts; runs what tests asked to do inside the next modal loop.
void EnterModalLoop();
// A dialog or message box is about to run modal: the window holding the mouse hears
// WM_CANCELMODE (whose default processing gives the capture up) and no grab is left,
// so the new box takes clicks even when a button's release opened it.
void CancelModeForModalWindow();
// Ends every modal loop that runs (the layer's dialogs, the toolkit's dialogs and message
// boxes, menus), each as cancelled.
void EndModalLoops();
// From the first modal loop on, a signal of the session's end (see WatchSessionEnd) ends
// the modal loops that run, also before and after the program's event loop.
void WatchSessionEndInModalLoops();
// The owner of a modal window opened without a parent, as the old class library chose it:
// the modal dialog running now, else the root of the owner chain of the active (or
// topmost) window, never a tool window that floats over it. Null without windows.
CWnd* SafeOwnerWindow();
// A running modal dialog has its answer (EndDialog): until its loop has let it go, input
// for the windows below it waits for them instead of being refused.
void NoteModalDialogEnded(HWND dialog);
// Marks a dialog as the running modal one for its lifetime (nested dialogs stack).
class ModalDialogScope {
 public:
  explicit ModalDialogScope(HWND dialog);
  ~ModalDialogScope();
  ModalDialogScope(const ModalDialogScope&) = delete;
  ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};
// While a modal dialog runs, every other shown top-level window of the program takes no
// input: its owner, the windows that float over the owner (a navigation bar, tool
// palettes) and the windows of other families. Those that were enabled are disabled here
// and enabled again by Restore (or at the end of the scope), which the dialog calls before
// it goes so that the activation can return to its owner. Windows the dialog owns stay
// usable.
class ModalDisabling {
 public:
  explicit ModalDisabling(HWND modal);
  ~ModalDisabling() { Restore(); }
  ModalDisabling(const ModalDisabling&) = delete;
  ModalDisabling& operator=(const ModalDisabling&) = delete;
  void Restore();

 private:
  std::vector<HWND> disabled_;
};
// The offscreen platform of the tests has no window manager: top-level windows cannot
// be raised, grab the mouse or be masked there, and the layer keeps those itself.
bool OffscreenPlatform();
// Owner-drawn menu items: WM_DRAWITEM / WM_MEASUREITEM that no window handled reach
// the menu object of the item.
void DrawMenuItem(CWnd* owner, LPDRAWITEMSTRUCT draw);
void MeasureMenuItem(CWnd* owner, LPMEASUREITEMSTRUCT measure);

// Sends WM_COMMAND (notification code, control handle) to the control's parent.
void NotifyParentCommand(WindowCore& control, UINT code);
// Sends WM_NOTIFY with `header` (its hwndFrom, idFrom filled here) to the parent.
LRESULT NotifyParent(WindowCore& control, NMHDR* header, UINT code);

// Sleeps until the user-interface thread has events, runs them, and returns; returns after
// `maxMs` at the latest. (processEvents with a time limit polls instead of sleeping.)
void WaitForUiEvents(int maxMs);

}  // namespace kv::ui
