#pragma once
// Reading one entry of a ZIP archive opened elsewhere (skins, project files, type
// archives). Names are found exactly first, then without regard to letter case.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace kv {

// The entry's bytes. False when the entry is missing, larger than `maxSize` or smaller
// than `minSize`, or when fewer bytes arrive than the archive claims; the buffer grows
// with the bytes that really arrive, so a damaged size field cannot reserve gigabytes.
bool ReadZipEntry(zip_t* archive, const std::string& name, std::string& bytes, uint64_t maxSize,
                  uint64_t minSize = 0);

// The entry's bytes handed to `take` a block at a time as they are inflated, with the size
// the archive states, so that an entry is read through without being held. False as for
// ReadZipEntry, or when `take` answers false (the reading stops there).
bool ReadZipEntryInPieces(zip_t* archive, const std::string& name, uint64_t maxSize, uint64_t minSize,
                          const std::function<bool(std::string_view piece, uint64_t entrySize)>& take);

}  // namespace kv
