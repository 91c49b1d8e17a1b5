// Any bytes as the XML of an article price: read without crash, every child a step.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/print/PriceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlDocument doc = LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(text), text.size());
  if (!doc) return 0;
  CArticlePrice article;
  article.ReadXml(GetRootElement(doc));
  for (const auto& item : article.GetItems())
    if (item->GetCurrency().size() > size) std::abort();
  return 0;
}
