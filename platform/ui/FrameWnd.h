#pragma once
// Frames, documents and views. A frame window keeps bars along its top and bottom edge
// and fills the rest with one pane window (a view, or a splitter of views). One of its
// views is the active one: the view the user clicked into last. Commands of the bars and
// of the frame's accelerator keys go first to the active view, then to the frame; the
// bars show a command that nobody handles disabled.
//
// A static splitter lays a fixed grid of panes out by their ideal sizes (a pane smaller
// than its minimum is hidden); the user drags the bars between them.
//
// The tree and list views are views holding one tree or list control over their whole
// client area; the control's notifications reach the view's OnNotify.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/Wnd.h"

constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

class CDocument;
class CFrameWnd;
class CView;

// What a frame and its panes are made with: the document they show and the view class
// of a frame's single pane.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// A document of no data of its own: saving stores nothing, a new one always succeeds.
class CDocument : public CObject {
  DECLARE_DYNCREATE(CDocument)

 public:
  virtual BOOL OnNewDocument() { return TRUE; }
  void Serialize(CArchive&) override {}
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CDocument* GetDocument() const { return m_pDocument; }
  // The nearest frame among the view's parents.
  CFrameWnd* GetParentFrame() const;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  virtual void OnDraw(CDC*) {}
  // Views belong to their window: they go with it.
  void PostNcDestroy() override { delete this; }

  CDocument* m_pDocument = nullptr;
};

// An accelerator key: a virtual key, with or without Ctrl, and its command.
struct FrameAccelerator {
  UINT vk;
  bool ctrl;
  UINT command;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameWnd)

 public:
  using CWnd::Create;
  // Makes the frame (WS_CHILD in `parent`, or a pop-up); `context` names the document and
  // is handed to the panes.
  BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
              DWORD exStyle, CCreateContext* context);
  CView* GetActiveView() const { return m_pActiveView; }
  // The view that takes commands first; `notify` false changes it without telling the views.
  void SetActiveView(CView* view, BOOL notify = TRUE);
  CDocument* GetActiveDocument() const { return m_pDocument; }
  void ActivateFrame(int showCommand = -1);
  // A bar along the top (in the order added, top first) or bottom edge; the bar stays the caller's.
  void AddBar(CWnd* bar, bool top, int height);
  // Shows or hides a bar; a hidden bar leaves its room to the pane.
  void ShowControlBar(CWnd* bar, BOOL show);
  void SetAccelerators(std::vector<FrameAccelerator> keys) { m_accelerators = std::move(keys); }
  // Lays the bars and the pane out again and asks the bars for their commands' states.
  virtual void RecalcLayout();
  // Asks the bars again whether their commands are enabled.
  void UpdateBars();
  // Runs a command as a bar button would: only when it is enabled now.
  bool RunCommand(UINT id);

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Makes the window in the middle; the base makes one view of the context's view class.
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void PostNcDestroy() override { delete this; }

 private:
  struct Bar {
    CWnd* wnd;
    bool top;
    int height;
  };
  CView* m_pActiveView = nullptr;
  CDocument* m_pDocument = nullptr;
  std::vector<Bar> m_bars;
  std::vector<FrameAccelerator> m_accelerators;
};

// A fixed grid of panes with bars between them that the user drags.
class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)

 public:
  static constexpr int kBarWidth = 6;
  using CWnd::Create;
  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // Makes the view of a pane from its run-time class (which must be a CView's).
  BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initial, CCreateContext* context);
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }
  int GetRowCount() const { return int(m_rows.size()); }
  int GetColumnCount() const { return int(m_cols.size()); }
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int col, int ideal, int minimum);
  // The size a row or column has now and its minimum.
  void GetRowInfo(int row, int& current, int& minimum) const;
  void GetColumnInfo(int col, int& current, int& minimum) const;
  virtual void RecalcLayout();

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

 private:
  struct Line {
    int ideal = 0;
    int minimum = 0;
    int current = 0;
  };
  // The bar under a client point: 0.. for the columns' bars, 100.. for the rows', -1 none.
  int BarAt(CPoint point) const;
  static void Distribute(std::vector<Line>& lines, int total);

  std::vector<Line> m_rows;
  std::vector<Line> m_cols;
  int m_nDragBar = -1;
};

// A view that is one tree control.
class CTreeView : public CView {
  DECLARE_DYNAMIC(CTreeView)

 public:
  CTreeCtrl& GetTreeCtrl() { return m_tree; }
  const CTreeCtrl& GetTreeCtrl() const { return m_tree; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* oldWnd) override;

  CTreeCtrl m_tree;
  DWORD m_dwControlStyle = 0;
};

// A view that is one list control.
class CListView : public CView {
  DECLARE_DYNAMIC(CListView)

 public:
  CListCtrl& GetListCtrl() { return m_list; }
  const CListCtrl& GetListCtrl() const { return m_list; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* oldWnd) override;

  CListCtrl m_list;
  DWORD m_dwControlStyle = 0;
};

namespace kv {
// A manager's frame inside a dialog page: a frame of the class named `frameClass` with a
// new document of the class named `documentClass`, made as a visible child of `host` over
// the place of its control `markerId` (which is hidden; the whole client area without
// one). `prepare` runs after the frame's window exists and before the document starts.
// The document goes to `document`; null when a class is missing or of the wrong kind, or
// the frame or the new document fails.
CFrameWnd* CreateHostedFrame(CWnd& host, int markerId, const char* documentClass, const char* frameClass,
                             std::unique_ptr<CDocument>& document,
                             const std::function<void(CFrameWnd&)>& prepare = {});
}  // namespace kv
