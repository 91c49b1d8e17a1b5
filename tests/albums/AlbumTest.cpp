/*
 * Exercises albums and their items against real zip archives in scratch folders. The tests build
 * an album with NewAlbum, fill it with items from MakeItem and then check the result twice:
 * through the album's own methods, and through the archive on disk, read by command-line tools, by
 * a fresh album or byte by byte. Further cases cover damaged archives, the object manager's list
 * of loaded items, the XML round trip of a single item and the deletion of picture files.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;

// An album whose factory hands out bare CKVObj items, so that the tests need no particular kind of
// item.
class PlainAlbum : public CKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new CKVObj; }
};

// Makes an item with a small red thumbnail, which passes to the item through release(). The URL is
// only stored, so most tests name files that need not exist. The item comes back as a raw pointer:
// a successful AddObj takes it over, otherwise the caller has to delete it.
CKVObj* MakeItem(const std::string& url, const std::string& title) {
  auto* obj = new CKVObj;
  obj->SetUrl(url);
  obj->SetTitle(title);
  obj->SetThumbnail(CPictureInfo::CreateFilled(CSize(8, 6), RGB(255, 0, 0), 24).release());
  return obj;
}

// Writes an empty album to album0.zip in the scratch folder. The properties are set first, then
// CreateXml makes the document, SerializeProperties(false) carries the members into it and
// SaveIndex stores it. A failed ASSERT here leaves only this helper; the calling test goes on.
void NewAlbum(CKVAlbum& album, const TempDir& dir, const std::string& title) {
  album.SetTypeFolder(dir.Path());
  album.SetFileName("\\album0.zip");
  album.SetTitle(title);
  album.SetProducer("Wir");
  ASSERT_TRUE(album.CreateXml());
  album.SerializeProperties(false);
  ASSERT_TRUE(album.SaveIndex());
}

// Lists the entry names one to a line, read by unzip rather than by the album's own archive code.
// Tests that use this or Hrefs are skipped where the tools are not installed.
std::string Listing(const std::filesystem::path& zip) {
  return kv::test::RunCommand("unzip -Z1 '" + zip.string() + "'");
}

std::string Hrefs(const std::filesystem::path& zip) {
  std::string out = kv::test::RunCommand("unzip -p '" + zip.string() +
                                         "' index.xml | xmllint --xpath '//OBJECT/@href' - 2>/dev/null");
  // Line breaks are dropped so that the expected strings do not depend on how xmllint separates
  // the attributes.
  std::erase(out, '\n');
  return out;
}

std::vector<std::string> Titles(const CKVAlbum& album) {
  std::vector<std::string> titles;
  for (const CKVObj* o : album.GetObjList()) titles.push_back(o->GetTitle());
  return titles;
}

// Entry names come from the URL's file name plus a number in brackets. The number is chosen
// without regard to case: STRAND.jpg becomes (1) because Strand.jpg already holds (0). A name set
// beforehand, such as eigen.xml, is kept as it is.
TEST(AlbumTest, AddedItemsGetUniqueNamesAndLandInTheArchive) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint")) GTEST_SKIP();
  TempDir dir;
  PlainAlbum album;
  NewAlbum(album, dir, "Urlaub");
  ASSERT_TRUE(album.AddObj(MakeItem("/bilder/Strand.jpg", "Strand")));
  ASSERT_TRUE(album.AddObj(MakeItem("/andere/STRAND.jpg", "Strand")));
  CKVObj* kept = MakeItem("/x/berg.jpg", "Berg");
  kept->SetXmlName("eigen.xml");
  ASSERT_TRUE(album.AddObj(kept));

  const auto zip = dir / "album0.zip";
  const std::string list = Listing(zip);
  for (const char* name : {"index.xml", "Strand.jpg(0).xml", "Strand.jpg(0).thumb.bmp", "STRAND.jpg(1).xml",
                           "STRAND.jpg(1).thumb.bmp", "eigen.xml"})
    EXPECT_NE(list.find(name), std::string::npos) << name << " in " << list;
  EXPECT_EQ(Hrefs(zip), " href=\"Strand.jpg(0).xml\" href=\"STRAND.jpg(1).xml\" href=\"eigen.xml\"");
  // Adding does not rename: two items are titled "Strand" by now, and the first free numbered
  // title is still (2).
  EXPECT_EQ(album.MakeUniqueTitle("Strand"), "Strand (2)");

  // Read back by a fresh album: properties, items and thumbnails.
  PlainAlbum again;
  again.SetTypeFolder(dir.Path());
  again.SetFileName("\\album0.zip");
  int count = 0;
  // Reading goes in three steps: Load gives the properties and the item count but leaves the album
  // unloaded, LoadObjects makes the items, and LoadThumbnails fetches their pictures.
  ASSERT_TRUE(again.Load(count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(again.GetTitle(), "Urlaub");
  EXPECT_EQ(again.GetProducer(), "Wir");
  EXPECT_FALSE(again.IsLoaded());
  ASSERT_TRUE(again.LoadObjects(nullptr, nullptr));
  ASSERT_EQ(again.GetObjCount(), 3);
  again.LoadThumbnails(nullptr, nullptr);
  EXPECT_TRUE(again.GetFirstObj()->IsThumbnailLoaded());
  EXPECT_EQ(again.GetFirstObj()->GetUrl(), "/bilder/Strand.jpg");
  EXPECT_EQ(again.GetLastObj()->GetXmlName(), "eigen.xml");

  // Removing takes both entries and the index line out.
  ASSERT_TRUE(again.RemoveObj(again.GetFirstObj(), false));
  const std::string after = Listing(zip);
  // One search covers the description and the thumbnail, as both entry names begin this way. The
  // remaining item keeps its number (1).
  EXPECT_EQ(after.find("Strand.jpg(0)"), std::string::npos);
  EXPECT_EQ(Hrefs(zip), " href=\"STRAND.jpg(1).xml\" href=\"eigen.xml\"");
  CKVObj stranger;
  // An item that the album does not hold is refused.
  EXPECT_FALSE(again.RemoveObj(&stranger, false));
}

TEST(AlbumTest, UniqueTitleCountsOnFromTakenNumbers) {
  PlainAlbum album;
  TempDir dir;
  NewAlbum(album, dir, "A");
  album.AddObj(MakeItem("/a.jpg", "Urlaub"));
  album.AddObj(MakeItem("/b.jpg", "urlaub (2)"));
  // "urlaub (2)" occupies the number 2 despite its small letter, so the next title is (3). A title
  // nobody uses comes back unchanged.
  EXPECT_EQ(album.MakeUniqueTitle("Urlaub"), "Urlaub (3)");
  EXPECT_EQ(album.MakeUniqueTitle("Winter"), "Winter");
}

TEST(AlbumTest, SortingAndMovingRewriteTheIndexOrder) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint")) GTEST_SKIP();
  TempDir dir;
  PlainAlbum album;
  NewAlbum(album, dir, "S");
  for (const char* t : {"b", "C", "a"}) album.AddObj(MakeItem(std::string("/") + t + ".jpg", t));
  const auto zip = dir / "album0.zip";
  int kind = 1;
  bool up = true;
  ASSERT_TRUE(album.Sort(kind, up));
  // Kind 1 sorts by title without regard to case; a comparison by character codes would put "C"
  // first.
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_EQ(Hrefs(zip), " href=\"a.jpg(0).xml\" href=\"b.jpg(0).xml\" href=\"C.jpg(0).xml\"");
  up = false;
  ASSERT_TRUE(album.Sort(kind, up));
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"C", "b", "a"}));
  // Kind 0 succeeds but leaves the order as it stands.
  kind = 0;
  ASSERT_TRUE(album.Sort(kind, up));
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"C", "b", "a"}));

  CKVObj* first = album.GetFirstObj();
  CKVObj* last = album.GetLastObj();
  // A move that would change nothing answers false and must leave the archive as it was, byte for
  // byte.
  const std::string before = kv::test::ReadFile(zip);
  EXPECT_FALSE(album.MoveObjToTop(first));
  EXPECT_FALSE(album.MoveObjUp(first));
  EXPECT_FALSE(album.MoveObjToBottom(last));
  EXPECT_FALSE(album.MoveObjDown(last));
  EXPECT_EQ(kv::test::ReadFile(zip), before);
  EXPECT_TRUE(album.MoveObjDown(first));
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"b", "C", "a"}));
  // The pointer taken above still names "a", since moves reorder the items without recreating
  // them. From b, C, a this gives a, b, C; the next two moves give b, C, a and then b, a, C.
  EXPECT_TRUE(album.MoveObjToTop(last));
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"a", "b", "C"}));
  EXPECT_TRUE(album.MoveObjToBottom(album.GetFirstObj()));
  EXPECT_TRUE(album.MoveObjUp(album.GetLastObj()));
  EXPECT_EQ(Titles(album), (std::vector<std::string>{"b", "a", "C"}));
  EXPECT_EQ(Hrefs(zip), " href=\"b.jpg(0).xml\" href=\"a.jpg(0).xml\" href=\"C.jpg(0).xml\"");
  EXPECT_EQ(album.CompareObjOrder(album.GetFirstObj(), album.GetLastObj()), -1);
  EXPECT_EQ(album.CompareObjOrder(album.GetLastObj(), album.GetFirstObj()), 1);
  CKVObj outside;
  // An item outside the album ranks behind those in it, and is equal to itself.
  EXPECT_EQ(album.CompareObjOrder(&outside, album.GetFirstObj()), 1);
  EXPECT_EQ(album.CompareObjOrder(&outside, &outside), 0);
}

// The index names four items: two are readable, kaputt.xml breaks off in the middle of a tag and
// fehlt.xml is not in the archive. Loading still succeeds with the two good ones and reports each
// of the others once, in index order.
TEST(AlbumTest, DamagedItemsAreDroppedWithAMessage) {
  TempDir dir;
  const std::string index =
      "<?xml version=\"1.0\"?><ALBUM><Property Producer=\"P\" TITLE=\"T\" userAlbum=\"TRUE\"/><OBJECTS>"
      "<OBJECT href=\"gut.xml\"/><OBJECT href=\"kaputt.xml\"/><OBJECT href=\"fehlt.xml\"/>"
      "<OBJECT href=\"gut2.xml\"/></OBJECTS></ALBUM>";
  const std::string good =
      "<OBJECT><properties URL=\"/a.jpg\" title=\"Gut\" crc32=\"\" thumbnail=\"gut.bmp\"/></OBJECT>";
  // Begins with the bitmap signature, but the header fields after it hold nothing but 0xff bytes.
  const std::string badThumb = "BM" + std::string(60, '\xff');
  ASSERT_TRUE(kv::WriteZipArchive(dir / "album0.zip", {{"index.xml", index},
                                                       {"gut.xml", good},
                                                       {"kaputt.xml", "<OBJECT><PROP"},
                                                       {"gut2.xml", good},
                                                       {"gut.bmp", badThumb}}));
  kv::MessageRecorder messages;
  PlainAlbum album;
  album.SetTypeFolder(dir.Path());
  album.SetFileName("\\album0.zip");
  // Called without Load before it: LoadObjects brings in the album's properties as well, as the
  // checks below show.
  ASSERT_TRUE(album.LoadObjects(nullptr, nullptr));
  EXPECT_EQ(album.GetObjCount(), 2);
  EXPECT_EQ(album.GetTitle(), "T");
  EXPECT_EQ(album.GetProducer(), "P");
  EXPECT_TRUE(album.IsUserAlbum());
  EXPECT_EQ(album.GetFirstObj()->GetUrl(), "/a.jpg");
  EXPECT_EQ(album.GetFirstObj()->GetCrc(), 0u);
  std::vector<std::string> reports;
  // Only the archive reports are counted, so other messages do not disturb the test.
  for (const auto& t : messages.Texts())
    if (t.starts_with("Fehler im Archiv ")) reports.push_back(t);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("album0.zip die Datei kaputt.xml ist fehlerhaft."), std::string::npos);
  EXPECT_NE(reports[1].find("album0.zip die Datei fehlt.xml ist fehlerhaft."), std::string::npos);
  // A thumbnail whose headers do not fit the bytes is no thumbnail.
  album.LoadThumbnails(nullptr, nullptr);
  EXPECT_FALSE(album.GetFirstObj()->IsThumbnailLoaded());

  // Not an archive at all: false, nothing loaded.
  kv::test::WriteFile(dir / "album1.zip", "kein zip");
  PlainAlbum broken;
  broken.SetTypeFolder(dir.Path());
  broken.SetFileName("\\album1.zip");
  EXPECT_FALSE(broken.LoadObjects(nullptr, nullptr));
  EXPECT_FALSE(broken.IsLoaded());
  // Writing into it fails instead of replacing it with a fresh archive.
  std::unique_ptr<CKVObj> refused(MakeItem("/a.jpg", "x"));
  // A refused item stays with the caller, which is why a unique_ptr holds it here.
  EXPECT_FALSE(broken.AddObj(refused.get()));
  EXPECT_EQ(kv::test::ReadFile(dir / "album1.zip"), "kein zip");
}

TEST(AlbumTest, DeletedItemsAreForgottenFirst) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  // Declared before the album and therefore destroyed after it, so the manager still exists when
  // the album lets go of its items.
  CKVObjMgr mgr(&settings);
  PlainAlbum album;
  NewAlbum(album, dir, "F");
  // The owner is set before the items are added, and they take it over from the album, as the loop
  // below checks.
  album.SetOwner(&mgr);
  album.AddObj(MakeItem("/a.jpg", "a"));
  album.AddObj(MakeItem("/b.jpg", "b"));
  for (CKVObj* obj : album.GetObjList()) {
    EXPECT_EQ(obj->GetOwner(), &mgr);
    ASSERT_TRUE(mgr.LoadObjData(obj));
  }
  ASSERT_EQ(mgr.GetLoadedObjList().size(), 2u);
  ASSERT_TRUE(album.RemoveObj(album.GetFirstObj(), false));
  // The manager's list holds plain pointers, so an item has to leave it when it is deleted;
  // otherwise the list would point to freed memory. DeleteObjects must do the same for the rest.
  EXPECT_EQ(mgr.GetLoadedObjList(), std::list<CKVObj*>{album.GetFirstObj()});
  album.DeleteObjects();
  EXPECT_TRUE(mgr.GetLoadedObjList().empty());
  EXPECT_FALSE(album.IsLoaded());
}

TEST(AlbumItemTest, XmlRoundTripAndUrlHelpers) {
  CKVObj obj;
  obj.SetUrl("C:\\Bilder\\Foto.JPG");
  obj.SetTitle("Foto");
  // Larger than 2147483647, the greatest signed 32-bit number, so the value survives only if it is
  // written and read as unsigned.
  obj.SetCrc(4000000000u);
  obj.SetRelativePath(true);
  ASSERT_TRUE(obj.CreateXml());
  obj.SetTitle("Neu");
  ASSERT_TRUE(obj.CreateXml());  // a held document is not rebuilt
  // This step brings the new title into the document; the second CreateXml left the old one there.
  obj.SerializeProperties(false);
  size_t count = 0;
  kv::GlobalMemory block = SaveXmlDocumentToMemory(obj.GetXmlDocument(), count);
  const std::string text(reinterpret_cast<const char*>(block.Data()), count);
  EXPECT_NE(text.find("width=\"0\""), std::string::npos);
  CKVObj back;
  ASSERT_TRUE(back.LoadXml(block, count));
  EXPECT_EQ(back.GetTitle(), "Neu");
  EXPECT_EQ(back.GetCrc(), 4000000000u);
  EXPECT_TRUE(back.IsRelativePath());
  EXPECT_EQ(back.Compare(&obj), 0);
  EXPECT_EQ(back.Compare(nullptr), 1);

  // One matching part is enough, and case does not count.
  EXPECT_TRUE(back.UrlContainsAny({"nichts", "BILDER"}));
  EXPECT_TRUE(back.UrlContainsAny({""}));
  // A part without a replacement is refused. Although nothing was replaced, the URL is in lower
  // case by now, and so the next call names its parts in small letters.
  EXPECT_FALSE(back.ReplaceUrlParts({"a"}, {}));
  EXPECT_EQ(back.GetUrl(), "c:\\bilder\\foto.jpg");
  EXPECT_TRUE(back.ReplaceUrlParts({"c:\\bilder"}, {"d:\\fotos"}));
  EXPECT_EQ(back.GetUrl(), "d:\\fotos\\foto.jpg");
}

}  // namespace

namespace {
// Removing with its file deletes only a file of the user's own data; an item the index
// does not list has no description to write back.
TEST(AlbumTest, RemovingDeletesOnlyUserFilesAndUnlistedItemsAreNotWritten) {
  TempDir dir;
  TempDir elsewhere;
  // This folder has to lie in the user's data folder and not in a TempDir, because that is what
  // decides whether the file is deleted. The test therefore removes it itself.
  const std::filesystem::path userFolder = kv::UserDataFolder() / "EntfernenTest";
  std::filesystem::create_directories(userFolder);
  const auto outside = elsewhere / "fremd.jpg";
  const auto inside = userFolder / "eigen.jpg";
  kv::test::WriteFile(outside, "x");
  kv::test::WriteFile(inside, "x");
  PlainAlbum album;
  NewAlbum(album, dir, "F");
  ASSERT_TRUE(album.AddObj(MakeItem(outside.string(), "fremd")));
  ASSERT_TRUE(album.AddObj(MakeItem(inside.string(), "eigen")));
  // The item leaves the album in both cases, so the second call finds the file inside the user's
  // folder as the first item. Only the fate of the file differs.
  ASSERT_TRUE(album.RemoveObj(album.GetFirstObj(), true));
  EXPECT_TRUE(std::filesystem::exists(outside));
  ASSERT_TRUE(album.RemoveObj(album.GetFirstObj(), true));
  EXPECT_FALSE(std::filesystem::exists(inside));
  std::filesystem::remove_all(userFolder);

  ASSERT_TRUE(album.AddObj(MakeItem("/a.jpg", "a")));
  CKVObj* listed = album.GetFirstObj();
  listed->SetTitle("b");
  // Carries the new title into the item's document before UpdateObjXml writes it to the archive.
  listed->SerializeProperties(false);
  EXPECT_TRUE(album.UpdateObjXml(listed));
  std::unique_ptr<CKVObj> stranger(MakeItem("/c.jpg", "c"));
  // The stranger gets a document too, so that the refusal can only come from its missing place in
  // the index.
  ASSERT_TRUE(stranger->CreateXml());
  EXPECT_FALSE(album.UpdateObjXml(stranger.get()));
}
}  // namespace
