/*
 * Shows a small dialog that edits one whole number, the grid spacing, in units of 0.1 mm, so 50
 * means 5 mm. The value comes in through the constructor, is shown in the edit field and its spin
 * buttons, and goes back into the public m_nSpacing when the field is read and checked.
 */
#include "puzzles/GridSpacingDlg.h"

#include "platform/ui/SpinButtonCtrl.h"

IMPLEMENT_DYNAMIC(CGridSpacingDlg, CDialog)
IMPLEMENT_DYNAMIC(CGuideline, CObject)

namespace {

const DialogTemplate kGridSpacingTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    206,
    62,
    "Gitternetzabstand",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Gitternetzabstand (1 Einheit = 0.1 mm)", 7, 9, 150, 8, SS_LEFT | WS_VISIBLE},
        {IDC_GRID_SPACING, "EDIT", "", 158, 7, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_GRID_SPACING_SPIN, UPDOWN_CLASS, "", 188, 7, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 95, 41, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 149, 41, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kGridSpacingRegistration(IDD_GRID_SPACING, kGridSpacingTemplate);

}  // namespace

CGridSpacingDlg::CGridSpacingDlg(int spacing, CWnd* parent)
    : CDialog(&kGridSpacingTemplate, parent), m_nSpacing(spacing) {
  m_nIDTemplate = IDD_GRID_SPACING;
}

BOOL CGridSpacingDlg::OnInitDialog() {
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_GRID_SPACING_SPIN))) {
    // The buddy is set before the position: with UDS_SETBUDDYINT the control writes its position
    // into the buddy's text.
    spin->SetBuddy(GetDlgItem(IDC_GRID_SPACING));
    spin->SetRange32(0, 1000);
    spin->SetPos32(m_nSpacing);
  }
  return CDialog::OnInitDialog();
}

void CGridSpacingDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_GRID_SPACING, m_nSpacing);
  // The check has to follow the transfer of its own field directly, so that a refused number puts
  // the focus back there.
  DDV_MinMaxInt(dx, m_nSpacing, 1, 1000);
}
