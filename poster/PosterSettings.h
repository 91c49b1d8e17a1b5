#pragma once
// The poster program's values in the settings store, all in the section "Settings" of
// "Software\Brelmar\Kolvane Tessalin".
#include <string>

#include "platform/Settings.h"

namespace kv::poster {

inline constexpr const char* kMaker = "Brelmar";
inline constexpr const char* kProductTitle = "Kolvane Tessalin";
// The version label behind the title.
inline constexpr const char* kVersionLabel = "1.0";

KeyPath SettingsKey();

struct WindowRect {
  int left = 100, top = 100, right = 900, bottom = 700;
  bool operator==(const WindowRect&) const = default;
};

// "Position": only a value of exactly 16 bytes (left, top, right, bottom, little-endian
// 32-bit) counts; anything else gives the default 100, 100, 900, 700.
WindowRect ReadWindowPosition(SettingsStore& store);
void WriteWindowPosition(SettingsStore& store, const WindowRect& rect);
// "State": the show command, default 1.
int ReadWindowState(SettingsStore& store);
void WriteWindowState(SettingsStore& store, int state);

std::string ReadSetting(SettingsStore& store, const std::string& name);
void WriteSetting(SettingsStore& store, const std::string& name, const std::string& value);

}  // namespace kv::poster
