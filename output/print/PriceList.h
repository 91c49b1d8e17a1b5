#pragma once
// Article prices with quantity scales, read from XML elements: a dated list of articles,
// each with its steps ("MENGEVON", "MENGEBIS", "PREIS", "WAEHRUNG"). Prices are read with
// a decimal point whatever the locale; missing or unreadable numbers are 0. Nothing in
// the program shows prices yet.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/OleDateTime.h"

class CArticlePriceItem {
 public:
  virtual ~CArticlePriceItem() = default;
  virtual void ReadXml(const XmlElement& element);
  int GetQuantityFrom() const { return m_quantityFrom; }
  int GetQuantityTo() const { return m_quantityTo; }
  float GetPrice() const { return m_price; }
  const std::string& GetCurrency() const { return m_currency; }

 private:
  std::string m_unused;
  int m_quantityFrom = 0;
  int m_quantityTo = 0;
  float m_price = 0.0f;
  std::string m_currency;
};

class CArticlePrice {
 public:
  virtual ~CArticlePrice() = default;
  // Every child node becomes one step, in document order.
  virtual void ReadXml(const XmlElement& element);
  const std::string& GetArticleId() const { return m_articleId; }
  const std::vector<std::unique_ptr<CArticlePriceItem>>& GetItems() const { return m_items; }

 private:
  std::string m_articleId;
  std::vector<std::unique_ptr<CArticlePriceItem>> m_items;
};

class CPriceList {
 public:
  void SetDate(const COleDateTime& date) { m_date = date; }
  COleDateTime GetDate() const { return m_date; }
  bool IsDateOnOrAfter(const COleDateTime& date) const { return m_date >= date; }
  std::vector<std::unique_ptr<CArticlePrice>>& GetPrices() { return m_prices; }

 private:
  COleDateTime m_date;
  std::vector<std::unique_ptr<CArticlePrice>> m_prices;
};
