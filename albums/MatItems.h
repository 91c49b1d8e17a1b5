#pragma once
// Mat items ("Fotorahmen"): a decorative frame picture with its mask and an inner window
// through which the framed content shows. Three files share one base name: the picture,
// its ".msk" mask and the ".frm" file with the window.
#include <cstdint>
#include <string>

#include "albums/KVObj.h"
#include "foundation/TransPicture.h"
#include "pageobjects/AlbumItems.h"
#include "platform/GdiTypes.h"

class CDC;

class CMatKVObj : public CKVObj, public kv::MatItem {
  DECLARE_SERIAL(CMatKVObj)

 public:
  CMatKVObj();
  ~CMatKVObj() override;

  // Url, relative flag, title, info text.
  void Serialize(CArchive& ar) override;
  // The image alone; the mask follows with LoadData.
  bool LoadFromFile(const std::string& path) override;
  bool IsDataLoaded() const override { return m_picture.IsValid(); }
  CKVObj* Clone() const override;
  bool LoadData() override;
  void FreeData() override { m_picture.Free(); }
  // Bytes of the picture and its mask.
  uint32_t GetDataSize() const override { return uint32_t(m_picture.GetMemorySize()); }
  std::string GetItemUrl() const override { return GetUrl(); }
  bool IsItemRelative() const override { return IsRelativePath(); }
  bool ItemUrlContainsAny(const StringList& keywords) const override {
    return UrlContainsAny({keywords.begin(), keywords.end()});
  }
  std::unique_ptr<kv::MatItem> CloneMat() const override;
  virtual bool Draw(CDC* dc, const CRect& rect);

  // From `offset`: image size and bytes, mask size (0 without) and bytes.
  virtual bool ReadDataBlock(uint32_t& handle, uint64_t& offset);
  virtual bool WriteDataBlock(uint32_t& handle, uint64_t& offset);
  // Url, info text, title; with data the picture, the window (top, left, bottom, right)
  // and the shape.
  virtual void SerializeWithData(CArchive& ar, bool withData);

  int GetImageWidth() const override { return m_picture.IsValid() ? m_picture.GetWidth() : -1; }
  int GetImageHeight() const override { return m_picture.IsValid() ? m_picture.GetHeight() : -1; }
  int GetWindowLeft() const { return m_rcWindow.left; }
  int GetWindowTop() const { return m_rcWindow.top; }
  int GetWindowWidth() const { return m_rcWindow.right - m_rcWindow.left; }
  int GetWindowHeight() const { return m_rcWindow.bottom - m_rcWindow.top; }
  const CRect& GetWindow() const { return m_rcWindow; }
  void SetWindow(const CRect& window) { m_rcWindow = window; }
  bool IsEllipse() const override;
  const std::string& GetShape() const { return m_strShape; }
  void SetShape(const std::string& shape) { m_strShape = shape; }
  const std::string& GetInfoText() const { return m_strInfoText; }
  void SetInfoText(const std::string& text) { m_strInfoText = text; }
  CTransPicture& GetPicture() override { return m_picture; }
  CTransPicture& GetRotatedPicture() override { return m_rotated; }

  // A copy turned to `angle` (tenths of a degree) at `size`; none at multiples of 3600.
  bool RotateImage(const CSize& size, int angle) override;
  // The rectangle of `frame` that the inner window covers, where the content goes.
  void MapWindowRect(CRect& result, const CRect& frame) const override;
  void DrawMasked(CDC* dc, const CRect& clip, const CRect& rect, bool exact) const override;
  void DrawThumbnail(CDC* dc, const CRect& rect) const;
  bool HasMaskFile() const;
  bool ReadFrameFile();

 private:
  std::string ResourcePath() const;

  CRect m_rcWindow{-1, -1, -1, -1};
  std::string m_strInfoText;
  std::string m_strShape;
  CTransPicture m_rotated;
  CTransPicture m_picture;
};
