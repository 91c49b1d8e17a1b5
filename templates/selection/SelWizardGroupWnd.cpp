#include "templates/selection/SelWizardGroupWnd.h"

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "templates/selection/SelectionHost.h"
#include "ui/KVXTTipWindow.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CSelWizardGroupWnd, CSelectionPane)

namespace {
const kv::StringEntry kWizardPaneTexts[] = {
    {IDS_WIZARD_INTRODUCTION,
     "Der Modus Master-Vorlage\nSie können sich nun für die angezeigte Vorlage entweder vom Design-Generator\n"
     "Gestaltungsvorschläge berechnen lassen oder Sie laden die Vorlage mit einem\nDoppelklick in den Editiermodus."},
};
const kv::StringRegistrar kWizardPaneRegistrar(kWizardPaneTexts);
}  // namespace

CSelWizardGroupWnd::CSelWizardGroupWnd(CSelectionHost* host) : CSelectionPane(host) {}

CSelWizardGroupWnd::~CSelWizardGroupWnd() { DestroyTip(); }

void CSelWizardGroupWnd::SetProject(std::unique_ptr<CXmlProject> project) { project_ = std::move(project); }

void CSelWizardGroupWnd::DestroyTip() {
  CKVXTTipWindow* tip = tip_;
  tip_ = nullptr;
  if (tip && tip->GetSafeHwnd()) tip->DestroyWindow();
}

void CSelWizardGroupWnd::Show(bool show) {
  if (show) WriteLog("select wizard group: show group\n");
  CXMLGroupWnd::Show(show);
  if (!show) {
    DestroyTip();
    return;
  }
  if (kv::SettingsStore::Instance().GetProfileInt("Settings", "wizard_warning", 0) != 1) {
    DestroyTip();
    CWnd* over = FindScrollView();
    if (!over && host_) over = host_->GetMainWnd();
    if (over) {
      auto* tip = new CKVXTTipWindow;
      tip->SetDestroyedCallback([this, tip] {
        if (tip_ == tip) tip_ = nullptr;
      });
      tip->SetTexts(" ", kv::LoadString(IDS_WIZARD_INTRODUCTION), FALSE);
      tip->SetTextMargins(10, 5);
      tip->SetTitleGap(15);
      if (tip->ShowTip(CPoint(100, 100), over, 1, 10, FALSE)) {
        tip_ = tip;
        tip->CenterWindow(over);
        tip->RedrawWindow();
      } else if (!tip->GetSafeHwnd()) {
        delete tip;
      }
    }
  }
  if (host_) host_->UpdateNavigationBar();
  auto* category = project_ ? dynamic_cast<CKVCategory*>(project_->GetCategory()) : nullptr;
  ShowTypeLabels();
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  kv::templates::SetControlText(FindCategoryControl(kLabelType), type ? type->GetName() : std::string());
  kv::templates::SetControlText(FindCategoryControl(kLabelCategory), category ? category->GetName() : std::string());
}

void CSelWizardGroupWnd::OnIdleUpdate() {
  if (!project_) return;
  UpdateUpperToolbar(FindToolbar(kUpperToolbar), dynamic_cast<CKVCategory*>(project_->GetCategory()));
}
