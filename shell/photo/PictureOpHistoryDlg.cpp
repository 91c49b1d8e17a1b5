/*
 * Shows the operations of the current photo project as rows and turns a chosen row into the
 * project's current step. A row's index serves as the step number, so the rows keep the order of
 * GetOperations. Filling and choosing both fetch the project anew and cope with there being none.
 * Strokes not yet made a step are taken over before the step changes; the host's pictureChanged is
 * told afterwards.
 */
#include "shell/photo/PictureOpHistoryDlg.h"

#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"

IMPLEMENT_DYNAMIC(CPictureOpHistoryDlg, CDialog)

namespace {

const DialogTemplate kHistoryTemplate{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    0,
    0,
    0,
    93,
    148,
    "Historie",
    "MS Shell Dlg",
    8,
    {{CPictureOpHistoryDlg::IDC_LIST, "LISTBOX", "", 0, 0, 93, 148,
      LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kHistoryRegistration(CPictureOpHistoryDlg::IDD, kHistoryTemplate);

}  // namespace

CPictureOpHistoryDlg::CPictureOpHistoryDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CPictureOpHistoryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_list);
}

BOOL CPictureOpHistoryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call runs DoDataExchange, which attaches m_list; before that, Fill returns without
  // listing anything.
  Fill();
  return TRUE;
}

void CPictureOpHistoryDlg::Fill() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  if (CPictureProject* project = kv::photo::CurrentPictureProject()) {
    for (const auto& operation : project->GetOperations()) {
      // The text stays empty: the row carries a plain pointer to an operation the project owns,
      // valid only as long as that operation lives.
      const int index = m_list.AddString("");
      m_list.SetItemDataPtr(index, operation.get());
    }
    m_list.SetCurSel(project->GetCurrentStep());
  }
  m_list.SetRedraw(TRUE);
  m_list.Invalidate();
}

void CPictureOpHistoryDlg::OnSelChangeList() {
  const int index = m_list.GetCurSel();
  CPictureProject* project = kv::photo::CurrentPictureProject();
  if (index < 0 || !project) return;
  m_list.Invalidate();
  // Strokes painted since the last step become a step first (the list is filled again);
  // a step that came after the one they were painted on is no longer there to choose.
  const int paintedOn = project->GetCurrentStep();
  const auto& takeOver = kv::photo::GetPhotoEditHost().takeOverStrokes;
  if (takeOver && takeOver()) {
    // With strokes painted on step 2, a click on row 4 ends here, while row 1 still exists and is
    // selected again after the refill.
    if (index > paintedOn) return;
    m_list.SetCurSel(index);
  }
  project->SetCurrentStep(index, true);
  if (const auto& changed = kv::photo::GetPhotoEditHost().pictureChanged) changed();
}

BOOL CPictureOpHistoryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
    OnSelChangeList();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPictureOpHistoryDlg::OnCancel() { ShowWindow(SW_HIDE); }
