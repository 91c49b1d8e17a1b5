/*
 * Wraps Linux calls for folders, file times and sizes, the modules of a process and library
 * versions. Both folder functions walk the separators from left to right, so a parent is made
 * before its child. The two module listings share ReadModulePaths, which reads the kernel's map of
 * the process, and InsertSorted, which orders the result. Functions that answer an error code
 * fetch it from errno through HResultFromLastError straight after the failing call, before closing
 * the file can overwrite it.
 */
#include "foundation/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>

#include "foundation/Security.h"
#include "platform/DynamicLibrary.h"

namespace {

constexpr uint32_t kErrorFail = 0x80004005;  // no more precise error known
// 134774 days of 86400 seconds each.
constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;

// The shift is added while the seconds are still signed, so times before 1970 (negative seconds)
// convert too. 0 seconds and 250 nanoseconds give 116444736000000002: the fraction is cut to whole
// 100-nanosecond steps.
uint64_t ToFileTime(int64_t seconds, uint32_t nanoseconds) {
  return (static_cast<uint64_t>(seconds + static_cast<int64_t>(kSecondsFrom1601To1970))) * 10000000ull +
         nanoseconds / 100;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool MakeFolder(const std::string& path) {
  if (kv::CreateFolderWithDefaultSecurity(path)) return true;
  // Made meanwhile by someone else: as good as made.
  struct stat st {};
  // errno is tested first because stat may overwrite it. A plain file of that name also gives
  // EEXIST, hence the folder test.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Files of the modules mapped into a process, in the order the map lists them.
bool ReadModulePaths(int processId, std::vector<std::string>& paths) {
  std::string file = processId == 0 ? "/proc/self/maps" : "/proc/" + std::to_string(processId) + "/maps";
  std::ifstream maps(file);
  if (!maps) return false;
  std::set<std::string> seen;
  std::string line;
  while (std::getline(maps, line)) {
    // address perms offset device inode path
    char perms[8] = {};
    int pathStart = 0;
    // %n is not counted in the result, so a full match answers 1; pathStart still 0 means the scan
    // broke off early. For a mapping without a name, pathStart is the end of the line and the
    // empty path is dropped below.
    if (std::sscanf(line.c_str(), "%*s %7s %*s %*s %*s %n", perms, &pathStart) < 1 || pathStart <= 0) continue;
    if (perms[2] != 'x') continue;  // a module has executable code
    std::string path = line.substr(static_cast<size_t>(pathStart));
    // Drops anonymous mappings and kernel entries such as "[vdso]", which have no file.
    if (path.empty() || path[0] != '/') continue;
    const std::string deleted = " (deleted)";
    // The kernel adds this suffix once the mapped file has been unlinked: "/lib/a.so (deleted)" is
    // listed as "/lib/a.so".
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    // A file can have several executable mappings; only the first adds it.
    if (seen.insert(path).second) paths.push_back(path);
  }
  return true;
}

// Inserts before the first entry that is not less, so equal names stand side by side.
void InsertSorted(std::vector<std::string>& list, const std::string& path) {
  auto it = list.begin();
  while (it != list.end() && *it < path) ++it;
  // Must come before the insertion, which can move the list's storage and invalidate the iterator.
  if (it != list.end()) std::printf("BEFORE \"%s\"\n", it->c_str());
  list.insert(it, path);
}

}  // namespace

bool CreateFolderTree(std::string_view folderPath) {
  std::string path(folderPath);
  // For "/a//b/c.txt" the prefixes are "" (skipped), "/a" (made), "/a/" (skipped) and "/a//b"
  // (made).
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // The prefix would be empty here, and back() on an empty string is undefined.
    if (slash == 0) continue;  // the root
    std::string folder = path.substr(0, slash);
    if (folder.back() == '/') continue;  // doubled separator
    if (!Exists(folder) && !MakeFolder(folder)) return false;
  }
  return true;
}

bool EnsureFolderExists(std::string_view path, bool pathIsFile) {
  std::string p(path);
  // Starting at 1 passes over a leading "/", so the root is not requested.
  for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
    kv::CreateFolderWithDefaultSecurity(p.substr(0, slash));  // failures, also "exists", are fine
  if (!pathIsFile) kv::CreateFolderWithDefaultSecurity(p);
  std::string target = p;
  if (pathIsFile) {
    size_t last = p.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    target = last == std::string::npos ? "." : last == 0 ? "/" : p.substr(0, last);
  }
  return !target.empty() && ::access(target.c_str(), F_OK) == 0;
}

uint32_t HResultFromLastError() {
  int e = errno;
  // The low 16 bits carry errno: ENOENT (2) becomes 0x80070002.
  if (e > 0) return 0x80070000u | (static_cast<uint32_t>(e) & 0xFFFFu);
  if (e < 0) return static_cast<uint32_t>(e);
  return kErrorFail;
}

// The three times are written only on success; after an error the caller's values are unchanged.
uint32_t GetFileTimes(const std::string& fileName, uint64_t& creation, uint64_t& lastAccess,
                      uint64_t& lastWrite) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HResultFromLastError();
  struct statx st {};
  // With AT_EMPTY_PATH and an empty name, statx describes the open descriptor itself.
  int rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st);
  uint32_t result = 0;
  if (rc != 0) {
    result = HResultFromLastError();
  } else {
    // Asking for the birth time does not guarantee it; the returned mask tells whether the file
    // system supplied one.
    const struct statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    creation = ToFileTime(born.tv_sec, born.tv_nsec);
    lastAccess = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    lastWrite = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  }
  ::close(fd);
  return result;
}

uint32_t GetFileSizeByName(const std::string& fileName, uint64_t& size) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HResultFromLastError();
  struct stat st {};
  uint32_t result = 0;
  if (::fstat(fd, &st) != 0)
    result = HResultFromLastError();
  else
    size = static_cast<uint64_t>(st.st_size);
  ::close(fd);
  return result;
}

bool ListModulesToolhelp(int processId, std::vector<std::string>& modules) {
  modules.clear();
  std::vector<std::string> paths;
  if (!ReadModulePaths(processId, paths)) return false;
  for (const std::string& path : paths) {
    std::printf("Inserting module: \"%s\"\n", path.c_str());
    InsertSorted(modules, path);
  }
  return !paths.empty();
}

bool ListModulesPsapi(int processId, std::vector<std::string>& modules) {
  modules.clear();
  std::vector<std::string> paths;
  if (!ReadModulePaths(processId, paths)) return false;
  for (const std::string& path : paths) InsertSorted(modules, path);
  return !modules.empty();
}

uint32_t GetDllVersion(const std::string& libraryFile) {
  // The version record the export fills: size, major, minor, build, platform.
  struct VersionInfo {
    uint32_t size;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platform;
  };
  // The record crosses a binary interface, so its layout must have no padding.
  static_assert(sizeof(VersionInfo) == 20);
  using GetVersionFn = int32_t (*)(VersionInfo*);

  kv::DynamicLibrary library;
  if (!library.Open(libraryFile)) return 0;
  auto getVersion = library.Function<GetVersionFn>("DllGetVersion");
  if (!getVersion) return 0;
  // By the DllGetVersion convention the caller fills in the size before the call, so that the
  // library knows which record it was given.
  VersionInfo info{sizeof(VersionInfo), 0, 0, 0, 0};
  if (getVersion(&info) < 0) return 0;
  // Version 5.81 gives 5 * 65536 + 81 = 327761; the masks keep each part within its 16 bits.
  return ((info.major & 0xFFFF) << 16) | (info.minor & 0xFFFF);
}
