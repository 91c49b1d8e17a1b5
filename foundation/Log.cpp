#include "foundation/Log.h"

#include <gnu/libc-version.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

struct LogState {
  std::mutex lock;
  bool setUp = false;
  bool haveCommandLine = false;
  std::vector<std::string> arguments;
  bool enabled = false;
  bool secondEnabled = false;
  bool firstWriteDone = false;
  std::string path;
};

LogState& State() {
  static LogState state;
  return state;
}

constexpr size_t kLineBuffer = 2048;

void WriteLine(bool channelEnabled, const char* format, va_list args) {
  if (!channelEnabled) return;
  char buffer[kLineBuffer];
  std::vsnprintf(buffer, sizeof buffer, format, args);  // cut to 2047 characters
  LogState& s = State();
  std::lock_guard g(s.lock);
  // The first line of a run empties a log left by an earlier run.
  FILE* f = std::fopen(s.path.c_str(), s.firstWriteDone ? "a" : "w");
  if (f) {
    std::fputs(buffer, f);
    std::fclose(f);
  }
  s.firstWriteDone = true;
}

}  // namespace

namespace kv {

void SetLogCommandLine(const std::vector<std::string>& arguments) {
  std::lock_guard g(State().lock);
  State().arguments = arguments;
  State().haveCommandLine = true;
}

std::string LogFilePath() {
  fs::path folder = ProgramFolder();
  if (::access(folder.c_str(), W_OK) != 0) {
    folder = UserDataFolder();
    CreateFolders(folder);
  }
  return (folder / (AppProduct() + ".log")).string();
}

void ResetLogForTesting() {
  std::lock_guard g(State().lock);
  State().setUp = false;
  State().haveCommandLine = false;
  State().arguments.clear();
  State().enabled = State().secondEnabled = State().firstWriteDone = false;
  State().path.clear();
}

}  // namespace kv

void InitLog() {
  LogState& s = State();
  {
    std::lock_guard g(s.lock);
    if (s.setUp) return;
    if (s.haveCommandLine) {
      // Whole arguments only: a file name such as "Reise-Logbuch" must not switch it on.
      for (const std::string& arg : s.arguments) {
        std::string lower = kv::ToLower(arg);
        if (lower == "-log") s.enabled = true;
        if (lower == "-log2") s.enabled = s.secondEnabled = true;
      }
    }
  }
  std::string path = kv::LogFilePath();
  std::lock_guard g(s.lock);
  s.path = path;
  s.setUp = true;
}

bool LogEnabled() {
  InitLog();
  return State().enabled;
}

void WriteLog(const char* format, ...) {
  InitLog();
  va_list args;
  va_start(args, format);
  WriteLine(State().enabled, format, args);
  va_end(args);
}

void WriteLog2(const char* format, ...) {
  InitLog();
  va_list args;
  va_start(args, format);
  WriteLine(State().secondEnabled, format, args);
  va_end(args);
}

bool LogSystemInfo() {
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  WriteLog("%s %s\n", u.sysname, u.machine);
  WriteLog("%s (Build %s)\n", u.release, u.version);
  WriteLog("glibc  version= %s\n", gnu_get_libc_version());
  WriteLog("\n\n");
  return true;
}

namespace {

// Mapped files of this process, in ascending order.
std::vector<std::string> ListLoadedModules() {
  std::set<std::string> paths;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) path.resize(path.size() - 10);
    paths.insert(path);
  }
  return {paths.begin(), paths.end()};
}

}  // namespace

bool LogLoadedModules() {
  WriteLog("Modules loaded:\n");
  struct utsname u {};
  if (::uname(&u) != 0) return false;
  for (const std::string& path : ListLoadedModules()) {
    CModuleVersionInfo info;
    std::string description = "?", version = "?", product = "?", productVersion = "?";
    if (info.Open(path)) {
      description = info.GetFileDescription();
      version = info.GetFileVersion();
      product = info.GetProductName();
      productVersion = info.GetProductVersion();
    }
    std::string date = "?", size = "?";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      char buf[64];
      struct tm tmv {};
      ::localtime_r(&st.st_mtime, &tmv);
      std::strftime(buf, sizeof buf, "%B %d, %Y %H:%M:%S", &tmv);
      date = buf;
      size = kv::Format("%lld", static_cast<long long>(st.st_size));
    }
    // One write per module: the log opens and closes its file for every write, and a
    // start lists well over a hundred modules.
    WriteLog(
        "Module File Name = \"%s\"\n File Version    = \"%s\"\n File Size       = %s bytes\n"
        " File Date       = \"%s\"\n File Description = \"%s\"\n Product Name    = \"%s\"\n"
        " Product Version = \"%s\"\n",
        path.c_str(), version.c_str(), size.c_str(), date.c_str(), description.c_str(), product.c_str(),
        productVersion.c_str());
  }
  WriteLog("\n\n");
  return true;
}

CModuleVersionInfo::~CModuleVersionInfo() { Close(); }

void CModuleVersionInfo::Close() {
  loaded_ = false;
  translation_ = 0;
  for (unsigned& v : version_) v = 0;
  description_.clear();
  productName_.clear();
}

bool CModuleVersionInfo::Open(const std::string& path) {
  Close();
  // A shared library's version lives in its name: "libxml2.so.2.9.14".
  std::string name = std::filesystem::path(path).filename().string();
  size_t so = name.find(".so.");
  if (so == std::string::npos) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::istringstream parts(name.substr(so + 4));
  std::string piece;
  int i = 0;
  while (i < 4 && std::getline(parts, piece, '.')) {
    char* end = nullptr;
    unsigned long v = std::strtoul(piece.c_str(), &end, 10);
    if (end == piece.c_str()) break;
    version_[i++] = static_cast<unsigned>(v & 0xFFFF);
  }
  if (i == 0) return false;
  description_ = name.substr(0, so);
  productName_ = description_.rfind("lib", 0) == 0 ? description_.substr(3) : description_;
  translation_ = (0x0407u << 16) | 1252u;  // German, Windows-1252
  loaded_ = true;
  return true;
}

std::string CModuleVersionInfo::GetStringValue(const std::string& name, unsigned) const {
  if (!loaded_) return {};
  if (name == "FileDescription") return description_;
  if (name == "ProductName") return productName_;
  if (name == "FileVersion" || name == "ProductVersion")
    return kv::Format("%u.%u.%u.%u", version_[0], version_[1], version_[2], version_[3]);
  return {};
}

bool CModuleVersionInfo::GetFixedFileInfo(unsigned (&fixed)[13]) const {
  if (!loaded_) return false;
  for (unsigned& v : fixed) v = 0;
  fixed[0] = 0xFEEF04BD;  // signature of the fixed record
  fixed[1] = 0x00010000;
  fixed[2] = fixed[4] = (version_[0] << 16) | version_[1];
  fixed[3] = fixed[5] = (version_[2] << 16) | version_[3];
  return true;
}

std::string CModuleVersionInfo::GetFileVersionText() const {
  if (!loaded_) return {};
  return kv::Format("%u,%u,%u,%u", version_[0], version_[1], version_[2], version_[3]);
}

std::string CModuleVersionInfo::GetProductVersionText() const { return GetFileVersionText(); }
