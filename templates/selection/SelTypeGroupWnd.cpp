/*
 * Keeps the choice between selecting by project type and by occasion, and refills the type view
 * when it changes.
 */
#include "templates/selection/SelTypeGroupWnd.h"

#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CSelTypeGroupWnd, CSelectionPane)

CSelectTypeView* CSelTypeGroupWnd::GetSelectView() const { return dynamic_cast<CSelectTypeView*>(FindScrollView()); }

void CSelTypeGroupWnd::Show(bool show) {
  CXMLGroupWnd::Show(show);
  if (!show || !host_) return;
  CWnd* main = host_->GetMainWnd();
  if (!main) return;
  host_->UpdateNavigationBar();
  // The radio buttons belong to the main window, so the stored kind is written to them on each
  // showing.
  kv::templates::CheckRadioControl(main->GetDlgItem(kind_ != 0 ? kRadioByOccasion : kRadioByType));
}

void CSelTypeGroupWnd::SetSelectionKind(int kind) {
  // Choosing the same kind again does not refill the view.
  if (kind == kind_) return;
  kind_ = kind;
  RefillView();
}

void CSelTypeGroupWnd::RefillView() {
  CSelectTypeView* view = GetSelectView();
  if (!view) return;
  view->Fill(kind_);
  if (view->GetSafeHwnd()) view->RedrawWindow();
}
