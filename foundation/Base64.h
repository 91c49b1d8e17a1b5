#pragma once
// Base64 (standard alphabet with "=" padding) over memory blocks, and two text forms for
// values stored in XML files and mail.
#include <cstddef>
#include <string>

#include "platform/GlobalMemory.h"

// Encodes the first `sourceLength` bytes of `source` into a new block of CR LF terminated
// lines of at most `lineLength` characters (rounded down to whole groups of four). The block
// ends in a NUL that `outputLength` does not count. A null block on failure; `outputLength`
// then stays 0.
kv::GlobalMemory Base64EncodeGlobal(const kv::GlobalMemory& source, size_t sourceLength,
                                    size_t& outputLength, int lineLength);

// Decodes the first `sourceLength` bytes of `source`; every byte outside the alphabet ("=",
// line ends and blanks included) is skipped. The block holds exactly `outputLength` bytes.
// A null block on failure.
kv::GlobalMemory Base64DecodeGlobal(const kv::GlobalMemory& source, size_t sourceLength,
                                    size_t& outputLength);

// Lines of 76 characters, each ending in CR LF; an empty text gives an empty text.
std::string EncodeBase64Text(const std::string& text);
// The decoded bytes up to the first NUL byte among them.
std::string DecodeBase64Text(const std::string& text);
// The decoded text as UTF-8: bytes that are no valid UTF-8 are the 8-bit form of older
// files (Windows-1252) and are converted.
std::string DecodeBase64TextToUtf8(const std::string& text);
