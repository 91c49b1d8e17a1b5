#pragma once
// The settings with which a new master template is made: the author and company written
// into its document properties and whether its subject takes the name of its template
// album (so that the album name serves as an occasion keyword). Kept in the profile's
// section "Settings".
#include <string>

#include "platform/Archive.h"

namespace kv {
class SettingsStore;
}

class CCreateTplMgr : public CObject {
 public:
  // Registers the single instance; the settings of `store` (the program's when null).
  explicit CCreateTplMgr(kv::SettingsStore* store = nullptr);
  // Saves the settings.
  ~CCreateTplMgr() override;
  CCreateTplMgr(const CCreateTplMgr&) = delete;
  CCreateTplMgr& operator=(const CCreateTplMgr&) = delete;
  static CCreateTplMgr* Instance();

  // Each value missing from the profile takes its default.
  void LoadSettings();
  void SaveSettings();

  std::string GetAuthor() const { return m_strAuthor; }
  void SetAuthor(const std::string& author) { m_strAuthor = author; }
  std::string GetCompany() const { return m_strCompany; }
  void SetCompany(const std::string& company) { m_strCompany = company; }
  bool IsSubcategoryAsOccasion() const { return m_bSubcategoryAsOccasion; }
  void SetSubcategoryAsOccasion(bool set) { m_bSubcategoryAsOccasion = set; }
  static std::string GetDefaultAuthor();
  static std::string GetDefaultCompany();
  static bool GetDefaultSubcategoryAsOccasion() { return true; }
  void ResetAuthor() { m_strAuthor = GetDefaultAuthor(); }

 private:
  kv::SettingsStore& m_store;
  std::string m_strAuthor;
  std::string m_strCompany;
  bool m_bSubcategoryAsOccasion;
};
