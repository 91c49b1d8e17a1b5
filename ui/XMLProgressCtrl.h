#pragma once
// The platform progress bar made from a "progressctrl" element. Its zones are loaded and
// follow its size but are not drawn: the bar paints itself.
#include "foundation/Xml.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/XMLWndData.h"

class CXMLProgressCtrl : public CProgressCtrl, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLProgressCtrl)

 public:
  static CXMLProgressCtrl* CreateFromNode(const XmlElement& element, CWnd* parent);

  virtual BOOL ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize);
  virtual BOOL CreateControls();
  virtual CWnd* CreateControlFromNode(const XmlElement&, BOOL) { return nullptr; }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void PostNcDestroy() override;

 private:
  CToolTipCtrl toolTip_;
};
