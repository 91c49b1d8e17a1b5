#pragma once
// The calendar's holiday knowledge: countries with their regions and holidays, the
// holiday types, the current country, region and year, the day type of every day of
// that year and the four moon pictures. Both lists exist twice: the main list that
// calendars use and that is stored, and an edit copy for the settings and dialogs.
#include <array>
#include <memory>
#include <set>
#include <string>

#include "calendar/HolidayCountry.h"
#include "calendar/HolidayType.h"
#include "foundation/TransPicture.h"

class CHolidayManager {
 public:
  // Holiday libraries live in this folder below the program folder unless the setting
  // "pluginPath" names another.
  static constexpr const char* kDefaultPluginPath = "\\holidays";

  // The new manager becomes the single instance.
  CHolidayManager();
  ~CHolidayManager();
  CHolidayManager(const CHolidayManager&) = delete;
  CHolidayManager& operator=(const CHolidayManager&) = delete;
  static CHolidayManager* Instance();

  bool LoadSettings();
  bool SaveSettings();
  // Moon pictures, both files and the day table; true when both files were read.
  bool LoadAll();

  void SetCurrentCountry(int id, bool rebuild);
  void SetCurrentRegion(int id, bool rebuild);
  void SetCurrentYear(int year, bool rebuild);
  int GetCurrentCountryId() const { return m_currentCountryId; }
  int GetCurrentRegionId() const { return m_currentRegionId; }
  int GetCurrentYear() const { return m_currentYear; }
  int GetSavedCountryId() const { return m_savedCountryId; }
  int GetSavedRegionId() const { return m_savedRegionId; }
  CHolidayCountry* FindCountry(int id) const;
  CHolidayCountry* GetCurrentCountry() const { return FindCountry(m_currentCountryId); }
  CHolidayRegion* FindRegion(int id) const;
  CHolidayRegion* GetCurrentRegion() const { return FindRegion(m_currentRegionId); }
  std::string GetPluginPath() const { return m_pluginPath; }
  // True the first time a library of this name is reported missing: a library that many
  // regions name is reported once while the manager lives (once per start).
  bool FirstReportOfMissingLibrary(const std::string& dll) { return m_reportedLibraries.insert(dll).second; }

  // The day table's cell; 1000000 outside months 1-12 and days 1-31.
  int GetDayType(int month, int day) const;
  int ComputeDayType(const COleDateTime& date, bool onlyEnabled) const;
  void RebuildDayTable();
  std::string GetDayHolidayNames(const COleDateTime& date, bool onlyEnabled) const;

  CHolidayType* FindType(int id, bool editCopy) const;
  int GetTypeCount() const { return static_cast<int>(m_types.items.size()); }
  CTextFormat* GetTypeTextFormat(int id) const;
  tHOLIDAYNAME_TEXT_FORMAT* GetTypeHolidayTextFormat(int id) const;
  bool IsTypeNameUnique(const std::string& name, bool editCopy) const;
  std::string MakeUniqueTypeName(const std::string& name, bool editCopy) const;
  CHolidayType* AddType(const std::string& name, bool editCopy);
  // True when the type is not in the list or has been removed; false when a holiday
  // still uses it.
  bool RemoveType(CHolidayType* type, bool editCopy);
  bool RemoveTypeById(int id, bool editCopy);
  bool RemoveTypeByName(const std::string& name, bool editCopy);
  // False when a holiday of any region of any country, in the main list or the edit
  // copy, has the type's id.
  bool IsTypeUnused(const CHolidayType* type) const;
  int GetTypeIndex(int id, bool editCopy) const;
  int CountTypesOfClass(int classMask) const;
  bool CreateDefaultTypes();
  bool LoadTypes();
  bool SaveTypes();

  bool LoadCountries();
  bool SaveCountries();
  // With toMain false the edit copy becomes a copy of the main list, with true the other
  // way round.
  void CopyCountries(bool toMain);
  void CopyTypes(bool toMain);
  void DeleteCountries(bool editCopy);
  void DeleteTypes(bool editCopy);
  int GetNextCountryId(bool editCopy) const;
  int GetNextRegionId(const CHolidayCountry* country) const;

  CHolidayCountryList& GetCountries(bool editCopy) { return editCopy ? m_editCountries : m_countries; }
  const CHolidayCountryList& GetCountries(bool editCopy) const { return editCopy ? m_editCountries : m_countries; }
  CHolidayTypeList& GetTypes(bool editCopy) { return editCopy ? m_editTypes : m_types; }
  const CHolidayTypeList& GetTypes(bool editCopy) const { return editCopy ? m_editTypes : m_types; }

  // New moon, first quarter, full moon, last quarter; month objects draw them.
  std::array<CTransPicture, 4>& GetMoonPictures() { return m_moonPictures; }

 private:
  bool RemoveTypeAt(std::vector<std::unique_ptr<CHolidayType>>& list, size_t index);

  std::array<CTransPicture, 4> m_moonPictures;
  CHolidayCountryList m_countries, m_editCountries;
  CHolidayTypeList m_types, m_editTypes;
  int m_currentRegionId = 0;
  int m_savedRegionId = -1;
  std::string m_pluginPath;
  std::set<std::string> m_reportedLibraries;
  int m_currentCountryId = 0;
  int m_savedCountryId = -1;
  int m_currentYear = -1;
  int m_dayTable[12][31];
};

namespace kv {
// The year calendars show: the holiday manager's current year, or the clock's year while
// none is chosen (-1) or there is no manager.
int ShownCalendarYear();
}  // namespace kv
