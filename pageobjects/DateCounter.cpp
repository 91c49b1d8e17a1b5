/*
 * Counts dates in whole days from a start date. Reading sets the start and the current date alike,
 * Advance moves only the current one and Reset returns it. An invalid date is carried along as a
 * status, so it survives copying and archives and shows up as text at the end.
 */
#include "pageobjects/DateCounter.h"

#include <cstdio>

IMPLEMENT_SERIAL(CDateCounter, CCounterItem, 0)

namespace {

void StoreDate(CArchive& ar, const COleDateTime& date) { ar << date.m_dt << int32_t(date.m_status); }

void LoadDate(CArchive& ar, COleDateTime& date) {
  int32_t status = 0;
  ar >> date.m_dt >> status;
  // A number that is neither valid nor null is taken as invalid, so no unknown status enters the
  // enumeration.
  date.m_status = status == COleDateTime::valid || status == COleDateTime::null ? COleDateTime::DateTimeStatus(status)
                                                                                : COleDateTime::invalid;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

// The current date copies the start instead of asking the clock again, so both are the same
// moment. This relies on the start date being declared first.
CDateCounter::CDateCounter() : m_startDate(COleDateTime::GetCurrentTime()), m_date(m_startDate) {}

void CDateCounter::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreDate(ar, m_startDate);
    ar << m_nStep;
    StoreDate(ar, m_date);
    ar << m_nFormatType;
  } else {
    // The order must match the storing branch exactly, as the archive carries no field names.
    LoadDate(ar, m_startDate);
    ar >> m_nStep;
    LoadDate(ar, m_date);
    ar >> m_nFormatType;
  }
}

void CDateCounter::ReadXml(const XmlElement& element) {
  int value = 0;
  if (GetAttributeInt(element, "step", value)) m_nStep = value;
  // The old start date supplies the missing parts: from 10 March, an element with only "day" 15
  // gives 15 March of the same year.
  int year = m_startDate.GetYear(), month = m_startDate.GetMonth(), day = m_startDate.GetDay();
  GetAttributeInt(element, "year", year);
  GetAttributeInt(element, "month", month);
  GetAttributeInt(element, "day", day);
  COleDateTime start;
  // A nonzero answer means the parts name no day, such as 31 February. The status then stops
  // Advance from moving the date.
  if (start.SetDate(year, month, day) != 0) start.SetStatus(COleDateTime::invalid);
  m_startDate = start;
  m_date = m_startDate;
  if (GetAttributeInt(element, "formatType", value)) m_nFormatType = value;
}

XmlElement CDateCounter::WriteXml(const XmlDocument& doc) {
  XmlElement element = CCounterItem::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "date");
  SetAttribute(element, "step", std::to_string(m_nStep));
  // Only the day is written, so a start date with a time of day comes back at midnight.
  SetAttribute(element, "year", std::to_string(m_startDate.GetYear()));
  SetAttribute(element, "month", std::to_string(m_startDate.GetMonth()));
  SetAttribute(element, "day", std::to_string(m_startDate.GetDay()));
  SetAttribute(element, "formatType", std::to_string(m_nFormatType));
  return element;
}

std::unique_ptr<CCounterItem> CDateCounter::Clone() const {
  auto copy = std::make_unique<CDateCounter>();
  copy->CopyFrom(this);
  return copy;
}

void CDateCounter::CopyFrom(const CCounterItem* other) {
  CCounterItem::CopyFrom(other);
  // The base has already taken the format index, so a sequence of another kind changes that alone.
  if (!other || !other->IsKindOf(RUNTIME_CLASS(CDateCounter))) return;
  const auto* counter = static_cast<const CDateCounter*>(other);
  m_nStep = counter->m_nStep;
  m_startDate = counter->m_startDate;
  m_date = counter->m_date;
}

void CDateCounter::Advance(int32_t n) {
  if (!m_date.IsValid()) return;
  // The product is formed in 64 bits, where two 32-bit factors cannot overflow. With step 7, n =
  // -2 moves the date back 14 days.
  m_date += COleDateTimeSpan(double(int64_t(n) * int64_t(m_nStep)));
}

std::string CDateCounter::GetText() const { return FormatDate(m_date, m_nFormatType); }

std::string CDateCounter::FormatDate(const COleDateTime& date, int formatType) {
  if (formatType < 0 || formatType > 6) return {};
  // Null has to be tested before validity, because a null date is not valid either and would show
  // the error text.
  if (date.GetStatus() == COleDateTime::null) return {};
  if (!date.IsValid()) return "Invalid DateTime";
  static const char* const kMonths[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  const int year = date.GetYear();
  const std::string d = TwoDigits(date.GetDay()), m = TwoDigits(date.GetMonth());
  // The short year keeps its zero: 2005 gives "05".
  const std::string y = TwoDigits(year % 100), Y = std::to_string(year);
  switch (formatType) {
    case 0: return d + "/" + m + "/" + y;
    case 1: return d + "/" + m + "/" + Y;
    case 2: return m + "/" + d + "/" + y;
    case 3: return m + "/" + d + "/" + Y;
    case 4: return d + "." + m + "." + y;
    case 5: return d + "." + m + "." + Y;
    // Only format 6 gets here, after the range check above. Months count from 1 and the table from
    // 0, so 5 March 2024 reads "05.Mrz.2024".
    default: return d + "." + kMonths[date.GetMonth() - 1] + "." + Y;
  }
}
