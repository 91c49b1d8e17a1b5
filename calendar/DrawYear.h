#pragma once
// The year on a page: a single-line text of the user's with the calendar year put in at a
// character position, in Arabic digits or Roman numerals, optionally with a separator
// between its characters. The year is never stored: every year object shows the year
// chosen for the calendar. A mat may lie over it, the text then sitting in its window.
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawTextInfo.h"

class CDrawYear : public CDrawTextInfo {
  DECLARE_SERIAL(CDrawYear)

 public:
  CDrawYear();
  explicit CDrawYear(const CRect& rect);
  ~CDrawYear() override;

  // The user's text without the year; a change rebuilds mask, shadow and blending and
  // marks the side modified. The same for the position.
  using CDrawTextInfo::GetText;
  const std::string& GetText() const { return m_strText; }
  void SetText(const std::string& text);
  int GetYearPos() const { return m_nYearPos; }
  void SetYearPos(int pos);
  // 0 Arabic digits, 1 Roman numerals, anything else no year. Only the side is marked.
  int GetFormatType() const { return m_nFormatType; }
  void SetFormatType(int type);
  // 0 none, 1 blank, 2 "_", 3 "-", 4 "+", 5 "="; anything else none.
  int GetSeparatorType() const { return m_nSeparatorType; }
  void SetSeparatorType(int type);
  // The year as shown, with its separators.
  std::string FormatYear() const;
  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  void FitMat();
  bool NeedsEncoding() const;
  // A copy whose owner is `sheet` without being on it; null without a side.
  std::unique_ptr<CDrawObj> CloneForSheet(kv::DrawObjSheet* sheet) const;

  void GetDisplayText(std::string& text) const override;
  void Serialize(CArchive& ar) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void DrawFilledRect(CDC*) override {}
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  // "object" of type "year" whose "properties" hold position, formats, text and mat.
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  // Only the user's text is searched, never the year.
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;

 private:
  std::string m_strText;
  int m_nYearPos = 0;
  int m_nFormatType = 0;
  int m_nSeparatorType = 0;
  std::unique_ptr<kv::MatItem> m_pMat;
};

