/*
 * Works out the folders for installed data, user data, configuration and temporary files, and
 * turns paths from data files into ones that exist on disk. Reading tries the user's folder first
 * and then the program folder, ignoring letter case where the exact name is absent; writing goes
 * by the user's folder. Identity and program folder are held in one shared state.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/Text.h"

namespace kv {

namespace {

struct Identity {
  std::mutex lock;
  std::string maker = "Orlenhaus";
  std::string product = "Kolvane Lunavel 2008";
  fs::path programFolder;
};

Identity& State() {
  static Identity state;
  return state;
}

// An unset, empty or relative variable is ignored; the folder then lies below HOME, or below the
// temporary folder when HOME is missing too.
fs::path EnvFolder(const char* var, const char* fallbackBelowHome) {
  if (const char* v = std::getenv(var); v && *v && fs::path(v).is_absolute()) return fs::path(v);
  const char* home = std::getenv("HOME");
  fs::path base = (home && *home) ? fs::path(home) : TempFolder();
  return base / fallbackBelowHome;
}

}  // namespace

void SetAppIdentity(std::string maker, std::string product) {
  std::lock_guard g(State().lock);
  State().maker = std::move(maker);
  State().product = std::move(product);
}

const std::string& AppMaker() { return State().maker; }
const std::string& AppProduct() { return State().product; }

fs::path ProgramFolder() {
  std::lock_guard g(State().lock);
  // Looked up once and kept, even when the link cannot be read and the current folder stands in.
  // Setting an empty folder brings on a new lookup.
  if (State().programFolder.empty()) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    State().programFolder = ec ? fs::current_path() : exe.parent_path();
  }
  return State().programFolder;
}

void SetProgramFolder(const fs::path& folder) {
  std::lock_guard g(State().lock);
  State().programFolder = folder;
}

fs::path InstalledDataFolder() { return ProgramFolder(); }

fs::path UserDataFolder() {
  return EnvFolder("XDG_DATA_HOME", ".local/share") / AppMaker() / AppProduct();
}

fs::path UserConfigFolder() { return EnvFolder("XDG_CONFIG_HOME", ".config") / AppMaker(); }

fs::path TempFolder() {
  std::error_code ec;
  fs::path t = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : t;
}

// "\albums\x" becomes "/albums/x"; unless that exists on disk, the leading slash is dropped and
// "albums/x" is returned.
fs::path FromDataPath(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '\\') c = '/';
  // "\\albums\\x" is relative to the data folder, not to the file-system root.
  size_t start = 0;
  while (start < s.size() && s[start] == '/') ++start;
  // Keep real absolute paths (written by this program) when they exist.
  if (start > 0 && fs::exists(fs::path(s))) return fs::path(s);
  return fs::path(s.substr(start));
}

fs::path ResolveCaseInsensitive(const fs::path& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;
  // Rebuilds the path component by component, starting at the root or, for a relative path, at the
  // current folder.
  fs::path result = path.is_absolute() ? path.root_path() : fs::path();
  for (const auto& part : path.relative_path()) {
    fs::path exact = result / part;
    if (fs::exists(exact, ec)) {
      result = exact;
      continue;
    }
    fs::path dir = result.empty() ? fs::path(".") : result;
    bool found = false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      // The first entry that matches is taken, with no return to another one if a later component
      // is missing below it.
      if (EqualsNoCase(it->path().filename().string(), part.string())) {
        result = result / it->path().filename();
        found = true;
        break;
      }
    }
    if (!found) return path;
  }
  return result;
}

// The result need not exist: without a match it is the path below the installed data as given.
fs::path DataPathForReading(const fs::path& relative) {
  std::error_code ec;
  // Without a data folder of the user's own (a first start) there is no copy of his to look
  // for, and no folder above it to search for one in another case.
  const fs::path userFolder = UserDataFolder();
  if (fs::is_directory(userFolder, ec)) {
    fs::path user = ResolveCaseInsensitive(userFolder / relative);
    if (fs::exists(user, ec)) return user;
  }
  return ResolveCaseInsensitive(InstalledDataFolder() / relative);
}

fs::path DataPathForWriting(const fs::path& relative) {
  fs::path target = UserDataFolder() / relative;
  CreateFolders(target.parent_path());
  return target;
}

bool CreateFolders(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty()) return false;
  fs::create_directories(folder, ec);
  // Asks for the outcome, because create_directories also returns false when the folder was there
  // already.
  return fs::is_directory(folder, ec);
}

}  // namespace kv
