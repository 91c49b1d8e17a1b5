/*
 * Draws a side's background from one of two sources: a picture edited with photo operations or,
 * failing that, the background item itself. The item pointer is raw because its owner changes:
 * Register passes it to the sheet's registry and goes on with the instance returned, Unregister
 * goes back to a private copy, and m_bRegistered tells which state holds. PrepareContent brings
 * the content into memory in the order parked picture, item data, registration, operations.
 * SwapOutData goes the other way: it parks the edited picture in the memory manager, leaves the
 * registry and frees the item's data.
 */
#include "pageobjects/DrawBackground.h"

#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"

IMPLEMENT_SERIAL(CDrawBackground, CDrawObj, 0)

CDrawBackground::CDrawBackground() = default;

CDrawBackground::CDrawBackground(std::unique_ptr<kv::BackgroundItem> item) : m_pItem(item.release()) {}

CDrawBackground::~CDrawBackground() {
  DropItem();
  FreeSwapBlock();
}

void CDrawBackground::DropItem() {
  if (!m_pItem) return;
  if (m_bRegistered) {
    // The registry keeps the shared instance; without a project nothing can be handed back.
    if (m_pSheet) m_pSheet->UnregisterBackgroundItem(m_pItem);
  } else {
    delete m_pItem;
  }
  m_pItem = nullptr;
  m_bRegistered = false;
}

void CDrawBackground::FreeSwapBlock() {
  if (m_nSwapHandle == 0) return;
  if (CMemMgr* pool = CMemMgr::Instance()) pool->Free(m_nSwapHandle);
  // Cleared even when there is no memory manager, so a second call does nothing and the picture no
  // longer counts as parked.
  m_nSwapHandle = 0;
}

// ---- item -------------------------------------------------------------------------

void CDrawBackground::Register() {
  if (!m_pItem || m_bRegistered || !m_pSheet) return;
  kv::AlbumItem* shared = m_pSheet->RegisterBackgroundItem(m_pItem);
  auto* item = dynamic_cast<kv::BackgroundItem*>(shared);
  if (!item) return;  // no registry: the item stays the object's
  // From here on the registry owns the instance, loaded or not, so the object never
  // deletes it.
  m_pItem = item;
  m_bRegistered = true;
}

void CDrawBackground::Unregister() {
  if (!m_bRegistered || !m_pItem) return;
  // The copy is taken while the registration still holds, because after UnregisterBackgroundItem
  // this object has no claim on the shared instance.
  std::unique_ptr<kv::BackgroundItem> copy = m_pItem->CloneBackground();
  if (m_pSheet) m_pSheet->UnregisterBackgroundItem(m_pItem);
  m_pItem = copy.release();
  m_bRegistered = false;
}

void CDrawBackground::SetItem(std::unique_ptr<kv::BackgroundItem> item) {
  if (!item) return;
  // Noted before DropItem, which clears m_bRegistered.
  const bool wasRegistered = m_bRegistered && m_pSheet;
  DropItem();
  m_pItem = item.release();
  if (wasRegistered) Register();
}

std::unique_ptr<kv::BackgroundItem> CDrawBackground::DetachItem() {
  // After this the pointer is the object's own in either case, so the unique_ptr below may take
  // it.
  Unregister();
  std::unique_ptr<kv::BackgroundItem> item(m_pItem);
  m_pItem = nullptr;
  return item;
}

// ---- edited picture ---------------------------------------------------------------

void CDrawBackground::SetImage(std::unique_ptr<CPictureInfo> picture) {
  m_pEditedPicture = std::move(picture);
  // A block parked earlier must go as well, or the next PrepareContent would read the old picture
  // back over the new one.
  FreeSwapBlock();
}

std::unique_ptr<CPictureInfo> CDrawBackground::DetachImage() { return std::move(m_pEditedPicture); }

void CDrawBackground::SetOperations(const CPictureOperationList& operations) {
  m_operations.clear();
  for (const auto& operation : operations)
    if (operation) m_operations.push_back(operation->Clone());
}

bool CDrawBackground::RestoreEditedPicture() {
  if (m_nSwapHandle == 0) return true;
  CMemMgr* pool = CMemMgr::Instance();
  const uint64_t size = pool ? pool->GetSize(m_nSwapHandle) : 0;
  bool restored = false;
  // SetBlock takes the size as an int, so a larger block counts as unreadable; size 0 stands for a
  // missing memory manager or an empty block.
  if (size > 0 && size <= uint64_t(INT32_MAX)) {
    auto bytes = std::make_unique<uint8_t[]>(size_t(size));
    auto picture = std::make_unique<CPictureInfo>();
    if (pool->Read(m_nSwapHandle, bytes.get(), size, 0) && picture->SetBlock(std::move(bytes), int(size))) {
      m_pEditedPicture = std::move(picture);
      restored = true;
    }
  }
  // The block is freed whether or not it could be read, so a failed restore is reported once and
  // the next call finds nothing parked.
  FreeSwapBlock();
  return restored;
}

// ---- drawing ----------------------------------------------------------------------

bool CDrawBackground::DrawImage(CDC* dc, const CRect& dest, const CRect& clip) {
  if (!dc) return false;
  if (m_pEditedPicture && m_pEditedPicture->IsValid()) {
    CRect visible;
    // A valid edited picture settles the matter even when it lies outside the clip: the item is
    // not drawn in its place.
    if (IntersectRectInclusive(dest, clip, visible) && !visible.IsRectEmpty())
      m_pEditedPicture->DrawVisiblePart(dc, dest, visible, SRCCOPY, false);
    return true;
  }
  if (m_pItem) return m_pItem->DrawBackground(dc, dest, clip);
  return true;
}

bool CDrawBackground::IsReady() const {
  return (m_pEditedPicture && m_pEditedPicture->IsValid()) || (m_pItem && m_pItem->IsDataLoaded());
}

// ---- side and project -------------------------------------------------------------

bool CDrawBackground::PrepareContent() {
  // An edited picture parked by SwapOutData comes back with the side; one that cannot be
  // read back leaves the item to be drawn, which is no reason to drop the background.
  RestoreEditedPicture();
  if (!m_pItem) return true;
  if (m_pItem->IsDataLoaded()) {
    // Does nothing when the edited picture has just been restored; otherwise it is computed again
    // from the operations.
    RenderOperations();
    return true;
  }
  if (!m_pItem->LoadData()) return false;
  if (m_pSheet && !m_bRegistered && m_pSheet->BelongsToProject()) {
    Register();
    // An equal item registered before may have been swapped out by its other users.
    if (!m_pItem->IsDataLoaded() && !m_pItem->LoadData()) return false;
  }
  RenderOperations();
  return true;
}

void CDrawBackground::AttachToSheet(kv::DrawObjSheet* sheet) {
  // A registered object stays with its sheet, since the shared item has to be given back to the
  // registry it came from. DetachFromSheet must come first.
  if (!sheet || m_bRegistered) return;
  m_pSheet = sheet;
  m_bAttached = true;
  if (m_pItem && m_pItem->IsDataLoaded() && sheet->BelongsToProject()) Register();
}

void CDrawBackground::DetachFromSheet() {
  if (!m_pSheet) return;
  // Needs m_pSheet to hand the shared item back, so the pointer is cleared only afterwards.
  Unregister();
  m_pSheet = nullptr;
  m_bAttached = false;
}

void CDrawBackground::AddResourceReference() {
  if (m_pItem && m_bRegistered && m_pSheet) m_pSheet->OnBackgroundItemUsed(m_pItem);
}

void CDrawBackground::RemoveResourceReference() {
  if (m_pItem && m_bRegistered && m_pSheet) m_pSheet->OnBackgroundItemUnused(m_pItem);
}

bool CDrawBackground::SwapOutData() {
  if (m_pEditedPicture && m_pEditedPicture->IsValid()) {
    CMemMgr* pool = CMemMgr::Instance();
    const uint64_t size = uint64_t(m_pEditedPicture->GetSize());
    FreeSwapBlock();
    const uint32_t handle = pool ? pool->Alloc(size, false) : 0;
    // A picture that cannot be parked stays in memory rather than being lost.
    if (handle != 0 && pool->Write(handle, m_pEditedPicture->GetInfoHeader(), size, 0)) {
      m_nSwapHandle = handle;
      m_pEditedPicture.reset();
    } else if (handle != 0) {
      pool->Free(handle);
    }
  }
  if (m_pItem) {
    // Leaving the registry first gives the object a private copy, so FreeData does not take the
    // picture away from other backgrounds that share the item. PrepareContent registers again
    // after loading.
    if (m_bRegistered && m_pSheet) Unregister();
    m_pItem->FreeData();
  }
  return true;
}

bool CDrawBackground::ReadDataBlock(uint32_t handle, uint64_t& offset) {
  if (handle == 0 || !m_pItem) return false;
  return m_pItem->LoadFromPool(handle, offset);
}

bool CDrawBackground::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  return m_pItem && m_pItem->SaveToPool(handle, offset);
}

// ---- copies, search, XML ----------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawBackground::Clone() const {
  return std::make_unique<CDrawBackground>(m_pItem ? m_pItem->CloneBackground() : nullptr);
}

bool CDrawBackground::ContainsAnyKeyword(const StringList& keywords, bool, bool searchTitles, bool) const {
  return searchTitles && m_pItem && m_pItem->ItemUrlContainsAny(keywords);
}

uint64_t CDrawBackground::GetDataSize() const {
  // Counts what is in memory: a parked picture and an item without loaded data add nothing.
  uint64_t size = m_pEditedPicture ? uint64_t(m_pEditedPicture->GetSize()) : 0;
  if (m_pItem && m_pItem->IsDataLoaded()) size += m_pItem->GetDataSize();
  return size;
}

void CDrawBackground::WriteItemRef(const XmlElement& element) const {
  if (m_pItem) m_pItem->WriteXmlRef(element);
  if (!m_pItem || m_operations.empty()) return;
  // A retouched background keeps its operations in the side's background element.
  const XmlDocument doc(element.Doc());
  XmlElement operations = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operations");
  for (const auto& operation : m_operations)
    if (XmlElement written = operation->WriteXml(doc)) AddChild(operations, written, -1);
  AddChild(element, operations, -1);
}

void CDrawBackground::ReadOperations(const XmlElement& element) {
  // Cleared first, so an element without "operations" leaves an empty list. The picture is not
  // computed here; that waits for PrepareContent or RenderEditedPicture.
  m_operations.clear();
  const XmlCollection operations = GetChildren(GetChildItemByName(GetChildren(element), "operations"));
  for (long i = 0, n = GetChildCount(operations); i < n; ++i)
    if (auto operation = CPictureOperation::FromXml(GetChildItem(operations, i)))
      m_operations.push_back(std::move(operation));
}

void CDrawBackground::RenderEditedPicture() {
  // Both the picture and its parked block have to go, because RenderOperations stops as soon as it
  // finds either.
  m_pEditedPicture.reset();
  FreeSwapBlock();
  RenderOperations();
}

void CDrawBackground::RenderOperations() {
  if (m_operations.empty() || m_pEditedPicture || m_nSwapHandle != 0 || !m_pItem) return;
  const CPictureInfo* image = m_pItem->GetImage();
  if (!image || !image->IsValid()) return;
  // The operations run on a copy, since the item's picture may be shared through the registry.
  // Each one works on the result of the one before, and one that yields nothing is passed over.
  std::unique_ptr<CPictureInfo> work = image->Clone();
  for (const auto& operation : m_operations)
    if (auto result = kv::ApplyPictureOperation(*work, *operation)) work = std::move(result);
  m_pEditedPicture = std::move(work);
}
