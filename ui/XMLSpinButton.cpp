/*
 * Creates an up-down control from its skin element and pairs it with the edit field described by
 * an EDIT child; the object deletes itself once its window is gone.
 */
#include "ui/XMLSpinButton.h"

#include "ui/XMLDibWnd.h"
#include "ui/XMLEdit.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLSpinButton, CSpinButtonCtrl)

using kv::skin::IntAttr;

CXMLSpinButton* CXMLSpinButton::CreateFromNode(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  bool visible = true;
  // Without the attribute, or when reading it returns false, the button is shown.
  if (kv::skin::HasAttr(element, "visible") && !GetAttributeBool(element, "visible", visible)) visible = true;
  const DWORD style = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | (visible ? WS_VISIBLE : 0);
  const CRect rect = kv::skin::RectAttr(element);
  auto* spin = new CXMLSpinButton;
  if (!spin->Create(style | WS_CHILD, rect, parent, UINT(IntAttr(element, "id", 0)))) {
    delete spin;
    return nullptr;
  }
  // CreateBuddyEdit reads this node, so it has to be set first.
  spin->SetSkinNode(element);
  spin->CreateBuddyEdit();
  return spin;
}

void CXMLSpinButton::CreateBuddyEdit() {
  if (!node_) return;
  XmlCollection children = ::GetChildren(node_);
  XmlElement edit = children ? GetChildItemByName(children, "EDIT") : XmlElement();
  if (!edit) return;
  // The edit becomes a sibling of the button under the same parent, not a child of the button.
  buddyEdit_ = CXMLEdit::CreateFromNode(GetParent(), edit);
  if (buddyEdit_) SetBuddy(buddyEdit_);
}

void CXMLSpinButton::OnNcDestroy() {
  node_ = XmlElement();
  CSpinButtonCtrl::OnNcDestroy();
}

void CXMLSpinButton::PostNcDestroy() {
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}
