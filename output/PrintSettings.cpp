/*
 * Keeps a list of paper choices in memory and moves it to and from one settings key, where a
 * record is four values whose names end in the record's index. Load reads the numbered values and
 * appends through Add, while Save rebuilds the whole key from the list. The list owns its records,
 * so the plain pointers from Add and Find die with the record or the list. The two overfill
 * functions share no state with the list: they turn a map into archive bytes and back, and must
 * read in the order they write.
 */
#include "output/PrintSettings.h"

#include "platform/Archive.h"
#include "platform/Settings.h"

namespace {

constexpr char kPaperFormatSection[] = "Paper Format";

// Index 3 turns "Format" into "Format3". Load and Save both build their names here, so a change to
// the scheme makes records already stored unreadable.
std::string IndexedName(const char* name, int index) { return name + std::to_string(index); }

// A stored text ends at its first zero byte, if it has one.
bool ReadStoredText(kv::SettingsStore& store, const kv::KeyPath& key, const std::string& name, std::string& out) {
  if (!store.GetString(kv::Hive::CurrentUser, key, name, out)) return false;
  if (const size_t zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
  return true;
}

}  // namespace

CPrintSettings* CPrintSettingsList::Add(std::unique_ptr<CPrintSettings> settings) {
  m_list.push_back(std::move(settings));
  return m_list.back().get();
}

// Matches by address and destroys the record, so `settings` dangles afterwards. A pointer that is
// not in the list changes nothing.
void CPrintSettingsList::Remove(CPrintSettings* settings) {
  for (auto it = m_list.begin(); it != m_list.end(); ++it)
    if (it->get() == settings) {
      m_list.erase(it);
      return;
    }
}

// Add does not reject duplicates; with two records for one product the earlier one wins.
CPrintSettings* CPrintSettingsList::Find(int projectTypeId, int categoryId) const {
  for (const auto& settings : m_list)
    if (settings->GetProjectTypeId() == projectTypeId && settings->GetCategoryId() == categoryId) return settings.get();
  return nullptr;
}

bool CPrintSettingsList::Load() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const kv::KeyPath key = store.ProfileKey(kPaperFormatSection);
  uint32_t count = 0;
  if (!store.GetInt(kv::Hive::CurrentUser, key, "Count", count)) return false;
  // A damaged count cannot name more records than the key holds values.
  const uint32_t values = uint32_t(store.EnumValueNames(kv::Hive::CurrentUser, key).size());
  for (uint32_t i = 0; i < count && i < values; ++i) {
    uint32_t projectType = 0, category = 0;
    std::string producer, format;
    // One missing value drops only this index. Later records move up in the list and get smaller
    // numbers at the next Save.
    if (!store.GetInt(kv::Hive::CurrentUser, key, IndexedName("ProjectTypeId", int(i)), projectType) ||
        !store.GetInt(kv::Hive::CurrentUser, key, IndexedName("CategoryId", int(i)), category) ||
        !ReadStoredText(store, key, IndexedName("Producer", int(i)), producer) ||
        !ReadStoredText(store, key, IndexedName("Format", int(i)), format))
      continue;
    auto settings = std::make_unique<CPrintSettings>();
    // Ids are stored unsigned: the default -1 is written as 4294967295 and turns back into -1
    // here.
    settings->SetProjectTypeId(int(projectType));
    settings->SetCategoryId(int(category));
    settings->SetProducer(producer);
    settings->SetFormat(format);
    Add(std::move(settings));
  }
  return true;
}

bool CPrintSettingsList::Save() const {
  // Written in one piece: records of an earlier, longer list do not survive, and a failed
  // write keeps what was stored before.
  kv::SettingsKeyContent content;
  auto number = [&content](const std::string& name, int value) {
    kv::SettingValue v;
    v.type = kv::SettingValue::Type::Int32;
    v.number = uint32_t(value);
    content.values.emplace_back(name, v);
  };
  auto text = [&content](const std::string& name, const std::string& value) {
    kv::SettingValue v;
    v.type = kv::SettingValue::Type::String;
    v.text = value;
    content.values.emplace_back(name, v);
  };
  number("Count", GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    number(IndexedName("ProjectTypeId", i), m_list[size_t(i)]->GetProjectTypeId());
    number(IndexedName("CategoryId", i), m_list[size_t(i)]->GetCategoryId());
    text(IndexedName("Producer", i), m_list[size_t(i)]->GetProducer());
    text(IndexedName("Format", i), m_list[size_t(i)]->GetFormat());
  }
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  return store.ReplaceKeyTree(store.ProfileKey(kPaperFormatSection), content);
}

std::vector<uint8_t> WriteOverfillValue(const std::map<std::string, int>& map) {
  std::string bytes;
  {
    // The inner scope destroys the archive before `bytes` is copied, so the copy does not depend
    // on an earlier flush.
    CArchive ar(&bytes);
    ar << int32_t(map.size());
    for (const auto& [driver, percent] : map) {
      ar.WriteString8(driver);
      ar << int32_t(percent);
    }
  }
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ReadOverfillValue(const std::vector<uint8_t>& bytes, std::map<std::string, int>& map) {
  try {
    CArchive ar(bytes.data(), bytes.size());
    int32_t count = 0;
    ar >> count;
    for (int32_t i = 0; i < count; ++i) {
      std::string driver;
      int32_t percent = 0;
      ar >> driver >> percent;
      // `map` is not cleared first: a driver it already holds gets the stored percent, other
      // entries stay.
      map[driver] = percent;
    }
    return true;
  } catch (const kv::ArchiveError&) {
    return false;
  }
}
