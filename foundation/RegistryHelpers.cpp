/*
 * Maps file extensions to programs through two linked keys under the current user's classes: the
 * extension's key names a type in its default value, and the type's key holds the description,
 * icon and open command. Lookup and removal both follow that link from the extension, so removal
 * has to read the type name before it deletes anything. Class paths are split at their separators
 * and appended to the common root, and all access goes through the one settings store.
 */
#include "foundation/RegistryHelpers.h"

#include <filesystem>
#include <system_error>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

kv::SettingsStore& Store() { return kv::SettingsStore::Instance(); }

std::string ExtensionKey(std::string_view extension) {
  // Both "txt" and ".txt" give ".txt". The length is passed along because a string view need not
  // end in a zero byte.
  return !extension.empty() && extension[0] == '.' ? std::string(extension)
                                                   : kv::Format(".%.*s", static_cast<int>(extension.size()),
                                                                extension.data());
}

kv::KeyPath ClassKey(std::string_view subKey) {
  kv::KeyPath key = ClassesRootKey();
  for (auto& part : kv::ParseKeyPath(subKey)) key.push_back(std::move(part));
  return key;
}

// The default value of a class key (the value without a name).
bool ReadDefault(std::string_view subKey, std::string& value) {
  return Store().GetString(kv::Hive::CurrentUser, ClassKey(subKey), "", value);
}

}  // namespace

kv::KeyPath ClassesRootKey() { return {"Software", "Classes"}; }

uint32_t DeleteRegKeyTree(const kv::KeyPath& parent, std::string_view subKey) {
  kv::KeyPath key = parent;
  for (auto& part : kv::ParseKeyPath(subKey)) key.push_back(std::move(part));
  // A path that yields no names would leave the key equal to the parent, and the delete would then
  // take the whole parent tree.
  if (key.size() == parent.size() || !Store().KeyExists(kv::Hive::CurrentUser, key)) return kRegFileNotFound;
  return Store().DeleteKeyTree(key) ? kRegSuccess : kRegAccessDenied;
}

bool SetClassesRootValue(std::string_view subKey, const std::string& text, const char* valueName) {
  return Store().SetString(ClassKey(subKey), valueName ? valueName : "", text);
}

bool IsFileAssociated(std::string_view extension, std::string_view program) {
  std::string typeName, command;
  if (!ReadDefault(ExtensionKey(extension), typeName) || typeName.empty()) return false;
  if (!ReadDefault(typeName + "\\shell\\open\\command", command)) return false;
  // This is a plain substring search, so an empty program name matches any command that could be
  // read.
  return command.find(program) != std::string::npos;
}

bool RegisterFileAssociation(const std::string& typeName, const std::string& description,
                             std::string_view extension) {
  if (extension.empty() || typeName.empty()) return false;
  // The type name becomes a key: it must stay one name.
  if (typeName.find('\\') != std::string::npos) return false;
  std::error_code ec;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || program.empty()) return false;
  std::string command = program + " \"%1\"";
  std::string icon = program + kv::Format(",%d", 0);
  // The extension is linked last, so it is not pointed at the new type until description, icon and
  // command are stored. A failure stops the chain, and values already written stay.
  return SetClassesRootValue(typeName, description) &&
         SetClassesRootValue(typeName + "\\DefaultIcon", icon) &&
         SetClassesRootValue(typeName + "\\shell\\open\\command", command) &&
         SetClassesRootValue(ExtensionKey(extension), typeName);
}

void UnregisterFileAssociation(std::string_view extension) {
  std::string key = ExtensionKey(extension);
  std::string where = "HKEY_CLASSES_ROOT\\" + key;
  if (!Store().KeyExists(kv::Hive::CurrentUser, ClassKey(key))) {
    kv::ShowMessage(kv::Format("Fehler beim Öffnen des Schlüssels %s.", where.c_str()));
    return;
  }
  std::string typeName;
  if (!ReadDefault(key, typeName)) {
    kv::ShowMessage(kv::Format("Fehler bei der Abfrage des Schlüssels %s.", where.c_str()));
    return;
  }
  // The extension's key goes first, then its type. An empty type name is skipped, and a type key
  // that is already gone counts as done.
  for (const std::string& name : {key, typeName}) {
    if (name.empty()) continue;
    // The type's key has subkeys (icon, command); it goes with them.
    uint32_t rc = DeleteRegKeyTree(ClassesRootKey(), name);
    if (rc != kRegSuccess && rc != kRegFileNotFound) {
      kv::ShowMessage(kv::Format("Der Registrierungsschlüssel %s kann nicht gelöscht werden. Zugriff "
                                 "verweigert/Der Schlüssel hat weitere Einträge.",
                                 ("HKEY_CLASSES_ROOT\\" + name).c_str()));
      return;
    }
  }
}
