/*
 * Runs two windows: a property page that builds a document and a window from class names and
 * embeds the window in its own area, and a dialog that asks for a name. The page talks to the
 * hosted objects through two small interfaces and ends as cancelled when a step of CreateManager
 * fails. The dialog keeps its trimmed name up to date while the user types and enables OK to
 * match.
 */
#include "albums/PrjTypeManagerPage.h"

#include "platform/Archive.h"
#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CPrjTypeManagerPropertyPage, CPropertyPage)

namespace {

const DialogTemplate kPrjTypeManagerTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    434,
    354,
    "Project type resource manager",
    "MS Shell Dlg",
    8,
    {{CPrjTypeManagerPropertyPage::IDC_MANAGER_AREA, "BUTTON", "", 7, 7, 420, 340, BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kPrjTypeManagerRegistration(IDD_PRJ_TYPE_MANAGER, kPrjTypeManagerTemplate);

const DialogTemplate kAddCategoryUnitTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    186,
    55,
    "Add new category page",
    "MS Shell Dlg",
    8,
    {{IDOK, "BUTTON", "OK", 38, 37, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDCANCEL, "BUTTON", "Abbrechen", 96, 37, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {CAddCategoryUnitDlg::IDC_UNIT_NAME, "EDIT", "", 95, 9, 89, 14,
      ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Name of the new page", 7, 12, 86, 8, SS_LEFT | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kAddCategoryUnitRegistration(IDD_ADD_CATEGORY_UNIT, kAddCategoryUnitTemplate);

// An object of the class registered under `name`, when it is one of that class.
std::unique_ptr<CObject> CreateByName(const char* name) {
  const CRuntimeClass* cls = CRuntimeClass::FromName(name);
  std::unique_ptr<CObject> object(cls ? cls->CreateObject() : nullptr);
  return object && object->IsKindOf(cls) ? std::move(object) : nullptr;
}

// The white space the C library knows, at both ends.
std::string TrimmedName(const std::string& text) { return kv::Trim(text, " \t\n\v\f\r"); }

}  // namespace

// ---- the project-type page ---------------------------------------------------------------

CPrjTypeManagerPropertyPage::CPrjTypeManagerPropertyPage() : CPropertyPage(IDD_PRJ_TYPE_MANAGER) {}

BOOL CPrjTypeManagerPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Without the authoring tools' manager the page cannot be shown: it ends as cancelled.
  if (!CreateManager()) EndDialog(IDCANCEL);
  return TRUE;
}

bool CPrjTypeManagerPropertyPage::CreateManager() {
  CWnd* area = GetDlgItem(IDC_MANAGER_AREA);
  if (!area) return false;
  CRect rect;
  area->GetWindowRect(&rect);
  ScreenToClient(&rect);
  std::unique_ptr<CObject> documentObject = CreateByName("CPrjManagerDocument");
  // This pointer is still used after documentObject has moved into the window, which keeps the
  // document alive.
  auto* document = dynamic_cast<kv::ProjectTypeManagerDocument*>(documentObject.get());
  if (!document) return false;
  std::unique_ptr<CObject> windowObject = CreateByName("CPrjManagerWnd");
  // One object seen from two sides: as a CWnd it is created as a child, through the interface it
  // takes the document.
  auto* window = dynamic_cast<CWnd*>(windowObject.get());
  auto* manager = dynamic_cast<kv::ProjectTypeManagerWindow*>(windowObject.get());
  if (!window || !manager) return false;  // the document goes with it
  manager->AttachDocument(std::move(documentObject));
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  // On failure windowObject still owns the window and deletes it together with the attached
  // document.
  if (!window->CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, this, 0)) return false;
  // From here on the window system owns the window.
  windowObject.release();
  m_pManagerWnd = window;
  // The document has to be set up before the window's first update, which follows it.
  if (!document->OnNewDocument()) return false;
  manager->OnInitialUpdate();
  return true;
}

// ---- the new-page dialog ---------------------------------------------------------------------

CAddCategoryUnitDlg::CAddCategoryUnitDlg(CWnd* parent) : CDialog(IDD_ADD_CATEGORY_UNIT, parent) {}

BOOL CAddCategoryUnitDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_UNIT_NAME && HIWORD(wParam) == EN_CHANGE) {
    // Each change is trimmed first, so a name of blanks counts as empty and disables OK.
    m_strName = TrimmedName(GetDlgItemText(IDC_UNIT_NAME));
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_strName.empty() ? FALSE : TRUE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CAddCategoryUnitDlg::OnOK() {
  // Typing has already changed m_strName, even if the user then cancels, so a caller should use
  // the name only after IDOK.
  m_strName = TrimmedName(GetDlgItemText(IDC_UNIT_NAME));
  EndDialog(IDOK);
}
