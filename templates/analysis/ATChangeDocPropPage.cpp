/*
 * Searches the document properties of templates for words, lists each word with the templates
 * containing it, and replaces selected words by a typed text or by names from the catalogue.
 * Analyse fills m_results, keyed by word; m_rows points at its entries, and the item data of each
 * word row is an index into m_rows. A changed word selection comes in through OnNotify and makes
 * FillTemplates rebuild the template list, whose row n belongs to m_listed[n]. Replace works from
 * the selected words and their entries, so the results have to stay unchanged until it offers a
 * new analysis.
 */
#include "templates/analysis/ATChangeDocPropPage.h"

#include <algorithm>
#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "templates/analysis/TemplateResults.h"

IMPLEMENT_DYNAMIC(CATChangeDocPropPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

// Analyse and Replace must pass the same separators; otherwise a word found by the one might not
// be recognised as a word by the other.
constexpr const char* kDocPropSeparators = ";,";

const DialogTemplate& ChangeDocPropPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,    0, 0, 0, 337, 330, "Search and change doc properties", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    const DWORD push = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    auto label = [](const char* text, short x, short y, short cx) {
      return DialogItem{UINT(-1), "STATIC", text, x, y, cx, 8, SS_LEFT | WS_VISIBLE};
    };
    using Page = CATChangeDocPropPage;
    // Dialog controls tab in template order, so the shared frame controls come first and these
    // follow. The two radio buttons must stay adjacent, with WS_GROUP on the first only, so that
    // checking one clears the other. The word list allows several selected rows, while the
    // template list has LVS_SINGLESEL because Edit works on one template.
    t.items.insert(
        t.items.end(),
        {label("Fields", 7, 158, 100),
         {Page::IDC_FIELD, "COMBOBOX", "", 116, 156, 100, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
         label("Words found:", 7, 174, 90),
         label("Templates that contain selected word in document properties", 104, 174, 226),
         {Page::IDC_WORDS, "SysListView32", "", 7, 184, 92, 76,
          LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_TEMPLATES, "SysListView32", "", 104, 184, 226, 76,
          LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_TEMPLATE_COUNT, "STATIC", "", 104, 264, 60, 8, SS_LEFT | WS_VISIBLE},
         label("Edit selected template properties", 166, 264, 134),
         {Page::IDC_EDIT, "BUTTON", "Edit", 302, 262, 28, 12, push},
         label("Replace selected word with:", 7, 280, 120),
         {Page::IDC_BY_TEXT, "BUTTON", "text", 7, 292, 46, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_BY_FORMULA, "BUTTON", "formula", 7, 308, 46, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
         {Page::IDC_REPLACEMENT, "EDIT", "", 56, 291, 126, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_FORMULA, "COMBOBOX", "", 56, 307, 196, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_NO_DUPLICATES, "BUTTON", "Delete duplicate words", 188, 292, 100, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {Page::IDC_REPLACE, "BUTTON", "Replace", 280, 306, 50, 14, push}});
    return t;
  }();
  return page;
}
// Registered during static initialization under the id that the constructor passes to
// CPropertyPage.
const kv::DialogTemplateRegistration kChangeDocPropRegistration(IDD_AT_CHANGE_DOC_PROP, ChangeDocPropPageTemplate());

// The property selector: text and the property's number (-1 all six).
const std::pair<const char*, int> kDocPropFields[] = {{"Titel", 0},       {"Anlass", 1},      {"Autor", 2}, {"Firma", 3},
                                               {"Stichwörter", 4}, {"Stil", 5},        {"All fields", -1}};
// The position is the formula number that FormulaValue switches on, so order and cases must change
// together. OnInitDialog adds exactly four entries.
const char* const kDocPropFormulas[] = {"Template subcategory", "Project type + / + Category + / + Subcategory",
                                 "Category + / + Subcategory", "Category"};

// For display and reports only. The key in m_results stays empty, and Replace takes the word from
// m_rows, never from the list text.
std::string DocPropShownWord(const std::string& word) { return word.empty() ? CATChangeDocPropPage::kEmptyWord : word; }

std::vector<int> DocPropSelectedRows(const CListCtrl& list) {
  std::vector<int> rows;
  // GetNextItem searches after the given row, so -1 starts at the top, and a negative result ends
  // the loop. The rows come out in ascending order.
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

bool DocPropIsTextReport(const std::string& path) {
  return kv::EqualsNoCase(std::filesystem::path(path).extension().string(), ".txt");
}

}  // namespace

CATChangeDocPropPage::CATChangeDocPropPage() : CPropertyPage(IDD_AT_CHANGE_DOC_PROP) {
  frame_.m_reportFilter = kvta::kExportReportFilter;
}

void CATChangeDocPropPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // Binds the two list members to their controls, so they cannot be used before an exchange has
  // run; OnInitDialog therefore adds the columns after UpdateData(FALSE).
  DDX_Control(dx, IDC_WORDS, m_words);
  DDX_Control(dx, IDC_TEMPLATES, m_templates);
  frame_.Exchange(dx);
}

BOOL CATChangeDocPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* fields = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FIELD))) {
    // The cast through intptr_t keeps the -1 of "All fields" intact in the unsigned item data;
    // SelectedField reverses it.
    for (const auto& [text, field] : kDocPropFields) fields->SetItemData(fields->AddString(text), uintptr_t(intptr_t(field)));
    fields->SetCurSel(0);
  }
  frame_.FillSelectors(kvta::kAllTypes);
  if (auto* formulas = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FORMULA))) {
    for (int i = 0; i < 4; ++i) formulas->SetItemData(formulas->AddString(kDocPropFormulas[i]), uintptr_t(i));
    formulas->SetCurSel(0);
  }
  UpdateData(FALSE);
  m_words.InsertColumn(0, "Word", LVCFMT_LEFT, 130);
  m_templates.InsertColumn(0, "Template", LVCFMT_LEFT, 350);
  CheckDlgButton(IDC_NO_DUPLICATES, BST_CHECKED);
  CheckRadioButton(IDC_BY_TEXT, IDC_BY_FORMULA, IDC_BY_TEXT);
  // Checking a radio button from code sends no click, so the matching input has to be enabled by
  // hand here.
  SetReplaceByText(true);
  return TRUE;
}

BOOL CATChangeDocPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_BY_TEXT:
    case IDC_BY_FORMULA:
      SetReplaceByText(LOWORD(wParam) == IDC_BY_TEXT);
      return TRUE;
    case IDC_EDIT:
      EditSelectedTemplate();
      return TRUE;
    case IDC_REPLACE:
      Replace();
      return TRUE;
    default:
      // The frame handles the shared buttons and gets Analyse as the action for its own start
      // button.
      if (frame_.OnClicked(LOWORD(wParam), [this] { Analyse(); })) return TRUE;
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

BOOL CATChangeDocPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_WORDS && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The list also reports changes that leave the selection alone. The XOR keeps only bits that
    // differ: going from focused (1) to focused and selected (3) gives 2, which is LVIS_SELECTED,
    // while a mere focus change gives 1 and is ignored. Deselecting counts as well, since its
    // templates must leave the list.
    if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) FillTemplates();
  }
  if (header && header->idFrom == IDC_TEMPLATES && header->code == NM_DBLCLK) EditSelectedTemplate();
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

// Exactly one of the two inputs is enabled, matching the radio button that Replace reads.
void CATChangeDocPropPage::SetReplaceByText(bool byText) {
  if (CWnd* text = GetDlgItem(IDC_REPLACEMENT)) text->EnableWindow(byText);
  if (CWnd* formula = GetDlgItem(IDC_FORMULA)) formula->EnableWindow(!byText);
}

int CATChangeDocPropPage::SelectedField() const {
  auto* fields = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FIELD));
  const int selected = fields ? fields->GetCurSel() : -1;
  // Returns the stored number, not the list position: the seventh entry, at index 6, gives -1 for
  // all fields. Without a selection it falls back to 0, the first property.
  return selected < 0 ? 0 : int(intptr_t(fields->GetItemData(selected)));
}

void CATChangeDocPropPage::ClearResults() {
  m_templates.DeleteAllItems();
  m_words.DeleteAllItems();
  m_listed.clear();
  // m_rows holds pointers into m_results, so it is emptied before the entries they point to
  // disappear.
  m_rows.clear();
  m_results.clear();
}

void CATChangeDocPropPage::FillTemplates() {
  m_templates.DeleteAllItems();
  m_listed.clear();
  for (int row : DocPropSelectedRows(m_words)) {
    const size_t index = size_t(m_words.GetItemData(row));
    // The index comes from the control's item data, so it is checked before it is used on m_rows.
    if (index >= m_rows.size()) continue;
    for (const Template& item : m_rows[index]->second) {
      // Inserting at the current size of m_listed and then appending keeps row and index equal,
      // which EditSelectedTemplate relies on. A template containing two selected words appears
      // twice and counts twice.
      m_templates.InsertItem(int(m_listed.size()), item.fullPath);
      m_listed.push_back(item);
    }
  }
  // Selecting the first row gives the Edit button a target straight away.
  if (!m_listed.empty()) m_templates.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetDlgItemText(IDC_TEMPLATE_COUNT, kv::Format("(%d template(s))", int(m_listed.size())));
}

void CATChangeDocPropPage::Analyse() {
  UpdateData(TRUE);
  // The old results go before the walk, since the loop below adds to whatever m_results already
  // holds.
  ClearResults();
  const int field = SelectedField();
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  for (CPrjType* type : types) {
    for (int kind : kvta::KindsOf(frame_.SelectedKind())) {
      frame_.Walk(*type, kind, [&](const kvta::WalkItem& item) {
        frame_.ShowTemplate(item.relativePath);
        // A template that cannot be loaded counts as an empty one: it has the empty word.
        std::unique_ptr<CXmlProject> project = kvta::LoadTemplate(item);
        if (!project && item.category) project = item.category->CreateEmptyProject();
        if (!project) return;
        StringList words;
        project->CollectPropertyWords(words, field, kDocPropSeparators);
        for (const std::string& word : words) {
          std::vector<Template>& templates = m_results[word];
          // Lists a template once per word, even when the collected words repeat it or the walk
          // meets the same path again. Paths are compared exactly, including case.
          const bool listed = std::any_of(templates.begin(), templates.end(),
                                          [&](const Template& t) { return t.fullPath == item.fullPath; });
          if (!listed) templates.push_back(item);
        }
      });
    }
  }
  frame_.ShowTemplate(kvta::kFinished);
  // The map keeps its words in byte order, upper case before lower case.
  for (const auto& entry : m_results) {
    const int row = m_words.InsertItem(int(m_rows.size()), DocPropShownWord(entry.first));
    // The size before the push_back below is the index this entry is about to get: the first word
    // stores 0, the second 1.
    m_words.SetItemData(row, m_rows.size());
    // The loop variable is a reference, so this is the address of the map's own entry; it holds
    // until ClearResults empties the map.
    m_rows.push_back(&entry);
  }
  if (!m_rows.empty()) m_words.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // FillTemplates starts from empty lists, so running it again after a notification from the
  // selection above duplicates nothing. When no word was found, it still sets the count to 0.
  FillTemplates();
  // The report is optional here; without a path the results appear only on the page.
  if (!frame_.m_strReportPath.empty()) WriteReport(types);
}

void CATChangeDocPropPage::WriteReport(const std::vector<CPrjType*>& types) {
  // One type is named; several, or none, go under the general name.
  const std::string typeName = types.size() == 1 ? types.front()->GetName() : std::string(kvta::kAllTypes);
  auto* fields = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FIELD));
  const std::string fieldName = fields && fields->GetCurSel() >= 0 ? fields->GetLBText(fields->GetCurSel()) : "";
  if (!DocPropIsTextReport(frame_.m_strReportPath)) {
    std::vector<std::vector<std::string>> rows;
    // The word stands only in the first row of its group: "x" found in two templates gives {"x",
    // first path} and {"", second path}.
    for (const auto& [word, templates] : m_results)
      for (size_t i = 0; i < templates.size(); ++i)
        rows.push_back({i == 0 ? DocPropShownWord(word) : std::string(), templates[i].fullPath});
    std::string written;
    // When the writer reports a different path from the requested one, the page shows the path
    // actually written.
    if (kvta::WriteSpreadsheetReport(frame_.m_strReportPath, {"Text", "Template"}, rows, &written) &&
        written != frame_.m_strReportPath)
      frame_.SetReportPath(written);
    return;
  }
  kvta::TextReport report;
  if (!frame_.OpenReport(report)) return;
  report.Write(kv::Format("REPORT START: \n\tFor templates: %s\n\tField: %s\nfollowing words were found:\n",
                          typeName.c_str(), fieldName.c_str()));
  int number = 1;
  for (const auto& [word, templates] : m_results) {
    report.Write(kv::Format("%d. \"%s\" found in\n", number++, DocPropShownWord(word).c_str()));
    for (const Template& item : templates) report.Write(kv::Format("\t%s\n", item.fullPath.c_str()));
  }
  report.Write(kv::Format("REPORT END: (%s,%s)\n\n", typeName.c_str(), fieldName.c_str()));
}

std::string CATChangeDocPropPage::FormulaValue(int formula, const CKVCategory& category, const std::string& fullPath) {
  // The category name needs no album, so it is answered before the lookup that can end in an empty
  // value.
  if (formula == 3) return category.GetName();
  const kv::TemplateAlbum* album = category.FindAlbumContainingTemplate(fullPath);
  if (!album) return {};
  const CPrjType* type = category.GetPrjType();
  // For type "P", category "C" and album "A", formula 0 gives "A", 1 gives "P / C / A" and 2 gives
  // "C / A". A category without a type leaves the first part of formula 1 empty, giving " / C /
  // A".
  switch (formula) {
    case 0:
      return album->GetName();
    case 1:
      return (type ? type->GetName() : std::string()) + " / " + category.GetName() + " / " + album->GetName();
    case 2:
      return category.GetName() + " / " + album->GetName();
    default:
      return {};
  }
}

void CATChangeDocPropPage::Replace() {
  UpdateData(TRUE);
  const int field = SelectedField();
  const bool byText = IsDlgButtonChecked(IDC_BY_TEXT) == BST_CHECKED;
  const std::string text = GetDlgItemText(IDC_REPLACEMENT);
  auto* formulas = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FORMULA));
  const int formula = formulas && formulas->GetCurSel() >= 0 ? int(formulas->GetItemData(formulas->GetCurSel())) : 0;
  const bool noDuplicates = IsDlgButtonChecked(IDC_NO_DUPLICATES) == BST_CHECKED;
  if (kv::ShowMessage("Do you want to proceed with replacement?", kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  // The template list has one row per pair of selected word and template, the same unit that done
  // counts.
  const int total = m_templates.GetItemCount();
  int done = 0;
  if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(kvta::IDC_AT_PROGRESS))) {
    progress->SetRange32(0, total);
    progress->SetStep(1);
    progress->SetPos(0);
  }
  // Captures done by reference, so each call shows the current count; "3 / 10" means the third of
  // ten is being handled.
  auto showCount = [&] {
    frame_.m_strProcessed = kv::Format("%d / %d", done, total);
    frame_.m_strCategory.clear();
    frame_.m_strAlbum.clear();
    UpdateData(FALSE);
  };
  showCount();
  for (int row : DocPropSelectedRows(m_words)) {
    const size_t index = size_t(m_words.GetItemData(row));
    if (index >= m_rows.size()) continue;
    const std::string& word = m_rows[index]->first;
    // A typed text that equals the word apart from case changes nothing, so its templates are not
    // even loaded. A formula can give a different value for each template and cannot be compared
    // here.
    if (byText && kv::EqualsNoCase(word, text)) continue;
    // A copy, so nothing done to item while loading or saving reaches the entry in m_results.
    for (Template item : m_rows[index]->second) {
      if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(kvta::IDC_AT_PROGRESS))) progress->StepIt();
      ++done;
      showCount();
      frame_.ShowTemplate(item.fullPath);
      // Loaded afresh for each word: a template listed under two selected words goes through load,
      // replace and save twice, and the second pass has to build on what the first one saved.
      std::unique_ptr<CXmlProject> project = kvta::LoadTemplateForChange(item);
      // The category is dereferenced for the formula below, so it must exist. A template skipped
      // here has already been counted in done.
      if (!project || !item.category) continue;
      const std::string value = byText ? text : FormulaValue(formula, *item.category, item.fullPath);
      project->ReplaceInProperties(word, value, kDocPropSeparators, field, noDuplicates);
      // Only templates in which the replacement changed something are written back.
      if (!project->IsModified()) continue;
      kvta::SaveTemplate(*project, item, false);
      project->SetModified(false);
    }
  }
  // If the user declines, the lists and m_results keep showing the state from before the
  // replacement until the next analysis.
  if (kv::ShowMessage("Replace operation is finished. Do you want to refresh the analyze result?",
                      kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES)
    Analyse();
}

void CATChangeDocPropPage::EditSelectedTemplate() {
  const int row = m_templates.GetNextItem(-1, LVNI_SELECTED);
  // Reached from the button and from a double click; with no row selected nothing happens. The row
  // number serves directly as the index into m_listed.
  if (row < 0 || size_t(row) >= m_listed.size()) return;
  kvta::EditTemplateProperties(m_listed[size_t(row)], this);
}
