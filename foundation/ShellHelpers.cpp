/*
 * Answers shell questions about files: their icons and type names, a folder chosen by the user,
 * and the kind of medium below a path. Icon and type queries go by the path text and are passed on
 * to the platform layer. The medium query starts from the device number of the path and either
 * judges the file system type or follows the kernel's device tree to the disk.
 */
#include "foundation/ShellHelpers.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxPath = 260;
constexpr size_t kMaxStartFolder = 518;

// A file that cannot be read gives an empty line, which matches none of the values compared with
// it, so a missing attribute counts as not set.
std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// File systems without a block device of their own, by their magic numbers.
int MediaTypeOfVirtualFileSystem(const std::string& path) {
  struct statfs st {};
  if (::statfs(path.c_str(), &st) != 0) return kMediaUnknown;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0x6969:      // nfs
    case 0x517B:      // smb
    case 0xFE534D42:  // smb2
    case 0xFF534D42:  // cifs
    case 0x00C36400:  // ceph
    case 0x01021997:  // 9p
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
      return kMediaRemovable;
    // These can span disks or lie on top of other file systems; they count as fixed without a look
    // at the disks below.
    case 0x9123683E:  // btrfs
    case 0x794C7630:  // overlay
    case 0x2FC12FC1:  // zfs
    case 0xF2F52010:  // f2fs
      return kMediaFixed;
    default:
      return kMediaUnknown;
  }
}

}  // namespace

const kv::SystemImageList& CUseShGetFileInfo::GetSystemImageList(bool small) const {
  return small ? kv::SystemImageList::Small() : kv::SystemImageList::Large();
}

// One index serves the small and the large list, so the size flag plays no part here.
int CUseShGetFileInfo::GetIconIndex(const std::string& path, bool) const {
  return kv::SystemImageList::IndexOf(kv::FileTypeIconName(path));
}

int CUseShGetFileInfo::GetFolderIconIndex(bool) const {
  return kv::SystemImageList::IndexOf(kv::FolderIconName());
}

// The icon is drawn at the pixel size of the matching image list, so single icons and list icons
// agree.
kv::IconImage CUseShGetFileInfo::GetIcon(const std::string& path, bool small) const {
  return kv::RenderIcon(kv::FileTypeIconName(path), GetSystemImageList(small).SizePx());
}

kv::IconImage CUseShGetFileInfo::GetFolderIcon(bool small) const {
  return kv::RenderIcon(kv::FolderIconName(), GetSystemImageList(small).SizePx());
}

std::string CUseShGetFileInfo::GetFileType(const std::string& path) const { return kv::FileTypeName(path); }

bool BrowseForFolder(HWND owner, const char* startFolder, char* buffer, size_t bufferSize, const char* title) {
  if (!buffer || bufferSize < kMaxPath) return false;
  // Clearing the whole buffer makes it an empty string on every later failure and also ends the
  // copied path, which is at most bufferSize - 1 bytes long. A null or too small buffer is left
  // untouched.
  std::memset(buffer, 0, bufferSize);
  std::string start = startFolder ? std::string(startFolder).substr(0, kMaxStartFolder) : std::string();
  if (start.empty()) {
    std::error_code ec;
    start = fs::current_path(ec).string();
  }
  std::string chosen;
  if (!kv::PickFolder(owner, start, chosen, title ? title : "")) return false;
  if (chosen.size() > bufferSize - 1) return false;  // a cut path would name another folder
  std::memcpy(buffer, chosen.data(), chosen.size());
  return true;
}

int MediaTypeOfBlockDevice(unsigned major, unsigned minor, const std::string& sysRoot) {
  std::error_code ec;
  fs::path entry = fs::path(sysRoot) / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
  // The entry is a link into the device tree; resolving it gives the real path, whose parts the
  // tests below need. For 8:1 that typically ends in "sda/sda1", and the step up from the
  // partition leads to "sda".
  fs::path device = fs::canonical(entry, ec);
  if (ec) return kMediaUnknown;
  // A partition's properties are those of its disk.
  if (fs::exists(device / "partition", ec)) device = device.parent_path();
  std::string name = device.filename().string();
  if (StartsWith(name, "fd")) return kMediaFloppy35;  // Linux does not tell the sizes apart
  if (StartsWith(name, "sr") || StartsWith(name, "scd")) return kMediaRemovable;
  if (StartsWith(name, "ram") || StartsWith(name, "zram")) return kMediaRemovable;
  if (ReadFirstLine(device / "removable") == "1") return kMediaRemovable;
  // USB sticks that do not call themselves removable still hang off a USB bus.
  if (device.string().find("/usb") != std::string::npos) return kMediaRemovable;
  if (StartsWith(name, "mmcblk")) {
    // A memory card in a reader; built-in flash memory answers "MMC".
    return ReadFirstLine(device / "device" / "type") == "SD" ? kMediaRemovable : kMediaFixed;
  }
  // Whatever none of the tests recognises counts as fixed, so a new kind of removable device needs
  // its test above this line.
  return kMediaFixed;
}

int GetDriveMediaType(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return kMediaUnknown;
  // st_dev is the device that holds the path. For a device node such as one under /dev it is
  // therefore the file system the node lies on, not the device it stands for.
  unsigned maj = ::major(st.st_dev), min = ::minor(st.st_dev);
  // Major number 0 marks file systems without a block device of their own; the device tree has no
  // entry to look up for them.
  if (maj == 0) return MediaTypeOfVirtualFileSystem(path);
  return MediaTypeOfBlockDevice(maj, min);
}
