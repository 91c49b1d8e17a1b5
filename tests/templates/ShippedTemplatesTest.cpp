// The templates, families and occasions the program ships, read as a new user meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "albums/KVObjMgr.h"
#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "albums/Occasion.h"
#include "albums/PageItemSource.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PdfExport.h"
#include "document/PrjType.h"
#include "document/ProjectKinds.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"
#include "document/XmlSheet.h"
#include "foundation/Base64.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "output/PDFExportDlg.h"
#include "foundation/ZipArchive.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewObj.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/support/TestPaths.h"

using kv::test::DataFolders;
using kv::test::ReadFile;

namespace {
namespace fs = std::filesystem;

// Base fixture. GoogleTest builds a new object for each test, so every test starts with its own
// settings folder and freshly loaded project types and occasions. The lookup helpers return plain
// pointers into data held by data_, or null when nothing matches, and these must not be used after
// TearDown.
class ShippedTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from this function at once, leaving data_ and manager_ null. GoogleTest
    // then leaves out the test body but still runs TearDown, which copes with both being null.
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    // Texts are measured and drawn; the window tests after these need the widget application.
    kv::EnsureUiApplication();
    data_ = std::make_unique<kv::test::ShippedData>(settings_);
    // Borrowed from data_, which keeps the ownership.
    manager_ = data_->Manager();
    // A failed ASSERT here is fatal for the set-up, so the body does not run on half-loaded data.
    ASSERT_TRUE(manager_->LoadPrjTypes());
    ASSERT_TRUE(manager_->LoadOccasions());
  }
  // The borrowed pointer is cleared before its owner goes. data_ is released here, while
  // settings_, which it was built with, and the folder below it still exist.
  void TearDown() override {
    manager_ = nullptr;
    data_.reset();
  }
  // Gives null both for an unknown type id and for an unknown name, so one check at the caller
  // covers both. The name must match the UTF-8 text with its umlauts and signs, such as the
  // multiplication sign in "12 × 12".
  CKVCategory* Category(int typeId, const std::string& name) const {
    CPrjType* type = manager_->FindPrjType(typeId);
    return type ? type->FindCategoryByName(name) : nullptr;
  }
  // Asks the category's albums in turn and returns the first match. The category must not be null,
  // and its albums must be template albums. The path is the family's own, with backslashes and a
  // leading one, not a path on disk.
  CXmlTplFamily* Family(CKVCategory* category, const std::string& path) const {
    for (const auto& album : category->GetAlbumList())
      if (auto* found = dynamic_cast<CTplAlbum*>(album.get())->FindFamilyByPath(path)) return found;
    return nullptr;
  }
  // Every family of the shipped templates, read, with the category it belongs to.
  std::vector<std::pair<CKVCategory*, CXmlTplFamily*>> ReadFamilies() const {
    std::vector<std::pair<CKVCategory*, CXmlTplFamily*>> families;
    for (CPrjType* type : manager_->GetPrjTypeList())
      for (CKVCategory* category : type->GetBlankoCategories())
        for (const auto& album : category->GetAlbumList()) {
          // The list holds albums by their general type; only template albums can give families.
          auto* templates = dynamic_cast<CTplAlbum*>(album.get());
          // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot
          // stand in a function that returns one. The `continue` below does the protecting.
          EXPECT_NE(templates, nullptr) << category->GetName();
          if (!templates) continue;
          for (const auto& family : templates->GetFamilies()) {
            // A family that fails to read is still added to the result, so a failure shows up here
            // and does not also change the number of families the callers see.
            EXPECT_TRUE(family->Read(false)) << family->GetPath();
            // The family stays owned by its album; the list carries borrowed pointers.
            families.emplace_back(category, family.get());
          }
        }
    return families;
  }
  // Exact comparison of the name; null when no occasion bears it.
  COccasion* Occasion(const std::string& name) const {
    for (COccasion* occasion : manager_->GetOccasionList())
      if (occasion->GetName() == name) return occasion;
    return nullptr;
  }

  // The order of these members matters: settings_ is initialised from settingsDir_, so the folder
  // has to be declared first. Destruction runs the other way round, so the store goes before its
  // folder.
  kv::test::TempDir settingsDir_;
  kv::SettingsStore settings_{settingsDir_ / "settings"};
  std::unique_ptr<kv::test::ShippedData> data_;
  CKVObjMgr* manager_ = nullptr;
};

TEST_F(ShippedTemplates, EveryFamilyReadsAndNamesItsTemplatesAndTheOccasionsAreIntact) {
  // Set up before the families are read, so that messages raised during the reading are caught and
  // looked at below.
  kv::MessageRecorder messages;
  // A set, so a file that two families name counts once in the total.
  std::set<std::string> files;
  const auto families = ReadFamilies();
  for (const auto& [category, family] : families) {
    EXPECT_FALSE(family->GetName().empty()) << family->GetPath();
    EXPECT_FALSE(family->GetMasterPath().empty()) << family->GetPath();
    for (const std::string& path : family->GetTemplateList()) {
      // The templates are listed by catalogue path; GetFullPath turns that into the file on disk.
      const std::string file = family->GetFullPath(path);
      EXPECT_TRUE(fs::is_regular_file(file)) << path;
      files.insert(file);
    }
  }
  // Exact totals: adding or removing a shipped family or template means changing these numbers,
  // and the 99 in the font test further down.
  EXPECT_EQ(families.size(), 18u);
  EXPECT_EQ(files.size(), 99u);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
  for (COccasion* occasion : manager_->GetOccasionList()) kv::test::ExpectIntactArchive(occasion->GetPath());
}

// Loading every shipped template takes minutes under the address checks: the templates are
// taken in parts, one test each, which the test command runs side by side.
constexpr int kTemplateParts = 6;

// Takes the whole set-up from ShippedTemplates and adds the part number. Each part is a test of
// its own and loads the catalogue again, so the parts share no state and can run in separate
// processes.
class EveryShippedTemplate : public ShippedTemplates, public ::testing::WithParamInterface<int> {};

TEST_P(EveryShippedTemplate, LoadsIntoItsCategoryWithItsPropertiesFromAnIntactArchive) {
  kv::MessageRecorder messages;
  int index = 0;
  int loaded = 0;
  for (const auto& [category, family] : ReadFamilies())
    for (const std::string& path : family->GetTemplateList()) {
      // The index advances for skipped templates too, so all parts number the templates alike and
      // each template falls to exactly one part. Part 2 takes the indices 2, 8, 14 and so on; with
      // indices 0 to 98, parts 0 to 2 get 17 templates and parts 3 to 5 get 16.
      if (index++ % kTemplateParts != GetParam()) continue;
      ++loaded;
      const std::string file = family->GetFullPath(path);
      // The project starts out empty for each file, so nothing from the template before it can
      // satisfy the checks on title, subject or keywords.
      std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
      ASSERT_TRUE(project->Load(file, true, true)) << file;
      // The very same category object is expected, not merely one with an equal name.
      EXPECT_EQ(project->GetCategory(), category) << file;
      // A calendar has a sheet of paper for the cover and one for every month.
      if (category->GetUnitCount() == 13) EXPECT_EQ(project->GetPageCount(), 13) << file;
      EXPECT_FALSE(project->GetTitle().empty()) << file;
      EXPECT_FALSE(project->GetSubject().empty()) << file;
      EXPECT_EQ(project->GetAuthor(), "Orlenhaus Verlags GmbH") << file;
      EXPECT_FALSE(project->GetKeywords().empty()) << file;
      // The style the properties sheet shows.
      EXPECT_FALSE(project->GetComments().empty()) << file;
      kv::test::ExpectIntactArchive(file);
    }
  // Without this a part that got no template would pass having checked nothing, for instance if
  // the number of parts grew beyond the number of templates.
  EXPECT_GT(loaded, 0);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// Range leaves out its upper end, so the parameters are 0 to 5, just the remainders the test
// compares with. Both sides use kTemplateParts and so stay in step.
INSTANTIATE_TEST_SUITE_P(Part, EveryShippedTemplate, ::testing::Range(0, kTemplateParts));

TEST_F(ShippedTemplates, CalendarNewspaperAndCdCategoriesAreThere) {
  CKVCategory* calendar = Category(12, "Geburtstagskalender A4 hoch");
  ASSERT_NE(calendar, nullptr);
  // Fatal, because the units are then asked for by fixed index up to 12.
  ASSERT_EQ(calendar->GetUnitCount(), 13);
  // Unit 0 is the cover, which puts each month at its own number: March at 3, December at 12.
  EXPECT_EQ(calendar->GetUnit(0)->GetName(), "Deckblatt");
  EXPECT_EQ(calendar->GetUnit(3)->GetName(), "März");
  EXPECT_EQ(calendar->GetUnit(12)->GetName(), "Dezember");
  // FindPrjType(12) needs no null check of its own here: the calendar category found above was
  // looked up through the same type.
  ASSERT_NE(manager_->FindPrjType(12)->GetPreviewPicture(true, true), nullptr);
  EXPECT_NE(Category(4, "CD-Cover 12 × 12 cm"), nullptr);
  CXmlTplFamily* papers = Family(Category(27, "Zeitung A3"), "\\zeitung\\geburtstag");
  ASSERT_NE(papers, nullptr);
  ASSERT_TRUE(papers->Read(false));
  std::unique_ptr<CXmlProject> paper = papers->LoadMasterProject();
  ASSERT_NE(paper, nullptr);
  ASSERT_EQ(paper->GetPageCount(), 2);
  // The second page, counted from 0, belongs to unit 1.
  EXPECT_EQ(paper->GetPage(1)->GetUnitId(), 1);
  CXmlTplFamily* books = Family(Category(13, "Buch A5 hoch"), "\\buch\\erinnerungen");
  ASSERT_NE(books, nullptr);
  ASSERT_TRUE(books->Read(false));
  std::unique_ptr<CXmlProject> book = books->LoadMasterProject();
  ASSERT_NE(book, nullptr);
  // The title page, the inner page that a book repeats for its pages, the back cover.
  EXPECT_EQ(book->GetPageCount(), 3);
}

// A book of eight pages made from each shipped book template, as the page-count question
// makes it: the title page first, the neutral inner page six times, the back cover last,
// and so in "PDF Datei...". The title stands on the title page alone; the back cover says
// who made the book.
TEST_F(ShippedTemplates, ABookOfEightPagesOpensWithItsTitlePageAndClosesWithItsBackCover) {
  CKVCategory* category = Category(13, "Buch A5 hoch");
  CXmlTplFamily* books = Family(category, "\\buch\\erinnerungen");
  ASSERT_NE(books, nullptr);
  ASSERT_TRUE(books->Read(false));
  // "PDF Datei..." writes the sides rendered as JPEG pictures, through the plug-ins.
  const bool renderPdf = kv::test::HaveCommand("pdftoppm");
  // Not used by name again, but held until the test ends, so it is in place for the export of
  // every template.
  const kv::test::PdfExportReady pdfExport;
  for (const std::string& path : books->GetTemplateList()) {
    SCOPED_TRACE(path);
    std::unique_ptr<CXmlProject> book = category->CreateEmptyProject();
    ASSERT_TRUE(book->Load(books->GetFullPath(path), true, true));
    ASSERT_EQ(book->GetPageCount(), 3);
    // The template has three pages and the book needs eight, so five more inner pages are added.
    // Afterwards page 0 is the title page, pages 1 to 6 are inner pages and page 7 is the back
    // cover, which is what the fixed indices below rely on.
    const kv::PageRepeat repeat = kv::MultipagePageRepeat(*book, 8);
    book->DuplicatePage(repeat.index, uint32_t(repeat.count), nullptr);
    ASSERT_EQ(book->GetPageCount(), 8);
    // Describes a page as one string per object, in list order: the class name and, for a text, a
    // colon and its plain text. Comparing two such lists therefore compares number, order, kind
    // and wording at once, though not positions. The book is captured by reference, so each call
    // sees its present pages.
    const auto kinds = [&book](int page) {
      std::vector<std::string> names;
      for (const auto& object : book->GetPage(page)->GetSheet(0)->GetObjectList()) {
        std::string name = object->GetRuntimeClass()->m_lpszClassName;
        if (const auto* text = dynamic_cast<const CDrawText*>(object.get())) {
          std::string shown;
          text->GetPlainText(shown);
          name += ":" + shown;
        }
        names.push_back(name);
      }
      return names;
    };
    // The inner pages carry no title of their own, only a text to be replaced.
    for (int page = 1; page < 7; ++page) {
      // Page 1 is the yardstick: a copy that lost, gained or reordered an object differs from it.
      EXPECT_EQ(kinds(page), kinds(1)) << page;
      for (const auto& object : book->GetPage(page)->GetSheet(0)->GetObjectList())
        if (dynamic_cast<const CDrawText*>(object.get())) EXPECT_TRUE(object->IsPlaceholder()) << page;
    }
    // The colon in front ties the search to the beginning of a text: "Unser Jahr" is found in an
    // entry that ends in ":Unser Jahr 2000", but not where a text merely has these words further
    // on.
    const auto holds = [&kinds](int page, const std::string& text) {
      const std::vector<std::string> names = kinds(page);
      return std::any_of(names.begin(), names.end(),
                         [&text](const std::string& name) { return name.find(":" + text) != std::string::npos; });
    };
    for (int page = 0; page < 8; ++page) {
      // Comparing with the condition checks both directions: the title must be on page 0 and must
      // be missing on the seven others. The next line does the same for the back cover.
      EXPECT_EQ(holds(page, "Unser Jahr"), page == 0) << page;
      EXPECT_EQ(holds(page, "Gestaltet von"), page == 7) << page;
    }
    // Each page of its unit: the page list names the covers by theirs.
    std::vector<int> units;
    for (int page = 0; page < 8; ++page) units.push_back(book->GetPage(page)->GetUnitId());
    // The unit ids do not follow the page order: the title page has 4, the inner pages 1 and the
    // back cover 3. The copies must keep the unit of the page they were made from.
    EXPECT_EQ(units, (std::vector<int>{4, 1, 1, 1, 1, 1, 1, 3}));

    // The PDF's pages in the same order: the covers show their coloured band, the title
    // page at its top, the back cover at its bottom; the inner pages have neither.
    if (!renderPdf) continue;
    // A new folder for each template, so no picture left by the book before can be taken for one
    // of this book.
    kv::test::TempDir dir;
    const fs::path pdf = dir / "buch.pdf";
    ASSERT_TRUE(book->ExportPdf(pdf.string(), 100, true));
    // 20 dots per inch are enough to find a band of colour: a page 210 mm high becomes about 165
    // pixels. The paths are put in single quotes so that the shell takes each as one word.
    kv::test::RunCommand("pdftoppm -r 20 -png '" + pdf.string() + "' '" + (dir / "seite").string() + "'");
    for (int page = 1; page <= 8; ++page) {
      SCOPED_TRACE(page);
      // pdftoppm pads the page number to the width of the highest one. With eight pages that is a
      // single digit, "seite-1.png"; a book of ten pages or more would give "seite-01.png" and
      // need another name here.
      const QImage image(QString::fromStdString((dir / ("seite-" + std::to_string(page) + ".png")).string()));
      ASSERT_FALSE(image.isNull());
      // The band's colour, 6 mm inside the top and the bottom edge, in the page's middle:
      // the pages themselves are white or a pale tint.
      const auto band = [&image](double yMm) {
        // The height in millimetres is turned into a pixel row by its share of the 210 mm page. On
        // an image 165 pixels high, 6 mm gives row 4 and 204 mm gives row 160, both well inside
        // the picture.
        const QRgb pixel = image.pixel(image.width() / 2, int(yMm / 210.0 * image.height()));
        const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        // The spread between the strongest and the weakest channel measures how colourful the
        // pixel is. White has 0 and a pale tint such as 250, 245, 230 has 20, so both stay below
        // the limit; 200, 80, 60 has 140 and counts as the band.
        return high - low > 50;
      };
      // Checked on every page, so a band that turns up on an inner page or on the wrong cover
      // fails as well.
      EXPECT_EQ(band(6), page == 1);
      EXPECT_EQ(band(204), page == 8);
    }
  }
}

// How many objects of each "type" the sides of a template file hold, and the texts of its
// text objects.
struct TemplateContent {
  // A kind that does not occur has no entry at all, so count() tells whether it is there and at()
  // throws if it is not.
  std::map<std::string, int> kinds;
  // Already decoded, in document order over all sheets and sides.
  std::vector<std::string> texts;
};

// Looks at the stored XML directly and makes no project of it, so the results show what the file
// itself holds. An archive without an index.xml yields an empty content, just as a sheet without
// objects does.
TemplateContent ReadTemplateContent(const std::string& file) {
  TemplateContent content;
  kv::ZipReader archive(file);
  std::string index;
  if (!archive.ReadEntry("index.xml", index, 1u << 24)) return content;
  XmlDocument doc = LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(index), index.size());
  // Walks down SHEETS, PAGES and objects. XML names are case-sensitive, so the mixed spelling has
  // to stay as it is in the files.
  const XmlCollection sheets = GetChildren(GetChildElement(GetRootElement(doc), "SHEETS"));
  for (long i = 0; i < GetChildCount(sheets); ++i) {
    const XmlCollection sides = GetChildren(GetChildElement(GetChildItem(sheets, i), "PAGES"));
    for (long j = 0; j < GetChildCount(sides); ++j) {
      const XmlCollection objects = GetChildren(GetChildElement(GetChildItem(sides, j), "objects"));
      for (long k = 0; k < GetChildCount(objects); ++k) {
        const XmlElement object = GetChildItem(objects, k);
        const std::string type = GetAttributeText(object, "type");
        // The first object of a kind creates its entry with 0 before the increment.
        ++content.kinds[type];
        if (type == "text")
          content.texts.push_back(
              DecodeBase64TextToUtf8(GetAttributeText(GetChildElement(object, "properties"), "text")));
      }
    }
  }
  return content;
}

TEST_F(ShippedTemplates, TheLetterSheetOffersADesignedAndABlankSheet) {
  ASSERT_NE(Category(1, "Briefbogen A4"), nullptr);
  CXmlTplFamily* letters = Family(Category(1, "Briefbogen A4"), "\\briefbogen");
  ASSERT_NE(letters, nullptr);
  ASSERT_TRUE(letters->Read(false));
  // The templates are then addressed by their own paths, and the number makes sure that the family
  // lists no more and no fewer than four.
  ASSERT_EQ(letters->GetTemplateList().size(), 4u);
  std::unique_ptr<CXmlProject> letterhead = letters->LoadMasterProject();
  ASSERT_NE(letterhead, nullptr);
  ASSERT_EQ(letterhead->GetPageCount(), 1);
  // count() on a map is 0 or 1, so this asks only whether the designed sheet has a user field, not
  // how many.
  EXPECT_GT(ReadTemplateContent(letters->GetFullPath("\\briefbogen\\tpl0")).kinds.count("user_field"), 0u);
  // The blank sheet must have no objects of any kind, not just no texts.
  EXPECT_TRUE(ReadTemplateContent(letters->GetFullPath("\\briefbogen\\tpl1")).kinds.empty());
}

TEST_F(ShippedTemplates, TemplatesHoldTheObjectKindsOfTheirProducts) {
  struct Case {
    int type;
    const char* category;
    const char* family;
    // Kinds that every template of the family must contain. Others may occur beside them without
    // failing the test.
    std::vector<const char*> kinds;
  };
  const Case cases[] = {
      {1,
       "Grußkarte A5 gefaltet",
       "\\karten\\feste",
       {"text", "user_field", "picture", "clipart", "rectangle", "line"}},
      {12, "Geburtstagskalender A4 hoch", "\\immerwaehrend", {"text", "picture", "line", "rectangle", "user_field"}},
      {4, "CD-Cover 12 × 12 cm", "\\cd\\cover", {"text", "picture", "line", "rectangle"}},
      {4, "CD-Etikett rund", "\\cd\\etikett", {"text", "ellipse", "clipart", "user_field"}},
      {13, "Buch A5 hoch", "\\buch\\erinnerungen", {"text", "picture", "line", "SheetCounter"}},
      {27, "Zeitung A3", "\\zeitung\\geburtstag", {"text", "picture", "line", "clipart", "SheetCounter"}},
  };
  for (const Case& c : cases) {
    CXmlTplFamily* family = Family(Category(c.type, c.category), c.family);
    // Fatal, since the family is used straight away; the cases after this one are then not looked
    // at.
    ASSERT_NE(family, nullptr) << c.family;
    ASSERT_TRUE(family->Read(false));
    for (const std::string& path : family->GetTemplateList()) {
      const TemplateContent content = ReadTemplateContent(family->GetFullPath(path));
      for (const char* kind : c.kinds) EXPECT_GT(content.kinds.count(kind), 0u) << path << ": " << kind;
      // Goes before the loop, which would pass without checking anything if there were no texts.
      ASSERT_FALSE(content.texts.empty()) << path;
      for (const std::string& text : content.texts) EXPECT_FALSE(text.empty()) << path;
    }
  }
  // The days of every month stand on ruled lines.
  const TemplateContent calendar = ReadTemplateContent(
      Family(Category(12, "Geburtstagskalender A4 hoch"), "\\immerwaehrend")->GetFullPath("\\immerwaehrend\\tpl0"));
  // One line for each day of a leap year, February counted with 29, as a calendar without a fixed
  // year needs. The count runs over all sheets of the template, so a line added anywhere, the
  // cover included, changes it.
  EXPECT_EQ(calendar.kinds.at("line"), 366);
}

// The categories' preview pictures need the picture plug-ins; they are read with the
// categories, so the host comes first.
class ShippedCategoryPictures : public ShippedTemplates {
 protected:
  // If the PNG plug-in is missing, the return comes before the base set-up, so data_ stays null
  // and the base TearDown has nothing to release.
  void SetUp() override {
    host_ = std::make_unique<CExtMgr>();
    host_->LoadPlugins(kv::test::BinDir());
    if (!host_->CanOpenExtension("png")) GTEST_SKIP() << "no PNG plug-in";
    ShippedTemplates::SetUp();
  }
  // The reverse of the set-up: the categories with their pictures go first, the plug-in host last.
  // Left to the destructors it would be the other way round, since members of this class are
  // destroyed before those of the base.
  void TearDown() override {
    ShippedTemplates::TearDown();
    host_.reset();
  }
  std::unique_ptr<CExtMgr> host_;
};

TEST_F(ShippedCategoryPictures, CategoriesWithTemplatesShowTheirProductOnATransparentGround) {
  // Given to CreateBitmap as the background and compared with afterwards: a pixel that still has
  // this value is one where the product's picture let the ground through.
  const COLORREF ground = RGB(0, 0, 255);
  struct Case {
    int type;
    const char* category;
  };
  for (const Case& c : {Case{1, "Grußkarte A5 gefaltet"}, Case{4, "CD-Cover 12 × 12 cm"}, Case{4, "CD-Etikett rund"},
                        Case{12, "Geburtstagskalender A4 hoch"}, Case{13, "Buch A5 hoch"}, Case{27, "Zeitung A3"}}) {
    CKVCategory* category = Category(c.type, c.category);
    ASSERT_NE(category, nullptr) << c.category;
    // The picture is loaded on request here, before it is checked and before the list item is made
    // from the category.
    category->LoadPreviewPicture();
    ASSERT_TRUE(category->GetPreviewPicture()->IsValid()) << c.category;
    CPreviewCategory item(category);
    item.CreateBitmap(ground);
    const CPictureInfo* picture = item.GetPicture();
    ASSERT_NE(picture, nullptr) << c.category;
    // The finished bitmap must have the category's own preview size.
    EXPECT_EQ(CSize(picture->GetWidth(), picture->GetHeight()), category->GetPreviewSize());
    // Two samples stand for the whole: the corner must still be ground, and a point in the middle,
    // three tenths down, must be covered by the product. For a picture of 100 by 100 that is the
    // pixel 50, 30.
    EXPECT_EQ(picture->GetPixel(CPoint(0, 0)), ground) << c.category;
    EXPECT_NE(picture->GetPixel(CPoint(picture->GetWidth() / 2, picture->GetHeight() * 3 / 10)), ground) << c.category;
  }
}

// Compares each pixel with the top left one and stops at the first that differs, so only a picture
// of a single colour is read to the end. The picture must have at least one pixel, as that one is
// read first.
bool IsOneColour(const CPictureInfo& picture) {
  const COLORREF first = picture.GetPixel(CPoint(0, 0));
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      if (picture.GetPixel(CPoint(x, y)) != first) return false;
  return true;
}

TEST_F(ShippedTemplates, EachProductRendersAPreviewOfItsCategorySize) {
  struct Case {
    int type;
    const char* category;
    const char* family;
  };
  for (const Case& c :
       {Case{1, "Grußkarte A5 gefaltet", "\\karten\\geburtstag"},
        Case{12, "Geburtstagskalender A4 hoch", "\\immerwaehrend"}, Case{4, "CD-Cover 12 × 12 cm", "\\cd\\cover"},
        Case{13, "Buch A5 hoch", "\\buch\\erinnerungen"},
        Case{27, "Zeitung A3", "\\zeitung\\geburtstag"}}) {
    CKVCategory* category = Category(c.type, c.category);
    ASSERT_NE(category, nullptr) << c.category;
    CXmlTplFamily* family = Family(category, c.family);
    ASSERT_NE(family, nullptr) << c.family;
    ASSERT_TRUE(family->Read(false));
    // The same size is expected of the family, asked of the preview and compared with the result,
    // so the three cannot drift apart unnoticed.
    const CSize size = category->GetPreviewSize();
    EXPECT_EQ(family->GetPageSize(), size);
    // No user is given, so the preview is the one that nobody is named in.
    auto preview = family->CreatePreview(0, 0, size, nullptr);
    ASSERT_NE(preview, nullptr) << c.category;
    EXPECT_EQ(CSize(preview->GetWidth(), preview->GetHeight()), size);
    // Guards against a preview of the right size on which nothing was drawn.
    EXPECT_FALSE(IsOneColour(*preview)) << c.category;
  }
}

// The pixels where two renderings of one size differ, as a box and a count, and whether the
// first one shows a colourful pixel there (not black, white or grey).
struct PictureDifference {
  // Means something only when count is above 0. Right and bottom lie one past the last differing
  // pixel.
  CRect box;
  int count = 0;
  bool colourful = false;
};

// The order of the pictures matters: the loops take their bounds from the first, so the second
// must be at least as large, and only the colours of the first decide `colourful`. Callers put the
// rendering that contains the object in question first.
PictureDifference DifferenceOfPreviews(const CPictureInfo& a, const CPictureInfo& b) {
  PictureDifference difference;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetPixel(CPoint(x, y)) != b.GetPixel(CPoint(x, y))) {
        const COLORREF colour = a.GetPixel(CPoint(x, y));
        const int high = std::max({GetRValue(colour), GetGValue(colour), GetBValue(colour)});
        const int low = std::min({GetRValue(colour), GetGValue(colour), GetBValue(colour)});
        // One pixel is enough. A reddish 200, 120, 120 has a spread of 80 and counts; a bluish
        // grey 180, 180, 190 has 10 and does not.
        if (high - low > 60) difference.colourful = true;
        const CRect pixel(x, y, x + 1, y + 1);
        // Asks for the count before it is raised, so the first difference sets the box and each
        // later one widens it.
        if (difference.count)
          difference.box.UnionRect(difference.box, pixel);
        else
          difference.box = pixel;
        ++difference.count;
      }
  return difference;
}

// The start-up of the program: picture plug-ins, resource types (where album items are found),
// project types and occasions.
class ShippedTemplatesAtStartUp : public ShippedCategoryPictures {
 protected:
  void SetUp() override {
    ShippedCategoryPictures::SetUp();
    // A skip in the base set-up only returns from that function. Without this line the set-up
    // would go on here with manager_ still null.
    if (IsSkipped()) return;
    ASSERT_TRUE(manager_->LoadResTypes());
  }
};

// Each photo frame and clipart of a shipped template shows in the template's preview: taking
// the object away changes the preview inside the object's place, and only there; a clipart
// shows its own colourful picture, not the grey hatching of a clipart whose picture is missing.
TEST_F(ShippedTemplatesAtStartUp, PreviewsShowTheirPhotoFramesAndCliparts) {
  struct Case {
    int type;
    const char* category;
    const char* file;  // relative to the type's data folder
  };
  for (const Case& c : {Case{1, "Grußkarte A5 gefaltet", "\\karten\\feste\\tpl0"},
                        Case{1, "Grußkarte A5 gefaltet", "\\karten\\geburtstag\\tpl2"},
                        Case{4, "CD-Etikett rund", "\\cd\\etikett\\tpl0"},
                        Case{27, "Zeitung A3", "\\zeitung\\geburtstag\\tpl0"}}) {
    SCOPED_TRACE(c.file);
    CKVCategory* category = Category(c.type, c.category);
    ASSERT_NE(category, nullptr);
    // Cuts off the last part of the path: "\karten\feste\tpl0" becomes "\karten\feste", the path
    // the family is looked up by.
    const std::string path = std::string(c.file).substr(0, std::string(c.file).rfind('\\'));
    CXmlTplFamily* family = Family(category, path);
    // A family can also be listed under the path of its template itself, so the full path is tried
    // when the folder gives no family.
    if (!family) family = Family(category, c.file);
    ASSERT_NE(family, nullptr);
    kv::MessageRecorder messages;
    std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
    project->SetCategory(category);
    ASSERT_TRUE(project->Load(family->GetFullPath(c.file), false, true));
    CXmlSheet* side = project->GetPage(0)->GetSheet(0);
    // Two measures are in play: the preview's size in pixels and the side's size in the units of
    // the object rectangles. Their ratio converts one to the other below.
    const CSize size = category->GetPreviewSize();
    const CSize paper = side->GetSize();
    int checked = 0;
    // Objects are taken away from the top; each rendering is the next one's "with".
    auto with = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
    ASSERT_NE(with, nullptr);
    // Counting down keeps the index right, since taking out an object moves only those behind it.
    // The cast to int lets an empty list start at -1, so the loop is not entered.
    for (int index = int(side->GetObjectList().size()) - 1; index >= 0; --index) {
      CDrawObj* object = side->GetObjectAt(index);
      const bool photo = dynamic_cast<CDrawPicture*>(object) != nullptr;
      if (!photo && !dynamic_cast<CDrawClipart*>(object)) continue;
      SCOPED_TRACE(photo ? "picture" : "clipart");
      // Ownership passes to `taken`, which keeps the object alive, so its rectangle can still be
      // asked for after it has left the side.
      std::unique_ptr<CDrawObj> taken = side->RemoveObject(object);
      auto without = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
      ASSERT_NE(without, nullptr);
      CRect place = taken->GetRect();
      // A rectangle may be stored with its edges swapped; in that case the width and the margins
      // below would come out with the wrong sign.
      place.NormalizeRect();
      // The object's place in preview pixels, two pixels wider on each side for rounding and
      // smoothed edges. On paper 2100 wide and a preview of 210, a left edge at 300 becomes 30
      // and, with the margin, 28.
      const CRect scaled(place.left * size.cx / paper.cx - 2, place.top * size.cy / paper.cy - 2,
                         place.right * size.cx / paper.cx + 2, place.bottom * size.cy / paper.cy + 2);
      const PictureDifference difference = DifferenceOfPreviews(*with, *without);
      // More than a tenth of the place must change. With a place of 44 by 34 pixels the limit is
      // 1496 / 10, that is 149, so 150 pixels are needed; a few stray ones along the edge do not
      // do.
      EXPECT_GT(difference.count, scaled.Width() * scaled.Height() / 10);
      // Refers to the rendering that still has the object, as that is the first argument. A photo
      // frame is not held to this.
      if (!photo) EXPECT_TRUE(difference.colourful);
      CRect inside;
      inside.IntersectRect(difference.box, scaled);
      // The overlap equals the box only if the box lies wholly within the place, so a single pixel
      // changed elsewhere fails this.
      EXPECT_EQ(inside, difference.box);
      with = std::move(without);
      ++checked;
    }
    // A template whose photo frames and cliparts had all gone would otherwise pass with nothing
    // compared.
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
  }
}

// A page frame of the shipped frames album and the template's texts show on a shipped
// template's preview.
TEST_F(ShippedTemplatesAtStartUp, PreviewsShowAPageFrameAndTheTexts) {
  CKVCategory* category = Category(1, "Grußkarte A5 gefaltet");
  ASSERT_NE(category, nullptr);
  CXmlTplFamily* family = Family(category, "\\karten\\feste");
  ASSERT_NE(family, nullptr);
  kv::MessageRecorder messages;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  project->SetCategory(category);
  ASSERT_TRUE(project->Load(family->GetFullPath("\\karten\\feste\\tpl0"), false, true));
  CXmlSheet* side = project->GetPage(0)->GetSheet(0);
  // The side must start without a frame; otherwise the two renderings would not differ by the
  // frame alone.
  ASSERT_FALSE(side->HasFrame());
  const CSize size = category->GetPreviewSize();
  const auto plain = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
  // Found through the resource types, which is why this test needs the start-up fixture and not
  // the plainer ones.
  std::unique_ptr<CKVObj> frame = kv::albums::CreateTypeItemFromUrl(7, "\\bilder\\holzrahmen.bmp", true);
  ASSERT_NE(frame, nullptr);
  // The side takes over the frame and keeps it for the rest of the test, so it is in the later
  // renderings as well.
  side->SetFrame(std::move(frame));
  const auto framed = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
  ASSERT_TRUE(plain && framed);
  const PictureDifference difference = DifferenceOfPreviews(*framed, *plain);
  // The wooden frame runs along the edges of the side, behind the objects: the coloured
  // rectangles of the front half hide it there.
  EXPECT_TRUE(difference.colourful);
  // More pixels than one row and one column together, so a thin line along two edges is not
  // enough.
  EXPECT_GT(difference.count, size.cx + size.cy);
  // The box must reach three edges to within two pixels. The right edge is left out, as the
  // objects may cover the frame there.
  EXPECT_LE(difference.box.left, 2);
  EXPECT_LE(difference.box.top, 2);
  EXPECT_GE(difference.box.bottom, size.cy - 2);

  // Every text frame shows as well: taking the texts away changes the preview inside the
  // place of each of them, and only there.
  const CSize paper = side->GetSize();
  std::vector<CRect> places;
  // Runs backwards for the same reason as in the test above: taking out a text leaves the lower
  // indices as they are.
  for (int index = int(side->GetObjectList().size()) - 1; index >= 0; --index) {
    CDrawObj* object = side->GetObjectAt(index);
    if (!dynamic_cast<CDrawText*>(object)) continue;
    // The removed text lives only until the end of this statement, so its rectangle is copied out
    // here.
    CRect place = side->RemoveObject(object)->GetRect();
    place.NormalizeRect();
    places.emplace_back(place.left * size.cx / paper.cx - 2, place.top * size.cy / paper.cy - 2,
                        place.right * size.cx / paper.cx + 2, place.bottom * size.cy / paper.cy + 2);
  }
  ASSERT_GT(places.size(), 1u);
  // The frame is in both pictures, so comparing with `framed` leaves the texts as the only
  // difference.
  const auto untexted = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
  ASSERT_NE(untexted, nullptr);
  // One counter for each place, so a text that does not show cannot hide behind another that
  // changes many pixels.
  std::vector<int> changed(places.size(), 0);
  int elsewhere = 0;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      if (framed->GetPixel(CPoint(x, y)) == untexted->GetPixel(CPoint(x, y))) continue;
      bool placed = false;
      // Goes through all places without stopping at the first hit: where two of them overlap, a
      // changed pixel counts for both.
      for (size_t i = 0; i < places.size(); ++i)
        if (places[i].PtInRect(CPoint(x, y))) {
          ++changed[i];
          placed = true;
        }
      // Adds 1 when the pixel lay in no place at all and 0 otherwise.
      elsewhere += !placed;
    }
  for (size_t i = 0; i < places.size(); ++i) EXPECT_GT(changed[i], 0) << "text " << i;
  EXPECT_EQ(elsewhere, 0);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// The inside of a birthday card signs with the name and address of the user the preview
// is made for (the selection views pass the current user).
TEST_F(ShippedTemplates, GreetingCardPreviewsShowTheUsersName) {
  CUserMgr users(&settings_);
  // The standard data items are created before any user field is drawn; `users` stays alive until
  // the test ends.
  users.CreateUserDataItems();
  CUser own(true);
  // Every standard field gets the same name, so whichever fields the card shows, there is
  // something to see.
  for (int field = 0; field < CUser::kStandardFieldCount; ++field) own.SetFieldValueAt(field, "Mustermann");
  const CUser* user = &own;
  CKVCategory* category = Category(1, "Grußkarte A5 gefaltet");
  ASSERT_NE(category, nullptr);
  CXmlTplFamily* family = Family(category, "\\karten\\geburtstag");
  ASSERT_NE(family, nullptr);
  ASSERT_TRUE(family->Read(false));
  const CSize size = category->GetPreviewSize();
  const auto anonymous = family->CreatePreview(0, 1, size, nullptr);
  // Same family, side and size as the line before; only the user differs, so any difference comes
  // from the user fields. The underscore is there because `signed` is a keyword.
  const auto signed_ = family->CreatePreview(0, 1, size, user);
  ASSERT_TRUE(anonymous && signed_);
  const PictureDifference difference = DifferenceOfPreviews(*signed_, *anonymous);
  ASSERT_GT(difference.count, 0);
  // Only below the signature line on the right half of the opened card.
  EXPECT_GE(difference.box.left, size.cx * 1635 / 2970 - 2);
  EXPECT_GE(difference.box.top, size.cy * 1450 / 2100);
  EXPECT_LE(difference.box.bottom, size.cy * 1860 / 2100 + 2);
}

// Every element below `element`, depth first, with the element itself.
void ForEachElement(const XmlElement& element, const std::function<void(const XmlElement&)>& visit) {
  // The element comes before its children, and the recursion goes as deep as the elements are
  // nested.
  visit(element);
  const XmlCollection children = GetChildren(element);
  for (long i = 0; i < GetChildCount(children); ++i) ForEachElement(GetChildItem(children, i), visit);
}

// The families fontconfig knows, each name of a family with several names.
std::set<std::string> InstalledFontFamilies() {
  std::set<std::string> families;
  std::istringstream lines(kv::test::RunCommand("fc-list : family"));
  for (std::string line; std::getline(lines, line);) {
    // fc-list puts several names of one family on a line with commas between them: "DejaVu
    // Sans,DejaVu Sans Condensed" gives two entries. The set drops the repeats that come from the
    // styles of a family.
    std::istringstream names(line);
    for (std::string name; std::getline(names, name, ',');) families.insert(name);
  }
  return families;
}

// Texts of the templates sit where their boxes put them (the alignment values are the
// text-drawing flags), and the font box names a face the text is really drawn with.
TEST_F(ShippedTemplates, TextsAlignByTheProgramsValuesInInstalledFaces) {
  if (!kv::test::HaveCommand("fc-list")) GTEST_SKIP() << "fontconfig's fc-list is needed";
  const std::set<std::string> installed = InstalledFontFamilies();
  // Makes sure that the list is usable before it serves as the measure; with an empty one every
  // font box would be reported.
  ASSERT_TRUE(installed.count("DejaVu Sans")) << "fc-list lists no families";
  std::set<std::string> files;
  for (CPrjType* type : manager_->GetPrjTypeList())
    for (CKVCategory* category : type->GetBlankoCategories())
      for (const auto& album : category->GetAlbumList())
        for (const auto& family : dynamic_cast<CTplAlbum&>(*album).GetFamilies()) {
          ASSERT_TRUE(family->Read(false)) << family->GetPath();
          for (const std::string& path : family->GetTemplateList()) files.insert(family->GetFullPath(path));
        }
  // Checked before any file is opened, so the loop below is known to cover the whole stock.
  ASSERT_EQ(files.size(), 99u);
  int alignments = 0, fonts = 0;
  for (const std::string& file : files) {
    kv::ZipReader archive(file);
    std::string index;
    ASSERT_TRUE(archive.ReadEntry("index.xml", index, 1u << 24)) << file;
    XmlDocument doc = LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(index), index.size());
    ForEachElement(GetRootElement(doc), [&](const XmlElement& element) {
      // The files write this attribute in two ways; both are looked for on every element.
      for (const char* name : {"v_align", "vAlign"}) {
        std::string value;
        // An element without the attribute is passed over and not counted.
        if (!GetAttribute(element, name, value)) continue;
        ++alignments;
        // The three vertical positions among the text-drawing flags: 0 is top, 4 is centre, 8 is
        // bottom. Compared as text, so "04" would fail as well.
        EXPECT_TRUE(value == "0" || value == "4" || value == "8") << file << ": " << name << "=" << value;
      }
      // Leaves only this call of the lambda; the walk still goes on to the element's children.
      if (GetTagName(element) != "font") return;
      ++fonts;
      const std::string face = GetAttributeText(element, "lfFaceName");
      EXPECT_TRUE(installed.count(face)) << file << ": the face \"" << face << "\" is not installed";
    });
  }
  // Lower bounds instead of exact numbers: they leave room for changes to the templates but fail
  // if a renamed attribute or element made the checks above find nothing.
  EXPECT_GT(alignments, 1000);
  EXPECT_GT(fonts, 1000);
}

// The inside of the birthday card is signed with the user's first and last name, under a
// greeting that names nobody.
TEST_F(ShippedTemplates, TheBirthdayCardSignsWithTheUsersFirstAndLastName) {
  CUserMgr users(&settings_);
  users.CreateUserDataItems();
  CKVCategory* category = Category(1, "Grußkarte A5 gefaltet");
  ASSERT_NE(category, nullptr);
  CXmlTplFamily* family = Family(category, "\\karten\\geburtstag");
  ASSERT_NE(family, nullptr);
  ASSERT_TRUE(family->Read(false));
  ASSERT_FALSE(family->GetTemplateList().empty());
  for (const std::string& path : family->GetTemplateList()) {
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(family->GetFullPath(path), true, true)) << path;
    auto user = std::make_unique<CUser>(true);
    // Field 0 is the last name and field 1 the first name. The card shows them the other way
    // round, "Anna Berg", so the test also notices fields that are swapped.
    user->SetFieldValueAt(0, "Berg");
    user->SetFieldValueAt(1, "Anna");
    // The project takes over the user, so each card gets one of its own.
    card->SetUser(std::move(user));
    // The card is a single page with two sheets; sheet 1, read below, is the inside. Fatal, as
    // that index must exist.
    ASSERT_EQ(card->GetPage(0)->GetSheetCount(), 2) << path;
    std::vector<std::string> fields, texts;
    for (const auto& object : card->GetPage(0)->GetSheet(1)->GetObjectList()) {
      std::string shown;
      // User fields are tested for first, so such an object is never listed among the plain texts,
      // where the name must not occur.
      if (auto* field = dynamic_cast<CDrawUserData*>(object.get())) {
        field->GetDisplayText(shown);
        fields.push_back(shown);
      } else if (auto* text = dynamic_cast<CDrawText*>(object.get())) {
        text->GetPlainText(shown);
        texts.push_back(shown);
      }
    }
    ASSERT_FALSE(fields.empty()) << path;
    // Only the first user field in the order of the objects has to be the name; those after it may
    // show other data.
    EXPECT_EQ(fields.front(), "Anna Berg") << path;
    for (const std::string& text : texts) EXPECT_EQ(text.find("Anna"), std::string::npos) << path << ": " << text;
  }
}

TEST_F(ShippedTemplates, OccasionDataFilesAreTheCataloguesOwnRebuild) {
  // The manager hands out its list as const, while rebuilding and saving change it.
  COccasionList& occasions = const_cast<COccasionList&>(manager_->GetOccasionList());
  ASSERT_EQ(occasions.size(), 3u);
  for (const char* name : {"Geburtstag", "Hochzeit", "Weihnachten"}) {
    ASSERT_NE(Occasion(name), nullptr) << name;
    for (const bool selected : {false, true})
      for (const bool hover : {false, true}) EXPECT_NE(Occasion(name)->GetPreview(selected, hover), nullptr);
  }
  // The whole list is rebuilt from the loaded templates and then saved. The saving puts the files
  // in the user's folder, so the shipped ones stay untouched and can be compared with.
  occasions.RebuildCatalogue(manager_);
  ASSERT_TRUE(occasions.SaveAll(manager_));
  // Regenerate the shipped files with KV_OCCASION_DATA_OUT=<source>/data/Occasions.
  const char* out = std::getenv("KV_OCCASION_DATA_OUT");
  for (COccasion* occasion : occasions) {
    const fs::path written = data_->Folders().User() / "Occasions" / occasion->GetDatFile();
    kv::test::ExpectWellFormedXml(written);
    // Done before the comparison, so new files are written out even when they differ. The
    // comparison itself reads the staged copies beside the program, so such a run still reports
    // the differences unless both are the same folder.
    if (out) fs::copy_file(written, fs::path(out) / occasion->GetDatFile(), fs::copy_options::overwrite_existing);
    // The contents must be equal byte for byte, so a change in the order of entries or in the
    // spacing counts too. EXPECT lets the loop go on to the remaining occasions.
    EXPECT_EQ(ReadFile(written), ReadFile(kv::test::BinDir() / "Occasions" / occasion->GetDatFile()))
        << occasion->GetDatFile();
  }

  // The wedding lists only the wedding card of the mixed family.
  const COccasion* wedding = Occasion("Hochzeit");
  const COccTplFamily* mixed = nullptr;
  for (const COccPrjType* type : wedding->GetPrjTypes())
    for (const COccCategory* category : type->GetCategories())
      for (const COccTplAlbum* album : category->GetAlbums()) {
        // An album in an occasion's tree must hold at least one family.
        EXPECT_GT(album->GetFamilyCount(), 0);
        for (const COccTplFamily* family : album->GetFamilies())
          if (family->GetPath() == "\\karten\\feste") mixed = family;
      }
  ASSERT_NE(mixed, nullptr);
  EXPECT_TRUE(mixed->HasCustomTplList());
  // The family also has a template "tpl0", which the wedding must not offer; the custom list is
  // what narrows it down.
  EXPECT_EQ(mixed->GetCustomTemplateList(), StringList{"\\karten\\feste\\tpl1"});
  EXPECT_TRUE(Occasion("Weihnachten")->GetPrjTypes().size() == 1u);

  // Rebuilt on its own, the occasion lists that family as a whole.
  COccasion* single = Occasion("Hochzeit");
  // The tree is built anew, so the family is looked up again below instead of going by the pointer
  // found before.
  single->RebuildPrjTypes(manager_);
  const COccTplFamily* whole = nullptr;
  for (const COccPrjType* type : single->GetPrjTypes())
    for (const COccCategory* category : type->GetCategories())
      for (const COccTplAlbum* album : category->GetAlbums())
        for (const COccTplFamily* family : album->GetFamilies())
          if (family->GetPath() == "\\karten\\feste") whole = family;
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(whole->HasCustomTplList());
  // Taken as a whole, the family has its own first template as master, not the wedding card from
  // the custom list.
  EXPECT_EQ(whole->GetMasterPath(), "\\karten\\feste\\tpl0");
}

}  // namespace

// ---- photo calendars ----------------------------------------------------------------------------

TEST_F(ShippedTemplates, PhotoCalendarsHoldAMonthCalendarOfTheirMonthUnderAPhoto) {
  struct Design {
    const char* category;
    const char* family;
    // In tenths of a millimetre: A4 upright is 210 by 297 mm, so 2100 by 2970, and A5 lying is
    // 2100 by 1480.
    int width, height;
  };
  for (const Design& design : {Design{"Wandkalender A4 hoch", "\\wandkalender", 2100, 2970},
                               Design{"Tischkalender A5 quer", "\\tischkalender", 2100, 1480}}) {
    SCOPED_TRACE(design.category);
    // Made anew for each design, so a message is not charged to the wrong calendar.
    kv::MessageRecorder messages;
    CKVCategory* category = Category(12, design.category);
    ASSERT_NE(category, nullptr) << design.category;
    ASSERT_EQ(category->GetUnitCount(), 13);
    EXPECT_EQ(category->GetUnit(5)->GetName(), "Mai");
    ASSERT_EQ(category->GetAlbumList().size(), 1u);
    EXPECT_EQ(category->GetAlbumList().front()->GetName(), "Fotokalender");
    CXmlTplFamily* family = Family(category, design.family);
    ASSERT_NE(family, nullptr) << design.family;
    ASSERT_TRUE(family->Read(false));
    std::unique_ptr<CXmlProject> project = family->LoadMasterProject();
    // Here the list may well be empty when the check fails, so it is asked before front() is used.
    ASSERT_NE(project, nullptr) << (messages.Texts().empty() ? std::string() : messages.Texts().front());
    ASSERT_EQ(project->GetPageCount(), 13);
    EXPECT_EQ(project->GetPage(0)->GetSheet(0)->GetSize(), CSize(design.width, design.height));
    // Takes any test as its second argument and counts the objects of a side that pass it; empty
    // entries in the list are left out before the test sees them.
    const auto count = [](CXmlSheet* side, auto test) {
      return std::count_if(side->GetObjectList().begin(), side->GetObjectList().end(),
                           [&](const auto& object) { return object && test(object.get()); });
    };
    // Only a picture that is still a placeholder counts as a photo to be filled in; one with a
    // fixed picture does not.
    const auto isPhoto = [](CDrawObj* object) {
      auto* picture = dynamic_cast<CDrawPicture*>(object);
      return picture && picture->IsPlaceholder();
    };
    CXmlSheet* cover = project->GetPage(0)->GetSheet(0);
    EXPECT_EQ(count(cover, isPhoto), 0);
    EXPECT_EQ(count(cover, [](CDrawObj* o) { return dynamic_cast<CDrawClipart*>(o) != nullptr; }), 1);
    ASSERT_EQ(count(cover, [](CDrawObj* o) { return dynamic_cast<CDrawYear*>(o) != nullptr; }), 1);
    for (const auto& object : cover->GetObjectList())
      if (auto* year = dynamic_cast<CDrawYear*>(object.get())) {
        std::string shown;
        year->GetDisplayText(shown);
        // The expected text is built from the object's own year, so the test holds in whatever
        // year it runs.
        EXPECT_EQ(shown, "Kalender " + year->FormatYear());
      }
    // Page 0 is the cover, so the page number is also the number of the month it must show.
    for (int month = 1; month <= 12; ++month) {
      CXmlSheet* side = project->GetPage(month)->GetSheet(0);
      EXPECT_EQ(count(side, isPhoto), 1) << month;
      // Fatal and exact: with just one calendar on the side, the settings below are checked once
      // for each month.
      ASSERT_EQ(count(side, [](CDrawObj* o) { return dynamic_cast<CDrawMonth*>(o) != nullptr; }), 1) << month;
      for (const auto& object : side->GetObjectList())
        if (auto* calendar = dynamic_cast<CDrawMonth*>(object.get())) {
          // Must come first, as the next line goes through the month object to its date.
          ASSERT_NE(calendar->GetMonthObject(), nullptr);
          EXPECT_EQ(calendar->GetMonthObject()->GetDate().GetMonth(), month);
          EXPECT_EQ(calendar->GetStartWeekDay(), 1);
          EXPECT_EQ(calendar->GetMPhDisplay(), 3);
          EXPECT_EQ(calendar->GetBorderLayout(), 2);
          EXPECT_NE(calendar->GetHeaderMonth(), 0);
          EXPECT_NE(calendar->GetHeaderWeekDays(), 0);
          EXPECT_TRUE(calendar->GetShowOutsideDays());
          // Six rows hold any month: if 31 days begin in the last column, six empty cells and 31
          // days make 37, more than the 35 cells of five weeks.
          EXPECT_GE(calendar->GetContent()->GetRowCount(), 6);
        }
    }
  }
}

