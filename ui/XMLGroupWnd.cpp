/*
 * Makes a group's controls from its skin element when first needed, then shows or hides them
 * together. CreateControls has the parent window build each child element and records the result
 * as either a window or a radio group; Show and the find methods work from that record. The skin
 * node and the parent must be set before the first Show, because creation runs only once.
 */
#include "ui/XMLGroupWnd.h"

#include "ui/XMLAniButton.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLStatic.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLGroupWnd, CObject)

namespace {

// A missing or unreadable attribute counts as hidden.
bool VisibleAttr(const XmlElement& node) {
  bool visible = false;
  if (!node || !kv::skin::HasAttr(node, "visible") || !GetAttributeBool(node, "visible", visible)) return false;
  return visible;
}

}  // namespace

CWnd* CXMLGroupWnd::FindMemberControl(int id) const {
  // Radio group entries hold a null window; the cast leaves it null, so they are passed over.
  for (const Member& member : members_)
    if (auto* wnd = dynamic_cast<CXMLDibWnd*>(member.wnd); wnd && IsWindow(wnd->GetSafeHwnd()))
      if (CWnd* control = wnd->FindChildById(id)) return control;
  return nullptr;
}

BOOL CXMLGroupWnd::CreateControls() {
  if (created_) return TRUE;
  const bool visible = VisibleAttr(node_);
  if (node_ && parent_) {
    XmlCollection children = ::GetChildren(node_);
    const long count = children ? GetChildCount(children) : 0;
    for (long i = 0; i < count; ++i) {
      // A radio group is kept by the window, not handed back: it is the one that appears.
      const size_t groupsBefore = parent_->GetRadioGroups().size();
      CWnd* wnd = parent_->CreateControlFromNode(GetChildItem(children, i), TRUE);
      const auto& groups = parent_->GetRadioGroups();
      if (groups.size() > groupsBefore) {
        CXMLRadioGroupWnd* group = groups.back().get();
        ShowRadioGroup(group, visible);
        members_.push_back({nullptr, group});
      } else if (wnd) {
        wnd->ShowWindow(visible ? SW_SHOW : SW_HIDE);
        members_.push_back({wnd, nullptr});
      }
    }
  }
  created_ = true;
  if (parent_ && parent_->GetSafeHwnd()) {
    CRect client;
    parent_->GetClientRect(&client);
    // The new controls missed the window's earlier size changes, so they are laid out now for its
    // current client size.
    parent_->MoveChildren(client.Width(), client.Height());
    parent_->OnLayoutChanged();
  }
  return TRUE;
}

void CXMLGroupWnd::ShowMember(CWnd* wnd, bool show) {
  // Combo boxes, edits and lists keep what their own "visible" said.
  if (!wnd || !wnd->GetSafeHwnd()) return;
  if (dynamic_cast<CXMLDibWnd*>(wnd) || dynamic_cast<CXMLBitmapButton*>(wnd) || dynamic_cast<CXMLAniButton*>(wnd) ||
      dynamic_cast<CXMLProgressCtrl*>(wnd) || dynamic_cast<CXMLStatic*>(wnd) || dynamic_cast<CXMLScrollView*>(wnd))
    wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CXMLGroupWnd::ShowRadioGroup(CXMLRadioGroupWnd* group, bool show) {
  if (!group) return;
  for (CWnd* wnd : group->members) ShowMember(wnd, show);
}

void CXMLGroupWnd::Show(bool show) {
  // Hiding a group that was never created builds nothing.
  if (show && !created_) CreateControls();
  for (const Member& member : members_) {
    if (member.radioGroup) {
      ShowRadioGroup(member.radioGroup, show);
    } else {
      ShowMember(member.wnd, show);
    }
  }
  shown_ = show;
}

// With plain radio buttons A, B and C in the group and A checked, selecting C unchecks and
// repaints A, passes over B because it is not checked, then checks C. Animated ones are reset
// whatever their state. Without a group only the button itself changes.
void CXMLGroupWnd::SelectButton(CXMLRadioGroupWnd* group, CWnd* button) {
  if (!button) return;
  if (group) {
    for (CWnd* member : group->members) {
      if (member == button) continue;
      if (auto* ani = dynamic_cast<CXMLAniRadioButton*>(member)) {
        ani->SetSelected(0);
        if (ani->GetSafeHwnd()) ani->Invalidate(TRUE);
        continue;
      }
      auto* radio = dynamic_cast<CXMLRadioButton*>(member);
      if (!radio || !radio->GetCheck()) continue;
      radio->SetCheck(0);
      if (radio->GetSafeHwnd()) radio->Invalidate(TRUE);
    }
  }
  if (auto* ani = dynamic_cast<CXMLAniRadioButton*>(button)) {
    ani->SetSelected(1);
  } else if (auto* radio = dynamic_cast<CXMLRadioButton*>(button)) {
    radio->SetCheck(1);
  }
  if (button->GetSafeHwnd()) button->Invalidate(TRUE);
}
