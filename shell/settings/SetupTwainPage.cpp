/*
 * Lets the user pick the scan source by name and passes the choice to the scanner manager.
 * OnInitDialog has the manager enumerate, fills the list from g_twainSources and selects the row
 * of the current source. OnNotify marks the page as modified when a row changes, and OnApply reads
 * the selected row's text back as the source name, so the row text must stay the exact name.
 */
#include "shell/settings/SetupTwainPage.h"

#include <strings.h>

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "shell/photo/TwainMgr.h"

IMPLEMENT_DYNAMIC(CSetupTwainPage, CPropertyPage)

namespace {

const DialogTemplate kTwainTemplate{WS_CHILD | WS_CAPTION,
                                    0,
                                    0,
                                    0,
                                    330,
                                    226,
                                    "Twain",
                                    "MS Sans Serif",
                                    8,
                                    {
                                        {IDC_SETUP_TWAIN_LABEL, "STATIC",
                                         "Bitte wählen Sie Ihre bevorzugte Twain-Quelle aus", 14, 14, 300, 10,
                                         SS_LEFT | WS_VISIBLE},
                                        {IDC_SETUP_TWAIN_SOURCES, "SysListView32", "", 14, 30, 180, 120,
                                         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER |
                                             WS_BORDER | WS_TABSTOP | WS_VISIBLE},
                                        {IDC_SETUP_TWAIN_UNUSED, "COMBOBOX", "", 14, 160, 180, 60,
                                         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
                                    }};
// Being a static object, it registers the template under the id the constructor passes on, with no
// explicit call.
const kv::DialogTemplateRegistration kTwainRegistration(IDD_SETUP_TWAIN, kTwainTemplate);

}  // namespace

CSetupTwainPage::CSetupTwainPage() : CPropertyPage(IDD_SETUP_TWAIN) {}

// Null when the control is missing or of another class, so callers check the result.
CListCtrl* CSetupTwainPage::Sources() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_SETUP_TWAIN_SOURCES)); }

BOOL CSetupTwainPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_label.SubclassDlgItem(IDC_SETUP_TWAIN_LABEL, this);
  if (CWnd* unused = GetDlgItem(IDC_SETUP_TWAIN_UNUSED)) unused->ShowWindow(SW_HIDE);
  CListCtrl* list = Sources();
  if (!list) return TRUE;
  // Report view shows its rows through a column; the title stays unseen because the template sets
  // LVS_NOCOLUMNHEADER.
  list->InsertColumn(0, "Column1", LVCFMT_LEFT, 250);
  CTwainMgr* twain = g_pTwainMgr;
  // Without a manager or after a failed enumeration the list stays empty, and OnApply then finds
  // no row to store.
  if (!twain || !twain->EnumSources()) return TRUE;
  const std::string current = twain->GetSourceName();
  for (const std::string& name : g_twainSources) {
    const int row = list->InsertItem(list->GetItemCount(), name);
    // Case is ignored, so a stored "scanner a" selects the row "Scanner A"; an empty current name
    // selects nothing.
    if (row >= 0 && !current.empty() && strcasecmp(name.c_str(), current.c_str()) == 0) {
      list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      list->EnsureVisible(row, FALSE);
    }
  }
  // Filling the list is no change of the user's.
  SetModified(FALSE);
  return TRUE;
}

BOOL CSetupTwainPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Selecting a row from code can raise this notification too, which is why OnInitDialog resets
  // the modified flag last.
  if (header && header->idFrom == IDC_SETUP_TWAIN_SOURCES && header->code == LVN_ITEMCHANGED) SetModified(TRUE);
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

HBRUSH CSetupTwainPage::OnCtlColor(CDC* dc, CWnd*, UINT) {
  if (dc) dc->SetBkMode(TRANSPARENT);
  return &m_controlBrush;
}

BOOL CSetupTwainPage::OnApply() {
  CListCtrl* list = Sources();
  // The search starts before the first row and gives -1 without a selection; a row of 0 or more
  // also implies that list is not null.
  const int row = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row >= 0 && g_pTwainMgr) {
    g_pTwainMgr->SetSourceName(list->GetItemText(row, 0));
    g_pTwainMgr->SaveSettings();
  }
  return CPropertyPage::OnApply();
}
