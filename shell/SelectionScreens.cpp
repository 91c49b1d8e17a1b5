/*
 * Connects the template selection panes and views to the running program. One host object answers
 * their questions from the main window, interface manager and application, and passes their
 * requests on. RegisterSelectionScreens hands this host to the factories of views and panes, so
 * everything they build shares it.
 */
#include "shell/SelectionScreens.h"

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "shell/InterfaceMgr.h"
#include "shell/MainWnd.h"
#include "shell/NavigationBarWnd.h"
#include "shell/PavrinoApp.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectionHost.h"

namespace {

// The main window and the interface manager alive now; every answer is the empty one
// while they are not.
class MainWndSelectionHost : public CSelectionHost {
 public:
  CWnd* GetMainWnd() const override { return Main(); }
  // Main() is tested before each use because the panes may ask while the window is not there.
  CXMLGroupWnd* GetPane(int skinId) const override { return Main() ? Main()->GetGroupWnd(skinId) : nullptr; }
  CPrjType* GetCurrentPrjType() const override { return Main() ? Main()->GetCurrentPrjType() : nullptr; }
  CKVCategory* GetCurrentCategory() const override { return Main() ? Main()->GetCurrentCategory() : nullptr; }
  COccasion* GetCategorySelection() const override { return Main() ? Main()->GetCategorySelection() : nullptr; }
  bool GetCategoryOption() const override { return Main() && Main()->GetCategoryOption(); }
  bool GetBlankoMode() const override { return Main() && Main()->GetBlankoMode(); }
  bool OffersBlankoChoice() const override { return Main() && Main()->OffersBlankoChoice(); }
  CTplAlbum* GetCurrentTplAlbum() const override { return Main() ? Main()->GetCurrentTplAlbum() : nullptr; }
  int GetAppMode() const override { return int(GetCurrentAppMode()); }
  // Unlike the other yes-or-no answers about the program's state, this one is true without an
  // interface manager, so guide objects are shown by default.
  bool IsShowGuideObjects() const override { return !g_pInterfaceMgr || g_pInterfaceMgr->IsShowGuideObjects(); }
  // The family view and the template view keep separate tip settings, and `family` picks between
  // them. Without an interface manager the defaults of PreviewTipSettings are returned.
  PreviewTipSettings GetPreviewTipSettings(bool family) const override {
    PreviewTipSettings tips;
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
  // True means the caller may go on. With no main window there is nobody to ask, so it does not
  // hold the caller up.
  bool SaveCurrentProjectFirst() override { return !Main() || Main()->AskToSaveCurrentProject(); }
  // Takes ownership in every case: without an application the project is destroyed on return and
  // the answer is null.
  CXmlProject* SetCurrentProject(std::unique_ptr<CXmlProject> project) override {
    CPavrinoApp* app = CPavrinoApp::Instance();
    if (!app) return nullptr;
    app->SetCurrentProject(project.release());
    // Read back from the application, so the caller gets the project that is really current, or
    // null if that is no CXmlProject. The argument is empty after release() and can't be used
    // here.
    return dynamic_cast<CXmlProject*>(app->GetCurrentProject());
  }
  // The print dialog does not exist yet: nothing can be printed from the panes.
  PrintResult PrintSheet(CPrjType*, CXmlPage*, bool) override { return PrintResult::kUnavailable; }
  // Nor does the send-mail sheet.
  bool MailProject(CXmlProject&) override { return false; }
  // Brings the template view in line with the pane's album and category. It does nothing while the
  // pane or its view does not exist.
  void OnAlbumSelectionChanged() override {
    auto* pane = dynamic_cast<CSelTplGroupWnd*>(GetPane(CMainWnd::kGroupSelTpl));
    CSelectTplView* view = pane ? pane->GetSelectView() : nullptr;
    if (!view) return;
    // The album set in the pane goes before the main window's current one.
    CTplAlbum* album = pane->GetAlbum() ? pane->GetAlbum() : GetCurrentTplAlbum();
    CKVCategory* category = pane->GetCategory();
    const CKVCategory::CUnit* unit = category ? category->GetCurrentUnit() : nullptr;
    // Filling is stopped before the album changes, so that a fill still under way does not carry
    // on for the old one.
    view->StopFilling();
    // Without a category the unit id is 0. The last argument is true only if the category option
    // is on and the current unit is a verso.
    view->ShowAlbum(album, category ? category->GetCurrentUnitId() : 0, GetCategoryOption() && unit && unit->IsVerso());
  }

 private:
  // Looked up afresh on each call and never stored, so the host can outlive a main window and
  // serve the next one.
  static CMainWnd* Main() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }
};

}  // namespace

namespace kv::shell {

// Created on the first call and kept until the program ends, as the factories and what they build
// hold plain pointers to it.
CSelectionHost& GetSelectionHost() {
  static MainWndSelectionHost host;
  return host;
}

// Each factory copies the host pointer and makes a new object per call. Views are registered by
// name with the interface manager, panes by skin group with the main window.
void RegisterSelectionScreens() {
  CSelectionHost* host = &GetSelectionHost();
  CInterfaceMgr::RegisterView(CSelectTypeView::kViewName, [host] { return new CSelectTypeView(host); });
  CInterfaceMgr::RegisterView(CSelectTplView::kViewName, [host] { return new CSelectTplView(host); });
  CInterfaceMgr::RegisterView(CSelectFamilyView::kViewName, [host] { return new CSelectFamilyView(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelType, [host] { return new CSelTypeGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelTpl, [host] { return new CSelTplGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelFamily, [host] { return new CSelFamilyGroupWnd(host); });
  CMainWnd::SetGroupFactory(CMainWnd::kGroupSelWizard, [host] { return new CSelWizardGroupWnd(host); });
}

}  // namespace kv::shell
