/*
 * Loads, stores and draws stencil pictures and wraps them for the picture objects that use them.
 * An item starts with a url; LoadData turns that into a file path and a picture, which Draw and
 * the data block methods then use. StencilAlbumItem owns one such item and passes calls on to it,
 * while StencilAlbumItemSource makes wrapped items, either empty or from a url.
 */
#include "albums/StencilItems.h"

#include <list>

#include "albums/ImageItems.h"
#include "albums/ItemData.h"
#include "albums/KVObjMgr.h"
#include "albums/PageItemSource.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(CStencilKVObj, CImageKVObj, 0)

CStencilKVObj::CStencilKVObj() = default;
CStencilKVObj::~CStencilKVObj() = default;

void CStencilKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strUrl << int32_t(m_bRelativePath ? 1 : 0) << m_strTitle << m_strInfoText;
  } else {
    int32_t relative = 0;
    ar >> m_strUrl >> relative >> m_strTitle >> m_strInfoText;
    // Only an exact 1 means relative; any other stored number, such as 2, reads as false.
    m_bRelativePath = relative == 1;
  }
}

void CStencilKVObj::SerializeWithData(CArchive& ar, bool withData) {
  if (ar.IsStoring()) {
    // Info text comes before title here, the reverse of Serialize, and the relative flag is not
    // stored. Data written by one method cannot be read by the other.
    ar << m_strUrl << m_strInfoText << m_strTitle;
    if (withData) kv::albums::StoreMarkedPicture(ar, m_pImage.get());
    return;
  }
  ar >> m_strUrl >> m_strInfoText >> m_strTitle;
  if (!withData) return;
  // The old picture goes first, so an archive that yields none leaves the item unloaded instead of
  // showing a picture of its former url.
  m_pImage.reset();
  if (std::unique_ptr<CPictureInfo> image = kv::albums::LoadMarkedPicture(ar)) SetImage(std::move(image));
}

CKVObj* CStencilKVObj::Clone() const {
  auto* copy = new CStencilKVObj;
  copy->CopyFrom(this);
  return copy;
}

bool CStencilKVObj::LoadData() {
  if (IsDataLoaded()) return true;
  CKVObjMgr* manager = CKVObjMgr::Of(this);
  const CExtMgr* host = kv::albums::PictureHost(this);
  if (!host) return false;
  // An item read back from a project knows its url but not yet its type's folder.
  const std::string path = m_bRelativePath && m_strTypeFolder.empty() && manager
                               ? manager->ResolvePath(manager->FindResType(1), m_strUrl, true)
                               : ResourcePath();
  if (path.empty()) return false;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> image = host->LoadFile(path, mask, 0);
  // The stencil takes grey palettes and true colour; any other depth is read as the latter.
  if (image && image->GetBitCount() != 8 && image->GetBitCount() != 24) image = host->LoadFile(path, mask, 24);
  // The item is changed only after this check, so a failed load leaves it without a picture and a
  // later call tries again.
  if (!image || !image->IsValid()) return false;
  SetImage(std::move(image));
  return true;
}

void CStencilKVObj::Draw(CDC* dc, const CRect& rect) {
  if (dc && m_pImage && m_pImage->IsValid()) m_pImage->Draw(dc, rect, SRCCOPY, false);
}

uint32_t CStencilKVObj::GetDataBlockSize() const {
  // Four bytes for the length plus the picture: 1000 bytes of picture give 1004. Without a valid
  // picture there is no block, hence 0.
  return m_pImage && m_pImage->IsValid() ? 4u + uint32_t(m_pImage->GetSize()) : 0u;
}

bool CStencilKVObj::WriteDataBlock(uint32_t& handle, uint64_t& offset) { return WriteImageBlock(handle, offset); }

bool CStencilKVObj::ReadDataBlock(uint32_t& handle, uint64_t& offset) { return ReadImageBlock(handle, offset); }

namespace kv::albums {

StencilAlbumItem::StencilAlbumItem(std::unique_ptr<CStencilKVObj> item) : m_item(std::move(item)) {}

std::unique_ptr<kv::StencilItem> StencilAlbumItem::Clone() const {
  std::unique_ptr<CStencilKVObj> copy(static_cast<CStencilKVObj*>(m_item->Clone()));
  return std::make_unique<StencilAlbumItem>(std::move(copy));
}

bool StencilAlbumItem::UrlContainsAny(const std::vector<std::string>& keywords) const {
  return m_item->UrlContainsAny(std::list<std::string>(keywords.begin(), keywords.end()));
}

std::unique_ptr<kv::StencilItem> StencilAlbumItemSource::CreateEmpty() {
  return std::make_unique<StencilAlbumItem>(std::make_unique<CStencilKVObj>());
}

std::unique_ptr<kv::StencilItem> StencilAlbumItemSource::CreateFromUrl(const std::string& url, bool relative) {
  std::unique_ptr<CKVObj> made = CreateTypeItemFromUrl(1, url, relative, m_manager);
  auto* stencil = dynamic_cast<CStencilKVObj*>(made.get());
  if (!stencil) return nullptr;
  // Ownership moves only once the cast has succeeded; before that, `made` still deletes an item of
  // the wrong type.
  made.release();
  return std::make_unique<StencilAlbumItem>(std::unique_ptr<CStencilKVObj>(stencil));
}

}  // namespace kv::albums
