#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ProductTestSupport.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "document/ProjectKinds.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "platform/Text.h"

using kv::test::XmlScratch;

namespace {

// An object manager with three resource types (photos 0, mats 2, backgrounds 6), each
// with two albums and one user album. Album and type objects belong to the album
// subsystem; here they are only addresses to tell apart.
class TestServices : public kv::ProductServices {
 public:
  // Registers this object for the whole process, and the destructor clears the entry again. Two of
  // them must not overlap, since the first to be destroyed would leave the other unregistered.
  TestServices() { kv::SetProductServices(this); }
  ~TestServices() override { kv::SetProductServices(nullptr); }

  std::vector<int> GetResTypeIds() const override { return {0, 2, 6}; }
  // The result is the address of an int in types_, passed off as a type. It may be compared but
  // not dereferenced as a CResType; an id other than 0, 2 and 6 gives null.
  CResType* FindResType(int id) const override {
    const int index = Index(id);
    return index < 0 ? nullptr : reinterpret_cast<CResType*>(const_cast<int*>(&types_[size_t(index)]));
  }
  void GetAlbumList(CResType& type, std::vector<CKVAlbum*>& albums) const override {
    albums.push_back(Album(type, 0));
    albums.push_back(Album(type, 1));
  }
  // Titles match without regard to case: "Blumen" is the first album of any type and "Tiere" the
  // second. Other titles have no album.
  CKVAlbum* FindAlbumByTitle(CResType& type, const std::string& title) const override {
    if (kv::EqualsNoCase(title, "Blumen")) return Album(type, 0);
    if (kv::EqualsNoCase(title, "Tiere")) return Album(type, 1);
    return nullptr;
  }
  void GetUserAlbums(CResType& type, std::vector<CKVAlbum*>& albums) const override {
    albums.push_back(Album(type, 2));
  }
  bool IsAuthoringMode() const override { return authoring; }

  // The type's position in types_ selects a group of three entries, and n one of them. For
  // backgrounds at index 2, album 1 is entry 2 * 3 + 1 = 7. The type must come from FindResType of
  // this same object, or the pointer difference means nothing.
  CKVAlbum* Album(CResType& type, int n) const {
    const int* t = reinterpret_cast<const int*>(&type);
    return reinterpret_cast<CKVAlbum*>(const_cast<int*>(&albums_[size_t((t - types_.data()) * 3 + n)]));
  }

  // Switched on by a test in mid-course; the user album then drops out of the albums a category
  // may use.
  bool authoring = false;

 private:
  static int Index(int id) { return id == 0 ? 0 : id == 2 ? 1 : id == 6 ? 2 : -1; }
  std::array<int, 3> types_{};
  std::array<int, 9> albums_{};
};

std::unique_ptr<CKVCategory> ReadCategory(const std::string& text) {
  auto category = std::make_unique<CKVCategory>();
  category->ReadXml(XmlScratch::Parse(text));
  return category;
}

std::string Names(const CKVCategory& category) {
  std::string names;
  for (const auto& album : category.GetAlbumList()) names += (names.empty() ? "" : ",") + album->GetName();
  return names;
}

// The written text without the indentation the writer adds.
std::string Compact(const std::string& text) {
  // Each line feed is dropped together with the spaces that follow it, while other spaces stay. A
  // line feed, four spaces and a tag become the tag alone, with the blanks between its attributes
  // intact.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The cast to a reference throws if the album is of another kind, so the test fails there instead
// of reading a wrong object. The pointer itself must not be null.
const kv::StoredTemplateAlbum& Stored(const kv::TemplateAlbum* album) {
  return dynamic_cast<const kv::StoredTemplateAlbum&>(*album);
}

}  // namespace

TEST(Category, AlwaysHasAUnitWhoseVersoFlagIsTheCategorys) {
  struct Case {
    const char* xml;
    std::vector<int> ids;
    int current;
    bool verso;
  };
  // Without sheets, one unit with id 0 is made up. With them, each child becomes a unit whatever
  // its tag, the first one is current, and the category's verso flag overrides the one written at
  // a sheet.
  const Case cases[] = {
      {"<category verso=\"true\"/>", {0}, 0, true},
      {"<category verso=\"true\"><PROPERTIES/></category>", {0}, 0, true},
      {"<category><SHEETS/></category>", {0}, 0, false},
      {"<category verso=\"true\"><SHEETS><SHEET id=\"4\" verso=\"false\"/><x id=\"7\"/></SHEETS></category>",
       {4, 7},
       4,
       true},
      {"<category verso=\"false\"><sheets><SHEET id=\"2\" verso=\"true\"/></sheets></category>", {2}, 2, false},
  };
  for (const Case& c : cases) {
    auto category = ReadCategory(c.xml);
    EXPECT_EQ(category->GetUnitIds(), c.ids) << c.xml;
    EXPECT_EQ(category->GetCurrentUnitId(), c.current) << c.xml;
    for (int i = 0; i < category->GetUnitCount(); ++i) EXPECT_EQ(category->GetUnit(i)->IsVerso(), c.verso) << c.xml;
    EXPECT_EQ(category->IsVerso(), c.verso) << c.xml;
  }
}

TEST(Category, BadNumbersLeaveFieldsAsTheyWere) {
  auto category =
      ReadCategory("<category id=\"x7\" size_x=\"\" size_y=\" 30\"><SHEETS><SHEET id=\"a\"/></SHEETS></category>");
  // "x7" and the empty size_x leave the initial 0, while " 30" is read as 30 in spite of its
  // leading blank. The sheet with the unreadable id still becomes a unit, with id 0.
  EXPECT_EQ(category->GetId(), 0);
  EXPECT_EQ(category->GetSize(), CSize(0, 30));
  EXPECT_EQ(category->GetUnitIds(), std::vector<int>{0});
}

TEST(Category, WritesAttributesAndChildrenInTheirOrder) {
  // The written text lists an entry for each resource type the services know, so without them the
  // expected USED_RESOURCES part would differ.
  TestServices services;
  CKVCategory category("Karte");
  category.SetId(3);
  category.SetVersion("2.1");
  category.SetSize(CSize(1480, 2100));
  category.SetContourFilePath("\\c.wmf");
  CKVCategory::CUnit unit;
  unit.SetId(5);
  unit.SetName("Vorn");
  unit.SetVerso(true);
  category.AddUnit(unit);
  category.AddAlbumByName("Ostern", false);
  // Only type 2 is changed. Types 0 and 6 are expected in the text all the same, with used_type 0
  // and an empty album list.
  category.SetUsedType(2, 2);
  category.AddUsedAlbum(2, "Blumen");

  XmlScratch scratch;
  // The whole text is compared, so a change in the order of attributes or children fails here.
  // Empty paths are written as empty attributes, and a sheet carries its id and name but not its
  // verso flag.
  EXPECT_EQ(Compact(scratch.Text(category.WriteXml(scratch.doc))),
            "<XMLProject><category id=\"3\" name=\"Karte\" version=\"2.1\" ContourFilePath=\"\\c.wmf\" "
            "ShapeFilePath=\"\" PrintFilePath=\"\" PreviewFilePath=\"\" InfoFilePath=\"\" size_x=\"1480\" "
            "size_y=\"2100\" tpl_preview_ext=\"\" verso=\"true\"><SHEETS><SHEET id=\"5\" name=\"Vorn\"/></SHEETS>"
            "<album name=\"Ostern\"/><PROPERTIES><USED_RESOURCES>"
            "<resource id=\"0\" used_type=\"0\"><used_albums/></resource>"
            "<resource id=\"2\" used_type=\"2\"><used_albums><album title=\"Blumen\"/></used_albums></resource>"
            "<resource id=\"6\" used_type=\"0\"><used_albums/></resource>"
            "</USED_RESOURCES></PROPERTIES></category></XMLProject>");
}

TEST(Category, WrittenAndReadBackKeepsWhatTheFileHolds) {
  TestServices services;
  kv::test::TempDir dir;
  // The input mixes spellings and content that reading has to cope with: a tag ALBUM in capitals,
  // a foreign element between two used albums, and sheet attributes that will not be written
  // again.
  auto category = ReadCategory(
      "<category id=\"12\" name=\"Grußkarte ä\" version=\"1.4\" ContourFilePath=\"\\k.wmf\" "
      "ShapeFilePath=\"\\s.wmf\" PrintFilePath=\"\\p.prn\" PreviewFilePath=\"\\v.png\" InfoFilePath=\"\\i.pdf\" "
      "size_x=\"2970\" size_y=\"2100\" tpl_preview_ext=\"png\" verso=\"true\">"
      "<SHEETS><SHEET id=\"0\" name=\"Außen\" ShapeFilePath=\"\\u.wmf\" size_x=\"5\"/><SHEET id=\"3\" "
      "name=\"Innen\"/></SHEETS>"
      "<album name=\"Geburtstag\"><family path=\"\\tpl\\a\" tpl=\"false\"/><family path=\"\\tpl\\b\" "
      "tpl=\"true\"/></album>"
      "<ALBUM name=\"Hochzeit\"/>"
      "<PROPERTIES><USED_RESOURCES><resource id=\"2\" used_type=\"1\"><used_albums/></resource>"
      "<resource id=\"6\" used_type=\"2\"><used_albums><album title=\"Tiere\"/><x/><album "
      "title=\"Blumen\"/></used_albums></resource>"
      "</USED_RESOURCES></PROPERTIES></category>");
  // Shows that the unit's path was read in the first place; otherwise finding it empty after the
  // round trip would prove nothing.
  ASSERT_EQ(category->GetUnit(0)->GetShapeFilePath(), "\\u.wmf");

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  // The file is written in ISO-8859-2, so the umlauts and the sharp s in the names have to survive
  // a conversion in both directions.
  ASSERT_TRUE(InitXmlDocument(doc, "categories", "ISO-8859-2"));
  AddChild(GetRootElement(doc), category->WriteXml(doc), 0);
  ASSERT_TRUE(SaveXmlDocument(doc, (dir / "Category.dat").string()));
  kv::test::ExpectWellFormedXml(dir / "Category.dat");

  auto back = std::make_unique<CKVCategory>();
  back->ReadXml(GetChildItem(GetChildren(GetRootElement(LoadXmlDocument((dir / "Category.dat").string()))), 0));
  EXPECT_EQ(back->GetId(), 12);
  EXPECT_EQ(back->GetName(), "Grußkarte ä");
  EXPECT_EQ(back->GetVersion(), "1.4");
  EXPECT_EQ(back->GetContourFilePath(), "\\k.wmf");
  EXPECT_EQ(back->GetShapeFilePath(), "\\s.wmf");
  EXPECT_EQ(back->GetPrintFilePath(), "\\p.prn");
  EXPECT_EQ(back->GetPreviewFilePath(), "\\v.png");
  EXPECT_EQ(back->GetInfoFilePath(), "\\i.pdf");
  // 7 is neither of the unit ids 0 and 3, and the category's own size comes back.
  EXPECT_EQ(back->GetSize(7), CSize(2970, 2100));
  EXPECT_EQ(back->GetPreviewExtension(), "png");
  EXPECT_TRUE(back->IsVerso());
  ASSERT_EQ(back->GetUnitIds(), (std::vector<int>{0, 3}));
  EXPECT_EQ(back->GetUnit(0)->GetName(), "Außen");
  EXPECT_EQ(back->GetUnit(1)->GetName(), "Innen");
  // Unit paths and sizes are not written.
  EXPECT_EQ(back->GetUnit(0)->GetShapeFilePath(), "");
  EXPECT_EQ(back->GetUnit(0)->GetSize(), CSize(0, 0));
  EXPECT_EQ(Names(*back), "Geburtstag,Hochzeit");
  const auto& families = Stored(back->GetAlbumList()[0].get()).GetFamilies();
  ASSERT_EQ(families.size(), 2u);
  EXPECT_EQ(families[0]->path, "\\tpl\\a");
  EXPECT_FALSE(families[0]->singleTemplate);
  EXPECT_TRUE(families[1]->singleTemplate);
  // The albums point back to their category, and after reading that must be the new object.
  EXPECT_EQ(back->GetAlbumList()[0]->GetCategory(), back.get());
  EXPECT_EQ(back->GetUsedType(0), 0);
  EXPECT_EQ(back->GetUsedType(2), 1);
  EXPECT_EQ(back->GetUsedType(6), 2);
  // The foreign element between the two albums is skipped, and the titles keep the order of the
  // file, not that of the alphabet.
  EXPECT_EQ(back->FindResourceEntry(6)->titles, (std::vector<std::string>{"Tiere", "Blumen"}));
}

TEST(Category, ReadsTheResourceTypesItUses) {
  TestServices services;
  // Types listed are used as read (also one not used); an unknown type fills only its entry.
  auto listed = ReadCategory(
      "<category><properties><used_resources><resource id=\"6\" used_type=\"2\"/><resource id=\"2\" used_type=\"1\"/>"
      "<resource id=\"9\" used_type=\"2\"/><resource id=\"x\"/><resource "
      "used_type=\"1\"/></used_resources></properties></category>");
  // The order is that of the file: 6, then 2. The entries whose id is unreadable or absent bring
  // in type 0 once, and the unknown 9 gives no type.
  EXPECT_EQ(listed->GetReadResTypes(),
            (std::vector<CResType*>{services.FindResType(6), services.FindResType(2), services.FindResType(0)}));
  EXPECT_EQ(listed->GetUsedType(6), 2);
  // Type 0 stays at 0 although the entry without an id carries used_type 1.
  EXPECT_EQ(listed->GetUsedType(0), 0);
  EXPECT_EQ(listed->FindResourceEntry(9), nullptr);

  // Without a list every type not switched off; without "PROPERTIES" none.
  auto all = ReadCategory("<category><PROPERTIES/></category>");
  EXPECT_EQ(all->GetReadResTypes(),
            (std::vector<CResType*>{services.FindResType(0), services.FindResType(2), services.FindResType(6)}));
  auto none = ReadCategory("<category/>");
  EXPECT_TRUE(none->GetReadResTypes().empty());

  std::vector<CResType*> used;
  // The types in use are a different list from those read: type 2 was switched off by used_type 1
  // and is left out, and the order is that of the services, 0 before 6.
  listed->GetUsedResTypes(used);
  EXPECT_EQ(used, (std::vector<CResType*>{services.FindResType(0), services.FindResType(6)}));

  // A number too long for an int is no type of its own: 2^32 + 2 is not read as 2.
  auto overlong = ReadCategory(
      "<category><properties><used_resources><resource id=\"4294967298\" used_type=\"1\"/>"
      "</used_resources></properties></category>");
  EXPECT_EQ(overlong->GetReadResTypes(), (std::vector<CResType*>{services.FindResType(0)}));
  EXPECT_NE(overlong->GetUsedType(2), 1);
}

TEST(Category, UsedAlbumsFollowTheUsedType) {
  TestServices services;
  CKVCategory category;
  CResType& backgrounds = *services.FindResType(6);
  auto albums = [&](int type) {
    std::vector<CKVAlbum*> list;
    category.GetUsedAlbums(type, list);
    return list;
  };
  // With used_type 0, the initial state, all regular albums of the type are offered, but not the
  // user album.
  EXPECT_EQ(albums(6), (std::vector<CKVAlbum*>{services.Album(backgrounds, 0), services.Album(backgrounds, 1)}));
  category.SetUsedType(6, 1);
  EXPECT_TRUE(albums(6).empty());
  category.SetUsedType(6, 2);
  // With used_type 2 the albums are chosen by title. A title without an album is accepted and
  // stored but yields nothing in the list, while a title already stored is refused whatever its
  // case.
  EXPECT_TRUE(category.AddUsedAlbum(6, "Tiere"));
  EXPECT_TRUE(category.AddUsedAlbum(6, "Gibt es nicht"));
  EXPECT_FALSE(category.AddUsedAlbum(6, "TIERE"));
  // "Tiere" gives album 1, and the user album 2 follows the chosen ones without having been named.
  EXPECT_EQ(albums(6), (std::vector<CKVAlbum*>{services.Album(backgrounds, 1), services.Album(backgrounds, 2)}));
  services.authoring = true;
  EXPECT_EQ(albums(6), (std::vector<CKVAlbum*>{services.Album(backgrounds, 1)}));
  EXPECT_TRUE(albums(9).empty());

  EXPECT_TRUE(category.RemoveUsedAlbum(6, "tiere"));
  EXPECT_FALSE(category.RemoveUsedAlbum(6, "tiere"));
  // A type the services do not know cannot be set, and asking for it gives 0, the same answer as
  // for a type that was left unchanged.
  EXPECT_FALSE(category.SetUsedType(9, 1));
  EXPECT_EQ(category.GetUsedType(9), 0);
}

TEST(Category, UnitsByIndexAndId) {
  CKVCategory category;
  EXPECT_EQ(category.GetMaxUnitId(), -1);
  EXPECT_FALSE(category.IsVerso());
  // The id 8 is given twice on purpose: AddUnit does not refuse duplicates, and the checks below
  // show what that does to the current unit.
  for (int id : {3, 8, 8, 1}) {
    CKVCategory::CUnit unit;
    unit.SetId(id);
    category.AddUnit(unit);
  }
  // Adding units selects none of them; reading XML, in contrast, makes the first unit current.
  EXPECT_EQ(category.GetCurrentUnitId(), -1);
  EXPECT_EQ(category.GetUnit(-1), nullptr);
  EXPECT_EQ(category.GetUnit(4), nullptr);
  EXPECT_EQ(category.GetMaxUnitId(), 8);
  // The selection is kept as an id, not as an index. Index 2 has id 8, and looking that id up
  // again finds the first unit that has it, at index 1.
  category.SetCurrentUnitByIndex(2);
  EXPECT_EQ(category.GetCurrentUnitId(), 8);
  EXPECT_EQ(category.GetCurrentUnitIndex(), 1);
  EXPECT_EQ(category.GetCurrentUnit(), category.GetUnit(1));
  category.SetVerso(true);
  EXPECT_TRUE(category.GetUnit(3)->IsVerso());
}

TEST(Category, PreviewKeepsTheProportions) {
  CKVCategory category;
  // A size of zero has no proportions to keep; the result is an empty size and not a division by
  // zero.
  EXPECT_EQ(category.GetPreviewSize(), CSize(0, 0));
  category.SetSize(CSize(2100, 2970));
  EXPECT_EQ(category.GetPreviewSize(), CSize(177, 250));
  category.SetSize(CSize(1170, 1170));
  EXPECT_EQ(category.GetPreviewSize(), CSize(250, 250));
  category.SetSize(CSize(4200, 2970));
  // The width limits for a wide format: 2970 * 250 / 4200 = 176.8, rounded to 177. The box of 250
  // x 250 comes from the application settings.
  EXPECT_EQ(category.GetPreviewSize(), CSize(250, 177));
}

TEST(Category, CloneIsAPlainCategoryWithoutUnitsOrAlbumContent) {
  TestServices services;
  CBookCategory book;
  book.ReadXml(XmlScratch::Parse(
      "<category id=\"4\" name=\"Buch\" ShapeFilePath=\"\\s.wmf\" size_x=\"10\" size_y=\"20\" tpl_preview_ext=\"jpg\">"
      "<SHEETS><SHEET id=\"2\"/></SHEETS><album name=\"A\"><family path=\"x\"/></album>"
      "<PROPERTIES><USED_RESOURCES><resource id=\"6\" used_type=\"1\"/></USED_RESOURCES></PROPERTIES></category>"));
  book.AddOwnTemplate("/home/erika/vorlage.kbt");
  std::unique_ptr<CKVCategory> copy = book.Clone();
  // The copy of a book category is a plain category, so projects made from the copy would be plain
  // too, unlike those made from the book.
  EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CKVCategory));
  EXPECT_EQ(copy->GetId(), 4);
  EXPECT_EQ(copy->GetName(), "Buch");
  EXPECT_EQ(copy->GetShapeFilePath(), "\\s.wmf");
  EXPECT_EQ(copy->GetSize(), CSize(10, 20));
  EXPECT_EQ(copy->GetPreviewExtension(), "jpg");
  EXPECT_EQ(copy->GetUnitCount(), 0);
  EXPECT_EQ(copy->GetCurrentUnitId(), -1);
  // The source has used_type 1 for type 6. The copy falls back to 0, so the choice of resources is
  // not taken over.
  EXPECT_EQ(copy->GetUsedType(6), 0);
  // The album comes along by name, but its template family does not, nor does the user's own
  // template added above.
  ASSERT_EQ(Names(*copy), "A");
  EXPECT_EQ(copy->GetAlbumList()[0]->GetFamilyCount(), 0);
  EXPECT_EQ(copy->GetOwnTemplatesAlbum()->GetFamilyCount(), 0);
}

TEST(Category, ArchiveFormKeepsTextsSizeAndPaths) {
  CKVCategory category("Etikett ü");
  category.SetVersion("3");
  // The negative height shows that the size is stored with its sign.
  category.SetSize(CSize(1170, -5));
  category.SetContourFilePath("\\c");
  category.SetShapeFilePath("\\s");
  category.SetOverlayFilePath("\\o");
  category.SetPrintFilePath("\\p");
  category.SetPreviewFilePath("\\v");
  category.SetInfoFilePath("\\i");
  std::string bytes;
  {
    CArchive out(&bytes);
    category.Serialize(out);
  }
  CKVCategory back;
  CArchive in(bytes);
  back.Serialize(in);
  // Nothing may be left over: reading must take exactly the fields that writing put in, in the
  // same order, so a change to one direction of Serialize needs the same change in the other.
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(back.GetName(), "Etikett ü");
  EXPECT_EQ(back.GetVersion(), "3");
  EXPECT_EQ(back.GetSize(), CSize(1170, -5));
  // Each path has a letter of its own, so two paths swapped between writing and reading would show
  // in the joined text.
  EXPECT_EQ(back.GetContourFilePath() + back.GetShapeFilePath() + back.GetOverlayFilePath() + back.GetPrintFilePath() +
                back.GetPreviewFilePath() + back.GetInfoFilePath(),
            "\\c\\s\\o\\p\\v\\i");
}

TEST(Category, OwnTemplatesAreNamedByTheProgramAndHoldAbsolutePaths) {
  CKVCategory category;
  category.SetId(9);
  EXPECT_EQ(category.GetOwnTemplatesAlbum()->GetName(), "Eigene Vorlagen");
  // The id in the text matches that of the category. The name "Meine" is not taken over, as the
  // next checks show; the album keeps its fixed name.
  category.ReadOwnTemplatesXml(
      XmlScratch::Parse("<album id=\"9\" name=\"Meine\"><family path=\"/home/erika/a.kdt\" tpl=\"true\"/></album>"));
  kv::TemplateAlbum* own = category.GetOwnTemplatesAlbum();
  EXPECT_EQ(own->GetName(), "Eigene Vorlagen");
  EXPECT_TRUE(Stored(own).GetFamilies()[0]->absolutePaths);
  EXPECT_TRUE(own->ContainsTemplate("/HOME/erika/a.kdt"));

  // Paths are compared without case, so this one counts as already present and null is returned
  // instead of a second family.
  EXPECT_EQ(category.AddOwnTemplate("/home/ERIKA/A.kdt"), nullptr);
  EXPECT_NE(category.AddOwnTemplate("/home/erika/b.kdt"), nullptr);

  XmlScratch scratch;
  // The first path is written as it was read; the refused spelling left no trace. A template added
  // by call is written with tpl true.
  EXPECT_EQ(Compact(scratch.Text(category.WriteOwnTemplatesXml(scratch.doc))),
            "<XMLProject><album name=\"Eigene Vorlagen\" id=\"9\"><family path=\"/home/erika/a.kdt\" tpl=\"true\"/>"
            "<family path=\"/home/erika/b.kdt\" tpl=\"true\"/></album></XMLProject>");
}

TEST(Category, AlbumNamesAreComparedWithoutCase) {
  CKVCategory category;
  EXPECT_TRUE(category.AddAlbumByName("Ostern", false));
  // The album is created without a category; adding it sets the link, which the next check reads.
  EXPECT_TRUE(category.AddAlbum(kv::CreateTemplateAlbum("Ostern (2)", nullptr), false));
  EXPECT_EQ(category.GetAlbumList()[1]->GetCategory(), &category);
  // "ostern" and "ostern (2)" are both taken when case is ignored, so counting goes on to 3. The
  // result keeps the spelling that was asked for.
  EXPECT_EQ(category.MakeUniqueAlbumName("ostern"), "ostern (3)");
  EXPECT_EQ(category.MakeUniqueAlbumName("Weihnachten"), "Weihnachten");
  kv::TemplateAlbum* second = category.GetAlbumList()[1].get();
  EXPECT_FALSE(category.RenameAlbum(second, "OSTERN", false));
  // The new name differs from the album's own only in case, and even that is refused, because the
  // search for a taken name also finds the album itself.
  EXPECT_FALSE(category.RenameAlbum(second, "ostern (2)", false));
  EXPECT_TRUE(category.RenameAlbum(second, "Advent", false));
  EXPECT_TRUE(category.RenameAlbum(nullptr, "x", false));
  EXPECT_EQ(category.FindAlbumByName("ADVENT"), second);

  // Ownership passes to the caller, which keeps the object alive, so the pointer second may still
  // be compared and used below.
  std::unique_ptr<kv::TemplateAlbum> taken = category.RemoveAlbumByName("advent");
  EXPECT_EQ(taken.get(), second);
  EXPECT_EQ(Names(category), "Ostern");
  // Removed but reported false: nothing was written.
  EXPECT_FALSE(category.RemoveAlbum(category.GetAlbumList()[0].get(), false, false));
  EXPECT_TRUE(category.GetAlbumList().empty());
  EXPECT_TRUE(category.RemoveAlbum(nullptr, false, true));
  // The album still exists but no longer belongs to this category, so removing it reports false; a
  // null album reports true.
  EXPECT_FALSE(category.RemoveAlbum(taken.get(), false, true));
}

TEST(Category, AlbumsSortByNameAndCompareByPosition) {
  CKVCategory category;
  for (const char* name : {"beta", "Alpha", "alpha"}) category.AddAlbumByName(name, false);
  // Sorting by 2 leaves the order as it was, while 1 sorts by name; the second argument chooses
  // ascending order.
  category.SortAlbums(2, true);
  EXPECT_EQ(Names(category), "beta,Alpha,alpha");
  category.SortAlbums(1, true);
  EXPECT_EQ(Names(category), "Alpha,alpha,beta");
  // Equal names keep their places only where the exchanges leave them.
  category.SortAlbums(1, false);
  // Coming from Alpha, alpha, beta, the sort exchanges the first and the last. That puts beta in
  // front and Alpha behind alpha, although the two names are equal without case.
  EXPECT_EQ(Names(category), "beta,alpha,Alpha");
  const auto& albums = category.GetAlbumList();
  // The result follows the places in the current list, not the names: index 0 against index 2
  // gives -1. A null album makes the comparison 0.
  EXPECT_EQ(category.CompareAlbumPositions(albums[0].get(), albums[2].get()), -1);
  EXPECT_EQ(category.CompareAlbumPositions(albums[2].get(), albums[0].get()), 1);
  EXPECT_EQ(category.CompareAlbumPositions(nullptr, albums[0].get()), 0);
}

TEST(Category, MakesProjectsOfItsKindWithOneSheetOfPaperPerUnit) {
  struct Case {
    std::unique_ptr<CKVCategory> category;
    const CRuntimeClass* project;
  };
  // Pairs each kind of category with the class its projects must have; a new kind of category
  // belongs in this table.
  Case cases[] = {{std::make_unique<CKVCategory>(), RUNTIME_CLASS(CXmlProject)},
                  {std::make_unique<CBookCategory>(), RUNTIME_CLASS(CBookProject)},
                  {std::make_unique<CNewspaperCategory>(), RUNTIME_CLASS(CNewspaperProject)},
                  {std::make_unique<CRvqCategory>(), RUNTIME_CLASS(CRvqProject)}};
  for (Case& c : cases) {
    c.category->ReadXml(
        XmlScratch::Parse("<category verso=\"true\" tpl_preview_ext=\"png\"><SHEETS><SHEET id=\"7\"/><SHEET "
                          "id=\"2\"/></SHEETS></category>"));
    std::unique_ptr<CXmlProject> project = c.category->CreateProject();
    EXPECT_EQ(project->GetRuntimeClass(), c.project);
    // The project refers to the category it was made from, which has to live at least as long as
    // the project.
    EXPECT_EQ(project->GetCategory(), c.category.get());
    ASSERT_EQ(project->GetPageCount(), 2);
    // Pages follow the units in the order of the file, 7 before 2, and are not sorted by id.
    EXPECT_EQ(project->GetPage(0)->GetUnitId(), 7);
    EXPECT_EQ(project->GetPage(1)->GetUnitId(), 2);
    // The category has a verso, so each page gets two sheets, a front and a back.
    EXPECT_EQ(project->GetPage(1)->GetSheetCount(), 2);
    EXPECT_EQ(project->GetPreviewFileName(), "thumb");
    EXPECT_EQ(project->GetPreviewExtension(), "png");
    EXPECT_EQ(c.category->CreateEmptyProject()->GetRuntimeClass(), c.project);
    // A copy is made by the category, so it is of the same kind.
    EXPECT_EQ(project->Clone(nullptr)->GetRuntimeClass(), c.project);
  }
}
