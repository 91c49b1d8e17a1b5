/*
 * Runs the modal dialog in which the user lists, searches, adds and removes the projects kept by
 * CPrjMgr and picks one to edit. Showing all, searching and adding fill the list through AddRow,
 * where an item carries a bare pointer to a Row owned by m_rows. Choosing a row comes back as a
 * list notification and sets m_pShown through ShowProject; the preview, the side buttons and the
 * edit button follow from that pointer. ClearList therefore empties items, rows and preview
 * together, and OnOK closes the dialog only while a project is shown.
 */
#include "shell/commands/PrjMgrDlg.h"

#include <algorithm>
#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjMgr.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PaintDC.h"
#include "shell/commands/ProjectManagerCommand.h"

IMPLEMENT_DYNAMIC(CPrjMgrDlg, CDialog)

namespace {

using PM = CPrjMgrDlg;

const kv::StringEntry kPrjMgrStrings[] = {
    {PM::kStrFileColumn, "Datei"},
    {PM::kStrTypeColumn, "Projekt-Typ"},
    {PM::kStrCategoryColumn, "Kategorie"},
    {PM::kStrNoSearchWords, "Sie haben keine Suchwörter angegeben!"},
    {PM::kStrRemoveQuestion, "Soll dieses Projekt aus der Titel-Datenbank entfernt werden?"},
    {PM::kStrFileNotFound, "Datei nicht gefunden!"},
};
const kv::StringRegistrar kPrjMgrStringRegistrar(kPrjMgrStrings);

constexpr DWORD kPrjMgrRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
// The default button is the search, not "Bearbeiten", so Enter in the search box starts a search
// instead of closing the dialog.
const DialogTemplate kPrjMgrTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    468,
    198,
    "Titel Verwaltung",
    "MS Shell Dlg",
    8,
    {{PM::IDC_PROJECT_LIST, "SysListView32", "", 7, 7, 290, 150,
      LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     // The preview is painted by the dialog into this control's place.
     {PM::IDC_PREVIEW, "STATIC", "", 309, 9, 150, 132, SS_LEFT},
     {PM::IDC_FIRST_PAGE, "BUTTON", "Erste Seite", 309, 146, 70, 10, kPrjMgrRadio | WS_GROUP | WS_TABSTOP},
     {PM::IDC_SECOND_PAGE, "BUTTON", "Zweite Seite", 389, 146, 70, 10, kPrjMgrRadio},
     {PM::IDC_ADD, "BUTTON", "Hinzufügen...", 7, 162, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {PM::IDC_DELETE, "BUTTON", "Löschen", 71, 162, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {PM::IDC_SHOW_ALL, "BUTTON", "Alle anzeigen", 145, 164, 70, 10, kPrjMgrRadio | WS_GROUP | WS_TABSTOP},
     {PM::IDC_FILTER, "BUTTON", "Filtern", 220, 164, 60, 10, kPrjMgrRadio},
     {PM::IDC_SEARCH_TEXT, "COMBOBOX", "", 7, 179, 208, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
     {PM::IDC_SEARCH, "BUTTON", "Suchen", 220, 178, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDOK, "BUTTON", "Bearbeiten", 340, 178, 58, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 403, 178, 58, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kPrjMgrRegistration(IDD_PRJ_MGR, kPrjMgrTemplate);

constexpr COLORREF kPrjMgrFrameLight = 0xEEEEEE;
constexpr COLORREF kPrjMgrFrameDark = 0x444444;
constexpr COLORREF kPrjMgrPreviewGrey = 0xDDDDDD;
// Room left and right of a name within its cell, as the list leaves it around its own texts.
constexpr int kNameCellMargin = 3;

// The name a listed project goes by: the title it was given, else the name of its file
// without the folders.
std::string ListedName(const CXmlProject* project, const std::string& path) {
  // The fallback keeps the extension: "Fotos/Karte.abc" without a title is listed as "Karte.abc".
  // A null project, whose file could not be read, also goes by its file name.
  if (project && !project->GetTitle().empty()) return project->GetTitle();
  return std::filesystem::path(path).filename().string();
}

}  // namespace

CPrjMgrDlg::CPrjMgrDlg(std::string addFilter, std::string addExtension, CWnd* parent)
    : CDialog(IDD_PRJ_MGR, parent), m_strAddFilter(std::move(addFilter)), m_strAddExtension(std::move(addExtension)) {}

CPrjMgrDlg::~CPrjMgrDlg() = default;

// Splits at blanks and commas and drops empty pieces. "Hut, Rot" gives "Hut" (0 to 3), an empty
// piece between comma and blank, then "Rot" (5 to 8); start becomes 9, past the size of 8, and the
// loop ends. Empty text or bare separators give no words, which OnSearch reports.
std::vector<std::string> CPrjMgrDlg::SplitSearchWords(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" ,", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = kv::Trim(std::string_view(text).substr(start, end - start));
    if (!word.empty()) words.push_back(word);
    start = end + 1;
  }
  return words;
}

void CPrjMgrDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The combo is bound before its text is exchanged. Each later UpdateData(TRUE) refreshes
  // m_strSearch, which OnSearch splits into words.
  DDX_Control(dx, IDC_SEARCH_TEXT, m_searchCombo);
  DDX_Text(dx, IDC_SEARCH_TEXT, m_strSearch);
}

BOOL CPrjMgrDlg::OnInitDialog() {
  // The base call comes first because it runs the data exchange that binds m_searchCombo;
  // LoadHistory below needs the bound control.
  CDialog::OnInitDialog();
  if (CListCtrl* list = List()) {
    list->InsertColumn(0, kv::LoadString(kStrFileColumn), LVCFMT_LEFT, 200);
    list->InsertColumn(1, kv::LoadString(kStrTypeColumn), LVCFMT_LEFT, 80);
    list->InsertColumn(2, kv::LoadString(kStrCategoryColumn), LVCFMT_LEFT, 80);
  }
  m_searchCombo.LoadHistory("SearchHistory", "Item");
  // Starts from the state without a choice: side buttons hidden, edit button disabled. OnShowAll
  // may then choose the first row and change it.
  ShowProject(nullptr);
  // The user's projects show at once; an empty list would hide that any are kept.
  const CPrjMgr* manager = CPrjMgr::GetInstance();
  // Checking a radio button by code sends no click, so the list has to be filled by calling
  // OnShowAll directly. With nothing kept, the dialog opens in the filter state with an empty
  // list.
  if (manager && !manager->GetEntries().empty()) {
    CheckRadioButton(IDC_SHOW_ALL, IDC_FILTER, IDC_SHOW_ALL);
    OnShowAll();
  } else {
    CheckRadioButton(IDC_SHOW_ALL, IDC_FILTER, IDC_FILTER);
  }
  return TRUE;
}

BOOL CPrjMgrDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_SEARCH: OnSearch(); return TRUE;
      case IDC_SHOW_ALL: OnShowAll(); return TRUE;
      case IDC_FILTER: OnFilter(); return TRUE;
      case IDC_ADD: OnAdd(); return TRUE;
      case IDC_DELETE: OnDelete(); return TRUE;
      case IDC_FIRST_PAGE:
      case IDC_SECOND_PAGE: {
        // Changing the side only repaints; OnPaint asks PreviewSide for the checked button, so the
        // side is stored nowhere else.
        const CRect area = GetPreviewRect();
        InvalidateRect(&area, FALSE);
        return TRUE;
      }
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPrjMgrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_PROJECT_LIST && header->code == NM_CUSTOMDRAW) {
    const LRESULT answer = DrawNameCell(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    if (result) *result = answer;
    return TRUE;
  }
  if (header && header->idFrom == IDC_PROJECT_LIST && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    constexpr UINT kChosen = LVIS_SELECTED | LVIS_FOCUSED;
    // A change of choice is reported for the row that loses it as well as for the one that gains
    // it. Only a new state with both flags counts, so the losing row does not replace the preview.
    // SelectFirstRow and SelectRowOf set both flags together and so reach ShowProject through
    // here.
    if ((change->uNewState & kChosen) == kChosen) {
      const Row* row = SelectedRow();
      ShowProject(row ? row->project : nullptr);
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// A name wider than its column shows its start and its end with dots between, not a start
// cut off at the column's edge.
LRESULT CPrjMgrDlg::DrawNameCell(NMLVCUSTOMDRAW& draw) const {
  // Only the first column's cell is drawn here; other columns and drawing stages are left to the
  // list. The font, background mode and text colour are put back because the list goes on using
  // the same device context. The final answer keeps the list from drawing its own cut-off text
  // over this one.
  CListCtrl* list = List();
  CDC* dc = draw.nmcd.hdc;
  if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM) || draw.iSubItem != 0 || !list || !dc)
    return CDRF_DODEFAULT;
  const std::string name = list->GetItemText(int(draw.nmcd.dwItemSpec), 0);
  CRect cell(draw.nmcd.rc);
  cell.DeflateRect(kNameCellMargin, 0);
  CFont* font = list->GetFont();
  CFont* previous = font ? dc->SelectObject(font) : nullptr;
  const int mode = dc->SetBkMode(TRANSPARENT);
  const bool selected = draw.nmcd.uItemState & CDIS_SELECTED;
  const COLORREF colour = dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // DT_NOPREFIX keeps an ampersand in a file name visible instead of turning it into an underline.
  dc->DrawText(name, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
  dc->SetTextColor(colour);
  dc->SetBkMode(mode);
  if (previous) dc->SelectObject(previous);
  return CDRF_SKIPDEFAULT;
}

CListCtrl* CPrjMgrDlg::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_PROJECT_LIST)); }

void CPrjMgrDlg::ClearList() {
  // The items go before the rows, since their item data points into m_rows; the other order would
  // leave items with dangling pointers. The preview is cleared last, so m_pShown does not outlast
  // the list it was chosen from.
  if (CListCtrl* list = List()) list->DeleteAllItems();
  m_rows.clear();
  ShowProject(nullptr);
}

void CPrjMgrDlg::AddRow(CXmlProject* project, const std::string& path) {
  CListCtrl* list = List();
  if (!list) return;
  // The row lives on the heap and m_rows holds its owner, so the address stored as item data stays
  // valid when the vector grows. A null project stands for a file that could not be read: the
  // second column says so and the category stays empty.
  auto row = std::make_unique<Row>();
  row->project = project;
  row->path = path;
  const int index = list->InsertItem(list->GetItemCount(), ListedName(project, path));
  list->SetItemData(index, uintptr_t(row.get()));
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!project)
    list->SetItemText(index, 1, kv::LoadString(kStrFileNotFound));
  else if (type)
    list->SetItemText(index, 1, type->GetName());
  if (category) list->SetItemText(index, 2, category->GetName());
  m_rows.push_back(std::move(row));
}

void CPrjMgrDlg::SelectFirstRow() {
  CListCtrl* list = List();
  if (list && list->GetItemCount() > 0) list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Null when there is no list or no selection. The pointer is good only until the next ClearList,
// which destroys the rows.
CPrjMgrDlg::Row* CPrjMgrDlg::SelectedRow() const {
  CListCtrl* list = List();
  const int index = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
  return index < 0 ? nullptr : reinterpret_cast<Row*>(list->GetItemData(index));
}

void CPrjMgrDlg::OnSearch() {
  UpdateData(TRUE);
  const std::vector<std::string> words = SplitSearchWords(m_strSearch);
  // A search without words leaves the present list and the history untouched.
  if (words.empty()) {
    kv::ShowMessage(kStrNoSearchWords, kv::MB_OK);
    return;
  }
  m_searchCombo.AddCurrentText();
  ClearList();
  CPrjMgr* manager = CPrjMgr::GetInstance();
  if (!manager) return;
  // The rows keep the bare project pointers after this result list is gone, so they rely on the
  // projects living on beyond it.
  const std::unique_ptr<CXmlProjectList> found = manager->GetProjects(1, words);
  for (CXmlProject* project : *found) AddRow(project, project->GetPathName());
  SelectFirstRow();
}

void CPrjMgrDlg::OnShowAll() {
  UpdateData(TRUE);
  ClearList();
  CPrjMgr* manager = CPrjMgr::GetInstance();
  if (!manager) return;
  // Files that could not be read are listed too, so the user sees and can remove them.
  for (const CPrjMgr::Entry& entry : manager->GetEntries()) AddRow(entry.project.get(), entry.path);
  SelectFirstRow();
}

// Switching to the filter only empties the list; rows come back with the next search or with
// showing all.
void CPrjMgrDlg::OnFilter() {
  UpdateData(TRUE);
  ClearList();
}

void CPrjMgrDlg::OnAdd() {
  CFileDialog dialog(TRUE, m_strAddExtension.empty() ? nullptr : m_strAddExtension.c_str(), nullptr,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, m_strAddFilter.c_str(), nullptr);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = dialog.GetPathName();
  CPrjMgr* manager = CPrjMgr::GetInstance();
  if (path.empty() || !manager) return;
  // A refusal is not yet an error: a path already listed is simply shown and chosen below. Only a
  // refused path missing from the entries brings the message. The comparison is by the exact path
  // text.
  if (!manager->AddProject(path, true)) {
    const auto& entries = manager->GetEntries();
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.path == path; });
    if (!listed) {
      kv::shell::ShowNotAProject(path);
      return;
    }
  }
  // The added project shows at once, chosen, among all that are kept: a filtered list
  // would hide it until the next search.
  CheckRadioButton(IDC_SHOW_ALL, IDC_FILTER, IDC_SHOW_ALL);
  OnShowAll();
  SelectRowOf(path);
}

// Finds the first row with exactly this path. Without a match the present choice stays, which
// after OnShowAll is the first row.
void CPrjMgrDlg::SelectRowOf(const std::string& path) {
  CListCtrl* list = List();
  const int count = list ? list->GetItemCount() : 0;
  int found = -1;
  for (int index = 0; index < count && found < 0; ++index) {
    const auto* row = reinterpret_cast<const Row*>(list->GetItemData(index));
    if (row && row->path == path) found = index;
  }
  if (found < 0) return;
  // One row is chosen: the one chosen before lets go first.
  for (int index = 0; index < count; ++index)
    if (index != found) list->SetItemState(index, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list->SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list->EnsureVisible(found, FALSE);
}

void CPrjMgrDlg::OnDelete() {
  CListCtrl* list = List();
  const int index = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
  if (index < 0) return;
  if (kv::ShowMessage(kStrRemoveQuestion, kv::MB_YESNO) != kv::IDYES) return;
  // The row is read only after the user agreed. A project that was read is removed by its pointer,
  // a missing file by its path, as it has no project to name it.
  auto* row = reinterpret_cast<Row*>(list->GetItemData(index));
  if (CPrjMgr* manager = CPrjMgr::GetInstance()) {
    if (row->project)
      manager->RemoveProject(row->project, true);
    else
      manager->RemoveMissing(row->path, true);
  }
  // The Row itself stays in m_rows until the next ClearList, so it must not keep the removed
  // project. ShowProject(nullptr) then clears m_pShown too, which empties the preview and disables
  // editing until another row is chosen.
  row->project = nullptr;
  list->DeleteItem(index);
  ShowProject(nullptr);
}

void CPrjMgrDlg::OnOK() {
  // The button is disabled without a project, and this check holds for other ways of reaching OnOK
  // as well. The search history is saved only here, so cancelling does not save it.
  if (!m_pShown) return;
  m_searchCombo.SaveHistory(TRUE);
  CDialog::OnOK();
}

// The one place that changes the shown project, so that preview, side buttons and edit button stay
// in step; null means no choice. A project with two sides always starts with its first side
// checked.
void CPrjMgrDlg::ShowProject(CXmlProject* project) {
  m_pShown = project;
  const CRect area = GetPreviewRect();
  // No background erase is needed, as OnPaint fills the whole area itself.
  InvalidateRect(&area, FALSE);
  const CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  const bool twoSided = page && page->GetSheetCount() > 1;
  for (UINT id : {IDC_FIRST_PAGE, IDC_SECOND_PAGE})
    if (CWnd* radio = GetDlgItem(id)) radio->ShowWindow(twoSided ? SW_SHOW : SW_HIDE);
  if (twoSided) CheckRadioButton(IDC_FIRST_PAGE, IDC_SECOND_PAGE, IDC_FIRST_PAGE);
  if (CWnd* edit = GetDlgItem(IDOK)) edit->EnableWindow(project != nullptr);
}

int CPrjMgrDlg::PreviewSide() const {
  const CXmlPage* page = m_pShown ? m_pShown->GetPage(0) : nullptr;
  // The sheet count is checked as well as the button, because ShowProject only hides the buttons
  // for a one-sided project and an earlier check on the second side may remain.
  const bool back = page && page->GetSheetCount() > 1 && IsDlgButtonChecked(IDC_SECOND_PAGE) == BST_CHECKED;
  return back ? 1 : 0;
}

// The preview control's place in client coordinates, used both for repainting and for drawing. It
// is empty when the control is missing, and OnPaint then draws no page.
CRect CPrjMgrDlg::GetPreviewRect() const {
  CRect rect;
  if (CWnd* area = GetDlgItem(IDC_PREVIEW)) {
    area->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

void CPrjMgrDlg::OnPaint() {
  CPaintDC dc(this);
  CRect rect = GetPreviewRect();
  {
    // Light lines on the left and top, dark ones on the right and bottom, just outside the preview
    // area. The old pen is selected back before the block ends, since both pens are destroyed
    // there and must not still be in the device context.
    CPen light(PS_SOLID, 1, kPrjMgrFrameLight);
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(rect.left - 2, rect.bottom + 1);
    dc.LineTo(rect.left - 2, rect.top - 2);
    dc.LineTo(rect.right + 2, rect.top - 2);
    CPen dark(PS_SOLID, 1, kPrjMgrFrameDark);
    dc.SelectObject(&dark);
    dc.MoveTo(rect.right + 1, rect.top - 1);
    dc.LineTo(rect.right + 1, rect.bottom + 1);
    dc.LineTo(rect.left - 2, rect.bottom + 1);
    dc.SelectObject(old);
  }
  dc.FillSolidRect(&rect, kPrjMgrPreviewGrey);
  if (!m_pShown) return;
  rect.DeflateRect(4, 4);
  const CSize page = m_pShown->GetPageSize(0);
  // A page without an extent would divide by zero below, and an area used up by the margin leaves
  // no room to draw.
  if (page.cx <= 0 || page.cy <= 0 || rect.Width() <= 0 || rect.Height() <= 0) return;
  // The smaller ratio makes the whole page fit without distortion. A page of 400 by 200 in an area
  // of 200 by 200 has ratios 0.5 and 1, so it is drawn at 200 by 100 and moved down by 50 to sit
  // in the middle.
  const double scale = std::min(double(rect.Width()) / page.cx, double(rect.Height()) / page.cy);
  const int width = int(page.cx * scale);
  const int height = int(page.cy * scale);
  const CPoint corner(rect.left + (rect.Width() - width) / 2, rect.top + (rect.Height() - height) / 2);
  const CRect target(corner.x, corner.y, corner.x + width, corner.y + height);
  const int side = PreviewSide();
  m_pShown->DrawSheetPreview(0, side, target, &dc, false);
  const CXmlPage* first = m_pShown->GetPage(0);
  // The contour is drawn after the sheet and into the same target, so it lies on top of the page
  // and matches its scale.
  if (auto* category = dynamic_cast<CKVCategory*>(m_pShown->GetCategory()); category && first)
    category->DrawContour(&dc, first->GetUnitId(), target, false);
}
