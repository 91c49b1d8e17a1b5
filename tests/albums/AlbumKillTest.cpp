// Adding pictures to an album and moving items between albums killed at random moments:
// after each kill the albums are read anew, as the next start of the program reads them.
// Every archive opens, the pictures added are the first ones of those chosen, and every
// item moved is in the source album or in the target.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::TempDir;

class AlbumKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugins_.LoadPlugins(kv::test::BinDir());
    std::vector<std::string> extensions;
    plugins_.GetOpenExtensions(extensions);
    if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";
    settings_.WriteProfileInt("Settings", "PictureInstallType", 0);
    settings_.WriteProfileString("Settings", "PictureDataPath", (dir_ / "Fotos").string());
    settings_.WriteProfileInt("Settings", "FontInstallType", -1);
    fs::create_directories(dir_ / "Fotos");
  }

  // The program starting anew: a manager that reads the albums from the disk.
  void Restart() {
    manager_.reset();
    manager_ = std::make_unique<CKVObjMgr>(&settings_);
    ASSERT_TRUE(manager_->LoadResTypes());
    manager_->SetExtMgr(&plugins_);
    type_ = manager_->FindResType(0);
    ASSERT_NE(type_, nullptr);
  }
  CKVAlbum* Album(const std::string& title) {
    CKVAlbum* album = type_->FindAlbum(title);
    if (album && !album->IsLoaded()) EXPECT_TRUE(manager_->LoadAlbum(album)) << title;
    return album;
  }
  static std::vector<std::string> Titles(const CKVAlbum* album) {
    std::vector<std::string> titles;
    if (album)
      for (const CKVObj* obj : album->GetObjList()) titles.push_back(obj->GetTitle());
    return titles;
  }
  // Every album archive of the user's data opens and lists what its index names.
  void ExpectArchivesOpen() {
    std::list<CKVAlbum*> albums;
    type_->GetAlbums(albums, true);
    for (CKVAlbum* album : albums) {
      const fs::path archive = album->ArchivePathForReading();
      if (!fs::exists(archive)) continue;
      kv::ZipReader zip(archive);
      EXPECT_TRUE(zip.IsOpen()) << archive;
      for (const CKVObj* obj : album->GetObjList()) EXPECT_TRUE(zip.HasEntry(obj->GetXmlName())) << obj->GetTitle();
    }
  }
  // Runs `work` in a child that reports each finished step on a pipe and kills it after a
  // random number of steps below `steps` (and a random moment more). True when it was
  // killed before it finished.
  template <typename Work>
  bool RunKilled(int steps, Work work) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      work([&] {
        const char step = 's';
        if (::write(pipeEnds[1], &step, 1) != 1) ::_exit(2);
      });
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::uniform_int_distribution<int> after(1, std::max(1, steps - 1));
    std::uniform_int_distribution<int> extra(0, 3000);
    const int killAfter = after(random_);
    int done = 0;
    char step = 0;
    while (done < killAfter && ::read(pipeEnds[0], &step, 1) == 1) ++done;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(extra(random_));
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(child, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  CExtMgr plugins_;
  TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  CResType* type_ = nullptr;
  kv::MessageRecorder messages_;
  std::mt19937 random_{20261215};
};

void WriteBmp(const fs::path& path, int index) {
  auto picture = CPictureInfo::CreateFilled(CSize(8 + index % 5, 8), RGB(index, 255 - index, 40), 24);
  int bytes = 0;
  kv::GlobalMemory bmp = picture->CreateGlobalBmpFile(&bytes);
  ASSERT_TRUE(bmp && bytes > 0);
  kv::test::WriteFile(path, std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(bytes)));
}

std::string PictureTitle(int index) { return kv::Format("p%03d", index); }

TEST_F(AlbumKillTest, AddingPicturesKilledLeavesTheFirstOfThemInTheAlbum) {
  constexpr int kChosen = 200;
  for (int i = 0; i < kChosen; ++i) WriteBmp(dir_ / "Fotos" / (PictureTitle(i) + ".bmp"), i);
  Restart();
  ASSERT_TRUE(type_->CreateAlbum("Neu", true));
  int killed = 0;
  for (int run = 0; run < 2; ++run) {
    Restart();
    CKVAlbum* album = Album("Neu");
    ASSERT_NE(album, nullptr);
    const int start = album->GetObjCount();
    // Kills fall among the next few adds: each add writes the whole archive anew.
    killed += RunKilled(12, [&](auto stepDone) {
      for (int i = start; i < kChosen; ++i) {
        CKVObj* obj = manager_->CreateObjFromFile(type_, true, false, (dir_ / "Fotos" / (PictureTitle(i) + ".bmp")).string());
        if (!obj) ::_exit(3);
        obj->SetTitle(PictureTitle(i));
        if (!album->AddObj(obj)) ::_exit(4);
        stepDone();
      }
    });
    Restart();
    ExpectArchivesOpen();
    const std::vector<std::string> titles = Titles(Album("Neu"));
    ASSERT_GE(int(titles.size()), start) << "run " << run;
    for (size_t i = 0; i < titles.size(); ++i) ASSERT_EQ(titles[i], PictureTitle(int(i))) << "run " << run;
  }
  EXPECT_GT(killed, 0);
}

TEST_F(AlbumKillTest, MovingItemsKilledLeavesEachInTheSourceOrTheTarget) {
  constexpr int kItems = 50;
  Restart();
  ASSERT_TRUE(type_->CreateAlbum("Quelle", true));
  ASSERT_TRUE(type_->CreateAlbum("Ziel", true));
  std::set<std::string> all;
  CKVAlbum* source = Album("Quelle");
  ASSERT_NE(source, nullptr);
  for (int i = 0; i < kItems; ++i) {
    const fs::path file = dir_ / "Fotos" / (PictureTitle(i) + ".bmp");
    WriteBmp(file, i);
    CKVObj* obj = manager_->CreateObjFromFile(type_, true, false, file.string());
    ASSERT_NE(obj, nullptr);
    obj->SetTitle(PictureTitle(i));
    ASSERT_TRUE(source->AddObj(obj));
    all.insert(PictureTitle(i));
  }
  // Items without thumbnails keep the archives small, so that a run is short. As a drag
  // does it: every item into the target first, then out of the source those the
  // target took.
  for (int run = 0; run < 2; ++run) {
    Restart();
    source = Album("Quelle");
    CKVAlbum* target = Album("Ziel");
    ASSERT_TRUE(source && target);
    const std::vector<CKVObj*> items(source->GetObjList().begin(), source->GetObjList().end());
    const bool killed = RunKilled(2 * int(items.size()), [&](auto stepDone) {
      std::vector<CKVObj*> taken;
      for (CKVObj* obj : items) {
        CKVObj* clone = obj->Clone();
        if (clone && target->AddObj(clone)) taken.push_back(obj);
        stepDone();
      }
      for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        if (!source->RemoveObj(*it, false)) ::_exit(5);
        stepDone();
      }
    });
    EXPECT_TRUE(killed) << "run " << run;
    Restart();
    ExpectArchivesOpen();
    const std::vector<std::string> left = Titles(Album("Quelle"));
    const std::vector<std::string> moved = Titles(Album("Ziel"));
    std::set<std::string> found(left.begin(), left.end());
    found.insert(moved.begin(), moved.end());
    EXPECT_EQ(found, all) << "run " << run;
    EXPECT_EQ(std::set<std::string>(left.begin(), left.end()).size(), left.size()) << "run " << run;
  }
}

}  // namespace
