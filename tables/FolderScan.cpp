/*
 * Reads a folder recursively into a tree of entries, with one state shared by the whole recursion.
 * ScanAt names its entry, checks level, stop conditions and links, then has ReadFolder collect and
 * sort the names before it descends. The disk name is used for every path and the converted name
 * only for display, as a converted name may not exist on the disk.
 */
#include "tables/FolderScan.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/Text.h"
#include "tables/FolderObject.h"
#include "ui/BrowseFileFilter.h"

namespace fs = std::filesystem;

namespace kv {

std::string DisplayNameOf(const std::string& diskName) {
  return IsValidUtf8(diskName) ? diskName : Cp1252ToUtf8(diskName);
}

namespace {
std::function<void(const FolderScanState&)>& FolderScanProbe() {
  static std::function<void(const FolderScanState&)> probe;
  return probe;
}
}  // namespace

void SetFolderScanProbeForTesting(std::function<void(const FolderScanState&)> probe) {
  FolderScanProbe() = std::move(probe);
}

}  // namespace kv

namespace {

struct DiskEntry {
  std::string diskName;
  std::string shown;
};

bool ByShownName(const DiskEntry& a, const DiskEntry& b) {
  const int order = kv::CompareNoCase(a.shown, b.shown);
  // Names equal but for case are ordered by their disk names, so the result does not depend on the
  // order the disk gives.
  return order != 0 ? order < 0 : a.diskName < b.diskName;
}

bool CountEntry(kv::FolderScanState& state) {
  if (state.Stopped()) return false;
  // Tested before counting: with a bound of 10000, exactly 10000 entries are complete and the next
  // one sets truncated.
  if (state.entries >= state.maxEntries) {
    state.truncated = true;
    return false;
  }
  ++state.entries;
  return true;
}

// The folder's visible folders and files; false when it cannot be read. Every entry read
// counts toward the scan's bound, also one that is hidden or not listed, so that links to
// a large folder cannot make the scan read it again and again.
bool ReadFolder(const std::string& folder, std::vector<DiskEntry>& folders, std::vector<DiskEntry>* files,
                kv::FolderScanState& state) {
  std::error_code error;
  fs::directory_iterator it(fs::path(folder), fs::directory_options::none, error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    // Leaves the loop without failing, so the names read so far are still sorted and listed.
    if (!CountEntry(state)) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code ignored;
    // is_directory follows links; if it fails it answers false, and the entry counts as a file.
    const bool isFolder = it->is_directory(ignored);
    if (!isFolder && !files) continue;
    DiskEntry entry{name, kv::DisplayNameOf(name)};
    (isFolder ? folders : *files).push_back(std::move(entry));
  }
  std::sort(folders.begin(), folders.end(), ByShownName);
  if (files) std::sort(files->begin(), files->end(), ByShownName);
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

void ScanAt(CFolderObject* entry, std::string folder, int depth, int level, bool foldersOnly, bool filesOnly,
            CBrowseFileFilterList* filters, kv::FolderScanState& state) {
  if (!entry) return;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.rfind('/');
  entry->SetPath(folder == "/" || slash == std::string::npos ? folder : kv::DisplayNameOf(folder.substr(slash + 1)));
  entry->SetType(CFolderObject::kFolder);
  // Name and type are already set, so a folder below the last level is listed without contents.
  // With level 1 and a start depth of 1, sub-folders appear but are not opened.
  if (depth > level || state.Stopped()) return;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return;
  const std::pair<uint64_t, uint64_t> id{uint64_t(info.st_dev), uint64_t(info.st_ino)};
  // A folder already on the path (a link back to a parent) is listed, not entered again.
  if (std::find(state.path.begin(), state.path.end(), id) != state.path.end()) return;
  if (const auto& probe = kv::FolderScanProbe()) probe(state);
  std::vector<DiskEntry> folders;
  std::vector<DiskEntry> files;
  if (!ReadFolder(folder, folders, foldersOnly ? nullptr : &files, state)) return;
  // Nothing returns between this push and the pop below, so `path` holds just the folders being
  // scanned.
  state.path.push_back(id);
  auto children = std::make_unique<CFolderObjectList>();
  for (const DiskEntry& sub : folders) {
    // Only a cancel ends this loop; after truncation the names already read are still listed,
    // though ScanAt no longer opens them.
    if (state.cancel && state.cancel->load()) break;
    auto child = std::make_unique<CFolderObject>(CFolderObject::kFolder, sub.shown);
    ScanAt(child.get(), JoinPath(folder, sub.diskName), depth + 1, level, foldersOnly, filesOnly, filters, state);
    child->SetPath(sub.shown);
    // This test needs the finished child, so it follows the recursion; a folder that was not
    // opened holds no file and is dropped.
    if (!filesOnly || child->ContainsType(CFolderObject::kFile)) children->AddTail(std::move(child));
  }
  for (const DiskEntry& file : files) {
    if (state.cancel && state.cancel->load()) break;
    if (filters && !filters->Accept(JoinPath(folder, file.diskName))) continue;
    children->AddTail(std::make_unique<CFolderObject>(CFolderObject::kFile, file.shown));
  }
  state.path.pop_back();
  entry->SetChildren(children->GetCount() > 0 ? std::move(children) : nullptr);
}

}  // namespace

void ScanFolder(CFolderObject* entry, const std::string& folder, int depth, int level, bool foldersOnly,
                bool filesOnly, CBrowseFileFilterList* filters, kv::FolderScanState* state) {
  kv::FolderScanState own;
  // A caller's state is not reset, so its entry count and truncated flag carry over into another
  // scan.
  ScanAt(entry, folder, depth, level, foldersOnly, filesOnly, filters, state ? *state : own);
}
