// Feeds random bytes to the readers of the print formats: every line as a paper-format
// line of a print file, and the same lines as groups of "Synonymous.dat". Malformed
// numbers and missing separators must give empty fields, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "output/PrinterMapping.h"
#include "output/PrinterPageType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CPrinterPageTypeList list;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    auto type = std::make_unique<CPrinterPageType>();
    type->Parse(line);
    auto copy = type->Clone();
    if (!type->IsEqual(*copy) && type->m_fWidth == type->m_fWidth && type->m_fHeight == type->m_fHeight &&
        type->m_fTopMargin == type->m_fTopMargin && type->m_fLeftMargin == type->m_fLeftMargin &&
        type->m_fRowGap == type->m_fRowGap && type->m_fColumnGap == type->m_fColumnGap &&
        type->m_fFoldLeft == type->m_fFoldLeft && type->m_fFoldTop == type->m_fFoldTop)
      __builtin_trap();  // a record equals its clone unless a number is NaN
    list.Add(std::move(type));
    CPrinterMappingList::ParseSynonymLine(line);
    start = end + 1;
  }
  list.SortByDescription(true);
  list.SortByDescription(false);
  return 0;
}
