/*
 * Passes a country's work down to its regions: a date question ends at the first region with a
 * match, while copying and XML handle the country's own fields first and its regions after them.
 */
#include "calendar/HolidayCountry.h"

#include "calendar/RecordLists.h"
#include "platform/Text.h"

bool CHolidayCountry::HasHolidayOn(const COleDateTime& date, bool onlyEnabled) const {
  for (const auto& region : regions)
    if (region->HasHoliday(date, -1, false, onlyEnabled)) return true;
  return false;
}

void CHolidayCountry::CopyFrom(const CHolidayCountry& other) {
  if (&other == this) return;
  m_id = other.m_id;
  m_name = other.m_name;
  m_sysCountry = other.m_sysCountry;
  // Regions are matched by position, not by id, so a region object the target already holds may
  // take over the contents of a different region.
  kv::CopyElementwise(regions, other.regions);
}

XmlElement CHolidayCountry::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "country");
  if (!element) return {};
  SetAttribute(element, "id", kv::Format("%d", m_id));
  SetAttribute(element, "name", m_name);
  SetAttribute(element, "sysCountry", m_sysCountry ? "1" : "0");
  kv::AppendRecordElements(doc, element, regions);
  return element;
}

void CHolidayCountry::ReadXml(const XmlElement& element) {
  if (!element) return;
  // The reset keeps a reused object from carrying its old id into a record that has none.
  m_id = 0;
  GetAttributeInt(element, "id", m_id);
  m_name.clear();
  GetAttribute(element, "name", m_name);
  int flag = 0;
  m_sysCountry = GetAttributeInt(element, "sysCountry", flag) && flag == 1;
  kv::ReadEveryChildInto(element, regions);
}

void CHolidayCountryList::CopyFrom(const CHolidayCountryList& source) { kv::CopyElementwise(items, source.items); }
