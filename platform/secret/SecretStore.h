#pragma once
// Secrets of the user (passwords of servers): kept in the desktop's secret store (Secret
// Service over the session bus) and, where there is none, in a file of the user's config
// folder that only the user can read (folder 0700, file 0600). Secrets are never logged.
#include <optional>
#include <string>

namespace kv {

// `name` is a fixed name of the program ("smtp-password"): letters, digits, "-" and "_".
bool StoreSecret(const std::string& name, const std::string& secret);
std::optional<std::string> LoadSecret(const std::string& name);
// Removes the secret from both places; true when none is left.
bool ClearSecret(const std::string& name);
// Whether a Secret Service answered the last request.
bool SecretServiceUsed();

}  // namespace kv
