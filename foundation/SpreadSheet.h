#pragma once
// One table of text cells: a sheet of a spreadsheet workbook (names ending ".xls" or
// ".xlsx") or a delimited text file (any other name). The table is held in memory as
// row texts (each value in double quotes, joined by the separator); row 1 is the header.
// Changes are written at once, or by Commit at the end of a transaction.
//
// Workbooks are read whether binary or Office Open XML, and written as Office Open XML:
// a changed binary ".xls" is saved as "<name>.xlsx" beside it (the ".xls" stays as it
// was) and the table goes on with the new file. Every write replaces the file whole or
// not at all. Failures leave an English text for the caller (GetLastError).
#include <string>
#include <vector>

class CSpreadSheet {
 public:
  // `sheetOrSeparator` is the sheet's name for a workbook, the value separator for a
  // text file. With `backup` an existing table is copied first: a text file to
  // "<file>.bak", an Office Open XML sheet into the sheet "CSpreadSheetBackup".
  CSpreadSheet(const std::string& file, const std::string& sheetOrSeparator, bool backup = true);
  ~CSpreadSheet();

  bool AddHeaders(const std::vector<std::string>& names, bool replace = false);
  bool DeleteSheet();
  bool DeleteSheetByName(const std::string& sheet);
  bool AddRow(const std::vector<std::string>& values, int row = 0, bool replace = false);
  bool AddCell(const std::string& value, short column, int row = 0);
  bool AddCellByName(const std::string& value, const std::string& column, int row = 0, bool byLetters = false);
  // Workbooks only: every data row whose cells equal `oldValues` (by position) takes
  // `newValues` in their positions.
  bool ReplaceRows(const std::vector<std::string>& newValues, const std::vector<std::string>& oldValues);
  bool ReadRow(std::vector<std::string>& values, int row = 0);
  bool ReadColumn(short column, std::vector<std::string>& values);
  bool ReadColumnByName(std::vector<std::string>& values, const std::string& column, bool byLetters = false);
  bool ReadCell(std::string& value, short column, int row = 0);
  bool ReadCellByName(std::string& value, const std::string& column, int row = 0, bool byLetters = false);
  void BeginTransaction() { m_bTransaction = true; }
  bool Commit();
  bool RollBack();
  // A workbook to "<name>.csv" with `argument` as separator, a text file to
  // "<name>.xlsx" with `argument` as sheet name; false when the target holds data.
  bool Convert(const std::string& argument);
  void GetFieldNames(std::vector<std::string>& names) const { names = m_aFieldNames; }
  int GetTotalRows() const { return m_dTotalRows; }
  short GetTotalColumns() const { return m_dTotalColumns; }
  short ColumnFromName(const std::string& column, bool byLetters);
  // Reads the whole table again from the file.
  bool Open();

  const std::string& GetLastError() const { return m_sLastError; }
  const std::string& GetFileName() const { return m_sFile; }

 private:
  std::string RowText(const std::vector<std::string>& values) const;
  bool CommitTo(const std::string& file, const std::string& sheet);
  bool OpenWorkbook();
  bool OpenText();
  bool CheckDuplicates(const std::vector<std::string>& values);
  bool Fail(const char* text);

  bool m_bAppend = false;
  bool m_bBackup = false;
  bool m_bExcel = false;
  bool m_bTransaction = false;
  int m_dCurrentRow = 1;
  int m_dTotalRows = 0;
  short m_dTotalColumns = 0;
  std::string m_sSheetName;
  std::string m_sFile;
  std::string m_sSeparator;
  std::string m_sLastError;
  std::vector<std::string> m_aFieldNames;
  std::vector<std::string> m_aRows;
};
