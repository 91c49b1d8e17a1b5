#pragma once
// Writing a data file that may be installed: the user's copy, started from the file.
#include <filesystem>

namespace kv {

// WritableCopyOf, where a user's copy that does not exist yet is started as a copy of the
// file, so that rewriting parts of an archive keeps the rest; empty when that fails.
std::filesystem::path StartWritableCopy(const std::filesystem::path& path);

}  // namespace kv
