/*
 * Provides the pages of the settings sheet for the interface, the project editor, the picture
 * editor and the creation of templates. A page copies the current settings into its members when
 * it is constructed, moves them to and from its controls in DoDataExchange, and writes them back
 * in OnApply, so changes can be dropped until then. The two editor pages share the grid fields and
 * their handling through CSetupGridPage. On the pages with edit fields a filling flag separates
 * the program's own changes to the controls from the user's, because only the latter may mark the
 * page as modified.
 */
#include "shell/settings/SetupPages.h"

#include "document/ProductServices.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CSetupInterfacePage, CPropertyPage)
IMPLEMENT_DYNAMIC(CSetupGridPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CSetupEditProjPage, CSetupGridPage)
IMPLEMENT_DYNAMIC(CSetupEditPicturePage, CSetupGridPage)
IMPLEMENT_DYNAMIC(CSetupCreateTplPage, CPropertyPage)

namespace {

constexpr unsigned kIdsAskDefaults = 421;
constexpr unsigned kIdsGridSolid = 537;
constexpr unsigned kIdsGridDashed = 538;
const kv::StringEntry kSetupPageStrings[] = {
    {kIdsAskDefaults, "Zurück zu den Standardeinstellungen?"},
    {kIdsGridSolid, "Linien"},
    {kIdsGridDashed, "gestrichelte Linie"},
};
const kv::StringRegistrar kSetupPageStringRegistrar(kSetupPageStrings);

constexpr UINT WM_COLOR_CHOSEN = WM_USER + 1004;  // from a colour picker: (colour, picker id)
// Limits of the grid spacing in units of 0.1 mm, so from 0.1 mm to 100 mm.
constexpr int kMinSpacing = 1, kMaxSpacing = 1000;
constexpr const char* kSection = "Settings";
constexpr const char* kWizardWarning = "wizard_warning";

constexpr DWORD kPage = WS_CHILD | WS_CAPTION;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// Without WS_VISIBLE the box exists and can take part in the data exchange, but the user doesn't
// see it.
constexpr DWORD kHiddenCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
// ES_NUMBER lets only digits be typed; whether the number lies in its range is checked in the data
// exchange.
constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
// UDS_SETBUDDYINT makes the spin write its position into the edit beside it. UDS_NOTHOUSANDS keeps
// that text plain, so 1000 doesn't appear with a thousands separator that the data exchange would
// have to read back.
constexpr DWORD kSpin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPicker = WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kInterfaceTemplate{kPage,
                                        0,
                                        0,
                                        0,
                                        330,
                                        226,
                                        "Benutzeroberfläche",
                                        "MS Sans Serif",
                                        8,
                                        {
                                            {IDC_SETUP_WIZARD_HINT, "BUTTON", "Design-Generator Hinweis anzeigen", 14,
                                             14, 250, 10, kCheck},
                                            {IDC_SETUP_TEMPLATE_PREVIEW, "BUTTON",
                                             "Vorschau-Fenster für Vorlagen anzeigen", 14, 30, 250, 10, kCheck},
                                            {1444, "BUTTON", "Vorlagen-Generator verwenden", 14, 46, 250, 10,
                                             kHiddenCheck},
                                            {1445, "BUTTON", "Assistent beim Start anzeigen", 14, 62, 250, 10,
                                             kHiddenCheck},
                                        }};
const kv::DialogTemplateRegistration kInterfaceRegistration(IDD_SETUP_INTERFACE, kInterfaceTemplate);

const DialogTemplate kEditProjTemplate{
    kPage,
    0,
    0,
    0,
    330,
    226,
    "Projekt-Modus",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Hintergrundfarbe:", 14, 16, 110, 8, kLabel},
        {IDC_SETUP_BK_COLOR, "BUTTON", "", 130, 13, 50, 14, kPicker},
        {0xFFFF, "BUTTON", "Gitternetz", 7, 36, 316, 84, kGroup},
        {0xFFFF, "STATIC", "Farbe:", 14, 52, 110, 8, kLabel},
        {IDC_SETUP_GRID_COLOR, "BUTTON", "", 130, 49, 50, 14, kPicker},
        {0xFFFF, "STATIC", "Gitternetzabstand  (1 Einheit = 0.1 mm)", 14, 72, 150, 8, kLabel},
        {IDC_SETUP_GRID_SPACING, "EDIT", "", 170, 70, 40, 13, kNumber},
        {IDC_SETUP_GRID_SPACING_SPIN, UPDOWN_CLASS, "", 210, 70, 10, 13, kSpin},
        {0xFFFF, "STATIC", "Linienart:", 14, 92, 110, 8, kLabel},
        {IDC_SETUP_GRID_STYLE, "COMBOBOX", "", 130, 90, 100, 60, kDropList},
        {IDC_SETUP_SNAP, "BUTTON", "am Raster ausrichten", 14, 106, 200, 10, kCheck},
        {0xFFFF, "STATIC", "Anzahl Schritte rückgängig", 14, 132, 150, 8, kLabel},
        {IDC_SETUP_UNDO_STEPS, "EDIT", "", 170, 130, 40, 13, kNumber},
        {IDC_SETUP_UNDO_STEPS_SPIN, UPDOWN_CLASS, "", 210, 130, 10, 13, kSpin},
        {IDC_SETUP_RECORD_SELECTION, "BUTTON", "Einschließlich der Auswahlen in Rückgängig/Wiederholen Aktionen", 14,
         150, 300, 10, kHiddenCheck},
        {IDC_SETUP_POLY_HINT, "BUTTON", "Hinweis für das Arbeiten mit Polygonen anzeigen", 14, 168, 300, 10, kCheck},
        {IDC_SETUP_DEFAULTS, "BUTTON", "Standardeinstellungen", 233, 205, 90, 14, kPush},
    }};
const kv::DialogTemplateRegistration kEditProjRegistration(IDD_SETUP_EDIT_PROJECT, kEditProjTemplate);

// The grid controls and the defaults button carry the same ids as on the project page, because
// CSetupGridPage finds them by these ids on both pages.
const DialogTemplate kEditPictureTemplate{
    kPage,
    0,
    0,
    0,
    330,
    226,
    "Bildmodus",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "Gitternetz", 7, 7, 316, 72, kGroup},
        {0xFFFF, "STATIC", "Farbe:", 14, 23, 110, 8, kLabel},
        {IDC_SETUP_GRID_COLOR, "BUTTON", "", 130, 20, 50, 14, kPicker},
        {0xFFFF, "STATIC", "Gitternetzabstand  (1 Einheit = 0.1 mm)", 14, 43, 150, 8, kLabel},
        {IDC_SETUP_GRID_SPACING, "EDIT", "", 170, 41, 40, 13, kNumber},
        {IDC_SETUP_GRID_SPACING_SPIN, UPDOWN_CLASS, "", 210, 41, 10, 13, kSpin},
        {0xFFFF, "STATIC", "Linienart:", 14, 62, 110, 8, kLabel},
        {IDC_SETUP_GRID_STYLE, "COMBOBOX", "", 130, 60, 100, 60, kDropList},
        {IDC_SETUP_DEFAULTS, "BUTTON", "Standardeinstellungen", 233, 205, 90, 14, kPush},
    }};
const kv::DialogTemplateRegistration kEditPictureRegistration(IDD_SETUP_EDIT_PICTURE, kEditPictureTemplate);

const DialogTemplate kCreateTplTemplate{
    kPage,
    0,
    0,
    0,
    330,
    226,
    "Create template",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Author", 14, 16, 60, 8, kLabel},
        {IDC_SETUP_AUTHOR, "EDIT", "", 80, 14, 200, 13, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Company", 14, 36, 60, 8, kLabel},
        {IDC_SETUP_COMPANY, "EDIT", "", 80, 34, 200, 13, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {IDC_SETUP_SUBCATEGORY_OCCASION, "BUTTON", "Use subcategory    \nas occasion", 14, 56, 150, 20,
         kCheck | BS_MULTILINE},
        {IDC_SETUP_DEFAULTS, "BUTTON", "Standardeinstellungen", 233, 205, 90, 14, kPush},
    }};
const kv::DialogTemplateRegistration kCreateTplRegistration(IDD_SETUP_CREATE_TEMPLATE, kCreateTplTemplate);

// Null while there is no interface manager. The pages then start from the default values, and
// OnApply skips these settings.
CEditProjModuleSettings* EditProjSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}
CEditPictureModuleSettings* EditPictureSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditPictureModuleSettings() : nullptr;
}

// Any answer but Yes leaves the page as it is.
bool AskForDefaults() { return kv::ShowMessage(kIdsAskDefaults, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES; }

// Control notifications that change a value.
bool IsChange(UINT code) { return code == BN_CLICKED || code == EN_CHANGE || code == CBN_SELCHANGE; }

}  // namespace

// ---- "Benutzeroberfläche" ------------------------------------------------------------

CSetupInterfacePage::CSetupInterfacePage() : CPropertyPage(IDD_SETUP_INTERFACE) {
  // The stored value means the opposite of the box: 0, also the value for a missing entry, checks
  // it, and 1 clears it. OnApply turns it round again.
  m_bWizardHint = kv::SettingsStore::Instance().GetProfileInt(kSection, kWizardWarning, 0) == 0 ? 1 : 0;
  if (g_pInterfaceMgr) m_bTemplatePreview = g_pInterfaceMgr->GetSelectTplModuleSettings()->GetShowTplPreview() ? 1 : 0;
}

void CSetupInterfacePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_SETUP_WIZARD_HINT, m_bWizardHint);
  DDX_Check(dx, IDC_SETUP_TEMPLATE_PREVIEW, m_bTemplatePreview);
}

BOOL CSetupInterfacePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The template already creates both boxes invisible; hiding them here keeps them so even if a
  // template makes them visible.
  for (UINT hidden : {1444u, 1445u})
    if (CWnd* box = GetDlgItem(int(hidden))) box->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CSetupInterfacePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // All controls of this page are check boxes. Setting one from the program sends no BN_CLICKED,
  // so this page needs no filling flag.
  if (HIWORD(wParam) == BN_CLICKED) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CSetupInterfacePage::OnApply() {
  // Written at once: the wizard reads it the next time it is shown.
  kv::SettingsStore::Instance().WriteProfileInt(kSection, kWizardWarning, m_bWizardHint ? 0 : 1);
  if (g_pInterfaceMgr) {
    // The constructor reads the preview flag from the template selection alone, so it must be
    // written to both selections to keep them equal.
    g_pInterfaceMgr->GetSelectTplModuleSettings()->SetShowTplPreview(m_bTemplatePreview != 0);
    g_pInterfaceMgr->GetSelectFamilyModuleSettings()->SetShowTplPreview(m_bTemplatePreview != 0);
  }
  return CPropertyPage::OnApply();
}

// ---- the grid of an editor -----------------------------------------------------------

CSetupGridPage::CSetupGridPage(UINT templateId) : CPropertyPage(templateId) {}

// Also serves the derived pages, so it may rely only on controls that both editor templates
// contain.
void CSetupGridPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_SETUP_GRID_COLOR, m_gridColor);
  DDX_ColorPicker(dx, IDC_SETUP_GRID_COLOR, m_crGrid);
  DDX_Text(dx, IDC_SETUP_GRID_SPACING, m_nGridSpacing);
  // Must directly follow the DDX_Text of the same field, since a failed check sends the user back
  // to the control exchanged last. On saving, a value such as 1001 ends the exchange here with an
  // exception, and the members handled further down keep their old values.
  DDV_MinMaxInt(dx, m_nGridSpacing, kMinSpacing, kMaxSpacing);
  auto* styles = static_cast<CComboBox*>(GetDlgItem(int(IDC_SETUP_GRID_STYLE)));
  if (!styles) return;
  if (dx->m_bSaveAndValidate) {
    const int row = styles->GetCurSel();
    // The style is the row's item data, not the row number. Without a selection it becomes -1,
    // which OnApply takes as a sign to keep the stored style.
    m_nGridStyle = row < 0 ? -1 : int(styles->GetItemData(row));
  } else {
    // Clearing the selection first means that an unknown style shows as no selection instead of a
    // wrong one.
    styles->SetCurSel(-1);
    for (int row = 0; row < styles->GetCount(); ++row)
      if (int(styles->GetItemData(row)) == m_nGridStyle) styles->SetCurSel(row);
  }
}

BOOL CSetupGridPage::OnInitDialog() {
  // Stays set until the last control has its value: writing into an edit sends EN_CHANGE, which
  // would otherwise mark the untouched page as modified.
  m_bFilling = true;
  auto* styles = static_cast<CComboBox*>(GetDlgItem(int(IDC_SETUP_GRID_STYLE)));
  // The item data are the style values that the settings store, 0 for solid and 1 for dashed
  // lines.
  styles->SetItemData(styles->AddString(kv::LoadString(kIdsGridSolid)), 0);
  styles->SetItemData(styles->AddString(kv::LoadString(kIdsGridDashed)), 1);
  m_spacingSpin.SubclassDlgItem(IDC_SETUP_GRID_SPACING_SPIN, this);
  m_spacingSpin.SetBuddy(GetDlgItem(int(IDC_SETUP_GRID_SPACING)));
  m_spacingSpin.SetRange32(0, kMaxSpacing);
  // The base call loads the members into the controls. The styles must be in the list by then, or
  // DoDataExchange would find no row to select.
  CPropertyPage::OnInitDialog();
  // Comes after SetRange32, because the spin limits a position to the range it has at that moment.
  m_spacingSpin.SetPos32(m_nGridSpacing);
  m_bFilling = false;
  return TRUE;
}

// Changes the members only; the caller has to bring them to the controls with UpdateData(FALSE).
void CSetupGridPage::SetDefaults() {
  m_nGridSpacing = CGridModuleSettings::GetDefaultGridSpacing();
  m_crGrid = CGridModuleSettings::GetDefaultGridColor();
  m_nGridStyle = CGridModuleSettings::GetDefaultGridStyle();
}

BOOL CSetupGridPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The defaults button is handled completely here and doesn't reach the general check below, so a
  // click answered with No leaves the page unmodified.
  if (id == IDC_SETUP_DEFAULTS && code == BN_CLICKED) {
    if (AskForDefaults()) {
      // The defaults reach the members and the controls, while the stored settings stay as they
      // are until OnApply. The page is marked once, explicitly, after the flag is cleared.
      m_bFilling = true;
      SetDefaults();
      UpdateData(FALSE);
      m_bFilling = false;
      SetModified(TRUE);
    }
    return TRUE;
  }
  if (!m_bFilling && IsChange(code)) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CSetupGridPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A colour picker reports through its own message instead of a command, so OnCommand never sees
  // a new colour. The message still goes on to the base class.
  if (message == WM_COLOR_CHOSEN) SetModified(TRUE);
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- "Projekt-Modus" -----------------------------------------------------------------

CSetupEditProjPage::CSetupEditProjPage() : CSetupGridPage(IDD_SETUP_EDIT_PROJECT) {
  if (const CEditProjModuleSettings* settings = EditProjSettings()) {
    m_crBackground = settings->GetEditBkColor();
    m_crGrid = settings->GetGridColor();
    m_nGridSpacing = settings->GetGridSpacing();
    m_nGridStyle = settings->GetGridStyle();
    m_bSnap = settings->GetSnapToGrid() ? 1 : 0;
    m_bPolyHint = settings->GetShowPolyInfo() ? 1 : 0;
  } else {
    // This also sets the undo values to their defaults; an existing undo manager overwrites them
    // just below with its own.
    CSetupEditProjPage::SetDefaults();
  }
  if (g_pUndoManager) {
    m_nUndoSteps = g_pUndoManager->GetLimit();
    m_bRecordSelection = g_pUndoManager->GetRecordSelection() ? 1 : 0;
  }
}

void CSetupEditProjPage::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_SETUP_BK_COLOR, m_backgroundColor);
  DDX_ColorPicker(dx, IDC_SETUP_BK_COLOR, m_crBackground);
  CSetupGridPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_SETUP_UNDO_STEPS, m_nUndoSteps);
  // The same constants limit the spin in OnInitDialog, so typed numbers and the arrows obey one
  // range.
  DDV_MinMaxInt(dx, m_nUndoSteps, UndoRedo::CManager::kMinLimit, UndoRedo::CManager::kMaxLimit);
  DDX_Check(dx, IDC_SETUP_SNAP, m_bSnap);
  DDX_Check(dx, IDC_SETUP_POLY_HINT, m_bPolyHint);
  DDX_Check(dx, IDC_SETUP_RECORD_SELECTION, m_bRecordSelection);
}

BOOL CSetupEditProjPage::OnInitDialog() {
  m_undoSpin.SubclassDlgItem(IDC_SETUP_UNDO_STEPS_SPIN, this);
  m_undoSpin.SetBuddy(GetDlgItem(int(IDC_SETUP_UNDO_STEPS)));
  m_undoSpin.SetRange32(UndoRedo::CManager::kMinLimit, UndoRedo::CManager::kMaxLimit);
  CSetupGridPage::OnInitDialog();
  // The base class has cleared the flag at its end, so it is raised again while the spin writes
  // the number of undo steps into its edit.
  m_bFilling = true;
  m_undoSpin.SetPos32(m_nUndoSteps);
  m_bFilling = false;
  if (CWnd* record = GetDlgItem(int(IDC_SETUP_RECORD_SELECTION))) record->ShowWindow(SW_HIDE);
  return TRUE;
}

// Extends the grid defaults by the fields that only the project page has; both the constructor and
// the defaults button depend on it covering them.
void CSetupEditProjPage::SetDefaults() {
  CSetupGridPage::SetDefaults();
  m_crBackground = CEditProjModuleSettings::GetDefaultEditBkColor();
  m_bSnap = CEditProjModuleSettings::GetDefaultSnapToGrid() ? 1 : 0;
  m_bPolyHint = CEditProjModuleSettings::GetDefaultShowPolyInfo() ? 1 : 0;
  m_nUndoSteps = UndoRedo::CManager::GetDefaultLimit();
  m_bRecordSelection = UndoRedo::CManager::GetDefaultRecordSelection() ? 1 : 0;
}

BOOL CSetupEditProjPage::OnApply() {
  if (CEditProjModuleSettings* settings = EditProjSettings()) {
    bool gridChanged = false;
    // A style of -1 means that no row was selected, and the stored style stays.
    if (m_nGridStyle >= 0 && m_nGridStyle != settings->GetGridStyle()) {
      settings->SetGridStyle(m_nGridStyle);
      gridChanged = true;
    }
    settings->SetEditBkColor(m_crBackground);
    settings->SetGridColor(m_crGrid);
    settings->SetSnapToGrid(m_bSnap != 0);
    settings->SetShowPolyInfo(m_bPolyHint != 0);
    // The setter's result tells whether a repaint is due. With |= the setter runs in any case,
    // whereas || would skip it, and lose the new spacing, once the style had changed.
    gridChanged |= settings->SetGridSpacing(m_nGridSpacing);
    // Only the project editor is repainted, and only while it is the current mode; a view may
    // still be absent then.
    if (gridChanged && GetCurrentAppMode() == APPMODE_EDIT_PROJECT)
      if (CTemplatesView* view = CTemplatesView::GetCurrent()) view->Invalidate(TRUE);
  }
  if (g_pUndoManager) {
    // The oldest steps beyond the new limit go at once; the limit is written at once.
    g_pUndoManager->SetLimit(unsigned(m_nUndoSteps));
    g_pUndoManager->SaveSettings();
  }
  return CPropertyPage::OnApply();
}

// ---- "Bildmodus" ---------------------------------------------------------------------

CSetupEditPicturePage::CSetupEditPicturePage() : CSetupGridPage(IDD_SETUP_EDIT_PICTURE) {
  if (const CEditPictureModuleSettings* settings = EditPictureSettings()) {
    m_crGrid = settings->GetGridColor();
    m_nGridSpacing = settings->GetGridSpacing();
    m_nGridStyle = settings->GetGridStyle();
  } else {
    CSetupGridPage::SetDefaults();
  }
}

// Unlike the project page, this one writes its values without comparing them and asks no view to
// repaint.
BOOL CSetupEditPicturePage::OnApply() {
  if (CEditPictureModuleSettings* settings = EditPictureSettings()) {
    if (m_nGridStyle >= 0) settings->SetGridStyle(m_nGridStyle);
    settings->SetGridColor(m_crGrid);
    settings->SetGridSpacing(m_nGridSpacing);
  }
  return CPropertyPage::OnApply();
}

// ---- "Create template" ---------------------------------------------------------------

CSetupCreateTplPage::CSetupCreateTplPage() : CPropertyPage(IDD_SETUP_CREATE_TEMPLATE) {
  // Without a manager the members keep their initial values, and OnApply has nowhere to write
  // them.
  if (const CCreateTplMgr* manager = CCreateTplMgr::Instance()) {
    m_strAuthor = manager->GetAuthor();
    m_strCompany = manager->GetCompany();
    m_bSubcategoryAsOccasion = manager->IsSubcategoryAsOccasion() ? 1 : 0;
  }
}

void CSetupCreateTplPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_SETUP_AUTHOR, m_strAuthor);
  DDX_Text(dx, IDC_SETUP_COMPANY, m_strCompany);
  DDX_Check(dx, IDC_SETUP_SUBCATEGORY_OCCASION, m_bSubcategoryAsOccasion);
}

BOOL CSetupCreateTplPage::OnInitDialog() {
  m_bFilling = true;
  // The base call writes author and company into their edits, which sends EN_CHANGE for each;
  // hence the flag around it.
  CPropertyPage::OnInitDialog();
  m_bFilling = false;
  return TRUE;
}

BOOL CSetupCreateTplPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_SETUP_DEFAULTS && code == BN_CLICKED) {
    if (AskForDefaults()) {
      m_bFilling = true;
      // These defaults come from static functions, so the button works even when there is no
      // manager object.
      m_strAuthor = CCreateTplMgr::GetDefaultAuthor();
      m_strCompany = CCreateTplMgr::GetDefaultCompany();
      m_bSubcategoryAsOccasion = CCreateTplMgr::GetDefaultSubcategoryAsOccasion() ? 1 : 0;
      UpdateData(FALSE);
      m_bFilling = false;
      SetModified(TRUE);
    }
    return TRUE;
  }
  // Counts typing in the two edits and clicks on the check box as changes, but not the values the
  // page loads itself.
  if (!m_bFilling && IsChange(code)) SetModified(TRUE);
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CSetupCreateTplPage::OnApply() {
  if (CCreateTplMgr* manager = CCreateTplMgr::Instance()) {
    // All three values go to the manager without a comparison, so applying an unchanged page
    // writes the same values again.
    manager->SetAuthor(m_strAuthor);
    manager->SetCompany(m_strCompany);
    manager->SetSubcategoryAsOccasion(m_bSubcategoryAsOccasion != 0);
  }
  return CPropertyPage::OnApply();
}
