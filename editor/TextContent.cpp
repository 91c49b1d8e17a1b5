/*
 * Holds one text and moves it between memory, an archive, a memory pool block and XML attributes.
 * The pool form puts a length before the bytes and advances the caller's offset on loading, so
 * that records can follow one another. The XML form is plain or Base64, as NeedsEncoding decides
 * when writing; reading goes by the "encoding" attribute alone.
 */
#include "editor/TextContent.h"

#include "foundation/Base64.h"
#include "foundation/MemMgr.h"
#include "foundation/PoolParts.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

IMPLEMENT_SERIAL(CTextContent, CObject, 0)

namespace {

const kv::StringEntry kTextContentTexts[] = {
    {kIdsDefaultText, "Hier bitte Text eingeben"},
};
const kv::StringRegistrar kTextContentRegistrar(kTextContentTexts);

}  // namespace

CTextContent::CTextContent() : m_strText(kv::LoadString(kIdsDefaultText)) {}

CTextContent::CTextContent(const std::string& text) : m_strText(text) {}

// An XML parser turns a raw line feed in an attribute value into a blank, so such a text would not
// come back as written.
bool CTextContent::NeedsEncoding() const {
  return m_strText.find('\n') != std::string::npos || m_strText.find("  ") != std::string::npos;
}

void CTextContent::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strText;
  else
    ar >> m_strText;
}

bool CTextContent::SaveToPool(uint32_t& handle, uint64_t& offset) {
  const int32_t length = int32_t(m_strText.size());
  return kv::WritePoolParts(handle, offset, {{&length, 4}, {m_strText.data(), m_strText.size()}});
}

// The text and the offset change only after all bytes are read, so a false result leaves both
// alone. In a block of 20 bytes with offset 8, the longest length accepted is 20 - 8 - 4 = 8, and
// the offset then becomes 20.
bool CTextContent::LoadFromPool(uint32_t handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool || handle == 0 || pool->GetSize(handle) == 0) return false;
  int32_t length = 0;
  if (!kv::ReadPoolInt32(handle, offset, length) || length < 0) return false;
  // A length beyond the block is damage: nothing is allocated for it.
  if (uint64_t(length) > pool->GetSize(handle) - offset - 4) return false;
  std::string text(size_t(length), '\0');
  if (!kv::ReadPoolBytes(handle, offset + 4, text.data(), uint64_t(length))) return false;
  m_strText = std::move(text);
  offset += 4 + uint64_t(length);
  return true;
}

// In the plain form a missing "text" attribute keeps the current text.
void CTextContent::ReadXmlAttributes(const XmlElement& element) {
  if (!element) return;
  std::string encoding;
  GetAttribute(element, "encoding", encoding);
  std::string text;
  if (kv::EqualsNoCase(encoding, "base64")) {
    GetAttribute(element, "text", text);
    m_strText = DecodeBase64TextToUtf8(text);
  } else if (GetAttribute(element, "text", text)) {
    m_strText = text;
  }
}

void CTextContent::WriteXmlAttributes(const XmlElement& element) const {
  if (!element) return;
  if (!NeedsEncoding()) {
    SetAttribute(element, "text", m_strText);
    return;
  }
  SetAttribute(element, "encoding", "base64");
  SetAttribute(element, "text", EncodeBase64Text(m_strText));
}

std::unique_ptr<CTextContent> CTextContent::Clone() const {
  auto copy = std::make_unique<CTextContent>();
  copy->CopyFrom(*this);
  return copy;
}

bool CTextContent::ReplaceText(const std::vector<std::string>& find, const std::vector<std::string>& replace,
                               bool wholeText) {
  bool changed = false;
  for (size_t i = 0; i < find.size() && i < replace.size(); ++i) {
    if (wholeText) {
      // Whole-text mode stops at the first hit and never chains: with a to b and b to c, "a"
      // becomes "b", but "c" in the other mode.
      if (m_strText != find[i]) continue;
      m_strText = replace[i];
      return true;
    }
    // An empty search would match without moving forward, and the loop below would never end.
    if (find[i].empty() || m_strText.find(find[i]) == std::string::npos) continue;
    std::string result;
    size_t from = 0;
    // The search resumes behind each match in the old text, so inserted text is not searched again
    // by the same pair: a to aa turns "aba" into "aabaa".
    for (size_t at; (at = m_strText.find(find[i], from)) != std::string::npos; from = at + find[i].size())
      result.append(m_strText, from, at - from).append(replace[i]);
    result.append(m_strText, from);
    m_strText = std::move(result);
    changed = true;
  }
  return changed;
}
