/*
 * Replaces the proposed x of a window move before the base class handles it.
 */
#include "ui/SubEdit.h"

IMPLEMENT_DYNAMIC(CSubEdit, CEdit)

LRESULT CSubEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGING && lParam) reinterpret_cast<WINDOWPOS*>(lParam)->x = m_x;
  return CEdit::WindowProc(message, wParam, lParam);
}
