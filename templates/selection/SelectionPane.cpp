/*
 * Gives the selection panes their common work on controls: finding them, filling them from the
 * host's current choices and the category, and showing progress. Controls are looked up among the
 * group's members on every call and not stored, and a control that the skin lacks makes the step
 * that needs it do nothing. The free functions load a template into a new project, read and set
 * controls of different classes, and ask about placeholders before printing.
 */
#include "templates/selection/SelectionPane.h"

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "templates/selection/SelectionHost.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLStatic.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CSelectionPane, CXMLGroupWnd)

namespace {
const kv::StringEntry kSelectionPaneTexts[] = {
    {IDS_NO_DOCUMENT_SELECTED, "Es ist kein Dokument ausgewählt!"},
    {IDS_CHOOSE_TEMPLATE_FIRST, "Bitte wählen Sie zuerst eine Vorlage aus"},
    {IDS_PROJECT_TYPE, "Projekttyp"},
    {IDS_PRINT_PLACEHOLDERS,
     "Diese Vorlage enthält Platzhalter (z.B. das Clipart-Logo) die normalerweise nicht mit ausgedruckt werden. "
     "Wollen Sie diese Vorlage mit oder ohne Platzhalter ausdrucken?\n(Hinweis: Ja = druckt die Vorlage mit den "
     "Platzhaltern aus.  Nein = druckt die Vorlage ohne die Platzhalter aus. Abbrechen = es wird nichts ausgedruckt "
     "der Druckvorgang wird abgebrochen)"},
    {IDS_PRINT_FAILED, "Die Vorlage konnte nicht gedruckt werden."},
    {IDS_MAIL_EMPTY_DOCUMENT, "Das Dokument ist leer.  Soll die Mail trotzdem versandt werden?"},
};
const kv::StringRegistrar kSelectionPaneRegistrar(kSelectionPaneTexts);
}  // namespace

namespace kv::templates {

// Null comes back when the category cannot create a project. A failed load or an empty path still
// returns the project, with category and user set, so callers must look at `loaded` to tell the
// two apart.
std::unique_ptr<CXmlProject> LoadTemplateProject(CKVCategory& category, const std::string& fullPath,
                                                 const std::string& templatePath, bool* loaded) {
  std::unique_ptr<CXmlProject> project = category.CreateEmptyProject();
  if (!project) {
    if (loaded) *loaded = false;
    return nullptr;
  }
  project->SetCategory(&category);
  CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  // The project takes ownership of its user, so it gets a copy and the manager keeps the current
  // one.
  project->SetUser(user ? std::unique_ptr<CUser>(user->Clone()) : nullptr);
  const bool ok = !fullPath.empty() && project->Load(fullPath, false, true);
  // Set after loading, and after a failed load too, so the project carries the template's path and
  // not the full path it was read from.
  project->SetOriginalPathName(templatePath);
  if (loaded) *loaded = ok;
  return project;
}

// The first class that matches decides. Null passes through all the casts and counts as not
// checked.
bool IsControlChecked(CWnd* button) {
  if (auto* radio = dynamic_cast<CXMLRadioButton*>(button)) return radio->GetCheck() != 0;
  if (auto* check = dynamic_cast<CXMLCheckButton*>(button)) return check->GetCheck() != 0;
  if (auto* plain = dynamic_cast<CButton*>(button)) return plain->GetCheck() != 0;
  return false;
}

void CheckRadioControl(CWnd* button) {
  // A control that is already checked is left alone, which saves selecting and redrawing it again.
  if (!button || IsControlChecked(button)) return;
  if (auto* radio = dynamic_cast<CXMLRadioButton*>(button)) {
    radio->Select();
    radio->Invalidate();
  } else if (auto* plain = dynamic_cast<CButton*>(button)) {
    plain->SetCheck(1);
  }
}

// Skin labels take their text through SetText, other windows through SetWindowText; a null control
// is ignored.
void SetControlText(CWnd* control, const std::string& text) {
  if (auto* label = dynamic_cast<CXMLStatic*>(control))
    label->SetText(text);
  else if (control)
    control->SetWindowText(text.c_str());
}

}  // namespace kv::templates

// Id 0 stands for any toolbar and gives the first one that has a window.
CXMLToolbar* CSelectionPane::FindToolbar(int id) const {
  for (const Member& member : GetMembers()) {
    auto* toolbar = dynamic_cast<CXMLToolbar*>(member.wnd);
    if (toolbar && toolbar->GetSafeHwnd() && (id == 0 || toolbar->GetDlgCtrlID() == id)) return toolbar;
  }
  return nullptr;
}

CXMLProgressCtrl* CSelectionPane::FindProgressCtrl() const {
  for (const Member& member : GetMembers())
    if (auto* progress = dynamic_cast<CXMLProgressCtrl*>(member.wnd); progress && progress->GetSafeHwnd())
      return progress;
  return nullptr;
}

CXMLScrollView* CSelectionPane::FindScrollView() const {
  for (const Member& member : GetMembers())
    if (auto* frame = dynamic_cast<CXMLScrollViewFrame*>(member.wnd); frame && frame->GetSafeHwnd())
      return frame->GetView();
  // Reached when no member is a frame with a window. The first such frame decides, whatever its
  // GetView returns.
  return nullptr;
}

// Accepts a null toolbar, so the result of FindToolbar can be passed in unchecked.
CWnd* CSelectionPane::ToolbarControl(CXMLToolbar* toolbar, int id) {
  return toolbar && toolbar->GetSafeHwnd() ? toolbar->FindChildById(id) : nullptr;
}

// The search goes on past members that do not contain the id and ends at the first match.
CWnd* CSelectionPane::FindCategoryControl(int id) const {
  for (const Member& member : GetMembers())
    if (auto* wnd = dynamic_cast<CXMLDibWnd*>(member.wnd); wnd && wnd->GetSafeHwnd())
      if (CWnd* control = wnd->FindChildById(id)) return control;
  return nullptr;
}

void CSelectionPane::ShowTypeLabels() const {
  kv::templates::SetControlText(FindCategoryControl(kLabelTypeCaption), kv::LoadString(IDS_PROJECT_TYPE));
  const CPrjType* type = host_ ? host_->GetCurrentPrjType() : nullptr;
  // Without a project type the label is emptied, so no earlier name stays on the screen.
  kv::templates::SetControlText(FindCategoryControl(kLabelType), type ? type->GetName() : std::string());
}

void CSelectionPane::UpdateBlankoButtons() const {
  CWnd* blanko = FindCategoryControl(kRadioBlanko);
  CWnd* designPaper = FindCategoryControl(kRadioDesignPaper);
  // The two radio buttons are handled as a pair: if one is missing, the other stays as it is.
  if (!blanko || !designPaper) return;
  const bool offered = host_ && host_->OffersBlankoChoice();
  blanko->ShowWindow(offered ? SW_SHOW : SW_HIDE);
  designPaper->ShowWindow(offered ? SW_SHOW : SW_HIDE);
  if (offered) kv::templates::CheckRadioControl(host_->GetBlankoMode() ? blanko : designPaper);
}

void CSelectionPane::SetSelectionLabel(const std::string& text) {
  kv::templates::SetControlText(ToolbarControl(FindToolbar(kLowerToolbar), kSelectionLabel), text);
}

void CSelectionPane::BeginProgress(int count) {
  if (CXMLProgressCtrl* progress = FindProgressCtrl()) {
    // Positions run from 0, so a count of 6 gives the range 0 to 5. Range and position are set
    // before the bar is shown, so it does not appear with old values.
    progress->SetRange32(0, count - 1);
    progress->SetPos(0);
    progress->ShowWindow(SW_SHOW);
  }
}

void CSelectionPane::SetProgress(int position) {
  if (CXMLProgressCtrl* progress = FindProgressCtrl()) progress->SetPos(position);
}

void CSelectionPane::EndProgress() {
  if (CXMLProgressCtrl* progress = FindProgressCtrl()) progress->ShowWindow(SW_HIDE);
}

// Outside authoring mode the open, print, mail and data buttons keep their state. The title
// manager button is set in every mode: enabled for project types 4 and 20, disabled for others and
// for a missing category.
void CSelectionPane::UpdateUpperToolbar(CXMLToolbar* upper, const CKVCategory* category) const {
  if (!upper) return;
  if (kv::GetProductServices().IsAuthoringMode()) {
    if (CWnd* open = ToolbarControl(upper, kCmdOpen)) open->EnableWindow(TRUE);
    for (int id : {kCmdPrint, kCmdMail, kCmdMyData})
      if (CWnd* button = ToolbarControl(upper, id)) button->EnableWindow(FALSE);
  }
  if (CWnd* titles = ToolbarControl(upper, kCmdTitleManager)) {
    const CPrjType* type = category ? category->GetPrjType() : nullptr;
    titles->EnableWindow(type && (type->GetId() == 4 || type->GetId() == 20));
  }
}

void CSelectionPane::UpdateSideButtons(CXMLToolbar* lower, CKVCategory* category) const {
  CWnd* front = ToolbarControl(lower, kRadioFront);
  CWnd* back = ToolbarControl(lower, kRadioBack);
  if (!front || !back) return;
  // Without a category the back button keeps its enabled state, but the radio choice below is
  // still brought in line with the host.
  if (category) {
    const CKVCategory::CUnit* unit = category->GetCurrentUnit();
    back->EnableWindow(unit && unit->IsVerso());
  }
  kv::templates::CheckRadioControl(host_ && host_->GetCategoryOption() ? back : front);
}

// A null category just empties the list. Fewer than two units leave nothing to choose, so the list
// stays empty and is hidden together with the paging buttons.
void CSelectionPane::FillUnitList(int listId, CKVCategory* category) const {
  CXMLToolbar* lower = FindToolbar(kLowerToolbar);
  auto* list = dynamic_cast<CComboBox*>(ToolbarControl(lower, listId));
  if (!list) return;
  list->ResetContent();
  if (!category) return;
  CWnd* paging[] = {ToolbarControl(lower, kCmdPrevUnit), ToolbarControl(lower, kCmdNextUnit)};
  const bool several = category->GetUnitCount() >= 2;
  list->ShowWindow(several ? SW_SHOW : SW_HIDE);
  for (CWnd* button : paging)
    if (button) button->ShowWindow(several ? SW_SHOW : SW_HIDE);
  if (!several) return;
  for (int i = 0; i < category->GetUnitCount(); ++i) {
    CKVCategory::CUnit* unit = category->GetUnit(i);
    const int index = list->AddString(unit->GetName());
    // The list keeps a plain pointer to the category's unit, by which SelectUnitInList finds it
    // again. The index is the one AddString returned, since a sorting list may place the entry
    // elsewhere than at i.
    list->SetItemDataPtr(index, unit);
    if (unit->GetId() == category->GetCurrentUnitId()) list->SetCurSel(index);
  }
}

// Compares unit pointers, not names or ids, so the list must have been filled from this same
// category; with no match the selection stays as it was.
void CSelectionPane::SelectUnitInList(int listId, CKVCategory* category) const {
  auto* list = dynamic_cast<CComboBox*>(ToolbarControl(FindToolbar(kLowerToolbar), listId));
  if (!list || !category) return;
  const CKVCategory::CUnit* current = category->GetCurrentUnit();
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetItemDataPtr(i) == current) list->SetCurSel(i);
}

void CSelectionPane::PrintOneSheet(CPrjType* type, CXmlPage* page) const {
  if (host_) kv::templates::PrintSheetAskingPlaceholders(*host_, type, page);
}

// A page without placeholders is printed at once with the flag false. Otherwise yes prints them,
// no leaves them out and cancel ends before the host is asked to print.
void kv::templates::PrintSheetAskingPlaceholders(CSelectionHost& host, CPrjType* type, CXmlPage* page) {
  bool placeholders = false;
  if (page && page->HasPlaceholders()) {
    const int answer = kv::ShowMessage(IDS_PRINT_PLACEHOLDERS, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION);
    if (answer == kv::IDCANCEL) return;
    placeholders = answer == kv::IDYES;
  }
  // Of the four results, kFailed alone brings a message; a cancelled or unavailable print ends
  // silently.
  if (host.PrintSheet(type, page, placeholders) == CSelectionHost::PrintResult::kFailed)
    kv::ShowMessage(IDS_PRINT_FAILED, kv::MB_OK | kv::MB_ICONWARNING);
}
