#pragma once
// What identifies one version of a file on the disk, so that a program can tell whether
// the file is still the one it read or wrote: an atomic replacement (a new file renamed
// over the old one, as every save here and in most programs does) gives a new inode, an
// edit in place a new size or modification time.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>

namespace kv {

struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  static FileStamp Of(const struct stat& st);
  // The stamp of the file at `path` now (symbolic links followed); one that does not
  // exist for a path the system cannot stat.
  static FileStamp OfPath(const std::filesystem::path& path);

  bool operator==(const FileStamp& other) const;
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

}  // namespace kv
