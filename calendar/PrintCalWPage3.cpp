// The wizard's print page: paper, printer, options and the pages of the calendar that go
// into the print manager's print list, with the print preview beside them.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "calendar/PrintCalWizard.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProjectName.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "output/PrintSettings.h"
#include "output/PrinterFile.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

// Prepares the print job of the calendar and shows it in an embedded print preview. Activating the
// page with a new project runs Rebuild, which clones the project, loads the papers that fit and
// fills the print manager's list with pages of the clone. Nearly each later choice ends in
// ExchangePrintInfo(true), which reads the controls, writes the job record m_pPrintInfo, sets up
// the printer and redraws the preview. The print list, the job's pSheet and the preview all lean
// on the clone m_pPrintCopy, so the list is reset before the clone is replaced or destroyed. The
// current printer and the print list are shared through the print manager.
IMPLEMENT_DYNAMIC(CPrintCalWPage3, CPrintCalWPage)

namespace {
constexpr unsigned IDS_PCW_NO_PRINTER = 6096;
constexpr unsigned IDS_PCW_NO_PAPER = 6097;
constexpr unsigned IDS_PCW_BAD_RANGE = 6098;
constexpr unsigned IDS_PCW_SIDES_BOTH = 6099;
constexpr unsigned IDS_PCW_SIDES_FRONT = 6100;
constexpr unsigned IDS_PCW_SIDES_BACK = 6101;
const kv::StringEntry kPrintPageTexts[] = {
    {IDS_PCW_NO_PRINTER, "Kein Drucker installiert!"},
    {IDS_PCW_NO_PAPER, "Für diese Kategorie gibt es kein passendes Papierformat"},
    {IDS_PCW_BAD_RANGE, "This is not a valid print range."},
    {IDS_PCW_SIDES_BOTH, "beide"},
    {IDS_PCW_SIDES_FRONT, "nur Vorderseite"},
    {IDS_PCW_SIDES_BACK, "nur Rückseite"}};
const kv::StringRegistrar kPrintPageRegistrar(kPrintPageTexts);

constexpr DWORD kShown = WS_VISIBLE;
// ES_NUMBER takes digits alone. The overfill field accepts -9 to 9, so the template spells out its
// style without that flag.
constexpr DWORD kEdit = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | kShown;
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | kShown;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | kShown;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | kShown;
constexpr DWORD kLabel = SS_LEFT | kShown;
// The side controls lack WS_VISIBLE because Rebuild shows them for pages with more than one sheet.
// WS_GROUP on "All Pages" starts the group in which the three radio buttons exclude one another.
const DialogTemplate kPage3Template{
    DS_SETFONT | WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    420,
    250,
    "Drucken",
    "MS Sans Serif",
    8,
    {{IDC_PCW_PREVIEW_PLACE, "BUTTON", "Vorschau", 7, 7, 220, 236, BS_GROUPBOX},
     {0xFFFF, "STATIC", "Papier Info:", 234, 7, 80, 9, kLabel},
     {IDC_PCW_PRODUCERS, "COMBOBOX", "", 234, 17, 179, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown},
     {IDC_PCW_FORMATS, "LISTBOX", "", 234, 33, 179, 40, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown},
     {0xFFFF, "STATIC", "Drucker:", 234, 77, 80, 9, kLabel},
     {IDC_PCW_PRINTERS, "COMBOBOX", "", 234, 87, 120, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown},
     {IDC_PCW_PROPERTIES, "BUTTON", "Eigenschaften", 357, 86, 56, 14, BS_PUSHBUTTON | WS_TABSTOP | kShown},
     {0xFFFF, "STATIC", "Überfüllung (%):", 234, 106, 64, 9, kLabel},
     {IDC_PCW_OVERFILL, "EDIT", "0", 300, 104, 30, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown},
     {IDC_PCW_OVERFILL_SPIN, "msctls_updown32", "", 330, 104, 10, 12, kSpin},
     {IDC_PCW_SIDES_LABEL, "STATIC", "Vorder-/Rückseite:", 234, 121, 74, 9, SS_LEFT},
     {IDC_PCW_SIDES, "COMBOBOX", "", 310, 119, 103, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
     {0xFFFF, "STATIC", "Kopien:", 234, 137, 54, 9, kLabel},
     {IDC_PCW_COPIES, "EDIT", "", 290, 135, 30, 12, kEdit},
     {IDC_PCW_COPIES_SPIN, "msctls_updown32", "", 320, 135, 10, 12, kSpin},
     {0xFFFF, "STATIC", "Erste Position:", 234, 152, 54, 9, kLabel},
     {IDC_PCW_FIRST, "EDIT", "", 290, 150, 30, 12, kEdit},
     {IDC_PCW_FIRST_SPIN, "msctls_updown32", "", 320, 150, 10, 12, kSpin},
     {0xFFFF, "STATIC", "Dokument:", 234, 167, 54, 9, kLabel},
     {IDC_PCW_COUNT, "EDIT", "", 290, 165, 30, 12, kEdit | ES_READONLY},
     {IDC_PCW_COUNT_SPIN, "msctls_updown32", "", 320, 165, 10, 12, kSpin},
     {IDC_PCW_MIRROR, "BUTTON", "Spiegelverkehrt", 334, 135, 79, 10, kCheck},
     {IDC_PCW_CONTOUR, "BUTTON", "Kontur drucken", 334, 147, 79, 10, kCheck},
     {IDC_PCW_ROTATE, "BUTTON", "180° drehen", 334, 159, 79, 10, kCheck},
     {IDC_PCW_COLLATE, "BUTTON", "Sortieren", 334, 171, 79, 10, kCheck},
     {IDC_PCW_GRAYSCALE, "BUTTON", "Graustufen", 334, 183, 79, 10, kCheck},
     {0xFFFF, "BUTTON", "Page Range:", 234, 196, 179, 47, BS_GROUPBOX | kShown},
     {IDC_PCW_ALL_PAGES, "BUTTON", "All Pages", 240, 207, 70, 10, kRadio | WS_GROUP},
     {IDC_PCW_CURRENT_PAGE, "BUTTON", "Current Page", 320, 207, 80, 10, kRadio},
     {IDC_PCW_PAGE_RANGE, "BUTTON", "Pages: ", 240, 222, 40, 10, kRadio},
     {IDC_PCW_RANGE_TEXT, "EDIT", "", 282, 221, 124, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown}}};
const kv::DialogTemplateRegistration kPage3Registration(IDD_PRINTCAL_PAGE3, kPage3Template);

bool IsChecked(const CDialog* page, UINT id) { return page->IsDlgButtonChecked(int(id)) == BST_CHECKED; }

// How many entries of the print list are pages of `project`.
size_t EntriesOf(const std::vector<CXmlPage*>& list, const CBaseProject* project) {
  return size_t(std::count_if(list.begin(), list.end(),
                              [project](CXmlPage* page) { return page && page->GetProject() == project; }));
}
}  // namespace

CPrintCalWPage3::CPrintCalWPage3()
    : CPrintCalWPage(IDD_PRINTCAL_PAGE3),
      m_pPrintInfo(std::make_unique<_tPRINT_INFO>()),
      m_pPageTypes(std::make_unique<CPrinterPageTypeList>()) {
  // The preview frame is given the address of this pointer, not a copy, so it has to stay valid as
  // long as the frame does.
  m_pPrintInfoRef = m_pPrintInfo.get();
  // 3 stands for both sides, 1 for the front and 2 for the back, the same numbers OnInitDialog
  // attaches to the entries of the sides combo.
  m_pPrintInfo->nSides = 3;
  // The photos the user put in go to print with their placeholders.
  m_pPrintInfo->bPlaceholders = 1;
}

CPrintCalWPage3::~CPrintCalWPage3() {
  // The print list names pages of the print copy, which goes now.
  if (CPrintManager* manager = CPrintManager::GetInstance(); manager && m_pPrintCopy) {
    // A list without pages of this copy belongs to somebody else and is left alone.
    if (EntriesOf(manager->GetPrintList(), m_pPrintCopy.get()) > 0) manager->ResetPrintList();
  }
  if (m_pPrintInfo->pPrinter) m_pPrintInfo->pPrinter->Close();
  // The page owns this paper: it is the clone made by Rebuild or SelectPaperFormat, not an entry
  // of m_pPageTypes, so deleting it does not touch that list.
  delete m_pPrintInfo->pPageType;
  delete m_pPrintInfo->pSheetDC;
}

// The places on one sheet of paper: 5 rows and 2 columns give 10. The result is at least 1, even
// without a paper, which keeps clamp(first, 1, Positions()) valid.
int CPrintCalWPage3::Positions() const {
  const CPrinterPageType* paper = m_pPrintInfo->pPageType;
  return paper ? std::max(1, paper->m_nRows * paper->m_nColumns) : 1;
}

BOOL CPrintCalWPage3::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_producers.SubclassDlgItem(IDC_PCW_PRODUCERS, this);
  m_formats.SubclassDlgItem(IDC_PCW_FORMATS, this);
  m_printers.SubclassDlgItem(IDC_PCW_PRINTERS, this);
  m_sides.SubclassDlgItem(IDC_PCW_SIDES, this);
  m_overfillSpin.SubclassDlgItem(IDC_PCW_OVERFILL_SPIN, this);
  m_copiesSpin.SubclassDlgItem(IDC_PCW_COPIES_SPIN, this);
  m_firstSpin.SubclassDlgItem(IDC_PCW_FIRST_SPIN, this);
  m_countSpin.SubclassDlgItem(IDC_PCW_COUNT_SPIN, this);
  const std::pair<unsigned, int> sides[] = {{IDS_PCW_SIDES_BOTH, 3}, {IDS_PCW_SIDES_FRONT, 1}, {IDS_PCW_SIDES_BACK, 2}};
  // ExchangePrintInfo copies the item data into the job's nSides as it is. Entry 0, chosen below,
  // carries the 3 the constructor has set.
  for (const auto& [text, data] : sides) m_sides.SetItemData(m_sides.AddString(kv::LoadString(text)), uintptr_t(data));
  m_sides.SetCurSel(0);
  if (!FillComboPrinters()) {
    kv::ShowMessage(kv::LoadString(IDS_PCW_NO_PRINTER), kv::MB_OK | kv::MB_ICONINFORMATION);
    WriteLog("ERROR: on FillComboPrinters\n");
    if (GetSheet()) GetSheet()->EndDialog(IDCANCEL);
    return TRUE;
  }
  CRect rect;
  if (CWnd* place = GetDlgItem(IDC_PCW_PREVIEW_PLACE)) {
    place->GetWindowRect(&rect);
    ScreenToClient(&rect);
    place->ShowWindow(SW_HIDE);
  }
  // The frame gets the addresses of both pointers and so can follow when SelectPrinter changes
  // m_pPrinter. The rectangle had to be converted to client coordinates first, since the frame
  // becomes a child of this page.
  m_pFrame = EmbedPrintPreview(this, rect, &m_pPrintInfoRef, &m_pPrinter);
  if (!m_pFrame) {
    WriteLog("InitDialog ended with error.InitPreviewFrame\n");
    if (GetSheet()) GetSheet()->EndDialog(IDCANCEL);
    return TRUE;
  }
  // These limits are the ones ExchangePrintInfo clamps typed numbers to, -9 to 9 and 1 to 255.
  // Change both together.
  m_overfillSpin.SetRange32(-9, 9);
  m_overfillSpin.SetPos32(m_nOverfill);
  m_copiesSpin.SetRange32(1, 255);
  m_copiesSpin.SetPos32(m_nCopies);
  CheckRadioButton(int(IDC_PCW_ALL_PAGES), int(IDC_PCW_PAGE_RANGE), int(IDC_PCW_ALL_PAGES));
  EnableRange(false);
  CheckDlgButton(int(IDC_PCW_COLLATE), m_bCollate ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

bool CPrintCalWPage3::FillComboPrinters() {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || manager->LoadPrinters(false) != 0) return false;
  CPrinterObjectList& targets = manager->GetPrinterList();
  if (targets.GetCount() == 0) return false;
  m_printers.ResetContent();
  // The image-file target has no pages to print a calendar on; it comes last.
  for (int i = 0; i < targets.GetCount(); ++i)
    if (!dynamic_cast<CPrinterImageFile*>(targets.GetAt(i))) m_printers.AddString(targets.GetAt(i)->GetPrinterName());
  // From here on a combo index serves as the manager's printer index, also in SelectPrinter. That
  // holds because the skipped target is last: with targets A, B and the image file, the combo has
  // A at 0 and B at 1, as the manager does.
  m_printers.SetCurSel(manager->ChooseListedPrinter(m_printers.GetCount()));
  m_pPrinter = manager->GetCurrentPrinter();
  LoadStoredPrintOffsets(m_pPrinter);
  WriteLog("Print wizard: printer %s\n", m_pPrinter ? m_pPrinter->GetPrinterName().c_str() : "");
  return true;
}

void CPrintCalWPage3::SelectPrinter(int index) {
  CPrintManager* manager = CPrintManager::GetInstance();
  // The tests run in order: SetCurrentPrinter is reached just for a valid index that differs from
  // the current one, so choosing the same printer again changes nothing.
  if (!manager || index < 0 || index == manager->GetCurrentPrinterIndex() || !manager->SetCurrentPrinter(index)) return;
  m_pPrinter = manager->GetCurrentPrinter();
  if (!m_pPrinter) return;
  // The target opened for the former printer is closed, so that CreatePrinterDC, called through
  // ExchangePrintInfo below, sets up the new one.
  if (m_pPrintInfo->pPrinter) m_pPrintInfo->pPrinter->Close();
  LoadStoredPrintOffsets(m_pPrinter);
  m_nOverfill = manager->GetOverfill(m_pPrinter->GetDriverName());
  // The overfill is kept per driver. It must be in the field before ExchangePrintInfo(true) runs,
  // because that reads the field back and would otherwise overwrite the new printer's value with
  // the old one's.
  ShowOverfill();
  if (m_printers.GetCurSel() != index) m_printers.SetCurSel(index);
  ExchangePrintInfo(true);
}

void CPrintCalWPage3::ShowOverfill() {
  if (!m_hWnd) return;
  // TRUE makes the control treat the number as signed, so -3 survives the cast to UINT and is
  // shown as -3.
  SetDlgItemInt(int(IDC_PCW_OVERFILL), UINT(m_nOverfill), TRUE);
  if (m_overfillSpin.m_hWnd) m_overfillSpin.SetPos32(m_nOverfill);
}

void CPrintCalWPage3::OnPrinterProperties() {
  const CPrinterPageType* paper = m_pPrintInfo->pPageType;
  if (!m_pPrinter || !paper || !ConfigurePrinterForPaper(this, *m_pPrinter, *paper)) return;
  // The target was opened with the former settings; closing it makes CreatePrinterDC open it with
  // those just chosen.
  if (m_pPrintInfo->pPrinter) m_pPrintInfo->pPrinter->Close();
  if (CreatePrinterDC(m_pPrinter, m_pPrintInfo.get())) RefreshPreview();
}

// Switches between the preview inside the page and the preview over the whole sheet. The state is
// not stored but read from the windows: if neither the page nor the sheet is maximized, the next
// state is full screen.
void CPrintCalWPage3::OnToggleFullScreen() {
  CPropertySheet* sheet = GetSheet();
  if (!sheet || !m_pFrame || !m_pFrame->m_hWnd) return;
  const bool full = !IsZoomed() && !sheet->IsZoomed();
  if (full) {
    sheet->ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    sheet->ShowWindow(SW_MAXIMIZE);
    // The buttons go; the ones that were there come back with the page.
    m_hiddenSheetButtons.clear();
    for (UINT id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, UINT(IDCANCEL), ID_WIZLINE})
      if (CWnd* button = sheet->GetDlgItem(int(id)); button && button->IsWindowVisible()) {
        button->ShowWindow(SW_HIDE);
        m_hiddenSheetButtons.push_back(id);
      }
    // The frame changes its parent before the page is hidden, since a child cannot be seen while
    // its parent is hidden. The way back shows the page first and then returns the frame to it.
    m_pFrame->SetParent(sheet);
    ShowWindow(SW_HIDE);
    CRect client;
    sheet->GetClientRect(&client);
    m_pFrame->SetWindowPos(&wndTop, client.left, client.top, client.Width(), client.Height(), SWP_SHOWWINDOW);
  } else {
    sheet->ModifyStyle(0, WS_SYSMENU, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    sheet->ShowWindow(SW_RESTORE);
    ShowWindow(SW_SHOW);
    m_pFrame->SetParent(this);
    CRect rect;
    if (CWnd* place = GetDlgItem(IDC_PCW_PREVIEW_PLACE)) {
      place->GetWindowRect(&rect);
      ScreenToClient(&rect);
    }
    m_pFrame->SetWindowPos(&wndTop, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    for (UINT id : m_hiddenSheetButtons)
      if (CWnd* button = sheet->GetDlgItem(int(id))) button->ShowWindow(SW_SHOW);
    m_hiddenSheetButtons.clear();
  }
  // The frame has its new size by now, so the view can be fitted to it.
  m_pFrame->ShowFullViewState(full);
  m_pFrame->ReapplyBestView();
}

BOOL CPrintCalWPage3::OnSetActive() {
  CPrintCalWSheet* sheet = Sheet();
  if (!sheet) return FALSE;
  CXmlProject* project = sheet->GetProject();
  if (project && project == m_pProject) {
    // The user may have gone to another page in an earlier step, so "Current Page" is worked out
    // again. The other choices do not depend on the current page.
    if (IsChecked(this, IDC_PCW_CURRENT_PAGE)) OnCurrentPage();
  } else if (project && !Rebuild(project)) {
    // The step before stays, with its buttons.
    return FALSE;
  }
  sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

BOOL CPrintCalWPage3::OnWizardFinish() {
  // A printer that cannot print to the edge cuts what lies in its margin: the user decides
  // before anything is printed, as "Drucken" of the editor asks.
  CPrintManager* manager = CPrintManager::GetInstance();
  _tPRINT_INFO& job = *m_pPrintInfo;
  // Without a printer or a paper there is no margin to ask about, and the base class alone handles
  // the finish.
  if (manager && m_pPrinter && job.pPageType) {
    // A target closed for new settings is set up again as the print would; a paper it
    // cannot take has been told, and the wizard stays.
    if (!CreatePrinterDC(m_pPrinter, &job)) return FALSE;
    if (!ConfirmPrintIntoMargin(job, manager->GetPrintList())) return FALSE;
  }
  return CPrintCalWPage::OnWizardFinish();
}

bool CPrintCalWPage3::Rebuild(CXmlProject* project) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return false;
  // Motifs the user collected for a print of their own go only when the user says so.
  const std::vector<CXmlPage*>& list = manager->GetPrintList();
  // Fewer entries of our copy than entries in all means some are foreign: 12 of our pages in a
  // list of 14 ask the user. An empty list does not ask, and "no" leaves the list as it was.
  if (EntriesOf(list, m_pPrintCopy.get()) < list.size() && !manager->ConfirmNewPrintList()) return false;
  // The print list lets go of the old copy before it goes.
  manager->ResetPrintList();
  manager->SetPrintMode(2);
  manager->NewMotifPages();
  m_pProject = project;
  // ParsePageRange refuses a text equal to the last one read. Forgetting it lets the same range be
  // applied to the new copy.
  m_strLastRange.clear();
  // The calendar prints under its design's name; the copy of a design has no file name.
  m_pPrintInfo->strDocName = project->GetTitle().empty() ? kv::ProjectDisplayName(project) : project->GetTitle();
  m_pPrintCopy = project->Clone(nullptr);
  if (!m_pPrintCopy) return false;
  m_pPrintCopy->Initialize(-1, -1, nullptr);
  // GetCurrentPageIndex may be negative when no page is current; the first page then stands for
  // the sheet size and the number of sides.
  const int current = std::max(project->GetCurrentPageIndex(), 0);
  // Points into m_pPrintCopy, so it has to be set anew whenever the copy is replaced.
  // ExchangePrintInfo derives the scale from its size.
  m_pPrintInfo->pSheet = m_pPrintCopy->GetPage(current);
  const bool twoSided = m_pPrintInfo->pSheet && m_pPrintInfo->pSheet->GetSheetCount() > 1;
  for (UINT id : {IDC_PCW_SIDES, IDC_PCW_SIDES_LABEL})
    if (CWnd* control = GetDlgItem(int(id))) control->ShowWindow(twoSided ? SW_SHOW : SW_HIDE);

  // The paper the user chose last time for this product.
  std::string preferredProducer, preferredFormat;
  auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  if (category && category->GetPrjType()) {
    if (const CPrintSettings* stored =
            manager->GetPrintSettingsList().Find(category->GetPrjType()->GetId(), category->GetId())) {
      preferredProducer = stored->GetProducer();
      preferredFormat = stored->GetFormat();
    }
  }
  m_pPageTypes = std::make_unique<CPrinterPageTypeList>();
  if (!LoadCategoryPageTypes(category, *m_pPageTypes)) {
    WriteLog("ERROR: on LoadPageTypes\n");
    kv::ShowMessage(kv::LoadString(IDS_PCW_NO_PAPER), kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  m_producers.ResetContent();
  // Many papers share a producer. The combo gets one entry for each, in the order they first
  // appear.
  std::vector<std::string> seen;
  for (int i = 0; i < m_pPageTypes->GetCount(); ++i) {
    const std::string& producer = m_pPageTypes->GetAt(i)->m_strProducer;
    if (std::find(seen.begin(), seen.end(), producer) != seen.end()) continue;
    seen.push_back(producer);
    m_producers.AddString(producer);
  }
  // A stored preference that is not found leaves the first entry chosen, for the producer here and
  // for the format below.
  int producer = 0;
  for (int i = 0; i < m_producers.GetCount(); ++i)
    if (kv::EqualsNoCase(m_producers.GetLBText(i), preferredProducer)) producer = i;
  m_producers.SetCurSel(producer);
  // Reads the producer from the combo, so it must follow SetCurSel.
  FillListPaperFormats();
  int format = 0;
  for (int i = 0; i < m_formats.GetCount(); ++i)
    if (kv::EqualsNoCase(m_formats.GetText(i), preferredFormat)) format = i;
  m_formats.SetCurSel(m_formats.GetCount() > 0 ? format : -1);
  delete m_pPrintInfo->pPageType;
  m_pPrintInfo->pPageType = nullptr;
  if (auto* paper = static_cast<CPrinterPageType*>(m_formats.GetItemDataPtr(m_formats.GetCurSel())))
    m_pPrintInfo->pPageType = paper->Clone().release();

  m_nCopies = 1;
  // The start position of the last job comes back from the manager, limited by the paper just set:
  // a 9 kept from a larger grid becomes 8 on a sheet of 4 by 2.
  m_nFirst = std::clamp(manager->m_nLastFirst, 1, Positions());
  m_nDocuments = 0;
  if (m_firstSpin.m_hWnd) m_firstSpin.SetRange32(1, Positions());
  if (m_countSpin.m_hWnd) m_countSpin.SetRange32(1, 255);
  if (Sheet()) Sheet()->SetChanged(this, false);

  const bool several = m_pPrintCopy->GetPageCount() >= 2;
  // With one page the other two choices would mean the same, so the choice returns to all pages
  // and they are disabled.
  if (!several) CheckRadioButton(int(IDC_PCW_ALL_PAGES), int(IDC_PCW_PAGE_RANGE), int(IDC_PCW_ALL_PAGES));
  for (UINT id : {IDC_PCW_CURRENT_PAGE, IDC_PCW_PAGE_RANGE})
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(several);
  // Setting a radio button from code sends no click, so the handler of the chosen one is called
  // here. It fills the print list and, by way of ExchangePrintInfo, the job.
  if (IsChecked(this, IDC_PCW_PAGE_RANGE))
    OnPageRange();
  else if (IsChecked(this, IDC_PCW_CURRENT_PAGE))
    OnCurrentPage();
  else
    OnAllPages();
  WriteLog("Print wizard: %d pages to print\n", m_nDocuments);
  return true;
}

// Fills the formats list for the chosen producer but selects nothing; Rebuild and SelectProducer
// choose an entry afterwards. Without a producer the list stays as it is.
void CPrintCalWPage3::FillListPaperFormats() {
  const int index = m_producers.GetCurSel();
  if (index < 0) {
    WriteLog("ERROR: FillListPaperFormats nCurSel = %d\n\n", index);
    return;
  }
  const std::string producer = m_producers.GetLBText(index);
  m_formats.ResetContent();
  m_pPageTypes->SortByDescription(true);
  for (int i = 0; i < m_pPageTypes->GetCount(); ++i) {
    CPrinterPageType* paper = m_pPageTypes->GetAt(i);
    if (!kv::EqualsNoCase(paper->m_strProducer, producer)) continue;
    const int added = m_formats.AddString(paper->m_strDescription);
    // The item data points at the entry in m_pPageTypes and is good only while that list exists.
    // The job therefore takes a clone of the paper.
    if (added >= 0) m_formats.SetItemDataPtr(added, paper);
  }
}

void CPrintCalWPage3::SelectProducer(int index) {
  if (index < 0 || index >= m_producers.GetCount()) return;
  m_producers.SetCurSel(index);
  FillListPaperFormats();
  // A producer without formats passes -1, for which SelectPaperFormat does nothing and the job
  // keeps its paper.
  SelectPaperFormat(m_formats.GetCount() > 0 ? 0 : -1);
}

void CPrintCalWPage3::SelectPaperFormat(int index) {
  auto* paper = index >= 0 ? static_cast<CPrinterPageType*>(m_formats.GetItemDataPtr(index)) : nullptr;
  if (!paper) return;
  if (m_formats.GetCurSel() != index) m_formats.SetCurSel(index);
  const CPrinterPageType* old = m_pPrintInfo->pPageType;
  // The printer is set up again just when the orientation or the paper format changes; two layouts
  // on the same sheet keep the open target. The comparison has to come before the delete, as old
  // is the job's own paper.
  if (!old || old->IsPortrait() != paper->IsPortrait() || !kv::EqualsNoCase(old->m_strPaperFormat, paper->m_strPaperFormat))
    if (m_pPrintInfo->pPrinter) m_pPrintInfo->pPrinter->Close();
  delete m_pPrintInfo->pPageType;
  m_pPrintInfo->pPageType = paper->Clone().release();
  // A new paper may have fewer places: start 9 becomes 8 when 8 are left. ExchangePrintInfo limits
  // the number in the field in the same way.
  m_nFirst = std::min(m_nFirst, Positions());
  if (m_firstSpin.m_hWnd) m_firstSpin.SetRange32(1, Positions());
  ExchangePrintInfo(true);
}

// With true the numbers go from the controls to the members, from there to the job, and back to
// the controls, which then show the clamped values. With false the members are taken from the job
// instead. The printer is set up and the preview redrawn at the end of the first way, so callers
// make their own changes before.
void CPrintCalWPage3::ExchangePrintInfo(bool toRecord) {
  _tPRINT_INFO& job = *m_pPrintInfo;
  if (!toRecord) {
    m_nCopies = job.nCopies;
    m_nFirst = job.nFirst;
    m_nDocuments = job.nLast - job.nFirst + 1;
    m_nOverfill = job.nOverfill;
    ShowOverfill();
    return;
  }
  if (m_hWnd) {
    BOOL ok = FALSE;
    const int copies = int(GetDlgItemInt(int(IDC_PCW_COPIES), &ok, FALSE));
    // A field that is empty or holds no number leaves the last good value in place; 300 copies
    // become 255.
    if (ok) m_nCopies = std::clamp(copies, 1, 255);
    const int first = int(GetDlgItemInt(int(IDC_PCW_FIRST), &ok, FALSE));
    if (ok) m_nFirst = std::clamp(first, 1, Positions());
    const int overfill = int(GetDlgItemInt(int(IDC_PCW_OVERFILL), &ok, TRUE));
    if (ok) m_nOverfill = std::clamp(overfill, -9, 9);
    m_bMirror = IsChecked(this, IDC_PCW_MIRROR);
    m_bContour = IsChecked(this, IDC_PCW_CONTOUR);
    m_bRotate = IsChecked(this, IDC_PCW_ROTATE);
    m_bCollate = IsChecked(this, IDC_PCW_COLLATE);
    m_bGrayscale = IsChecked(this, IDC_PCW_GRAYSCALE);
    const int side = m_sides.GetCurSel();
    if (side >= 0) job.nSides = int(m_sides.GetItemData(side));
  }
  job.nCopies = m_nCopies;
  job.nOverfill = m_nOverfill;
  job.nFirst = m_nFirst;
  // Both ends count: first position 3 and 12 documents give last position 14, and 14 - 3 + 1 gives
  // the 12 back in the other direction. Without documents the last position equals the first.
  job.nLast = m_nFirst + std::max(m_nDocuments, 1) - 1;
  uint32_t flags = 0;
  if (m_bMirror) flags |= kPrintJobMirror;
  if (m_bContour) flags |= kPrintJobContour;
  if (m_bRotate) flags |= kPrintJobTurn;
  if (m_bCollate) flags |= kPrintJobCollate;
  if (m_bGrayscale) flags |= kPrintJobGrayscale;
  job.dwFlags = flags;
  if (job.pSheet && job.pPageType) {
    const CSize size = job.pSheet->GetSize();
    // A percentage of the page's size: a paper width of 210 and a page width of 2100 give 10. A
    // side of zero keeps the former scale and avoids a division by zero.
    if (size.cx > 0) job.fScaleX = job.pPageType->m_fWidth * 100 / float(size.cx);
    if (size.cy > 0) job.fScaleY = job.pPageType->m_fHeight * 100 / float(size.cy);
  }
  // Kept in the manager, so that Rebuild can start from the same position when the next project
  // comes.
  if (CPrintManager* manager = CPrintManager::GetInstance()) manager->m_nLastFirst = m_nFirst;
  if (m_hWnd) {
    SetDlgItemInt(int(IDC_PCW_COPIES), UINT(m_nCopies), FALSE);
    SetDlgItemInt(int(IDC_PCW_FIRST), UINT(m_nFirst), FALSE);
    SetDlgItemInt(int(IDC_PCW_COUNT), UINT(m_nDocuments), FALSE);
    if (m_countSpin.m_hWnd) m_countSpin.SetPos32(m_nDocuments);
  }
  if (m_pPrinter && job.pPageType && CreatePrinterDC(m_pPrinter, &job)) RefreshPreview();
}

void CPrintCalWPage3::RefreshPreview() {
  if (!m_pFrame) return;
  // The best view fits the paper the job holds now, before the page is drawn.
  m_pFrame->FitBestViewToPaper();
  m_pFrame->RefreshPreview();
  CPrintPreviewDocument* document = m_pFrame->GetPreviewDocument();
  if (!document) return;
  const int count = document->GetPageCount();
  // A shorter list can leave the preview behind its end: at page index 11 a list of 5 pages brings
  // it back to 4, and an empty list to 0. The number shown to the user counts from 1.
  int page = document->GetPage();
  while (page > 0 && page > count - 1) --page;
  if (page != document->GetPage()) document->SetPage(page);
  m_pFrame->ShowPageNumber(document->GetPage() + 1, count);
}

void CPrintCalWPage3::EnableRange(bool enable) {
  if (CWnd* edit = GetDlgItem(int(IDC_PCW_RANGE_TEXT))) edit->EnableWindow(enable);
}

// Takes page numbers counted from 1 and keeps their order and repeats, so 2,2 prints page 2 twice.
// Numbers without a page in the copy are passed over: of 0, 1 and 3 two documents remain, provided
// the copy has three pages.
void CPrintCalWPage3::FillPrintList(const std::vector<int>& numbers) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || !m_pPrintCopy) return;
  manager->ClearPrintList();
  if (!manager->GetMotifPages()) manager->NewMotifPages();
  m_nDocuments = 0;
  for (int n : numbers)
    if (CXmlPage* page = m_pPrintCopy->GetPage(n - 1); page && n >= 1) {
      manager->AddToPrintList(page);
      ++m_nDocuments;
    }
  // The new list starts at its first page. This comes before ExchangePrintInfo, which redraws the
  // preview.
  if (CPrintPreviewDocument* document = m_pFrame ? m_pFrame->GetPreviewDocument() : nullptr) document->SetPage(0);
  ExchangePrintInfo(true);
}

void CPrintCalWPage3::OnAllPages() {
  EnableRange(false);
  if (!m_pProject || !m_pPrintCopy) return;
  std::vector<int> numbers;
  for (int i = 1; i <= m_pPrintCopy->GetPageCount(); ++i) numbers.push_back(i);
  FillPrintList(numbers);
}

void CPrintCalWPage3::OnCurrentPage() {
  EnableRange(false);
  if (!m_pProject || !m_pPrintCopy) return;
  // The index comes from the working project, the page from the copy, which has the same pages in
  // the same order. The + 1 turns it into the page number FillPrintList expects.
  const int current = m_pProject->GetCurrentPageIndex();
  if (!m_pPrintCopy->GetPage(current)) return;
  FillPrintList({current + 1});
}

void CPrintCalWPage3::OnPageRange() {
  EnableRange(true);
  if (CWnd* edit = GetDlgItem(int(IDC_PCW_RANGE_TEXT))) edit->SetFocus();
  if (!m_pProject || !m_pPrintCopy) return;
  // Choosing "Pages: " reads the field even if its text has not changed. The list is emptied
  // first, so a missing or wrong range leaves nothing in it, and the refresh at the end shows
  // that.
  m_strLastRange.clear();
  if (CPrintManager* manager = CPrintManager::GetInstance()) manager->ClearPrintList();
  m_nDocuments = 0;
  ParsePageRange();
  RefreshPreview();
}

// Turns "3,5-7,2-1," into 3, 5, 6, 7, 2, 1: order and repeats are kept, and a range may run
// backwards. Spaces are refused, as is an empty piece such as in "1,,2". When a piece is refused,
// numbers stays untouched; whether the pages exist is left to FillPrintList.
bool CPrintCalWPage3::ReadPageRange(const std::string& text, std::vector<int>& numbers) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      // A trailing comma ends the list.
      if (start < text.size()) pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // A number beyond the integer range is no page number.
  const auto number = [](const std::string& digits, int& value) {
    // Ten digits are enough for INT_MAX and fit a long long with room to spare, so atoll cannot
    // overflow. 4294967296 passes here and is refused by the next test.
    if (digits.size() > 10) return false;
    const long long read = std::atoll(digits.c_str());
    if (read > INT_MAX) return false;
    value = int(read);
    return true;
  };
  std::vector<int> read;
  for (const std::string& piece : pieces) {
    if (piece.empty()) return false;
    const size_t dash = piece.find('-');
    if (piece.find_first_not_of("0123456789-") != std::string::npos) return false;
    // Refuses "-5", "5-" and "1-2-3": one dash at most, with digits on both sides.
    if (dash != std::string::npos && (dash == 0 || dash + 1 == piece.size() || piece.find('-', dash + 1) != std::string::npos))
      return false;
    if (dash == std::string::npos) {
      int value = 0;
      if (!number(piece, value)) return false;
      read.push_back(value);
      continue;
    }
    int from = 0, to = 0;
    if (!number(piece.substr(0, dash), from) || !number(piece.substr(dash + 1), to)) return false;
    // Both ends count; a range beyond the pages adds nothing for them.
    const int step = from <= to ? 1 : -1;
    // The end is tested after the push, so it is included, and before the step, so n cannot run
    // over INT_MAX. The limit stops a range like 1-2000000000 from filling memory.
    for (int n = from;; n += step) {
      read.push_back(n);
      if (n == to || read.size() > 100000) break;
    }
  }
  numbers = std::move(read);
  return !pieces.empty();
}

bool CPrintCalWPage3::ParsePageRange() {
  if (!m_pProject || !m_pPrintCopy) return false;
  if (m_hWnd) m_strPageRange = GetDlgItemText(int(IDC_PCW_RANGE_TEXT));
  // False means nothing new was read, so leaving the field with unchanged text does not build the
  // list again.
  if (m_strPageRange.empty() || m_strPageRange == m_strLastRange) return false;
  std::vector<int> numbers;
  if (!ReadPageRange(m_strPageRange, numbers)) {
    kv::ShowMessage(kv::LoadString(IDS_PCW_BAD_RANGE), kv::MB_OK);
    if (CWnd* edit = m_hWnd ? GetDlgItem(int(IDC_PCW_RANGE_TEXT)) : nullptr) {
      edit->SetFocus();
      edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return false;
  }
  // Remembered only after a successful reading, so a wrong text is reported again the next time
  // the field is left.
  m_strLastRange = m_strPageRange;
  FillPrintList(numbers);
  return true;
}

// Brings the list to the wanted length one entry at a time. Added entries run through the pages in
// turn: from 12 to 14 documents of a 12-page copy, the indexes 12 % 12 and 13 % 12 add pages 1 and
// 2 again.
void CPrintCalWPage3::SetDocumentCount(int count) {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager || !m_pPrintCopy || m_pPrintCopy->GetPageCount() < 1) return;
  const int pages = m_pPrintCopy->GetPageCount();
  while (m_nDocuments != count) {
    if (m_nDocuments > count) {
      manager->RemoveFromPrintList(nullptr);
      --m_nDocuments;
    } else {
      manager->AddToPrintList(m_pPrintCopy->GetPage(m_nDocuments % pages));
      ++m_nDocuments;
    }
  }
  ExchangePrintInfo(true);
}

BOOL CPrintCalWPage3::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == CBN_SELCHANGE) {
    if (id == IDC_PCW_PRODUCERS) SelectProducer(m_producers.GetCurSel());
    if (id == IDC_PCW_PRINTERS) SelectPrinter(m_printers.GetCurSel());
    if (id == IDC_PCW_SIDES) ExchangePrintInfo(true);
    return TRUE;
  }
  if (id == IDC_PCW_FORMATS && code == LBN_SELCHANGE) {
    SelectPaperFormat(m_formats.GetCurSel());
    return TRUE;
  }
  // The range counts only while "Pages: " is chosen: a text left behind says nothing.
  if (id == IDC_PCW_RANGE_TEXT && code == EN_KILLFOCUS) {
    if (IsChecked(this, IDC_PCW_PAGE_RANGE) && ParsePageRange()) RefreshPreview();
    return TRUE;
  }
  if (id == IDC_PCW_OVERFILL && code == EN_KILLFOCUS) {
    // ExchangePrintInfo clamps the overfill but does not write it back to its field, so
    // ShowOverfill follows: a typed 20 turns into 9.
    ExchangePrintInfo(true);
    ShowOverfill();
    return TRUE;
  }
  // The preview's print button prints as "Drucken" does.
  if (id == IDOK) {
    if (GetSheet()) GetSheet()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_PCW_PROPERTIES: OnPrinterProperties(); return TRUE;
      case IDC_PCW_ALL_PAGES: OnAllPages(); return TRUE;
      case IDC_PCW_CURRENT_PAGE: OnCurrentPage(); return TRUE;
      case IDC_PCW_PAGE_RANGE: OnPageRange(); return TRUE;
      case IDC_PCW_COLLATE:
        // Collating needs the printer set up anew, so its target is closed before the shared step.
        // The options below change flags of the job and keep the target open.
        if (m_pPrintInfo->pPrinter) m_pPrintInfo->pPrinter->Close();
        [[fallthrough]];
      case IDC_PCW_MIRROR:
      case IDC_PCW_CONTOUR:
      case IDC_PCW_ROTATE:
      case IDC_PCW_GRAYSCALE: ExchangePrintInfo(true); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPrintCalWPage3::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An up-down control ends its move with a further scroll message, SB_ENDSCROLL. Taking just the
  // position keeps the work from being done twice.
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION) {
    CWnd* from = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (from && from->GetDlgCtrlID() == int(IDC_PCW_COUNT_SPIN) && m_pPrintCopy && m_pPrintCopy->GetPageCount() > 0) {
      // The count field is read-only, so this is how the user changes the number of documents. It
      // alters the print list itself, while the other spins just need their fields read again.
      SetDocumentCount(m_countSpin.GetPos32());
      return 0;
    }
    if (from && (from->GetDlgCtrlID() == int(IDC_PCW_COPIES_SPIN) || from->GetDlgCtrlID() == int(IDC_PCW_FIRST_SPIN) ||
                 from->GetDlgCtrlID() == int(IDC_PCW_OVERFILL_SPIN))) {
      ExchangePrintInfo(true);
      return 0;
    }
  }
  if (message == kPreviewFullViewMsg) {
    OnToggleFullScreen();
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
