/*
 * Ends an edit in a list cell with one notification and lets the owner treat it like an ordinary
 * label edit. Losing the focus is the central event: the handlers for keys and selections record
 * in m_bESC whether the edit is cancelled and then pass the focus on, and OnKillFocus reads the
 * flag and reports. The flag therefore has to be set before the focus moves. The drop-down list
 * reports to the parent of its list, while the calendar and the colour popup report to the parent
 * itself.
 */
#include "ui/InPlaceEditors.h"

#include "platform/OleDateTime.h"

namespace {

// The drop-down list still fills lParam with the item data, although this mask announces only the
// text.
constexpr UINT kEndLabelEditMask = LVIF_TEXT;

// Sends the end of the edit: `to` hears it from `owner`, with `id` in the record.
void SendEndLabelEdit(CWnd* to, CWnd* owner, UINT id, UINT mask, int item, int subItem, const char* text,
                      int textLength, LPARAM param) {
  if (!to || !owner) return;
  NMLVDISPINFO info{};
  info.hdr.hwndFrom = owner->GetSafeHwnd();
  info.hdr.idFrom = id;
  info.hdr.code = LVN_ENDLABELEDIT;
  info.item.mask = mask;
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  // The cast only satisfies the structure's type. A receiver must not write through the pointer,
  // which may lead to a constant string.
  info.item.pszText = const_cast<char*>(text);
  // The length does not count the terminating zero, and callers pass it even when a cancelled edit
  // makes `text` null.
  info.item.cchTextMax = textLength;
  info.item.lParam = param;
  // Sent, not posted, because `info` and the text it points to live only until this call returns.
  // A receiver that wants to keep the text has to copy it.
  to->SendMessage(WM_NOTIFY, WPARAM(owner->GetDlgCtrlID()), LPARAM(&info));
}

bool IsEnterOrEscapeDown(const MSG* msg) {
  return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// Enter and Escape go to the editor at once, as the key and as the character it types,
// before a dialog around the list can take them for its default and cancel buttons.
// The character first: it may end the edit, and the key may then close the window.
void DeliverEnterOrEscape(CWnd* editor, const MSG* msg) {
  // Taken first because the character may destroy the window and the object with it. After that
  // only this copy of the handle may be examined, not `editor`.
  const HWND self = editor->GetSafeHwnd();
  editor->SendMessage(WM_CHAR, msg->wParam == VK_RETURN ? '\r' : 0x1B, msg->lParam);
  if (IsWindow(self)) editor->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
}

}  // namespace

// ---- drop-down list -------------------------------------------------------------------

CInPlaceList::CInPlaceList(int item, int subItem, const std::vector<std::string>& items,
                           const std::vector<DWORD>& itemData, int initialSelection)
    : m_iItem(item), m_iSubItem(subItem), m_lstItems(items), m_lstItemData(itemData), m_nSel(initialSelection) {}

int CInPlaceList::OnCreate(LPCREATESTRUCT cs) {
  if (CComboBox::OnCreate(cs) == -1) return -1;
  if (CWnd* owner = GetParent()) SetFont(owner->GetFont());
  for (size_t i = 0; i < m_lstItems.size(); ++i) {
    const int index = AddString(m_lstItems[i]);
    // AddString returns the position actually used, so the data stays with its text. With three
    // texts and two data values the third entry gets 0.
    SetItemData(index, i < m_lstItemData.size() ? m_lstItemData[i] : 0);
  }
  // With -1 nothing is selected, and unless the user picks an entry OnKillFocus closes the box
  // without a notification.
  SetCurSel(m_nSel);
  SetFocus();
  return 0;
}

BOOL CInPlaceList::PreTranslateMessage(MSG* msg) {
  if (IsEnterOrEscapeDown(msg)) {
    // Set before the key is delivered, because closing the list can lead straight to OnKillFocus,
    // which reads the flag.
    if (msg->wParam == VK_ESCAPE) m_bESC = TRUE;
    SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
    return TRUE;
  }
  return CComboBox::PreTranslateMessage(msg);
}

BOOL CInPlaceList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) {
    // Moving the focus away is what triggers OnKillFocus, so closing the list by mouse or by key
    // takes the same path.
    if (CWnd* owner = GetParent()) owner->SetFocus();
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CInPlaceList::OnKillFocus(CWnd* newWnd) {
  CComboBox::OnKillFocus(newWnd);
  const int selected = GetCurSel();
  if (selected != CB_ERR) {
    const std::string text = GetLBText(selected);
    CWnd* owner = GetParent();
    SendEndLabelEdit(owner ? owner->GetParent() : nullptr, owner, UINT(GetDlgCtrlID()), kEndLabelEditMask, m_iItem,
                     m_iSubItem, m_bESC ? nullptr : text.c_str(), int(text.size()), LPARAM(GetItemData(selected)));
  }
  // Posted so that the window is destroyed, and the object deleted, only after this handler has
  // returned.
  PostMessage(WM_CLOSE);
}

// ---- month calendar --------------------------------------------------------------------

int CInPlaceCalendar::OnCreate(LPCREATESTRUCT cs) {
  if (CMonthCalCtrl::OnCreate(cs) == -1) return -1;
  // The calendar selects one day at a time anyway.
  SetFocus();
  return 0;
}

BOOL CInPlaceCalendar::PreTranslateMessage(MSG* msg) {
  if (IsEnterOrEscapeDown(msg)) {
    DeliverEnterOrEscape(this, msg);
    return TRUE;
  }
  return CMonthCalCtrl::PreTranslateMessage(msg);
}

void CInPlaceCalendar::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == 0x1B || ch == '\r') {
    // Enter leaves the flag alone. As it starts out TRUE, Enter before a day has been chosen
    // counts as cancelled too.
    if (ch == 0x1B) m_bESC = TRUE;
    if (CWnd* owner = GetParent()) owner->SetFocus();
    return;
  }
  CMonthCalCtrl::OnChar(ch, repeat, flags);
}

BOOL CInPlaceCalendar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == MCN_SELECT) {
    // MCN_SELECT reports an explicit choice of a day, not mere paging through months. The flag is
    // cleared before the focus moves, since OnKillFocus reads it.
    m_bESC = FALSE;
    if (CWnd* owner = GetParent()) owner->SetFocus();
    if (result) *result = 0;
    return TRUE;
  }
  return CMonthCalCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CInPlaceCalendar::OnKillFocus(CWnd* newWnd) {
  CMonthCalCtrl::OnKillFocus(newWnd);
  SYSTEMTIME day{};
  if (GetCurSel(&day)) {
    const std::string text = kv::FormatUserDate(day);
    if (!text.empty()) {
      // lParam carries the address of this local date at midnight, so it is valid only during the
      // notification, and the receiver must copy the value.
      COleDateTime date(day.wYear, day.wMonth, day.wDay, 0, 0, 0);
      CWnd* owner = GetParent();
      SendEndLabelEdit(owner, owner, owner ? UINT(owner->GetDlgCtrlID()) : 0, LVIF_TEXT | LVIF_PARAM, m_iItem,
                       m_iSubItem, m_bESC ? nullptr : text.c_str(), int(text.size()), LPARAM(&date));
    }
  }
  PostMessage(WM_CLOSE);
}

// ---- colour popup ----------------------------------------------------------------------

CInPlaceColorPicker::CInPlaceColorPicker(int& item, int& subItem, COLORREF& color)
    : m_iItem(item), m_iSubItem(subItem) {
  // The references are only read here. A chosen colour reaches the owner through lParam of the
  // notification.
  m_crInitialColour = color;
  m_crColour = color;
}

BOOL CInPlaceColorPicker::PreTranslateMessage(MSG* msg) {
  if (IsEnterOrEscapeDown(msg)) {
    DeliverEnterOrEscape(this, msg);
    return TRUE;
  }
  return CColorPopup::PreTranslateMessage(msg);
}

void CInPlaceColorPicker::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == 0x1B || ch == '\r') {
    if (ch == 0x1B) m_bESC = TRUE;
    if (m_pParent) m_pParent->SetFocus();
    return;
  }
  CColorPopup::OnChar(ch, repeat, flags);
}

void CInPlaceColorPicker::OnKillFocus(CWnd* newWnd) {
  CColorPopup::OnKillFocus(newWnd);
  // The text is just a marker, and 12 is its length. The colour itself travels in lParam, also
  // when the edit is cancelled.
  SendEndLabelEdit(m_pParent, m_pParent, m_pParent ? UINT(m_pParent->GetDlgCtrlID()) : 0, LVIF_TEXT, m_iItem,
                   m_iSubItem, m_bESC ? nullptr : kColorPickerText, 12, LPARAM(m_crColour));
}
