/*
 * Asks for the column separator and the text qualifier used when a table is exchanged as a text
 * file. OnInitDialog fills the qualifier list before the first data exchange, DoDataExchange then
 * moves values between controls and members, and OnOK turns the two choice indexes into text. The
 * results in m_strSeparator and m_strQualifier are meant to be read after the dialog has closed
 * with IDOK.
 */
#include "tables/TableExportImportDialog.h"

#include "platform/MessageBox.h"
#include "platform/ui/ComboBox.h"

IMPLEMENT_DYNAMIC(CTableExportImportDialog, CDialog)

namespace {

constexpr unsigned kIdsNoSeparator = 62007;

// DDX_Radio numbers the radio buttons by their order here, from Komma = 0 to Anderer = 4. WS_GROUP
// on the edit field ends the group, so moving or adding a button shifts the numbers OnOK relies
// on.
const DialogTemplate kExportImportTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    196,
    95,
    "Export / Import",
    "MS Sans Serif",
    8,
    {{IDOK, "BUTTON", "OK", 139, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 139, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "BUTTON", "Spalten Trennzeichen", 7, 7, 124, 58, BS_GROUPBOX | WS_VISIBLE},
     {IDC_TABLE_SEP_COMMA, "BUTTON", "Komma", 13, 18, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
     {IDC_TABLE_SEP_SEMICOLON, "BUTTON", "Strichpunkt", 13, 30, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {IDC_TABLE_SEP_TAB, "BUTTON", "Tabulator", 13, 42, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {IDC_TABLE_SEP_BLANK, "BUTTON", "Leerstelle", 76, 18, 50, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {IDC_TABLE_SEP_OTHER, "BUTTON", "Anderer", 76, 30, 50, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {IDC_TABLE_SEP_TEXT, "EDIT", "", 76, 42, 30, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Text Markierung", 7, 74, 60, 8, SS_LEFT | WS_VISIBLE},
     {IDC_TABLE_QUALIFIER, "COMBOBOX", "", 70, 72, 61, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kExportImportRegistration(IDD_TABLE_EXPORT_IMPORT, kExportImportTemplate);

const char* const kQualifierItems[] = {"\"", "'", "{none}"};

}  // namespace

CTableExportImportDialog::CTableExportImportDialog(CWnd* parent) : CDialog(IDD_TABLE_EXPORT_IMPORT, parent) {}

BOOL CTableExportImportDialog::OnInitDialog() {
  // The items go in before the base call, whose data exchange selects m_nQualifierChoice by index
  // and needs them present.
  if (CWnd* list = GetDlgItem(IDC_TABLE_QUALIFIER))
    for (const char* item : kQualifierItems) list->SendMessage(CB_ADDSTRING, 0, LPARAM(item));
  return CDialog::OnInitDialog();
}

void CTableExportImportDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_TABLE_SEP_TEXT, m_strSeparator);
  DDX_Radio(dx, IDC_TABLE_SEP_COMMA, m_nSeparatorChoice);
  DDX_CBIndex(dx, IDC_TABLE_QUALIFIER, m_nQualifierChoice);
}

BOOL CTableExportImportDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TABLE_SEP_OTHER && HIWORD(wParam) == BN_CLICKED) {
    if (CWnd* edit = GetDlgItem(IDC_TABLE_SEP_TEXT)) edit->SetFocus();
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CTableExportImportDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  static const char* const kSeparators[] = {",", ";", "\t", " "};
  // A preset replaces whatever was typed: choice 2 gives a tab. Choice 4 keeps the typed text; no
  // choice at all, or an empty text, shows the message and leaves the dialog open.
  if (m_nSeparatorChoice >= 0 && m_nSeparatorChoice < 4) {
    m_strSeparator = kSeparators[m_nSeparatorChoice];
  } else if (m_nSeparatorChoice != 4) {
    kv::ShowMessage(kIdsNoSeparator);
    return;
  }
  if (m_strSeparator.empty()) {
    kv::ShowMessage(kIdsNoSeparator);
    return;
  }
  UpdateData(FALSE);
  m_strQualifier = m_nQualifierChoice == 0 || m_nQualifierChoice == 1 ? kQualifierItems[m_nQualifierChoice] : "";
  EndDialog(IDOK);
}

// Yields a single char on the heap without a terminating zero, so it must not be read as a string.
std::unique_ptr<char> CTableExportImportDialog::GetQualifier() const {
  if (m_strQualifier.empty()) return nullptr;
  return std::make_unique<char>(m_strQualifier[0]);
}
