/*
 * Runs a dialog page that rewrites the resource paths stored in the templates of one project type.
 * The pair grid is the shared state: Load invalid files fills its left column with references that
 * cannot be located, Browse for new file fills the right one, and both can be typed in. OnStart
 * reads the finished pairs and makes one ChangeWalk pass per paper kind and resource type, so a
 * template may be visited several times in a run. The frame does the walking and reporting, while
 * the project object does the replacing.
 */
#include "templates/analysis/ATChangePathPage.h"

#include <algorithm>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogs.h"
#include "templates/analysis/ATResourcesPage.h"
#include "ui/BrowseFileDlg.h"

IMPLEMENT_DYNAMIC(CATChangePathPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {


// Builds the layout once, on the first call. The items shared by the analysis pages come first and
// the page's own controls are appended to them.
const DialogTemplate& ChangePathPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,     0, 0, 0, 337, 330, "Change path for resources", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    t.items.insert(
        t.items.end(),
        {{UINT(-1), "STATIC", "Resource type", 7, 158, 106, 8, SS_LEFT | WS_VISIBLE},
         {CATChangePathPage::IDC_RES_TYPE, "COMBOBOX", "", 116, 156, 160, 120,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
         {kvta::IDC_AT_PREVIEW, "BUTTON", "Create new preview for modified templates", 116, 172, 200, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {CATChangePathPage::IDC_CLEAR_GRID, "BUTTON", "Clear grid", 7, 186, 70, 14, push},
         {CATChangePathPage::IDC_LOAD_INVALID, "BUTTON", "Load invalid files", 82, 186, 90, 14, push},
         {CATChangePathPage::IDC_BROWSE_NEW, "BUTTON", "Browse for new file", 177, 186, 90, 14, push},
         {CATChangePathPage::IDC_PAIRS, kGridWindowClass, "", 7, 204, 323, 119, WS_BORDER | WS_TABSTOP | WS_VISIBLE}});
    return t;
  }();
  return page;
}
const kv::DialogTemplateRegistration kChangePathRegistration(IDD_AT_CHANGE_PATH, ChangePathPageTemplate());

}  // namespace

CATChangePathPage::CATChangePathPage() : CPropertyPage(IDD_AT_CHANGE_PATH) {}

void CATChangePathPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CATChangePathPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  frame_.FillSelectors(nullptr);
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)))
    kvta::FillResourceKinds(*types, kvta::kItemReferenceKinds);
  // Attaches the grid object to the control made from the template; the settings below are applied
  // to that control.
  m_grid.SubclassDlgItem(IDC_PAIRS, this);
  m_grid.SetEditable(true);
  m_grid.SetDefaultBkColor(0xFFFFFF);
  m_grid.SetColumnCount(3);
  m_grid.SetFixedRowCount(1);
  m_grid.SetFixedColumnCount(1);
  // 101 rows are one title row and 100 pairs, numbered 1 to 100 in the fixed first column.
  m_grid.SetRowCount(kPairRows);
  m_grid.SetRowHeight(0, 15);
  m_grid.SetColumnWidth(0, 20);
  m_grid.SetColumnWidth(kFromColumn, 200);
  m_grid.SetColumnWidth(kToColumn, 200);
  m_grid.SetItemText(0, 0, "No.");
  m_grid.SetItemText(0, kFromColumn, "Path to be replaced");
  m_grid.SetItemText(0, kToColumn, "Replace with");
  for (int row = 1; row < kPairRows; ++row) m_grid.SetItemText(row, 0, kv::Format("%d", row));
  UpdateData(FALSE);
  return TRUE;
}

BOOL CATChangePathPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  // The frame gets the first look at a click, and receives OnStart as the action to run; only ids
  // it does not handle reach the switch.
  if (frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); })) return TRUE;
  switch (LOWORD(wParam)) {
    case IDC_CLEAR_GRID:
      ClearGrid();
      return TRUE;
    case IDC_LOAD_INVALID:
      // LoadInvalidFiles does not fetch the controls itself, so the frame's fields must be brought
      // up to date before the call.
      UpdateData(TRUE);
      LoadInvalidFiles();
      return TRUE;
    case IDC_BROWSE_NEW:
      OnBrowse();
      return TRUE;
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

// Leaves the title row and the number column in place and empties only the two text columns.
void CATChangePathPage::ClearGrid() {
  for (int row = 1; row < m_grid.GetRowCount(); ++row) {
    m_grid.SetItemText(row, kFromColumn, "");
    m_grid.SetItemText(row, kToColumn, "");
  }
  if (m_grid.GetSafeHwnd()) m_grid.Refresh();
}

void CATChangePathPage::ReadPairs(StringList& from, StringList& to) const {
  kvta::ReadGridPairs(m_grid, kFromColumn, kToColumn, from, to);
  // Both sides are folded, so a replacement typed as "Sea.JPG" is passed on as "sea.jpg".
  // LoadInvalidFiles folds the paths it lists in the same way.
  for (std::string& text : from) text = kv::ToLower(text);
  for (std::string& text : to) text = kv::ToLower(text);
}

std::vector<int> CATChangePathPage::SelectedResTypes() const {
  return kvta::SelectedResourceKinds(dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)));
}

std::string CATChangePathPage::ResTypeText(int resType) const {
  return kvta::ResourceKindText(dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE)), resType);
}

void CATChangePathPage::OnStart() {
  kvta::TextReport report;
  // A refusal by the frame ends the run before the grid is read or a template is changed.
  if (!frame_.BeginRun(report)) return;
  StringList from, to;
  ReadPairs(from, to);
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  // Stays null unless exactly one project type is selected; ChangeWalk then returns at once for
  // every pass.
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  for (int kind : kvta::KindsOf(frame_.SelectedKind())) {
    // Marks the first resource type of each paper kind. With two kinds and three resource types
    // the six passes get true, false, false, true, false, false.
    bool first = true;
    for (int resType : SelectedResTypes()) {
      ChangeWalk(type, kind, resType, first, report, from, to);
      first = false;
    }
  }
}

void CATChangePathPage::ChangeWalk(CPrjType* type, int kind, int resType, bool firstPass, kvta::TextReport& report,
                                   const StringList& from, const StringList& to) {
  // Public callers may pass no type or a negative resource id; both are skipped without a walk.
  if (!type || resType < 0) return;
  // The callback's result tells the frame whether this template was changed by the pass.
  frame_.ChangeWalk(*type, kind, report, {type->GetName(), frame_.KindText(kind), ResTypeText(resType)}, firstPass,
                    [&](CXmlProject& project) { return project.ReplaceUrlParts(from, to, resType); });
}

void CATChangePathPage::LoadInvalidFiles() {
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  // Needs a single project type and a live object manager, because the manager decides whether a
  // reference can be located.
  if (!type || !manager) return;
  for (int kind : kvta::KindsOf(frame_.SelectedKind()))
    for (int resType : SelectedResTypes()) {
      ClearGrid();
      const CResType* res = manager->FindResType(resType);
      // Collects across all templates of this kind and resource type, so a file missing from
      // several of them is listed once.
      StringList invalid;
      frame_.Walk(
          *type, kind,
          [&](const kvta::WalkItem& item) {
            if (item.relativePath.empty()) return;
            // A template that cannot be loaded is passed over and the walk goes on with the next
            // one.
            std::unique_ptr<CXmlProject> project = kvta::LoadTemplate(item);
            if (!project) return;
            StringList refs;
            project->CollectResourceFiles(refs, resType);
            for (const std::string& ref : refs) {
              // An empty location means the file was not found; references that resolve are of no
              // interest here.
              if (!manager->LocateResFile(res, ref).empty()) continue;
              const std::string lower = kv::ToLower(ref);
              // Compares the folded text, so "A.jpg" and "a.jpg" count as the same missing file.
              if (std::find(invalid.begin(), invalid.end(), lower) == invalid.end()) invalid.push_back(lower);
            }
          },
          true);
      // Sorting waits until the walk is over, so the order does not depend on which template named
      // a file first.
      SortStringList(invalid);
      int row = 1;
      for (const std::string& path : invalid) {
        if (row >= m_grid.GetRowCount()) break;  // the grid holds a hundred pairs
        m_grid.SetItemText(row++, kFromColumn, path);
      }
      if (m_grid.GetSafeHwnd()) m_grid.Refresh();
    }
}

void CATChangePathPage::OnBrowse() {
  UpdateData(TRUE);
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RES_TYPE));
  const int index = types ? types->GetCurSel() : -1;
  // The file filter and folder check need one concrete resource type, so a selection for which the
  // manager finds none ends without opening the dialog.
  const CResType* type = manager && index >= 0 ? manager->FindResType(int(types->GetItemData(index))) : nullptr;
  if (!type) return;
  const std::string filter = manager->GetFileFilter(type->GetId(), true);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::string> files;
  // The dialog allows several files, and the position turns null after the last one.
  for (CBrowseFileDlg::POSITION position = dialog.GetStartPosition(); position;)
    files.push_back(dialog.GetNextPathName(position));
  AddReplacementFiles(*type, files);
}

bool CATChangePathPage::AddReplacementFiles(const CResType& type, const std::vector<std::string>& files) {
  if (files.empty()) return false;
  // Only a file of the type's own folders (installed or the user's) can be referred to.
  if (!type.ContainsPath(files.front())) {
    kv::ShowMessage("Path is not available for this resource type", kv::MB_OK);
    return false;
  }
  int row = 1;
  // Looks only at the "Replace with" column: with rows 1 and 2 filled there, three chosen files go
  // to rows 3, 4 and 5. A row counts as a pair only once its left cell is filled too.
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (m_grid.GetItemText(r, kToColumn).empty()) {
      row = r;
      break;
    }
  for (const std::string& file : files) {
    // Files that no longer fit below the last row are dropped, and the call still returns true.
    if (row >= m_grid.GetRowCount()) break;
    // Stores the path relative to the type's folder, not the full disk path the dialog returned.
    m_grid.SetItemText(row++, kToColumn, type.GetRelativePath(file));
    if (m_grid.GetSafeHwnd()) m_grid.Refresh();
  }
  return true;
}
