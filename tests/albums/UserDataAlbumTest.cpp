#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "albums/UserData.h"
#include "albums/UserDataItems.h"
#include "albums/UserMgr.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(UserDataAlbumTest, AlbumsAreFilledFromTheCatalogueOfTheirGroup) {
  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "AttributeInstallType", 0);
  {
    // The user manager installs itself as the albums' source.
    CUserMgr users(&settings);
    users.CreateUserDataItems();
    CKVObjMgr mgr(&settings);
    ASSERT_TRUE(mgr.LoadResTypes());
    std::list<CKVAlbum*> albums;
    mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
    ASSERT_EQ(albums.size(), 4u);
    auto it = albums.begin();
    const CKVAlbum* priv = *it++;
    const CKVAlbum* business = *it++;
    const CKVAlbum* occ = *it++;
    const CKVAlbum* part = *it++;
    EXPECT_EQ(priv->GetTitle(), "Privat");
    EXPECT_EQ(business->GetTitle(), "Geschäftlich");
    EXPECT_EQ(occ->GetTitle(), "Anlass");
    EXPECT_EQ(part->GetTitle(), "Teilnehmer");
    ASSERT_EQ(priv->GetObjCount(), 20);
    EXPECT_EQ(priv->GetFirstObj()->GetTitle(), "Nachname");
    EXPECT_EQ(priv->GetLastObj()->GetTitle(), "Ort Bundesland PLZ");
    ASSERT_EQ(business->GetObjCount(), 18);
    EXPECT_EQ(business->GetFirstObj()->GetTitle(), "Firma");
    EXPECT_EQ(static_cast<const CUserData*>(business->GetLastObj())->GetId(), 37);
    std::vector<int> occasionIds;
    for (const CKVObj* item : occ->GetObjList()) occasionIds.push_back(static_cast<const CUserData*>(item)->GetId());
    EXPECT_EQ(occasionIds, (std::vector<int>{38, 39, 40, 41, 42, 43, 44, 45, 46}));
    EXPECT_EQ(part->GetObjCount(), 14);

    // A clone keeps the field it shows and can compose its text.
    std::unique_ptr<CKVObj> copy(priv->GetObjList().back()->Clone());
    auto* field = dynamic_cast<CUserData*>(copy.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), 36);
    EXPECT_EQ(field->GetCount(), 3);
    EXPECT_EQ(field->GetPositions(), static_cast<const CUserData*>(priv->GetLastObj())->GetPositions());

    // Any other title is filled with nothing.
    CUserDataAlbum other;
    other.SetTitle("Sonstiges");
    EXPECT_FALSE(kv::albums::FillUserDataAlbum(other, users));
    EXPECT_EQ(other.GetObjCount(), 0);
  }
  EXPECT_EQ(kv::albums::GetUserDataSource(), nullptr);

  // Without a source the albums stay empty.
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  std::list<CKVAlbum*> albums;
  mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
  ASSERT_EQ(albums.size(), 4u);
  for (const CKVAlbum* album : albums) EXPECT_EQ(album->GetObjCount(), 0);
}

}  // namespace
