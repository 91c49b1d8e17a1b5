/*
 * Turns memory blocks into Base64 lines and back, with text versions layered on top. Both
 * directions work out the exact output size before they allocate, so the block is never grown and
 * the write loop must produce just that many bytes. The text functions copy their string into a
 * block, run the block version and return an empty string when it yields a null block, so failure
 * and empty output look alike to their callers.
 */
#include "foundation/Base64.h"

#include <array>
#include <cstdint>

#include "platform/Text.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 for every byte the decoder skips.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
// Built at compile time and indexed by a raw byte, so its 256 entries make a range check needless.
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

kv::GlobalMemory Base64EncodeGlobal(const kv::GlobalMemory& source, size_t sourceLength,
                                    size_t& outputLength, int lineLength) {
  outputLength = 0;
  // A length shorter than the block encodes a prefix; a longer one is refused, which keeps the
  // reads inside the block.
  if (!source || sourceLength > source.Size()) return {};

  // A line length below 4 still puts one group on each line.
  const size_t groupsPerLine = lineLength >= 4 ? static_cast<size_t>(lineLength) / 4 : 1;
  const size_t groups = (sourceLength + 2) / 3;
  // Both divisions round up. With 76 characters a line holds 19 groups, so 58 bytes give 20 groups
  // on 2 lines and 20 * 4 + 2 * 2 = 84 characters.
  const size_t lines = (groups + groupsPerLine - 1) / groupsPerLine;
  // The whole output is known in advance, so the block is allocated once instead of grown.
  if (groups > (kv::GlobalMemory::kMaxSize - 1 - 2 * lines) / 4) return {};
  const size_t total = groups * 4 + lines * 2;
  kv::GlobalMemory out = kv::GlobalMemory::Allocate(total + 1);
  if (!out) return {};

  const uint8_t* in = source.Data();
  uint8_t* o = out.Data();
  size_t groupInLine = 0;
  for (size_t i = 0; i < sourceLength; i += 3) {
    const size_t rest = sourceLength - i;
    const uint32_t b0 = in[i];
    const uint32_t b1 = rest > 1 ? in[i + 1] : 0;
    const uint32_t b2 = rest > 2 ? in[i + 2] : 0;
    const uint32_t bits = (b0 << 16) | (b1 << 8) | b2;
    *o++ = static_cast<uint8_t>(kAlphabet[(bits >> 18) & 63]);
    *o++ = static_cast<uint8_t>(kAlphabet[(bits >> 12) & 63]);
    *o++ = static_cast<uint8_t>(rest > 1 ? kAlphabet[(bits >> 6) & 63] : '=');
    *o++ = static_cast<uint8_t>(rest > 2 ? kAlphabet[bits & 63] : '=');
    // The last group closes its line even when that line is short. One test covers both cases, so
    // a full last line gets a single CR LF, as counted in total.
    if (++groupInLine == groupsPerLine || rest <= 3) {
      *o++ = '\r';
      *o++ = '\n';
      groupInLine = 0;
    }
  }
  *o = 0;
  outputLength = total;
  return out;
}

kv::GlobalMemory Base64DecodeGlobal(const kv::GlobalMemory& source, size_t sourceLength,
                                    size_t& outputLength) {
  outputLength = 0;
  if (!source || sourceLength > source.Size()) return {};

  const uint8_t* in = source.Data();
  size_t valid = 0;
  // This pass must skip the same bytes as the decoding loop below, or total would not match what
  // is written. Six valid characters give 3 + 1 = 4 bytes.
  for (size_t i = 0; i < sourceLength; ++i) valid += kDecode[in[i]] >= 0;
  // A trailing group of k characters carries k - 1 bytes; a lone character carries none.
  const size_t rest = valid % 4;
  const size_t total = valid / 4 * 3 + (rest >= 2 ? rest - 1 : 0);
  kv::GlobalMemory out = kv::GlobalMemory::Allocate(total);
  if (!out) return {};

  uint8_t* o = out.Data();
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < sourceLength; ++i) {
    const int v = kDecode[in[i]];
    if (v < 0) continue;
    // Skipped bytes leave the group untouched, so a line break may fall between its characters.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      *o++ = static_cast<uint8_t>(bits >> 16);
      *o++ = static_cast<uint8_t>(bits >> 8);
      *o++ = static_cast<uint8_t>(bits);
      bits = 0;
      count = 0;
    }
  }
  // Two characters hold 12 bits and three hold 18; the shifts drop the 4 or 2 fill bits at the
  // bottom. A lone character writes nothing, as total assumes.
  if (count == 2) {
    *o++ = static_cast<uint8_t>(bits >> 4);
  } else if (count == 3) {
    *o++ = static_cast<uint8_t>(bits >> 10);
    *o++ = static_cast<uint8_t>(bits >> 2);
  }
  outputLength = total;
  return out;
}

std::string EncodeBase64Text(const std::string& text) {
  kv::GlobalMemory source = kv::GlobalMemory::CopyOf(text);
  size_t length = 0;
  kv::GlobalMemory encoded = Base64EncodeGlobal(source, text.size(), length, 76);
  if (!encoded) return {};
  return std::string(reinterpret_cast<const char*>(encoded.Data()), length);
}

std::string DecodeBase64Text(const std::string& text) {
  if (text.empty()) return {};
  kv::GlobalMemory source = kv::GlobalMemory::CopyOf(text);
  size_t length = 0;
  kv::GlobalMemory decoded = Base64DecodeGlobal(source, text.size(), length);
  if (!decoded) return {};
  std::string result(reinterpret_cast<const char*>(decoded.Data()), length);
  if (const size_t nul = result.find('\0'); nul != std::string::npos) result.resize(nul);
  return result;
}

// The cut at the first NUL has already happened, so the conversion sees just the bytes before it.
std::string DecodeBase64TextToUtf8(const std::string& text) {
  const std::string bytes = DecodeBase64Text(text);
  return kv::TextFileToUtf8(bytes);
}
