/*
 * Keeps pixel regions as QRegions behind a handle that may hold none. A handle without an Impl has
 * no region, which differs from a created region that is empty: the first yields ERROR_REGION or
 * false, the second NULLREGION. Creating and combining go through Ensure, which makes the Impl on
 * first use and afterwards reuses it. Rectangles come in and go out with exclusive right and
 * bottom edges, while QRect counts its last pixel, so ToQRect takes one off and the readers add it
 * back.
 */
#include "platform/gfx/Region.h"

#include <QPolygon>

#include <algorithm>
#include <cstring>

#include "platform/gfx/QtBridge.h"

namespace {

int TypeOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Coordinates are kept within 27 bits, as the old interface required of them.
int Clamp(int v) { return std::clamp(v, -(1 << 27), 1 << 27); }

// Edges 0 and 10 become pixels 0 to 9. Reversed edges are swapped before the one is taken off;
// equal edges give an empty rectangle.
QRect ToQRect(int left, int top, int right, int bottom) {
  left = Clamp(left);
  top = Clamp(top);
  right = Clamp(right);
  bottom = Clamp(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

// The destructor and the moves are defined here because unique_ptr needs the complete Impl from
// QtBridge.h.
CRgn::CRgn() = default;
CRgn::~CRgn() = default;
CRgn::CRgn(CRgn&& other) noexcept = default;
CRgn& CRgn::operator=(CRgn&& other) noexcept = default;

CRgn::Impl& CRgn::Ensure() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  return *impl_;
}

bool CRgn::IsValid() const { return impl_ != nullptr; }

bool CRgn::DeleteObject() {
  bool had = impl_ != nullptr;
  impl_.reset();
  return had;
}

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  Ensure().region = QRegion(ToQRect(left, top, right, bottom));
  return true;
}

bool CRgn::CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return false;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Regions are lists of rectangles, a few per pixel row; shapes taller or wider than
// this would need gigabytes and are refused, as the old interface refused them.
constexpr int kMaxShapeSide = 1 << 16;

bool CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  QRect r = ToQRect(left, top, right, bottom);
  // Checked before Ensure, so a refused shape leaves the present region as it was.
  if (r.width() > kMaxShapeSide || r.height() > kMaxShapeSide) return false;
  Ensure().region = r.isEmpty() ? QRegion() : QRegion(r, QRegion::Ellipse);
  return true;
}

bool CRgn::CreateEllipticRgnIndirect(const RECT* rect) {
  if (!rect) return false;
  return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

bool CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return false;
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly << QPoint(Clamp(points[i].x), Clamp(points[i].y));
  // These bounds count both end points, so points 65535 apart are the furthest that pass.
  const QRect bounds = poly.boundingRect();
  if (bounds.width() > kMaxShapeSide || bounds.height() > kMaxShapeSide) return false;
  // Fewer than three points enclose nothing; the call still succeeds with an empty region.
  Ensure().region = count < 3 ? QRegion()
                              : QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return true;
}

bool CRgn::CreateFromData(const RGNDATAHEADER* data, size_t bytes) {
  if (!data || bytes < sizeof(RGNDATAHEADER)) return false;
  if (data->dwSize < sizeof(RGNDATAHEADER) || data->iType != RDH_RECTANGLES) return false;
  // Summed in 64 bits so that a large nCount cannot wrap past the size check, which must precede
  // the reserve and the reads below.
  const uint64_t need = uint64_t(data->dwSize) + uint64_t(data->nCount) * sizeof(RECT);
  if (need > bytes) return false;
  const auto* rects = reinterpret_cast<const RECT*>(reinterpret_cast<const uint8_t*>(data) + data->dwSize);
  QList<QRect> list;
  list.reserve(data->nCount);
  for (uint32_t i = 0; i < data->nCount; ++i) {
    RECT r;
    // Copied out because the rectangles start at dwSize, which need not be aligned for a RECT.
    std::memcpy(&r, rects + i, sizeof(r));
    // Reversed rectangles are dropped here, since ToQRect would swap their edges and add area.
    if (r.right > r.left && r.bottom > r.top) list.push_back(ToQRect(r.left, r.top, r.right, r.bottom));
  }
  // United pairwise: long lists of runs stay fast and the result is canonical.
  QRegion region;
  std::vector<QRegion> parts(list.begin(), list.end());
  // Each round halves the list and carries an odd last part over: five parts become three, two,
  // then one.
  while (parts.size() > 1) {
    std::vector<QRegion> next;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(parts[i].united(parts[i + 1]));
    if (parts.size() % 2) next.push_back(parts.back());
    parts.swap(next);
  }
  if (!parts.empty()) region = parts.front();
  Ensure().region = region;
  return true;
}

int CRgn::CopyRgn(const CRgn* src) {
  if (!src || !src->impl_) return ERROR_REGION;
  Ensure().region = src->impl_->region;
  return TypeOf(impl_->region);
}

// The result is built apart from this region, so a or b may be this region itself, and an unknown
// mode changes nothing. RGN_COPY ignores b, which may then be null.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (!a || !a->impl_) return ERROR_REGION;
  if (mode != RGN_COPY && (!b || !b->impl_)) return ERROR_REGION;
  const QRegion& ra = a->impl_->region;
  QRegion result;
  switch (mode) {
    case RGN_AND: result = ra.intersected(b->impl_->region); break;
    case RGN_OR: result = ra.united(b->impl_->region); break;
    case RGN_XOR: result = ra.xored(b->impl_->region); break;
    case RGN_DIFF: result = ra.subtracted(b->impl_->region); break;
    case RGN_COPY: result = ra; break;
    default: return ERROR_REGION;
  }
  Ensure().region = result;
  return TypeOf(result);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom) { CreateRectRgn(left, top, right, bottom); }

void CRgn::SetRectRgn(const RECT* rect) {
  if (rect) CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::OffsetRgn(int dx, int dy) {
  if (!impl_) return ERROR_REGION;
  impl_->region.translate(Clamp(dx), Clamp(dy));
  return TypeOf(impl_->region);
}

bool CRgn::PtInRegion(int x, int y) const { return impl_ && impl_->region.contains(QPoint(x, y)); }

bool CRgn::RectInRegion(const RECT* rect) const {
  if (!impl_ || !rect) return false;
  QRect r = ToQRect(rect->left, rect->top, rect->right, rect->bottom);
  return !r.isEmpty() && impl_->region.intersects(r);
}

// Two handles without a region are not equal; two created empty regions are.
bool CRgn::EqualRgn(const CRgn* other) const {
  if (!impl_ || !other || !other->impl_) return false;
  return impl_->region == other->impl_->region;
}

int CRgn::GetRgnBox(RECT* box) const {
  if (!impl_) return ERROR_REGION;
  // A null box asks for the type alone.
  if (box) {
    if (impl_->region.isEmpty()) {
      *box = RECT{0, 0, 0, 0};
    } else {
      QRect b = impl_->region.boundingRect();
      *box = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    }
  }
  return TypeOf(impl_->region);
}

int CRgn::GetType() const { return impl_ ? TypeOf(impl_->region) : ERROR_REGION; }

// The list is empty both for an empty region and for none; GetType tells them apart.
std::vector<RECT> CRgn::GetRects() const {
  std::vector<RECT> out;
  if (!impl_) return out;
  for (const QRect& r : impl_->region)
    out.push_back(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  return out;
}
