/*
 * Passes commands and horizontal scrolling up to the parent window, and leaves to the base class
 * whatever is out of range or, for scrolling, has no parent to go to.
 */
#include "ui/ToolWnd.h"

#include "platform/ui/ScrollBar.h"

IMPLEMENT_DYNAMIC(CToolWnd, CXMLDibWnd)

bool CToolWnd::ForwardCommand(CWnd* from, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id < kFirstForwarded || id > kLastForwarded) return false;
  // A control that shows disabled runs nothing, whatever brought its notification.
  const HWND control = reinterpret_cast<HWND>(lParam);
  if (control && IsWindow(control))
    if (CWnd* sender = CWnd::FromHandle(control); sender && !sender->IsWindowEnabled()) return true;
  // The notification code is dropped, so the parent sees a plain command. Without a parent the
  // command still counts as handled.
  if (CWnd* parent = from ? from->GetParent() : nullptr) parent->SendMessage(WM_COMMAND, WPARAM(id), 0);
  return true;
}

BOOL CToolWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (ForwardCommand(this, wParam, lParam)) return TRUE;
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CToolWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_HSCROLL, MAKEWPARAM(int(code), int(pos)), LPARAM(bar ? bar->GetSafeHwnd() : nullptr));
    return;
  }
  CXMLDibWnd::OnHScroll(code, pos, bar);
}
