#pragma once
// Reading paper formats from a spreadsheet: the workbook is opened like a database whose
// sheet "Tabelle1" is a table without a header row, its columns named F1, F2, ... from
// the left. Every row becomes one paper format; cells are text of at most 255 characters.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Workbook.h"

class CPrinterPageTypeList;

// The sheet the paper formats are read from.
inline constexpr const char* kPaperFormatSheet = "Tabelle1";

// A forward reader over the rows of one sheet of an opened workbook, with the columns
// F1 to F<count> bound as text. Columns the sheet lacks read as empty; wholly empty rows
// are passed over.
class CSheetRecordset {
 public:
  CSheetRecordset(const std::vector<kv::WorkSheet>* database, int columns);
  virtual ~CSheetRecordset() = default;
  // Opens the default source, the sheet "Tabelle1"; false with a German description
  // when the workbook has no such sheet.
  bool Open(std::string& error);
  void Close();
  bool IsOpen() const { return m_pSheet != nullptr; }
  bool IsEOF() const;
  void MoveFirst();
  void MoveNext();
  // The bound column (1-based) of the current record.
  const std::string& Field(int column) const;

  static std::string GetDefaultSQL() { return std::string("[") + kPaperFormatSheet + "$]"; }

 private:
  void Bind();
  void SkipEmpty();

  const std::vector<kv::WorkSheet>* m_pDatabase;
  const kv::WorkSheet* m_pSheet = nullptr;
  size_t m_nRow = 0;
  std::vector<std::string> m_Fields;
};

// Paper formats: columns F1 to F6 (description, kind, producer, order number, format
// type, paper format).
class CPaperFormatSet : public CSheetRecordset {
 public:
  explicit CPaperFormatSet(const std::vector<kv::WorkSheet>* database) : CSheetRecordset(database, 6) {}
};

// Texts of templates: columns F1 to F4.
class CTplTextSet : public CSheetRecordset {
 public:
  explicit CTplTextSet(const std::vector<kv::WorkSheet>* database) : CSheetRecordset(database, 4) {}
};

// Opens a workbook and reads paper formats from it. The caller's order: Init, SetPath,
// OpenExcel, LoadPaperFormats, Close. Errors of the workbook are shown to the user with
// their own description; the results only say whether it worked.
class CDaoDBMgr {
 public:
  CDaoDBMgr();
  ~CDaoDBMgr();
  CDaoDBMgr(const CDaoDBMgr&) = delete;
  CDaoDBMgr& operator=(const CDaoDBMgr&) = delete;

  bool Init();
  void SetPath(const std::string& path) { m_strPath = path; }
  const std::string& GetPath() const { return m_strPath; }
  // Reads the whole workbook; a missing, damaged or foreign file shows its error with
  // the error icon and gives false.
  bool OpenExcel();
  // Appends one format per row of "Tabelle1" to the list (which owns them). Rows read
  // before a failure stay in the list.
  bool LoadPaperFormats(CPrinterPageTypeList& list);
  // Opens the template texts of "Tabelle1" and closes them again; the list is not used.
  bool CheckTemplateTexts(const std::vector<std::string>& texts);
  void Close();
  const std::vector<kv::WorkSheet>* GetDatabase() const { return m_pDatabase.get(); }
  int GetLastErrorCode() const { return m_nLastError; }
  // Keeps the code and shows the description in a plain message box.
  void ReportDaoError(int code, const std::string& description);

  // Codes of the errors reported.
  static constexpr int kErrorNotOpen = 3420;
  static constexpr int kErrorNoSheet = 3011;

 private:
  std::string m_strPath;
  std::unique_ptr<std::vector<kv::WorkSheet>> m_pDatabase;
  bool m_bInitialized = false;
  int m_nLastError = 0;
};
