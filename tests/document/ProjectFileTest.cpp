// The project file: saving and loading back, older files, damaged files, read-only
// files, and what reading and thumbnails must never change.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "foundation/Base64.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/ObjectFactory.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ZeroEntryArchive.h"

using kv::test::EntryOf;
using kv::test::ProjectContent;
using kv::test::ShippedTypes;
using kv::test::TempDir;
using kv::test::TestCategory;
using kv::test::WriteProjectFile;

// A picture whose file has gone: it cannot be prepared.
class CMissingPicture : public CDrawObj {
  DECLARE_SERIAL(CMissingPicture)

 public:
  // Load looks at this result only when its second argument asks for the first page to be
  // prepared. The test that uses the class loads the same file both ways.
  bool PrepareContent() override { return false; }
};
// Gives the class the runtime information that RUNTIME_CLASS hands to the table of object kinds.
IMPLEMENT_SERIAL(CMissingPicture, CDrawObj, 0)

namespace {

namespace fs = std::filesystem;

// Umlauts and markup characters, and a text long enough for a line break in Base64.
const std::string kTitle = "Grüße & <Küsse> aus Köln";
// 100 bytes make 34 groups of three, the last one padded, so 34 * 4 = 136 Base64 characters. That
// is more than one line of 76.
const std::string kLongSubject(100, 's');

// Sets every text a different way: umlauts, markup characters, a line break, a run of blanks and
// an empty text. Comparing ProjectContent after a load then covers the encoding of each.
std::unique_ptr<CXmlProject> FilledProject(CKVCategory* category) {
  std::unique_ptr<CXmlProject> project = category->CreateProject();
  kv::test::FillWithShapes(*project);
  project->SetTitle(kTitle);
  project->SetSubject(kLongSubject);
  project->SetAuthor("Jürgen Weiß");
  project->SetKeywords("Hochzeit;  Einladung");
  project->SetComments("Zeile eins\r\nZeile zwei");
  // Left empty on purpose: the description must still carry the attribute, with an empty value.
  project->SetCompany("");
  project->SetVersion("2.1");
  // The project takes ownership of the user. It reaches the file only through saves to the second
  // path.
  project->SetUser(std::make_unique<CUser>(true));
  return project;
}

// A user whose element cannot be made, so neither can the project's description.
class CBrokenUser : public CUser {
 public:
  // An empty element stands for failure. The save has to notice it and stop before it touches the
  // old file.
  XmlElement WriteXml(const XmlDocument&, bool) const override { return {}; }
};

mode_t Mode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Drops the file type bits, so the result compares directly with a value such as 0444.
  return st.st_mode & 07777;
}

// Builds a description by hand for files the program itself would not write. Passing attributes
// replaces the default preview attributes altogether. Without a project_type among the children, a
// load keeps the category the project already has.
std::string Index(const std::string& children, const std::string& attributes = "preview_filename=\"thumb\" "
                                                                              "preview_extension=\"jpg\"") {
  return "<XMLProject version=\"1\" title=\"\" " + attributes + ">" + children + "</XMLProject>";
}

// The smallest description with a page: one sheet of unit 0 with one empty side.
const char* const kOnePage = "<SHEETS><SHEET unitId=\"0\"><PAGES><page><objects/></page></PAGES></SHEET></SHEETS>";

}  // namespace

// Each category goes through save and load with three kinds of reader: an empty project made by
// the category, a plain project that knows nothing, and the header reader used by lists.
TEST(ProjectFile, EveryShippedCategorySavesAndLoadsBackEqual) {
  ShippedTypes shipped;
  // Without this an empty list would let the loop below run zero times and the test pass.
  ASSERT_GE(shipped.Categories().size(), 3u) << "the data are staged by the build target kv_data";
  kv::MessageRecorder messages;
  TempDir dir;
  int n = 0;
  for (CKVCategory* category : shipped.Categories()) {
    SCOPED_TRACE(category->GetName());
    std::unique_ptr<CXmlProject> project = FilledProject(category);
    const fs::path path = dir / ("projekt" + std::to_string(n++) + ".kvp");
    ASSERT_TRUE(project->SaveAs(path.string(), true, false));
    // The second argument of SaveAs sends the name to the second path, leaving the ordinary path
    // alone.
    EXPECT_EQ(project->GetSecondPathName(), path.string());

    // Made by the category so that the object has the right class before Load fills it; the class
    // itself is compared below.
    std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
    ASSERT_TRUE(loaded->Load(path.string(), false, true));
    EXPECT_EQ(loaded->GetRuntimeClass(), project->GetRuntimeClass());
    EXPECT_EQ(loaded->GetCategory(), category);
    EXPECT_EQ(ProjectContent(*loaded), ProjectContent(*project));
    EXPECT_EQ(loaded->GetPathName(), path.string());
    EXPECT_EQ(loaded->GetOriginalPathName(), path.string());
    EXPECT_EQ(loaded->GetCurrentPageIndex(), 0);
    // Load fills the project through its setters or otherwise, but must not leave it looking
    // edited, or closing it would seem to need a save.
    EXPECT_FALSE(loaded->IsModified());

    // A project loaded without a category takes it from the file, and lists find it.
    CXmlProject plain;
    // No category is set beforehand, so the equal pointer below can only come from the identifiers
    // in the file.
    ASSERT_TRUE(plain.Load(path.string(), false, true));
    EXPECT_EQ(plain.GetCategory(), category);
    CPrjType* type = nullptr;
    CKVCategory* found = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(path.string(), type, found));
    // Compares addresses: the reader must return the loaded category object itself, since the rest
    // of the program works with that one.
    EXPECT_EQ(found, category);
    EXPECT_EQ(type, category->GetPrjType());

    kv::test::ExpectIntactArchive(path);
    const fs::path index = dir / "index.xml";
    // xmllint needs a file of its own. Each round overwrites it after the previous check is done.
    kv::test::WriteFile(index, EntryOf(path, "index.xml"));
    kv::test::ExpectWellFormedXml(index);
  }
  EXPECT_TRUE(messages.Messages().empty());
}

// Saves one project twice, as a template without the user and as the own copy with it, and looks
// at the raw description of both instead of loading them.
TEST(ProjectFile, IndexHoldsTextsInBase64AndTheUserOnlyInTheOwnCopy) {
  ShippedTypes shipped;
  CKVCategory* category = shipped.Categories().front();
  std::unique_ptr<CXmlProject> project = FilledProject(category);
  TempDir dir;
  // The order matters little for the files, but the last save with the flag true sets the second
  // path, and the later Save(true, false) writes to it.
  ASSERT_TRUE(project->SaveAs((dir / "vorlage.kvt").string(), false, false));
  ASSERT_TRUE(project->SaveAs((dir / "eigen.kvp").string(), true, false));

  const std::string own = EntryOf(dir / "eigen.kvp", "index.xml");
  const std::string tpl = EntryOf(dir / "vorlage.kvt", "index.xml");
  EXPECT_EQ(own.rfind("<XMLProject", 0), 0u) << own;  // no declaration
  EXPECT_NE(own.find("<user"), std::string::npos);
  EXPECT_EQ(tpl.find("<user"), std::string::npos);
  // The title contains this word, so finding it would mean that the text was stored unencoded.
  EXPECT_EQ(own.find("Köln"), std::string::npos);
  // 100 characters give 136 in Base64: a line of 76 and one of 60.
  const std::string subject = EncodeBase64Text(kLongSubject);
  // The first break stands after 76 characters, at 76 and 77. The remaining 60 fill 78 to 137, so
  // the closing break stands at 138: the last line ends with one too.
  EXPECT_EQ(subject.find("\r\n"), 76u);
  EXPECT_EQ(subject.find("\r\n", 78), 138u);
  XmlElement root = kv::test::XmlScratch::Parse(own);
  std::string value;
  ASSERT_TRUE(GetAttribute(root, "title", value));
  // Text that fits the old code page is stored in it, not in UTF-8. The expected value is
  // therefore converted before it is encoded.
  EXPECT_EQ(value, EncodeBase64Text(kv::Utf8ToCp1252(kTitle)));
  ASSERT_TRUE(GetAttribute(root, "subject", value));
  EXPECT_EQ(value, subject);
  // GetAttribute must succeed here: an empty text is written as an empty attribute, not left out.
  ASSERT_TRUE(GetAttribute(root, "company", value));
  EXPECT_EQ(value, "");
  const XmlElement type = GetChildItemByName(GetChildren(root), "project_type");
  ASSERT_TRUE(GetAttribute(type, "id", value));
  EXPECT_EQ(value, std::to_string(category->GetPrjType()->GetId()));

  // Texts outside the old code page survive as UTF-8.
  project->SetTitle("Łódź ☺");
  // Goes to the second path, the own copy saved above. The title has letters that Windows-1252
  // lacks, so converting it would lose them.
  ASSERT_TRUE(project->Save(true, false));
  CXmlProject loaded;
  ASSERT_TRUE(loaded.Load((dir / "eigen.kvp").string(), false, true));
  EXPECT_EQ(loaded.GetTitle(), "Łódź ☺");
}

// A vertical tab (a word processor's manual line break) pasted into a card's text: the
// project saves without a word and opens again with the text, the character left out.
TEST(ProjectFile, ATextWithAControlCharacterSavesAndOpensAgain) {
  ShippedTypes shipped;
  CKVCategory* category = shipped.Categories().front();
  std::unique_ptr<CXmlProject> project = category->CreateProject();
  // The blank after \x1F ends the hexadecimal escape and belongs to the text; a hex digit in its
  // place would be read as part of the character.
  project->GetPage(0)->GetSheet(0)->AddObject(
      std::make_unique<CDrawText>(CRect(100, 100, 1500, 300), "Erste Zeile\vzweite\x1F Zeile"), true);
  TempDir dir;
  kv::MessageRecorder messages;
  ASSERT_TRUE(project->SaveAs((dir / "karte.kvp").string(), true, false));
  CXmlProject loaded;
  ASSERT_TRUE(loaded.Load((dir / "karte.kvp").string(), false, true));
  std::vector<std::string> texts;
  // Picks out the text objects by their type, so other kinds of object on the page do not disturb
  // the comparison.
  for (const auto& object : loaded.GetPage(0)->GetSheet(0)->GetObjectList())
    if (auto* text = dynamic_cast<CDrawText*>(object.get())) {
      texts.emplace_back();
      text->GetPlainText(texts.back());
    }
  // Both characters vanish without a replacement, which is why the two words run together at the
  // tab. The blank after the second one stays. XML 1.0 allows neither character, not even as a
  // reference.
  EXPECT_EQ(texts, std::vector<std::string>{"Erste Zeilezweite Zeile"});
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(ProjectFile, OlderAndSmallerFilesLoad) {
  ShippedTypes shipped;
  CKVCategory* category = shipped.Categories().front();
  const std::string typeId = std::to_string(category->GetPrjType()->GetId());
  TempDir dir;
  kv::MessageRecorder messages;
  // The last four fields describe the project after the load. For a refused file only the page
  // count, zero, is compared.
  struct Case {
    const char* what;
    std::string index;
    bool loads;
    int pages;
    int unitOfFirst;
    const char* previewName;
    const char* previewExtension;
  };
  // The first entry has no extension attribute, so "thumb.jpg" must be split into name and
  // extension. In the third, unit 4 has no pages and the first page is therefore unit 5. The name
  // is given in capitals to show that its case does not count. The last three name a type or
  // category that cannot be found, and such a file is refused.
  const Case cases[] = {
      {"preview name with extension",
       Index(kOnePage, "preview_filename=\"thumb.jpg\""), true, 1, 0, "thumb", "jpg"},
      {"pages of the first format", Index("<pages><page/><page/></pages>"), true, 1, 0, "thumb", "jpg"},
      {"sheets without PAGES are skipped",
       Index("<SHEETS><SHEET unitId=\"4\"/><SHEET unitId=\"5\"><PAGES><page/></PAGES></SHEET></SHEETS>"), true, 1, 5,
       "thumb", "jpg"},
      {"category by name",
       Index(std::string("<project_type id=\"") + typeId + "\"/><category name=\"" +
             kv::ToUpper(category->GetName()) + "\"/>" + kOnePage),
       true, 1, 0, "thumb", "jpg"},
      {"category id -1",
       Index(std::string("<project_type id=\"") + typeId + "\"/><category id=\"-1\" name=\"x\"/>" + kOnePage), false,
       0, 0, "", ""},
      {"unknown category", Index(std::string("<project_type id=\"") + typeId + "\"/><category id=\"9999\"/>" + kOnePage),
       false, 0, 0, "", ""},
      {"unknown project type", Index(std::string("<project_type id=\"9999\"/>") + kOnePage), false, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir / "alt.kvp";
    WriteProjectFile(path, c.index);
    // Set before the load, so that a file without a project type can be seen to leave it in place.
    TestCategory mine(1, false);
    CXmlProject project;
    project.SetCategory(&mine);
    messages.Clear();
    EXPECT_EQ(project.Load(path.string(), false, true), c.loads);
    EXPECT_EQ(project.GetPageCount(), c.pages);
    if (!c.loads) {
      EXPECT_TRUE(messages.Messages().empty()) << "a quiet load shows nothing";
      // The same file again with only the last argument changed: the refusal is the same, but now
      // it is told once.
      EXPECT_FALSE(project.Load(path.string(), false, false));
      EXPECT_EQ(messages.Messages().size(), 1u);
      EXPECT_TRUE(project.GetPathName().empty());
      continue;
    }
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(project.GetPage(0)->GetUnitId(), c.unitOfFirst);
    EXPECT_EQ(project.GetPreviewFileName(), c.previewName);
    EXPECT_EQ(project.GetPreviewExtension(), c.previewExtension);
    // Only a file that names its project type sets the category.
    if (std::string(c.what) == "category by name")
      EXPECT_EQ(project.GetCategory(), category);
    else
      EXPECT_EQ(project.GetCategory(), &mine);
  }
  // "pages" holds the sides directly.
  CXmlProject old;
  // Two page elements directly under "pages" become one page with two sides, not two pages. The
  // table above checks only the page count of 1.
  WriteProjectFile(dir / "alt.kvp", Index("<pages><page/><page/></pages>"));
  ASSERT_TRUE(old.Load((dir / "alt.kvp").string(), false, true));
  EXPECT_EQ(old.GetPage(0)->GetSheetCount(), 2);
}

// Every damaged file goes through the same check: a project with known content tries to load it,
// and nothing of that project may change. Load must therefore finish reading before it replaces
// anything.
TEST(ProjectFile, DamagedFilesLeaveTheProjectAsItWas) {
  TempDir dir;
  kv::MessageRecorder messages;
  const std::string valid = Index(kOnePage);
  std::string zip;
  WriteProjectFile(dir / "gut.kvp", valid);
  zip = kv::test::ReadFile(dir / "gut.kvp");
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  // These cases damage the archive itself; those further down are intact archives with a bad
  // description.
  const Case cases[] = {
      {"missing file", ""},
      {"no archive", "Das ist kein Archiv, sondern Text."},
      {"truncated archive", zip.substr(0, zip.size() / 2)},
      {"archive with a damaged byte", [&] {
         // The XOR always changes the byte and keeps the length, so only the content of the
         // archive can give the damage away.
         std::string bad = zip;
         bad[40] = char(bad[40] ^ 0x55);
         return bad;
       }()},
  };
  // Loads twice, first quiet and then with messages, and then tries the two lighter readers on the
  // same file. Each call makes a new project, so one case cannot hide the damage of another.
  auto check = [&](const fs::path& path, const char* what) {
    SCOPED_TRACE(what);
    TestCategory category(2, true);
    CXmlProject project(&category);
    project.SetTitle("Mein Projekt");
    project.SetPathName("/daheim/mein.kvp");
    // Setting the title may mark the project as modified. Cleared here, the flag shows below
    // whether the failed loads set it.
    project.SetModified(false);
    const std::string before = ProjectContent(project);
    messages.Clear();
    EXPECT_FALSE(project.Load(path.string(), true, true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{}) << "quiet load";
    // Told once, in German, naming the file.
    EXPECT_FALSE(project.Load(path.string(), true, false));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Das Projekt \"" + path.string() + "\"", 0), 0u) << messages.Texts()[0];
    messages.Clear();
    EXPECT_EQ(ProjectContent(project), before);
    EXPECT_EQ(project.GetPathName(), "/daheim/mein.kvp");
    EXPECT_EQ(project.GetOriginalPathName(), "");
    EXPECT_EQ(project.GetCategory(), &category);
    EXPECT_FALSE(project.IsModified());
    // Reading only the properties must refuse the file too and leave the title, although it
    // replaces less than a full load.
    EXPECT_FALSE(project.LoadProperties(path.string()));
    EXPECT_EQ(project.GetTitle(), "Mein Projekt");
    CPrjType* type = nullptr;
    CKVCategory* found = nullptr;
    EXPECT_FALSE(CXmlProject::ReadFileHeader(path.string(), type, found));
  };
  for (const Case& c : cases) {
    const fs::path path = dir / "kaputt.kvp";
    // Takes away the file of the case before. An empty text then means that none is written, which
    // gives the missing file.
    fs::remove(path);
    if (!c.bytes.empty()) kv::test::WriteFile(path, c.bytes);
    check(path, c.what);
  }
  const std::pair<const char*, std::vector<kv::ZipEntryData>> archives[] = {
      {"no index.xml", {{"thumb.jpg", "x"}}},
      {"malformed index.xml", {{"index.xml", "<XMLProject><SHEETS>"}}},
      {"empty index.xml", {{"index.xml", ""}}},
  };
  for (const auto& [what, entries] : archives) {
    ASSERT_TRUE(kv::WriteZipArchive(dir / "kaputt.kvp", entries));
    check(dir / "kaputt.kvp", what);
  }
  // These texts are well-known kinds of costly XML, so besides the refusal the time counts. The
  // bound covers the whole check, which reads the file four times.
  for (const kv::test::HostileXml& hostile : kv::test::HostileIndexes("XMLProject")) {
    ASSERT_TRUE(kv::WriteZipArchive(dir / "kaputt.kvp", {{"index.xml", hostile.text}}));
    const auto start = std::chrono::steady_clock::now();
    check(dir / "kaputt.kvp", hostile.what);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kv::test::kHostileRefusalBound) << hostile.what;
  }
}

// First everything that only reads, which must work without a message, then the two calls that
// would write, which must be refused with one message each.
TEST(ProjectFile, AReadOnlyProjectOpensStaysReadOnlyAndIsNotOverwritten) {
  ShippedTypes shipped;
  CKVCategory* category = shipped.Categories().front();
  kv::MessageRecorder messages;
  TempDir dir;
  const fs::path path = dir / "schreibgeschuetzt.kvp";
  std::unique_ptr<CXmlProject> project = FilledProject(category);
  ASSERT_TRUE(project->SaveAs(path.string(), false, false));
  // A save that puts a new file in place of the old needs write permission for the folder only,
  // and this folder grants it. The refusal therefore has to come from looking at the file's own
  // mode.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string bytes = kv::test::ReadFile(path);

  std::unique_ptr<CXmlProject> loaded = category->CreateEmptyProject();
  ASSERT_TRUE(loaded->Load(path.string(), true, true));
  CXmlProject listed;
  EXPECT_TRUE(listed.LoadProperties(path.string()));
  CPrjType* type = nullptr;
  CKVCategory* found = nullptr;
  EXPECT_TRUE(CXmlProject::ReadFileHeader(path.string(), type, found));
  // The file was saved without previews, so nothing is stored. UpdatePreview renders one all the
  // same and must not try to put it into the file.
  EXPECT_EQ(loaded->LoadStoredPreview(0, 0), nullptr);
  EXPECT_TRUE(loaded->UpdatePreview(0, 0));
  EXPECT_EQ(Mode(path), 0444u);
  EXPECT_TRUE(messages.Messages().empty());

  loaded->SetTitle("Geändert");
  EXPECT_FALSE(loaded->Save(false, true));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, kv::Format(kv::LoadString(172).c_str(), path.c_str()));
  EXPECT_NE(messages.Messages()[0].text.find("'Schreibgeschützt'"), std::string::npos);
  // Removing a preview means rewriting the archive, so the same protection applies and a second
  // message follows.
  EXPECT_FALSE(loaded->DeletePreview(0));
  EXPECT_EQ(messages.Messages().size(), 2u);
  // Compared with the bytes read before the load, so both the refused calls and the earlier
  // reading are covered.
  EXPECT_EQ(kv::test::ReadFile(path), bytes);
  EXPECT_EQ(Mode(path), 0444u);
  // Saved elsewhere it goes on.
  EXPECT_TRUE(loaded->SaveAs((dir / "kopie.kvp").string(), true, false));
}

// A "save as" that cannot write its file leaves the project under its old path (and the
// next save goes there); the message names the file once, with the cause in German.
TEST(ProjectFile, ASaveAsThatFailsKeepsThePathAndNamesTheFileOnce) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  const fs::path old = dir / "projekt.kvp";
  const fs::path target = dir / "fehlt" / "neu.kvp";
  // The ordinary and the second path are kept separately, so each must be put back by itself after
  // a failed save.
  for (const bool toSecondPath : {false, true}) {
    SCOPED_TRACE(toSecondPath ? "second path" : "path");
    CXmlProject project(&category);
    ASSERT_TRUE(project.SaveAs(old.string(), toSecondPath, false));
    messages.Clear();
    EXPECT_FALSE(project.SaveAs(target.string(), toSecondPath, false));
    EXPECT_EQ(toSecondPath ? project.GetSecondPathName() : project.GetPathName(), old.string());
    // The save must not create the missing folder to make itself succeed.
    EXPECT_FALSE(fs::exists(target.parent_path()));
    ASSERT_EQ(messages.Messages().size(), 1u);
    const std::string& told = messages.Messages()[0].text;
    size_t named = 0;
    // Searches for the folder, not the file: a temporary name in the same folder, repeated with
    // the cause, would be counted too. Moving on by one character finds every occurrence.
    for (size_t at = told.find(target.parent_path().string()); at != std::string::npos;
         at = told.find(target.parent_path().string(), at + 1))
      ++named;
    EXPECT_EQ(named, 1u) << told;
    EXPECT_NE(told.find("\"" + target.string() + "\" konnte nicht gespeichert werden."), std::string::npos) << told;
    EXPECT_NE(told.find("Der Ordner dafür fehlt"), std::string::npos) << told;
  }
}

TEST(ProjectFile, FailedSavesReportAndKeepTheOldFile) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  CXmlProject project(&category);
  project.SetTitle("Alt");
  const fs::path path = dir / "projekt.kvp";
  ASSERT_TRUE(project.SaveAs(path.string(), false, false));
  const std::string bytes = kv::test::ReadFile(path);

  // The folder cannot take the temporary file.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  project.SetTitle("Neu");
  // The result is kept and the folder opened again before anything is checked, so a failed check
  // cannot leave a folder that the cleanup is unable to empty.
  const bool saved = project.Save(false, false);
  ::chmod(dir.Path().c_str(), 0755);
  // The superuser may write despite the folder's mode, so the save succeeds there and these checks
  // would not hold.
  if (::geteuid() != 0) {
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("konnte nicht gespeichert werden"), std::string::npos);
    EXPECT_EQ(kv::test::ReadFile(path), bytes);
  }
  messages.Clear();
  // Run as the superuser the save above went through.
  const std::string current = kv::test::ReadFile(path);
  // From here the description cannot be built. The user is written only to the second path, which
  // is why that path is set to the same file and the save below asks for it.
  project.SetUser(std::make_unique<CBrokenUser>());
  project.SetSecondPathName(path.string());
  EXPECT_FALSE(project.Save(true, true));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].text.find("Projektbeschreibung"), std::string::npos);
  // Compared with the content read just above, not with the first one, because the file may have
  // changed in the meantime.
  EXPECT_EQ(kv::test::ReadFile(path), current);
  EXPECT_EQ(project.GetPreviewExtension(), "jpg");
  messages.Clear();
  EXPECT_FALSE(project.SaveAs((dir / "fehlt" / "projekt.kvp").string(), true, false));
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "fehlt"));
  messages.Clear();
  // Never given a path, so the save has nowhere to write and must say so.
  CXmlProject unnamed;
  EXPECT_FALSE(unnamed.Save(false, false));
  EXPECT_EQ(messages.Messages().size(), 1u);
  // Nothing but the project is left in the folder.
  int files = 0;
  // Adds one for each regular file. A temporary file left by one of the failed saves would raise
  // the count above 1.
  for (const auto& entry : fs::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A project saved through a symbolic link (links/karte.kdp names ../real/karte.kdp):
// the link stays, the file it names takes the new content and opens with it.
TEST(ProjectFile, ASaveThroughASymbolicLinkKeepsTheLinkAndChangesItsFile) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "links");
  CXmlProject project(&category);
  project.SetTitle("Alt");
  ASSERT_TRUE(project.SaveAs((dir / "real" / "karte.kdp").string(), false, false));
  // The target is relative and is resolved from the folder of the link, not from the working
  // folder.
  fs::create_symlink("../real/karte.kdp", dir / "links" / "karte.kdp");

  CXmlProject opened(&category);
  ASSERT_TRUE(opened.Load((dir / "links" / "karte.kdp").string(), false, true));
  opened.SetTitle("Neu");
  ASSERT_TRUE(opened.Save(false, false));
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "karte.kdp"));
  // Compares the text stored in the link: a link written anew with an absolute target would fail.
  EXPECT_EQ(fs::read_symlink(dir / "links" / "karte.kdp"), "../real/karte.kdp");
  CXmlProject again(&category);
  ASSERT_TRUE(again.Load((dir / "real" / "karte.kdp").string(), false, true));
  EXPECT_EQ(again.GetTitle(), "Neu");
  EXPECT_TRUE(messages.Messages().empty());
  // A temporary file belongs beside the real file, where it can be renamed into place. One left
  // next to the link would make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "links"), fs::directory_iterator()), 1)
      << "only the link is left in its folder";
}

// Whether the file a project read or last wrote was changed since by someone else: another
// copy of the program saving over it (the file replaced), an edit in place, a new time. The
// project's own save, a file that is gone and a file it never read are no change.
TEST(ProjectFile, AFileChangedSinceTheProjectReadOrWroteItIsToldApart) {
  // Each case loads a file, changes it behind the project's back and asks about it. Then the
  // project saves, after which the file must count as its own again.
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  const std::string file = (dir / "karte.kdp").string();
  // The path keeps its "." component, so it differs as text but names the same file. The answer
  // must not depend on the spelling.
  const std::string spelledOtherwise = (dir / "." / "karte.kdp").string();
  const std::string unrelated = (dir / "andere.kdp").string();
  // The changes are functions because they have to run after the project has read the file, at a
  // point inside the loop.
  const struct {
    const char* change;
    std::function<void()> apply;
    bool changed;
  } cases[] = {
      {"nothing", [] {}, false},
      {"another copy saved",
       [&] {
         // A second project plays the other copy of the program. The ASSERT lines leave only this
         // function, not the test.
         CXmlProject other(&category);
         ASSERT_TRUE(other.Load(file, false, true));
         other.SetTitle("Von nebenan");
         ASSERT_TRUE(other.Save(false, false));
       },
       true},
      {"appended in place", [&] { std::ofstream(file, std::ios::app | std::ios::binary) << "x"; }, true},
      {"touched", [&] { fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1)); }, true},
      {"removed", [&] { fs::remove(file); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    CXmlProject writer(&category);
    ASSERT_TRUE(writer.SaveAs(file, false, false));
    // Moves the writer on to the second file. Its later Save then changes that file and not the
    // one under test.
    ASSERT_TRUE(writer.SaveAs(unrelated, false, false));
    CXmlProject opened(&category);
    ASSERT_TRUE(opened.Load(file, false, true));
    c.apply();
    EXPECT_EQ(opened.IsFileChangedSince(file), c.changed);
    EXPECT_EQ(opened.IsFileChangedSince(spelledOtherwise), c.changed);
    // The unrelated file is newer than the load, yet the opened project has no earlier state of it
    // to compare with, so the answer must be no.
    ASSERT_TRUE(writer.Save(false, false));
    EXPECT_FALSE(opened.IsFileChangedSince(unrelated)) << "a file the project never read";
    // Its own save: the file is the project's again.
    ASSERT_TRUE(opened.Save(false, false));
    // Holds for the removed file as well: the save creates it again and remembers the new state.
    EXPECT_FALSE(opened.IsFileChangedSince(file));
  }
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().front();
}

// A project saved under a name as long as the folder takes (246 bytes and ".kdp", 250 on
// most systems) saves without a word and opens again.
TEST(ProjectFile, ANameAsLongAsTheFolderTakesSavesAndOpens) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  // The limit depends on the file system, so it is asked for the folder in use. A result of -1
  // would be caught by the next check, which also keeps the subtraction below positive.
  const long longest = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 10);
  // With a limit of 255 this makes 246 letters and the four of ".kdp", 250 bytes in all. A
  // temporary name with a dot in front and a dot and six characters behind would need 258, so the
  // save cannot simply extend the name.
  const fs::path path = dir / (std::string(size_t(longest) - 9, 'K') + ".kdp");
  CXmlProject project(&category);
  project.SetTitle("Lang");
  EXPECT_TRUE(project.SaveAs(path.string(), true, false));
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().front();
  CXmlProject opened(&category);
  ASSERT_TRUE(opened.Load(path.string(), false, true));
  EXPECT_EQ(opened.GetTitle(), "Lang");
}

// A project with as many objects as one can hold saves and opens again; a file with one
// more (the member of a group counts as one) is refused when it is opened, in German, and
// leaves the project as it was.
TEST(ProjectFile, AProjectAtTheObjectLimitSavesAndOpensAndOneMoreIsRefused) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  // The message texts below spell the number out as 20.000, so they must change together with this
  // constant.
  const int limit = CBaseProject::kMaxPageObjects;
  std::string objects;
  for (int i = 0; i < limit; ++i) {
    // Lays the objects out in rows of 200, ten units apart: object 399 lies at x = 1990, y = 10.
    // With sides of 5 they do not overlap.
    const int x = i % 200 * 10, y = i / 200 * 10;
    objects += kv::Format("<object type=\"rectangle\"><position left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\"/>"
                          "</object>",
                          x, y, x + 5, y + 5);
  }
  CXmlProject full(&category);
  {
    const std::string side = "<page><objects>" + objects + "</objects></page>";
    // The side is read straight from XML instead of adding the objects one by one. The block is a
    // copy that lives until the reading is done.
    const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(side);
    XmlDocument doc = LoadXmlDocumentFromMemory(block, block.Size());
    full.GetPage(0)->GetSheet(0)->ReadXml(GetRootElement(doc));
  }
  ASSERT_EQ(full.CountPageObjects(), limit);
  const fs::path saved = dir / "voll.kvp", over = dir / "zuviel.kvp";
  ASSERT_TRUE(full.SaveAs(saved.string(), false, false));
  CXmlProject opened(&category);
  ASSERT_TRUE(opened.Load(saved.string(), false, false));
  EXPECT_EQ(opened.CountPageObjects(), limit);
  EXPECT_TRUE(messages.Messages().empty());

  // The last object becomes a group with one member.
  const std::string last = objects.substr(objects.rfind("<object "));
  objects.resize(objects.size() - last.size());
  // The side now has 19,999 rectangles and one group, still 20,000 at the top level. Only counting
  // the member inside the group as well gives the 20,001 of the message.
  objects += "<object type=\"group\"><properties><objects>" + last + "</objects></properties></object>";
  WriteProjectFile(over, Index("<SHEETS><SHEET unitId=\"0\"><PAGES><page><objects>" + objects +
                               "</objects></page></PAGES></SHEET></SHEETS>"));
  CXmlProject refused(&category);
  refused.SetTitle("Unberührt");
  EXPECT_FALSE(refused.Load(over.string(), false, false));
  // A refused file must not get as far as setting even the title, so the limit is checked before
  // the project changes.
  EXPECT_EQ(refused.GetTitle(), "Unberührt");
  EXPECT_EQ(refused.CountPageObjects(), 0);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Projekt \"" + over.string() +
                                                       "\" kann nicht geöffnet werden: es enthält 20.001 Objekte, "
                                                       "ein Projekt höchstens 20.000."});

  // One more object through the document code: the save refuses it, once, and the file
  // stays as it was.
  messages.Clear();
  const std::string before = kv::test::ReadFile(saved);
  // AddObject does not enforce the limit itself, which is why the save has to count again. Without
  // that it would write a file that can no longer be opened.
  full.GetPage(0)->GetSheet(0)->AddObject(kv::CreateObjectOfKind(*kv::FindObjectKind("rectangle")), true);
  EXPECT_FALSE(full.Save(false, false));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Projekt \"" + saved.string() +
                                                       "\" kann nicht gespeichert werden: es enthält 20.001 "
                                                       "Objekte, ein Projekt höchstens 20.000. Entfernen Sie Objekte "
                                                       "und speichern Sie dann."});
  EXPECT_EQ(kv::test::ReadFile(saved), before);
}

// A file with more objects than a project can hold is refused with the object limit's
// message whatever the size of its index: beyond the read limit (100,000 objects as the
// program writes them, an index of some 65 MB) or within it but beyond the parser's limit
// on elements (2,100,000 bare objects). The objects are counted as the index streams by,
// so the refusal takes little memory. An index beyond the read limit that holds few objects
// is still a damaged file.
TEST(ProjectFile, AFileBeyondTheObjectLimitIsRefusedForItsObjectsWhateverTheSizeOfItsIndex) {
  TestCategory category(1, false);
  TempDir dir;
  // The objects as a save writes them.
  std::string written;
  {
    CXmlProject shapes(&category);
    kv::test::FillWithShapes(shapes);
    const fs::path saved = dir / "formen.kvp";
    ASSERT_TRUE(shapes.SaveAs(saved.string(), false, false));
    const std::string index = EntryOf(saved, "index.xml");
    // The text runs from the first opening tag to the end of the last closing one, whose nine
    // characters are added below. Neither search text matches the enclosing "objects" element.
    const size_t first = index.find("<object "), last = index.rfind("</object>");
    ASSERT_NE(first, std::string::npos);
    written = index.substr(first, last + 9 - first);
  }
  // Counts the members of groups too, as the program does. The repetitions must then give exactly
  // 100,000, so the number has to divide evenly.
  const int perText = static_cast<int>(kv::test::CountOf(written, "<object "));
  ASSERT_EQ(100000 % perText, 0);
  struct Case {
    const char* name;
    std::string objects;  // written `times` times
    int times;
    bool beyondReadLimit;
    int tooMany;  // 0: a damaged file
    std::string told;
  };
  // The second case has 2,100,000 elements of nine bytes, about 19 MB and so under the read limit.
  // The third has 100 objects with 400,000 characters each, about 40 MB. It is over the limit by
  // size alone and must not be blamed on its objects.
  const Case cases[] = {
      {"100000", written, 100000 / perText, true, 100000,
       "kann nicht geöffnet werden: es enthält 100.000 Objekte, ein Projekt höchstens 20.000."},
      {"2100000", "<object/>", 2100000, false, 2100000,
       "kann nicht geöffnet werden: es enthält 2.100.000 Objekte, ein Projekt höchstens 20.000."},
      {"lang", "<object type=\"text\" comment=\"" + std::string(400000, 'x') + "\"/>", 100, true, 0,
       "kann nicht geöffnet werden. Die Datei ist beschädigt oder kein Projekt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / (std::string(c.name) + ".kvp");
    {
      // The "@" marks where the objects go; the frame is cut there, so it must not occur elsewhere
      // in it.
      const std::string frame = Index("<SHEETS><SHEET unitId=\"0\"><PAGES><page><objects>@</objects></page></PAGES>"
                                      "</SHEET></SHEETS>");
      std::vector<kv::ZipEntryData> entries{{"index.xml", {}}};
      std::string& index = entries[0].bytes;
      // Reserving the final size avoids repeated copying while a text of many megabytes grows.
      index.reserve(frame.size() + c.objects.size() * size_t(c.times));
      index = frame.substr(0, frame.find('@'));
      for (int i = 0; i < c.times; ++i) index += c.objects;
      index += frame.substr(frame.find('@') + 1);
      // Makes sure that each case really lies on its side of the limit of 32 MB, in case the way
      // objects are written changes their length.
      EXPECT_EQ(entries[0].bytes.size() > size_t{32} << 20, c.beyondReadLimit) << entries[0].bytes.size();
      ASSERT_TRUE(kv::WriteZipArchive(file, entries));
    }
    kv::MessageRecorder messages;
    CXmlProject refused(&category);
    refused.SetTitle("Unberührt");
    EXPECT_FALSE(refused.Load(file.string(), false, false));
    EXPECT_EQ(refused.GetTitle(), "Unberührt");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Projekt \"" + file.string() + "\" " + c.told});
    // What the opening screens read first tells the same.
    CPrjType* type = nullptr;
    CKVCategory* found = nullptr;
    // Starts at -1 so that the 0 expected for the damaged file has to be set by the call.
    int tooMany = -1;
    EXPECT_FALSE(CXmlProject::ReadFileHeader(file.string(), type, found, &tooMany));
    EXPECT_EQ(tooMany, c.tooMany);
  }
  // The largest index, refused in a process of its own: its text is never held.
  const fs::path largest = dir / "100000.kvp";
  double grownMb = 0;
  // Measured in a child because this process has already built the large texts, and memory it
  // still holds would hide what the reading needs.
  EXPECT_TRUE(kv::test::RunInChild(
      [&] {
        int tooMany = 0;
        CPrjType* type = nullptr;
        CKVCategory* found = nullptr;
        return !CXmlProject::ReadFileHeader(largest.string(), type, found, &tooMany) && tooMany == 100000;
      },
      grownMb));
  // Well below the 65 MB of the index, so unpacking it into memory as a whole would fail here.
  EXPECT_LT(grownMb, 16.0) << "MB the refusal of a 65 MB index took";
}

TEST(ProjectFile, ThumbnailsAndListsNeverWriteTheFile) {
  ShippedTypes shipped;
  CKVCategory* category = shipped.Categories().front();
  TempDir dir;
  const fs::path path = dir / "vorlage.kvt";
  std::unique_ptr<CXmlProject> project = FilledProject(category);
  ASSERT_TRUE(project->SaveAs(path.string(), false, false));
  const std::string bytes = kv::test::ReadFile(path);
  // The time is compared as well as the bytes, since a rewrite with the same content would leave
  // the bytes equal.
  const auto time = fs::last_write_time(path);

  std::unique_ptr<CXmlProject> opened = category->CreateEmptyProject();
  ASSERT_TRUE(opened->Load(path.string(), false, true));
  // Unsaved edits, then a thumbnail of a page without a stored preview.
  opened->SetTitle("Nicht gespeichert");
  // The file has no previews, so each page has to be rendered, and from the edited project.
  // Afterwards the page counts as initialized, though none of this has reached the file.
  for (int i = 0; i < opened->GetPageCount(); ++i) {
    EXPECT_EQ(opened->LoadStoredPreview(i, 0), nullptr);
    EXPECT_TRUE(opened->UpdatePreview(i, 0));
    EXPECT_FALSE(opened->NeedsInitialize(opened->GetPage(i)));
  }
  // Reads the saved properties over the unsaved title, again without writing.
  EXPECT_TRUE(opened->LoadProperties(path.string()));
  EXPECT_EQ(kv::test::ReadFile(path), bytes);
  EXPECT_EQ(fs::last_write_time(path), time);
}

TEST(ProjectFile, OtherEntriesOfTheArchiveSurviveASave) {
  TestCategory category(1, false);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  // One entry looks like a preview and one is unknown to the program; neither holds what its name
  // suggests, so they can only survive by being copied.
  WriteProjectFile(path, Index(kOnePage), {{"thumb.jpg", "alt"}, {"extra/daten.bin", "zusatz"}});
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  project.SetTitle("Neu");
  // Saved without previews, so the old picture stays although the title has changed.
  ASSERT_TRUE(project.Save(false, false));
  EXPECT_EQ(EntryOf(path, "thumb.jpg"), "alt");
  EXPECT_EQ(EntryOf(path, "extra/daten.bin"), "zusatz");
  CXmlProject again;
  ASSERT_TRUE(again.Load(path.string(), false, true));
  EXPECT_EQ(again.GetTitle(), "Neu");
  // Deleting a preview rewrites the file without it.
  ASSERT_TRUE(again.DeletePreview(0));
  EXPECT_FALSE(kv::ZipReader(path).HasEntry("thumb.jpg"));
  EXPECT_TRUE(kv::ZipReader(path).HasEntry("extra/daten.bin"));
}

TEST(ProjectFile, AnEntryOfTheOldFileThatCannotBeReadRefusesTheSaveAndStays) {
  TestCategory category(1, false);
  TempDir dir;
  kv::MessageRecorder messages;
  const fs::path path = dir / "projekt.kvp";
  std::string payload;
  // The numbers jump about (0, 919, 838, ...) but are the same in every run. The packed data stay
  // long enough for the byte changed below to lie within them.
  for (int i = 0; i < 400; ++i) payload += "Zeile " + std::to_string(i * 7919 % 1000) + "\n";
  WriteProjectFile(path, Index(kOnePage), {{"extra/daten.bin", payload}});
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));

  // A byte in the middle of the entry's data changes: it no longer reads.
  std::string bytes = kv::test::ReadFile(path);
  const size_t header = bytes.find("extra/daten.bin");
  ASSERT_NE(header, std::string::npos);
  // The first occurrence of the name is the one in front of the data. 15 is the length of the
  // name, and 40 more bytes lead into the packed data.
  const size_t at = header + 15 + 40;
  bytes[at] = char(bytes[at] ^ 0x5A);
  kv::test::WriteFile(path, bytes);
  std::string unread;
  // Confirms that the change really makes the entry unreadable; otherwise the refusal below would
  // prove nothing.
  ASSERT_FALSE(kv::ZipReader(path).ReadEntry("extra/daten.bin", unread, 1 << 20));

  project.SetTitle("Neu");
  // The save would have to copy the entry into the new archive. Leaving it out silently would lose
  // data, so it stops, names the entry and keeps the old file byte for byte.
  EXPECT_FALSE(project.Save(false, false));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("extra/daten.bin"), std::string::npos) << messages.Texts()[0];
  EXPECT_EQ(kv::test::ReadFile(path), bytes);
  // Saved under another name, the project is complete again.
  messages.Clear();
  ASSERT_TRUE(project.SaveAs((dir / "neu.kvp").string(), false, false));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(ProjectFile, AFirstPageThatCannotBePreparedIsAskedAboutUnlessQuiet) {
  // The table of object kinds is shared by the whole program. The class that was registered before
  // is kept and put back at the end, so later tests get their usual pictures.
  const CRuntimeClass* picture = kv::SetObjectKindClass("picture", RUNTIME_CLASS(CMissingPicture));
  TestCategory category(1, false);
  TempDir dir;
  kv::MessageRecorder messages;
  const fs::path path = dir / "projekt.kvp";
  WriteProjectFile(path, Index("<SHEETS><SHEET unitId=\"0\"><PAGES><page><objects><object type=\"picture\" id=\"1\"/>"
                               "</objects></page></PAGES></SHEET></SHEETS>"));
  struct Case {
    bool quiet;
    int answer;
    bool loads;
    size_t questions;
  };
  // Answering no makes the load fail and yes lets it go on. The quiet case fails without asking,
  // although a yes is waiting for it.
  for (const Case& c : {Case{false, kv::IDNO, false, 1}, Case{false, kv::IDYES, true, 1}, Case{true, kv::IDYES, false, 0}}) {
    messages.Clear();
    messages.QueueAnswer(c.answer);
    CXmlProject project;
    project.SetCategory(&category);
    EXPECT_EQ(project.Load(path.string(), true, c.quiet), c.loads);
    ASSERT_EQ(messages.Messages().size(), c.questions);
    if (c.questions) EXPECT_EQ(messages.Messages()[0].text, kv::LoadString(31393));
    // The project holds what it read either way.
    EXPECT_EQ(project.GetPageCount(), 1);
    EXPECT_EQ(project.GetPathName(), path.string());
  }
  CXmlProject unprepared;
  // The second argument is false, so the page is not prepared and there is nothing to ask, though
  // the load is not quiet.
  EXPECT_TRUE(unprepared.Load(path.string(), false, false));
  kv::SetObjectKindClass("picture", picture);
}

// A card that carries, beside its own entries, six entries of 500 MB of zeros (3 MB as a
// file, as anyone can mail it): it opens and saves with memory for what the user made,
// and the saved file keeps those entries as they were.
TEST(ProjectFile, ACardWithHugeEntriesOfZerosSavesWithLittleMemoryAndKeepsThem) {
  TestCategory category(1, false);
  kv::MessageRecorder messages;
  TempDir dir;
  const fs::path path = dir / "karte.kvp";
  {
    CXmlProject project(&category);
    project.SetTitle("Alt");
    ASSERT_TRUE(project.SaveAs(path.string(), false, false));
  }
  // The description comes from a real save, so the hand-made archive opens like any other card.
  std::vector<kv::test::StoredZipEntry> entries{kv::test::PlainZipEntry("index.xml", EntryOf(path, "index.xml"))};
  for (int i = 0; i < 6; ++i) entries.push_back(kv::test::ZeroZipEntry(kv::Format("extra/nullen%d.bin", i), 500));
  ASSERT_TRUE(kv::test::WriteStoredZip(path, entries));
  const double fileMb = double(fs::file_size(path)) / (1 << 20);
  // Checks that the zeros really were packed; the memory bound below is a multiple of this size.
  ASSERT_LT(fileMb, 4.0);

  double grownMb = 0;
  // Load and save run in a child so that only their own memory is measured, not that of building
  // the archive.
  const bool saved = kv::test::RunInChild(
      [&] {
        CXmlProject project(&category);
        if (!project.Load(path.string(), false, true)) return false;
        project.SetTitle("Neu");
        return project.Save(false, false);
      },
      grownMb);
  ASSERT_TRUE(saved);
  // For a file of 3 MB the bound is 600 MB, while the six entries unpacked together would need
  // 3000.
  EXPECT_LT(grownMb, 200 * fileMb) << "MB the save took beyond the program";
  CXmlProject again(&category);
  ASSERT_TRUE(again.Load(path.string(), false, true));
  EXPECT_EQ(again.GetTitle(), "Neu");
  const kv::ZipReader reader(path);
  // Only the archive's directory is read here, so checking does not unpack the zeros either. Entry
  // 0 of the list is the description, hence the i + 1. An equal packed size and checksum show that
  // the entry came through the save as it was.
  for (int i = 0; i < 6; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat(reader.Handle(), kv::Format("extra/nullen%d.bin", i).c_str(), 0, &st), 0) << i;
    EXPECT_EQ(st.size, uint64_t{500} << 20);
    EXPECT_EQ(st.comp_size, entries[size_t(i) + 1].data.size());
    EXPECT_EQ(st.crc, entries[size_t(i) + 1].crc);
  }
  EXPECT_TRUE(messages.Messages().empty());
}
