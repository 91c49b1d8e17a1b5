/*
 * Implements the picture items and the lists that count references to them. A picture is read from
 * its file into m_pImage and can move to a block of the memory pool and back; m_nPoolHandle is 0
 * while there is no such block. The counter lists share items: adding an equal picture returns the
 * one already listed, and removing the last reference releases it. CPictureKVObj puts the photo
 * interface and its archive forms on top, and ImageItemRegistry offers the list to callers that
 * know only kv::AlbumItem.
 */
#include "albums/ImageItems.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "albums/ItemData.h"
#include "albums/KVObjMgr.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Text.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(CImageKVObj, CKVObj, 0)
IMPLEMENT_SERIAL(CKVObjCounter, CObject, 0)
IMPLEMENT_SERIAL(CKVObjCounterList, CObject, 0)
IMPLEMENT_SERIAL(CImageKVObjCounterList, CKVObjCounterList, 0)
IMPLEMENT_SERIAL(CPictureKVObj, CImageKVObj, 0)

namespace kv::albums {

// Prefers the picture loader of the item's own manager and falls back to the global one; the
// result can be null, which ReadPictureFile checks.
const CExtMgr* PictureHost(const CKVObj* item) {
  CKVObjMgr* manager = CKVObjMgr::Of(item);
  return manager && manager->GetExtMgr() ? manager->GetExtMgr() : g_pExtMgr;
}

}  // namespace kv::albums

// ---- CImageKVObj ----------------------------------------------------------------------

CImageKVObj::CImageKVObj() = default;

// The result of loading is not reported: after a failure the item keeps its url and has no
// picture. During construction the virtual call reaches this class's LoadData, even when a derived
// item is being built.
CImageKVObj::CImageKVObj(const std::string& url) {
  m_strUrl = url;
  LoadData();
}

CImageKVObj::~CImageKVObj() {
  m_pImage.reset();
  if (m_nPoolHandle != 0)
    if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(m_nPoolHandle);
}

// SwapOut stores exactly GetSize() bytes, so the size is the same whether the picture is in memory
// or in the pool.
uint64_t CImageKVObj::HeldDataSize() const {
  if (m_pImage && m_pImage->IsValid()) return uint64_t(m_pImage->GetSize());
  CMemMgr* pool = CMemMgr::Instance();
  return m_nPoolHandle != 0 && pool ? pool->GetSize(m_nPoolHandle) : 0;
}

// Copies the bytes out without swapping the picture in, so comparing leaves both items as they
// are.
bool CImageKVObj::ReadHeldBytes(std::vector<uint8_t>& bytes) const {
  if (m_pImage && m_pImage->IsValid()) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(m_pImage->GetInfoHeader());
    bytes.assign(data, data + m_pImage->GetSize());
    return true;
  }
  CMemMgr* pool = CMemMgr::Instance();
  if (m_nPoolHandle == 0 || !pool) return false;
  bytes.resize(size_t(pool->GetSize(m_nPoolHandle)));
  return pool->Read(m_nPoolHandle, bytes.data(), bytes.size(), 0);
}

// Items with a url are compared by url and relative flag alone, ignoring case: "A.jpg" equals
// "a.jpg" and no picture data is read. Only an item without a url is compared by size and then by
// bytes. The lists below test the result just for 0; for urls it gives no order, as any difference
// yields 1.
int CImageKVObj::Compare(const CKVObj* other) const {
  const auto* image = dynamic_cast<const CImageKVObj*>(other);
  if (!image) return 1;
  if (!m_strUrl.empty()) {
    if (m_bRelativePath != image->m_bRelativePath) return 1;
    return kv::EqualsNoCase(m_strUrl, image->m_strUrl) ? 0 : 1;
  }
  const uint64_t mine = HeldDataSize();
  const uint64_t theirs = image->HeldDataSize();
  if (mine != theirs) return mine < theirs ? -1 : 1;
  std::vector<uint8_t> a;
  std::vector<uint8_t> b;
  // Two items that hold no data at all count as equal; any other failed read counts as a
  // difference.
  if (!ReadHeldBytes(a) || !image->ReadHeldBytes(b)) return a.size() == b.size() && a.empty() ? 0 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
}

// Counts only the picture in memory: a swapped-out one gives 0 here, while HeldDataSize gives its
// block size. The lower bound keeps a negative size from turning into a huge unsigned one.
uint32_t CImageKVObj::GetDataSize() const { return m_pImage ? uint32_t(std::max(m_pImage->GetSize(), 0)) : 0u; }

// A swapped-out picture counts as loaded, which keeps LoadData from reading the file again.
bool CImageKVObj::IsDataLoaded() const { return (m_pImage && m_pImage->IsValid()) || m_nPoolHandle != 0; }

CKVObj* CImageKVObj::Clone() const {
  auto* copy = new CImageKVObj;
  copy->CopyFrom(this);
  return copy;
}

std::string CImageKVObj::ResourcePath() const {
  return GetFilePath();
}

bool CImageKVObj::LoadData() {
  if ((m_pImage && m_pImage->IsValid()) || m_nPoolHandle != 0) return true;
  return ReadPictureFile();
}

bool CImageKVObj::ReadPictureFile() {
  const CExtMgr* host = kv::albums::PictureHost(this);
  const std::string path = ResourcePath();
  m_bRefusedForSize = false;
  // A path that is still relative here would be taken from the program's current folder:
  // a card that names "../../etc/passwd" must not make the program read it.
  if (!host || path.empty() || !std::filesystem::path(path).is_absolute()) return false;
  // LoadFile may hand back a mask as well; it is not kept and ends with this function.
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> image = host->LoadFile(path, mask, 24);
  m_bRefusedForSize = !image && CExtMgr::LastLoadTooLarge();
  if (!image || !image->IsValid()) return false;
  // Reached only after a good read, so a failed reload leaves the earlier picture in place.
  SetImage(std::move(image));
  return true;
}

// Only the copy in memory goes; a block in the pool stays and can still be swapped in.
void CImageKVObj::FreeData() { m_pImage.reset(); }

void CImageKVObj::SwapOut() {
  if (!m_pImage || !m_pImage->IsValid() || m_nPoolHandle != 0) return;
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool) return;
  const uint32_t handle = pool->Alloc(uint64_t(m_pImage->GetSize()), false);
  if (handle == 0) return;
  // The picture leaves memory only once the pool has all of it. On a failed write the new block is
  // freed and the item goes on with its picture in memory.
  if (!pool->Write(handle, m_pImage->GetInfoHeader(), uint64_t(m_pImage->GetSize()), 0)) {
    pool->Free(handle);
    return;
  }
  m_nPoolHandle = handle;
  m_pImage.reset();
}

void CImageKVObj::SwapIn() {
  // Without a block there is nothing to fetch, so the picture comes from its file.
  if (m_nPoolHandle == 0) {
    LoadData();
    return;
  }
  if (m_pImage) return;
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool) return;
  std::unique_ptr<CPictureInfo> image = kv::albums::ReadPictureFromPool(m_nPoolHandle, 0, pool->GetSize(m_nPoolHandle));
  // A block that gives no picture back is kept, so nothing is lost by a failed read.
  if (!image) return;
  m_pImage = std::move(image);
  pool->Free(m_nPoolHandle);
  m_nPoolHandle = 0;
}

// Writes the size as 4 bytes and then the picture, so 1000 bytes of picture make 1004 in the
// block; ReadImageBlock is the counterpart. The picture is dropped from memory only after the
// write succeeded.
bool CImageKVObj::WriteImageBlock(uint32_t& handle, uint64_t& offset) {
  if (!m_pImage || !m_pImage->IsValid()) return false;
  const int32_t size = m_pImage->GetSize();
  if (!kv::albums::WritePoolParts(handle, offset, {{&size, 4}, {m_pImage->GetInfoHeader(), uint64_t(size)}}))
    return false;
  m_pImage.reset();
  return true;
}

bool CImageKVObj::ReadImageBlock(uint32_t handle, uint64_t& offset) {
  std::unique_ptr<CPictureInfo> image = kv::albums::ReadSizedPictureFromPool(handle, offset);
  if (!image) return false;
  SetImage(std::move(image));
  return true;
}

void CImageKVObj::CopyFrom(const CKVObj* other) {
  // Copying onto itself must stop here, as the item's own block is freed below before the source's
  // block is duplicated.
  if (!other || other == this) return;
  CKVObj::CopyValues(other);
  const auto* image = dynamic_cast<const CImageKVObj*>(other);
  if (!image) return;
  m_strInfoText = image->m_strInfoText;
  m_pImage = image->m_pImage ? image->m_pImage->Clone() : nullptr;
  CMemMgr* pool = CMemMgr::Instance();
  if (m_nPoolHandle != 0 && pool) pool->Free(m_nPoolHandle);
  m_nPoolHandle = 0;
  // Each item needs a block of its own, because each destructor frees the handle it holds.
  if (image->m_nPoolHandle != 0 && pool) m_nPoolHandle = pool->Duplicate(image->m_nPoolHandle);
}

void CImageKVObj::DrawImage(CDC* dc, const CRect& rect) {
  if (!dc) return;
  if (CPictureInfo* thumbnail = GetThumbnail(); thumbnail && thumbnail->IsValid())
    thumbnail->Draw(dc, rect, SRCCOPY, false);
  else if (m_pImage && m_pImage->IsValid())
    m_pImage->Draw(dc, rect, SRCCOPY, false);
}

bool CImageKVObj::Is24Bit() const { return m_pImage && m_pImage->GetBitCount() == 24; }

// Width and height follow the new picture; a null picture leaves the last known size standing.
void CImageKVObj::SetImage(std::unique_ptr<CPictureInfo> image) {
  m_pImage = std::move(image);
  if (m_pImage) SetSize(m_pImage->GetWidth(), m_pImage->GetHeight());
}

// ---- counters -------------------------------------------------------------------------

CKVObjCounter::CKVObjCounter() = default;
CKVObjCounter::CKVObjCounter(CKVObj* obj) : m_pObj(obj) {}

// The counter holds the list's claim on the item and gives it up here, so erasing a counter can
// end the item.
CKVObjCounter::~CKVObjCounter() { CKVObjMgr::ReleaseItem(m_pObj); }

CKVObjCounterList::CKVObjCounterList() = default;
CKVObjCounterList::~CKVObjCounterList() = default;

CKVObj* CKVObjCounterList::Add(CKVObj* obj) { return obj; }

CKVObjCounter* CKVObjCounterList::FindCounter(const CKVObj* obj) const {
  for (const auto& counter : m_counters)
    if (counter->GetObj() == obj) return counter.get();
  return nullptr;
}

void CKVObjCounterList::RemoveCounterAt(size_t index) {
  // Out of the list first: the counter's end may delete the item, and with it anything
  // that looks the item up here.
  std::unique_ptr<CKVObjCounter> counter = std::move(m_counters[index]);
  m_counters.erase(m_counters.begin() + std::ptrdiff_t(index));
  counter.reset();
}

// Matches by pointer, gives up one reference per call, and returns true even when the item is not
// listed.
bool CKVObjCounterList::Remove(CKVObj* obj) {
  for (size_t i = 0; i < m_counters.size(); ++i) {
    if (m_counters[i]->GetObj() != obj) continue;
    if (m_counters[i]->Release() == 0) RemoveCounterAt(i);
    break;
  }
  return true;
}

void CKVObjCounterList::LockData(CKVObj* obj) {
  if (CKVObjCounter* counter = FindCounter(obj)) counter->LockData();
}

void CKVObjCounterList::UnlockData(CKVObj* obj) {
  CKVObjCounter* counter = FindCounter(obj);
  // An unlock without a matching lock is ignored, so the count cannot fall below 0. With two
  // locks, the first unlock leaves 1 and the data stays; the second reaches 0 and frees it.
  if (!counter || counter->GetDataLockCount() == 0) return;
  if (counter->UnlockData() == 0 && counter->GetObj()) counter->GetObj()->FreeData();
}

void CKVObjCounterList::SwapOutAll() {
  for (const auto& counter : m_counters)
    if (counter->GetObj()) counter->GetObj()->SwapOut();
}

void CKVObjCounterList::SwapInAll() {
  for (const auto& counter : m_counters)
    if (counter->GetObj()) counter->GetObj()->SwapIn();
}

// Takes over obj. When an equal picture is listed, its count goes up, obj is released and the
// listed item is returned, so the caller must go on with the returned pointer: adding "a.jpg" and
// then another item "A.JPG" with the same relative flag gives the first item twice.
CKVObj* CImageKVObjCounterList::Add(CKVObj* obj) {
  if (!obj) return nullptr;
  for (const auto& counter : m_counters) {
    CKVObj* listed = counter->GetObj();
    if (!listed || listed->Compare(obj) != 0) continue;
    counter->AddRef();
    // The same object added again is still the listed one and must not be released.
    if (listed != obj) {
      CKVObjMgr::ReleaseItem(obj);
    }
    return listed;
  }
  auto counter = std::make_unique<CKVObjCounter>(obj);
  counter->AddRef();
  m_counters.push_back(std::move(counter));
  return obj;
}

bool CImageKVObjCounterList::Remove(CKVObj* obj) {
  if (!obj) return false;
  if (!obj->IsDataLoaded()) return true;
  for (size_t i = 0; i < m_counters.size(); ++i) {
    CKVObj* listed = m_counters[i]->GetObj();
    if (!listed || listed->Compare(obj) != 0) continue;
    // The listed item may be obj itself and may be gone after this, so neither is touched again.
    if (m_counters[i]->Release() == 0) RemoveCounterAt(i);
    return true;
  }
  return false;
}

// ---- CPictureKVObj --------------------------------------------------------------------

CPictureKVObj::CPictureKVObj() = default;
CPictureKVObj::CPictureKVObj(const std::string& url) : CImageKVObj(url) {}

CKVObj* CPictureKVObj::Clone() const {
  auto* copy = new CPictureKVObj;
  copy->CopyFrom(this);
  return copy;
}

std::unique_ptr<kv::PhotoItem> CPictureKVObj::ClonePhoto() const {
  auto copy = std::make_unique<CPictureKVObj>();
  copy->CopyFrom(this);
  // The photo copy is marked as not persistent, whatever the original was.
  copy->SetPersistent(false);
  return copy;
}

// Tries the sources from cheapest to dearest: the picture in memory, the pool block, then the
// file.
bool CPictureKVObj::LoadPicture() {
  if (!HasImage() && GetPoolHandle() != 0) SwapIn();
  if (HasImage()) return GetImage()->IsValid();
  return CImageKVObj::LoadData();
}

// With force the file is read again even though a picture is present; that picture stays if the
// read fails.
bool CPictureKVObj::LoadPicture(bool force) {
  if (HasImage() && !force) return true;
  return ReadPictureFile();
}

bool CPictureKVObj::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!WriteImageBlock(handle, offset)) return false;
  SetThumbnail(nullptr);
  return true;
}

bool CPictureKVObj::LoadFromPool(uint32_t& handle, uint64_t& offset) { return ReadImageBlock(handle, offset); }

// Stores a marker 1, the url and, if asked, the photo. Reading must use the same withPhoto as
// writing, or the archive position no longer fits what follows. A marker of 0 means that no url
// follows, and the item keeps its own.
void CPictureKVObj::SerializeRef(CArchive& ar, bool withPhoto) {
  if (ar.IsStoring()) {
    ar << int32_t(1) << GetUrl();
    if (withPhoto) kv::albums::StoreMarkedPicture(ar, GetImage());
    return;
  }
  int32_t present = 0;
  ar >> present;
  if (present != 0) {
    std::string url;
    ar >> url;
    SetUrl(url);
  }
  if (!withPhoto) return;
  // A damaged photo is dropped: the item reads its file again when it is needed.
  if (std::unique_ptr<CPictureInfo> image = kv::albums::LoadMarkedPicture(ar)) SetImage(std::move(image));
}

void CPictureKVObj::Draw(CDC* dc, const CRect& rect) {
  if (dc && HasImage()) GetImage()->Draw(dc, rect, SRCCOPY, false);
}

// ---- ImageItemRegistry ------------------------------------------------------------------

namespace kv::albums {

// The casts cross from the album interface to CKVObj and back; an item that is no CKVObj gives
// null. As with the list's Add, the result may be a different item from the one passed in.
kv::AlbumItem* ImageItemRegistry::Add(kv::AlbumItem* item) {
  auto* obj = dynamic_cast<CKVObj*>(item);
  if (!obj) return nullptr;
  return dynamic_cast<kv::AlbumItem*>(m_list.Add(obj));
}

bool ImageItemRegistry::Release(kv::AlbumItem* item) {
  auto* obj = dynamic_cast<CKVObj*>(item);
  return obj && m_list.Remove(obj);
}

}  // namespace kv::albums

// ---- the photo item's archive form inside a picture object

void CPictureKVObj::Serialize(CArchive& ar) {
  // The flags travel as 32-bit numbers in the order url, relative, persistent. On reading only 1
  // means true, so a 2 gives false.
  if (ar.IsStoring()) {
    ar << GetUrl();
    ar << int32_t(IsRelativePath() ? 1 : 0);
    ar << int32_t(IsPersistent() ? 1 : 0);
    return;
  }
  std::string url;
  int32_t relative = 0;
  int32_t persistent = 0;
  ar >> url >> relative >> persistent;
  SetUrl(url);
  SetRelativePath(relative == 1);
  SetPersistent(persistent == 1);
}
