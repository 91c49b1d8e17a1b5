#pragma once
// The panes of the resource manager: the album tree (types and their albums), the item
// list (a type's albums or an album's items) and the details of the selected object.
#include <memory>

#include "albums/PropertyPages.h"
#include "albums/ResManagerWnd.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/LabelEdit.h"
#include "platform/ui/ImageList.h"

class CKVAlbum;
class CKVObj;
class CResType;

class CAlbumsView : public CTreeView, public kv::DropSite {
  DECLARE_DYNCREATE(CAlbumsView)

 public:
  CAlbumsView();
  ~CAlbumsView() override;

  LRESULT AddResType(CResType* type);
  LRESULT SelectAlbum(CKVAlbum* album);
  LRESULT UpdateAlbumNode(CKVAlbum* album);
  LRESULT RemoveAlbumNode(CKVAlbum* album);
  // The album under a screen point, marked as drop target; null when none.
  CKVAlbum* DragHitTest(CPoint screenPoint, bool dragImageShown);
  // The marked album when it can take items (not special, of a known type); the mark goes.
  CKVAlbum* EndDragHitTest();
  LRESULT SortAlbumNodes(CResType* type);
  HTREEITEM FindNode(const void* data) const;

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;

 private:
  bool IsAlbumNode(HTREEITEM node) const { return node && GetTreeCtrl().GetParentItem(node); }
  CResType* TypeOfNode(HTREEITEM node) const;
  CKVAlbum* AlbumOfNode(HTREEITEM node) const;
  CResType* TypeOfAlbumNode(HTREEITEM node) const;
  void SetAlbumImages(HTREEITEM node, const CKVAlbum* album);
  LRESULT InsertAlbumNode(HTREEITEM typeNode, CKVAlbum* album, HTREEITEM* made = nullptr);
  void SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void ClearHighlight();
  bool EndLabelEdit(NMTVDISPINFO* info);
  void OnDeleteAlbum();
  void OnDuplicateAlbum();

  COleDropTarget m_dropTarget;
  std::unique_ptr<CImageList> m_images;
  HTREEITEM m_hHighlighted = nullptr;
};

class CObjectsView : public CListView, public kv::DropSite {
  DECLARE_DYNCREATE(CObjectsView)

 public:
  CObjectsView();
  ~CObjectsView() override;

  LRESULT ShowResType(CResType* type);
  LRESULT ShowAlbum(CKVAlbum* album);
  LRESULT UpdateAlbumRow(CKVAlbum* album);
  LRESULT UpdateObjRow(CKVObj* obj);
  void SetDragLock(bool lock) { m_bDragLock = lock; }
  LRESULT CancelDrag();
  CResType* GetShownType() const { return m_pType; }
  CKVAlbum* GetShownAlbum() const { return m_pAlbum; }
  bool IsDragging() const { return m_bDragging; }
  // The image index of a row (-1: none).
  int GetRowImage(int row) const;
  static int CompareRows(LPARAM first, LPARAM second, LPARAM view);

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave() override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  bool RowCounts(int row) const;
  bool AnyRowCounts() const;
  std::vector<int> SelectedRows() const;
  void ClearContainer();
  void SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void WriteStatus(int selected);
  void Progress(int count);
  void ProgressDone();
  int ThumbnailOf(CKVObj* obj);
  int AppendRow(const std::string& text, int image, const void* data);
  // Deletes a row (its item already gone) and its thumbnail; later rows' image indexes
  // drop by one.
  void DeleteRow(int row, bool textItem);
  void ShowDetailsOfRow(int row);
  bool AddFileTo(CKVAlbum* album, CResType* type, const std::string& path);
  void ApplySpacing(bool thumbnails);
  void UpdateDragCursor();

  void OnOpen();
  void OnNew();
  void OnDuplicate();
  void OnDelete();
  void OnMoveCommand(UINT id);
  void OnSort(bool ascending);
  void OnThumbSettings();
  void OnWeb();
  void OnFullScreen();
  void OnRebuildThumbnails();
  bool EndLabelEdit(NMLVDISPINFO* info);
  void DropOnTree(bool copy);

  int m_nSpacingCx = 0;
  int m_nSpacingCy = 0;
  int m_nThumbCx = 90;
  int m_nThumbCy = 90;
  COLORREF m_crText = 0;
  COLORREF m_crBackground = 0;
  int m_nHighlightedRow = -1;
  COleDropTarget m_dropTarget;
  CResType* m_pType = nullptr;
  CKVAlbum* m_pAlbum = nullptr;
  std::unique_ptr<CImageList> m_icons;
  std::unique_ptr<CImageList> m_thumbnails;
  std::unique_ptr<CImageList> m_dragImage;
  bool m_bDragging = false;
  bool m_bDragLock = false;
  bool m_bFilling = false;
};

class CResManagerDetailsView : public CView {
  DECLARE_DYNCREATE(CResManagerDetailsView)

 public:
  CResManagerDetailsView();
  ~CResManagerDetailsView() override;

  // Shows the details of `object` (an album for kind 1, an album and item pair that the
  // view takes over for kinds 2 to 4, nothing for 0); `keepChanges` drops the pending
  // changes of the object shown before instead of saving them.
  int ShowDetails(int kind, void* object, bool keepChanges);
  LRESULT CommitDetails();
  int GetCurrentKind() const { return m_nKind; }
  CWnd* GetCurrentPage() const { return m_pPage; }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

 private:
  CRmPropertiesPage* PageOfKind(int kind);
  void Populate(int kind, void* object, bool keepChanges);
  bool PageModified() const;
  bool SavePage();
  void LayoutScroll();
  void Scroll(int bar, UINT code, int thumb);

  CObjectPropertiesDialog m_itemPage;
  CDPBackgroundPropertiesDialog m_dpBackgroundPage;
  CKVTextPropertiesDialog m_textPage;
  CAlbumPropertiesDialog m_albumPage;
  int m_nKind = kRmDetailsNone;
  CWnd* m_pPage = nullptr;
  CSize m_pageSize;
  bool m_bLayingOut = false;
};
