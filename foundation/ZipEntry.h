#pragma once
// Reading one entry of a ZIP archive opened elsewhere (skins, project files, type
// archives). Names are found exactly first, then without regard to letter case.
#include <cstdint>
#include <string>

typedef struct zip zip_t;

namespace kv {

// The entry's bytes. False when the entry is missing, larger than `maxSize` or smaller
// than `minSize`, or when fewer bytes arrive than the archive claims; the buffer grows
// with the bytes that really arrive, so a damaged size field cannot reserve gigabytes.
bool ReadZipEntry(zip_t* archive, const std::string& name, std::string& bytes, uint64_t maxSize,
                  uint64_t minSize = 0);

}  // namespace kv
