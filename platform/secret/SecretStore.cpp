/*
 * Keeps named secrets through libsecret, with one file per name as the fallback. Storing and
 * loading first check the name, then try the service if a session bus is set, and turn to the file
 * when the service cannot store the secret or finds none. Clearing goes to both places. Storing
 * and loading also set the shared flag that SecretServiceUsed reports.
 */
#include "platform/secret/SecretStore.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_serviceUsed{false};

const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.kolvane.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The name becomes a file name, so "/" and "." are refused: it cannot lead out of the folder, nor
// clash with the ".new" file of another secret. The unsigned char matters, as std::isalnum is
// undefined for negative values.
bool IsValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  return true;
}

// Without a session bus libsecret would try to start one; there is no service then.
bool HaveSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && *address;
}

fs::path SecretFolder() { return UserConfigFolder() / "secrets"; }

// Writes a new file beside the old one and renames it over it, so a reader finds either the old
// secret or the whole new one.
bool WriteSecretFile(const std::string& name, const std::string& secret) {
  const fs::path folder = SecretFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder may have wider rights, so they are set each time. This also fails if the
  // folder could not be made, which is why ec goes unread.
  if (::chmod(folder.c_str(), 0700) != 0) return false;
  const fs::path file = folder / name, temporary = folder / (name + ".new");
  ::unlink(temporary.c_str());
  // O_EXCL insists on a fresh file, so a leftover from an interrupted write has to be unlinked
  // first.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  // A write may take only part: if 300 of 500 bytes go out, the next one starts at offset 300 with
  // 200 left.
  while (written < secret.size()) {
    const ssize_t n = ::write(fd, secret.data() + written, secret.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename puts it in place of the old secret.
  const bool ok = written == secret.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A file that cannot be opened gives nullopt, while an empty file gives an empty string.
std::optional<std::string> ReadSecretFile(const std::string& name) {
  const fs::path file = SecretFolder() / name;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string secret;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) secret.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return secret;
}

}  // namespace

bool StoreSecret(const std::string& name, const std::string& secret) {
  if (!IsValidName(name)) return false;
  if (HaveSessionBus()) {
    GError* error = nullptr;
    const std::string label = "Kolvane: " + name;
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), nullptr, &error, "name", name.c_str(),
                                                       nullptr);
    if (error) g_error_free(error);
    // With the secret in the service, the file copy goes, or a later fallback could bring back an
    // old value.
    if (stored) {
      g_serviceUsed = true;
      ::unlink((SecretFolder() / name).c_str());
      return true;
    }
  }
  g_serviceUsed = false;
  return WriteSecretFile(name, secret);
}

std::optional<std::string> LoadSecret(const std::string& name) {
  if (!IsValidName(name)) return std::nullopt;
  if (HaveSessionBus()) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
    if (found) {
      // Copied first, because secret_password_free wipes and frees the memory behind found.
      std::string secret = found;
      secret_password_free(found);
      g_serviceUsed = true;
      return secret;
    }
  }
  g_serviceUsed = false;
  return ReadSecretFile(name);
}

bool ClearSecret(const std::string& name) {
  if (!IsValidName(name)) return false;
  if (HaveSessionBus()) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) g_error_free(error);
  }
  const fs::path file = SecretFolder() / name;
  // A file that was never there counts as removed.
  return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

bool SecretServiceUsed() { return g_serviceUsed; }

}  // namespace kv
