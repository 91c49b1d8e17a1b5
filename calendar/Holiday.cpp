/*
 * Answers which days a holiday covers in a year and whether it falls on a given day, and carries
 * holidays to and from XML. The dates come from stored start and end dates or, as soon as a
 * library name is set, from that library, which then takes precedence. Library answers pass
 * through AskDll into a cache by year that GetDatesForYear and IsOnDate share. That cache belongs
 * to the current library: SetDll and BindDll empty it, and CopyFrom replaces it together with the
 * name.
 */
#include "calendar/Holiday.h"

#include <filesystem>

#include "calendar/HolidayManager.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

using HolidayDllQuery = int (*)(int year, int* value);
using HolidayDllFlag = int (*)();

std::string HolidayNumber(int value) { return kv::Format("%d", value); }

// The time of day is dropped because IsOnDate compares one-time holidays with midnight: a start of
// 15:00 today would lie after today's midnight and miss its own day.
COleDateTime HolidayToday() {
  // The clock is read once, so the three parts belong to the same day even when midnight passes.
  const COleDateTime now = COleDateTime::GetCurrentTime();
  return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

// A library name names a file of the holiday folder and nothing else.
bool IsBareHolidayDllName(const std::string& name) {
  // Both dot names would pass the character test below, but they mean a folder, not a file.
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 is needed because the set contains a null character; as a plain C string
  // it would end there and lose the colon. "easter.dll" passes, "c:easter.dll" does not.
  return name.find_first_of(std::string("/\\\0:", 4)) == std::string::npos;
}

// Reads the three parts of a date; true only when all three are present and name a day
// that exists.
bool ReadHolidayDate(const XmlElement& element, const char* year, const char* month, const char* day,
                     COleDateTime& date) {
  int y = 0, m = 0, d = 0;
  if (!GetAttributeInt(element, year, y) || !GetAttributeInt(element, month, m) || !GetAttributeInt(element, day, d))
    return false;
  date = COleDateTime(y, m, d, 0, 0, 0);
  // A date such as 30 February gets an invalid status and is refused here. `date` has been
  // overwritten by then, so callers use it only after true.
  return date.GetStatus() == COleDateTime::valid;
}

// Callers test the status first, since an invalid date has no usable parts.
void WriteHolidayDate(const XmlElement& element, const char* year, const char* month, const char* day,
                      const COleDateTime& date) {
  SetAttribute(element, year, HolidayNumber(date.GetYear()));
  SetAttribute(element, month, HolidayNumber(date.GetMonth()));
  SetAttribute(element, day, HolidayNumber(date.GetDay()));
}

// Month and day of `date` in `year`; invalid where that day does not exist.
COleDateTime SameDayInYear(const COleDateTime& date, int year) {
  return COleDateTime(year, date.GetMonth(), date.GetDay(), 0, 0, 0);
}

}  // namespace

COleDateTime HolidayValidityStart() { return COleDateTime(1970, 1, 1, 0, 0, 0); }

CHoliday::CHoliday() : m_start(HolidayToday()) {}

CHoliday::~CHoliday() = default;

// The loaded library and its cached dates belong to the old name, so both are dropped with it.
// Nothing is loaded here; that waits for BindDll or the first query.
void CHoliday::SetDll(const std::string& dll) {
  if (dll == m_dll) return;
  m_dll = dll;
  m_library.reset();
  m_libraryDates.clear();
}

// The order of calls matters when a span moves. To go from 1-5 May to 10-12 May the end must be
// set first, because a start of 10 May is refused while the end is 5 May; moving to an earlier
// span needs the start first.
bool CHoliday::SetStartDate(const COleDateTime& date) {
  if (m_end && *m_end < date) return false;
  m_start = date;
  return true;
}

bool CHoliday::SetEndDate(const COleDateTime& date) {
  if (date < m_start) return false;
  m_end = date;
  return true;
}

// Failures are cached too, with ok false, so a library without an answer for a year is not asked
// again until the cache is emptied. The returned reference holds until then, since a map does not
// move its entries.
const CHoliday::LibraryDates& CHoliday::LibraryDatesOf(int year) const {
  auto cached = m_libraryDates.find(year);
  if (cached != m_libraryDates.end()) return cached->second;
  LibraryDates dates;
  int startMonth = 0, startDay = 0, endMonth = 0, endDay = 0;
  if (GetStartMonthFromDll(year, &startMonth) && GetStartDayFromDll(year, &startDay) &&
      GetEndMonthFromDll(year, &endMonth) && GetEndDayFromDll(year, &endDay)) {
    dates.first = COleDateTime(year, startMonth, startDay, 0, 0, 0);
    dates.last = COleDateTime(year, endMonth, endDay, 0, 0, 0);
    dates.ok = dates.first.GetStatus() == COleDateTime::valid && dates.last.GetStatus() == COleDateTime::valid;
    // 1 April gives 4 * 100 + 1 = 401. Days stay below 100, so the keys sort like the days of one
    // year.
    dates.firstKey = startMonth * 100 + startDay;
    dates.lastKey = endMonth * 100 + endDay;
  }
  return m_libraryDates.emplace(year, dates).first->second;
}

bool CHoliday::WrapsYearEnd() const {
  if (!m_dll.empty() || !m_everyYear || !m_end) return false;
  if (m_start.GetStatus() != COleDateTime::valid || m_end->GetStatus() != COleDateTime::valid) return false;
  // The years are ignored: 24 December to 6 January gives 106 < 1224 and wraps, while 1 to 5 May
  // gives 505 < 501 and does not.
  return m_end->GetMonth() * 100 + m_end->GetDay() < m_start.GetMonth() * 100 + m_start.GetDay();
}

bool CHoliday::GetDatesForYear(int year, COleDateTime& first, COleDateTime& last) const {
  if (!m_dll.empty()) {
    const LibraryDates& dates = LibraryDatesOf(year);
    if (!dates.ok) return false;
    first = dates.first;
    last = dates.last;
  } else if (m_everyYear) {
    // A start on 29 February is invalid in 2023, so the status test below answers false for that
    // year.
    first = SameDayInYear(m_start, year);
    last = WrapsYearEnd() ? COleDateTime(year, 12, 31, 0, 0, 0) : m_end ? SameDayInYear(*m_end, year) : first;
  } else {
    first = m_start;
    last = m_end ? *m_end : m_start;
  }
  if (first.GetStatus() != COleDateTime::valid || last.GetStatus() != COleDateTime::valid) return false;
  // A one-time span from 28 December 2023 to 3 January 2024 passes for both years; the clipping
  // below leaves 28 to 31 December for 2023 and 1 to 3 January for 2024.
  if (year < first.GetYear() || year > last.GetYear()) return false;
  const COleDateTime newYear(year, 1, 1, 0, 0, 0);
  const COleDateTime newYearsEve(year, 12, 31, 0, 0, 0);
  if (first < newYear) first = newYear;
  if (last > newYearsEve) last = newYearsEve;
  return true;
}

bool CHoliday::IsOnDate(const COleDateTime& date, bool onlyEnabled) const {
  if (onlyEnabled && !m_enabled) return false;
  kv::DateTimeParts day;
  // From here on only the day's parts count, so a time of day in `date` makes no difference.
  if (date.GetStatus() != COleDateTime::valid || !kv::SplitOleDate(date.m_dt, day)) return false;
  if (day.year < HolidayValidityStart().GetYear()) return false;
  // Days within one year compare as month * 100 + day; calendars ask for every day of
  // a year, so this is the hot path.
  const int key = day.month * 100 + day.day;
  if (!m_dll.empty()) {
    const LibraryDates& dates = LibraryDatesOf(day.year);
    return dates.ok && dates.firstKey <= key && key <= dates.lastKey;
  }
  if (m_everyYear) {
    kv::DateTimeParts start, end;
    if (m_start.GetStatus() != COleDateTime::valid || !kv::SplitOleDate(m_start.m_dt, start)) return false;
    if (m_end && (m_end->GetStatus() != COleDateTime::valid || !kv::SplitOleDate(m_end->m_dt, end))) return false;
    // A holiday without an end lasts one day, so both keys become equal.
    if (!m_end) end = start;
    const int startKey = start.month * 100 + start.day, endKey = end.month * 100 + end.day;
    // A yearly 29 February counts in 2024 but not in 2023, where the month has 28 days; it does
    // not move to a neighbouring day.
    const bool startExists = start.day <= kv::DaysInMonth(day.year, start.month);
    const bool endExists = end.day <= kv::DaysInMonth(day.year, end.month);
    // A span over the turn of the year: its start to 31 December and 1 January to its end.
    if (endKey < startKey) return (startExists && key >= startKey) || (endExists && key <= endKey);
    return startExists && endExists && startKey <= key && key <= endKey;
  }
  COleDateTime first, last;
  const COleDateTime midnight(day.year, day.month, day.day, 0, 0, 0);
  return GetDatesForYear(day.year, first, last) && first <= midnight && midnight <= last;
}

void CHoliday::CopyFrom(const CHoliday& other) {
  if (&other == this) return;
  m_name = other.m_name;
  m_type = other.m_type;
  m_start = other.m_start;
  m_end = other.m_end;
  m_everyYear = other.m_everyYear;
  m_sysHoliday = other.m_sysHoliday;
  m_enabled = other.m_enabled;
  // With equal names the target keeps its own library and cache. Otherwise name, library and cache
  // change together, so the cache cannot describe another library; the loaded library is shared,
  // not opened again.
  if (m_dll != other.m_dll) {
    m_dll = other.m_dll;
    m_library = other.m_library;
    m_libraryDates = other.m_libraryDates;
  }
}

XmlElement CHoliday::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "holiday");
  if (!element) return {};
  SetAttribute(element, "type", HolidayNumber(m_type));
  SetAttribute(element, "name", m_name);
  // A library holiday writes neither dates nor every_year: the library supplies the dates, and
  // BindDll asks it for the flag on reading.
  if (!m_dll.empty()) {
    SetAttribute(element, "dll", m_dll);
  } else {
    if (m_start.GetStatus() == COleDateTime::valid)
      WriteHolidayDate(element, "start_year", "start_month", "start_day", m_start);
    if (m_end && m_end->GetStatus() == COleDateTime::valid)
      WriteHolidayDate(element, "end_year", "end_month", "end_day", *m_end);
    SetAttribute(element, "every_year", m_everyYear ? "1" : "0");
  }
  SetAttribute(element, "sysHoliday", m_sysHoliday ? "1" : "0");
  SetAttribute(element, "enabled", m_enabled ? "1" : "0");
  return element;
}

void CHoliday::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "type", m_type);
  std::string name;
  GetAttribute(element, "name", name);
  m_name = name;
  int flag = 0;
  std::string dll;
  if (GetAttribute(element, "dll", dll)) {
    SetDll(dll);
    // A library holiday counts as predefined whatever the file says. The result of BindDll is not
    // used, so the holiday stays in its list even when the library cannot be loaded.
    m_sysHoliday = true;
    BindDll();
  } else {
    COleDateTime date;
    // The start goes in before the end because SetEndDate checks the end against it.
    if (ReadHolidayDate(element, "start_year", "start_month", "start_day", date)) SetStartDate(date);
    if (ReadHolidayDate(element, "end_year", "end_month", "end_day", date)) SetEndDate(date);
    if (GetAttributeInt(element, "every_year", flag)) m_everyYear = flag != 0;
    if (GetAttributeInt(element, "sysHoliday", flag)) m_sysHoliday = flag != 0;
  }
  if (GetAttributeInt(element, "enabled", flag)) m_enabled = flag != 0;
}

std::string CHoliday::GetDllPath() const {
  if (!IsBareHolidayDllName(m_dll)) return {};
  CHolidayManager* manager = CHolidayManager::Instance();
  std::string folder = manager ? manager->GetPluginPath() : std::string();
  // The default serves both when there is no manager and when its setting is empty.
  if (folder.empty()) folder = CHolidayManager::kDefaultPluginPath;
  return (kv::ProgramFolder() / kv::FromDataPath(folder) / m_dll).string();
}

bool CHoliday::BindDll() {
  if (m_dll.empty()) return false;
  auto library = std::make_shared<kv::DynamicLibrary>();
  const std::string path = GetDllPath();
  if (path.empty() || !library->Open(path)) {
    CHolidayManager* manager = CHolidayManager::Instance();
    // With a manager, FirstReportOfMissingLibrary decides whether the message appears; without one
    // it appears at each failure.
    if (!manager || manager->FirstReportOfMissingLibrary(m_dll))
      kv::ShowMessage(kv::Format("Das Feiertagsmodul \"%s\" fehlt oder ist beschädigt. Dieser Feiertag wird "
                                 "nicht angezeigt.",
                                 m_dll.c_str()),
                      kv::MB_OK);
    return false;
  }
  m_library = library;
  // Failures cached before the library could be opened must go too, or its years would stay
  // without dates.
  m_libraryDates.clear();
  auto isHolidayDll = library->Function<HolidayDllFlag>("GetKVHolidayDll");
  if (!isHolidayDll || !isHolidayDll()) return false;
  auto version = library->Function<HolidayDllFlag>("GetKVHolidayVersion");
  if (!version) return false;
  version();
  auto everyYear = library->Function<HolidayDllFlag>("GetEveryYear");
  if (!everyYear) return false;
  // The flag is only raised here: an answer of 0 leaves m_everyYear as it was.
  if (everyYear()) m_everyYear = true;
  return true;
}

// Opens the library on demand, for instance after SetDll without BindDll, and unlike BindDll shows
// no message on failure. True needs the export to exist and to return nonzero.
bool CHoliday::AskDll(const char* exportName, int year, int* value) const {
  if (!value) return false;
  if (!m_library || !m_library->IsOpen()) {
    const std::string path = GetDllPath();
    if (path.empty()) return false;
    auto library = std::make_shared<kv::DynamicLibrary>();
    if (!library->Open(path)) return false;
    m_library = library;
  }
  auto query = m_library->Function<HolidayDllQuery>(exportName);
  if (!query) return false;
  *value = 0;
  return query(year, value) != 0;
}

// The four queries differ only in the export they name; LibraryDatesOf needs all four to succeed
// for a year.
bool CHoliday::GetStartMonthFromDll(int year, int* value) const { return AskDll("GetStartMonthForYear", year, value); }
bool CHoliday::GetStartDayFromDll(int year, int* value) const { return AskDll("GetStartDayForYear", year, value); }
bool CHoliday::GetEndMonthFromDll(int year, int* value) const { return AskDll("GetEndMonthForYear", year, value); }
bool CHoliday::GetEndDayFromDll(int year, int* value) const { return AskDll("GetEndDayForYear", year, value); }
