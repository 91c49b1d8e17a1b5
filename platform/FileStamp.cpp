/*
 * Fills file stamps from stat results and compares them field by field.
 */
#include "platform/FileStamp.h"

namespace kv {

FileStamp FileStamp::Of(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

FileStamp FileStamp::OfPath(const std::filesystem::path& path) {
  struct stat st {};
  // An empty path or a failed stat gives the default stamp, whose exists is false; two such stamps
  // compare equal, whatever made stat fail.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return Of(st);
}

bool FileStamp::operator==(const FileStamp& o) const {
  return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
         mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
}

}  // namespace kv
