/*
 * Runs the file helpers against real files in a temporary folder and against the test's own
 * process. It covers making folder trees, file times and sizes, error codes, the list of loaded
 * modules and the version a shared library reports. The expected values follow Windows conventions
 * although the calls underneath are POSIX: times count 100-nanosecond steps from 1601, and errors
 * are HRESULT numbers built from errno. The umask belongs to the whole process, so the test that
 * changes it does so through a guard object that puts it back.
 */
#include "foundation/FileHelpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::TempDir;

// Sets the umask for its lifetime.
class Umask {
 public:
  // The system call returns the mask that was in force before, which is what the destructor
  // restores, also when an ASSERT leaves the test early.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(FileHelpers, CreateFolderTreeMakesEveryFolderUpToTheLastSlash) {
  TempDir dir;
  // Remembered to show at the end that the walk down the tree did not change the current folder.
  fs::path cwd = fs::current_path();
  Umask open(0);  // even so, nobody else may write into the new folders
  ASSERT_TRUE(CreateFolderTree((dir / "Export/2008/Juni/").string()));
  EXPECT_TRUE(fs::is_directory(dir / "Export/2008/Juni"));
  // No slash follows the last part, so it counts as a file name and is not created.
  ASSERT_TRUE(CreateFolderTree((dir / "Bilder/Urlaub/seite1.jpg").string()));
  EXPECT_TRUE(fs::is_directory(dir / "Bilder/Urlaub"));
  EXPECT_FALSE(fs::exists(dir / "Bilder/Urlaub/seite1.jpg"));
  EXPECT_TRUE(CreateFolderTree((dir / "Export/2008/").string()));  // already there
  struct stat st {};
  ASSERT_EQ(::stat((dir / "Export/2008").c_str(), &st), 0);
  // With a umask of 0 nothing is filtered from the outside, so the missing write bit is the doing
  // of CreateFolderTree itself.
  EXPECT_EQ(st.st_mode & S_IWOTH, 0u);
  EXPECT_EQ(fs::current_path(), cwd);

  // A file in the way stops the walk.
  kv::test::WriteFile(dir / "Datei", "x");
  EXPECT_FALSE(CreateFolderTree((dir / "Datei/unter/").string()));
  EXPECT_FALSE(fs::exists(dir / "Datei/unter"));
}

TEST(FileHelpers, EnsureFolderExists) {
  TempDir dir;
  // With false the whole path is a folder, even without a final slash; with true the last part is
  // a file name and only the folders before it are made.
  EXPECT_TRUE(EnsureFolderExists((dir / "p/q/r").string(), false));
  EXPECT_TRUE(fs::is_directory(dir / "p/q/r"));
  EXPECT_TRUE(EnsureFolderExists((dir / "s/t/brief.doc").string(), true));
  EXPECT_TRUE(fs::is_directory(dir / "s/t"));
  EXPECT_FALSE(fs::exists(dir / "s/t/brief.doc"));
  kv::test::WriteFile(dir / "f", "x");
  EXPECT_FALSE(EnsureFolderExists((dir / "f/g").string(), false));
}

TEST(FileHelpers, TimesSizesAndErrorCodes) {
  TempDir dir;
  fs::path file = dir / "a.bin";
  kv::test::WriteFile(file, std::string(12345, 'z'));
  // 1 January 2008, 12:00:00.5 UTC
  struct timespec times[2] = {{1199188800, 500000000}, {1199188800, 500000000}};
  // Sets the access and modification times only, which is why the creation time further down is
  // still a recent one.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  uint64_t created = 0, accessed = 0, written = 0;
  ASSERT_EQ(GetFileTimes(file.string(), created, accessed, written), 0u);
  // 11644473600 seconds lie between 1601 and 1970. Each second has 10000000 steps, and the half
  // second adds 5000000. The sum is near 1.28 * 10^17, which needs 64-bit arithmetic.
  const uint64_t expected = (1199188800ull + 11644473600ull) * 10000000ull + 5000000ull;
  EXPECT_EQ(written, expected);
  EXPECT_EQ(accessed, expected);
  EXPECT_GT(created, expected);  // made just now

  uint64_t size = 0;
  ASSERT_EQ(GetFileSizeByName(file.string(), size), 0u);
  EXPECT_EQ(size, 12345u);
  // Past 4 GiB the whole size comes back (a sparse file).
  fs::path big = dir / "big.bin";
  kv::test::WriteFile(big, "");
  // Growing the file this way leaves a hole instead of writing 5 GiB. A size cut to 32 bits would
  // come back as 1073741831.
  fs::resize_file(big, (uint64_t{5} << 30) + 7);
  ASSERT_EQ(GetFileSizeByName(big.string(), size), 0u);
  EXPECT_EQ(size, (uint64_t{5} << 30) + 7);

  EXPECT_EQ(GetFileSizeByName((dir / "missing").string(), size), 0x80070002u);
  EXPECT_EQ(GetFileTimes((dir / "missing").string(), created, accessed, written), 0x80070002u);
  errno = EACCES;
  // The low 16 bits hold the errno number as it is: EACCES is 13 on Linux, hence 0x0D, not the
  // Windows code for denied access.
  EXPECT_EQ(HResultFromLastError(), 0x8007000Du);
  errno = 0;
  // Even with no error recorded the result is a failure code, so a caller that has already failed
  // never reports success.
  EXPECT_EQ(HResultFromLastError(), 0x80004005u);
}

TEST(FileHelpers, ModulesOfAProcess) {
  // The old entry must be gone after the call; if it stayed, the comparison with the second list,
  // which starts empty, would fail.
  std::vector<std::string> modules{"old"};
  // Process 0 stands for the calling process.
  ASSERT_TRUE(ListModulesToolhelp(0, modules));
  std::string self = fs::read_symlink("/proc/self/exe").string();
  EXPECT_NE(std::find(modules.begin(), modules.end(), self), modules.end());
  EXPECT_NE(std::find_if(modules.begin(), modules.end(),
                         [](const std::string& m) { return m.find("/libc.so") != std::string::npos; }),
            modules.end());
  EXPECT_TRUE(std::is_sorted(modules.begin(), modules.end()));
  // Equal names are neighbours in a sorted list, so this finds any duplicate. It matters because a
  // library is usually mapped in several pieces under one path.
  EXPECT_EQ(std::adjacent_find(modules.begin(), modules.end()), modules.end());

  std::vector<std::string> again;
  ASSERT_TRUE(ListModulesPsapi(static_cast<int>(::getpid()), again));
  EXPECT_EQ(again, modules);
  // The number is above the highest process id Linux hands out. The list still holds the modules
  // from the call before and must come back empty.
  EXPECT_FALSE(ListModulesPsapi(0x7FFFFFF0, again));
  EXPECT_TRUE(again.empty());
}

TEST(FileHelpers, DllVersionFromTheExport) {
  if (!kv::test::HaveCommand("cc")) GTEST_SKIP() << "no C compiler";
  TempDir dir;
  // The structure is five 4-byte fields, 20 bytes, and the library refuses any other size, so the
  // caller has to fill in size before the call.
  const char* source = R"(
#include <stdint.h>
typedef struct { uint32_t size, major, minor, build, platform; } Version;
int32_t DllGetVersion(Version* v) {
  if (v->size != 20) return (int32_t)0x80070057;
  v->major = 0x10006; v->minor = 10; v->build = 99; return 0;
}
)";
  kv::test::WriteFile(dir / "v.c", source);
  kv::test::WriteFile(dir / "bad.c", "int DllGetVersion(void* v) { return -1; }\n");
  int status = -1;
  kv::test::RunCommand("cd '" + dir.Path().string() + "' && cc -shared -fPIC -o libv.so v.c && " +
                           "cc -shared -fPIC -o libbad.so bad.c",
                       &status);
  ASSERT_EQ(status, 0);
  // Only the low 16 bits of the major number 0x10006 count, which leaves 6, so the result is
  // 393226. The build number has no part in it.
  EXPECT_EQ(GetDllVersion((dir / "libv.so").string()), 6u * 65536u + 10u);  // 16 bits each
  // The export exists but returns a negative result, which gives 0 just like a library that cannot
  // be loaded.
  EXPECT_EQ(GetDllVersion((dir / "libbad.so").string()), 0u);
  EXPECT_EQ(GetDllVersion((dir / "missing.so").string()), 0u);
  EXPECT_EQ(GetDllVersion("libc.so.6"), 0u);  // no such export
}

}  // namespace
