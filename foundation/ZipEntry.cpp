/*
 * Finds an entry by name, checks its stated size against the caller's limits before inflating
 * anything, then hands it on block by block; ReadZipEntry is the same walk with a callback that
 * gathers the blocks.
 */
#include "foundation/ZipEntry.h"

#include <zip.h>

#include <algorithm>

namespace kv {

bool ReadZipEntryInPieces(zip_t* archive, const std::string& name, uint64_t maxSize, uint64_t minSize,
                          const std::function<bool(std::string_view piece, uint64_t entrySize)>& take) {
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
  char piece[65535];
  uint64_t read = 0;
  bool taken = true;
  // An empty entry within the limits succeeds without `take` ever being called.
  while (read < st.size) {
    const zip_int64_t n = zip_fread(file, piece, std::min<uint64_t>(sizeof piece, st.size - read));
    if (n <= 0) break;
    read += uint64_t(n);
    if (!(taken = take(std::string_view(piece, size_t(n)), st.size))) break;
  }
  zip_fclose(file);
  return taken && read == st.size;
}

bool ReadZipEntry(zip_t* archive, const std::string& name, std::string& bytes, uint64_t maxSize,
                  uint64_t minSize) {
  bytes.clear();
  // Reserving happens at the first block only, when `bytes` is still empty, and is capped at 64
  // MiB; a larger entry grows the buffer by appending.
  const bool read =
      ReadZipEntryInPieces(archive, name, maxSize, minSize, [&bytes](std::string_view piece, uint64_t entrySize) {
        // The size the archive states, as far as it is believable before anything is read.
        if (bytes.empty()) bytes.reserve(size_t(std::min<uint64_t>(entrySize, uint64_t{64} << 20)));
        bytes.append(piece);
        return true;
      });
  // A failure midway leaves the blocks gathered so far, so they are dropped and false always comes
  // with an empty string.
  if (!read) bytes.clear();
  return read;
}

}  // namespace kv
