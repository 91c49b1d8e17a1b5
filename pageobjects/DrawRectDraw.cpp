// Drawing of the simple shapes: on screen and into pictures (DrawContent), at the scale of
// a side drawn into a target rect (Scale), on the printer (PrintShape), their masks, and
// the editing decorations. A gradient fill is clipped to the shape's outline and stretched
// over it, turned with the shape.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/PictureInfo.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr COLORREF kWhite = 0xFFFFFF;

using kv::TruncToInt;

// The path of the four corners, closed back to the first.
void RectPath(CDC* dc, const POINT corners[4]) {
  dc->MoveTo(corners[0]);
  dc->LineTo(corners[1]);
  dc->LineTo(corners[2]);
  dc->LineTo(corners[3]);
  dc->LineTo(corners[0]);
}

// The box of the four corners.
CRect CornerBox(const POINT corners[4]) {
  CRect box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) {
    box.left = std::min(box.left, corners[i].x);
    box.top = std::min(box.top, corners[i].y);
    box.right = std::max(box.right, corners[i].x);
    box.bottom = std::max(box.bottom, corners[i].y);
  }
  return box;
}

// The outline of a shape: Bézier points for rounded rectangles and ellipses, else the
// four turned corners.
struct ShapeOutline {
  POINT corners[4];
  POINT curve[25];
  int curveCount = 0;

  // Begins, traces and ends the outline as the context's path.
  void Trace(CDC* dc) const {
    dc->BeginPath();
    if (curveCount)
      dc->PolyBezier(curve, curveCount);
    else
      RectPath(dc, corners);
    dc->EndPath();
  }
  // The outline as a region in device units.
  bool MakeRegion(CDC* dc, CRgn& shape) const {
    if (curveCount) {
      Trace(dc);
      return shape.CreateFromPath(dc);
    }
    POINT device[4] = {corners[0], corners[1], corners[2], corners[3]};
    dc->LPtoDP(device, 4);
    return shape.CreatePolygonRgn(device, 4, ALTERNATE);
  }
};

CRect ScaledRect(const CRect& rect, float sx, float sy) {
  return CRect(TruncToInt(double(rect.left) * sx), TruncToInt(double(rect.top) * sy), TruncToInt(double(rect.right) * sx),
               TruncToInt(double(rect.bottom) * sy));
}

}  // namespace

// ---- the shape and its gradient ------------------------------------------------------

namespace {

// Built for a frame and angle by the shape kinds that have one (lines have none).
ShapeOutline MakeOutline(const CRect& rect, int angle, bool roundRect, bool ellipse, bool line,
                         const CPoint& roundness) {
  ShapeOutline o{};
  if (roundRect)
    o.curveCount = kv::RoundRectOutline(rect, roundness, angle, o.curve);
  else if (ellipse)
    o.curveCount = kv::EllipseOutline(rect, angle, o.curve);
  else if (!line)
    kv::GetRotatedCorners(rect, angle, o.corners);
  return o;
}

}  // namespace

void CDrawRect::DrawContent(CDC* dc, bool, const CRect& rect, const CRect&, bool) {
  if (!dc) return;
  DrawShape(dc, rect, m_nAngle);
}

void CDrawRect::DrawShape(CDC* dc, const CRect& rect, int angle) {
  kv::ShapeTools tools(dc, m_logpen, m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;
  kv::SavedClip clip(dc);

  const ShapeOutline outline = MakeOutline(rect, angle, IsRoundRect(), IsEllipse(), IsLine(), m_roundness);

  CFillEffect* effect = m_pSheet ? m_pSheet->FindFillEffect(m_fillEffect) : nullptr;
  if (m_bFill && effect && !IsLine()) {
    CRgn shape;
    const bool made = outline.MakeRegion(dc, shape);
    if (made) clip.SelectWithin(shape);
    // Without its region the gradient would cover the whole box: leave it out.
    const CPictureInfo* bitmap = made ? effect->GetBitmap() : nullptr;
    if (bitmap && angle == 0) {
      bitmap->Draw(dc, GetBoundingRectOf(rect), SRCCOPY, false);
    } else if (bitmap) {
      const CRect r = [&] {
        CRect n = rect;
        n.NormalizeRect();
        return n;
      }();
      if (kv::ShapePictureSizeAllowed(r.Width(), r.Height())) {
        if (auto scaled = bitmap->Scale(CSize(r.Width(), r.Height()), 0, 0)) {
          if (IsRoundRect()) {
            if (auto turned = scaled->Rotate(angle, kWhite))
              turned->Draw(dc, GetContentBoundingRectOf(rect), SRCCOPY, false);
          } else if (auto turned = scaled->RotateWithFill(angle, kWhite, 0, 1)) {
            turned->Draw(dc, GetBoundingRectOf(rect), SRCCOPY, false);
          }
        }
      }
    }
  }

  if (IsLine()) {
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    return;
  }
  outline.Trace(dc);
  if (m_bFill)
    dc->StrokeAndFillPath();
  else
    dc->StrokePath();
}

void CDrawRect::Scale(CDC* dc, float sx, float sy) {
  if (!dc) return;
  kv::ShapeTools tools(dc, m_logpen, TruncToInt(double(m_logpen.lopnWidth.x) * sx), m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;
  // The clip is put back as every drawing routine does, also where the gradient took it.
  kv::SavedClip saved(dc);

  const CRect rect = ScaledRect(m_rect, sx, sy);
  const ShapeOutline outline = MakeOutline(rect, m_nAngle, IsRoundRect(), IsEllipse(), IsLine(), m_roundness);

  CFillEffect* effect = m_pSheet ? m_pSheet->FindFillEffect(m_fillEffect) : nullptr;
  if (m_bFill && effect && !IsLine()) {
    CRgn shape;
    const bool made = outline.MakeRegion(dc, shape);
    const CRect destination =
        outline.curveCount ? ScaledRect(GetBoundingRect(), sx, sy) : CornerBox(outline.corners);
    const CPictureInfo* bitmap = effect->GetBitmap();
    CRect size = rect;
    size.NormalizeRect();
    if (made && bitmap && kv::ShapePictureSizeAllowed(size.Width(), size.Height())) {
      dc->SelectClipRgn(&shape);
      if (auto resized = bitmap->Resize(CSize(size.Width(), size.Height()), false)) {
        if (m_nAngle == 0) {
          resized->Draw(dc, destination, SRCCOPY, false);
        } else if (auto turned = resized->Rotate(m_nAngle, kWhite)) {
          turned->Draw(dc, destination, SRCCOPY, false);
        }
      }
      dc->SelectClipRgn(nullptr);
    }
  }

  if (IsLine()) {
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    return;
  }
  outline.Trace(dc);
  dc->StrokeAndFillPath();
}

void CDrawRect::PrintShape(CDC* dc, const CRect& target) {
  if (!dc) return;
  kv::ShapeTools tools(dc, m_logpen, m_logbrush, m_bFill, m_fillEffect.type);
  if (!tools.IsReady()) return;

  if (IsRoundRect()) {
    dc->RoundRect(target.left, target.top, target.right, target.bottom, m_roundness.x, m_roundness.y);
    return;
  }
  if (IsEllipse()) {
    dc->Ellipse(&target);
    return;
  }
  if (IsLine()) {
    CRect line = target;
    if (m_rect.right < m_rect.left) std::swap(line.left, line.right);
    if (m_rect.bottom < m_rect.top) std::swap(line.top, line.bottom);
    // The stroke ends at the frame: each end pulled in by half the pen. An axis on which
    // both ends lie at the same coordinate has no inward direction and is left alone.
    const int32_t w = std::clamp(m_logpen.lopnWidth.x, 0, kv::kMaxCoordinate);
    auto pull = [w](int32_t& a, int32_t& b) {
      if (a < b) {
        a += (w + 1) / 2;
        b -= w / 2;
      } else if (b < a) {
        b += (w + 1) / 2;
        a -= w / 2;
      }
    };
    pull(line.left, line.right);
    pull(line.top, line.bottom);
    dc->MoveTo(line.left, line.top);
    dc->LineTo(line.right, line.bottom);
    return;
  }
  if (m_nTrackAngle == 0) {
    dc->Rectangle(&target);
    return;
  }
  // Whole degrees and integer corners, as the printer always got them.
  CRect n = target;
  n.NormalizeRect();
  const int32_t hw = n.Width() / 2, hh = n.Height() / 2;
  const double r = double(TruncToInt(std::sqrt(double(hw) * hw + double(hh) * hh)));
  const int32_t cx = int32_t((int64_t(target.left) + target.right) / 2);
  const int32_t cy = int32_t((int64_t(target.top) + target.bottom) / 2);
  const int alpha = (hw == 0 && hh == 0) ? 0 : TruncToInt(std::atan(double(hw) / hh) * 180.0 / kPi + 0.5);
  const int a = m_nTrackAngle / 10;
  const int phi[4] = {alpha + a + 180, a - alpha + 180, alpha + a, a - alpha + 360};
  POINT corners[4];
  for (int i = 0; i < 4; ++i) {
    const double t = phi[i] * kPi / 180.0;
    corners[i] = POINT{TruncToInt(std::sin(t) * r) + cx, TruncToInt(std::cos(t) * r) + cy};
  }
  dc->BeginPath();
  RectPath(dc, corners);
  dc->EndPath();
  dc->StrokeAndFillPath();
}

// ---- mask ----------------------------------------------------------------------------

std::unique_ptr<CPictureInfo> CDrawRect::CreateMaskForRect(bool, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty()) return nullptr;
  // White on black, without the gradient: an unfilled shape masks only its outline.
  const COLORREF line = m_logpen.lopnColor, fill = m_logbrush.lbColor;
  const CFillEffectData effect = m_fillEffect;
  m_logpen.lopnColor = kWhite;
  m_logbrush.lbColor = kWhite;
  m_fillEffect.type = 0;
  auto mask = kv::RenderWhiteOnBlackMask(box, [&](CDC& dc) { DrawContent(&dc, false, rect, box, false); });
  m_logpen.lopnColor = line;
  m_logbrush.lbColor = fill;
  m_fillEffect = effect;
  return mask;
}

// ---- editing decorations -------------------------------------------------------------

void CDrawRect::DrawTracker(kv::DrawObjView* view) {
  if (!view) return;
  if (!IsLine() && !IsRoundRect() && !IsEllipse()) {
    CDrawObj::DrawTracker(view);
    return;
  }
  CDC* dc = view->GetTrackerDC();
  if (!dc) return;
  const int saved = dc->SaveDC();
  CPen pen(PS_DOT, 1, 0);
  dc->SelectObject(&pen);
  dc->SelectStockObject(HOLLOW_BRUSH);
  dc->SetROP2(R2_XORPEN);
  CRect rect = m_trackRect;
  rect.OffsetRect(view->GetPageOrigin());
  if (IsLine()) {
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.bottom);
  } else {
    rect.NormalizeRect();
    POINT outline[25];
    const int angle = kv::NormalizeAngle(m_nTrackAngle);
    const int count = IsRoundRect() ? kv::RoundRectOutline(rect, m_trackRoundness, angle, outline)
                                    : kv::EllipseOutline(rect, angle, outline);
    dc->BeginPath();
    dc->PolyBezier(outline, count);
    dc->EndPath();
    dc->StrokePath();
  }
  dc->RestoreDC(saved);
  view->ReleaseTrackerDC(dc);
}

void CDrawRect::DrawHandles(CDC* dc, bool withRotation) {
  if (!dc) return;
  auto square = [dc](const CPoint& p, bool hollow) {
    if (hollow)
      dc->Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    else
      dc->PatBlt(p.x - 4, p.y - 4, 9, 9, PATINVERT);
  };
  if (IsLine()) {
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    for (int handle : {1, 5}) square(GetHandle(handle), m_bFixedObjRect);
    dc->SelectObject(static_cast<CBrush*>(oldBrush));
    return;
  }
  for (int handle = 1; handle <= 8; ++handle) square(GetHandle(handle), m_bFixedObjRect || m_bFixedSizeObjRect);
  if (withRotation) DrawRotationHandle(dc);
  if (IsRoundRect()) {
    const CPoint p = GetHandle(kRoundnessHandle);
    dc->Ellipse(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
  }
}

void CDrawRect::DrawRotationHandle(CDC* dc) {
  if (IsLine()) return;
  CDrawObj::DrawRotationHandle(dc);
}

void CDrawRect::DrawCenterCross(CDC* dc) {
  if (!IsLine()) {
    CDrawObj::DrawCenterCross(dc);
    return;
  }
  if (!dc) return;
  const CPoint a = GetHandle(1), b = GetHandle(5);
  const int32_t x = int32_t((int64_t(a.x) + b.x) / 2), y = int32_t((int64_t(a.y) + b.y) / 2);
  dc->MoveTo(x - 10, y);
  dc->LineTo(x + 10, y);
  dc->MoveTo(x, y - 10);
  dc->LineTo(x, y + 10);
}
