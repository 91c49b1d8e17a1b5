/*
 * Lists the folders of a tree that starts at a virtual desktop and finds the way from there down
 * to a given path. SubFolders goes one level down from an item, while PathFromDesktop builds the
 * whole chain of items at once. Both take volumes from MountedVolumes, which works on text alone,
 * and read the mount table anew when they need it, so nothing is kept between calls. An unreadable
 * folder gives null, an empty one an empty list.
 */
#include "ui/ShellFolders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace kv::shell {

namespace {

constexpr char kDesktopName[] = "Desktop";

// An unset and an empty HOME both give "/"; PathFromDesktop then leaves out the home level.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

// Mount points in mountinfo escape blanks and the like as octal "\040".
std::string UnescapeMountPath(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
      // The three octal digits become one byte: "\040" is 32, a blank. Together with the loop's
      // own step, `i += 3` passes all four characters.
      out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The "/run/media/" test has to come first, since the "/run" prefix would catch those volumes too.
// Adding "/" to a prefix keeps the match to whole path parts: "/dev/shm" matches "/dev",
// "/development" does not.
bool IsSystemMount(const std::string& point, const std::string& type, const std::string& source) {
  if (point.rfind("/run/media/", 0) == 0) return false;  // the user's removable volumes
  for (const char* prefix : {"/proc", "/sys", "/run", "/dev", "/snap"})
    if (point == prefix || point.rfind(std::string(prefix) + "/", 0) == 0) return true;
  return source.rfind("/dev/loop", 0) == 0 || type == "squashfs" || type == "proc" || type == "sysfs";
}

}  // namespace

FolderItem Desktop() {
  FolderItem item;
  item.name = kDesktopName;
  return item;
}

// A real folder named "Desktop" has a path and so is not taken for the virtual level. SubFolders
// depends on this when it calls itself for the user's desktop folder.
bool IsDesktop(const FolderItem& item) { return item.IsVirtual() && item.name == kDesktopName; }
bool IsComputer(const FolderItem& item) { return item.IsVirtual() && item.name == kComputerName; }

std::optional<std::vector<std::string>> VisibleNames(const std::string& path, EntryKind kind) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(fs::path(path), error);
  if (error) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // An entry whose type cannot be read counts as neither kind and is left out; its error does
    // not end the listing.
    std::error_code ignored;
    // Only plain files: opening a pipe or a device to read a picture would never end.
    if (kind == EntryKind::Folders ? it->is_directory(ignored) : it->is_regular_file(ignored))
      names.push_back(std::move(name));
  }
  return names;
}

// Paths are compared as plain text, so "/a" and "/a/" differ, as do a link and its target.
bool SameFolder(const FolderItem& a, const FolderItem& b) {
  return a.IsVirtual() == b.IsVirtual() && (a.IsVirtual() ? a.name == b.name : a.path == b.path);
}

bool HasSubFolders(const FolderItem& folder) {
  if (folder.IsVirtual()) return IsDesktop(folder) || IsComputer(folder);
  // An unreadable folder answers false, just like one without subfolders.
  const auto names = VisibleNames(folder.path, EntryKind::Folders);
  return names && !names->empty();
}

namespace {

// Appends the items from below `base` down to `target`; false when `target` is not
// inside `base`.
bool AppendFoldersBelow(const fs::path& base, const fs::path& target, std::vector<FolderItem>& out) {
  // Works on the text of the paths, not on the disk. Base "/home/u" and target "/home/u/a/b" give
  // "a/b", hence the items "/home/u/a" and "/home/u/a/b". A target equal to the base gives ".",
  // which adds no item but still returns true.
  const fs::path relative = target.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return false;
  fs::path walked = base;
  for (const fs::path& part : relative) {
    if (part == ".") continue;
    walked /= part;
    out.push_back(FolderItem{walked.string(), part.string(), 0});
  }
  return true;
}

}  // namespace

std::vector<FolderItem> PathFromDesktop(const std::string& path) {
  fs::path target = fs::path(path).lexically_normal();
  if (!target.is_absolute()) return {};
  // Normalizing keeps a trailing slash: "/a/b/" has an empty last part, which would otherwise end
  // up as an item of its own.
  if (!target.has_filename() && target != target.root_path()) target = target.parent_path();
  std::vector<FolderItem> chain;
  const fs::path home = fs::path(HomeFolder()).lexically_normal();
  const fs::path desktop = home / kDesktopName;
  // The desktop folder itself would give an empty chain here, so it is reached through the home
  // folder instead.
  if (target != desktop && AppendFoldersBelow(desktop, target, chain)) return chain;
  chain.clear();
  // With "/" as home every absolute path would lie below it and the "Computer" level would never
  // be used.
  if (home != home.root_path()) {
    chain.push_back(FolderItem{home.string(), home.filename().string(), 0});
    if (AppendFoldersBelow(home, target, chain)) return chain;
    chain.clear();
  }
  chain.push_back(FolderItem{"", kComputerName, 0});
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  fs::path volume = "/";
  for (const std::string& point : MountedVolumes(text.str())) {
    const fs::path relative = target.lexically_relative(point);
    // The longest mount point holding the target wins: with volumes "/mnt/a" and "/mnt/a/b",
    // "/mnt/a/b/c" belongs to the second. "/" remains when none fits.
    if (!relative.empty() && *relative.begin() != ".." && point.size() > volume.string().size()) volume = point;
  }
  chain.push_back(FolderItem{volume.string(), volume == "/" ? "/" : volume.filename().string(), 0});
  AppendFoldersBelow(volume, target, chain);
  return chain;
}

std::vector<std::string> MountedVolumes(const std::string& mountInfoText) {
  std::vector<std::string> volumes;
  std::istringstream lines(mountInfoText);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional...] - type source options
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    std::string field, type, source;
    // The number of optional fields varies, so they are skipped up to the "-" that ends them.
    while (fields >> field && field != "-") {}
    fields >> type >> source;
    // Unescaping has to wait until the line is split, or a blank in the path would start a new
    // field.
    point = UnescapeMountPath(point);
    if (point == "/" || IsSystemMount(point, type, source)) continue;
    if (std::find(volumes.begin(), volumes.end(), point) == volumes.end()) volumes.push_back(point);
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

std::optional<std::vector<FolderItem>> SubFolders(const FolderItem& folder) {
  std::vector<FolderItem> out;
  if (IsDesktop(folder)) {
    // An unreadable or absent desktop folder is passed over; home and "Computer" are still listed.
    if (auto desktop = SubFolders(FolderItem{(fs::path(HomeFolder()) / kDesktopName).string(), kDesktopName, 0}))
      out = std::move(*desktop);
    out.push_back(FolderItem{HomeFolder(), fs::path(HomeFolder()).filename().string(), 0});
    out.push_back(FolderItem{"", kComputerName, 0});
    return out;
  }
  if (IsComputer(folder)) {
    // MountedVolumes leaves "/" out, so it appears just once, ahead of the sorted volumes.
    out.push_back(FolderItem{"/", "/", 0});
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& point : MountedVolumes(text.str()))
      out.push_back(FolderItem{point, fs::path(point).filename().string(), 0});
    return out;
  }
  if (folder.IsVirtual()) return out;
  const auto names = VisibleNames(folder.path, EntryKind::Folders);
  if (!names) return std::nullopt;
  // A link to a folder is walked like the folder and shows no shortcut arrow.
  for (const std::string& name : *names) out.push_back(FolderItem{(fs::path(folder.path) / name).string(), name, 0});
  std::sort(out.begin(), out.end(), [](const FolderItem& a, const FolderItem& b) {
    return kv::CompareNoCase(a.name, b.name) < 0;
  });
  return out;
}

}  // namespace kv::shell
