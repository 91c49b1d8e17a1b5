/*
 * Keeps window placement and named texts in one section of a settings store that the caller passes
 * in. Nothing is cached here, so each call goes to the store. Reads name the current user's hive,
 * while writes pass only key path, name and value.
 */
#include "poster/PosterSettings.h"

#include <vector>

#include "platform/LittleEndian.h"

namespace kv::poster {

KeyPath SettingsKey() { return {"Software", kMaker, kProductTitle, "Settings"}; }

WindowRect ReadWindowPosition(SettingsStore& store) {
  std::vector<uint8_t> bytes;
  WindowRect rect;
  // The size test must come before the decoding, which reads up to offset 12 plus four bytes and
  // would run past a shorter value.
  if (!store.GetBinary(Hive::CurrentUser, SettingsKey(), "Position", bytes) || bytes.size() != 16) return rect;
  rect.left = LeI32(bytes.data());
  rect.top = LeI32(bytes.data() + 4);
  rect.right = LeI32(bytes.data() + 8);
  rect.bottom = LeI32(bytes.data() + 12);
  return rect;
}

void WriteWindowPosition(SettingsStore& store, const WindowRect& rect) {
  std::vector<uint8_t> bytes(16);
  // Order and offsets must match ReadWindowPosition. A negative edge survives the cast: -8 is
  // stored as 0xFFFFFFF8 and read back as -8.
  StoreLe32(bytes.data(), uint32_t(rect.left));
  StoreLe32(bytes.data() + 4, uint32_t(rect.top));
  StoreLe32(bytes.data() + 8, uint32_t(rect.right));
  StoreLe32(bytes.data() + 12, uint32_t(rect.bottom));
  store.SetBinary(SettingsKey(), "Position", bytes);
}

int ReadWindowState(SettingsStore& store) {
  uint32_t value = 0;
  return store.GetInt(Hive::CurrentUser, SettingsKey(), "State", value) ? int(value) : 1;
}

void WriteWindowState(SettingsStore& store, int state) { store.SetInt(SettingsKey(), "State", uint32_t(state)); }

std::string ReadSetting(SettingsStore& store, const std::string& name) {
  std::string value;
  store.GetString(Hive::CurrentUser, SettingsKey(), name, value);
  return value;
}

void WriteSetting(SettingsStore& store, const std::string& name, const std::string& value) {
  store.SetString(SettingsKey(), name, value);
}

}  // namespace kv::poster
