// The "SCROLLBAR" class over a Qt scroll bar that only moves when told to.
#include <QScrollBar>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/ScrollBar.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

namespace kv::ui {

namespace {

struct ScrollBarWidget : public Host<QScrollBar> {
  using Host<QScrollBar>::Host;
  // Starts as a range of 0 to 100 with no page at position 0. This state is the authority and the
  // Qt widget only mirrors it.
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  // A Qt scroll bar's maximum is the last position it can take, while nMax counts the page in.
  // With 0 to 100 and a page of 10 the widget gets a maximum of 91; a page of 0 or 1 takes nothing
  // off. Signals are blocked so that mirroring the state announces no change.
  void Sync() {
    const QSignalBlocker block(this);
    const int page = int(info.nPage);
    setRange(info.nMin, std::max(info.nMin, info.nMax - std::max(page - 1, 0)));
    setPageStep(std::max(page, 1));
    setValue(info.nPos);
  }
};

ScrollBarWidget* WidgetOf(const WindowCore& core) { return static_cast<ScrollBarWidget*>(core.host); }

// A child window tells its parent, another window its owner, and with neither the message is
// dropped. MAKEWPARAM keeps only the low 16 bits of the position.
void Tell(HWND hwnd, UINT code, int pos) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  WindowCore* parent = core->IsChild() ? core->parent : core->owner;
  if (!parent) return;
  const UINT message = (core->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  parent->Send(message, MAKEWPARAM(code, pos), LPARAM(hwnd));
}

class ScrollBarClass : public WindowClass {
 public:
  ScrollBarClass() : WindowClass("SCROLLBAR", CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new ScrollBarWidget(&core, parent);
    w->setOrientation((core.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    w->setFocusPolicy(Qt::NoFocus);
    w->Sync();
    // The handlers look the window up by its handle again after telling the parent, because the
    // parent may destroy the scroll bar in its answer; the widget must not be touched then.
    const HWND hwnd = core.Handle();
    QObject::connect(w, &QScrollBar::actionTriggered, w, [hwnd, w](int action) {
      UINT code;
      if (!ScrollCodeOfAction(action, &code)) return;
      const int track = w->sliderPosition();
      // Stored before the parent is told, so that its handler can read the full track position
      // with SIF_TRACKPOS.
      w->info.nTrackPos = track;
      Tell(hwnd, code, code == SB_THUMBTRACK ? track : 0);
      // Qt has moved the slider but not yet taken over the value. Going back to nPos undoes the
      // move unless the parent has set a new position meanwhile: from 10, a line down stays at 11
      // only if the parent set 11.
      if (WindowCore::FromHandle(hwnd)) w->setSliderPosition(w->info.nPos);
    });
    QObject::connect(w, &QScrollBar::sliderReleased, w, [hwnd, w] {
      Tell(hwnd, SB_THUMBPOSITION, w->info.nTrackPos);
      if (WindowCore::FromHandle(hwnd)) w->setSliderPosition(w->info.nPos);
    });
    return w;
  }
  CWnd* MakeObject() const override { return new CScrollBar; }
  bool PaintsNatively(const WindowCore&) const override { return true; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ScrollBarWidget* w = WidgetOf(core);
    SCROLLINFO& si = w->info;
    // Holds the position between nMin and the last full page: 95 in 0 to 100 with a page of 10
    // becomes 91. The inner max keeps the bounds in order when the page is larger than the range.
    auto clampPos = [&] {
      const int maxPos = si.nMax - std::max(int(si.nPage) - 1, 0);
      si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, maxPos));
    };
    *r = 0;
    switch (m) {
      case SBM_SETPOS:
        *r = si.nPos;
        si.nPos = int(wp);
        clampPos();
        w->Sync();
        return true;
      case SBM_GETPOS:
        *r = si.nPos;
        return true;
      case SBM_SETRANGE:
        *r = si.nPos;
        si.nMin = int(wp);
        si.nMax = int(l);
        clampPos();
        w->Sync();
        return true;
      case SBM_GETRANGE:
        if (wp) *reinterpret_cast<int*>(wp) = si.nMin;
        if (l) *reinterpret_cast<int*>(l) = si.nMax;
        return true;
      case SBM_SETSCROLLINFO: {
        auto* in = reinterpret_cast<SCROLLINFO*>(l);
        if (!in) return true;
        if (in->fMask & SIF_RANGE) {
          si.nMin = in->nMin;
          si.nMax = in->nMax;
        }
        if (in->fMask & SIF_PAGE) si.nPage = in->nPage;
        // The position comes after range and page, so the clamp below measures it against the new
        // limits.
        if (in->fMask & SIF_POS) si.nPos = in->nPos;
        clampPos();
        w->Sync();
        *r = si.nPos;
        return true;
      }
      case SBM_GETSCROLLINFO: {
        auto* out = reinterpret_cast<SCROLLINFO*>(l);
        if (!out) return true;
        // The caller's mask chooses the fields; the others in its structure stay as they were.
        const UINT mask = out->fMask;
        if (mask & SIF_RANGE) {
          out->nMin = si.nMin;
          out->nMax = si.nMax;
        }
        if (mask & SIF_PAGE) out->nPage = si.nPage;
        if (mask & SIF_POS) out->nPos = si.nPos;
        if (mask & SIF_TRACKPOS) out->nTrackPos = si.nTrackPos;
        *r = TRUE;
        return true;
      }
      case WM_LBUTTONUP:
        // The default handling runs first, so the end notice follows whatever it sends, and the
        // window may be gone afterwards.
        core.DefaultProc(m, wp, l);
        if (WindowCore::FromHandle(core.Handle())) Tell(core.Handle(), SB_ENDSCROLL, 0);
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void RegisterScrollBarClass() { RegisterClassObject(std::make_unique<ScrollBarClass>()); }

}  // namespace kv::ui
