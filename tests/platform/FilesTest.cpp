#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace kv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(AtomicFile, ReplacesReadOnlyFileAndKeepsOtherPermissions) {
  TempDir dir;
  auto file = dir / "a.xml";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0444);
  ASSERT_TRUE(WriteFileAtomically(file, "new content"));
  EXPECT_EQ(ReadFile(file), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailedWriteLeavesOldFile) {
  TempDir dir;
  auto file = dir / "keep.dat";
  WriteFile(file, "precious");
  // A file-size limit makes the write of the new content fail half-way.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool ok = WriteFileAtomically(file, "this content is too long", &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(file), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A file saved through a symbolic link: the link stays a link, the file it points to
// takes the new content, and the temporary file lives beside that file.
TEST(AtomicFile, WriteThroughSymbolicLinksReplacesTheFileTheyPointTo) {
  TempDir dir;
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "links");
  WriteFile(dir / "real" / "karte.kdp", "old");
  fs::create_symlink("../real/karte.kdp", dir / "links" / "karte.kdp");
  fs::create_symlink(dir / "links" / "karte.kdp", dir / "second.kdp");  // a link to the link
  fs::create_symlink("../real/neu.kdp", dir / "links" / "neu.kdp");      // its file does not exist yet
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  // Permissions of the real file are kept; the links' own do not matter.
  ::chmod((dir / "real" / "karte.kdp").c_str(), 0640);

  ASSERT_TRUE(WriteFileAtomically(dir / "links" / "karte.kdp", "through one link"));
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "karte.kdp"));
  EXPECT_EQ(ReadFile(dir / "real" / "karte.kdp"), "through one link");
  ASSERT_TRUE(WriteFileAtomically(dir / "second.kdp", "through two links"));
  EXPECT_TRUE(fs::is_symlink(dir / "second.kdp"));
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "karte.kdp"));
  EXPECT_EQ(ReadFile(dir / "real" / "karte.kdp"), "through two links");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "real" / "karte.kdp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(WriteFileAtomically(dir / "links" / "neu.kdp", "new file"));
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "neu.kdp"));
  EXPECT_EQ(ReadFile(dir / "real" / "neu.kdp"), "new file");

  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / "loop-a", "nowhere", &error));
  EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));

  // No temporary file is left in either folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "links"), fs::directory_iterator()), 2);
}

// The process umask as the kernel reports it, read without changing it.
mode_t CurrentUmask() {
  const std::string status = ReadFile("/proc/self/status");
  const size_t at = status.find("Umask:");
  return at == std::string::npos ? mode_t(-1) : mode_t(std::stoul(status.substr(at + 6), nullptr, 8));
}

TEST(AtomicFile, NewFileFollowsUmaskWithoutChangingIt) {
  TempDir dir;
  const mode_t old = ::umask(027);
  std::atomic<bool> done{false};
  std::atomic<int> changes{0};
  // Files written on another thread must never open a window in which the process
  // creates world-writable files.
  std::thread writer([&] {
    for (int i = 0; i < 300; ++i) WriteFileAtomically(dir / ("f" + std::to_string(i % 7)), "x");
    done = true;
  });
  while (!done)
    if (CurrentUmask() != 027) ++changes;
  writer.join();
  ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "content"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
  ::umask(old);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 8);
}

// Sets a file's modification time `seconds` into the past.
void AgeFile(const fs::path& path, long seconds) {
  const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(seconds);
  std::error_code ec;
  fs::last_write_time(path, when, ec);
  ASSERT_FALSE(ec) << path;
}

TEST(AtomicFile, AWriteRemovesOnlyOldTemporariesOfItsOwnFileLeftByKilledWrites) {
  TempDir dir;
  const fs::path file = dir / "projekt.kvp";
  WriteFile(file, "old");
  const std::vector<std::string> leftovers = {".projekt.kvp.a1B2c3", ".projekt.kvp.ZZZZZZ"};
  const std::vector<std::string> others = {
      ".projekt.kvp.abc",       // not six characters
      ".projekt.kvp.abcdefg",   // seven
      ".projekt.kvp.ab-d_f",    // not letters or digits
      "projekt.kvp.a1B2c3",     // no leading dot
      ".anderes.kvp.a1B2c3",    // another file's
      ".projekt.kvpa.a1B2c3",   // another file's
  };
  for (const auto& name : leftovers) WriteFile(dir / name, "halb");
  for (const auto& name : others) WriteFile(dir / name, "fremd");
  fs::create_directory(dir / ".projekt.kvp.DIRDIR");
  fs::create_symlink(file, dir / ".projekt.kvp.LINKED");
  WriteFile(dir / ".projekt.kvp.young1", "laufend");  // a write still under way
  for (const auto& name : leftovers) AgeFile(dir / name, kLeftoverTemporaryAge + 5);
  for (const auto& name : others) AgeFile(dir / name, 3600);
  AgeFile(dir / ".projekt.kvp.DIRDIR", 3600);
  AgeFile(dir / ".projekt.kvp.young1", kLeftoverTemporaryAge - 20);

  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  EXPECT_EQ(ReadFile(file), "new");
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : others) EXPECT_EQ(ReadFile(dir / name), "fremd") << name;
  EXPECT_TRUE(fs::is_directory(dir / ".projekt.kvp.DIRDIR"));
  EXPECT_TRUE(fs::is_symlink(dir / ".projekt.kvp.LINKED"));
  EXPECT_EQ(ReadFile(dir / ".projekt.kvp.young1"), "laufend");

  // Another user's leftover stays (only root can make one).
  if (::geteuid() == 0) {
    const fs::path foreign = dir / ".projekt.kvp.OTHER1";
    WriteFile(foreign, "fremd");
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    AgeFile(foreign, 3600);
    ASSERT_TRUE(WriteFileAtomically(file, "newer"));
    EXPECT_TRUE(fs::exists(foreign));
  }
}

// Every name the folder takes can be written: the temporary file beside it is named so
// that it fits too, also when the name is long, and a leftover of a killed write of such
// a file goes with the next write.
TEST(AtomicFile, ANameAsLongAsTheFolderTakesIsWrittenAndItsLeftoversGo) {
  TempDir dir;
  const long longest = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 20);
  const std::string umlauts = "Größe";  // a cut may fall inside a character
  const std::vector<std::string> names = {std::string(size_t(longest) - 4 - 1, 'k') + ".kdp",
                                          std::string(size_t(longest) - 4, 'k') + ".kdp",
                                          std::string(size_t(longest) - 13, 'k') + umlauts + ".kdp"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    ASSERT_LE(long(name.size()), longest);
    const fs::path file = dir / name;
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(file, "Inhalt", &error)) << error;
    EXPECT_EQ(ReadFile(file), "Inhalt");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file stays";
    // What a killed write of it leaves is cleared by the next one.
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_TRUE(writer.Write("halb"));
    std::string leftover;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      if (entry.path().filename() != name) leftover = entry.path().filename().string();
    ASSERT_FALSE(leftover.empty());
    ASSERT_EQ(::link((dir / leftover).c_str(), (dir / "kept").c_str()), 0);
    writer.Discard();
    ASSERT_EQ(::rename((dir / "kept").c_str(), (dir / leftover).c_str()), 0);
    AgeFile(dir / leftover, kLeftoverTemporaryAge + 5);
    EXPECT_TRUE(WriteFileAtomically(file, "neu"));
    EXPECT_FALSE(fs::exists(dir / leftover));
    fs::remove(file);
  }
}

TEST(Paths, DataPathsBecomeNativeAndResolveWithoutCase) {
  TempDir dir;
  WriteFile(dir / "Albums/Fotos/Index.XML", "x");
  EXPECT_EQ(FromDataPath("\\albums\\fotos\\index.xml"), fs::path("albums/fotos/index.xml"));
  EXPECT_EQ(ResolveCaseInsensitive(dir / "albums/fotos/index.xml"), dir / "Albums/Fotos/Index.XML");
  EXPECT_EQ(ResolveCaseInsensitive(dir / "albums/none.xml"), dir / "albums/none.xml");
}

TEST(Paths, UserDataOverlaysInstalledData) {
  TempDir install;
  SetProgramFolder(install.Path());
  WriteFile(install / "Category.dat", "installed");
  EXPECT_EQ(ReadFile(DataPathForReading("category.dat")), "installed");
  auto mine = DataPathForWriting("Category.dat");
  EXPECT_EQ(mine.parent_path(), UserDataFolder());
  WriteFile(mine, "mine");
  EXPECT_EQ(ReadFile(DataPathForReading("Category.dat")), "mine");
  EXPECT_EQ(ReadFile(install / "Category.dat"), "installed");
  fs::remove(mine);
}

TEST(GlobalMemory, AllocateResizeAndFail) {
  auto block = GlobalMemory::Allocate(4);
  ASSERT_TRUE(block);
  EXPECT_EQ(block.View(), std::string(4, '\0'));
  block.Data()[0] = 'x';
  ASSERT_TRUE(block.Resize(8));
  EXPECT_EQ(block.Size(), 8u);
  EXPECT_EQ(block.Data()[0], 'x');
  EXPECT_FALSE(GlobalMemory::Allocate(GlobalMemory::kMaxSize + 1));
  EXPECT_FALSE(block.Resize(GlobalMemory::kMaxSize + 1));
  EXPECT_EQ(block.Size(), 8u);
  EXPECT_TRUE(GlobalMemory::Allocate(0));
  // Moving hands the block on; the block moved from is null.
  GlobalMemory taken = std::move(block);
  EXPECT_EQ(taken.Size(), 8u);
  EXPECT_TRUE(block.IsNull());
  EXPECT_EQ(block.Size(), 0u);
}

// A file written in pieces replaces the target only at Commit; a writer given up before
// leaves the target and no temporary file.
// A file whose folder is missing on a read-only file system: the folder cannot be made
// because the file system is read-only, and that is what the user is told, not that the
// folder is missing. The file system is a tmpfs mounted read-only in a mount namespace of
// a child process of its own.
TEST(AtomicFile, AMissingFolderOnAReadOnlyFileSystemIsToldAsReadOnly) {
  TempDir dir;
  const fs::path mountPoint = dir / "nurlesen";
  fs::create_directories(mountPoint);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
      _exit(77);
    MessageRecorder messages;
    const fs::path file = mountPoint / "Kolvane" / "einstellungen.dat";
    errno = 0;
    const bool written = WriteFileAtomically(file, "x");
    ReportUnsavedUserFile(file, errno);
    const std::vector<std::string> texts = messages.Texts();
    _exit(!written && texts.size() == 1 &&
                  texts[0].find("schreibgeschützten Datenträger") != std::string::npos &&
                  texts[0].find("fehlt") == std::string::npos
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a read-only file system";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AtomicFile, WriterReplacesOnlyAtCommit) {
  TempDir dir;
  auto file = dir / "doc.pdf";
  WriteFile(file, "old");
  {
    AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_TRUE(writer.Write("new "));
    ASSERT_TRUE(writer.Write("content"));
    EXPECT_EQ(writer.Position(), 11u);
    EXPECT_EQ(ReadFile(file), "old");
  }
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  AtomicFileWriter writer;
  ASSERT_TRUE(writer.Open(file));
  ASSERT_TRUE(writer.Write("new content"));
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(ReadFile(file), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
  // A folder in the target's place: the rename fails and says why.
  fs::create_directory(dir / "folder");
  ASSERT_TRUE(writer.Open(dir / "folder"));
  std::string error;
  EXPECT_FALSE(writer.Commit(&error));
  EXPECT_EQ(writer.LastError(), EISDIR);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kv
