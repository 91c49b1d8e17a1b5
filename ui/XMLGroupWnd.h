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
