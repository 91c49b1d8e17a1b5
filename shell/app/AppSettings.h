#pragma once
// The handful of values the application object reads once at start-up from the profile
// section "Settings" and never writes back, and the profile access under printer names.
#include <string>

namespace kv {
class SettingsStore;
}

struct CAppSettings {
  int previewWidth = 250;  // pixels: box previews of categories are fitted into
  int previewHeight = 250;
  std::string helpFile;
  std::string inkBuyWebAddress;  // pattern with one value, filled by the print dialog
  std::string horoscopeExeFile;
  int dataCD = 1;  // 2 asks for the data CD, anything else for the installation CD

  // Reads every value above; absent ones keep their defaults.
  void Load(kv::SettingsStore& store);
};

namespace kv {

// Profile values in a section named after a printer: the backslashes of such a name
// ("\\\\server\\printer") become "/" so the name stays one key.
std::string SlashedSection(const std::string& section);
bool WriteProfileIntSlashed(SettingsStore& store, const std::string& section, const std::string& entry, int value);
int GetProfileIntSlashed(SettingsStore& store, const std::string& section, const std::string& entry,
                         int defaultValue);

}  // namespace kv
