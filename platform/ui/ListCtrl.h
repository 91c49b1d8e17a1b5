#pragma once
// List views (class "SysListView32") in report, list and icon views. State changes of
// items (selection, focus), also the program's own, are reported with LVN_ITEMCHANGED;
// insertions and deletions with LVN_INSERTITEM and LVN_DELETEITEM (the item data in
// lParam); clicks as NM_CLICK, NM_DBLCLK and NM_RCLICK (NMITEMACTIVATE), keys as
// LVN_KEYDOWN, header clicks as LVN_COLUMNCLICK, the start of a drag as LVN_BEGINDRAG,
// and a scrolled view (by its bars, the wheel, keys or the program) as LVN_ENDSCROLL
// (NMLVSCROLL with the pixels it moved).
//
// An owner-drawn list (LVS_OWNERDRAWFIXED, report view) asks its parent once for the row
// height (WM_MEASUREITEM, ODT_LISTVIEW) and lets it draw every visible row
// (WM_DRAWITEM with the paint context and the row's rectangle, which the parent may draw
// beyond); the list's own WM_ERASEBKGND fills the background first. The parent reflects
// both to the list object's MeasureItem and DrawItem unless it answers them itself.
#include <string>

#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"

class CEdit;

#define WC_LISTVIEW "SysListView32"

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_ALIGNLEFT = 0x0800;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr int I_IMAGENONE = -2;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEM = 0x000E;
constexpr UINT LVIR_BOUNDS = 0;
constexpr UINT LVIR_ICON = 1;
constexpr UINT LVIR_LABEL = 2;
// Report view custom draw: every cell asks its parent (NM_CUSTOMDRAW, stage
// CDDS_ITEMPREPAINT | CDDS_SUBITEM) before it is drawn. The parent may change the cell's
// colours (CLR_DEFAULT: the list's own), or draw the cell itself on `hdc` within `rc`
// (the list's client coordinates) and answer CDRF_SKIPDEFAULT; the cell's background,
// selected or not, is drawn before either.
constexpr DWORD CDDS_SUBITEM = 0x00020000;
constexpr UINT CDIS_SELECTED = 0x0001;
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;
constexpr UINT LVM_GETBKCOLOR = 0x1000;
constexpr UINT LVM_SETBKCOLOR = 0x1001;
constexpr UINT LVM_GETIMAGELIST = 0x1002;
constexpr UINT LVM_SETIMAGELIST = 0x1003;
constexpr UINT LVM_GETITEMCOUNT = 0x1004;
constexpr UINT LVM_GETITEM = 0x1005;
constexpr UINT LVM_SETITEM = 0x1006;
constexpr UINT LVM_INSERTITEM = 0x1007;
constexpr UINT LVM_DELETEITEM = 0x1008;
constexpr UINT LVM_DELETEALLITEMS = 0x1009;
constexpr UINT LVM_GETNEXTITEM = 0x100C;
constexpr UINT LVM_GETITEMPOSITION = 0x1010;
constexpr UINT LVM_GETITEMRECT = 0x100E;
constexpr UINT LVM_HITTEST = 0x1012;
constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
constexpr UINT LVM_SCROLL = 0x1014;
constexpr UINT LVM_REDRAWITEMS = 0x1015;
constexpr UINT LVM_EDITLABEL = 0x1017;
constexpr UINT LVM_GETEDITCONTROL = 0x1018;
constexpr UINT LVM_GETCOLUMN = 0x1019;
constexpr UINT LVM_SETCOLUMN = 0x101A;
constexpr UINT LVM_INSERTCOLUMN = 0x101B;
constexpr UINT LVM_DELETECOLUMN = 0x101C;
constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
constexpr UINT LVM_GETVIEWRECT = 0x1022;
constexpr UINT LVM_GETTOPINDEX = 0x1027;
constexpr UINT LVM_GETCOUNTPERPAGE = 0x1028;
constexpr UINT LVM_GETTEXTCOLOR = 0x1023;
constexpr UINT LVM_SETTEXTCOLOR = 0x1024;
constexpr UINT LVM_GETTEXTBKCOLOR = 0x1025;
constexpr UINT LVM_SETTEXTBKCOLOR = 0x1026;
constexpr UINT LVM_SETITEMSTATE = 0x102B;
constexpr UINT LVM_GETITEMSTATE = 0x102C;
constexpr UINT LVM_GETITEMTEXT = 0x102D;
constexpr UINT LVM_SETITEMTEXT = 0x102E;
constexpr UINT LVM_SORTITEMS = 0x1030;
constexpr UINT LVM_SETITEMPOSITION32 = 0x1031;
constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;
constexpr UINT LVM_SETICONSPACING = 0x1035;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
constexpr UINT LVM_SUBITEMHITTEST = 0x1039;
// This layer's own: the number of columns its header shows (the header is no window
// here), and whether the list shows its own scroll bars (wParam TRUE, the default).
constexpr UINT LVM_GETHEADERITEMCOUNT = 0x10F0;
constexpr UINT LVM_SHOWNATIVESCROLLBARS = 0x10F1;
constexpr UINT ODT_LISTVIEW = 102;

// Orders two items by their item data: negative, zero or positive.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

struct LVITEM {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  char* pszText;  // UTF-8
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
struct LVCOLUMN {
  UINT mask;
  int fmt;
  int cx;
  char* pszText;
  int cchTextMax;
  int iSubItem;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
struct NMLVSCROLL {
  NMHDR hdr;
  int dx;
  int dy;
};
// LVN_BEGINLABELEDIT (answer TRUE to refuse) and LVN_ENDLABELEDIT (pszText null when
// the edit was cancelled; answer TRUE to take the new text).
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  int InsertItem(const LVITEM* item) { return int(SendMessage(LVM_INSERTITEM, 0, LPARAM(item))); }
  int InsertItem(int index, const std::string& text);
  int InsertItem(int index, const std::string& text, int image);
  // LVSIL_NORMAL: the pictures of the icon view; LVSIL_SMALL: those of the other views.
  // The list stays the caller's; answers the one set before.
  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  // Icon view: where an item's top-left corner goes, in client coordinates; the item
  // keeps its place until it is placed again.
  BOOL SetItemPosition(int index, POINT point) { return BOOL(SendMessage(LVM_SETITEMPOSITION32, WPARAM(index), LPARAM(&point))); }
  BOOL GetItemPosition(int index, POINT* point) const { return BOOL(SendMessage(LVM_GETITEMPOSITION, WPARAM(index), LPARAM(point))); }
  // The grid of the icon view, in pixels; answers the spacing before.
  CSize SetIconSpacing(int cx, int cy);
  // The list's background, the item texts and the background behind them.
  BOOL SetBkColor(COLORREF color) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(color))); }
  COLORREF GetBkColor() const { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
  BOOL SetTextColor(COLORREF color) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(color))); }
  COLORREF GetTextColor() const { return COLORREF(SendMessage(LVM_GETTEXTCOLOR)); }
  BOOL SetTextBkColor(COLORREF color) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(color))); }
  COLORREF GetTextBkColor() const { return COLORREF(SendMessage(LVM_GETTEXTBKCOLOR)); }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  // Reorders the items by `compare` over their item data (equal items keep their order);
  // selection and focus stay with their items.
  BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortData) {
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(sortData), LPARAM(compare)));
  }
  BOOL GetItem(LVITEM* item) const { return BOOL(SendMessage(LVM_GETITEM, 0, LPARAM(item))); }
  BOOL SetItem(const LVITEM* item) { return BOOL(SendMessage(LVM_SETITEM, 0, LPARAM(item))); }
  std::string GetItemText(int index, int subItem) const;
  BOOL SetItemText(int index, int subItem, const std::string& text);
  uintptr_t GetItemData(int index) const;
  BOOL SetItemData(int index, uintptr_t data);
  UINT GetItemState(int index, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask))); }
  BOOL SetItemState(int index, UINT state, UINT mask);
  int GetNextItem(int start, UINT flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), LPARAM(flags))); }
  UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int InsertColumn(int index, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int index) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(index))); }
  int GetColumnWidth(int index) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(index))); }
  BOOL SetColumnWidth(int index, int width) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(width, 0))); }
  BOOL GetItemRect(int index, RECT* rect, UINT code) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  BOOL EnsureVisible(int index, BOOL partialOk) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(index), partialOk)); }
  // Starts editing the item's label (the list gets the focus); the label editor, null
  // when the item does not exist or the parent refused.
  CEdit* EditLabel(int index);
  // The label editor while a label is edited, else null.
  CEdit* GetEditControl() const;
  int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
  DWORD SetExtendedStyle(DWORD style) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(style))); }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // Scrolls by pixels; a report view scrolls vertically by whole rows.
  BOOL Scroll(CSize size) { return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy))); }
  // The rectangle all items take together, in client coordinates.
  BOOL GetViewRect(RECT* rect) const { return BOOL(SendMessage(LVM_GETVIEWRECT, 0, LPARAM(rect))); }
  // The row and column at `info->pt`; answers the row (-1: none).
  int SubItemHitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_SUBITEMHITTEST, 0, LPARAM(info))); }
  int GetHeaderItemCount() const { return int(SendMessage(LVM_GETHEADERITEMCOUNT)); }
  void ShowNativeScrollBars(BOOL show) { SendMessage(LVM_SHOWNATIVESCROLLBARS, WPARAM(show)); }
  // A new image list (the caller's) holding the item's picture, for dragging it;
  // `upLeft` gets the picture's top-left corner in client coordinates. Null when the
  // item or its picture does not exist.
  CImageList* CreateDragImage(int index, POINT* upLeft);
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
