#pragma once
// Text runs in one TrueType font and straight lines: page elements that add operators
// to the page's content stream and write no objects of their own.
#include <string>

#include "output/pdf/PDFElement.h"
#include "output/pdf/PDFFont.h"

namespace PDF {

class CPDFText : public CPDFElement {
 public:
  // A marked text is wrapped in marked content tagged Article (structure tree).
  explicit CPDFText(bool marked = false) : m_marked(marked) {}
  // Releases the font; the document keeps it.
  ~CPDFText() override;

  // UTF-8; written in the font's WinAnsi codes.
  void SetText(const std::string& text) { m_text = text; }
  const std::string& GetText() const { return m_text; }
  void SetColor(uint32_t color) { m_color = color; }
  uint32_t GetColor() const { return m_color; }
  void SetLink(const std::string& link) { m_link = link; }
  const std::string& GetLink() const { return m_link; }
  void SetRotation(short degrees) { m_rotation = degrees; }
  short GetRotation() const { return m_rotation; }
  void SetFontSize(int sizePt) { m_fontSize = sizePt; }
  int GetFontSize() const { return m_fontSize; }
  // The start of the baseline, in points.
  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  void GetPosition(int& x, int& y) const {
    x = m_x;
    y = m_y;
  }
  void SetCharSpacing(float spacing) { m_charSpacing = spacing; }
  float GetCharSpacing() const { return m_charSpacing; }
  void SetWordSpacing(float spacing) { m_wordSpacing = spacing; }
  float GetWordSpacing() const { return m_wordSpacing; }
  void SetHorizontalScaling(int percent) { m_horizontalScaling = percent; }
  int GetHorizontalScaling() const { return m_horizontalScaling; }
  bool HasFont() const { return m_font != nullptr; }
  // The font's metrics, for measuring text; null without a font.
  const tFontInfo* GetFontInfo() const { return m_font ? &m_font->GetFontInfo() : nullptr; }
  CPDFFont* GetFont() const { return m_font; }

  // The reference that AddFont or AddFontFile took belongs to the text. A font replaced
  // here that no other text uses leaves the document. False for a null font.
  bool SetFont(CPDFDocument* document, CPDFFont* font);
  bool SetFontByName(CPDFDocument* document, const std::string& faceName, bool embed);
  bool SetFontFile(CPDFDocument* document, const std::string& path);
  // A font of the program's own resources ("res/<name>.<type>" in the data folders),
  // copied to a temporary file of its own that the document deletes.
  bool SetFontResource(CPDFDocument* document, const char* resourceName, const char* resourceType);

  bool Write(CPDFFile& file, CPDFDocument& document) override;
  std::string GetContent() const override;
  bool IsEmpty() const override;
  void Number(unsigned short& next) override {}
  void CollectResources(std::vector<CPDFResource*>& list) override;

 private:
  std::string Content(bool withLink) const;

  CPDFFont* m_font = nullptr;  // holds one reference
  std::string m_text;
  uint32_t m_color = 0;
  std::string m_link;
  short m_rotation = 0;
  int m_fontSize = 10;
  int m_x = 0;
  int m_y = 0;
  float m_charSpacing = 0;
  float m_wordSpacing = 0;
  int m_horizontalScaling = 100;
  bool m_marked;
};

struct tPen {
  int dashKind = 0;  // 1 solid, 2 dashed, anything else writes no dash operator
  unsigned short width = 1;
  unsigned short dashOn = 0;
  unsigned short dashOff = 0;
  unsigned short dashPhase = 0;
};

class CPDFLine : public CPDFElement {
 public:
  void SetColor(uint32_t color) { m_color = color; }
  uint32_t GetColor() const { return m_color; }
  void SetPen(const tPen& pen) { m_pen = pen; }
  const tPen& GetPen() const { return m_pen; }
  void SetDashKind(int kind) { m_pen.dashKind = kind; }
  int GetDashKind() const { return m_pen.dashKind; }
  void SetWidth(unsigned short width) { m_pen.width = width; }
  unsigned short GetWidth() const { return m_pen.width; }
  void SetDashOn(unsigned short on) { m_pen.dashOn = on; }
  unsigned short GetDashOn() const { return m_pen.dashOn; }
  void SetDashOff(unsigned short off) { m_pen.dashOff = off; }
  unsigned short GetDashOff() const { return m_pen.dashOff; }
  void SetDashPhase(unsigned short phase) { m_pen.dashPhase = phase; }
  unsigned short GetDashPhase() const { return m_pen.dashPhase; }
  // From (left, top) to (right, bottom), in points.
  void SetPoints(const CRect& points) { m_points = points; }
  void GetPoints(CRect& points) const { points = m_points; }

  bool Write(CPDFFile& file, CPDFDocument& document) override { return true; }
  std::string GetContent() const override;
  bool IsEmpty() const override { return m_color > 0xFFFFFF; }
  void Number(unsigned short& next) override {}

 private:
  uint32_t m_color = kNoColor;
  tPen m_pen;
  CRect m_points;
};

}  // namespace PDF
