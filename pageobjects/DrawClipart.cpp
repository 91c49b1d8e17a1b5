/*
 * Draws a clipart picture inside a frame, optionally under a mat whose window leaves part of the
 * picture visible. An unturned object is stretched straight from the item's picture, while a
 * turned one uses m_content, a copy mirrored and rotated in advance by RebuildContentImage.
 * Whatever changes the angle, mirroring, item or content position therefore has to rebuild
 * m_content and then call MarkChanged, which renews the mask and marks shadow and blending as out
 * of date. Archive and XML carry the item and the mat but not m_content; PrepareContent loads both
 * and builds the derived pictures.
 */
#include "pageobjects/DrawClipart.h"

#include <algorithm>
#include <cmath>

#include "editor/ShadowMask.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/TargetSection.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

IMPLEMENT_SERIAL(CDrawClipart, CDrawObj, 0)

namespace {
using kv::Normalized;

constexpr int kHatchDiagonalCross = 5;

// An elliptic clip region of `rect` (logical units) added to the context's clip.
class EllipseClip {
 public:
  EllipseClip(CDC* dc, bool active, CRect rect) : dc_(dc), active_(active) {
    if (!active_) return;
    rect.NormalizeRect();
    // Clip regions are measured in device units, unlike the rectangle passed in.
    dc_->LPtoDP(&rect);
    region_.CreateEllipticRgnIndirect(&rect);
    dc_->SelectClipRgn(&region_, RGN_AND);
  }
  ~EllipseClip() {
    if (active_) dc_->SelectClipRgn(nullptr);
  }
  EllipseClip(const EllipseClip&) = delete;
  EllipseClip& operator=(const EllipseClip&) = delete;

 private:
  CDC* dc_;
  bool active_;
  CRgn region_;
};

// Rounded (0.5 added, truncated) output coordinates of a rectangle scaled into `o`.
CRect MapIntoOutput(const CRect& r, const CRect& o, double sx, double sy) {
  const auto round = [](double v) { return int(v + 0.5); };
  // Only the corner of `o` counts, as the offset; its size does not. With r.left 10, width 20,
  // o.left 100 and sx 0.5 the result runs from 105 to 115.
  return CRect(round(r.left * sx + o.left), round(r.top * sy + o.top), round(r.left * sx + o.left + r.Width() * sx),
               round(r.top * sy + o.top + r.Height() * sy));
}

}  // namespace

CDrawClipart::CDrawClipart() {
  m_logpen = LOGPEN{PS_INSIDEFRAME, {1, 1}, 0};
  m_logbrush = LOGBRUSH{BS_HATCHED, 0x808080, kHatchDiagonalCross};
  m_bContentPos = true;
  m_bShadowShow = false;
  m_bShadowCustom = true;
}

CDrawClipart::CDrawClipart(const CRect& rect, std::unique_ptr<kv::ClipartItem> item) : CDrawClipart() {
  m_rect = rect;
  // Equal to the frame from the start, so CommitTrackRect sees a size change only after real
  // tracking.
  m_trackRect = rect;
  m_nContentScale = 100;
  m_pItem = std::move(item);
  MarkChanged();
}

CDrawClipart::~CDrawClipart() = default;

void CDrawClipart::MarkChanged() {
  UpdateMask();
  SetShadowDirty(true);
  SetBlendingDirty(true);
}

// ---- item, mat, wizard flag -----------------------------------------------------------

void CDrawClipart::SetItem(std::unique_ptr<kv::ClipartItem> item) {
  if (!item) return;
  // The shadow was made from the old item's outline and must not outlive it.
  m_pShadowImage.reset();
  m_pItem = std::move(item);
  RebuildContentImage();
  MarkChanged();
  MarkModified();
}

void CDrawClipart::SetMat(std::unique_ptr<kv::MatItem> mat) {
  m_pMat = std::move(mat);
  if (m_pMat) {
    // A new mat is turned to the present content size and angle at once, as FitMat does later
    // whenever one of them changes.
    const CRect content = Normalized(GetContentRect());
    m_pMat->RotateImage(CSize(content.Width(), content.Height()), m_nAngle);
  }
}

void CDrawClipart::FitMat() {
  if (!MatLoaded()) return;
  const CRect content = Normalized(GetContentRect());
  m_pMat->RotateImage(CSize(content.Width(), content.Height()), m_nAngle);
}

void CDrawClipart::SetWizardObject(bool wizard) {
  if (wizard == m_bWizardObject) return;
  m_bWizardObject = wizard;
  MarkModified();
}

// ---- content picture --------------------------------------------------------------

void CDrawClipart::RebuildContentImage() {
  // Freed first, so without loaded data, with an empty content rectangle or with a size that
  // CacheSizeAllowed refuses, m_content stays empty instead of showing an outdated picture.
  m_content.Free();
  if (m_pItem && m_pItem->IsDataLoaded()) {
    const CRect content = Normalized(GetContentRect());
    const CSize size(content.Width(), content.Height());
    if (size.cx > 0 && size.cy > 0 && kv::CacheSizeAllowed(size.cx, size.cy)) {
      if (m_bMirrorH || m_bMirrorV) {
        CTransPicture mirrored;
        // Mirroring works on a copy, so the item's own picture keeps its orientation. It has to
        // come before the rotation: mirroring a turned picture would reverse the direction of the
        // turn.
        mirrored.CopyFrom(m_pItem->GetPicture());
        if (m_bMirrorH) mirrored.CreateMirroredH(mirrored);
        if (m_bMirrorV) mirrored.CreateMirroredV(mirrored);
        m_content.CreateRotated(mirrored, size, m_nAngle);
      } else {
        m_content.CreateRotated(m_pItem->GetPicture(), size, m_nAngle);
      }
    }
  }
  UpdateMask();
}

CRect CDrawClipart::GetContentRectOf(const CRect& rect) const {
  // Until the picture is loaded its proportions are unknown and the whole frame counts as content.
  // Rectangles worked out before loading can therefore differ from those after it.
  if (!m_bContentPos || !IsReady()) return rect;
  const CSize picture = m_pItem->GetPictureSize();
  if (picture.cx <= 0 || picture.cy <= 0) return rect;
  return kv::FitCentred(rect, picture.cx, picture.cy);
}

CRect CDrawClipart::InsetToMatWindow(const CRect& rect, bool round) const {
  if (!MatLoaded()) return rect;
  const int imageWidth = m_pMat->GetImageWidth();
  const int imageHeight = m_pMat->GetImageHeight();
  if (imageWidth <= 0 || imageHeight <= 0) return rect;
  // The window of the mat's picture: its top-left corner and size, as MapWindowRect sees it.
  CRect window;
  m_pMat->MapWindowRect(window, CRect(0, 0, imageWidth, imageHeight));
  // Scale from the pixels of the mat's picture to `rect`. With a picture 400 wide, a window 320
  // wide starting at 40 and a rectangle 200 wide, gx is 0.5: the window starts 20 in and is 160
  // wide.
  const double gx = double(rect.Width()) / imageWidth;
  const double gy = double(rect.Height()) / imageHeight;
  // Edges at 0 and 1 are taken as they are; from 2 on the window starts a pixel further out.
  const int left = window.left;
  const int top = window.top;
  // `round` affects only the offset of the corner, while width and height are always truncated. An
  // offset of 20.5 becomes 21 with rounding and 20 without.
  const auto inset = [round](double v) { return round ? int(v + 0.5) : int(v); };
  CRect result;
  result.left = rect.left + inset(left * gx);
  result.right = result.left + int(window.Width() * gx);
  result.top = rect.top + inset(top * gy);
  result.bottom = result.top + int(window.Height() * gy);
  return result;
}

// ---- drawing ----------------------------------------------------------------------

void CDrawClipart::DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) {
  if (!dc) return;
  if (!IsReady()) {
    DrawFilledRect(dc);
  } else {
    const CRect content = Normalized(GetContentRectOf(rect));
    const CRect matBounds = GetRotatedBoundingRect(content, m_nAngle);
    // The window is cut out before turning, because the mat's window is known only for its
    // unturned picture. The mat itself covers matBounds, the picture only `inner`.
    CRect inner = GetRotatedBoundingRect(InsetToMatWindow(content, false), m_nAngle);
    {
      // The braces end this clip before the mat is drawn; otherwise the mat would be confined to
      // its own opening. It is set before the zoom below, so an enlarged picture is still cut off
      // at the window.
      EllipseClip ellipse(dc, MatLoaded() && m_pMat->IsEllipse(), inner);
      const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
      if (m_nContentScale != 100) {
        // Half the extra size goes to each side. With a width of 200 and a scale of 150, dx is 50
        // and the picture becomes 300 wide; with a scale of 50, dx is -50 and 100 remain.
        const int dx = inner.Width() / 2 * (m_nContentScale - 100) / 100;
        const int dy = inner.Height() / 2 * (m_nContentScale - 100) / 100;
        inner.InflateRect(dx, dy);
      }
      // Multiples of 3600 count as unturned. m_content already holds the mirroring, so this branch
      // needs no swapped edges.
      if (m_nAngle % 3600 != 0) {
        m_content.DrawClipped(dc, inner, clip, output);
      } else {
        RECT meet;
        if (IntersectRectInclusive(inner, clip, meet)) {
          // A mirrored destination mirrors the stretch.
          CRect target = inner;
          CRect visible(meet);
          // Target and visible part are swapped together so that both run in the same direction: a
          // target from 10 to 110 becomes 110 to 10, and a visible part from 30 to 60 becomes 60
          // to 30.
          if (m_bMirrorH) {
            std::swap(target.left, target.right);
            std::swap(visible.left, visible.right);
          }
          if (m_bMirrorV) {
            std::swap(target.top, target.bottom);
            std::swap(visible.top, visible.bottom);
          }
          m_pItem->GetPicture().DrawClipped(dc, target, visible, output);
        }
      }
      dc->SetStretchBltMode(oldMode);
    }
    // Drawn last, so that the mat covers the edges of the picture.
    if (MatLoaded()) MatPicture().Draw(dc, matBounds, output);
  }
  if (m_bWizardObject && m_bShowWizardMark) DrawWizardMark(dc, clip, output);
}

void CDrawClipart::DrawWizardMark(CDC* dc, const CRect&, bool) {
  if (!dc) return;
  CPen pen;
  // Fails before anything is selected, so the context is left as it was.
  if (!pen.CreatePen(PS_DASH, 1, 0xFF0000)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  const int oldBkMode = dc->SetBkMode(TRANSPARENT);
  // With XOR, drawing the same outline a second time removes it again.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  POINT corners[5];
  kv::GetRotatedCorners(m_rect, m_nAngle, corners);
  // Polyline does not close a figure by itself, so the first corner is repeated.
  corners[4] = corners[0];
  dc->Polyline(corners, 5);
  dc->SetROP2(oldRop);
  dc->SetBkMode(oldBkMode);
  dc->SelectObject(static_cast<CBrush*>(oldBrush));
  // The local pen has to be out of the context before it is destroyed at the end of the method.
  dc->SelectObject(oldPen);
}

bool CDrawClipart::DrawInClip(const CRect& clip, CDC* dc) {
  RECT meet;
  if (!IntersectRectInclusive(Normalized(GetExtentWithShadow()), clip, meet)) return true;
  const CRect area(meet);
  // An intersection can be reported and still have no area; then nothing is drawn. The result is
  // true in every case.
  if (!area.IsRectEmpty() && IsReady()) Draw(dc, area, kv::IsRenderingForOutput());
  return true;
}

const CTransPicture& CDrawClipart::MatPicture() const {
  // Callers make sure that there is a mat. Its unturned picture stands in as long as no valid
  // rotated one exists.
  return m_pMat->GetRotatedPicture().IsValid() ? m_pMat->GetRotatedPicture() : m_pMat->GetPicture();
}

bool CDrawClipart::DrawPlain(CDC* dc, const CRect& rect, const CRect& matRect) {
  if (m_pItem) {
    // A part that the object does not have is no failure, but one that is present without loaded
    // data is. An unloaded item also ends the call before the mat is drawn.
    if (!m_pItem->IsDataLoaded()) return false;
    EllipseClip ellipse(dc, MatLoaded() && m_pMat->IsEllipse(), rect);
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    m_pItem->GetPicture().DrawClipped(dc, rect, rect, false);
    dc->SetStretchBltMode(oldMode);
  }
  if (m_pMat) {
    if (!m_pMat->IsDataLoaded()) return false;
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    MatPicture().Draw(dc, matRect, false);
    dc->SetStretchBltMode(oldMode);
  }
  return true;
}

void CDrawClipart::Scale(CDC* dc, float sx, float sy) {
  if (!dc) return;
  const auto scaled = [sx, sy](const CRect& r) {
    // Truncated, not rounded: an edge at 105 with a factor of 0.5 lands on 52.
    return CRect(int(r.left * sx), int(r.top * sy), int(r.right * sx), int(r.bottom * sy));
  };
  const CRect bounds = scaled(GetRotatedBoundingRect(Normalized(m_rect), m_nAngle));
  DrawPlain(dc, InsetToMatWindow(bounds, false), bounds);
}

void CDrawClipart::DrawScaled(CDC* dc, const CRect& o, float sx, float sy, int flags) {
  if (!dc) return;
  const CRect frame = Normalized(m_rect);
  CRect q = MapIntoOutput(GetRotatedBoundingRect(frame, m_nAngle), o, sx, sy);
  // `q` takes the mat and `s` the picture. The window is cut out in page units, with rounded
  // offsets, before it is turned and mapped to the output.
  CRect s = MapIntoOutput(GetRotatedBoundingRect(InsetToMatWindow(frame, true), m_nAngle), o, sx, sy);
  if (flags & 1) {
    for (CRect* r : {&q, &s}) {
      r->left = o.right - r->left;
      r->right = o.right - r->right;
    }
  }
  if (flags & 4) {
    // Half a turn about the centre of the output rectangle.
    const int cx = int((o.left + o.right) / 2.0 + 0.5);
    const int cy = int((o.top + o.bottom) / 2.0 + 0.5);
    // Each edge is reflected at the centre. In an output from 0 to 800 cx is 400, so an edge at
    // 100 moves to 700 and one at 300 to 500. Left and right, and top and bottom, thus change
    // order, and mirroring both ways equals half a turn.
    for (CRect* r : {&q, &s}) *r = CRect(2 * cx - r->left, 2 * cy - r->top, 2 * cx - r->right, 2 * cy - r->bottom);
  }
  DrawPlain(dc, s, q);
}

// ---- shadow, mask, region, extent ----------------------------------------------------

void CDrawClipart::RebuildShadow() {
  m_pShadowImage.reset();
  std::unique_ptr<CPictureInfo> source;
  // A turned object takes its outline from m_content, which is already mirrored and turned and
  // only needs scaling. An unturned one takes it from the item's mask, which still has to be
  // flipped.
  if (m_nAngle % 3600 != 0) {
    const CRect box = GetContentBoundingRect();
    if (m_content.m_pMask && kv::CacheSizeAllowed(box.Width(), box.Height()))
      source = m_content.m_pMask->Scale(CSize(box.Width(), box.Height()), 8, 0);
  } else if (IsReady() && m_pItem->GetPicture().m_pMask) {
    const CRect content = Normalized(GetContentRect());
    if (kv::CacheSizeAllowed(content.Width(), content.Height())) {
      source = m_pItem->GetPicture().m_pMask->Scale(CSize(content.Width(), content.Height()), 8, 0);
      if (source && m_bMirrorH) source = source->Flip(1);
      if (source && m_bMirrorV) source = source->FlipVertical();
    }
  }
  // Without a mask, or with a size that is not allowed, there is no shadow picture and
  // m_bShadowDirty stays as it was.
  if (!source) return;
  source->MakeGrayscale();
  source->NormalizeGrayPalette();
  // The shadow size is raised to at least 2, so a setting of 0 or 1 gives the same mask as 2.
  m_pShadowImage = CreateShadowMask(*source, std::max(GetEffectiveShadow().size, 2));
  m_bShadowDirty = false;
}

std::unique_ptr<CPictureInfo> CDrawClipart::CreateMaskForRect(bool, const CRect& rect) {
  std::unique_ptr<CPictureInfo> mask;
  // Chooses between the item's mask and that of m_content just as RebuildShadow does, but for a
  // rectangle given by the caller. The result is null when there is no mask or the size is not
  // allowed.
  if (m_nAngle % 3600 == 0 && IsReady() && m_pItem->GetPicture().m_pMask) {
    const CRect content = Normalized(GetContentRectOf(rect));
    if (!kv::CacheSizeAllowed(content.Width(), content.Height())) return nullptr;
    mask = m_pItem->GetPicture().m_pMask->Scale(CSize(content.Width(), content.Height()), 8, 0);
    if (mask && m_bMirrorH) mask = mask->Flip(1);
    if (mask && m_bMirrorV) mask = mask->FlipVertical();
  } else if (m_nAngle % 3600 != 0 && m_content.m_pMask) {
    const CRect box = GetContentBoundingRectOf(rect);
    if (!kv::CacheSizeAllowed(box.Width(), box.Height())) return nullptr;
    mask = m_content.m_pMask->Scale(CSize(box.Width(), box.Height()), 8, 0);
  }
  if (mask) mask->NormalizeGrayPalette();
  return mask;
}

std::unique_ptr<CRgn> CDrawClipart::CreateContentRegion() const { return CreateRotatedRegion(GetContentRect()); }

CRect CDrawClipart::GetExtentWithShadow() const {
  CRect extent = CDrawObj::GetExtentWithShadow();
  // The wizard mark runs along the frame and is repainted with the object.
  if (m_bWizardObject && m_bShowWizardMark) {
    RECT united;
    // DrawInClip tests the clip against this extent. The content can be smaller than the frame, so
    // without the union a clip that meets only the mark would be skipped.
    UnionRectByValue(extent, Normalized(GetBoundingRect()), united);
    extent = CRect(united);
  }
  return extent;
}

// ---- geometry ---------------------------------------------------------------------

bool CDrawClipart::SetAngle(int angle) {
  const bool changed = CDrawObj::SetAngle(angle);
  if (changed) {
    // The content is rebuilt first, because the mask of a turned object is taken from it.
    RebuildContentImage();
    MarkChanged();
    FitMat();
  }
  return changed;
}

void CDrawClipart::CommitTrackRect() {
  // Compared before the base class commits the tracked rectangle, while both sizes are still at
  // hand.
  const bool sizeChanged = m_trackRect.Width() != m_rect.Width() || m_trackRect.Height() != m_rect.Height();
  CDrawObj::CommitTrackRect();
  if (!sizeChanged) return;
  // An unturned object is stretched to its rectangle at each drawing, so only a turned one needs
  // new pictures after a resize. A mere move has already returned above.
  if (m_nAngle != 0) {
    RebuildContentImage();
    FitMat();
  }
  SetShadowDirty(true);
  SetBlendingDirty(true);
}

void CDrawClipart::TrackResize(const CRect& rect) { m_trackRect = rect; }

void CDrawClipart::SetTrackRect(const CRect& rect, kv::DrawObjView* view) {
  // The absolute values let a rectangle dragged past its opposite edge through. One at or below
  // the minimum is ignored, and the last accepted rectangle stays.
  if (std::abs(rect.Width()) <= GetMinWidth() || std::abs(rect.Height()) <= GetMinHeight()) return;
  if (rect == m_trackRect) return;
  if (m_bTrackerShown && view) DrawTracker(view);
  TrackResize(rect);
  if (view) DrawTracker(view);
  MarkModified();
}

void CDrawClipart::SetContentPos(bool contentPos) {
  CDrawObj::SetContentPos(contentPos);
  if (!m_pItem) return;
  RebuildContentImage();
  MarkChanged();
}

void CDrawClipart::SetMirrorH(bool mirror) {
  // The base class goes first, since RebuildContentImage reads the mirror flag.
  CDrawObj::SetMirrorH(mirror);
  RebuildContentImage();
  MarkChanged();
}

void CDrawClipart::SetMirrorV(bool mirror) {
  CDrawObj::SetMirrorV(mirror);
  RebuildContentImage();
  MarkChanged();
}

bool CDrawClipart::PrepareContent() {
  if (m_pItem) {
    if (!m_pItem->IsDataLoaded() && !m_pItem->LoadData()) return false;
    // Comes before the mat is fitted: the content rectangle depends on the proportions of the
    // loaded picture, and FitMat sizes the mat to it.
    RebuildContentImage();
  }
  if (m_pMat) {
    if (!m_pMat->IsDataLoaded() && !m_pMat->LoadData()) return false;
    FitMat();
  }
  MarkChanged();
  return true;
}

// ---- copies, search, size ---------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawClipart::Clone() const { return CloneAs<CDrawClipart>(); }

void CDrawClipart::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  const auto* clipart = dynamic_cast<const CDrawClipart*>(other);
  if (!clipart) return;
  m_bWizardObject = clipart->m_bWizardObject;
  m_bShowWizardMark = clipart->m_bShowWizardMark;
  // Item and mat are cloned, so each object owns its own. A source of another class has supplied
  // only the base part by now.
  m_pItem = clipart->m_pItem ? clipart->m_pItem->CloneClipart() : nullptr;
  m_content.CopyFrom(clipart->m_content);
  m_pMat = clipart->m_pMat ? clipart->m_pMat->CloneMat() : nullptr;
}

bool CDrawClipart::ContainsAnyKeyword(const StringList& keywords, bool, bool searchTitles, bool) const {
  if (!searchTitles) return false;
  return (m_pItem && m_pItem->ItemUrlContainsAny(keywords)) || (m_pMat && m_pMat->ItemUrlContainsAny(keywords));
}

uint64_t CDrawClipart::GetDataSize() const {
  // The prepared copy counts in addition to the item's and the mat's own data.
  uint64_t size = uint64_t(m_content.GetMemorySize());
  if (m_pItem) size += m_pItem->GetDataSize();
  if (m_pMat) size += m_pMat->GetDataSize();
  return size;
}

// ---- persistence ------------------------------------------------------------------

bool CDrawClipart::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  return m_pItem && m_pItem->SaveToPool(handle, offset);
}

bool CDrawClipart::ReadDataBlock(uint32_t handle, uint64_t& offset) {
  return handle != 0 && m_pItem && m_pItem->LoadFromPool(handle, offset);
}

XmlElement CDrawClipart::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "clipart");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  SetAttribute(properties, "wizobj", m_bWizardObject ? "true" : "false");
  AddChild(element, properties, -1);
  if (m_pItem) AddChild(properties, kv::WriteItemReference(doc, "clipart", *m_pItem), -1);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  return element;
}

void CDrawClipart::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  std::string wizard;
  if (GetAttribute(properties, "wizobj", wizard)) m_bWizardObject = kv::EqualsNoCase(wizard, "true");
  XmlCollection children = GetChildren(properties);
  // A missing or unreadable reference leaves the present item or mat in place. No pictures are
  // built here; PrepareContent does that.
  if (XmlElement clipart = GetChildItemByName(children, "clipart"))
    if (auto item = kv::ReadItemReference<kv::ClipartItem>(clipart, 3, SideItemSource())) m_pItem = std::move(item);
  if (XmlElement frame = GetChildItemByName(children, "frame"))
    if (auto mat = kv::ReadItemReference<kv::MatItem>(frame, 2, SideItemSource())) m_pMat = std::move(mat);
}

void CDrawClipart::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Reading depends on this exact order: the two flags, then for the item and the mat in turn a
    // 1 followed by its data, or a lone 0.
    ar << int32_t(m_bWizardObject ? 1 : 0) << int32_t(m_bShowWizardMark ? 1 : 0);
    ar << int32_t(m_pItem ? 1 : 0);
    if (m_pItem) m_pItem->Serialize(ar);
    ar << int32_t(m_pMat ? 1 : 0);
    if (m_pMat) m_pMat->Serialize(ar);
    return;
  }
  int32_t value = 0;
  ar >> value;
  m_bWizardObject = value != 0;
  ar >> value;
  m_bShowWizardMark = value != 0;
  ar >> value;
  // Dropped before the marker is looked at, so an archive without an item leaves the object
  // without one.
  m_pItem.reset();
  if (value != 0) {
    auto item = kv::CreateEmptyAlbumItem<kv::ClipartItem>(3, SideItemSource());
    // Without an object to read into, the item's data could not be consumed and all that follows
    // would be misread, so reading stops here.
    if (!item) throw kv::ArchiveError("no clipart items to read into");
    item->Serialize(ar);
    m_pItem = std::move(item);
  }
  ar >> value;
  m_pMat.reset();
  if (value != 0) {
    auto mat = kv::CreateEmptyAlbumItem<kv::MatItem>(2, SideItemSource());
    if (!mat) throw kv::ArchiveError("no mat items to read into");
    mat->Serialize(ar);
    m_pMat = std::move(mat);
  }
}
