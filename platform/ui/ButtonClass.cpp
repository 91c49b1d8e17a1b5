// The "BUTTON" class over a Qt button that draws itself by the button style.
#include <QAbstractButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonImage.h"
#include "platform/ui/ControlSupport.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

// Draws nothing by default; an owner-drawn button overrides it, as CBitmapButton does.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Takes the WM_DRAWITEM that the parent hands back and turns it into a DrawItem call. TRUE ends
// the handling there; result may be null.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

namespace kv::ui {

namespace {

// The type is a number within the style, not a set of flags, so it is compared whole.
// BS_AUTORADIOBUTTON is 9, and a bit test would also find BS_DEFPUSHBUTTON, which is 1, in it.
DWORD TypeOf(const WindowCore& core) { return core.style & BS_TYPEMASK; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The Qt side of a button. Qt tracks the press and reports clicks, while the check state lives in
// check and is changed through BM_SETCHECK, not by Qt's own checked flag.
class ButtonWidget : public QAbstractButton {
 public:
  explicit ButtonWidget(QWidget* parent) : QAbstractButton(parent) {}
  WindowCore* buttonCore = nullptr;
  int check = BST_UNCHECKED;
  bool highlight = false;
  QImage picture;

 protected:
  // Empty so that Qt changes no state on a click; Clicked decides by the button type.
  void nextCheckState() override {}
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void paintEvent(QPaintEvent*) override {
    // The core is set only after construction, in CreateHost.
    if (!buttonCore) return;
    const DWORD type = TypeOf(*buttonCore);
    QStylePainter p(this);
    const ControlColors colors =
        AskControlColors(*buttonCore, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON
                                          ? WM_CTLCOLORBTN
                                          : WM_CTLCOLORSTATIC);
    if (type == BS_GROUPBOX) {
      // An etched frame with the caption set into its top line.
      const QFontMetrics fm(font());
      // The frame's top line runs through the middle of the caption: with a font 16 pixels high it
      // lies at y = 8 and the caption covers y = 0 to 15.
      const int half = fm.height() / 2;
      QRect frame = rect().adjusted(0, half, -1, -1);
      p.setPen(ToQColor(GetSysColor(COLOR_3DSHADOW)));
      p.drawRect(frame);
      p.setPen(ToQColor(GetSysColor(COLOR_3DHIGHLIGHT)));
      p.drawRect(frame.translated(1, 1));
      if (!text().isEmpty()) {
        // The "&" is left out of the measured width because it shows as an underline, not as a
        // character. The 4 extra pixels leave 2 on either side of the text.
        const QRect t(8, 0, fm.horizontalAdvance(QString(text()).remove(QLatin1Char('&'))) + 4, fm.height());
        // Wipes the piece of frame line behind the caption before the text goes on it.
        p.fillRect(t, colors.brush.value_or(palette().color(QPalette::Window)));
        p.setPen(colors.text.value_or(isEnabled() ? Qt::black : ToQColor(GetSysColor(COLOR_GRAYTEXT))));
        p.drawText(t.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
      }
      return;
    }
    // The parent's brush lies behind boxes and other flat types; push buttons take only the text
    // colour from it.
    if (colors.brush && !(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) p.fillRect(rect(), *colors.brush);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.text = text();
    // Both roles are set, since a push button's caption is drawn with ButtonText and that of a
    // check box or radio button with WindowText.
    if (colors.text) opt.palette.setColor(QPalette::ButtonText, *colors.text);
    if (colors.text) opt.palette.setColor(QPalette::WindowText, *colors.text);
    if (isDown() || highlight) opt.state |= QStyle::State_Sunken;
    else opt.state |= QStyle::State_Raised;
    if (check == BST_CHECKED) opt.state |= QStyle::State_On;
    else if (check == BST_INDETERMINATE) opt.state |= QStyle::State_NoChange;
    else opt.state |= QStyle::State_Off;
    // Turning the direction round puts the box to the right of its text.
    if (buttonCore->style & BS_LEFTTEXT || buttonCore->exStyle & WS_EX_RIGHT) opt.direction = Qt::RightToLeft;
    if (type == BS_DEFPUSHBUTTON) opt.features |= QStyleOptionButton::DefaultButton;
    // A check box or radio button with BS_PUSHLIKE is no box here: it falls through to the push
    // button drawing below, where State_On shows it as checked.
    const bool box = (IsCheck(type) || IsRadio(type)) && !(buttonCore->style & BS_PUSHLIKE);
    if (box && (buttonCore->style & BS_MULTILINE)) {
      // The style sets a box's text on one line: a text of several lines is set here,
      // broken at the blanks within the room beside the box.
      opt.text.clear();
      p.drawControl(IsCheck(type) ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, opt);
      const QRect room = style()->subElementRect(
          IsCheck(type) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, this);
      const Qt::Alignment align = opt.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
      style()->drawItemText(&p, room, int(align | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic),
                            opt.palette, isEnabled(), text(), QPalette::WindowText);
    } else if (IsCheck(type) && !(buttonCore->style & BS_PUSHLIKE))
      p.drawControl(QStyle::CE_CheckBox, opt);
    else if (IsRadio(type) && !(buttonCore->style & BS_PUSHLIKE))
      p.drawControl(QStyle::CE_RadioButton, opt);
    else if (!picture.isNull()) {
      // The bevel without the caption, the picture centred (pressed: one pixel down).
      opt.text.clear();
      p.drawControl(QStyle::CE_PushButton, opt);
      const bool sunken = opt.state & QStyle::State_Sunken || check != BST_UNCHECKED;
      // A picture 16 wide on a button 80 wide starts at x = 32, or at 33 while the button is
      // pressed or checked.
      QPoint at((width() - picture.width()) / 2, (height() - picture.height()) / 2);
      if (sunken) at += QPoint(1, 1);
      p.drawImage(at, picture);
      // A half-transparent white veil marks the undetermined state.
      if (check == BST_INDETERMINATE) p.fillRect(rect(), QColor(255, 255, 255, 128));
    } else
      p.drawControl(QStyle::CE_PushButton, opt);
  }
};

// The cast is valid only for a core whose host came from ButtonClass::CreateHost, so the class
// must be known before calling this.
ButtonWidget* WidgetOf(const WindowCore& core) { return static_cast<Host<ButtonWidget>*>(core.host); }

// Unchecks the other radio buttons of core's group. A group starts at a child with WS_GROUP and
// ends before the next such child. With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C
// walks back to A, then visits A, B and C and stops at D. Without a WS_GROUP child before it, the
// group starts at the first child.
void UncheckGroupSiblings(WindowCore& core) {
  WindowCore* parent = core.parent;
  if (!parent) return;
  auto& kids = parent->children;
  auto me = std::find(kids.begin(), kids.end(), &core);
  if (me == kids.end()) return;
  auto first = me;
  while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != kids.end(); ++it) {
    if (it != first && ((*it)->style & WS_GROUP)) break;
    WindowCore* c = *it;
    // Other kinds of control may stand within the group; the class name is tested before the
    // style, since the same style bits mean something else in another class.
    if (c == &core || !c->cls || c->cls->Name() != "BUTTON" || !IsRadio(TypeOf(*c))) continue;
    // BM_SETCHECK sends no BN_CLICKED, so the parent hears only of the button that was clicked.
    c->Send(BM_SETCHECK, BST_UNCHECKED);
  }
}

// Runs after Qt reports a click. The automatic types change their check first, so the parent finds
// the new state when BN_CLICKED arrives; the other types leave the check to the parent. Sending a
// message may destroy the window, so the handle is looked up again before core is used further.
void Clicked(HWND hwnd) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  const DWORD type = TypeOf(*core);
  if (type == BS_GROUPBOX) return;
  ButtonWidget* w = WidgetOf(*core);
  if (type == BS_AUTOCHECKBOX) core->Send(BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  // Goes round unchecked (0), checked (1), undetermined (2) and back to 0.
  if (type == BS_AUTO3STATE) core->Send(BM_SETCHECK, (w->check + 1) % 3);
  if (type == BS_AUTORADIOBUTTON) {
    core->Send(BM_SETCHECK, BST_CHECKED);
    if (WindowCore::FromHandle(hwnd)) UncheckGroupSiblings(*core);
  }
  if (WindowCore::FromHandle(hwnd)) NotifyParentCommand(*core, BN_CLICKED);
}

class ButtonClass : public WindowClass {
 public:
  ButtonClass() : WindowClass("BUTTON", CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new Host<ButtonWidget>(&core, parent);
    w->buttonCore = &core;
    w->setFocusPolicy(Qt::StrongFocus);
    const HWND hwnd = core.Handle();
    // The lambda keeps the handle, not the core, so Clicked can tell when the window is gone.
    // Naming w as the context ends the connection along with the widget.
    QObject::connect(w, &QAbstractButton::clicked, w, [hwnd] { Clicked(hwnd); });
    return w;
  }
  CWnd* MakeObject() const override { return new CButton; }
  // An owner-drawn button gets its picture through the WM_PAINT case of Proc, not through
  // paintEvent.
  bool PaintsNatively(const WindowCore& core) const override { return TypeOf(core) != BS_OWNERDRAW; }
  bool RepaintOnQtUpdate(const WindowCore&) const override { return true; }
  void SetText(WindowCore& core, const std::string& text) const override {
    core.text = text;
    WidgetOf(core)->setText(Q(text));
  }
  // Tells the dialog keyboard handling what kind of button this is. Check boxes and owner-drawn
  // buttons get plain DLGC_BUTTON, so they do not pass for push buttons that can become the
  // default.
  UINT DlgCode(const WindowCore& core) const override {
    const DWORD t = TypeOf(core);
    if (t == BS_GROUPBOX) return DLGC_STATIC;
    if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
  }
  void StyleChanged(WindowCore& core) const override { WidgetOf(core)->update(); }

  // Answers true when the message is settled, with the reply in *r, and false to leave it to the
  // default handling. The handle is taken at the start because several cases run code that may
  // destroy the window; after that, core and b may be used only if the handle still resolves.
  bool Proc(WindowCore& core, UINT m, WPARAM w, LPARAM l, LRESULT* r) const override {
    ButtonWidget* b = WidgetOf(core);
    const HWND hwnd = core.Handle();
    switch (m) {
      case BM_GETCHECK:
        *r = IsCheck(TypeOf(core)) || IsRadio(TypeOf(core)) ? b->check : 0;
        return true;
      case BM_SETCHECK: {
        // The undetermined state is kept only by the three-state types: a value of 2 sent to
        // BS_AUTOCHECKBOX becomes unchecked, as does any other unknown value.
        const int v = int(w) == BST_INDETERMINATE && (TypeOf(core) == BS_3STATE || TypeOf(core) == BS_AUTO3STATE)
                          ? BST_INDETERMINATE
                          : (int(w) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
        if (b->check != v) {
          b->check = v;
          core.InvalidateClient(ClientRect(core), true);
        }
        *r = 0;
        return true;
      }
      // The low two bits carry the check, with the pressed and focus flags added: a checked button
      // with the focus gives 1 | 8 = 9.
      case BM_GETSTATE:
        *r = (b->check & 3) | ((b->isDown() || b->highlight) ? BST_PUSHED : 0) |
             (FocusCore() == &core ? BST_FOCUS : 0);
        return true;
      case BM_SETSTATE:
        // Taking the highlight away also ends a press in progress.
        b->highlight = w != 0;
        if (!w && b->isDown()) b->setDown(false);
        b->update();
        core.InvalidateClient(ClientRect(core), false);
        *r = 0;
        return true;
      case BM_SETSTYLE:
        // Only the low 16 bits belong to the button; the window bits above them, such as
        // WS_VISIBLE, stay. A style of 0x50010003 set to 2 becomes 0x50010002.
        core.style = (core.style & ~0xFFFFu) | (DWORD(w) & 0xFFFF);
        if (l) b->update();
        core.InvalidateClient(ClientRect(core), true);
        *r = 0;
        return true;
      case BM_SETIMAGE: {
        const auto* bitmap = reinterpret_cast<const CBitmap*>(l);
        // The copy lets the caller delete its bitmap at once. A null image brings the caption
        // back.
        b->picture = bitmap && bitmap->GetImpl() ? bitmap->GetImpl()->image.copy() : QImage();
        b->update();
        core.InvalidateClient(ClientRect(core), true);
        *r = 0;
        return true;
      }
      case BM_CLICK:
        // Ends up in Clicked like a real click; Qt ignores it while the button is disabled.
        b->click();
        *r = 0;
        return true;
      case WM_NCHITTEST:
        // Lets the mouse through to the controls that lie inside the frame.
        if (TypeOf(core) == BS_GROUPBOX) {
          *r = HTTRANSPARENT;
          return true;
        }
        return false;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // The button takes the focus, and the mouse while it is held, as the old
        // buttons did.
        if (TypeOf(core) != BS_GROUPBOX) SetFocusCore(&core);
        // Moving the focus runs handlers of the window that loses it, and these may destroy this
        // button.
        if (!WindowCore::FromHandle(hwnd)) return true;
        core.DefaultProc(m, w, l);
        // The press is known only after DefaultProc. The handle is checked before b is read, and
        // the mouse is captured only if the press took hold.
        if (WindowCore* c = WindowCore::FromHandle(hwnd); c && b->isDown() && c->wnd) c->wnd->SetCapture();
        if (WindowCore* c = WindowCore::FromHandle(hwnd)) c->InvalidateClient(ClientRect(*c), false);
        *r = 0;
        return true;
      case WM_LBUTTONUP:
        // The release has to reach the button before the capture is given up: WM_CAPTURECHANGED
        // lifts the button, and then no click would follow.
        core.DefaultProc(m, w, l);
        if (WindowCore* c = WindowCore::FromHandle(hwnd); c && CaptureCore() == c) ReleaseCapture();
        if (WindowCore* c = WindowCore::FromHandle(hwnd)) c->InvalidateClient(ClientRect(*c), false);
        *r = 0;
        return true;
      case WM_MOUSEMOVE: {
        // Dragging off the held button lifts it and dragging back presses it again; a repaint is
        // needed only when that changes.
        const bool was = b->isDown();
        core.DefaultProc(m, w, l);
        if (WindowCore* c = WindowCore::FromHandle(hwnd); c && b->isDown() != was)
          c->InvalidateClient(ClientRect(*c), false);
        *r = 0;
        return true;
      }
      case WM_CAPTURECHANGED:
        // Losing the mouse ends the press; the release then clicks nothing.
        if (b->isDown()) {
          b->setDown(false);
          b->update();
          core.InvalidateClient(ClientRect(core), false);
        }
        *r = 0;
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        if (core.style & BS_NOTIFY) NotifyParentCommand(core, m == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        // The parent's handler for the focus notice may have destroyed the button.
        if (WindowCore::FromHandle(hwnd)) core.InvalidateClient(ClientRect(core), false);
        *r = 0;
        return true;
      case WM_ENABLE:
        core.InvalidateClient(ClientRect(core), true);
        // Only the repaint is added here; the default handling still has to run.
        return false;
      case WM_PAINT:
        // Gathers the state bits that DrawItem finds in itemState. The other types are painted by
        // paintEvent.
        if (TypeOf(core) == BS_OWNERDRAW) {
          UINT state = 0;
          if (b->isDown() || b->highlight) state |= ODS_SELECTED;
          if (FocusCore() == &core) state |= ODS_FOCUS;
          if (core.style & WS_DISABLED) state |= ODS_DISABLED;
          *r = 0;
          return PaintOwnerDrawnControl(core, ODT_BUTTON, state);
        }
        return false;
      default:
        return false;
    }
  }
};

}  // namespace

void RegisterButtonClass() { RegisterClassObject(std::make_unique<ButtonClass>()); }

}  // namespace kv::ui
