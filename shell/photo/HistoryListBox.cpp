/*
 * Paints the photo history row by row with no state of its own: DrawItem takes the operation from
 * the item's data and picks colour and font by comparing the row with the current selection.
 */
#include "shell/photo/HistoryListBox.h"

#include "pageobjects/PictureOperation.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/StringTable.h"

IMPLEMENT_DYNAMIC(CHistoryListBox, CListBox)

std::string CHistoryListBox::OperationName(const CPictureOperation& operation) { return operation.GetName(); }

void CHistoryListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  // An itemID of -1 is what an empty list sends, so there is no row to draw.
  if (!draw || !draw->hDC || draw->itemID == UINT(-1) || int(draw->itemID) >= GetCount()) return;
  CDC* dc = draw->hDC;
  const int index = int(draw->itemID);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const auto* operation = reinterpret_cast<const CPictureOperation*>(draw->itemData);
  const std::string text = operation ? OperationName(*operation) : std::string();
  const int saved = dc->SaveDC();
  CRect rect(draw->rcItem);
  COLORREF textColour = GetSysColor(COLOR_WINDOWTEXT);
  if (selected) {
    textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
  }
  // A step after the selected one is undone: it can be redone.
  const bool later = GetCurSel() < index;
  // With row 2 selected, rows 3 and up turn grey; row 2 keeps its colour because 2 < 2 is false.
  if (later) textColour = kLaterStepText;
  CFont font;
  const bool made = font.CreateFont(15, 0, 0, 0, selected ? 700 : 400, later ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  if (made) dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(textColour);
  dc->DrawText(text, &rect, DT_SINGLELINE | DT_NOPREFIX);
  // Takes the font out of the DC before its destructor runs at the end of the function.
  dc->RestoreDC(saved);
}

void CHistoryListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = UINT(kItemHeight);
}
