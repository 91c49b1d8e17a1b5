#pragma once
// One holiday of a region: a name, a day type and either its dates (one day, a span,
// every year or once) or a movable-holiday library that gives them year by year.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Xml.h"
#include "platform/OleDateTime.h"

namespace kv {
class DynamicLibrary;
}

class CHoliday {
 public:
  CHoliday();
  ~CHoliday();
  CHoliday(const CHoliday&) = delete;
  CHoliday& operator=(const CHoliday&) = delete;

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  const std::string& GetDll() const { return m_dll; }
  void SetDll(const std::string& dll);
  const COleDateTime& GetStartDate() const { return m_start; }
  // False, nothing changed, when an end date exists and lies before the new start.
  bool SetStartDate(const COleDateTime& date);
  const std::optional<COleDateTime>& GetEndDate() const { return m_end; }
  // False, nothing changed, when the date lies before the start date.
  bool SetEndDate(const COleDateTime& date);
  void ClearEndDate() { m_end.reset(); }
  bool IsEveryYear() const { return m_everyYear; }
  void SetEveryYear(bool everyYear) { m_everyYear = everyYear; }
  bool IsSysHoliday() const { return m_sysHoliday; }
  void SetSysHoliday(bool sys) { m_sysHoliday = sys; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

  // The first and last day of the holiday in a year, clipped to that year; false when it
  // has none there. A yearly holiday that runs over the turn of the year (24 December
  // to 6 January) answers its part from the start to 31 December; IsOnDate also counts
  // the part from 1 January to its end.
  bool GetDatesForYear(int year, COleDateTime& first, COleDateTime& last) const;
  bool IsOnDate(const COleDateTime& date, bool onlyEnabled) const;

  void CopyFrom(const CHoliday& other);
  // A new "holiday" element, not attached; null when it cannot be created.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

  // Loads the holiday's library from the holiday folder and checks that it is one;
  // says in German that the library is absent or damaged when it cannot be loaded.
  bool BindDll();
  bool GetStartMonthFromDll(int year, int* value) const;
  bool GetStartDayFromDll(int year, int* value) const;
  bool GetEndMonthFromDll(int year, int* value) const;
  bool GetEndDayFromDll(int year, int* value) const;

  // The library's full path: the program folder, the holiday folder and the file name.
  // Empty for a value that is not a bare file name, so nothing outside the holiday
  // folder is ever loaded.
  std::string GetDllPath() const;

 private:
  // A yearly span whose end lies earlier in the year than its start.
  bool WrapsYearEnd() const;
  bool AskDll(const char* exportName, int year, int* value) const;

  std::string m_name;
  int m_type = -1;
  COleDateTime m_start;
  std::optional<COleDateTime> m_end;
  bool m_everyYear = true;
  bool m_sysHoliday = false;
  bool m_enabled = true;
  std::string m_dll;

  // The loaded library; it stays loaded for the life of the program.
  mutable std::shared_ptr<kv::DynamicLibrary> m_library;
  // The library's answers by year: they never change while the program runs.
  struct LibraryDates {
    bool ok = false;
    COleDateTime first, last;
    int firstKey = 0, lastKey = 0;  // month * 100 + day
  };
  const LibraryDates& LibraryDatesOf(int year) const;
  mutable std::map<int, LibraryDates> m_libraryDates;
};

// The lower bound of every holiday: no holiday applies before 1 January 1970.
COleDateTime HolidayValidityStart();
