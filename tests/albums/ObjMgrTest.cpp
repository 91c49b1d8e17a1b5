/*
 * Exercises CKVObjMgr against a minimal album and item whose load state is a plain flag. Every
 * test gives the manager a settings store of its own in a temporary folder, so the resource types,
 * albums and caches depend only on what the test wrote there. The cache tests build zip archives
 * with MakeAlbum, load them through LoadAlbumObjects and LoadObjData, and then compare the
 * manager's lists of loaded items and albums with the state of the objects. Albums are declared
 * after the manager and so are destroyed while it still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "albums/TextAlbum.h"
#include "foundation/WIAMgr.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

// An item whose load state is one public flag. LoadData cannot fail and FreeData only lowers the
// flag, so a test can see an eviction on the item itself, which stays alive.
class DataItem : public CKVObj {
 public:
  bool LoadData() override {
    loaded = true;
    return true;
  }
  void FreeData() override { loaded = false; }
  bool IsDataLoaded() const override { return loaded; }
  bool loaded = false;
};

class DataAlbum : public CKVAlbum {
 public:
  // Each item created through this album is a DataItem. The cache test relies on that when it
  // casts the loaded items back with static_cast.
  CKVObj* CreateObj() const override { return new DataItem; }
};

TEST(ObjMgrTest, ResourceTypesFollowTheProfileInTheirFixedOrder) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  // The values are written in another order than the ids expected below (12, 0, 6, 3 against 0, 3,
  // 6, 12), so a result that merely followed the order of writing would fail.
  for (const char* value : {"TextInstallType", "PictureInstallType", "BackgroundInstallType", "ClipartInstallType"})
    settings.WriteProfileInt("Settings", value, 0);
  // A name in the settings replaces the built-in one: type 3 becomes "Bildchen", while type 0,
  // which has no name value here, keeps "Fotos".
  settings.WriteProfileString("Settings", "ClipartName", "Bildchen");
  CKVObjMgr mgr(&settings);
  // The mode is on until LoadResTypes has run. Without an "ST" value loading switches it off; with
  // one, as for the second manager below, it stays on.
  EXPECT_TRUE(mgr.IsAuthoringMode());
  ASSERT_TRUE(mgr.LoadResTypes());
  EXPECT_FALSE(mgr.IsAuthoringMode());
  std::list<CResType*> types;
  mgr.GetResTypes(types);
  std::vector<int> ids;
  for (const CResType* t : types) ids.push_back(t->GetId());
  // Fonts are there unless their value says -1; outlines, mats and the others are absent.
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 6, 12, 13}));
  EXPECT_EQ(mgr.FindResType(3)->GetName(), "Bildchen");
  EXPECT_EQ(mgr.FindResType(0)->GetName(), "Fotos");
  EXPECT_EQ(mgr.FindResType(13)->GetFolder(), "\\fonts");
  EXPECT_EQ(mgr.FindResType(8), nullptr);
  // Five types are present, so positions run from 0 to 4 and 5 is the first one past the end.
  EXPECT_EQ(mgr.GetResTypeAt(5), nullptr);
  EXPECT_FALSE(mgr.ResTypesNeedInstallPath());

  // A second manager loads the changed settings from scratch. Fonts are the one type that needs no
  // value to be present, so it takes an explicit -1 to remove them.
  settings.WriteProfileString("Settings", "ST", "x");
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  CKVObjMgr second(&settings);
  second.LoadResTypes();
  EXPECT_TRUE(second.IsAuthoringMode());
  EXPECT_EQ(second.FindResType(13), nullptr);
}

// Makes an album archive with `count` items and returns the loaded album.
std::unique_ptr<DataAlbum> MakeAlbum(const TempDir& dir, const std::string& file, int count) {
  auto album = std::make_unique<DataAlbum>();
  album->SetTypeFolder(dir.Path());
  // Callers pass a name with a leading backslash, such as "\\album0.zip", meant below the type
  // folder. Both parts are set before the index is written.
  album->SetFileName(file);
  EXPECT_TRUE(album->CreateXml());
  EXPECT_TRUE(album->SaveIndex());
  for (int i = 0; i < count; ++i) {
    // The album receives the raw pointer through AddObj; nothing here deletes it.
    auto* item = new DataItem;
    item->SetUrl("/b/" + std::to_string(i) + ".jpg");
    EXPECT_TRUE(album->AddObj(item));
  }
  // Empties the album in memory but leaves the archive as it is, so a later LoadAlbumObjects has
  // to read the items back from the file.
  album->DeleteObjects();
  return album;
}

TEST(ObjMgrTest, ItemCacheEvictsTheOldestAtTwentyOne) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  auto album = MakeAlbum(dir, "\\album0.zip", 22);
  ASSERT_TRUE(mgr.LoadAlbumObjects(album.get(), nullptr, nullptr));
  // The pointers stay usable after an eviction, because the item cache frees an item's data and
  // not the item. That is why items[0] can still be asked for its flag.
  std::vector<DataItem*> items;
  for (CKVObj* o : album->GetObjList()) items.push_back(static_cast<DataItem*>(o));
  ASSERT_EQ(items.size(), 22u);
  // Twenty loads fill the cache exactly to its limit, so items[0] must still be loaded afterwards.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(mgr.LoadObjData(items[i]));
  EXPECT_EQ(mgr.GetLoadedObjList().size(), 20u);
  EXPECT_TRUE(items[0]->loaded);
  ASSERT_TRUE(mgr.LoadObjData(items[5]));  // already cached: keeps its place
  // The 21st distinct item pushes out the front entry, items[0]. The list then runs from items[1]
  // to items[20], which is again 20 entries.
  ASSERT_TRUE(mgr.LoadObjData(items[20]));
  EXPECT_FALSE(items[0]->loaded);
  EXPECT_TRUE(items[1]->loaded);
  EXPECT_EQ(mgr.GetLoadedObjList().size(), 20u);
  EXPECT_EQ(mgr.GetLoadedObjList().front(), items[1]);

  // Temporary items stay out of the cache and are deleted on release.
  auto* temp = new DataItem;
  temp->SetPersistent(false);
  ASSERT_TRUE(mgr.LoadObjData(temp));
  EXPECT_EQ(std::count(mgr.GetLoadedObjList().begin(), mgr.GetLoadedObjList().end(), temp), 0);
  EXPECT_TRUE(mgr.ReleaseObj(temp));
  // items[21] was not loaded through LoadObjData, yet releasing it succeeds and leaves it at index
  // 21 of its album.
  EXPECT_TRUE(mgr.ReleaseObj(items[21]));  // persistent: survives
  EXPECT_EQ(album->GetObjIndex(items[21]), 21);
}

TEST(ObjMgrTest, HostileAlbumIndexIsRefusedQuickly) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  kv::MessageRecorder messages;
  for (const kv::test::HostileXml& hostile : kv::test::HostileIndexes("ALBUM")) {
    SCOPED_TRACE(hostile.what);
    // Each round overwrites the same archive and uses a new album, so the outcome of one hostile
    // index cannot carry over to the next.
    ASSERT_TRUE(kv::WriteZipArchive(dir / "album0.zip", {{"index.xml", hostile.text}}));
    DataAlbum album;
    album.SetTypeFolder(dir.Path());
    album.SetFileName("\\album0.zip");
    // The time is measured because a refusal alone is not enough: an index that is turned down
    // only after long parsing fails the test as well.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mgr.LoadAlbumObjects(&album, nullptr, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kv::test::kHostileRefusalBound);
    // A refused index must not leave a half-filled album, so both the loaded state and the item
    // count are checked.
    EXPECT_FALSE(album.IsLoaded());
    EXPECT_EQ(album.GetObjCount(), 0);
  }
}

TEST(ObjMgrTest, AlbumCacheEvictsTheOldestAtSix) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  std::vector<std::unique_ptr<DataAlbum>> albums;
  for (int i = 0; i < 6; ++i) albums.push_back(MakeAlbum(dir, "\\album" + std::to_string(i) + ".zip", 1));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(mgr.LoadAlbumObjects(albums[i].get(), nullptr, nullptr));
  EXPECT_TRUE(albums[0]->IsLoaded());
  // The limit is five albums, so the sixth load evicts albums[0]. Unlike an item eviction this
  // also drops the album's items, and its count goes from 1 to 0. Item pointers taken from that
  // album earlier must not be used any more.
  ASSERT_TRUE(mgr.LoadAlbumObjects(albums[5].get(), nullptr, nullptr));
  EXPECT_FALSE(albums[0]->IsLoaded());
  EXPECT_EQ(albums[0]->GetObjCount(), 0);
  EXPECT_TRUE(albums[1]->IsLoaded());
  EXPECT_EQ(mgr.GetLoadedAlbumList().size(), 5u);
  EXPECT_EQ(mgr.GetLoadedAlbumList().front(), albums[1].get());
}

// Run under AddressSanitizer: items and albums deleted while cached must not be touched
// by a later eviction.
TEST(ObjMgrTest, DeletingWhileCachedLeavesNothingBehind) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  auto album = MakeAlbum(dir, "\\album0.zip", 21);
  ASSERT_TRUE(mgr.LoadAlbumObjects(album.get(), nullptr, nullptr));
  // 21 items pass through a cache of 20, so the last load evicts the first item and the other 20
  // stay cached.
  for (CKVObj* o : album->GetObjList()) mgr.LoadObjData(o);
  CKVObj* doomed = album->GetObjList().front() == mgr.GetLoadedObjList().front() ? *std::next(album->GetObjList().begin())
                                                                                   : album->GetFirstObj();
  ASSERT_TRUE(album->RemoveObj(doomed, false));
  // The album goes while its items sit in the cache.
  album.reset();
  // The destroyed album has to take itself and its items out of both lists. An entry left behind
  // would be a dangling pointer that a later eviction follows.
  EXPECT_TRUE(mgr.GetLoadedObjList().empty());
  EXPECT_TRUE(mgr.GetLoadedAlbumList().empty());

  std::vector<std::unique_ptr<DataAlbum>> others;
  // Seven albums with three items each pass both limits, 7 against 5 albums and 21 against 20
  // items. In between, album 2 (others[1]) is emptied at i == 3 and album 1 (others[0]) is
  // destroyed at i == 4.
  for (int i = 1; i <= 7; ++i) {
    others.push_back(MakeAlbum(dir, "\\album" + std::to_string(i) + ".zip", 3));
    ASSERT_TRUE(mgr.LoadAlbumObjects(others.back().get(), nullptr, nullptr));
    for (CKVObj* o : others.back()->GetObjList()) mgr.LoadObjData(o);
    if (i == 3) others[1]->DeleteObjects();  // emptied while cached
    if (i == 4) others[0].reset();
  }
  // others[0] has been null since i == 4, hence the check. An album evicted in the meantime has an
  // empty list and contributes nothing.
  for (auto& a : others)
    if (a)
      for (CKVObj* o : a->GetObjList()) mgr.LoadObjData(o);
  // The deletions can leave the lists below their limits, so only the upper bounds are checked. A
  // stale entry shows up as a sanitizer report during the loads above.
  EXPECT_LE(mgr.GetLoadedObjList().size(), 20u);
  EXPECT_LE(mgr.GetLoadedAlbumList().size(), 5u);
}

}  // namespace

namespace {
TEST(ObjMgrTest, ItemUrlsBecomeRelativeInsideTheTypeFolder) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  CResType type(0, "Fotos", 0);
  type.SetFolder((dir / "Fotos").string());
  fs::create_directories(dir / "Fotos/Bilder");
  kv::test::WriteFile(dir / "Fotos/Bilder/Foto.BMP", "x");
  struct Case {
    std::string path;
    bool relative;
    std::string url;
  };
  // Inside the type folder the url loses the folder, turns to lower case and gets backslashes,
  // after "." and ".." are resolved. "FotosX" shares its first letters with "Fotos" but is another
  // folder, so a plain prefix comparison would wrongly accept it. Paths outside are kept exactly
  // as given.
  const Case cases[] = {
      {(dir / "Fotos/Bilder/Foto.BMP").string(), true, "\\bilder\\foto.bmp"},
      {(dir / "Fotos/./Bilder/../Bilder/Foto.BMP").string(), true, "\\bilder\\foto.bmp"},
      {(dir / "FotosX/a.bmp").string(), false, (dir / "FotosX/a.bmp").string()},
      {"/anderswo/b.bmp", false, "/anderswo/b.bmp"},
  };
  for (const Case& c : cases) {
    CKVObj obj;
    mgr.SetObjUrl(&type, &obj, c.path);
    EXPECT_EQ(obj.IsRelativePath(), c.relative) << c.path;
    EXPECT_EQ(obj.GetUrl(), c.url) << c.path;
  }
  // A relative url finds its file again, whatever the letter case on disk.
  CKVObj found;
  mgr.SetObjUrl(&type, &found, (dir / "Fotos/Bilder/Foto.BMP").string());
  EXPECT_EQ(mgr.GetObjFilePath(&found), (dir / "Fotos/Bilder/Foto.BMP").string());

  std::unique_ptr<CKVObj> made(mgr.CreateObjFromFile(&type, false, true, (dir / "Fotos/Bilder/Foto.BMP").string()));
  ASSERT_NE(made, nullptr);
  // Both names append to the full file name, extension and letter case included, so Foto.BMP and
  // Foto.jpg would not share an XML or thumbnail name.
  EXPECT_EQ(made->GetXmlName(), "Foto.BMP.xml");
  EXPECT_EQ(made->GetThumbnailName(), "Foto.BMP.thumb.bmp");
  EXPECT_NE(made->GetCrc(), 0u);
  EXPECT_FALSE(made->IsPersistent());
  EXPECT_TRUE(mgr.CheckObjCrc(made.get()));
  // The new content has the same length, one byte, so only a checksum over the content can notice
  // the change.
  kv::test::WriteFile(dir / "Fotos/Bilder/Foto.BMP", "y");
  EXPECT_FALSE(mgr.CheckObjCrc(made.get()));
}

TEST(ObjMgrTest, FiltersAndSortChoices) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  // No resource types were loaded into this manager, so the filters depend on the type id alone.
  // An id without a filter gives an empty string.
  EXPECT_EQ(mgr.GetFileFilter(9, true), "");
  EXPECT_EQ(mgr.GetFileFilter(8, true), "Bitmap Datei 1BPP (*.bmp)|*.bmp||");
  EXPECT_EQ(mgr.GetFileFilter(12, true), "Textdateien (*.txt)|*.txt||");
  std::list<_tSORT_ALGORITHM*> list;
  CResType type(0, "Fotos", 0);
  mgr.FillSortAlgorithms(&type, list);
  CKVTextAlbum texts;
  mgr.FillSortAlgorithms(static_cast<CKVAlbum*>(&texts), list);
  std::vector<std::pair<int, std::string>> got;
  // The caller owns the entries that FillSortAlgorithms allocates, so id and label are copied
  // before each one is deleted.
  for (auto* s : list) {
    got.emplace_back(s->id, s->label);
    delete s;
  }
  // The second call appends to the same list: three entries for the photo type, then two for the
  // text album. Ids are not unique across them, since 2 is "nach Titel" in one and "nach Text" in
  // the other.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{2, "nach Titel"},
                                                            {1, "nach Autor"},
                                                            {0, "Benutzerdefiniert..."},
                                                            {2, "nach Text"},
                                                            {0, "Benutzerdefiniert..."}}));
}
}  // namespace

namespace {
TEST(ObjMgrTest, SpecialAlbumsComeBeforeTheOrdinaryOnes) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  for (const char* value : {"PictureInstallType", "DPBackgroundInstallType", "TextInstallType", "AttributeInstallType"})
    settings.WriteProfileInt("Settings", value, 0);
  settings.WriteProfileString("Settings", "PictureDataPath", (dir / "Fotos").string());
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  CResType* photos = mgr.FindResType(0);
  ASSERT_TRUE(mgr.CreateAlbum(photos, "Urlaub", true));
  std::list<CKVAlbum*> list;
  mgr.GetTypeAlbums(photos, list, 2);
  std::vector<std::string> titles;
  for (const CKVAlbum* a : list) titles.push_back(a->GetTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"- von Festplatte -", "- von DigiCam (USB) -", "- von DigiCam (Twain) -",
                                              "- von Scanner -", "- aus dem Internet -", "Urlaub"}));
  // The special albums exist only in the returned list; the folder's stored album list must not
  // mention them.
  EXPECT_EQ(kv::test::ReadFile(dir / "Fotos/albums.dat").find("Festplatte"), std::string::npos);
  list.clear();
  mgr.GetTypeAlbums(mgr.FindResType(11), list, 1);
  EXPECT_TRUE(list.empty());
  mgr.GetTypeAlbums(mgr.FindResType(11), list, 2);
  EXPECT_TRUE(list.empty());  // design papers get no special albums
  list.clear();
  mgr.GetTypeAlbums(mgr.FindResType(9), list, 2);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list.front()->GetTitle(), "Privat");
  EXPECT_EQ(list.back()->GetTitle(), "Zähler");
  list.clear();
  mgr.GetTypeAlbums(mgr.FindResType(12), list, 2);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(dynamic_cast<CVirtualHDDAlbum*>(list.front()), nullptr);
}
TEST(ObjMgrTest, PhotosAndBackgroundsOfferTheCameraOnlyWhenCamerasCanBeReached) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  for (const char* value : {"PictureInstallType", "BackgroundInstallType", "TextInstallType", "ClipartInstallType"})
    settings.WriteProfileInt("Settings", value, 0);
  settings.WriteProfileString("Settings", "PictureDataPath", (dir / "Fotos").string());
  // The camera entry depends on this manager having been created. In the test above there is none,
  // and the photo list there goes without "- von DigiCam (WIA) -".
  CWIAMgr cameras;
  ASSERT_TRUE(cameras.CreateDevMgr());
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  struct Case {
    int type;
    bool offered;
  };
  for (const Case& c : {Case{0, true}, Case{6, true}, Case{3, false}, Case{12, false}}) {
    SCOPED_TRACE(c.type);
    std::list<CKVAlbum*> list;
    mgr.GetTypeAlbums(mgr.FindResType(c.type), list, 2);
    std::vector<std::string> titles;
    for (const CKVAlbum* a : list) titles.push_back(a->GetTitle());
    const auto camera = std::find(titles.begin(), titles.end(), "- von DigiCam (WIA) -");
    // Without this check an empty list would pass as "camera not offered" for types 3 and 12.
    ASSERT_FALSE(titles.empty());
    ASSERT_EQ(camera != titles.end(), c.offered);
    if (c.offered) EXPECT_EQ(*(camera + 1), "- von Scanner -");
  }
}
}  // namespace
