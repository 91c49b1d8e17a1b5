#pragma once
// A region of a country (a Land, a canton) with its holidays in file order.
#include <memory>
#include <string>
#include <vector>

#include "calendar/Holiday.h"

class CHolidayRegion {
 public:
  CHolidayRegion() = default;
  CHolidayRegion(const CHolidayRegion&) = delete;
  CHolidayRegion& operator=(const CHolidayRegion&) = delete;

  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  bool IsSysRegion() const { return m_sysRegion; }
  void SetSysRegion(bool sys) { m_sysRegion = sys; }

  std::vector<std::unique_ptr<CHoliday>>& GetHolidays() { return m_holidays; }
  const std::vector<std::unique_ptr<CHoliday>>& GetHolidays() const { return m_holidays; }
  void AddHoliday(std::unique_ptr<CHoliday> holiday);
  int GetHolidayCount() const { return static_cast<int>(m_holidays.size()); }

  // The first holiday in list order on the date: of the type `typeId`, or with -1 of any
  // type (with excludeSpecial none of the kinds 1000006 to 1000009).
  CHoliday* FindHoliday(const COleDateTime& date, int typeId, bool excludeSpecial, bool onlyEnabled) const;
  bool HasHoliday(const COleDateTime& date, int typeId, bool excludeSpecial, bool onlyEnabled) const {
    return FindHoliday(date, typeId, excludeSpecial, onlyEnabled) != nullptr;
  }

  void CopyFrom(const CHolidayRegion& other);
  // The "region" element with its holidays; null when it cannot be created.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  int m_id = -1;
  std::string m_name;
  int m_type = 0;
  std::vector<std::unique_ptr<CHoliday>> m_holidays;
  bool m_sysRegion = false;
};
