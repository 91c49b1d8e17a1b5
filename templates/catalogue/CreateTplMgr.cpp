/*
 * Holds the author, company and subject settings for new templates in memory, between a load from
 * the profile and a save to it. The constructor fills in defaults only; LoadSettings has to be
 * called to get the stored values, and the destructor writes whatever is held then.
 */
#include "templates/catalogue/CreateTplMgr.h"

#include "platform/Settings.h"

namespace {
CCreateTplMgr* g_createTplMgr = nullptr;
constexpr const char* kCreateTplSection = "Settings";
constexpr const char* kDefaultMaker = "Orlenhaus Verlags GmbH";
}  // namespace

CCreateTplMgr::CCreateTplMgr(kv::SettingsStore* store)
    : m_store(store ? *store : kv::SettingsStore::Instance()),
      m_strAuthor(GetDefaultAuthor()),
      m_strCompany(GetDefaultCompany()),
      m_bSubcategoryAsOccasion(GetDefaultSubcategoryAsOccasion()) {
  g_createTplMgr = this;
}

// Saves first, so m_store must outlive this object. Without an earlier LoadSettings the defaults
// would replace the stored values.
CCreateTplMgr::~CCreateTplMgr() {
  SaveSettings();
  // A manager created later may have taken over the pointer; that one stays registered.
  if (g_createTplMgr == this) g_createTplMgr = nullptr;
}

CCreateTplMgr* CCreateTplMgr::Instance() { return g_createTplMgr; }

std::string CCreateTplMgr::GetDefaultAuthor() { return kDefaultMaker; }
std::string CCreateTplMgr::GetDefaultCompany() { return kDefaultMaker; }

void CCreateTplMgr::LoadSettings() {
  m_strAuthor = m_store.GetProfileString(kCreateTplSection, "createTplAuthor", GetDefaultAuthor());
  m_strCompany = m_store.GetProfileString(kCreateTplSection, "createTplCompany", GetDefaultCompany());
  // Only a stored 1 sets the flag.
  m_bSubcategoryAsOccasion = m_store.GetProfileInt(kCreateTplSection, "createTplSubcategoryAsOccasion",
                                                   GetDefaultSubcategoryAsOccasion() ? 1 : 0) == 1;
}

void CCreateTplMgr::SaveSettings() {
  m_store.WriteProfileString(kCreateTplSection, "createTplAuthor", m_strAuthor);
  m_store.WriteProfileString(kCreateTplSection, "createTplCompany", m_strCompany);
  m_store.WriteProfileInt(kCreateTplSection, "createTplSubcategoryAsOccasion", m_bSubcategoryAsOccasion ? 1 : 0);
}
