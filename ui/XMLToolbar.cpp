#include "ui/XMLToolbar.h"

#include <algorithm>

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

CWnd* CXMLToolbar::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  CWnd* control = CXMLDibWnd::CreateControlFromNode(element, asChild);
  if (control && control->GetSafeHwnd()) {
    const Placed placed{control->GetSafeHwnd(), kv::skin::RectAttr(element)};
    const auto at = std::upper_bound(placed_.begin(), placed_.end(), placed,
                                     [](const Placed& a, const Placed& b) { return a.skin.left < b.skin.left; });
    placed_.insert(at, placed);
  }
  return control;
}

std::vector<CPoint> CXMLToolbar::FlowPositions(int width, int* rows) const {
  std::vector<CPoint> positions;
  *rows = 1;
  if (placed_.empty()) return positions;
  const int rowHeight = std::max(1, int(GetSize().cy));
  const int firstLeft = placed_.front().skin.left;
  int x = firstLeft, row = 0;
  for (size_t i = 0; i < placed_.size(); ++i) {
    const CRect& skin = placed_[i].skin;
    // The skin's gap to the control before; alternatives on one place keep sharing it.
    if (i > 0) x += skin.left - placed_[i - 1].skin.right;
    if (i > 0 && x + skin.Width() > width && x > firstLeft) {
      ++row;
      x = firstLeft;
    }
    positions.emplace_back(x, skin.top + row * rowHeight);
    x += skin.Width();
  }
  *rows = row + 1;
  return positions;
}

int CXMLToolbar::RowsHeight(int width) const {
  int rows = 1;
  FlowPositions(width, &rows);
  return rows * int(GetSize().cy);
}

void CXMLToolbar::OnLayoutChanged() {
  CXMLDibWnd::OnLayoutChanged();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int rows = 1;
  const std::vector<CPoint> positions = FlowPositions(client.Width(), &rows);
  for (size_t i = 0; i < positions.size(); ++i) {
    if (!IsWindow(placed_[i].hwnd)) continue;
    CWnd* control = CWnd::FromHandle(placed_[i].hwnd);
    CRect now;
    control->GetWindowRect(&now);
    ScreenToClient(&now);
    if (now.TopLeft() != positions[i])
      control->SetWindowPos(nullptr, positions[i].x, positions[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
