/*
 * Counts letters round the alphabet. ReadXml sets the start and the current letter together,
 * Advance moves only the current one, and case is decided only when GetText shows it.
 */
#include "pageobjects/CharCounter.h"

#include <cctype>

IMPLEMENT_SERIAL(CCharCounter, CCounterItem, 0)

void CCharCounter::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_cStartChar << m_nStep << m_cChar << m_nFormatType;
  else
    ar >> m_cStartChar >> m_nStep >> m_cChar >> m_nFormatType;
}

void CCharCounter::ReadXml(const XmlElement& element) {
  int value = 0;
  if (GetAttributeInt(element, "step", value)) m_nStep = value;
  // Only the low 8 bits count: 65 gives "A", and so does 321.
  if (GetAttributeInt(element, "startValue", value)) m_cStartChar = uint8_t(value & 0xFF);
  m_cChar = m_cStartChar;
  if (GetAttributeInt(element, "formatType", value)) m_nFormatType = value;
}

XmlElement CCharCounter::WriteXml(const XmlDocument& doc) {
  XmlElement element = CCounterItem::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "char");
  SetAttribute(element, "step", std::to_string(m_nStep));
  SetAttribute(element, "startValue", std::to_string(int(m_cStartChar)));
  SetAttribute(element, "formatType", std::to_string(m_nFormatType));
  return element;
}

std::unique_ptr<CCounterItem> CCharCounter::Clone() const {
  auto copy = std::make_unique<CCharCounter>();
  copy->CopyFrom(this);
  return copy;
}

void CCharCounter::CopyFrom(const CCounterItem* other) {
  // The format index is taken from a sequence of any kind; the letters and the step only after the
  // kind check, which the cast below relies on.
  CCounterItem::CopyFrom(other);
  if (!other || !other->IsKindOf(RUNTIME_CLASS(CCharCounter))) return;
  const auto* counter = static_cast<const CCharCounter*>(other);
  m_nStep = counter->m_nStep;
  m_cStartChar = counter->m_cStartChar;
  m_cChar = counter->m_cChar;
}

void CCharCounter::Advance(int32_t n) {
  const int lower = std::tolower(m_cChar);
  if (lower < 'a' || lower > 'z') return;
  // In 64 bits, so that n steps forward and n back always meet again.
  const int64_t position = (int64_t(lower - 'a') + int64_t(n) * int64_t(m_nStep)) % 26;
  // The remainder keeps the sign of a backward move, hence the added 26. With step 3, "y" (24)
  // goes to 27 % 26 = 1, "b"; one step back from "b" is -2, then 24, "y" again.
  m_cChar = uint8_t('a' + (position < 0 ? position + 26 : position));
}

std::string CCharCounter::GetText() const {
  switch (m_nFormatType) {
    case 0:
      return std::string(1, char(std::toupper(m_cChar)));
    case 1:
      return std::string(1, char(std::tolower(m_cChar)));
    default:
      return {};
  }
}
