/*
 * Turns list notifications into requests to the borrowed editor. OnChildNotify receives them and
 * calls the matching handler, which looks up the selected row and asks the editor to act.
 * Inserting and dragging both go through MeasureText first; its success proves that editor and
 * view exist, so the code after it uses them without another check.
 */
#include "albums/TextListCtrl.h"

#include "albums/TextAlbum.h"
#include "albums/TextListEditor.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CTextListCtrl, CKVTextListCtrl)

int CTextListCtrl::OnCreate(LPCREATESTRUCT cs) {
  // The scroll bars can be hidden only once the base class has created the window; -1 cancels the
  // creation.
  if (CKVTextListCtrl::OnCreate(cs) == -1) return -1;
  ShowNativeScrollBars(FALSE);
  return 0;
}

BOOL CTextListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam) {
    const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
    bool handled = true;
    if (code == LVN_ITEMCHANGED)
      OnItemChanged();
    else if (code == NM_CLICK)
      OnClick();
    else if (code == NM_DBLCLK)
      OnDblClk();
    else if (code == LVN_BEGINDRAG)
      OnBeginDrag();
    else
      handled = false;
    if (handled) {
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CKVTextListCtrl::OnChildNotify(message, wParam, lParam, result);
}

CTextKVObj* CTextListCtrl::SelectedTextItem() const {
  const int row = GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : GetTextItem(row);
}

void CTextListCtrl::OnItemChanged() {
  // The notification also comes when a row loses its selection, so there may be no selected row.
  // The buttons are updated after EnsureVisible because it may scroll the list.
  const int row = GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) EnsureVisible(row, FALSE);
  if (editor_) editor_->UpdateScrollButtons();
}

void CTextListCtrl::OnClick() {
  if (!editor_ || editor_->GetAppMode() != kTextEditMode) return;
  const CTextKVObj* item = SelectedTextItem();
  if (!item || !editor_->GetTemplatesView()) return;
  if (editor_->GetSelectedCount() != 1 || !editor_->IsSelectedObjectText()) return;
  // The editor takes over a clone, so the list's own item stays with its album.
  editor_->SetTextToSelectedObject(std::unique_ptr<CKVObj>(item->Clone()));
}

bool CTextListCtrl::MeasureText(const std::string& text, LOGFONT* font, CSize* extent) const {
  CWnd* view = editor_ ? editor_->GetTemplatesView() : nullptr;
  if (!view) return false;
  LOGFONT lf = editor_->GetNewTextLogFont(text);
  lf.lfHeight = kNewTextHeight;
  lf.lfWeight = 0;
  CFont measureFont;
  if (!measureFont.CreateFontIndirect(&lf)) return false;
  CClientDC viewDC(view);
  CDC memDC;
  if (!memDC.CreateCompatibleDC(&viewDC)) return false;
  CFont* old = memDC.SelectObject(&measureFont);
  CRect rect(0, 0, 0, 0);
  memDC.DrawText(text, &rect, DT_CALCRECT);
  // The old font goes back in before measureFont is destroyed, as a GDI font must not be deleted
  // while selected.
  memDC.SelectObject(old);
  if (font) *font = lf;
  if (extent) *extent = CSize(rect.Width(), rect.Height());
  return true;
}

void CTextListCtrl::OnDblClk() {
  if (const CTextKVObj* item = SelectedTextItem()) InsertCentred(item->GetText());
}

// With the centre at (400, 300), an extent of 100 x 36 and a page origin of (20, 30), the frame
// starts as 350..450 by 282..318, moves to 330..430 by 252..288 and grows by the margin to
// 320..440 by 242..298.
bool CTextListCtrl::InsertCentred(const std::string& text) {
  LOGFONT font{};
  CSize extent;
  if (!MeasureText(text, &font, &extent)) return false;
  CRect client;
  editor_->GetTemplatesView()->GetClientRect(&client);
  const CPoint centre = editor_->ClientToDocPoint(client.CenterPoint());
  CRect frame(centre.x - extent.cx / 2, centre.y - extent.cy / 2, centre.x + extent.cx / 2,
              centre.y + extent.cy / 2);
  const CPoint origin = editor_->GetPageOrigin();
  frame.OffsetRect(-origin.x, -origin.y);
  frame.InflateRect(kNewTextMargin, kNewTextMargin);
  return editor_->InsertTextObject(text, font, frame);
}

void CTextListCtrl::OnBeginDrag() {
  const CTextKVObj* item = SelectedTextItem();
  if (!item) return;
  CSize extent;
  if (!MeasureText(item->GetText(), nullptr, &extent)) return;
  // The hot spot is the middle of the frame with its margin: (60, 28) for an extent of 100 x 36.
  editor_->BeginDrag(kTextDragKind, CPoint(extent.cx / 2 + kNewTextMargin, extent.cy / 2 + kNewTextMargin));
}
