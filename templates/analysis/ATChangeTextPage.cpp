/*
 * Backs a property page with two modes: find gathers template texts into a spreadsheet, replace
 * swaps texts by the pairs of the grid and logs to a text report. OnCommand routes clicks, SetMode
 * adapts the controls, and OnStart reads the controls once and branches. A find run collects into
 * one FindResult across the paper kinds, which FindRows then flattens into rows. A replace run
 * reads the grid once and hands the same lists to every ReplaceWalk. Both walks need a single
 * selected project type.
 */
#include "templates/analysis/ATChangeTextPage.h"

#include <algorithm>

#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/SpreadSheet.h"
#include "platform/Text.h"
#include "platform/ui/CommonDialogs.h"
#include "templates/analysis/TemplateResults.h"

IMPLEMENT_DYNAMIC(CATChangeTextPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

// Built once, on the first call, and returned by reference. The registration object below makes
// that call during static initialisation. The page's own controls are appended behind those from
// FrameItems.
const DialogTemplate& ChangeTextPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,    0, 0, 0, 337, 330, "Change texts", "MS Sans Serif", 8,
                     kvta::FrameItems(7, true)};
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    // WS_GROUP on the first radio button opens a group and the one on the check box closes it, so
    // exactly the two radio buttons exclude each other. A control inserted between them must keep
    // this order.
    t.items.insert(
        t.items.end(),
        {{CATChangeTextPage::IDC_FIND_TEXTS, "BUTTON", "Find texts", 7, 156, 90, 10,
          BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
         {CATChangeTextPage::IDC_REPLACE_TEXTS, "BUTTON", "Replace texts", 7, 168, 90, 10,
          BS_AUTORADIOBUTTON | WS_VISIBLE},
         {CATChangeTextPage::IDC_FULL_TEXT, "BUTTON", "Check full text", 116, 156, 200, 10,
          BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
         {kvta::IDC_AT_PREVIEW, "BUTTON", "Create new preview for modified templates", 116, 168, 200, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {CATChangeTextPage::IDC_LOAD_PAIRS, "BUTTON", "Load texts from Excel file", 7, 184, 110, 14, push},
         {CATChangeTextPage::IDC_PAIRS, kGridWindowClass, "", 7, 202, 323, 121, WS_BORDER | WS_TABSTOP | WS_VISIBLE}});
    return t;
  }();
  return page;
}
const kv::DialogTemplateRegistration kChangeTextRegistration(IDD_AT_CHANGE_TEXT, ChangeTextPageTemplate());

// Makes texts that differ only in carriage returns share one key when grouping: "A\r\nB" and
// "A\nB" both become "A\nB".
std::string TextWithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

}  // namespace

// The current size is offered as the position of a new key; a known key ignores it and keeps its
// old one. Keys a, b, a thus give positions 0, 1, 0. The index holds positions and not pointers
// because a growing vector moves its entries. For the same reason a returned reference holds only
// until the next call that adds a key.
StringList& CATChangeTextPage::FindResult::Entry(const std::string& key) {
  const auto [found, added] = index_.emplace(key, entries_.size());
  if (added) entries_.emplace_back(key, StringList());
  return entries_[found->second].second;
}

CATChangeTextPage::CATChangeTextPage() : CPropertyPage(IDD_AT_CHANGE_TEXT) {}

void CATChangeTextPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CATChangeTextPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  frame_.FillSelectors(nullptr);
  m_grid.SubclassDlgItem(IDC_PAIRS, this);
  kvta::SetUpTwoColumnGrid(m_grid, true, "Text to be replaced", 240, "Replace with", 240, kPairRows);
  UpdateData(FALSE);
  // Find is the starting mode. SetMode is called by hand so that the visible controls and the
  // check box label match the button just set.
  CheckRadioButton(IDC_FIND_TEXTS, IDC_REPLACE_TEXTS, IDC_FIND_TEXTS);
  SetMode(false);
  return TRUE;
}

BOOL CATChangeTextPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  // The report's kind follows the mode: this page chooses its file itself.
  if (LOWORD(wParam) != kvta::IDC_AT_CHOOSE_REPORT && frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); }))
    return TRUE;
  switch (LOWORD(wParam)) {
    case kvta::IDC_AT_CHOOSE_REPORT: {
      UpdateData(TRUE);
      // Replace logs to a text file, find writes a spreadsheet. In find mode the filter becomes
      // "Text Datei(*.xls)|*.xls||".
      const std::string extension = IsReplaceMode() ? "txt" : "xls";
      const std::string filter = "Text Datei(*." + extension + ")|*." + extension + "||";
      frame_.ChooseReportFile(extension.c_str(), filter.c_str());
      return TRUE;
    }
    case IDC_LOAD_PAIRS:
      OnLoadPairs();
      return TRUE;
    case IDC_FIND_TEXTS:
      SetMode(false);
      return TRUE;
    case IDC_REPLACE_TEXTS:
      SetMode(true);
      return TRUE;
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

// Shows the grid, the load button and the preview box for replacing only. One check box serves
// both modes under two labels, so its tick carries over from one meaning to the other when the
// mode changes.
void CATChangeTextPage::SetMode(bool replace) {
  UpdateData(TRUE);
  for (UINT id : {UINT(IDC_PAIRS), UINT(kvta::IDC_AT_PREVIEW), UINT(IDC_LOAD_PAIRS)})
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(replace ? SW_SHOW : SW_HIDE);
  SetDlgItemText(IDC_FULL_TEXT, replace ? "Check full text" : "Group results based on text");
}

void CATChangeTextPage::ReadPairs(StringList& find, StringList& replace) const {
  kvta::ReadGridPairs(m_grid, 0, 1, find, replace);
}

// Returns true when the sheet has more than one row, even if each data row was then skipped.
bool CATChangeTextPage::LoadPairs(const std::string& path) {
  CSpreadSheet sheet(path, kvta::SpreadsheetSheetArgument(path), false);
  const int rows = sheet.GetTotalRows();
  // Sheet rows count from 1 and row 1 is taken as the header, so a sheet of four rows yields at
  // most three pairs.
  for (int row = 2; row <= rows; ++row) {
    std::vector<std::string> values;
    // Rows with an empty first cell are left out, since ReadPairs ends at the first row with an
    // empty text and would miss the pairs behind it.
    if (!sheet.ReadRow(values, row) || values.empty() || values[0].empty()) continue;
    // Each pair goes in at row 1 and pushes the earlier ones down, so sheet rows 2, 3, 4 stand in
    // the grid as 4, 3, 2. Row 0 is the grid's heading.
    const int inserted = m_grid.InsertRow(std::string(), 1);
    m_grid.SetItemText(inserted, 0, values[0]);
    m_grid.SetItemText(inserted, 1, values.size() > 1 ? values[1] : std::string());
  }
  if (m_grid.GetSafeHwnd()) m_grid.Refresh();
  return rows > 1;
}

void CATChangeTextPage::OnLoadPairs() {
  UpdateData(TRUE);
  CFileDialog dialog(TRUE, "xls", frame_.m_strReportPath.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Text Datei(*.xls)|*.xls||", this);
  if (dialog.DoModal() != IDOK) return;
  LoadPairs(dialog.GetPathName());
}

void CATChangeTextPage::OnStart() {
  UpdateData(TRUE);
  if (frame_.m_strReportPath.empty()) return;
  m_bFullText = IsDlgButtonChecked(IDC_FULL_TEXT) == BST_CHECKED;
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  // With no type or several types selected this is null, and both walks return at once on null.
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  const int kind = frame_.SelectedKind();
  if (IsReplaceMode()) {
    StringList find, replace;
    ReadPairs(find, replace);
    kvta::TextReport report;
    if (!frame_.OpenReport(report)) return;
    for (int k : kvta::KindsOf(kind)) ReplaceWalk(type, k, report, find, replace, m_bFullText);
    return;
  }
  // Shared by all kinds of the run, so a text met in both paper kinds ends up under one key when
  // grouping.
  FindResult result;
  for (int k : kvta::KindsOf(kind)) FindWalk(type, k, m_bFullText, result);
  std::vector<std::vector<std::string>> rows = FindRows(result, m_bFullText);
  // Copied before the erase, which destroys the first row. FindRows puts a header in even without
  // results, so front() is valid.
  const std::vector<std::string> header = rows.front();
  rows.erase(rows.begin());
  std::string written;
  // The writer may report a path other than the one asked for; the page then takes over the path
  // really written.
  if (kvta::WriteSpreadsheetReport(frame_.m_strReportPath, header, rows, &written) && written != frame_.m_strReportPath)
    frame_.SetReportPath(written);
}

void CATChangeTextPage::FindWalk(CPrjType* type, int kind, bool grouped, FindResult& result) {
  if (!type) return;
  frame_.Walk(*type, kind, [&](const kvta::WalkItem& item) {
    if (item.relativePath.empty()) return;
    frame_.ShowTemplate(item.relativePath);
    std::unique_ptr<CXmlProject> project = kvta::LoadTemplate(item);
    StringList texts;
    // A template that does not load or gives no texts adds no key.
    if (!project || !kvta::CollectTexts(*project, texts)) return;
    if (!grouped) {
      // Ungrouped, the path is the key and the whole list is set at once; a path met again would
      // overwrite its earlier list.
      result.Replace(item.relativePath, std::move(texts));
      return;
    }
    for (const std::string& text : texts) {
      StringList& templates = result.Entry(TextWithoutCarriageReturns(text));
      // A text used several times in one template names that template once.
      if (std::find(templates.begin(), templates.end(), item.relativePath) == templates.end())
        templates.push_back(item.relativePath);
    }
  });
  frame_.ShowTemplate(kvta::kFinished);
}

void CATChangeTextPage::ReplaceWalk(CPrjType* type, int kind, kvta::TextReport& report, const StringList& find,
                                    const StringList& replace, bool fullText) {
  if (!type) return;
  frame_.ChangeWalk(*type, kind, report, {type->GetName(), frame_.KindText(kind)}, false,
                    [&](CXmlProject& project) { return project.ReplaceText(find, replace, fullText); });
}

// Writes the key only on the first row of its list: key A with x and y gives {A, x} and {"", y}. A
// key with an empty list gives no row.
std::vector<std::vector<std::string>> CATChangeTextPage::FindRows(const FindResult& result, bool grouped) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(grouped ? std::vector<std::string>{"Text", "Template"} : std::vector<std::string>{"Template", "Text"});
  for (const auto& [key, list] : result.Entries())
    for (size_t i = 0; i < list.size(); ++i) rows.push_back({i == 0 ? key : std::string(), list[i]});
  return rows;
}
