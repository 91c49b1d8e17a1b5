#pragma once
// The settings store in place of the registry profile of the current user.
// Keys are paths of names ("Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings",
// "Print", <printer name>); a name is never split, so printer and workspace names with
// "/" or "\\" stay one key. Values are typed: text, 32-bit integer, binary.
// Everything lives in one file in the user's config folder, replaced atomically on
// every change; reads of the machine-wide hive answer "absent".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class Hive { CurrentUser, LocalMachine };

using KeyPath = std::vector<std::string>;

// Splits a registry-style path ("Software\\Orlenhaus\\X") at its backslashes. Only for
// fixed paths written in the code; names that come from outside are appended whole.
KeyPath ParseKeyPath(std::string_view path);

struct SettingValue {
  enum class Type { String, Int32, Binary } type = Type::String;
  std::string text;            // String
  uint32_t number = 0;         // Int32
  std::vector<uint8_t> bytes;  // Binary
};

// A key's values and subkeys, for writing a whole key in one piece.
struct SettingsSubkey;
struct SettingsKeyContent {
  std::vector<std::pair<std::string, SettingValue>> values;
  std::vector<SettingsSubkey> subkeys;
};
struct SettingsSubkey {
  std::string name;
  SettingsKeyContent content;
};

class SettingsStore {
 public:
  // The store of the running program (file in UserConfigFolder()).
  static SettingsStore& Instance();
  explicit SettingsStore(std::filesystem::path file);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::filesystem::path& File() const { return file_; }

  bool GetString(Hive hive, const KeyPath& key, const std::string& name, std::string& out);
  bool GetInt(Hive hive, const KeyPath& key, const std::string& name, uint32_t& out);
  bool GetBinary(Hive hive, const KeyPath& key, const std::string& name, std::vector<uint8_t>& out);
  std::optional<SettingValue> GetValue(Hive hive, const KeyPath& key, const std::string& name);

  bool SetString(const KeyPath& key, const std::string& name, const std::string& value);
  bool SetInt(const KeyPath& key, const std::string& name, uint32_t value);
  bool SetBinary(const KeyPath& key, const std::string& name, const std::vector<uint8_t>& value);

  bool KeyExists(Hive hive, const KeyPath& key);
  bool CreateKey(const KeyPath& key);
  std::vector<std::string> EnumSubKeys(Hive hive, const KeyPath& key);
  std::vector<std::string> EnumValueNames(Hive hive, const KeyPath& key);
  bool DeleteValue(const KeyPath& key, const std::string& name);
  // Deletes the key with all its subkeys and values.
  bool DeleteKeyTree(const KeyPath& key);
  // Replaces the key with all its subkeys and values by `content` in one write; when the
  // write fails the stored key stays as it was.
  bool ReplaceKeyTree(const KeyPath& key, const SettingsKeyContent& content);

  // The program's own profile: "Software\\<maker>\\<product>\\<section>" as the class
  // library's profile functions address it.
  KeyPath ProfileKey(std::string_view section) const;
  std::string GetProfileString(std::string_view section, const std::string& entry,
                               const std::string& defaultValue = {});
  int GetProfileInt(std::string_view section, const std::string& entry, int defaultValue);
  bool GetProfileBinary(std::string_view section, const std::string& entry, std::vector<uint8_t>& out);
  bool WriteProfileString(std::string_view section, const std::string& entry, const std::string& value);
  bool WriteProfileInt(std::string_view section, const std::string& entry, int value);
  bool WriteProfileBinary(std::string_view section, const std::string& entry,
                          const std::vector<uint8_t>& value);

 private:
  // The parsed file, kept until the file on disk changes.
  struct Cache;

  std::filesystem::path file_;
  std::unique_ptr<Cache> cache_;
};

}  // namespace kv
