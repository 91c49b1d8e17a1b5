/*
 * Paints a colour-filled push button and a progress bar background, and gives list box items
 * tooltips. For a tooltip, the hit test names the item under the pointer and asks for its text
 * later; the resulting notification carries the item number back, and its text goes into members
 * that outlive the call. Wide requests pass through the UTF-8 conversion at the end of the file.
 */
#include "ui/ColorButton.h"

#include <string>

#include "platform/Text.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CColorButton, CButton)
IMPLEMENT_DYNAMIC(CColorProgressCtrl, CProgressCtrl)
IMPLEMENT_DYNAMIC(CExListBox, CListBox)

void CColorButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC* dc = draw->hDC;
  const CRect r(draw->rcItem);
  CBrush fill(m_color);
  dc->FillRect(&r, &fill);
  const bool pressed = draw->itemState & ODS_SELECTED;
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  const COLORREF light = RGB(223, 223, 223), gray = RGB(128, 128, 128);
  // LineTo leaves out its end point, so with r = (0, 0, 20, 10) the top line covers x 0 to 18 and
  // the right line y 0 to 9. The old pen goes back before the local one is destroyed, as a pen
  // must not be deleted while selected.
  auto line = [dc](COLORREF c, int x0, int y0, int x1, int y1) {
    CPen pen(PS_SOLID, 1, c);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    dc->SelectObject(old);
  };
  const COLORREF outerTL = pressed ? black : white, innerTL = pressed ? gray : light;
  const COLORREF outerBR = pressed ? white : black, innerBR = pressed ? light : gray;
  // Top and left lines stop a pixel before the far corner; right and bottom reach it.
  line(outerTL, r.left, r.top, r.right - 1, r.top);
  line(outerTL, r.left, r.top, r.left, r.bottom - 1);
  line(innerTL, r.left + 1, r.top + 1, r.right - 2, r.top + 1);
  line(innerTL, r.left + 1, r.top + 1, r.left + 1, r.bottom - 2);
  line(outerBR, r.right - 1, r.top, r.right - 1, r.bottom);
  line(outerBR, r.left, r.bottom - 1, r.right, r.bottom - 1);
  line(innerBR, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1);
  line(innerBR, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2);
}

BOOL CColorProgressCtrl::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  // Returning TRUE afterwards tells Windows the background is done, so the default erase does not
  // paint over this colour.
  dc->FillSolidRect(&r, RGB(57, 113, 198));
  return TRUE;
}

CExListBox::CExListBox() = default;
CExListBox::~CExListBox() = default;

std::string CExListBox::GetToolTipText(int item) { return GetText(item); }

void CExListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  EnableToolTips(TRUE);
}

intptr_t CExListBox::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  if (GetCount() <= 0) return -1;
  BOOL outside = FALSE;
  const int item = int(ItemFromPoint(point, outside));
  if (item < 0 || item >= GetCount()) return -1;
  CRect r;
  GetItemRect(item, &r);
  info->hwnd = m_hWnd;
  info->rect = r;
  // The item number is the tool id: it comes back as idFrom in OnNotify, and a new id makes the
  // tooltip change from item to item.
  info->uId = UINT_PTR(item);
  info->lpszText = LPSTR_TEXTCALLBACK;
  return item;
}

BOOL CExListBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) && hdr->idFrom <= 0xFFFF) {
    // Kept in a member because the tooltip reads the text through a pointer after this handler has
    // returned.
    m_strToolTip = GetToolTipText(int(hdr->idFrom));
    PointToolTipAt(hdr, m_strToolTip, m_wideToolTip);
    *result = 0;
    return TRUE;
  }
  return CListBox::OnNotify(wParam, lParam, result);
}

void PointToolTipAt(NMHDR* hdr, std::string& text, std::unique_ptr<char16_t[]>& wide) {
  if (hdr->code == TTN_NEEDTEXTA) {
    reinterpret_cast<NMTTDISPINFOA*>(hdr)->lpszText = text.data();
    return;
  }
  // Room for the text length + 1 (8-bit characters never make more wide ones).
  const size_t length = text.size();
  wide = std::make_unique<char16_t[]>(length + 1);
  const int written = ToWideString(wide.get(), text.c_str(), int(length + 1));
  // "Grün" has 5 bytes, so room for 6; 4 wide characters plus terminator are written, and the end
  // is set at index 4.
  wide[std::min(length, size_t(std::max(written - 1, 0)))] = 0;
  reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = wide.get();
}

int ToWideString(char16_t* buffer, const char* text, int capacity) {
  if (buffer && capacity == 0) return 0;
  const std::string_view in(text ? text : "");
  std::u16string wide;
  for (size_t pos = 0; pos < in.size();) {
    const char32_t c = kv::DecodeUtf8(in, pos);
    if (c >= 0x10000) {
      // Code points above 0xFFFF become a surrogate pair: U+1F600 gives 0xD83D and 0xDE00.
      wide.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(char16_t(c));
    }
  }
  const int needed = int(wide.size()) + 1;
  if (!buffer) return needed;
  // Counts the terminator: "Teal" needs 5, so a capacity of 3 stores "Te" plus the terminator and
  // returns 3.
  const int n = std::min(needed, capacity);
  for (int i = 0; i < n - 1; ++i) buffer[i] = wide[size_t(i)];
  buffer[n - 1] = 0;
  return n;
}
