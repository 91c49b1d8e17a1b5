/*
 * Checks template families: ordered lists of template paths with a name, a folder and one master,
 * held by an album. Adding a family to the album takes over just the header of its file; Read then
 * fills the list, and the moves, removals and property copies work on that list. Some families
 * belong to the album, others are local objects that merely point to it, and without an album the
 * operations tried here refuse. Files come from the installed folder, while changes are written to
 * the user folder, so many checks look at both places.
 */
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "templates/catalogue/XmlTplFamily.h"

using kv::test::ReadFile;
using kv::test::WriteFile;

namespace {

class FamilyTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    MakeType();
    // The category file of this fixture has no album, so one is added here before Album() can
    // return it.
    ASSERT_TRUE(category_->AddAlbumByName("Grüße", false));
    album_ = Album();
    ASSERT_NE(album_, nullptr);
  }
  // The file must be written before the family is added, because AddFamily already reads the name
  // and folder from it. The returned pointer stays with the album and is not deleted by the tests.
  CXmlTplFamily* FamilyFile(const std::string& path, const std::string& content) {
    WriteFile(Installed(path + ".kdf"), content);
    return album_->AddFamily(path, false);
  }
  CTplAlbum* album_ = nullptr;
};

TEST_F(FamilyTest, FamilyFileListsEveryChildAndTheLastMarkedMaster) {
  CXmlTplFamily* family = FamilyFile(
      "\\karten\\feste",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><tpl_family folder=\"\\karten\\feste\" name=\"Feste\">"
      "<tpl path=\"\\karten\\feste\\tpl0\" master=\"false\"/><vorlage path=\"\\karten\\feste\\tpl1\" master=\"TRUE\"/>"
      "<tpl master=\"false\"/><tpl path=\"\\karten\\feste\\tpl3\" master=\"true\"/></tpl_family>");
  ASSERT_NE(family, nullptr);
  // The album reads the header only.
  EXPECT_EQ(family->GetName(), "Feste");
  EXPECT_EQ(family->GetFolder(), "\\karten\\feste");
  EXPECT_EQ(family->GetLoadedCount(), 0);
  // Counting looks into the file but does not fill the list: it finds 4 entries while the loaded
  // count stays 0.
  EXPECT_EQ(family->GetTemplateCount(), 4);
  EXPECT_EQ(family->GetLoadedCount(), 0);

  ASSERT_TRUE(family->Read(false));
  // Each child element counts whatever its tag, so the "vorlage" entry is listed too. An entry
  // without a path keeps its place as an empty text.
  EXPECT_EQ(family->GetTemplateList(),
            (StringList{"\\karten\\feste\\tpl0", "\\karten\\feste\\tpl1", "", "\\karten\\feste\\tpl3"}));
  // Both tpl1 and tpl3 carry a mark, and the later one in the file ends up as the master.
  EXPECT_EQ(family->GetMasterPath(), "\\karten\\feste\\tpl3");

  // Without any mark the master stays what it was.
  CXmlTplFamily* plain = FamilyFile("\\karten\\ohne", "<tpl_family name=\"Ohne\"><tpl path=\"\\a\"/></tpl_family>");
  ASSERT_TRUE(plain->Read(false));
  EXPECT_EQ(plain->GetMasterPath(), "");
  plain->SetMasterPath("\\vorher");
  ASSERT_TRUE(plain->Read(false));
  EXPECT_EQ(plain->GetMasterPath(), "\\vorher");

  // No album, no reading; a missing family file is no family.
  CXmlTplFamily loose("\\karten\\feste", nullptr, false);
  EXPECT_FALSE(loose.Read(false));
  // AddFamily still returns an object for a path without a file; the failure shows only when it is
  // read.
  EXPECT_FALSE(album_->AddFamily("\\fehlt", false)->Read(false));
}

// A family lists each template once, whatever its spelling; a file with more entries than any
// real family is damaged and leaves the family as it was.
TEST_F(FamilyTest, RepeatedEntriesCountOnceAndOverlongFamiliesAreRefused) {
  std::string repeated = "<tpl_family name=\"Oft\"><tpl path=\"\\a\\tpl0\"/><tpl path=\"\\a\\tpl1\"/>";
  // Odd steps repeat the first path and even steps the second in capitals. With the two entries
  // before the loop and the one after it, 1003 entries shrink to two, in the spelling and order of
  // their first appearance.
  for (int i = 0; i < 1000; ++i) repeated += i % 2 ? "<tpl path=\"\\a\\tpl0\"/>" : "<tpl path=\"\\A\\TPL1\"/>";
  repeated += "<tpl path=\"\\A\\Tpl1\" master=\"true\"/></tpl_family>";
  CXmlTplFamily* family = FamilyFile("\\a\\oft", repeated);
  ASSERT_TRUE(family->Read(false));
  EXPECT_EQ(family->GetTemplateList(), (StringList{"\\a\\tpl0", "\\a\\tpl1"}));
  // The mark sits on a repeated entry with another spelling. It still counts for the master, so
  // dropping the repeat must not drop its mark.
  EXPECT_TRUE(kv::EqualsNoCase(family->GetMasterPath(), "\\a\\tpl1"));

  std::string overlong = "<tpl_family name=\"Zu lang\">";
  // The loop includes the limit itself, which gives exactly one entry too many. All paths differ,
  // so removing repeats cannot bring the number back under the limit.
  for (long i = 0; i <= kv::templates::kMaxFamilyTemplates; ++i)
    overlong += "<tpl path=\"\\b\\tpl" + std::to_string(i) + "\"/>";
  overlong += "</tpl_family>";
  CXmlTplFamily* damaged = FamilyFile("\\b\\lang", overlong);
  // Put in before the read, so that a refused file which had already emptied or partly filled the
  // list would be noticed.
  damaged->AddTemplate("\\b\\vorher", false);
  EXPECT_FALSE(damaged->Read(false));
  EXPECT_EQ(damaged->GetTemplateList(), (StringList{"\\b\\vorher"}));
}

// A family file whose bytes are damaged is refused once, in German, naming the file, and
// none of its raw bytes reach the message; counting its templates afterwards says nothing.
TEST_F(FamilyTest, ADamagedFamilyFileIsToldOnceByItsName) {
  // Recording starts before the family is added, since the header is read there already. Adding,
  // reading and counting together may produce just one message.
  kv::MessageRecorder messages;
  CXmlTplFamily* damaged = FamilyFile("\\c\\kaputt", "<tpl_family name=\"Roh\"><tpl path=\"\\c\\a\"/>\n<tpl <<Rohdaten\x01\xff");
  EXPECT_FALSE(damaged->Read(false));
  EXPECT_EQ(damaged->GetTemplateCount(), 0);
  ASSERT_EQ(messages.Texts().size(), 1u) << messages.Texts().back();
  EXPECT_NE(messages.Texts()[0].find("kaputt.kdf\" ist beschädigt und kann nicht gelesen werden (Fehler in Zeile 2)"),
            std::string::npos)
      << messages.Texts()[0];
  EXPECT_EQ(messages.Texts()[0].find("Rohdaten"), std::string::npos) << messages.Texts()[0];
}

TEST_F(FamilyTest, SingleTemplateIsItsOwnMaster) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  // The path is split at its last backslash: \karten\geburtstag\tpl3 gives that folder and the
  // name tpl3. Without a backslash the folder is empty and the whole path is the name.
  for (const Case& c : {Case{"\\karten\\geburtstag\\tpl3", "\\karten\\geburtstag", "tpl3"}, Case{"tpl3", "", "tpl3"}}) {
    CXmlTplFamily family(c.path, album_, true);
    // No file exists at either path, so a single template gets its list, name and master from the
    // path alone.
    ASSERT_TRUE(family.Read(true)) << c.path;
    EXPECT_EQ(family.GetFolder(), c.folder);
    EXPECT_EQ(family.GetName(), c.name);
    EXPECT_EQ(family.GetMasterPath(), c.path);
    EXPECT_EQ(family.GetTemplateList(), StringList{c.path});
  }
}

TEST_F(FamilyTest, RemovingTemplatesMovesTheMaster) {
  CXmlTplFamily family("\\f", album_, false);
  for (const char* path : {"\\f\\a", "\\f\\b", "\\f\\c"}) family.AddTemplate(path, false);
  // The master is set in another spelling than its list entry, which the removals below depend on.
  family.SetMasterPath("\\F\\A");
  // Removing a path that is not in the list counts as success and changes nothing.
  EXPECT_TRUE(family.RemoveTemplate("\\f\\x", false, false));
  // Searches compare exactly; the master compares without case.
  EXPECT_TRUE(family.RemoveTemplate("\\F\\A", false, false));
  EXPECT_EQ(family.GetLoadedCount(), 3);
  // The exact spelling is found this time. The removed entry equals the master apart from case, so
  // the master moves to the first one left, \f\b.
  EXPECT_TRUE(family.RemoveTemplate("\\f\\a", false, false));
  EXPECT_EQ(family.GetMasterPath(), "\\f\\b");
  EXPECT_TRUE(family.RemoveTemplate("\\f\\c", false, false));
  EXPECT_TRUE(family.RemoveTemplate("\\f\\b", false, false));
  EXPECT_TRUE(family.GetTemplateList().empty());
  // Once the list is empty there is no successor, and the master path keeps its last value.
  // Callers cannot take a non-empty master path as proof that the family has templates.
  EXPECT_EQ(family.GetMasterPath(), "\\f\\b");
}

TEST_F(FamilyTest, NewTemplatePathIsFreeInEveryDataFolder) {
  CXmlTplFamily family("\\karten\\neu", album_, false);
  family.SetFolder("\\karten\\neu");
  WriteFile(InstalledTemplate("\\karten\\neu\\tpl1"), "x");
  // The lowest free number is taken, not the one after the highest: tpl1 exists, but tpl0 is still
  // open. With both in place the next is tpl2.
  EXPECT_EQ(family.MakeNewTemplatePath(), "\\karten\\neu\\tpl0");
  WriteFile(InstalledTemplate("\\karten\\neu\\tpl0"), "x");
  EXPECT_EQ(family.MakeNewTemplatePath(), "\\karten\\neu\\tpl2");
  // A template the user saved counts as taken although the installed data lack it.
  WriteFile(User("\\karten\\neu\\tpl2.kdt"), "x");
  EXPECT_EQ(family.MakeNewTemplatePath(), "\\karten\\neu\\tpl3");
  CXmlTplFamily loose("\\x", nullptr, false);
  // Without an album there are no data folders to search, and the answer is an empty path.
  EXPECT_EQ(loose.MakeNewTemplatePath(), "");
}

TEST_F(FamilyTest, PositionsAndMoves) {
  CXmlTplFamily family("\\f", album_, false);
  for (const char* path : {"b", "a"}) family.AddTemplate(path, false);
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // The list is b, a. The result is -1 only if the first path stands before the second, and 1
  // otherwise, even for the same path twice. A path not in the list gives 0.
  for (const Case& c : {Case{"a", "b", 1}, Case{"b", "a", -1}, Case{"x", "a", 0}, Case{"a", "a", 1}})
    EXPECT_EQ(family.CompareTemplatePositions(c.a, c.b), c.expected) << c.a << " " << c.b;

  family.AddTemplate("c", false);
  // The list is now b, a, c. Moves that would change nothing return false, just like a move of an
  // unknown path.
  EXPECT_FALSE(family.MoveTemplateToFront("b"));
  EXPECT_FALSE(family.MoveTemplateUp("b"));
  EXPECT_FALSE(family.MoveTemplateDown("c"));
  EXPECT_FALSE(family.MoveTemplateToEnd("c"));
  EXPECT_FALSE(family.MoveTemplateUp("x"));
  EXPECT_TRUE(family.MoveTemplateToEnd("b"));
  EXPECT_EQ(family.GetTemplateList(), (StringList{"a", "c", "b"}));
  // From a, c, b the next three moves give a, b, c, then b, a, c, and finally b, c, a.
  EXPECT_TRUE(family.MoveTemplateUp("b"));
  EXPECT_TRUE(family.MoveTemplateToFront("b"));
  EXPECT_TRUE(family.MoveTemplateDown("a"));
  EXPECT_EQ(family.GetTemplateList(), (StringList{"b", "c", "a"}));
  // Key 1 sorts by the path, and the flag chooses ascending or descending order. Key 2 further
  // down leaves the order of these entries as it was.
  family.SortTemplates(1, true);
  EXPECT_EQ(family.GetTemplateList(), (StringList{"a", "b", "c"}));
  family.SortTemplates(1, false);
  EXPECT_EQ(family.GetTemplateList(), (StringList{"c", "b", "a"}));
  family.SortTemplates(2, true);
  EXPECT_EQ(family.GetTemplateList(), (StringList{"c", "b", "a"}));

  // Without album nothing moves.
  CXmlTplFamily loose("\\x", nullptr, false);
  loose.AddTemplate("a", false);
  loose.AddTemplate("b", false);
  // "b" stands second and could move, so the refusal comes from the missing album alone.
  EXPECT_FALSE(loose.MoveTemplateToFront("b"));
}

TEST_F(FamilyTest, ReordersRewriteTheCollectionFileOfTheCategory) {
  CXmlTplFamily blank("\\f", album_, false);
  blank.AddTemplate("b", false);
  blank.AddTemplate("a", false);
  // A successful move saves the order at once, without a separate call. The file written is the
  // one the category came from: Category.dat for id 2, dp.dat for id 7.
  ASSERT_TRUE(blank.MoveTemplateToFront("a"));
  EXPECT_TRUE(fs::exists(User("\\Category.dat")));
  EXPECT_FALSE(fs::exists(User("\\dp.dat")));
  // Removed so that the second half can show that a design-paper family does not write this file
  // again.
  fs::remove(User("\\Category.dat"));

  CKVCategory* paper = type_->FindCategoryById(7);
  ASSERT_TRUE(paper->AddAlbumByName("Papiere", false));
  auto* paperAlbum = dynamic_cast<CTplAlbum*>(paper->GetAlbumList().front().get());
  CXmlTplFamily design("\\p", paperAlbum, false);
  design.AddTemplate("b", false);
  design.AddTemplate("a", false);
  // Sorting saves the order in the same way as a single move.
  design.SortTemplates(1, true);
  EXPECT_TRUE(fs::exists(User("\\dp.dat")));
  EXPECT_FALSE(fs::exists(User("\\Category.dat")));
  kv::test::ExpectWellFormedXml(User("\\dp.dat"));
}

TEST_F(FamilyTest, WrittenFamilyFileIsLatin2AndReadsBackEqual) {
  CXmlTplFamily* family = album_->AddFamily("\\karten\\grüße", false);
  family->SetFolder("\\karten\\grüße");
  family->SetName("Grüße für alle");
  for (const char* path : {"\\karten\\grüße\\tpl0", "\\karten\\grüße\\tpl1"}) family->AddTemplate(path, false);
  family->SetMasterPath("\\karten\\grüße\\TPL1");
  ASSERT_TRUE(family->Write());

  const fs::path file = User("\\karten\\grüße.kdf");
  ASSERT_TRUE(fs::exists(file));
  // Writing never touches the installed folder, even though the family has no file there yet.
  EXPECT_FALSE(fs::exists(Installed("\\karten\\grüße.kdf")));
  kv::test::ExpectWellFormedXml(file);
  const std::string bytes = ReadFile(file);
  EXPECT_NE(bytes.find("ISO-8859-2"), std::string::npos);
  // The umlaut and the sharp s must be single bytes, FC and DF. The literal is split because the
  // "e" after \xDF would otherwise be read as another hex digit.
  EXPECT_NE(bytes.find("Gr\xFC\xDF"
                       "e f\xFCr alle"),
            std::string::npos);
  // C3 BC would be the same umlaut in UTF-8, which would contradict the encoding named in the
  // file's header.
  EXPECT_EQ(bytes.find("\xC3\xBC"), std::string::npos);

  // A new object is used so that the values come from the file and not from the family that wrote
  // it.
  CXmlTplFamily back("\\karten\\grüße", album_, false);
  ASSERT_TRUE(back.Read(false));
  EXPECT_EQ(back.GetName(), "Grüße für alle");
  EXPECT_EQ(back.GetFolder(), "\\karten\\grüße");
  EXPECT_EQ(back.GetTemplateList(), family->GetTemplateList());
  // The master was set as TPL1 but comes back as tpl1: the file marks an entry of the list, and
  // the master takes the spelling of that entry.
  EXPECT_EQ(back.GetMasterPath(), "\\karten\\grüße\\tpl1");
}

TEST_F(FamilyTest, PropertiesNeverOverwriteATemplateThatDoesNotLoad) {
  MakeTemplate("\\f\\tpl0", "Geburtstag", "Meister");
  MakeTemplate("\\f\\tpl1", "Alt", "Alt");
  WriteFile(InstalledTemplate("\\f\\tpl2"), "kein Archiv");
  CXmlTplFamily family("\\f", album_, false);
  // The damaged and the missing template stand before tpl1, so the run has to go on after each
  // failure to reach it.
  for (const char* path : {"\\f\\tpl0", "\\f\\tpl2", "\\f\\fehlt", "\\f\\tpl1"}) family.AddTemplate(path, false);
  family.SetMasterPath("\\f\\tpl0");
  kv::MessageRecorder messages;
  // Carries the properties of the master project over to the other templates. Changed ones are
  // saved as copies in the user folder.
  family.PropagateMasterProperties();

  // The damaged template is left alone, the others are done.
  EXPECT_EQ(ReadFile(InstalledTemplate("\\f\\tpl2")), "kein Archiv");
  EXPECT_FALSE(fs::exists(User("\\f\\tpl2.kdt")));
  EXPECT_FALSE(fs::exists(User("\\f\\fehlt.kdt")));
  ASSERT_TRUE(fs::exists(User("\\f\\tpl1.kdt")));
  std::unique_ptr<CXmlProject> copy = category_->CreateEmptyProject();
  ASSERT_TRUE(copy->LoadProperties(User("\\f\\tpl1.kdt").string()));
  EXPECT_EQ(copy->GetSubject(), "Geburtstag");
  EXPECT_EQ(copy->GetTitle(), "Meister");

  // The same with a given project, the master included.
  std::unique_ptr<CXmlProject> source = category_->CreateProject();
  source->SetAuthor("Orlenhaus");
  // Here the properties come from the given project, so the master is a target as well and gets
  // its own copy in the user folder.
  family.ApplyProperties(source.get());
  EXPECT_EQ(ReadFile(InstalledTemplate("\\f\\tpl2")), "kein Archiv");
  ASSERT_TRUE(copy->LoadProperties(User("\\f\\tpl0.kdt").string()));
  EXPECT_EQ(copy->GetAuthor(), "Orlenhaus");
}

TEST_F(FamilyTest, MasterProjectAndPreviewOfTheCategorySize) {
  MakeTemplate("\\f\\tpl0", "Geburtstag");
  CXmlTplFamily* family = album_->AddFamily("\\f\\tpl0", true);
  ASSERT_NE(family, nullptr);
  // The category measures 2100 by 2970. Fitted to a height of 250, the width is 2100 * 250 / 2970
  // = 176.8, rounded to 177.
  EXPECT_EQ(family->GetPageSize(), CSize(177, 250));
  std::unique_ptr<CXmlProject> master = family->LoadMasterProject();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->GetSubject(), "Geburtstag");
  auto preview = family->CreatePreview(0, 1, family->GetPageSize(), nullptr);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetWidth(), 177);
  // The first index is the page and the second the side. The template has a single page, so page 3
  // gives no preview.
  EXPECT_EQ(family->CreatePreview(3, 0, CSize(10, 10), nullptr), nullptr);
  EXPECT_TRUE(family->ContainsTemplateFile(InstalledTemplate("\\f\\tpl0").string()));
  EXPECT_FALSE(family->IsInOwnTemplatesAlbum());

  WriteFile(InstalledTemplate("\\f\\kaputt"), "x");
  kv::MessageRecorder messages;
  // The album accepts the damaged template as a family. Only loading it fails, and both calls then
  // answer with null.
  CXmlTplFamily* broken = album_->AddFamily("\\f\\kaputt", true);
  EXPECT_EQ(broken->LoadMasterProject(), nullptr);
  EXPECT_EQ(broken->CreatePreview(0, 0, CSize(10, 10), nullptr), nullptr);
}

}  // namespace
