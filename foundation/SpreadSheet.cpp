/*
 * Keeps one table, a workbook sheet or a delimited text file, in memory as one joined text per
 * row, and writes it back after changes. Rows and columns count from 1, and row 1 holds the field
 * names. RowText joins cells and ReadRow takes them apart, so the two must keep matching. Changes
 * go to m_aRows first; unless a transaction is open, Commit then rewrites the file. ReadRow also
 * moves the cursor m_dCurrentRow, which callers save and restore where it must not change.
 */
#include "foundation/SpreadSheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/Workbook.h"
#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace {

// Row texts of a workbook are joined by a string no cell text is expected to hold.
const char* const kWorkbookSeparator = ",;.?";
const char* const kBackupSheet = "CSpreadSheetBackup";
// A larger text table is taken as a damaged file.
constexpr uintmax_t kMaxTextFile = uintmax_t(64) << 20;

// The kind is judged by the file name alone, and the file need not exist yet.
bool IsWorkbookName(const std::string& file) {
  return kv::EndsWithNoCase(file, ".xls") || kv::EndsWithNoCase(file, ".xlsx");
}

// Empty parts are kept, and there is at least one part: "a,,b" gives three, an empty text gives
// one. The separator must not be empty, or the loop would never advance; the constructor puts a
// comma in place of an empty one.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t found = text.find(separator, start);
    if (found == std::string::npos) break;
    parts.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

// The second argument is the sheet name for a workbook and the separator for a text file. The
// backup is taken straight after opening, while the rows still equal the file. A failed backup
// only clears m_bBackup; the table stays usable.
CSpreadSheet::CSpreadSheet(const std::string& file, const std::string& sheetOrSeparator, bool backup)
    : m_bBackup(backup), m_sFile(file) {
  m_bExcel = IsWorkbookName(file);
  if (m_bExcel) {
    m_sSheetName = sheetOrSeparator;
    m_sSeparator = kWorkbookSeparator;
  } else {
    m_sSeparator = sheetOrSeparator.empty() ? std::string(",") : sheetOrSeparator;
  }
  if (!Open() || !m_bBackup || m_aRows.empty()) return;
  if (m_bExcel) {
    // A binary workbook stays as it was whatever is changed: it is its own backup.
    if (kv::WorkbookKindOf(m_sFile) != kv::WorkbookKind::OpenXml) return;
    // CommitTo sets m_bAppend, so the value found on opening is kept aside and put back after the
    // backup sheet is written.
    const bool append = m_bAppend;
    m_bAppend = false;
    if (!CommitTo(m_sFile, kBackupSheet)) m_bBackup = false;
    m_bAppend = append;
    m_dCurrentRow = 1;
  } else if (!CommitTo(m_sFile + ".bak", {})) {
    m_bBackup = false;
  }
}

CSpreadSheet::~CSpreadSheet() = default;

bool CSpreadSheet::Fail(const char* text) {
  m_sLastError = text;
  return false;
}

// Each value is put in quotes, without changing quotes inside it. The cells 1,5 and x become
// "1,5","x", which ReadRow splits at quote-comma-quote, so the comma in the first cell does no
// harm.
std::string CSpreadSheet::RowText(const std::vector<std::string>& values) const {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += m_sSeparator;
    text += "\"" + values[i] + "\"";
  }
  return text;
}

// ---- reading -------------------------------------------------------------------------------

bool CSpreadSheet::Open() {
  return m_bExcel ? OpenWorkbook() : OpenText();
}

bool CSpreadSheet::OpenWorkbook() {
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  if (!kv::ReadWorkbook(m_sFile, sheets, error)) return false;
  const kv::WorkSheet* sheet = kv::FindWorkSheet(sheets, m_sSheetName);
  if (!sheet) return false;
  size_t columns = 0;
  // Rows can differ in length; all are filled up to the widest one, so widths 3 and 1 both give 3
  // cells.
  for (const auto& row : sheet->rows) columns = std::max(columns, row.size());
  m_dCurrentRow = 1;
  if (columns == 0) return true;
  m_aRows.clear();
  m_aFieldNames.clear();
  m_bAppend = true;
  m_dTotalColumns = short(columns);
  for (size_t r = 0; r < sheet->rows.size(); ++r) {
    std::vector<std::string> values(sheet->rows[r]);
    values.resize(columns);
    if (r == 0) m_aFieldNames = values;
    m_aRows.push_back(RowText(values));
  }
  m_dTotalRows = int(m_aRows.size());
  return true;
}

bool CSpreadSheet::OpenText() {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(m_sFile, ec);
  std::string bytes;
  if (ec || size > kMaxTextFile || !kv::ReadWholeFile(m_sFile, bytes)) return Fail("Error in opening file\n");
  // One invalid sequence is enough to have the whole text read as Windows-1252, so the rows are
  // UTF-8 from here on.
  if (!kv::IsValidUtf8(bytes)) bytes = kv::Cp1252ToUtf8(bytes);
  m_aRows.clear();
  size_t start = 0;
  // Both "\n" and "\r\n" end a row, and a line end at the very end of the file adds no empty row:
  // "a\r\nb\r\n" gives two rows, as does "a\r\nb".
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_aRows.push_back(std::move(line));
    start = end + 1;
  }
  m_dTotalRows = int(m_aRows.size());
  m_dCurrentRow = 1;
  m_aFieldNames.clear();
  if (!m_aRows.empty()) ReadRow(m_aFieldNames, 1);
  size_t columns = 0;
  std::vector<std::string> values;
  // The widest row sets the column count, which is capped because it is kept in a short. These
  // reads move the cursor, hence the reset to 1 below.
  for (int r = 1; r <= m_dTotalRows; ++r)
    if (ReadRow(values, r)) columns = std::max(columns, values.size());
  m_dTotalColumns = short(std::min<size_t>(columns, 32767));
  m_bAppend = m_dTotalColumns != 0;
  m_dCurrentRow = 1;
  return true;
}

// Row 0 means the row at the cursor, and each successful read leaves the cursor one further: after
// row 3, row 0 gives row 4. Past the last row, row 0 returns false without an error text, so a
// reading loop can simply end there. On failure `values` keeps its old content.
bool CSpreadSheet::ReadRow(std::vector<std::string>& values, int row) {
  if (row > int(m_aRows.size())) return Fail("Desired row is greater than total number of rows in spreadsheet\n");
  if (row < 0) return Fail("Error reading row\n");
  if (row == 0 && m_dCurrentRow > int(m_aRows.size())) return false;
  if (row != 0) m_dCurrentRow = row;
  if (m_dCurrentRow < 1) m_dCurrentRow = 1;
  values.clear();
  const std::string& text = m_aRows[size_t(m_dCurrentRow - 1)];
  ++m_dCurrentRow;
  const std::string quoted = "\"" + m_sSeparator + "\"";
  // The quoted form is tried first, since a bare separator may also occur inside quoted cells.
  // Splitting there leaves one quote at the start of the first cell and one at the end of the
  // last, which are removed. Rows split at the bare separator keep any quotes they have.
  if (text.find(quoted) != std::string::npos) {
    values = Split(text, quoted);
    if (!values.front().empty()) values.front().erase(0, 1);
    if (!values.back().empty()) values.back().pop_back();
  } else if (text.find(m_sSeparator) != std::string::npos) {
    values = Split(text, m_sSeparator);
  } else {
    std::string value = text;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    values.push_back(value);
  }
  return true;
}

// Gives one value for each row, the header included; a row too short for the column gives an empty
// string, so positions still match row numbers. The cursor is put back on success and on failure.
bool CSpreadSheet::ReadColumn(short column, std::vector<std::string>& values) {
  if (column == 0) return Fail("Column cannot be zero\n");
  const int current = m_dCurrentRow;
  values.clear();
  std::vector<std::string> cells;
  for (int r = 1; r <= m_dTotalRows; ++r) {
    if (!ReadRow(cells, r)) {
      m_dCurrentRow = current;
      return Fail("Error reading row\n");
    }
    values.push_back(column > 0 && size_t(column) <= cells.size() ? cells[size_t(column) - 1] : std::string());
  }
  m_dCurrentRow = current;
  return true;
}

bool CSpreadSheet::ReadColumnByName(std::vector<std::string>& values, const std::string& column, bool byLetters) {
  const short number = ColumnFromName(column, byLetters);
  return number != 0 && ReadColumn(number, values);
}

// Row 0 reads from the row at the cursor without moving on, as the cursor is put back. A cell
// beyond the end of its row gives false and an empty value but no new error text.
bool CSpreadSheet::ReadCell(std::string& value, short column, int row) {
  if (column == 0) return Fail("Column cannot be zero\n");
  const int current = m_dCurrentRow;
  std::vector<std::string> cells;
  if (!ReadRow(cells, row)) {
    m_dCurrentRow = current;
    return Fail("Error reading row\n");
  }
  m_dCurrentRow = current;
  if (column > 0 && size_t(column) <= cells.size()) {
    value = cells[size_t(column) - 1];
    return true;
  }
  value.clear();
  return false;
}

bool CSpreadSheet::ReadCellByName(std::string& value, const std::string& column, int row, bool byLetters) {
  const short number = ColumnFromName(column, byLetters);
  return number != 0 && ReadCell(value, number, row);
}

// Returns the column number, or 0 when nothing fits. With `byLetters`, one or two letters in
// either case are taken as a column even if a field has that name; other texts are looked up among
// the field names, where case counts and the first match wins.
short CSpreadSheet::ColumnFromName(const std::string& column, bool byLetters) {
  if (byLetters) {
    const std::string name = kv::ToUpper(column);
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (name.size() == 1 && letter(name[0])) return short(name[0] - 'A' + 1);
    // 1728 is 26 * 64 + 64, which makes A count as 1 in both places: AA is 26 * 65 + 65 - 1728 =
    // 27 and ZZ is 702.
    if (name.size() == 2 && letter(name[0]) && letter(name[1])) return short(26 * name[0] + name[1] - 1728);
  }
  for (size_t i = 0; i < m_aFieldNames.size(); ++i)
    if (m_aFieldNames[i] == column) return short(i + 1);
  m_sLastError = "Invalid field name or column alphabet\n";
  return 0;
}

// ---- changing ------------------------------------------------------------------------------

bool CSpreadSheet::CheckDuplicates(const std::vector<std::string>& values) {
  // Names are compared exactly, so "Name" and "name" may stand side by side, while two empty names
  // count as duplicates.
  for (size_t i = 0; i < values.size(); ++i)
    for (size_t j = i + 1; j < values.size(); ++j)
      if (values[i] == values[j]) {
        m_sLastError = "Duplicate header row field:" + values[i] + "\n";
        return false;
      }
  return true;
}

// Row 0 appends, row 1 is the header and also sets the field names, and a row within the table is
// inserted before the old one or replaces it. The checks come before m_aRows changes, so a refused
// row leaves the rows as they were. If the final Commit fails, however, the new row stays in
// memory.
bool CSpreadSheet::AddRow(const std::vector<std::string>& values, int row, bool replace) {
  if (row < 0) return Fail("Error reading row\n");
  if (row == 1) {
    if (m_bExcel) {
      if (!CheckDuplicates(values)) return false;
      if (int(values.size()) < m_dTotalColumns)
        return Fail(
            "Number of columns in new header row cannot be less than the number of columns in previous header row");
      if (values.size() > kv::kWorkbookMaxColumns)
        return Fail("Number of columns to be added cannot be greater than the number of fields\n");
      m_dTotalColumns = short(values.size());
    }
    m_aFieldNames = values;
  } else {
    if (m_bExcel && !m_bAppend && m_aFieldNames.empty()) return Fail("No header row. Add header row first\n");
    if (m_bExcel && values.size() > m_aFieldNames.size())
      return Fail("Number of columns to be added cannot be greater than the number of fields\n");
    if (!m_bExcel && int(values.size()) > m_dTotalColumns) m_dTotalColumns = short(std::min<size_t>(values.size(), 32767));
  }
  if (m_bExcel && row > int(kv::kWorkbookMaxRows)) return Fail("Error writing file\n");
  const std::string text = RowText(values);
  if (row > 0 && row <= m_dTotalRows) {
    if (replace)
      m_aRows[size_t(row - 1)] = text;
    else
      m_aRows.insert(m_aRows.begin() + (row - 1), text);
  } else if (row > m_dTotalRows) {
    // A row beyond the end needs the gap filled to get its number: with 3 rows, adding row 6 first
    // adds empty rows 4 and 5.
    const std::string empty = RowText(std::vector<std::string>(size_t(std::max<short>(m_dTotalColumns, 0))));
    while (int(m_aRows.size()) < row - 1) m_aRows.push_back(empty);
    m_aRows.push_back(text);
  } else {
    m_aRows.push_back(text);
  }
  m_dTotalRows = int(m_aRows.size());
  return m_bTransaction || Commit();
}

bool CSpreadSheet::AddCell(const std::string& value, short column, int row) {
  if (column <= 0) return Fail("Column cannot be zero\n");
  // One column past the last field is allowed so that a header cell can extend the table. In other
  // rows AddRow still turns that extra cell down, so the header has to come first.
  if (m_bExcel && size_t(column) > m_aFieldNames.size() + 1)
    return Fail("Cell column to be added cannot be greater than the number of fields\n");
  if (!m_bExcel && column > m_dTotalColumns) m_dTotalColumns = column;
  if (row > 0 && row <= m_dTotalRows) {
    std::vector<std::string> cells;
    if (!ReadRow(cells, row)) return false;
    if (cells.size() < size_t(column)) cells.resize(size_t(column));
    cells[size_t(column) - 1] = value;
    if (row == 1 && m_bExcel && !CheckDuplicates(cells)) return false;
    return AddRow(cells, row, true);
  }
  // Row 0 or a row past the end becomes a new row in which only this cell is filled.
  std::vector<std::string> cells(size_t(std::max<int>(m_dTotalColumns, column)));
  cells[size_t(column) - 1] = value;
  return AddRow(cells, row);
}

bool CSpreadSheet::AddCellByName(const std::string& value, const std::string& column, int row, bool byLetters) {
  const short number = ColumnFromName(column, byLetters);
  return number != 0 && AddCell(value, number, row);
}

bool CSpreadSheet::AddHeaders(const std::vector<std::string>& names, bool replace) {
  // A table without header gets these names as its first row, whatever `replace` says.
  if (!m_bAppend && m_aFieldNames.empty()) {
    m_dTotalColumns = short(std::min<size_t>(names.size(), 32767));
    const bool ok = AddRow(names, 1, true);
    m_dTotalRows = std::max(m_dTotalRows, 1);
    return ok;
  }
  if (replace) return AddRow(names, 1, true);
  std::vector<std::string> header;
  if (!ReadRow(header, 1)) return false;
  // The new names go behind the existing ones. As `header` grows with each name, a workbook also
  // refuses a name that appears twice in `names`.
  for (const std::string& name : names) {
    if (m_bExcel && std::find(header.begin(), header.end(), name) != header.end()) {
      m_sLastError = "Duplicate header row field:" + name + "\n";
      return false;
    }
    header.push_back(name);
  }
  if (!AddRow(header, 1, true)) return Fail("Problems with adding headers\n");
  m_dTotalColumns = std::max(m_dTotalColumns, short(std::min<size_t>(header.size(), 32767)));
  return true;
}

bool CSpreadSheet::ReplaceRows(const std::vector<std::string>& newValues, const std::vector<std::string>& oldValues) {
  if (!m_bExcel) return Fail("Function not available for text delimited file\n");
  // Rows are matched by their values, never by a statement built from them.
  std::vector<std::string> cells;
  // The header row is left out. `oldValues` is compared with the first cells of a row, so a
  // shorter list matches on its leading columns and an empty one matches every row. Cells beyond
  // the new values stay as they are.
  for (int r = 2; r <= m_dTotalRows; ++r) {
    if (!ReadRow(cells, r)) return false;
    bool match = true;
    for (size_t i = 0; i < oldValues.size() && match; ++i) match = i < cells.size() && cells[i] == oldValues[i];
    if (!match) continue;
    if (cells.size() < newValues.size()) cells.resize(newValues.size());
    for (size_t i = 0; i < newValues.size() && i < m_aFieldNames.size(); ++i) cells[i] = newValues[i];
    m_aRows[size_t(r - 1)] = RowText(cells);
  }
  return m_bTransaction || Commit();
}

bool CSpreadSheet::DeleteSheet() {
  if (m_bExcel) return DeleteSheetByName(m_sSheetName);
  m_aRows.clear();
  m_aFieldNames.clear();
  m_dTotalRows = 0;
  m_dTotalColumns = 0;
  m_bAppend = false;
  return m_bTransaction || Commit();
}

// Works on the file itself, so the deletion takes effect at once even during a transaction. The
// last remaining sheet cannot be deleted. For a text file the name is ignored and the table is
// emptied.
bool CSpreadSheet::DeleteSheetByName(const std::string& sheet) {
  if (!m_bExcel) return DeleteSheet();
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  if (!kv::ReadWorkbook(m_sFile, sheets, error)) return Fail("Error deleting sheet\n");
  const auto found = std::find_if(sheets.begin(), sheets.end(),
                                  [&](const kv::WorkSheet& s) { return kv::EqualsNoCase(s.name, sheet); });
  if (found == sheets.end()) return Fail("Error deleting sheet\n");
  sheets.erase(found);
  std::string target = m_sFile;
  if (kv::WorkbookKindOf(m_sFile) != kv::WorkbookKind::OpenXml) target = std::filesystem::path(m_sFile).replace_extension(".xlsx").string();
  if (sheets.empty() || !kv::WriteWorkbook(target, sheets, error)) return Fail("Error deleting sheet\n");
  // A binary workbook was written as .xlsx under the same name, and later reads and writes must go
  // to that file. The rows in memory are only cleared if their own sheet was the one deleted.
  m_sFile = target;
  if (kv::EqualsNoCase(sheet, m_sSheetName)) {
    m_aRows.clear();
    m_aFieldNames.clear();
    m_dTotalRows = 0;
    m_dTotalColumns = 0;
    m_bAppend = false;
  }
  return true;
}

// ---- writing -------------------------------------------------------------------------------

bool CSpreadSheet::Commit() { return CommitTo(m_sFile, m_sSheetName); }

// Success ends the transaction, while a failed write leaves it open with the rows still in memory,
// so the commit can be tried again.
bool CSpreadSheet::CommitTo(const std::string& file, const std::string& sheetName) {
  if (!m_bExcel) {
    std::string bytes;
    for (const std::string& row : m_aRows) bytes += row + "\r\n";
    if (!kv::WriteFileAtomically(file, bytes)) return Fail("Error writing file\n");
    m_bTransaction = false;
    return true;
  }
  std::vector<kv::WorkSheet> sheets;
  std::string error;
  std::error_code ec;
  // The workbook is written as a whole, so its other sheets are read first and written along. An
  // existing file that cannot be read is an error, as writing would lose those sheets.
  if (std::filesystem::exists(file, ec) && !kv::ReadWorkbook(file, sheets, error)) return Fail("Error writing file\n");
  kv::WorkSheet table;
  table.name = sheetName;
  std::vector<std::string> cells;
  // ReadRow moves the cursor, and a commit must not disturb a caller who is reading row by row.
  const int current = m_dCurrentRow;
  for (int r = 1; r <= m_dTotalRows; ++r) {
    if (!ReadRow(cells, r)) {
      m_dCurrentRow = current;
      return Fail("Error writing file\n");
    }
    for (std::string& cell : cells) cell = kv::CutToCellText(cell);
    table.rows.push_back(cells);
  }
  m_dCurrentRow = current;
  auto found = std::find_if(sheets.begin(), sheets.end(),
                            [&](const kv::WorkSheet& s) { return kv::EqualsNoCase(s.name, sheetName); });
  if (found != sheets.end())
    *found = std::move(table);
  else
    sheets.push_back(std::move(table));
  // Binary workbooks are written as Office Open XML beside them.
  std::string target = file;
  if (std::filesystem::exists(file, ec) && kv::WorkbookKindOf(file) != kv::WorkbookKind::OpenXml)
    target = std::filesystem::path(file).replace_extension(".xlsx").string();
  else if (!kv::EndsWithNoCase(target, ".xlsx") && !std::filesystem::exists(file, ec))
    target = std::filesystem::path(file).replace_extension(".xlsx").string();
  if (!kv::WriteWorkbook(target, sheets, error)) {
    m_sLastError = error + "\n";
    return false;
  }
  // After a change of format, for example from book.xls to book.xlsx, later commits and RollBack
  // use the new file.
  if (file == m_sFile) m_sFile = target;
  if (!m_bAppend) m_dTotalColumns = short(m_aFieldNames.size());
  m_bAppend = true;
  m_bTransaction = false;
  return true;
}

// The earlier state is read from the file, as no copy is kept in memory. If that fails, the
// transaction stays open.
bool CSpreadSheet::RollBack() {
  if (!Open()) return Fail("Error in returning to previous state\n");
  m_bTransaction = false;
  return true;
}

// Writes the table beside its file in the other format, as .csv or .xlsx. `argument` is the
// separator of the new text file or the sheet name of the new workbook. A target that already has
// columns is left alone.
bool CSpreadSheet::Convert(const std::string& argument) {
  const std::string target =
      std::filesystem::path(m_sFile).replace_extension(m_bExcel ? ".csv" : ".xlsx").string();
  CSpreadSheet converted(target, argument, false);
  if (converted.GetTotalColumns() != 0) return false;
  std::vector<std::string> cells;
  if (m_bExcel) {
    // The transaction gathers the rows in memory, so the target is written once at the end and not
    // at all if a row is refused.
    converted.BeginTransaction();
    for (int r = 1; r <= m_dTotalRows; ++r)
      if (!ReadRow(cells, r) || !converted.AddRow(cells, r)) return false;
    return converted.Commit();
  }
  std::vector<std::string> header = m_aFieldNames;
  bool duplicates = false;
  for (size_t i = 0; i < header.size(); ++i)
    for (size_t j = i + 1; j < header.size(); ++j)
      if (header[i] == header[j]) {
        m_sLastError += "Duplicate header row field:" + header[i] + "\n";
        duplicates = true;
      }
  // Field names in a workbook must differ. If they do not, the columns are numbered and the old
  // first row becomes data: a header a,a gives the names 1 and 2, with a,a in row 2 and every
  // later row one further down.
  if (duplicates || header.empty()) {
    header.clear();
    for (int c = 1; c <= m_dTotalColumns; ++c) header.push_back(std::to_string(c));
    converted.BeginTransaction();
    if (!converted.AddRow(header, 1)) return false;
    for (int r = 1; r <= m_dTotalRows; ++r)
      if (!ReadRow(cells, r) || !converted.AddRow(cells, r + 1)) return false;
    return converted.Commit();
  }
  converted.BeginTransaction();
  if (!converted.AddRow(header, 1)) return false;
  // The header is already in place, so data rows keep their numbers. A row with more cells than
  // the header is refused by AddRow, which ends the conversion.
  for (int r = 2; r <= m_dTotalRows; ++r)
    if (!ReadRow(cells, r) || !converted.AddRow(cells, r)) return false;
  return converted.Commit();
}
