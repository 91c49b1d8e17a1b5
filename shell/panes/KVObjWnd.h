#pragma once
// The album pane of the main window (skin class "objListWnd"): the items of the album
// chosen in the category window as a grid of small item windows (skin class "kvobjwnd"),
// with buttons to page through the grid, add files to the album and delete an item.
// Clicking an item while a project is edited puts it onto the current side or into the
// selected page object. While the pane exists, the editing view finds the item selected
// here when something is dropped on it.
#include <functional>
#include <vector>

#include "ui/XMLDibWnd.h"

class CKVAlbum;
class CKVObj;
class CKVObjContainerWnd;
class CKVTextContainerWnd;
class CTemplatesView;
class CXMLProgressCtrl;

// One album item in the grid. Item windows delete themselves with their window.
class CKVObjWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CKVObjWnd)

 public:
  explicit CKVObjWnd(CKVObj* item = nullptr) : item_(item) {}
  ~CKVObjWnd() override;

  // The item held so far goes back to the object manager (a temporary one is deleted).
  void SetObj(CKVObj* item);
  CKVObj* GetObj() const { return item_; }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  // True when the item's resource file does not exist; items without a file never are.
  virtual bool IsFileMissing() const;
  bool IsMarkedMissing() const { return missing_; }
  bool IsHovered() const { return hover_; }
  const CRect& GetInnerRect() const { return inner_; }
  // A red frame 3 pixels wide around the client area.
  void DrawSelection(CDC* dc) const;
  // Draws the whole window into a context (what painting does).
  void DrawItemWindow(CDC* dc);

  // The half size of the object a clipart or photo item makes when dropped on a page of
  // `page` (tenths of a millimetre) from an item of `item` pixels.
  static CSize DropHalfSize(const CSize& item, const CSize& page);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  CKVObjContainerWnd* Container() const;
  // What a click on the item does on the page while a project is edited.
  void ApplyToProject(CTemplatesView& view, bool persistentBackground);

  friend class CKVObjContainerWnd;
  CKVObj* item_ = nullptr;
  CRect inner_;
  bool selected_ = false;
  bool tracking_ = false;
  bool hover_ = false;
  bool missing_ = false;
};

// The grid of item windows with paging.
class CKVObjContainerWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CKVObjContainerWnd)

 public:
  static constexpr int kCellSize = 63;
  static constexpr int kCellGap = 5;
  // Bits of the paging mask: first, previous, next, last.
  enum : unsigned { kFirst = 1, kPrev = 2, kNext = 4, kLast = 8 };
  // Advances a progress control by one step per item window made; may be empty.
  using Progress = std::function<void()>;

  // Builds the grid for the album; nothing for null.
  void SetAlbum(CKVAlbum* album, const Progress& progress = {});
  CKVAlbum* GetAlbum() const { return album_; }
  // No album and no item windows.
  void Clear();
  // Places the item windows of the page; the paging mask.
  unsigned Layout();
  unsigned FirstPage();
  unsigned PrevPage();
  unsigned NextPage();
  unsigned LastPage();
  void SelectObjWnd(CKVObjWnd* wnd);
  CKVObj* GetSelectedObj() const;
  CKVObjWnd* GetSelectedWnd() const { return selected_; }
  // The items of the current page.
  void GetVisibleObjs(std::vector<CKVObj*>& list) const;
  void AddObjWnd(CKVObj* item);
  void DeleteSelectedObj();
  // The details of the selected item (nothing without one).
  void ShowObjInfo();
  void AddObjsToAlbum();

  const std::vector<CKVObjWnd*>& GetObjWnds() const { return wnds_; }
  int GetFirstVisible() const { return firstVisible_; }
  int GetItemsPerPage() const { return perPage_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  // A new item window as the grid's child with control id 1000 + `index`; null when the
  // skin lacks the class.
  CKVObjWnd* MakeObjWnd(CKVObj* item, int index);
  void DestroyObjWnds();
  void UpdateFrameButtons(unsigned mask);

  int perPage_ = 0;
  int firstVisible_ = 1;
  CKVObjWnd* selected_ = nullptr;
  std::vector<CKVObjWnd*> wnds_;
  CPoint origin_{0, 5};
  CKVAlbum* album_ = nullptr;
};

// The pane: buttons and the grid.
class CKVObjFrameWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CKVObjFrameWnd)

 public:
  enum : int {
    kBtnFirst = 3001,
    kBtnPrev = 3002,
    kBtnNext = 3003,
    kBtnLast = 3004,
    kBtnInfo = 3007,
    kBtnTextCommand = 3013,
    kBtnAddItems = 3108,
    kBtnDeleteItem = 3109,
  };

  ~CKVObjFrameWnd() override;
  CWnd* CreateWindowFromNode(const XmlElement& element) override;
  void ShowAlbum(CKVAlbum* album, CXMLProgressCtrl* progress = nullptr);
  void UpdateButtons(unsigned mask);
  CKVObj* GetSelectedObj() const;
  void GetVisibleObjs(std::vector<CKVObj*>& list) const;
  void AddObj(CKVObj* item);
  CKVObjContainerWnd* GetObjContainer() const;
  // The list of a text album's texts, shown in place of the grid.
  CKVTextContainerWnd* GetTextContainer() const;

  // The pane of the project-editing group; null while there is none.
  static CKVObjFrameWnd* GetEditingPane();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  CKVTextContainerWnd* ShownTextContainer() const;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};

namespace kv::shell {
// The editing view of the project-editing pane while the program is in project editing;
// null otherwise.
CTemplatesView* EditingViewForItems();
// Hands a key to the editing view of the project-editing pane, when there is one.
void ForwardKeyToEditingView(UINT vk, UINT repeat, UINT flags);
}  // namespace kv::shell
