/*
 * Checks the font, font colour and text albums by loading them and comparing what they list with
 * an independent source: the output of fc-list, a small list file written by the test, or the
 * archive as unzip sees it. The text tests follow a text from a new item through the album into
 * the archive and back into a second album, so writer and reader are checked apart. Tests that
 * need an outside command skip when it is not installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "albums/FontItems.h"
#include "albums/KVObjMgr.h"
#include "albums/TextAlbum.h"
#include "foundation/Base64.h"
#include "platform/GdiTypes.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;

TEST(FontAlbumTest, FontListIsTheInstalledTrueTypeFaces) {
  if (!kv::test::HaveCommand("fc-list")) GTEST_SKIP();
  std::set<std::string> expected;
  std::istringstream lines(kv::test::RunCommand("fc-list ':fontformat=TrueType' family"));
  for (std::string line; std::getline(lines, line);) {
    // Several family names are separated by commas; the first is the face's own name.
    std::string first;
    // fc-list escapes special characters with a backslash, so the escape is handled before the
    // comma: "A\-B,C" gives "A-B", and an escaped comma stays part of the name. The bound on i + 1
    // keeps a backslash at the very end as an ordinary character.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) first += line[++i];
      else if (line[i] == ',') break;
      else first += line[i];
    }
    if (!first.empty()) expected.insert(first);
  }
  CKVFontTextAlbum album;
  ASSERT_TRUE(album.LoadObjects(nullptr, nullptr));
  std::set<std::string> listed;
  for (const CKVObj* o : album.GetObjList()) listed.insert(o->GetTitle());
  EXPECT_EQ(listed.size(), size_t(album.GetObjCount()));  // each face once
  EXPECT_EQ(listed, expected);
  // LoadObjects returns true even when no face is found, but the album then does not count as
  // loaded.
  EXPECT_EQ(album.IsLoaded(), !expected.empty());
}

TEST(FontAlbumTest, AuthoringReadsItsOwnFontListAndFallsBack) {
  TempDir dir;
  // Neither the element name (F, x) nor the case of the attribute matters, and a listed face need
  // not be installed.
  kv::test::WriteFile(dir / "def_fonts.dat", "<FONTS><F facename=\"Nicht installiert\"/><x FaceName=\"B\"/></FONTS>");
  CKVFontTextAlbum album;
  album.SetAuthoringFontList((dir / "def_fonts.dat").string());
  ASSERT_TRUE(album.LoadObjects(nullptr, nullptr));
  ASSERT_EQ(album.GetObjCount(), 2);
  EXPECT_EQ(album.GetFirstObj()->GetTitle(), "Nicht installiert");
  EXPECT_EQ(album.GetLastObj()->GetTitle(), "B");

  // A list file that cannot be read does not fail the load: the album falls back to the installed
  // families.
  CKVFontTextAlbum broken;
  broken.SetAuthoringFontList((dir / "fehlt.dat").string());
  ASSERT_TRUE(broken.LoadObjects(nullptr, nullptr));
  EXPECT_EQ(broken.GetObjCount(), int(kv::albums::InstalledTrueTypeFamilies().size()));
}

TEST(FontAlbumTest, ColourAlbumListsTheFortyColoursInOrder) {
  CKVFontColorAlbum album;
  EXPECT_FALSE(album.IsLoaded());
  ASSERT_TRUE(album.LoadObjects(nullptr, nullptr));
  ASSERT_TRUE(album.LoadObjects(nullptr, nullptr));  // a second load adds nothing
  ASSERT_EQ(album.GetObjCount(), 40);
  std::vector<std::string> names;
  for (const CKVObj* o : album.GetObjList()) names.push_back(static_cast<const CColorKVObj*>(o)->GetColorName());
  EXPECT_EQ(names[0], "Schwarz");
  EXPECT_EQ(names[1], "Baun");
  EXPECT_EQ(names[18], "Zitronegelb");
  EXPECT_EQ(names[28], "Türkis");
  EXPECT_EQ(names[39], "Weiß");
  // The clone must carry colour and name and count as loaded without a load of its own.
  auto* second = static_cast<const CColorKVObj*>(*std::next(album.GetObjList().begin()));
  EXPECT_EQ(second->GetColor(), RGB(165, 42, 0));
  std::unique_ptr<CKVObj> copy(second->Clone());
  EXPECT_EQ(static_cast<CColorKVObj*>(copy.get())->GetColor(), RGB(165, 42, 0));
  EXPECT_EQ(static_cast<CColorKVObj*>(copy.get())->GetColorName(), "Baun");
  EXPECT_TRUE(copy->IsDataLoaded());
}

TEST(FontAlbumTest, ObjectManagerGivesTheFontTypeItsTwoAlbums) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  mgr.LoadResTypes();
  auto* fonts = dynamic_cast<CFontResType*>(mgr.FindResType(13));
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(fonts->GetFontAlbumList().size(), 2u);
  EXPECT_EQ(fonts->GetFontAlbumList().front()->GetTitle(), "Schriftart");
  EXPECT_EQ(fonts->GetFontAlbumList().back()->GetTitle(), "Farbe");
  EXPECT_EQ(fonts->GetFontAlbumList().back()->GetObjCount(), 40);
  // The title is compared without regard to case, so "farbe" collides with the album "Farbe".
  EXPECT_FALSE(fonts->IsTitleUnique("farbe"));
}

TEST(TextAlbumTest, TextsWithLineFeedsOrDoubleBlanksAreStoredInBase64) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP();
  TempDir dir;
  CKVTextAlbum album;
  album.SetTypeFolder(dir.Path());
  album.SetFileName("\\album0.zip");
  ASSERT_TRUE(album.CreateXml());
  ASSERT_TRUE(album.SaveIndex());
  struct Case {
    const char* title;
    const char* text;
    bool encoded;
  };
  const Case cases[] = {
      {"Bbb", "Alles Gute zum Geburtstag!", false},
      {"aaa", "Frohe Weihnachten\nund ein gutes neues Jahr", true},
      {"Ccc", "zwei  Leerzeichen", true},
  };
  for (const Case& c : cases) {
    auto* item = new CTextKVObj;
    item->SetTitle(c.title);
    item->SetText(c.text);
    // The url without its backslash plus "(0).xml" is the name of the archive entry: "\Bbb.txt" is
    // read below as "Bbb.txt(0).xml".
    item->SetUrl(std::string("\\") + c.title + ".txt");
    EXPECT_EQ(item->NeedsEncoding(), c.encoded);
    ASSERT_TRUE(album.AddObj(item));
  }
  const auto zip = (dir / "album0.zip").string();
  const std::string plain = kv::test::RunCommand("unzip -p '" + zip + "' 'Bbb.txt(0).xml'");
  EXPECT_NE(plain.find("encoding=\"\" text=\"Alles Gute zum Geburtstag!\""), std::string::npos) << plain;
  const std::string coded = kv::test::RunCommand("unzip -p '" + zip + "' 'aaa.txt(0).xml'");
  EXPECT_NE(coded.find("encoding=\"base64\""), std::string::npos) << coded;
  // The attribute alone would not prove the encoding; the readable word must be gone from the
  // entry too.
  EXPECT_EQ(coded.find("Weihnachten"), std::string::npos);

  CKVTextAlbum again;
  again.SetTypeFolder(dir.Path());
  again.SetFileName("\\album0.zip");
  ASSERT_TRUE(again.LoadObjects(nullptr, nullptr));
  ASSERT_EQ(again.GetObjCount(), 3);
  std::vector<std::string> texts;
  for (const CKVObj* o : again.GetObjList()) texts.push_back(static_cast<const CTextKVObj*>(o)->GetText());
  // Loading keeps the order in which the items were added, not the order of their titles.
  EXPECT_EQ(texts, (std::vector<std::string>{cases[0].text, cases[1].text, cases[2].text}));

  int key = 2;
  bool up = true;
  ASSERT_TRUE(again.Sort(key, up));  // "Alles" < "Frohe" < "zwei", ignoring case
  EXPECT_EQ(again.GetFirstObj()->GetTitle(), "Bbb");
  EXPECT_EQ(again.GetLastObj()->GetTitle(), "Ccc");
  key = 1;
  // Key 1 sorts by title. Comparing bytes would put "Bbb" first, because 'B' is 66 and 'a' is 97;
  // "aaa" in front shows that case is ignored.
  ASSERT_TRUE(again.Sort(key, up));
  EXPECT_EQ(again.GetFirstObj()->GetTitle(), "aaa");

  // "BASE64" in capitals is decoded too; a clone keeps the text but no CRC.
  auto* first = static_cast<CTextKVObj*>(again.GetFirstObj());
  // After the title sort this is "aaa", hence cases[1] below. The CRC is set to a value other than
  // 0 so that the clone's 0 shows it was not copied.
  first->SetCrc(7);
  std::unique_ptr<CKVObj> clone(first->Clone());
  EXPECT_EQ(static_cast<CTextKVObj*>(clone.get())->GetText(), cases[1].text);
  EXPECT_EQ(clone->GetCrc(), 0u);
  const std::string upper =
      "<OBJECT><PROPERTIES encoding=\"BASE64\" text=\"SGFsbG8=\"/></OBJECT>";
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(upper);
  CTextKVObj decoded;
  ASSERT_TRUE(decoded.LoadXml(block, upper.size()));
  EXPECT_EQ(decoded.GetText(), "Hallo");
}

// The same text is stored once as UTF-8 and once as code page 1252, where "ü" is the two bytes C3
// BC or the single byte FC. Nothing in the XML says which one it is, so the item has to tell from
// the decoded bytes, and it returns UTF-8 for both.
TEST(TextAlbumTest, Base64TextsInUtf8AndInTheOld8BitFormReadWithTheirUmlauts) {
  const std::string utf8 = "Grüße aus Köln\nÄrger über Maß";
  std::string old8bit = kv::Utf8ToCp1252(utf8);
  // If the conversion changed nothing, the loop would test the same form twice.
  ASSERT_NE(old8bit, utf8);
  for (const std::string& stored : {utf8, old8bit}) {
    const std::string xml =
        "<OBJECT><PROPERTIES encoding=\"base64\" text=\"" + EncodeBase64Text(stored) + "\"/></OBJECT>";
    kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
    CTextKVObj item;
    ASSERT_TRUE(item.LoadXml(block, xml.size()));
    EXPECT_EQ(item.GetText(), utf8);
  }
}

}  // namespace
