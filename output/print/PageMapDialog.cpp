/*
 * Shows the paper mappings of one printer driver in a two-column list and lets the user change or
 * delete them on a working copy. OnInitDialog copies the print manager's mappings into m_Mappings
 * and gives each row a pointer to its entry there; WindowProc and OnDelete reach the entry through
 * that pointer. OnOK then replaces the manager's list with the copy, while closing without it
 * leaves the manager untouched. SetPrinter has to be called before the dialog opens, since without
 * a printer it closes at once.
 */
#include "output/print/PageMapDialog.h"

#include <vector>

#include "output/PrintManager.h"
#include "output/PrinterObject.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

constexpr unsigned kIdsFormatColumn = 62010;
constexpr unsigned kIdsPaperColumn = 62011;

const kv::StringEntry kPageMapTexts[] = {
    {kIdsFormatColumn, "Seitenformat Definitionen"},
    {kIdsPaperColumn, "Drucker Seitenformat"},
};
const kv::StringRegistrar kPageMapRegistrar(kPageMapTexts);

constexpr DWORD kMapChild = WS_CHILD | WS_VISIBLE;

const DialogTemplate kPageMapTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    242,
    226,
    "Drucker Papierformat-Einstellungen",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Drucker:", 7, 7, 33, 8, SS_LEFT | kMapChild},
     {IDC_PAGE_MAP_PRINTER, "STATIC", "", 41, 7, 194, 8, SS_LEFT | kMapChild},
     {0xFFFF, "STATIC", "Aufstellung aller ggf. kommenden Formate:", 7, 22, 204, 8, SS_LEFT | kMapChild},
     {IDC_PAGE_MAP_LIST, "SysListView32", "", 7, 38, 228, 138,
      LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP | kMapChild},
     {IDC_PAGE_MAP_DELETE, "BUTTON", "Löschen", 7, 179, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | kMapChild},
     {IDOK, "BUTTON", "OK", 65, 205, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kMapChild},
     {IDCANCEL, "BUTTON", "Abbrechen", 126, 205, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | kMapChild}}};
const kv::DialogTemplateRegistration kPageMapRegistration(IDD_PAGE_MAP, kPageMapTemplate);

}  // namespace

void CPageMapDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PAGE_MAP_LIST, m_List);
  DDX_Text(dx, IDC_PAGE_MAP_PRINTER, m_strPrinterName);
}

// Pairs the printer's two lists by index and stops at the shorter one. m_strList and m_dwaItems
// must stay parallel, because an index found in one is used in the other. False means that a query
// failed or a list was empty, and OnInitDialog then closes the dialog.
bool CPageMapDialog::LoadPaperNames() {
  std::vector<std::string> names;
  std::vector<uint16_t> ids;
  if (!m_pPrinter->GetPaperNames(names) || !m_pPrinter->GetPaperIds(ids) || names.empty() || ids.empty())
    return false;
  m_List.m_strList.clear();
  m_List.m_dwaItems.clear();
  for (size_t i = 0; i < names.size() && i < ids.size(); ++i) {
    // Name and id are skipped together: the names A4, blank, A5 with the ids 9, 0, 11 leave A4
    // with 9 and A5 with 11.
    if (names[i].empty()) continue;
    m_List.m_strList.push_back(names[i]);
    m_List.m_dwaItems.push_back(ids[i]);
  }
  return true;
}

BOOL CPageMapDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!m_pPrinter || !manager || !LoadPaperNames()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_strPrinterName = m_pPrinter->GetPrinterName();
  m_List.InsertColumn(0, kv::LoadString(kIdsFormatColumn), LVCFMT_LEFT, 150);
  m_List.InsertColumn(1, kv::LoadString(kIdsPaperColumn), LVCFMT_LEFT, 150);
  m_List.m_dwaDropDownCols = {1};
  const CPrinterMappingList& mappings = manager->GetPrinterMappingList();
  // The mappings of all drivers are copied, not just the ones shown, because OnOK empties the
  // manager's list before it refills it from here.
  for (int i = 0; i < mappings.GetCount(); ++i) m_Mappings.Add(*mappings.GetAt(i));
  // The mappings are kept per driver; a paper named like the format needs no entry here.
  const std::string driver = m_pPrinter->GetDriverName();
  for (int i = 0; i < m_Mappings.GetCount(); ++i) {
    _tPRINTER_MAPPING* entry = m_Mappings.GetAt(i);
    if (!kv::EqualsNoCase(entry->driverName, driver)) continue;
    std::string paper;
    for (size_t c = 0; c < m_List.m_dwaItems.size(); ++c)
      if (m_List.m_dwaItems[c] == entry->paperId) {
        paper = m_List.m_strList[c];
        break;
      }
    // An id the printer does not offer leaves paper empty, so a named format then appears with a
    // blank second column.
    if (paper == entry->formatName) continue;
    const int row = m_List.InsertItem(m_List.GetItemCount(), entry->formatName);
    if (row < 0) continue;
    m_List.SetItemText(row, 1, paper);
    m_List.SetItemData(row, reinterpret_cast<uintptr_t>(entry));
  }
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CPageMapDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The paper picked in the list's second column comes with its id; the list itself
  // shows the name (the notification reaches it before the dialog's handlers).
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && header && header->hwndFrom == m_List.GetSafeHwnd() &&
      header->code == LVN_ENDLABELEDIT) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    // A cancelled edit comes with a null pszText and leaves the mapping alone.
    if (info->item.iItem >= 0 && info->item.pszText)
      if (auto* entry = reinterpret_cast<_tPRINTER_MAPPING*>(m_List.GetItemData(info->item.iItem)))
        entry->paperId = uint16_t(info->item.lParam);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CPageMapDialog::OnDelete() {
  // The rows selected now, gathered first: removing a row may select its neighbour.
  std::vector<int> rows;
  for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  // From the last row up, so the row numbers still to be handled stay valid: with rows 1 and 3,
  // removing 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // Fetched before the row is deleted, since the item data goes with it.
    auto* entry = reinterpret_cast<_tPRINTER_MAPPING*>(m_List.GetItemData(*it));
    m_List.DeleteItem(*it);
    if (entry) m_Mappings.RemoveMapping(entry);
  }
}

BOOL CPageMapDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PAGE_MAP_DELETE && HIWORD(wParam) == BN_CLICKED) {
    OnDelete();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPageMapDialog::OnOK() {
  if (CPrintManager* manager = CPrintManager::GetInstance()) {
    CPrinterMappingList& mappings = manager->GetPrinterMappingList();
    while (mappings.GetCount() > 0) mappings.RemoveMapping(mappings.GetAt(0));
    for (int i = 0; i < m_Mappings.GetCount(); ++i) mappings.Add(*m_Mappings.GetAt(i));
  }
  EndDialog(IDOK);
}
