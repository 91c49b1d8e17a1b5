/*
 * Keeps a polygon as two vertex lists, the committed one that is drawn and stored and a tracking
 * one that a drag changes. Dragging a vertex or the frame touches the tracking list and its dotted
 * outline; CommitTrackRect then takes that list over, derives the frame from it and renews mask,
 * blending and shadow when the form itself changed. Drawing on screen, scaled and for the mask
 * fills the shape with the brush or, through a clip region, with the sheet's gradient bitmap.
 * Loading and copying have to leave both lists filled, or the next commit would see a difference
 * that no drag made.
 */
#include "pageobjects/DrawPoly.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

IMPLEMENT_SERIAL(CDrawPoly, CDrawObj, 0)

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

using kv::TruncToInt;

CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

}  // namespace

CDrawPoly::CDrawPoly() { m_bRotatable = false; }

CDrawPoly::CDrawPoly(const CRect& rect) : CDrawObj(rect) { m_bRotatable = false; }

// ---- vertices ------------------------------------------------------------------------

void CDrawPoly::AddPoint(const CPoint& point, kv::DrawObjView* view) {
  // Both lists get the vertex, so a later commit finds no difference between them. The view is
  // invalidated before and after the frame changes, to cover the old area as well as the new one;
  // a vertex inside the old box changes the shape too and needs one invalidation.
  m_points.AddPoint(point);
  m_trackPoints.AddPoint(point);
  const CRect box = m_points.GetBoundingRect();
  if (box != m_rect) {
    if (view) view->InvalidateDrawObj(this);
    m_rect = box;
    m_trackRect = box;
    if (view) view->InvalidateDrawObj(this);
  } else if (view) {
    view->InvalidateDrawObj(this);
  }
}

// Removes the same index from both lists, which keeps vertex numbers and handle numbers in step.
void CDrawPoly::RemovePointAt(int index) {
  m_points.RemovePoint(index);
  m_trackPoints.RemovePoint(index);
}

void CDrawPoly::SetFillMode(int mode) {
  m_points.SetFillMode(mode);
  m_trackPoints.SetFillMode(mode);
}

// Ignores the angle asked for and sets both angles back to 0; false reports that nothing turned,
// so no mask is rebuilt here.
bool CDrawPoly::SetAngle(int) {
  m_nTrackAngle = 0;
  m_nAngle = 0;
  return false;
}

// ---- moving and tracking -------------------------------------------------------------

void CDrawPoly::MoveTrackPoints(const CRect& rect) {
  // Each step starts again from the committed vertices, so the offsets of a long drag don't add
  // up. Only the top-left corner counts: with a frame at (100,100) and a rect at (150,120) every
  // vertex moves by (50,20), whatever size the rect has.
  m_trackRect = rect;
  m_trackPoints.CopyFrom(m_points);
  m_trackPoints.Offset(rect.TopLeft() - m_rect.TopLeft());
}

void CDrawPoly::TrackResize(const CRect& rect) {
  if (rect == m_trackRect) return;
  MoveTrackPoints(rect);
}

// The tracker is drawn with an XOR pen: the first call wipes the old outline and must run before
// the tracking vertices move, the second shows the new one. TrackResize does the same move without
// any drawing.
void CDrawPoly::SetTrackRect(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_trackRect) return;
  if (m_bTrackerShown) DrawTracker(view);
  MoveTrackPoints(rect);
  DrawTracker(view);
  MarkModified();
}

void CDrawPoly::MoveTo(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_rect) return;
  if (view) view->InvalidateDrawObj(this);
  // The distance is taken from the old frame, so the vertices have to move before m_rect is
  // overwritten.
  m_points.Offset(rect.TopLeft() - m_rect.TopLeft());
  m_rect = rect;
  if (view) view->InvalidateDrawObj(this);
  MarkModified();
}

// A fixed object stays where it is. The base handles the frame and this method the vertices; the
// tracking list is then copied afresh from the committed one.
void CDrawPoly::Offset(const CSize& delta) {
  if (m_bFixedObjRect || (delta.cx == 0 && delta.cy == 0)) return;
  CDrawObj::Offset(delta);
  m_points.Offset(POINT{delta.cx, delta.cy});
  m_trackPoints.CopyFrom(m_points);
  MarkModified();
}

// Handles count from 1 and vertices from 0, so handle 3 moves vertex 2; numbers outside the list
// are ignored. Only the tracking vertex changes here, between two XOR drawings that wipe the old
// outline and show the new one. The object counts as modified once CommitTrackRect takes the
// vertex over.
void CDrawPoly::MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool) {
  const int index = handle - 1;
  if (index < 0 || index >= m_trackPoints.GetCount()) return;
  if (m_points.GetPoint(index) == point) return;
  m_trackRect = m_points.GetBoundingRect();
  DrawTracker(view);
  m_trackPoints.SetPoint(index, point);
  DrawTracker(view);
}

void CDrawPoly::CommitTrackRect() {
  bool changed = false;
  bool reshaped = false;
  if (m_trackPoints.IsDifferent(m_points)) {
    // This has to be asked before the lists are made equal. A polygon that was merely moved keeps
    // its mask, since its form is the same; one dragged vertex makes it a reshape and the mask is
    // rebuilt below.
    reshaped = !m_trackPoints.IsTranslationOf(m_points);
    m_points.CopyFrom(m_trackPoints);
    changed = true;
  }
  if (m_trackRect != m_rect) {
    m_rect = m_trackRect;
    changed = true;
  }
  if (!changed) return;
  // The vertices decide the frame, whatever the tracking rect said; only a polygon without
  // vertices keeps the tracking rect.
  if (m_points.GetCount() > 0) {
    m_rect = m_points.GetBoundingRect();
    m_trackRect = m_rect;
  }
  if (reshaped) {
    UpdateMask();
    SetBlendingDirty(true);
    SetShadowDirty(true);
  }
  MarkModified();
}

// ---- drawing -------------------------------------------------------------------------

bool CDrawPoly::DrawInClip(const CRect& clip, CDC* dc) {
  // The shadow belongs to the extent, or a clip that touches nothing but the shadow would leave it
  // undrawn. True is returned as well when nothing is visible.
  CRect extent = GetExtentWithShadow();
  extent.NormalizeRect();
  RECT visible;
  if (!IntersectRectInclusive(extent, clip, visible) || CRect(visible).IsRectEmpty()) return true;
  Draw(dc, CRect(visible), kv::IsRenderingForOutput());
  return true;
}

void CDrawPoly::DrawContent(CDC* dc, bool, const CRect& rect, const CRect&, bool) {
  if (!dc) return;
  kv::ShapeTools tools(dc, m_logpen, m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;
  kv::SavedClip clip(dc);
  // Fill effects are looked up at the sheet, so a polygon without a sheet finds none and skips the
  // bitmap.
  CFillEffect* effect = m_pSheet ? m_pSheet->FindFillEffect(m_fillEffect) : nullptr;
  const int count = m_points.GetCount();
  if (m_bFill && effect && count > 0) {
    // Clip regions are in device units while the vertices are logical, and LPtoDP converts in
    // place; the copy keeps the polygon's own vertices unchanged.
    std::vector<POINT> device(m_points.GetPoints(), m_points.GetPoints() + count);
    dc->LPtoDP(device.data(), count);
    CRgn shape;
    // The region uses the polygon's own fill mode. With another one, a star that crosses itself
    // would show the gradient in its middle where the polygon leaves a hole, or the reverse.
    if (shape.CreatePolygonRgn(device.data(), count, m_points.GetFillMode())) {
      clip.SelectWithin(shape);
      if (const CPictureInfo* bitmap = effect->GetBitmap()) bitmap->Draw(dc, Normalized(rect), SRCCOPY, false);
    }
  }
  m_points.Draw(dc);
}

void CDrawPoly::Scale(CDC* dc, float sx, float sy) {
  if (!dc) return;
  // The pen's width follows the horizontal factor alone: a width of 30 at sx 0.5 becomes 15.
  kv::ShapeTools tools(dc, m_logpen, TruncToInt(double(m_logpen.lopnWidth.x) * sx), m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;
  kv::SavedClip saved(dc);
  const int count = m_points.GetCount();
  std::vector<POINT> points(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const POINT& p = m_points.GetPoints()[i];
    points[i] = POINT{TruncToInt(double(p.x) * sx), TruncToInt(double(p.y) * sy)};
  }
  CFillEffect* effect = m_pSheet ? m_pSheet->FindFillEffect(m_fillEffect) : nullptr;
  if (m_bFill && effect && count > 0) {
    const CRect frame = Normalized(m_rect);
    const CRect destination(TruncToInt(double(frame.left) * sx), TruncToInt(double(frame.top) * sy),
                            TruncToInt(double(frame.right) * sx), TruncToInt(double(frame.bottom) * sy));
    std::vector<POINT> device = points;
    dc->LPtoDP(device.data(), count);
    CRgn shape;
    if (shape.CreatePolygonRgn(device.data(), count, m_points.GetFillMode())) {
      dc->SelectClipRgn(&shape);
      if (const CPictureInfo* bitmap = effect->GetBitmap()) bitmap->Draw(dc, destination, SRCCOPY, false);
      // The clip is lifted before the outline is drawn, or the outer half of the pen would be cut
      // off at the polygon's edge.
      dc->SelectClipRgn(nullptr);
    }
  }
  const int previous = dc->SetPolyFillMode(m_points.GetFillMode());
  dc->Polygon(points.data(), count);
  dc->SetPolyFillMode(previous);
}

void CDrawPoly::PrintShape(CDC* dc, const CPoint& offset, const CSize& shift) {
  if (!dc) return;
  kv::ShapeTools tools(dc, m_logpen, m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;
  const int count = m_points.GetCount();
  const double dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  const CRect frame = Normalized(m_rect);
  const int64_t centreX = int64_t(frame.left) + frame.Width() / 2;
  const int64_t centreY = int64_t(frame.top) + frame.Height() / 2;
  std::vector<POINT> points(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const POINT& v = m_points.GetPoints()[i];
    // Coordinates are tenths of a millimetre, 254 to the inch, and adding 0.5 rounds. At 600 dpi
    // the coordinate 1000 becomes 1000 * 600 / 254 + 0.5 = 2362.7, so 2362, before any offset.
    int64_t x = TruncToInt(v.x * dpiX / 254.0 + 0.5 + offset.x);
    int64_t y = TruncToInt(v.y * dpiY / 254.0 + 0.5 + offset.y);
    // Every vertex, the first one too, moves away from the centre.
    if (shift.cx != 0 || shift.cy != 0) {
      // The side is judged by the unconverted vertex against the frame's centre; a vertex exactly
      // on the centre goes right or down. In a frame from 0 to 200 with a shift of 10, a vertex at
      // 40 moves 10 units left and one at 100 moves 10 units right. The sum is made in 64 bits and
      // clamped when stored, so it can't wrap around.
      x += v.x < centreX ? -int64_t(shift.cx) : int64_t(shift.cx);
      y += v.y < centreY ? -int64_t(shift.cy) : int64_t(shift.cy);
    }
    points[i] = POINT{int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                      int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
  }
  const int previous = dc->SetPolyFillMode(m_points.GetFillMode());
  dc->Polygon(points.data(), count);
  dc->SetPolyFillMode(previous);
}

std::unique_ptr<CPictureInfo> CDrawPoly::CreateMaskForRect(bool, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty()) return nullptr;
  const COLORREF line = m_logpen.lopnColor, fill = m_logbrush.lbColor;
  const int32_t effectType = m_fillEffect.type;
  // DrawContent reads its colours from the members, so they are set to white and the effect is
  // switched off for the one call, which keeps a gradient out of the mask. All three must be put
  // back before returning, or the polygon would stay white.
  m_logpen.lopnColor = kWhite;
  m_logbrush.lbColor = kWhite;
  m_fillEffect.type = -1;
  auto mask = kv::RenderWhiteOnBlackMask(box, [&](CDC& dc) { DrawContent(&dc, false, rect, box, false); });
  m_logpen.lopnColor = line;
  m_logbrush.lbColor = fill;
  m_fillEffect.type = effectType;
  return mask;
}

void CDrawPoly::DrawTracker(kv::DrawObjView* view) {
  if (!view || m_trackPoints.GetCount() == 0) return;
  CDC* dc = view->GetTrackerDC();
  if (!dc) return;
  const int saved = dc->SaveDC();
  CPen pen(PS_DOT, 1, 0);
  dc->SelectObject(&pen);
  dc->SelectStockObject(HOLLOW_BRUSH);
  // With XOR, drawing the same outline twice restores the screen. Whoever changes the tracking
  // vertices while the tracker shows has to call this before and after the change.
  dc->SetROP2(R2_XORPEN);
  const CPoint origin = view->GetPageOrigin();
  const POINT* points = m_trackPoints.GetPoints();
  dc->MoveTo(CPoint(points[0]) + origin);
  for (int i = 1; i < m_trackPoints.GetCount(); ++i) dc->LineTo(CPoint(points[i]) + origin);
  dc->LineTo(CPoint(points[0]) + origin);
  // Restoring the DC also deselects the dotted pen, which must happen before the pen is destroyed
  // at the end of the method.
  dc->RestoreDC(saved);
  view->ReleaseTrackerDC(dc);
}

// ---- storage -------------------------------------------------------------------------

void CDrawPoly::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  m_points.Serialize(ar);
  if (!ar.IsLoading()) return;
  // Vertices beyond the page's reach come only from damaged data; held like frames.
  for (int i = 0; i < m_points.GetCount(); ++i) {
    POINT& p = m_points.GetPoints()[i];
    p = POINT{kv::ClampCoordinate(p.x), kv::ClampCoordinate(p.y)};
  }
  // The tracking list is not in the archive; it starts out equal to the loaded vertices.
  m_trackPoints.CopyFrom(m_points);
  // A polygon never turns, whatever the data says.
  m_nAngle = m_nTrackAngle = 0;
}

XmlElement CDrawPoly::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "polygon");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  XmlElement points = CreateElement(doc, XMLELEMTYPE_ELEMENT, "points");
  if (!properties || !points) return element;
  AddChild(element, properties, 4);
  AddChild(properties, points, 0);
  SetAttribute(points, "count", std::to_string(m_points.GetCount()));
  // ReadXml does not read this value back.
  SetAttribute(points, "alloc_count", std::to_string(m_points.GetCapacity()));
  SetAttribute(points, "fillmode", std::to_string(m_points.GetFillMode()));
  for (int i = 0; i < m_points.GetCount(); ++i) {
    XmlElement point = CreateElement(doc, XMLELEMTYPE_ELEMENT, "point");
    // Stopping here leaves a "count" above the number of points written; ReadXml copes, as it
    // reads no more than are present.
    if (!point) break;
    const POINT& p = m_points.GetPoints()[i];
    SetAttribute(point, "x", std::to_string(p.x));
    SetAttribute(point, "y", std::to_string(p.y));
    AddChild(points, point, i);
  }
  return element;
}

void CDrawPoly::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  m_nAngle = m_nTrackAngle = 0;
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  const XmlElement points = GetChildItemByName(GetChildren(properties), "points");
  if (!points) return;
  // Without the attribute the polygon is read as winding. A missing or negative count gives an
  // empty list, while a missing "points" element above leaves the vertices as they were.
  int fillMode = CPolyPoints::kWinding;
  GetAttributeInt(points, "fillmode", fillMode);
  int count = 0;
  GetAttributeInt(points, "count", count);
  // The count is the writer's word only: no more vertices than "point" elements follow, and
  // one without both coordinates is left out.
  const XmlCollection children = GetChildren(points);
  const long present = GetChildCount(children);
  std::vector<POINT> vertices;
  for (long i = 0; i < std::min<long>(count, present); ++i) {
    const XmlElement point = GetChildItem(children, i);
    int x = 0, y = 0;
    if (!GetAttributeInt(point, "x", x) || !GetAttributeInt(point, "y", y)) continue;
    vertices.push_back(POINT{kv::ClampCoordinate(x), kv::ClampCoordinate(y)});
  }
  m_points.SetPoints(int(vertices.size()), vertices.data());
  m_trackPoints.SetPoints(int(vertices.size()), vertices.data());
  SetFillMode(fillMode);
}

// ---- copies --------------------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawPoly::Clone() const {
  // The copy gets its vertices first and joins the same sheet only when complete.
  // CloneWithoutSheet never attaches its copy.
  auto copy = std::make_unique<CDrawPoly>();
  copy->CopyFrom(this);
  if (IsAttached()) copy->AttachToSheet(GetSheet());
  return copy;
}

std::unique_ptr<CDrawObj> CDrawPoly::CloneWithoutSheet() const {
  auto copy = std::make_unique<CDrawPoly>(m_rect);
  copy->CopyFromWithoutId(this);
  return copy;
}

void CDrawPoly::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  // An object of another kind hands over just what the base copies; the vertices here stay as they
  // were.
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawPoly))) return;
  const auto* poly = static_cast<const CDrawPoly*>(other);
  m_points.CopyFrom(poly->m_points);
  // The tracking vertices are taken as they stand, so a drag under way goes on in the copy.
  // CopyFromWithoutId fills both lists from the committed vertices and leaves such a drag behind.
  m_trackPoints.CopyFrom(poly->m_trackPoints);
}

void CDrawPoly::CopyFromWithoutId(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFromWithoutId(other);
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawPoly))) return;
  const auto* poly = static_cast<const CDrawPoly*>(other);
  m_points.CopyFrom(poly->m_points);
  m_trackPoints.CopyFrom(poly->m_points);
}

// There is nothing to load, so this can't fail; it builds the mask and has blending and shadow
// made anew.
bool CDrawPoly::PrepareContent() {
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}
