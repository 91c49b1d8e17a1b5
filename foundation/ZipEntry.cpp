#include "foundation/ZipEntry.h"

#include <zip.h>

#include <algorithm>

namespace kv {

bool ReadZipEntry(zip_t* archive, const std::string& name, std::string& bytes, uint64_t maxSize,
                  uint64_t minSize) {
  bytes.clear();
  if (!archive || name.empty()) return false;
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > maxSize || st.size < minSize) return false;
  zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
  if (!file) return false;
  // The size the archive states, as far as it is believable before anything is read.
  bytes.reserve(size_t(std::min<uint64_t>(st.size, uint64_t{64} << 20)));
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

}  // namespace kv
