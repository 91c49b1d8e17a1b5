/*
 * Paints each owner-drawn tab as a solid fill with centred text, fetched from the control by item
 * index, and gives the device context its old colour and mode back.
 */
#include "ui/XMLTabCtrl.h"

IMPLEMENT_DYNAMIC(CXMLTabCtrl, CTabCtrl)

void CXMLTabCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  CDC* dc = draw->hDC;
  CRect rect(draw->rcItem);
  dc->FillSolidRect(&rect, kTabColor);
  char text[kTextBuffer] = {0};
  TCITEM item{TCIF_TEXT, 0, 0, text, kTextBuffer, 0, 0};
  GetItem(int(draw->itemID), &item);
  // A text that fills the buffer may arrive without its end mark.
  text[kTextBuffer - 1] = 0;
  const COLORREF old = dc->SetTextColor(kTextColor);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(old);
}

BOOL CXMLTabCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
