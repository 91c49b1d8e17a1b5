#pragma once
// The text format record of every text of the program: the font, the alignment, the
// effect bits and the text and outline colours. Text objects, table cell formats and
// the cell-type formats of calendars and tables build on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/gfx/GdiDefs.h"

// Effect bits; within a group at most one value is set.
enum : int32_t {
  kTextEffectMask = 0x0F,  // shadow, contour, relief, engraved
  kTextEffectShadow = 0x01,
  kTextEffectContour = 0x02,
  kTextEffectRelief = 0x04,
  kTextEffectEngraved = 0x08,
  kTextPositionMask = 0x30,
  kTextSuperscript = 0x10,
  kTextSubscript = 0x20,
  kTextStrikeMask = 0xC0,
  kTextStrikeOut = 0x40,
  kTextStrikeOutDouble = 0x80,
};

class CTextInfo : public CObject {
  DECLARE_SERIAL(CTextInfo)

 public:
  // Bytes of the record in a memory-manager block: the LOGFONT and five 32-bit values.
  static constexpr int kStoredSize = 80;

  // The system font's LOGFONT with the face "Arial" at lfHeight -67 (about 19 points),
  // centred both ways, black, no effect.
  CTextInfo();
  ~CTextInfo() override = default;
  CTextInfo(const CTextInfo&) = delete;
  CTextInfo& operator=(const CTextInfo&) = delete;

  // The record's own font; callers may change single fields through it.
  LOGFONT* GetLogFont() { return &m_font; }
  const LOGFONT* GetLogFont() const { return &m_font; }
  void SetLogFont(const LOGFONT& font);
  // The face name in UTF-8; a longer name is cut to the 31 bytes the record holds.
  std::string GetFaceName() const;
  void SetFaceName(const std::string& face);
  COLORREF GetFillColor() const { return m_fillColor; }
  void SetFillColor(COLORREF color) { m_fillColor = color; }
  COLORREF GetOutlineColor() const { return m_outlineColor; }
  void SetOutlineColor(COLORREF color) { m_outlineColor = color; }
  // Text-drawing flags: left 0, centred 1, right 2; top 0, centred 4, bottom 8.
  int32_t GetHAlign() const { return m_hAlign; }
  void SetHAlign(int32_t align) { m_hAlign = align; }
  int32_t GetVAlign() const { return m_vAlign; }
  void SetVAlign(int32_t align) { m_vAlign = align; }
  int32_t GetTextEffect() const { return m_textEffect; }
  void SetTextEffect(int32_t effect) { m_textEffect = effect; }

  // Reading follows the loading version (kv::GetLoadingVersion): files before "2.0" lack
  // the effect, files before "4.0" the outline colour and used other effect codes.
  void Serialize(CArchive& ar) override;
  // Attributes "h_align", "v_align", "text_effect", "fill_color", "outline_color" and a
  // first child "font". Absent or non-numeric attributes keep their fields.
  virtual void ReadXmlAttributes(const XmlElement& element);
  virtual void WriteXmlAttributes(const XmlElement& element, const XmlDocument& doc) const;
  virtual std::unique_ptr<CTextInfo> Clone() const;
  virtual void CopyFrom(const CTextInfo& source);
  // The k-th name of `from` that equals the face name (ignoring case) is replaced by the
  // k-th name of `to`; true when replaced.
  virtual bool ReplaceFaceName(const std::vector<std::string>& from, const std::vector<std::string>& to);
  virtual int GetStoredSize() const { return kStoredSize; }
  // Reads the record from a memory-manager block at `offset`, which advances past it.
  // False for handle 0, an invalid handle or a block too small; fields read before the
  // failure keep their new values.
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  // Writes the record into the block at `offset` (advanced past it); with handle 0 a
  // block of GetStoredSize() bytes is allocated first and its handle returned. A block
  // too small is refused with nothing written; a block allocated here is freed again
  // when writing fails.
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset) const;

  // The 14 LOGFONT attributes of the font, for elements of other records too.
  void WriteFontXml(const XmlElement& element) const;
  // An absent "lfFaceName" leaves the face name empty.
  void ReadFontXml(const XmlElement& element);

 private:
  int32_t m_textEffect = 0;
  int32_t m_vAlign = 4;
  int32_t m_hAlign = 1;
  COLORREF m_fillColor = 0;
  COLORREF m_outlineColor = 0;
  LOGFONT m_font{};
};

// The 14 LOGFONT attributes of a font record, for the elements that hold one. Reading
// leaves absent numbers unchanged; an absent "lfFaceName" empties the face name.
void WriteLogFontXml(const XmlElement& element, const LOGFONT& font);
void ReadLogFontXml(const XmlElement& element, LOGFONT& font);
