#pragma once
// Background items: a picture that fills a side or a background page object, stretched
// over the frame or repeated as tiles. Design papers are backgrounds of their own type
// that carry a format text. Besides the album XML they write a short reference into the
// element of the side or object that uses them, and park their picture in the page
// object's memory-manager block.
#include <cstdint>
#include <string>

#include "albums/ImageItems.h"

class CBackgroundKVObj : public CImageKVObj, public kv::BackgroundItem {
  DECLARE_SERIAL(CBackgroundKVObj)

 public:
  CBackgroundKVObj();
  explicit CBackgroundKVObj(const std::string& url);

  void Serialize(CArchive& ar) override;
  CKVObj* Clone() const override;
  void SerializeProperties(bool read) override;
  void Draw(CDC* dc, const CRect& rect);
  void CopyFrom(const CKVObj* other) override;
  // The side or page object that shows a background frees its data itself.
  bool StaysLoaded() const override { return true; }

  // The picture stored at `offset` of the block (with its 32-bit size in front); the
  // offset moves past it. A handle of 0 allocates a block of the exact size.
  bool LoadFromPool(uint32_t& handle, uint64_t& offset) override;
  bool SaveToPool(uint32_t& handle, uint64_t& offset) override;
  void WriteXmlRef(const XmlElement& element) const override;
  virtual void ReadXmlRef(const XmlElement& element);
  virtual void SerializeRef(CArchive& ar, bool withPicture);

  // Tiles anchored at the logical origin, or the picture stretched over `frame`; only the
  // part inside `visible` is drawn. False without a picture in memory or on a printer.
  bool DrawBackground(CDC* dc, const CRect& frame, const CRect& visible) override;

  bool IsDataLoaded() const override { return CImageKVObj::IsDataLoaded(); }
  bool LoadData() override { return CImageKVObj::LoadData(); }
  void FreeData() override { CImageKVObj::FreeData(); }
  uint32_t GetDataSize() const override { return CImageKVObj::GetDataSize(); }
  std::string GetItemUrl() const override { return GetUrl(); }
  bool IsItemRelative() const override { return IsRelativePath(); }
  bool ItemUrlContainsAny(const StringList& keywords) const override {
    return UrlContainsAny({keywords.begin(), keywords.end()});
  }
  std::unique_ptr<kv::BackgroundItem> CloneBackground() const override;
  CPictureInfo* GetImage() const override { return CImageKVObj::GetImage(); }
  bool IsDesignPaper() const override { return false; }

  bool IsTiled() const { return m_bTile; }
  void SetTiled(bool tile) { m_bTile = tile; }

 protected:
  // The reference's common part: "path", "relpath" and, with `tile`, "tile".
  void WriteRefAttributes(const XmlElement& element, bool tile) const;
  void ReadRefAttributes(const XmlElement& element, bool tile);
  void SerializeRefParts(CArchive& ar, bool withPicture, bool tile);

  bool m_bTile = false;
};

class CDPBackgroundKVObj : public CBackgroundKVObj {
  DECLARE_SERIAL(CDPBackgroundKVObj)

 public:
  CDPBackgroundKVObj();
  explicit CDPBackgroundKVObj(const std::string& url);

  void Serialize(CArchive& ar) override;
  CKVObj* Clone() const override;
  void SerializeProperties(bool read) override;
  void CopyFrom(const CKVObj* other) override;
  void WriteXmlRef(const XmlElement& element) const override;
  void ReadXmlRef(const XmlElement& element) override;
  void SerializeRef(CArchive& ar, bool withPicture) override;
  bool IsDesignPaper() const override { return true; }

  const std::string& GetFormat() const { return m_strFormat; }
  void SetFormat(const std::string& format) { m_strFormat = format; }

 private:
  std::string m_strFormat;
};
