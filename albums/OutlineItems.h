#pragma once
// Outline items ("Ausmalen"): black-and-white line drawings that the outline page object
// traces into colourable regions. The picture is held at 8 bits per pixel.
#include <cstdint>
#include <memory>
#include <string>

#include "albums/KVObj.h"
#include "pageobjects/AlbumItems.h"
#include "platform/GdiTypes.h"

class CDC;

class COutlineKVObj : public CKVObj, public kv::OutlineItem {
  DECLARE_SERIAL(COutlineKVObj)

 public:
  COutlineKVObj();
  // Sets the url and loads the picture at once.
  explicit COutlineKVObj(const std::string& path);
  ~COutlineKVObj() override;

  // Url, info text, title, an int 0 and the relative flag.
  void Serialize(CArchive& ar) override;
  // Reads `path` (the item's file when empty); false when no picture came back, so that
  // the page object learns its item failed.
  bool LoadFromFile(const std::string& path) override;
  bool IsDataLoaded() const override { return m_pImage != nullptr; }
  CKVObj* Clone() const override;
  bool LoadData() override;
  void FreeData() override { m_pImage.reset(); }
  uint32_t GetDataSize() const override;
  std::string GetItemUrl() const override { return GetUrl(); }
  bool IsItemRelative() const override { return IsRelativePath(); }
  bool ItemUrlContainsAny(const StringList& keywords) const override {
    return UrlContainsAny({keywords.begin(), keywords.end()});
  }
  std::unique_ptr<kv::OutlineItem> CloneOutline() const override;
  virtual void Draw(CDC* dc, const CRect& rect);
  // The preview of the information dialog: the picture, else the thumbnail.
  virtual void DrawStretched(CDC* dc, const CRect& rect);
  // From `offset`: int present (1/0), then the picture's 32-bit length and bytes.
  bool ReadDataBlock(uint32_t& handle, uint64_t& offset) override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override;
  // Url, info text, title, relative flag; with data a marker and the picture.
  void SerializeWithData(CArchive& ar, bool withData) override;
  virtual void CopyFrom(const CKVObj* other);

  CPictureInfo* GetImage() const override { return m_pImage.get(); }
  // Takes ownership; the old picture is deleted.
  void SetImage(std::unique_ptr<CPictureInfo> image);
  int GetImageWidth() const;
  int GetImageHeight() const;
  const std::string& GetInfoText() const { return m_strInfoText; }
  void SetInfoText(const std::string& text) { m_strInfoText = text; }
  uint32_t GetDataBlockSize() const override;

 private:
  std::unique_ptr<CPictureInfo> m_pImage;
  std::string m_strInfoText;
};
