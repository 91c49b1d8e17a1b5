/*
 * Keeps small pictures as plain pixel arrays with a see-through flag for each pixel, and turns
 * them into GDI drawing or Qt pixmaps when asked. Bitmaps enter through Add, which reads their
 * pixels, flags the transparent ones and lets AddStrip cut them into cells. Compose applies
 * overlay, mask, blend and background to copies, so the stored pictures stay unchanged; Draw blits
 * its result and ImageListPixmap hands it to Qt. A list takes images only after Create succeeded.
 * Its handle is the object's own address, looked up in a set of living lists.
 */
#include "platform/ui/ImageList.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <set>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

namespace {

// Both arrays hold cx * cy entries of the owning list, row by row, so pixel (x, y) is at y * cx +
// x in each.
struct Picture {
  std::vector<uint32_t> rgb;         // 0x00RRGGBB
  std::vector<uint8_t> transparent;  // 1: see-through
};

// A static inside the function is built on first use, so a list constructed during static
// initialisation still finds it. The set only notes addresses and owns nothing.
std::set<const CImageList*>& LiveLists() {
  static std::set<const CImageList*> lists;
  return lists;
}

// The pixels of a bitmap, top-down, 0x00RRGGBB.
std::vector<uint32_t> PixelsOf(const CBitmap* bitmap) {
  const int w = bitmap->Width(), h = bitmap->Height();
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  if (px.empty()) return px;
  // The negative height asks for rows from the top down, and 32-bit rows need no padding, so the
  // buffer is exactly w * h values.
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  bitmap->GetDIBits(0, h, px.data(), bih);
  // The fourth byte of a BI_RGB pixel carries no colour. It is cleared so that comparing with a
  // key colour or with 0 looks at the colour alone.
  for (uint32_t& p : px) p &= 0x00FFFFFFu;
  return px;
}

// A COLORREF has red in its lowest byte, the pixel arrays have blue there. RGB(255, 128, 0) is
// 0x000080FF and becomes 0x00FF8000.
uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Mixes each channel by itself, rounding down: 0 and 255 at 25 percent give 6375 / 100 = 63.
// percentB must lie in 0..100, or a channel could spill into its neighbour.
uint32_t Blend(uint32_t a, uint32_t b, int percentB) {
  auto ch = [&](int shift) {
    const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
    return uint32_t((x * (100 - percentB) + y * percentB) / 100) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

bool MakeBitmap(CBitmap& bmp, int w, int h, const std::vector<uint32_t>& px) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return bmp.CreateFromDib(&bi, px.data());
}

}  // namespace

// Exists from a successful Create until DeleteImageList; a null impl_ is how the methods recognise
// a list that was not created.
struct CImageList::Impl {
  int cx = 0, cy = 0;
  UINT flags = 0;
  COLORREF background = CLR_NONE;
  std::vector<Picture> images;
  // Image index for each overlay number, -1 for none. Slot 0 stays unused because overlay bits of
  // 0 in a style mean no overlay.
  int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

  // Cuts a strip into images; `seeThrough` tells for each strip pixel whether it is
  // transparent.
  int AddStrip(const std::vector<uint32_t>& px, const std::vector<uint8_t>& seeThrough, int w, int h) {
    if (cx <= 0 || w < cx || h <= 0) return -1;
    const int first = int(images.size());
    // Pixels left over at the right are dropped: a strip 50 wide with cx 16 gives 3 images and
    // ignores the last 2 columns.
    const int count = w / cx;
    for (int n = 0; n < count; ++n) {
      Picture p;
      // A strip lower than cy leaves the bottom rows as filled here: black, and see-through if the
      // list has ILC_MASK.
      p.rgb.assign(size_t(cx) * size_t(cy), 0);
      p.transparent.assign(size_t(cx) * size_t(cy), (flags & ILC_MASK) ? 1 : 0);
      for (int y = 0; y < std::min(cy, h); ++y)
        for (int x = 0; x < cx; ++x) {
          // For w 48, cx 16, image 2 and pixel (3, 1) the source is 48 + 35 = 83 and the target 16
          // + 3 = 19.
          const size_t src = size_t(y) * size_t(w) + size_t(n * cx + x);
          const size_t dst = size_t(y) * size_t(cx) + size_t(x);
          p.rgb[dst] = px[src];
          p.transparent[dst] = (flags & ILC_MASK) ? seeThrough[src] : 0;
        }
      images.push_back(std::move(p));
    }
    return first;
  }
};

CImageList::CImageList() { LiveLists().insert(this); }

CImageList::~CImageList() { LiveLists().erase(this); }

// The address is looked up before it is dereferenced, so a null, foreign or outdated handle gives
// null. A list that exists but was not created gives null too.
CImageList* CImageList::FromHandle(HIMAGELIST handle) {
  auto* list = reinterpret_cast<CImageList*>(handle);
  return LiveLists().count(list) && list->impl_ ? list : nullptr;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
  // A list already in use is refused; DeleteImageList must come first.
  if (impl_ || cx <= 0 || cy <= 0) return FALSE;
  impl_ = std::make_unique<Impl>();
  impl_->cx = cx;
  impl_->cy = cy;
  impl_->flags = flags;
  m_hImageList = reinterpret_cast<HIMAGELIST>(this);
  return TRUE;
}

namespace {
BOOL CreateFromBitmap(CImageList& list, std::unique_ptr<CBitmap> bitmap, int cx, int grow, COLORREF mask) {
  // The bitmap is owned here and freed on return, which is fine because Add copies its pixels.
  if (!bitmap || bitmap->Width() < cx) return FALSE;
  const UINT flags = ILC_COLOR24 | (mask != CLR_NONE ? ILC_MASK : 0);
  if (!list.Create(cx, bitmap->Height(), flags, bitmap->Width() / std::max(cx, 1), grow)) return FALSE;
  if (list.Add(bitmap.get(), mask) < 0) {
    // Undoes the Create, so that a failed call leaves the list empty and ready for another
    // attempt.
    list.DeleteImageList();
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  return cx > 0 && CreateFromBitmap(*this, kv::LoadBitmapResource(bitmapId), cx, grow, mask);
}

BOOL CImageList::Create(const char* bitmapName, int cx, int grow, COLORREF mask) {
  // The name is tested first because a std::string must not be built from null.
  return bitmapName && cx > 0 && CreateFromBitmap(*this, kv::LoadBitmapResource(std::string(bitmapName)), cx, grow, mask);
}

BOOL CImageList::DeleteImageList() {
  if (!impl_) return FALSE;
  impl_.reset();
  m_hImageList = nullptr;
  return TRUE;
}

int CImageList::GetImageCount() const { return impl_ ? int(impl_->images.size()) : 0; }

CSize CImageList::GetImageSize() const { return impl_ ? CSize(impl_->cx, impl_->cy) : CSize(0, 0); }

BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const {
  // GetImageCount is 0 for a list that was not created, so the range check also guards the use of
  // impl_ below.
  if (!info || index < 0 || index >= GetImageCount()) return FALSE;
  info->rcImage = RECT{index * impl_->cx, 0, (index + 1) * impl_->cx, impl_->cy};
  return TRUE;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  if (!impl_ || !bitmap) return -1;
  const int w = bitmap->Width(), h = bitmap->Height();
  const std::vector<uint32_t> px = PixelsOf(bitmap);
  std::vector<uint8_t> see(px.size(), 0);
  // A mask smaller than the bitmap in either direction is ignored, and the images become opaque.
  if (mask && mask->Width() >= w && mask->Height() >= h) {
    const std::vector<uint32_t> m = PixelsOf(mask);
    // The mask may be wider than the bitmap, so its rows are stepped by its own width. Any pixel
    // that is not black counts as see-through.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) see[size_t(y) * size_t(w) + size_t(x)] = m[size_t(y) * size_t(mask->Width()) + size_t(x)] != 0;
  }
  return impl_->AddStrip(px, see, w, h);
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColor) {
  if (!impl_ || !bitmap) return -1;
  const std::vector<uint32_t> px = PixelsOf(bitmap);
  std::vector<uint8_t> see(px.size(), 0);
  if (maskColor != CLR_NONE) {
    const uint32_t key = Rgb(maskColor);
    // Only an exact match is transparent. AddStrip drops these flags again if the list lacks
    // ILC_MASK.
    for (size_t i = 0; i < px.size(); ++i) see[i] = px[i] == key;
  }
  return impl_->AddStrip(px, see, bitmap->Width(), bitmap->Height());
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask) {
  if (!impl_ || index < 0 || index >= GetImageCount()) return FALSE;
  const size_t before = impl_->images.size();
  if (Add(bitmap, mask) < 0) return FALSE;
  // Add put the new images at the end; the first moves into place and the resize drops the rest.
  // With 5 images and a strip of 3, image 5 is moved and 6 and 7 vanish.
  impl_->images[size_t(index)] = std::move(impl_->images[before]);
  impl_->images.resize(before);
  return TRUE;
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, COLORREF maskColor) {
  if (!impl_ || index < 0 || index >= GetImageCount()) return FALSE;
  const size_t before = impl_->images.size();
  if (Add(bitmap, maskColor) < 0) return FALSE;
  impl_->images[size_t(index)] = std::move(impl_->images[before]);
  impl_->images.resize(before);
  return TRUE;
}

BOOL CImageList::Remove(int index) {
  if (!impl_) return FALSE;
  if (index == -1) {
    impl_->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= GetImageCount()) return FALSE;
  // The images behind it move down by one, so indexes held by callers shift.
  impl_->images.erase(impl_->images.begin() + index);
  return TRUE;
}

BOOL CImageList::SetOverlayImage(int image, int overlay) {
  if (!impl_ || image < 0 || image >= GetImageCount() || overlay < 1 || overlay > 15) return FALSE;
  impl_->overlays[overlay] = image;
  return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF color) {
  if (!impl_) return CLR_NONE;
  const COLORREF old = impl_->background;
  impl_->background = color;
  return old;
}

COLORREF CImageList::GetBkColor() const { return impl_ ? impl_->background : CLR_NONE; }

bool CImageList::GetPixels(int index, std::vector<uint32_t>* rgb, std::vector<uint8_t>* transparent) const {
  if (index < 0 || index >= GetImageCount()) return false;
  const Picture& p = impl_->images[size_t(index)];
  if (rgb) *rgb = p.rgb;
  if (transparent) *transparent = p.transparent;
  return true;
}

bool CImageList::Compose(int index, UINT style, std::vector<uint32_t>* rgb, std::vector<uint8_t>* transparent) const {
  std::vector<uint32_t> px;
  std::vector<uint8_t> see;
  if (!GetPixels(index, &px, &see)) return false;
  // An overlay lies over the image where it is not transparent.
  const int overlay = int((style & ILD_OVERLAYMASK) >> 8);
  // Style 0x0200 selects overlay 2. The four bits cannot exceed 15, the last slot, and the stored
  // index is checked again because images may have been removed since.
  if (overlay > 0 && impl_->overlays[overlay] >= 0 && impl_->overlays[overlay] < GetImageCount()) {
    const Picture& o = impl_->images[size_t(impl_->overlays[overlay])];
    for (size_t i = 0; i < px.size(); ++i)
      if (!o.transparent[i]) {
        // An opaque overlay pixel also makes a see-through spot of the image opaque.
        px[i] = o.rgb[i];
        see[i] = 0;
      }
  }
  if (style & ILD_MASK) {
    // The mask itself becomes an opaque picture, white where the image was see-through and black
    // elsewhere; blend and background are skipped.
    for (size_t i = 0; i < px.size(); ++i) px[i] = see[i] ? 0xFFFFFFu : 0;
    std::fill(see.begin(), see.end(), uint8_t(0));
  } else {
    // If both blend bits are set, 50 percent wins.
    const int percent = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    if (percent) {
      const uint32_t hi = Rgb(GetSysColor(COLOR_HIGHLIGHT));
      // Tinting comes before the background is filled in, so the background colour is not tinted.
      for (size_t i = 0; i < px.size(); ++i)
        if (!see[i]) px[i] = Blend(px[i], hi, percent);
    }
    // Drawn without ILD_TRANSPARENT on a list with a background colour: the
    // transparent parts take that colour.
    if (!(style & ILD_TRANSPARENT) && impl_->background != CLR_NONE) {
      const uint32_t bk = Rgb(impl_->background);
      for (size_t i = 0; i < px.size(); ++i)
        if (see[i]) {
          px[i] = bk;
          see[i] = 0;
        }
    }
  }
  if (rgb) *rgb = std::move(px);
  if (transparent) *transparent = std::move(see);
  return true;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style) const {
  std::vector<uint32_t> px;
  std::vector<uint8_t> see;
  if (!dc || !Compose(image, style, &px, &see)) return FALSE;
  const int w = impl_->cx, h = impl_->cy;
  bool anyTransparent = false;
  for (uint8_t s : see) anyTransparent |= s != 0;
  CDC mem;
  if (!mem.CreateCompatibleDC(dc)) return FALSE;
  CBitmap picture;
  if (!anyTransparent) {
    if (!MakeBitmap(picture, w, h, px)) return FALSE;
    // The former bitmap is selected back before picture goes out of scope, since GDI does not
    // delete a bitmap that is still selected.
    CBitmap* old = mem.SelectObject(&picture);
    dc->BitBlt(point.x, point.y, w, h, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    return TRUE;
  }
  // The see-through parts: the destination is kept where the mask is white (AND), the
  // picture, black there, is laid over it (OR).
  std::vector<uint32_t> maskPx(px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    maskPx[i] = see[i] ? 0xFFFFFFu : 0;
    if (see[i]) px[i] = 0;
  }
  CBitmap mask;
  // Both bitmaps are made before the first blit, so a failure leaves the destination untouched.
  if (!MakeBitmap(mask, w, h, maskPx) || !MakeBitmap(picture, w, h, px)) return FALSE;
  CBitmap* old = mem.SelectObject(&mask);
  dc->BitBlt(point.x, point.y, w, h, &mem, 0, 0, SRCAND);
  mem.SelectObject(&picture);
  dc->BitBlt(point.x, point.y, w, h, &mem, 0, 0, SRCPAINT);
  mem.SelectObject(old);
  return TRUE;
}

namespace kv::ui {

// The Qt picture of an image for the views: see-through parts transparent.
QPixmap ImageListPixmap(const CImageList* list, int index, UINT style) {
  std::vector<uint32_t> px;
  std::vector<uint8_t> see;
  // ILD_TRANSPARENT is forced so that the list's background colour does not fill the see-through
  // parts.
  if (!list || !list->Compose(index, style | ILD_TRANSPARENT, &px, &see)) return {};
  const CSize size = list->GetImageSize();
  QImage img(size.cx, size.cy, QImage::Format_ARGB32);
  for (int y = 0; y < size.cy; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < size.cx; ++x) {
      const size_t i = size_t(y) * size_t(size.cx) + size_t(x);
      // Composed pixels have 0 in the top byte, which Qt would read as fully transparent, so
      // opaque ones get alpha 255.
      row[x] = see[i] ? qRgba(0, 0, 0, 0) : (0xFF000000u | px[i]);
    }
  }
  return QPixmap::fromImage(img);
}

QIcon ImageListIcon(const CImageList* list, int image, int selectedImage, UINT overlayStyle) {
  QIcon icon;
  const QPixmap normal = ImageListPixmap(list, image, overlayStyle);
  if (normal.isNull()) return icon;
  icon.addPixmap(normal, QIcon::Normal);
  // A negative selectedImage means the normal one, and a selected picture that cannot be made
  // falls back to it as well.
  const QPixmap selected = ImageListPixmap(list, selectedImage >= 0 ? selectedImage : image, overlayStyle);
  icon.addPixmap(selected.isNull() ? normal : selected, QIcon::Selected);
  return icon;
}

void ImageListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Set before the early returns, so a drop target is highlighted in every column and without an
  // image list too.
  if (index.data(kDropHiliteRole).toBool()) option->state |= QStyle::State_Selected;
  const CImageList* list = CImageList::FromHandle(list_ ? list_() : nullptr);
  if (!list || index.column() != 0) return;
  const QVariant image = index.data(kImageRole);
  // An item without an image role shows image 0; a negative number is needed to show none.
  const int normal = image.isValid() ? image.toInt() : 0;
  if (normal < 0) return;  // no picture
  const QVariant selected = index.data(kSelectedImageRole);
  const QIcon icon = ImageListIcon(list, normal, selected.isValid() ? selected.toInt() : normal,
                                   index.data(kOverlayRole).toUInt() & ILD_OVERLAYMASK);
  if (icon.isNull()) return;
  option->icon = icon;
  option->features |= QStyleOptionViewItem::HasDecoration;
  const CSize size = list->GetImageSize();
  option->decorationSize = QSize(size.cx, size.cy);
}

}  // namespace kv::ui
