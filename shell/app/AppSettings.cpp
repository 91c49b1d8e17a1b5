/*
 * Fills the start-up values from the profile and gives access to profile sections named after
 * printers. The slashed reader and writer both send the section through SlashedSection, so a value
 * written under a printer name is found again under the same name.
 */
#include "shell/app/AppSettings.h"

#include <algorithm>

#include "platform/Settings.h"

void CAppSettings::Load(kv::SettingsStore& store) {
  previewWidth = store.GetProfileInt("Settings", "preview_width", 250);
  previewHeight = store.GetProfileInt("Settings", "preview_height", 250);
  helpFile = store.GetProfileString("Settings", "HelpFile", "");
  inkBuyWebAddress = store.GetProfileString("Settings", "InkBuyWebAddress", "");
  horoscopeExeFile = store.GetProfileString("Settings", "HoroscopeExeFile", "");
  dataCD = store.GetProfileInt("Settings", "DataCD", 1);
}

namespace kv {

// Works on a copy, one character for one: \\server\printer becomes //server/printer, and a name
// without backslashes comes back unchanged.
std::string SlashedSection(const std::string& section) {
  std::string slashed = section;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

bool WriteProfileIntSlashed(SettingsStore& store, const std::string& section, const std::string& entry, int value) {
  return store.WriteProfileInt(SlashedSection(section), entry, value);
}

int GetProfileIntSlashed(SettingsStore& store, const std::string& section, const std::string& entry,
                         int defaultValue) {
  return store.GetProfileInt(SlashedSection(section), entry, defaultValue);
}

}  // namespace kv
