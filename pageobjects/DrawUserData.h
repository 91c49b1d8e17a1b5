#pragma once
// A user field: a single-line text showing one item of the user-data catalogue (a name,
// an address line, a date of the occasion ...) composed afresh from the project's user
// whenever it is needed. It stores the item's id and the separator of composite items,
// and may carry a mat drawn over the text whose window holds the text.
#include <memory>
#include <string>
#include <vector>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawTextInfo.h"

class CUserData;

class CDrawUserData : public CDrawTextInfo {
  DECLARE_SERIAL(CDrawUserData)

 public:
  CDrawUserData() = default;
  explicit CDrawUserData(const CRect& rect) : CDrawTextInfo(rect) {}
  CDrawUserData(const CRect& rect, int fieldId);
  ~CDrawUserData() override;

  int GetFieldId() const { return m_nFieldId; }
  // Marks mask, shadow, blending and the side when the id changes.
  void SetFieldId(int id);
  const std::string& GetSeparator() const { return m_strSeparator; }
  void SetSeparator(const std::string& separator) { m_strSeparator = separator; }
  // The catalogue name of the item; empty for none.
  std::string GetFieldName() const;
  // The catalogue item with the object's id; null when there is none.
  CUserData* GetUserDataItem() const;
  // When the id is in `from`, it becomes the entry of `to` at the same place (first match).
  bool RemapField(const std::vector<int>& from, const std::vector<int>& to);

  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  bool HasMatItem() const { return m_pMat != nullptr; }
  // Takes a mat (or none) over; an item of another kind is refused with false and stays
  // the caller's.
  bool SetMatItem(std::unique_ptr<kv::AlbumItem> item);
  std::unique_ptr<kv::MatItem> DetachMatItem() { return std::move(m_pMat); }
  void FitMat();
  bool ReloadMat();
  virtual std::unique_ptr<CDrawObj> CloneForSheet(kv::DrawObjSheet* sheet) const;

  void GetDisplayText(std::string& text) const override;
  void GetTextRect(CRect& rect) const override;
  void Serialize(CArchive& ar) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;

 private:
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }

  int m_nFieldId = -1;
  std::string m_strSeparator = " ";
  std::unique_ptr<kv::MatItem> m_pMat;
};
