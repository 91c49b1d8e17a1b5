/*
 * Turns a list choice or an Enter press in the edit field into zoom requests for the notify
 * window. Typed text runs from OnKeyDown through OnZoomText, which reads the leading number, sends
 * it if it is in range and writes the field anew; a list choice is sent without touching the field
 * here. The zoom to fall back on comes from one callback shared by all boxes.
 */
#include "ui/ZoomComboBox.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/Text.h"

IMPLEMENT_DYNAMIC(CZoomComboBox, CXMLComboBox)

namespace {

CZoomComboBox::ZoomSource& CurrentZoom() {
  static CZoomComboBox::ZoomSource source;
  return source;
}

// The number at the start of a text as the C library reads it ("80 %" is 80, "abc" 0),
// held at the ends of int instead of overflowing.
int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops before a long digit string overflows value; past 2^31 the clamp decides the result
    // anyway. "-2147483648" reaches exactly 2^31, passes and becomes INT_MIN.
    if (value > 1LL << 31) break;
  }
  if (negative) value = -value;
  return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

void CZoomComboBox::SetCurrentZoomSource(ZoomSource source) { CurrentZoom() = std::move(source); }

void CZoomComboBox::SetZoomText(int percent) { SetWindowText(kv::Format("%d %%", percent)); }

void CZoomComboBox::OnZoomText(const std::string& text) {
  int value = LeadingNumber(text);
  if (value < kMinZoom || value > kMaxZoom) {
    value = CurrentZoom() ? CurrentZoom()() : 100;
  } else if (CWnd* notify = GetNotifyWnd()) {
    notify->SendMessage(WM_ZOOM_REQUEST, 0, LPARAM(value));
  }
  SetZoomText(value);
}

void CZoomComboBox::OnSelEndOk() {
  const int index = GetCurSel();
  CWnd* notify = GetNotifyWnd();
  if (index >= 0 && notify) notify->SendMessage(WM_ZOOM_REQUEST, WPARAM(GetItemData(index) + 1), 0);
}

void CZoomComboBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_RETURN) OnZoomText(GetWindowText());
  CXMLComboBox::OnKeyDown(vk, repeat, flags);
}
