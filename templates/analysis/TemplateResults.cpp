/*
 * Serves the windows that list templates: one group of functions loads, edits or opens a single
 * template, the other keeps the two-column result grid. A path written by AddResult comes back
 * through SelectedResultPath and can be passed to EditTemplateInProjectEditing. That last step
 * depends on the selection host, a pointer shared by the whole program that has to be set
 * beforehand.
 */
#include "templates/analysis/TemplateResults.h"

#include "albums/UserMgr.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/GridCtrl.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/SelectionHost.h"

namespace kv::templates::analysis {

namespace {
// Not owned: nothing here deletes it, so whoever sets it must keep the host alive or reset the
// pointer to null.
CSelectionHost* g_selectionHost = nullptr;
}  // namespace

void SetSelectionHost(CSelectionHost* host) { g_selectionHost = host; }
CSelectionHost* GetSelectionHost() { return g_selectionHost; }

std::unique_ptr<CXmlProject> LoadTemplateForChange(WalkItem& item) {
  if (item.fullPath.empty()) return nullptr;
  // Working on copies leaves the item untouched when the header cannot be read.
  CPrjType* type = item.type;
  CKVCategory* category = item.category;
  if (!CXmlProject::ReadFileHeader(item.fullPath, type, category)) return nullptr;
  // Has to happen before LoadTemplate, which takes the type and category from the item.
  item.type = type;
  item.category = category;
  std::unique_ptr<CXmlProject> project = LoadTemplate(item);
  if (!project) return nullptr;
  const CUserMgr* users = CUserMgr::GetInstance();
  // The project owns its user, so it gets a clone and never the manager's own object. Without a
  // current user this step is skipped.
  if (const CUser* user = users ? users->GetCurrentUser() : nullptr) project->SetUser(std::unique_ptr<CUser>(user->Clone()));
  return project;
}

// The item is taken by value because loading overwrites its type and category; the caller's item
// keeps its own. The save callback refers to this local copy and saves without new previews.
bool EditTemplateProperties(WalkItem item, CWnd* parent) {
  std::unique_ptr<CXmlProject> project = LoadTemplateForChange(item);
  if (!project) return false;
  return kv::templates::EditDocumentProperties(*project, false, parent, [&item](CXmlProject& changed) {
    return SaveTemplate(changed, item, false);
  });
}

void EditTemplateInProjectEditing(const std::string& fullPath, const char* refusal) {
  CSelectionHost* host = GetSelectionHost();
  // Checked before the path, so the refusal appears even when no row is selected.
  if (!host || !host->IsProjectEditingShown()) {
    kv::ShowMessage(refusal, kv::MB_OK);
    return;
  }
  if (fullPath.empty()) return;
  host->OpenInProjectEditing(kv::ExistingCopyOf(fullPath).string(), kv::WritableCopyOf(fullPath).string());
}

void SetUpTwoColumnGrid(CGridCtrl& grid, bool editable, const char* firstTitle, int firstWidth,
                        const char* secondTitle, int secondWidth, int rows) {
  grid.SetEditable(editable);
  grid.SetDefaultBkColor(0xFFFFFF);
  grid.SetColumnCount(2);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(0);
  grid.SetRowCount(rows);
  grid.SetRowHeight(0, 15);
  grid.SetColumnWidth(0, firstWidth);
  grid.SetColumnWidth(1, secondWidth);
  grid.SetItemText(0, 0, firstTitle);
  grid.SetItemText(0, 1, secondTitle);
}

void SetUpResultGrid(CGridCtrl& grid, const char* title, int titleWidth, int rows) {
  SetUpTwoColumnGrid(grid, false, "No.", 30, title, titleWidth, rows);
}

void ClearResultGrid(CGridCtrl& grid, int rows) {
  // Old texts are blanked first, so rows that survive the new row count do not show earlier
  // results. Row 0 keeps its titles.
  for (int row = 1; row < grid.GetRowCount(); ++row) {
    grid.SetItemText(row, 0, "");
    grid.SetItemText(row, 1, "");
  }
  grid.SetRowCount(rows);
  if (grid.GetSafeHwnd()) grid.Refresh();
}

void AddResult(CGridCtrl& grid, int n, const std::string& fullPath) {
  // Row n needs n + 1 rows because of the header: with 300 rows, result 299 still fits and result
  // 300 grows the grid to 301.
  if (grid.GetRowCount() <= n) grid.SetRowCount(n + 1);
  grid.SetItemText(n, 0, kv::Format("%d", n));
  grid.SetItemText(n, 1, fullPath);
  if (grid.GetSafeHwnd()) grid.Refresh();
}

std::string SelectedResultPath(const CGridCtrl& grid) {
  const CCellRange selected = grid.GetSelectedCellRange();
  // A selection starting in the header row counts as none, so a column title is never returned as
  // a path.
  if (!selected.IsValid() || selected.minRow < grid.GetFixedRowCount()) return {};
  return grid.GetItemText(selected.minRow, 1);
}

}  // namespace kv::templates::analysis
