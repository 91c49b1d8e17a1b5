#pragma once
// The pane of the design generator (skin group 4): the wizard project it owns, the target
// chosen in the category window, and the tip that introduces the generator each time the
// pane is shown until the user asks not to see it again ("wizard_warning" 1).
#include <memory>

#include "templates/selection/SelectionPane.h"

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

  CXmlProject* GetProject() const { return project_.get(); }
  // Takes the project; the previous one goes.
  void SetProject(std::unique_ptr<CXmlProject> project);
  void SetTarget(CObject* target) { target_ = target; }
  CObject* GetTarget() const { return target_; }
  // The page of the project that receives the chosen design.
  int GetCurrentItem() const { return 0; }
  bool IsWizardRunning() const { return running_; }
  void SetWizardRunning(bool running) { running_ = running; }
  // The tip shown now; null when there is none.
  CKVXTTipWindow* GetTipWindow() const { return tip_; }
  void SetTipWindow(CKVXTTipWindow* tip) { tip_ = tip; }

 private:
  void DestroyTip();

  std::unique_ptr<CXmlProject> project_;
  CObject* target_ = nullptr;
  bool running_ = false;
  CKVXTTipWindow* tip_ = nullptr;  // deletes itself with its window
};
