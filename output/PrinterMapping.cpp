#include "output/PrinterMapping.h"

#include <fstream>
#include <map>
#include <set>

#include "output/PrinterObject.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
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
  if (record) {
    int index = -1;
    if (target.FindPaperId(record->paperId, index)) return record;
  }
  std::optional<uint16_t> found;
  uint16_t id = 0;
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

_tPRINTER_MAPPING* CPrinterMappingList::Add(const _tPRINTER_MAPPING& record) {
  m_records.push_back(std::make_unique<_tPRINTER_MAPPING>(record));
  return m_records.back().get();
}

void CPrinterMappingList::RemoveMapping(_tPRINTER_MAPPING* record) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it)
    if (it->get() == record) {
      m_records.erase(it);
      return;
    }
}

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
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_synonyms.push_back(ParseSynonymLine(kv::Cp1252ToUtf8(line)));
  }
}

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
      Add({uint16_t(value), driver, name});
    }
  }
  return true;
}

bool CPrinterMappingList::SaveToRegistry() const {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = store.ProfileKey(kPageMappingSection);
  // Write the records first and only then drop what is no longer among them, so a
  // failed write leaves the stored records in place.
  std::map<std::string, std::set<std::string>> kept;
  for (const auto& record : m_records) {
    kv::KeyPath driverKey = key;
    driverKey.push_back(record->driverName);
    if (kept[record->driverName].count(record->formatName)) continue;  // the first record wins
    if (!store.SetInt(driverKey, record->formatName, record->paperId)) return false;
    kept[record->driverName].insert(record->formatName);
  }
  if (!store.CreateKey(key)) return false;
  bool ok = true;
  for (const std::string& driver : store.EnumSubKeys(kv::Hive::CurrentUser, key)) {
    kv::KeyPath driverKey = key;
    driverKey.push_back(driver);
    const auto found = kept.find(driver);
    if (found == kept.end()) {
      ok = store.DeleteKeyTree(driverKey) && ok;
      continue;
    }
    for (const std::string& name : store.EnumValueNames(kv::Hive::CurrentUser, driverKey))
      if (!found->second.count(name)) ok = store.DeleteValue(driverKey, name) && ok;
  }
  return ok;
}
