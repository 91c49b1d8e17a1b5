#pragma once
// The occasion manager (authoring mode): a page of the resource manager's sheet holding a
// frame with the tree of occasions and their project types on the left, the list of the
// selected node's children above and the occasion's properties below on the right, a tool
// bar, the sort bar and a status bar. The panes talk only through messages to the frame.
#include <memory>

#include "authoring/ManagerSplitter.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertySheet.h"
#include "ui/ManagerBars.h"

class COccasion;
class COccManagerListView;
class COccManagerDetailsView;
class COccManagerTreeView;

// Messages to the frame; the frame hands each to the pane that handles it.
constexpr UINT WM_OM_THUMB_SETTINGS = WM_USER + 1;
constexpr UINT WM_OM_FILL_SORT_KEYS = WM_USER + 2;
constexpr UINT WM_OM_GET_SORT_KEY = WM_USER + 3;
constexpr UINT WM_OM_SORT_ASCENDING = WM_USER + 4;
constexpr UINT WM_OM_SORT_DESCENDING = WM_USER + 5;
constexpr UINT WM_OM_CREATE_DAT = WM_USER + 6;
constexpr UINT WM_OM_IMPORT = WM_USER + 7;
constexpr UINT WM_OM_SELECT_CHILD = WM_USER + 101;
constexpr UINT WM_OM_OBJECT_CHANGED_TREE = WM_USER + 102;
constexpr UINT WM_OM_SORT_CHILDREN = WM_USER + 104;
// The occasion's project-type entries were made anew: its old child nodes go.
constexpr UINT WM_OM_OCCASION_REBUILT = WM_USER + 105;
constexpr UINT WM_OM_FILL_LIST = WM_USER + 201;
constexpr UINT WM_OM_NEW = WM_USER + 202;
constexpr UINT WM_OM_OBJECT_CHANGED_LIST = WM_USER + 203;
constexpr UINT WM_OM_PROGRESS = WM_USER + 301;
constexpr UINT WM_OM_PROGRESS_STEP = WM_USER + 302;
constexpr UINT WM_OM_STATUS_TEXT = WM_USER + 303;
constexpr UINT WM_OM_SHOW_DETAILS = WM_USER + 401;

// Commands of the bars and the accelerators.
enum : UINT {
  ID_OM_NEW = 32898,
  ID_OM_RENAME = 32900,
  ID_OM_DELETE = 32901,
  ID_OM_SELECT_ALL = 32902,
  ID_OM_OPEN = 32903,
  ID_OM_SETTINGS = 32909,
  ID_OM_IMPORT = 32939,
  ID_OM_CREATE_DAT = 32969,
  ID_OM_SAVE = 32970,
};

// Details kinds.
enum : int { kOmDetailsNone = 0, kOmDetailsCategory = 4, kOmDetailsOccasion = 5, kOmDetailsPrjType = 6 };

constexpr UINT IDD_OCC_MANAGER = 6075;

class COccManagerWnd : public CFrameWnd {
  DECLARE_DYNCREATE(COccManagerWnd)

 public:
  COccManagerTreeView* GetTreeView() const;
  COccManagerListView* GetListView() const;
  COccManagerDetailsView* GetDetailsView() const;
  CTplManagerStatusBar& GetStatusBar() { return m_statusBar; }
  CTplManagerSortToolBar& GetSortToolBar() { return m_sortToolBar; }
  CManagerToolBar& GetToolBar() { return m_toolBar; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  CManagerToolBar m_toolBar;
  CTplManagerSortToolBar m_sortToolBar;
  CTplManagerStatusBar m_statusBar;
  CSplitterWnd m_splitter;
};

// The right half: the list above the details.
class COccManagerSplitterView : public CManagerSplitterView {
  DECLARE_DYNCREATE(COccManagerSplitterView)

 protected:
  const CRuntimeClass* GetListClass() const override;
  const CRuntimeClass* GetDetailsClass() const override;
  UINT GetRebuildCommand() const override { return ID_OM_CREATE_DAT; }
};

// The root "Anlässe", one node per occasion, and each occasion's project types (made on
// its first expansion). No node is renamed here.
class COccManagerTreeView : public CTreeView {
  DECLARE_DYNCREATE(COccManagerTreeView)

 public:
  COccManagerTreeView();
  ~COccManagerTreeView() override;

  // Selects the child of the selected node that holds `object`; 1 when nothing is selected.
  LRESULT SelectChildItem(void* object);
  // Adds the project-type nodes of an occasion's node: 2 without a node, 101 without data.
  LRESULT PopulateItem(HTREEITEM node);
  LRESULT AddOrUpdateChild(void* object);
  LRESULT SortChildren(void* object);
  // Deletes the child nodes of the occasion's node; the next expansion makes them anew.
  LRESULT DropChildren(COccasion* occasion);
  HTREEITEM FindNode(const void* data, HTREEITEM below = nullptr) const;
  // Expands a node, making its children first when it has none yet.
  void ExpandNode(HTREEITEM node);

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HTREEITEM InsertNode(const std::string& text, HTREEITEM parent, const void* data);
  void SetHasChildren(HTREEITEM node, bool hasChildren);
  void SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::unique_ptr<CImageList> m_images;
};

class COccManagerPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(COccManagerPropertyPage)

 public:
  enum : UINT { IDC_OM_FRAME_PLACE = 1355 };
  COccManagerPropertyPage();
  COccManagerWnd* GetFrame() const { return m_pFrame; }
  BOOL OnInitDialog() override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool CreateFrame();
  COccManagerWnd* m_pFrame = nullptr;  // a child of the page; it goes with its window
  std::unique_ptr<CDocument> m_document;
};

namespace kv {
// Called by the program so that the authoring pages are at hand when the sheet asks for
// them by name.
void LinkAuthoringPages();
}  // namespace kv
