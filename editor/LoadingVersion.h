#pragma once
// The format version of the document being read ("4.0" for the files this program
// writes). The application object sets it while a document or the clipboard is read;
// records whose stored layout changed between versions ask it.
#include <string>

namespace kv {

// The version the program writes.
inline constexpr const char* kFileFormatVersion = "4.0";

std::string GetLoadingVersion();
void SetLoadingVersion(std::string version);

}  // namespace kv
