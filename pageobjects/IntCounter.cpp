/*
 * Keeps a running number that moves by whole steps and is turned into text on request. The archive
 * restores a count in progress, while XML restarts it, so the two ways of loading are not
 * interchangeable.
 */
#include "pageobjects/IntCounter.h"

#include "foundation/StringHelpers.h"

IMPLEMENT_SERIAL(CIntCounter, CCounterItem, 0)

void CIntCounter::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_nStartValue << m_nStep << m_nValue << m_nFormatType;
  else
    ar >> m_nStartValue >> m_nStep >> m_nValue >> m_nFormatType;
}

void CIntCounter::ReadXml(const XmlElement& element) {
  int value = 0;
  if (GetAttributeInt(element, "step", value)) m_nStep = value;
  if (GetAttributeInt(element, "startValue", value)) {
    m_nStartValue = value;
    // The count restarts along with the start value; without the attribute both keep what they
    // had.
    m_nValue = value;
  }
  if (GetAttributeInt(element, "formatType", value)) m_nFormatType = value;
}

XmlElement CIntCounter::WriteXml(const XmlDocument& doc) {
  XmlElement element = CCounterItem::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "int");
  SetAttribute(element, "step", std::to_string(m_nStep));
  SetAttribute(element, "startValue", std::to_string(m_nStartValue));
  SetAttribute(element, "formatType", std::to_string(m_nFormatType));
  return element;
}

std::unique_ptr<CCounterItem> CIntCounter::Clone() const {
  auto copy = std::make_unique<CIntCounter>();
  copy->m_nFormatType = m_nFormatType;
  copy->m_nStep = m_nStep;
  copy->m_nStartValue = m_nStartValue;
  copy->m_nValue = m_nValue;
  return copy;
}

void CIntCounter::CopyFrom(const CCounterItem* other) {
  CCounterItem::CopyFrom(other);
  if (!other || !other->IsKindOf(RUNTIME_CLASS(CIntCounter))) return;
  const auto* counter = static_cast<const CIntCounter*>(other);
  m_nValue = counter->m_nValue;
  m_nStartValue = counter->m_nStartValue;
  m_nStep = counter->m_nStep;
}

// Unsigned arithmetic makes the wrap well defined, where signed overflow would not be: 2147483647
// plus one step of 1 becomes -2147483648. A negative n counts back: from 10 with step 5, n = -2
// gives 0.
void CIntCounter::Advance(int32_t n) { m_nValue = int32_t(uint32_t(m_nValue) + uint32_t(n) * uint32_t(m_nStep)); }

std::string CIntCounter::GetText() const {
  switch (m_nFormatType) {
    case 0:
      return std::to_string(m_nValue);
    case 1:
      return ToRomanNumeral(m_nValue);
    default:
      return {};
  }
}
