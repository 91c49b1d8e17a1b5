#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace kv {
namespace {

TEST(DynamicLibrary, BindsAnExportByNameAndReportsWhatIsMissing) {
  DynamicLibrary zlib;
  ASSERT_TRUE(zlib.Open("libz.so.1")) << zlib.Error();
  using Crc32Fn = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
  auto crc32 = zlib.Function<Crc32Fn>("crc32");
  ASSERT_NE(crc32, nullptr);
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

}  // namespace
}  // namespace kv
