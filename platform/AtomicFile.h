#pragma once
// Safe replacement of files: the new content goes to a temporary file in the target's
// folder, is flushed to disk and then renamed over the target, so a failed or
// interrupted write leaves the old file as it was.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// Writes `data` to `target` atomically. A read-only target is replaced (its other
// permission bits are kept). On failure the old file is untouched and `error`, when
// given, receives a German description.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data,
                         std::string* error = nullptr);
inline bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                                std::string* error = nullptr) {
  return WriteFileAtomically(target, std::string_view(static_cast<const char*>(data), size), error);
}

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace kv
