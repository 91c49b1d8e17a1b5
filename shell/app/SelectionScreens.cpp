/*
 * Answers the selection panes' questions from the main window, the interface manager and the
 * application object, and carries out what the panes and the main window ask for.
 * RegisterSelectionScreens gives one shared host to the factories of views and groups, and gives
 * the main window three functions: for entering a mode, for commands and for the unit list. These
 * find the panes of the mode in force and pass the work on to them. Windows and managers are
 * looked up again on each call and not stored, so a missing one leads to an early return or a
 * fallback answer.
 */
#include "shell/app/SelectionScreens.h"

#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "platform/StringTable.h"
#include "document/XmlProject.h"
#include "output/PrintManager.h"
#include "output/mail/SendMailPropertySheet.h"
#include "platform/MessageBox.h"
#include "output/print/KVPrintDialog.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/NavigationBarWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/settings/SetupPropSheet.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "platform/ui/ComboBox.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SearchDialog.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectWizardView.h"
#include "templates/selection/SelectionHost.h"

namespace {

// The main window and the interface manager alive now; every answer is the empty one
// while they are not.
class MainWndSelectionHost : public CSelectionHost {
 public:
  CWnd* GetMainWnd() const override { return Main(); }
  CXMLGroupWnd* GetPane(int skinId) const override { return Main() ? Main()->GetGroupWnd(skinId) : nullptr; }
  CPrjType* GetCurrentPrjType() const override { return Main() ? Main()->GetCurrentPrjType() : nullptr; }
  CKVCategory* GetCurrentCategory() const override { return Main() ? Main()->GetCurrentCategory() : nullptr; }
  COccasion* GetCategorySelection() const override { return Main() ? Main()->GetCategorySelection() : nullptr; }
  bool GetCategoryOption() const override { return Main() && Main()->GetCategoryOption(); }
  bool GetBlankoMode() const override { return Main() && Main()->GetBlankoMode(); }
  bool OffersBlankoChoice() const override { return Main() && Main()->OffersBlankoChoice(); }
  CTplAlbum* GetCurrentTplAlbum() const override { return Main() ? Main()->GetCurrentTplAlbum() : nullptr; }
  int GetAppMode() const override { return int(GetCurrentAppMode()); }
  // Without an interface manager guide objects count as shown, so the fallback here is true and
  // not false.
  bool IsShowGuideObjects() const override { return !g_pInterfaceMgr || g_pInterfaceMgr->IsShowGuideObjects(); }
  PreviewTipSettings GetPreviewTipSettings(bool family) const override {
    PreviewTipSettings tips;
    // The defaults of the structure go back unchanged when there are no settings to read.
    if (!g_pInterfaceMgr) return tips;
    const CSelectTplModuleSettings* settings =
        family ? g_pInterfaceMgr->GetSelectFamilyModuleSettings() : g_pInterfaceMgr->GetSelectTplModuleSettings();
    tips.show = settings->GetShowTplPreview();
    tips.initialDelayMs = settings->GetPreviewDelayInitial();
    tips.autoPopMs = settings->GetPreviewDelayAutoPop();
    return tips;
  }
  void UpdateNavigationBar() override {
    if (CNavigationBarWnd* bar = Main() ? Main()->GetNavigationBar() : nullptr) bar->UpdateForMode();
  }
  // False means the current project must stay. Without a main window there is nobody to ask, and
  // the caller may go on.
  bool SaveCurrentProjectFirst() override { return !Main() || Main()->AskToSaveCurrentProject(); }
  CXmlProject* SetCurrentProject(std::unique_ptr<CXmlProject> project) override {
    CPavrinoApp* app = CPavrinoApp::Instance();
    // The project handed in is still owned by the parameter here, so it is deleted on this return.
    if (!app) return nullptr;
    // Ownership passes to the application object, which deletes the previous project; pointers to
    // that one are invalid from here on.
    app->SetCurrentProject(project.release());
    return dynamic_cast<CXmlProject*>(app->GetCurrentProject());
  }
  // A job that failed was reported by the print manager already.
  PrintResult PrintSheet(CPrjType* type, CXmlPage* page, bool placeholders) override {
    CPrintManager* manager = CPrintManager::GetInstance();
    if (!manager) return PrintResult::kUnavailable;
    // Any result other than IDOK becomes kCancelled, so a failed job and a dialog closed by the
    // user look the same to the caller.
    return PrintSheetWithDialog(*manager, type, page, placeholders) == IDOK ? PrintResult::kPrinted
                                                                            : PrintResult::kCancelled;
  }
  // The panes asked about an empty project already.
  bool MailProject(CXmlProject& project) override {
    // The sheet is opened directly and not through MailProjectWithSheet, which would ask about an
    // empty project a second time. The result is true however the sheet was closed.
    CSendMailPropertySheet sheet(&project, Main());
    sheet.DoModal();
    return true;
  }
  bool IsProjectEditingShown() const override {
    const CXMLGroupWnd* group = Main() ? Main()->GetEditTplProjGroupWnd() : nullptr;
    return group && group->IsShown();
  }
  bool OpenInProjectEditing(const std::string& path, const std::string& saveTo) override {
    auto* group = Main() ? dynamic_cast<CEditTplProjGroupWnd*>(Main()->GetEditTplProjGroupWnd()) : nullptr;
    // The project has to be opened first, because the steps below work on the application's
    // current project. On failure no path, category or type is touched.
    if (!group || !group->OpenProject(path)) return false;
    CPavrinoApp* app = CPavrinoApp::Instance();
    auto* project = app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
    if (project) {
      // Both paths are set to `saveTo`, so the project no longer carries the path it was read
      // from.
      project->SetPathName(saveTo);
      project->SetSecondPathName(saveTo);
    }
    // Category and project type of the main window follow the opened project. A project without a
    // CKVCategory leaves them as they are, and the call still answers true.
    if (auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr) {
      Main()->SetCurrentCategory(category);
      Main()->SetCurrentPrjType(category->GetPrjType());
    }
    return true;
  }
  void OnAlbumSelectionChanged() override {
    auto* pane = dynamic_cast<CSelTplGroupWnd*>(GetPane(CMainWnd::kGroupSelTpl));
    CSelectTplView* view = pane ? pane->GetSelectView() : nullptr;
    if (!view) return;
    // Kind 0 is selection by type and takes the category from the pane; any other kind is
    // selection by occasion and takes it from the main window.
    const bool byOccasion = pane->GetSelectionKind() != 0;
    CKVCategory* category = byOccasion ? GetCurrentCategory() : pane->GetCategory();
    const CKVCategory::CUnit* unit = category ? category->GetCurrentUnit() : nullptr;
    const int unitId = category ? category->GetCurrentUnitId() : 0;
    // The back side needs both the category option and a verso unit. With the option on but no
    // category, `unit` is null and the front is shown.
    const bool backSide = GetCategoryOption() && unit && unit->IsVerso();
    // A filling still under way belongs to the old selection, so it is stopped before the view
    // gets a new one.
    view->StopFilling();
    if (byOccasion) {
      if (COccCategory* occasionCategory = pane->GetOccCategory()) view->ShowOccasion(occasionCategory, unitId, backSide);
      return;
    }
    // An album chosen in the pane goes before the main window's current album, which is just the
    // fallback.
    view->ShowAlbum(pane->GetAlbum() ? pane->GetAlbum() : GetCurrentTplAlbum(), unitId, backSide);
  }

 private:
  static CMainWnd* Main() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }
};

template <class Pane>
Pane* PaneOf(const CMainWnd& main, int skinId) {
  // Null when the group does not exist or is of another class, so callers test the result before
  // they use it.
  return dynamic_cast<Pane*>(main.GetGroupWnd(skinId));
}

}  // namespace

namespace kv::shell {

namespace {

constexpr int kCalendarPrjTypeId = 12;
constexpr unsigned kIdsCalendarChoiceMissing = 553;
// The question of opening another project over a modified one (its text: the pane's).
constexpr unsigned kIdsOpenSaveQuestion = 31404;
const kv::StringEntry kSelectionScreenStrings[] = {
    {kIdsCalendarChoiceMissing,
     "Wählen Sie bitte das für den Kalender benötigte Jahr, das Land und die Region/Kanton/Bundesland aus."},
};
// Defined after the table it takes, because objects in one source file are initialised in the
// order of their definition.
const kv::StringRegistrar kSelectionScreenStringRegistrar(kSelectionScreenStrings);

}  // namespace

// Brings the panes of the mode just entered up to date. A pane that is missing is skipped, and a
// mode without a case changes nothing beyond stopping the wizard's animation.
void OnSelectionModeEntered(CMainWnd& main, int mode) {
  auto* family = PaneOf<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily);
  // The target's outline blinks only while the wizard shows.
  if (auto* wizard = PaneOf<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard); wizard && mode != APPMODE_WIZARD)
    if (CSelectWizardView* view = wizard->GetSelectView(); view && view->GetSafeHwnd()) view->StopAnimation();
  switch (mode) {
    case APPMODE_SELECT_TYPE:
      // Going back to type selection forgets the family, so ShowCurrentFamily shows nothing until
      // another one is set.
      if (family) family->SetCurrentItem(nullptr);
      if (auto* types = PaneOf<CSelTypeGroupWnd>(main, CMainWnd::kGroupSelType)) types->RefillView();
      break;
    case APPMODE_SELECT_TEMPLATE:
      if (auto* templates = PaneOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl)) {
        // The category window's choice fills the emptied view again.
        CCategWnd* categories = CCategWnd::OfGroup(main, CMainWnd::kGroupSelTpl);
        if (templates->GetSelectionKind() == 0) {
          // Calendars are shown for a holiday year and country.
          if (const CPrjType* type = main.GetCurrentPrjType(); type && type->GetId() == kCalendarPrjTypeId)
            EnsureCalendarChoice(&main, kIdsCalendarChoiceMissing);
          // Comes after the calendar question, so that the album is shown for the year and country
          // chosen there. It runs whatever the question's outcome.
          templates->RefreshAlbum();
          if (categories) categories->FillCategories(main.GetCurrentCategory());
        } else {
          templates->RefreshFamily();
          if (categories) categories->FillOccasionTypes(templates->GetOccPrjType());
        }
      }
      break;
    case APPMODE_SELECT_FAMILY: {
      if (!family) break;
      // The family chosen in template selection is the one shown.
      auto* templates = PaneOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
      // If the selected object is not one of the two family classes, or nothing is selected, the
      // family pane keeps the item it had.
      CSelectTplView* chosen = templates ? templates->GetSelectView() : nullptr;
      if (CObject* object = chosen ? chosen->GetSelectedObject() : nullptr)
        if (dynamic_cast<CXmlTplFamily*>(object) || dynamic_cast<COccTplFamily*>(object)) family->SetCurrentItem(object);
      ShowCurrentFamily(main);
      break;
    }
    case APPMODE_WIZARD:
      if (auto* wizard = PaneOf<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard))
        if (CSelectWizardView* view = wizard->GetSelectView()) {
          view->StopFilling();
          view->ShowVariants(wizard->GetProject(), 0, {}, {});
        }
      if (CCategWnd* slots = CCategWnd::OfGroup(main, CMainWnd::kGroupSelWizard)) slots->FillWizardSlots();
      break;
    case APPMODE_EDIT_PROJECT:
      // The category passed on is null when there is no current project, when it is not a
      // CXmlProject or when its category is of another class.
      if (CCategWnd* resources = CCategWnd::OfGroup(main, CMainWnd::kGroupEditProject)) {
        CPavrinoApp* app = CPavrinoApp::Instance();
        auto* project = app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
        resources->FillResourceTypes(main.GetCurrentResType(),
                                     project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr);
      }
      break;
    default: break;
  }
}

void ShowCurrentFamily(CMainWnd& main) {
  auto* family = PaneOf<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily);
  CSelectFamilyView* view = family ? family->GetSelectView() : nullptr;
  // Entering the family mode does not guarantee a chosen family; without one the view keeps what
  // it shows.
  if (!view || !family->GetCurrentItem()) return;
  CSelectionHost& host = GetSelectionHost();
  CKVCategory* category = host.GetCurrentCategory();
  const CKVCategory::CUnit* unit = category ? category->GetCurrentUnit() : nullptr;
  view->StopFilling();
  // Without a category the unit index is 0 and the back side is off, because `unit` is then null.
  view->ShowFamily(family->GetCurrentItem(), category ? category->GetCurrentUnitIndex() : 0,
                   host.GetCategoryOption() && unit && unit->IsVerso());
}

namespace {

// A template is mailed from a project of its own, which goes when the sheet closes.
void MailSelectedTemplate(CSelTplGroupWnd& templates, CMainWnd& main) {
  bool loaded = false;
  // The returned project alone does not prove success: it can exist while `loaded` is false, so
  // both are tested.
  std::unique_ptr<CXmlProject> project = templates.LoadSelectedTemplate(&loaded);
  // A template file that did not load has nothing to mail.
  if (!project || !loaded) return;
  // Must come before mailing, since MailProjectWithSheet asks the project at once whether it is
  // empty.
  project->Initialize(-1, -1, nullptr);
  MailProjectWithSheet(*project, &main);
}

// "Bearbeiten" of the search: the file found goes into project editing, a project file as
// it is and a template as a new project. The project in the editor is offered for saving
// first, as opening a file does: the one opened takes its place.
void EditSearchResult(CMainWnd& main, const std::string& path, bool projectFile) {
  auto* editing = dynamic_cast<CEditTplProjGroupWnd*>(main.GetEditTplProjGroupWnd());
  // The pane is tested first, so the user is not asked about saving when nothing could be opened.
  // A refusal ends the call with the current project untouched.
  if (!editing || !main.AskToSaveCurrentProject(kIdsOpenSaveQuestion)) return;
  const bool opened = projectFile ? editing->OpenProject(path) : editing->OpenTemplate(path);
  // The mode changes only after a successful opening; otherwise the user stays on the present
  // screen.
  if (opened) main.EnterProjectEditing();
}

}  // namespace

// False means the project was empty and the user did not answer Yes. True means the sheet was
// shown, not that a mail was sent.
bool MailProjectWithSheet(CXmlProject& project, CWnd* parent) {
  if (project.IsEmpty() &&
      kv::ShowMessage(IDS_MAIL_EMPTY_DOCUMENT, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return false;
  CSendMailPropertySheet sheet(&project, parent);
  sheet.DoModal();
  return true;
}

// With `probe` set, nothing is carried out and the result just tells whether the command would be
// handled now. Each case must therefore test its panes before it looks at `probe`, so that both
// kinds of call give the same answer.
bool RouteSelectionCommand(CMainWnd& main, UINT id, bool probe) {
  const int mode = int(GetCurrentAppMode());
  auto* templates = PaneOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
  auto* family = PaneOf<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily);
  auto* wizard = PaneOf<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard);
  // The three flags compare one mode value with different constants, so at most one is true. A
  // flag also needs its pane: in wizard mode without a wizard pane all three are false, and
  // printing answers false.
  const bool inTemplates = mode == APPMODE_SELECT_TEMPLATE && templates;
  const bool inFamily = mode == APPMODE_SELECT_FAMILY && family;
  const bool inWizard = mode == APPMODE_WIZARD && wizard;
  switch (id) {
    case kCmdPrint:
    case kCmdPrintButton: {
      // Asked for in editing mode only, so an editing pane that exists behind another screen does
      // not take the command.
      CEditTplProjGroupWnd* editing = mode == APPMODE_EDIT_PROJECT ? CEditTplProjGroupWnd::GetCurrent() : nullptr;
      if (!inTemplates && !inFamily && !inWizard && !editing) return false;
      if (probe) return true;
      if (inTemplates) templates->PrintSelectedTemplate();
      if (inFamily) family->PrintSelectedTemplate();
      if (inWizard) wizard->PrintProject();
      if (editing) editing->Print();
      return true;
    }
    case kCmdMail:
    case kCmdMailButton: {
      CEditTplProjGroupWnd* editing = mode == APPMODE_EDIT_PROJECT ? CEditTplProjGroupWnd::GetCurrent() : nullptr;
      CPavrinoApp* app = CPavrinoApp::Instance();
      // Unlike printing, mailing in editing mode needs a current CXmlProject; an open editing pane
      // without one leaves the command unhandled.
      auto* current = editing && app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
      if (!inTemplates && !inFamily && !inWizard && !current) return false;
      if (probe) return true;
      if (inTemplates) MailSelectedTemplate(*templates, main);
      if (inFamily) family->MailSelectedTemplate();
      if (inWizard) wizard->MailProject();
      if (current) MailProjectWithSheet(*current, &main);
      return true;
    }
    case kCmdProperties:
      if (!inTemplates && !inFamily && !inWizard) return false;
      if (probe) return true;
      if (inTemplates) templates->EditSelectedProperties();
      if (inFamily) family->EditSelectedProperties();
      if (inWizard) wizard->EditProjectProperties();
      return true;
    case kCmdSearch:
      // Searching depends on no pane and is available in every mode, so a probe gets true straight
      // away.
      if (!probe) {
        CSearchDialog dialog(main.GetCurrentPrjType(), &main);
        // The handler is set before DoModal because the dialog exists only for this case. It may
        // hold `main` by reference, as the dialog is gone before this function returns.
        dialog.SetOpenHandler(
            [&main](const std::string& path, bool projectFile) { EditSearchResult(main, path, projectFile); });
        dialog.DoModal();
      }
      return true;
    case CSelTypeGroupWnd::kRadioByType:
    case CSelTypeGroupWnd::kRadioByOccasion: {
      auto* types = PaneOf<CSelTypeGroupWnd>(main, CMainWnd::kGroupSelType);
      if (!types) return false;
      // The button is turned into the selection kind, 0 for by type and 1 for by occasion.
      if (!probe) types->SetSelectionKind(id == CSelTypeGroupWnd::kRadioByType ? 0 : 1);
      return true;
    }
    case kCmdApplyVariant:
      if (!inWizard) return false;
      if (!probe) wizard->ApplySelectedTemplate();
      return true;
    default: return false;
  }
}

// Passes a choice in the unit list on to the pane of the current mode. Modes other than template
// and family selection ignore it.
void OnUnitListSelected(CMainWnd& main, int index, HWND list) {
  const int mode = int(GetCurrentAppMode());
  if (mode == APPMODE_SELECT_TEMPLATE) {
    auto* templates = PaneOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
    // The handle is checked before it is turned into an object, and a window that is no combo box
    // gives null.
    auto* combo = ::IsWindow(list) ? dynamic_cast<CComboBox*>(CWnd::FromHandle(list)) : nullptr;
    // With three entries the indexes 0 to 2 pass, while -1 and 3 are dropped before the entry's
    // data is read.
    if (!templates || !combo || index < 0 || index >= combo->GetCount()) return;
    // The cast is unchecked: whoever fills this list must store CUnit pointers that are still
    // valid at this point. An entry with null data is skipped. The template pane takes the unit's
    // id, whereas the family pane below takes the list index.
    if (auto* unit = static_cast<CKVCategory::CUnit*>(combo->GetItemDataPtr(index))) templates->SetCurrentUnitId(unit->GetId());
  } else if (mode == APPMODE_SELECT_FAMILY) {
    if (auto* family = PaneOf<CSelFamilyGroupWnd>(main, CMainWnd::kGroupSelFamily)) family->OnUnitSelected(index);
  }
}

CSelectionHost& GetSelectionHost() {
  // Created on the first call and kept until the program ends, so the pointers given to views and
  // panes do not outlive it while the event loop runs.
  static MainWndSelectionHost host;
  return host;
}

void RegisterSelectionScreens() {
  // The factories copy this pointer, so they can run long after this function has returned. Each
  // call of a factory makes a new object that its caller receives.
  CSelectionHost* host = &GetSelectionHost();
  CInterfaceMgr::RegisterView(CSelectTypeView::kViewName, [host] { return new CSelectTypeView(host); });
  CInterfaceMgr::RegisterView(CSelectTplView::kViewName, [host] { return new CSelectTplView(host); });
  CInterfaceMgr::RegisterView(CSelectFamilyView::kViewName, [host] { return new CSelectFamilyView(host); });
  CInterfaceMgr::RegisterView(CSelectWizardView::kViewName, [host] { return new CSelectWizardView(host); });
  // The three functions are matched by position: mode entered, command, unit list.
  CMainWnd::SetPaneRouting({OnSelectionModeEntered, RouteSelectionCommand, OnUnitListSelected});
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelType, [host] { return new CSelTypeGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelTpl, [host] { return new CSelTplGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelFamily, [host] { return new CSelFamilyGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelWizard, [host] { return new CSelWizardGroupWnd(host); });
}

}  // namespace kv::shell
