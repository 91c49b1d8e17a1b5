#pragma once
// Extended combo boxes (class "ComboBoxEx32"): drop-down lists whose items carry a
// picture of an image list (another one when selected, and an overlay) and an
// indentation of 10 pixels a level, besides text and item data. Every item that goes,
// one by one or all at once, is reported to the parent with CBEN_DELETEITEM (an
// NMCOMBOBOXEX with the item's index and data); a choice with CBN_SELCHANGE.
#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"

#define WC_COMBOBOXEX "ComboBoxEx32"

constexpr UINT CBEIF_TEXT = 0x0001;
constexpr UINT CBEIF_IMAGE = 0x0002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x0004;
constexpr UINT CBEIF_OVERLAY = 0x0008;
constexpr UINT CBEIF_INDENT = 0x0010;
constexpr UINT CBEIF_LPARAM = 0x0020;
constexpr UINT CBEM_INSERTITEM = WM_USER + 1;
constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
constexpr UINT CBEM_GETITEM = WM_USER + 4;
constexpr UINT CBEM_SETITEM = WM_USER + 5;
constexpr UINT CBEM_DELETEITEM = CB_DELETESTRING;
constexpr UINT CBEN_INSERTITEM = NotifyCode(-801);
constexpr UINT CBEN_DELETEITEM = NotifyCode(-802);

struct COMBOBOXEXITEM {
  UINT mask;
  intptr_t iItem;  // -1 on insertion: at the end
  char* pszText;   // UTF-8
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;  // 1-based overlay of the image list, 0 none
  int iIndent;   // levels of 10 pixels
  LPARAM lParam;
};
struct NMCOMBOBOXEX {
  NMHDR hdr;
  COMBOBOXEXITEM ceItem;
};

class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The index of the new item, -1 on failure.
  int InsertItem(const COMBOBOXEXITEM* item) { return int(SendMessage(CBEM_INSERTITEM, 0, LPARAM(item))); }
  BOOL GetItem(COMBOBOXEXITEM* item) const { return BOOL(SendMessage(CBEM_GETITEM, 0, LPARAM(item))); }
  BOOL SetItem(const COMBOBOXEXITEM* item) { return BOOL(SendMessage(CBEM_SETITEM, 0, LPARAM(item))); }
  // The number of items left, CB_ERR for no such item.
  int DeleteItem(int index) { return int(SendMessage(CBEM_DELETEITEM, WPARAM(index))); }
  using CComboBox::DeleteItem;
  // The list stays the caller's; answers the one set before.
  CImageList* SetImageList(CImageList* list);
  CImageList* GetImageList() const;
};
