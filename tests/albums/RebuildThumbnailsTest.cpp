/*
 * Checks that rebuilding an album's thumbnails reads the pictures from disk again and stores the
 * result with the album. The main test adds an item made from a red bitmap, overwrites that file
 * with a blue one of another shape and rebuilds. A second album object then loads the same
 * archive, so the size, colour and CRC it reports come from disk and not from memory. A picture
 * plug-in is needed for this, and without one that test is skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "foundation/Crc32Static.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Settings.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

// Also replaces an existing file, which the test uses to change the picture under an unchanged
// path.
void WriteBmp(const fs::path& path, const CSize& size, COLORREF color) {
  auto picture = CPictureInfo::CreateFilled(size, color, 24);
  int bytes = 0;
  kv::GlobalMemory bmp = picture->CreateGlobalBmpFile(&bytes);
  ASSERT_TRUE(bmp && bytes > 0);
  kv::test::WriteFile(path, std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(bytes)));
}

TEST(RebuildThumbnailsTest, ThumbnailsAndCrcComeFromTheFilesAgain) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  std::vector<std::string> extensions;
  host.GetOpenExtensions(extensions);
  if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";

  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "PictureInstallType", 0);
  settings.WriteProfileString("Settings", "PictureDataPath", (dir / "Fotos").string());
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  fs::create_directories(dir / "Fotos");
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  // host is declared before mgr, which is given its address, and so outlives it.
  mgr.SetExtMgr(&host);
  CResType* type = mgr.FindResType(0);
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->CreateAlbum("Urlaub", true));
  CKVAlbum* album = type->FindAlbum("Urlaub");
  ASSERT_NE(album, nullptr);

  const fs::path picture = dir / "Fotos/strand.bmp";
  WriteBmp(picture, CSize(240, 120), RGB(255, 0, 0));
  std::unique_ptr<CKVObj> made(mgr.CreateObjFromFile(type, true, true, picture.string()));
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsThumbnailLoaded());
  ASSERT_TRUE(album->AddObj(made.release()));
  // An item whose picture is gone keeps the thumbnail it has.
  auto* lost = new CKVObj;
  lost->SetUrl((dir / "weg.bmp").string());
  lost->SetThumbnail(CPictureInfo::CreateFilled(CSize(5, 5), RGB(0, 255, 0), 24).release());
  ASSERT_TRUE(album->AddObj(lost));

  WriteBmp(picture, CSize(120, 240), RGB(0, 0, 255));
  // Another manager alive at the same time changes nothing for the album of this one.
  const CKVObjMgr other(&settings);
  // True although the second item's file is missing: one lost picture does not fail the whole
  // album.
  ASSERT_TRUE(album->RebuildThumbnails());

  CPhotoAlbum again;
  again.SetTypeFolder(album->GetTypeFolder());
  again.SetFileName(album->GetFileName());
  int count = 0;
  ASSERT_TRUE(again.Load(count));
  ASSERT_TRUE(again.LoadObjects(nullptr, nullptr));
  again.LoadThumbnails(nullptr, nullptr);
  ASSERT_EQ(again.GetObjCount(), 2);
  const CKVObj* first = again.GetFirstObj();
  ASSERT_TRUE(first->IsThumbnailLoaded());
  // 120 x 240 scaled to a height of 100 keeps its shape: 120 * 100 / 240 = 50.
  EXPECT_EQ(first->GetThumbnail()->GetWidth(), 50);
  EXPECT_EQ(first->GetThumbnail()->GetHeight(), 100);
  // The centre of the 50 x 100 thumbnail; the mask drops the top byte, so that only the three
  // colour bytes are compared.
  EXPECT_EQ(first->GetThumbnail()->GetPixel(CPoint(25, 50)) & 0xFFFFFF, RGB(0, 0, 255));
  uint32_t crc = 0;
  ASSERT_EQ(CCrc32Static::FileCrc32(picture.string(), crc), 0u);
  EXPECT_EQ(first->GetCrc(), crc);
  const CKVObj* second = again.GetLastObj();
  ASSERT_TRUE(second->IsThumbnailLoaded());
  EXPECT_EQ(second->GetThumbnail()->GetWidth(), 5);
}

TEST(RebuildThumbnailsTest, AnAlbumWithoutTypeIsLeftAlone) {
  // Built on its own and not through a CResType, so the call has to report failure instead of
  // relying on a type.
  CPhotoAlbum album;
  EXPECT_FALSE(album.RebuildThumbnails());
}

}  // namespace
