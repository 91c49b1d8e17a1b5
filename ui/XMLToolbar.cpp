#include "ui/XMLToolbar.h"

#include "platform/ui/ComboBox.h"
#include "ui/ToolWnd.h"

IMPLEMENT_DYNAMIC(CXMLToolbar, CXMLDibWnd)

BOOL CXMLToolbar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A combo box of the bar (the zoom box) tells the window it is bound to what the user
  // chose; its notifications (focus, typing, choosing) are no commands. Handed on they
  // would run the parent's command of the box's id: the main window's minimise for the
  // zoom box.
  if (auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      combo && combo->GetParent() == this)
    return CXMLDibWnd::OnCommand(wParam, lParam);
  if (CToolWnd::ForwardCommand(this, wParam, lParam)) return TRUE;
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CXMLToolbar::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  // An owner-drawn combo box measures its item first; the skinned window answers lists.
  if (measure && measure->CtlType == ODT_COMBOBOX)
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->MeasureItem(measure);
  CXMLDibWnd::OnMeasureItem(id, measure);
}
