// Drawing a transparent picture and cutting scaled parts of it; apart from the rest of
// the class so that code which only holds such pictures does not pull in drawing.
#include "foundation/TransPicture.h"

#include "platform/gfx/DeviceContext.h"

std::unique_ptr<CTransPicture> CTransPicture::StretchCrop(const CSize& full, const CRect& part) const {
  if (!IsValid()) return nullptr;
  auto out = std::make_unique<CTransPicture>();
  out->m_pImage = m_pImage->ResizePart(full, part, false);
  out->m_pMask = m_pMask->ResizePart(full, part, false);
  return out;
}

void CTransPicture::Draw(CDC* dc, const CRect& rect, bool highQuality) const {
  if (!dc || !IsValid()) return;
  const int old = dc->SetStretchBltMode(COLORONCOLOR);
  m_pMask->Draw(dc, rect, SRCPAINT, highQuality);
  m_pImage->Draw(dc, rect, SRCAND, highQuality);
  dc->SetStretchBltMode(old);
}

void CTransPicture::DrawClipped(CDC* dc, const CRect& rect, const CRect& clip, bool exact) const {
  if (!dc || !IsValid()) return;
  CRect visible = rect;
  if (clip.left < clip.right && clip.top < clip.bottom) {
    CRect d = rect;
    d.NormalizeRect();
    if (!visible.IntersectRect(d, clip)) return;
  }
  const int old = dc->SetStretchBltMode(COLORONCOLOR);
  m_pMask->DrawVisiblePart(dc, rect, visible, SRCPAINT, exact);
  m_pImage->DrawVisiblePart(dc, rect, visible, SRCAND, exact);
  dc->SetStretchBltMode(old);
}
