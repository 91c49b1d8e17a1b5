// Track bars, up-down controls, progress bars and tab controls.
#include <QLocale>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>

#include <cstring>

#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/GermanNumbers.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"

// Implements four controls on Qt widgets that are driven by window messages. For each, a
// WindowClass makes the host widget in CreateHost and answers messages in Proc, with the control's
// state kept in that widget; the C++ control classes merely send messages. User input travels the
// other way, from Qt signals or mouse messages to the parent as scroll messages or notifications.
// Since a parent's handler may destroy the control, windows are kept as handles and mostly looked
// up again after such calls. Two functions for decimal numbers in German form close the code.
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TRACKBAR_CLASS, nullptr, style, rect, parent, id);
}
BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(PROGRESS_CLASS, nullptr, style, rect, parent, id);
}
// The draw request the parent received for an owner-drawn tab comes back here and ends in
// DrawItem. The answer TRUE marks it as handled; result may be null when the caller wants no
// value.
BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
}

// The handler of PBM_GETRANGE writes two consecutive ints, the lower bound first, so the local
// struct must keep exactly this layout. It starts at 0, 0, which is what the caller gets if
// nothing is written.
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  struct {
    int low, high;
  } range{0, 0};
  SendMessage(PBM_GETRANGE, TRUE, LPARAM(&range));
  lower = range.low;
  upper = range.high;
}

// TCITEM wants a writable char pointer, hence the copy, which must live until the insertion
// returns. Only TCIF_TEXT is set in the mask, so the new tab gets 0 as its item data.
int CTabCtrl::InsertItem(int index, const std::string& text) {
  std::string copy = text;
  TCITEM item{TCIF_TEXT, 0, 0, copy.data(), int(copy.size()), -1, 0};
  return InsertItem(index, &item);
}

namespace kv::ui {

namespace {

// Child windows report to their parent, others to their owner. Either may be null, so callers test
// the answer before sending.
WindowCore* ParentOf(WindowCore& core) { return core.IsChild() ? core.parent : core.owner; }

// ---- track bar ----------------------------------------------------------------------

struct TrackWidget : public Host<QSlider> {
  using Host<QSlider>::Host;
  // Scroll code of the user action under way, -1 for none. The slider's actionTriggered sets it
  // and the valueChanged that follows uses it up, which is how a change by the user is told from
  // any other.
  int pendingCode = -1;
  // The style option the slider paints itself with.
  QStyleOptionSlider Option() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return opt;
  }
  // In the slider's own coordinates. Drawing, custom drawing and the TBM_ rectangle messages all
  // take the geometry from the same style option, so they agree.
  QRect PartRect(QStyle::SubControl part) const {
    const QStyleOptionSlider opt = Option();
    return style()->subControlRect(QStyle::CC_Slider, &opt, part, this);
  }
  // Draws the given parts in the slider's style, the tick marks black as the track
  // bars always had them (custom drawing finds them by that colour).
  void DrawParts(QPainter& p, QStyle::SubControls parts) const {
    // The order decides what covers what. Asked for all three parts, the first call draws groove
    // and handle together, the tick marks follow, and the handle is drawn once more so that it
    // lies over the marks.
    QStyleOptionSlider opt = Option();
    opt.subControls = parts & ~QStyle::SC_SliderTickmarks;
    if (opt.subControls & QStyle::SC_SliderGroove) style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    if ((parts & QStyle::SC_SliderTickmarks) && tickPosition() != QSlider::NoTicks) {
      QStyleOptionSlider ticks = Option();
      ticks.subControls = QStyle::SC_SliderTickmarks;
      // Styles differ in the palette role they take for tick marks, so all the likely ones are
      // made black, on a separate option that leaves groove and handle their colours.
      for (QPalette::ColorRole role :
           {QPalette::Window, QPalette::WindowText, QPalette::Text, QPalette::Dark, QPalette::Shadow})
        ticks.palette.setColor(role, Qt::black);
      style()->drawComplexControl(QStyle::CC_Slider, &ticks, &p, this);
    }
    if (parts & QStyle::SC_SliderHandle) {
      opt.subControls = QStyle::SC_SliderHandle;
      style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    }
  }
  // Qt's own painting of the slider, through the same steps.
  void BasePaint(QPaintEvent*) override {
    QPainter p(this);
    DrawParts(p, QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks | QStyle::SC_SliderHandle);
  }
};

// Valid only for windows of TrackBarClass, whose CreateHost makes a TrackWidget.
TrackWidget* TrackOf(const WindowCore& core) { return static_cast<TrackWidget*>(core.host); }

// Takes a handle instead of a core because it is called from signal handlers, where the window may
// already be gone. The position travels in the high word, so just its low 16 bits arrive; a parent
// that needs more asks with TBM_GETPOS.
void TellTrack(HWND hwnd, UINT code, int pos) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  if (WindowCore* p = ParentOf(*core))
    p->Send((core->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), LPARAM(hwnd));
}

// The right and bottom of a RECT lie just outside the area while QRect::right() is the last column
// inside, so both are computed from the size: left 10 and width 5 give right 15, not 14. The
// answer holds the parent's CDRF_ flags.
LRESULT AskCustomDraw(WindowCore& core, DWORD stage, CDC* dc, const QRect& rect, uintptr_t item) {
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  cd.dwItemSpec = item;
  return NotifyParent(core, &cd.hdr, NM_CUSTOMDRAW);
}

// WM_PAINT of a track bar: asks for custom drawing first. Unless the answer asks for the
// thumb's stage, Qt paints the slider (false: the default painting); otherwise the
// channel and tick marks are drawn on the paint context, the thumb's stage is asked
// with it and the thumb drawn over what it left.
bool PaintWithCustomDraw(WindowCore& core, TrackWidget* w) {
  CWnd* wnd = core.wnd;
  const HWND hwnd = core.Handle();
  PAINTSTRUCT ps{};
  CDC* dc = wnd->BeginPaint(&ps);
  if (!dc) return false;
  const QRect client = ClientRect(core);
  const LRESULT answer = AskCustomDraw(core, CDDS_PREPAINT, dc, client, 0);
  // The parent may have destroyed the track bar while answering. Nothing of it may be touched
  // then, and true keeps the caller from going on to the default painting.
  if (!WindowCore::FromHandle(hwnd)) return true;
  // Two ways to finish early: with CDRF_SKIPDEFAULT the parent has drawn everything and true ends
  // the message; without a wish for the thumb's stage, false hands the painting to Qt.
  if (!(answer & CDRF_NOTIFYITEMDRAW) || (answer & CDRF_SKIPDEFAULT)) {
    wnd->EndPaint(&ps);
    return (answer & CDRF_SKIPDEFAULT) != 0;
  }
  // An empty invalid region counts as the whole client area. The copy serves both painters below,
  // so groove and thumb are clipped alike.
  const QRegion region = core.invalid.isEmpty() ? QRegion(client) : core.invalid;
  // What the parent drew through dc has to be on the image before a second painter opens on it.
  dc->Flush();
  // Holding a reference keeps the image alive across the parent's handler, even if the window
  // should replace its pixels meanwhile.
  const std::shared_ptr<QImage> pixels = core.pixels;
  {
    // This painter lives in a block of its own so that it is closed before the parent draws on the
    // same image through dc; a QImage takes one active painter at a time.
    QPainter p(pixels.get());
    p.setClipRegion(region);
    // BeginPaint put the parent's picture under the slider when it has one.
    if (!(core.parent && core.parent->pixelsValid)) p.fillRect(client, w->palette().color(QPalette::Window));
    w->DrawParts(p, QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks);
  }
  // Asked only now, with channel and tick marks already on the image, so that the parent can draw
  // over them or read them before the thumb covers its part.
  const LRESULT thumb = AskCustomDraw(core, CDDS_ITEMPREPAINT, dc, w->PartRect(QStyle::SC_SliderHandle), TBCD_THUMB);
  if (!WindowCore::FromHandle(hwnd)) return true;
  dc->Flush();
  if (!(thumb & CDRF_SKIPDEFAULT)) {
    QPainter p(pixels.get());
    p.setClipRegion(region);
    w->DrawParts(p, QStyle::SC_SliderHandle);
  }
  wnd->EndPaint(&ps);
  return true;
}

// Lets a QSlider hold position, range and step sizes, so the TBM_ messages read and write the
// slider directly. Its signals become WM_HSCROLL or WM_VSCROLL messages to the parent.
class TrackBarClass : public WindowClass {
 public:
  TrackBarClass() : WindowClass(TRACKBAR_CLASS, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new TrackWidget(&core, parent);
    w->setOrientation((core.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    // The values a new track bar has until messages change them: range 0 to 100, 20 a page, 1 a
    // line.
    w->setRange(0, 100);
    w->setPageStep(20);
    w->setSingleStep(1);
    if (core.style & TBS_NOTICKS)
      w->setTickPosition(QSlider::NoTicks);
    else if (core.style & TBS_BOTH)
      w->setTickPosition(QSlider::TicksBothSides);
    else if (core.style & TBS_TOP)
      w->setTickPosition(QSlider::TicksAbove);
    else
      w->setTickPosition(QSlider::TicksBelow);
    w->setTickInterval(1);
    w->setFocusPolicy(Qt::StrongFocus);
    const HWND hwnd = core.Handle();
    // Qt emits this signal before the value changes, so the code is just noted here and sent from
    // valueChanged. "Down" means towards larger values, whatever the orientation, hence Add
    // becomes TB_LINEDOWN.
    QObject::connect(w, &QSlider::actionTriggered, w, [w](int action) {
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: w->pendingCode = TB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: w->pendingCode = TB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: w->pendingCode = TB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: w->pendingCode = TB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: w->pendingCode = TB_TOP; break;
        case QAbstractSlider::SliderToMaximum: w->pendingCode = TB_BOTTOM; break;
        case QAbstractSlider::SliderMove: w->pendingCode = TB_THUMBTRACK; break;
        default: break;
      }
    });
    // The control moves first, then tells its parent.
    QObject::connect(w, &QSlider::valueChanged, w, [hwnd, w](int value) {
      // No pending code means that no user action led to this change, so the parent isn't told.
      if (w->pendingCode < 0) return;
      const UINT code = UINT(w->pendingCode);
      // Cleared before the parent is called, as its handler may move or destroy the slider;
      // nothing of w is touched afterwards.
      w->pendingCode = -1;
      // Only dragging carries the position: a drag to 7 sends TB_THUMBTRACK with 7, while an arrow
      // key that leads to 7 sends TB_LINEDOWN with 0 and leaves the parent to ask.
      TellTrack(hwnd, code, code == TB_THUMBTRACK ? value : 0);
    });
    QObject::connect(w, &QSlider::sliderReleased, w, [hwnd, w] { TellTrack(hwnd, TB_THUMBPOSITION, w->value()); });
    return w;
  }
  CWnd* MakeObject() const override { return new CSliderCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  // In a dialog the arrow keys then move the thumb instead of the focus.
  UINT DlgCode(const WindowCore&) const override { return DLGC_WANTARROWS; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    TrackWidget* w = TrackOf(core);
    // Changes made by message must not be reported as if the user had made them. The blocker also
    // covers range changes, which can push the value to a new bound and would emit valueChanged.
    auto quiet = [w](auto&& fn) {
      const QSignalBlocker block(w);
      fn();
    };
    *r = 0;
    switch (m) {
      case TBM_GETPOS: *r = w->value(); return true;
      case TBM_SETPOS: quiet([&] { w->setValue(int(l)); }); return true;
      case TBM_GETRANGEMIN: *r = w->minimum(); return true;
      case TBM_GETRANGEMAX: *r = w->maximum(); return true;
      // The words are signed, minimum in the low one: 0xFFF6 there means -10. Bounds beyond 16
      // bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX, which take a full int.
      case TBM_SETRANGE: quiet([&] { w->setRange(int16_t(LOWORD(l)), int16_t(HIWORD(l))); }); return true;
      case TBM_SETRANGEMIN: quiet([&] { w->setMinimum(int(l)); }); return true;
      case TBM_SETRANGEMAX: quiet([&] { w->setMaximum(int(l)); }); return true;
      // A frequency of 0 or less becomes 1, so the interval between marks is at least one unit.
      case TBM_SETTICFREQ: w->setTickInterval(std::max(1, int(wp))); return true;
      case TBM_SETPAGESIZE: *r = w->pageStep(); w->setPageStep(int(l)); return true;
      case TBM_GETPAGESIZE: *r = w->pageStep(); return true;
      case TBM_SETLINESIZE: *r = w->singleStep(); w->setSingleStep(int(l)); return true;
      case TBM_GETLINESIZE: *r = w->singleStep(); return true;
      case TBM_GETTHUMBRECT:
      case TBM_GETCHANNELRECT: {
        if (!l) return true;
        // Right and bottom are again computed to lie outside the part. For a vertical track bar a
        // channel of left 10, top 5, right 20, bottom 105 is handed out as 5, 10, 105, 20; the
        // thumb's rectangle is not swapped.
        const QRect rc = w->PartRect(m == TBM_GETTHUMBRECT ? QStyle::SC_SliderHandle : QStyle::SC_SliderGroove);
        RECT out{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        // The channel of a vertical track bar comes with x and y swapped, as it always did.
        if (m == TBM_GETCHANNELRECT && (core.style & TBS_VERT)) out = RECT{out.top, out.left, out.bottom, out.right};
        *reinterpret_cast<RECT*>(l) = out;
        return true;
      }
      case WM_PAINT:
        return PaintWithCustomDraw(core, w);
      case WM_LBUTTONUP:
        // The slider handles the release first, so that its own TB_THUMBPOSITION reaches the
        // parent before the closing TB_ENDTRACK.
        core.DefaultProc(m, wp, l);
        if (WindowCore::FromHandle(core.Handle())) TellTrack(core.Handle(), TB_ENDTRACK, 0);
        return true;
      case WM_KEYDOWN:
        // The slider gets the original Qt key event and moves by itself, which reports through the
        // signals above. A key message with no such event behind it moves nothing.
        if (QEvent* ev = core.CurrentEventFor(m)) core.host->BaseEvent(ev);
        return true;
      case WM_KEYUP:
        // Only keys that can move the thumb end a tracking; releasing Tab, for instance, tells the
        // parent nothing.
        if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT ||
            wp == VK_HOME || wp == VK_END)
          TellTrack(core.Handle(), TB_ENDTRACK, 0);
        return true;
      case WM_CHAR: return true;
      default: return false;
    }
  }
};

// ---- up-down ------------------------------------------------------------------------

class UpDownWidget : public QWidget {
 public:
  explicit UpDownWidget(QWidget* parent) : QWidget(parent) {}
  // Needed for the style bits, which decide between side by side and stacked arrows. Set right
  // after construction in CreateHost, and tested for null when painting.
  WindowCore* spinCore = nullptr;
  // The range may run backwards, and does by default: with lower 100 and upper 0 the up arrow
  // counts down. Code that clamps has to sort the two bounds first.
  int lower = 100, upper = 0, pos = 0;
  // Kept as a handle and looked up at each use, so a buddy that has been destroyed is simply not
  // found.
  HWND buddy = nullptr;
  int pressed = 0;  // 1 up, -1 down
  QTimer repeat;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool horz = spinCore && (spinCore->style & UDS_HORZ);
    // The second arrow takes the odd pixel: a width of 17 is split into 8 and 9. The mouse
    // handling divides at the same place, and the two must stay in step.
    const QRect a = horz ? QRect(0, 0, width() / 2, height()) : QRect(0, 0, width(), height() / 2);
    const QRect b = horz ? QRect(width() / 2, 0, width() - width() / 2, height())
                         : QRect(0, height() / 2, width(), height() - height() / 2);
    auto button = [&](const QRect& r, bool down, QStyle::PrimitiveElement arrow) {
      QStyleOption opt;
      opt.initFrom(this);
      opt.rect = r;
      opt.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
      style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
      opt.rect = r.adjusted(2, 1, -2, -1);
      style()->drawPrimitive(arrow, &opt, &p, this);
    };
    // The first half is the "up" arrow (left for a horizontal control).
    button(a, pressed == 1, horz ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp);
    button(b, pressed == -1, horz ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown);
  }
};

// UpDownWidget itself knows nothing of the host interface, so the cast has to go through the full
// type that CreateHost made.
UpDownWidget* SpinOf(const WindowCore& core) { return static_cast<Host<UpDownWidget>*>(core.host); }

// 12345 is shown as 12.345, or as 12345 with UDS_NOTHOUSANDS. BuddyNumber must be able to read
// back both forms.
QString BuddyText(const WindowCore& core, int value) {
  if (core.style & UDS_NOTHOUSANDS) return QString::number(value);
  return QLocale(QLocale::German, QLocale::Germany).toString(value);
}

// Does nothing without UDS_SETBUDDYINT or when the buddy is gone. Setting the text can run the
// program's handlers, so Step looks its window up again afterwards.
void UpdateBuddy(WindowCore& core) {
  UpDownWidget* w = SpinOf(core);
  if (!(core.style & UDS_SETBUDDYINT)) return;
  if (WindowCore* b = WindowCore::FromHandle(w->buddy))
    b->wnd->SetWindowText(S(BuddyText(core, w->pos)));
}

// The number the buddy shows; false when it shows none.
bool BuddyNumber(const WindowCore& core, int& value) {
  WindowCore* buddy = WindowCore::FromHandle(SpinOf(core)->buddy);
  if (!(core.style & UDS_SETBUDDYINT) || !buddy) return false;
  QString t = Q(buddy->wnd->GetWindowText());
  // Takes out the grouping dots BuddyText writes, so 12.345 reads as 12345. Empty text or other
  // characters make the conversion fail, and value is then 0, so the answer must be tested first.
  t.remove(QLatin1Char('.'));
  bool ok = false;
  value = t.trimmed().toInt(&ok);
  return ok;
}

// One step in the direction of the pressed arrow, from the number the buddy shows (the
// user may have typed it), as the system's control steps.
void Step(HWND hwnd, int direction) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  UpDownWidget* w = SpinOf(*core);
  const int lo = std::min(w->lower, w->upper), hi = std::max(w->lower, w->upper);
  // A typed number is first brought into the range: 250 in a range of 0 to 100 steps on from 100.
  // If the buddy shows no number, the last position serves.
  if (int shown = 0; BuddyNumber(*core, shown)) w->pos = std::clamp(shown, lo, hi);
  // Up always means towards upper. In a range from 100 down to 0 the up arrow therefore gives -1.
  const int delta = (w->upper >= w->lower) ? direction : -direction;
  NMUPDOWN nm{{}, w->pos, delta};
  // The parent hears of the step before it happens. It may forbid it with a nonzero answer or
  // change iDelta, which is why next is computed from nm and not from delta.
  if (NotifyParent(*core, &nm.hdr, UDN_DELTAPOS)) return;
  if (!(core = WindowCore::FromHandle(hwnd))) return;
  int next = w->pos + nm.iDelta;
  // In a range of 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and stays 10
  // without. Any overshoot lands on the bound itself; the excess is not carried over.
  if (next > hi) next = (core->style & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (core->style & UDS_WRAP) ? hi : lo;
  if (next == w->pos) return;
  // Stored before the buddy and the parent are told, so that handlers asking for the position get
  // the new one.
  w->pos = next;
  UpdateBuddy(*core);
  if ((core = WindowCore::FromHandle(hwnd)))
    if (WindowCore* p = ParentOf(*core))
      p->Send((core->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, next), LPARAM(hwnd));
}

// The handle is stored even if no such window exists; placing and text need the widgets of both
// windows. Geometry is relative to the parent, so up-down and buddy have to be siblings.
void AttachBuddy(WindowCore& core, HWND buddy) {
  UpDownWidget* w = SpinOf(core);
  w->buddy = buddy;
  WindowCore* b = WindowCore::FromHandle(buddy);
  if (!b || !b->widget || !core.widget) return;
  if (core.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // The up-down sits at the buddy's edge, and the buddy gives up the room.
    QRect br = b->widget->geometry();
    const int cw = core.widget->width();
    // The space both take together stays the same. A buddy at 10 with width 80 and an up-down 16
    // wide become a buddy of 64, ending at 73, and an up-down from 74 to 89. On the left side the
    // up-down sits at 10 and the buddy starts at 26.
    if (core.style & UDS_ALIGNRIGHT) {
      br.setWidth(br.width() - cw);
      core.widget->setGeometry(br.right() + 1, br.top(), cw, br.height());
    } else {
      core.widget->setGeometry(br.left(), br.top(), cw, br.height());
      br.setLeft(br.left() + cw);
    }
    b->widget->setGeometry(br);
    b->SendSizeMove();
    core.SendSizeMove();
  }
  // With UDS_SETBUDDYINT this replaces the text the buddy had by the current position.
  UpdateBuddy(core);
}

class UpDownClass : public WindowClass {
 public:
  UpDownClass() : WindowClass(UPDOWN_CLASS, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new Host<UpDownWidget>(&core, parent);
    w->spinCore = &core;
    // A click on the arrows leaves the keyboard focus where it is, usually in the buddy.
    w->setFocusPolicy(Qt::NoFocus);
    const HWND hwnd = core.Handle();
    w->repeat.setInterval(100);
    QObject::connect(&w->repeat, &QTimer::timeout, w, [hwnd, w] {
      // The test matters because a tick can come after the button was let go or the capture lost,
      // for example during the handlers of the first step.
      if (w->pressed) Step(hwnd, w->pressed);
    });
    return w;
  }
  void Created(WindowCore& core) const override {
    if ((core.style & UDS_AUTOBUDDY) && core.parent) {
      // The buddy is the window made just before the up-down.
      auto& kids = core.parent->children;
      auto me = std::find(kids.begin(), kids.end(), &core);
      // An up-down that is its parent's first child has no window before it and stays without a
      // buddy.
      if (me != kids.begin() && me != kids.end()) AttachBuddy(core, (*(me - 1))->Handle());
    }
  }
  CWnd* MakeObject() const override { return new CSpinButtonCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    UpDownWidget* w = SpinOf(core);
    const HWND hwnd = core.Handle();
    *r = 0;
    switch (m) {
      case UDM_SETRANGE:
        // The upper bound is in the low word here, the other way round than in TBM_SETRANGE and
        // PBM_SETRANGE. The position isn't adapted to the new range at once.
        w->upper = int16_t(LOWORD(l));
        w->lower = int16_t(HIWORD(l));
        return true;
      case UDM_SETRANGE32:
        w->lower = int(wp);
        w->upper = int(l);
        return true;
      case UDM_GETRANGE:
        *r = MAKELRESULT(w->upper, w->lower);
        return true;
      case UDM_GETRANGE32:
        if (wp) *reinterpret_cast<int*>(wp) = w->lower;
        if (l) *reinterpret_cast<int*>(l) = w->upper;
        return true;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        *r = w->pos;
        // Sorted because std::clamp requires its lower bound not to exceed the upper one, and a
        // backward range would break that.
        const int lo = std::min(w->lower, w->upper), hi = std::max(w->lower, w->upper);
        // UDM_SETPOS carries a signed 16-bit number, so 0xFFFF means -1; UDM_SETPOS32 takes the
        // whole int.
        w->pos = std::clamp(m == UDM_SETPOS ? int(int16_t(LOWORD(l))) : int(l), lo, hi);
        UpdateBuddy(core);
        return true;
      }
      case UDM_GETPOS:
      case UDM_GETPOS32: {
        bool ok = true;
        // With UDS_SETBUDDYINT the buddy's text counts, as the user may have typed into it. If it
        // is no number, the last position is answered together with an error mark: TRUE through
        // the pointer in the 32-bit form, 1 in the high word otherwise.
        if ((core.style & UDS_SETBUDDYINT) && WindowCore::FromHandle(w->buddy)) {
          int v = 0;
          ok = BuddyNumber(core, v);
          if (ok) w->pos = v;
        }
        if (m == UDM_GETPOS32) {
          if (l) *reinterpret_cast<BOOL*>(l) = ok ? FALSE : TRUE;
          *r = w->pos;
        } else {
          *r = MAKELRESULT(w->pos, ok ? 0 : 1);
        }
        return true;
      }
      case UDM_SETBUDDY:
        *r = LRESULT(w->buddy);
        AttachBuddy(core, reinterpret_cast<HWND>(wp));
        return true;
      case UDM_GETBUDDY:
        *r = LRESULT(w->buddy);
        return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const QPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        const bool horz = core.style & UDS_HORZ;
        const bool first = horz ? p.x() < core.ClientSize().width() / 2 : p.y() < core.ClientSize().height() / 2;
        w->pressed = first ? 1 : -1;
        w->update();
        // With the capture the release arrives even when the mouse has left the control; without
        // it the arrow could stay pressed and go on repeating.
        core.wnd->SetCapture();
        // The first step comes at once and the timer adds one every 100 ms. It is started only if
        // the handlers run by this step left the window alive.
        Step(hwnd, w->pressed);
        if (WindowCore::FromHandle(hwnd)) w->repeat.start();
        return true;
      }
      case WM_LBUTTONUP:
        // A release without a press on this control is ignored, so each SB_ENDSCROLL closes a
        // press that began here.
        if (w->pressed) {
          w->pressed = 0;
          w->repeat.stop();
          w->update();
          if (CaptureCore() == &core) ReleaseCapture();
          if (WindowCore* c = WindowCore::FromHandle(hwnd))
            if (WindowCore* p = ParentOf(*c))
              p->Send((c->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, w->pos), LPARAM(hwnd));
        }
        return true;
      // Also reached when another window takes the capture: the repeating stops, but no
      // SB_ENDSCROLL is sent.
      case WM_CAPTURECHANGED:
        w->pressed = 0;
        w->repeat.stop();
        w->update();
        return true;
      default:
        return false;
    }
  }
};

// ---- progress bar -------------------------------------------------------------------

struct ProgressState {
  // lower may exceed upper; clamping and painting sort the two. CLR_DEFAULT stands for a system
  // colour that is looked up at each painting, so it follows changes of the scheme.
  int lower = 0, upper = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, background = CLR_DEFAULT;
};

struct ProgressWidget : public Host<QWidget> {
  using Host<QWidget>::Host;
  ProgressState state;
};

ProgressState& ProgressOf(const WindowCore& core) { return static_cast<ProgressWidget*>(core.host)->state; }

class ProgressClass : public WindowClass {
 public:
  // A new size repaints the whole control, because the length of the bar and its blocks depend on
  // it.
  ProgressClass() : WindowClass(PROGRESS_CLASS, CS_HREDRAW | CS_VREDRAW, IDC_ARROW, GetSysColor(COLOR_3DFACE)) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new ProgressWidget(&core, parent);
    w->setFocusPolicy(Qt::NoFocus);
    // Qt need not clear the widget first; WM_ERASEBKGND fills all of the client area.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    return w;
  }
  CWnd* MakeObject() const override { return new CProgressCtrl; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ProgressState& s = ProgressOf(core);
    auto redraw = [&] { core.InvalidateClient(ClientRect(core), true); };
    // Leaves the previous position in the answer, as PBM_SETPOS and PBM_DELTAPOS want it. The
    // sorted bounds keep the clamp valid for backward ranges.
    auto setPos = [&](int p) {
      *r = s.pos;
      s.pos = std::clamp(p, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
      redraw();
    };
    *r = 0;
    switch (m) {
      case PBM_SETRANGE:
        *r = MAKELRESULT(s.lower, s.upper);
        s.lower = int16_t(LOWORD(l));
        s.upper = int16_t(HIWORD(l));
        setPos(s.pos);
        *r = MAKELRESULT(s.lower, s.upper);
        return true;
      case PBM_SETRANGE32:
        s.lower = int(wp);
        s.upper = int(l);
        // Brings the position into the new range and repaints: 80 becomes 50 when the range
        // shrinks to 0 to 50.
        setPos(s.pos);
        return true;
      case PBM_GETRANGE:
        if (l) {
          // The caller's buffer must hold two ints, lower bound first. The answer itself is a
          // single bound, the lower one if wParam is not 0.
          auto* out = reinterpret_cast<int*>(l);
          out[0] = s.lower;
          out[1] = s.upper;
        }
        *r = wp ? s.lower : s.upper;
        return true;
      case PBM_SETPOS: setPos(int(wp)); return true;
      case PBM_DELTAPOS: setPos(s.pos + int(wp)); return true;
      case PBM_SETSTEP: *r = s.step; s.step = int(wp); return true;
      case PBM_STEPIT: {
        int next = s.pos + s.step;
        // A step past the end starts over with the excess: in 0 to 100, 95 plus 10 gives 105 and
        // so 5. Hitting 100 exactly stays there, and a negative step stops at the lower end.
        if (next > std::max(s.lower, s.upper)) next = std::min(s.lower, s.upper) + (next - std::max(s.lower, s.upper));
        setPos(next);
        return true;
      }
      case PBM_GETPOS: *r = s.pos; return true;
      case PBM_SETBARCOLOR: *r = LRESULT(s.bar); s.bar = COLORREF(l); redraw(); return true;
      case PBM_SETBKCOLOR: *r = LRESULT(s.background); s.background = COLORREF(l); redraw(); return true;
      case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wp);
        if (!dc) return true;
        const QSize sz = core.ClientSize();
        dc->FillSolidRect(0, 0, sz.width(), sz.height(),
                          s.background == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : s.background);
        *r = 1;
        return true;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC* dc = core.wnd->BeginPaint(&ps);
        if (!dc) return true;
        const QSize sz = core.ClientSize();
        const int w = sz.width(), h = sz.height();
        // Sunken frame, then the bar from the left (from the bottom when vertical).
        CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW)), light(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
        CPen* old = dc->SelectObject(&shadow);
        dc->MoveTo(0, h - 1);
        dc->LineTo(0, 0);
        dc->LineTo(w - 1, 0);
        dc->SelectObject(&light);
        dc->LineTo(w - 1, h - 1);
        dc->LineTo(0, h - 1);
        // The old pen goes back before shadow and light are destroyed at the end of the block,
        // since a pen must not go while selected.
        dc->SelectObject(old);
        // At least 1, so that an empty range doesn't divide by zero below.
        const int range = std::max(1, std::abs(s.upper - s.lower));
        const int done = std::clamp(s.pos - std::min(s.lower, s.upper), 0, range);
        const COLORREF bar = s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar;
        const bool vertical = core.style & PBS_VERTICAL;
        const int inner = (vertical ? h : w) - 2;
        // Calculated in 64 bits, as the product can exceed an int with large ranges. An inner
        // length of 198 at 50 of 200 gives 49, rounded down.
        const int filled = int(int64_t(inner) * done / range);
        if (core.style & PBS_SMOOTH) {
          if (vertical)
            dc->FillSolidRect(1, h - 1 - filled, w - 2, filled, bar);
          else
            dc->FillSolidRect(1, 1, filled, h - 2, bar);
        } else {
          // A block is two thirds as long as the bar is thick inside the frame, but at least 2: a
          // height of 20 gives 12, with gaps of 2.
          const int block = std::max(2, ((vertical ? w : h) - 2) * 2 / 3);
          // Blocks are drawn whole once they have begun. With 49 filled pixels and blocks of 12
          // they start at 0, 14, 28 and 42, so the last reaches 54; only the inner length cuts one
          // short.
          for (int at = 0; at < filled; at += block + 2) {
            const int len = std::min(block, inner - at);
            if (vertical)
              dc->FillSolidRect(2, h - 1 - at - len, w - 4, len, bar);
            else
              dc->FillSolidRect(1 + at, 2, len, h - 4, bar);
          }
        }
        core.wnd->EndPaint(&ps);
        return true;
      }
      default: return false;
    }
  }
};

// ---- tab control ----------------------------------------------------------------------

// The row of tabs; an owner-drawn tab control (TCS_OWNERDRAWFIXED) lets its parent draw
// every tab (WM_DRAWITEM, ODT_TAB, the item data as itemData).
class TabRow : public QTabBar {
 public:
  explicit TabRow(QWidget* parent) : QTabBar(parent) {}
  // A handle, because owner drawing runs the parent's code once a tab and the window is looked up
  // again before the next one.
  HWND control = nullptr;
  // Points to the vector of the TabWidget that contains this row, so both live equally long.
  const std::vector<LPARAM>* params = nullptr;

 protected:
  void PaintClassicTabs(QPainter& p);
  void paintEvent(QPaintEvent* e) override {
    WindowCore* core = WindowCore::FromHandle(control);
    if (!core) {
      QTabBar::paintEvent(e);
      return;
    }
    QPainter p(this);
    if (!(core->style & TCS_OWNERDRAWFIXED)) {
      PaintClassicTabs(p);
      return;
    }
    for (int i = 0; i < count(); ++i) {
      const QRect r = tabRect(i);
      const UINT state = i == currentIndex() ? ODS_SELECTED : 0;
      // The row gets a new tab before the vector gets its entry, so an index may briefly have no
      // data; it then counts as 0.
      const LPARAM data = params && size_t(i) < params->size() ? (*params)[size_t(i)] : 0;
      const QImage img = OwnerDrawItem(*core, ODT_TAB, UINT(i), state, uintptr_t(data), r.size(),
                                       GetSysColor(COLOR_3DFACE));
      p.drawImage(r.topLeft(), img);
      if (!(core = WindowCore::FromHandle(control))) return;
    }
  }
};

// The tabs in the dialog colour with raised edges, the selected one a little higher and
// open towards the page below it, so that the controls of a page (which paint the dialog
// colour behind them) sit on one even surface.
void TabRow::PaintClassicTabs(QPainter& p) {
  const QColor face = ToQColor(GetSysColor(COLOR_3DFACE)), light = ToQColor(GetSysColor(COLOR_3DHIGHLIGHT));
  const QColor shadow = ToQColor(GetSysColor(COLOR_3DSHADOW)), dark = ToQColor(GetSysColor(COLOR_3DDKSHADOW));
  p.fillRect(rect(), face);
  p.setFont(font());
  for (int i = 0; i < count(); ++i) {
    const bool selected = i == currentIndex();
    QRect r = tabRect(i);
    // Unselected tabs start 2 pixels lower, which makes the selected one stand out.
    if (!selected) r.adjust(0, 2, 0, 0);
    p.fillRect(r, face);
    p.setPen(light);
    // The side and top lines stop short of the corners, and a single point set diagonally between
    // them makes the corner look rounded.
    p.drawLine(r.left(), r.top() + 2, r.left(), r.bottom());
    p.drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
    p.drawPoint(r.left() + 1, r.top() + 1);
    p.setPen(shadow);
    p.drawLine(r.right() - 1, r.top() + 2, r.right() - 1, r.bottom());
    p.setPen(dark);
    p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
    p.drawPoint(r.right() - 1, r.top() + 1);
    // Only unselected tabs are closed at the bottom; leaving the line out opens the selected one
    // to the page.
    if (!selected) {
      p.setPen(light);
      p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    p.setPen(isTabEnabled(i) ? ToQColor(GetSysColor(COLOR_BTNTEXT)) : ToQColor(GetSysColor(COLOR_GRAYTEXT)));
    DrawTextFlags(p, r.adjusted(kTabTextInsetPx, 0, -kTabTextInsetPx, 0), tabText(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

class TabWidget : public QWidget {
 public:
  explicit TabWidget(QWidget* parent) : QWidget(parent), bar(this) {
    // The page draws its own edges, so the row's base line is switched off. Just the address of
    // params is passed on, as that member is constructed after bar.
    bar.setDrawBase(false);
    bar.params = &params;
  }
  TabRow bar;
  // The item data by tab index. Whatever inserts or removes a tab has to do the same here at the
  // same index.
  std::vector<LPARAM> params;
  // Carries the parent's refusal from the click to the change of tab that Qt makes right after it.
  bool vetoed = false;
  // Set while a message changes the tabs, so that the parent gets no notification for it.
  bool programmatic = false;
  // The last tab that was accepted, -1 for none; a refused change returns to it.
  int shown = -1;

 protected:
  void resizeEvent(QResizeEvent*) override { bar.setGeometry(0, 0, width(), bar.sizeHint().height()); }
  // The page: the dialog colour inside a raised edge.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The page begins on the last line of the row, which lies over it: with a row 24 high its top
    // is at 23, so no gap shows between them.
    const QRect r = rect().adjusted(0, bar.sizeHint().height() - 1, 0, 0);
    p.fillRect(r, ToQColor(GetSysColor(COLOR_3DFACE)));
    p.setPen(ToQColor(GetSysColor(COLOR_3DHIGHLIGHT)));
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(ToQColor(GetSysColor(COLOR_3DSHADOW)));
    p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.setPen(ToQColor(GetSysColor(COLOR_3DDKSHADOW)));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
};

TabWidget* TabOf(const WindowCore& core) { return static_cast<Host<TabWidget>*>(core.host); }

class TabClass : public WindowClass {
 public:
  TabClass() : WindowClass(WC_TABCONTROL, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new Host<TabWidget>(&core, parent);
    w->bar.control = core.Handle();
    w->setFocusPolicy(Qt::NoFocus);
    w->bar.setFocusPolicy(Qt::StrongFocus);
    const HWND hwnd = core.Handle();
    // Qt emits this before it changes the current tab, which leaves time to ask the parent. Clicks
    // beside the tabs (index -1) or on the current one change nothing and aren't asked about. A
    // nonzero answer forbids the change.
    QObject::connect(&w->bar, &QTabBar::tabBarClicked, w, [hwnd, w](int index) {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c || index < 0 || index == w->bar.currentIndex()) return;
      NMHDR hdr{};
      w->vetoed = NotifyParent(*c, &hdr, TCN_SELCHANGING) != 0;
    });
    QObject::connect(&w->bar, &QTabBar::currentChanged, w, [hwnd, w](int index) {
      if (w->programmatic) {
        w->shown = index;
        return;
      }
      if (w->vetoed) {
        w->vetoed = false;
        // Qt has already switched at this point, so the accepted tab is set again. The blocker
        // keeps this from coming back here as another change and being reported.
        const QSignalBlocker block(&w->bar);
        w->bar.setCurrentIndex(w->shown);
        return;
      }
      // Recorded before the parent is told, because its handler may destroy the control.
      w->shown = index;
      if (WindowCore* c = WindowCore::FromHandle(hwnd)) {
        NMHDR hdr{};
        NotifyParent(*c, &hdr, TCN_SELCHANGE);
      }
    });
    return w;
  }
  CWnd* MakeObject() const override { return new CTabCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  void FontChanged(WindowCore& core) const override {
    WindowClass::FontChanged(core);
    TabWidget* w = TabOf(core);
    // The row is a widget of its own and its height follows the font, so it is given the font the
    // base class has just set and is laid out anew.
    w->bar.setFont(w->font());
    w->bar.setGeometry(0, 0, w->width(), w->bar.sizeHint().height());
  }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    TabWidget* w = TabOf(core);
    QTabBar& bar = w->bar;
    const int n = bar.count();
    auto valid = [&](int i) { return i >= 0 && i < n; };
    // Qt picks a current tab by itself, for example when the first one is inserted or the current
    // one removed. Under this flag such changes are recorded in shown but not reported.
    auto quiet = [w](auto&& fn) {
      w->programmatic = true;
      fn();
      w->programmatic = false;
    };
    *r = 0;
    switch (m) {
      case TCM_GETITEMCOUNT: *r = n; return true;
      case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<TCITEM*>(l);
        // An index past the end appends, a negative one puts the tab first.
        int i = std::clamp(int(wp), 0, n);
        const QString text = item && (item->mask & TCIF_TEXT) && item->pszText ? Q(item->pszText) : QString();
        // The index Qt answers is the one that counts, and the item data goes in at the same
        // place.
        quiet([&] { i = bar.insertTab(i, text); });
        w->params.insert(w->params.begin() + i, item && (item->mask & TCIF_PARAM) ? item->lParam : 0);
        bar.setGeometry(0, 0, w->width(), bar.sizeHint().height());
        *r = i;
        return true;
      }
      case TCM_SETITEM:
      case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(l);
        const int i = int(wp);
        if (!item || !valid(i)) {
          *r = FALSE;
          return true;
        }
        if (m == TCM_SETITEM) {
          if ((item->mask & TCIF_TEXT) && item->pszText) bar.setTabText(i, Q(item->pszText));
          if (item->mask & TCIF_PARAM) w->params[size_t(i)] = item->lParam;
        } else {
          if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            const std::string t = S(bar.tabText(i));
            // One byte is kept for the closing zero: with cchTextMax 8 at most 7 bytes of text are
            // copied, and longer text is cut without an error.
            const size_t k = std::min<size_t>(t.size(), size_t(item->cchTextMax - 1));
            std::memcpy(item->pszText, t.data(), k);
            item->pszText[k] = 0;
          }
          if (item->mask & TCIF_PARAM) item->lParam = w->params[size_t(i)];
        }
        *r = TRUE;
        return true;
      }
      case TCM_DELETEITEM:
        if (!valid(int(wp))) {
          *r = FALSE;
          return true;
        }
        // The tab goes first, then its data at the same index, so that the two lists match again
        // when the message ends.
        quiet([&] { bar.removeTab(int(wp)); });
        w->params.erase(w->params.begin() + int(wp));
        *r = TRUE;
        return true;
      case TCM_DELETEALLITEMS:
        quiet([&] {
          while (bar.count()) bar.removeTab(0);
        });
        w->params.clear();
        *r = TRUE;
        return true;
      case TCM_GETITEMRECT: {
        if (!valid(int(wp)) || !l) {
          *r = FALSE;
          return true;
        }
        // The row knows its tabs in its own coordinates; shifting them by its position gives those
        // of the control.
        const QRect rc = bar.tabRect(int(wp)).translated(bar.pos());
        *reinterpret_cast<RECT*>(l) = RECT{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        *r = TRUE;
        return true;
      }
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS: *r = bar.currentIndex(); return true;
      case TCM_SETCURSEL:
      case TCM_SETCURFOCUS:
        *r = bar.currentIndex();
        // An index out of range leaves the selection alone. The answer is the tab selected before,
        // and the parent isn't notified.
        if (valid(int(wp))) quiet([&] { bar.setCurrentIndex(int(wp)); });
        return true;
      case TCM_ADJUSTRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc) return true;
        const int top = bar.sizeHint().height() + 2;
        // Nonzero wParam turns a page area into the control's size, 0 does the reverse, with
        // exactly opposite amounts. With a row 24 high, top is 26, and a control of 0, 0, 200, 150
        // leaves a page of 2, 26, 198, 148.
        if (wp) {
          rc->left -= 2;
          rc->right += 2;
          rc->top -= top;
          rc->bottom += 2;
        } else {
          rc->left += 2;
          rc->right -= 2;
          rc->top += top;
          rc->bottom -= 2;
        }
        return true;
      }
      default: return false;
    }
  }
};

}  // namespace

// These functions hand the class objects over for good. The controls are created by class name, so
// a class has to be registered before the first Create that names it.
void RegisterTrackBarClass() { RegisterClassObject(std::make_unique<TrackBarClass>()); }
void RegisterUpDownClass() { RegisterClassObject(std::make_unique<UpDownClass>()); }
void RegisterProgressClass() { RegisterClassObject(std::make_unique<ProgressClass>()); }
void RegisterTabClass() { RegisterClassObject(std::make_unique<TabClass>()); }

}  // namespace kv::ui

// ---- decimal numbers in the user's German form ----------------------------------------------

namespace kv {

namespace {

// No grouping dots are written, and on reading they are refused. A typed 1.234 is thus an error
// instead of silently becoming 1234, unlike in an up-down's buddy, where dots are dropped.
QLocale GermanDecimalLocale() {
  QLocale locale(QLocale::German, QLocale::Germany);
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

}  // namespace

// Always shows the given number of decimals after a comma: 1234.5 with 2 decimals becomes 1234,50.
std::string FormatGermanDecimal(double value, int decimals) {
  return GermanDecimalLocale().toString(value, 'f', decimals).toStdString();
}

// Blanks around the number are accepted, so " 1,5 " gives 1.5. On failure, which includes empty
// text, value keeps what the caller had in it.
bool ParseGermanDecimal(const std::string& text, double& value) {
  bool ok = false;
  const double parsed = GermanDecimalLocale().toDouble(QString::fromStdString(text).trimmed(), &ok);
  if (ok) value = parsed;
  return ok;
}

}  // namespace kv
