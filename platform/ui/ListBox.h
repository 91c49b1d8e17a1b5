/*
 * Wraps a list box window in a class whose methods mostly pack their arguments into one LB_
 * message and cast the answer back. The class declares no data of its own; items, selection and
 * heights live in the window behind the messages. Reading the selected items takes two messages, a
 * count and then a fill of a buffer of that size. Owner-draw work runs the other way:
 * OnChildNotify receives it from the parent and passes it to the virtual methods.
 */
#pragma once
// List boxes (class "LISTBOX"). With LBS_NOTIFY the list reports the user's selection
// changes (LBN_SELCHANGE) and double clicks (LBN_DBLCLK); owner-drawn lists
// (LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE) have their items drawn by the parent
// through WM_DRAWITEM and measured through WM_MEASUREITEM, both of which reach the list
// object's DrawItem and MeasureItem when the parent leaves them to the base class.
// Without LBS_HASSTRINGS an owner-drawn list keeps the "string" argument as item data.
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

// The numbers are those of the Win32 API.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// Shared by all calls as the failure answer; as an index it also means that nothing is selected or
// found.
constexpr int LB_ERR = -1;

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  using CWnd::Create;
  // Declaring a Create here would hide the inherited ones, which the using line above keeps
  // callable.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Returns the index the text landed at, which in a sorted list need not be the last.
  int AddString(const std::string& text) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(text.c_str()))); }
  // An index of -1 survives the trip through WPARAM and appends. The position is taken as given,
  // even in a sorted list.
  int InsertString(int index, const std::string& text) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(text.c_str())));
  }
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
  // 1 if selected, 0 if not, LB_ERR for a bad index.
  int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
  // Here the state travels in wParam and the index in lParam, the reverse of the other calls.
  // Index -1 means all items, and a single-selection list answers LB_ERR.
  int SetSel(int index, BOOL select = TRUE) { return int(SendMessage(LB_SETSEL, WPARAM(select), LPARAM(index))); }
  int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
  std::vector<int> GetSelItems() const;
  int GetText(int index, std::string& text) const;
  // Drops the result code; a caller that must tell a bad index from an empty text needs the other
  // overload.
  std::string GetText(int index) const {
    std::string t;
    GetText(index, t);
    return t;
  }
  int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
  // A stored value of all one bits looks the same as LB_ERR, so such data cannot be told from a
  // failure.
  uintptr_t GetItemData(int index) const { return uintptr_t(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, uintptr_t data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  // The same slot as GetItemData seen as a pointer. The list does not free what it points to.
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, uintptr_t(data)); }
  // The search starts behind startAfter and wraps around; -1 starts at the first item.
  int FindString(int startAfter, const std::string& prefix) const {
    return int(SendMessage(LB_FINDSTRING, WPARAM(startAfter), LPARAM(prefix.c_str())));
  }
  int FindStringExact(int startAfter, const std::string& text) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text.c_str())));
  }
  int SelectString(int startAfter, const std::string& prefix) {
    return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), LPARAM(prefix.c_str())));
  }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  int GetItemRect(int index, RECT* rect) const { return int(SendMessage(LB_GETITEMRECT, WPARAM(index), LPARAM(rect))); }
  // The height is cut to 16 bits. The index matters only for LBS_OWNERDRAWVARIABLE lists.
  int SetItemHeight(int index, UINT height) { return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(height, 0))); }
  int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
  int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
  int SetCaretIndex(int index, BOOL scroll = TRUE) { return int(SendMessage(LB_SETCARETINDEX, WPARAM(index), scroll)); }
  // The item nearest to a client point; `outside` tells whether the point lies past it.
  UINT ItemFromPoint(CPoint point, BOOL& outside) const {
    // The answer packs the item into the low word and the outside flag into the high one:
    // 0x00010003 is item 3 with the point outside.
    const LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    outside = HIWORD(uintptr_t(r));
    return LOWORD(uintptr_t(r));
  }

  // These do nothing by default; an owner-drawn list overrides those it needs.
  virtual void DrawItem(LPDRAWITEMSTRUCT draw) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measure) {}
  virtual void DeleteItem(LPDELETEITEMSTRUCT del) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
