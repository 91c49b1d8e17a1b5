#include "shell/commands/MultipagePrjCountDlg.h"

#include <string>

#include "document/ProjectKinds.h"
#include "platform/StringTable.h"
#include "platform/ui/Edit.h"

IMPLEMENT_DYNAMIC(CMultipagePrjCountDlg, CDialog)

namespace {

enum : unsigned { kStrBookPrompt = 689, kStrNewspaperPrompt = 690 };

const kv::StringEntry kPageCountStrings[] = {
    {kStrBookPrompt, "Wieviele Seiten möchten Sie anlegen?"},
    {kStrNewspaperPrompt, "Wieviele Seiten soll die Zeitung haben?"},
};
const kv::StringRegistrar kPageCountStringRegistrar(kPageCountStrings);

constexpr DWORD kPageCountSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;

const DialogTemplate kPageCountTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    160,
    70,
    "Anzahl Seiten",
    "MS Shell Dlg",
    8,
    {{CMultipagePrjCountDlg::IDC_PROMPT, "STATIC", "Wieviele Seiten möchten Sie anlegen?", 7, 7, 146, 10,
      SS_CENTER | WS_VISIBLE},
     {CMultipagePrjCountDlg::IDC_COUNT, "EDIT", "", 55, 22, 40, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
     {CMultipagePrjCountDlg::IDC_COUNT_SPIN, UPDOWN_CLASS, "", 95, 22, 10, 12, kPageCountSpinStyle},
     {IDOK, "BUTTON", "Erstellen", 25, 48, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {IDCANCEL, "BUTTON", "Zurück", 85, 48, 50, 14, WS_VISIBLE | WS_TABSTOP}}};
const kv::DialogTemplateRegistration kPageCountRegistration(IDD_MULTIPAGE_PRJ_COUNT, kPageCountTemplate);

}  // namespace

CMultipagePrjCountDlg::CMultipagePrjCountDlg(const CXmlProject* project, CWnd* parent)
    : CDialog(IDD_MULTIPAGE_PRJ_COUNT, parent), m_pProject(project) {}

int CMultipagePrjCountDlg::EvenCount(int previous, int typed) {
  if (typed < previous) return std::max(kMinCount, (typed - 1) / 2 * 2);
  const int even = (typed + 1) / 2 * 2;
  return even > kMaxCount + 1 ? kMaxCount : even;
}

void CMultipagePrjCountDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_COUNT_SPIN, m_spin);
  DDX_Text(dx, IDC_COUNT, m_nPageCount);
  DDV_MinMaxInt(dx, m_nPageCount, kMinCount, kMaxCount);
  DDX_Text(dx, IDC_PROMPT, m_strPrompt);
}

BOOL CMultipagePrjCountDlg::OnInitDialog() {
  if (CWnd* prompt = GetDlgItem(IDC_PROMPT)) m_strPrompt = prompt->GetWindowText();
  m_nPageCount = kMinCount;
  if (dynamic_cast<const CBookProject*>(m_pProject))
    m_strPrompt = kv::LoadString(kStrBookPrompt);
  else if (dynamic_cast<const CNewspaperProject*>(m_pProject))
    m_strPrompt = kv::LoadString(kStrNewspaperPrompt);
  m_bWritingCount = true;
  const BOOL result = CDialog::OnInitDialog();
  m_spin.SetBuddy(GetDlgItem(IDC_COUNT));
  m_spin.SetRange32(kMinCount, kMaxCount);
  m_spin.SetPos32(m_nPageCount);
  m_bWritingCount = false;
  return result;
}

BOOL CMultipagePrjCountDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A count is typed a digit at a time: it is checked when the user leaves the box for
  // another control of the dialog, or presses "Erstellen", never half-typed.
  if (LOWORD(wParam) == IDC_COUNT && HIWORD(wParam) == EN_KILLFOCUS) {
    CWnd* to = CWnd::GetFocus();
    if (to && to != this && IsChild(to) && to->GetDlgCtrlID() != IDCANCEL) CheckTypedCount();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMultipagePrjCountDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A click of the up-down control: the count it stepped to becomes even in the direction
  // of the step, so that every click moves it by 2.
  if (code == SB_THUMBPOSITION && !m_bWritingCount) WriteCount(EvenCount(m_nPageCount, int(pos)));
  CDialog::OnVScroll(code, pos, bar);
}

void CMultipagePrjCountDlg::WriteCount(int count) {
  m_nPageCount = count;
  m_bWritingCount = true;
  SetDlgItemText(IDC_COUNT, std::to_string(m_nPageCount));
  m_spin.SetPos32(m_nPageCount);
  m_bWritingCount = false;
}

bool CMultipagePrjCountDlg::CheckTypedCount() {
  const int previous = m_nPageCount;
  const std::string text = GetDlgItemText(IDC_COUNT);
  if (text == std::to_string(previous)) return true;
  // A count that is no number or lies outside 4 to 100 is reported, then replaced by the
  // even count nearest to it in the direction it was changed (the count before for no
  // number at all).
  const bool inRange = UpdateData(TRUE) != FALSE;
  int typed = previous;
  try {
    typed = std::stoi(text);
  } catch (...) {
    typed = previous;
  }
  WriteCount(EvenCount(previous, typed));
  return inRange;
}

void CMultipagePrjCountDlg::OnOK() {
  // A count refused and replaced stays in the box for the user to see before the pages
  // are made.
  if (!CheckTypedCount()) {
    GotoDlgCtrl(GetDlgItem(IDC_COUNT));
    return;
  }
  EndDialog(IDOK);
}
