// The primitives of the standard security handler against their published test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/pdf/PDFSecurity.h"
#include "platform/Text.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) out += kv::Format("%02x", bytes[i]);
  return out;
}

// RFC 1321, appendix A.5.
TEST(PdfSecurity, Md5MatchesTheRfcTestSuite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    PDF::CMD5 md5(text, int(std::string(text).size()));
    EXPECT_EQ(Hex(md5.GetDigest(), 16), digest) << '"' << text << '"';
    // Every call computes afresh.
    EXPECT_EQ(Hex(md5.GetDigest(), 16), digest);
  }
  // Lengths at the padding and block boundaries (digests by Python's hashlib).
  const std::pair<size_t, const char*> lengths[] = {{55, "04364420e25c512fd958a70738aa8f72"},
                                                    {56, "668a72d5ba17f08e62dabcafad6db14b"},
                                                    {64, "c1bb4f81d892b2d57947682aeb252456"}};
  for (const auto& [length, digest] : lengths) {
    const std::string text(length, 'x');
    PDF::CMD5 md5;
    md5.SetData(text.data(), int(length));
    EXPECT_EQ(Hex(md5.GetDigest(), 16), digest) << length;
  }
}

// RFC 6229: key stream of the 40-bit key 0x0102030405 and the 128-bit key 0x01..0x10 at
// some of the listed offsets.
TEST(PdfSecurity, Rc4MatchesTheRfcKeyStreams) {
  struct Case {
    std::vector<uint8_t> key;
    std::vector<std::pair<int, const char*>> stream;
  };
  const Case cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0x05},
       {{0, "b2396305f03dc027ccc3524a0a1118a8"},
        {16, "6982944f18fc82d589c403a47a0d0919"},
        {240, "28cb1132c96ce286421dcaadb8b69eae"},
        {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {4096, "ff25b58995996707e51fbdf08b34d875"}}},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10},
       {{0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {240, "065902e4b620f6cc36c8589f66432f2b"}}},
  };
  for (const Case& c : cases) {
    PDF::tRC4State state;
    PDF::RC4Init(c.key.data(), int(c.key.size()), state);
    std::vector<uint8_t> stream(4112, 0);
    // In two calls: the indices carry on between them.
    PDF::RC4Crypt(stream.data(), 100, state);
    PDF::RC4Crypt(stream.data() + 100, 4112 - 100, state);
    for (const auto& [offset, hex] : c.stream) EXPECT_EQ(Hex(stream.data() + offset, 16), hex) << offset;
  }
}

}  // namespace
