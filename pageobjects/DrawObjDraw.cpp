// Drawing of the page-object base: the chain from Draw to DrawContent, the soft shadow,
// blending with what lies beneath, the shape mask, pictures of the object, and the
// editing decorations.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "editor/PixelBlend.h"
#include "editor/ShadowMask.h"
#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectDefaults.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/ShadowBlend.h"
#include "pageobjects/TargetSection.h"
#include "platform/gfx/DeviceContext.h"

namespace {
using kv::CacheSizeAllowed;
using kv::Header24;
using kv::TargetSection;
using kv::PictureFromBitmap;

}  // namespace

// ---- drawing chain ----------------------------------------------------------------

namespace kv {

// The extent includes the object's own shadow, so an object whose frame lies outside the clip is
// still drawn when its shadow reaches in. Draw then gets only the overlapping part as its clip.
void DrawObjectInClip(CDrawObj& object, const CRect& clip, CDC* dc) {
  CRect extent = object.GetExtentWithShadow();
  extent.NormalizeRect();
  RECT visible;
  if (!IntersectRectInclusive(extent, clip, visible)) return;
  object.Draw(dc, CRect(visible), IsRenderingForOutput());
}

}  // namespace kv

void CDrawObj::Draw(CDC* dc, const CRect& clip, bool output) {
  // A mask left to be made is made by the shadow or the blending when they need it: a
  // plain drawing does without it.
  const kv::GlobalShadowSettings& global = kv::GetGlobalShadowSettings();
  // With the global custom switch off, the global show switch alone gives each object a shadow;
  // with it on, the object's own show flag decides too. The shadow goes first so that the object
  // covers it.
  if (global.show && (!global.custom || m_bShadowShow)) DrawShadow(dc, clip);
  DrawBlended(dc, clip, output);
}

// Goes straight to the content with the unturned frame. Render relies on this entry: through Draw
// or DrawBlended, an object with blending on would ask for its own picture again without end.
void CDrawObj::DrawWithoutShadow(CDC* dc, const CRect& clip, bool output) {
  DrawContent(dc, false, m_rect, clip, output);
}

// With blending on, the object is not painted onto the target directly. Its picture, its mask and
// the alpha map are cut to the visible part, mixed with a copy of the pixels beneath, and the
// result is copied back.
void CDrawObj::DrawBlended(CDC* dc, const CRect& clip, bool output) {
  if (!m_bBlendingEnable) {
    DrawWithoutShadow(dc, clip, output);
    return;
  }
  const CRect box = GetContentBoundingRect();
  // The alpha map holds one value per unit of the content box, so it is also rebuilt when the box
  // has changed size without the dirty flag being set.
  if (m_bBlendingDirty || !m_pBlendingAlpha || m_pBlendingAlpha->GetWidth() != box.Width() ||
      m_pBlendingAlpha->GetHeight() != box.Height())
    RebuildBlending();
  // RebuildBlending leaves no map for an empty or too large box, and then nothing is drawn.
  if (!m_pBlendingAlpha) return;
  RECT visible;
  if (!IntersectRectInclusive(clip, box, visible) || CRect(visible).IsRectEmpty()) return;
  CRect part(visible);
  // The cached pictures start at the box's corner, so the part is made relative to it: with the
  // box at (100, 50), a visible part starting at (120, 60) becomes one starting at (20, 10).
  part.OffsetRect(-box.left, -box.top);
  auto alpha = m_pBlendingAlpha->Crop(part);
  auto object = RenderToDib(part);
  auto mask = GetMaskDib24(part);
  if (!mask || !alpha || !object) return;
  // The blend walks all four row sets in step: they must have the part's size exactly.
  const auto fits = [&part](const CPictureInfo& p, int bits) {
    // A positive biHeight means the rows are stored bottom-up; a top-down picture would be blended
    // upside down against the others.
    return p.GetBitCount() == bits && p.GetWidth() == part.Width() && p.GetHeight() == part.Height() &&
           p.GetInfoHeader()->biHeight > 0;
  };
  if (!fits(*alpha, 8) || !fits(*object, 24) || !fits(*mask, 24)) return;
  TargetSection section;
  // The section starts as a copy of what the target already shows, so shadow and lower objects
  // must have been drawn before this point.
  if (!section.CopyIn(dc, CRect(visible))) return;
  BlendMaskedPixelRows(section.Height(), section.Width(), section.Bits(), object->GetBits(), mask->GetBits(),
                       alpha->GetBits());
  section.CopyOut(dc);
}

// ---- shadow -----------------------------------------------------------------------

void CDrawObj::GetShadowOffset(CPoint& offset) const {
  const EffectiveShadow shadow = GetEffectiveShadow();
  // The cast reads a negative distance as a very large positive one; the clamps below then keep
  // the offset within the coordinate range.
  const double d = double(uint32_t(shadow.distance));
  const double phi = shadow.angle * std::numbers::pi / 180.0;
  // Angle 0 points up and angles grow clockwise, as y runs down. With angle 135 and distance 25,
  // sine and cosine give 17.68 and -17.68, so the offset is (18, 18), to the lower right.
  offset.x = kv::ClampCoordinate(kv::RoundHalfUp(std::sin(phi) * d));
  offset.y = kv::ClampCoordinate(-int64_t(kv::RoundHalfUp(std::cos(phi) * d)));
}

void CDrawObj::GetShadowRect(CRect& rect) const {
  rect = GetContentBoundingRect();
  rect.NormalizeRect();
  // The lower limit of 2 matches the radius in RebuildShadow. A size of 10 adds 9 units on each
  // side, so a box 100 wide gives a rect 118 wide. DrawShadow compares the cached picture with
  // this size, so both sides must change together or the shadow is rebuilt at each drawing.
  const int size = std::clamp(GetEffectiveShadow().size, 2, int(kv::kMaxCoordinate));
  rect.InflateRect(size - 1, size - 1);
  CPoint offset;
  GetShadowOffset(offset);
  rect.OffsetRect(offset);
}

CRect CDrawObj::GetExtentWithShadow() const {
  // A placeholder counts with its whole object box, other objects only with their content box.
  CRect box = m_bPlaceholder ? GetBoundingRect() : GetContentBoundingRect();
  box.NormalizeRect();
  if (kv::GetGlobalShadowSettings().show && m_bShadowShow) {
    CRect shadow = box;
    const int size = kv::ClampCoordinate(m_nShadowSize);
    shadow.InflateRect(size, size);
    CPoint offset;
    GetShadowOffset(offset);
    shadow.OffsetRect(offset);
    RECT both;
    UnionRectByValue(box, shadow, both);
    box = both;
  }
  return box;
}

// Blurs the object's mask into the cached shadow picture. The old picture is dropped first, so
// after any early return there is none and DrawShadow draws nothing.
void CDrawObj::RebuildShadow() {
  m_pShadowImage.reset();
  EnsureMask();
  if (!m_pMask) return;
  const CRect box = GetContentBoundingRect();
  const int radius = std::max(GetEffectiveShadow().size, 2);
  m_bShadowDirty = false;
  // The sums are made in 64 bits, since a box width plus twice the radius could overflow an int.
  if (!CacheSizeAllowed(int64_t(box.Width()) + 2 * int64_t(radius), int64_t(box.Height()) + 2 * int64_t(radius)))
    return;
  auto scaled = m_pMask->Scale(CSize(box.Width(), box.Height()), 8, 0);
  if (!scaled) return;
  scaled->NormalizeGrayPalette();
  m_pShadowImage = CreateShadowMask(*scaled, radius);
}

// Cuts the visible part from the cached shadow, tints it with the effective colour and mixes it
// over a copy of the target's pixels. The radius is checked before the cache, so a refused blur
// never starts a rebuild.
void CDrawObj::DrawShadow(CDC* dc, const CRect& clip) {
  CRect shadowRect;
  GetShadowRect(shadowRect);
  // Blurs wider than the shadow routine takes come only from damaged files.
  if (std::max(GetEffectiveShadow().size, 2) > kMaxShadowRadius) return;
  if (m_bShadowDirty || !m_pShadowImage || m_pShadowImage->GetWidth() != shadowRect.Width() ||
      m_pShadowImage->GetHeight() != shadowRect.Height())
    RebuildShadow();
  if (!m_pShadowImage || !m_pShadowImage->IsValid()) return;
  RECT visible;
  if (!IntersectRectInclusive(shadowRect, clip, visible) || CRect(visible).IsRectEmpty()) return;
  CRect part(visible);
  part.OffsetRect(-shadowRect.left, -shadowRect.top);
  auto shadow = m_pShadowImage->Trim(part, 0);
  if (!shadow) return;
  TargetSection section;
  if (!section.CopyIn(dc, CRect(visible))) return;
  const EffectiveShadow effective = GetEffectiveShadow();
  // The object's opacity dims its shadow too, also while blending is off.
  const int opacity = int(int64_t(effective.opacity) * m_nBlendingPercent / 100);
  // Integer division rounds the product down: an effective opacity of 75 with a blending percent
  // of 75 gives 5625 / 100 = 56.
  kv::BlendShadow8(section.Rows(), *shadow, opacity, effective.color);
  section.CopyOut(dc);
}

// ---- blending ---------------------------------------------------------------------

void CDrawObj::RebuildBlending() {
  m_pBlendingShapeMask.reset();
  m_pBlendingAlpha.reset();
  const CRect box = GetContentBoundingRect();
  if (box.IsRectEmpty() || !CacheSizeAllowed(box.Width(), box.Height())) {
    m_bBlendingDirty = false;
    return;
  }
  const int width = box.Width(), height = box.Height();
  auto shape = CPictureInfo::CreateFilled(CSize(width, height), 0, 1);
  auto alpha = kv::CreateBlendingMap(width, height, m_nBlendingMode, m_nBlendingPercent);
  // The members are filled only when both pictures exist, so the pair is never half built; on
  // failure the dirty flag stays set.
  if (!shape || !alpha) return;
  shape->NormalizeGrayPalette();
  const int mode = m_nBlendingMode;
  // Modes 0 to 2 set each bit, so the shape cuts nothing away in CreateBlendedMask; for other
  // modes it stays as it was created.
  if (mode >= 0 && mode <= 2) std::memset(shape->GetBits(), 0xFF, size_t(shape->GetBitsSize()));
  m_pBlendingShapeMask = std::move(shape);
  m_pBlendingAlpha = std::move(alpha);
  m_bBlendingDirty = false;
}

// Returns a copy of the mask with the pixels outside the blending shape cleared. It does not build
// the shape itself, so RebuildBlending must have run before. If the bit depths are not 8 and 1,
// the copy comes back uncut.
std::unique_ptr<CPictureInfo> CDrawObj::CreateBlendedMask() {
  EnsureMask();
  if (!m_pMask || !m_pBlendingShapeMask) return nullptr;
  auto copy = m_pMask->Clone();
  if (!copy || copy->GetBitCount() != 8 || m_pBlendingShapeMask->GetBitCount() != 1) return copy;
  const int width = copy->GetWidth(), height = copy->GetHeight();
  const int shapeWidth = m_pBlendingShapeMask->GetWidth(), shapeHeight = m_pBlendingShapeMask->GetHeight();
  const auto shapeBottomUp = m_pBlendingShapeMask->GetInfoHeader()->biHeight > 0;
  const auto maskBottomUp = copy->GetInfoHeader()->biHeight > 0;
  for (int y = 0; y < height; ++y) {
    // y counts from the top, so a bottom-up picture is read from its last row: with height 5, y =
    // 0 is row 4. Mask and shape are converted separately because their row orders may differ.
    uint8_t* row = copy->GetBits() + ptrdiff_t(maskBottomUp ? height - 1 - y : y) * copy->GetBytesPerLine();
    for (int x = 0; x < width; ++x) {
      bool inside = false;
      if (x < shapeWidth && y < shapeHeight) {
        const uint8_t* shapeRow = m_pBlendingShapeMask->GetBits() + ptrdiff_t(shapeBottomUp ? shapeHeight - 1 - y : y) *
                                                                        m_pBlendingShapeMask->GetBytesPerLine();
        // One bit per pixel, leftmost in the highest bit: x = 10 is byte 1, tested with 0x20.
        // Pixels beyond the shape's size count as outside.
        inside = (shapeRow[x >> 3] & (0x80 >> (x & 7))) != 0;
      }
      if (!inside) row[x] = 0;
    }
  }
  return copy;
}

// ---- masks and pictures -----------------------------------------------------------

void CDrawObj::UpdateMask() {
  // Drawing the mask draws the whole object at a pixel per document unit: it is made when a
  // shadow or blending next needs it, not at every change, nor for every object of a page
  // that is only shown or printed.
  m_pMask.reset();
  // The flag tells a mask not yet made from one that could not be made. The shadow picture and its
  // dirty flag are not touched, so a new shape in a box of the same size also needs
  // SetShadowDirty.
  m_bMaskDeferred = true;
}

void CDrawObj::EnsureMask() {
  if (!m_bMaskDeferred) return;
  // Cleared before the attempt, so a kind without a shape, for which CreateMask gives null, is not
  // asked again until the next UpdateMask.
  m_bMaskDeferred = false;
  m_pMask = CreateMask();
}

std::unique_ptr<CPictureInfo> CDrawObj::CreateMask() { return CreateMaskForRect(false, m_rect); }

std::unique_ptr<CPictureInfo> CDrawObj::GetMaskDib24(const CRect& rect) {
  EnsureMask();
  if (!m_pMask) return nullptr;
  return m_pMask->Trim(rect, 24);
}

namespace {
// Paints the object (without shadow) for the part `rect` of its content box `box` into
// a new 24-bit picture, over black or over a colour.
std::unique_ptr<CPictureInfo> Render(CDrawObj& object, const CRect& box, const CRect& rect, const COLORREF* fill) {
  if (rect.IsRectEmpty() || !CacheSizeAllowed(rect.Width(), rect.Height())) return nullptr;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&memory, rect.Width(), rect.Height())) return nullptr;
  CBitmap* old = memory.SelectObject(&bitmap);
  if (fill) memory.FillSolidRect(0, 0, rect.Width(), rect.Height(), *fill);
  // Moves the part's corner to pixel (0, 0), so the object can draw in document units: with
  // box.left 100 and rect.left 20, x = 120 lands in column 0. The clip below stays in document
  // units for the same reason.
  const CPoint oldOrigin = memory.SetViewportOrg(-(box.left + rect.left), -(box.top + rect.top));
  CRect clip = rect;
  clip.OffsetRect(box.left, box.top);
  object.DrawWithoutShadow(&memory, clip, false);
  memory.SetViewportOrg(oldOrigin);
  // Pending drawing must reach the bitmap, and the bitmap must leave the context, before its
  // pixels are read.
  memory.Flush();
  memory.SelectObject(old);
  return PictureFromBitmap(bitmap);
}
}  // namespace

std::unique_ptr<CPictureInfo> CDrawObj::RenderToDib(const CRect& rect) {
  return Render(*this, GetContentBoundingRect(), rect, nullptr);
}

std::unique_ptr<CPictureInfo> CDrawObj::RenderToDibOnColor(COLORREF color) {
  const CRect box = GetContentBoundingRect();
  if (box.IsRectEmpty()) return nullptr;
  return Render(*this, box, CRect(0, 0, box.Width(), box.Height()), &color);
}

// The mask is made afresh and the cached one left alone. Image and mask can each be null, for an
// empty box or a kind without a shape, so users of the snapshot must check both.
std::unique_ptr<CTransPicture> CDrawObj::CreateSnapshot() {
  auto snapshot = std::make_unique<CTransPicture>();
  snapshot->m_pImage = RenderToDibOnColor(0xFFFFFF);
  snapshot->m_pMask = CreateMask();
  return snapshot;
}

// ---- decorations ------------------------------------------------------------------

void CDrawObj::DrawFilledRect(CDC* dc) {
  if (!dc) return;
  CPen pen;
  CBrush brush;
  if (!pen.CreatePenIndirect(&m_logpen) || !brush.CreateBrushIndirect(&m_logbrush)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  const CRect box = GetBoundingRect();
  dc->Rectangle(&box);
  // The old pen and brush go back before the local ones are destroyed at the end of the function;
  // a GDI object must not be deleted while selected.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

namespace {
void StrokeCorners(CDC* dc, const CRect& rect, int angle) {
  POINT points[5];
  kv::GetRotatedCorners(rect, angle, points);
  // Polyline does not close a figure, so the first corner is repeated as the fifth point.
  points[4] = points[0];
  dc->Polyline(points, 5);
}
}  // namespace

void CDrawObj::DrawDottedOutline(CDC* dc) {
  if (!dc) return;
  CPen pen(PS_DASH, 1, 0xFFFF00);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  const int oldBkMode = dc->SetBkMode(TRANSPARENT);
  // In XOR mode, drawing the same outline a second time restores the pixels beneath, which lets it
  // be removed without a repaint.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  StrokeCorners(dc, m_rect, m_nAngle);
  dc->SetROP2(oldRop);
  dc->SetBkMode(oldBkMode);
  dc->SelectObject(static_cast<CBrush*>(oldBrush));
  dc->SelectObject(oldPen);
}

void CDrawObj::DrawHandles(CDC* dc, bool withRotation) {
  if (!dc) return;
  const int count = GetHandleCount();
  for (int i = 1; i <= count; ++i) {
    const CPoint p = GetHandle(i);
    // A locked object gets plain rectangles, an unlocked one inverted squares of 9 units centred
    // on the handle, from p.x - 4 to p.x + 4.
    if (m_bFixedObjRect || m_bFixedSizeObjRect)
      dc->Rectangle(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    else
      dc->PatBlt(p.x - 4, p.y - 4, 9, 9, PATINVERT);
  }
  if (withRotation) DrawRotationHandle(dc);
}

void CDrawObj::DrawRotationHandle(CDC* dc) {
  if (!dc || !m_bRotatable) return;
  const CPoint p = GetHandle(9);
  dc->Ellipse(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
}

void CDrawObj::DrawCenterCross(CDC* dc) {
  if (!dc) return;
  CPoint c;
  GetCenter(c);
  dc->MoveTo(c.x - 10, c.y);
  dc->LineTo(c.x + 10, c.y);
  dc->MoveTo(c.x, c.y - 10);
  dc->LineTo(c.x, c.y + 10);
}

void CDrawObj::DrawTracker(kv::DrawObjView* view) {
  if (!view) return;
  CDC* dc = view->GetTrackerDC();
  if (!dc) return;
  // Saving the whole state lets RestoreDC take the local pen out again before it is destroyed,
  // along with the brush and drawing mode.
  const int saved = dc->SaveDC();
  CPen pen(PS_DOT, 0, 0);
  dc->SelectObject(&pen);
  dc->SelectStockObject(HOLLOW_BRUSH);
  dc->SetROP2(R2_XORPEN);
  CRect rect = m_trackRect;
  // The tracking rect is relative to the page, while the tracker context draws in the view, so the
  // page origin is added to a copy and the stored rect stays unchanged.
  rect.OffsetRect(view->GetPageOrigin());
  StrokeCorners(dc, rect, kv::NormalizeAngle(m_nTrackAngle));
  dc->RestoreDC(saved);
  view->ReleaseTrackerDC(dc);
}
