/*
 * Keeps a decimal value that moves from a start value by a step, and turns it into text for the
 * page. The archive stores the running value as a full double, but the XML leaves it out, so
 * ReadXml restarts the count at the start value. Step and start value pass through XML as whole
 * thousandths, so finer fractions do not survive that route.
 */
#include "pageobjects/DoubleCounter.h"

#include <charconv>
#include <cmath>

IMPLEMENT_SERIAL(CDoubleCounter, CCounterItem, 0)

namespace {

// Thousandths as stored: the nearest whole number (ties to even, so 0.0005 is 0 and
// 1.001 stays 1001 although its product with 1000 lies just below).
std::string ThousandthsText(double value) {
  const double scaled = std::nearbyint(value * 1000.0);
  // The comparison is negated so that NaN takes this branch too, since neither NaN nor a number
  // beyond 32 bits may reach the cast. 3000000.0 scales to 3000000000 and gives "0".
  if (!(std::fabs(scaled) < 2147483648.0)) return "0";
  return std::to_string(int32_t(scaled));
}

}  // namespace

void CDoubleCounter::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_dStartValue << m_dStep << m_dValue << m_nFormatType;
  else
    ar >> m_dStartValue >> m_dStep >> m_dValue >> m_nFormatType;
}

void CDoubleCounter::ReadXml(const XmlElement& element) {
  int value = 0;
  if (GetAttributeInt(element, "step", value)) m_dStep = value / 1000.0;
  if (GetAttributeInt(element, "startValue", value)) m_dStartValue = value / 1000.0;
  m_dValue = m_dStartValue;
  if (GetAttributeInt(element, "formatType", value)) m_nFormatType = value;
}

XmlElement CDoubleCounter::WriteXml(const XmlDocument& doc) {
  XmlElement element = CCounterItem::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "double");
  SetAttribute(element, "step", ThousandthsText(m_dStep));
  SetAttribute(element, "startValue", ThousandthsText(m_dStartValue));
  SetAttribute(element, "formatType", std::to_string(m_nFormatType));
  return element;
}

std::unique_ptr<CCounterItem> CDoubleCounter::Clone() const {
  auto copy = std::make_unique<CDoubleCounter>();
  copy->CopyFrom(this);
  return copy;
}

void CDoubleCounter::CopyFrom(const CCounterItem* other) {
  CCounterItem::CopyFrom(other);
  // Another kind of counter hands over its base part only; the static_cast below relies on this
  // check.
  if (!other || !other->IsKindOf(RUNTIME_CLASS(CDoubleCounter))) return;
  const auto* counter = static_cast<const CDoubleCounter*>(other);
  m_dStep = counter->m_dStep;
  m_dStartValue = counter->m_dStartValue;
  m_dValue = counter->m_dValue;
}

std::string CDoubleCounter::GetText() const {
  if (m_nFormatType < 0 || m_nFormatType > 2) return {};
  // The largest double has 309 digits before the point; with sign, point and three decimals that
  // makes 314 characters, so 400 hold any value.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, m_dValue, std::chars_format::fixed, m_nFormatType + 1);
  if (result.ec != std::errc()) return {};
  std::string text(buffer, result.ptr);
  // The page shows German numbers, whatever locale the process has.
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}
