#include "ui/XMLToolbar.h"

#include "platform/ui/ComboBox.h"
#include "ui/ToolWnd.h"

IMPLEMENT_DYNAMIC(CXMLToolbar, CXMLDibWnd)

BOOL CXMLToolbar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CToolWnd::ForwardCommand(this, wParam, lParam)) return TRUE;
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CXMLToolbar::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  // An owner-drawn combo box measures its item first; the skinned window answers lists.
  if (measure && measure->CtlType == ODT_COMBOBOX)
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->MeasureItem(measure);
  CXMLDibWnd::OnMeasureItem(id, measure);
}
