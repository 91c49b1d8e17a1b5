#pragma once
// The resource-template manager (authoring mode): a page of the resource manager's sheet
// that says, per category and resource type, which albums the category offers. The frame
// holds the tree of project types and their categories on the left and, on the right, one
// tab per resource type with the type's availability and the list of attached albums.
// Every change goes into the category and is saved with its project type's category file.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "ui/CBListCtrl.h"
#include "ui/ManagerBars.h"

class CKVAlbum;
class CKVCategory;
class CResType;
class CResTplManagerTreeView;
class CResTplManagerView;

// The tree tells the frame about a new selection (lParam: the node's data).
constexpr UINT WM_RTM_SELECTED = WM_USER + 201;
// The availability panel and the view tell each other the availability (wParam).
constexpr UINT WM_RTM_AVAILABILITY = WM_USER + 301;

enum : UINT { ID_RTM_ATTACH = 32971, ID_RTM_DETACH = 32972 };
constexpr UINT IDD_RES_TPL_MANAGER = 6077;
constexpr UINT IDD_RES_AVAILABLE_TYPE = 943;
constexpr UINT IDD_RES_TPL_ADD_RESOURCES = 947;

// Availability of a resource type for a category.
enum : int { kResUsedAll = 0, kResUsedNone = 1, kResUsedCustom = 2 };

class CResTplManagerDocument : public CDocument {
  DECLARE_DYNCREATE(CResTplManagerDocument)
};

class CResTplManagerWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CResTplManagerWnd)

 public:
  CResTplManagerTreeView* GetTreeView() const;
  CResTplManagerView* GetView() const;
  CManagerToolBar& GetToolBar() { return m_toolBar; }
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CManagerToolBar m_toolBar;
  CSplitterWnd m_splitter;
};

// "Vorlagen", the project types, their "Blanko" and "DP" collections and, made on a
// collection's first expansion, its categories.
class CResTplManagerTreeView : public CTreeView {
  DECLARE_DYNCREATE(CResTplManagerTreeView)

 public:
  // Adds the categories of a collection node; nothing for other nodes.
  void AddCategoryItems(HTREEITEM node);
  // Expands a node, adding its categories first; a node left without children loses its
  // button.
  void ExpandNode(HTREEITEM node);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HTREEITEM InsertNode(const std::string& text, HTREEITEM parent, CObject* data, bool button);
  void PopulateNode(HTREEITEM node);

  std::unique_ptr<CImageList> m_images;
};

// The albums of a column that can still be chosen: texts and albums in step.
struct COptionColumn {
  int column = 0;
  std::vector<std::string> texts;
  std::vector<CKVAlbum*> albums;

  void Append(CKVAlbum* album);
  void Clear();
  // Drops every entry of that album.
  void Remove(const CKVAlbum* album);
};

// The album list: a click on the focused row's title opens the list of the albums that
// may take its place. The chosen entry reaches the view as the end of a label edit whose
// item data is its index in the option column.
class CResTplManagerListCtrl : public CCBListCtrl {
 public:
  std::vector<COptionColumn>& GetOptionColumns() { return m_columns; }
  COptionColumn* FindOptionColumn(int column);
  bool IsOpenedByClick() const { return m_bOpenedByClick; }
  void SetOpenedByClick(bool opened) { m_bOpenedByClick = opened; }
  CKVAlbum* AlbumAt(int row) const;
  int HitTestCell(CPoint point, int* column) const { return HitTestEx(point, column); }
  // The drop-down list over the cell (null when the column is missing or too narrow).
  CWnd* OpenOptionList(int row, int column, const COptionColumn& options, int selected);

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::vector<COptionColumn> m_columns;
  bool m_bOpenedByClick = false;
};

// "Include all albums", "Exclude resource", "Custom".
class CResAvailableTypeDialog : public CDialog {
 public:
  enum : UINT { IDC_ALL = 1667, IDC_NONE = 1668, IDC_CUSTOM = 1669 };
  CResAvailableTypeDialog() : CDialog(IDD_RES_AVAILABLE_TYPE) {}
  const CRect& GetNaturalRect() const { return m_natural; }
  // The value the buttons show (0, 1 or 2).
  int GetAvailability() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  CRect m_natural;
};

// "Attach Resources": the albums of an option column to choose from.
class CResTplAddResourcesDialog : public CDialog {
 public:
  enum : UINT { IDC_ALBUMS = 1372, IDC_SELECT_ALL = 1671, IDC_DESELECT_ALL = 1672 };
  explicit CResTplAddResourcesDialog(const COptionColumn* source, CWnd* parent = nullptr)
      : CDialog(IDD_RES_TPL_ADD_RESOURCES, parent), m_pSource(source) {}
  const std::vector<CKVAlbum*>& GetResult() const { return m_result; }
  CListBox& GetListBox() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  const COptionColumn* m_pSource;
  std::vector<CKVAlbum*> m_result;
  CListBox m_list;
};

class CResTplManagerView : public CView {
  DECLARE_DYNCREATE(CResTplManagerView)

 public:
  enum : UINT { IDC_TABS = 59999, IDC_ALBUM_LIST = 60001, IDC_HINT = 65535 };
  CResTplManagerView();
  ~CResTplManagerView() override;

  void SetCategory(CObject* object);
  CKVCategory* GetCategory() const { return m_pCategory; }
  CResType* GetCurrentType() const;
  void RefreshList();
  void OnAttachAlbums();
  void OnDetachAlbums();
  bool CanAttach() const;
  bool CanDetach() const;

  CTabCtrl* GetTabs() const { return m_tabs.get(); }
  CResTplManagerListCtrl* GetList() const { return m_list.get(); }
  CResAvailableTypeDialog* GetAvailabilityPanel() const { return m_panel.get(); }
  CStatic* GetHint() const { return m_hint.get(); }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool CreateChildren();
  void UpdateVisibility();
  void OnSetAvailability(int availability);
  void OnTabSelChange();
  // The end of a replacement from the option list; the result is the notification's.
  BOOL OnListEndLabelEdit(const NMLVDISPINFO& info);
  void AppendRow(CKVAlbum* album);
  // Writes the category's collection file; a failure is shown naming the file.
  bool SaveCategoryFile();

  std::unique_ptr<CTabCtrl> m_tabs;
  std::unique_ptr<CFont> m_font;
  std::unique_ptr<CResAvailableTypeDialog> m_panel;
  std::unique_ptr<CResTplManagerListCtrl> m_list;
  std::unique_ptr<CStatic> m_hint;
  std::unique_ptr<CImageList> m_images;
  CKVCategory* m_pCategory = nullptr;  // not owned
};

class CResTplManagerPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CResTplManagerPropertyPage)

 public:
  enum : UINT { IDC_FRAME_PLACE = 1355 };
  CResTplManagerPropertyPage();
  CResTplManagerWnd* GetFrame() const { return m_pFrame; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CResTplManagerWnd* m_pFrame = nullptr;  // a child of the page; it goes with its window
  std::unique_ptr<CDocument> m_document;
};
