#pragma once
// Writing the file formats the plug-in writes itself; their little-endian fields are
// read and written with the program's own helpers (kv::Le16, kv::PutLe32, ...).
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/LittleEndian.h"

namespace kv::pixlane {

inline void PutBytes(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}

}  // namespace kv::pixlane
