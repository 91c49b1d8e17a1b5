/*
 * Looks up, copies and stores the holidays of one region. A lookup walks the list from the front,
 * so the earlier entry wins when several match a date. Copying and XML transfer handle the
 * region's own fields here and leave the holiday records to the shared list helpers.
 */
#include "calendar/HolidayRegion.h"

#include "calendar/HolidayType.h"
#include "calendar/RecordLists.h"
#include "platform/Text.h"

void CHolidayRegion::AddHoliday(std::unique_ptr<CHoliday> holiday) {
  if (holiday) m_holidays.push_back(std::move(holiday));
}

CHoliday* CHolidayRegion::FindHoliday(const COleDateTime& date, int typeId, bool excludeSpecial,
                                      bool onlyEnabled) const {
  for (const auto& holiday : m_holidays) {
    if (onlyEnabled && !holiday->IsEnabled()) continue;
    const int type = holiday->GetType();
    if (typeId != -1 && type != typeId) continue;
    // The special kinds are skipped only when no type was asked for: typeId 1000009 with
    // excludeSpecial set still finds a birthday, while typeId -1 passes over 1000006 to 1000009.
    if (typeId == -1 && excludeSpecial && type >= kDayTypeSchoolHolidays && type <= kDayTypeBirthday) continue;
    if (holiday->IsOnDate(date, onlyEnabled)) return holiday.get();
  }
  return nullptr;
}

void CHolidayRegion::CopyFrom(const CHolidayRegion& other) {
  if (&other == this) return;
  m_id = other.m_id;
  m_name = other.m_name;
  m_type = other.m_type;
  m_sysRegion = other.m_sysRegion;
  kv::CopyElementwise(m_holidays, other.m_holidays);
}

XmlElement CHolidayRegion::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "region");
  if (!element) return {};
  SetAttribute(element, "id", kv::Format("%d", m_id));
  SetAttribute(element, "name", m_name);
  SetAttribute(element, "type", kv::Format("%d", m_type));
  SetAttribute(element, "sysregion", m_sysRegion ? "1" : "0");
  kv::AppendRecordElements(doc, element, m_holidays);
  return element;
}

void CHolidayRegion::ReadXml(const XmlElement& element) {
  if (!element) return;
  m_id = 0;
  GetAttributeInt(element, "id", m_id);
  GetAttribute(element, "name", m_name);
  m_type = 0;
  GetAttributeInt(element, "type", m_type);
  int flag = 0;
  // Only the number 1 sets the flag; a missing attribute or another number clears it.
  m_sysRegion = GetAttributeInt(element, "sysregion", flag) && flag == 1;
  kv::ReadEveryChildInto(element, m_holidays);
}
