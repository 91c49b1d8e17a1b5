#include "ui/ToolWnd.h"

#include "platform/ui/ScrollBar.h"

IMPLEMENT_DYNAMIC(CToolWnd, CXMLDibWnd)

BOOL CToolWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id >= kFirstForwarded && id <= kLastForwarded) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(id), 0);
    return TRUE;
  }
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CToolWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_HSCROLL, MAKEWPARAM(int(code), int(pos)), LPARAM(bar ? bar->GetSafeHwnd() : nullptr));
    return;
  }
  CXMLDibWnd::OnHScroll(code, pos, bar);
}
