/*
 * Provides the device contexts that draw on a window's client pixels, inside a paint message or
 * outside one. AttachWindow gives a context a WindowTarget, which fetches the window's current
 * image whenever it is asked for pixels. When a context ends, its target is released first and the
 * window's pixels are shown afterwards. Handlers can destroy the window during a paint, so the
 * code looks it up again by handle before going on. CBufferedDC instead draws on a bitmap of its
 * own and copies it to its target at the end.
 */
#include "platform/ui/PaintDC.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "platform/gfx/PaintTarget.h"
#include "platform/gfx/Region.h"
#include "platform/ui/WindowCore.h"

using kv::ui::WindowCore;

namespace kv::ui {

// The pixels of a window's client area as a paint target. Every image handed to a
// painter stays alive with the target, so a window that changes size while a context
// is open never pulls the image from under a painter.
class WindowTarget : public kv::PaintTarget {
 public:
  // `paint`: the target of a paint message over `region`; else of drawing anywhere.
  WindowTarget(WindowCore* core, const QRegion& region, bool paint)
      : hwnd_(core->Handle()), region_(region), paint_(paint) {}
  ~WindowTarget() override {
    // Panes drawing on these pixels show themselves again where they were drawn over.
    if (held_.empty()) return;
    if (WindowCore* core = WindowCore::FromHandle(hwnd_))
      core->RepaintPanesOver(region_.isEmpty() ? QRegion(QRect(QPoint(0, 0), core->ClientSize())) : region_);
  }
  // Drawing outside a paint message reached no further than `area`.
  void DrawnWithin(const QRect& area) { region_ = area; }

  QPaintDevice* PaintDevice() override { return Image(); }
  QImage* Pixels() override { return Image(); }
  CSize SizePx() const override {
    WindowCore* core = WindowCore::FromHandle(hwnd_);
    if (!core) return lastSize_;
    const QSize s = core->ClientSize();
    return CSize(std::max(1, s.width()), std::max(1, s.height()));
  }
  HWND Handle() const { return hwnd_; }

 private:
  // Once the window is gone, the last image held still serves, or null if none was ever fetched. A
  // resize may give the window a new image, which is added to held_ while the earlier ones stay
  // alive for painters using them.
  QImage* Image() {
    WindowCore* core = WindowCore::FromHandle(hwnd_);
    if (!core) return held_.empty() ? nullptr : held_.back().get();
    core->EnsurePixels();
    core->pixelsValid = true;
    if (!paint_) core->backdropFresh = QRegion();
    if (held_.empty() || held_.back() != core->pixels) held_.push_back(core->pixels);
    lastSize_ = CSize(core->pixels->width(), core->pixels->height());
    return held_.back().get();
  }

  HWND hwnd_;
  QRegion region_;
  bool paint_;
  CSize lastSize_{1, 1};
  std::vector<std::shared_ptr<QImage>> held_;
};

namespace {
void ClipTo(CDC& dc, const QRegion& region) {
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : region) {
    CRgn part;
    // QRect's right and bottom are inclusive and a region's are exclusive: left 10 with width 5
    // has right() 14, so 15 is passed.
    part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    rgn.CombineRgn(&rgn, &part, RGN_OR);
  }
  dc.SelectClipRgn(&rgn);
}

// `paintRegion`: the context of a paint message over that region.
void AttachWindow(CDC& dc, WindowCore* core, const QRegion& paintRegion = QRegion()) {
  core->EnsurePixels();
  dc.AttachTarget(std::make_unique<WindowTarget>(core, paintRegion, !paintRegion.isEmpty()));
}

// The clip box in device pixels. The mapping may flip an axis, so the corners are sorted, and 1
// comes off because QRect corners are inclusive. The result is invalid when the box is empty or
// cannot be had; callers then show the whole client area.
QRect ShownArea(CDC& dc) {
  RECT box;
  if (dc.GetClipBox(&box) == ERROR_REGION) return QRect();
  CPoint tl(box.left, box.top), br(box.right, box.bottom);
  dc.LPtoDP(&tl);
  dc.LPtoDP(&br);
  return QRect(QPoint(std::min(tl.x, br.x), std::min(tl.y, br.y)),
               QPoint(std::max(tl.x, br.x) - 1, std::max(tl.y, br.y) - 1));
}

}  // namespace
}  // namespace kv::ui

using namespace kv::ui;

// Returns null without a window or `paint`, or when the window is destroyed on the way. Otherwise
// the caller owns the context until EndPaint deletes it.
CDC* CWnd::BeginPaint(PAINTSTRUCT* paint) {
  WindowCore* core = Core();
  if (!core || !paint) return nullptr;
  const HWND hwnd = m_hWnd;
  auto* dc = new CDC;
  QRegion region = core->invalid;
  if (region.isEmpty()) region = QRect(QPoint(0, 0), core->ClientSize());
  AttachWindow(*dc, core, region);
  // A window without a background of its own shows what its parent painted there.
  if (core->onParentPixels) {
    // Parts listed in backdropFresh already have their backdrop and are left out. The list is used
    // up here, so the next paint does them again.
    const QRegion backdrop = region - core->backdropFresh;
    core->backdropFresh = QRegion();
    if (core->cls->Background() == kNoBackground) core->PaintBackdrop(backdrop);
    // If painting the backdrop destroyed the window, `core` dangles and must not be touched.
    if (!WindowCore::FromHandle(hwnd)) {
      delete dc;
      return nullptr;
    }
  } else if (core->cls->Background() == kNoBackground && core->parent && core->parent->pixelsValid &&
             core->widget) {
    QPainter p(core->pixels.get());
    p.setClipRegion(region);
    p.drawImage(QPoint(0, 0), *core->parent->pixels, QRect(core->OffsetInParent(), core->ClientSize()));
  }
  ClipTo(*dc, region);
  const QRect b = region.boundingRect();
  paint->hdc = dc;
  paint->rcPaint = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  paint->fErase = FALSE;
  core->pixelsValid = true;
  core->paintedPixels = true;
  if (core->eraseWanted) {
    // Cleared before sending, so a paint started from inside the handler does not ask for the
    // erase again.
    core->eraseWanted = false;
    const LRESULT erased = core->Send(WM_ERASEBKGND, WPARAM(dc), 0);
    if (!WindowCore::FromHandle(hwnd)) {
      paint->hdc = nullptr;
      delete dc;
      return nullptr;
    }
    paint->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

void CWnd::EndPaint(const PAINTSTRUCT* paint) {
  if (!paint) return;
  // The context goes first, so its target is finished with the pixels before they are shown.
  delete paint->hdc;
  if (WindowCore* core = Core()) {
    core->invalid = QRegion();
    if (!core->inPaint) core->ShowPixels(QRect(QPoint(0, 0), core->ClientSize()));
  }
}

CDC* CWnd::GetDC() {
  WindowCore* core = Core();
  if (!core) return nullptr;
  auto* dc = new CDC;
  AttachWindow(*dc, core);
  return dc;
}

// The drawn area is read while the context still exists and handed to the target before the
// delete, because the target's destructor uses it to decide which panes to repaint.
int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  const QRect shown = kv::ui::ShownArea(*dc);
  dc->Flush();
  if (auto* target = dynamic_cast<kv::ui::WindowTarget*>(dc->GetTarget()); target && shown.isValid())
    target->DrawnWithin(shown);
  delete dc;
  if (WindowCore* core = Core()) core->ShowPixels(shown.isValid() ? shown : QRect(QPoint(0, 0), core->ClientSize()));
  return 1;
}

CPaintDC::CPaintDC(CWnd* wnd) : wnd_(wnd) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (!core) return;
  // The paint context itself is the one drawn on; BeginPaint's own is only for erasing.
  CDC* dc = wnd->BeginPaint(&m_ps);
  if (!dc) return;
  // The invalid region is still set, since BeginPaint does not clear it, so this context gets the
  // same clip as the one just deleted.
  QRegion region = core->invalid;
  if (region.isEmpty()) region = QRect(QPoint(0, 0), core->ClientSize());
  delete dc;
  m_ps.hdc = this;
  AttachWindow(*this, core, region);
  ClipTo(*this, region);
}

CPaintDC::~CPaintDC() {
  Flush();
  // True only if the constructor got through BeginPaint. `wnd_` is read here, so the CWnd object
  // must outlive the context, though its window need not.
  if (m_ps.hdc == this) {
    m_ps.hdc = nullptr;
    DeleteDC();
    if (WindowCore* core = wnd_ ? WindowCore::FromHandle(wnd_->m_hWnd) : nullptr) {
      core->invalid = QRegion();
      if (!core->inPaint) core->ShowPixels(QRect(QPoint(0, 0), core->ClientSize()));
    }
  }
}

CClientDC::CClientDC(CWnd* wnd) : wnd_(wnd) {
  WindowCore* core = wnd ? wnd->Core() : nullptr;
  if (core) AttachWindow(*this, core);
}

CClientDC::~CClientDC() {
  const QRect shown = IsValid() ? kv::ui::ShownArea(*this) : QRect();
  Flush();
  if (auto* target = dynamic_cast<kv::ui::WindowTarget*>(GetTarget()); target && shown.isValid())
    target->DrawnWithin(shown);
  DeleteDC();
  if (WindowCore* core = wnd_ ? WindowCore::FromHandle(wnd_->m_hWnd) : nullptr)
    core->ShowPixels(shown.isValid() ? shown : QRect(QPoint(0, 0), core->ClientSize()));
}

namespace kv {
// Covers the client area, as CClientDC does, not the window's frame.
std::unique_ptr<CDC> MakeWindowDC(CWnd* wnd) { return std::make_unique<CClientDC>(wnd); }
}  // namespace kv

// Sizes below 1 are raised to 1, so the bitmap is never empty. `target` is kept as a pointer and
// must outlive this object.
CBufferedDC::CBufferedDC(CDC* target, CSize size)
    : target_(target), size_(std::max<int32_t>(1, size.cx), std::max<int32_t>(1, size.cy)) {
  CreateCompatibleDC(target);
  bitmap_.CreateCompatibleBitmap(target, size_.cx, size_.cy);
  oldBitmap_ = SelectObject(&bitmap_);
}

CBufferedDC::~CBufferedDC() {
  // Copies while bitmap_ is still selected; the old bitmap goes back afterwards, so bitmap_ is not
  // in use when it is destroyed.
  if (target_) target_->BitBlt(0, 0, size_.cx, size_.cy, this, 0, 0, SRCCOPY);
  SelectObject(oldBitmap_);
}
