#pragma once
// A country: its regions, in file order, and the list of all countries.
#include <memory>
#include <string>
#include <vector>

#include "calendar/HolidayRegion.h"

class CHolidayCountry {
 public:
  CHolidayCountry() = default;
  CHolidayCountry(const CHolidayCountry&) = delete;
  CHolidayCountry& operator=(const CHolidayCountry&) = delete;

  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  // Outside the authoring mode the settings refuse to change or delete a predefined one.
  bool IsSysCountry() const { return m_sysCountry; }
  void SetSysCountry(bool sys) { m_sysCountry = sys; }

  // A holiday of any region on the date.
  bool HasHolidayOn(const COleDateTime& date, bool onlyEnabled) const;

  void CopyFrom(const CHolidayCountry& other);
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

  std::vector<std::unique_ptr<CHolidayRegion>> regions;

 private:
  int m_id = -1;
  std::string m_name;
  bool m_sysCountry = false;
};

class CHolidayCountryList {
 public:
  void CopyFrom(const CHolidayCountryList& source);
  std::vector<std::unique_ptr<CHolidayCountry>> items;
};
