#pragma once
// The template manager (authoring mode): a frame inside the "Vorlagen Verwaltung" page of
// the resource manager's sheet. On the left the catalogue as a tree (project types, their
// blank-paper and design-paper collections, categories, template albums, families), on the
// right the list of the selected node's children above the properties of the list's
// selected object; three tool bars at the top and a status bar with a progress bar at the
// bottom. The panes never call each other: each sends a message to the frame, which hands
// it to the pane that handles it.
#include <memory>
#include <string>

#include "authoring/ManagerSplitter.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "ui/ManagerBars.h"

class CKVCategory;
class CTplManagerDetailsView;
class CTplManagerListView;
class CTplManagerTreeView;

// Messages to the frame.
constexpr UINT WM_TM_THUMB_SETTINGS = WM_USER + 1;
constexpr UINT WM_TM_FILL_SORT_KEYS = WM_USER + 2;  // lParam: the node shown
constexpr UINT WM_TM_GET_SORT_KEY = WM_USER + 3;
constexpr UINT WM_TM_SORT_ASCENDING = WM_USER + 4;
constexpr UINT WM_TM_SORT_DESCENDING = WM_USER + 5;
constexpr UINT WM_TM_REGENERATE = WM_USER + 6;
constexpr UINT WM_TM_IMPORT = WM_USER + 7;
constexpr UINT WM_TM_NAVIGATE = WM_USER + 8;  // wParam: show; lParam: a family or null
constexpr UINT WM_TM_PAGE = WM_USER + 9;      // wParam 1: show the page; 2: select it in the box
constexpr UINT WM_TM_SELECT_CHILD = WM_USER + 101;
constexpr UINT WM_TM_ADD_OR_UPDATE_CHILD = WM_USER + 102;
constexpr UINT WM_TM_REMOVE_CHILD = WM_USER + 103;
constexpr UINT WM_TM_SORT_CHILDREN = WM_USER + 104;
constexpr UINT WM_TM_SELECT_PARENT = WM_USER + 105;
constexpr UINT WM_TM_HIGHLIGHT_DROP = WM_USER + 106;  // wParam: a POINT* on the screen
constexpr UINT WM_TM_END_DROP = WM_USER + 107;
constexpr UINT WM_TM_FILL_LIST = WM_USER + 201;
constexpr UINT WM_TM_NEW = WM_USER + 202;
constexpr UINT WM_TM_REFRESH_ITEM = WM_USER + 203;
constexpr UINT WM_TM_PROGRESS = WM_USER + 301;
constexpr UINT WM_TM_PROGRESS_STEP = WM_USER + 302;
constexpr UINT WM_TM_STATUS_TEXT = WM_USER + 303;
constexpr UINT WM_TM_SHOW_DETAILS = WM_USER + 401;  // wParam: kind high, refresh low

// Commands of the bars and the accelerators.
enum : UINT {
  ID_TM_SETTINGS_FRAME = 32896,
  ID_TM_NEW = 32898,
  ID_TM_RENAME = 32900,
  ID_TM_DELETE = 32901,
  ID_TM_SELECT_ALL = 32902,
  ID_TM_OPEN = 32903,
  ID_TM_SETTINGS = 32909,
  ID_TM_REGENERATE = 32918,
  ID_TM_SAVE = 32920,
  ID_TM_IMPORT = 32939,
  ID_TM_REMOVE_PREVIEWS = 32967,
  ID_TM_ADD_UNIT = 32980,
};

// The kinds of object the details pane shows.
enum : int {
  kTmDetailsNone = 0,
  kTmDetailsAlbum = 1,
  kTmDetailsFamily = 2,
  kTmDetailsTemplate = 3,
  kTmDetailsCategory = 4,
  kTmDetailsPrjType = 5,
};

namespace kv {
// Shows that writing `file` failed (German, naming the file).
void ShowTplManagerSaveFailed(const std::string& file);
// Renames an album, or a family of several templates, and writes its file. False for
// other objects and taken names; a name that cannot be written is taken back and the
// failure shown.
bool RenameCatalogueObject(CObject* object, const std::string& name);
// The collection file the category is written into; empty without project type.
std::string CategoryCollectionFile(const CKVCategory* category);
}  // namespace kv

class CTplManagerWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CTplManagerWnd)

 public:
  CTplManagerTreeView* GetTreeView() const;
  CTplManagerListView* GetListView() const;
  CTplManagerDetailsView* GetDetailsView() const;
  CTplManagerStatusBar& GetStatusBar() { return m_statusBar; }
  CTplManagerSortToolBar& GetSortToolBar() { return m_sortToolBar; }
  CManagerPageToolBar& GetNavigateToolBar() { return m_navigateToolBar; }
  CManagerToolBar& GetToolBar() { return m_toolBar; }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  // Whether the list has a handler for a command that the other panes send it.
  bool ListTakes(UINT id) const;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void FillSortKeys(CObject* node);
  void ShowNavigation(bool show, CObject* node);
  void SelectPage(int page);

  CManagerToolBar m_toolBar;
  CTplManagerSortToolBar m_sortToolBar;
  CManagerPageToolBar m_navigateToolBar;
  CTplManagerStatusBar m_statusBar;
  CSplitterWnd m_splitter;
};

// The right half: the list above the details.
class CTplManagerSplitterView : public CManagerSplitterView {
  DECLARE_DYNCREATE(CTplManagerSplitterView)

 protected:
  const CRuntimeClass* GetListClass() const override;
  const CRuntimeClass* GetDetailsClass() const override;
  UINT GetRebuildCommand() const override { return ID_TM_REGENERATE; }
};

// The catalogue: "Vorlagen", the project types with "Blanko" and "DP" below each (made at
// once); categories, albums and families are made on a node's first expansion. Albums and
// families of several templates are renamed and deleted here.
class CTplManagerTreeView : public CTreeView {
  DECLARE_DYNCREATE(CTplManagerTreeView)

 public:
  CTplManagerTreeView();
  ~CTplManagerTreeView() override;

  // Each works on the selected node and answers 1 when nothing is selected, else 0.
  LRESULT SelectChildItem(CObject* object);
  LRESULT SelectParent();
  LRESULT AddOrUpdateChild(CObject* object);
  LRESULT RemoveChild(CObject* object);
  LRESULT SortChildren(CObject* node);
  // The album or family under the screen point, highlighted as the drop target; null
  // elsewhere.
  CObject* HighlightDropTarget(POINT screenPoint, BOOL redrawNow);
  CObject* EndDropTarget();
  // Makes the children of a node that has none yet.
  void PopulateItem(HTREEITEM node);
  // Expands a node, making its children first.
  void ExpandNode(HTREEITEM node);
  HTREEITEM FindChild(HTREEITEM parent, const CObject* object) const;

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HTREEITEM InsertNode(const std::string& text, HTREEITEM parent, CObject* object, int image = 0, bool button = true);
  HTREEITEM InsertObjectNode(HTREEITEM parent, CObject* object);
  void SetHasChildren(HTREEITEM node, bool hasChildren);
  LRESULT SendFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  CObject* ObjectOf(HTREEITEM node) const;
  bool EndLabelEdit(const NMTVDISPINFO& info);
  void DeleteSelected();

  std::unique_ptr<CImageList> m_images;
  HTREEITEM m_dropTarget = nullptr;
};
