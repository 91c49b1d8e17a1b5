#pragma once
// File-type icons and names, the folder picker and the kind of medium a folder lives on.
#include <cstddef>
#include <string>

#include "platform/ui/Shell.h"

// Icons and type names of files judged by their names (the file need not exist).
class CUseShGetFileInfo {
 public:
  virtual ~CUseShGetFileInfo() = default;

  const kv::SystemImageList& GetSystemImageList(bool small) const;
  int GetIconIndex(const std::string& path, bool small) const;
  int GetFolderIconIndex(bool small) const;
  // Null images without a graphical application object.
  kv::IconImage GetIcon(const std::string& path, bool small) const;
  kv::IconImage GetFolderIcon(bool small) const;
  std::string GetFileType(const std::string& path) const;
};

// The folder picker, starting at `startFolder` (the current folder when null or empty),
// captioned `title` when one is given. Needs a buffer of at least 260 bytes; a chosen path
// that does not fit answers false rather than a cut path.
bool BrowseForFolder(HWND owner, const char* startFolder, char* buffer, size_t bufferSize, const char* title = nullptr);

enum DriveMediaType : int {
  kMediaUnknown = 0,
  kMediaFixed = 1,
  kMediaRemovable = 2,  // also memory cards, CD and DVD drives, RAM disks, network shares
  kMediaFloppy35 = 350,
  kMediaFloppy525 = 525,
  kMediaFloppy8 = 800,
};

// The medium that holds `path` (a mount point or any file or folder on it); 0 when
// the path does not exist or the kind cannot be told.
int GetDriveMediaType(const std::string& path);
// The same for a block device by its numbers, read from the kernel's device tree below
// `sysRoot`.
int MediaTypeOfBlockDevice(unsigned major, unsigned minor, const std::string& sysRoot = "/sys");
