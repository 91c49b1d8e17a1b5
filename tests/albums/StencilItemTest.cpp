/*
 * Runs stencil items through their whole life: made from a url, held by a stencil, loaded,
 * archived and cloned. The first test writes a small bitmap into a temporary folder, points the
 * settings at that folder and creates the manager, after which the global item source is
 * available. Urls given to that source become items, and the picture itself is read only when the
 * stencil loads. The second test needs no manager or folder and works on the archive forms alone,
 * including cut-off data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "albums/StencilItems.h"
#include "editor/Stencil.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Settings.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

// An archive built on a string pointer writes into that string; the tests read back by building
// one on the string itself.
std::string Store(CObject& object) {
  std::string bytes;
  CArchive ar(&bytes);
  object.Serialize(ar);
  return bytes;
}

TEST(StencilItemTest, StencilsGetTheirItemsFromTheStencilAlbums) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  std::vector<std::string> extensions;
  host.GetOpenExtensions(extensions);
  if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";

  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "StencilInstallType", 0);
  settings.WriteProfileString("Settings", "StencilDataPath", (dir / "Masken").string());
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  fs::create_directories(dir / "Masken");
  {
    auto grey = CPictureInfo::CreateFilled(CSize(16, 8), RGB(128, 128, 128), 24);
    int size = 0;
    kv::GlobalMemory bmp = grey->CreateGlobalBmpFile(&size);
    ASSERT_TRUE(bmp && size > 0);
    // The size is passed along because bitmap data contains zero bytes, at which a string made
    // from the pointer alone would end.
    kv::test::WriteFile(dir / "Masken/Oval.bmp", std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(size)));
  }
  {
    // The manager is handed plain pointers to the settings and the host, so both are declared
    // outside this block and outlive it. The end of the block destroys the manager, which the last
    // check of the test relies on.
    CKVObjMgr mgr(&settings);
    ASSERT_TRUE(mgr.LoadResTypes());
    mgr.SetExtMgr(&host);
    kv::StencilItemSource* source = kv::GetStencilItemSource();
    ASSERT_NE(source, nullptr);

    // The albums of the type make stencil items.
    std::unique_ptr<CKVObj> fromAlbum(CStencilAlbum().CreateObj());
    EXPECT_NE(dynamic_cast<CStencilKVObj*>(fromAlbum.get()), nullptr);

    CStencil stencil;
    // The url is lower case with a backslash while the file is Masken/Oval.bmp, so the load below
    // also needs a lookup that ignores case.
    stencil.SetItem(source->CreateFromUrl("\\oval.bmp", true));
    ASSERT_TRUE(stencil.HasItem());
    EXPECT_EQ(stencil.GetItem()->GetUrl(), "\\oval.bmp");
    EXPECT_TRUE(stencil.GetItem()->IsRelativePath());
    EXPECT_TRUE(stencil.GetItem()->UrlContainsAny({"OVAL"}));
    EXPECT_FALSE(stencil.GetItem()->UrlContainsAny({"stern"}));
    ASSERT_TRUE(stencil.LoadItem());
    ASSERT_NE(stencil.GetMask(), nullptr);
    EXPECT_EQ(stencil.GetMask()->GetWidth(), 16);

    // A stencil stored in a project comes back with its item.
    stencil.SetIntensity(40);
    const std::string bytes = Store(stencil);
    CStencil back;
    CArchive in(bytes);
    back.Serialize(in);
    ASSERT_TRUE(back.HasItem());
    EXPECT_EQ(back.GetItem()->GetUrl(), "\\oval.bmp");
    EXPECT_TRUE(back.GetItem()->IsRelativePath());
    EXPECT_EQ(back.GetIntensity(), 40);
    EXPECT_TRUE(back.LoadItem());
    std::unique_ptr<kv::StencilItem> copy = back.GetItem()->Clone();
    EXPECT_EQ(copy->GetUrl(), "\\oval.bmp");

    // Nothing is made for an empty url or one that climbs out of the folder, and a
    // missing picture does not load.
    EXPECT_EQ(source->CreateFromUrl("", true), nullptr);
    EXPECT_EQ(source->CreateFromUrl("\\..\\..\\x.bmp", true), nullptr);
    CStencil missing;
    // An item is made even though no such file exists; its absence shows only when the stencil
    // loads it.
    missing.SetItem(source->CreateFromUrl("\\fehlt.bmp", true));
    ASSERT_TRUE(missing.HasItem());
    EXPECT_FALSE(missing.LoadItem());
  }
  // The manager takes its source away with it.
  EXPECT_EQ(kv::GetStencilItemSource(), nullptr);
}

TEST(StencilItemTest, ItemArchiveForms) {
  CStencilKVObj item;
  item.SetUrl("\\herz.bmp");
  item.SetRelativePath(true);
  item.SetTitle("Herz");
  item.SetInfo("Formen");
  const std::string bytes = Store(item);
  CStencilKVObj back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetUrl(), "\\herz.bmp");
  EXPECT_TRUE(back.IsRelativePath());
  EXPECT_EQ(back.GetTitle(), "Herz");
  EXPECT_EQ(back.GetInfo(), "Formen");
  std::unique_ptr<CKVObj> clone(item.Clone());
  EXPECT_EQ(static_cast<CStencilKVObj*>(clone.get())->GetInfo(), "Formen");

  // With data the picture travels along; without a picture only the marker.
  std::string withData;
  {
    CArchive ar(&withData);
    item.SerializeWithData(ar, true);
  }
  CStencilKVObj empty;
  CArchive ar(withData);
  empty.SerializeWithData(ar, true);
  EXPECT_EQ(empty.GetImage(), nullptr);
  EXPECT_EQ(empty.GetInfo(), "Formen");
  // Reading must consume exactly what was written, or whatever follows the item in an archive
  // would be read from the wrong place.
  EXPECT_EQ(ar.BytesLeft(), 0u);
  // Tries each proper prefix, from no bytes to one byte short. The full length is left out because
  // it loads.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string part = bytes.substr(0, cut);
    CArchive short_(part);
    CStencilKVObj broken;
    EXPECT_THROW(broken.Serialize(short_), kv::ArchiveError) << cut;
  }
}

}  // namespace
