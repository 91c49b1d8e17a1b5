#pragma once
// The pane of project-type selection (skin group 1): the type view and the choice between
// selecting by project type and by occasion (the main window's radio buttons 1020, 1021).
#include "templates/selection/SelectionPane.h"

class CSelectTypeView;

class CSelTypeGroupWnd : public CSelectionPane {
  DECLARE_DYNAMIC(CSelTypeGroupWnd)

 public:
  enum : int { kRadioByType = 1020, kRadioByOccasion = 1021 };

  explicit CSelTypeGroupWnd(CSelectionHost* host) : CSelectionPane(host) {}

  void Show(bool show) override;
  CSelectTypeView* GetSelectView() const;
  // 0 selects by project type, 1 by occasion.
  int GetSelectionKind() const { return kind_; }
  // A new kind fills the view anew.
  void SetSelectionKind(int kind);
  void RefillView();

 private:
  int kind_ = 0;
};
