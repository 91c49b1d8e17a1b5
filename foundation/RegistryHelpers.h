#pragma once
// Key trees and file associations in the settings store. File types are kept where the
// per-user class registrations have always been, "Software\Classes" of the current user.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Settings.h"

// Error codes of the store operations, as the registry numbered them.
enum : uint32_t {
  kRegSuccess = 0,
  kRegFileNotFound = 2,
  kRegAccessDenied = 5,
};

// The key of file classes.
kv::KeyPath ClassesRootKey();

// Deletes `subKey` (a fixed "a\b" path below `parent`) with every subkey and value.
// 0, kRegFileNotFound when the key does not exist (nothing changes), or
// kRegAccessDenied when the store cannot be written.
uint32_t DeleteRegKeyTree(const kv::KeyPath& parent, std::string_view subKey);

// Sets the default value of the class key `subKey` (or its value `valueName`) to `text`.
bool SetClassesRootValue(std::string_view subKey, const std::string& text, const char* valueName = nullptr);
// True when the "open" command of the extension's file type contains `program`.
bool IsFileAssociated(std::string_view extension, std::string_view program);
// Makes this program open files of the extension: type description, icon and command.
bool RegisterFileAssociation(const std::string& typeName, const std::string& description,
                             std::string_view extension);
// Removes the extension's key and its type's key; shows a message when that fails.
void UnregisterFileAssociation(std::string_view extension);
