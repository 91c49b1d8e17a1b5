// Decodes arbitrary bytes, then checks that encoding and decoding give the input back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::GlobalMemory input = kv::GlobalMemory::CopyOf(data, size);
  size_t decodedLength = 0;
  kv::GlobalMemory decoded = Base64DecodeGlobal(input, size, decodedLength);
  // Decoding has to succeed for any bytes, even none, and can never yield more than it was given.
  if (!decoded || decodedLength != decoded.Size() || decodedLength > size) std::abort();

  // Covers -8 to 247, so negative and zero line lengths are tried too; a first byte of 5 gives -3.
  const int lineLength = size ? data[0] - 8 : 76;
  size_t encodedLength = 0;
  kv::GlobalMemory encoded = Base64EncodeGlobal(input, size, encodedLength, lineLength);
  // The encoded text must be followed by a NUL that its length does not count.
  if (!encoded || encoded.Data()[encodedLength] != 0) std::abort();
  size_t backLength = 0;
  kv::GlobalMemory back = Base64DecodeGlobal(encoded, encodedLength, backLength);
  if (!back || backLength != size || (size && std::memcmp(back.Data(), data, size) != 0)) std::abort();
  return 0;
}
