/*
 * Keeps a clipart as a picture with a mask and moves both between file, memory block and archive.
 * LoadData is the usual way in: LoadPicture reads the file and perhaps a mask with it, and
 * CreateMask supplies one through LoadMask when none came along. SaveToPool parks the data in a
 * block and frees it here, and LoadFromPool brings it back. Page frames share all of this and
 * differ in their archive layout and in writing an XML element of their own.
 */
#include "albums/ClipartItems.h"

#include <filesystem>

#include "albums/ItemData.h"
#include "albums/KVObjMgr.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/Text.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(CClipartKVObj, CKVObj, 0)
IMPLEMENT_SERIAL(CQFFrameKVObj, CClipartKVObj, 0)


CClipartKVObj::CClipartKVObj() = default;

CClipartKVObj::CClipartKVObj(const std::string& url) {
  // The url has to be in place before LoadPicture asks for the path. If loading fails, the item
  // keeps its url and has no picture.
  m_strUrl = url;
  LoadPicture();
}

CClipartKVObj::~CClipartKVObj() = default;

void CClipartKVObj::Serialize(CArchive& ar) { kv::albums::SerializeItemWithInfo(ar, *this, m_strInfoText); }

// A negative size is raised to 0 first; cast directly, -1 would turn into 4294967295.
uint32_t CClipartKVObj::GetDataSize() const { return uint32_t(std::max(m_picture.GetMemorySize(), 0)); }

std::string CClipartKVObj::ResourcePath() const {
  return GetFilePath();
}

// Replaces the picture from any file while the item's url stays. The old picture is freed only
// after the new one has loaded, so a failure changes nothing. A mask delivered by the loader is
// discarded with the local variable.
bool CClipartKVObj::LoadFromFile(const std::string& path) {
  const CExtMgr* host = kv::albums::PictureHost(this);
  if (!CKVObjMgr::Of(this) || !host || path.empty()) return false;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> image = host->LoadFile(path, mask, 0);
  if (!image) return false;
  m_picture.Free();
  m_picture.m_pImage = std::move(image);
  return true;
}

bool CClipartKVObj::IsDataLoaded() const { return m_picture.IsValid(); }

void CClipartKVObj::CopyValues(const CKVObj* other) {
  if (!other || other == this) return;
  CKVObj::CopyValues(other);
  if (const auto* clipart = dynamic_cast<const CClipartKVObj*>(other)) {
    m_strInfoText = clipart->m_strInfoText;
    // Copies picture and mask too, so a clone of a loaded clipart need not read the file again.
    m_picture.CopyFrom(clipart->m_picture);
  }
}

std::unique_ptr<kv::ClipartItem> CClipartKVObj::CloneClipart() const {
  std::unique_ptr<kv::ClipartItem> copy(dynamic_cast<kv::ClipartItem*>(Clone()));
  if (auto* item = dynamic_cast<CKVObj*>(copy.get())) item->SetPersistent(false);
  return copy;
}

CKVObj* CClipartKVObj::Clone() const {
  auto* copy = new CClipartKVObj;
  copy->CopyValues(this);
  return copy;
}

// The mask comes second because LoadMask takes its size from the loaded picture, both for checking
// a mask file and for making a blank one.
bool CClipartKVObj::LoadData() {
  if (IsDataLoaded()) return true;
  if (!LoadPicture()) return false;
  if (!m_picture.m_pMask) return CreateMask();
  return true;
}

void CClipartKVObj::FreeData() { m_picture.Free(); }

void CClipartKVObj::Draw(CDC* dc, const CRect& rect) {
  if (dc && IsDataLoaded()) m_picture.Draw(dc, rect, false);
}

bool CClipartKVObj::LoadPicture() {
  // Everything is freed before the first check, so each failure leaves the item empty and never
  // with the former picture.
  m_picture.Free();
  const CExtMgr* host = kv::albums::PictureHost(this);
  const std::string path = ResourcePath();
  if (!host || path.empty()) return false;
  m_picture.m_pImage = host->LoadFile(path, m_picture.m_pMask, 0);
  if (!m_picture.m_pImage || !m_picture.m_pImage->IsValid()) {
    m_picture.Free();
    return false;
  }
  // A mask that does not fit its picture is made again.
  if (m_picture.m_pMask && (m_picture.m_pMask->GetWidth() != m_picture.GetWidth() ||
                            m_picture.m_pMask->GetHeight() != m_picture.GetHeight()))
    m_picture.m_pMask.reset();
  // The item's size follows the picture that was really loaded.
  SetSize(m_picture.GetWidth(), m_picture.GetHeight());
  return true;
}

bool CClipartKVObj::CreateMask() {
  m_picture.m_pMask = LoadMask();
  return m_picture.m_pMask != nullptr;
}

// Tries three sources. A metafile gets its mask from the loader; another picture uses the ".msk"
// file beside it, read as a bitmap, if that fits; otherwise a white one-bit mask of the picture's
// size is made. Null means the metafile gave no mask or there is no picture to take a size from.
std::unique_ptr<CPictureInfo> CClipartKVObj::LoadMask() const {
  const CExtMgr* host = kv::albums::PictureHost(this);
  const std::string path = ResourcePath();
  if (!host || path.empty()) return nullptr;
  std::unique_ptr<CPictureInfo> unused;
  if (kv::albums::IsMetafilePath(path)) {
    std::unique_ptr<CPictureInfo> mask;
    // Only the mask output is wanted; the returned picture is dropped at once.
    host->LoadFile(path, mask, 24);
    return mask;
  }
  const std::string maskPath = kv::albums::SiblingFilePath(path, "msk");
  std::error_code error;
  // The overload with an error code reports trouble as false instead of throwing.
  if (std::filesystem::is_regular_file(maskPath, error)) {
    std::unique_ptr<CPictureInfo> mask = host->LoadFileAs(maskPath, "bmp", unused, 0);
    // A mask of another size than its picture would be drawn wrongly; such a file counts
    // as missing.
    if (mask && mask->IsValid() &&
        (!m_picture.m_pImage ||
         (mask->GetWidth() == m_picture.GetWidth() && mask->GetHeight() == m_picture.GetHeight())))
      return mask;
  }
  if (!m_picture.m_pImage) return nullptr;
  return CPictureInfo::CreateFilled(CSize(m_picture.GetWidth(), m_picture.GetHeight()), RGB(255, 255, 255), 1);
}

// Looks only for the file's existence and opens nothing, so it works without loaded data.
// Metafiles never count, since their masks do not come from a separate file.
bool CClipartKVObj::HasMaskFile() const {
  const std::string path = ResourcePath();
  if (path.empty() || kv::albums::IsMetafilePath(path)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(kv::albums::SiblingFilePath(path, "msk"), error);
}

CSize CClipartKVObj::GetPictureSize() const {
  // (-1, -1) marks a missing picture, which a caller can tell apart from any real size.
  if (!m_picture.m_pImage) return CSize(-1, -1);
  return CSize(m_picture.GetWidth(), m_picture.GetHeight());
}

bool CClipartKVObj::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!kv::albums::SaveTransPictureToPool(m_picture, handle, offset)) return false;
  // Memory is released only once the block holds the data; after a failed save the item still has
  // its picture.
  FreeData();
  return true;
}

bool CClipartKVObj::LoadFromPool(uint32_t& handle, uint64_t& offset) {
  return kv::albums::LoadTransPictureFromPool(m_picture, handle, offset);
}

void CClipartKVObj::SerializeRefParts(CArchive& ar, bool withPicture, bool withInt) {
  if (ar.IsStoring()) {
    ar << m_strUrl << m_strInfoText << m_strTitle;
    // The number carries nothing: 0 is written and whatever is read is thrown away. It still has
    // to be there for cliparts and be left out for frames, because a mismatch would move the start
    // of the picture that follows.
    if (withInt) ar << int32_t(0);
    if (withPicture) m_picture.Serialize(ar);
    return;
  }
  ar >> m_strUrl >> m_strInfoText >> m_strTitle;
  if (withInt) {
    int32_t unused = 0;
    ar >> unused;
  }
  // Without a picture in the stream, one already in memory is left alone.
  if (!withPicture) return;
  m_picture.Serialize(ar);
  // A damaged half reads back empty: such a picture is dropped, and loaded again from its file.
  if ((m_picture.m_pImage && !m_picture.m_pImage->IsValid()) || (m_picture.m_pMask && !m_picture.m_pMask->IsValid()))
    m_picture.Free();
}

void CClipartKVObj::SerializeRef(CArchive& ar, bool withPicture) { SerializeRefParts(ar, withPicture, true); }

// ---- CQFFrameKVObj --------------------------------------------------------------------

CQFFrameKVObj::CQFFrameKVObj() = default;
CQFFrameKVObj::CQFFrameKVObj(const std::string& url) : CClipartKVObj(url) {}

// Writes just the three texts. SerializeRefParts uses the same order, so a frame's reference
// without picture has the same layout.
void CQFFrameKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strUrl << m_strInfoText << m_strTitle;
  else
    ar >> m_strUrl >> m_strInfoText >> m_strTitle;
}

CKVObj* CQFFrameKVObj::Clone() const {
  auto* copy = new CQFFrameKVObj;
  copy->CopyValues(this);
  return copy;
}

void CQFFrameKVObj::SerializeRef(CArchive& ar, bool withPicture) { SerializeRefParts(ar, withPicture, false); }

XmlElement CQFFrameKVObj::WriteXmlElement(const XmlDocument& doc) const {
  // Holds only the two attributes that AlbumSideResources::ReadFrame looks for; title and info
  // text do not travel with the element.
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "qfframe");
  if (!element) return element;
  SetAttributeAnyCase(element, "path", m_strUrl);
  SetAttributeAnyCase(element, "relpath", m_bRelativePath ? "true" : "false");
  return element;
}
