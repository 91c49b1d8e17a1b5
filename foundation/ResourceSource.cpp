/*
 * Reads named entries of a skin whole into memory, from a ZIP archive or a plain folder, under one
 * size limit for both.
 */
#include "foundation/ResourceSource.h"
#include "foundation/ZipEntry.h"

#include <zip.h>

#include <algorithm>
#include <system_error>

#include "platform/Paths.h"
#include "platform/RegularFile.h"

namespace kv {

bool ZipResourceSource::ReadEntry(const std::string& name, std::string& bytes) const {
  return ReadZipEntry(archive_, name, bytes, kMaxEntrySize);
}

bool FolderResourceSource::IsOpen() const {
  std::error_code ec;
  return std::filesystem::is_directory(folder_, ec);
}

bool FolderResourceSource::ReadEntry(const std::string& name, std::string& bytes) const {
  bytes.clear();
  // Normalising first folds the inner steps: "a/../b.png" becomes "b.png", while "a/../../b.png"
  // becomes "../b.png" and is turned down by its first part.
  const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
  // A name from a skin must not reach outside the folder.
  if (name.empty() || name.find('\\') != std::string::npos || relative.is_absolute() || relative.has_root_name() ||
      relative.empty() || *relative.begin() == "..")
    return false;
  const std::filesystem::path path = ResolveCaseInsensitive(folder_ / relative);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxEntrySize) return false;
  kv::RegularFileStream in(path);
  if (!in) return false;
  bytes.resize(size_t(size));
  // A file that became shorter after its size was taken gives a short read; the partial bytes are
  // dropped, so false leaves `bytes` empty.
  if (!in.read(bytes.data(), std::streamsize(size))) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace kv
