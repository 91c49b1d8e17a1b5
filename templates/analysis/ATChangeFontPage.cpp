/*
 * Runs a dialog page that swaps font face names in the templates of one project type. OnStart
 * reads the controls, turns the chosen object type into runtime classes, takes the pairs off the
 * grid, opens the report and calls Run for each selected paper kind. Run hands the shared frame
 * two callbacks, one that edits a loaded project and one that lists a changed template in the
 * result grid. The row selected in that grid then supplies the path for the View properties and
 * Edit template buttons.
 */
#include "templates/analysis/ATChangeFontPage.h"

#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/Archive.h"
#include "platform/ui/ComboBox.h"
#include "templates/analysis/TemplateResults.h"

IMPLEMENT_DYNAMIC(CATChangeFontPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

// The object types: text and class name. Years and month matrices belong to the calendar,
// which the program adds; their classes are found by name when a run starts.
const std::pair<const char*, const char*> kFontObjectTypes[] = {
    {"Texts", "CDrawText"}, {"Round texts", "CDrawRoundText"},   {"Counters", "CDrawCounter"},
    {"Years", "CDrawYear"}, {"Month matrix", "CDrawMonth"},      {"Page Counters", "CDrawSheetCounter"}};
// Lies outside the table's indices 0 to 5, so it can share the combo box's item data with them.
constexpr int kFontAllObjectTypes = -1;

const DialogTemplate& ChangeFontPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,    0, 0, 0, 337, 330, "Change font for text objects", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    using Page = CATChangeFontPage;
    t.items.insert(
        t.items.end(),
        {{UINT(-1), "STATIC", "Object type", 7, 158, 100, 8, SS_LEFT | WS_VISIBLE},
         {Page::IDC_OBJECT_TYPE, "COMBOBOX", "", 116, 156, 120, 100,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
         {kvta::IDC_AT_PREVIEW, "BUTTON", "Create new preview for modified templates", 7, 172, 250, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_PAIRS, kGridWindowClass, "", 7, 186, 215, 70, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_CLEAR, "BUTTON", "Clear grid", 228, 186, 60, 14, push},
         {Page::IDC_RESULTS, kGridWindowClass, "", 7, 260, 252, 63, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_VIEW_PROPERTIES, "BUTTON", "View properties", 264, 260, 66, 14, push},
         {Page::IDC_EDIT_TEMPLATE, "BUTTON", "Edit template", 264, 278, 66, 14, push}});
    return t;
  }();
  return page;
}
// Runs during static initialisation, so the layout is registered under its id before the page's
// constructor passes that id on.
const kv::DialogTemplateRegistration kChangeFontRegistration(IDD_AT_CHANGE_FONT, ChangeFontPageTemplate());

// The text cut to a face name's length, never inside a character.
std::string CutFaceName(std::string text) {
  if (text.size() <= CATChangeFontPage::kMaxFaceName) return text;
  // The byte at end is the first one dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
  // cut would split a character, so it moves back. With 30 ASCII letters and one two-byte letter,
  // 32 bytes in all, end goes from 31 to 30 and the last letter is dropped whole.
  size_t end = CATChangeFontPage::kMaxFaceName;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

CATChangeFontPage::CATChangeFontPage() : CPropertyPage(IDD_AT_CHANGE_FONT) {}

void CATChangeFontPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CATChangeFontPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  frame_.FillSelectors(nullptr);
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OBJECT_TYPE))) {
    // The item data carries the index into the table, so SelectedClasses does not depend on the
    // row positions of the list.
    for (size_t i = 0; i < std::size(kFontObjectTypes); ++i)
      types->SetItemData(types->AddString(kFontObjectTypes[i].first), uintptr_t(i));
    // Going through intptr_t keeps the sign of -1; SelectedClasses casts back the same way.
    types->SetItemData(types->AddString(kvta::kAllTypes), uintptr_t(intptr_t(kFontAllObjectTypes)));
    types->SetCurSel(0);
  }
  m_pairs.SubclassDlgItem(IDC_PAIRS, this);
  kvta::SetUpTwoColumnGrid(m_pairs, true, "Font to be replaced", 155, "Replace with", 155, kPairRows);
  m_results.SubclassDlgItem(IDC_RESULTS, this);
  kvta::SetUpResultGrid(m_results, "Templates modified", 360, 10);
  // Has to be set before UpdateData(FALSE), which passes the frame's values to the controls
  // through DoDataExchange.
  frame_.m_bPreview = 1;
  UpdateData(FALSE);
  return TRUE;
}

BOOL CATChangeFontPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_CLEAR:
      OnClearPairs();
      return TRUE;
    case IDC_VIEW_PROPERTIES: {
      const std::string path = kvta::SelectedResultPath(m_results);
      // Only the full path is known here, since the grid keeps no other details of the template;
      // an empty path means there is nothing to edit.
      if (!path.empty()) kvta::EditTemplateProperties({nullptr, nullptr, std::string(), path}, this);
      return TRUE;
    }
    case IDC_EDIT_TEMPLATE:
      kvta::EditTemplateInProjectEditing(kvta::SelectedResultPath(m_results),
                                         "Feature works only when \"Analyse tool\" is started from edit template mode");
      return TRUE;
    default:
      if (frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); })) return TRUE;
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

void CATChangeFontPage::OnClearPairs() {
  // Starts at 1 because row 0 holds the column titles.
  for (int row = 1; row < m_pairs.GetRowCount(); ++row) {
    m_pairs.SetItemText(row, 0, "");
    m_pairs.SetItemText(row, 1, "");
  }
  if (m_pairs.GetSafeHwnd()) m_pairs.Refresh();
}

void CATChangeFontPage::ReadPairs(StringList& from, StringList& to) const {
  kvta::ReadGridPairs(m_pairs, 0, 1, from, to);
  // Only the replacements are cut, since they become the new face names; the names to look for
  // stay as typed.
  for (std::string& face : to) face = CutFaceName(face);
}

std::vector<const CRuntimeClass*> CATChangeFontPage::SelectedClasses() const {
  auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OBJECT_TYPE));
  const int selected = types ? types->GetCurSel() : -1;
  // Without a selection the list stays empty, and Run then changes no template.
  if (selected < 0) return {};
  const int index = int(intptr_t(types->GetItemData(selected)));
  std::vector<const CRuntimeClass*> classes;
  // A single type matches one table row, while -1 lets all six through. A class that is not
  // registered by name is left out, so the result can be shorter than six.
  for (size_t i = 0; i < std::size(kFontObjectTypes); ++i)
    if (index == kFontAllObjectTypes || index == int(i))
      if (const CRuntimeClass* cls = CRuntimeClass::FromName(kFontObjectTypes[i].second)) classes.push_back(cls);
  return classes;
}

void CATChangeFontPage::OnStart() {
  UpdateData(TRUE);
  // Reads the path that UpdateData(TRUE) has just fetched; with none given the run ends before
  // anything is opened or changed.
  if (frame_.m_strReportPath.empty()) return;
  const std::vector<const CRuntimeClass*> classes = SelectedClasses();
  StringList from, to;
  ReadPairs(from, to);
  kvta::TextReport report;
  if (!frame_.OpenReport(report)) return;
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  for (int kind : kvta::KindsOf(frame_.SelectedKind())) {
    kvta::ClearResultGrid(m_results, kResultRows);
    // Works on exactly one project type; with none or several selected no template is touched.
    if (types.size() == 1) Run(*types.front(), kind, report, from, to, classes);
  }
}

void CATChangeFontPage::Run(CPrjType& type, int kind, kvta::TextReport& report, const StringList& from,
                            const StringList& to, const std::vector<const CRuntimeClass*>& classes) {
  // Serves as the result number and as the running total in the title, so it starts at 1 and rises
  // only after both are written: the third template gives "Templates modified(3)".
  int n = 1;
  frame_.ChangeWalk(
      type, kind, report, {type.GetName(), frame_.KindText(kind)}, false,
      // No class at hand (a kind the program lacks) changes nothing rather than everything.
      [&](CXmlProject& project) { return !classes.empty() && project.ReplaceFontNames(from, to, classes); },
      [&](const kvta::WalkItem& item) {
        // The list leads to what was saved: the user's copy.
        kvta::AddResult(m_results, n, kv::WritableCopyOf(item.fullPath).string());
        m_results.SetItemText(0, 1, kv::Format("Templates modified(%d)", n));
        ++n;
      });
}
