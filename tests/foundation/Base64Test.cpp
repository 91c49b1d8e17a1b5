/*
 * Checks the Base64 coder in its two forms, one working on GlobalMemory blocks with explicit
 * lengths and one on strings. Encode and Decode wrap the block form and check that it delivers a
 * block, so the tests can compare plain strings. Expected values come from fixed examples, from
 * the RFC 4648 vectors and, where the base64 command is installed, from coreutils run on generated
 * data.
 */
#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

using kv::GlobalMemory;
using kv::test::HaveCommand;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

std::string Encode(const std::string& bytes, int lineLength, size_t* length = nullptr) {
  GlobalMemory source = GlobalMemory::CopyOf(bytes);
  // Starts at an unlikely value, so a length left untouched would be noticed.
  size_t n = 99;
  GlobalMemory out = Base64EncodeGlobal(source, bytes.size(), n, lineLength);
  EXPECT_TRUE(out);
  if (length) *length = n;
  // The block ends in a NUL that the length leaves out.
  EXPECT_EQ(out.Size(), n + 1);
  EXPECT_EQ(out.Data()[n], 0);
  return std::string(reinterpret_cast<const char*>(out.Data()), n);
}

std::string Decode(const std::string& text, size_t* length = nullptr) {
  GlobalMemory source = GlobalMemory::CopyOf(text);
  size_t n = 99;
  GlobalMemory out = Base64DecodeGlobal(source, text.size(), n);
  EXPECT_TRUE(out);
  if (length) *length = n;
  // Built with the explicit length, since decoded data may contain NUL bytes.
  return std::string(reinterpret_cast<const char*>(out.Data()), n);
}

// Lets results be compared regardless of wrapping: the RFC vectors have no line ends, and
// coreutils writes LF alone.
std::string StripLineEnds(std::string s) {
  std::erase(s, '\r');
  std::erase(s, '\n');
  return s;
}

// The seed fixes the bytes, so a failure can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

TEST(Base64, EncodesFinalGroupsWithPaddingAndLineEnd) {
  size_t length = 0;
  EXPECT_EQ(Encode("abc", 76, &length), "YWJj\r\n");
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(Encode("ab", 76), "YWI=\r\n");
  EXPECT_EQ(Encode("a", 76), "YQ==\r\n");
}

TEST(Base64, EmptySourceGivesOnlyTheTerminator) {
  size_t length = 0;
  EXPECT_EQ(Encode("", 76, &length), "");
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(EncodeBase64Text(""), "");
  EXPECT_EQ(DecodeBase64Text(""), "");
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(StripLineEnds(Encode(plain, 76)), coded) << plain;
    EXPECT_EQ(Decode(coded), plain) << coded;
  }
}

TEST(Base64, LinesHoldWholeGroupsOfTheLineLength) {
  const std::string bytes57(57, 'x');
  std::string one = Encode(bytes57, 76);
  // 57 bytes are 19 groups of three, coded as 76 characters, and CR LF makes 78. No empty line
  // follows.
  ASSERT_EQ(one.size(), 78u);
  EXPECT_EQ(one.substr(76), "\r\n");
  EXPECT_EQ(one.find('\r'), 76u);

  std::string two = Encode(bytes57 + "y", 76);
  // The 58th byte opens a second line of four characters and CR LF.
  ASSERT_EQ(two.size(), 78u + 6u);
  EXPECT_EQ(two.substr(78), "eQ==\r\n");

  // 54 rounds down to 13 groups of four.
  std::string narrow = Encode(std::string(60, 'z'), 54);
  EXPECT_EQ(narrow.find("\r\n"), 52u);
  // Below four, every group gets its own line.
  for (int lineLength : {0, 3, -1}) EXPECT_EQ(Encode("abcdef", lineLength), "YWJj\r\nZGVm\r\n");
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
  const std::pair<const char*, const char*> cases[] = {
      {"YWJj", "abc"},        {"YW Jj\r\n", "abc"}, {"YQ", "a"},      {"YQ==", "a"},
      {"YWI", "ab"},          {"Y", ""},            {"==\r\n \t!", ""}, {"Y.W-J_j", "abc"},
  };
  // A lone "Y" carries six bits, too few for a byte, so nothing comes out; "YQ" carries twelve,
  // enough for one byte even without padding. The signs - and _ of the URL-safe alphabet are
  // skipped, not decoded.
  for (const auto& [coded, plain] : cases) {
    size_t length = 99;
    EXPECT_EQ(Decode(coded, &length), plain) << coded;
    EXPECT_EQ(length, std::string(plain).size()) << coded;
  }
}

TEST(Base64, LengthBeyondTheBlockOrNullBlockFails) {
  GlobalMemory small = GlobalMemory::CopyOf("abc");
  // Not 0, so the check below shows that a failure clears the length.
  size_t n = 7;
  EXPECT_FALSE(Base64EncodeGlobal(small, 4, n, 76));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(Base64DecodeGlobal(small, 4, n));
  EXPECT_FALSE(Base64EncodeGlobal(GlobalMemory(), 0, n, 76));
  EXPECT_FALSE(Base64DecodeGlobal(GlobalMemory(), 0, n));
  // Only part of a block may be coded.
  EXPECT_TRUE(Base64EncodeGlobal(small, 2, n, 76));
  // Two bytes give "YWI=" and CR LF.
  EXPECT_EQ(n, 6u);
}

TEST(Base64, TextFormsRoundTripAndStopAtNul) {
  const std::string text = "Grüße aus dem Fotobuch – 2008";
  std::string coded = EncodeBase64Text(text);
  EXPECT_EQ(coded.substr(coded.size() - 2), "\r\n");
  EXPECT_EQ(DecodeBase64Text(coded), text);
  // The text form ends at the first NUL, so "cd" is lost; data with NUL bytes needs the block
  // form.
  EXPECT_EQ(DecodeBase64Text(EncodeBase64Text(std::string("ab\0cd", 5))), "ab");
}

TEST(Base64, AgreesWithCoreutilsOnRandomData) {
  if (!HaveCommand("base64")) GTEST_SKIP() << "base64 not installed";
  TempDir dir;
  // The sizes cover the three possible final groups, both sides of the 57-byte line and results of
  // many lines.
  for (size_t size : {1u, 2u, 3u, 56u, 57u, 58u, 1000u, 4097u}) {
    const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
    const auto file = dir / "data.bin";
    WriteFile(file, bytes);
    int status = -1;
    const std::string reference = RunCommand("base64 '" + file.string() + "'", &status);
    ASSERT_EQ(status, 0);
    const std::string ours = EncodeBase64Text(bytes);
    EXPECT_EQ(StripLineEnds(ours), StripLineEnds(reference)) << size;
    // Both wrap at 76; ours ends each line with CR LF.
    EXPECT_EQ(ours.find('\n') == std::string::npos ? 0 : ours.find("\r\n"),
              reference.find('\n') == std::string::npos ? 0 : reference.find('\n'));
    EXPECT_EQ(Decode(reference), bytes) << size;

    // coreutils reads our CR LF lines back when told to skip what is not Base64.
    const auto coded = dir / "coded.txt";
    WriteFile(coded, ours);
    // A pipeline's status is that of its last command, here cmp, so 0 means that the decoded bytes
    // equal the file.
    RunCommand("base64 -d -i '" + coded.string() + "' | cmp -s - '" + file.string() + "'", &status);
    EXPECT_EQ(status, 0) << size;
  }
}

}  // namespace
