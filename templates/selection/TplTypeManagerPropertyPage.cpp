#include "templates/selection/TplTypeManagerPropertyPage.h"

IMPLEMENT_DYNCREATE(CTplTypeManagerPropertyPage, CPropertyPage)

namespace {
const DialogTemplate kTplTypeManagerTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    434,
    354,
    "Vorlagen Verwaltung",
    "MS Sans Serif",
    8,
    {{CTplTypeManagerPropertyPage::IDC_MANAGER_AREA, "BUTTON", "", 7, 7, 420, 340, BS_GROUPBOX | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kTplTypeManagerRegistration(IDD_TPL_TYPE_MANAGER, kTplTypeManagerTemplate);
}  // namespace

CTplTypeManagerPropertyPage::CTplTypeManagerPropertyPage() : CPropertyPage(IDD_TPL_TYPE_MANAGER) {}

BOOL CTplTypeManagerPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The template manager belongs to the authoring tools, found by class name.
  managerWnd_ =
      kv::CreateHostedFrame(*this, IDC_MANAGER_AREA, "CTplManagerDocument", "CTplManagerWnd", document_);
  if (!managerWnd_) EndDialog(IDCANCEL);
  return TRUE;
}

BOOL CTplTypeManagerPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The frame goes with its window, a child of the page's.
  if (message == WM_DESTROY) managerWnd_ = nullptr;
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}
