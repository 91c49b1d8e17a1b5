#pragma once
// The window side of the project preview: a child frame that a host places over one of
// its rectangles, with a toolbar for paging (first, previous, the list of sheets, next,
// last, front/back) and a scrolling view that shows the document's zoomed picture
// centred on grey; the picture is dragged with the hand.
#include <memory>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"
#include "ui/TextToolBar.h"

class CPrjPreviewDocument;
class CPrjPreviewWndFrame;
class CXmlProject;

// Commands of the view and the page list.
constexpr UINT ID_PRJPREVIEW_FIRST = 32931;
constexpr UINT ID_PRJPREVIEW_PREV = 32932;
constexpr UINT ID_PRJPREVIEW_NEXT = 32935;
constexpr UINT ID_PRJPREVIEW_LAST = 32934;
constexpr UINT ID_PRJPREVIEW_SIDE = 32936;
constexpr UINT ID_PRJPREVIEW_PAGELIST = 415;
constexpr UINT IDS_PRJPREVIEW_PAGE = 422;  // "Seite %d"
// The hand over the picture: open while idle, closed while dragging.
constexpr HCURSOR IDC_PRJPREVIEW_HAND = 865;
constexpr HCURSOR IDC_PRJPREVIEW_HAND_DRAG = 864;

// Messages between the parts: toolbar → frame (wParam 1, lParam the page) lets the
// document go to that page; view → frame (wParam 0, lParam the page) selects that entry
// of the page list; host → frame fills the page list.
constexpr UINT kPrjPreviewGoToPageMsg = WM_USER + 2;
constexpr UINT kPrjPreviewPageShownMsg = WM_USER + 3;
constexpr UINT kPrjPreviewFillPagesMsg = WM_USER + 4;

class CPrjPreviewToolBar : public CTextToolBar {
  DECLARE_DYNAMIC(CPrjPreviewToolBar)

 public:
  CPrjPreviewToolBar();
  ~CPrjPreviewToolBar() override;
  using CTextToolBar::Create;

  // The bar along the top of `parent` with its buttons and the page list.
  virtual BOOL Create(CWnd* parent, UINT id);
  CComboBox& GetPageList() { return m_wndPages; }
  // The tooltip of the page list (the toolbar's own tips cover only its buttons).
  CToolTipCtrl& GetPageListTip() { return m_pageListTip; }

 protected:
  // Places a derived bar puts before the paging buttons (separators carrying its controls).
  virtual std::vector<ToolBarButton> LeadingButtons() const { return {}; }
  int SeparatorWidth(int index, CDC& dc) override;
  void OnLayoutChanged() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSelChangePage();
  int PageListPlace() const;

  CComboBox m_wndPages;
  CToolTipCtrl m_pageListTip;
  int m_nLeading = 0;
};

class CPrjPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPrjPreviewView)

 public:
  CPrjPreviewView();
  ~CPrjPreviewView() override;

  // The view shows `document` from now on; `tellOld` lets the old one forget the view.
  void SetDocument(CPrjPreviewDocument* document, bool tellOld = true);
  CPrjPreviewDocument* GetDocument() const { return m_pDocument; }

  // Lays the view out for the document's zoomed picture and repaints.
  void OnUpdate();
  // The view's stretch in percent (100 and more) and the margins around the picture.
  int GetViewZoom() const { return m_nViewZoom; }
  CRect GetMargins() const { return m_rectMargins; }
  bool IsDragging() const { return m_bDragging; }
  HCURSOR GetShownCursor() const { return m_bDragging ? m_hDragCursor : m_hIdleCursor; }

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  void OnDraw(CDC* dc) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnNcDestroy() override;
  void PostNcDestroy() override;

 private:
  void OnPageCommand(UINT id);
  void OnSide(UINT id);
  void OnUpdateFirstPrev(CCmdUI* cmdUI);
  void OnUpdateNextLast(CCmdUI* cmdUI);
  void OnUpdateSide(CCmdUI* cmdUI);
  void UpdateCursor();

  static const kv::CommandEntry<CPrjPreviewView> kCommands[3];

  CPrjPreviewDocument* m_pDocument = nullptr;
  int m_nViewZoom = 0;
  CRect m_rectMargins;
  // Dragging the picture: where the button went down and the scroll position then.
  bool m_bDragging = false;
  CPoint m_ptPressed;
  CPoint m_ptScroll;
  HCURSOR m_hIdleCursor = IDC_PRJPREVIEW_HAND;
  HCURSOR m_hDragCursor = IDC_PRJPREVIEW_HAND_DRAG;
};

class CPrjPreviewWndFrame : public CWnd {
  DECLARE_DYNCREATE(CPrjPreviewWndFrame)

 public:
  CPrjPreviewWndFrame();
  ~CPrjPreviewWndFrame() override;
  using CWnd::Create;

  // Creates the frame as a visible child of `host` over `rect` (host client coordinates)
  // with its view on `document`, which the frame owns from then on. The frame deletes
  // itself with its window.
  BOOL Create(CWnd* host, const RECT& rect, std::unique_ptr<CPrjPreviewDocument> document);
  CPrjPreviewView* GetView() const { return m_pView; }
  CPrjPreviewDocument* GetDocument() const { return m_pDocument.get(); }
  CPrjPreviewToolBar& GetToolBar() { return *m_pToolBar; }
  void RecalcLayout();

 protected:
  // The bar the frame shows; a derived frame brings its own kind.
  virtual std::unique_ptr<CPrjPreviewToolBar> MakeToolBar() { return std::make_unique<CPrjPreviewToolBar>(); }
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  void PostNcDestroy() override;

 private:
  void OnFillPageList();

  std::unique_ptr<CPrjPreviewToolBar> m_pToolBar;
  CPrjPreviewView* m_pView = nullptr;  // a child window that deletes itself
  std::unique_ptr<CPrjPreviewDocument> m_pDocument;
  bool m_bAutoDelete = false;
};

namespace kv {
// Embeds the preview of `project` in `host` over `rect` (host client coordinates): the
// first sheet at the zoom that fits, the page list filled. Null when something could
// not be made.
CPrjPreviewWndFrame* EmbedProjectPreview(CWnd* host, const RECT& rect, CXmlProject* project);
}  // namespace kv
