/*
 * Tests CXmlPage, which holds the sides of one piece of paper as CXmlSheet objects and remembers
 * which side is current. Pages come either from a project built for a TestCategory or are filled
 * by hand with CreateSheet and AddSheet. The tests follow the sides through resizing the page,
 * XML, the modified flag, preparing and swapping out by side index, and copying from another page.
 */
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "document/XmlPage.h"
#include "tests/pageobjects/SampleKinds.h"

using kv::test::TestCategory;
using kv::test::XmlScratch;

TEST(XmlPage, SidesOfATwoSidedSheetAndTheirOwner) {
  TestCategory category(1, true);
  CXmlProject project(&category);
  CXmlPage* page = project.GetPage(0);
  ASSERT_EQ(page->GetSheetCount(), 2);
  EXPECT_TRUE(page->IsTwoSided());
  EXPECT_EQ(page->GetUnitId(), 100);
  EXPECT_EQ(page->GetSize(), CSize(2100, 1480));
  EXPECT_EQ(page->GetContourFullPath(), "/contours/100");
  EXPECT_EQ(page->GetSheet(1)->GetSize(), CSize(2100, 1480));
  page->SetCurrentSheet(1);
  // Side 1 is current when it is dropped, so the current index has to fall back to 0. Turning the
  // second side on again makes a fresh, empty one that already points to its page.
  page->SetTwoSided(false);
  EXPECT_EQ(page->GetSheetCount(), 1);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 0);
  page->SetTwoSided(true);
  ASSERT_EQ(page->GetSheetCount(), 2);
  EXPECT_EQ(page->GetSheet(1)->GetPage(), page);
  EXPECT_TRUE(page->GetSheet(1)->IsEmpty());

  for (int index : {2, -1}) {
    page->SetCurrentSheet(index);
    EXPECT_EQ(page->GetCurrentSheetIndex(), 0) << index;
  }
  EXPECT_EQ(page->GetSheet(-1), nullptr);
  EXPECT_EQ(page->GetSheet(2), nullptr);
  EXPECT_EQ(page->GetSheetIndex(page->GetSheet(1)), 1);
  CXmlSheet stranger;
  EXPECT_EQ(page->GetSheetIndex(&stranger), -1);
  // A side takes its size from its page; one without a page answers (-1, -1).
  EXPECT_EQ(CXmlSheet().GetSize(), CSize(-1, -1));
}

TEST(XmlPage, SheetElementHoldsOnePageChildPerSideFrontFirst) {
  XmlScratch scratch;
  CXmlPage page;
  page.SetUnitId(7);
  page.AddSheet(page.CreateSheet());
  page.AddSheet(page.CreateSheet());
  page.GetSheet(0)->SetBackgroundColor(1);
  page.GetSheet(1)->SetBackgroundColor(2);
  XmlElement sheet = page.WriteXml(scratch.doc);
  EXPECT_EQ(GetTagName(sheet), "SHEET");
  std::string unit;
  GetAttribute(sheet, "unitId", unit);
  EXPECT_EQ(unit, "7");
  XmlElement pages = GetChildItemByName(GetChildren(sheet), "pages");
  ASSERT_EQ(GetChildCount(GetChildren(pages)), 2);
  EXPECT_EQ(GetTagName(GetChildItem(GetChildren(pages), 0)), "page");

  CXmlPage back;
  back.ReadXml(pages);
  ASSERT_EQ(back.GetSheetCount(), 2);
  EXPECT_EQ(back.GetCurrentSheetIndex(), 0);
  EXPECT_EQ(back.GetSheet(0)->GetBackgroundColor(), 1u);
  EXPECT_EQ(back.GetSheet(1)->GetBackgroundColor(), 2u);
  EXPECT_EQ(back.GetSheet(1)->GetPage(), &back);

  CXmlPage empty;
  // With no child elements there is no side to be current, hence -1 and not 0.
  empty.ReadXml(XmlScratch::Parse("<PAGES/>"));
  EXPECT_EQ(empty.GetSheetCount(), 0);
  EXPECT_EQ(empty.GetCurrentSheetIndex(), -1);
  // Any tag name is a side.
  empty.ReadXml(XmlScratch::Parse("<PAGES><side color=\"5\"/><page/></PAGES>"));
  EXPECT_EQ(empty.GetSheetCount(), 2);
}

TEST(XmlPage, ModifiedStateAndPreparingBySide) {
  CXmlPage page;
  page.AddSheet(page.CreateSheet());
  page.AddSheet(page.CreateSheet());
  EXPECT_FALSE(page.IsModified());
  page.GetSheet(1)->SetBackgroundColor(3);
  EXPECT_TRUE(page.IsModified());
  // Setting the flag marks only the page, so side 0 stays unmodified. Clearing it reaches down:
  // side 1 was modified by its colour, and IsModified would stay true if that side kept its flag.
  page.SetModified(true);
  EXPECT_FALSE(page.GetSheet(0)->IsModified());
  page.SetModified(false);
  EXPECT_FALSE(page.IsModified());
  EXPECT_FALSE(page.IsEmpty());

  auto picture = std::make_unique<CSamplePicture>(CRect(0, 0, 10, 10));
  CSamplePicture* obj = picture.get();
  page.GetSheet(1)->AddObject(std::move(picture), false);
  // Side 5 does not exist, which still counts as success but prepares nothing. An index of -1
  // covers both sides and so reaches the picture on side 1.
  EXPECT_TRUE(page.PrepareContent(5, nullptr));
  EXPECT_EQ(page.GetDataSize(), 0u);
  EXPECT_TRUE(page.PrepareContent(-1, nullptr));
  EXPECT_GT(page.GetDataSize(), 0u);
  // The empty side counts 1 and the side with the picture 2, which makes 3; the other 2 match the
  // number of sides.
  EXPECT_EQ(page.GetItemCount(), 2 + 3);
  EXPECT_TRUE(page.SwapOutData(0));
  EXPECT_EQ(obj->swapOuts, 0);
  EXPECT_TRUE(page.SwapOutData(-1));
  EXPECT_EQ(obj->swapOuts, 1);
}

TEST(XmlPage, CopyFromPairsSidesAndKeepsTheCount) {
  CXmlPage source;
  source.SetNote("note");
  source.SetUnitId(4);
  source.AddSheet(source.CreateSheet());
  source.GetSheet(0)->SetBackgroundColor(9);
  CXmlPage target;
  target.SetUnitId(1);
  target.AddSheet(target.CreateSheet());
  target.AddSheet(target.CreateSheet());
  target.GetSheet(1)->SetBackgroundColor(8);
  // Sides are paired by index: side 0 takes colour 9, while side 1 has no partner in the source
  // and keeps colour 8. The unit id is copied too, and a null source changes nothing.
  target.CopyFrom(&source);
  target.CopyFrom(nullptr);
  EXPECT_EQ(target.GetNote(), "note");
  EXPECT_EQ(target.GetUnitId(), 4);
  EXPECT_EQ(target.GetSheetCount(), 2);
  EXPECT_EQ(target.GetSheet(0)->GetBackgroundColor(), 9u);
  EXPECT_EQ(target.GetSheet(1)->GetBackgroundColor(), 8u);
}
