/*
 * Builds small type archives and category files in temporary data folders, loads them through
 * CPrjType or the factory kv::CreatePrjType, and checks what the getters return. Tests that save
 * follow one path: load from the installed folder, change, save, then load again and compare, with
 * the files expected in the user's folder and the installed ones unchanged. A DataFolders object
 * comes first in each test or fixture, because the paths are taken from it. Archives and category
 * files must be written before the type is constructed, since the constructor already loads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProductTestSupport.h"
#include "document/CategoryKinds.h"
#include "document/PrjType.h"
#include "document/ProjectKinds.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"

using kv::test::CategoryFile;
using kv::test::DataFolders;
using kv::test::ReadFile;
using kv::test::WriteFile;
using kv::test::WriteTypeArchive;

namespace {

// A 24-bit .bmp file of the size, all pixels grey.
std::string Bmp(int width, int height) { return kv::test::Bmp24(width, height); }

// The attributes go into the element as they stand, so callers escape quotes themselves and can
// leave out or garble an attribute to test how it is handled.
std::string Index(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<Type " + attributes + "/>\n";
}

// It names no save_blanko_prj_file or save_dp_prj_file, so tests using it alone see the default
// user file names. A doubled backslash here is a single one in the XML.
const char* kKartenIndex =
    "version=\"2.0\" id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\" "
    "preview_file=\"bild.bmp\" data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\" "
    "dp_dat_file=\"\\dp.dat\" reg_install_key=\"InstKarten\"";

// Joins the names in list order, so one string comparison checks number, order and names together.
// Two categories give "Brief,Karte", an empty list gives "".
std::string CategoryNames(CKVCategoryList& list) {
  std::string names;
  for (CKVCategory* category : list) names += (names.empty() ? "" : ",") + category->GetName();
  return names;
}

// Dereferences both the category and its album, so the category has to have been found.
int OwnTemplateCount(CKVCategory* category) { return category->GetOwnTemplatesAlbum()->GetFamilyCount(); }

}  // namespace

TEST(PrjType, LoadsTheDescriptionPicturesAndInstallType) {
  DataFolders folders;
  // The setting is stored under the name that reg_install_key carries in the description, and has
  // to be there before the install type is asked for. The store is one shared instance, so the
  // value is deleted at the end to keep it out of later tests.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "InstKarten", 2);
  const auto path = folders.Installed() / "Types" / "karten.zip";
  // The pictures differ only in width, so the width tells which one a getter returned. The second
  // name is in capitals to show that entries are found regardless of case.
  WriteTypeArchive(path, Index(kKartenIndex), {{"preview_u.bmp", Bmp(2, 1)}, {"PREVIEW_D.BMP", Bmp(3, 1)}});

  CPrjType type(path.string());
  EXPECT_EQ(type.GetId(), 1);
  EXPECT_EQ(type.GetVersion(), "2.0");
  EXPECT_EQ(type.GetName(), "Karten");
  EXPECT_EQ(type.GetTemplateExtension(), "kdt");
  EXPECT_EQ(type.GetProjectExtension(), "kdp");
  EXPECT_EQ(type.GetFamilyExtension(), "kdf");
  EXPECT_EQ(type.GetPreviewFile(), "bild.bmp");
  EXPECT_EQ(type.GetDataPath(), "\\Karten");
  EXPECT_EQ(type.GetBlankoDatFile(), "\\Category.dat");
  EXPECT_EQ(type.GetDesignPaperDatFile(), "\\dp.dat");
  EXPECT_EQ(type.GetInstallKey(), "InstKarten");
  EXPECT_EQ(type.GetInstallType(), 2);
  // The description has no entries for these two names, so they are the defaults.
  EXPECT_EQ(type.GetBlankoSaveFile(), "\\userprj.dat");
  EXPECT_EQ(type.GetDesignPaperSaveFile(), "\\user_dp_prj.dat");
  ASSERT_NE(type.GetPreviewPicture(false, false), nullptr);
  EXPECT_EQ(type.GetPreviewPicture(false, false)->GetWidth(), 2);
  EXPECT_EQ(type.GetPreviewPicture(true, false)->GetWidth(), 3);
  // Missing pictures fall back to the normal one.
  EXPECT_EQ(type.GetPreviewPicture(false, true), type.GetPreviewPicture(false, false));
  // With both flags set the fallback goes straight to the normal picture, although a picture for
  // the first flag alone exists.
  EXPECT_EQ(type.GetPreviewPicture(true, true), type.GetPreviewPicture(false, false));
  kv::SettingsStore::Instance().DeleteValue(kv::SettingsStore::Instance().ProfileKey("Settings"), "InstKarten");
}

TEST(PrjType, NamedPictureStandsInForTheNormalOneAndEmptyUserFilesGetDefaults) {
  DataFolders folders;
  const auto path = folders.Installed() / "Types" / "karten.zip";
  // There is no preview_u.bmp here, so the normal picture has to come from the entry named by
  // preview_file. The user file names are present but empty, which must count the same as absent.
  WriteTypeArchive(path, Index("id=\"1\" preview_file=\"bild.bmp\" save_blanko_prj_file=\"\" save_dp_prj_file=\"\""),
                   {{"bild.bmp", Bmp(5, 2)}});
  CPrjType type(path.string());
  ASSERT_NE(type.GetPreviewPicture(false, false), nullptr);
  EXPECT_EQ(type.GetPreviewPicture(false, false)->GetWidth(), 5);
  EXPECT_EQ(type.GetBlankoSaveFile(), "\\userprj.dat");
  EXPECT_EQ(type.GetDesignPaperSaveFile(), "\\user_dp_prj.dat");
  // Without a reg_install_key in the description there is no setting to read, and the install type
  // stays at -1.
  EXPECT_EQ(type.GetInstallType(), -1);
}

TEST(PrjType, UnreadableArchivesMakeNoType) {
  DataFolders folders;
  kv::MessageRecorder messages;
  const auto dir = folders.Installed() / "Types";
  // Each archive fails at a different step: no id, an id that is no number, XML that breaks off, a
  // valid zip without a description, and bytes that only begin like a zip. The loop adds a file
  // that does not exist.
  WriteTypeArchive(dir / "noid.zip", Index("name=\"Ohne\""));
  WriteTypeArchive(dir / "badid.zip", Index("id=\"zwölf\" name=\"Falsch\""));
  WriteTypeArchive(dir / "broken.zip", "<Type id=\"3\"");
  ASSERT_TRUE(kv::WriteZipArchive(dir / "noindex.zip", {{"preview_u.bmp", Bmp(1, 1)}}));
  WriteFile(dir / "garbage.zip", "PK\3\4 nothing");
  for (const char* name : {"noid.zip", "badid.zip", "broken.zip", "noindex.zip", "garbage.zip", "missing.zip"}) {
    const std::string path = (dir / name).string();
    int id = 77;
    EXPECT_FALSE(CPrjType::ReadTypeId(path, id)) << name;
    EXPECT_EQ(kv::CreatePrjType(path), nullptr) << name;
    // The constructor cannot report failure as the factory does with nullptr. It leaves an object
    // with id -1 and no categories, so code constructing a type directly has to check the id.
    CPrjType type(path);
    EXPECT_EQ(type.GetId(), -1) << name;
    EXPECT_TRUE(type.GetBlankoCategories().IsEmpty()) << name;
  }
  // A missing id does not stop the other attributes from being read.
  CPrjType named((dir / "noid.zip").string());
  EXPECT_EQ(named.GetName(), "Ohne");
}

TEST(PrjType, FactoryMakesTheClassOfTheTypeIdAndItsCategories) {
  DataFolders folders;
  struct Case {
    int id;
    const CRuntimeClass* type;
    const CRuntimeClass* category;
    const CRuntimeClass* project;
  };
  // Ids 1 and 12 both give the plain classes, while 13, 18 and 27 have their own for type,
  // category and project.
  const Case cases[] = {
      {1, RUNTIME_CLASS(CPrjType), RUNTIME_CLASS(CKVCategory), RUNTIME_CLASS(CXmlProject)},
      {12, RUNTIME_CLASS(CPrjType), RUNTIME_CLASS(CKVCategory), RUNTIME_CLASS(CXmlProject)},
      {13, RUNTIME_CLASS(CBookPrjType), RUNTIME_CLASS(CBookCategory), RUNTIME_CLASS(CBookProject)},
      {18, RUNTIME_CLASS(CRvqPrjType), RUNTIME_CLASS(CRvqCategory), RUNTIME_CLASS(CRvqProject)},
      {27, RUNTIME_CLASS(CNewspaperPrjType), RUNTIME_CLASS(CNewspaperCategory), RUNTIME_CLASS(CNewspaperProject)},
  };
  for (const Case& c : cases) {
    // A folder per id, such as "T13", keeps the category files of the cases apart, because all
    // cases share one installed folder.
    const std::string folder = "T" + std::to_string(c.id);
    const auto path = folders.Installed() / "Types" / (folder + ".zip");
    WriteTypeArchive(path, Index("id=\"" + std::to_string(c.id) + "\" data_path=\"\\" + folder +
                                 "\" blanko_dat_file=\"\\Category.dat\""));
    WriteFile(folders.Installed() / folder / "Category.dat",
              CategoryFile("<category id=\"4\"><SHEETS><SHEET id=\"0\"/><SHEET id=\"1\"/></SHEETS></category>"));
    std::unique_ptr<CPrjType> type = kv::CreatePrjType(path.string());
    ASSERT_NE(type, nullptr);
    // The runtime classes are compared for identity, so a base class or a derived class in place
    // of the expected one fails too.
    EXPECT_EQ(type->GetRuntimeClass(), c.type) << c.id;
    ASSERT_EQ(type->GetBlankoCategories().GetCount(), 1) << c.id;
    CKVCategory* category = type->GetBlankoCategories().GetAt(0);
    EXPECT_EQ(category->GetRuntimeClass(), c.category) << c.id;
    // A category points back to the type that holds it, here the object owned by `type`.
    EXPECT_EQ(category->GetPrjType(), type.get());
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    EXPECT_EQ(project->GetRuntimeClass(), c.project) << c.id;
    EXPECT_EQ(project->GetPageCount(), 2) << c.id;

    // The copy keeps class and id only as far as identity goes: its data path is empty and it has
    // no categories, so it cannot stand in for the loaded type.
    std::unique_ptr<CPrjType> copy = type->Clone();
    EXPECT_EQ(copy->GetRuntimeClass(), c.type) << c.id;
    EXPECT_EQ(copy->GetId(), c.id);
    EXPECT_EQ(copy->GetDataPath(), "");
    EXPECT_TRUE(copy->GetBlankoCategories().IsEmpty());
  }
}

TEST(PrjType, SavedDescriptionKeepsTheOtherEntriesAndTheUserFileNames) {
  DataFolders folders;
  const auto installed = folders.Installed() / "Types" / "karten.zip";
  WriteTypeArchive(
      installed,
      Index(std::string(kKartenIndex) + " save_blanko_prj_file=\"\\meine.dat\" save_dp_prj_file=\"\\meine_dp.dat\""),
      {{"preview_u.bmp", Bmp(2, 2)}, {"preview_df.bmp", Bmp(4, 4)}});
  const std::string before = ReadFile(installed);
  CPrjType type(installed.string());
  // The ampersand has to be escaped in the XML and the umlaut has to survive the encoding. Both
  // are checked by the well-formedness test and by reading the name back.
  type.SetName("Karten & Etiketten ä");
  ASSERT_TRUE(type.Save());

  // The user's copy holds the change; the installed archive stays as shipped.
  const auto copy = folders.User() / "Types" / "karten.zip";
  // After saving, the type's path is the user's copy and no longer the archive it was loaded from.
  EXPECT_EQ(type.GetPath(), copy.string());
  EXPECT_EQ(ReadFile(installed), before);
  kv::test::ExpectIntactArchive(copy);
  std::string index;
  ASSERT_TRUE(kv::ZipReader(copy).ReadEntry("index.xml", index, 1 << 20));
  // The description is unpacked to a file of its own because the check for well-formed XML takes a
  // path.
  WriteFile(folders.User() / "index.xml", index);
  kv::test::ExpectWellFormedXml(folders.User() / "index.xml");

  CPrjType back(copy.string());
  EXPECT_EQ(back.GetName(), "Karten & Etiketten ä");
  EXPECT_EQ(back.GetId(), 1);
  EXPECT_EQ(back.GetVersion(), "2.0");
  EXPECT_EQ(back.GetTemplateExtension(), "kdt");
  EXPECT_EQ(back.GetProjectExtension(), "kdp");
  EXPECT_EQ(back.GetFamilyExtension(), "kdf");
  EXPECT_EQ(back.GetPreviewFile(), "bild.bmp");
  EXPECT_EQ(back.GetDataPath(), "\\Karten");
  EXPECT_EQ(back.GetBlankoDatFile(), "\\Category.dat");
  EXPECT_EQ(back.GetDesignPaperDatFile(), "\\dp.dat");
  EXPECT_EQ(back.GetInstallKey(), "InstKarten");
  EXPECT_EQ(back.GetBlankoSaveFile(), "\\meine.dat");
  EXPECT_EQ(back.GetDesignPaperSaveFile(), "\\meine_dp.dat");
  // Width 4 belongs to preview_df.bmp, so saving the description also carried the picture entries
  // over into the new archive.
  ASSERT_NE(back.GetPreviewPicture(true, true), nullptr);
  EXPECT_EQ(back.GetPreviewPicture(true, true)->GetWidth(), 4);

  // Saving again rewrites the user's copy.
  ASSERT_TRUE(back.Save());
  // This time the type was loaded from the user's copy, so the archive it reads from and the one
  // it writes are the same file.
  kv::test::ExpectIntactArchive(copy);
}

// Saving takes the rest of the archive from the file on disk and not from memory. Once that file
// is gone, saving fails and must not leave a partial copy in the user's folder.
TEST(PrjType, SaveFailsWhenTheArchiveCannotBeRead) {
  DataFolders folders;
  const auto path = folders.Installed() / "Types" / "karten.zip";
  WriteTypeArchive(path, Index(kKartenIndex));
  CPrjType type(path.string());
  std::filesystem::remove(path);
  EXPECT_FALSE(type.Save());
  EXPECT_FALSE(std::filesystem::exists(folders.User() / "Types" / "karten.zip"));
}

// One installed type with two blank-paper and two design-paper categories. Id 1 occurs in both
// lists on purpose, so the tests can show which list a lookup by id prefers. Of the files named by
// category "Brief", c.wmf exists and v.png does not.
class PrjTypeCategories : public testing::Test {
 protected:
  void SetUp() override {
    WriteTypeArchive(archive_, Index(kKartenIndex));
    WriteFile(folders_.Installed() / "Karten" / "Category.dat",
              CategoryFile("<category id=\"1\" name=\"Brief\" ContourFilePath=\"\\c.wmf\" PreviewFilePath=\"\\v.png\"/>"
                           "<category id=\"2\" name=\"Karte\" verso=\"true\"/>"));
    WriteFile(folders_.Installed() / "Karten" / "dp.dat",
              CategoryFile("<category id=\"1\" name=\"Papier eins\"/><category id=\"5\" name=\"Papier fünf\"/>"));
    WriteFile(folders_.Installed() / "Karten" / "c.wmf", "x");
  }

  // Must stay declared before archive_, whose initializer calls folders_.Installed(); members are
  // initialized in the order of their declaration.
  DataFolders folders_;
  std::filesystem::path archive_ = folders_.Installed() / "Types" / "karten.zip";
};

TEST_F(PrjTypeCategories, LoadFromTheInstalledFilesAndFindByIdAndName) {
  CPrjType type(archive_.string());
  EXPECT_EQ(CategoryNames(type.GetBlankoCategories()), "Brief,Karte");
  EXPECT_EQ(CategoryNames(type.GetDesignPaperCategories()), "Papier eins,Papier fünf");
  // Id 1 is in both lists and the blank-paper one wins; id 5 is found only among the design
  // papers. To reach "Papier eins" a caller needs its name or its list.
  EXPECT_EQ(type.FindCategoryById(1)->GetName(), "Brief");
  EXPECT_EQ(type.FindCategoryById(5)->GetName(), "Papier fünf");
  EXPECT_EQ(type.FindCategoryById(6), nullptr);
  // The lookup by name ignores case and also searches the design papers.
  EXPECT_EQ(type.FindCategoryByName("PAPIER EINS"), type.GetDesignPaperCategories().GetAt(0));
  EXPECT_TRUE(type.HasBlankoCategory(type.FindCategoryById(2)));
  EXPECT_FALSE(type.HasDesignPaperCategory(type.FindCategoryById(2)));

  CKVCategory* letter = type.FindCategoryById(1);
  EXPECT_EQ(letter->GetContourFullPath(), (folders_.Installed() / "Karten" / "c.wmf").string());
  // A missing file still has its full path; no path gives none, except for the shape.
  EXPECT_EQ(letter->GetPreviewFullPath(), (folders_.Installed() / "Karten" / "v.png").string());
  EXPECT_EQ(letter->GetInfoFullPath(), "");
  // This category names no shape file, so the result is the data folder itself. Callers that need
  // a file have to check for one.
  EXPECT_EQ(letter->GetShapeFullPath(), (folders_.Installed() / "Karten").string());
}

TEST_F(PrjTypeCategories, SavedCategoryFilesOverlayTheInstalledOnes) {
  const std::string installed = ReadFile(folders_.Installed() / "Karten" / "Category.dat");
  {
    // The inner block ends this type's life before the files are read again, so the names below
    // can only come from disk.
    CPrjType type(archive_.string());
    type.FindCategoryById(2)->SetName("Klappkarte");
    ASSERT_TRUE(type.SaveBlankoCategories());
    ASSERT_TRUE(type.SaveDesignPaperCategories());
  }
  EXPECT_EQ(ReadFile(folders_.Installed() / "Karten" / "Category.dat"), installed);
  kv::test::ExpectWellFormedXml(folders_.User() / "Karten" / "Category.dat");
  kv::test::ExpectWellFormedXml(folders_.User() / "Karten" / "dp.dat");
  CPrjType back(archive_.string());
  EXPECT_EQ(CategoryNames(back.GetBlankoCategories()), "Brief,Klappkarte");
  // Only the name was changed, but the saved file replaces the installed one when read, so it has
  // to carry the other properties as well.
  EXPECT_TRUE(back.FindCategoryById(2)->IsVerso());
  EXPECT_EQ(CategoryNames(back.GetDesignPaperCategories()), "Papier eins,Papier fünf");
}

TEST_F(PrjTypeCategories, OwnTemplatesOfEveryCategoryComeBack) {
  // Here an album's id is the id of the category it belongs to: 2 is a blank paper, 5 a design
  // paper, and 99 matches no category.
  WriteFile(folders_.Installed() / "Karten" / "userprj.dat",
            CategoryFile("<album id=\"2\" name=\"x\"><family path=\"/vorlagen/a.kdt\" tpl=\"true\"/></album>"
                         "<album id=\"5\"><family path=\"/vorlagen/b.kdt\" tpl=\"true\"/></album>"
                         "<album id=\"99\"><family path=\"/vorlagen/c.kdt\" tpl=\"true\"/></album>"));
  {
    CPrjType type(archive_.string());
    EXPECT_EQ(OwnTemplateCount(type.FindCategoryById(2)), 1);
    EXPECT_EQ(OwnTemplateCount(type.FindCategoryById(5)), 1);
    EXPECT_EQ(OwnTemplateCount(type.FindCategoryById(1)), 0);
    // The design-paper category sharing id 1 with a blank-paper one cannot be told apart
    // when read back; its own templates stay out of the file.
    EXPECT_NE(type.GetDesignPaperCategories().GetAt(0)->AddOwnTemplate("/vorlagen/nicht.kdt"), nullptr);
    // This one can be saved, because id 5 occurs in one list only.
    EXPECT_NE(type.FindCategoryById(5)->AddOwnTemplate("/vorlagen/d.kdt"), nullptr);
    ASSERT_TRUE(type.SaveUserCategoryData());
  }
  kv::test::ExpectWellFormedXml(folders_.User() / "Karten" / "userprj.dat");
  CPrjType back(archive_.string());
  EXPECT_EQ(OwnTemplateCount(back.FindCategoryById(2)), 1);
  // Two are b.kdt from the installed file and d.kdt added above. The user's file already holds
  // both, so b.kdt must not be counted again from the installed one.
  EXPECT_EQ(OwnTemplateCount(back.FindCategoryById(5)), 2);
  EXPECT_EQ(OwnTemplateCount(back.FindCategoryById(1)), 0);
  EXPECT_EQ(OwnTemplateCount(back.GetDesignPaperCategories().GetAt(0)), 0);
  // The album for id 5 was written without a name in the installed file, and still has the
  // standard title after saving.
  EXPECT_EQ(back.FindCategoryById(5)->GetOwnTemplatesAlbum()->GetName(), "Eigene Vorlagen");
}

TEST_F(PrjTypeCategories, CountsTemplatesAndAlbumsPerList) {
  // Replaces the category file from SetUp, which works because no type has been constructed yet.
  WriteFile(folders_.Installed() / "Karten" / "Category.dat",
            CategoryFile("<category id=\"1\"><album name=\"a\"><family path=\"p\" tpl=\"true\"/></album>"
                         "<album name=\"b\"/></category><category id=\"2\"><album name=\"c\"/></category>"));
  CPrjType type(archive_.string());
  // True selects the blank papers: two albums in the first category and one in the second make 3.
  // The design papers, selected by false, have none. Of the three albums only "a" holds a
  // template.
  EXPECT_EQ(type.GetAlbumCount(true), 3);
  EXPECT_EQ(type.GetAlbumCount(false), 0);
  EXPECT_EQ(type.GetTemplateCount(true), 1);
}

TEST(PrjTypeKinds, BookAndNewspaperCategoriesKeepTheirResourceUsage) {
  DataFolders folders;
  // These two kinds have category classes of their own, so the saving and loading of resource
  // usage is checked for each.
  for (int id : {13, 27}) {
    const std::string folder = "K" + std::to_string(id);
    const auto path = folders.Installed() / "Types" / (folder + ".zip");
    WriteTypeArchive(path, Index("id=\"" + std::to_string(id) + "\" data_path=\"\\" + folder +
                                 "\" blanko_dat_file=\"\\Category.dat\""));
    WriteFile(folders.Installed() / folder / "Category.dat",
              CategoryFile("<category id=\"1\"><PROPERTIES/></category>"));
    {
      std::unique_ptr<CPrjType> type = kv::CreatePrjType(path.string());
      CKVCategory* category = type->FindCategoryById(1);
      // The type for 6 is set before an album title is added to it; both have to come back after
      // the category file is saved and read by a new type.
      ASSERT_TRUE(category->SetUsedType(6, 2));
      ASSERT_TRUE(category->AddUsedAlbum(6, "Hintergründe"));
      ASSERT_TRUE(category->SetUsedType(2, 1));
      ASSERT_TRUE(type->SaveBlankoCategories());
    }
    std::unique_ptr<CPrjType> back = kv::CreatePrjType(path.string());
    CKVCategory* category = back->FindCategoryById(1);
    EXPECT_EQ(category->GetUsedType(6), 2) << id;
    EXPECT_EQ(category->FindResourceEntry(6)->titles, std::vector<std::string>{"Hintergründe"}) << id;
    EXPECT_EQ(category->GetUsedType(2), 1) << id;
  }
}

TEST(PrjType, PathsFromTheArchiveStayInsideTheDataFolders) {
  DataFolders folders;
  const auto path = folders.Installed() / "Types" / "weg.zip";
  WriteTypeArchive(path, Index("id=\"3\" data_path=\"\\..\\..\" blanko_dat_file=\"\\outside.dat\" "
                               "save_blanko_prj_file=\"\\mine.dat\""));
  // From the installed folder, data_path climbs two levels, which is where this file is put. It is
  // readable and valid, so an empty category list shows that the path was refused and not that a
  // file was missing.
  const auto outside = folders.Installed().parent_path().parent_path() / "outside.dat";
  WriteFile(outside, CategoryFile("<category id=\"1\" name=\"Draußen\"/>"));
  CPrjType type(path.string());
  EXPECT_TRUE(type.GetBlankoCategories().IsEmpty());
  // Saving follows the same limit as loading: with such a data path both calls report failure.
  EXPECT_FALSE(type.SaveBlankoCategories());
  EXPECT_FALSE(type.SaveUserCategoryData());
  std::filesystem::remove(outside);

  const auto inside = folders.Installed() / "Types" / "drin.zip";
  WriteTypeArchive(inside, Index("id=\"4\" data_path=\"\\Drin\" blanko_dat_file=\"\\Category.dat\""));
  WriteFile(folders.Installed() / "Drin" / "Category.dat",
            CategoryFile("<category id=\"2\" ContourFilePath=\"\\..\\..\\x.wmf\" InfoFilePath=\"\\..\\i.pdf\"/>"));
  CPrjType type2(inside.string());
  ASSERT_EQ(type2.GetBlankoCategories().GetCount(), 1);
  // Paths start at Installed/Drin. Two steps up leave the installed folder, so the contour path is
  // empty. One step up ends in the installed folder itself, which is allowed, and the path comes
  // back with the ".." resolved.
  EXPECT_EQ(type2.FindCategoryById(2)->GetContourFullPath(), "");
  EXPECT_EQ(type2.FindCategoryById(2)->GetInfoFullPath(), (folders.Installed() / "i.pdf").string());
}
