// The "STATIC" class, drawn with Qt's painter in the look of the old statics.
#include <QFrame>
#include <QImage>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Static.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style, rect, parent, id);
}

// An owner-drawn static gets the WM_DRAWITEM meant for its parent back here, so a subclass draws
// by overriding DrawItem. The TRUE answer ends the matter; other messages go to CWnd. `result` may
// be null.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

namespace kv::ui {

namespace {

DWORD TypeOf(const WindowCore& core) { return core.style & SS_TYPEMASK; }

// Copies the bitmap into a Qt image for paintEvent. The height is negative in the header to ask
// for the rows top-down, the order QImage keeps them in, and 32 bits per pixel leave no padding
// between rows. If fewer than all `h` rows arrive, the answer is a null image, which paintEvent
// does not draw.
QImage ImageOf(const CBitmap* bmp) {
  if (!bmp || !bmp->IsValid()) return {};
  const int w = bmp->Width(), h = bmp->Height();
  QImage img(w, h, QImage::Format_RGB32);
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  if (bmp->GetDIBits(0, h, img.bits(), bih) != h) return {};
  return img;
}

// Draws from `staticCore` and `bitmap`, both plain pointers it does not own. The bitmap has to
// outlive its use here, or be replaced through STM_SETIMAGE first.
class StaticWidget : public QFrame {
 public:
  explicit StaticWidget(QWidget* parent) : QFrame(parent) {}
  WindowCore* staticCore = nullptr;
  CBitmap* bitmap = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!staticCore) return;
    WindowCore& core = *staticCore;
    QPainter p(this);
    const QRect r = rect();
    const DWORD type = TypeOf(core);
    const QColor shadow = ToQColor(GetSysColor(COLOR_3DSHADOW));
    const QColor hi = ToQColor(GetSysColor(COLOR_3DHIGHLIGHT));
    // Rectangles, frames and etched lines return from inside the switch, so the parent is asked
    // for colours only for text, bitmap and icon statics.
    switch (type) {
      case SS_BLACKRECT: p.fillRect(r, Qt::black); return;
      case SS_GRAYRECT: p.fillRect(r, shadow); return;
      case SS_WHITERECT: p.fillRect(r, Qt::white); return;
      case SS_BLACKFRAME:
      case 0x8:  // gray frame
      case 0x9:  // white frame
        p.setPen(type == SS_BLACKFRAME ? QColor(Qt::black) : type == 0x8 ? shadow : QColor(Qt::white));
        // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's size. A
        // control 10 pixels wide passes 9 and gets columns 0 to 9; without the adjustment the
        // right and bottom edges would be clipped.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
      case SS_ETCHEDHORZ:
        p.setPen(shadow);
        p.drawLine(0, 0, r.width() - 1, 0);
        p.setPen(hi);
        p.drawLine(0, 1, r.width() - 1, 1);
        return;
      case SS_ETCHEDVERT:
        p.setPen(shadow);
        p.drawLine(0, 0, 0, r.height() - 1);
        p.setPen(hi);
        p.drawLine(1, 0, 1, r.height() - 1);
        return;
      case SS_ETCHEDFRAME:
        p.setPen(shadow);
        // Two frames one pixel apart make the groove. In a 10 by 10 control the shadow runs from 0
        // to 8 and the highlight from 1 to 9; the highlight comes second and so wins where they
        // cross.
        p.drawRect(r.adjusted(0, 0, -2, -2));
        p.setPen(hi);
        p.drawRect(r.adjusted(1, 1, -1, -1));
        return;
      default: break;
    }
    const ControlColors colors = AskControlColors(core, WM_CTLCOLORSTATIC);
    // The parent's brush fills the control; a transparent text background only keeps the
    // text from painting one of its own.
    if (colors.brush) p.fillRect(r, *colors.brush);
    else if (!colors.transparent) p.fillRect(r, ToQColor(GetSysColor(COLOR_3DFACE)));
    if (type == SS_BITMAP) {
      const QImage img = ImageOf(bitmap);
      if (!img.isNull()) {
        if (core.style & SS_CENTERIMAGE)
          p.drawImage((r.width() - img.width()) / 2, (r.height() - img.height()) / 2, img);
        else
          p.drawImage(0, 0, img);
      }
      return;
    }
    // For an icon static only the background is filled.
    if (type == SS_ICON) return;
    unsigned format = DT_EXPANDTABS;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    if (core.style & SS_NOPREFIX) format |= DT_NOPREFIX;
    if (core.style & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
    if (type == SS_SIMPLE) format |= DT_SINGLELINE;
    const DWORD ell = core.style & SS_ELLIPSISMASK;
    if (ell == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
    else if (ell == SS_PATHELLIPSIS) format |= 0x4000;
    else if (ell == SS_WORDELLIPSIS) format |= 0x40000;
    // Text wraps only when nothing asks for a single line: an ellipsis style, SS_CENTERIMAGE,
    // SS_LEFTNOWORDWRAP and SS_SIMPLE each turn wrapping off.
    if (!ell && !(core.style & SS_CENTERIMAGE) && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
      format |= DT_WORDBREAK;
    p.setFont(font());
    QColor text = colors.text.value_or(Qt::black);
    // Placed after the parent's colour, so a disabled static is grey whatever colour the parent
    // chose.
    if (core.style & WS_DISABLED) text = ToQColor(GetSysColor(COLOR_GRAYTEXT));
    if (colors.background && !colors.transparent) {
      // The text background of an opaque static fills behind the text only.
    }
    p.setPen(text);
    DrawTextFlags(p, r, Q(core.text), format);
  }
};

// The cast is unchecked: it holds only for a core whose host was made by StaticClass::CreateHost.
StaticWidget* StaticWidgetOf(const WindowCore& core) { return static_cast<Host<StaticWidget>*>(core.host); }

class StaticClass : public WindowClass {
 public:
  StaticClass() : WindowClass("STATIC", CS_PARENTDC, IDC_ARROW, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new Host<StaticWidget>(&core, parent);
    // paintEvent draws nothing until this is set.
    w->staticCore = &core;
    w->setFocusPolicy(Qt::NoFocus);
    if (core.style & SS_SUNKEN) w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return w;
  }
  CWnd* MakeObject() const override { return new CStatic; }
  // An owner-drawn static is left out here because Proc answers its WM_PAINT.
  bool PaintsNatively(const WindowCore& core) const override { return TypeOf(core) != SS_OWNERDRAW; }
  UINT DlgCode(const WindowCore&) const override { return DLGC_STATIC; }
  // The text is kept in the core, where paintEvent reads it; update() only schedules that paint,
  // so several changes in a row can end in one repaint.
  void SetText(WindowCore& core, const std::string& text) const override {
    core.text = text;
    if (core.widget) core.widget->update();
  }
  // The type and the text flags are read from the style at each paint, so a repaint is enough to
  // show a change of them.
  void StyleChanged(WindowCore& core) const override {
    if (core.widget) core.widget->update();
  }

  bool Proc(WindowCore& core, UINT m, WPARAM w, LPARAM l, LRESULT* r) const override {
    switch (m) {
      case WM_NCHITTEST:
        if (!(core.style & SS_NOTIFY)) {
          *r = HTTRANSPARENT;
          return true;
        }
        return false;
      case WM_LBUTTONDOWN:
        // The style is tested again because a button message can be sent to the control directly,
        // without a hit test before it.
        if (core.style & SS_NOTIFY) NotifyParentCommand(core, STN_CLICKED);
        *r = 0;
        return true;
      case WM_LBUTTONDBLCLK:
        if (core.style & SS_NOTIFY) NotifyParentCommand(core, STN_DBLCLK);
        *r = 0;
        return true;
      case STM_SETIMAGE: {
        StaticWidget* sw = StaticWidgetOf(core);
        *r = LRESULT(sw->bitmap);
        // The answer, taken before this line, is the previous bitmap, so its owner can release it.
        // Any other image kind leaves the stored bitmap as it was.
        if (w == IMAGE_BITMAP) sw->bitmap = reinterpret_cast<CBitmap*>(l);
        sw->update();
        return true;
      }
      case STM_GETIMAGE:
        *r = w == IMAGE_BITMAP ? LRESULT(StaticWidgetOf(core)->bitmap) : 0;
        return true;
      case WM_ENABLE:
        // The text colour depends on WS_DISABLED, hence the repaint. Returning false lets the
        // usual handling of WM_ENABLE go on.
        if (core.widget) core.widget->update();
        return false;
      case WM_PAINT:
        if (TypeOf(core) == SS_OWNERDRAW) {
          *r = 0;
          return PaintOwnerDrawnControl(core, ODT_STATIC, (core.style & WS_DISABLED) ? ODS_DISABLED : 0);
        }
        return false;
      default:
        return false;
    }
  }
};

}  // namespace

void RegisterStaticClass() { RegisterClassObject(std::make_unique<StaticClass>()); }

}  // namespace kv::ui
