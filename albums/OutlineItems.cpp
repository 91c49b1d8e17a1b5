/*
 * Holds one line drawing in memory and moves it between a file, an archive, a memory pool block
 * and a device context. LoadFromFile and ReadDataBlock bring a picture in through SetImage, which
 * also passes the picture's size on to the item. WriteDataBlock hands the picture to the pool and
 * drops it from memory; ReadDataBlock brings it back. Drawing, size queries and WriteDataBlock
 * test for a valid picture first, so an item without one can still be drawn or stored.
 */
#include "albums/OutlineItems.h"

#include "albums/ImageItems.h"
#include "albums/ItemData.h"
#include "albums/KVObjMgr.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(COutlineKVObj, CKVObj, 0)

COutlineKVObj::COutlineKVObj() = default;

COutlineKVObj::COutlineKVObj(const std::string& path) {
  m_strUrl = path;
  LoadFromFile(path);
}

COutlineKVObj::~COutlineKVObj() = default;

void COutlineKVObj::Serialize(CArchive& ar) { kv::albums::SerializeItemWithInfo(ar, *this, m_strInfoText); }

bool COutlineKVObj::LoadFromFile(const std::string& path) {
  CKVObjMgr* manager = CKVObjMgr::Of(this);
  const CExtMgr* host = kv::albums::PictureHost(this);
  if (!manager || !host) return false;
  const std::string file = path.empty() ? manager->GetObjFilePath(this) : path;
  if (file.empty()) return false;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> image = host->LoadFile(file, mask, 8);
  // Without a manager, host or file name the current picture stays; once a load was tried, the old
  // picture is gone even when the load fails.
  m_pImage.reset();
  if (!image || !image->IsValid()) return false;
  SetImage(std::move(image));
  return true;
}

CKVObj* COutlineKVObj::Clone() const {
  auto* copy = new COutlineKVObj;
  copy->CopyFrom(this);
  return copy;
}

bool COutlineKVObj::LoadData() {
  if (m_pImage) return true;
  return LoadFromFile(GetFilePath());
}

void COutlineKVObj::Draw(CDC* dc, const CRect& rect) {
  if (dc && m_pImage && m_pImage->IsValid()) m_pImage->Draw(dc, rect, SRCCOPY, false);
}

void COutlineKVObj::DrawStretched(CDC* dc, const CRect& rect) {
  if (!dc) return;
  CPictureInfo* picture = m_pImage && m_pImage->IsValid() ? m_pImage.get() : GetThumbnail();
  if (!picture || !picture->IsValid()) return;
  // The picture's own colour table carries its colours; the drawing goes through it.
  const int previous = dc->SetStretchBltMode(COLORONCOLOR);
  picture->Draw(dc, rect, SRCCOPY, false);
  // The caller's DC gets its stretch mode back, since the mode would otherwise stay changed for
  // later drawing.
  dc->SetStretchBltMode(previous);
}

uint32_t COutlineKVObj::GetDataSize() const {
  return m_pImage && m_pImage->IsValid() ? uint32_t(m_pImage->GetSize()) : 0u;
}

std::unique_ptr<kv::OutlineItem> COutlineKVObj::CloneOutline() const {
  return std::unique_ptr<kv::OutlineItem>(static_cast<COutlineKVObj*>(Clone()));
}

uint32_t COutlineKVObj::GetDataBlockSize() const {
  // Must match what WriteDataBlock writes: 4 bytes for the flag, then 4 for the length and the
  // picture itself. A 1000-byte picture needs 1008 bytes, an item without a picture 4.
  return 4u + (m_pImage && m_pImage->IsValid() ? 4u + uint32_t(m_pImage->GetSize()) : 0u);
}

bool COutlineKVObj::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  const bool held = m_pImage && m_pImage->IsValid();
  const int32_t present = held ? 1 : 0;
  const int32_t size = held ? m_pImage->GetSize() : 0;
  const bool written =
      held ? kv::albums::WritePoolParts(handle, offset,
                                        {{&present, 4}, {&size, 4}, {m_pImage->GetInfoHeader(), uint64_t(size)}})
           : kv::albums::WritePoolParts(handle, offset, {{&present, 4}});
  // The picture leaves memory only after the whole block was written; a failed write keeps it.
  if (!written) return false;
  m_pImage.reset();
  return true;
}

bool COutlineKVObj::ReadDataBlock(uint32_t& handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (handle == 0 || !pool || pool->GetSize(handle) == 0) return false;
  int32_t present = 0;
  if (!kv::albums::ReadPoolInt32(handle, offset, present)) return false;
  int32_t size = 0;
  // A block with flag 0 is 4 bytes long, one with length 0 is 8; either counts as read and leaves
  // the current picture alone.
  if (present == 0 || (kv::albums::ReadPoolInt32(handle, offset + 4, size) && size == 0)) {
    offset += present == 0 ? 4 : 8;
    return true;
  }
  // Starts at the length field again, because the sized read takes the length itself. The caller's
  // offset moves only once a picture came back.
  uint64_t at = offset + 4;
  std::unique_ptr<CPictureInfo> image = kv::albums::ReadSizedPictureFromPool(handle, at);
  if (!image) return false;
  offset = at;
  SetImage(std::move(image));
  return true;
}

void COutlineKVObj::SerializeWithData(CArchive& ar, bool withData) {
  if (ar.IsStoring()) {
    ar << m_strUrl << m_strInfoText << m_strTitle << int32_t(m_bRelativePath ? 1 : 0);
    if (withData) kv::albums::StoreMarkedPicture(ar, m_pImage.get());
    return;
  }
  int32_t relative = 0;
  ar >> m_strUrl >> m_strInfoText >> m_strTitle >> relative;
  m_bRelativePath = relative == 1;
  if (!withData) return;
  m_pImage.reset();
  m_pImage = kv::albums::LoadMarkedPicture(ar);
}

void COutlineKVObj::CopyFrom(const CKVObj* other) {
  if (!other || other == this) return;
  CKVObj::CopyValues(other);
  // Other kinds of item give only their common values; an outline also gives its info text and a
  // picture of its own, not a shared one.
  const auto* outline = dynamic_cast<const COutlineKVObj*>(other);
  if (!outline) return;
  m_strInfoText = outline->m_strInfoText;
  m_pImage = outline->m_pImage ? outline->m_pImage->Clone() : nullptr;
}

void COutlineKVObj::SetImage(std::unique_ptr<CPictureInfo> image) {
  m_pImage = std::move(image);
  if (m_pImage) SetSize(m_pImage->GetWidth(), m_pImage->GetHeight());
}

int COutlineKVObj::GetImageWidth() const { return m_pImage && m_pImage->IsValid() ? m_pImage->GetWidth() : -1; }

int COutlineKVObj::GetImageHeight() const { return m_pImage && m_pImage->IsValid() ? m_pImage->GetHeight() : -1; }
