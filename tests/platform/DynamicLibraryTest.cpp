/*
 * Opens shared libraries at run time, looks up exports by name and checks what is reported when
 * either step fails. The system's zlib serves as the known good library: one test calls a function
 * from it, another copies its file and cuts the copy at several lengths. Files that are missing or
 * hold no library must leave an error text and an object whose lookups give null.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TestSupport.h"

namespace kv {
namespace {

TEST(DynamicLibrary, BindsAnExportByNameAndReportsWhatIsMissing) {
  DynamicLibrary zlib;
  ASSERT_TRUE(zlib.Open("libz.so.1")) << zlib.Error();
  using Crc32Fn = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
  auto crc32 = zlib.Function<Crc32Fn>("crc32");
  ASSERT_NE(crc32, nullptr);
  // 0xCBF43926 is the standard CRC-32 check value for these nine digits, so a match shows that the
  // pointer leads to the real function and that the signature fits.
  EXPECT_EQ(crc32(0, reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926ul);
  EXPECT_EQ(zlib.Symbol("NoSuchExport"), nullptr);
  EXPECT_NE(zlib.Error().find("NoSuchExport"), std::string::npos);

  DynamicLibrary moved = std::move(zlib);
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_FALSE(zlib.IsOpen());
}

TEST(DynamicLibrary, DamagedOrMissingFilesFailWithAText) {
  test::TempDir dir;
  test::WriteFile(dir / "broken.phl", "not a shared library");
  for (auto path : {dir / "broken.phl", dir / "missing.phl"}) {
    DynamicLibrary lib;
    EXPECT_FALSE(lib.Open(path));
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_EQ(lib.Symbol("LoadLibraries"), nullptr);
  }
}

// A library cut off in the middle must be refused before the loader maps pages past the end of
// the file (which ends the process with SIGBUS); the whole copy still loads.
TEST(DynamicLibrary, CutOffLibrariesAreRefusedWithoutLoading) {
  DynamicLibrary zlib;
  ASSERT_TRUE(zlib.Open("libz.so.1")) << zlib.Error();
  // dladdr tells which file the loader mapped for this symbol, so the test needs no fixed path to
  // zlib.
  Dl_info info{};
  ASSERT_NE(::dladdr(zlib.Symbol("crc32"), &info), 0);
  std::ifstream in(info.dli_fname, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Keeps the longest cut, 20000 bytes, below half of the file, so each copy in the loop really
  // lacks its end.
  ASSERT_GT(bytes.size(), 40000u);

  test::TempDir dir;
  test::WriteFile(dir / "whole.phl", bytes);
  DynamicLibrary whole;
  EXPECT_TRUE(whole.Open(dir / "whole.phl")) << whole.Error();
  // 40 bytes end inside the ELF header, which takes 52 or 64 bytes; the longer cuts keep the
  // header whole but lose later content.
  for (std::size_t length : {std::size_t{40}, std::size_t{3000}, std::size_t{20000}}) {
    SCOPED_TRACE(length);
    const auto path = dir / ("cut" + std::to_string(length) + ".phl");
    test::WriteFile(path, bytes.substr(0, length));
    DynamicLibrary lib;
    EXPECT_FALSE(lib.Open(path));
    EXPECT_NE(lib.Error().find("not found"), std::string::npos) << lib.Error();
  }
}

}  // namespace
}  // namespace kv
