/*
 * Gives a list tooltips that show a row's whole text. The hit test packs the row and column under
 * the mouse into a tool id and leaves the text open. When the tooltip asks for it, the
 * notification handler takes the row back out of the id and reads the text item behind that row;
 * requests it cannot answer go on to the base class.
 */
#include "albums/KVTextListCtrl.h"

#include "albums/TextAlbum.h"
#include "ui/ColorButton.h"
#include "ui/ListCellHit.h"

IMPLEMENT_DYNAMIC(CKVTextListCtrl, CListCtrl)

int CKVTextListCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CListCtrl::OnCreate(cs) == -1) return -1;
  toolTip_.Create(this, WS_VISIBLE);
  toolTip_.Activate(TRUE);
  toolTip_.SetMaxTipWidth(400);
  return 0;
}

int CKVTextListCtrl::CellRectFromPoint(CPoint point, CRect* cell, int* column) const {
  return ListCellFromPoint(*this, point, cell, column);
}

intptr_t CKVTextListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  CRect cell;
  int column = 0;
  const int row = CellRectFromPoint(point, &cell, &column);
  if (row < 0) return -1;
  const intptr_t id = CellToolId(row, column);
  if (info) {
    info->hwnd = GetSafeHwnd();
    info->uId = UINT_PTR(id);
    info->lpszText = LPSTR_TEXTCALLBACK;
    info->rect = cell;
  }
  return id;
}

CTextKVObj* CKVTextListCtrl::GetTextItem(int row) const {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  return dynamic_cast<CTextKVObj*>(reinterpret_cast<CObject*>(GetItemData(row)));
}

BOOL CKVTextListCtrl::OnNeedText(UINT id, NMHDR* hdr, LRESULT* result) {
  if (id == 0 || !hdr) return FALSE;
  if (CWnd* tip = CWnd::FromHandle(hdr->hwndFrom)) tip->SendMessage(TTM_SETMAXTIPWIDTH, 0, 500);
  // Undoes CellToolId: id 2051 gives 2050 >> 10, which is row 2; the low ten bits, the column,
  // fall away.
  const CTextKVObj* item = GetTextItem(int((id - 1) >> 10));
  if (!item) return FALSE;
  // The text depends on the row only.
  m_strToolTip = item->GetText();
  // Both strings are members because the tooltip reads the text after this handler has returned.
  PointToolTipAt(hdr, m_strToolTip, m_wideToolTip);
  if (result) *result = 0;
  return TRUE;
}

BOOL CKVTextListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) && hdr->idFrom <= 0xFFFF &&
      OnNeedText(UINT(hdr->idFrom), hdr, result))
    return TRUE;
  return CListCtrl::OnNotify(wParam, lParam, result);
}
