/*
 * Supplies the month and weekday words for calendars from XML word lists on disk, with a built-in
 * German list as fallback. The manager owns the lists, while the current list is a plain pointer
 * into them. LoadSettings has to run before LoadDictionaries, because the stored name decides
 * which list becomes current. Choosing a list later updates that name in memory, and SaveSettings
 * writes it out.
 */
#include "calendar/KVDictionary.h"

#include <filesystem>

#include "albums/KVObjMgr.h"
#include "document/ProductServices.h"
#include "foundation/Xml.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace {

// Set by the constructor and cleared by the destructor; it does not own the manager.
CKVDictionaryMgr* g_dictionaryMgr = nullptr;

struct DictionaryWord {
  const char* key;
  const char* word;
};

// The built-in German words.
constexpr DictionaryWord kGermanCalendarWords[] = {
    {"January", "Januar"},
    {"February", "Februar"},
    {"March", "März"},
    {"April", "April"},
    {"May", "Mai"},
    {"June", "Juni"},
    {"July", "Juli"},
    {"August", "August"},
    {"September", "September"},
    {"October", "Oktober"},
    {"November", "November"},
    {"December", "Dezember"},
    {"Sunday", "Sonntag"},
    {"Monday", "Montag"},
    {"Tuesday", "Dienstag"},
    {"Wednesday", "Mittwoch"},
    {"Thursday", "Donnerstag"},
    {"Friday", "Freitag"},
    {"Saturday", "Samstag"},
    {"Sunday_1L", "S"},
    {"Monday_1L", "M"},
    {"Tuesday_1L", "D"},
    {"Wednesday_1L", "M"},
    {"Thursday_1L", "D"},
    {"Friday_1L", "F"},
    {"Saturday_1L", "S"},
    {"Sunday_2L", "So"},
    {"Monday_2L", "Mo"},
    {"Tuesday_2L", "Di"},
    {"Wednesday_2L", "Mi"},
    {"Thursday_2L", "Do"},
    {"Friday_2L", "Fr"},
    {"Saturday_2L", "Sa"},
    {"Sunday_3L", "Son"},
    {"Monday_3L", "Mon"},
    {"Tuesday_3L", "Die"},
    {"Wednesday_3L", "Mit"},
    {"Thursday_3L", "Don"},
    {"Friday_3L", "Fre"},
    {"Saturday_3L", "Sam"},
};

// The word-list files: the user's own and the installed ones, a user's file replacing
// the installed file of the same name; in order of their file names.
std::vector<std::filesystem::path> DictionaryFiles() {
  namespace fs = std::filesystem;
  const CKVObjMgr* objects = CKVObjMgr::Instance();
  const std::string folder = (objects ? objects->GetDataPath() : std::string()) + "\\dictionaries";
  const fs::path relative = kv::FromDataPath(folder);
  std::map<std::string, fs::path> files;
  // The installed folder comes first so that a user's file overwrites the map entry of the same
  // name. The key keeps its case, so "Words.dat" and "words.dat" count as two files, although the
  // extension is compared in lower case.
  for (const fs::path& base : {kv::InstalledDataFolder(), kv::UserDataFolder()}) {
    std::error_code ec;
    const fs::path dir = kv::ResolveCaseInsensitive(base / relative);
    // With the error code a missing or unreadable folder ends the loop instead of throwing, and
    // the other folder still counts.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const fs::path& path = it->path();
      if (kv::ToLower(path.extension().string()) != ".dat") continue;
      files[path.filename().string()] = path;
    }
  }
  std::vector<fs::path> result;
  for (auto& [name, path] : files) result.push_back(path);
  return result;
}

}  // namespace

// The path, name and description are set before the entries are checked, so an object whose load
// returned false may be partly filled; LoadDictionaries drops it.
bool CKVDictionary::Load(const std::string& path) {
  m_path = path;
  XmlDocument doc = LoadXmlDocument(path);
  const XmlElement root = GetRootElement(doc);
  if (!root) return false;
  GetAttribute(root, "name", m_name);
  GetAttribute(root, "description", m_description);
  const XmlCollection entries = GetChildren(GetChildItemByName(GetChildren(root), "entries"));
  if (!entries) return false;
  const long count = GetChildCount(entries);
  for (long i = 0; i < count; ++i) {
    const XmlElement entry = GetChildItem(entries, i);
    std::string key, word;
    // An entry without an id is skipped, but one without a value is kept with an empty word. When
    // an id occurs twice, the later entry wins.
    if (!GetAttribute(entry, "id", key) || key.empty()) continue;
    GetAttribute(entry, "value", word);
    SetAt(key, word);
  }
  return true;
}

bool CKVDictionary::Lookup(const std::string& key, std::string& word) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return false;
  word = it->second;
  return true;
}

CKVDictionaryMgr::CKVDictionaryMgr() { g_dictionaryMgr = this; }

CKVDictionaryMgr::~CKVDictionaryMgr() {
  // If a newer manager has taken over as the instance, destroying the older one must not clear it.
  if (g_dictionaryMgr == this) g_dictionaryMgr = nullptr;
}

CKVDictionaryMgr* CKVDictionaryMgr::Instance() { return g_dictionaryMgr; }

bool CKVDictionaryMgr::LoadSettings() {
  m_setting = kv::SettingsStore::Instance().GetProfileString("Settings", "CalendarDictionary", "");
  return true;
}

bool CKVDictionaryMgr::SaveSettings() {
  kv::SettingsStore::Instance().WriteProfileString("Settings", "CalendarDictionary", m_setting);
  return true;
}

bool CKVDictionaryMgr::LoadDictionaries() {
  for (const auto& path : DictionaryFiles()) {
    auto dictionary = std::make_unique<CKVDictionary>();
    if (!dictionary->Load(path.string())) continue;
    CKVDictionary* loaded = dictionary.get();
    m_dictionaries.push_back(std::move(dictionary));
    // With a stored name, the last list of that name becomes current, since a later match replaces
    // an earlier one. Without a stored name the first list read is taken and kept.
    if (!m_setting.empty() ? loaded->GetName() == m_setting : m_current == nullptr) m_current = loaded;
  }
  if (m_dictionaries.empty()) {
    m_dictionaries.push_back(CreateDefaultDictionary());
    // The built-in list becomes current even if the setting names another one, and the setting is
    // left as it was.
    m_current = m_dictionaries.back().get();
  }
  // A setting that names no list read: the first list serves, so calendars always
  // find their words. The setting keeps its text until the user chooses.
  if (!m_current) m_current = m_dictionaries.front().get();
  return true;
}

std::unique_ptr<CKVDictionary> CKVDictionaryMgr::CreateDefaultDictionary() const {
  auto dictionary = std::make_unique<CKVDictionary>();
  dictionary->SetName("Deutsch");
  dictionary->SetDescription("Deutsch");
  for (const DictionaryWord& entry : kGermanCalendarWords) dictionary->SetAt(entry.key, entry.word);
  return dictionary;
}

std::string CKVDictionaryMgr::GetCurrentName() const { return m_current ? m_current->GetName() : m_setting; }

// Null clears the stored name too, so once that is saved, the next start takes the first list
// read. The pointer is not owned and must stay valid while it is current.
void CKVDictionaryMgr::SetCurrentDictionary(CKVDictionary* dictionary) {
  m_current = dictionary;
  m_setting = dictionary ? dictionary->GetName() : std::string();
}
