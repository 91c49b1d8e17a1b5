// Large valid pictures under a memory limit: the load fails cleanly through the host and
// the program goes on, with no exception escaping the plug-in. The limited part runs in
// a child process (this test program again), so the limit never touches other tests.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "tests/plugins/PluginTestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_UNDER_ASAN 1
#endif
#endif

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

constexpr char kChildFolder[] = "KV_LOW_MEMORY_PICTURES";
constexpr long kHeadroomMb = 64;

#ifdef KV_TEST_UNDER_ASAN
// The address sanitizer reserves far more address space than any limit allows and
// ends the process when its throwing allocation fails; its own cap on single
// allocations stands in for the limit, and only pictures whose large blocks are asked
// for without throwing are loaded.
constexpr bool kThrowingAllocationsCanFail = false;
#else
constexpr bool kThrowingAllocationsCanFail = true;
#endif

// The part under the limit, in the child.
void LoadUnderTheLimit(const fs::path& dir) {
  CExtMgr& host = BuildHost();  // the plug-in is loaded before the limit
#ifndef KV_TEST_UNDER_ASAN
  const std::string status = ReadFile("/proc/self/status");
  const long sizeKb = std::atol(status.c_str() + status.find("VmSize:") + 7);
  const rlimit limit{rlim_t(sizeKb + kHeadroomMb * 1024) * 1024, rlim_t(sizeKb + kHeadroomMb * 1024) * 1024};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
#endif
  for (const char* name : {"big.png", "big.jpg", "big.bmp"}) {
    const fs::path file = dir / name;
    if (!fs::exists(file)) continue;
    std::unique_ptr<CPictureInfo> mask;
    EXPECT_EQ(host.LoadFile(file.string(), mask), nullptr) << name;
    EXPECT_EQ(host.LoadFileAs(file.string(), "bmp", mask, 24), nullptr) << name;
    EXPECT_EQ(mask, nullptr);
    // A thumbnail may still come out where the format decodes at a reduced scale.
    host.CreateThumbnail(file.string(), CSize(64, 64), 0, 1, 1);
    EXPECT_LE(host.CountColorsUsedInFile(file.string()), 1) << name;
  }
  // The program goes on.
  std::unique_ptr<CPictureInfo> mask;
  auto small = host.LoadFile((dir / "small.png").string(), mask);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->GetWidth(), 20);
}

TEST(PixlaneLowMemory, LargePicturesFailCleanlyThroughTheHost) {
  if (const char* folder = std::getenv(kChildFolder)) return LoadUnderTheLimit(folder);
  TempDir dir;
  // 5000 x 5000 pixels: 75 MB decoded, from small files; an uncompressed BMP is large
  // as a file already, so it is read into memory before any decoding.
  ASSERT_TRUE(kv::test::Run("convert -size 5000x5000 xc:red PNG24:" + (dir / "big.png").string()));
  ASSERT_TRUE(kv::test::Run("convert -size 5000x5000 xc:green -quality 90 " + (dir / "big.jpg").string()));
  if (kThrowingAllocationsCanFail)
    ASSERT_TRUE(kv::test::Run("convert -size 6000x4000 xc:blue BMP3:" + (dir / "big.bmp").string()));
  ASSERT_TRUE(kv::test::Run("convert -size 20x10 xc:yellow " + (dir / "small.png").string()));

  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::string env = std::string(kChildFolder) + "='" + dir.Path().string() + "' ";
#ifdef KV_TEST_UNDER_ASAN
  env += "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=" +
         std::to_string(kHeadroomMb) + "\" ";
#endif
  int status = 0;
  const std::string out =
      RunCommand(env + "'" + self.string() + "' --gtest_filter=PixlaneLowMemory.LargePicturesFailCleanlyThroughTheHost 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
