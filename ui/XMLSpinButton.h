#pragma once
// A spin button from a skin element, with the skinned edit of its "EDIT" child as buddy
// (made beside it, in the same parent). Deletes its own object after its window.
#include "foundation/Xml.h"
#include "platform/ui/SpinButtonCtrl.h"

class CXMLSpinButton : public CSpinButtonCtrl {
  DECLARE_DYNAMIC(CXMLSpinButton)

 public:
  static CXMLSpinButton* CreateFromNode(const XmlElement& element, CWnd* parent);

  void SetSkinNode(const XmlElement& node) { node_ = node; }
  const XmlElement& GetSkinNode() const { return node_; }
  CWnd* GetBuddyEdit() const { return buddyEdit_; }
  void CreateBuddyEdit();

 protected:
  void OnNcDestroy() override;
  void PostNcDestroy() override;

 private:
  XmlElement node_;
  CWnd* buddyEdit_ = nullptr;  // a child of the parent, not owned
};
