#pragma once
// The pane of the design generator (skin group 4): the wizard project it owns, the target
// chosen in the category window, and the tip that introduces the generator each time the
// pane is shown until the user asks not to see it again ("wizard_warning" 1).
#include <functional>
#include <memory>
#include <vector>

#include "templates/selection/SelectWizardView.h"
#include "templates/selection/SelectionPane.h"

class CKVObj;
class CKVObjData;
class CKVXTTipWindow;
class CXmlProject;

constexpr unsigned IDS_WIZARD_INTRODUCTION = 335;

class CSelWizardGroupWnd : public CSelectionPane {
  DECLARE_DYNAMIC(CSelWizardGroupWnd)

 public:
  explicit CSelWizardGroupWnd(CSelectionHost* host);
  ~CSelWizardGroupWnd() override;

  void Show(bool show) override;
  void OnIdleUpdate() override;
  CSelectWizardView* GetSelectView() const;
  // The view tells the pane when it starts and stops showing the pane's project.
  void KnowView(CSelectWizardView* view) { view_ = view; }
  void ForgetView(CSelectWizardView* view) {
    if (view_ == view) view_ = nullptr;
  }

  CXmlProject* GetProject() const { return project_.get(); }
  // Takes the project; the previous one goes.
  void SetProject(std::unique_ptr<CXmlProject> project);
  void SetTarget(const kv::templates::WizardTarget& target) { target_ = target; }
  const kv::templates::WizardTarget& GetTarget() const { return target_; }
  // The object clicked on the master item becomes the chosen entry of the category
  // window's list of targets; false when the list holds no such entry (or there is no
  // list). The view is repainted either way.
  bool SelectTargetInList(CObject* target);
  // Who chooses an entry of the category window's list of targets (the shell installs it);
  // without one no entry can be chosen.
  using TargetSelector = std::function<bool(CObject* target)>;
  static void SetTargetSelector(TargetSelector selector);
  // The page of the project that receives the chosen design.
  int GetCurrentItem() const { return 0; }
  bool IsWizardRunning() const { return running_; }
  void SetWizardRunning(bool running) { running_ = running; }
  // The tip shown now; null when there is none.
  CKVXTTipWindow* GetTipWindow() const { return tip_; }
  void SetTipWindow(CKVXTTipWindow* tip) { tip_ = tip; }

  // Starts the design generator: the view shows the project's page with each of the
  // album items (the ones checked in the album-item frame) applied to the target.
  void StartWizard(const std::vector<CKVObj*>& checkedItems);
  // The selected variant's record is applied to the project's page for good and the
  // view shows the new master; 31318 without a selected variant.
  void ApplySelectedTemplate();
  // Print and e-mail in mode 5: a copy of the project with the selected variant applied
  // (none for the master item); 31291 without a selection.
  void PrintProject();
  void MailProject();
  // Properties (command 904 in mode 5) of the wizard project.
  void EditProjectProperties();

 private:
  void DestroyTip();
  // A copy of the wizard project, initialised, with the selected item's record applied
  // to its page; null after message 31291 (or when the copy cannot be made).
  std::unique_ptr<CXmlProject> CopyWithSelectedVariant() const;

  std::unique_ptr<CXmlProject> project_;
  kv::templates::WizardTarget target_;
  CSelectWizardView* view_ = nullptr;  // not owned
  bool running_ = false;
  CKVXTTipWindow* tip_ = nullptr;  // deletes itself with its window
};
