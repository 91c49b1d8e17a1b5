/*
 * Stores, loads, copies, turns and mirrors a two-part picture by passing each operation on to its
 * image and its mask. Either half may be absent: storing and copying carry the absence over, while
 * turning and mirroring need both halves and otherwise leave this picture empty. Loading must read
 * the halves in the order storing wrote them, image before mask.
 */
#include "foundation/TransPicture.h"

#include "platform/Archive.h"

namespace {

void StoreHalf(CArchive& ar, const std::unique_ptr<CPictureInfo>& half) {
  ar << int32_t(half ? 1 : 0);
  if (half) half->Serialize(ar);
}

void LoadHalf(CArchive& ar, std::unique_ptr<CPictureInfo>& half) {
  int32_t flag = 0;
  ar >> flag;
  // Only 1 means present; any other value leaves the half out.
  if (flag != 1) return;
  half = std::make_unique<CPictureInfo>();
  half->Serialize(ar);
}

std::unique_ptr<CPictureInfo> CloneOf(const std::unique_ptr<CPictureInfo>& half) {
  return half ? half->Clone() : nullptr;
}

}  // namespace

int CTransPicture::GetMemorySize() const {
  return (m_pImage ? m_pImage->GetSize() : 0) + (m_pMask ? m_pMask->GetSize() : 0);
}

void CTransPicture::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreHalf(ar, m_pImage);
    StoreHalf(ar, m_pMask);
    return;
  }
  // LoadHalf leaves its member alone when the archive holds no such half, so the old halves have
  // to go first.
  Free();
  LoadHalf(ar, m_pImage);
  LoadHalf(ar, m_pMask);
}

void CTransPicture::CopyFrom(const CTransPicture& source) {
  // Without this test Free() would empty the source before it is copied.
  if (&source == this) return;
  Free();
  m_pImage = CloneOf(source.m_pImage);
  m_pMask = CloneOf(source.m_pMask);
}

std::unique_ptr<CTransPicture> CTransPicture::Clone() const {
  auto copy = std::make_unique<CTransPicture>();
  copy->m_pImage = CloneOf(m_pImage);
  copy->m_pMask = CloneOf(m_pMask);
  return copy;
}

bool CTransPicture::CreateRotated(const CTransPicture& source, const CSize& size, int angle) {
  // Computed before this picture is emptied: the source may be this picture itself.
  if (angle % 3600 == 0) {
    Free();
    return true;
  }
  if (!source.IsValid()) {
    Free();
    return false;
  }
  std::unique_ptr<CPictureInfo> image, mask;
  // The uncovered corners become white in the image and black in the mask, the pair that leaves
  // the background unchanged when drawn.
  if (auto scaled = source.m_pImage->Scale(size, 0, 0)) image = scaled->RotateWithFill(angle, RGB(255, 255, 255), 0, 1);
  if (auto scaled = source.m_pMask->Scale(size, 1, 0)) mask = scaled->RotateWithFill(angle, RGB(0, 0, 0), 0, 1);
  m_pImage = std::move(image);
  m_pMask = std::move(mask);
  return true;
}

void CTransPicture::CreateMirroredH(const CTransPicture& source) {
  if (!source.IsValid()) {
    Free();
    return;
  }
  // The flipped half is complete before the assignment releases the old one, which lets `source`
  // be this picture.
  m_pImage = source.m_pImage->Flip(1);
  m_pMask = source.m_pMask->Flip(1);
}

void CTransPicture::CreateMirroredV(const CTransPicture& source) {
  if (!source.IsValid()) {
    Free();
    return;
  }
  m_pImage = source.m_pImage->FlipVertical();
  m_pMask = source.m_pMask->FlipVertical();
}
