#pragma once
// The 22-byte placeable header in front of a Windows metafile: key, handle, bounding
// box in metafile units, units per inch, reserved word and checksum. Read here for every
// path that meets one (the metafile picture, the metafile player, file information).
#include <cstddef>
#include <cstdint>

#include "platform/GdiTypes.h"

namespace kv {

inline constexpr uint32_t kPlaceableMetafileKey = 0x9AC6CDD7u;
inline constexpr size_t kPlaceableMetafileHeaderSize = 22;

struct PlaceableMetafileHeader {
  uint32_t key = 0;  // kPlaceableMetafileKey once read; 0 for a metafile without the header
  uint16_t handle = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t unitsPerInch = 0;
  uint32_t reserved = 0;
  uint16_t checksum = 0;
  uint16_t unused = 0;

  CRect Box() const { return CRect(left, top, right, bottom); }
};

// True when the first bytes carry the placeable header's key.
bool StartsWithPlaceableKey(const void* data, size_t size);
// The header from the first `size` bytes; false when they do not start with the key or
// end inside the header.
bool ReadPlaceableMetafileHeader(const void* data, size_t size, PlaceableMetafileHeader& out);

}  // namespace kv
