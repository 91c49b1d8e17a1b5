#include "pageobjects/DrawPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/PixelBlend.h"
#include "editor/ShadowMask.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/TargetSection.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

using kv::Normalized;

IMPLEMENT_SERIAL(CDrawPicture, CDrawObj, 0)

namespace {

// The picture fitted into `limit` x `limit` (never enlarged); empty for an empty picture.
CSize FittedSize(int width, int height, int limit) {
  if (width <= 0 || height <= 0) return CSize(0, 0);
  const double ratio = std::min({double(limit) / width, double(limit) / height, 1.0});
  return CSize(std::max(1, int(width * ratio)), std::max(1, int(height * ratio)));
}

std::unique_ptr<CPictureInfo> Mirrored(std::unique_ptr<CPictureInfo> picture, bool mirrorH, bool mirrorV) {
  if (picture && mirrorH) {
    if (auto flipped = picture->Flip(1)) picture = std::move(flipped);
  }
  if (picture && mirrorV) {
    if (auto flipped = picture->FlipVertical()) picture = std::move(flipped);
  }
  return picture;
}

}  // namespace

CDrawPicture::CDrawPicture() { m_bContentPos = true; }

CDrawPicture::CDrawPicture(const CRect& rect, std::unique_ptr<kv::PhotoItem> item) : CDrawObj(rect) {
  m_bContentPos = true;
  SetItem(std::move(item), true);
}

CDrawPicture::~CDrawPicture() {
  DropItem();
  if (m_nMemHandle != 0)
    if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(m_nMemHandle);
}

void CDrawPicture::MarkChanged() {
  UpdateMask();
  SetShadowDirty(true);
  SetBlendingDirty(true);
}

// ---- item -------------------------------------------------------------------------

void CDrawPicture::DropItem() {
  m_pFinished.reset();
  if (!m_pItem) return;
  if (m_bRegistered) {
    if (m_pSheet) m_pSheet->ReleaseImageReference(m_pItem);
  } else {
    delete m_pItem;
  }
  m_pItem = nullptr;
  m_bRegistered = false;
}

void CDrawPicture::RegisterItem() {
  if (!m_pItem || m_bRegistered || !m_pSheet) return;
  auto* shared = dynamic_cast<kv::PhotoItem*>(m_pSheet->AddImageReference(m_pItem));
  if (!shared) return;  // no project registry: the item stays the object's
  // The registry owns the instance from here on, loaded or not.
  m_pItem = shared;
  m_bRegistered = true;
}

void CDrawPicture::SetItem(std::unique_ptr<kv::PhotoItem> item, bool rebuild) {
  DropItem();
  m_pItem = item.release();
  if (m_pItem) m_refusedUrl.clear();
  if (m_pItem && m_pSheet && m_pSheet->BelongsToProject() && m_pItem->IsDataLoaded()) RegisterItem();
  if (rebuild) MarkChanged();
  MarkModified();
}

void CDrawPicture::ReplaceItem(std::unique_ptr<kv::PhotoItem> item) {
  if (!item) return;
  // A registered item is the project's: it is given back there, never deleted here.
  DropItem();
  m_pItem = item.release();
  m_refusedUrl.clear();
  MarkChanged();
  MarkModified();
}

std::unique_ptr<kv::PhotoItem> CDrawPicture::DetachItem() {
  if (!m_pItem) return nullptr;
  if (!m_bRegistered) {
    std::unique_ptr<kv::PhotoItem> item(m_pItem);
    m_pItem = nullptr;
    return item;
  }
  std::unique_ptr<kv::PhotoItem> copy = m_pItem->ClonePhoto();
  DropItem();
  return copy;
}

void CDrawPicture::SetOperations(const CPictureOperationList& operations) {
  m_operations.clear();
  m_pFinished.reset();
  for (const auto& operation : operations)
    if (operation) m_operations.push_back(operation->Clone());
}

void CDrawPicture::KeepFinishedPicture(std::shared_ptr<CPictureInfo> picture) {
  m_pFinished.reset();
  const CPictureInfo* photo = m_pItem ? m_pItem->GetImage() : nullptr;
  // Only what the operations make of a 24-bit photo is the picture they make here: the
  // editor works on 24-bit copies. A bottom-up 24-bit result is what output draws.
  if (!picture || !picture->IsValid() || !picture->Is24Bit() || picture->GetHeight() <= 0 || !photo ||
      !photo->IsValid() || !photo->Is24Bit() || m_operations.empty())
    return;
  m_pFinished = std::move(picture);
  m_pFinishedFrom = photo;
}

CPictureInfo* CDrawPicture::GetFinishedPicture() const {
  if (!m_pFinished || !m_pItem || m_pItem->GetImage() != m_pFinishedFrom) return nullptr;
  return m_pFinished.get();
}

void CDrawPicture::SetStencilItem(std::unique_ptr<kv::StencilItem> item) {
  m_stencil.SetItem(std::move(item));
  RebuildStencilMask();
  MarkModified();
}

void CDrawPicture::SetMat(std::unique_ptr<kv::MatItem> mat) {
  m_pMat = std::move(mat);
  RebuildImage(false);
}

// ---- side and project -------------------------------------------------------------

void CDrawPicture::AttachToSheet(kv::DrawObjSheet* sheet) {
  if (!sheet) return;
  if (m_bRegistered && sheet == m_pSheet) return;
  // A shared item belongs to the project of the side it was registered on.
  if (m_bRegistered) DetachFromSheet();
  m_pSheet = sheet;
  m_bAttached = true;
  if (m_pItem && m_pItem->IsDataLoaded() && sheet->BelongsToProject()) RegisterItem();
  if (sheet->BelongsToProject()) m_displayed.SetStore(sheet->GetSharedPictureHost());
}

void CDrawPicture::DetachFromSheet() {
  if (!m_pSheet) return;
  if (m_bRegistered) {
    std::unique_ptr<kv::PhotoItem> copy = m_pItem->ClonePhoto();
    DropItem();
    m_pItem = copy.release();
  }
  m_displayed.SetStore(nullptr);
  m_pSheet = nullptr;
  m_bAttached = false;
}

void CDrawPicture::AddResourceReference() {
  if (m_pItem && m_bRegistered && m_pSheet) m_pSheet->NotifyResourceUsed(m_pItem);
}

void CDrawPicture::RemoveResourceReference() {
  if (m_pItem && m_bRegistered && m_pSheet) m_pSheet->NotifyResourceUnused(m_pItem);
}

bool CDrawPicture::PrepareContent() {
  if (!m_pItem) {
    // An empty frame may carry a mat and a stencil of its own; a refused photo counts as
    // one that could not be loaded.
    const bool matLoaded = !m_pMat || m_pMat->IsDataLoaded() || m_pMat->LoadData();
    const bool stencilLoaded = m_stencil.LoadItem();
    RebuildImage(false);
    MarkChanged();
    return matLoaded && stencilLoaded && m_refusedUrl.empty();
  }
  if (m_pSheet && !m_bRegistered && m_pSheet->BelongsToProject()) RegisterItem();
  // Every step runs, whatever failed before.
  const bool itemLoaded = m_pItem->LoadPicture();
  const bool reloaded = ReloadImage(true);
  const bool matLoaded = !m_pMat || m_pMat->IsDataLoaded() || m_pMat->LoadData();
  const bool stencilLoaded = m_stencil.LoadItem();
  RebuildImage(false);
  MarkChanged();
  return itemLoaded && reloaded && matLoaded && stencilLoaded;
}

bool CDrawPicture::SwapOutData() {
  m_displayed.DetachPicture();
  m_pFinished.reset();
  if (!m_pItem) return true;
  // A shared item stays loaded for the other pictures that show it: this one gives its use
  // back and goes on with a private copy, registered again when it is prepared.
  if (m_bRegistered) {
    std::unique_ptr<kv::PhotoItem> copy = m_pItem->ClonePhoto();
    DropItem();
    m_pItem = copy.release();
  }
  m_pItem->FreeData();
  return true;
}

bool CDrawPicture::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  if (!m_pItem) return false;
  const bool written = m_pItem->WriteDataBlock(handle, offset);
  m_rotated.Free();
  return written;
}

bool CDrawPicture::ReadDataBlock(uint32_t handle, uint64_t& offset) {
  if (handle == 0 || !m_pItem || !m_pItem->ReadDataBlock(handle, offset)) return false;
  ReloadImage(true);
  RebuildImage(true);
  return true;
}

// ---- pictures ---------------------------------------------------------------------

std::unique_ptr<CPictureInfo> CDrawPicture::BuildImage(bool applyOperations, int limit, unsigned sizeFlags,
                                                       bool keepCrops) {
  CPictureInfo* source = m_pItem ? m_pItem->GetImage() : nullptr;
  if (!source || !source->IsValid()) return nullptr;
  // The operations read the item's photo and each other's results; none changes what it
  // reads, so the photo itself is not copied first.
  std::unique_ptr<CPictureInfo> made;
  const CPictureInfo* work = source;
  // What picture editing made of the photo with these operations is their result already.
  const CPictureInfo* finished = applyOperations ? GetFinishedPicture() : nullptr;
  if (finished) work = finished;
  if (applyOperations && !finished) {
    for (const auto& operation : m_operations) {
      // An operation that gives nothing (an effect no plug-in offers) leaves the picture.
      std::unique_ptr<CPictureInfo> result = kv::ApplyPictureOperation(*work, *operation);
      if (!result) continue;
      if (keepCrops && dynamic_cast<CPictureOperationCrop*>(operation.get())) operation->SetPicture(result->Clone());
      made = std::move(result);
      work = made.get();
    }
  }
  // The operations' result is a picture of this object's own: where it is shown at its own
  // size it is handed on as it is, since a copy would be the same pixels at the cost of
  // another photo's worth of memory and time (a print of a large photo builds it whole).
  if (made && made->Is24Bit() && made->GetHeight() > 0) {
    const CSize own(made->GetWidth(), made->GetHeight());
    if (limit <= 0 || FittedSize(own.cx, own.cy, limit) == own) return Mirrored(std::move(made), m_bMirrorH, m_bMirrorV);
  }
  return DisplayedFrom(*work, limit, sizeFlags);
}

std::unique_ptr<CPictureInfo> CDrawPicture::DisplayedFrom(const CPictureInfo& picture, int limit,
                                                           unsigned sizeFlags) const {
  const int width = picture.GetWidth();
  const int height = std::abs(picture.GetHeight());
  const CSize size = limit > 0 ? FittedSize(width, height, limit) : CSize(width, height);
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  // Scaled also at its own size: the displayed picture is always a 24-bit copy.
  return Mirrored(picture.Scale(size, 24, sizeFlags), m_bMirrorH, m_bMirrorV);
}

bool CDrawPicture::BuildPreviewImage(bool applyOperations) {
  return ShowPreview(BuildImage(applyOperations, kPreviewLimit, 0, true));
}

bool CDrawPicture::ShowComputedPreview(const CPictureInfo& computed) {
  if (!computed.IsValid()) return false;
  return ShowPreview(DisplayedFrom(computed, kPreviewLimit, 0));
}

bool CDrawPicture::ShowPreview(std::unique_ptr<CPictureInfo> picture) {
  if (!picture) return false;
  if (m_pSheet && m_pSheet->BelongsToProject()) m_displayed.SetStore(m_pSheet->GetSharedPictureHost());
  m_displayed.SetPicture(std::move(picture));
  return true;
}

bool CDrawPicture::BuildFullResolutionImage(bool applyOperations) {
  std::unique_ptr<CPictureInfo> picture = BuildImage(applyOperations, 0, 4, false);
  if (!picture) return false;
  m_displayed.SetPicture(std::move(picture));
  return true;
}

bool CDrawPicture::ReloadImage(bool applyOperations) {
  m_displayed.DetachPicture();
  return BuildPreviewImage(applyOperations);
}

namespace {

// The picture scaled into the limit of pictures handed in; null when it fits already.
std::unique_ptr<CPictureInfo> ScaledIntoHandedInLimit(const CPictureInfo& picture) {
  const int width = picture.GetWidth();
  const int height = std::abs(picture.GetHeight());
  if (width <= 0 || height <= 0) return nullptr;
  const double ratio = std::min(double(CDrawPicture::kHandedInLimit) / width, double(CDrawPicture::kHandedInLimit) / height);
  if (ratio >= 1.0) return nullptr;
  return picture.Scale(CSize(std::max(1, int(width * ratio)), std::max(1, int(height * ratio))), 24, 0);
}

}  // namespace

std::unique_ptr<CPictureInfo> CDrawPicture::FittedCopy(const CPictureInfo& picture) {
  if (auto scaled = ScaledIntoHandedInLimit(picture)) return scaled;
  return picture.Clone();
}

void CDrawPicture::SetImage(std::unique_ptr<CPictureInfo> picture, bool mirror, bool keepAsIs) {
  m_displayed.DetachPicture();
  if (picture && !keepAsIs)
    if (auto scaled = ScaledIntoHandedInLimit(*picture)) picture = std::move(scaled);
  if (mirror) picture = Mirrored(std::move(picture), m_bMirrorH, m_bMirrorV);
  m_displayed.SetPicture(std::move(picture));
}

CRect CDrawPicture::TargetRect() const {
  const CRect content = Normalized(GetContentRect());
  CRect target = content;
  if (MatLoaded()) m_pMat->MapWindowRect(target, content);
  return target;
}

void CDrawPicture::RebuildImage(bool skipStencil) {
  if (m_pItem) {
    RebuildRotatedImage(m_displayed.GetPicture(), m_nAngle, skipStencil);
  } else if (!skipStencil) {
    // An empty frame has no picture to turn: its mat and stencil follow its size and angle.
    const CRect content = Normalized(GetContentRect());
    if (MatLoaded()) m_pMat->RotateImage(CSize(content.Width(), content.Height()), m_nAngle);
    RebuildStencilMask();
  }
}

bool CDrawPicture::RebuildRotatedImage(const CPictureInfo* picture, int angle, bool skipStencil) {
  const CRect content = Normalized(GetContentRect());
  m_rotated.Free();
  if (!skipStencil && MatLoaded()) m_pMat->RotateImage(CSize(content.Width(), content.Height()), angle);
  const CRect target = TargetRect();
  bool turned = true;
  if (angle % 3600 != 0) {
    if (!picture) {
      turned = false;
    } else if (target.Width() > 0 && target.Height() > 0 && kv::CacheSizeAllowed(target.Width(), target.Height())) {
      if (auto resized = picture->Resize(CSize(target.Width(), target.Height()), false))
        resized->RotateWithMask(angle, &m_rotated);
    }
  }
  // The stencil follows the frame also while its photo is missing.
  if (!skipStencil) RebuildStencilMask();
  return turned;
}

void CDrawPicture::RebuildStencilMask() {
  const CRect target = TargetRect();
  m_stencil.PrepareMask(CSize(target.Width(), target.Height()), m_nAngle, MatLoaded() && m_pMat->IsEllipse());
}

bool CDrawPicture::IsReady() const {
  if (m_pMat && !m_pMat->IsDataLoaded()) return false;
  if (m_stencil.HasItem() && !m_stencil.IsReady()) return false;
  return m_displayed.GetPicture() && m_pItem && m_pItem->IsDataLoaded();
}

CRect CDrawPicture::GetContentRectOf(const CRect& rect) const {
  const CPictureInfo* picture = m_displayed.GetPicture();
  if (!m_bContentPos || !picture || !picture->IsValid()) return rect;
  return kv::FitCentred(rect, picture->GetWidth(), std::abs(picture->GetHeight()));
}

// ---- drawing ----------------------------------------------------------------------

bool CDrawPicture::DrawMasked(CDC* dc, const CPictureInfo& source, const CRect& bounds, const CRect& visible,
                              bool highQuality) {
  CRect part = visible;
  part.OffsetRect(-bounds.left, -bounds.top);
  const CSize size(bounds.Width(), bounds.Height());
  const unsigned flags = highQuality ? 4 : 0;
  const CPictureInfo* weights = m_stencil.GetPreparedMask();
  if (!weights || !kv::CacheSizeAllowed(size.cx, size.cy)) return false;
  std::unique_ptr<CPictureInfo> picture = source.ScaleAndCrop(size, part, 24, flags);
  if (!picture) return false;
  std::unique_ptr<CPictureInfo> mask = weights->ScaleAndCrop(size, part, 8, flags);
  // The blend reads what lies beneath, which only memory bitmaps can give back.
  kv::TargetSection beneath;
  if (!mask || !beneath.CopyIn(dc, visible)) return false;
  const auto fits = [&beneath](const CPictureInfo& p, int bits) {
    return p.GetBitCount() == bits && p.GetWidth() == beneath.Width() && p.GetHeight() == beneath.Height();
  };
  if (!fits(*picture, 24) || !fits(*mask, 8)) return false;
  BlendPixelRows(beneath.Height(), beneath.Width(), picture->GetBits(), beneath.Bits(), mask->GetBits());
  picture->Draw(dc, visible, SRCCOPY, highQuality);
  return true;
}

bool CDrawPicture::DrawImage(CDC* dc, const CRect& dest, const CRect& clip, int angle, bool highQuality) {
  if (!dc) return false;
  CPictureInfo* displayed = m_displayed.GetPicture();
  const CRect normalClip = Normalized(clip);
  if ((!m_rotated.IsValid() && !displayed) || normalClip.IsRectEmpty()) return true;
  CRect destination = dest;
  bool ellipse = false;
  if (MatLoaded()) {
    m_pMat->MapWindowRect(destination, dest);
    ellipse = m_pMat->IsEllipse();
  }
  if (destination.IsRectEmpty()) return true;
  bool result = true;
  const CRect bounds = GetRotatedBoundingRect(destination, angle);
  RECT meet;
  if (IntersectRectInclusive(bounds, clip, meet) && !CRect(meet).IsRectEmpty()) {
    const CRect visible(meet);
    if (!bounds.IsRectEmpty() && (ellipse || IsStencilUsable()) && m_stencil.GetPreparedMask()) {
      const CPictureInfo& source = m_rotated.IsValid() ? *m_rotated.m_pImage : *displayed;
      if (!DrawMasked(dc, source, bounds, visible, highQuality)) return false;
    } else if (!m_rotated.IsValid()) {
      displayed->Draw(dc, destination, SRCCOPY, highQuality);
    } else {
      // The turned picture was built at the destination's size and grew by the turn, so
      // it maps onto the bounds.
      m_rotated.m_pMask->DrawVisiblePart(dc, bounds, visible, SRCPAINT, highQuality);
      m_rotated.m_pImage->DrawVisiblePart(dc, bounds, visible, SRCAND, highQuality);
    }
  }
  if (m_pMat) {
    if (!m_pMat->IsDataLoaded()) return false;
    DrawMat(dc, dest, clip, angle, highQuality);
  }
  return result;
}

void CDrawPicture::DrawMat(CDC* dc, const CRect& dest, const CRect& clip, int angle, bool highQuality) {
  const CRect matBounds = GetRotatedBoundingRect(Normalized(dest), angle);
  RECT matVisible;
  if (IntersectRectInclusive(matBounds, clip, matVisible)) m_pMat->DrawMasked(dc, CRect(matVisible), matBounds, highQuality);
}

bool CDrawPicture::DrawFillThroughStencil(CDC* dc, const CRect& clip, bool highQuality) {
  if (!IsStencilUsable() || !m_stencil.GetPreparedMask()) return false;
  const CRect bounds = GetRotatedBoundingRect(TargetRect(), m_nAngle);
  RECT meet;
  if (bounds.IsRectEmpty() || !IntersectRectInclusive(bounds, Normalized(clip), meet) || CRect(meet).IsRectEmpty())
    return true;
  // The fill's colour stands for the photo to come; the stencil's map shapes it as it
  // would shape the photo.
  const std::unique_ptr<CPictureInfo> fill = CPictureInfo::CreateFilled(CSize(8, 8), m_logbrush.lbColor, 24);
  if (fill) DrawMasked(dc, *fill, bounds, CRect(meet), highQuality);
  return true;
}

void CDrawPicture::DrawWithoutShadow(CDC* dc, const CRect& clip, bool output) {
  if (!dc) return;
  if (!m_displayed.GetPicture()) {
    if (!DrawFillThroughStencil(dc, clip, output)) DrawFilledRect(dc);
    // The mat of an empty frame lies over its fill.
    if (MatLoaded()) DrawMat(dc, Normalized(GetContentRect()), clip, m_nAngle, output);
    return;
  }
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  DrawImage(dc, Normalized(GetContentRect()), clip, m_nAngle, output);
  dc->SetStretchBltMode(oldMode);
}

void CDrawPicture::Scale(CDC* dc, float sx, float sy) {
  if (!dc || !m_displayed.GetPicture()) return;
  const auto scaled = [sx, sy](CRect r) {
    r.NormalizeRect();
    return CRect(int(r.left * sx), int(r.top * sy), int(r.right * sx), int(r.bottom * sy));
  };
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  DrawImage(dc, scaled(m_rect), scaled(GetBoundingRect()), m_nAngle, false);
  dc->SetStretchBltMode(oldMode);
}

bool CDrawPicture::DrawInClip(const CRect& clip, CDC* dc) {
  RECT meet;
  if (!IntersectRectInclusive(Normalized(GetExtentWithShadow()), clip, meet)) return true;
  const CRect area(meet);
  if (area.IsRectEmpty() || !IsReady()) return true;
  const bool highQuality = kv::IsRenderingForOutput();
  const CSize size = m_pItem->GetPixelSize();
  if ((size.cx > kFullResolutionAbove || size.cy > kFullResolutionAbove) && DrawFullResolution(dc, clip, highQuality))
    return true;
  Draw(dc, area, highQuality);
  return true;
}

bool CDrawPicture::DrawFullResolution(CDC* dc, const CRect& clip, bool highQuality) {
  // Park what the preview drawing uses.
  std::unique_ptr<CPictureInfo> parkedDisplayed = m_displayed.DetachPicture();
  CTransPicture parkedRotated;
  parkedRotated.m_pImage = std::move(m_rotated.m_pImage);
  parkedRotated.m_pMask = std::move(m_rotated.m_pMask);
  std::unique_ptr<CPictureInfo> parkedMask = std::move(m_pMask);
  const bool parkedMaskDeferred = m_bMaskDeferred;
  std::unique_ptr<CPictureInfo> parkedShape = std::move(m_pBlendingShapeMask);
  std::unique_ptr<CPictureInfo> parkedAlpha = std::move(m_pBlendingAlpha);
  // The full picture stays out of the project's store: it lives only for this drawing.
  kv::SharedPictureHost* store = m_displayed.GetStore();
  m_displayed.SetStore(nullptr);

  // A 24-bit photo that no operation or mirror changes is drawn as the item holds it, and
  // one whose operations picture editing computed as what it handed back: a copy would be
  // the same pixels, with another photo's worth of memory, and computing the operations
  // again the same work once more.
  CPictureInfo* photo = m_pItem ? m_pItem->GetImage() : nullptr;
  if (!m_operations.empty()) photo = GetFinishedPicture();
  const bool asHeld = photo && photo->IsValid() && photo->Is24Bit() && !m_bMirrorH && !m_bMirrorV;
  if (asHeld) m_displayed.Borrow(photo);
  bool drawn = false;
  if ((asHeld || BuildFullResolutionImage(true)) &&
      (m_nAngle % 3600 == 0 || RebuildRotatedImage(m_displayed.GetPicture(), m_nAngle, false))) {
    UpdateMask();
    SetShadowDirty(true);
    RECT meet;
    if (IntersectRectInclusive(Normalized(GetExtentWithShadow()), clip, meet)) {
      Draw(dc, CRect(meet), highQuality);
      drawn = true;
    }
  }

  m_displayed.DetachPicture();
  if (store) m_displayed.SetStore(store);
  SetImage(std::move(parkedDisplayed), false, false);
  m_rotated.m_pImage = std::move(parkedRotated.m_pImage);
  m_rotated.m_pMask = std::move(parkedRotated.m_pMask);
  m_pMask = std::move(parkedMask);
  m_bMaskDeferred = parkedMaskDeferred;
  m_pBlendingShapeMask = std::move(parkedShape);
  m_pBlendingAlpha = std::move(parkedAlpha);
  if (m_nAngle % 3600 != 0) RebuildStencilMask();
  SetShadowDirty(true);
  return drawn;
}

void CDrawPicture::DrawDottedOutline(CDC* dc) {
  if (!dc || !m_bPlaceholder || kv::IsRenderingForOutput()) return;
  // A lightened copy of the photo over it, inside its shape; an empty frame keeps its
  // fill, whatever mask an earlier photo left.
  const CRect box = GetContentBoundingRect();
  if (!box.IsRectEmpty() && m_displayed.GetPicture()) {
    const CRect part(0, 0, box.Width(), box.Height());
    std::unique_ptr<CPictureInfo> rendered = RenderToDib(part);
    std::unique_ptr<CPictureInfo> mask = GetMaskDib24(part);
    if (rendered && mask) {
      rendered->AdjustBrightness(90);
      if (auto combined = rendered->Combine(mask.get(), part, CPictureInfo::kCombineAnd))
        combined->Draw(dc, box, SRCPAINT, false);
    }
  }
  CDrawObj::DrawDottedOutline(dc);
  DrawPlaceholderHint(dc);
}

void CDrawPicture::DrawPlaceholderHint(CDC* dc) const {
  // The hint inviting the user to put in a photo, in the font of a new text object
  // (Arial, a cell of 6.7 mm), centred in the frame. It shows in the editor only, so at
  // small zooms it keeps a size the user can read on the screen.
  constexpr int kCellHeight = 67;
  constexpr int kMinCellPixels = 14;
  int cell = kCellHeight;
  CSize perThousand(0, 1000);
  dc->LPtoDP(&perThousand);
  if (perThousand.cy != 0)
    cell = std::max(cell, int(std::ceil(kMinCellPixels * 1000.0 / std::abs(perThousand.cy))));
  LOGFONT lf{};
  std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
  lf.lfHeight = cell;
  lf.lfWeight = FW_NORMAL;
  CFont font;
  if (!font.CreateFontIndirect(&lf)) return;
  CFont* oldFont = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // Black whatever colour the objects drawn before left in the context (a duplicate is
  // drawn after others and would take theirs).
  const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
  const CRect frame = Normalized(m_rect);
  CRect text = frame;
  dc->DrawText(kPlaceholderHint, &text, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  CRect shown = frame;
  if (text.Height() < frame.Height()) shown.top += (frame.Height() - text.Height()) / 2;
  dc->DrawText(kPlaceholderHint, &shown, DT_CENTER | DT_WORDBREAK);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

// ---- shadow and mask --------------------------------------------------------------

void CDrawPicture::RebuildShadow() {
  m_pShadowImage.reset();
  std::unique_ptr<CPictureInfo> source;
  if (m_nAngle % 3600 == 0) {
    const CRect content = Normalized(GetContentRect());
    if (kv::CacheSizeAllowed(content.Width(), content.Height()))
      source = CPictureInfo::CreateFilled(CSize(content.Width(), content.Height()), 0xFFFFFF, 8);
  } else if (m_rotated.m_pMask) {
    const CRect box = GetContentBoundingRect();
    if (kv::CacheSizeAllowed(box.Width(), box.Height()))
      source = m_rotated.m_pMask->Scale(CSize(box.Width(), box.Height()), 8, 0);
  }
  if (!source) return;
  source->NormalizeGrayPalette();
  m_pShadowImage = CreateShadowMask(*source, std::max(GetEffectiveShadow().size, 2));
  m_bShadowDirty = false;
}

std::unique_ptr<CPictureInfo> CDrawPicture::CreateMaskForRect(bool, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (!kv::CacheSizeAllowed(box.Width(), box.Height())) return nullptr;
  const CSize boxSize(box.Width(), box.Height());
  if (m_nAngle % 3600 == 0) return CPictureInfo::CreateFilled(boxSize, 0xFFFFFF, 8);
  // The shape is the turned content rectangle, whatever the photo shows.
  const CRect content = Normalized(GetContentRectOf(rect));
  if (!kv::CacheSizeAllowed(content.Width(), content.Height())) return nullptr;
  auto white = CPictureInfo::CreateFilled(CSize(content.Width(), content.Height()), 0xFFFFFF, 24);
  auto turned = white ? white->Rotate(m_nAngle, 0) : nullptr;
  if (!turned) return nullptr;
  auto mask = turned->Scale(boxSize, 8, 0);
  if (mask) mask->NormalizeGrayPalette();
  return mask;
}

// ---- geometry ---------------------------------------------------------------------

bool CDrawPicture::SetAngle(int angle) {
  const bool changed = CDrawObj::SetAngle(angle);
  if (changed && m_pItem) {
    RebuildRotatedImage(m_displayed.GetPicture(), m_nAngle, false);
    MarkChanged();
  } else if (changed) {
    RebuildImage(false);
  }
  return changed;
}

void CDrawPicture::CommitTrackRect() {
  const bool sizeChanged = m_trackRect.Width() != m_rect.Width() || m_trackRect.Height() != m_rect.Height();
  CDrawObj::CommitTrackRect();
  if (m_nAngle != 0 && sizeChanged && m_pItem) RebuildRotatedImage(m_displayed.GetPicture(), m_nAngle, false);
  if (sizeChanged && !m_pItem) RebuildImage(false);
  if (sizeChanged) MarkChanged();
}

void CDrawPicture::SetContentPos(bool contentPos) {
  CDrawObj::SetContentPos(contentPos);
  if (!m_pItem) return;
  RebuildRotatedImage(m_displayed.GetPicture(), m_nAngle, false);
  MarkChanged();
}

void CDrawPicture::SetMirrorH(bool mirror) {
  CDrawObj::SetMirrorH(mirror);
  BuildPreviewImage(true);
  RebuildImage(false);
}

void CDrawPicture::SetMirrorV(bool mirror) {
  CDrawObj::SetMirrorV(mirror);
  BuildPreviewImage(true);
  RebuildImage(false);
}

// ---- copies, search, size ---------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawPicture::Clone() const { return CloneAs<CDrawPicture>(); }

void CDrawPicture::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  const auto* picture = dynamic_cast<const CDrawPicture*>(other);
  if (!picture) return;
  DropItem();
  m_pItem = picture->m_pItem ? picture->m_pItem->ClonePhoto().release() : nullptr;
  m_refusedUrl = picture->m_refusedUrl;
  m_bRefusedRelative = picture->m_bRefusedRelative;
  m_displayed.DetachPicture();
  m_displayed.CopyFrom(picture->m_displayed);
  m_rotated.CopyFrom(picture->m_rotated);
  m_stencil.DeleteItem();
  m_stencil.CopyFrom(picture->m_stencil);
  m_pMat = picture->m_pMat ? picture->m_pMat->CloneMat() : nullptr;
  SetOperations(picture->m_operations);
}

bool CDrawPicture::ContainsAnyKeyword(const StringList& keywords, bool, bool searchTitles, bool) const {
  if (!searchTitles) return false;
  return (m_pItem && m_pItem->ItemUrlContainsAny(keywords)) || m_stencil.UrlContainsAny(keywords, true) ||
         (m_pMat && m_pMat->ItemUrlContainsAny(keywords));
}

uint64_t CDrawPicture::GetDataSize() const {
  uint64_t size = m_displayed.GetPicture() ? uint64_t(m_displayed.GetPicture()->GetSize()) : 0;
  if (m_pFinished) size += uint64_t(m_pFinished->GetSize());
  size += uint64_t(m_rotated.GetMemorySize());
  if (m_pItem) size += m_pItem->GetDataSize();
  size += uint64_t(m_stencil.GetPreparedMaskSize());
  if (m_pMat) size += m_pMat->GetDataSize();
  return size;
}

// ---- persistence ------------------------------------------------------------------

XmlElement CDrawPicture::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "picture");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  AddChild(element, properties, -1);
  // An empty frame keeps its stencil and its mat for the photo to come.
  if (!m_pItem && m_refusedUrl.empty()) {
    m_stencil.WriteXml(properties);
    if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
    return element;
  }
  XmlElement picture;
  if (m_pItem) {
    picture = kv::WriteItemReference(doc, "picture", *m_pItem);
  } else if ((picture = CreateElement(doc, XMLELEMTYPE_ELEMENT, "picture"))) {
    SetAttribute(picture, "path", m_refusedUrl);
    SetAttribute(picture, "relpath", m_bRefusedRelative ? "true" : "false");
  }
  XmlElement operations = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operations");
  for (const auto& operation : m_operations)
    if (XmlElement written = operation->WriteXml(doc)) AddChild(operations, written, -1);
  AddChild(picture, operations, -1);
  AddChild(properties, picture, -1);
  m_stencil.WriteXml(properties);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  return element;
}

void CDrawPicture::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  m_pFinished.reset();
  XmlCollection children = GetChildren(GetChildItemByName(GetChildren(element), "properties"));
  if (!children) return;
  m_refusedUrl.clear();
  if (XmlElement picture = GetChildItemByName(children, "picture")) {
    kv::AlbumItemSource* source = SideItemSource() ? SideItemSource() : kv::GetAlbumItemSource();
    if (auto item = kv::ReadItemReference<kv::PhotoItem>(picture, 0, source)) {
      SetItem(std::move(item), false);
    } else if (source && GetAttribute(picture, "path", m_refusedUrl)) {
      // The albums made no item of the path it names: the photo is refused, not lost.
      std::string relative;
      GetAttribute(picture, "relpath", relative);
      m_bRefusedRelative = kv::IsTrueText(relative);
    }
    XmlCollection operations = GetChildren(GetChildItemByName(GetChildren(picture), "operations"));
    const long count = GetChildCount(operations);
    for (long i = 0; i < count; ++i)
      if (auto operation = CPictureOperation::FromXml(GetChildItem(operations, i)))
        m_operations.push_back(std::move(operation));
  }
  if (XmlElement stencil = GetChildItemByName(children, "stencil")) m_stencil.ReadXml(stencil, SideStencilSource());
  if (XmlElement frame = GetChildItemByName(children, "frame"))
    if (auto mat = kv::ReadItemReference<kv::MatItem>(frame, 2, SideItemSource())) SetMat(std::move(mat));
}

void CDrawPicture::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_pItem ? 1 : 0);
    if (m_pItem) m_pItem->Serialize(ar);
    ar << int32_t(m_pMat ? 1 : 0);
    if (m_pMat) m_pMat->Serialize(ar);
  } else {
    int32_t present = 0;
    ar >> present;
    if (present == 1) {
      auto item = kv::CreateEmptyAlbumItem<kv::PhotoItem>(0, SideItemSource());
      if (!item) throw kv::ArchiveError("no photo items to read into");
      item->Serialize(ar);
      SetItem(std::move(item), false);
    }
    ar >> present;
    m_pMat.reset();
    if (present == 1) {
      auto mat = kv::CreateEmptyAlbumItem<kv::MatItem>(2, SideItemSource());
      if (!mat) throw kv::ArchiveError("no mat items to read into");
      mat->Serialize(ar);
      m_pMat = std::move(mat);
    }
  }
  if (!ar.IsStoring()) m_pFinished.reset();
  kv::SerializeOperations(ar, m_operations);
  m_stencil.Serialize(ar, SideStencilSource());
  m_displayed.Serialize(ar);
  m_rotated.Serialize(ar);
}
