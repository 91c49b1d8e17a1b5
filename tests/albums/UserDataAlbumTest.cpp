/*
 * Checks which items the albums behind FindResType(9) hold, how a counter type makes its sequence
 * and where the tile of a field puts its text. The album tests fetch five albums as one list and
 * pick them by position, so the order of the list counts as much as the titles. The first four are
 * filled from a process-wide source that a CUserMgr installs for as long as it lives; the first
 * test therefore asks again once the manager is gone. The last album holds the counter types and
 * needs no such source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/CounterType.h"
#include "albums/KVObjMgr.h"
#include "albums/UserData.h"
#include "albums/UserDataItems.h"
#include "albums/UserMgr.h"
#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/IntCounter.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(UserDataAlbumTest, AlbumsAreFilledFromTheCatalogueOfTheirGroup) {
  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "AttributeInstallType", 0);
  {
    // The user manager installs itself as the albums' source.
    CUserMgr users(&settings);
    // Built by hand because this test neither calls Init nor loads any users.
    users.CreateUserDataItems();
    CKVObjMgr mgr(&settings);
    ASSERT_TRUE(mgr.LoadResTypes());
    std::list<CKVAlbum*> albums;
    mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
    ASSERT_EQ(albums.size(), 5u);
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
    // Id 37 is the highest of the business items; the occasion ids checked next start right behind
    // it at 38.
    EXPECT_EQ(static_cast<const CUserData*>(business->GetLastObj())->GetId(), 37);
    std::vector<int> occasionIds;
    for (const CKVObj* item : occ->GetObjList()) occasionIds.push_back(static_cast<const CUserData*>(item)->GetId());
    EXPECT_EQ(occasionIds, (std::vector<int>{38, 39, 40, 41, 42, 43, 44, 45, 46}));
    // With 20 private, 18 business and 9 occasion items these 14 make 61, the size of the whole
    // catalogue.
    EXPECT_EQ(part->GetObjCount(), 14);

    // A clone keeps the field it shows and can compose its text.
    std::unique_ptr<CKVObj> copy(priv->GetObjList().back()->Clone());
    auto* field = dynamic_cast<CUserData*>(copy.get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), 36);
    EXPECT_EQ(field->GetCount(), 3);
    // This compares pointers: the clone refers to the same position array as its source, so that
    // array has to outlive both.
    EXPECT_EQ(field->GetPositions(), static_cast<const CUserData*>(priv->GetLastObj())->GetPositions());

    // Any other title is filled with nothing.
    CUserDataAlbum other;
    other.SetTitle("Sonstiges");
    EXPECT_FALSE(kv::albums::FillUserDataAlbum(other, users));
    EXPECT_EQ(other.GetObjCount(), 0);
  }
  // The manager was destroyed with the block above and took itself out as the source, so no
  // dangling pointer stays behind.
  EXPECT_EQ(kv::albums::GetUserDataSource(), nullptr);

  // Without a source the albums stay empty.
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  std::list<CKVAlbum*> albums;
  mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
  ASSERT_EQ(albums.size(), 5u);
  albums.pop_back();  // the counter types do not come from the catalogue
  for (const CKVAlbum* album : albums) EXPECT_EQ(album->GetObjCount(), 0);
}

TEST(CounterTypeTest, TheAlbumHoldsOneTypeOfEachKindMakingItsSequence) {
  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "AttributeInstallType", 0);
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  std::list<CKVAlbum*> albums;
  mgr.GetTypeAlbums(mgr.FindResType(9), albums, 2);
  ASSERT_FALSE(albums.empty());
  const CKVAlbum* album = albums.back();
  EXPECT_EQ(album->GetTitle(), "Zähler");
  // The row number is the kind. An empty text means that the text is not compared: that of a date
  // changes with the day, so its year is checked after the loop instead.
  struct Expected {
    const CRuntimeClass* sequence;
    const char* label;
    const char* text;
  } expected[] = {{RUNTIME_CLASS(CIntCounter), "Zähler ganze Zahl", "1"},
                  {RUNTIME_CLASS(CDoubleCounter), "Zähler dezimal", "0,0"},
                  {RUNTIME_CLASS(CDateCounter), "Zähler Datum", ""},
                  {RUNTIME_CLASS(CCharCounter), "Zähler Buchstabe", "A"}};
  ASSERT_EQ(album->GetObjCount(), 4);
  int kind = 0;
  for (const CKVObj* item : album->GetObjList()) {
    const auto* type = dynamic_cast<const CCounterType*>(item);
    ASSERT_NE(type, nullptr);
    const Expected& e = expected[kind];
    EXPECT_EQ(type->GetKind(), kind);
    EXPECT_EQ(type->GetLabel(), e.label);
    std::unique_ptr<CKVObj> clone(type->Clone());
    // The clone has to make the same sequence as the type it came from, so both pass through the
    // same checks.
    for (const CKVObj* source : {static_cast<const CKVObj*>(type), static_cast<const CKVObj*>(clone.get())}) {
      const std::unique_ptr<CCounterItem> sequence = static_cast<const CCounterType*>(source)->CreateCounter();
      ASSERT_TRUE(sequence && sequence->GetRuntimeClass() == e.sequence) << kind;
      if (*e.text) EXPECT_EQ(sequence->GetText(), e.text);
    }
    ++kind;
  }
  // A date type starts today.
  const std::unique_ptr<CCounterItem> date = CCounterType(CCounterType::kDate, "").CreateCounter();
  EXPECT_EQ(static_cast<CDateCounter*>(date.get())->GetDate().GetYear(), COleDateTime::GetCurrentTime().GetYear());
  // A type made without a kind has no sequence to offer and answers null, which callers must
  // expect.
  EXPECT_EQ(CCounterType().CreateCounter(), nullptr);
  EXPECT_EQ(std::unique_ptr<CKVObj>(album->CreateObj())->GetRuntimeClass(), RUNTIME_CLASS(CCounterType));

  // The archive holds the kind before the text.
  CCounterType letter(CCounterType::kLetter, "Los");
  std::string bytes;
  {
    CArchive ar(&bytes);
    letter.Serialize(ar);
  }
  // kLetter is 3, stored as a little-endian 32-bit number. The length 4 is passed because the
  // literal contains zero bytes and would otherwise end after the first one.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  CCounterType loaded;
  CArchive in(bytes);
  loaded.Serialize(in);
  EXPECT_EQ(loaded.GetKind(), CCounterType::kLetter);
  EXPECT_EQ(loaded.GetText(), "Los");
}

// The tile of a single field: the name on the second line, centred, in small black type.
TEST(UserDataAlbumTest, TileShowsTheNameCentredOnItsSecondLine) {
  kv::EnsureUiApplication();
  static const int kPosition[] = {0};
  const CUserData item(0, "Nachname", kPosition, 1);
  kv::test::MemoryCanvas canvas(120, 60);
  item.DrawPreview(&canvas.dc, CRect(0, 0, 120, 60));
  // The box starts inside out, so the first inked pixel sets all four sides; if nothing is drawn,
  // bottom stays -1 and the assertion below stops the test.
  int top = 60, bottom = -1, left = 120, right = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      if (canvas.Pixel(x, y) == RGB(255, 255, 255)) continue;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  ASSERT_GE(bottom, 0) << "nothing drawn";
  // One empty line of 11 units above; the text is one line high and centred.
  EXPECT_GE(top, 11);
  // Two lines of at most 15 units each end at 30, so a third line would fail here.
  EXPECT_LE(bottom, 2 * 15);
  // The last column is 119, so the right margin is 119 - right. Ink from 30 to 88 leaves 30 and
  // 31, a difference of 1; up to 2 is accepted for rounding.
  EXPECT_LE(std::abs(left - (119 - right)), 2);
}

}  // namespace
