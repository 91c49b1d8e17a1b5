/*
 * Lets the user pair user fields in a small list and remaps their ids in the templates of one
 * selected project type. OnInitDialog offers the known fields, WindowProc records each pick in
 * m_pairs, and OnStart turns these into two lists for a ChangeWalk per paper kind. The list
 * control only shows names; the ids that count live in m_pairs.
 */
#include "templates/analysis/ATChangeUserDataIdPage.h"

#include "albums/UserMgr.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"

IMPLEMENT_DYNAMIC(CATChangeUserDataIdPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

const DialogTemplate& ChangeUserFieldsPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,    0, 0, 0, 337, 330, "Change user fields", "MS Sans Serif", 8,
                     kvta::FrameItems(7, true)};
    t.items.push_back({CATChangeUserDataIdPage::IDC_PAIRS, "SysListView32", "", 7, 156, 323, 80,
                       LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP | WS_VISIBLE});
    return t;
  }();
  return page;
}
const kv::DialogTemplateRegistration kChangeUserFieldsRegistration(IDD_AT_CHANGE_USER_FIELDS,
                                                                   ChangeUserFieldsPageTemplate());

}  // namespace

CATChangeUserDataIdPage::CATChangeUserDataIdPage() : CPropertyPage(IDD_AT_CHANGE_USER_FIELDS) {
  // Without the fill the pairs would start as zeros, and a row with only one side picked would
  // pass ReadPairs as a mapping to or from field 0.
  m_pairs.fill({-1, -1});
}

void CATChangeUserDataIdPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PAIRS, m_list);
  frame_.Exchange(dx);
}

BOOL CATChangeUserDataIdPage::OnInitDialog() {
  // The base call runs the data exchange that attaches m_list to its control, so columns and rows
  // can only be added after it.
  CPropertyPage::OnInitDialog();
  frame_.FillSelectors(nullptr);
  UpdateData(FALSE);
  m_list.InsertColumn(0, "User field to be replaced", LVCFMT_LEFT, 150);
  m_list.InsertColumn(1, "Replace with", LVCFMT_LEFT, 150);
  m_list.m_dwaDropDownCols = {0, 1};
  // All rows exist from the start, and their index is also the index into m_pairs.
  for (int row = 0; row < kPairRows; ++row) m_list.InsertItem(row, "   ");
  m_list.m_strList.clear();
  m_list.m_dwaItems.clear();
  if (const CUserMgr* users = CUserMgr::GetInstance()) {
    std::vector<std::string> names;
    std::vector<unsigned> ids;
    users->CollectUserDataNames(names);
    users->CollectUserDataIds(ids);
    // Names and ids are matched by position. Stopping at the shorter list keeps every offered name
    // paired with an id.
    for (size_t i = 0; i < names.size() && i < ids.size(); ++i) {
      m_list.m_strList.push_back(names[i]);
      m_list.m_dwaItems.push_back(ids[i]);
    }
  }
  return TRUE;
}

LRESULT CATChangeUserDataIdPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A field picked in a cell comes with its id; the list itself shows the name.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The message is tested first because lParam points to a notification header only for WM_NOTIFY.
  if (message == WM_NOTIFY && header && header->hwndFrom == m_list.GetSafeHwnd() && header->code == LVN_ENDLABELEDIT) {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    const int row = info->item.iItem;
    // A null text means the edit was cancelled, so the earlier choice stays. A pick in row 2,
    // column 1 with id 17 sets m_pairs[2].second to 17.
    if (row >= 0 && row < kPairRows && info->item.pszText)
      (info->item.iSubItem == 0 ? m_pairs[size_t(row)].first : m_pairs[size_t(row)].second) = int(info->item.lParam);
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CATChangeUserDataIdPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); })) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Both lists have the same length, and from[i] belongs to to[i]. Rows {5, 9}, {-1, 3} and {4, 4}
// give from {5} and to {9}.
void CATChangeUserDataIdPage::ReadPairs(std::vector<int>& from, std::vector<int>& to) const {
  from.clear();
  to.clear();
  for (const auto& [old, replacement] : m_pairs) {
    if (old == -1 || replacement == -1 || old == replacement) continue;
    from.push_back(old);
    to.push_back(replacement);
  }
}

void CATChangeUserDataIdPage::OnStart() {
  UpdateData(TRUE);
  if (frame_.m_strReportPath.empty()) return;
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  // Anything but exactly one selected type gives null, on which ChangeWalk returns without
  // touching a template.
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  std::vector<int> from, to;
  ReadPairs(from, to);
  kvta::TextReport report;
  // Opened once before the loop, so the kinds of one run share a report.
  if (!frame_.OpenReport(report)) return;
  for (int kind : kvta::KindsOf(frame_.SelectedKind())) ChangeWalk(type, kind, report, from, to);
}

void CATChangeUserDataIdPage::ChangeWalk(CPrjType* type, int kind, kvta::TextReport& report,
                                         const std::vector<int>& from, const std::vector<int>& to) {
  if (!type) return;
  frame_.ChangeWalk(*type, kind, report, {type->GetName(), frame_.KindText(kind)}, false,
                    [&](CXmlProject& project) { return project.RemapUserFields(from, to); });
}
