// The data, geometry, handles, hit tests and dragging of the page-object base.
#include "pageobjects/DrawObj.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/PolygonHitTest.h"
#include "foundation/TextHelpers.h"
#include "foundation/TransPicture.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectDefaults.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

// Holds an object's frame and angle twice, as the committed pair m_rect and m_nAngle and as the
// preview pair m_trackRect and m_nTrackAngle. A drag enters through MoveHandleTo, which turns
// pointer movement into a new preview frame or passes it to RotateTracker for a new preview angle.
// CommitTrackRect and CommitTrackAngle then copy the preview over the committed values. Handles
// and hit tests work from the committed pair. Real changes reach the sheet through MarkModified,
// and those that alter the shape also call UpdateMask and flag the shadow and blending as dirty.
IMPLEMENT_SERIAL(CDrawObjProperties, CObject, 0)
IMPLEMENT_SERIAL(CDrawObj, CObject, 0)

namespace {
constexpr double kPi = std::numbers::pi;

using kv::Normalized;
using kv::TruncToInt;

// The edges of the frame each handle moves (handles 1-8 clockwise from the top left).
struct HandleEdges {
  bool left, top, right, bottom;
};
// Row 0 is a filler, so that a handle number indexes the table directly: row 3, the top right
// corner, moves top and right.
constexpr HandleEdges kHandleEdges[9] = {{false, false, false, false}, {true, true, false, false},
                                         {false, true, false, false},  {false, true, true, false},
                                         {false, false, true, false},  {false, false, true, true},
                                         {false, false, false, true},  {true, false, false, true},
                                         {true, false, false, false}};

// Lengths of a drag are held within the page coordinates the program handles, so frame
// edges computed from them never overflow.
int32_t DragLength(double v) {
  return std::clamp(TruncToInt(v), -2 * kv::kMaxCoordinate, 2 * kv::kMaxCoordinate);
}

}  // namespace

CDrawObj::CDrawObj() { m_logbrush.lbColor = kv::GetNewObjectFillColor(); }

CDrawObj::CDrawObj(const CRect& rect) : CDrawObj() {
  // Both frames start equal, so a CommitTrackRect with no drag before it finds no move to apply.
  m_rect = rect;
  m_trackRect = rect;
}

CDrawObj::~CDrawObj() = default;

void CDrawObj::MarkModified() {
  // An object on no sheet has nobody to tell, which lets the setters run before it is attached.
  if (m_pSheet) m_pSheet->SetModified(true);
}

// ---- the side ---------------------------------------------------------------------

void CDrawObj::AttachToSheet(kv::DrawObjSheet* sheet) {
  // A second attach is ignored, even for a different sheet; the object has to be detached first.
  // The sheet pointer is stored before the hook runs because OnAttachToSheet registers the fill
  // effect through it.
  if (m_bAttached) return;
  m_pSheet = sheet;
  m_bAttached = true;
  OnAttachToSheet();
}

void CDrawObj::DetachFromSheet() {
  if (!m_bAttached) return;
  // The hook must run before the pointer is cleared, or OnDetachFromSheet would find no sheet and
  // the fill effect's reference would stay counted.
  OnDetachFromSheet();
  m_pSheet = nullptr;
  m_bAttached = false;
}

void CDrawObj::OnAttachToSheet() {
  // The sheet counts uses of a fill effect, with type 0 or below meaning there is none to count.
  // The release on detaching passes m_fillEffect as it is by then, so code that changes the effect
  // while attached has to move the reference as well.
  if (m_pSheet && m_fillEffect.type > 0) m_pSheet->AddFillEffectRef(m_fillEffect);
}

void CDrawObj::OnDetachFromSheet() {
  if (m_pSheet && m_fillEffect.type > 0) m_pSheet->ReleaseFillEffectRef(m_fillEffect);
}

// ---- colours and flags ------------------------------------------------------------

void CDrawObj::SetLineColor(COLORREF color) {
  // Setting the present colour again must not mark the sheet as modified, hence the early return.
  if (m_logpen.lopnColor == color) return;
  m_logpen.lopnColor = color;
  MarkModified();
}

void CDrawObj::SetFillColor(COLORREF color) {
  if (m_logbrush.lbColor == color) return;
  m_logbrush.lbColor = color;
  MarkModified();
}

void CDrawObj::SetFill(bool fill) {
  if (m_bFill == fill) return;
  m_bFill = fill;
  // Whether the object is filled changes its shape, so the mask is redone and the shadow and
  // blending are flagged for renewal.
  UpdateMask();
  m_bShadowDirty = true;
  m_bBlendingDirty = true;
  MarkModified();
}

namespace {
// Writes the field and answers whether it changed, so that the setters below mark the sheet only
// for a real change.
template <typename T>
bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void CDrawObj::SetShadowShow(bool show) {
  if (Store(m_bShadowShow, show)) MarkModified();
}
void CDrawObj::SetShadowCustom(bool custom) {
  if (Store(m_bShadowCustom, custom)) MarkModified();
}
void CDrawObj::SetShadowSize(int32_t size) {
  if (Store(m_nShadowSize, size)) MarkModified();
}
void CDrawObj::SetShadowAngle(int32_t angleDegrees) {
  if (Store(m_nShadowAngle, angleDegrees)) MarkModified();
}
void CDrawObj::SetShadowDistance(int32_t distance) {
  if (Store(m_nShadowDistance, distance)) MarkModified();
}
void CDrawObj::SetShadowOpacity(int32_t percent) {
  if (Store(m_nShadowOpacity, percent)) MarkModified();
}
void CDrawObj::SetShadowColor(COLORREF color) {
  if (Store(m_shadowColor, color)) MarkModified();
}
void CDrawObj::SetBlendingEnable(bool enable) {
  if (Store(m_bBlendingEnable, enable)) MarkModified();
}
void CDrawObj::SetBlendingMode(int32_t mode) {
  if (Store(m_nBlendingMode, mode)) MarkModified();
}
void CDrawObj::SetBlendingPercent(int32_t percent) {
  if (Store(m_nBlendingPercent, percent)) MarkModified();
}
void CDrawObj::SetFixedObjRect(bool fixed) {
  if (Store(m_bFixedObjRect, fixed)) MarkModified();
}
void CDrawObj::SetFixedSizeObjRect(bool fixed) {
  if (Store(m_bFixedSizeObjRect, fixed)) MarkModified();
}
void CDrawObj::SetPlaceholder(bool placeholder) {
  if (Store(m_bPlaceholder, placeholder)) MarkModified();
}
void CDrawObj::SetGuide(bool guide) {
  if (Store(m_bGuide, guide)) MarkModified();
}
void CDrawObj::SetAlwaysOnTop(bool onTop) {
  if (Store(m_bAlwaysOnTop, onTop)) MarkModified();
}
void CDrawObj::SetMirrorV(bool mirror) {
  if (Store(m_bMirrorV, mirror)) MarkModified();
}
void CDrawObj::SetMirrorH(bool mirror) {
  if (Store(m_bMirrorH, mirror)) MarkModified();
}
void CDrawObj::SetContentPos(bool contentPos) {
  if (Store(m_bContentPos, contentPos)) MarkModified();
}

CDrawObj::EffectiveShadow CDrawObj::GetEffectiveShadow() const {
  const kv::GlobalShadowSettings& global = kv::GetGlobalShadowSettings();
  // The object's own shadow needs both switches: the global settings must permit custom shadows
  // and the object must ask for one. Otherwise all five values come from the global settings; the
  // two sources are not mixed.
  if (global.custom && m_bShadowCustom)
    return {m_nShadowSize, m_nShadowAngle, m_nShadowOpacity, m_nShadowDistance, m_shadowColor};
  return {global.size, global.angle, global.opacity, global.distance, global.color};
}

// ---- angles -----------------------------------------------------------------------

bool CDrawObj::SetAngle(int angle) {
  const int a = kv::NormalizeAngle(angle);
  // The preview is set before the comparison, so that setting the present angle still drops a
  // preview left by a rotation. The result tells whether the committed angle changed.
  m_nTrackAngle = a;
  if (a == m_nAngle) return false;
  m_nAngle = a;
  MarkModified();
  return true;
}

bool CDrawObj::SetTrackAngle(int angle) {
  const int a = kv::NormalizeAngle(angle);
  if (a == m_nAngle) return false;
  // The sheet is not marked here, since this is still a preview; CommitTrackAngle does that.
  m_nTrackAngle = a;
  return true;
}

void CDrawObj::CommitTrackAngle() {
  // RotateTracker stores its result as it comes, so the angle is brought into the normal range
  // before it becomes the committed one.
  m_nTrackAngle = kv::NormalizeAngle(m_nTrackAngle);
  m_nAngle = m_nTrackAngle;
  MarkModified();
}

// ---- rectangles -------------------------------------------------------------------

CRect CDrawObj::GetBoundingRect() const { return GetBoundingRectOf(m_rect); }

CRect CDrawObj::GetBoundingRectOf(const CRect& rect) const {
  // Uses the preview angle, so during a rotation this box follows the drag, while
  // GetContentBoundingRectOf and GetRotatedRectOf stay with the committed angle.
  const int angle = kv::NormalizeAngle(m_nTrackAngle);
  if (angle == 0) return Normalized(rect);
  return GetRotatedBoundingRect(Normalized(rect), angle);
}

CRect CDrawObj::GetContentBoundingRect() const { return GetContentBoundingRectOf(m_rect); }

CRect CDrawObj::GetContentBoundingRectOf(const CRect& rect) const {
  // A frame dragged past its opposite edge has left and right, or top and bottom, swapped, so it
  // is normalized before it is turned.
  const CRect content = Normalized(GetContentRectOf(rect));
  if (m_nAngle == 0) return content;
  return GetRotatedBoundingRect(content, m_nAngle);
}

CRect CDrawObj::GetRotatedRect() const { return GetRotatedRectOf(m_rect); }

CRect CDrawObj::GetRotatedRectOf(const CRect& rect) const { return GetRotatedBoundingRect(Normalized(rect), m_nAngle); }

CRect CDrawObj::GetTrackBoundingRect() const {
  // The one box here built wholly from the preview: the preview frame turned by the preview angle.
  return GetRotatedBoundingRect(Normalized(m_trackRect), kv::NormalizeAngle(m_nTrackAngle));
}

CRect CDrawObj::GetOutlineBounds() const {
  CRect box = GetRotatedRect();
  // Half of the border lies outside the frame, and the extra unit covers what the integer division
  // drops: a width of 5 grows the box by 3 on each side.
  const int grow = GetBorderWidth() / 2 + 1;
  box.InflateRect(grow, grow);
  return box;
}

std::unique_ptr<CRgn> CDrawObj::CreateRotatedRegion(const CRect& rect) const {
  return CreateRotatedRectRgn(nullptr, rect, m_nAngle);
}

std::unique_ptr<CRgn> CDrawObj::CreateRotatedRegionDC(CDC* dc, const CRect& rect) const {
  return CreateRotatedRectRgn(dc, rect, m_nAngle);
}

std::unique_ptr<CRgn> CDrawObj::CreateObjectRegion() const { return CreateRotatedRegion(m_rect); }

std::unique_ptr<CRgn> CDrawObj::CreateContentRegion() const { return CreateRotatedRegion(GetContentRect()); }

// ---- hit tests --------------------------------------------------------------------

const std::vector<POINT>* CDrawObj::GetHitOutline(bool content, std::vector<POINT>& scratch) const {
  // The result points into the caller's scratch vector, so it is good only while that vector lives
  // and is unchanged. Returning null would send HitTestShape to the region test instead.
  scratch.resize(4);
  GetRotatedRectOutline(content ? GetContentRect() : m_rect, m_nAngle, scratch.data());
  return &scratch;
}

namespace {

// A rectangle of no width or height still meets what lies under its line.
CRect ObjectHitRect(const CRect& rect) {
  // The right and bottom edges of a rectangle do not belong to it, so one with equal edges would
  // cover nothing; a unit is added on that axis.
  CRect r = rect;
  if (r.left == r.right) r.right += 1;
  if (r.top == r.bottom) r.bottom += 1;
  return r;
}

}  // namespace

// The caller passes either a point or a rectangle; without a point, `rect` is dereferenced and
// must not be null. The outline is preferred, and a region is built only when there is none.
bool CDrawObj::HitTestShape(bool content, const CPoint* point, const CRect* rect) const {
  std::vector<POINT> scratch;
  if (const std::vector<POINT>* outline = GetHitOutline(content, scratch)) {
    const int count = int(outline->size());
    return point ? kv::PolygonContainsPoint(outline->data(), count, ALTERNATE, *point)
                 : kv::PolygonIntersectsRect(outline->data(), count, ALTERNATE, ObjectHitRect(*rect));
  }
  const auto region = content ? CreateContentRegion() : CreateObjectRegion();
  // No region counts as no hit.
  if (!region) return false;
  if (point) return region->PtInRegion(*point);
  const CRect r = ObjectHitRect(*rect);
  return region->RectInRegion(&r);
}

bool CDrawObj::Intersects(const CRect& rect) { return HitTestShape(false, nullptr, &rect); }

bool CDrawObj::IntersectsVisible(const CRect& rect) {
  // With m_bContentPos set, the visible part is the content rectangle rather than the whole frame;
  // HitTestVisiblePoint chooses in the same way.
  if (!m_bContentPos) return Intersects(rect);
  return HitTestShape(true, nullptr, &rect);
}

bool CDrawObj::HitTestPoint(const CPoint& point) { return HitTestShape(false, &point, nullptr); }

bool CDrawObj::HitTestVisiblePoint(const CPoint& point) {
  if (!m_bContentPos) return HitTestPoint(point);
  return HitTestShape(true, &point, nullptr);
}

// ---- handles ----------------------------------------------------------------------

CPoint CDrawObj::GetHandle(int handle) const {
  // Handles are placed by direction and distance from the centre. The distance is half the
  // diagonal and t is the direction of the top right corner in tenths of a degree; the other
  // corners mirror t, and the object's angle is added to each. For a frame (0, 0, 80, 60) at angle
  // 0 the radius is 50 and t is 369, which puts handle 3 at (79, 0): truncation can leave a handle
  // one unit off the frame.
  const double hw = (double(m_rect.right) - m_rect.left) / 2.0;
  const double hh = (double(m_rect.bottom) - m_rect.top) / 2.0;
  const double cx = (double(m_rect.left) + m_rect.right) / 2.0;
  const double cy = (double(m_rect.top) + m_rect.bottom) / 2.0;
  const double radius = double(TruncToInt(std::sqrt(hw * hw + hh * hh)));
  // A frame without any extent would divide 0 by 0 and give no usable angle. With only the width
  // at 0 the quotient is infinite and t becomes 900, a vertical line, as it should be.
  const int t = (hw == 0 && hh == 0) ? 0 : TruncToInt(std::atan(hh / hw) * 1800.0 / kPi + 0.5);
  // atan covers only half a turn, so for a frame with right less than left the direction comes out
  // reversed; the sign turns it back.
  const double s = hw >= 0 ? 1.0 : -1.0;
  const double a = m_nAngle;
  auto rad = [](double tenths) { return tenths * kPi / 1800.0; };
  const double a1 = rad(1800 - t + a), a3 = rad(t + a), a5 = rad(3600 - t + a), a7 = rad(1800 + t + a);
  auto corner = [&](double dir) {
    // Directions run counter-clockwise while page y grows downwards, so the sine is subtracted.
    return CPoint(TruncToInt(cx + s * radius * std::cos(dir)), TruncToInt(cy - s * radius * std::sin(dir)));
  };
  auto edge = [&](double d1, double d2) {
    // An edge handle is the midpoint of its two corners, found by averaging their offsets from the
    // centre.
    return CPoint(TruncToInt(cx + (std::cos(d1) + std::cos(d2)) * radius * (s * 0.5)),
                  TruncToInt(cy - (std::sin(d1) + std::sin(d2)) * radius * (s * 0.5)));
  };
  switch (handle) {
    case 1:
      return corner(a1);
    case 2:
      return edge(a1, a3);
    case 3:
      return corner(a3);
    case 4:
      return edge(a3, a5);
    case 5:
      return corner(a5);
    case 6:
      return edge(a5, a7);
    case 7:
      return corner(a7);
    case 8:
      return edge(a7, a1);
    case 9:
      // The rotation handle sits on the diagonal, 20 units beyond the top left corner, and turns
      // with the object.
      return CPoint(TruncToInt(cx + s * (radius + 20) * std::cos(a1)),
                    TruncToInt(cy - s * (radius + 20) * std::sin(a1)));
    default:
      return CPoint(0, 0);
  }
}

void CDrawObj::GetHandleRect(CRect& rect, int handle) const {
  // Handle 9 gets a square of 20 units, the others one of 15. As right and bottom are excluded in
  // PtInRect, -7 to +8 is centred exactly on the handle.
  const CPoint p = GetHandle(handle);
  if (handle == 9)
    rect = CRect(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
  else
    rect = CRect(p.x - 7, p.y - 7, p.x + 8, p.y + 8);
}

int CDrawObj::HitTestHandles(const CPoint& point, bool selected) const {
  const int count = GetHandleCount();
  CRect rect;
  // The lowest number wins where handles overlap, as they do on a very small object.
  for (int i = 1; i <= count; ++i) {
    GetHandleRect(rect, i);
    if (rect.PtInRect(point)) return i;
  }
  if (CanRotate()) {
    GetHandleRect(rect, 9);
    // The rotation handle is reported as the one after the last: 9 for an object with eight
    // handles, 10 for one with nine. GetHandleCursor and MoveHandleTo therefore take both numbers
    // as rotation.
    if (rect.PtInRect(point)) return count + 1;
  }
  return 0;
}

kv::HandleCursor CDrawObj::GetHandleCursor(int handle) const {
  using C = kv::HandleCursor;
  if (handle == 9 || handle == 10) return C::Rotate;
  const int a = kv::NormalizeAngle(m_nTrackAngle);
  // Columns: handles 1 and 5, 3 and 7, 2 and 6, 4 and 8.
  static constexpr C kRows[4][4] = {
      {C::SizeNWSE, C::SizeNESW, C::SizeNS, C::SizeWE},
      {C::SizeWE, C::SizeNS, C::SizeNWSE, C::SizeNESW},
      {C::SizeNESW, C::SizeNWSE, C::SizeWE, C::SizeNS},
      {C::SizeNS, C::SizeWE, C::SizeNESW, C::SizeNWSE},
  };
  int row;
  // Each row stands for about an eighth of a turn, and rows repeat after half a turn because a
  // sizing arrow points both ways. At 450, a turn of 45 degrees, row 1 applies: handle 1 has moved
  // to the far left and gets the west-east arrow.
  if (a <= 219 || (a >= 1570 && a <= 2019) || a >= 3370)
    row = 0;
  else if ((a >= 220 && a <= 669) || (a >= 2020 && a <= 2469))
    row = 1;
  else if ((a >= 670 && a <= 1119) || (a >= 2470 && a <= 2919))
    row = 2;
  else
    row = 3;
  int column;
  switch (handle) {
    case 3:
    case 7:
      column = 1;
      break;
    case 2:
    case 6:
      column = 2;
      break;
    case 4:
    case 8:
      column = 3;
      break;
    // Handles 1 and 5 come here, and so does any number without a column of its own.
    default:
      column = 0;
      break;
  }
  return kRows[row][column];
}

void CDrawObj::GetCenter(CPoint& center) const {
  const CPoint h2 = GetHandle(2), h4 = GetHandle(4), h6 = GetHandle(6), h8 = GetHandle(8);
  // Opposite edge handles average to the centre, x from 4 and 8 and y from 2 and 6. The sums are
  // made in 64 bits because two large coordinates could overflow 32.
  center = CPoint(int32_t((int64_t(h4.x) + h8.x) / 2), int32_t((int64_t(h2.y) + h6.y) / 2));
}

double CDrawObj::GetDiagonalAngle() const {
  const CRect box = GetRotatedRect();
  // The angle is measured from the vertical, so its tangent is width per unit of height, which
  // MoveHandleTo uses to keep the ratio. A box without height would divide by zero: it answers 90
  // degrees, or 45 when it has no width either, which then grows as a square.
  if (box.Height() == 0) return box.Width() != 0 ? kPi / 2 : kPi / 4;
  return std::atan(double(box.Width()) / box.Height());
}

// ---- frame changes ----------------------------------------------------------------

void CDrawObj::SetRect(const CRect& rect) {
  if (m_bFixedObjRect) return;
  // An object of fixed size may still be moved, so only a rectangle with another width or height
  // is refused.
  if (m_bFixedSizeObjRect && (rect.Width() != m_rect.Width() || rect.Height() != m_rect.Height())) return;
  if (rect == m_rect) return;
  m_rect = rect;
  // The preview follows, so that a later commit does not bring back an older frame.
  m_trackRect = rect;
  UpdateMask();
  m_bShadowDirty = true;
  m_bBlendingDirty = true;
  MarkModified();
}

void CDrawObj::TrackResize(const CRect& rect) {
  if (m_bFixedObjRect) return;
  // The size is compared with the preview frame, not the committed one, because that is what this
  // call replaces.
  if (m_bFixedSizeObjRect && (rect.Width() != m_trackRect.Width() || rect.Height() != m_trackRect.Height())) return;
  m_trackRect = rect;
}

void CDrawObj::SetTrackRect(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_trackRect) return;
  // DrawTracker is called for the old frame while m_trackRect still holds it, and again for the
  // new one, so the assignment has to stay between the two calls.
  if (m_bTrackerShown) DrawTracker(view);
  m_trackRect = rect;
  DrawTracker(view);
  MarkModified();
}

void CDrawObj::CommitTrackRect() {
  if (m_trackRect != m_rect) {
    // The sizes are compared before m_rect is overwritten; afterwards the two frames would be
    // equal. A pure move calls OnMoved alone and keeps the mask, shadow and blending, which depend
    // on the size but not on the place.
    const bool resized = m_trackRect.Width() != m_rect.Width() || m_trackRect.Height() != m_rect.Height();
    m_rect = m_trackRect;
    OnMoved();
    if (resized) {
      OnResized();
      UpdateMask();
      m_bShadowDirty = true;
      m_bBlendingDirty = true;
    }
  }
  MarkModified();
}

void CDrawObj::Offset(const CSize& delta) {
  if (m_bFixedObjRect || (delta.cx == 0 && delta.cy == 0)) return;
  // Both frames shift by the same amount, so a preview in progress keeps its distance from the
  // committed frame.
  m_rect.OffsetRect(delta.cx, delta.cy);
  m_trackRect.OffsetRect(delta.cx, delta.cy);
  MarkModified();
}

void CDrawObj::MoveTo(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_rect) return;
  // Invalidated once at the old place and once at the new, so that both get repainted; without a
  // view the frame simply changes.
  if (view) view->InvalidateDrawObj(this);
  m_rect = rect;
  if (view) view->InvalidateDrawObj(this);
  MarkModified();
}

bool CDrawObj::SetBorderWidth(int width) {
  if (width == m_logpen.lopnWidth.x) return false;
  m_logpen.lopnWidth.x = width;
  m_logpen.lopnWidth.y = width;
  // The border is part of the object's shape, so a new width outdates the mask, shadow and
  // blending just as a resize does.
  UpdateMask();
  m_bShadowDirty = true;
  m_bBlendingDirty = true;
  MarkModified();
  return true;
}

// ---- dragging ---------------------------------------------------------------------

namespace {
// A rect of the stepped size rebuilt about a centre.
CRect AboutCentre(double cx, double cy, double w, double h) {
  // Both edges are rounded the same way, so a whole-number size survives even when the centre
  // falls between units.
  return CRect(kv::RoundHalfUp(cx - w / 2), kv::RoundHalfUp(cy - h / 2), kv::RoundHalfUp(cx + w / 2),
               kv::RoundHalfUp(cy + h / 2));
}
}  // namespace

void CDrawObj::MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool keepRatio) {
  if (handle == 9 || handle == 10) {
    // Rotation changes the angle rather than the frame, and only while the view is tracking.
    if (view && view->IsTracking()) RotateTracker(point, view);
    if (handle == 9) return;
  }
  // An unset x marks the first call of a drag. The handle's place is kept as the anchor and x is
  // filled in, so that later calls measure from the same point instead of taking a new anchor each
  // time.
  if (view && view->DragStart().x == kv::kNoDragStart) {
    m_dragAnchor = GetHandle(handle);
    view->DragStart().x = point.x;
  }
  const CPoint anchor = m_dragAnchor;
  // Taken from the committed frame, so the ratio does not drift while the preview changes during
  // the drag.
  const double diagonal = GetDiagonalAngle();
  double dx = double(point.x) - anchor.x;
  double dy = double(point.y) - anchor.y;
  // The drag works in whole degrees: a preview angle of 4 tenths rounds to 0 and takes the upright
  // branch, 5 tenths rounds to 1 and takes the turned one.
  const int degrees = TruncToInt(m_nTrackAngle / 10.0 + 0.5);
  const double theta = degrees * kPi / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  CRect rect;

  if (degrees == 0) {
    // Starting from the preview is harmless here, because the dragged edges are set to absolute
    // positions and so do not add up over repeated calls.
    rect = m_trackRect;
    const bool corner = handle == 1 || handle == 3 || handle == 5 || handle == 7;
    if (keepRatio && corner) {
      // The vertical movement alone decides, and the width follows by the frame's ratio. Pulling
      // handle 5 of an 80 by 60 frame down by 30 gives q of about 40, so the frame grows to about
      // 120 by 90.
      int32_t q = DragLength(dy * std::tan(diagonal));
      int32_t ddy = DragLength(dy);
      // An empty frame has no ratio to follow, so the length of the drag is laid along the
      // diagonal angle instead. For a frame that is a mere point, a drag of (30, 40) has length 50
      // and gives 35 on both axes.
      if (handle == 1 && GetRotatedRect().IsRectEmpty()) {
        const double length = std::sqrt(dx * dx + dy * dy);
        q = DragLength(std::sin(diagonal) * length);
        ddy = DragLength(std::cos(diagonal) * length);
      }
      switch (handle) {
        case 1:
          rect.left = anchor.x + q;
          rect.top = anchor.y + ddy;
          break;
        case 3:
          // At handles 3 and 7 the horizontal edge moves against the vertical one: pulling the top
          // right corner down lowers the height, so the right edge must go left.
          rect.right = anchor.x - q;
          rect.top = anchor.y + ddy;
          break;
        case 5:
          rect.right = anchor.x + q;
          rect.bottom = anchor.y + ddy;
          break;
        case 7:
          rect.left = anchor.x - q;
          rect.bottom = anchor.y + ddy;
          break;
      }
    } else if (handle >= 1 && handle <= 8) {
      const HandleEdges& e = kHandleEdges[handle];
      // The edge goes straight to the pointer and may pass the opposite one, leaving the frame
      // reversed until it is normalized.
      if (e.left) rect.left = point.x;
      if (e.top) rect.top = point.y;
      if (e.right) rect.right = point.x;
      if (e.bottom) rect.bottom = point.y;
    }
  } else {
    // Measured along the object's own axes, starting from the frame, so that the side
    // opposite the handle stays where it is on the page.
    rect = m_rect;
    if (keepRatio) {
      // The pointer's own dx is replaced by the one that keeps it on the turned diagonal through
      // the handle. Corners 1 and 5 share one diagonal and 3 and 7 the other, hence the two signs;
      // edge handles keep dx.
      if (handle == 1 || handle == 5) dx = TruncToInt(dy * std::tan(theta + diagonal));
      if (handle == 3 || handle == 7) dx = TruncToInt(dy * std::tan(theta - diagonal));
    }
    // A steep keep-ratio drag can ask for any length (see DragLength).
    const int32_t dv = DragLength(dx * s + dy * c + 0.5);
    // du and dv are the movement along the object's width and height, with 0.5 added for rounding.
    // At 90 degrees handle 4 is on top: pulling it up by 10 (dy = -10) gives du = 10 and dv = 0,
    // so the object gets 10 wider.
    const int32_t du = DragLength(dx * c - dy * s + 0.5);
    double cx = (double(rect.left) + rect.right) / 2.0;
    double cy = (double(rect.top) + rect.bottom) / 2.0;
    if (handle == 1) {
      cx += 0.5;
      cy += 0.5;
    }
    // Moving the edge here serves only to get the new height. The position comes from the centre,
    // which shifts by half of dv along the object's own vertical axis, and AboutCentre rebuilds
    // the frame there.
    auto vertical = [&](bool top) {
      if (top)
        rect.top += dv;
      else
        rect.bottom += dv;
      cx += s * dv / 2.0;
      cy += c * dv / 2.0;
      rect = AboutCentre(cx, cy, double(rect.right) - rect.left, double(rect.bottom) - rect.top);
    };
    auto horizontal = [&](bool right) {
      // Both edges change the width the same way: the centre moves with the dragged edge.
      rect.right += right ? du : -du;
      cx += c * du / 2.0;
      cy += -s * du / 2.0;
      rect = AboutCentre(cx, cy, double(rect.right) - rect.left, double(rect.bottom) - rect.top);
    };
    switch (handle) {
      case 1:
        // A corner takes both steps in turn; they share the centre and the frame, so the second
        // builds on the first.
        vertical(true);
        horizontal(false);
        break;
      case 2:
        vertical(true);
        break;
      case 3:
        vertical(true);
        horizontal(true);
        break;
      case 4:
        horizontal(true);
        break;
      case 5:
        horizontal(true);
        vertical(false);
        break;
      case 6:
        vertical(false);
        break;
      case 7:
        vertical(false);
        horizontal(false);
        break;
      case 8:
        horizontal(false);
        break;
    }
  }
  // The result stays a preview: m_rect is untouched until CommitTrackRect, which is why the turned
  // branch can start from it on each call.
  SetTrackRect(rect, view);
}

void CDrawObj::RotateTracker(CPoint point, kv::DrawObjView* view) {
  if (!view) return;
  // Here an unset y marks the first call. The start point is stored and the preview angle becomes
  // the base angle, so that later calls turn from a fixed base and do not add up.
  if (view->DragStart().y == kv::kNoDragStart) {
    view->DragStart() = point;
    m_nAngle = m_nTrackAngle;
  }
  DrawTracker(view);
  // The tracker is drawn before and after this line, for the old angle and for the new one. The
  // turn is about the centre of the committed frame.
  m_nTrackAngle = GetAngleBetween(m_nAngle, view->DragStart(), point, m_rect.CenterPoint());
  DrawTracker(view);
}
