#pragma once
// Tree views (class "SysTreeView32"). The user's selection and expansion are first
// offered to the parent (TVN_SELCHANGING, TVN_ITEMEXPANDING: an answer other than 0
// undoes them), then reported (TVN_SELCHANGED, TVN_ITEMEXPANDED) with an NMTREEVIEW;
// clicks come as NM_CLICK, NM_DBLCLK and NM_RCLICK, keys as TVN_KEYDOWN, and every
// deleted item as TVN_DELETEITEM with its item data.
#include <string>

#include "platform/ui/Wnd.h"

#define WC_TREEVIEW "SysTreeView32"

struct TreeItem__;
using HTREEITEM = TreeItem__*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(intptr_t(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFD));

enum : DWORD {
  TVS_HASBUTTONS = 0x0001,
  TVS_HASLINES = 0x0002,
  TVS_LINESATROOT = 0x0004,
  TVS_EDITLABELS = 0x0008,
  TVS_SHOWSELALWAYS = 0x0020,
  TVS_CHECKBOXES = 0x0100,
  TVS_TRACKSELECT = 0x0200,
  TVS_SINGLEEXPAND = 0x0400,
  TVS_FULLROWSELECT = 0x1000,
};
enum : UINT {
  TVIF_TEXT = 0x0001,
  TVIF_IMAGE = 0x0002,
  TVIF_PARAM = 0x0004,
  TVIF_STATE = 0x0008,
  TVIF_HANDLE = 0x0010,
  TVIF_SELECTEDIMAGE = 0x0020,
  TVIF_CHILDREN = 0x0040,
};
enum : UINT { TVIS_SELECTED = 0x0002, TVIS_BOLD = 0x0010, TVIS_EXPANDED = 0x0020, TVIS_STATEIMAGEMASK = 0xF000 };
enum : UINT { TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003 };
enum : UINT {
  TVGN_ROOT = 0x0000,
  TVGN_NEXT = 0x0001,
  TVGN_PREVIOUS = 0x0002,
  TVGN_PARENT = 0x0003,
  TVGN_CHILD = 0x0004,
  TVGN_FIRSTVISIBLE = 0x0005,
  TVGN_NEXTVISIBLE = 0x0006,
  TVGN_PREVIOUSVISIBLE = 0x0007,
  TVGN_DROPHILITE = 0x0008,
  TVGN_CARET = 0x0009,
};
enum : UINT { TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2 };
enum : UINT { TVHT_NOWHERE = 0x0001, TVHT_ONITEMICON = 0x0002, TVHT_ONITEMLABEL = 0x0004, TVHT_ONITEM = 0x0046,
              TVHT_ONITEMBUTTON = 0x0010, TVHT_ONITEMINDENT = 0x0008, TVHT_ONITEMRIGHT = 0x0020 };
enum : UINT {
  TVM_INSERTITEM = 0x1100,
  TVM_DELETEITEM = 0x1101,
  TVM_EXPAND = 0x1102,
  TVM_GETITEMRECT = 0x1104,
  TVM_GETCOUNT = 0x1105,
  TVM_GETNEXTITEM = 0x110A,
  TVM_SELECTITEM = 0x110B,
  TVM_GETITEM = 0x110C,
  TVM_SETITEM = 0x110D,
  TVM_HITTEST = 0x1111,
  TVM_SORTCHILDREN = 0x1113,
  TVM_ENSUREVISIBLE = 0x1114,
};
constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEM {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  char* pszText;  // UTF-8
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
struct TVINSERTSTRUCT {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEM item;
};
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(TVINSERTSTRUCT* insert) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, LPARAM(insert))); }
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item) { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(item))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT))); }
  BOOL Expand(HTREEITEM item, UINT code) { return BOOL(SendMessage(TVM_EXPAND, code, LPARAM(item))); }
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, LPARAM(item)));
  }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  BOOL SelectItem(HTREEITEM item) { return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, LPARAM(item))); }
  BOOL GetItem(TVITEM* item) const { return BOOL(SendMessage(TVM_GETITEM, 0, LPARAM(item))); }
  BOOL SetItem(TVITEM* item) { return BOOL(SendMessage(TVM_SETITEM, 0, LPARAM(item))); }
  std::string GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const std::string& text);
  uintptr_t GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, uintptr_t data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL ItemHasChildren(HTREEITEM item) const;
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
  UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT)); }
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  BOOL EnsureVisible(HTREEITEM item) { return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, LPARAM(item))); }
  BOOL SortChildren(HTREEITEM item) { return BOOL(SendMessage(TVM_SORTCHILDREN, 0, LPARAM(item))); }
};
