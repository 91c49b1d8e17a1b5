/*
 * Keeps a year and week number and derives the moon phases from them. Copying, XML reading and
 * archive loading all take over the two numbers and then compute the phases anew, so the phases
 * themselves are not stored. SetYear and SetWeek leave the phases alone; after them
 * ComputeMoonPhases has to be called.
 */
#include "calendar/WeekObject.h"

#include "platform/Text.h"

CWeekObject::CWeekObject() : m_year(COleDateTime::GetCurrentTime().GetYear()) {}

COleDateTime CWeekObject::GetStartDate() const {
  // Week 5 lies 7 * 4 = 28 days after 1 January and so begins on 29 January.
  return COleDateTime(m_year, 1, 1, 0, 0, 0) + COleDateTimeSpan(7L * (long(m_week) - 1), 0, 0, 0);
}

void CWeekObject::ComputeMoonPhases() { kv::ComputeMoonPhasesOfMonth(GetStartDate(), m_phases); }

std::unique_ptr<CWeekObject> CWeekObject::Clone() const {
  auto copy = std::make_unique<CWeekObject>();
  copy->CopyFrom(this);
  return copy;
}

void CWeekObject::CopyFrom(const CWeekObject* other) {
  if (!other) return;
  m_year = other->m_year;
  m_week = other->m_week;
  ComputeMoonPhases();
}

XmlElement CWeekObject::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "month");
  if (!element) return {};
  SetAttribute(element, "year", kv::Format("%d", m_year));
  SetAttribute(element, "week", kv::Format("%d", m_week));
  return element;
}

void CWeekObject::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "year", m_year);
  GetAttributeInt(element, "week", m_week);
  ComputeMoonPhases();
}

void CWeekObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t{m_year} << int32_t{m_week};
    return;
  }
  int32_t year = 0, week = 0;
  // Year before week, both as 32-bit values, exactly as the storing branch writes them.
  ar >> year >> week;
  m_year = year;
  m_week = week;
  ComputeMoonPhases();
}
