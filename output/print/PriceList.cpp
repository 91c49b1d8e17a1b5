/*
 * Fills an article and its quantity steps from XML attributes: the article hands each non-null
 * child to a new step, which parses its own numbers. Steps are appended, so reading a second
 * element into the same object keeps the earlier ones.
 */
#include "output/print/PriceList.h"

#include <charconv>

void CArticlePriceItem::ReadXml(const XmlElement& element) {
  if (!element) return;
  if (!GetAttributeInt(element, "MENGEVON", m_quantityFrom)) m_quantityFrom = 0;
  if (!GetAttributeInt(element, "MENGEBIS", m_quantityTo)) m_quantityTo = 0;
  const std::string price = GetAttributeText(element, "PREIS");
  const char* first = price.data();
  while (first < price.data() + price.size() && (*first == ' ' || *first == '\t')) ++first;
  if (first < price.data() + price.size() && *first == '+') ++first;
  float value = 0.0f;
  // std::from_chars accepts neither leading blanks nor a plus sign, hence the skipping above. It
  // stops after the number, so "1.5 x" gives 1.5.
  const auto result = std::from_chars(first, price.data() + price.size(), value, std::chars_format::general);
  m_price = result.ec == std::errc() ? value : 0.0f;
  m_currency = GetAttributeText(element, "WAEHRUNG");
}

void CArticlePrice::ReadXml(const XmlElement& element) {
  if (!element) return;
  m_articleId = GetAttributeText(element, "ArtID");
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (!child) continue;
    auto item = std::make_unique<CArticlePriceItem>();
    item->ReadXml(child);
    m_items.push_back(std::move(item));
  }
}
