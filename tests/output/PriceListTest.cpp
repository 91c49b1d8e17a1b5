// Article prices read from XML: the steps of an article, numbers read with a point
// whatever the locale, missing numbers as 0, and the date comparison of a list.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "output/print/PriceList.h"

namespace {

XmlDocument Parse(const std::string& text) {
  return LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(text), text.size());
}

TEST(PriceList, AnArticleReadsEveryStepWithPointDecimalsUnderAGermanLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // when the machine has it; the reader ignores the locale
  XmlDocument doc = Parse(
      "<ARTIKEL ArtID=\"A-17\">"
      "<STAFFEL MENGEVON=\"1\" MENGEBIS=\"9\" PREIS=\"1.50\" WAEHRUNG=\"EUR\"/>"
      "<STAFFEL MENGEVON=\"10\" MENGEBIS=\"99\" PREIS=\"1,25\" WAEHRUNG=\"EUR\"/>"
      "<STAFFEL WAEHRUNG=\"CHF\" PREIS=\"teuer\"/>"
      "</ARTIKEL>");
  ASSERT_TRUE(doc);
  CArticlePrice article;
  article.ReadXml(GetRootElement(doc));
  std::setlocale(LC_NUMERIC, saved.c_str());

  EXPECT_EQ(article.GetArticleId(), "A-17");
  ASSERT_EQ(article.GetItems().size(), 3u);
  const CArticlePriceItem& first = *article.GetItems()[0];
  EXPECT_EQ(first.GetQuantityFrom(), 1);
  EXPECT_EQ(first.GetQuantityTo(), 9);
  EXPECT_FLOAT_EQ(first.GetPrice(), 1.5f);
  EXPECT_EQ(first.GetCurrency(), "EUR");
  // A decimal comma is no part of the number.
  EXPECT_FLOAT_EQ(article.GetItems()[1]->GetPrice(), 1.0f);
  const CArticlePriceItem& last = *article.GetItems()[2];
  EXPECT_EQ(last.GetQuantityFrom(), 0);
  EXPECT_EQ(last.GetQuantityTo(), 0);
  EXPECT_FLOAT_EQ(last.GetPrice(), 0.0f);
  EXPECT_EQ(last.GetCurrency(), "CHF");
}

TEST(PriceList, AChildlessArticleHasNoStepsAndNullElementsReadNothing) {
  XmlDocument doc = Parse("<ARTIKEL ArtID=\"B\"/>");
  CArticlePrice article;
  article.ReadXml(GetRootElement(doc));
  EXPECT_EQ(article.GetArticleId(), "B");
  EXPECT_TRUE(article.GetItems().empty());
  CArticlePrice none;
  none.ReadXml(XmlElement());
  EXPECT_TRUE(none.GetArticleId().empty());
}

TEST(PriceList, TheListDateIsOnOrAfterEarlierAndEqualDates) {
  CPriceList list;
  list.SetDate(COleDateTime(2026, 12, 15, 0, 0, 0));
  EXPECT_TRUE(list.IsDateOnOrAfter(COleDateTime(2026, 12, 1, 0, 0, 0)));
  EXPECT_TRUE(list.IsDateOnOrAfter(COleDateTime(2026, 12, 15, 0, 0, 0)));
  EXPECT_FALSE(list.IsDateOnOrAfter(COleDateTime(2027, 1, 1, 0, 0, 0)));
  EXPECT_TRUE(list.GetPrices().empty());
}

}  // namespace
