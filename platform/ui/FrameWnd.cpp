/*
 * Builds frame windows around a document and lays out what they hold. A CCreateContext travels as
 * the create parameter from CFrameWnd::Create to OnCreateClient and on into the views, which take
 * their document from it. Size changes and changed bars lead to RecalcLayout, which places bars
 * and pane and then asks the bars to refresh their commands; a timer repeats that question.
 * Commands pass through OnCmdMsg, the active view before the frame. The splitter keeps ideal sizes
 * apart from current ones, and dragging changes the ideal. Frames and views delete themselves with
 * their windows; documents and bars belong to others.
 */
#include "platform/ui/FrameWnd.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNCREATE(CDocument, CObject)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
IMPLEMENT_DYNAMIC(CTreeView, CView)
IMPLEMENT_DYNAMIC(CListView, CView)

namespace {
constexpr UINT_PTR kBarUpdateTimer = 0x4642;
// A command state that changes without a layout or a command still shows in the bars after about a
// quarter of a second.
constexpr UINT kBarUpdateMs = 250;

// The command state a bar would show, asked without a menu.
class CommandState : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    // Tells DoUpdate that a handler has decided the state, so that it does not disable the command
    // for want of one.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(const char*) override {}
  // Starts false, so a command counts as disabled until something calls Enable.
  bool enabled = false;
};

const char* PaneClass() { return AfxRegisterWndClass(CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW)); }

// Whether `wnd` is `ancestor` or lies inside it.
bool IsWithin(const CWnd* ancestor, HWND wnd) {
  // IsChild says no for the window itself, hence the separate comparison. A null ancestor, or one
  // without a window, contains nothing.
  return ancestor && ancestor->GetSafeHwnd() &&
         (ancestor->GetSafeHwnd() == wnd || ancestor->IsChild(CWnd::FromHandle(wnd)));
}
}  // namespace

// ---- view -------------------------------------------------------------------------------

CFrameWnd* CView::GetParentFrame() const {
  for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent())
    if (auto* frame = dynamic_cast<CFrameWnd*>(wnd)) return frame;
  return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // OnCreateClient and CSplitterWnd::CreateView pass no class name, so their views get one here.
  // CS_DBLCLKS lets the view receive double clicks.
  if (!cs.lpszClass) cs.lpszClass = PaneClass();
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The create parameter is taken for a CCreateContext unchecked, so whoever makes a view must
  // pass one or null. Without one the document stays null. A derived OnCreate can use GetDocument
  // once this base call is done.
  if (const auto* context = static_cast<const CCreateContext*>(cs ? cs->lpCreateParams : nullptr))
    m_pDocument = context->m_pCurrentDoc;
  return 0;
}

void CView::OnPaint() {
  // The paint DC is needed even when OnDraw draws nothing: it marks the area as painted, without
  // which paint messages would keep coming.
  CPaintDC dc(this);
  OnDraw(&dc);
}

// ---- frame ------------------------------------------------------------------------------

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       DWORD exStyle, CCreateContext* context) {
  // Set before the window is made, because OnCreate and OnCreateClient run inside CreateEx and may
  // already ask for the document.
  if (context) m_pDocument = context->m_pCurrentDoc;
  return CreateEx(exStyle, className, title ? title : "", style, rect, parent, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
  // Returning -1 makes the window's creation fail, so a frame whose middle cannot be made does not
  // come up at all; the timer starts only after this step.
  if (!OnCreateClient(cs, context)) return -1;
  SetTimer(kBarUpdateTimer, kBarUpdateMs);
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // A context without a view class is no error: the frame then simply has no pane yet.
  if (!context || !context->m_pNewViewClass) return TRUE;
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CView*>(object);
  // No window exists yet that would take the object with it, so one of the wrong class is deleted
  // here. After Create the view belongs to its window.
  if (!view) {
    delete object;
    return FALSE;
  }
  CRect client;
  GetClientRect(&client);
  // A view whose window fails deletes itself with it.
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, this, AFX_IDW_PANE_FIRST, context)) return FALSE;
  SetActiveView(view, FALSE);
  return TRUE;
}

void CFrameWnd::SetActiveView(CView* view, BOOL) {
  if (m_pActiveView == view) return;
  m_pActiveView = view;
  // The active view is asked first about commands, so a change of view can change what the bars
  // enable.
  UpdateBars();
}

void CFrameWnd::ActivateFrame(int showCommand) {
  ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
  RecalcLayout();
}

void CFrameWnd::AddBar(CWnd* bar, bool top, int height) {
  if (!bar) return;
  // Only the pointer is kept, so the bar must outlive its use here. Before the frame has a window
  // the bar is just noted, as RecalcLayout then returns at once.
  m_bars.push_back({bar, top, height});
  RecalcLayout();
}

void CFrameWnd::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The two edges close in on the pane. In a client area 300 high, top bars of 28 and 24 and a
  // bottom bar of 20 leave top at 52 and bottom at 280, so the pane is 228 high. Of several bottom
  // bars the first added lies lowest.
  int top = client.top, bottom = client.bottom;
  for (const Bar& bar : m_bars) {
    // A hidden bar takes no room.
    if (!bar.wnd->GetSafeHwnd() || !(bar.wnd->GetStyle() & WS_VISIBLE)) continue;
    if (bar.top) {
      bar.wnd->MoveWindow(client.left, top, client.Width(), bar.height);
      top += bar.height;
    } else {
      bottom -= bar.height;
      bar.wnd->MoveWindow(client.left, bottom, client.Width(), bar.height);
    }
  }
  // The pane is found by its id, so a derived frame that makes its own middle window must give it
  // AFX_IDW_PANE_FIRST, the default of CreateStatic. In a frame too low for its bars the height
  // stops at 0.
  if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST))) pane->MoveWindow(client.left, top, client.Width(), std::max(0, bottom - top));
  UpdateBars();
}

void CFrameWnd::ShowControlBar(CWnd* bar, BOOL show) {
  if (!bar || !bar->GetSafeHwnd()) return;
  // Must come before the layout, which reads the bar's visible style to decide whether it takes
  // room.
  bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  RecalcLayout();
}

void CFrameWnd::UpdateBars() {
  if (!GetSafeHwnd()) return;
  for (const Bar& bar : m_bars)
    if (bar.wnd->GetSafeHwnd()) bar.wnd->SendMessage(WM_IDLEUPDATECMDUI, WPARAM(GetSafeHwnd()), 0);
}

bool CFrameWnd::RunCommand(UINT id) {
  CommandState state;
  state.m_nID = id;
  // Sends the question along the path the command itself would take, active view first, then
  // frame. TRUE disables a command that has no handler.
  state.DoUpdate(this, TRUE);
  if (!state.enabled) return false;
  OnCmdMsg(id, CN_COMMAND, nullptr, false);
  // Running the command may have changed which others are possible, so the bars are asked at once
  // instead of at the next timer tick.
  UpdateBars();
  return true;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // Both the command and the question for its state come this way, so what a bar shows matches who
  // would handle it.
  if (m_pActiveView && m_pActiveView->GetSafeHwnd() && m_pActiveView->OnCmdMsg(id, code, cmdUI, probe)) return TRUE;
  return CWnd::OnCmdMsg(id, code, cmdUI, probe);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (!msg || !GetSafeHwnd()) return FALSE;
  // A click makes the innermost view under it the active one.
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) {
    CView* clicked = nullptr;
    // Goes down one level a round, to the child that holds the clicked window, and remembers the
    // last view met. For a click in a tree inside a splitter the levels are frame, splitter,
    // CTreeView, tree control, and the CTreeView becomes active. The click itself is still
    // delivered.
    for (CWnd* level = this; level;) {
      CWnd* inside = nullptr;
      for (CWnd* child : level->GetChildren())
        if (IsWithin(child, msg->hwnd)) {
          inside = child;
          break;
        }
      if (auto* view = dynamic_cast<CView*>(inside)) clicked = view;
      level = inside;
    }
    if (clicked) SetActiveView(clicked);
  }
  if (msg->message != WM_KEYDOWN || !IsWithin(this, msg->hwnd)) return FALSE;
  // An edit box (a label being edited) keeps its keys.
  if (dynamic_cast<CEdit*>(CWnd::FromHandle(msg->hwnd))) return FALSE;
  // The high bit of the key state means that the key is down.
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Ctrl must match exactly: an entry without Ctrl does not answer to the same key with Ctrl held.
  // Shift is not looked at.
  for (const FrameAccelerator& key : m_accelerators)
    if (key.vk == msg->wParam && key.ctrl == ctrl) {
      RunCommand(key.command);
      // The key is used up even when the command was disabled and did not run.
      return TRUE;
    }
  return FALSE;
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CFrameWnd::OnTimer(UINT_PTR id) {
  if (id == kBarUpdateTimer)
    UpdateBars();
  else
    CWnd::OnTimer(id);
}

// ---- splitter ---------------------------------------------------------------------------

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  // IdFromRowCol gives each row 16 ids, so a 17th column would share its id with the first pane of
  // the next row.
  if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  // The lines exist before the window does, so that its first size message already finds them.
  m_rows.assign(size_t(rows), Line{});
  m_cols.assign(size_t(cols), Line{});
  CRect client;
  parent->GetClientRect(&client);
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, 0, GetSysColor(COLOR_BTNFACE)), "", style | WS_CLIPCHILDREN,
                      client, parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initial, CCreateContext* context) {
  // A pane that already has a window is refused, as two windows would share one id.
  if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() || !viewClass || GetPane(row, col))
    return FALSE;
  CObject* object = viewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return FALSE;
  }
  // The sizes count for the whole row and column, so the view made last in a line decides its
  // ideal size. They take effect at the next RecalcLayout, which is not called here.
  m_rows[size_t(row)].ideal = initial.cy;
  m_cols[size_t(col)].ideal = initial.cx;
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, initial.cx, initial.cy), this,
                    UINT(IdFromRowCol(row, col)), context)) {
    // A window that failed creation deleted itself when it was a view.
    return FALSE;
  }
  return TRUE;
}

// Looked up by id at each call, so no pointer to a pane is kept that could outlive its window.
CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetSafeHwnd() ? GetDlgItem(IdFromRowCol(row, col)) : nullptr; }

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= GetRowCount()) return;
  // Negative sizes become 0. The new values show only after RecalcLayout, so several lines can be
  // set before one layout.
  m_rows[size_t(row)].ideal = std::max(0, ideal);
  m_rows[size_t(row)].minimum = std::max(0, minimum);
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  if (col < 0 || col >= GetColumnCount()) return;
  m_cols[size_t(col)].ideal = std::max(0, ideal);
  m_cols[size_t(col)].minimum = std::max(0, minimum);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  current = minimum = 0;
  if (row < 0 || row >= GetRowCount()) return;
  // The size from the last layout, 0 before the first; it can differ from the ideal when room is
  // short.
  current = m_rows[size_t(row)].current;
  minimum = m_rows[size_t(row)].minimum;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const {
  current = minimum = 0;
  if (col < 0 || col >= GetColumnCount()) return;
  current = m_cols[size_t(col)].current;
  minimum = m_cols[size_t(col)].minimum;
}

// Every line but the last gets its ideal size as long as room is left; one below its
// minimum is hidden. The last takes what remains.
void CSplitterWnd::Distribute(std::vector<Line>& lines, int total) {
  // The bars' room comes off first. Three lines in 150 pixels leave 138: with ideals 100 and 200
  // and minimums of 50, the first gets 100, the second would get 38 and is hidden with 0, and the
  // last takes the 38. The last line's own minimum is not looked at.
  int left = std::max(0, total - kBarWidth * (int(lines.size()) - 1));
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    int size = std::min(lines[i].ideal, left);
    if (size < lines[i].minimum) size = 0;
    lines[i].current = size;
    left -= size;
  }
  lines.back().current = left;
}

void CSplitterWnd::RecalcLayout() {
  // Distribute needs at least one line. Rows and columns are filled together in CreateStatic, so
  // checking the rows covers both.
  if (!GetSafeHwnd() || m_rows.empty()) return;
  CRect client;
  GetClientRect(&client);
  Distribute(m_rows, client.Height());
  Distribute(m_cols, client.Width());
  int y = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    int x = 0;
    const int cy = m_rows[size_t(r)].current;
    for (int c = 0; c < GetColumnCount(); ++c) {
      const int cx = m_cols[size_t(c)].current;
      if (CWnd* pane = GetPane(r, c)) {
        pane->MoveWindow(x, y, cx, cy);
        pane->ShowWindow(cx > 0 && cy > 0 ? SW_SHOW : SW_HIDE);
      }
      // A hidden line still leaves room for its bar, so the user can drag it open again.
      x += cx + kBarWidth;
    }
    y += cy + kBarWidth;
  }
  Invalidate();
}

int CSplitterWnd::BarAt(CPoint point) const {
  // Walks the same positions as RecalcLayout, and the two must stay in step. With columns of 100
  // and 200 the bars cover x from 100 to 105 and from 306 to 311. Where a column bar crosses a row
  // bar, the column's wins.
  int x = 0;
  for (size_t c = 0; c + 1 < m_cols.size(); ++c) {
    x += m_cols[c].current;
    if (point.x >= x && point.x < x + kBarWidth) return int(c);
    x += kBarWidth;
  }
  int y = 0;
  for (size_t r = 0; r + 1 < m_rows.size(); ++r) {
    y += m_rows[r].current;
    // At most 15 column bars exist, so numbers from 100 on cannot be mistaken for one.
    if (point.y >= y && point.y < y + kBarWidth) return 100 + int(r);
    y += kBarWidth;
  }
  return -1;
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
  m_nDragBar = BarAt(point);
  // With the capture the moves keep coming while the mouse is over a pane or outside the splitter.
  if (m_nDragBar >= 0) SetCapture();
  CWnd::OnLButtonDown(flags, point);
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
  // Checking the capture as well stops the drag from going on once another window has taken it.
  if (m_nDragBar >= 0 && GetCapture() == this) {
    // The line before the bar takes the new size; the next one the rest.
    const bool column = m_nDragBar < 100;
    std::vector<Line>& lines = column ? m_cols : m_rows;
    const size_t index = size_t(column ? m_nDragBar : m_nDragBar - 100);
    int start = 0;
    for (size_t i = 0; i < index; ++i) start += lines[i].current + kBarWidth;
    // With columns of 100 and 200, dragging bar 1 to x 256 gives a start of 106 and an ideal of
    // 150. A size beyond the room is cut by Distribute, and one below the line's minimum hides the
    // line.
    lines[index].ideal = std::max(0, (column ? point.x : point.y) - start);
    RecalcLayout();
  }
  CWnd::OnMouseMove(flags, point);
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (GetCapture() == this) ReleaseCapture();
  m_nDragBar = -1;
  CWnd::OnLButtonUp(flags, point);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  // During a drag the grabbed bar decides the cursor, even when the mouse has left it.
  const int bar = m_nDragBar >= 0 ? m_nDragBar : BarAt(point);
  if (wnd == this && bar >= 0) {
    SetCursor(LoadCursor(bar < 100 ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

// ---- tree and list views ----------------------------------------------------------------

namespace {
// The control's own style bits (the low word) go to the control, not to the view.
void TakeControlStyle(CREATESTRUCT& cs, DWORD& controlStyle) {
  // WS_CHILD and WS_VISIBLE lie in the high word and stay with the view. The bits are added to
  // those already set, so a derived class can preset some.
  controlStyle |= cs.style & 0xFFFF;
  cs.style &= ~DWORD(0xFFFF);
  cs.style |= WS_CLIPCHILDREN;
}

void FillClient(CWnd& control, int cx, int cy) {
  // A size message can come before OnCreate has made the control.
  if (control.GetSafeHwnd()) control.MoveWindow(0, 0, cx, cy);
}
}  // namespace

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  // Runs before the window exists, so OnCreate finds the collected style bits ready for the
  // control.
  TakeControlStyle(cs, m_dwControlStyle);
  return CView::PreCreateWindow(cs);
}

int CTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  // A view without its control is of no use, so failing here fails the view's creation too.
  return m_tree.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | m_dwControlStyle, client, this, AFX_IDW_PANE_FIRST) ? 0 : -1;
}

void CTreeView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  FillClient(m_tree, cx, cy);
}

void CTreeView::OnSetFocus(CWnd* oldWnd) {
  CView::OnSetFocus(oldWnd);
  // The control covers the whole view, so the focus is handed on for the keys to reach the tree.
  if (m_tree.GetSafeHwnd()) m_tree.SetFocus();
}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs) {
  // The list view works like the tree view: style bits collected here, control made in OnCreate,
  // then kept at full size and given the focus.
  TakeControlStyle(cs, m_dwControlStyle);
  return CView::PreCreateWindow(cs);
}

int CListView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  return m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | m_dwControlStyle, client, this, AFX_IDW_PANE_FIRST) ? 0 : -1;
}

void CListView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  FillClient(m_list, cx, cy);
}

void CListView::OnSetFocus(CWnd* oldWnd) {
  CView::OnSetFocus(oldWnd);
  if (m_list.GetSafeHwnd()) m_list.SetFocus();
}

namespace kv {

CFrameWnd* CreateHostedFrame(CWnd& host, int markerId, const char* documentClass, const char* frameClass,
                             std::unique_ptr<CDocument>& document, const std::function<void(CFrameWnd&)>& prepare) {
  CRect place;
  if (CWnd* marker = host.GetDlgItem(markerId)) {
    marker->GetWindowRect(&place);
    // The marker's rectangle comes in screen coordinates, while a child window is placed in its
    // parent's client coordinates.
    host.ScreenToClient(&place);
    marker->ShowWindow(SW_HIDE);
  } else {
    host.GetClientRect(&place);
  }
  auto make = [](const char* name) {
    const CRuntimeClass* cls = name ? CRuntimeClass::FromName(name) : nullptr;
    return cls ? cls->CreateObject() : nullptr;
  };
  CObject* madeDocument = make(documentClass);
  // On a failed cast the pointer holds nothing and the object made must be deleted by hand;
  // otherwise it owns the document through the steps that can still fail.
  std::unique_ptr<CDocument> doc(dynamic_cast<CDocument*>(madeDocument));
  if (!doc) {
    delete madeDocument;
    return nullptr;
  }
  CObject* madeFrame = make(frameClass);
  auto* frame = dynamic_cast<CFrameWnd*>(madeFrame);
  if (!frame) {
    delete madeFrame;
    return nullptr;
  }
  // Lives only for this call, so panes must copy what they need from it, as CView::OnCreate does
  // with the document.
  CCreateContext context;
  context.m_pCurrentDoc = doc.get();
  context.m_pCurrentFrame = frame;
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, GetSysColor(COLOR_WINDOW));
  // A frame whose window fails deletes itself.
  if (!frame->Create(cls, "", WS_CHILD | WS_VISIBLE, place, &host, WS_EX_CONTROLPARENT, &context)) return nullptr;
  // Handed over before prepare and OnNewDocument run, so both can already reach the document
  // through the caller's variable. The frame holds a bare pointer to it, so the caller must keep
  // it as long as the frame uses it.
  document = std::move(doc);
  if (prepare) prepare(*frame);
  if (!document->OnNewDocument()) return nullptr;
  // Shows the frame and lays it out again, now with what prepare and the new document have set up.
  frame->ActivateFrame(SW_SHOWNORMAL);
  return frame;
}

}  // namespace kv
