#include "foundation/MemMgr.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/DiskSpaceMonitor.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Block = CPool::Block;

constexpr uint64_t kHeader = 23;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// Every test gets its own temporary folder, so the scratch file is easy to find.
class MemMgrTest : public testing::Test {
 protected:
  std::string ScratchPath(CMemMgr& mgr) { return static_cast<CHDDPool*>(mgr.GetPool(false))->GetPath(); }
  uint64_t OffsetOf(CMemMgr& mgr, uint32_t handle) { return mgr.GetBlock(handle)->offset; }
  const std::vector<Block>& Holes(CMemMgr& mgr) { return mgr.GetPool(false)->GetFreeBlocks(); }

  kv::test::PrivateTempFolder temp_;
};

// Applies a file-size limit for its lifetime; writes past it fail instead of killing
// the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(MemMgrTest, ScratchFileLivesForTheRunOnly) {
  std::string path;
  {
    CMemMgr mgr;
    EXPECT_EQ(CMemMgr::Instance(), &mgr);
    ASSERT_TRUE(mgr.Init());
    path = ScratchPath(mgr);
    EXPECT_EQ(fs::path(path).parent_path(), temp_.Path());
    EXPECT_EQ(fs::path(path).filename().string().rfind("~kvm", 0), 0u);
    EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings\\ScratchFiles", "File0"), path);

    EXPECT_EQ(mgr.Alloc(100, false), 1u);
    EXPECT_EQ(mgr.GetSize(1), 100u);
    EXPECT_EQ(mgr.GetError(), 0u);
    EXPECT_EQ(kv::test::ReadFile(path), std::string("kv_scratch_file_ver1.0\0", kHeader));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // parked contents are the user's own

    const std::string text = "Hochzeitseinladung";
    ASSERT_TRUE(mgr.Write(1, text.data(), text.size(), 10));
    std::string back(text.size(), '\0');
    ASSERT_TRUE(mgr.Read(1, back.data(), back.size(), 10));
    EXPECT_EQ(back, text);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(CMemMgr::Instance(), nullptr);
}

TEST_F(MemMgrTest, InvalidHandlesAndRanges) {
  CMemMgr mgr;
  mgr.Init();
  uint32_t h = mgr.Alloc(100, false);
  char buf[16] = {};
  for (uint32_t bad : {0u, 2u, 5000u, 70000u}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(mgr.IsValidHandle(bad));
    EXPECT_EQ(mgr.GetSize(bad), 0u);
    EXPECT_EQ(mgr.GetError(), 2u);
    mgr.GetSize(h);
    EXPECT_FALSE(mgr.Read(bad, buf, 1, 0));
    EXPECT_EQ(mgr.GetError(), 2u);
    mgr.GetSize(h);
    EXPECT_FALSE(mgr.Write(bad, buf, 1, 0));
    EXPECT_EQ(mgr.GetError(), 2u);
    mgr.GetSize(h);
    mgr.Free(bad);
    EXPECT_EQ(mgr.GetError(), 2u);
  }
  struct Case {
    bool write;
    uint64_t count;
    uint64_t offset;
    bool ok;
  } cases[] = {
      {true, 10, 95, false},
      {true, 10, 90, true},
      {false, 10, 90, true},
      {false, 0, 10, false},  // reading nothing is refused
      {true, 0, 50, true},    // writing nothing is fine
      {true, 1, 100, false},
      {false, 1, 101, false},
      // Ranges whose end wraps around must not pass the check.
      {true, 10, UINT64_MAX - 5, false},
      {false, UINT64_MAX, 1, false},
      {true, UINT64_MAX - 50, 60, false},
  };
  std::vector<char> data(100, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.write << " " << c.count << " @" << c.offset);
    bool ok = c.write ? mgr.Write(h, data.data(), c.count, c.offset) : mgr.Read(h, data.data(), c.count, c.offset);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_FALSE(mgr.Write(h, nullptr, 1, 0));
  EXPECT_FALSE(mgr.Alloc(10, true));  // there is no RAM pool
}

TEST_F(MemMgrTest, HolesAreReusedAsTheirSizesSay) {
  {
    CMemMgr mgr;
    mgr.Init();
    uint32_t a = mgr.Alloc(100, false), b = mgr.Alloc(50, false), c = mgr.Alloc(100, false);
    EXPECT_EQ(OffsetOf(mgr, a), kHeader);
    EXPECT_EQ(OffsetOf(mgr, c), kHeader + 150);
    mgr.Free(b);
    EXPECT_EQ(Holes(mgr), (std::vector<Block>{{123, 50}}));
    uint32_t d = mgr.Alloc(50, false);
    EXPECT_EQ(d, b);  // the lowest free handle
    EXPECT_EQ(OffsetOf(mgr, d), 123u);
    EXPECT_TRUE(Holes(mgr).empty());
  }
  {
    CMemMgr mgr;
    mgr.Init();
    mgr.Alloc(100, false);
    uint32_t b = mgr.Alloc(50, false);
    mgr.Alloc(100, false);
    mgr.Free(b);
    uint32_t d = mgr.Alloc(30, false);
    EXPECT_EQ(OffsetOf(mgr, d), 123u);
    EXPECT_EQ(Holes(mgr), (std::vector<Block>{{153, 20}}));
  }
  {
    // Holes of 40, 80 and 60 bytes in that order: a request for 50 takes the last larger
    // hole, one for 80 the exact one.
    CMemMgr mgr;
    mgr.Init();
    uint32_t h[6];
    for (uint64_t i = 0, sizes[] = {40, 1, 80, 1, 60, 1}; i < 6; ++i) h[i] = mgr.Alloc(sizes[i], false);
    uint64_t at40 = OffsetOf(mgr, h[0]), at80 = OffsetOf(mgr, h[2]), at60 = OffsetOf(mgr, h[4]);
    mgr.Free(h[0]);
    mgr.Free(h[2]);
    mgr.Free(h[4]);
    uint32_t fifty = mgr.Alloc(50, false);
    EXPECT_EQ(OffsetOf(mgr, fifty), at60);
    EXPECT_EQ(Holes(mgr), (std::vector<Block>{{at40, 40}, {at80, 80}, {at60 + 50, 10}}));
    uint32_t eighty = mgr.Alloc(80, false);
    EXPECT_EQ(OffsetOf(mgr, eighty), at80);
  }
}

TEST_F(MemMgrTest, FreedNeighboursMergeWithOneHoleOnly) {
  CMemMgr mgr;
  mgr.Init();
  uint32_t a = mgr.Alloc(100, false), b = mgr.Alloc(50, false), c = mgr.Alloc(100, false);
  mgr.Alloc(10, false);
  mgr.Free(a);
  mgr.Free(b);
  EXPECT_EQ(Holes(mgr), (std::vector<Block>{{23, 150}}));

  CMemMgr other;
  other.Init();
  a = other.Alloc(100, false), b = other.Alloc(50, false), c = other.Alloc(100, false);
  other.Alloc(10, false);
  other.Free(a);
  other.Free(c);
  other.Free(b);  // between two holes: joins the first one only
  EXPECT_EQ(Holes(other), (std::vector<Block>{{23, 150}, {173, 100}}));
  // The file never shrinks and the end never moves back.
  EXPECT_EQ(static_cast<CHDDPool*>(other.GetPool(false))->GetEnd(), 23u + 260u);
}

TEST_F(MemMgrTest, TableHolds4999Handles) {
  CMemMgr mgr;
  mgr.Init();
  for (uint32_t i = 1; i <= 4999; ++i) ASSERT_EQ(mgr.Alloc(1, false), i);
  EXPECT_EQ(mgr.Alloc(1, false), 0u);
  EXPECT_EQ(mgr.GetError(), 1u);
  mgr.Free(17);
  EXPECT_EQ(mgr.Alloc(1, false), 17u);
  EXPECT_EQ(mgr.GetError(), 0u);
}

TEST_F(MemMgrTest, DuplicateAndCopy) {
  CMemMgr mgr;
  mgr.Init();
  std::vector<uint8_t> bytes(3000);
  std::iota(bytes.begin(), bytes.end(), 0);
  uint32_t h = mgr.Alloc(bytes.size(), false);
  ASSERT_TRUE(mgr.Write(h, bytes.data(), bytes.size(), 0));
  uint32_t dup = mgr.Duplicate(h);
  ASSERT_NE(dup, 0u);
  EXPECT_NE(dup, h);
  std::vector<uint8_t> back(bytes.size());
  ASSERT_TRUE(mgr.Read(dup, back.data(), back.size(), 0));
  EXPECT_EQ(back, bytes);

  uint32_t small = mgr.Alloc(10, false);
  EXPECT_FALSE(mgr.Copy(small, h));
  EXPECT_FALSE(mgr.Copy(0, h));
  EXPECT_FALSE(mgr.Copy(h, 4321));
  EXPECT_EQ(mgr.Duplicate(0), 0u);
  EXPECT_EQ(mgr.Duplicate(4321), 0u);
  EXPECT_FALSE(mgr.IsLocked(h));
}

TEST_F(MemMgrTest, BlocksPastFourGibibytesKeepTheirBytes) {
  CMemMgr mgr;
  mgr.Init();
  // Nothing is written into the big block, so the file stays sparse.
  uint32_t big = mgr.Alloc(5 * kGiB, false);
  uint32_t far = mgr.Alloc(4096, false);
  ASSERT_NE(big, 0u);
  ASSERT_NE(far, 0u);
  EXPECT_EQ(OffsetOf(mgr, far), kHeader + 5 * kGiB);

  std::vector<uint8_t> pattern(4096);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(mgr.Write(far, pattern.data(), pattern.size(), 0));
  const std::string tail = "end of the big block";
  ASSERT_TRUE(mgr.Write(big, tail.data(), tail.size(), 5 * kGiB - tail.size()));

  std::vector<uint8_t> back(pattern.size());
  ASSERT_TRUE(mgr.Read(far, back.data(), back.size(), 0));
  EXPECT_EQ(back, pattern);
  std::string tailBack(tail.size(), '\0');
  ASSERT_TRUE(mgr.Read(big, tailBack.data(), tailBack.size(), 5 * kGiB - tail.size()));
  EXPECT_EQ(tailBack, tail);
  // Bytes never written read as zero; the start of the big block was not overwritten.
  std::vector<uint8_t> start(64, 0xAA);
  ASSERT_TRUE(mgr.Read(big, start.data(), start.size(), 0));
  EXPECT_EQ(start, std::vector<uint8_t>(64, 0));
  // The file is sparse: it spans past 5 GiB but takes only a few blocks of the disk.
  struct stat st {};
  ASSERT_EQ(::stat(ScratchPath(mgr).c_str(), &st), 0);
  EXPECT_GT(static_cast<uint64_t>(st.st_size), 5 * kGiB);
  EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, 1024u * 1024u);
}

TEST_F(MemMgrTest, FullDiskMakesWriteFailAndTellsTheUserOnce) {
  kv::MessageRecorder recorder;
  CMemMgr mgr;
  mgr.Init();
  uint32_t h = mgr.Alloc(100000, false);
  ASSERT_NE(h, 0u);
  std::vector<char> data(100000, 'k');
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(mgr.Write(h, data.data(), data.size(), 0));
    EXPECT_FALSE(mgr.Write(h, data.data(), data.size(), 0));
  }
  ASSERT_EQ(recorder.Messages().size(), 1u);
  EXPECT_NE(recorder.Messages()[0].text.find("der Datenträger ist voll"), std::string::npos);
  // With room again, the block takes its contents.
  EXPECT_TRUE(mgr.Write(h, data.data(), data.size(), 0));
}

TEST_F(MemMgrTest, ScratchFileThatCannotBeMadeGivesNoBlocks) {
  kv::MessageRecorder recorder;
  CMemMgr mgr;
  {
    FileSizeLimit limit(0);  // not even the header fits
    EXPECT_TRUE(mgr.Init());
  }
  EXPECT_EQ(mgr.Alloc(10, false), 0u);
  EXPECT_EQ(mgr.GetError(), 3u);
  EXPECT_EQ(mgr.Alloc(10, false), 0u);
  // One word about the scratch file, and one about the settings that would have named it
  // (their file could not be written under the same limit).
  std::vector<std::string> scratch, settings;
  for (const std::string& text : recorder.Texts())
    (text.find("Auslagerungsdatei") != std::string::npos ? scratch : settings).push_back(text);
  EXPECT_EQ(scratch.size(), 1u);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_NE(settings[0].find("konnte nicht gespeichert werden"), std::string::npos) << settings[0];
  // Nothing half-made is left behind.
  EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

TEST_F(MemMgrTest, StartUpRemovesTheScratchFileOfACrashedRun) {
  auto& settings = kv::SettingsStore::Instance();
  fs::path other = temp_ / "sub";
  fs::create_directories(other);
  struct Case {
    fs::path file;
    bool removed;
  } cases[] = {
      {temp_ / "~kvmAbC123.tmp", true},
      {temp_ / "sub" / ".." / "~kvmDef456.tmp", true},
      {temp_ / "sub" / "~kvmInSub.tmp", false},  // not directly in the temporary folder
      {temp_ / "letter.odt", false},             // not a scratch file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kv::test::WriteFile(c.file, "parked user content");
    ASSERT_TRUE(settings.WriteProfileString("Settings\\ScratchFiles", "File0", c.file.string()));
    {
      CMemMgr mgr;
      mgr.Init();
      EXPECT_NE(ScratchPath(mgr), c.file.string());
    }
    EXPECT_EQ(!fs::exists(c.file), c.removed);
  }
  // A folder of that name is left alone, too.
  fs::create_directories(temp_ / "~kvmFolder");
  settings.WriteProfileString("Settings\\ScratchFiles", "File0", (temp_ / "~kvmFolder").string());
  {
    CMemMgr mgr;
    mgr.Init();
  }
  EXPECT_TRUE(fs::is_directory(temp_ / "~kvmFolder"));
}

// Spins without sleeping; false after ten seconds.
bool WaitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

struct PostedReceiver : CDiskSpaceMonitor::Receiver {
  bool IsAlive() const override { return alive; }
  void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    posted.push_back({message, wParam, lParam});
  }
  std::atomic<bool> alive{true};
  std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> posted;
};

TEST_F(MemMgrTest, DiskSpaceMonitorMeasuresUntilStopped) {
  CDiskSpaceMonitor monitor;
  EXPECT_FALSE(monitor.IsMonitoring());
  EXPECT_FALSE(monitor.SetThreshold(5));
  EXPECT_FALSE(monitor.Stop());
  PostedReceiver receiver;
  monitor.SetPollPeriod(1);
  ASSERT_TRUE(monitor.Start(temp_.Path().string(), 1000, &receiver, CDiskSpaceMonitor::kCommandMessage, 77));
  EXPECT_TRUE(monitor.IsMonitoring());
  ASSERT_TRUE(WaitUntil([&] { return monitor.GetFreeSpace() != CDiskSpaceMonitor::kUnmeasured; }));
  uint64_t expected = 0;
  ASSERT_TRUE(CDiskSpaceMonitor::QueryFreeSpace(temp_.Path().string(), expected));
  EXPECT_GT(monitor.GetFreeSpace(), 0u);
  EXPECT_TRUE(monitor.SetThreshold(5000));
  EXPECT_EQ(monitor.GetThreshold(), 5000u);
  EXPECT_TRUE(monitor.Notify());
  EXPECT_EQ(receiver.posted.at(0), std::make_tuple(0x0111u, uintptr_t{77}, intptr_t{0}));
  EXPECT_TRUE(monitor.Stop());
  EXPECT_FALSE(monitor.IsMonitoring());
  EXPECT_FALSE(monitor.Stop());
  EXPECT_FALSE(monitor.Notify());  // the receiver is forgotten

  // A disk that cannot be asked ends the watch by itself; so does a receiver that is gone.
  ASSERT_TRUE(monitor.Start((temp_ / "missing").string(), 0, nullptr, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return !monitor.IsMonitoring(); }));
  receiver.alive = false;
  ASSERT_TRUE(monitor.Start(temp_.Path().string(), 0, &receiver, 0x400, 1));
  ASSERT_TRUE(WaitUntil([&] { return !monitor.IsMonitoring(); }));
  EXPECT_EQ(receiver.posted.size(), 1u);
}

}  // namespace
