#pragma once
// Clipart and frame items: a drawing or picture with its transparency mask. A frame is a
// clipart that decorates a whole side; the side writes it as its "qfframe" element.
#include <cstdint>
#include <string>

#include "albums/KVObj.h"
#include "foundation/TransPicture.h"
#include "pageobjects/AlbumItems.h"
#include "platform/GdiTypes.h"

class CDC;

class CClipartKVObj : public CKVObj, public kv::ClipartItem {
  DECLARE_SERIAL(CClipartKVObj)

 public:
  CClipartKVObj();
  // Sets the url and loads the picture at once.
  explicit CClipartKVObj(const std::string& url);
  ~CClipartKVObj() override;

  void Serialize(CArchive& ar) override;
  uint32_t GetDataSize() const override;
  bool LoadFromFile(const std::string& path) override;
  bool IsDataLoaded() const override;
  void CopyValues(const CKVObj* other) override;
  CKVObj* Clone() const override;
  bool LoadData() override;
  void FreeData() override;
  std::string GetItemUrl() const override { return GetUrl(); }
  bool IsItemRelative() const override { return IsRelativePath(); }
  bool ItemUrlContainsAny(const StringList& keywords) const override {
    return UrlContainsAny({keywords.begin(), keywords.end()});
  }
  std::unique_ptr<kv::ClipartItem> CloneClipart() const override;
  // The transparent picture into the rectangle; nothing unless picture and mask are held.
  virtual void Draw(CDC* dc, const CRect& rect);

  // Block layout at `offset`: picture size, picture, mask size (0 without mask), mask.
  // The offset moves past what was read or written.
  bool LoadFromPool(uint32_t& handle, uint64_t& offset) override;
  // A handle of 0 allocates a block of exactly the needed size.
  bool SaveToPool(uint32_t& handle, uint64_t& offset) override;
  virtual void SerializeRef(CArchive& ar, bool withPicture);

  bool LoadPicture();
  bool CreateMask();
  // The ".msk" file beside the resource file, a white 1-bit mask without one, or the
  // metafile plug-in's mask for ".wmf" files.
  std::unique_ptr<CPictureInfo> LoadMask() const;
  bool HasMaskFile() const;
  CTransPicture& GetPicture() override { return m_picture; }
  const CTransPicture& GetPicture() const override { return m_picture; }
  CSize GetPictureSize() const override;
  int GetPictureWidth() const { return IsDataLoaded() ? m_picture.GetWidth() : -1; }
  int GetPictureHeight() const { return IsDataLoaded() ? m_picture.GetHeight() : -1; }
  const std::string& GetInfoText() const { return m_strInfoText; }
  void SetInfoText(const std::string& text) { m_strInfoText = text; }

 protected:
  std::string ResourcePath() const;
  // Url, info text and title, then with `withInt` an int 0; the picture with `withPicture`.
  void SerializeRefParts(CArchive& ar, bool withPicture, bool withInt);

  CTransPicture m_picture;
  std::string m_strInfoText;
};

class CQFFrameKVObj : public CClipartKVObj {
  DECLARE_SERIAL(CQFFrameKVObj)

 public:
  CQFFrameKVObj();
  explicit CQFFrameKVObj(const std::string& url);

  void Serialize(CArchive& ar) override;
  CKVObj* Clone() const override;
  void SerializeRef(CArchive& ar, bool withPicture) override;

  // A new "qfframe" element of `doc` for the side's writer to append.
  XmlElement WriteXmlElement(const XmlDocument& doc) const;
};
