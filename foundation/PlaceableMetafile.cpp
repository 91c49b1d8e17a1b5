/*
 * Decodes the placeable metafile header field by field from fixed byte offsets, so the layout of
 * the struct in memory does not matter; the checksum is stored but not compared.
 */
#include "foundation/PlaceableMetafile.h"

#include "platform/LittleEndian.h"

namespace kv {

bool StartsWithPlaceableKey(const void* data, size_t size) {
  return data && size >= 4 && Le32(data) == kPlaceableMetafileKey;
}

bool ReadPlaceableMetafileHeader(const void* data, size_t size, PlaceableMetafileHeader& out) {
  // `out` keeps its old contents when the data is refused.
  if (!StartsWithPlaceableKey(data, size) || size < kPlaceableMetafileHeaderSize) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  out = PlaceableMetafileHeader();
  out.key = Le32(p);
  out.handle = Le16(p + 4);
  out.left = LeI16(p + 6);
  out.top = LeI16(p + 8);
  out.right = LeI16(p + 10);
  out.bottom = LeI16(p + 12);
  out.unitsPerInch = Le16(p + 14);
  out.reserved = Le32(p + 16);
  out.checksum = Le16(p + 20);
  return true;
}

}  // namespace kv
