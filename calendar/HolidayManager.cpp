/*
 * Keeps the countries and day types, each as a main list and an edit copy, and works out the kind
 * of every day of the current year. LoadSettings supplies the current country, region and year, so
 * it belongs before LoadAll, which reads the lists and then fills the day table. GetDayType only
 * reads that table, so changes to holidays or to the selection show there after a rebuild. Edits
 * work on the copies until CopyCountries and CopyTypes bring them into the main lists. Holidays
 * refer to types by id, which is why a type still in use is not removed.
 */
#include "calendar/HolidayManager.h"

#include "albums/KVObjMgr.h"
#include "calendar/RecordLists.h"
#include "document/ProductServices.h"
#include "foundation/PictureInfo.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

// Set by the constructor, so the manager constructed last is the one Instance returns; null before
// the first and after that one is destroyed.
CHolidayManager* g_holidayManager = nullptr;

constexpr const char* kCalendarSection = "Settings\\Calendar";

struct BuiltInHolidayType {
  int id;
  int typeClass;
  // A COLORREF holds red in its lowest byte, so 255 is pure red and 12632256, which is 0xC0C0C0, a
  // light grey.
  COLORREF color;
  const char* name;
};

// The built-in kinds of day, in the order the type list holds them.
constexpr BuiltInHolidayType kBuiltInHolidayTypes[] = {
    {kDayTypeUnknown, kTypeClassPlaceholder, 0, "Unbekannt"},
    {kDayTypeNormal, kTypeClassCell, 0, "Normal"},
    {kDayTypeSunday, kTypeClassCell, 255, "Sonntag"},
    {kDayTypeSaturday, kTypeClassCell, 255, "Samstag"},
    {kDayTypeOtherMonth, kTypeClassCell, 12632256, "Vor- Folgemonat"},
    {kDayTypeMonthHeading, kTypeClassCell, 0, "Überschrift Monat"},
    {kDayTypeWeekdayHeading, kTypeClassCell, 0, "Überschrift Wochentage"},
    {kDayTypeSchoolHolidays, kTypeClassSpecial, 255, "Ferien"},
    {kDayTypePublicHoliday, kTypeClassSpecial, 255, "Feiertag"},
    {kDayTypeSpecialDay, kTypeClassSpecial, 255, "Sondertag"},
    {kDayTypeBirthday, kTypeClassSpecial, 255, "Geburtstag"},
};

// Bitmap resources of the moon pictures, in phase order.
constexpr const char* kMoonImages[4] = {"moon_new", "moon_1st_quarter", "moon_full", "moon_3rd_quarter"};
// Must keep the order of kMoonImages, since LoadAll pairs picture and mask by the same index.
constexpr const char* kMoonMasks[4] = {"moon_new_mask", "moon_1st_quarter_mask", "moon_full_mask",
                                       "moon_3rd_quarter_mask"};

// Gives the name inside the data folder; loading and saving still pass it through
// DataFileForReading or DataFileForWriting to get the path they open.
std::string HolidayDataFile(const char* name) {
  const CKVObjMgr* objects = CKVObjMgr::Instance();
  return (objects ? objects->GetDataPath() : std::string()) + "\\" + name;
}

// Writes a holiday file into the user's data folder: a new document without declaration
// whose root holds the elements of the records that `keep` accepts.
template <typename T, typename Keep>
bool SaveHolidayFile(const char* name, const char* rootTag, const std::vector<std::unique_ptr<T>>& records, Keep keep) {
  XmlDocument doc;
  // Failing here leaves an existing file untouched, because nothing is written before
  // SaveXmlDocument.
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, rootTag, "")) return false;
  kv::AppendRecordElements(doc, GetRootElement(doc), records, keep);
  return SaveXmlDocument(doc, kv::DataFileForWriting(HolidayDataFile(name)).string());
}

// Null on failure, which leaves the slot in LoadAll empty, so the next LoadAll tries that picture
// again.
std::unique_ptr<CPictureInfo> LoadMoonResource(const char* name) {
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->LoadFromResource(name)) return nullptr;
  return picture;
}

}  // namespace

CHolidayManager::CHolidayManager() {
  // Gives GetDayType an answer before the first rebuild, and for cells such as 30 February that no
  // rebuild reaches.
  for (auto& month : m_dayTable)
    for (int& cell : month) cell = kDayTypeNormal;
  g_holidayManager = this;
}

CHolidayManager::~CHolidayManager() {
  DeleteCountries(true);
  DeleteCountries(false);
  DeleteTypes(true);
  DeleteTypes(false);
  for (auto& picture : m_moonPictures) picture.Free();
  // Cleared only while it still points here, so destroying an older manager does not unregister a
  // newer one.
  if (g_holidayManager == this) g_holidayManager = nullptr;
}

CHolidayManager* CHolidayManager::Instance() { return g_holidayManager; }

bool CHolidayManager::LoadSettings() {
  auto& settings = kv::SettingsStore::Instance();
  // The saved ids start equal to the current ones; later calls to SetCurrentCountry and
  // SetCurrentRegion move only the current ones. -1 stands for no stored choice.
  m_savedCountryId = m_currentCountryId = settings.GetProfileInt(kCalendarSection, "CurrentCountry", -1);
  m_currentYear = settings.GetProfileInt(kCalendarSection, "CurrentYear", -1);
  m_savedRegionId = m_currentRegionId = settings.GetProfileInt(kCalendarSection, "CurrentRegion", -1);
  m_pluginPath = settings.GetProfileString(kCalendarSection, "pluginPath", "");
  if (m_pluginPath.empty()) m_pluginPath = kDefaultPluginPath;
  return true;
}

// The plugin path is not written, so the stored setting stays as it is even when LoadSettings fell
// back to the default.
bool CHolidayManager::SaveSettings() {
  auto& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt(kCalendarSection, "CurrentYear", m_currentYear);
  settings.WriteProfileInt(kCalendarSection, "CurrentCountry", m_currentCountryId);
  settings.WriteProfileInt(kCalendarSection, "CurrentRegion", m_currentRegionId);
  return true;
}

bool CHolidayManager::LoadAll() {
  for (size_t i = 0; i < m_moonPictures.size(); ++i) {
    CTransPicture& picture = m_moonPictures[i];
    // Only empty slots are filled, so calling LoadAll again does not load the pictures twice. A
    // missing picture does not affect the result.
    if (!picture.m_pImage) picture.m_pImage = LoadMoonResource(kMoonImages[i]);
    if (!picture.m_pMask) picture.m_pMask = LoadMoonResource(kMoonMasks[i]);
  }
  // Both results are taken before they are combined; joined directly with &&, a failed country
  // file would keep the types from loading.
  const bool countries = LoadCountries();
  const bool types = LoadTypes();
  RebuildDayTable();
  return countries && types;
}

// Passing false for `rebuild` lets a caller change country, region and year together and pay for
// one rebuild, with the last call.
void CHolidayManager::SetCurrentCountry(int id, bool rebuild) {
  m_currentCountryId = id;
  if (rebuild) RebuildDayTable();
}

void CHolidayManager::SetCurrentRegion(int id, bool rebuild) {
  m_currentRegionId = id;
  if (rebuild) RebuildDayTable();
}

void CHolidayManager::SetCurrentYear(int year, bool rebuild) {
  m_currentYear = year;
  if (rebuild) RebuildDayTable();
}

CHolidayCountry* CHolidayManager::FindCountry(int id) const {
  for (const auto& country : m_countries.items)
    if (country->GetId() == id) return country.get();
  return nullptr;
}

// Searches the current country only. Region ids are given out per country by GetNextRegionId, so
// the same id can occur in several countries.
CHolidayRegion* CHolidayManager::FindRegion(int id) const {
  const CHolidayCountry* country = GetCurrentCountry();
  if (!country) return nullptr;
  for (const auto& region : country->regions)
    if (region->GetId() == id) return region.get();
  return nullptr;
}

int CHolidayManager::GetDayType(int month, int day) const {
  // Month and day count from 1 while the table counts from 0; without this test, month 0 would
  // read before the table.
  if (month < 1 || month > 12 || day < 1 || day > 31) return kDayTypeNormal;
  return m_dayTable[month - 1][day - 1];
}

namespace {

// The holidays of a region that decide a day: the first of the region's own kinds and
// the first of each special kind, in list order.
struct DecidingHolidays {
  // Takes each type other than the four special kinds below, so user-made types land here.
  const CHoliday* own = nullptr;
  const CHoliday* birthday = nullptr;
  const CHoliday* publicHoliday = nullptr;
  const CHoliday* specialDay = nullptr;
  // Kept out of FirstSpecial because school holidays rank below the weekend, while the other
  // special kinds rank above it.
  const CHoliday* schoolHolidays = nullptr;

  const CHoliday* FirstSpecial() const { return birthday ? birthday : publicHoliday ? publicHoliday : specialDay; }
};

// One walk over the region; the same answers as one search per kind.
DecidingHolidays FindDecidingHolidays(const CHolidayRegion& region, const COleDateTime& date, bool onlyEnabled) {
  DecidingHolidays found;
  for (const auto& holiday : region.GetHolidays()) {
    const CHoliday** slot = nullptr;
    switch (holiday->GetType()) {
      case kDayTypeBirthday:
        slot = &found.birthday;
        break;
      case kDayTypePublicHoliday:
        slot = &found.publicHoliday;
        break;
      case kDayTypeSpecialDay:
        slot = &found.specialDay;
        break;
      case kDayTypeSchoolHolidays:
        slot = &found.schoolHolidays;
        break;
      default:
        slot = &found.own;
        break;
    }
    // A filled slot is skipped before the date test, so the first match in list order wins and
    // later holidays of that kind cost almost nothing.
    if (*slot || (onlyEnabled && !holiday->IsEnabled())) continue;
    if (holiday->IsOnDate(date, onlyEnabled)) *slot = holiday.get();
  }
  return found;
}

}  // namespace

// The rank is own kinds, birthday, public holiday, special day, weekend, school holidays, normal.
// A public holiday on a Sunday therefore answers kDayTypePublicHoliday, while a Sunday within the
// school holidays stays kDayTypeSunday. Dates outside the current year answer kDayTypeOtherMonth.
int CHolidayManager::ComputeDayType(const COleDateTime& date, bool onlyEnabled) const {
  if (date.GetYear() != m_currentYear) return kDayTypeOtherMonth;
  const int weekday = date.GetDayOfWeek();
  // GetDayOfWeek counts from 1 for Sunday to 7 for Saturday.
  const int weekendType = weekday == 1 ? kDayTypeSunday : weekday == 7 ? kDayTypeSaturday : kDayTypeNormal;
  const CHolidayRegion* region = GetCurrentRegion();
  if (!region) return weekendType;
  const DecidingHolidays found = FindDecidingHolidays(*region, date, onlyEnabled);
  if (found.own) return found.own->GetType();
  if (const CHoliday* special = found.FirstSpecial()) return special->GetType();
  if (weekendType != kDayTypeNormal) return weekendType;
  if (found.schoolHolidays) return kDayTypeSchoolHolidays;
  return kDayTypeNormal;
}

void CHolidayManager::RebuildDayTable() {
  COleDateTime day(m_currentYear, 1, 1, 0, 0, 0);
  // With no usable year, such as the -1 of a missing setting, the table keeps its contents.
  if (day.GetStatus() != COleDateTime::valid) return;
  const COleDateTimeSpan oneDay(1, 0, 0, 0);
  // The step after 31 December changes the year and ends the loop, so leap years need no special
  // case.
  while (day.GetStatus() == COleDateTime::valid && day.GetYear() == m_currentYear) {
    m_dayTable[day.GetMonth() - 1][day.GetDay() - 1] = ComputeDayType(day, true);
    day += oneDay;
  }
}

// Follows the same ranking as ComputeDayType; a change to one needs the same change in the other,
// or a day's name and its colour would disagree. Holidays give their own name, plain weekends the
// name of their type.
std::string CHolidayManager::GetDayHolidayNames(const COleDateTime& date, bool onlyEnabled) const {
  if (date.GetYear() != m_currentYear) return {};
  const int weekday = date.GetDayOfWeek();
  auto weekendName = [&]() -> std::string {
    // 0 marks a weekday, for which no type is looked up and the name stays empty.
    const int id = weekday == 1 ? kDayTypeSunday : weekday == 7 ? kDayTypeSaturday : 0;
    const CHolidayType* type = id ? FindType(id, false) : nullptr;
    return type ? type->GetName() : std::string();
  };
  const CHolidayRegion* region = GetCurrentRegion();
  if (!region) return weekendName();
  const DecidingHolidays found = FindDecidingHolidays(*region, date, onlyEnabled);
  if (found.own) return found.own->GetName();
  if (const CHoliday* special = found.FirstSpecial()) return special->GetName();
  if (weekday == 1 || weekday == 7) return weekendName();
  if (found.schoolHolidays) return found.schoolHolidays->GetName();
  return {};
}

// The list owns the result. Adding types does not move it, but removing it, DeleteTypes or a new
// LoadTypes on the main list makes the pointer invalid.
CHolidayType* CHolidayManager::FindType(int id, bool editCopy) const {
  for (const auto& type : GetTypes(editCopy).items)
    if (type->GetId() == id) return type.get();
  return nullptr;
}

// Points into the type itself, so it lives no longer than the pointer FindType returns.
CTextFormat* CHolidayManager::GetTypeTextFormat(int id) const {
  CHolidayType* type = FindType(id, false);
  return type ? &type->GetTextFormat() : nullptr;
}

tHOLIDAYNAME_TEXT_FORMAT* CHolidayManager::GetTypeHolidayTextFormat(int id) const {
  CHolidayType* type = FindType(id, false);
  return type ? &type->GetHolidayTextFormat() : nullptr;
}

bool CHolidayManager::IsTypeNameUnique(const std::string& name, bool editCopy) const {
  for (const auto& type : GetTypes(editCopy).items)
    if (type->GetName() == name) return false;
  return true;
}

std::string CHolidayManager::MakeUniqueTypeName(const std::string& name, bool editCopy) const {
  if (IsTypeNameUnique(name, editCopy)) return name;
  // Counting starts at 2 because the plain name is the first: with "Ferien" and "Ferien (2)"
  // taken, the answer is "Ferien (3)". The list is finite, so a free number turns up.
  for (int n = 2;; ++n) {
    std::string candidate = kv::Format("%s (%d)", name.c_str(), n);
    if (IsTypeNameUnique(candidate, editCopy)) return candidate;
  }
}

CHolidayType* CHolidayManager::AddType(const std::string& name, bool editCopy) {
  CHolidayTypeList& list = GetTypes(editCopy);
  auto type = std::make_unique<CHolidayType>();
  type->SetId(list.GetNextId());
  // This class is the one LoadTypes accepts for ids it does not know; with another class the new
  // type would be lost at the next load.
  type->SetClass(kTypeClassHoliday);
  type->SetName(MakeUniqueTypeName(name, editCopy));
  list.items.push_back(std::move(type));
  return list.items.back().get();
}

// False leaves the list unchanged because a holiday still uses the type. The index must lie within
// the list; the three callers get it from their own search.
bool CHolidayManager::RemoveTypeAt(std::vector<std::unique_ptr<CHolidayType>>& list, size_t index) {
  if (!IsTypeUnused(list[index].get())) return false;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// A type that is not in the list answers true, so false means only that it is still in use. The
// same holds for removal by id and by name.
bool CHolidayManager::RemoveType(CHolidayType* type, bool editCopy) {
  auto& list = GetTypes(editCopy).items;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == type) return RemoveTypeAt(list, i);
  return true;
}

bool CHolidayManager::RemoveTypeById(int id, bool editCopy) {
  auto& list = GetTypes(editCopy).items;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->GetId() == id) return RemoveTypeAt(list, i);
  return true;
}

bool CHolidayManager::RemoveTypeByName(const std::string& name, bool editCopy) {
  auto& list = GetTypes(editCopy).items;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->GetName() == name) return RemoveTypeAt(list, i);
  return true;
}

bool CHolidayManager::IsTypeUnused(const CHolidayType* type) const {
  if (!type) return true;
  // Both sets are searched whichever type list is being changed: an edited holiday not yet copied
  // back protects its type just as a main one does.
  for (const CHolidayCountryList* list : {&m_countries, &m_editCountries})
    for (const auto& country : list->items)
      for (const auto& region : country->regions)
        for (const auto& holiday : region->GetHolidays())
          if (holiday->GetType() == type->GetId()) return false;
  return true;
}

int CHolidayManager::GetTypeIndex(int id, bool editCopy) const {
  int index = 0;
  for (const auto& type : GetTypes(editCopy).items) {
    // The index counts types of this class only. With two of them, the second answers 1 however
    // many other types stand before it; a type of another class answers -1.
    if (type->GetClass() != kTypeClassHoliday) continue;
    if (type->GetId() == id) return index;
    ++index;
  }
  return -1;
}

int CHolidayManager::CountTypesOfClass(int classMask) const {
  int count = 0;
  // The mask may join several classes with |, and a type counts once when it shares a bit with it.
  // Edit copies are not counted.
  for (const auto& type : m_types.items)
    if (type->GetClass() & classMask) ++count;
  return count;
}

bool CHolidayManager::CreateDefaultTypes() {
  // Destroys the present main types, so pointers from FindType must not be kept across this call.
  m_types.items.clear();
  for (const BuiltInHolidayType& builtIn : kBuiltInHolidayTypes) {
    auto type = std::make_unique<CHolidayType>();
    type->SetId(builtIn.id);
    type->SetClass(builtIn.typeClass);
    type->SetColor(builtIn.color);
    type->SetName(builtIn.name);
    m_types.items.push_back(std::move(type));
  }
  return true;
}

bool CHolidayManager::LoadTypes() {
  // The defaults come first, so the built-in types exist even when the file cannot be read and the
  // result is false.
  CreateDefaultTypes();
  XmlDocument doc = LoadXmlDocument(kv::DataFileForReading(HolidayDataFile("holiday_types.dat")).string());
  const XmlCollection children = GetChildren(GetRootElement(doc));
  if (!children) return false;
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    const XmlElement element = GetChildItem(children, i);
    int id = 0;
    GetAttributeInt(element, "id", id);
    // A known id is updated in place, which keeps the built-in order and lets the file change a
    // built-in type. If an id repeats in the file, the later entry overwrites the earlier one.
    if (CHolidayType* known = FindType(id, false)) {
      known->ReadXml(element);
      continue;
    }
    auto type = std::make_unique<CHolidayType>();
    type->ReadXml(element);
    if (type->GetClass() == kTypeClassHoliday) m_types.items.push_back(std::move(type));
  }
  return true;
}

bool CHolidayManager::SaveTypes() {
  // The placeholder needs no record, as CreateDefaultTypes makes it again at each load.
  return SaveHolidayFile("holiday_types.dat", "types", m_types.items,
                         [](const CHolidayType& type) { return type.GetClass() != kTypeClassPlaceholder; });
}

bool CHolidayManager::LoadCountries() {
  XmlDocument doc = LoadXmlDocument(kv::DataFileForReading(HolidayDataFile("holiday.dat")).string());
  const XmlElement root = GetRootElement(doc);
  const XmlCollection children = GetChildren(root);
  if (!children) return false;
  // Cleared only once the file has proved readable, so a failed load keeps the countries already
  // in memory.
  DeleteCountries(false);
  if (GetTagName(root) == "countries") {
    kv::ReadEveryChildInto(root, m_countries.items);
    return true;
  }
  // An old file holding a single country.
  auto country = std::make_unique<CHolidayCountry>();
  const int id = GetNextCountryId(false);
  country->SetId(id);
  country->SetName("Deutschland");
  m_currentCountryId = id;
  country->ReadXml(root);
  m_countries.items.push_back(std::move(country));
  SetCurrentCountry(id, true);
  return true;
}

bool CHolidayManager::SaveCountries() {
  return SaveHolidayFile("holiday.dat", "countries", m_countries.items, [](const CHolidayCountry&) { return true; });
}

// Copying to the main list does not touch the day table; GetDayType shows the edited holidays
// after the next rebuild.
void CHolidayManager::CopyCountries(bool toMain) {
  if (toMain)
    m_countries.CopyFrom(m_editCountries);
  else
    m_editCountries.CopyFrom(m_countries);
}

void CHolidayManager::CopyTypes(bool toMain) {
  if (toMain)
    m_types.CopyFrom(m_editTypes);
  else
    m_editTypes.CopyFrom(m_types);
}

// Destroys the countries with their regions and holidays, so pointers from FindCountry or
// FindRegion into that list end here.
void CHolidayManager::DeleteCountries(bool editCopy) { GetCountries(editCopy).items.clear(); }

void CHolidayManager::DeleteTypes(bool editCopy) { GetTypes(editCopy).items.clear(); }

int CHolidayManager::GetNextCountryId(bool editCopy) const { return kv::NextFreeId(GetCountries(editCopy).items, 1); }

int CHolidayManager::GetNextRegionId(const CHolidayCountry* country) const {
  // Ids are chosen among this country's regions alone; without a country the answer is 1.
  return country ? kv::NextFreeId(country->regions, 1) : 1;
}

int kv::ShownCalendarYear() {
  const CHolidayManager* manager = CHolidayManager::Instance();
  const int year = manager ? manager->GetCurrentYear() : -1;
  // Covers both a missing manager and a manager whose year was never set, since each leaves -1;
  // the current year then stands in.
  return year > 0 ? year : COleDateTime::GetCurrentTime().GetYear();
}
