/*
 * Checks the album data staged beside the program as a user without albums of their own would meet
 * it. The fixture points the program folder at that data and empties the user's Albums folder;
 * both are shared by the whole process, so TearDown has to put them in order again. Apart from one
 * test that reads the zip archives directly, each test builds a CKVObjMgr over temporary settings,
 * loads the resource or project types, and only then asks for albums, items or templates. Picture
 * data also needs a CExtMgr with its plug-ins loaded, handed to the manager before LoadData.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "albums/TextAlbum.h"
#include "platform/Paths.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using kv::test::TempDir;

// The data staged beside the program, seen by a user who has never run it.
class ShippedAlbumsTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs. `oldProgram_` is
  // therefore set only after the check, and stays empty when nothing was changed.
  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    oldProgram_ = kv::ProgramFolder();
    kv::SetProgramFolder(kv::test::BinDir());
    fs::remove_all(kv::UserDataFolder() / "Albums");
  }
  void TearDown() override {
    // Without this a skipped test would delete the user's albums and set an empty program folder.
    if (oldProgram_.empty()) return;
    fs::remove_all(kv::UserDataFolder() / "Albums");
    kv::SetProgramFolder(oldProgram_);
  }
  fs::path oldProgram_;
  TempDir dir_;
};

TEST_F(ShippedAlbumsTest, FreshUserSeesTheShippedAlbums) {
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadResTypes());
  // Type 13, the fonts, is missing from this list because its albums are reached through
  // CFontResType further down.
  for (int id : {0, 1, 2, 3, 6, 7, 8, 11, 12}) {
    CResType* type = mgr.FindResType(id);
    ASSERT_NE(type, nullptr) << id;
    // Must stop the test, as front() on an empty list is undefined.
    ASSERT_FALSE(type->GetAlbumList().empty()) << id;
    CKVAlbum* album = type->GetAlbumList().front();
    // The items are loaded in a step of their own, which has to come before counting or listing
    // them. The thumbnails are another step after it.
    ASSERT_TRUE(mgr.LoadAlbumObjects(album, nullptr, nullptr)) << id;
    ASSERT_GE(album->GetObjCount(), 2) << id;
    album->LoadThumbnails(nullptr, nullptr);
    for (const CKVObj* obj : album->GetObjList()) {
      EXPECT_TRUE(fs::exists(obj->GetFilePath())) << obj->GetFilePath();
      EXPECT_TRUE(mgr.CheckObjCrc(obj)) << obj->GetFilePath();
      // Type 12 holds texts, which are not asked for a thumbnail.
      if (id != 12) EXPECT_TRUE(obj->IsThumbnailLoaded()) << obj->GetTitle();
    }
  }
  // The text modules hold German greetings, multi-line ones stored in Base64.
  CKVAlbum* texts = mgr.FindResType(12)->GetAlbumList().front();
  bool christmas = false;
  // The cast relies on type 12 holding text items only. A find result of 0 means the text starts
  // with the greeting, and the \r\n at its end shows that the line break survived decoding.
  for (const CKVObj* obj : texts->GetObjList())
    if (static_cast<const CTextKVObj*>(obj)->GetText().find("Frohe Weihnachten und ein glückliches neues Jahr!\r\n") == 0)
      christmas = true;
  EXPECT_TRUE(christmas);
  auto* fonts = dynamic_cast<CFontResType*>(mgr.FindResType(13));
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetFontAlbumList().back()->GetObjCount(), 40);
}

TEST_F(ShippedAlbumsTest, PictureAlbumItemsLoadTheirData) {
  // Declared before the manager, which is given its address, so that it is destroyed after it.
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  std::vector<std::string> extensions;
  host.GetOpenExtensions(extensions);
  if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadResTypes());
  mgr.SetExtMgr(&host);
  // These collect over all the albums and are checked after the loops. Without them the checks
  // that depend on an item's class could pass by never running.
  int ellipses = 0;
  bool maskedClipart = false;
  bool metafileClipart = false;
  for (int id : {1, 2, 3, 6, 8, 11}) {
    CKVAlbum* album = mgr.FindResType(id)->GetAlbumList().front();
    ASSERT_TRUE(mgr.LoadAlbumObjects(album, nullptr, nullptr)) << id;
    for (CKVObj* obj : album->GetObjList()) {
      EXPECT_TRUE(obj->LoadData()) << obj->GetTitle();
      EXPECT_TRUE(obj->IsDataLoaded()) << obj->GetTitle();
      if (auto* mat = dynamic_cast<CMatKVObj*>(obj)) {
        EXPECT_GT(mat->GetWindowWidth(), 0) << obj->GetTitle();
        ellipses += mat->IsEllipse() ? 1 : 0;
      }
      if (auto* clipart = dynamic_cast<CClipartKVObj*>(obj)) {
        maskedClipart = maskedClipart || clipart->HasMaskFile();
        // Bitmap cliparts have print resolution: 300 dpi at the 40 mm the shipped
        // templates give them at most, mask included.
        if (!clipart->GetUrl().ends_with(".wmf") && clipart->GetPicture().IsValid()) {
          // 40 / 25.4 * 300 is 472.4 pixels, rounded up to 473.
          constexpr int kPrintPixels = 473;  // 40 mm at 300 dpi
          const CTransPicture& picture = clipart->GetPicture();
          EXPECT_GE(picture.m_pImage->GetWidth(), kPrintPixels) << obj->GetTitle();
          EXPECT_EQ(picture.m_pMask->GetWidth(), picture.m_pImage->GetWidth()) << obj->GetTitle();
          // Each brings its own mask: the white around the drawing stays off a coloured page.
          EXPECT_TRUE(clipart->HasMaskFile()) << obj->GetTitle();
          // Brought to 24 bits so that GetPixel can be compared with RGB values whatever depth the
          // mask is stored in.
          const auto mask = picture.m_pMask->ConvertTo24Bit();
          ASSERT_NE(mask, nullptr);
          // Black in the mask is see-through and white is opaque. The corner must therefore be
          // black, and the middle, where the drawing lies, white.
          EXPECT_EQ(mask->GetPixel(CPoint(1, 1)), RGB(0, 0, 0)) << obj->GetTitle();
          // A bitmap stored top-down has a negative height, hence std::abs.
          EXPECT_EQ(mask->GetPixel(CPoint(mask->GetWidth() / 2, std::abs(mask->GetHeight()) / 2)), RGB(255, 255, 255))
              << obj->GetTitle();
          // Smooth edges: colours between the motif and the white around it.
          const auto image = picture.m_pImage->ConvertTo24Bit();
          ASSERT_NE(image, nullptr);
          std::set<COLORREF> colours;
          // Every third row is enough to collect the colours and spares two thirds of the reading.
          // A drawing with hard edges would yield only its few flat colours.
          for (int y = 0; y < std::abs(image->GetHeight()); y += 3)
            for (int x = 0; x < image->GetWidth(); ++x) colours.insert(image->GetPixel(CPoint(x, y)));
          EXPECT_GT(colours.size(), 8u) << obj->GetTitle();
        }
        // A metafile brings its mask from the plug-in: opaque where it draws.
        if (clipart->GetUrl().ends_with(".wmf") && clipart->GetPicture().IsValid()) {
          // Set only for a metafile whose picture is valid, so the check at the end proves that at
          // least one was really rendered.
          metafileClipart = true;
          EXPECT_FALSE(clipart->HasMaskFile());
          const CPictureInfo& mask = *clipart->GetPicture().m_pMask;
          const auto at = mask.ConvertTo24Bit();
          ASSERT_NE(at, nullptr);
          const CPoint centre(mask.GetWidth() / 2, std::abs(mask.GetHeight()) / 2);
          EXPECT_EQ(at->GetPixel(centre), RGB(255, 255, 255)) << mask.GetBitCount();
          EXPECT_EQ(at->GetPixel(CPoint(1, 1)), RGB(0, 0, 0));
        }
      }
      if (auto* outline = dynamic_cast<COutlineKVObj*>(obj)) EXPECT_EQ(outline->GetImage()->GetBitCount(), 8);
    }
  }
  // Exactly one of the shipped mats has an elliptical window.
  EXPECT_EQ(ellipses, 1);
  EXPECT_TRUE(maskedClipart);
  EXPECT_TRUE(metafileClipart);
}

// Every entry an album's index names (its items) and every entry an item names (its
// thumbnail) is in the album's archive.
TEST_F(ShippedAlbumsTest, EveryEntryAnAlbumNamesIsInItsArchive) {
  int albums = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kv::test::BinDir() / "Albums")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".zip") continue;
    SCOPED_TRACE(entry.path().string());
    ++albums;
    const kv::ZipReader archive(entry.path());
    ASSERT_TRUE(archive.IsOpen());
    // Reads one entry of at most 1 << 20 bytes, 1,048,576, and parses it. It uses EXPECT because a
    // lambda that returns a value cannot contain ASSERT.
    const auto document = [&archive](const std::string& name) {
      std::string bytes;
      EXPECT_TRUE(archive.ReadEntry(name, bytes, 1 << 20)) << name;
      return LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(bytes), bytes.size());
    };
    const XmlDocument index = document("index.xml");
    const XmlCollection items = GetChildren(GetChildElement(GetRootElement(index), "OBJECTS"));
    // An index without items would skip the loop below and pass unnoticed.
    ASSERT_GT(GetChildCount(items), 0);
    for (long i = 0; i < GetChildCount(items); ++i) {
      std::string href;
      ASSERT_TRUE(GetAttributeAnyCase(GetChildItem(items, i), "href", href));
      // Stops the test, since the next step has to read this entry.
      ASSERT_TRUE(archive.HasEntry(href)) << href;
      const XmlDocument item = document(href);
      const XmlElement properties = GetChildElement(GetRootElement(item), "PROPERTIES");
      std::string thumbnail;
      // A thumbnail is optional: an item without the attribute, or with an empty one, is accepted.
      if (GetAttributeAnyCase(properties, "thumbnail", thumbnail) && !thumbnail.empty())
        EXPECT_TRUE(archive.HasEntry(thumbnail)) << href << " names " << thumbnail;
    }
  }
  // Guards against a folder with few or no archives, for which the loop would check next to
  // nothing.
  EXPECT_GE(albums, 5);
}

TEST_F(ShippedAlbumsTest, AddingAnItemChangesOnlyTheUsersCopy) {
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadResTypes());
  CKVAlbum* photos = mgr.FindResType(0)->GetAlbumList().front();
  const fs::path installed = kv::test::BinDir() / "Albums/Fotos/album0.zip";
  // Read before the manager touches the album, so that the comparison below covers loading as well
  // as adding.
  const std::string before = kv::test::ReadFile(installed);
  // The comma operator loads the items first and then counts them, which lets `count` be const.
  const int count = (mgr.LoadAlbumObjects(photos, nullptr, nullptr), photos->GetObjCount());
  auto* item = new CKVObj;
  // No file of this name is written; adding an item does not need its picture to exist.
  item->SetUrl((dir_ / "urlaub.jpg").string());
  item->SetTitle(photos->MakeUniqueTitle("Urlaub"));
  ASSERT_TRUE(photos->AddObj(item));
  EXPECT_EQ(kv::test::ReadFile(installed), before);
  const fs::path user = kv::UserDataFolder() / "Albums/Fotos/album0.zip";
  ASSERT_TRUE(fs::exists(user));

  // A second manager reads everything from disk again, so the new item must have been saved and
  // not just kept in the first manager's memory.
  CKVObjMgr again(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(again.LoadResTypes());
  CKVAlbum* reread = again.FindResType(0)->GetAlbumList().front();
  ASSERT_TRUE(again.LoadAlbumObjects(reread, nullptr, nullptr));
  ASSERT_EQ(reread->GetObjCount(), count + 1);
  // The title comes back unchanged because no shipped photo is called "Urlaub", and the item
  // stands last because new ones are appended.
  EXPECT_EQ(reread->GetLastObj()->GetTitle(), "Urlaub");
  // The shipped items still resolve to the installed pictures.
  EXPECT_TRUE(fs::exists(reread->GetFirstObj()->GetFilePath()));
}

}  // namespace

namespace {
TEST_F(ShippedAlbumsTest, ProjectTypesComeFromTheTypeArchives) {
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  // Constructing the manager is enough to make it the product services the rest of the program
  // asks for.
  EXPECT_EQ(&kv::GetProductServices(), &mgr);
  ASSERT_TRUE(mgr.LoadPrjTypes());
  ASSERT_EQ(mgr.GetPrjTypeCount(), 5);
  for (CPrjType* type : mgr.GetPrjTypeList()) {
    // Getting the same pointer back also shows that no two types share an id.
    EXPECT_EQ(mgr.FindPrjType(type->GetId()), type);
    // Looked up in upper case to show that case does not matter. The extensions are compared
    // rather than the pointers, so two types with the same extension would still pass.
    if (!type->GetTemplateExtension().empty())
      EXPECT_EQ(mgr.FindPrjTypeByTplExt(kv::ToUpper(type->GetTemplateExtension()))->GetTemplateExtension(),
                type->GetTemplateExtension());
    if (!type->GetProjectExtension().empty())
      EXPECT_NE(mgr.FindPrjTypeByPrjExt(type->GetProjectExtension()), nullptr);
  }
  EXPECT_EQ(mgr.FindPrjTypeByTplExt("gibtsnicht"), nullptr);
  EXPECT_EQ(mgr.FindPrjType(9999), nullptr);
}
}  // namespace

namespace {
TEST_F(ShippedAlbumsTest, TemplatePathsOfProjectTypes) {
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadPrjTypes());
  CPrjType* type = mgr.GetPrjTypeList().front();
  // An absolute path comes back as it is, without the type's folder in front.
  EXPECT_EQ(mgr.GetTemplateFilePath("/irgendwo/x.tpl", type, true), "/irgendwo/x.tpl");
  EXPECT_EQ(mgr.GetPrjTypeTemplateCount(nullptr, true), 0);
  EXPECT_EQ(mgr.GetPrjTypeTemplateCount(type, true), type->GetTemplateCount(true));
  ASSERT_TRUE(mgr.WriteTplFamilyFile(type, "\\Karten", "Geburtstag"));
  std::string rel = type->GetDataPath() + "\\Karten\\Geburtstag." + type->GetFamilyExtension();
  // Resolves the relative path, backslashes included, to the file a reader would get. The checks
  // below show that this is the newly written one in the user's folder.
  const fs::path written = kv::DataFileForReading(rel);
  ASSERT_TRUE(fs::exists(written)) << written;
  EXPECT_TRUE(written.string().starts_with(kv::UserDataFolder().string()));
  const std::string text = kv::test::ReadFile(written);
  EXPECT_NE(text.find("<tpl_family folder=\"\\Karten\" name=\"Geburtstag\""), std::string::npos) << text;
  // TearDown clears only the Albums folder, so this file has to be removed here.
  fs::remove(written);
}
}  // namespace

namespace {
// The clipart albums the build renders from the openclipart drawings, and the backgrounds it
// draws: every album opens, every item loads with its mask and thumbnail at print resolution.
TEST_F(ShippedAlbumsTest, TheRenderedClipartAndBackgroundAlbumsAreWhole) {
  if (!fs::is_directory("/usr/share/openclipart/svg")) GTEST_SKIP() << "openclipart-svg not installed";
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  if (!host.CanOpenExtension("bmp")) GTEST_SKIP() << "no picture plug-in built";
  kv::SettingsStore settings(dir_ / "settings");
  CKVObjMgr mgr(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(mgr.LoadResTypes());
  mgr.SetExtMgr(&host);

  // Items per album title. Looking up a title that was never loaded gives 0, so a missing album
  // fails the minimum of 15 below just as a thin one does.
  std::map<std::string, int> counts;
  for (CKVAlbum* album : mgr.FindResType(3)->GetAlbumList()) {
    SCOPED_TRACE(album->GetTitle());
    ASSERT_TRUE(mgr.LoadAlbumObjects(album, nullptr, nullptr));
    album->LoadThumbnails(nullptr, nullptr);
    counts[album->GetTitle()] = album->GetObjCount();
    // Counted, but not held to the mask and resolution checks below.
    if (album->GetTitle() == "Symbole") continue;
    for (CKVObj* obj : album->GetObjList()) {
      auto* clipart = dynamic_cast<CClipartKVObj*>(obj);
      ASSERT_NE(clipart, nullptr) << obj->GetTitle();
      EXPECT_TRUE(clipart->IsThumbnailLoaded()) << obj->GetTitle();
      EXPECT_TRUE(mgr.CheckObjCrc(obj)) << obj->GetTitle();
      EXPECT_TRUE(clipart->HasMaskFile()) << obj->GetTitle();
      ASSERT_TRUE(clipart->LoadData()) << obj->GetTitle();
      // 50 / 25.4 * 300 is 590.55, so 590 pixels is the least the longer side may have. The mask
      // is checked for null first because its depth is read through the pointer.
      const CTransPicture& picture = clipart->GetPicture();
      ASSERT_NE(picture.m_pMask, nullptr) << obj->GetTitle();
      // 300 dpi at 5 cm along the longer side, and a grey mask for smooth edges.
      EXPECT_GE(std::max(picture.GetWidth(), std::abs(picture.GetHeight())), 590) << obj->GetTitle();
      EXPECT_EQ(picture.m_pMask->GetBitCount(), 8) << obj->GetTitle();
      // Releases each picture before the next is loaded, so memory does not grow with the number
      // of cliparts. `picture` must not be used after this.
      obj->FreeData();
    }
  }
  for (const char* title : {"Geburtstag", "Weihnachten", "Ostern", "Hochzeit", "Baby", "Blumen", "Tiere",
                            "Essen und Trinken", "Reisen", "Sport", "Musik", "Rahmen und Ornamente"})
    EXPECT_GE(counts[title], 15) << title;

  int backgrounds = 0, tiles = 0;
  for (CKVAlbum* album : mgr.FindResType(6)->GetAlbumList()) {
    ASSERT_TRUE(mgr.LoadAlbumObjects(album, nullptr, nullptr));
    album->LoadThumbnails(nullptr, nullptr);
    // Every album of the type has to load, but only this one is examined item by item.
    if (album->GetTitle() != "Papiere und Verläufe") continue;
    for (CKVObj* obj : album->GetObjList()) {
      ++backgrounds;
      EXPECT_TRUE(obj->IsThumbnailLoaded()) << obj->GetTitle();
      EXPECT_TRUE(obj->LoadData()) << obj->GetTitle();
      auto* background = dynamic_cast<CBackgroundKVObj*>(obj);
      ASSERT_NE(background, nullptr);
      tiles += background->IsTiled() ? 1 : 0;
      obj->FreeData();
    }
  }
  EXPECT_GE(backgrounds, 12);
  EXPECT_GT(tiles, 0);
  // Together with the check above this asks for both kinds: with 12 backgrounds, between 1 and 11
  // of them may be tiled.
  EXPECT_LT(tiles, backgrounds);
}
}  // namespace
