#pragma once
// The resource manager: a sheet whose first page holds a frame with the album tree on
// the left, the item list above and the details below on the right, a tool bar, a sort
// bar and a status bar. The panes reach one another only through messages to the frame.
#include <memory>
#include <string>
#include <vector>

#include "albums/PropertyPages.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PropertySheet.h"
#include "ui/ManagerBars.h"

class CKVAlbum;
class CKVObj;
class CResType;
class CAlbumsView;
class CObjectsView;
class CResManagerDetailsView;

// Messages to the frame (WM_RM_UPDATE_ALBUM_ROW, WM_RM_UPDATE_OBJ_ROW,
// WM_RM_UPDATE_ALBUM_NODE and WM_RM_PROGRESS_STEP come with the details pages).
constexpr UINT WM_RM_SHOW_RESTYPE = WM_USER + 1;
constexpr UINT WM_RM_SHOW_ALBUM = WM_USER + 2;
constexpr UINT WM_RM_NEW = WM_USER + 3;
constexpr UINT WM_RM_SET_DRAG_LOCK = WM_USER + 6;
constexpr UINT WM_RM_CANCEL_DRAG = WM_USER + 7;
constexpr UINT WM_RM_SELECT_ALBUM = WM_USER + 101;
constexpr UINT WM_RM_REMOVE_ALBUM_NODE = WM_USER + 103;
constexpr UINT WM_RM_DRAG_HITTEST = WM_USER + 104;
constexpr UINT WM_RM_DRAG_DROPTARGET = WM_USER + 105;
constexpr UINT WM_RM_SORT_ALBUM_NODES = WM_USER + 106;
constexpr UINT WM_RM_PROGRESS_INIT = WM_USER + 201;
constexpr UINT WM_RM_STATUS_TEXT = WM_USER + 203;
constexpr UINT WM_RM_SHOW_DETAILS = WM_USER + 301;
constexpr UINT WM_RM_COMMIT_DETAILS = WM_USER + 302;
constexpr UINT WM_RM_FILL_SORT_ORDERS = WM_USER + 402;
constexpr UINT WM_RM_GET_SORT_ORDER = WM_USER + 403;
constexpr UINT WM_RM_SORT_ASCENDING = WM_USER + 404;
constexpr UINT WM_RM_SORT_DESCENDING = WM_USER + 405;
constexpr UINT WM_RM_THUMB_SETTINGS = WM_USER + 406;
constexpr UINT WM_RM_WEB = WM_USER + 407;

// Answers of the frame messages.
constexpr LRESULT kRmFailed = 0x20000000;
constexpr LRESULT kRmNoArgument = 0x20000001;
constexpr LRESULT kRmInsertFailed = 0x20000002;
constexpr LRESULT kRmNothingSelected = 0x20000004;
constexpr LRESULT kRmNotAType = 0x20000005;

// Commands of the bars, the accelerators and the panes' menus.
enum : UINT {
  ID_RM_NEW = 32873,
  ID_RM_RENAME = 32875,
  ID_RM_DELETE = 32876,
  ID_RM_SELECT_ALL = 32877,
  ID_RM_DUPLICATE = 32878,
  ID_RM_SAVE = 32881,
  ID_RM_OPEN = 32883,
  ID_RM_MOVE_TOP = 32884,
  ID_RM_MOVE_UP = 32885,
  ID_RM_MOVE_DOWN = 32886,
  ID_RM_MOVE_BOTTOM = 32887,
  ID_RM_SORT_DESCENDING = 32889,
  ID_RM_SORT_ASCENDING = 32890,
  ID_RM_THUMB_SETTINGS = 32896,
  ID_RM_WEB = 32938,
  ID_RM_FULL_SCREEN = 32940,
  ID_RM_REBUILD_THUMBNAILS = 32946,
  IDC_RM_SORT_ORDER = 62059,
};

// Details kinds.
enum : int { kRmDetailsNone = 0, kRmDetailsAlbum = 1, kRmDetailsItem = 2, kRmDetailsDPBackground = 3, kRmDetailsText = 4 };

// The full-screen viewer of an album's items lives above this library: the program
// hands it over before the manager opens (without it 32940 stays disabled).
using RmFullScreenOpener = void (*)(CWnd* parent, CKVAlbum* album, CKVObj* item);
void SetRmFullScreenOpener(RmFullScreenOpener opener);
RmFullScreenOpener GetRmFullScreenOpener();

class CResManagerDocument : public CDocument {
  DECLARE_DYNCREATE(CResManagerDocument)
};

class CResManagerWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CResManagerWnd)

 public:
  CResManagerWnd();
  ~CResManagerWnd() override;

  CAlbumsView* GetAlbumsView() const;
  CObjectsView* GetObjectsView() const;
  CResManagerDetailsView* GetDetailsView() const;
  // Adds a type to the tree once; the entry kept for that id.
  CResType* AddResType(CResType* type);
  // Ends a label edit first (answering false) and saves the shown details.
  bool CanClose();
  CResManagerStatusBar& GetStatusBar() { return m_statusBar; }
  CResManagerSortToolBar& GetSortToolBar() { return m_sortToolBar; }
  CManagerToolBar& GetToolBar() { return m_toolBar; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // The container's sort orders into the sort box (wParam of WM_RM_FILL_SORT_ORDERS: 1 for an album).
  LRESULT FillSortOrders(bool album, void* container);
  LRESULT SelectedSortOrder();

  CManagerToolBar m_toolBar;
  CResManagerSortToolBar m_sortToolBar;
  CResManagerStatusBar m_statusBar;
  std::vector<CResType*> m_resTypes;
  CSplitterWnd m_splitter;
};

// The right half: the item list above the details.
class CResManagerSplitterView : public CView {
  DECLARE_DYNCREATE(CResManagerSplitterView)

 public:
  CSplitterWnd& GetSplitter() { return m_splitter; }
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  CSplitterWnd m_splitter;
};

class CResTypeManagerPropertyPage : public CPropertyPage {
 public:
  CResTypeManagerPropertyPage();
  CResManagerWnd* GetFrame() const { return m_pFrame; }
  BOOL OnInitDialog() override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool CreateFrame();
  CResManagerWnd* m_pFrame = nullptr;
  // The frame's document, kept as long as the page.
  std::unique_ptr<CDocument> m_document;
};

class CResManagerPropertySheet : public CPropertySheet {
 public:
  explicit CResManagerPropertySheet(CWnd* parent);
  ~CResManagerPropertySheet() override;
  CResTypeManagerPropertyPage& GetResTypePage() { return m_resTypePage; }

 protected:
  void OnCancel() override;
  // OK is hidden: Enter (also from a label being edited) does not close the manager.
  void OnOK() override {}

 private:
  CResTypeManagerPropertyPage m_resTypePage;
  // The authoring pages, made by their class names when the program holds them.
  std::vector<std::unique_ptr<CPropertyPage>> m_authoringPages;
};

// Opens the resource manager over `parent` and runs it until it is closed.
void RunResourceManager(CWnd* parent);
