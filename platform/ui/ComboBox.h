/*
 * Gives callers a typed face on a combo box window whose items, selection and drop state live
 * behind the window handle, not in this object. Nearly every method packs its arguments into one
 * CB_ message, sends it and narrows the answer, so an index or length answer of CB_ERR has to be
 * checked by the caller. Owner drawing runs the other way: the parent's draw, measure and delete
 * requests are reflected to OnChildNotify, which leads to the virtual hooks. Text travels as a
 * pointer into the caller's string, valid for the length of the send.
 */
#pragma once
// Combo boxes (class "COMBOBOX"): drop-down lists (CBS_DROPDOWNLIST) and drop-downs
// with an edit field (CBS_DROPDOWN, CBS_SIMPLE). The height given at creation is the
// height of the dropped list; the window itself is as high as its selection field.
// Reports CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK or CBN_SELENDCANCEL, CBN_CLOSEUP,
// CBN_EDITUPDATE and CBN_EDITCHANGE; owner-drawn combo boxes have their field and list
// items drawn by the parent (WM_DRAWITEM, itemState ODS_COMBOBOXEDIT for the field).
#include <string>

#include "platform/ui/Wnd.h"

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
// Also what GetCurSel gives when nothing is selected, so there it is an ordinary answer.
constexpr int CB_ERR = -1;

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(const std::string& text) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(text.c_str()))); }
  // An index below 0 or past the end appends; the answer is the position really used. CBS_SORT is
  // not consulted here, unlike in AddString.
  int InsertString(int index, const std::string& text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), LPARAM(text.c_str())));
  }
  // Answers the number of items left, or CB_ERR for a bad index.
  int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  // An index outside the list, such as -1, clears the selection and answers CB_ERR, so that answer
  // is expected when clearing.
  int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  int GetLBText(int index, std::string& text) const;
  std::string GetLBText(int index) const {
    std::string t;
    GetLBText(index, t);
    return t;
  }
  int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
  // A bad index gives CB_ERR widened to uintptr_t, which cannot be told from stored data of the
  // same value.
  uintptr_t GetItemData(int index) const { return uintptr_t(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, uintptr_t data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, uintptr_t(data)); }
  // Ignores case, begins with the item after startAfter and wraps round to it last; -1 begins at
  // the first item.
  int FindString(int startAfter, const std::string& prefix) const {
    return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), LPARAM(prefix.c_str())));
  }
  int FindStringExact(int startAfter, const std::string& text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text.c_str())));
  }
  int SelectString(int startAfter, const std::string& prefix) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), LPARAM(prefix.c_str())));
  }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
  void GetDroppedControlRect(RECT* rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(rect)); }
  // Index -1 means the selection field instead of a list item.
  int SetItemHeight(int index, UINT height) { return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height))); }
  int GetItemHeight(int index) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(index))); }
  BOOL LimitText(int max) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(max))); }
  // The start is in the low word and the end in the high word, so positions above 65535 do not
  // fit.
  DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
  // An end of -1 reaches to the end of the text.
  BOOL SetEditSel(int start, int end) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
  int SetDroppedWidth(UINT width) { return int(SendMessage(CB_SETDROPPEDWIDTH, width)); }
  int GetDroppedWidth() const { return int(SendMessage(CB_GETDROPPEDWIDTH)); }

  // Hooks for a derived class with an owner-drawn style; the defaults do nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT draw) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measure) {}
  virtual void DeleteItem(LPDELETEITEMSTRUCT del) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
