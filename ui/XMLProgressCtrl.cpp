/*
 * Creates a progress bar from a skin element, loads its zones and tooltip while the window is
 * being created, and keeps the zones in step with the window's size. The object lives on the heap
 * and deletes itself after its window's last message.
 */
#include "ui/XMLProgressCtrl.h"

#include "ui/XMLDibWnd.h"
#include "ui/XMLStatic.h"

IMPLEMENT_DYNAMIC(CXMLProgressCtrl, CProgressCtrl)

CXMLProgressCtrl* CXMLProgressCtrl::CreateFromNode(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | PBS_SMOOTH;
  if (kv::skin::FlagAttr(element, "orientation", false)) style |= PBS_VERTICAL;
  const CRect rect = kv::skin::RectAttr(element);
  auto* bar = new CXMLProgressCtrl;
  // The skin node and size must be set before Create, because OnCreate runs inside it and reads
  // the node.
  bar->SetSkinNode(element);
  bar->SetSize(rect.Width(), rect.Height());
  if (!bar->Create(style, rect, parent, UINT(kv::skin::IntAttr(element, "id", 0)))) {
    delete bar;
    return nullptr;
  }
  return bar;
}

BOOL CXMLProgressCtrl::ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize) {
  return kv::ApplyControlLayout(this, GetSkinNode(), parentSkinSize, parentNewSize) ? TRUE : FALSE;
}

BOOL CXMLProgressCtrl::CreateControls() {
  // CreateControlFromNode makes nothing in this class, so child elements have an effect only when
  // a derived class overrides it.
  kv::skin::ForEachChild(GetSkinNode(), [this](const XmlElement& child) { CreateControlFromNode(child, TRUE); });
  return TRUE;
}

BOOL CXMLProgressCtrl::PreTranslateMessage(MSG* msg) {
  if (toolTip_.GetSafeHwnd() && toolTip_.GetToolCount() > 0) toolTip_.RelayEvent(msg);
  return CProgressCtrl::PreTranslateMessage(msg);
}

int CXMLProgressCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CProgressCtrl::OnCreate(cs) == -1) return -1;
  if (toolTip_.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | WS_VISIBLE)) toolTip_.Activate(TRUE);
  if (GetSkinNode()) {
    LoadZones();
    CreateControls();
  }
  return 0;
}

void CXMLProgressCtrl::OnSize(UINT type, int cx, int cy) {
  CProgressCtrl::OnSize(type, cx, cy);
  ResizeZones(cx, cy);
}

void CXMLProgressCtrl::PostNcDestroy() {
  // The bar is reported as gone while its pointer is still valid; nothing may touch members after
  // the delete.
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}
