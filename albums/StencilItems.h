#pragma once
// Stencil items: grey pictures through which a photo shows. Picture objects reach them
// only through the stencil's item interface; each object manager has a source that makes
// them.
#include <cstdint>
#include <memory>
#include <string>

#include "albums/ImageItems.h"
#include "editor/StencilItem.h"

class CKVObjMgr;

class CStencilKVObj : public CImageKVObj {
  DECLARE_SERIAL(CStencilKVObj)

 public:
  CStencilKVObj();
  ~CStencilKVObj() override;

  // Url, relative flag (a 32-bit 1 or 0), title and info text.
  void Serialize(CArchive& ar) override;
  // Url, info text and title; with `withData` a marker and the picture.
  virtual void SerializeWithData(CArchive& ar, bool withData);
  CKVObj* Clone() const override;
  void CopyValues(const CKVObj* other) override { CopyFrom(other); }
  // Grey palettes are kept as they are; other depths are read as true colour.
  bool LoadData() override;
  virtual void Draw(CDC* dc, const CRect& rect);
  // From `offset`: the picture's 32-bit length and bytes. A failure leaves the offset
  // where it was.
  virtual bool ReadDataBlock(uint32_t& handle, uint64_t& offset);
  virtual bool WriteDataBlock(uint32_t& handle, uint64_t& offset);
  uint32_t GetDataBlockSize() const;

  const std::string& GetInfo() const { return m_strInfoText; }
  void SetInfo(const std::string& info) { m_strInfoText = info; }
};

namespace kv::albums {

// A stencil album item as the stencil of a picture object sees it.
class StencilAlbumItem : public kv::StencilItem {
 public:
  explicit StencilAlbumItem(std::unique_ptr<CStencilKVObj> item);
  void Serialize(CArchive& ar) override { m_item->Serialize(ar); }
  std::unique_ptr<kv::StencilItem> Clone() const override;
  bool IsDataLoaded() const override { return m_item->IsDataLoaded(); }
  bool LoadData() override { return m_item->LoadData(); }
  bool UrlContainsAny(const std::vector<std::string>& keywords) const override;
  CPictureInfo* GetImage() const override { return m_item->GetImage(); }
  std::string GetUrl() const override { return m_item->GetUrl(); }
  bool IsRelativePath() const override { return m_item->IsRelativePath(); }
  CStencilKVObj* Item() const { return m_item.get(); }

 private:
  std::unique_ptr<CStencilKVObj> m_item;
};

// Makes the stencil items of the object manager's stencil type (id 1).
// Without manager the source makes its items through the program's manager.
class StencilAlbumItemSource final : public kv::StencilItemSource {
 public:
  explicit StencilAlbumItemSource(const CKVObjMgr* manager = nullptr) : m_manager(manager) {}
  std::unique_ptr<kv::StencilItem> CreateEmpty() override;
  std::unique_ptr<kv::StencilItem> CreateFromUrl(const std::string& url, bool relative) override;

 private:
  const CKVObjMgr* m_manager;
};

}  // namespace kv::albums
