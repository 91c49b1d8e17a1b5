#include "foundation/ResourceSource.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/Paths.h"

namespace kv {

bool ZipResourceSource::ReadEntry(const std::string& name, std::string& bytes) const {
  bytes.clear();
  if (!archive_ || name.empty()) return false;
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > kMaxEntrySize) return false;
  zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
  if (!file) return false;
  // Grown with the bytes that really arrive, not with the size the archive claims.
  char piece[65535];
  while (bytes.size() < st.size) {
    const zip_int64_t n = zip_fread(file, piece, std::min<uint64_t>(sizeof piece, st.size - bytes.size()));
    if (n <= 0) break;
    bytes.append(piece, size_t(n));
  }
  zip_fclose(file);
  if (bytes.size() != st.size) {
    bytes.clear();
    return false;
  }
  return true;
}

bool FolderResourceSource::IsOpen() const {
  std::error_code ec;
  return std::filesystem::is_directory(folder_, ec);
}

bool FolderResourceSource::ReadEntry(const std::string& name, std::string& bytes) const {
  bytes.clear();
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(size_t(size));
  if (!in.read(bytes.data(), std::streamsize(size))) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace kv
