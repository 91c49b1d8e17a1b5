// Page numbers on the sides of projects: the side's number or the number of sides, in
// digits or Roman numerals, put into the text; their element and archive forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DocumentTestSupport.h"
#include "ProjectFileTestSupport.h"
#include "document/ProjectKinds.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawSheetCounter.h"
#include "tests/pageobjects/ShapeTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

std::string Shown(const CDrawSheetCounter& number) {
  std::string text;
  number.GetDisplayText(text);
  return text;
}

// A page number with the text on the side; the side owns it.
CDrawSheetCounter* PutNumber(CXmlSheet* side, const std::string& text, int pos) {
  auto number = std::make_unique<CDrawSheetCounter>(CRect(100, 100, 900, 300));
  number->SetCounterText(text);
  number->SetCounterPos(pos);
  CDrawSheetCounter* raw = number.get();
  side->AddObject(std::move(number), true);
  return raw;
}

}  // namespace

TEST(PageNumber, TheNumberFollowsTheSideThroughTheProject) {
  kv::test::TestCategory twoSided(4, true);
  CXmlProject project(&twoSided);
  ASSERT_EQ(project.GetPageCount(), 4);
  CXmlSheet* third = project.GetPage(1)->GetSheet(0);
  CDrawSheetCounter* number = PutNumber(third, "Seite ", 6);
  EXPECT_EQ(Shown(*number), "Seite 3");
  number->SetFormatType(1);
  EXPECT_EQ(Shown(*number), "Seite III");
  number->SetCounterType(CDrawSheetCounter::kSideCount);
  EXPECT_EQ(Shown(*number), "Seite VIII");

  struct Case {
    const char* text;
    int pos, format, type;
    const char* shown;
  } cases[] = {{"Seite ", 99, 0, 0, "Seite 3"}, {"", 0, 0, 0, "3"},     {"/8", 0, 0, 0, "3/8"},
               {"Nr", -2, 1, 0, "IIINr"},       {"x", 1, 0, 5, "x-1"},  {"x", 1, 1, 5, "x"},
               {"x", 1, 7, 0, "x"}};
  for (const Case& c : cases) {
    CDrawSheetCounter* other = PutNumber(third, c.text, c.pos);
    other->SetFormatType(c.format);
    other->SetCounterType(c.type);
    EXPECT_EQ(Shown(*other), c.shown) << c.text << " " << c.pos << " " << c.format << " " << c.type;
  }

  // Outside a project the text shows alone.
  CDrawSheetCounter loose(CRect(0, 0, 100, 100));
  loose.SetCounterText("Seite ");
  EXPECT_EQ(Shown(loose), "Seite ");
}

TEST(PageNumber, SettingTheSameValueMarksNothing) {
  kv::test::TestCategory single(1, false);
  CXmlProject project(&single);
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  CDrawSheetCounter* number = PutNumber(side, "S. ", 3);
  side->SetModified(false);
  number->SetFormatType(0);
  number->SetCounterType(0);
  number->SetCounterText("S. ");
  number->SetCounterPos(3);
  EXPECT_FALSE(side->IsModified());
  number->SetFormatType(1);
  EXPECT_TRUE(side->IsModified());
}

TEST(PageNumber, ElementAndArchiveFormsKeepEverything) {
  kv::test::TestCategory twoSided(2, true);
  CXmlProject project(&twoSided);
  CXmlSheet* second = project.GetPage(0)->GetSheet(1);
  CDrawSheetCounter* number = PutNumber(second, "Blatt  von", 6);
  number->SetFormatType(1);
  XmlDocument doc;
  CreateXmlDocument(doc);
  const XmlElement element = number->WriteXml(doc);
  ASSERT_TRUE(element);
  std::string type, encoding;
  GetAttribute(element, "type", type);
  EXPECT_EQ(type, "SheetCounter");
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  ASSERT_TRUE(properties);
  EXPECT_TRUE(GetAttribute(properties, "encoding", encoding));
  EXPECT_EQ(encoding, "base64");
  // The text format is written twice: on "properties" and in "textInfo".
  std::string align, innerAlign;
  EXPECT_TRUE(GetAttribute(properties, "h_align", align));
  const XmlElement textInfo = GetChildItemByName(GetChildren(properties), "textInfo");
  ASSERT_TRUE(textInfo);
  EXPECT_TRUE(GetAttribute(textInfo, "h_align", innerAlign));
  EXPECT_EQ(align, innerAlign);

  auto read = std::make_unique<CDrawSheetCounter>();
  read->ReadXml(element);
  CDrawSheetCounter* placed = read.get();
  second->AddObject(std::move(read), true);
  EXPECT_EQ(placed->GetCounterText(), "Blatt  von");
  EXPECT_EQ(Shown(*placed), "Blatt II von");

  CDrawSheetCounter loaded;
  kv::test::LoadObject(loaded, kv::test::StoreObject(*number));
  EXPECT_EQ(loaded.GetCounterText(), "Blatt  von");
  EXPECT_EQ(loaded.GetFormatType(), 1);
  EXPECT_EQ(loaded.GetCounterPos(), 6);
  EXPECT_FALSE(loaded.HasFrameItem());

  // Capitals in "encoding" decode as well; without it the text is plain.
  XmlDocument keep;
  CDrawSheetCounter upper;
  upper.ReadXml(kv::test::ParseElement(
      R"(<object type="sheetCounter"><properties encoding="BASE64" text="QSAgQg==" counterpos="2"/></object>)", keep));
  EXPECT_EQ(upper.GetCounterText(), "A  B");
  CDrawSheetCounter plain;
  plain.ReadXml(kv::test::ParseElement(R"(<object><properties text="QSAgQg=="/></object>)", keep));
  EXPECT_EQ(plain.GetCounterText(), "QSAgQg==");

  const std::unique_ptr<CDrawObj> copy = number->CloneForSheet(project.GetPage(1)->GetSheet(0));
  auto* moved = dynamic_cast<CDrawSheetCounter*>(copy.get());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(Shown(*moved), "Blatt III von");
  moved->DetachFromSheet();
}

// The shipped book template numbers its inner page, which a book repeats for its pages:
// the previews of its sides show each side's own number, drawn as that text would be.
TEST(PageNumber, TheShippedBooksPreviewsShowEachSidesNumber) {
  kv::test::ShippedTypes shipped;
  CPrjType* books = shipped.FindPrjType(13);
  ASSERT_NE(books, nullptr) << "the data are staged by the build target kv_data";
  ASSERT_GT(books->GetBlankoCategories().GetCount(), 0);
  std::unique_ptr<CXmlProject> book = books->GetBlankoCategories().GetAt(0)->CreateEmptyProject();
  const std::filesystem::path path =
      kv::test::BinDir() / "Buecher" / "buch" / "erinnerungen" / "tpl0.kbt";
  ASSERT_TRUE(book->Load(path.string(), false, true));
  ASSERT_EQ(book->GetSheetCount(), 3);
  // The third page of a book of five pages made of it: its second inner page.
  const kv::PageRepeat repeat = kv::MultipagePageRepeat(*book, 5);
  book->DuplicatePage(repeat.index, uint32_t(repeat.count), nullptr);
  CXmlSheet* third = book->GetPage(2)->GetSheet(0);
  CDrawSheetCounter* number = nullptr;
  for (const auto& object : third->GetObjectList())
    if (auto* found = dynamic_cast<CDrawSheetCounter*>(object.get())) number = found;
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(Shown(*number), "Seite 3");

  CSheetPreviewer previewer(nullptr, CSize(296, 420));
  previewer.SetSheet(third);
  const auto render = [&] {
    previewer.Render(0xFFFFFF, false, false, false, false, false, false, false, false);
    return previewer.GetPicture();
  };
  const auto numbered = render();
  ASSERT_NE(numbered, nullptr);
  // Format 7 shows the text alone: the side's number drawn as plain text.
  number->SetFormatType(7);
  number->SetCounterText("Seite 3");
  EXPECT_TRUE(render()->IsEqual(*numbered));
  number->SetCounterText("Seite 4");
  EXPECT_FALSE(render()->IsEqual(*numbered));
}
