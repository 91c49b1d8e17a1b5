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
  // The template manager's document and frame window are not part of this program, so
  // the page ends the way it does when their creation fails.
  EndDialog(IDCANCEL);
  return TRUE;
}
