/*
 * Moves a picture between private ownership, a shared store and a borrowed pointer while keeping
 * the store's uses balanced. SetStore, SetPicture and CopyFrom leave the old store through Unlink
 * before they take a use in the next one, so a holder has at most one use at a time.
 */
#include "editor/LinkedPictureInfo.h"

#include "platform/Archive.h"

CLinkedPictureInfo::~CLinkedPictureInfo() {
  if (m_linked) Unlink(false);
}

void CLinkedPictureInfo::Unlink(bool keepCopy) {
  std::unique_ptr<CPictureInfo> copy;
  if (m_shared) {
    // Cloned before the use goes back, because the store may delete the picture with its last use.
    if (keepCopy) copy = m_shared->Clone();
    if (m_store) m_store->RemoveSharedPicture(m_shared);
  }
  m_shared = nullptr;
  m_linked = false;
  m_store = nullptr;
  m_owned = std::move(copy);
}

void CLinkedPictureInfo::SetStore(kv::SharedPictureHost* store) {
  m_borrowed = nullptr;
  if (store == m_store) return;
  // Between two stores the picture travels as a private copy: Unlink leaves it in m_owned, and the
  // next store takes it from there.
  if (m_linked) Unlink(true);
  std::unique_ptr<CPictureInfo> picture = std::move(m_owned);
  if (!store) {
    m_owned = std::move(picture);
    return;
  }
  m_shared = store->AddSharedPicture(std::move(picture));
  m_store = store;
  m_linked = true;
}

void CLinkedPictureInfo::SetPicture(std::unique_ptr<CPictureInfo> picture) {
  m_borrowed = nullptr;
  // Remembered here because Unlink clears m_store.
  kv::SharedPictureHost* store = m_linked ? m_store : nullptr;
  if (m_linked) Unlink(false);
  m_owned.reset();
  if (store) {
    m_shared = store->AddSharedPicture(std::move(picture));
    m_store = store;
    m_linked = true;
  } else {
    m_owned = std::move(picture);
  }
}

void CLinkedPictureInfo::Borrow(CPictureInfo* picture) {
  if (m_linked) Unlink(false);
  m_owned.reset();
  m_borrowed = picture;
}

std::unique_ptr<CPictureInfo> CLinkedPictureInfo::DetachPicture() {
  m_borrowed = nullptr;
  if (!m_linked) return std::move(m_owned);
  if (!m_shared) return nullptr;
  std::unique_ptr<CPictureInfo> copy = m_shared->Clone();
  if (m_store) m_store->RemoveSharedPicture(m_shared);
  m_shared = nullptr;
  return copy;
}

void CLinkedPictureInfo::CopyFrom(const CLinkedPictureInfo& other) {
  if (&other == this) return;
  m_borrowed = nullptr;
  if (m_linked) Unlink(false);
  m_owned.reset();
  const CPictureInfo* source = other.GetPicture();
  if (other.m_linked) {
    if (source && other.m_store) m_shared = other.m_store->AddSharedPicture(source->Clone());
    m_store = other.m_store;
    // Set even when the other holder has no picture, so that a later SetPicture still adds to that
    // store.
    m_linked = true;
  } else if (source) {
    m_owned = source->Clone();
  }
}

void CLinkedPictureInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CPictureInfo* picture = GetPicture();
    ar << int32_t{picture ? 1 : 0};
    if (picture) picture->Serialize(ar);
    return;
  }
  int32_t flag = 0;
  ar >> flag;
  // Any other flag leaves the holder's present picture in place.
  if (flag != 1) return;
  // The picture's own reader refuses sizes beyond the data left in the archive.
  auto picture = std::make_unique<CPictureInfo>();
  picture->Serialize(ar);
  SetPicture(std::move(picture));
}
