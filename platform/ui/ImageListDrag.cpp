// The picture that follows the mouse while the program drags something itself: a
// frameless window above all others that shows a copy of one image and lets the mouse
// through, and the list control's picture of an item for it.
#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Wnd.h"

namespace kv::ui {
QPixmap ImageListPixmap(const CImageList* list, int index, UINT style);
}  // namespace kv::ui

namespace {

class DragImageWindow : public QWidget {
 public:
  DragImageWindow(const QPixmap& picture, QPoint hotSpot)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
        picture_(picture),
        hotSpot_(hotSpot) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(picture.size());
    // Without a compositor the see-through parts are cut away.
    const QBitmap mask = picture.mask();
    if (!mask.isNull()) setMask(mask);
  }
  // Puts the hot spot on a screen point.
  void MoveTo(QPoint screen) { move(screen - hotSpot_); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
  QPoint hotSpot_;
};

struct DragImageState {
  DragImageWindow* window = nullptr;  // owned, from BeginDrag until EndDrag
  HWND lock = nullptr;                // whose client coordinates the points are in
};

DragImageState& DragImage() {
  static DragImageState state;
  return state;
}

QPoint DragImagePoint(CPoint point) {
  CPoint screen = point;
  if (CWnd* lock = CWnd::FromHandle(DragImage().lock)) lock->ClientToScreen(&screen);
  return QPoint(screen.x, screen.y);
}

}  // namespace

BOOL CImageList::BeginDrag(int image, CPoint hotSpot) {
  const QPixmap picture = kv::ui::ImageListPixmap(this, image, ILD_NORMAL);
  if (picture.isNull()) return FALSE;
  EndDrag();
  DragImage().window = new DragImageWindow(picture, QPoint(hotSpot.x, hotSpot.y));
  return TRUE;
}

BOOL CImageList::DragEnter(CWnd* lock, CPoint point) {
  DragImageState& drag = DragImage();
  if (!drag.window) return FALSE;
  drag.lock = lock ? lock->GetSafeHwnd() : nullptr;
  drag.window->MoveTo(DragImagePoint(point));
  drag.window->show();
  drag.window->raise();
  return TRUE;
}

BOOL CImageList::DragMove(CPoint point) {
  DragImageState& drag = DragImage();
  if (!drag.window) return FALSE;
  drag.window->MoveTo(DragImagePoint(point));
  return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL show) {
  DragImageState& drag = DragImage();
  if (!drag.window) return FALSE;
  drag.window->setVisible(show != FALSE);
  return TRUE;
}

BOOL CImageList::DragLeave(CWnd*) {
  DragImageState& drag = DragImage();
  if (!drag.window) return FALSE;
  drag.window->hide();
  drag.lock = nullptr;
  return TRUE;
}

void CImageList::EndDrag() {
  DragImageState& drag = DragImage();
  delete drag.window;
  drag.window = nullptr;
  drag.lock = nullptr;
}

QWidget* CImageList::GetDragWindow() { return DragImage().window; }

CImageList* CListCtrl::CreateDragImage(int index, POINT* upLeft) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = index;
  if (index < 0 || !GetItem(&item) || item.iImage < 0) return nullptr;
  // The icon view shows the large pictures, the other views the small ones.
  const bool icons = (GetStyle() & LVS_TYPEMASK) == LVS_ICON;
  const CImageList* source = GetImageList(icons ? LVSIL_NORMAL : LVSIL_SMALL);
  std::vector<uint32_t> rgb;
  std::vector<uint8_t> transparent;
  if (!source || !source->GetPixels(item.iImage, &rgb, &transparent)) return nullptr;
  const CSize size = source->GetImageSize();
  // The picture and its mask, white where it is see-through.
  std::vector<uint32_t> maskPx(transparent.size());
  for (size_t i = 0; i < transparent.size(); ++i) maskPx[i] = transparent[i] ? 0xFFFFFFu : 0;
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  CBitmap picture, mask;
  auto drag = std::make_unique<CImageList>();
  if (!picture.CreateFromDib(&bi, rgb.data()) || !mask.CreateFromDib(&bi, maskPx.data()) ||
      !drag->Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 1, 0) || drag->Add(&picture, &mask) < 0)
    return nullptr;
  if (upLeft) {
    CRect icon;
    *upLeft = GetItemRect(index, &icon, LVIR_ICON) ? POINT{icon.left, icon.top} : POINT{0, 0};
  }
  return drag.release();
}
