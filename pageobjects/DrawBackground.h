#pragma once
// The page object that fills a printable side with a background or design-paper item,
// tiled or stretched as the item says. A side holds at most one, apart from its objects,
// and draws it first. Within a project equal backgrounds share one loaded item through
// the project's background registry; while the object is registered the item is the
// registry's, otherwise the object's. A picture edited in the photo editor, when present,
// is drawn in place of the item.
#include <cstdint>
#include <memory>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/PictureOperation.h"

class CDrawBackground : public CDrawObj {
  DECLARE_SERIAL(CDrawBackground)

 public:
  CDrawBackground();
  // Takes the item.
  explicit CDrawBackground(std::unique_ptr<kv::BackgroundItem> item);
  ~CDrawBackground() override;

  std::unique_ptr<CDrawObj> Clone() const override;
  bool ReadDataBlock(uint32_t handle, uint64_t& offset) override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override;
  bool PrepareContent() override;
  bool SwapOutData() override;
  void AddResourceReference() override;
  void RemoveResourceReference() override;
  void AttachToSheet(kv::DrawObjSheet* sheet) override;
  void DetachFromSheet() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  uint64_t GetDataSize() const override;
  // The item's reference attributes ("path", "relpath", "tile", design papers "format").
  virtual void WriteItemRef(const XmlElement& element) const;

  kv::BackgroundItem* GetItem() const { return m_pItem; }
  // Nothing for null. A registered object takes the registry's instance for the new item.
  void SetItem(std::unique_ptr<kv::BackgroundItem> item);
  // Gives the item up; a shared one as a private copy.
  std::unique_ptr<kv::BackgroundItem> DetachItem();
  bool IsRegistered() const { return m_bRegistered; }

  // The edited picture stretched into `dest`, else the item tiled or stretched; only the
  // part inside `clip`. True when nothing is to be drawn.
  bool DrawImage(CDC* dc, const CRect& dest, const CRect& clip);
  bool IsReady() const;
  // Takes the edited picture (null removes it).
  void SetImage(std::unique_ptr<CPictureInfo> picture);
  std::unique_ptr<CPictureInfo> DetachImage();
  CPictureInfo* GetImage() const { return m_pEditedPicture.get(); }
  // The photo operations that made the edited picture; the setter keeps copies.
  const CPictureOperationList& GetOperations() const { return m_operations; }
  void SetOperations(const CPictureOperationList& operations);
  // The edited picture computed afresh from the item's picture and the operations (none
  // without operations or item).
  void RenderEditedPicture();
  // The "operations" child of the side's background element.
  void ReadOperations(const XmlElement& element);
  // The memory-manager block of an edited picture parked by SwapOutData; 0 for none.
  uint32_t GetSwapHandle() const { return m_nSwapHandle; }

 private:
  // Hands the item to the project's registry and goes on with the shared instance.
  void Register();
  // Goes on with a private copy of the shared item and gives the shared one back.
  void Unregister();
  // Deletes or releases the item as its owner requires.
  void DropItem();
  // Reads an edited picture parked by SwapOutData back and frees its block; false when
  // the block could not be read.
  bool RestoreEditedPicture();
  // The edited picture from the item's picture and the operations, when there are any.
  void RenderOperations();
  void FreeSwapBlock();

  kv::BackgroundItem* m_pItem = nullptr;  // owned unless registered
  bool m_bRegistered = false;
  std::unique_ptr<CPictureInfo> m_pEditedPicture;
  uint32_t m_nSwapHandle = 0;
  CPictureOperationList m_operations;
};
