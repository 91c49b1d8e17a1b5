#pragma once
// The text format of one kind of cell (calendar days, holiday types, sudoku and table
// cells): a text format record with the owner's type id and a background colour.
#include "editor/TextInfo.h"

class CTextFormat : public CTextInfo {
  DECLARE_SERIAL(CTextFormat)

 public:
  // Stands for "no background"; the month calendar fills cells below 0x01000000 only.
  static constexpr COLORREF kNoBackground = 0xFF000000u;

  CTextFormat() = default;

  COLORREF GetBackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(COLORREF color) { m_backgroundColor = color; }

  // The record, then the type id and the background colour.
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CTextInfo> Clone() const override;
  // Type id and background come along only from another cell format.
  void CopyFrom(const CTextInfo& source) override;

  // A new, unattached element "textformat"; the caller attaches it. Null on failure.
  // The outline colour is not part of it.
  virtual XmlElement WriteXml(const XmlDocument& doc, const XmlElement& unused = {}) const;
  virtual void ReadXml(const XmlElement& element);

  // Key chosen by the owner, which sets it directly.
  int32_t TypeId = -1;

 private:
  COLORREF m_backgroundColor = kNoBackground;
};
