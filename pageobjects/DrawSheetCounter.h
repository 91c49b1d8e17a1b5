#pragma once
// A page number: a single-line text of the user's with the number of its side (counted
// through the whole project) or the project's number of sides put in at a character
// position, in digits or Roman numerals. The number is never stored, so it follows its
// side when sides move. A mat may lie around it; the object owns the mat.
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawTextInfo.h"

class CDrawSheetCounter : public CDrawTextInfo {
  DECLARE_SERIAL(CDrawSheetCounter)

 public:
  enum { kOwnSide = 0, kSideCount = 1 };

  CDrawSheetCounter();
  explicit CDrawSheetCounter(const CRect& rect);
  ~CDrawSheetCounter() override;

  const std::string& GetCounterText() const { return m_strText; }
  // A change rebuilds mask, shadow and blending and marks the side modified.
  void SetCounterText(const std::string& text);
  int GetCounterPos() const { return m_nCounterPos; }
  void SetCounterPos(int pos);
  // 0 digits, 1 Roman numerals. A change marks the side modified.
  int GetFormatType() const { return m_nFormatType; }
  void SetFormatType(int formatType);
  // 0 the side's own number, 1 the project's number of sides. A change marks the side.
  int GetCounterType() const { return m_nCounterType; }
  void SetCounterType(int counterType);
  // The number as text; empty outside a project or for an unknown format.
  std::string GetNumberText() const;

  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  void UpdateMatImage();
  virtual std::unique_ptr<CDrawObj> CloneForSheet(kv::DrawObjSheet* sheet) const;

  void GetDisplayText(std::string& text) const override;
  void Serialize(CArchive& ar) override;
  // Draws at another scale for output and leaves the object as it was, side unmarked.
  void Scale(CDC* dc, float sx, float sy) override;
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

  std::string m_strText;
  int m_nCounterPos = 0;
  int m_nFormatType = 0;
  int m_nCounterType = kOwnSide;
  std::unique_ptr<kv::MatItem> m_pMat;
};
