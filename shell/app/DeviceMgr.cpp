/*
 * Keeps one on/off switch in the profile and publishes the newest CDeviceMgr as the instance. The
 * destructor saves first, then clears the pointer only if a later object has not taken it over.
 */
#include "shell/app/DeviceMgr.h"

#include "platform/Settings.h"

namespace {
CDeviceMgr* g_pDeviceMgr = nullptr;
constexpr const char* kSection = "Settings\\DeviceMgr";
}  // namespace

CDeviceMgr::CDeviceMgr() { g_pDeviceMgr = this; }

CDeviceMgr::~CDeviceMgr() {
  SaveSettings();
  if (g_pDeviceMgr == this) g_pDeviceMgr = nullptr;
}

CDeviceMgr* CDeviceMgr::Instance() { return g_pDeviceMgr; }

bool CDeviceMgr::LoadSettings() {
  m_bEnabled = kv::SettingsStore::Instance().GetProfileInt(kSection, "enabled", 1) == 1;
  return true;
}

bool CDeviceMgr::SaveSettings() {
  kv::SettingsStore::Instance().WriteProfileInt(kSection, "enabled", m_bEnabled ? 1 : 0);
  return true;
}
