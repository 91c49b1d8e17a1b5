/*
 * Checks how occasions, small zip archives with an index.xml and pictures, are read, saved and
 * filled with matching templates. Each test first writes its archives and data files into the
 * installed folder, then opens them through COccasion or the manager and compares what comes back.
 * Saved results are expected in the user folder, while the installed archive has to keep its
 * bytes. The rebuild tests add a second fixture whose template subjects decide which occasion
 * lists which template, so subjects, keywords and expected lists must be changed together.
 */
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "albums/Occasion.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"

using kv::test::ReadFile;
using kv::test::WriteFile;

namespace {

std::string OccasionBmp(int width, int height, char value) { return kv::test::Bmp24(width, height, value); }

// The attributes go into the element verbatim, so the caller supplies the quotes and any escaping.
// The declared encoding is ISO-8859-2, which matters as soon as a name holds characters outside
// ASCII.
std::string OccasionIndex(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<Type " + attributes + "/>\n";
}

class OccasionCatalogueTest : public kv::test::CatalogueFixture {
 protected:
  fs::path Occasions() const { return folders_.Installed() / "Occasions"; }
  // `more` is taken by value, so putting index.xml in front of it leaves the caller's entries
  // alone. The ASSERT ends just this helper when the archive can't be written; the calling test
  // runs on with the failure recorded.
  void WriteOccasion(const std::string& file, const std::string& attributes, std::vector<kv::ZipEntryData> more = {}) {
    fs::create_directories(Occasions());
    more.insert(more.begin(), kv::ZipEntryData{"index.xml", OccasionIndex(attributes)});
    ASSERT_TRUE(kv::WriteZipArchive(Occasions() / file, more));
  }
  // Gives the first occasion with exactly this name, still belonging to the manager's list, or
  // nullptr. Most callers dereference the result at once, so a misspelt name crashes the test
  // instead of failing it.
  COccasion* Find(const std::string& name) const {
    for (COccasion* occasion : manager_->GetOccasionList())
      if (occasion->GetName() == name) return occasion;
    return nullptr;
  }
};

TEST_F(OccasionCatalogueTest, KeywordsAndPreviewsOfTheArchive) {
  MakeType();
  // The keyword text mixes both separators, a doubled comma, stray blanks and a trailing
  // semicolon. Splitting has to trim the parts and drop the empty ones, which leaves Geburtstag,
  // Party and Feier; joined again they use semicolons alone.
  WriteOccasion("feier.zip",
                "version=\"1\" id=\"3\" name=\"Feier\" keywords=\"Geburtstag; Party,,Feier ;\" "
                "preview_file=\"bild.bmp\" dat_file=\"feier.xml\"",
                {{"bild.bmp", OccasionBmp(4, 2, 10)}, {"preview_d.bmp", OccasionBmp(5, 2, 20)}});
  COccasion occasion((Occasions() / "feier.zip").string(), manager_.get());
  EXPECT_EQ(occasion.GetKeywordList(), (StringList{"Geburtstag", "Party", "Feier"}));
  EXPECT_EQ(occasion.GetKeywords(), "Geburtstag;Party;Feier");
  EXPECT_EQ(occasion.GetVersion(), "1");
  EXPECT_EQ(occasion.GetPreviewFile(), "bild.bmp");
  // The bitmap widths tell the pictures apart: 4 is bild.bmp, 5 is preview_d.bmp. Only the pair
  // (true, false) yields the 5 pixel picture; the other three combinations end at the preview file
  // named in the index.
  ASSERT_NE(occasion.GetPreview(false, false), nullptr);
  EXPECT_EQ(occasion.GetPreview(false, false)->GetWidth(), 4);
  EXPECT_EQ(occasion.GetPreview(false, true)->GetWidth(), 4);
  EXPECT_EQ(occasion.GetPreview(true, false)->GetWidth(), 5);
  EXPECT_EQ(occasion.GetPreview(true, true)->GetWidth(), 4);
  // The keyword Party fits the part "party" of the subject whatever its case, but not a longer
  // word that merely begins with it.
  EXPECT_TRUE(occasion.MatchesSubject("Karte - party, bunt"));
  EXPECT_FALSE(occasion.MatchesSubject("Partyzelt"));

  std::unique_ptr<COccasion> copy = occasion.Clone();
  EXPECT_EQ(copy->GetKeywords(), occasion.GetKeywords());
  EXPECT_EQ(copy->GetId(), 3);
  ASSERT_NE(copy->GetPreview(true, false), nullptr);
  // Different pointers show that the clone holds its own picture and doesn't share the one of the
  // source.
  EXPECT_NE(copy->GetPreview(true, false), occasion.GetPreview(true, false));

  // No archive: defaults and no pictures.
  COccasion missing((Occasions() / "fehlt.zip").string(), manager_.get());
  // Opening a path without an archive doesn't fail loudly; the object stays usable, and the id -1
  // tells that nothing was read.
  EXPECT_EQ(missing.GetId(), -1);
  EXPECT_EQ(missing.GetPreview(true, true), nullptr);
}

TEST_F(OccasionCatalogueTest, SaveReplacesOnlyTheDescriptionInTheUsersCopy) {
  MakeType();
  const std::string picture = OccasionBmp(3, 3, 7);
  WriteOccasion("hochzeit.zip", "version=\"1\" id=\"2\" name=\"Hochzeit\" keywords=\"Hochzeit\" dat_file=\"h.xml\"",
                {{"preview_u.bmp", picture}, {"notiz.txt", "bleibt"}});
  // The bytes are kept from before Save so that the installed archive can be compared afterwards,
  // byte for byte.
  const std::string installed = ReadFile(Occasions() / "hochzeit.zip");
  COccasion occasion((Occasions() / "hochzeit.zip").string(), manager_.get());
  // Set with a comma, stored with a semicolon: the same splitting and joining as on reading
  // applies here, so the saved index must hold "Hochzeit;Trauung".
  occasion.SetKeywords("Hochzeit,Trauung");
  occasion.SetName("Hochzeit und Trauung");
  ASSERT_TRUE(occasion.Save());

  const fs::path saved = folders_.User() / "Occasions" / "hochzeit.zip";
  // After Save the object points at the user's copy, so a further Save would start from that path
  // and no longer from the installed one.
  EXPECT_EQ(occasion.GetPath(), saved.string());
  EXPECT_EQ(ReadFile(Occasions() / "hochzeit.zip"), installed);
  kv::test::ExpectIntactArchive(saved);
  // The command line tools are optional. Where one is absent its block is skipped, and the checks
  // before and after it still cover the archive.
  if (kv::test::HaveCommand("unzip")) {
    const std::string listing = kv::test::RunCommand("unzip -l '" + saved.string() + "'");
    for (const char* entry : {"index.xml", "preview_u.bmp", "notiz.txt"})
      EXPECT_NE(listing.find(entry), std::string::npos) << entry;
  }
  if (kv::test::HaveCommand("python3")) {
    int status = -1;
    // Python's zipfile reads the archive independently of the program's own zip code. It prints
    // the sorted entry names, the text of the note, the length of the picture and the decoded
    // index, and the checks below search this one output for each of them.
    const std::string out = kv::test::RunCommand(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "print(sorted(z.namelist())); print(z.read('notiz.txt').decode()); print(len(z.read('preview_u.bmp'))); "
        "print(z.read('index.xml').decode('iso-8859-2'))\" '" +
            saved.string() + "'",
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("['index.xml', 'notiz.txt', 'preview_u.bmp']"), std::string::npos) << out;
    EXPECT_NE(out.find("bleibt"), std::string::npos);
    EXPECT_NE(out.find(std::to_string(picture.size())), std::string::npos);
    EXPECT_NE(out.find("keywords=\"Hochzeit;Trauung\""), std::string::npos) << out;
  }
  COccasion back(saved.string(), manager_.get());
  EXPECT_EQ(back.GetName(), "Hochzeit und Trauung");
  EXPECT_EQ(back.GetKeywords(), "Hochzeit;Trauung");
  // Reading the saved archive anew finds a preview, so the picture entry survived the rewriting of
  // index.xml.
  ASSERT_NE(back.GetPreviewBitmap(), nullptr);

  // A new occasion must have its archive first.
  COccasion fresh;
  fresh.SetPath((folders_.User() / "Occasions" / "neu.zip").string());
  EXPECT_FALSE(fresh.Save());
  EXPECT_FALSE(fs::exists(fresh.GetPath()));
}

TEST_F(OccasionCatalogueTest, DataFileRoundTripsTheWholeTree) {
  MakeType();
  WriteOccasion("g.zip", "id=\"1\" name=\"Geburtstag\" dat_file=\"g.xml\"");
  // Three families cover the three forms of the flag. The first has a list but the flag false, the
  // second has the flag and two entries, one of them without a path, and the third has the flag
  // and no list.
  WriteFile(Occasions() / "g.xml",
            "<PRJTYPES><x id=\"1\"><categories><category id=\"2\"><albums>"
            "<album name=\"Grüße\"><families>"
            "<family path=\"\\k\\a\" customTplList=\"false\"><customTplList><tpl "
            "path=\"\\k\\a\\tpl9\"/></customTplList></family>"
            "<family path=\"\\k\\b\" customTplList=\"true\"><customTplList><tpl "
            "path=\"\\k\\b\\tpl1\"/><tpl/></customTplList></family>"
            "<family path=\"\\k\\c\" customTplList=\"true\"/>"
            "</families></album></albums></category></categories></x></PRJTYPES>");
  COccasion occasion((Occasions() / "g.zip").string(), manager_.get());
  ASSERT_EQ(occasion.GetPrjTypes().size(), 1u);
  const COccCategory* category = occasion.GetPrjTypes().front()->GetCategories().front();
  EXPECT_EQ(category->GetFamilyCount(), 3);
  // The data file holds just the ids 1 and 2. The category is looked up through them in the loaded
  // catalogue, which is also where the name "Karte A4" comes from.
  EXPECT_EQ(category->FindCategory(), category_);
  EXPECT_EQ(category->GetName(), "Karte A4");
  const COccTplAlbum* album = category->GetAlbums().front();
  auto family = album->GetFamilies().begin();
  // The flag decides, not the presence of entries: \k\a\tpl9 is dropped because customTplList is
  // false.
  EXPECT_FALSE((*family)->HasCustomTplList());
  EXPECT_EQ((*family)->GetCustomTemplateCount(), 0);
  ++family;
  // An entry without a path is kept as an empty string and not skipped, so positions in the list
  // match those in the file. The first entry serves as the master.
  EXPECT_EQ((*family)->GetCustomTemplateList(), (StringList{"\\k\\b\\tpl1", ""}));
  EXPECT_EQ((*family)->GetMasterPath(), "\\k\\b\\tpl1");
  ++family;
  // An own list that is empty opens nothing.
  EXPECT_EQ((*family)->GetMasterPath(), "");
  EXPECT_EQ((*family)->LoadMasterProject(), nullptr);

  ASSERT_TRUE(manager_->SavePrjTypesXml(&occasion));
  const fs::path written = folders_.User() / "Occasions" / "g.xml";
  kv::test::ExpectWellFormedXml(written);
  COccasion back((Occasions() / "g.zip").string(), manager_.get());
  // Both trees are written out as XML and compared as text, which covers every attribute and level
  // WriteXml emits without walking the trees here. Each tree gets its own document with the same
  // root and encoding.
  XmlDocument a, b;
  ASSERT_TRUE(CreateXmlDocument(a) && InitXmlDocument(a, "PRJTYPES", "ISO-8859-2"));
  ASSERT_TRUE(CreateXmlDocument(b) && InitXmlDocument(b, "PRJTYPES", "ISO-8859-2"));
  size_t sa = 0, sb = 0;
  AddChild(GetRootElement(a), occasion.GetPrjTypes().front()->WriteXml(a), 0);
  AddChild(GetRootElement(b), back.GetPrjTypes().front()->WriteXml(b), 0);
  // The save call is evaluated before the arguments of substr, so the length is already set when
  // the view is cut to it. The copy into std::string happens while the returned buffer is still
  // alive.
  EXPECT_EQ(std::string(SaveXmlDocumentToMemory(a, sa).View().substr(0, sa)),
            std::string(SaveXmlDocumentToMemory(b, sb).View().substr(0, sb)));
  // A family without its own list is written as a closed element, so the ignored entry of \k\a
  // doesn't reach the new file.
  EXPECT_NE(ReadFile(written).find("customTplList=\"false\"/>"), std::string::npos);
}

class OccasionRebuildTest : public OccasionCatalogueTest {
 protected:
  // Order matters here: albums, templates and the family file have to exist before the second
  // manager loads the types, and the archives before LoadOccasions. A fatal failure in SetUp keeps
  // the test body from running on a half-built catalogue.
  void SetUp() override {
    MakeType(
        "<album name=\"Grüße\"><family path=\"\\k\\mix\" tpl=\"false\"/>"
        "<family path=\"\\k\\solo\" tpl=\"true\"/></album><album name=\"Leer\"/>");
    // The subjects steer the rebuild tests. Geburtstag fits tpl0 and, in lower case, \k\solo;
    // Hochzeit fits tpl1 alone; Weihnachten fits none.
    MakeTemplate("\\k\\mix\\tpl0", "Geburtstag");
    MakeTemplate("\\k\\mix\\tpl1", "Karte - Hochzeit");
    MakeTemplate("\\k\\solo", "geburtstag, Feier");
    WriteFile(Installed("\\k\\mix.kdf"),
              "<tpl_family folder=\"\\k\\mix\" name=\"Gemischt\"><tpl path=\"\\k\\mix\\tpl0\" master=\"true\"/>"
              "<tpl path=\"\\k\\mix\\tpl1\" master=\"false\"/></tpl_family>");
    // The category file names the albums; read it again now that the family file is there.
    manager_.reset();
    manager_ = std::make_unique<CKVObjMgr>(&settings_, folders_.Installed() / "none.ini");
    ASSERT_TRUE(manager_->LoadPrjTypes());
    // The earlier type and category pointers went away with the old manager, so both are fetched
    // again from the new one.
    type_ = manager_->FindPrjType(1);
    category_ = type_->FindCategoryById(2);
    WriteOccasion("geburtstag.zip", "id=\"1\" name=\"Geburtstag\" keywords=\"Geburtstag\" dat_file=\"geburtstag.xml\"");
    WriteOccasion("hochzeit.zip", "id=\"2\" name=\"Hochzeit\" keywords=\"Hochzeit\" dat_file=\"hochzeit.xml\"");
    WriteOccasion("weihnachten.zip", "id=\"3\" name=\"Weihnachten\" keywords=\"Weihnachten\" dat_file=\"w.xml\"");
    ASSERT_TRUE(manager_->LoadOccasions());
    ASSERT_EQ(manager_->GetOccasionList().size(), 3u);
  }
};

TEST_F(OccasionRebuildTest, CatalogueListsOnlyTheFittingTemplatesOfAFamily) {
  // The manager hands out its list as const, but the rebuild changes the occasions in place. Find
  // therefore sees the rebuilt trees afterwards.
  COccasionList& list = const_cast<COccasionList&>(manager_->GetOccasionList());
  list.RebuildCatalogue(manager_.get());

  const COccasion* wedding = Find("Hochzeit");
  ASSERT_EQ(wedding->GetPrjTypes().size(), 1u);
  const COccPrjType* type = wedding->GetPrjTypes().front();
  EXPECT_EQ(type->GetName(), "Karten");
  ASSERT_EQ(type->GetCategories().size(), 1u);
  // The empty album is pruned.
  ASSERT_EQ(type->GetCategories().front()->GetAlbumCount(), 1);
  const COccTplAlbum* album = type->GetCategories().front()->GetAlbums().front();
  EXPECT_EQ(album->GetName(), "Grüße");
  ASSERT_EQ(album->GetFamilyCount(), 1);
  const COccTplFamily* mixed = album->GetFamilies().front();
  EXPECT_TRUE(mixed->HasCustomTplList());
  EXPECT_EQ(mixed->GetCustomTemplateList(), StringList{"\\k\\mix\\tpl1"});
  // The family file marks tpl0 as master, yet the occasion opens tpl1, since the first entry of an
  // own list takes precedence.
  EXPECT_EQ(mixed->GetMasterPath(), "\\k\\mix\\tpl1");
  ASSERT_NE(mixed->FindFamily(), nullptr);
  EXPECT_EQ(mixed->GetFamilyFolder(), "\\k\\mix");
  EXPECT_EQ(mixed->GetPageSize(), CSize(177, 250));
  // The subject of the loaded project proves that tpl1 was really opened and not merely named in
  // the list.
  std::unique_ptr<CXmlProject> project = mixed->LoadMasterProject();
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetSubject(), "Karte - Hochzeit");
  EXPECT_NE(mixed->CreatePreviewEx(0, 0, CSize(20, 28), nullptr), nullptr);

  const COccasion* birthday = Find("Geburtstag");
  const COccTplAlbum* birthdayAlbum = birthday->GetPrjTypes().front()->GetCategories().front()->GetAlbums().front();
  ASSERT_EQ(birthdayAlbum->GetFamilyCount(), 2);
  EXPECT_EQ(birthdayAlbum->GetFamilies().front()->GetCustomTemplateList(), StringList{"\\k\\mix\\tpl0"});
  // \k\solo is a single template, so it is listed whole and needs no list of its own, unlike the
  // mixed family before it.
  EXPECT_FALSE(birthdayAlbum->GetFamilies().back()->HasCustomTplList());
  EXPECT_EQ(birthdayAlbum->GetFamilies().back()->GetMasterPath(), "\\k\\solo");
  // Without a fitting template the pruning goes all the way up, and not even an empty project type
  // remains.
  EXPECT_TRUE(Find("Weihnachten")->GetPrjTypes().empty());

  // One occasion on its own lists the family as a whole.
  COccasion* single = Find("Hochzeit");
  // This is the same object as `wedding` above, so its tree is rebuilt here and the album is
  // fetched again for the checks below.
  single->RebuildPrjTypes(manager_.get());
  const COccTplAlbum* whole = single->GetPrjTypes().front()->GetCategories().front()->GetAlbums().front();
  ASSERT_EQ(whole->GetFamilyCount(), 1);
  EXPECT_FALSE(whole->GetFamilies().front()->HasCustomTplList());
  // With no own list the master comes from the family file again, hence tpl0 although its subject
  // is Geburtstag.
  EXPECT_EQ(whole->GetFamilies().front()->GetMasterPath(), "\\k\\mix\\tpl0");
}

TEST_F(OccasionRebuildTest, SaveAllWritesEveryDataFileAndReportsAFailure) {
  COccasionList& list = const_cast<COccasionList&>(manager_->GetOccasionList());
  list.RebuildCatalogue(manager_.get());
  ASSERT_TRUE(list.SaveAll(manager_.get()));
  for (const char* name : {"geburtstag.xml", "hochzeit.xml", "w.xml"})
    kv::test::ExpectWellFormedXml(folders_.User() / "Occasions" / name);
  // The path is that of the installed archive, but SaveAll wrote the data file to the user folder.
  // Finding tpl1 here shows that the constructor picks up the user's data file.
  COccasion back((Occasions() / "hochzeit.zip").string(), manager_.get());
  ASSERT_EQ(back.GetPrjTypes().size(), 1u);
  EXPECT_EQ(back.GetPrjTypes()
                .front()
                ->GetCategories()
                .front()
                ->GetAlbums()
                .front()
                ->GetFamilies()
                .front()
                ->GetCustomTemplateList(),
            StringList{"\\k\\mix\\tpl1"});

  // The first occasion cannot be written; the others still are.
  fs::remove_all(folders_.User() / "Occasions");
  // With the user folder emptied just before, the files counted below can come only from the
  // second SaveAll. An empty file name makes this one occasion fail.
  list.front()->SetDatFile("");
  EXPECT_FALSE(list.SaveAll(manager_.get()));
  // Files are counted, not named, so the test doesn't depend on which occasion stands first: three
  // names less the failed one gives 2.
  int written = 0;
  for (const char* name : {"geburtstag.xml", "hochzeit.xml", "w.xml"})
    written += fs::exists(folders_.User() / "Occasions" / name) ? 1 : 0;
  EXPECT_EQ(written, 2);
}

}  // namespace
