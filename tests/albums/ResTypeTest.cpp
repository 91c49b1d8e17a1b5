/*
 * Exercises a CResType's album list together with the archives in its folder and the list file
 * "albums.dat". A test changes the list through the type, then inspects the files on disk, often
 * by reading them back into a second type over the same folder, so memory and disk are compared.
 * One test works with the installed and user data folders instead of a single temporary folder, so
 * it has to restore the program folder and clean up the user data itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/ResType.h"
#include "foundation/PictureInfo.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

class PlainAlbum : public CKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new CKVObj; }
};

// Two types made for one folder share nothing but the files there: a new type learns of existing
// albums through ReadAlbumsDat. The extension set here is the one that ends generated names such
// as "\album0.zip".
std::unique_ptr<CResType> MakeType(const std::string& folder) {
  auto type = std::make_unique<CResType>(0, "Fotos", 0);
  type->SetFolder(folder);
  type->SetExtension("zip");
  type->SetAlbumFactory([] { return new PlainAlbum; });
  return type;
}

// Keeps the list order, so comparing the result checks the sequence of albums as well as their
// titles.
std::vector<std::string> Titles(const CResType& type) {
  std::vector<std::string> titles;
  for (const CKVAlbum* a : type.GetAlbumList()) titles.push_back(a->GetTitle());
  return titles;
}

TEST(ResTypeTest, NewAlbumsTakeFreeNamesAndTitles) {
  TempDir dir;
  auto type = MakeType(dir.Path().string());
  EXPECT_EQ(type->GetNewAlbumName(), "\\album0.zip");
  kv::test::WriteFile(dir / "album0.zip", "x");
  kv::test::WriteFile(dir / "album2.zip", "x");
  // With numbers 0 and 2 taken, the gap at 1 is filled instead of going on to 3. No album is in
  // the list yet, so the files on disk alone decide.
  EXPECT_EQ(type->GetNewAlbumName(), "\\album1.zip");
  fs::remove(dir / "album0.zip");
  fs::remove(dir / "album2.zip");

  ASSERT_TRUE(type->CreateAlbum("Urlaub", true));
  ASSERT_TRUE(type->CreateAlbum("urlaub (2)", false));
  // Titles are compared without regard to case, so "URLAUB" clashes with "Urlaub". For the same
  // reason "urlaub (2)" blocks the first numbered variant below, and MakeUniqueTitle goes on to
  // "(3)".
  EXPECT_FALSE(type->CreateAlbum("URLAUB", false));
  EXPECT_EQ(type->MakeUniqueTitle("Urlaub"), "Urlaub (3)");
  EXPECT_EQ(type->GetAlbumList().back()->GetFileName(), "\\album1.zip");
  std::list<CKVAlbum*> users;
  // The flag selects albums by the second argument of CreateAlbum: only "Urlaub" was created with
  // true, so it alone is returned.
  type->GetAlbums(users, true);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users.front()->GetTitle(), "Urlaub");

  // Special albums are never written to "albums.dat".
  auto* hdd = new PlainAlbum;
  hdd->SetTitle("- von Festplatte -");
  type->SetHddAlbum(hdd);
  EXPECT_TRUE(type->IsSpecialAlbum(hdd));
  // The special album's title still counts as taken, again ignoring case, although the album gets
  // no entry in the list file.
  EXPECT_FALSE(type->IsTitleUnique("- VON FESTPLATTE -"));
  ASSERT_TRUE(type->WriteAlbumsDat());
  const std::string dat = kv::test::ReadFile(dir / "albums.dat");
  EXPECT_NE(dat.find("<ALBUM path=\"\\album0.zip\"/>"), std::string::npos) << dat;
  EXPECT_NE(dat.find("<ALBUM path=\"\\album1.zip\"/>"), std::string::npos) << dat;
  EXPECT_EQ(dat.find("Festplatte"), std::string::npos);

  auto again = MakeType(dir.Path().string());
  ASSERT_TRUE(again->ReadAlbumsDat());
  // The ALBUM entries hold just a path, so the titles seen here come from the archives, in the
  // order of the list file.
  EXPECT_EQ(Titles(*again), (std::vector<std::string>{"Urlaub", "urlaub (2)"}));

  // Deleting removes archive and entry.
  ASSERT_TRUE(again->DeleteAlbum(again->GetAlbumList().front()));
  EXPECT_FALSE(fs::exists(dir / "album0.zip"));
  EXPECT_EQ(kv::test::ReadFile(dir / "albums.dat").find("album0"), std::string::npos);
}

TEST(ResTypeTest, SortingAndMovingRewriteAlbumsDat) {
  TempDir dir;
  auto type = MakeType(dir.Path().string());
  for (const char* t : {"b", "C", "a"}) ASSERT_TRUE(type->CreateAlbum(t, true));
  const auto dat = dir / "albums.dat";
  CKVAlbum* first = type->GetAlbumList().front();
  CKVAlbum* last = type->GetAlbumList().back();
  // CreateAlbum has already written the list file, so this is a valid state to compare with. The
  // refused moves at both ends must leave it byte for byte the same.
  const std::string before = kv::test::ReadFile(dat);
  EXPECT_FALSE(type->MoveAlbumUp(first));
  EXPECT_FALSE(type->MoveAlbumDown(last));
  EXPECT_EQ(kv::test::ReadFile(dat), before);
  EXPECT_TRUE(type->MoveAlbumToTop(last));
  EXPECT_EQ(Titles(*type), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_TRUE(type->SortAlbums(2, false));
  // The order is descending and ignores case. Comparing by character code would put "C" last,
  // because capitals come before small letters.
  EXPECT_EQ(Titles(*type), (std::vector<std::string>{"C", "b", "a"}));
  auto again = MakeType(dir.Path().string());
  ASSERT_TRUE(again->ReadAlbumsDat());
  EXPECT_EQ(Titles(*again), (std::vector<std::string>{"C", "b", "a"}));
  // The result follows the position in the list, not the alphabet: "C" stands first and gives -1
  // against "a".
  EXPECT_EQ(again->CompareAlbums(again->GetAlbumList().front(), again->GetAlbumList().back()), -1);
  EXPECT_EQ(again->CompareAlbums(again->GetAlbumList().back(), again->GetAlbumList().front()), 1);
}

TEST(ResTypeTest, DamagedAlbumsDatAndMissingAlbumsAreSkipped) {
  TempDir dir;
  auto type = MakeType(dir.Path().string());
  // A well-formed list still reads successfully when an archive is missing or an element is
  // unknown; such entries are left out. Text that is not XML makes the read itself fail.
  kv::test::WriteFile(dir / "albums.dat", "<ALBUMS><ALBUM path=\"\\fehlt.zip\"/><X/></ALBUMS>");
  EXPECT_TRUE(type->ReadAlbumsDat());
  EXPECT_TRUE(type->GetAlbumList().empty());
  kv::test::WriteFile(dir / "albums.dat", "kein xml <<<");
  EXPECT_FALSE(type->ReadAlbumsDat());
}

TEST(ResTypeTest, ChangesGoToTheUserCopyAndLeaveInstalledDataAlone) {
  TempDir program;
  // The program folder is a process-wide setting, so the old value is kept for restoring at the
  // end.
  const fs::path oldProgram = kv::ProgramFolder();
  kv::SetProgramFolder(program.Path());
  const std::string folder = "\\UeberlagerungTest";
  {
    // The installed data, as the build stages them.
    auto installed = MakeType(folder);
    const fs::path saved = kv::UserDataFolder() / "UeberlagerungTest";
    // CreateAlbum writes below the user data folder. The files are then moved into the program
    // folder and the user folder is removed, so the next type finds only the installed copy.
    ASSERT_TRUE(installed->CreateAlbum("Natur", false));
    fs::create_directories(program / "UeberlagerungTest");
    for (const char* f : {"albums.dat", "album0.zip"}) fs::rename(saved / f, program / "UeberlagerungTest" / f);
    fs::remove_all(saved);
  }
  const std::string installedZip = kv::test::ReadFile(program / "UeberlagerungTest/album0.zip");
  auto type = MakeType(folder);
  ASSERT_TRUE(type->ReadAlbumsDat());
  ASSERT_EQ(Titles(*type), (std::vector<std::string>{"Natur"}));
  CKVAlbum* album = type->GetAlbumList().front();
  auto* item = new CKVObj;
  item->SetUrl("/bilder/baum.jpg");
  item->SetTitle("Baum");
  // AddObj stores the change itself; no separate save follows. It must write to the user data
  // folder and leave the installed archive's bytes as they were.
  ASSERT_TRUE(album->AddObj(item));
  EXPECT_EQ(kv::test::ReadFile(program / "UeberlagerungTest/album0.zip"), installedZip);
  const fs::path user = kv::UserDataFolder() / "UeberlagerungTest/album0.zip";
  ASSERT_TRUE(fs::exists(user));
  // A fresh album that knows only folder and file name finds the item, so the user's archive is
  // preferred to the installed one, which holds no items.
  PlainAlbum reread;
  reread.SetTypeFolder("UeberlagerungTest");
  reread.SetFileName("\\album0.zip");
  ASSERT_TRUE(reread.LoadObjects(nullptr, nullptr));
  ASSERT_EQ(reread.GetObjCount(), 1);
  EXPECT_EQ(reread.GetFirstObj()->GetTitle(), "Baum");
  // This folder lies outside the temporary directory. If it stayed, a later run would find the
  // user's copy before the installed one.
  fs::remove_all(kv::UserDataFolder() / "UeberlagerungTest");
  kv::SetProgramFolder(oldProgram);
}

}  // namespace

namespace {
TEST(ResTypeTest, CopiesPicturesAndPathsInsideTheType) {
  TempDir dir;
  auto type = MakeType(dir.Path().string());
  ASSERT_TRUE(type->CreateAlbum("Urlaub", true));
  CKVAlbum* album = type->GetAlbumList().front();
  auto* item = new CKVObj;
  item->SetUrl("/a.jpg");
  ASSERT_TRUE(album->AddObj(item));
  CKVAlbum* copy = type->DuplicateAlbum(album);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetFileName(), "\\album1.zip");
  EXPECT_EQ(copy->GetObjCount(), 1);
  // A duplicate keeps the title of its source, although CreateAlbum would refuse the same title.
  // The file name is what tells the two apart.
  EXPECT_EQ(copy->GetTitle(), "Urlaub");
  EXPECT_NE(kv::test::ReadFile(dir / "albums.dat").find("album1.zip"), std::string::npos);

  EXPECT_EQ(type->GetNewImagePath("png"), dir / "images/image0.png");
  kv::test::WriteFile(dir / "images/image0.png", "x");
  // The number depends on which files exist: once image0.png is there, the next call moves on to
  // 1.
  EXPECT_EQ(type->GetNewImagePath("png"), dir / "images/image1.png");
  EXPECT_TRUE(type->ContainsPath((dir / "images/image0.png").string()));
  // ".." is resolved before the comparison, so a detour through "x" still counts as inside. The
  // next check appends "X" to the folder name, a sibling that a bare text prefix test would
  // accept.
  EXPECT_TRUE(type->ContainsPath((dir / "x/../images/a.png").string()));
  EXPECT_FALSE(type->ContainsPath((dir.Path().string() + "X/a.png")));
  EXPECT_FALSE(type->ContainsPath("/etc/passwd"));
}
}  // namespace

namespace {
// "albums.dat" that cannot be replaced (a folder with content in its place): every step
// that changes the list is undone, and no archive goes or stays behind.
TEST(ResTypeTest, AFailedListWriteUndoesCreateDuplicateAndDelete) {
  TempDir dir;
  auto type = MakeType(dir.Path().string());
  ASSERT_TRUE(type->CreateAlbum("Urlaub", true));
  CKVAlbum* album = type->GetAlbumList().front();
  const fs::path archive = dir / "album0.zip";
  ASSERT_TRUE(fs::exists(archive));
  fs::remove(dir / "albums.dat");
  fs::create_directories(dir / "albums.dat");
  // An empty folder could be deleted like a file by fs::remove; the file inside prevents that.
  kv::test::WriteFile(dir / "albums.dat" / "belegt", "x");

  EXPECT_FALSE(type->DeleteAlbum(album));
  EXPECT_TRUE(fs::exists(archive));
  ASSERT_EQ(type->GetAlbumList().size(), 1u);
  // Comparing the pointer shows that the same album object is kept in the list, so callers may go
  // on using it after a failed delete.
  EXPECT_EQ(type->GetAlbumList().front(), album);

  EXPECT_FALSE(type->CreateAlbum("Neu", true));
  EXPECT_EQ(type->DuplicateAlbum(album), nullptr);
  EXPECT_EQ(Titles(*type), (std::vector<std::string>{"Urlaub"}));
  // Both failed calls would have used album1.zip, so its absence shows that the archive was taken
  // back too. The names are sorted because directory_iterator gives no fixed order.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.Path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"album0.zip", "albums.dat"}));
}
}  // namespace
