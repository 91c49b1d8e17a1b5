#pragma once
// Calendar word lists: month and weekday names of one language, looked up by fixed
// keys ("January", "Sunday", "Sunday_1L" ...), and the manager of the lists.
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKVDictionary {
 public:
  // True when the file gave a list.
  bool Load(const std::string& path);
  // False, the word untouched, when the key is absent.
  bool Lookup(const std::string& key, std::string& word) const;
  void SetAt(const std::string& key, const std::string& word) { m_entries[key] = word; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetDescription() const { return m_description; }
  void SetDescription(const std::string& description) { m_description = description; }
  const std::string& GetPath() const { return m_path; }

 private:
  std::string m_name;
  std::string m_description;
  std::string m_path;
  std::map<std::string, std::string> m_entries;
};

class CKVDictionaryMgr {
 public:
  // The new manager becomes the single instance.
  CKVDictionaryMgr();
  ~CKVDictionaryMgr();
  CKVDictionaryMgr(const CKVDictionaryMgr&) = delete;
  CKVDictionaryMgr& operator=(const CKVDictionaryMgr&) = delete;
  static CKVDictionaryMgr* Instance();

  bool LoadSettings();
  bool SaveSettings();
  // Every word list of the dictionaries folder; the built-in German list when none reads.
  bool LoadDictionaries();
  std::unique_ptr<CKVDictionary> CreateDefaultDictionary() const;
  CKVDictionary* GetCurrentDictionary() const { return m_current; }
  // The current list's name, or the setting when no list is current.
  std::string GetCurrentName() const;
  // A list of the manager, or null for none; the setting follows.
  void SetCurrentDictionary(CKVDictionary* dictionary);
  const std::vector<std::unique_ptr<CKVDictionary>>& GetDictionaries() const { return m_dictionaries; }

 private:
  std::vector<std::unique_ptr<CKVDictionary>> m_dictionaries;
  std::string m_setting;
  CKVDictionary* m_current = nullptr;
};
