/*
 * Plays the user against the live windows and reads back what they show. Mouse and key calls build
 * Qt events, pick the receiving widget from capture, pop-ups, focus and position, and deliver them
 * synchronously with sendEvent, so the handlers have run when the call returns. g_held and g_under
 * carry the pressed buttons and the hovered widget from one mouse call to the next, so presses and
 * releases must be paired. A menu or dialog that runs its own event loop blocks its opener, so its
 * answer has to be registered first, through WhenModal or WhenFileDialogShown. The remaining
 * helpers find the menu or dialog now shown, operate its Qt children, or turn rendered windows
 * into Picture values.
 */
#include "platform/ui/UiTest.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QIcon>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/WindowCore.h"

namespace kv::ui {
// Declared by hand, so keep these in step with their definitions: a changed parameter list shows
// up only at link time, and a changed return type may not show up at all.
HCURSOR CurrentCursor();
std::string CurrentToolTipText();
void NoteModalAction(std::function<void()> action);
size_t DropModalActions();
}  // namespace kv::ui

namespace kv::uitest {

using kv::ui::WindowCore;

namespace {

// A QPointer becomes null when its widget is destroyed, so Hover sends no leave event to a widget
// that died between two mouse moves.
QPointer<QWidget> g_under;  // the widget the mouse is over, for enter and leave
// The buttons down after the last mouse call. MouseMove replaces the set, MouseDown adds to it,
// MouseUp removes from it, and Wheel only reads it.
Qt::MouseButtons g_held;

Qt::KeyboardModifiers QtMods(unsigned mods) {
  Qt::KeyboardModifiers m;
  if (mods & kShift) m |= Qt::ShiftModifier;
  if (mods & kCtrl) m |= Qt::ControlModifier;
  if (mods & kAlt) m |= Qt::AltModifier;
  return m;
}

Qt::MouseButton QtButton(Button b) {
  switch (b) {
    case kRight: return Qt::RightButton;
    case kMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

Qt::MouseButtons QtButtons(unsigned held) {
  Qt::MouseButtons b;
  if (held & kLeft) b |= Qt::LeftButton;
  if (held & kRight) b |= Qt::RightButton;
  if (held & kMiddle) b |= Qt::MiddleButton;
  return b;
}

// The widget that gets mouse input at `global`: the grabber, else the one under it.
QWidget* Target(QPoint global) {
  // The order is the rule here: a running drag wins over a capture, a capture over Qt's own
  // grabber, and only then does the position count. A captured window thus gets its moves and
  // releases even when the mouse is far outside it.
  if (WindowCore* drag = kv::ui::DragCore(); drag && drag->widget) return drag->host->InputWidget();
  if (WindowCore* cap = kv::ui::CaptureCore(); cap && cap->widget) return cap->host->InputWidget();
  if (QWidget* grabber = QWidget::mouseGrabber()) return grabber;
  QWidget* w = nullptr;
  kv::ui::CoreAtGlobal(global, &w);
  if (!w) {
    // A Qt pop-up of a control (a combo box's list) lies above every window.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      // No window of ours is under the point, so the pop-up gets the event even when the point
      // lies outside it. childAt is then null and the pop-up itself is the target, which lets it
      // close on an outside click.
      const QPoint local = popup->mapFromGlobal(global);
      QWidget* child = popup->childAt(local);
      return child ? child : popup;
    }
  } else if (QWidget* popup = QApplication::activePopupWidget()) {
    const QPoint local = popup->mapFromGlobal(global);
    // With a window under the point, the pop-up takes the event only where it covers that window;
    // elsewhere the window keeps it.
    if (popup->rect().contains(local)) {
      QWidget* child = popup->childAt(local);
      return child ? child : popup;
    }
  }
  return w;
}

// sendEvent bypasses Qt's own tracking of the mouse, so enter and leave have to be made here. The
// old widget gets its leave before the new one gets its enter, and a move within the same widget
// sends neither.
void Hover(QPoint global) {
  QWidget* under = nullptr;
  kv::ui::CoreAtGlobal(global, &under);
  if (under == g_under.data()) return;
  if (g_under) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g_under, &leave);
  }
  g_under = under;
  if (under) {
    const QPointF local = under->mapFromGlobal(QPointF(global));
    QEnterEvent enter(local, local, QPointF(global));
    QApplication::sendEvent(under, &enter);
  }
}

void SendMouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons,
               unsigned mods) {
  kv::EnsureUiApplication();
  // Only moves update the hover, and they do so before the move itself is delivered, so a widget
  // sees its enter event first.
  if (type == QEvent::MouseMove) Hover(global);
  QWidget* target = Target(global);
  if (!target) {
    // Over no widget there is nothing to send, but the position is still recorded.
    kv::ui::NoteInputPosition(global);
    return;
  }
  const QPointF local = target->mapFromGlobal(QPointF(global));
  QMouseEvent ev(type, local, local, QPointF(global), button, buttons, QtMods(mods));
  QApplication::sendEvent(target, &ev);
  // Runs after sendEvent has returned, when the target's handlers for this event are finished.
  kv::ui::FlushGraveyard();
}

// An open pop-up takes the keys before the focused window, and the active window gets them only
// when nothing has the focus. Null means that the key is dropped.
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (WindowCore* f = kv::ui::FocusCore(); f && f->widget) return f->widget;
  if (CWnd* active = CWnd::GetActiveWindow(); active && active->Core())
    return active->Core()->widget;
  return nullptr;
}

QString TextOfKey(UINT vk, unsigned mods) {
  // With Ctrl or Alt held the event carries no text, so it acts as a shortcut and not as typed
  // input.
  if (mods & (kCtrl | kAlt)) return {};
  if (vk >= 'A' && vk <= 'Z') {
    // Virtual key codes of letters are the capitals. 'C' is 67, so without Shift it becomes 67 -
    // 65 + 97 = 99, which is 'c'; with Shift it stays 67.
    const QChar c(char16_t((mods & kShift) ? vk : vk - 'A' + 'a'));
    return QString(c);
  }
  if (vk >= '0' && vk <= '9') return QString(QChar(char16_t(vk)));
  switch (vk) {
    case VK_SPACE: return QStringLiteral(" ");
    case VK_RETURN: return QStringLiteral("\r");
    case VK_BACK: return QStringLiteral("\b");
    case VK_TAB: return QStringLiteral("\t");
    case VK_ESCAPE: return QStringLiteral("\x1b");
    default: return {};
  }
}

void SendKey(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text,
             bool autoRepeat) {
  kv::EnsureUiApplication();
  QWidget* target = KeyTarget();
  if (!target) return;
  QKeyEvent ev(type, qtKey, mods, text, autoRepeat);
  QApplication::sendEvent(target, &ev);
  kv::ui::FlushGraveyard();
}

}  // namespace

void MouseMove(CPoint screen, unsigned held, unsigned mods) {
  // `held` replaces the remembered buttons, so a move with 0 also forgets a button that was
  // pressed before.
  g_held = QtButtons(held);
  SendMouse(QEvent::MouseMove, QPoint(screen.x, screen.y), Qt::NoButton, g_held, mods);
}

void MouseDown(CPoint screen, Button button, unsigned mods) {
  // The move comes first so that the widget is entered and hovered before the press, as with a
  // real mouse.
  MouseMove(screen, unsigned(g_held), mods);
  // Qt's convention is that the buttons of a press event already contain the pressed one, while
  // those of a release no longer contain the released one. Hence the set changes before the send
  // both here and in MouseUp.
  g_held |= QtButton(button);
  SendMouse(QEvent::MouseButtonPress, QPoint(screen.x, screen.y), QtButton(button), g_held, mods);
}

void MouseUp(CPoint screen, Button button, unsigned mods) {
  g_held &= ~QtButton(button);
  SendMouse(QEvent::MouseButtonRelease, QPoint(screen.x, screen.y), QtButton(button), g_held, mods);
}

// Sends what Qt delivers for a real double click: press, release, double click, release. The
// second press arrives as the double click event, not as another press.
void DoubleClick(CPoint screen, Button button, unsigned mods) {
  MouseDown(screen, button, mods);
  MouseUp(screen, button, mods);
  g_held |= QtButton(button);
  SendMouse(QEvent::MouseButtonDblClick, QPoint(screen.x, screen.y), QtButton(button), g_held, mods);
  MouseUp(screen, button, mods);
}

void Wheel(CPoint screen, int delta, unsigned mods) {
  const QPoint global(screen.x, screen.y);
  QWidget* target = Target(global);
  if (!target) return;
  const QPointF local = target->mapFromGlobal(QPointF(global));
  // The delta goes in as the vertical angle delta, in eighths of a degree: 120 is one notch of a
  // common wheel, and positive values turn away from the user. The pixel delta stays empty.
  QWheelEvent ev(local, QPointF(global), QPoint(), QPoint(0, delta), g_held, QtMods(mods),
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &ev);
}

CPoint ToScreen(CWnd* wnd, CPoint client) {
  wnd->ClientToScreen(&client);
  return client;
}

void Click(CWnd* wnd, CPoint client, Button button, unsigned mods) {
  // Converted once, before the press: if the press moves the window, the release still happens at
  // the same place on the screen.
  const CPoint p = ToScreen(wnd, client);
  MouseDown(p, button, mods);
  MouseUp(p, button, mods);
}

void KeyDown(UINT vk, unsigned mods, bool autoRepeat) {
  const int qtKey = kv::ui::QtKeyFromVirtualKey(vk);
  SendKey(QEvent::KeyPress, qtKey, QtMods(mods), TextOfKey(vk, mods), autoRepeat);
}

void KeyUp(UINT vk, unsigned mods) {
  const int qtKey = kv::ui::QtKeyFromVirtualKey(vk);
  SendKey(QEvent::KeyRelease, qtKey, QtMods(mods), TextOfKey(vk, mods), false);
}

void Key(UINT vk, unsigned mods) {
  KeyDown(vk, mods);
  KeyUp(vk, mods);
}

// Goes straight to Qt keys without virtual key codes, so it can type characters that TextOfKey has
// no text for. The string is walked in UTF-16 units, and each unit gets its own press and release.
void Type(const std::string& text) {
  for (QChar c : QString::fromStdString(text)) {
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    if (c.isLetter() && c.unicode() < 128) {
      // Qt numbers the letter keys in order from Key_A: 'c' gives 'C' - 'A' = 2, so Key_A + 2 =
      // Key_C. Shift is set for capitals only.
      key = Qt::Key_A + (c.toUpper().unicode() - 'A');
      if (c.isUpper()) mods |= Qt::ShiftModifier;
    } else if (c.isDigit()) {
      key = Qt::Key_0 + (c.unicode() - '0');
    } else if (c == u' ') {
      key = Qt::Key_Space;
    } else if (c == u'\n' || c == u'\r') {
      key = Qt::Key_Return;
    } else {
      // For printable Latin-1 characters Qt's key code equals the Unicode value of the capital, so
      // '.' is simply 0x2E.
      key = c.toUpper().unicode();
    }
    // The Return key produces a carriage return, so a line feed in the text is sent as one.
    const QString t = (c == u'\n') ? QStringLiteral("\r") : QString(c);
    SendKey(QEvent::KeyPress, key, mods, t, false);
    SendKey(QEvent::KeyRelease, key, mods, t, false);
  }
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return kv::PumpUiEventsUntil(done, timeoutMs);
}

void Pump() { kv::PumpUiEvents(); }

// False also for a null window and for one without a WindowCore.
bool TimerRunning(CWnd* wnd, UINT_PTR id) {
  const WindowCore* core = wnd ? WindowCore::FromHandle(wnd->GetSafeHwnd()) : nullptr;
  return core && core->timers.count(id) != 0;
}

namespace {
QMenu* ShownMenu() {
  // Looks at one pop-up at most, since both branches end the loop. If it is not a menu, such as a
  // combo box's list, the search goes on among the top-level widgets.
  for (QWidget* w = QApplication::activePopupWidget(); w;)
    if (auto* m = qobject_cast<QMenu*>(w)) return m;
    else break;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
  return nullptr;
}
// Reduces a label to what the user reads. "&Save && Close\tCtrl+S" first has its "&&" parked as
// U+E000, a private use character, then loses the single "&", gets the parked one back and is cut
// at the tab: "Save & Close". Without the parking, the literal ampersand would vanish with the
// mnemonic marks.
QString Plain(QString t) {
  t.replace(QLatin1String("&&"), QChar(0xE000));
  t.remove(QLatin1Char('&'));
  t.replace(QChar(0xE000), QLatin1Char('&'));
  const int tab = int(t.indexOf(QLatin1Char('\t')));
  if (tab >= 0) t.truncate(tab);
  return t;
}
}  // namespace

// Searches the shown menu itself, not its submenus. A disabled item counts as not found, and the
// menu then stays open.
bool ChooseMenuItem(const std::string& text) {
  QMenu* menu = ShownMenu();
  if (!menu) return false;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && Plain(a->text()) == QString::fromStdString(text) && a->isEnabled()) {
      // Closed before the trigger, because the action may open a dialog or run an event loop, and
      // the menu would otherwise remain on top of it and take its input.
      menu->close();
      a->trigger();
      return true;
    }
  return false;
}

// Separators are listed as "-" and disabled items are included, so the positions match the menu's
// own order.
std::vector<std::string> ShownMenuItems() {
  std::vector<std::string> out;
  if (QMenu* menu = ShownMenu())
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : Plain(a->text()).toStdString());
  return out;
}

std::vector<std::string> CheckedMenuItems() {
  std::vector<std::string> out;
  if (QMenu* menu = ShownMenu())
    for (QAction* a : menu->actions())
      if (a->isChecked()) out.push_back(Plain(a->text()).toStdString());
  return out;
}

void CloseMenus() {
  while (QMenu* m = ShownMenu()) m->close();
}

std::vector<std::string> OpenMenuOfButton(CWnd* button, const std::function<void()>& whileOpen) {
  std::vector<std::string> shown;
  // Registered before the click, because a menu with its own event loop keeps Click from returning
  // until it is closed. The action reads the items, lets the caller act, then closes what is still
  // open so that the click can finish.
  WhenModal([&] {
    Pump();
    shown = ShownMenuItems();
    if (whileOpen) whileOpen();
    CloseMenus();
  });
  Click(button, CPoint(5, 5));
  Pump();
  return shown;
}

namespace {
bool DropMime(CWnd* wnd, CPoint client, const QMimeData& data) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core) return false;
  QWidget* target = core->host->InputWidget();
  QPoint p(client.x, client.y);
  // The point is in client coordinates. When the input widget is the whole window widget, the
  // client area's offset is added: client (40, 10) with the area at (2, 22) becomes (42, 32). A
  // separate input widget takes the point as it is.
  if (target == core->widget.data()) p += core->ClientRectInWidget().topLeft();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(p, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // Follows the protocol of a real drag: a target that refuses the enter gets no further events,
  // and one that refuses the move gets a leave in place of the drop.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(p, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
    kv::ui::FlushGraveyard();
    return false;
  }
  QDropEvent drop(QPointF(p), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  kv::ui::FlushGraveyard();
  return drop.isAccepted();
}
}  // namespace

void DropText(CWnd* wnd, CPoint client, const std::string& text) {
  QMimeData data;
  data.setText(QString::fromStdString(text));
  DropMime(wnd, client, data);
}

bool DropFiles(CWnd* wnd, CPoint client, const std::vector<std::string>& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& f : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
  data.setUrls(urls);
  return DropMime(wnd, client, data);
}

namespace {
// Prefers the active modal dialog and falls back to a visible top-level one, so dialogs shown
// without modality are found too. Null when none of that type is shown.
template <class Dialog>
Dialog* ShownDialog() {
  if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) return d;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}
}  // namespace

bool AnswerColorDialog(bool accept, COLORREF color) {
  auto* d = ShownDialog<QColorDialog>();
  if (!d) return false;
  if (accept) {
    // Set before accept, since accepting takes the current colour as the chosen one.
    d->setCurrentColor(kv::ui::ToQColor(color));
    d->accept();
  } else {
    d->reject();
  }
  return true;
}

bool AnswerFileDialog(bool accept, const std::string& path) {
  auto* d = ShownDialog<QFileDialog>();
  if (!d) return false;
  if (accept) {
    d->selectFile(QString::fromStdString(path));
    // QFileDialog makes its accept protected while QDialog's is public. The cast only gets past
    // the access check: the call is virtual and still runs the file dialog's version.
    static_cast<QDialog*>(d)->accept();
  } else {
    d->reject();
  }
  return true;
}

bool ShownFileDialog::Shows(const std::string& text) const {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool ReadFileDialog(ShownFileDialog& shown) {
  auto* d = ShownDialog<QFileDialog>();
  if (!d) return false;
  // Clears what an earlier call left, so a field that is not found below stays empty.
  shown = {};
  const auto add = [&shown](QString text) {
    text.remove(QLatin1Char('&'));
    if (!text.isEmpty()) shown.texts.push_back(text.toStdString());
  };
  for (const QAbstractButton* button : d->findChildren<QAbstractButton*>())
    if (button->isVisible()) add(button->text());
  for (const QLabel* label : d->findChildren<QLabel*>())
    if (label->isVisible()) add(label->text());
  shown.folder = d->directory().absolutePath().toStdString();
  // "fileNameEdit" and, further down, "fileTypeCombo" are object names inside Qt's own file
  // dialog, so these look-ups depend on its internal layout.
  if (auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) shown.name = field->text().toStdString();
  shown.type = d->selectedNameFilter().toStdString();
  return true;
}

void WhenFileDialogShown(std::function<void()> action, int timeoutMs) {
  // Polls every 10 ms and returns at once; the action runs later from whichever event loop is
  // active, usually the dialog's own.
  auto* timer = new QTimer(qApp);
  // Shared because the lambda is not mutable: it can change the counter behind the pointer, but
  // not a captured int.
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, timeoutMs, action = std::move(action)] {
    *waited += 10;
    // Counts ticks, not real time. With a timeout of 25 it goes on waiting at 10 and 20 and gives
    // up at 30. After giving up, the action is not run.
    if (!ShownDialog<QFileDialog>() && *waited < timeoutMs) return;
    // Stopped before the action, which may run an event loop of its own in which further ticks
    // would start it again. Deletion is deferred because the timer's connection owns the lambda
    // now running.
    timer->stop();
    timer->deleteLater();
    if (ShownDialog<QFileDialog>()) action();
  });
  timer->start(10);
}

namespace {
// OK or cancel on the dialog of that kind shown now; false without one.
template <class Dialog>
bool AnswerShownDialog(bool accept) {
  auto* d = ShownDialog<Dialog>();
  if (!d) return false;
  if (accept)
    d->accept();
  else
    d->reject();
  return true;
}
}  // namespace

bool AnswerPageSetupDialog(bool accept) { return AnswerShownDialog<QPageSetupDialog>(accept); }

bool AnswerFontDialog(bool accept) { return AnswerShownDialog<QFontDialog>(accept); }

bool ChooseFileDialogType(int index) {
  auto* d = ShownDialog<QFileDialog>();
  auto* types = d ? d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
  // The index counts from 1: with four types 1 to 4 are valid, and 3 selects entry 2 of the combo
  // box.
  if (!types || index < 1 || index > types->count()) return false;
  types->setCurrentIndex(index - 1);
  // setCurrentIndex does not emit the activated signals, which Qt keeps for a choice by the user,
  // so they are emitted by hand for the dialog to react.
  emit types->activated(index - 1);
  emit types->textActivated(types->currentText());
  return true;
}

bool TypeFileDialogName(const std::string& name) {
  auto* d = ShownDialog<QFileDialog>();
  auto* field = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
  if (!field) return false;
  field->setFocus();
  field->clear();
  // insert edits the field as typing does and emits textEdited; setText would not, and code
  // listening for user edits would miss the change.
  field->insert(QString::fromStdString(name));
  return true;
}

// Emits the signal with the geometry unchanged: listeners run their handling, but the screen keeps
// its size.
void ReportScreenGeometryChange() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) emit screen->geometryChanged(screen->geometry());
}

namespace {
QAbstractButton* ShownDialogButton(const std::string& text) {
  auto* d = ShownDialog<QDialog>();
  if (!d) return nullptr;
  const QString wanted = QString::fromStdString(text);
  for (QAbstractButton* button : d->findChildren<QAbstractButton*>())
    if (Plain(button->text()) == wanted && button->isVisibleTo(d)) return button;
  return nullptr;
}
}  // namespace

bool ClickShownDialogButton(const std::string& text) {
  QAbstractButton* button = ShownDialogButton(text);
  if (!button || !button->isEnabled()) return false;
  button->click();
  return true;
}

// 1 when checked, 0 when not, and -1 when no such button is shown.
int ShownDialogButtonState(const std::string& text) {
  QAbstractButton* button = ShownDialogButton(text);
  return button ? int(button->isChecked()) : -1;
}

void SetClipboardText(const std::string& text) {
  kv::EnsureUiApplication();
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string GetClipboardText() {
  kv::EnsureUiApplication();
  return QGuiApplication::clipboard()->text().toStdString();
}

// Only registers the action, so call it before whatever opens the menu or dialog.
void WhenModal(std::function<void()> action) { kv::ui::NoteModalAction(std::move(action)); }

size_t DropModalActions() { return kv::ui::DropModalActions(); }

namespace {
Picture FromImage(const QImage& src) {
  Picture p;
  // A fixed format of 32 bits a pixel lets the rows below be read as QRgb, whatever format the
  // source had.
  const QImage img = src.convertToFormat(QImage::Format_RGB32);
  p.width = img.width();
  p.height = img.height();
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    // Stored row by row without padding: with a width of 4, pixel (1, 2) lands at 2 * 4 + 1 = 9.
    // QRgb keeps red in the high colour byte and COLORREF in the low one, so the channels are
    // taken apart and put together again.
    for (int x = 0; x < p.width; ++x) p.pixels[size_t(y) * size_t(p.width) + size_t(x)] =
        RGB(uint8_t(qRed(row[x])), uint8_t(qGreen(row[x])), uint8_t(qBlue(row[x])));
  }
  return p;
}
}  // namespace

Picture GrabShownMenu() {
  QMenu* menu = ShownMenu();
  return menu ? FromImage(menu->grab().toImage()) : Picture{};
}

Picture Grab(CWnd* wnd, bool clientOnly) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core || !core->widget) return {};
  const QImage all = kv::ui::RenderWindow(*core);
  if (!clientOnly) return FromImage(all);
  // The whole window is rendered first and the client area cut out of it, so both variants show
  // the same drawing.
  return FromImage(all.copy(core->ClientRectInWidget()));
}

Picture GrabPixels(CWnd* wnd) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core) return {};
  // Must come before pixels is dereferenced. Unlike Grab, this copies the window's own pixel
  // buffer and renders nothing.
  core->EnsurePixels();
  return FromImage(*core->pixels);
}

bool SavePng(const Picture& picture, const std::filesystem::path& path) {
  if (!picture.Valid()) return false;
  QImage img(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = picture.At(x, y);
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  std::error_code ec;
  // An error here is ignored on purpose of the result: if the folder cannot be made, the save
  // below fails and the answer is false.
  std::filesystem::create_directories(path.parent_path(), ec);
  return img.save(QString::fromStdString(path.string()), "PNG");
}

std::filesystem::path ArtefactFolder() {
  // The environment variable wins. Otherwise the folder lies beside the executable, found through
  // Linux's /proc, or under the current directory when that link cannot be read. Nothing is
  // created here; SavePng makes the folder.
  if (const char* dir = std::getenv("KV_TEST_ARTEFACTS")) return dir;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::current_path() : exe.parent_path()) / "artefacts";
}

std::string ShownToolTipText() { return kv::ui::CurrentToolTipText(); }
HCURSOR ShownCursor() { return kv::ui::CurrentCursor(); }

Picture ShownWindowIcon(CWnd* wnd, COLORREF backdrop) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core || !core->widget || !core->widget->isWindow()) return {};
  const QIcon icon = core->widget->windowIcon();
  // Starts out invalid and stays so for an icon that lists no sizes, which gives the empty picture
  // below. Of sizes with equal area the first is kept.
  QSize largest;
  for (const QSize& s : icon.availableSizes())
    if (s.width() * s.height() > largest.width() * largest.height()) largest = s;
  if (largest.isEmpty()) return {};
  QImage img(largest, QImage::Format_RGB32);
  // The backdrop shows through the icon's transparent pixels, so a caller can tell them from drawn
  // ones by choosing a colour the icon lacks.
  img.fill(QColor(GetRValue(backdrop), GetGValue(backdrop), GetBValue(backdrop)));
  QPainter painter(&img);
  painter.drawPixmap(0, 0, icon.pixmap(largest));
  // The painter has to be finished before the image is read.
  painter.end();
  return FromImage(img);
}

}  // namespace kv::uitest
