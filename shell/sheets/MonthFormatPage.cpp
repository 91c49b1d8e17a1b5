/*
 * Routes commands from the controls shared by the format pages to the derived page's LoadSelected
 * and SaveAsGeneral, and reports edits and applies to the sheet by message. Rows of the type list
 * carry a pointer as item data; SelectedItem hands it back untyped, so a derived page must cast it
 * to the type it stored.
 */
#include "shell/sheets/MonthFormatPage.h"

#include "platform/MessageBox.h"
#include "platform/ui/ListBox.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawMonthPropertySheet.h"

IMPLEMENT_DYNAMIC(CMonthFormatPage, CPropertyPage)

namespace {
constexpr unsigned kIdsSaveAsGeneral = 665;
}  // namespace

CMonthFormatPage::CMonthFormatPage(UINT templateId, int pageNumber) : CPropertyPage(templateId), m_nPage(pageNumber) {}

bool CMonthFormatPage::OnSharedCommand(UINT id, UINT code) {
  if (id == IDC_DAYFMT_TYPES && code == LBN_SELCHANGE) {
    LoadSelected();
    return true;
  }
  if (id == IDC_DAYFMT_SAVE_GENERAL && code == BN_CLICKED) {
    SaveAsGeneral();
    return true;
  }
  if (id == IDC_DAYFMT_GENERAL && code == BN_CLICKED) {
    Changed();
    return true;
  }
  return false;
}

void* CMonthFormatPage::SelectedItem() const {
  auto* list = static_cast<CListBox*>(GetDlgItem(int(IDC_DAYFMT_TYPES)));
  const int row = list ? list->GetCurSel() : -1;
  return row < 0 ? nullptr : list->GetItemDataPtr(row);
}

void CMonthFormatPage::SelectTypeRow(int row) {
  auto* list = static_cast<CListBox*>(GetDlgItem(int(IDC_DAYFMT_TYPES)));
  if (!list) return;
  if (row < 0 && list->GetCount() > 0) row = 0;
  if (row < 0) return;
  // SetCurSel sends no LBN_SELCHANGE, so OnSharedCommand is not reached and the format has to be
  // loaded here.
  list->SetCurSel(row);
  LoadSelected();
}

void CMonthFormatPage::Changed() {
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_MONTHPAGE_CHANGED, WPARAM(m_nPage), 0);
  m_bChanged = true;
  SetModified(TRUE);
}

// A derived OnApply must read m_bChanged before calling this, because it is cleared first.
BOOL CMonthFormatPage::FinishApply() {
  m_bChanged = false;
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_MONTHPAGE_APPLIED, WPARAM(m_nPage), 0);
  return CPropertyPage::OnApply();
}

bool CMonthFormatPage::ConfirmSaveAsGeneral() {
  return kv::ShowMessage(kIdsSaveAsGeneral, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES;
}
