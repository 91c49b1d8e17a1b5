/*
 * Registers the dialog's texts and template during static initialization, then drives the window
 * built from them. The source path can come from SetSourcePath, the browse button or typing, and
 * OnImport takes what the edit holds once there is a window. The workbook is read into a local
 * list first; m_pTarget is touched only after that read has succeeded, so a failed import leaves
 * the editor's list as it was. The callback runs last, when the new formats are already in the
 * list.
 */
#include "output/print/PaperFormatImportDlg.h"

#include <filesystem>
#include <memory>

#include "output/PaperFormatImport.h"
#include "output/PrinterPageType.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/CommonDialogs.h"

namespace {

constexpr unsigned kIdsExcelNotFound = 23;
constexpr unsigned kIdsExcelNotOpened = 24;
constexpr unsigned kIdsExcelWrongFormat = 25;

const kv::StringEntry kImportTexts[] = {
    {kIdsExcelNotFound, "Fehler beim Finden der Excel-Datei!"},
    {kIdsExcelNotOpened, "Fehler beim Öffnen der Excel-Datei!"},
    {kIdsExcelWrongFormat, "Die Excel-Datei hat ein falsches Format!"},
};
const kv::StringRegistrar kImportRegistrar(kImportTexts);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// For the label that no code looks up. The label of the target row needs a real id, because
// ShowTargetControls finds it by id.
constexpr UINT kNoId = 0xFFFF;

// WS_GROUP on the first radio button alone puts both into one group, so clicking one clears the
// other without any code here. Every control starts visible through kChild, which is why
// OnInitDialog has to hide the target row.
const DialogTemplate kImportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    330,
    196,
    "Papierformat Import-Dialog",
    "MS Sans Serif",
    8,
    {{kNoId, "STATIC", "XLS Quell-Datei", 7, 9, 80, 8, SS_LEFT | kChild},
     {IDC_PFI_SOURCE, "EDIT", "", 90, 7, 210, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kChild},
     {IDC_PFI_BROWSE_SOURCE, "BUTTON", "...", 304, 7, 19, 12, BS_PUSHBUTTON | WS_TABSTOP | kChild},
     {IDC_PFI_APPEND, "BUTTON", "an eine Bestehende anhängen", 7, 26, 150, 10,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kChild},
     {IDC_PFI_CREATE, "BUTTON", "eine Neue erzeugen", 165, 26, 120, 10, BS_AUTORADIOBUTTON | kChild},
     {IDC_PFI_TARGET_LABEL, "STATIC", "Zieldatei auswählen", 7, 45, 80, 8, SS_LEFT | kChild},
     {IDC_PFI_TARGET, "EDIT", "", 90, 43, 210, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | kChild},
     {IDC_PFI_BROWSE_TARGET, "BUTTON", "...", 304, 43, 19, 12, BS_PUSHBUTTON | WS_DISABLED | kChild},
     {IDC_PFI_COLUMNS, "SysListView32", "", 7, 62, 316, 106, LVS_REPORT | WS_BORDER | WS_TABSTOP | kChild},
     {IDC_PFI_IMPORT, "BUTTON", "Importieren", 208, 175, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kChild},
     {IDCANCEL, "BUTTON", "Schließen", 268, 175, 56, 14, BS_PUSHBUTTON | WS_TABSTOP | kChild}}};
const kv::DialogTemplateRegistration kImportRegistration(IDD_PAPER_FORMAT_IMPORT, kImportTemplate);

struct ColumnRow {
  const char* field;
  int number;
};
constexpr ColumnRow kColumnTable[] = {{"Beschreibung", 1},  {"Art", 2},         {"Hersteller", 3},
                                      {"Bestellnummer", 4}, {"Format-Type", 5}, {"Format", 6}};

}  // namespace

CPaperFormatImportDlg::CPaperFormatImportDlg(CWnd* parent, CPrinterPageTypeList* target, std::string targetName,
                                             std::function<void(int)> imported)
    : CDialog(IDD_PAPER_FORMAT_IMPORT, parent),
      m_pTarget(target),
      m_strTargetName(std::move(targetName)),
      m_Imported(std::move(imported)) {}

BOOL CPaperFormatImportDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_Columns.SubclassDlgItem(IDC_PFI_COLUMNS, this);
  // Clears every id from the first to the last before checking the third, so the two radio ids
  // must stay adjacent (1437 and 1438). Append is preselected, and the hidden target row matches
  // that choice.
  CheckRadioButton(int(IDC_PFI_APPEND), int(IDC_PFI_CREATE), int(IDC_PFI_APPEND));
  SetDlgItemText(int(IDC_PFI_TARGET), m_strTargetName);
  ShowTargetControls(false);
  m_Columns.InsertColumn(0, "Field", LVCFMT_LEFT, 150);
  m_Columns.InsertColumn(1, "Format", LVCFMT_LEFT, 150);
  m_Columns.InsertColumn(2, "column number", LVCFMT_LEFT, 150);
  FillColumnTable();
  // A path given to SetSourcePath before the window existed was only stored; here it reaches the
  // edit, from which OnImport reads it back.
  if (!m_strSource.empty()) SetDlgItemText(int(IDC_PFI_SOURCE), m_strSource);
  return TRUE;
}

// Starts by emptying both vectors, so a second OnInitDialog on the same object does not double
// them. They receive a row even when the list control refuses the item; only the display lacks it
// then.
void CPaperFormatImportDlg::FillColumnTable() {
  m_Formats.clear();
  m_ColumnNumbers.clear();
  for (const ColumnRow& row : kColumnTable) {
    m_Formats.emplace_back("text");
    m_ColumnNumbers.push_back(row.number);
    const int item = m_Columns.InsertItem(m_Columns.GetItemCount(), row.field);
    if (item < 0) continue;
    m_Columns.SetItemText(item, 1, m_Formats.back());
    m_Columns.SetItemText(item, 2, std::to_string(row.number));
  }
}

void CPaperFormatImportDlg::ShowTargetControls(bool show) {
  for (UINT id : {IDC_PFI_TARGET_LABEL, IDC_PFI_TARGET, IDC_PFI_BROWSE_TARGET})
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPaperFormatImportDlg::SetSourcePath(const std::string& path) {
  m_strSource = path;
  if (GetSafeHwnd()) SetDlgItemText(int(IDC_PFI_SOURCE), path);
}

void CPaperFormatImportDlg::OnBrowseSource() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Excel files (*.xls)|*.xls||",
                     this);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return;
  SetSourcePath(dialog.GetPathName());
}

// Works without a window too: the path is then the one from SetSourcePath, and the formats are
// appended. True also covers a null target and a sheet without formats; the callback is not run in
// either case.
bool CPaperFormatImportDlg::OnImport() {
  if (GetSafeHwnd()) m_strSource = GetDlgItemText(int(IDC_PFI_SOURCE));
  std::error_code ec;
  // With the error code the check does not throw: a missing file, a folder and an unreadable path
  // all give the same message.
  if (m_strSource.empty() || !std::filesystem::is_regular_file(m_strSource, ec)) {
    kv::ShowMessage(kIdsExcelNotFound, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  CDaoDBMgr manager;
  if (!manager.Init()) return false;
  manager.SetPath(m_strSource);
  if (!manager.OpenExcel()) {
    kv::ShowMessage(kIdsExcelNotOpened, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  CPrinterPageTypeList read;
  const bool loaded = manager.LoadPaperFormats(read);
  // Closed before the result is looked at, so the wrong-format return leaves no open workbook
  // behind.
  manager.Close();
  if (!loaded) {
    kv::ShowMessage(kIdsExcelWrongFormat, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  // A sheet without formats changes nothing.
  if (!m_pTarget || read.GetCount() == 0) return true;
  const bool replace = GetSafeHwnd() && IsDlgButtonChecked(int(IDC_PFI_CREATE));
  if (replace) m_pTarget->RemoveAll();
  // Taken after RemoveAll, so it is right in both modes: appending to 5 formats gives 5, replacing
  // gives 0.
  const int first = m_pTarget->GetCount();
  // Clones, because `read` and its formats go away when this method returns.
  for (int i = 0; i < read.GetCount(); ++i) m_pTarget->Add(read.GetAt(i)->Clone());
  if (m_Imported) m_Imported(first);
  return true;
}

BOOL CPaperFormatImportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_PFI_BROWSE_SOURCE: OnBrowseSource(); return TRUE;
      case IDC_PFI_APPEND: ShowTargetControls(false); return TRUE;
      case IDC_PFI_CREATE: ShowTargetControls(true); return TRUE;
      case IDC_PFI_IMPORT: OnImport(); return TRUE;
      // Returning TRUE keeps IDOK from the base class, which would close the dialog; it stays open
      // for another import. IDCANCEL does go to the base class.
      case IDOK: OnImport(); return TRUE;  // Enter presses the default button
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}
