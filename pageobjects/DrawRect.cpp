// Kinds, geometry, handles, hit regions, dragging, storage and copies of the simple shapes.
// Their drawing is in DrawRectDraw.cpp.
#include "pageobjects/DrawRect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_SERIAL(CDrawRect, CDrawObj, 0)

namespace {

constexpr double kPi = std::numbers::pi;

using kv::TruncToInt;

struct KindName {
  const char* name;
  const char* xmlType;
};
// The position in this table is the kind's number, which Serialize stores, so the order must stay
// as it is. A new kind goes at the end, and the limit of 4 in FindKind and ReadXml has to grow
// with it.
constexpr KindName kKinds[] = {
    {"Rectangle", "rectangle"}, {"RoundRectangle", "roundrectangle"}, {"Ellipse", "ellipse"}, {"Line", "line"}};

// Null for a number outside the table; Serialize uses this to reject unknown kinds.
const KindName* FindKind(int kind) { return kind >= 0 && kind < 4 ? &kKinds[kind] : nullptr; }

CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

// A stored roundness proportional to the frame: 0.2 of a side that has no length.
double Ratio(int32_t roundness, int32_t side) { return side == 0 ? 0.2 : double(roundness) / side; }

}  // namespace

CDrawRect::CDrawRect() = default;

CDrawRect::CDrawRect(const CRect& rect) : CDrawObj(rect) {}

std::string CDrawRect::GetKindName() const {
  const KindName* kind = FindKind(m_nKind);
  return kind ? kind->name : std::string();
}

// False means the value was the same already, which spares rebuilding the mask.
bool CDrawRect::SetRoundness(const CPoint& roundness) {
  if (roundness == m_roundness) return false;
  m_roundness = roundness;
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  MarkModified();
  return true;
}

// ---- regions and extents -------------------------------------------------------------

namespace {

// Where a line is hit: a band 2 mm beyond the pen on either side of it.
void GetLineHitBand(const CRect& rect, int32_t penWidth, POINT corners[4]) {
  // Lengths are tenths of a millimetre, so 20 is 2 mm: a pen of 10 gives a margin of 30 to each
  // side. The sums are made in 64 bits and clamped, so a frame at the edge of the range can't
  // overflow.
  const int64_t margin = std::clamp<int64_t>(int64_t(penWidth) + 20, 0, kv::kMaxCoordinate);
  const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  auto at = [](int64_t x, int64_t y) { return POINT{kv::ClampCoordinate(x), kv::ClampCoordinate(y)}; };
  // A vertical line needs its band widened sideways. The corners of the other branch would make a
  // slanted strip of it, as they pair the left side with the top end and the right side with the
  // bottom end.
  if (l == r && t != b) {
    corners[0] = at(l - margin, t - margin);
    corners[1] = at(l + margin, t - margin);
    corners[2] = at(r + margin, b + margin);
    corners[3] = at(r - margin, b + margin);
  } else {
    // For a level line from (0,0) to (100,0) with margin 30 the corners are (-30,-30), (-30,30),
    // (130,30) and (130,-30): the band reaches past both ends too.
    corners[0] = at(l - margin, t - margin);
    corners[1] = at(l - margin, t + margin);
    corners[2] = at(r + margin, b + margin);
    corners[3] = at(r + margin, b - margin);
  }
}

}  // namespace

// The result points either into the object's kept outline or to the caller's `scratch`, so it must
// not outlive either or be held across a change of the shape.
const std::vector<POINT>* CDrawRect::GetHitOutline(bool content, std::vector<POINT>& scratch) const {
  // Round shapes answer through their flattened outline, as their regions would; it is
  // built once per geometry, for a large shape is flattened into many points.
  if (!content && (IsRoundRect() || IsEllipse())) {
    HitOutline& kept = m_hitOutline;
    // These four values are the key of the kept outline. Anything else that comes to influence the
    // outline has to be compared and stored here as well, or hits would be tested against an old
    // shape.
    if (kept.kind != m_nKind || kept.rect != m_rect || kept.roundness != m_roundness || kept.angle != m_nAngle) {
      POINT points[25];
      const int count = IsRoundRect() ? kv::RoundRectOutline(m_rect, m_roundness, m_nAngle, points)
                                      : kv::EllipseOutline(m_rect, m_nAngle, points);
      kept.points = kv::FlattenBezierOutline(points, count);
      kept.kind = m_nKind;
      kept.rect = m_rect;
      kept.roundness = m_roundness;
      kept.angle = m_nAngle;
    }
    return &kept.points;
  }
  if (content || !IsLine()) return CDrawObj::GetHitOutline(content, scratch);
  scratch.resize(4);
  GetLineHitBand(m_rect, m_logpen.lopnWidth.x, scratch.data());
  return &scratch;
}

std::unique_ptr<CRgn> CDrawRect::CreateObjectRegion() const {
  if (IsRoundRect() || IsEllipse()) {
    // A Bezier chain needs 3n + 1 points, so 25 leave room for eight curves, enough for one per
    // corner and one per side.
    POINT points[25];
    const int count = IsRoundRect() ? kv::RoundRectOutline(m_rect, m_roundness, m_nAngle, points)
                                    : kv::EllipseOutline(m_rect, m_nAngle, points);
    CDC dc;
    // A new memory DC maps logical units one to one to device units. The region made from the path
    // therefore has the object's own coordinates.
    if (!dc.CreateCompatibleDC(nullptr)) return nullptr;
    dc.BeginPath();
    dc.PolyBezier(points, count);
    dc.EndPath();
    auto region = std::make_unique<CRgn>();
    if (!region->CreateFromPath(&dc)) return nullptr;
    return region;
  }
  if (!IsLine()) return CDrawObj::CreateObjectRegion();
  POINT corners[4];
  GetLineHitBand(m_rect, m_logpen.lopnWidth.x, corners);
  auto region = std::make_unique<CRgn>();
  if (!region->CreatePolygonRgn(corners, 4, ALTERNATE)) return nullptr;
  return region;
}

CRect CDrawRect::GetExtentWithShadow() const {
  CRect extent = CDrawObj::GetExtentWithShadow();
  const int32_t width = m_logpen.lopnWidth.x;
  if (width > 0) {
    // The pen lies centred on the outline, so half of its width falls outside the frame: a pen of
    // 30 adds 15 on each side.
    const int32_t half = std::min<int32_t>(width / 2, kv::kMaxCoordinate);
    extent.InflateRect(half, half);
  }
  return extent;
}

bool CDrawRect::DrawInClip(const CRect& clip, CDC* dc) {
  kv::DrawObjectInClip(*this, clip, dc);
  return true;
}

// ---- handles -------------------------------------------------------------------------

int CDrawRect::GetHandleCount() const {
  if (IsLine()) return 3;
  return IsRoundRect() ? 9 : 8;
}

CPoint CDrawRect::GetHandle(int handle) const {
  // A line's second handle is its end point, which the base numbers 5, the corner opposite handle
  // 1.
  if (IsLine() && handle == 2) return CDrawObj::GetHandle(5);
  if (!IsRoundRect() || handle != kRoundnessHandle) return CDrawObj::GetHandle(handle);

  // The centre of the top-left corner curve, turning with the object.
  const int32_t dx = m_roundness.x / 2, dy = m_roundness.y / 2;
  double left = m_rect.left, right = m_rect.right, top = m_rect.top, bottom = m_rect.bottom;
  // The frame may be stored right to left or bottom to top; either way the edges move inwards by
  // half the roundness.
  if (right >= left) {
    left += dx;
    right -= dx;
  } else {
    left -= dx;
    right += dx;
  }
  if (bottom >= top) {
    top += dy;
    bottom -= dy;
  } else {
    top -= dy;
    bottom += dy;
  }
  const double hw = (right - left) / 2.0, hh = (bottom - top) / 2.0;
  // The inset corner is turned about the centre in polar form. For a frame of 200 x 100 at (0,0)
  // with roundness 40 x 40 the half sides are 80 and 30, the radius is 85 and t is 206 tenths of a
  // degree; at angle 0 the handle lands on (20,20), half the roundness from each edge.
  const double radius = double(TruncToInt(std::sqrt(hw * hw + hh * hh)));
  // Only 0 / 0 has to be caught: with hw alone 0 the quotient is infinite and atan gives 90
  // degrees.
  const int t = (hw == 0 && hh == 0) ? 0 : TruncToInt(std::atan(hh / hw) * 1800.0 / kPi + 0.5);
  // atan can't tell a frame stored right to left from one stored bottom to top; the sign of hw
  // puts the handle back on the proper side.
  const double s = hw >= 0 ? 1.0 : -1.0;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double a = (double(m_nAngle) - t + 1800) * kPi / 1800.0;
  return CPoint(TruncToInt(cx + s * radius * std::cos(a)), TruncToInt(cy - s * radius * std::sin(a)));
}

kv::HandleCursor CDrawRect::GetHandleCursor(int handle) const {
  if (IsLine() && handle == 2) return CDrawObj::GetHandleCursor(5);
  if (IsRoundRect() && handle == kRoundnessHandle) return kv::HandleCursor::SizeAll;
  return CDrawObj::GetHandleCursor(handle);
}

int CDrawRect::HitTestHandles(const CPoint& point, bool selected) const {
  CRect rect;
  // A line answers with the base's numbers 1 and 5, which MoveHandleTo takes as start and end.
  if (IsLine()) {
    for (int handle : {1, 5}) {
      GetHandleRect(rect, handle);
      if (rect.PtInRect(point)) return handle;
    }
    return 0;
  }
  // Where handles overlap, as on a small object, the first match wins: the sizing handles come
  // before rotation, and rotation before the roundness handle.
  for (int handle = 1; handle <= 8; ++handle) {
    GetHandleRect(rect, handle);
    if (rect.PtInRect(point)) return handle;
  }
  if (CanRotate()) {
    GetHandleRect(rect, 9);
    if (rect.PtInRect(point)) return 9;
  }
  if (IsRoundRect()) {
    GetHandleRect(rect, kRoundnessHandle);
    if (rect.PtInRect(point)) return kRoundnessHandle;
  }
  return 0;
}

// ---- angles --------------------------------------------------------------------------

bool CDrawRect::SetAngle(int angle) {
  // A line has its direction from its two ends and takes no angle.
  if (IsLine()) return false;
  if (!CDrawObj::SetAngle(angle)) return false;
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

double CDrawRect::GetDiagonalAngle() const {
  if (!IsLine()) return CDrawObj::GetDiagonalAngle();
  // With the anchor itself as the pointer, a line without length gives 0.
  return LineDiagonalAngle(m_dragAnchor);
}

double CDrawRect::LineDiagonalAngle(const CPoint& point) const {
  const CRect box = GetRotatedRect();
  // The angle is measured from the vertical: 100 wide and 100 high gives 45 degrees, and a level
  // line, whose height can't be divided by, gets 90 degrees below.
  if (box.Height() != 0) return std::atan(double(box.Width()) / box.Height());
  if (box.Width() != 0) return kPi / 2;
  // A line without length: the direction from the drag anchor to the pointer, snapped to
  // steps of 45 degrees, measured from +y towards +x.
  const double dx = double(point.x) - m_dragAnchor.x;
  const double dy = double(point.y) - m_dragAnchor.y;
  double phi;
  if (dy == 0) {
    phi = dx < 1 ? 0 : kPi / 2;
  } else {
    phi = std::atan(dx / dy);
    if (dx < 0 && dy >= 0)
      phi += 2 * kPi;
    else if (dx < 0 || dy < 0)
      phi += kPi;
  }
  // k counts steps of 22.5 degrees, and (k + 1) / 2 rounds them to the nearest 45. A pointer at dx
  // 100, dy 80 lies at 51.3 degrees: k is 2, then 1, so 45 degrees. At dx 100, dy 20 it is 78.7
  // degrees: k is 3, then 2, so 90 degrees.
  int k = TruncToInt(phi * 8 / kPi);
  k = (k + 1) / 2;
  return k * kPi / 4;
}

// ---- dragging ------------------------------------------------------------------------

CPoint CDrawRect::ScaledRoundness(const CRect& rect, double ratioX, double ratioY) const {
  // Sizes are taken as positive, so a frame dragged inside out keeps its roundness. A ratio of 0.2
  // on a side of 300 gives 60.
  const CRect r = Normalized(rect);
  return CPoint(TruncToInt(r.Width() * ratioX + 0.5), TruncToInt(r.Height() * ratioY + 0.5));
}

void CDrawRect::TrackResize(const CRect& rect) {
  CDrawObj::TrackResize(rect);
  // The base may have refused the rect or settled on another one; the corners then stay as they
  // are.
  if (!IsRoundRect() || m_trackRect != rect) return;
  // The ratios come from the committed frame and roundness, not from the last step, so rounding
  // errors don't pile up over a drag.
  const CRect frame = Normalized(m_rect);
  const double rx = Ratio(m_roundness.x, frame.Width());
  const double ry = Ratio(m_roundness.y, frame.Height());
  // Corners larger than the frame: the user is told, the drag goes on.
  if (rx > 1 || ry > 1) MessageBeep(0xFFFF);
  m_trackRoundness = ScaledRoundness(rect, rx, ry);
}

void CDrawRect::SetTrackRect(const CRect& rect, kv::DrawObjView* view) {
  if (m_bTrackerShown) DrawTracker(view);
  if (IsRoundRect()) {
    // The ratios are taken while the view has no start of a drag recorded, and kept for the steps
    // after it; without a view each call takes them anew. This also keeps the warning sound from
    // repeating at every mouse move.
    if (!view || view->DragStart().y == kv::kNoDragStart) {
      const CRect frame = Normalized(m_rect);
      m_roundnessRatioX = Ratio(m_roundness.x, frame.Width());
      m_roundnessRatioY = Ratio(m_roundness.y, frame.Height());
      if (m_roundnessRatioX > 1 || m_roundnessRatioY > 1) MessageBeep(0xFFFF);
    }
    m_trackRect = rect;
    m_trackRoundness = ScaledRoundness(m_trackRect, m_roundnessRatioX, m_roundnessRatioY);
  } else {
    m_trackRect = rect;
  }
  DrawTracker(view);
  MarkModified();
}

void CDrawRect::MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool keepRatio) {
  if (IsRoundRect() && handle == kRoundnessHandle) {
    const double a = m_nTrackAngle * kPi / 1800.0;
    const CPoint centre = m_rect.CenterPoint();
    const double dx = double(point.x) - centre.x, dy = double(point.y) - centre.y;
    // The pointer's distance from the centre is turned back by the object's angle, so the limits
    // below can work on the unturned frame.
    int32_t sx = TruncToInt(dx * std::cos(a) - dy * std::sin(a));
    int32_t sy = TruncToInt(dx * std::sin(a) + dy * std::cos(a));
    const CRect frame = Normalized(m_rect);
    const int32_t w = frame.Width(), h = frame.Height();
    // The handle stays in the quadrant of the frame's stored top-left corner.
    const bool startLeft = m_rect.left <= m_rect.right;
    const bool startTop = m_rect.top <= m_rect.bottom;
    if (startLeft)
      sx = std::clamp(sx, -(w / 2), 0);
    else
      sx = std::clamp(sx, 0, std::abs(w / 2));
    if (startTop)
      sy = std::clamp(sy, -(h / 2), 0);
    else
      sy = std::clamp(sy, 0, std::abs(h / 2));
    DrawTracker(view);
    // The reverse of GetHandle: in a frame of 200 x 100 a pointer 80 left of and 30 above the
    // centre gives 200 - 160 = 40 and 100 - 60 = 40. At the frame's corner the roundness is 0, at
    // the centre it is the whole side.
    m_trackRoundness = CPoint(std::abs(w) - 2 * std::abs(sx), std::abs(h) - 2 * std::abs(sy));
    DrawTracker(view);
    return;
  }
  if (!IsLine()) {
    CDrawObj::MoveHandleTo(handle, point, view, keepRatio);
    return;
  }

  // The first step of a drag notes where the handle stood; writing the pointer's x into the view's
  // drag start keeps later steps from moving the anchor.
  if (view && view->DragStart().x == kv::kNoDragStart) {
    m_dragAnchor = GetHandle(handle);
    view->DragStart().x = point.x;
  }
  const double phi = LineDiagonalAngle(point);
  auto distance = [&point](const CPoint& from) {
    const double dx = double(point.x) - from.x, dy = double(point.y) - from.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  auto along = [phi](const CPoint& from, double d) {
    return CPoint(kv::ClampCoordinate(int64_t(from.x) + TruncToInt(std::sin(phi) * d)),
                  kv::ClampCoordinate(int64_t(from.y) + TruncToInt(std::cos(phi) * d)));
  };
  CRect rect = m_trackRect;
  if (handle == 1) {
    CPoint start = point;
    if (keepRatio) {
      if (GetRotatedRect().IsRectEmpty()) {
        start = along(m_dragAnchor, distance(m_dragAnchor));
      } else {
        const CPoint end = CDrawObj::GetHandle(5);
        start = along(end, distance(end));
      }
    }
    rect.left = start.x;
    rect.top = start.y;
  } else {
    CPoint end = point;
    if (keepRatio) {
      const CPoint start = CDrawObj::GetHandle(1);
      // The end is put on the line's direction, as far from the start as the pointer is. With the
      // start at (0,0), a line at 45 degrees and the pointer at (0,100), the end becomes (70,70).
      end = along(start, distance(start));
    }
    rect.right = end.x;
    rect.bottom = end.y;
  }
  // The ends go on as they are, even with right below left. Normalizing would swap each pair by
  // itself and turn a line from (100,0) to (0,100) into one from (0,0) to (100,100).
  SetTrackRect(rect, view);
}

void CDrawRect::CommitTrackRect() {
  const bool roundnessChanged = m_trackRoundness != m_roundness;
  // Compared before the base commits, because that is where the tracking rect is taken over and
  // the two sizes become equal. The roundness is set first as well, so that whatever the base
  // rebuilds already has the new corners.
  const bool sameSize = m_trackRect.Width() == m_rect.Width() && m_trackRect.Height() == m_rect.Height();
  if (roundnessChanged) m_roundness = m_trackRoundness;
  CDrawObj::CommitTrackRect();
  if (roundnessChanged && sameSize) {
    // Only the corners changed: the base rebuilt nothing, but the shape did change.
    UpdateMask();
    SetBlendingDirty(true);
    SetShadowDirty(true);
  }
}

// ---- storage -------------------------------------------------------------------------

void CDrawRect::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << uint16_t(m_nKind) << m_roundness.x << m_roundness.y;
    return;
  }
  uint16_t kind = 0;
  int32_t x = 0, y = 0;
  ar >> kind >> x >> y;
  // Checked before anything is assigned, so a damaged archive never leaves a kind outside the
  // table in the object.
  if (!FindKind(kind)) throw kv::ArchiveError(kv::Format("Unbekannte Form %u im Archiv.", unsigned{kind}));
  m_nKind = kind;
  m_roundness = CPoint(kv::ClampCoordinate(x), kv::ClampCoordinate(y));
  // Without this the next CommitTrackRect would take the old tracking value for a change and
  // overwrite the roundness just loaded.
  m_trackRoundness = m_roundness;
}

XmlElement CDrawRect::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  const KindName* kind = FindKind(m_nKind);
  // A kind outside the table is written as a rectangle, which keeps the element readable.
  SetAttribute(element, "type", kind ? kind->xmlType : kKinds[Rectangle].xmlType);
  if (IsRoundRect()) {
    XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
    if (properties) {
      SetAttribute(properties, "roundnessX", std::to_string(m_roundness.x));
      SetAttribute(properties, "roundnessY", std::to_string(m_roundness.y));
      AddChild(element, properties, 4);
    }
  }
  return element;
}

void CDrawRect::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  std::string type;
  // Letter case doesn't matter; an unknown or missing type leaves the kind as it was, and a
  // missing roundness attribute below keeps its old value too.
  if (GetAttribute(element, "type", type)) {
    for (int kind = 0; kind < 4; ++kind)
      if (kv::EqualsNoCase(type, kKinds[kind].xmlType)) m_nKind = kind;
  }
  if (!IsRoundRect()) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  int value = 0;
  if (GetAttributeInt(properties, "roundnessX", value)) m_roundness.x = kv::ClampCoordinate(value);
  if (GetAttributeInt(properties, "roundnessY", value)) m_roundness.y = kv::ClampCoordinate(value);
}

// ---- copies --------------------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawRect::Clone() const {
  auto copy = std::make_unique<CDrawRect>();
  copy->CopyFrom(this);
  // The copy joins the sheet only after its kind and corners are in place.
  if (IsAttached()) copy->AttachToSheet(GetSheet());
  return copy;
}

std::unique_ptr<CDrawObj> CDrawRect::CloneWithoutSheet() const {
  auto copy = std::make_unique<CDrawRect>(m_rect);
  copy->CopyFromWithoutId(this);
  return copy;
}

void CDrawRect::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawRect))) return;
  const auto* rect = static_cast<const CDrawRect*>(other);
  m_nKind = rect->m_nKind;
  m_roundness = rect->m_roundness;
  // Tracking roundness and ratios go along, so a copy made during a drag can continue it. The kept
  // hit outline is not copied: the next hit test compares its key and builds it when needed.
  m_trackRoundness = rect->m_trackRoundness;
  m_roundnessRatioX = rect->m_roundnessRatioX;
  m_roundnessRatioY = rect->m_roundnessRatioY;
}

void CDrawRect::CopyFromWithoutId(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFromWithoutId(other);
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawRect))) return;
  const auto* rect = static_cast<const CDrawRect*>(other);
  m_nKind = rect->m_nKind;
  m_roundness = rect->m_roundness;
}

// A shape has no data to load, so this always succeeds; it builds the mask and marks blending and
// shadow for renewal.
bool CDrawRect::PrepareContent() {
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}
