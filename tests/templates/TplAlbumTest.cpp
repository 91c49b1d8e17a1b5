/*
 * Runs the catalogue's template albums against real files in the fixture's user and installed
 * folders. Most tests build a category from album XML with MakeType, take an album from it, change
 * its families and then check the album, the files or both. Two kinds of family run through the
 * tests: a single template, marked tpl="true" and stored as one .kdt file, and a family file, a
 * .kdf that lists several templates. A family file is read when its entry is made, so a test that
 * needs its templates at once must write the file before adding the family. The restart test
 * replaces the manager, after which the fixture's own category and type pointers must not be used.
 */
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "albums/LayoutAlbum.h"
#include "foundation/Xml.h"

using kv::test::ReadFile;
using kv::test::WriteFile;

namespace {

class TplAlbumTest : public kv::test::CatalogueFixture {};

// The document is the caller's, so that the returned root element can still be used after this
// call. Loading another text into the same document replaces the one before.
XmlElement AlbumElement(XmlDocument& doc, const std::string& xml) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  doc = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(doc);
}

TEST_F(TplAlbumTest, CategoriesHoldCatalogueAlbumsThatWriteBackWhatTheyRead) {
  MakeType(
      "<album name=\"Grüße\"><family path=\"\\k\\a\" tpl=\"true\"/><FAMILY path=\"\\k\\b\" tpl=\"false\"/>"
      "<x/></album>");
  CTplAlbum* album = Album();
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(album->GetName(), "Grüße");
  EXPECT_EQ(album->GetCategory(), category_);
  // Each child element makes a family, whatever its name or case: the lower-case one, the
  // upper-case one and x. Having no attributes, x gives an empty path and is not a single
  // template.
  ASSERT_EQ(album->GetFamilyCount(), 3);
  EXPECT_TRUE(album->GetFamilies()[0]->IsSingleTemplate());
  EXPECT_FALSE(album->GetFamilies()[2]->IsSingleTemplate());
  EXPECT_EQ(album->GetFamilies()[2]->GetPath(), "");

  // Reading an element again appends.
  XmlDocument doc;
  // This element has no name attribute, and the album keeps the name it had.
  album->ReadXml(AlbumElement(doc, "<album><family path=\"\\k\\c\" tpl=\"true\"/></album>"));
  EXPECT_EQ(album->GetName(), "Grüße");
  EXPECT_EQ(album->GetFamilyCount(), 4);
  // The same path a second time is added again: reading XML does not apply the check for
  // duplicates that AddFamily makes.
  album->ReadXml(AlbumElement(doc, "<album><family path=\"\\k\\c\" tpl=\"true\"/></album>"));
  EXPECT_EQ(album->GetFamilyCount(), 5);

  ASSERT_TRUE(category_->SaveCategoryFile());
  const std::string written = ReadFile(User("\\Category.dat"));
  EXPECT_NE(written.find("path=\"\\k\\b\" tpl=\"false\""), std::string::npos);
  EXPECT_NE(written.find("path=\"\\k\\a\" tpl=\"true\""), std::string::npos);
  kv::test::ExpectWellFormedXml(User("\\Category.dat"));
}

TEST_F(TplAlbumTest, SingleTemplatesAreUniqueWithoutRegardToCase) {
  MakeType("<album name=\"Grüße\"/>");
  CTplAlbum* album = Album();
  // A path has to be unique only among entries of its own kind. The single template X blocks the
  // single template x, but the family file x is accepted beside it and then blocks the family file
  // X.
  ASSERT_NE(album->AddFamily("\\k\\X", true), nullptr);
  EXPECT_EQ(album->AddFamily("\\k\\x", true), nullptr);
  EXPECT_NE(album->AddFamily("\\k\\x", false), nullptr);
  // A family file listed already is not listed twice.
  EXPECT_EQ(album->AddFamily("\\k\\X", false), nullptr);
  EXPECT_EQ(album->GetFamilyCount(), 2);
  EXPECT_FALSE(album->IsFamilyPathUnique("\\K\\X"));
  // Both entries match this path when case is ignored, and the search returns the first in the
  // album's order.
  EXPECT_EQ(album->FindFamilyByPath("\\K\\X"), album->GetFamilies()[0].get());
}

// Two albums list one family file. Deleting the family with its files in one album keeps
// the files for the other; once no other album lists it, the files go.
TEST_F(TplAlbumTest, DeletingASharedFamilyKeepsItsFilesForTheOtherAlbum) {
  MakeType("<album name=\"Eins\"><family path=\"\\k\\fam\" tpl=\"false\"/></album>"
           "<album name=\"Zwei\"><family path=\"\\K\\FAM\" tpl=\"false\"/></album>");
  // The family file and the two templates it lists; all three have to share one fate in each step
  // below.
  const std::vector<fs::path> files = {User("\\k\\fam.kdf"), User("\\k\\a.kdt"), User("\\k\\b.kdt")};
  WriteFile(files[0], "<tpl_family name=\"F\"><tpl path=\"\\k\\a\"/><tpl path=\"\\k\\b\"/></tpl_family>");
  WriteFile(files[1], "a");
  WriteFile(files[2], "b");
  CTplAlbum* one = Album(0);
  CTplAlbum* two = Album(1);
  ASSERT_EQ(one->GetFamilyCount(), 1);
  ASSERT_EQ(two->GetFamilyCount(), 1);
  // The two albums spell the path in different case, so the search for another album has to ignore
  // case too.
  EXPECT_EQ(one->FindOtherAlbumListing(*one->GetFamilies()[0]), two);

  CXmlTplFamily* family = one->GetFamilies()[0].get();
  EXPECT_TRUE(one->RemoveFamily(family, true, true));
  EXPECT_EQ(one->GetFamilyCount(), 0);
  for (const fs::path& file : files) EXPECT_TRUE(fs::exists(file)) << file;
  // The other album still reads both templates from the shared family file.
  EXPECT_EQ(two->GetTemplateCount(), 2);

  // The pointer is taken anew from the second album: RemoveFamily ends the family it is given and
  // sets the caller's pointer to null.
  family = two->GetFamilies()[0].get();
  EXPECT_EQ(two->FindOtherAlbumListing(*family), nullptr);
  EXPECT_TRUE(two->RemoveFamily(family, true, true));
  for (const fs::path& file : files) EXPECT_FALSE(fs::exists(file)) << file;
}

// Deleting a whole album with its files keeps the families that another album lists.
TEST_F(TplAlbumTest, DeletingAnAlbumKeepsTheFamiliesAnotherAlbumLists) {
  MakeType("<album name=\"Eins\"><family path=\"\\k\\fam\" tpl=\"false\"/>"
           "<family path=\"\\k\\solo\" tpl=\"true\"/></album>"
           "<album name=\"Zwei\"><family path=\"\\k\\fam\" tpl=\"false\"/></album>");
  WriteFile(User("\\k\\fam.kdf"), "<tpl_family name=\"F\"><tpl path=\"\\k\\a\"/></tpl_family>");
  WriteFile(User("\\k\\a.kdt"), "a");
  WriteFile(User("\\k\\solo.kdt"), "s");
  // Eins lists fam and solo, Zwei lists only fam. So solo.kdt goes, while fam.kdf and its template
  // a.kdt stay.
  EXPECT_TRUE(category_->RemoveAlbum(Album(0), true, true));
  EXPECT_TRUE(fs::exists(User("\\k\\fam.kdf")));
  EXPECT_TRUE(fs::exists(User("\\k\\a.kdt")));
  EXPECT_FALSE(fs::exists(User("\\k\\solo.kdt")));
  // With Eins gone, index 0 is now Zwei, whose family file lists one template.
  EXPECT_EQ(Album(0)->GetTemplateCount(), 1);
}

TEST_F(TplAlbumTest, NamesRenamesAndPositions) {
  MakeType("<album name=\"Grüße\"/>");
  CTplAlbum* album = Album();
  CXmlTplFamily* cards = album->AddFamily("\\k\\eins", true);
  CXmlTplFamily* second = album->AddFamily("\\k\\zwei", true);
  cards->SetName("Karten");
  second->SetName("Karten (2)");
  // "Karten" and "Karten (2)" are both taken, so the number rises to 3. A name that is free comes
  // back unchanged.
  EXPECT_EQ(album->MakeUniqueFamilyName("Karten"), "Karten (3)");
  EXPECT_EQ(album->MakeUniqueFamilyName("Briefe"), "Briefe");
  // A family's own present name is refused as well, and a clash with another family is found
  // without regard to case.
  EXPECT_FALSE(album->RenameFamily(cards, "Karten", false));
  EXPECT_FALSE(album->RenameFamily(cards, "KARTEN (2)", false));
  EXPECT_TRUE(album->RenameFamily(cards, "Anna", false));
  // A null family makes renaming a success that does nothing.
  CXmlTplFamily* none = nullptr;
  EXPECT_TRUE(album->RenameFamily(none, "x", false));

  // The result is -1 when the first family stands before the second and 1 otherwise, which
  // includes a family compared with itself; a null family gives 0.
  EXPECT_EQ(album->CompareFamilyPositions(cards, cards), 1);
  EXPECT_EQ(album->CompareFamilyPositions(cards, second), -1);
  EXPECT_EQ(album->CompareFamilyPositions(second, cards), 1);
  EXPECT_EQ(album->CompareFamilyPositions(nullptr, cards), 0);
  // The order goes from cards, second to second, cards. As the last entry, cards cannot move down
  // any further.
  EXPECT_TRUE(album->MoveFamilyToEnd(cards));
  EXPECT_EQ(album->GetFamilies()[0].get(), second);
  EXPECT_FALSE(album->MoveFamilyDown(cards));
  // Sorting brings cards, now named Anna, in front of "Karten (2)" again.
  album->SortFamilies(1, true);
  EXPECT_EQ(album->GetFamilies()[0].get(), cards);
  // The test never saves by itself, so the file comes from the calls above.
  EXPECT_TRUE(fs::exists(User("\\Category.dat")));

  // Detaching takes the family out of the album without destroying it. Until AttachFamily hands it
  // back no album owns it, so a test that stops in between has to delete it.
  CXmlTplFamily* detached = second;
  EXPECT_TRUE(album->DetachFamily(detached, false));
  EXPECT_EQ(detached->GetAlbum(), nullptr);
  EXPECT_EQ(album->GetFamilyCount(), 1);
  album->AttachFamily(detached);
  EXPECT_EQ(detached->GetAlbum(), album);
  EXPECT_TRUE(album->RemoveFamily(detached, false, true));
  EXPECT_EQ(detached, nullptr);
  EXPECT_EQ(album->GetFamilyCount(), 1);
}

TEST_F(TplAlbumTest, TemplateCountsAndOwnTemplates) {
  MakeType("<album name=\"Grüße\"/>");
  // Written before the family is added, so that its two templates can be read then; with the
  // single template the album counts three.
  WriteFile(Installed("\\k\\fam.kdf"), "<tpl_family name=\"F\"><tpl path=\"a\"/><tpl path=\"b\"/></tpl_family>");
  CTplAlbum* album = Album();
  album->AddFamily("\\k\\fam", false);
  album->AddFamily("\\k\\allein", true);
  EXPECT_EQ(album->GetTemplateCount(), 3);
  EXPECT_EQ(type_->GetTemplateCount(true), 3);
  EXPECT_FALSE(album->IsOwnTemplatesAlbum());

  // Neither file exists: an own template is entered by its path alone, and the second spelling is
  // refused because it differs only in case.
  ASSERT_NE(category_->AddOwnTemplate("/home/anna/karte.kdt"), nullptr);
  EXPECT_EQ(category_->AddOwnTemplate("/home/anna/KARTE.kdt"), nullptr);
  auto* own = dynamic_cast<CTplAlbum*>(category_->GetOwnTemplatesAlbum());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->IsOwnTemplatesAlbum());
  EXPECT_TRUE(own->GetFamilies()[0]->IsPathAbsolute());
  EXPECT_TRUE(own->GetFamilies()[0]->IsInOwnTemplatesAlbum());
  EXPECT_TRUE(own->ContainsTemplate("/home/anna/karte.kdt"));
  // An absolute path comes back as it is, without a catalogue folder put in front.
  EXPECT_EQ(own->GetFamilies()[0]->GetFullPath("/home/anna/karte.kdt"), "/home/anna/karte.kdt");
}

// An own template read back from the user's category data at the next start goes by its
// title as well.
TEST_F(TplAlbumTest, OwnTemplatesKeepTheirTitlesOverARestart) {
  MakeType("<album name=\"Grüße\"/>");
  const fs::path file = settingsDir_ / "Meine Karten" / "karte.kdp";
  fs::create_directories(file.parent_path());
  std::unique_ptr<CXmlProject> project = category_->CreateProject();
  ASSERT_NE(project, nullptr);
  // The title differs from the file name karte, so the check at the end can tell which of the two
  // the family goes by.
  project->SetTitle("Gute Besserung, Paul");
  ASSERT_TRUE(project->SaveAs(file.string(), false, false));
  ASSERT_NE(category_->AddOwnTemplate(file.string()), nullptr);
  ASSERT_TRUE(type_->SaveUserCategoryData());

  // The old manager is destroyed before the new one is made, so nothing can be carried over in
  // memory. The category is then looked up again through the stored type id.
  manager_.reset();
  manager_ = std::make_unique<CKVObjMgr>(&settings_, folders_.Installed() / "none.ini");
  ASSERT_TRUE(manager_->LoadPrjTypes());
  CPrjType* type = manager_->FindPrjType(typeId_);
  CKVCategory* category = type ? type->FindCategoryById(2) : nullptr;
  ASSERT_NE(category, nullptr);
  auto* own = dynamic_cast<CTplAlbum*>(category->GetOwnTemplatesAlbum());
  ASSERT_TRUE(own && own->GetFamilyCount() == 1);
  EXPECT_EQ(own->GetFamilies()[0]->GetName(), "Gute Besserung, Paul");
}

}  // namespace

namespace {

TEST_F(TplAlbumTest, LayoutAlbumsListEveryTemplateOfEveryFamily) {
  MakeType(
      "<album name=\"Grüße\"><family path=\"\\k\\fam\" tpl=\"false\"/><family path=\"\\k\\allein\" tpl=\"true\"/>"
      "</album><album name=\"Leer\"/>");
  WriteFile(Installed("\\k\\fam.kdf"),
            "<tpl_family name=\"F\"><tpl path=\"\\k\\a\"/><tpl path=\"\\k\\b\"/></tpl_family>");
  // The category read the family's header before its file was there; read it again.
  CTplAlbum* album = Album();
  CXmlTplFamily* family = album->GetFamilies()[0].get();
  EXPECT_EQ(family->GetLoadedCount(), 0);
  std::list<CKVAlbum*> layouts;
  // The albums put into the list belong to the caller, who deletes them at the end of the test.
  manager_->BuildLayoutAlbums(category_, 0, 0, layouts);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts.front()->GetTitle(), "Grüße");
  std::vector<std::string> names;
  for (CKVObj* item : layouts.front()->GetObjList()) names.push_back(static_cast<CKVLayout*>(item)->GetTemplateName());
  // Families come in album order and a family's templates in the order of its file, with the
  // single template in its own place.
  EXPECT_EQ(names, (std::vector<std::string>{"\\k\\a", "\\k\\b", "\\k\\allein"}));
  // An album without families still gives a layout album, an empty one.
  EXPECT_EQ(layouts.back()->GetObjCount(), 0);
  for (CKVAlbum* layout : layouts) delete layout;
}

}  // namespace
