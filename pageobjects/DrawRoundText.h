#pragma once
// A text frame whose text is written character by character along the circle inscribed
// in its frame: upright on the upper half, or hanging inside the lower half. The object's
// angle turns the text around the circle. Everything else (content, format, mat, mask,
// preparing, searching) is the text frame's.
#include <memory>
#include <string>

#include "pageobjects/DrawText.h"

class CDrawRoundText : public CDrawText {
  DECLARE_SERIAL(CDrawRoundText)

 public:
  CDrawRoundText();
  explicit CDrawRoundText(const CRect& rect);
  // Builds the mask for the text.
  CDrawRoundText(const CRect& rect, const std::string& text);

  void Serialize(CArchive& ar) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;

  // True: upright on the upper half of the circle; false: hanging inside the lower half.
  bool GetOrientation() const { return m_bOrientation; }
  void SetOrientation(bool orientation);

 private:
  // Writes the text with the selected font along the circle of `frame`; false when it
  // does not fit the circle or nothing can be measured.
  bool DrawTextOnCircle(CDC* dc, const std::string& text, const LOGFONT& font, const CRect& frame);

  bool m_bOrientation = true;
};
