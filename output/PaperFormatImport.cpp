/*
 * Reads paper formats from the sheet "Tabelle1" of a workbook and appends them to a list.
 * CDaoDBMgr holds the whole workbook in memory, and a CSheetRecordset walks its rows, copying the
 * current row into text fields. The recordset points into that workbook without owning it, so it
 * must not be used after the manager's Close or another successful OpenExcel.
 */
#include "output/PaperFormatImport.h"

#include <new>

#include "output/PrinterPageType.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace {

const std::string kEmpty;

}  // namespace

// ---- recordsets ------------------------------------------------------------------------

CSheetRecordset::CSheetRecordset(const std::vector<kv::WorkSheet>* database, int columns)
    : m_pDatabase(database), m_Fields(size_t(std::max(columns, 0))) {}

// Closes first, so that a failed Open leaves a closed reader with empty fields instead of the
// previous sheet's row.
bool CSheetRecordset::Open(std::string& error) {
  Close();
  const kv::WorkSheet* sheet = m_pDatabase ? kv::FindWorkSheet(*m_pDatabase, kPaperFormatSheet) : nullptr;
  if (!sheet) {
    error = std::string("Das Tabellenblatt „") + kPaperFormatSheet + "“ wurde in der Excel-Datei nicht gefunden.";
    return false;
  }
  m_pSheet = sheet;
  MoveFirst();
  return true;
}

void CSheetRecordset::Close() {
  m_pSheet = nullptr;
  m_nRow = 0;
  for (std::string& field : m_Fields) field.clear();
}

// A reader that is not open counts as being at its end, so loops over it do not run.
bool CSheetRecordset::IsEOF() const { return !m_pSheet || m_nRow >= m_pSheet->rows.size(); }

void CSheetRecordset::MoveFirst() {
  m_nRow = 0;
  SkipEmpty();
}

void CSheetRecordset::MoveNext() {
  if (IsEOF()) return;
  ++m_nRow;
  SkipEmpty();
}

// Looks at the bound columns alone: with six columns, a row whose only text is in the seventh cell
// is passed over.
void CSheetRecordset::SkipEmpty() {
  while (!IsEOF()) {
    const auto& cells = m_pSheet->rows[m_nRow];
    bool any = false;
    for (size_t i = 0; i < cells.size() && i < m_Fields.size(); ++i) any = any || !cells[i].empty();
    if (any) break;
    ++m_nRow;
  }
  Bind();
}

// Rows may be shorter than the bound columns; the remaining fields become empty. Past the last row
// that applies to all fields.
void CSheetRecordset::Bind() {
  for (size_t i = 0; i < m_Fields.size(); ++i) {
    const bool has = !IsEOF() && i < m_pSheet->rows[m_nRow].size();
    m_Fields[i] = has ? kv::CutToCellText(m_pSheet->rows[m_nRow][i]) : std::string();
  }
}

// The reference stays valid while the recordset lives, but its text changes with the next move.
const std::string& CSheetRecordset::Field(int column) const {
  return column >= 1 && size_t(column) <= m_Fields.size() ? m_Fields[size_t(column) - 1] : kEmpty;
}

// ---- the manager -----------------------------------------------------------------------------

CDaoDBMgr::CDaoDBMgr() = default;

CDaoDBMgr::~CDaoDBMgr() { Close(); }

bool CDaoDBMgr::Init() {
  Close();
  m_bInitialized = true;
  return true;
}

bool CDaoDBMgr::OpenExcel() {
  if (!m_bInitialized) return false;
  // Read into a separate object, so that a failed read keeps the workbook opened before.
  auto sheets = std::make_unique<std::vector<kv::WorkSheet>>();
  std::string error;
  if (!kv::ReadWorkbook(m_strPath, *sheets, error)) {
    m_nLastError = kErrorNotOpen;
    kv::ShowMessage(error, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  m_pDatabase = std::move(sheets);
  return true;
}

bool CDaoDBMgr::LoadPaperFormats(CPrinterPageTypeList& list) {
  CPaperFormatSet set(m_pDatabase.get());
  std::string error;
  if (!m_pDatabase || !set.Open(error)) {
    // The text is empty just when no workbook is open, because Open was then not called.
    ReportDaoError(kErrorNoSheet, error.empty() ? "Die Excel-Datei ist nicht geöffnet." : error);
    return false;
  }
  try {
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
      auto type = std::make_unique<CPrinterPageType>();
      type->m_strDescription = CPrinterPageType::FieldText(set.Field(1));
      type->m_strKind = CPrinterPageType::FieldText(set.Field(2));
      type->m_strProducer = CPrinterPageType::FieldText(set.Field(3));
      type->m_strOrderNumber = CPrinterPageType::FieldText(set.Field(4));
      type->m_strFormatType = CPrinterPageType::FieldText(set.Field(5));
      type->m_strPaperFormat = CPrinterPageType::FieldText(set.Field(6));
      list.Add(std::move(type));
    }
  } catch (const std::bad_alloc&) {
    set.Close();
    return false;
  }
  set.Close();
  return true;
}

// Fails without a message, unlike LoadPaperFormats.
bool CDaoDBMgr::CheckTemplateTexts(const std::vector<std::string>& /*texts*/) {
  CTplTextSet set(m_pDatabase.get());
  std::string error;
  if (!set.Open(error)) return false;
  set.Close();
  return true;
}

// Also withdraws the initialisation: OpenExcel refuses to work until Init is called again.
void CDaoDBMgr::Close() {
  m_pDatabase.reset();
  m_bInitialized = false;
}

void CDaoDBMgr::ReportDaoError(int code, const std::string& description) {
  m_nLastError = code;
  kv::ShowMessage(description, kv::MB_OK);
}
