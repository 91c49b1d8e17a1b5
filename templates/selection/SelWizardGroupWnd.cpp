/*
 * Holds one project and lets the user choose among variants made for its current page. SetProject
 * installs the project, then StartWizard has the view build the variants, each selectable as a
 * record that pairs an item with a target object or a target type. Applying a record changes the
 * pane's own project, while printing and mailing put it into a clone. The view works on objects of
 * the project, so it is stopped and emptied before the project is replaced or the pane is
 * destroyed.
 */
#include "templates/selection/SelWizardGroupWnd.h"

#include "albums/KVObj.h"
#include "albums/KVObjData.h"
#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "pageobjects/DrawObj.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/PreviewObj.h"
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

CSelWizardGroupWnd::~CSelWizardGroupWnd() {
  // The tip's callback holds a pointer to this pane, so the tip goes first. The view is reached
  // through `view_` because GetSelectView would set this pane in it again; setting null at the end
  // leaves it no pointer to a destroyed pane.
  DestroyTip();
  if (CSelectWizardView* view = view_) {
    view->StopFilling();
    view->DeleteAllItems();
    view->SetPane(nullptr);
  }
}

void CSelWizardGroupWnd::SetProject(std::unique_ptr<CXmlProject> project) {
  // The view's variants apply to objects of the old project: they go first.
  if (CSelectWizardView* view = GetSelectView()) {
    view->StopFilling();
    view->DeleteAllItems();
    if (view->GetSafeHwnd()) view->Invalidate();
  }
  project_ = std::move(project);
}

CSelectWizardView* CSelWizardGroupWnd::GetSelectView() const {
  auto* view = dynamic_cast<CSelectWizardView*>(FindScrollView());
  // When the window search finds no wizard view, the stored pointer serves instead; it can be
  // null.
  if (!view) return view_;
  view->SetPane(const_cast<CSelWizardGroupWnd*>(this));
  return view;
}

namespace {
CSelWizardGroupWnd::TargetSelector& WizardTargetSelector() {
  // One selector is shared by all wizard panes. As a local static it is built at first use, so it
  // can be set even while other static objects are being initialised.
  static CSelWizardGroupWnd::TargetSelector selector;
  return selector;
}
}  // namespace

void CSelWizardGroupWnd::SetTargetSelector(TargetSelector selector) { WizardTargetSelector() = std::move(selector); }

bool CSelWizardGroupWnd::SelectTargetInList(CObject* target) {
  const TargetSelector& selector = WizardTargetSelector();
  // A null target or an unset selector gives false without a call; the view is repainted in either
  // case.
  const bool chosen = target && selector && selector(target);
  if (CSelectWizardView* view = GetSelectView(); view && view->GetSafeHwnd()) view->Invalidate();
  return chosen;
}

void CSelWizardGroupWnd::StartWizard(const std::vector<CKVObj*>& checkedItems) {
  running_ = true;
  if (CSelectWizardView* view = GetSelectView())
    view->ShowVariants(project_.get(), GetCurrentItem(), target_, checkedItems);
}

void CSelWizardGroupWnd::ApplySelectedTemplate() {
  CSelectWizardView* view = GetSelectView();
  CKVObjData* record = view ? view->GetSelectedRecord() : nullptr;
  if (!record) {
    kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
    return;
  }
  // A fill still running puts the page back when it ends, which would undo the choice.
  if (view->IsFilling()) return;
  CXmlPage* page = project_ ? project_->GetPage(GetCurrentItem()) : nullptr;
  if (!page) return;
  // The record comes from the view, so it is used before ShowVariants rebuilds the view's content.
  page->SetSheetBackground(0, record);
  view->ShowVariants(project_.get(), GetCurrentItem(), {}, {});
}

// Builds a clone of the wizard project with the selected variant applied to its first sheet, owned
// by the caller. Null, after a message, without a selection or project; null without one when
// cloning fails. If the selected object is no record, the clone comes back without a variant.
std::unique_ptr<CXmlProject> CSelWizardGroupWnd::CopyWithSelectedVariant() const {
  CSelectWizardView* view = GetSelectView();
  CPreviewObj* selected = view ? view->GetSelectedPreview() : nullptr;
  if (!selected || !project_) {
    kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
    return nullptr;
  }
  std::unique_ptr<CXmlProject> copy = project_->Clone(nullptr);
  if (!copy) return nullptr;
  copy->Initialize(-1, -1, nullptr);
  // The record names an object of the wizard project: the copy's object of the same id
  // takes its item.
  auto* record = dynamic_cast<CKVObjData*>(selected->GetObject());
  CXmlPage* page = copy->GetPage(GetCurrentItem());
  CXmlSheet* side = page ? page->GetSheet(0) : nullptr;
  // The item is cloned as well, so the copied project does not share it with the view's record.
  CKVObj* item = record && record->GetItem() ? record->GetItem()->Clone() : nullptr;
  if (item) item->SetPersistent(false);
  // A target type fits any project and is used as it is. A target object belongs to the wizard
  // project, so its id is looked up in the clone's sheet: for a target with id 7 the twin gets the
  // clone's object 7.
  if (record && side && record->GetTargetType()) {
    CKVObjData twin(record->GetTargetType(), item);
    page->SetSheetBackground(0, &twin);
  } else if (record && side && record->GetTarget()) {
    CKVObjData twin(side->FindObjectById(record->GetTarget()->GetId()), item);
    page->SetSheetBackground(0, &twin);
  } else {
    // No twin took the cloned item in this branch, so it has to be released here.
    CKVObjMgr::ReleaseItem(item);
  }
  return copy;
}

void CSelWizardGroupWnd::PrintProject() {
  if (!host_) return;
  std::unique_ptr<CXmlProject> copy = CopyWithSelectedVariant();
  // The question about saving comes only once there is a copy to put in place of the current
  // project.
  if (!copy || !host_->SaveCurrentProjectFirst()) return;
  CXmlProject* current = host_->SetCurrentProject(std::move(copy));
  if (current) PrintOneSheet(host_->GetCurrentPrjType(), current->GetCurrentPage());
}

void CSelWizardGroupWnd::MailProject() {
  std::unique_ptr<CXmlProject> copy = CopyWithSelectedVariant();
  if (!copy || !host_) return;
  // An empty copy is mailed only after an explicit yes; the question is skipped for one with
  // content.
  if (copy->IsEmpty() && kv::ShowMessage(IDS_MAIL_EMPTY_DOCUMENT, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES)
    return;
  host_->MailProject(*copy);
}

void CSelWizardGroupWnd::EditProjectProperties() {
  if (!project_) {
    kv::ShowMessage(IDS_NO_DOCUMENT_SELECTED, kv::MB_OK);
    return;
  }
  // Works on the pane's own project, not on a clone, and needs no selected variant; false leaves
  // the sheet editable in every mode.
  kv::templates::EditDocumentProperties(*project_, false, host_ ? host_->GetMainWnd() : nullptr);
}

void CSelWizardGroupWnd::DestroyTip() {
  CKVXTTipWindow* tip = tip_;
  // Cleared before the window is destroyed, so the callback that runs then finds another value and
  // changes nothing.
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
  // The progress bar shows while variants are made, not with the pane.
  EndProgress();
  // The introduction appears at each showing until the setting is 1; a missing entry reads as 0
  // and so shows it.
  if (kv::SettingsStore::Instance().GetProfileInt("Settings", "wizard_warning", 0) != 1) {
    DestroyTip();
    // The tip is placed over the view, or over the main window when there is no view; with neither
    // it is left out.
    CWnd* over = FindScrollView();
    if (!over && host_) over = host_->GetMainWnd();
    if (over) {
      auto* tip = new CKVXTTipWindow;
      tip->SetDestroyedCallback([this, tip] {
        // The comparison keeps a tip that is destroyed late from clearing the pointer to a newer
        // one.
        if (tip_ == tip) tip_ = nullptr;
      });
      tip->SetTexts(" ", kv::LoadString(IDS_WIZARD_INTRODUCTION), FALSE);
      tip->SetTextMargins(10, 5);
      tip->SetTitleGap(15);
      // `tip_` is set only for a tip that is showing. One that failed before it had a window is
      // deleted by hand, since no window destruction will follow for it.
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
  // Type and category names come from the wizard project's own category, not from the host's
  // current one; without a project both labels are emptied.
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
