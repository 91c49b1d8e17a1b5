#pragma once
// The option tree: a property tree whose rows show a label left of a movable divider
// and a value right of it, with an optional information pane along the bottom that
// shows the focused item's label and description. It tells a chosen window about
// insertions, deletions, focus changes, expansion, divider presses, activation and
// committed values (WM_NOTIFY with an OTNOTIFY record); that window can veto
// expanding, activating and divider drags with a non-zero answer.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"
#include "ui/OptionTreeItem.h"
#include "ui/OptionTreeList.h"

namespace OptionTree {

constexpr DWORD OTO_SHOWINFO = 0x01;
constexpr DWORD OTO_NOTIFY = 0x02;
constexpr DWORD OTO_DEFAULTINFOTEXT = 0x04;
constexpr DWORD OTO_SHADEEXPANDCOLUMN = 0x08;
constexpr DWORD OTO_ITEMROWCOLORS = 0x10;

constexpr int OTN_ITEMINSERTED = -1101;
constexpr int OTN_ITEMDELETING = -1102;
constexpr int OTN_VALUECOMMITTED = -1105;
constexpr int OTN_FOCUSCHANGED = -1107;
constexpr int OTN_EXPANDING = -1108;
constexpr int OTN_DIVIDERCLICK = -1109;
constexpr int OTN_ACTIVATING = -1110;

constexpr int OTHT_LABEL = 2024;
constexpr int OTHT_DIVIDER = 2025;
constexpr int OTHT_EXPANDBOX = 2026;
constexpr int OTHT_ATTRIBUTE = 2027;
constexpr int OTHT_NOWHERE = 2028;

constexpr int OT_INFOHEIGHT = 70;
constexpr UINT OT_INFO_ID = 0xFFFF;
constexpr int OT_DEFAULTCOLUMN = 150;

struct OTNOTIFY {
  NMHDR hdr;
  CItem* item;
};

class COptionTree;

// The information pane.
class CInfoWnd : public CStatic {
 public:
  void SetOptionsOwner(COptionTree* tree) { m_otInfoOption = tree; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return FALSE; }

 private:
  COptionTree* m_otInfoOption = nullptr;
};

using EnumItemsProc = BOOL (*)(COptionTree* tree, CItem* item, LPARAM data);

class COptionTree : public CWnd {
 public:
  COptionTree();
  ~COptionTree() override;

  using CWnd::Create;
  BOOL Create(DWORD style, RECT rect, CWnd* parent, DWORD treeOptions, UINT id);

  CItem* InsertItem(CItem* item, CItem* parent = nullptr);
  // Many items are inserted between these two: the tree is laid out and drawn once, at
  // the end, instead of after each item.
  void BeginUpdate() { ++m_nUpdating; }
  void EndUpdate();
  void DeleteItem(CItem* item, BOOL deleteData = FALSE);
  void DeleteAllItems(BOOL deleteData = FALSE);
  CItem* FindItem(int id);
  CItem* GetRootItem() { return &m_otiRoot; }
  CItem* GetFocusedItem() const { return m_otiFocused; }
  void SetFocusedItem(CItem* item);
  void SelectItems(CItem* start, BOOL select);
  CItem* SelectFirstVisible();
  CItem* SelectLastVisible();
  CItem* SelectPrevVisible();
  CItem* SelectNextVisible();
  void EnsureVisible(CItem* item);
  void ExpandAllItems();

  void SetColumn(int x);
  int GetColumn() const { return m_nColumn; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  void SetScrollOffset(int offset) { m_nScrollOffset = offset; }
  void SetBackgroundColor(COLORREF c) { m_crBackground = c; }
  COLORREF GetBackgroundColor() const { return m_crBackground; }

  void ShowInfoWindow(BOOL show);
  BOOL IsInfoWindowShown() const { return (m_dwTreeOptions & OTO_SHOWINFO) != 0; }
  void SetNotify(BOOL notify, CWnd* wnd);
  BOOL IsNotifying() const { return (m_dwTreeOptions & OTO_NOTIFY) != 0; }
  void ShowDefaultInfoText(BOOL show);
  BOOL IsDefaultInfoTextShown() const { return (m_dwTreeOptions & OTO_DEFAULTINFOTEXT) != 0; }
  void ShadeExpandColumn(BOOL shade);
  BOOL IsExpandColumnShaded() const { return (m_dwTreeOptions & OTO_SHADEEXPANDCOLUMN) != 0; }
  void SetItemRowColors(BOOL rowColors);
  BOOL IsItemRowColors() const { return (m_dwTreeOptions & OTO_ITEMROWCOLORS) != 0; }
  DWORD GetOptions() const { return m_dwTreeOptions; }
  void DisableInput(BOOL disable = TRUE);
  BOOL IsInputDisabled() const { return m_bDisableInput; }

  int HitTest(CPoint point);
  CItem* FindItemAt(CPoint point);
  void UpdatedItems();
  void RefreshItems(CItem* item = nullptr);
  void UpdateResize();
  CRect GetLargestVisibleLabel();
  BOOL EnumItems(CItem* start, EnumItemsProc proc, LPARAM data);
  LRESULT Notify(int code, CItem* item);

  COptionTreeList* GetListWindow() { return &m_otlList; }
  CInfoWnd* GetInfoWindow() { return &m_otInfo; }
  CItem* GetVisibleList() const { return m_otiVisibleList; }
  BOOL IsInVisibleList(const CItem* item) const;
  void ClearVisibleList();
  void AddToVisibleList(CItem* item);

  // The fonts all option trees share.
  static CFont* GetNormalFont();
  static CFont* GetBoldFont();
  static CFont* GetItalicFont();
  static CFont* GetBoldItalicFont();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override { return FALSE; }
  void OnEnable(BOOL enable) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnSysColorChange() override;

 private:
  void Redraw();
  void LayoutChildren();
  void DeleteItemTree(CItem* item, CItem* notified, BOOL deleteData);
  CItem* LastVisible() const;
  CItem* MoveSelection(CItem* target, bool focusNull);

  DWORD m_dwTreeOptions = 0;
  CInfoWnd m_otInfo;
  CItem m_otiRoot;
  CItem* m_otiVisibleList = nullptr;
  CItem* m_otiFocused = nullptr;
  int m_nColumn = OT_DEFAULTCOLUMN;
  int m_nScrollOffset = 0;
  COptionTreeList m_otlList;
  BOOL m_bDisableInput = FALSE;
  int m_nLastUID = 0;
  int m_nUpdating = 0;
  // The item inserted last, while it is there: the next one for the same parent goes
  // behind it without walking the parent's children.
  CItem* m_otiLastInserted = nullptr;
  CWnd* m_wndNotify = nullptr;
  COLORREF m_crBackground = RGB(255, 255, 255);
};

}  // namespace OptionTree
