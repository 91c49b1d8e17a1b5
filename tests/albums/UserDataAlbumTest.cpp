#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/KVObjMgr.h"
#include "albums/UserDataItems.h"
#include "document/User.h"
#include "document/UserField.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::albums::UserDataGroup;
using kv::albums::UserFieldItem;
using kv::albums::UserFieldItems;

std::vector<std::string> Titles(const CKVAlbum* album) {
  std::vector<std::string> titles;
  for (const CKVObj* item : album->GetObjList()) titles.push_back(item->GetTitle());
  return titles;
}

TEST(UserDataAlbumTest, AlbumsAreFilledFromTheFieldsOfTheirGroup) {
  CUser user(true);
  CUserField occasionName(0, "Anlass", "Hochzeit"), date(1, "Datum", "1.5.");
  CUserFieldList occasion;
  occasion.AddTail(&occasionName);
  occasion.AddTail(&date);
  CUserField title(0, "Title", ""), first(1, "FirstName", "Max");
  CUserFieldList participant;
  participant.AddTail(&title);
  participant.AddTail(&first);
  UserFieldItems items;
  items.Build(&user, &occasion, &participant);
  kv::albums::SetUserDataSource(&items);

  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "AttributeInstallType", 0);
  {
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
    ASSERT_EQ(priv->GetObjCount(), 14);
    EXPECT_EQ(priv->GetFirstObj()->GetTitle(), "Nachname");
    EXPECT_EQ(priv->GetLastObj()->GetTitle(), "Bundesland");
    ASSERT_EQ(business->GetObjCount(), 14);
    EXPECT_EQ(business->GetFirstObj()->GetTitle(), "Firma");
    EXPECT_EQ(static_cast<const UserFieldItem*>(business->GetLastObj())->GetId(), 27);
    EXPECT_EQ(Titles(occ), (std::vector<std::string>{"Anlass", "Datum"}));
    EXPECT_EQ(Titles(part), (std::vector<std::string>{"Title", "FirstName"}));

    // A clone keeps the field it shows.
    std::unique_ptr<CKVObj> copy(priv->GetFirstObj()->Clone());
    auto* field = dynamic_cast<UserFieldItem*>(copy.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), 0);
    EXPECT_EQ(field->GetGroup(), UserDataGroup::kPrivate);

    // Any other title is filled with nothing.
    CUserDataAlbum other;
    other.SetTitle("Sonstiges");
    EXPECT_FALSE(kv::albums::FillUserDataAlbum(other, items));
    EXPECT_EQ(other.GetObjCount(), 0);
  }
  // The manager and its albums are gone; the items still belong to their source.
  ASSERT_EQ(items.GetItems(UserDataGroup::kPrivate).size(), 14u);
  EXPECT_EQ(items.GetItems(UserDataGroup::kPrivate).front()->GetTitle(), "Nachname");
  kv::albums::SetUserDataSource(nullptr);

  // Without a source the albums stay empty.
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  std::list<CKVAlbum*> albums;
  mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
  ASSERT_EQ(albums.size(), 4u);
  for (const CKVAlbum* album : albums) EXPECT_EQ(album->GetObjCount(), 0);
}

}  // namespace
