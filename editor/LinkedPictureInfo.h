#pragma once
// How a picture page object holds its picture: while the object belongs to a side of a
// project the picture lives in that project's shared store (linked), otherwise the
// holder owns it. A linked holder never deletes its picture itself.
#include <memory>

#include "editor/SharedPictureHost.h"
#include "foundation/PictureInfo.h"

class CArchive;

class CLinkedPictureInfo {
 public:
  CLinkedPictureInfo() = default;
  // Hands a shared picture back to its store.
  virtual ~CLinkedPictureInfo();
  CLinkedPictureInfo(const CLinkedPictureInfo&) = delete;
  CLinkedPictureInfo& operator=(const CLinkedPictureInfo&) = delete;

  CPictureInfo* GetPicture() const { return m_borrowed ? m_borrowed : m_linked ? m_shared : m_owned.get(); }
  bool IsLinked() const { return m_linked; }
  kv::SharedPictureHost* GetStore() const { return m_store; }

  // Moves the picture into the store of `store`, or back into the holder (a private
  // copy) with null.
  void SetStore(kv::SharedPictureHost* store);
  // Replaces the picture, staying with the current store.
  void SetPicture(std::unique_ptr<CPictureInfo> picture);
  // Shows `picture`, owned elsewhere, without copying it, until the holder's picture is
  // next set or detached; the holder leaves its store and drops its own picture.
  void Borrow(CPictureInfo* picture);
  // The picture for the caller to keep (a copy of a shared one, whose use is handed
  // back; nothing for a borrowed one). A linked holder stays linked without picture.
  std::unique_ptr<CPictureInfo> DetachPicture();
  // For an empty holder of a newly cloned object: shares the other's store entry, or
  // takes a private copy.
  void CopyFrom(const CLinkedPictureInfo& other);

  // Picture flag (32 bits), then the picture's archive form (size and bytes).
  virtual void Serialize(CArchive& ar);

 private:
  // Leaves the store, keeping a private copy of the shared picture when asked.
  void Unlink(bool keepCopy);

  std::unique_ptr<CPictureInfo> m_owned;  // while not linked
  CPictureInfo* m_shared = nullptr;       // while linked: the store's entry owns it
  bool m_linked = false;
  CPictureInfo* m_borrowed = nullptr;  // shown instead of the holder's own while set
  kv::SharedPictureHost* m_store = nullptr;
};
