#pragma once
// The folders the folder controls walk: a virtual desktop holding the subfolders of the
// user's desktop folder, the home folder and a virtual "Computer" level with "/" and the
// user's mounted volumes. Items are named by their paths; virtual items have none.
#include <optional>
#include <string>
#include <vector>

namespace kv::shell {

struct FolderItem {
  std::string path;  // empty for a virtual item
  std::string name;  // what the user sees
  // 0 none, 1 shared (never here), 2 a shortcut to a file.
  int overlay = 0;
  bool IsVirtual() const { return path.empty(); }
};

// The virtual levels, told apart by name.
inline constexpr char kComputerName[] = "Computer";

// The folders below `folder`, sorted by name; hidden ones (a leading ".") are left out.
// The virtual desktop is asked with IsDesktop, "Computer" with IsComputer; any other
// virtual item lists nothing. Null when the folder cannot be read.
std::optional<std::vector<FolderItem>> SubFolders(const FolderItem& folder);
// The names in the folder `path` that the desktop shows (hidden ones left out): the
// folders (a link to a folder counts as one) or else the plain files, in no particular
// order. Null when the folder cannot be read.
enum class EntryKind { Folders, Files };
std::optional<std::vector<std::string>> VisibleNames(const std::string& path, EntryKind kind);
FolderItem Desktop();
// Whether `folder` holds a folder that SubFolders would list.
bool HasSubFolders(const FolderItem& folder);
// The items to walk from the desktop's children down to the folder `path` (absolute),
// the folder last: below the user's desktop folder, below home, else below "Computer"
// through the volume that holds it. Empty for a relative path.
std::vector<FolderItem> PathFromDesktop(const std::string& path);
// Whether two items name the same folder (virtual ones by their names).
bool SameFolder(const FolderItem& a, const FolderItem& b);
bool IsDesktop(const FolderItem& item);
bool IsComputer(const FolderItem& item);
// The user's mounted volumes below "/" from a mount table in /proc/self/mountinfo form;
// the kernel's own file systems, snap and loop mounts are left out.
std::vector<std::string> MountedVolumes(const std::string& mountInfoText);

}  // namespace kv::shell
