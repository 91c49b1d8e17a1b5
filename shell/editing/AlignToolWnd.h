#pragma once
// "aligntoolwnd": the floating alignment window of project editing. Its buttons (sizes,
// alignment, centring, stacking, groups, turning, mirroring, fitting, shadow,
// transparency) go to the main window, which hands them to the editing view; the window
// keeps each button enabled only while its command fits the selection.
#include "ui/ToolWnd.h"

class CTemplatesView;

class CAlignToolWnd : public CToolWnd {
  DECLARE_DYNAMIC(CAlignToolWnd)

 public:
  enum : int { kFirstButton = 3501, kLastButton = 3524 };

  // Whether button `id` fits a selection of `count` objects (`oneGroup`: the one selected
  // object is a group).
  static bool FitsSelection(int id, int count, bool oneGroup);
  // Enables the buttons by the editing view's selection; a command the view does not
  // handle keeps its button disabled. Nothing without the view.
  void UpdateButtons();
  void UpdateButtons(CTemplatesView* view);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnNcDestroy() override;
};
