/*
 * Turns one line of a print file into a paper format record and back, and keeps such records in an
 * owning list. Parse consumes the line field by field through one shared cursor, so its
 * assignments must stay in file order, and FormatLine must write the same order. The two number
 * parsers read the leading part of a field and ignore what follows it. List lookups go by address,
 * while IsEqual compares contents.
 */
#include "output/PrinterPageType.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "output/PrintTexts.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The start of the number: after blanks, with an optional sign taken off.
const char* SkipToNumber(const std::string& text, bool& negative) {
  const char* p = text.c_str();
  while (*p && IsCSpace(*p)) ++p;
  negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  return p;
}

}  // namespace

// "12 Stk" gives 12, "-7" gives -7, and an empty or wordy text gives 0.
int ParseLeadingInt(const std::string& text) {
  bool negative = false;
  const char* p = SkipToNumber(text, negative);
  // Wider than int, so that the digits of "-2147483648" can be read as a positive number before
  // the sign is applied.
  long long value = 0;
  const char* end = text.c_str() + text.size();
  const auto [ptr, ec] = std::from_chars(p, end, value);
  // The digits exceed even long long; the sign decides which int limit stands in for them.
  if (ec == std::errc::result_out_of_range) return negative ? INT_MIN : INT_MAX;
  if (ec != std::errc() || ptr == p) return 0;
  value = negative ? -value : value;
  // Values that fit long long but not int end at the nearest limit: "3000000000" gives INT_MAX.
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double ParseLeadingDouble(const std::string& text) {
  bool negative = false;
  const char* p = SkipToNumber(text, negative);
  if (*p == '+' || *p == '-') return 0;  // a second sign is no number
  double value = 0;
  const char* end = text.c_str() + text.size();
  // from_chars reads a point as the decimal separator in any locale, so "2,5" gives 2 and "2.5"
  // gives 2.5.
  const auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
  if (ec != std::errc() || ptr == p) return 0;
  return negative ? -value : value;
}

void CPrinterPageType::Parse(const std::string& line) {
  std::string rest = line;
  bool exhausted = false;
  // Each call cuts one field off the front of rest. Text that no ";" closes is dropped: "A;B"
  // yields "A", then empty strings for every later call.
  auto next = [&]() -> std::string {
    if (exhausted) return {};
    const size_t at = rest.find(';');
    if (at == std::string::npos) {
      exhausted = true;
      return {};
    }
    std::string field = rest.substr(0, at);
    rest.erase(0, at + 1);
    return field;
  };
  auto number = [&]() { return float(ParseLeadingDouble(next())); };
  // This order is the file's, not that of the member declarations. Swapping two lines shifts
  // values into the wrong members without any error.
  m_strKind = next();
  m_strProducer = next();
  m_strOrderNumber = next();
  m_strFormatType = next();
  m_strOrientation = next();
  m_nColumns = ParseLeadingInt(next());
  m_nRows = ParseLeadingInt(next());
  m_fTopMargin = number();
  m_fLeftMargin = number();
  m_fColumnGap = number();
  m_fRowGap = number();
  m_fWidth = number();
  m_fHeight = number();
  m_fFoldTop = number();
  m_fFoldLeft = number();
  m_strShape = next();
  m_strContour = next();
  m_strExtra = next();
  m_strPaperFormat = next();
  m_strDescription = next();
}

std::unique_ptr<CPrinterPageType> CPrinterPageType::Clone() const {
  auto copy = std::make_unique<CPrinterPageType>();
  copy->CopyFrom(*this);
  return copy;
}

void CPrinterPageType::CopyFrom(const CPrinterPageType& other) {
  if (&other != this) *this = other;
}

// Covers all ten texts and all ten numbers of the record; a new member has to be added here too,
// or formats differing only in it count as equal.
bool CPrinterPageType::IsEqual(const CPrinterPageType& other) const {
  const std::string* strings[][2] = {
      {&m_strProducer, &other.m_strProducer},       {&m_strDescription, &other.m_strDescription},
      {&m_strPaperFormat, &other.m_strPaperFormat}, {&m_strKind, &other.m_strKind},
      {&m_strOrderNumber, &other.m_strOrderNumber}, {&m_strShape, &other.m_strShape},
      {&m_strExtra, &other.m_strExtra},             {&m_strContour, &other.m_strContour},
      {&m_strOrientation, &other.m_strOrientation}, {&m_strFormatType, &other.m_strFormatType}};
  for (const auto& pair : strings)
    if (!kv::EqualsNoCase(*pair[0], *pair[1])) return false;
  return m_fRowGap == other.m_fRowGap && m_fColumnGap == other.m_fColumnGap && m_fLeftMargin == other.m_fLeftMargin &&
         m_nColumns == other.m_nColumns && m_fTopMargin == other.m_fTopMargin && m_fHeight == other.m_fHeight &&
         m_fWidth == other.m_fWidth && m_fFoldLeft == other.m_fFoldLeft && m_fFoldTop == other.m_fFoldTop &&
         m_nRows == other.m_nRows;
}

// The word compared comes from the string table, so that entry has to match the orientation text
// used in the print files.
bool CPrinterPageType::IsPortrait() const { return kv::EqualsNoCase(m_strOrientation, kv::LoadString(kIdsPortrait)); }

// Drops the characters without a substitute: "A4;matt" becomes "A4matt", so such a text does not
// come back unchanged through Parse.
std::string CPrinterPageType::FieldText(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ';' && c != '\r' && c != '\n') clean += c;
  return clean;
}

std::string CPrinterPageType::FormatLine() const {
  const auto text = [](const std::string& field) { return FieldText(field); };
  // The strings returned by text() live until the end of this statement, so their c_str() pointers
  // stay valid during the call. %lg keeps six significant digits: a float 0.1, which is
  // 0.100000001 as a double, is written as "0.1".
  return kv::Format("%s;%s;%s;%s;%s;%d;%d;%lg;%lg;%lg;%lg;%lg;%lg;%lg;%lg;%s;%s;%s;%s;%s;", text(m_strKind).c_str(),
                    text(m_strProducer).c_str(), text(m_strOrderNumber).c_str(), text(m_strFormatType).c_str(),
                    text(m_strOrientation).c_str(), m_nColumns, m_nRows, double(m_fTopMargin), double(m_fLeftMargin),
                    double(m_fColumnGap), double(m_fRowGap), double(m_fWidth), double(m_fHeight), double(m_fFoldTop),
                    double(m_fFoldLeft), text(m_strShape).c_str(), text(m_strContour).c_str(), text(m_strExtra).c_str(),
                    text(m_strPaperFormat).c_str(), text(m_strDescription).c_str());
}

std::unique_ptr<CPrinterPageType> CPrinterPageTypeList::Remove(const CPrinterPageType* type) {
  const int index = IndexOf(type);
  if (index < 0) return nullptr;
  // Ownership moves out before the erase; erasing first would destroy the format that the caller
  // is to receive.
  std::unique_ptr<CPrinterPageType> removed = std::move(m_types[size_t(index)]);
  m_types.erase(m_types.begin() + index);
  return removed;
}

// Compares addresses, so an equal copy of a listed format is not found.
int CPrinterPageTypeList::IndexOf(const CPrinterPageType* type) const {
  for (size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i].get() == type) return int(i);
  return -1;
}

std::unique_ptr<CPrinterPageTypeList> CPrinterPageTypeList::Clone() const {
  auto copy = std::make_unique<CPrinterPageTypeList>();
  // Each format is cloned in list order, so changes to the copy leave this list alone.
  for (const auto& type : m_types) copy->Add(type->Clone());
  return copy;
}

void CPrinterPageTypeList::SortByDescription(bool ascending) {
  std::stable_sort(m_types.begin(), m_types.end(), [ascending](const auto& a, const auto& b) {
    const int order = kv::CompareNoCase(a->m_strDescription, b->m_strDescription);
    // Descending order uses a strict "greater" instead of reversing the ascending result, which
    // keeps equal descriptions in their old order both ways and gives the sort the strict ordering
    // it requires.
    return ascending ? order < 0 : order > 0;
  });
}
