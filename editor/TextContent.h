#pragma once
// The text record of text frames and table cells: one 8-bit text whose lines are
// separated by line feeds, with its archive, pool and XML forms.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"

// The text a new record holds.
constexpr unsigned kIdsDefaultText = 31569;

class CTextContent : public CObject {
  DECLARE_SERIAL(CTextContent)

 public:
  // String 31569, "Hier bitte Text eingeben".
  CTextContent();
  explicit CTextContent(const std::string& text);
  ~CTextContent() override = default;
  CTextContent(const CTextContent&) = delete;
  CTextContent& operator=(const CTextContent&) = delete;

  const std::string& GetText() const { return m_strText; }
  void SetText(const std::string& text) { m_strText = text; }
  // Two blanks in a row or a line feed: the XML form is Base64 then.
  bool NeedsEncoding() const;

  // The text as an archive string.
  void Serialize(CArchive& ar) override;
  // Pool form: the 32-bit length and the bytes. The text stays in memory.
  virtual uint32_t GetStoredSize() const { return uint32_t(m_strText.size()) + 4; }
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  // Attributes "text" and, for an encoded text, "encoding"="base64" (any letter case read).
  virtual void ReadXmlAttributes(const XmlElement& element);
  virtual void WriteXmlAttributes(const XmlElement& element) const;
  virtual std::unique_ptr<CTextContent> Clone() const;
  virtual void CopyFrom(const CTextContent& source) { m_strText = source.m_strText; }
  // Pairs of `find` and `replace` in step. With `wholeText` the first pair whose search
  // equals the whole text (letter case counts) replaces it; otherwise every occurrence of
  // each search is replaced in turn, later pairs seeing what earlier ones made. True when
  // the text changed.
  virtual bool ReplaceText(const std::vector<std::string>& find, const std::vector<std::string>& replace,
                           bool wholeText);

 private:
  std::string m_strText;
};
