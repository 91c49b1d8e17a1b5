/*
 * Runs a print wizard as a property sheet: the user picks a template on the first page, later
 * pages work on a private copy of it, and the chosen job goes to the print manager. The sheet owns
 * that copy and a single quick preview, which moves from page to page as the pages are shown. On
 * the first page a tree selection loads templates into a view, and window messages bring the
 * picked template, the loaded category and page changes back to the page's handlers. Replacing the
 * project goes through the sheet, which first makes the print manager, the preview and the other
 * pages let go of the old one.
 */
#include "calendar/PrintCalWizard.h"

#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "output/QuickPreview.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "templates/selection/TemplateWizardView.h"

IMPLEMENT_DYNAMIC(CPrintCalWSheet, CPropertySheet)
IMPLEMENT_DYNAMIC(CPrintCalWPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CPrintCalWPage1, CPrintCalWPage)

namespace {
constexpr unsigned IDS_PCW_CAPTION = 6090;
constexpr unsigned IDS_PCW_PRINT = 6091;
constexpr unsigned IDS_PCW_CANCEL = 6092;
constexpr unsigned IDS_PCW_NO_ALBUMS = 6093;
const kv::StringEntry kWizardTexts[] = {{IDS_PCW_CAPTION, "Druck Assistent"},
                                        {IDS_PCW_PRINT, "Drucken"},
                                        {IDS_PCW_CANCEL, "Abbrechen"},
                                        {IDS_PCW_NO_ALBUMS, "There are no available albums for print wizard."}};
const kv::StringRegistrar kWizardRegistrar(kWizardTexts);

// A style of 0 lacks WS_VISIBLE, so the control exists and can be measured but is not drawn.
constexpr DWORD kHidden = 0;
// The hidden group boxes are placeholders: the page reads their rectangles at run time to position
// the toolbar, the template view and the preview. Moving one here moves the real window with it.
const DialogTemplate kPage1Template{
    DS_SETFONT | WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    420,
    250,
    "Vorlage",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Kategorien: ", 7, 7, 120, 9, WS_VISIBLE | SS_LEFT},
     {IDC_PCW_CATEGORIES, "SysTreeView32", "", 7, 18, 120, 208,
      WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_SHOWSELALWAYS},
     {IDC_PCW_PROGRESS, "msctls_progress32", "", 7, 232, 120, 10, kHidden},
     {0xFFFF, "STATIC", "Vorlagen: ", 134, 7, 130, 9, WS_VISIBLE | SS_LEFT},
     {IDC_PCW_TEMPLATES_PLACE, "BUTTON", "Vorlagen: ", 134, 18, 130, 224, BS_GROUPBOX | kHidden},
     {IDC_PCW_TOOLBAR_PLACE, "BUTTON", "", 272, 7, 141, 15, BS_GROUPBOX | kHidden},
     {IDC_PCW_PREVIEW_PLACE, "BUTTON", "", 272, 24, 141, 218, BS_GROUPBOX | kHidden}}};
const kv::DialogTemplateRegistration kPage1Registration(IDD_PRINTCAL_PAGE1, kPage1Template);

// The working project's current page; -1 without a project.
int CurrentPageOf(const CXmlProject* project) { return project ? project->GetCurrentPageIndex() : -1; }

// The front side of the project's current page, or null.
CXmlSheet* CurrentFrontSide(const CXmlProject* project) {
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  return page ? page->GetSheet(0) : nullptr;
}
}  // namespace

// ---- the sheet ----------------------------------------------------------------------------

CPrintCalWSheet::CPrintCalWSheet(CWnd* parent) : CPropertySheet(kv::LoadString(IDS_PCW_CAPTION), parent) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
  // The pages get the address of the pointer, not its value, because the preview is only created
  // in OnInitDialog and goes back to null when the sheet is destroyed.
  m_page1.SetPreviewRef(&m_pPreview);
  m_page2.SetPreviewRef(&m_pPreview);
}

// Covers a preview that OnDestroy did not already remove. The product type is merely dropped,
// since the sheet does not own it.
CPrintCalWSheet::~CPrintCalWSheet() {
  m_pPrjType = nullptr;
  if (m_pPreview) {
    if (m_pPreview->m_hWnd) m_pPreview->DestroyWindow();
    delete m_pPreview;
    m_pPreview = nullptr;
  }
}

BOOL CPrintCalWSheet::OnInitDialog() {
  // The quick preview exists before the first page is shown.
  m_pPreview = new CQuickPreview;
  BOOL result = FALSE;
  // A preview that cannot be created does not stop the wizard: the pointer returns to null, and
  // the code that uses it tests for that.
  if (!m_pPreview->CreatePreview(this)) {
    delete m_pPreview;
    m_pPreview = nullptr;
  }
  result = CPropertySheet::OnInitDialog();
  // The buttons can be renamed only after the base class has set up the sheet.
  if (CWnd* finish = GetDlgItem(ID_WIZFINISH)) finish->SetWindowText(kv::LoadString(IDS_PCW_PRINT));
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetWindowText(kv::LoadString(IDS_PCW_CANCEL));
  return result;
}

void CPrintCalWSheet::OnDestroy() {
  CPropertySheet::OnDestroy();
  if (m_pPreview) {
    if (m_pPreview->m_hWnd) m_pPreview->DestroyWindow();
    delete m_pPreview;
    // Clearing the pointer keeps the destructor from deleting the preview a second time.
    m_pPreview = nullptr;
  }
}

LRESULT CPrintCalWSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TPLNAV_NAVIGATE) {
    CPropertyPage* page = GetActivePage();
    // The navigation message is passed on to the active page, whose answer becomes the sheet's
    // own; without a page window the answer is 0.
    return page && page->m_hWnd ? page->SendMessage(message, wParam, lParam) : 0;
  }
  // The print button of page 3's preview while it fills the sheet: "Drucken".
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && IsWizardMode()) {
    // On any other page IDOK is swallowed, so it cannot close the wizard before page 3 is reached.
    if (GetActivePage() != &m_page3) return 0;
    return CPropertySheet::WindowProc(WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
  }
  if (message == WM_PCW_FINISH_PAGE) {
    // Ends the dialog with the same code as the finish button, the only result
    // PrintWithCalendarWizard accepts for printing.
    if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) EndDialog(int(ID_WIZFINISH));
    return 0;
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}

// Takes ownership of the project; null leaves the wizard without one. The order matters:
// everything that may still point to the old project is released before the move assignment
// destroys it.
void CPrintCalWSheet::SetProject(std::unique_ptr<CXmlProject> project) {
  if (CPrintManager* manager = CPrintManager::GetInstance()) {
    manager->SetPrjType(nullptr);
    manager->SetSheet(nullptr);
  }
  // The preview lets go of the old project before it goes.
  if (m_pPreview) m_pPreview->SetProject(nullptr);
  // A new project may come to lie where the old one was: no page may take it for the one
  // it last saw.
  m_page2.ResetPhotos();
  m_page3.ResetProject();
  m_pProject = std::move(project);
  if (m_pPreview) m_pPreview->SetProject(m_pProject.get());
  // Raises the change flag, so page 1 takes the long path through OnSetActive and draws its
  // templates again.
  SetChanged(&m_page1, true);
}

// The resets run only when the flag goes from false to true, and the reporting page is spared. For
// example, page 1 reporting a change on a clear flag resets pages 2 and 3, while a second report
// does nothing more. Passing false just clears the flag, which arms the resets again.
void CPrintCalWSheet::SetChanged(CPropertyPage* page, bool changed) {
  if (changed && !m_bChanged) {
    if (CPrintManager* manager = CPrintManager::GetInstance()) {
      manager->SetPrjType(nullptr);
      manager->SetSheet(nullptr);
    }
    if (page != &m_page2) m_page2.ResetPhotos();
    if (page != &m_page3) m_page3.ResetProject();
  }
  // A photo placed after page 3 was built makes it start over as well.
  if (changed && page == &m_page2) m_page3.ResetProject();
  m_bChanged = changed;
}

// Hands the shared preview to the page being shown and places it in that page's client
// coordinates.
void CPrintCalWSheet::PlacePreview(CPropertyPage* page, const CRect& rect) {
  if (!m_pPreview || !m_pPreview->m_hWnd || !page) return;
  CRect old;
  m_pPreview->GetWindowRect(&old);
  m_pPreview->SetParent(page);
  m_pPreview->SetWindowPos(&wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
  // The old rectangle is in screen coordinates and the new one in page coordinates, so only width
  // and height can be compared. The costly rebuild is skipped when the size stays the same.
  if (old.Width() != rect.Width() || old.Height() != rect.Height()) {
    m_pPreview->BuildPreviews();
    m_pPreview->RecalcLayout();
    m_pPreview->UpdateScrollBars();
  }
}

// Runs the wizard modally and prints afterwards. IDOK means that the wizard was finished, a
// printer was chosen, the print list was not empty and printing succeeded; every other outcome
// gives IDCANCEL.
int PrintWithCalendarWizard(CWnd* parent, CPrjType* type) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return IDCANCEL;
  CPrintCalWSheet sheet(parent);
  sheet.SetPrjType(type);
  sheet.SetWizardMode();
  if (sheet.DoModal() != intptr_t(ID_WIZFINISH)) return IDCANCEL;
  // The job is fetched from the sheet object, which outlives its windows until this function
  // returns.
  _tPRINT_INFO* job = sheet.GetPrintInfo();
  if (!job || !job->pPrinter || manager->GetPrintListCount() == 0) return IDCANCEL;
  manager->SetPrintMode(2);
  const bool printed = manager->Print(job);
  return printed ? IDOK : IDCANCEL;
}

// ---- every page ---------------------------------------------------------------------------

CPrintCalWSheet* CPrintCalWPage::Sheet() const { return dynamic_cast<CPrintCalWSheet*>(GetSheet()); }

// Gives a control's rectangle in the page's client coordinates. Hidden controls work too, which is
// what makes the placeholders usable.
CRect CPrintCalWPage::ControlRect(UINT id) const {
  CRect rect;
  if (CWnd* control = GetDlgItem(int(id))) {
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

// Moves the preview within this page. Unlike PlacePreview it does not change the parent, so the
// preview must already belong to this page for the coordinates to match.
void CPrintCalWPage::MovePreview(const CRect& rect, bool updateScrollBars) {
  CQuickPreview* preview = GetPreview();
  if (!preview || !preview->m_hWnd) return;
  CRect now;
  preview->GetWindowRect(&now);
  ScreenToClient(&now);
  if (now == rect) return;
  preview->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // A pure move needs no new pictures; only a changed size leads to the rebuild.
  if (now.Size() == rect.Size()) return;
  preview->BuildPreviews();
  preview->RecalcLayout();
  if (updateScrollBars) preview->UpdateScrollBars();
}

// ---- page 1 -------------------------------------------------------------------------------

CPrintCalWPage1::CPrintCalWPage1() : CPrintCalWPage(IDD_PRINTCAL_PAGE1) {}

CPrintCalWPage1::~CPrintCalWPage1() = default;

// With the strip, the preview also takes the toolbar's place. In the template's units the strip
// covers 7 to 22 and the preview place 24 to 242 vertically, so the union runs from 7 to 242 and
// the height grows from 218 to 235.
CRect CPrintCalWPage1::PreviewRect(bool withStrip) const {
  CRect rect = ControlRect(IDC_PCW_PREVIEW_PLACE);
  if (withStrip) rect.UnionRect(rect, ControlRect(IDC_PCW_TOOLBAR_PLACE));
  return rect;
}

BOOL CPrintCalWPage1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_PCW_CATEGORIES, this);
  m_progress.SubclassDlgItem(IDC_PCW_PROGRESS, this);
  // Posted rather than sent, so it is handled after the sheet has finished setting itself up. The
  // first page offers no way back.
  if (GetSheet()) GetSheet()->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
  if (CWnd* strip = GetDlgItem(IDC_PCW_TOOLBAR_PLACE)) {
    CRect rect;
    strip->GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (!m_toolBar.CreateBar(this, rect, false)) {
      // Without the toolbar the page is unusable, so the whole wizard ends as cancelled.
      if (GetSheet()) GetSheet()->EndDialog(IDCANCEL);
      return TRUE;
    }
  }
  if (CWnd* place = GetDlgItem(IDC_PCW_TEMPLATES_PLACE)) {
    CRect rect;
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_pView = new CTemplateWizardView;
    if (!m_pView->CreateEx(WS_EX_CLIENTEDGE, nullptr, "PrintWizardView", WS_CHILD | WS_VISIBLE, rect, this, 1000)) {
      delete m_pView;
      m_pView = nullptr;
      if (GetSheet()) GetSheet()->EndDialog(IDCANCEL);
      return FALSE;
    }
  }
  // Without its pictures the tree shows the products' names alone.
  if (m_treeImages.Create("res_manager_tree", 16, 1, RGB(255, 0, 255)))
    m_tree.SetImageList(&m_treeImages, TVSIL_NORMAL);
  else
    m_treeImages.DeleteImageList();
  if (!FillCategoryTree()) kv::ShowMessage(kv::LoadString(IDS_PCW_NO_ALBUMS), kv::MB_OK);
  return TRUE;
}

// Lists only the categories that contain the wizard's album. False means that there is no product
// type, no tree window or no matching category; an empty album name matches nothing.
bool CPrintCalWPage1::FillCategoryTree() {
  CPrintCalWSheet* sheet = Sheet();
  CPrjType* type = sheet ? sheet->GetPrjType() : nullptr;
  if (!type || !m_tree.m_hWnd) return false;
  m_tree.DeleteAllItems();
  const std::string album = CTemplateWizardView::WizardAlbumName();
  for (CKVCategory* category : type->GetCategories(true)) {
    if (!category || album.empty() || !category->FindAlbumByName(album)) continue;
    HTREEITEM item = m_tree.InsertItem(category->GetName(), 0, 1);
    // The item holds a bare pointer that OnCategoryChanged reads back, so the categories must live
    // as long as the tree's items.
    m_tree.SetItemData(item, uintptr_t(category));
  }
  return m_tree.GetCount() > 0;
}

// Runs each time the page is shown. It selects a category if none is selected, fetches the
// preview, and redraws only when something changed since the last visit.
BOOL CPrintCalWPage1::OnSetActive() {
  CPrintCalWSheet* sheet = Sheet();
  if (!m_tree.GetSelectedItem()) {
    HTREEITEM first = m_tree.GetRootItem();
    if (!first) {
      kv::ShowMessage(kv::LoadString(IDS_PCW_NO_ALBUMS), kv::MB_OK);
      // The cancel is posted so that this activation can return before the sheet starts closing.
      if (sheet) sheet->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return FALSE;
    }
    // Selecting the item raises TVN_SELCHANGED, which reaches OnCategoryChanged and loads the
    // first category's templates.
    m_tree.SelectItem(first);
  }
  if (!sheet) return FALSE;
  sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
  if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->ShowWindow(SW_SHOW);
  sheet->PlacePreview(this, PreviewRect(!m_toolBar.IsWindowVisible()));
  CXmlProject* project = sheet->GetProject();
  CComboBox& combo = m_toolBar.GetPageCombo();
  const int selected = combo.m_hWnd ? combo.GetCurSel() : -1;
  // Must be read before SelectPageData moves the combo box: it is the page this page last showed.
  // If the combo stands at 1 and the project has since moved to 3, the two differ and the
  // templates are drawn again.
  const int remembered = selected >= 0 ? int(combo.GetItemData(selected)) : 0;
  if (project && combo.m_hWnd) m_toolBar.SelectPageData(uintptr_t(project->GetCurrentPageIndex()));
  if (!sheet->IsChanged() && project && project->GetCurrentPageIndex() == remembered)
    return CPropertyPage::OnSetActive();
  if (m_pView && m_pView->m_hWnd) m_pView->RenderAll();
  if (project) {
    project->Initialize(project->GetCurrentPageIndex(), -1, nullptr);
    if (CXmlSheet* side = CurrentFrontSide(project); side && GetPreview()) GetPreview()->ShowSheet(side);
  }
  sheet->SetChanged(this, false);
  return CPropertyPage::OnSetActive();
}

void CPrintCalWPage1::OnCategoryChanged() {
  HTREEITEM item = m_tree.GetSelectedItem();
  auto* category = item ? reinterpret_cast<CKVCategory*>(m_tree.GetItemData(item)) : nullptr;
  if (category && m_pView && m_pView->m_hWnd) m_pView->LoadTemplates(category, true);
}

// A project enables Next and becomes the wizard's project, null removes the project and disables
// Next, and an object of another type is ignored.
LRESULT CPrintCalWPage1::OnTemplateSelected(CObject* object) {
  CPrintCalWSheet* sheet = Sheet();
  if (!sheet) return 0;
  DWORD buttons = 0;
  if (auto* chosen = dynamic_cast<CXmlProject*>(object)) {
    buttons = PSWIZB_NEXT;
    CXmlProject* current = sheet->GetProject();
    const std::string currentPath = current ? current->GetPathName() : std::string();
    // Picking the same template again keeps the present copy and the work done on it. The test for
    // a missing project is needed because its path counts as empty and would equal that of a
    // template without a path.
    if (!kv::EqualsNoCase(currentPath, chosen->GetPathName()) || !current) {
      // The new template opens at the page the old one was on; without a project, or with a
      // negative index, it opens at page 0.
      const int page = current ? std::max(current->GetCurrentPageIndex(), 0) : 0;
      std::unique_ptr<CXmlProject> clone = chosen->Clone(nullptr);
      if (clone) {
        // Set before the hand-over, so the preview receives the project already on the right page.
        clone->SetCurrentPage(page);
        sheet->SetProject(std::move(clone));
      }
    }
  } else if (!object) {
    sheet->SetProject(nullptr);
  } else {
    return 0;
  }
  sheet->PostMessage(PSM_SETWIZBUTTONS, 0, LPARAM(buttons));
  return 0;
}

// Refills the page combo box for a newly loaded category and fits the layout to it. Returns 2 if
// the object is not a category, otherwise 0.
LRESULT CPrintCalWPage1::OnCategoryLoaded(bool severalUnits, CObject* object) {
  auto* category = dynamic_cast<CKVCategory*>(object);
  if (!category) return 2;
  CComboBox& combo = m_toolBar.GetPageCombo();
  if (combo.m_hWnd) {
    combo.ResetContent();
    for (int i = 0; i < category->GetUnitCount(); ++i) {
      const int index = combo.AddString(category->GetUnit(i)->GetName());
      // The unit's index is stored with the entry because OnSetActive compares this number, not
      // the list position, with the project's page.
      if (index >= 0) combo.SetItemData(index, uintptr_t(i));
    }
    if (combo.GetCount() > 0) combo.SetCurSel(0);
  }
  if (m_toolBar.m_hWnd) {
    m_toolBar.ShowWindow(severalUnits ? SW_SHOW : SW_HIDE);
    m_toolBar.UpdateWindow();
  }
  // With a single unit the toolbar is hidden and the preview grows into its space; with several it
  // shrinks back below the toolbar.
  MovePreview(PreviewRect(!severalUnits), true);
  return 0;
}

// Mode 1 changes the project's page and redraws the templates. Mode 2 leaves the project alone and
// only brings the combo box in line with the given page. In either case the preview then shows the
// front side of the project's current page.
LRESULT CPrintCalWPage1::OnNavigate(WPARAM how, LPARAM page) {
  CPrintCalWSheet* sheet = Sheet();
  CXmlProject* project = sheet ? sheet->GetProject() : nullptr;
  if (how == 1 && project) {
    project->SetCurrentPage(int(page));
    if (m_pView && m_pView->m_hWnd) {
      m_pView->RenderAll();
      m_pView->Invalidate();
    }
  } else if (how == 2) {
    m_toolBar.SelectPageData(uintptr_t(page));
  }
  if (CXmlSheet* side = CurrentFrontSide(project); side && GetPreview()) GetPreview()->ShowSheet(side);
  return 0;
}

BOOL CPrintCalWPage1::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_PCW_CATEGORIES && header->code == TVN_SELCHANGED) {
    OnCategoryChanged();
    *result = 0;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CPrintCalWPage1::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The navigation buttons act on the template view's own pages, not on the project's; without a
  // view they go to the base class.
  if (m_pView && m_pView->m_hWnd) {
    switch (LOWORD(wParam)) {
      case ID_TPLNAV_FIRST: m_pView->ShowFirstPage(); return TRUE;
      case ID_TPLNAV_PREVIOUS: m_pView->ShowPreviousPage(); return TRUE;
      case ID_TPLNAV_NEXT: m_pView->ShowNextPage(); return TRUE;
      case ID_TPLNAV_LAST: m_pView->ShowLastPage(); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPrintCalWPage1::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPrintCalWSheet* sheet = Sheet();
  CXmlProject* project = sheet ? sheet->GetProject() : nullptr;
  switch (message) {
    // The pointer travels in lParam as a CObject, so senders must convert to that base first; the
    // handlers find the real type with dynamic_cast.
    case WM_TPLWIZ_SELCHANGED: return OnTemplateSelected(reinterpret_cast<CObject*>(lParam));
    case WM_TPLWIZ_CATEGORY: return OnCategoryLoaded(wParam != 0, reinterpret_cast<CObject*>(lParam));
    case WM_TPLWIZ_PROGRESS_SETUP:
      if (m_progress.m_hWnd) {
        // The range is packed into wParam, and step and show command into lParam. Words 0 and 12
        // with step 1 give a bar that is full after twelve step messages.
        m_progress.SetRange32(LOWORD(wParam), HIWORD(wParam));
        m_progress.SetPos(LOWORD(wParam));
        m_progress.SetStep(LOWORD(lParam));
        m_progress.ShowWindow(HIWORD(lParam));
      }
      return 0;
    case WM_TPLWIZ_PROGRESS_STEP:
      if (m_progress.m_hWnd) m_progress.StepIt();
      return 0;
    case WM_TPLWIZ_SET_PAGE:
      // Only stores the page; redrawing is left to the navigation message.
      if (project) project->SetCurrentPage(int(wParam));
      return 0;
    case WM_TPLWIZ_GET_PAGE: return CurrentPageOf(project);
    case WM_TPLWIZ_GET_PAGE_COUNT: return project ? project->GetPageCount() : 0;
    case WM_TPLNAV_NAVIGATE: return OnNavigate(wParam, lParam);
    default: break;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CPrintCalWPage1::OnDestroy() {
  CPropertyPage::OnDestroy();
  // The view is a child window and still exists at this point. Clearing the pointer afterwards
  // makes the checks in the other handlers skip it if a late message arrives.
  if (m_pView && m_pView->m_hWnd) m_pView->DestroyWindow();
  m_pView = nullptr;
}
