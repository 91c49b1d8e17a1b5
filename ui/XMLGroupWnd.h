#pragma once
// A group window: a named set of skinned controls of one skinned window that are shown
// and hidden together. The controls are made from the group's skin element the first
// time the group is shown. The group owns none of them: they are children of the window.
#include <vector>

#include "foundation/Xml.h"
#include "platform/ui/Wnd.h"
#include "ui/XMLDibWnd.h"

class CXMLGroupWnd : public CObject {
  DECLARE_DYNAMIC(CXMLGroupWnd)

 public:
  // One member: a control window or a radio group of the same window.
  struct Member {
    CWnd* wnd = nullptr;
    CXMLRadioGroupWnd* radioGroup = nullptr;
  };

  CXMLGroupWnd() = default;
  ~CXMLGroupWnd() override = default;

  void SetSkinNode(const XmlElement& node) { node_ = node; }
  const XmlElement& GetSkinNode() const { return node_; }
  void SetParentWnd(CXMLDibWnd* parent) { parent_ = parent; }
  bool IsShown() const { return shown_; }
  bool IsCreated() const { return created_; }
  const std::vector<Member>& GetMembers() const { return members_; }

  // The first member window of the class (with that control id unless 0) whose window
  // exists; null when there is none.
  template <class Wnd>
  Wnd* FindMember(int id = 0) const {
    for (const Member& member : members_) {
      auto* wnd = dynamic_cast<Wnd*>(member.wnd);
      if (wnd && IsWindow(wnd->GetSafeHwnd()) && (id == 0 || wnd->GetDlgCtrlID() == id)) return wnd;
    }
    return nullptr;
  }
  // The control with that id inside the first skinned member window holding one.
  CWnd* FindMemberControl(int id) const;

  BOOL CreateControls();
  virtual void Show(bool show);
  virtual void Refresh() {}

  // Shows or hides the controls of a radio group of the window.
  static void ShowRadioGroup(CXMLRadioGroupWnd* group, bool show);
  // Checks `button` and unchecks the checked radio buttons of `group`; nothing without a
  // button.
  static void SelectButton(CXMLRadioGroupWnd* group, CWnd* button);

 private:
  static void ShowMember(CWnd* wnd, bool show);

  std::vector<Member> members_;
  bool shown_ = false;
  bool created_ = false;
  XmlElement node_;
  CXMLDibWnd* parent_ = nullptr;
};
