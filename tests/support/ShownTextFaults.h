#pragma once
// What a user would see cut or covered in a shown window of the program: each control's
// text against the room it has (a skinned line shortened in the middle counts as whole)
// and push buttons lying over other buttons or labels, one line per fault naming the window.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ControlTextRoom.h"
#include "platform/ui/Wnd.h"
#include "ui/XMLStatic.h"

namespace kv::test {

// Every visible window below root, its own children before its next sibling.
inline void WalkShownControls(CWnd* root, const std::function<void(CWnd*)>& each) {
  for (CWnd* child = root->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (!child->IsWindowVisible()) continue;
    each(child);
    WalkShownControls(child, each);
  }
}

inline std::string ShownControlText(CWnd* control) {
  if (auto* label = dynamic_cast<CXMLStatic*>(control)) return label->GetText();
  return control->GetWindowText();
}

// A button of a dialog or a skin (a group box is a frame around others).
inline bool IsShownButton(CWnd* control) {
  return dynamic_cast<CButton*>(control) && (control->GetStyle() & BS_TYPEMASK) != BS_GROUPBOX;
}

// A button with a face of its own (a push button, a skinned button), not a check box or
// a radio button of a dialog, whose rows may touch.
inline bool IsPressable(CWnd* control) {
  if (!IsShownButton(control)) return false;
  switch (control->GetStyle() & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return false;
    default:
      return true;
  }
}

// Cut texts and buttons over buttons or labels below root, appended to `faults`.
inline void FindShownTextFaults(const std::string& window, CWnd* root, std::vector<std::string>& faults) {
  WalkShownControls(root, [&](CWnd* control) {
    if (const int overflow = kv::ui::TextOverflowPx(*control); overflow > 0)
      faults.push_back(window + ": control " + std::to_string(control->GetDlgCtrlID()) + " \"" +
                       ShownControlText(control) + "\" cut by " + std::to_string(overflow) + " px");
  });
  WalkShownControls(root, [&](CWnd* first) {
    if (!IsPressable(first)) return;
    for (CWnd* second = first->GetParent() ? first->GetParent()->GetWindow(GW_CHILD) : nullptr; second;
         second = second->GetWindow(GW_HWNDNEXT)) {
      if (second == first || !second->IsWindowVisible() || (IsPressable(second) && second < first)) continue;
      auto* label = dynamic_cast<CXMLStatic*>(second);
      if (!IsShownButton(second) && !(label && !label->GetText().empty())) continue;
      CRect one, two, both;
      first->GetWindowRect(&one);
      second->GetWindowRect(&two);
      if (both.IntersectRect(one, two))
        faults.push_back(window + ": \"" + ShownControlText(first) + "\" (" + std::to_string(first->GetDlgCtrlID()) +
                         ") and \"" + ShownControlText(second) + "\" (" + std::to_string(second->GetDlgCtrlID()) +
                         ") share " + std::to_string(both.Width()) + " x " + std::to_string(both.Height()) + " px");
    }
  });
}

// The faults as a report, one per line.
inline std::string FaultReport(const std::vector<std::string>& faults) {
  std::string report;
  for (const std::string& line : faults) report += line + "\n";
  return report;
}

}  // namespace kv::test
