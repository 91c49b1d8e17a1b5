/*
 * Asks for the size of a new table in a dialog built from a template held in code, registered
 * under its id as well. OnInitDialog pairs the spin buttons with their edits before the base class
 * runs, and DoDataExchange moves both numbers between the edits and the public members, which the
 * caller reads after OK.
 */
#include "tables/CreateTableDialog.h"

#include "platform/ui/SpinButtonCtrl.h"

IMPLEMENT_DYNAMIC(CCreateTableDialog, CDialog)

namespace {

// UDS_AUTOBUDDY is not among the styles, so a spin button writes into an edit only after SetBuddy
// in OnInitDialog.
constexpr DWORD kCreateSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;
constexpr DWORD kCreateNumber = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kCreateTableTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    150,
    62,
    "Tabellen-Eigenschaften",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Anzahl Spalten:", 7, 9, 60, 8, SS_LEFT | WS_VISIBLE},
        {IDC_CREATE_TABLE_COLUMNS, "EDIT", "", 70, 7, 36, 12, kCreateNumber},
        {IDC_CREATE_TABLE_COLUMNS_SPIN, UPDOWN_CLASS, "", 106, 7, 10, 12, kCreateSpin},
        {0xFFFF, "STATIC", "Anzahl Zeilen:", 7, 27, 60, 8, SS_LEFT | WS_VISIBLE},
        {IDC_CREATE_TABLE_ROWS, "EDIT", "", 70, 25, 36, 12, kCreateNumber},
        {IDC_CREATE_TABLE_ROWS_SPIN, UPDOWN_CLASS, "", 106, 25, 10, 12, kCreateSpin},
        {IDOK, "BUTTON", "OK", 93, 43, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kCreateTableRegistration(IDD_CREATE_TABLE, kCreateTableTemplate);

}  // namespace

CCreateTableDialog::CCreateTableDialog(CWnd* parent) : CDialog(&kCreateTableTemplate, parent) {
  m_nIDTemplate = IDD_CREATE_TABLE;
}

BOOL CCreateTableDialog::OnInitDialog() {
  for (const auto& [spin, buddy] : {std::pair{IDC_CREATE_TABLE_COLUMNS_SPIN, IDC_CREATE_TABLE_COLUMNS},
                                    std::pair{IDC_CREATE_TABLE_ROWS_SPIN, IDC_CREATE_TABLE_ROWS}})
    if (auto* control = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(spin))) {
      control->SetBuddy(GetDlgItem(buddy));
      control->SetRange32(1, 100);
    }
  return CDialog::OnInitDialog();
}

void CCreateTableDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_CREATE_TABLE_COLUMNS, m_nColumns);
  // The spin range stops the arrows but not typing: a typed 0 or 250 passes ES_NUMBER and is
  // refused here when the dialog saves.
  DDV_MinMaxInt(dx, m_nColumns, 1, 100);
  DDX_Text(dx, IDC_CREATE_TABLE_ROWS, m_nRows);
  DDV_MinMaxInt(dx, m_nRows, 1, 100);
}
