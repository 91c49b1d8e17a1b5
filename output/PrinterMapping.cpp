/*
 * Finds the paper id a driver uses for a format name and remembers the answer. LoadSynonyms and
 * LoadFromRegistry fill the two lists beforehand. GetMapping first tries the remembered record,
 * then the synonym group or the plain name, then the chooser, and stores what it finds in
 * m_records. SaveToRegistry writes those records out, so new answers outlast the program only if
 * it is called.
 */
#include "output/PrinterMapping.h"

#include <algorithm>
#include <sstream>

#include "output/PrinterObject.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace {

constexpr char kPageMappingSection[] = "PageMapping";
constexpr char kSynonymFile[] = "Synonymous.dat";

}  // namespace

_tPRINTER_MAPPING* CPrinterMappingList::FindMapping(const std::string& driverName,
                                                    const std::string& formatName) const {
  for (const auto& record : m_records)
    if (kv::EqualsNoCase(record->driverName, driverName) && kv::EqualsNoCase(record->formatName, formatName))
      return record.get();
  return nullptr;
}

const std::vector<std::string>* CPrinterMappingList::FindSynonyms(const std::string& name) const {
  const std::string wanted = kv::Trim(name);
  for (const auto& group : m_synonyms)
    for (const auto& entry : group)
      if (kv::EqualsNoCase(kv::Trim(entry), wanted)) return &group;
  return nullptr;
}

_tPRINTER_MAPPING* CPrinterMappingList::GetMapping(CPrinterObject& target, const std::string& name,
                                                   const CPrinterPageType* format) {
  const std::string trimmed = kv::Trim(name);
  const std::string driver = target.GetDriverName();
  _tPRINTER_MAPPING* record = FindMapping(driver, trimmed);
  // A remembered id counts only while the target still offers that paper; otherwise the search
  // runs again and a new answer updates the same record.
  if (record) {
    int index = -1;
    if (target.FindPaperId(record->paperId, index)) return record;
  }
  std::optional<uint16_t> found;
  uint16_t id = 0;
  // A group contains the wanted name itself, so that name needs no separate lookup. Synonyms are
  // tried in file order: if the group is "A4", "A4 sheet" and the driver lists just "A4 sheet",
  // the second one supplies the id.
  if (const auto* group = FindSynonyms(trimmed)) {
    for (const auto& synonym : *group)
      if (target.GetPaperIdByName(synonym, id)) {
        found = id;
        break;
      }
  } else if (target.GetPaperIdByName(trimmed, id)) {
    found = id;
  }
  if (!found && m_chooser) found = m_chooser(trimmed, target, format);
  if (!found) return nullptr;
  if (!record) record = Add({0, driver, trimmed});
  record->paperId = *found;
  return record;
}

// Each record has its own heap allocation, so pointers handed out stay valid while the vector
// grows.
_tPRINTER_MAPPING* CPrinterMappingList::Add(const _tPRINTER_MAPPING& record) {
  m_records.push_back(std::make_unique<_tPRINTER_MAPPING>(record));
  return m_records.back().get();
}

// Matches by address, not by content. The record is destroyed, so pointers to it must not be used
// afterwards.
void CPrinterMappingList::RemoveMapping(_tPRINTER_MAPPING* record) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it)
    if (it->get() == record) {
      m_records.erase(it);
      return;
    }
}

// Text after the last ";" is dropped: "A4; Letter;x" gives "A4" and "Letter", and a line without
// ";" gives an empty group.
std::vector<std::string> CPrinterMappingList::ParseSynonymLine(const std::string& line) {
  std::vector<std::string> group;
  size_t start = 0;
  for (size_t at = line.find(';'); at != std::string::npos; at = line.find(';', start)) {
    group.push_back(kv::Trim(line.substr(start, at - start)));
    start = at + 1;
  }
  return group;
}

void CPrinterMappingList::LoadSynonyms(const std::filesystem::path& file) {
  const std::filesystem::path path = file.empty() ? kv::ResolveCaseInsensitive(kv::ProgramFolder() / kSynonymFile) : file;
  std::string bytes;
  if (!kv::ReadWholeFile(path, bytes)) return;
  std::istringstream in(kv::TextFileToUtf8(bytes));
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so the carriage return of a CR LF line ending is taken
    // off here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_synonyms.push_back(ParseSynonymLine(line));
  }
}

// Adds to the records already present; an earlier record of the same pair stays the one
// FindMapping returns. False means that the key does not exist.
bool CPrinterMappingList::LoadFromRegistry() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = store.ProfileKey(kPageMappingSection);
  if (!store.KeyExists(kv::Hive::CurrentUser, key)) return false;
  for (const std::string& driver : store.EnumSubKeys(kv::Hive::CurrentUser, key)) {
    kv::KeyPath driverKey = key;
    driverKey.push_back(driver);
    for (const std::string& name : store.EnumValueNames(kv::Hive::CurrentUser, driverKey)) {
      uint32_t value = 0;
      if (!store.GetInt(kv::Hive::CurrentUser, driverKey, name, value)) continue;
      // Only the low 16 bits of the number are kept: 65545 becomes 9.
      Add({uint16_t(value), driver, name});
    }
  }
  return true;
}

bool CPrinterMappingList::SaveToRegistry() const {
  // The key is rebuilt from the records and written in one piece, so records removed
  // from the list disappear and a failed write keeps the records stored before.
  kv::SettingsKeyContent content;
  for (const auto& record : m_records) {
    if (record->driverName.empty()) continue;  // no key can carry it
    // Driver names that differ only in case share one subkey, spelled as in the first record.
    auto driver = std::find_if(content.subkeys.begin(), content.subkeys.end(),
                               [&](const auto& entry) { return kv::EqualsNoCase(entry.name, record->driverName); });
    if (driver == content.subkeys.end()) {
      content.subkeys.push_back({record->driverName, {}});
      // push_back may move the elements, so the iterator is fetched again.
      driver = content.subkeys.end() - 1;
    }
    auto& values = driver->content.values;
    if (std::any_of(values.begin(), values.end(),
                    [&](const auto& value) { return kv::EqualsNoCase(value.first, record->formatName); }))
      continue;  // the first record of a pair is the one found
    kv::SettingValue value;
    value.type = kv::SettingValue::Type::Int32;
    value.number = record->paperId;
    values.emplace_back(record->formatName, value);
  }
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  return store.ReplaceKeyTree(store.ProfileKey(kPageMappingSection), content);
}
