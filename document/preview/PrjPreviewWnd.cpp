/*
 * Shows the project preview as a frame window holding a toolbar with a page list above a scrolling
 * view, and embeds it in a host window. Button commands reach the view through the frame and
 * change the document, which renders and calls the view's OnUpdate; the view then reports the page
 * to the frame so the list follows. A choice in the list goes the other way, as a message from the
 * toolbar to the frame. The frame owns the document and toolbar, while the view and, once created,
 * the frame delete themselves with their windows.
 */
#include "document/preview/PrjPreviewWnd.h"

#include <algorithm>
#include <array>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/preview/PrjPreviewDocument.h"
#include "foundation/StringHelpers.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/CentredPicture.h"
#include "platform/ui/PaintDC.h"
#include "ui/ToolGlyphs.h"

IMPLEMENT_DYNAMIC(CPrjPreviewToolBar, CTextToolBar)
IMPLEMENT_DYNCREATE(CPrjPreviewView, CScrollView)
IMPLEMENT_DYNCREATE(CPrjPreviewWndFrame, CWnd)

namespace {

constexpr UINT kIdwToolBar = 0xE800;
constexpr UINT kIdwPaneFirst = 0xE900;

const kv::StringEntry kPrjPreviewTexts[] = {
    {ID_PRJPREVIEW_FIRST, "Zur Ersten Seite\nZur Ersten Seite"},
    {ID_PRJPREVIEW_PREV, "Zur Vorhergehenden Seite\nZur Vorhergehenden Seite"},
    {ID_PRJPREVIEW_NEXT, "Zur Nächsten Seite\nZur Nächsten Seite"},
    {ID_PRJPREVIEW_LAST, "Zur Letzten Seite\nZur Letzten Seite"},
    {ID_PRJPREVIEW_SIDE, "Vorderseite / Rückseite\nVorderseite / Rückseite"},
    {ID_PRJPREVIEW_PAGELIST, "Select page\nSelect page"},
    {IDS_PRJPREVIEW_PAGE, "Seite %d"},
};
const kv::StringRegistrar kPrjPreviewRegistrar(kPrjPreviewTexts);

// The buttons in order, 0 a separator; the fourth place holds the page list.
constexpr UINT kToolBarButtons[] = {ID_PRJPREVIEW_FIRST, ID_PRJPREVIEW_PREV, 0, 0, 0,
                                    ID_PRJPREVIEW_NEXT, ID_PRJPREVIEW_LAST, 0, ID_PRJPREVIEW_SIDE};
// Both places are indexes into kToolBarButtons and must be changed together with it.
constexpr int kPageListPlace = 3;
constexpr int kPageListWidth = 100;
constexpr int kSidePlace = 8;

// The order must follow the non-zero ids in kToolBarButtons, since Create numbers the images by
// counting command buttons: 0 for the first page up to 4 for the side button.
constexpr ToolGlyph kGlyphs[] = {
    kv::kGlyphFirstPage,
    kv::kGlyphPreviousPage,
    kv::kGlyphNextPage,
    kv::kGlyphLastPage,
    kv::kGlyphFrontBack,
};

}  // namespace

// ---- the toolbar --------------------------------------------------------------------------

CPrjPreviewToolBar::CPrjPreviewToolBar() = default;
CPrjPreviewToolBar::~CPrjPreviewToolBar() = default;

BOOL CPrjPreviewToolBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  std::vector<ToolBarButton> buttons = LeadingButtons();
  // The base class's own buttons come first, so places in kToolBarButtons are shifted by this
  // count when items are looked up.
  m_nLeading = int(buttons.size());
  int image = 0;
  for (size_t i = 0; i < std::size(kToolBarButtons); ++i) {
    // This test has to come before the one for 0: the page list's entry is also 0 and would
    // otherwise become an ordinary narrow separator.
    if (int(i) == kPageListPlace)
      buttons.push_back(Separator(0, kPageListWidth));
    else if (!kToolBarButtons[i])
      buttons.push_back(Separator());
    else
      buttons.push_back(CommandButton(kToolBarButtons[i], image++, int(i) == kSidePlace));
  }
  if (!CTextToolBar::Create(parent, id, std::move(buttons), kGlyphs, int(std::size(kGlyphs)))) return FALSE;
  CRect place;
  GetItemRect(PageListPlace(), &place);
  // The list is laid over its wide separator. For a drop-down list the height given here includes
  // the opened part, so 500 is the room for the entries and not the height of the closed field.
  if (!m_wndPages.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                         CRect(place.left, place.top, place.right, place.top + 500), this, ID_PRJPREVIEW_PAGELIST))
    return FALSE;
  m_wndPages.SetFont(&m_font);
  // A missing tooltip is tolerated; the toolbar is still created.
  if (m_pageListTip.Create(this) && m_pageListTip.AddTool(&m_wndPages, CommandTextPart(ID_PRJPREVIEW_PAGELIST, true)))
    m_pageListTip.Activate(TRUE);
  OnLayoutChanged();
  return TRUE;
}

int CPrjPreviewToolBar::PageListPlace() const { return m_nLeading + kPageListPlace; }

int CPrjPreviewToolBar::SeparatorWidth(int index, CDC& dc) {
  // Without this the gap under the page list would be measured like any other separator.
  return index == PageListPlace() ? kPageListWidth : CTextToolBar::SeparatorWidth(index, dc);
}

void CPrjPreviewToolBar::OnLayoutChanged() {
  // A layout can be made before the list exists, as the list is created after the bar.
  if (!m_wndPages.GetSafeHwnd()) return;
  CRect place, field;
  GetItemRect(PageListPlace(), &place);
  m_wndPages.GetWindowRect(&field);
  // Centres the field in its place: with a place 30 high and a field 24 high it starts 3 lower. A
  // field higher than the place starts at the top. The window rectangle is in screen coordinates,
  // so only its height is used.
  m_wndPages.MoveWindow(place.left, place.top + std::max(0, (place.Height() - field.Height()) / 2), place.Width(),
                        field.Height());
}

BOOL CPrjPreviewToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_PRJPREVIEW_PAGELIST && HIWORD(wParam) == CBN_SELCHANGE) {
    OnSelChangePage();
    return TRUE;
  }
  return CTextToolBar::OnCommand(wParam, lParam);
}

void CPrjPreviewToolBar::OnSelChangePage() {
  int index = m_wndPages.GetCurSel();
  // No selection counts as the first entry; an empty list sends nothing.
  if (index < 0 && m_wndPages.GetCount() > 0) index = 0;
  if (index < 0) return;
  // The item data is the zero-based page index stored by OnFillPageList, which the frame passes to
  // GoToPage.
  if (CWnd* parent = GetParent()) parent->SendMessage(kPrjPreviewGoToPageMsg, 1, LPARAM(m_wndPages.GetItemData(index)));
}

// ---- the view -----------------------------------------------------------------------------

CPrjPreviewView::CPrjPreviewView() = default;

CPrjPreviewView::~CPrjPreviewView() { SetDocument(nullptr); }

// Keeps both ends of the link in step: the view leaves the old document's list and enters the new
// one's. The document's destructor passes false for `tellOld` because it is walking that list
// itself.
void CPrjPreviewView::SetDocument(CPrjPreviewDocument* document, bool tellOld) {
  if (m_pDocument == document) return;
  if (m_pDocument && tellOld) m_pDocument->RemoveView(this);
  m_pDocument = document;
  if (m_pDocument) m_pDocument->AddView(this);
}

BOOL CPrjPreviewView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CScrollView::PreCreateWindow(cs);
}

void CPrjPreviewView::OnUpdate() {
  if (!m_pDocument || !GetSafeHwnd()) return;
  const int zoom = m_pDocument->GetZoom();
  // The document's bitmap stops at 100 percent, and the view adds the rest. At zoom 250 a bitmap
  // 2100 wide is shown 5250 wide; at zoom 50 the bitmap is already reduced and is shown as it is.
  m_nViewZoom = zoom > 100 ? zoom : 100;
  const CSize zoomed = m_pDocument->GetZoomedSize();
  // The product is taken in 64 bits, since a large size times a large zoom can exceed an int
  // before the division.
  const CSize shown(int(int64_t(zoomed.cx) * m_nViewZoom / 100), int(int64_t(zoomed.cy) * m_nViewZoom / 100));
  // OnDraw takes the left and top margins as the picture's position before scrolling.
  m_rectMargins = CentrePictureInView(*this, shown, CSize(10, 10));
  Invalidate(TRUE);
  if (auto* frame = dynamic_cast<CPrjPreviewWndFrame*>(GetParent())) frame->GetToolBar().UpdateButtons(this);
}

// OnDraw fills the clip area itself, grey included, so erasing first would only flicker.
BOOL CPrjPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPrjPreviewView::OnDraw(CDC* dc) {
  // A scroll view shifts the origin by the scroll position. It is reset so that the drawing works
  // in client pixels and subtracts the scroll position by hand.
  dc->SetViewportOrg(0, 0);
  CRect clip;
  dc->GetClipBox(&clip);
  clip.NormalizeRect();
  const COLORREF grey = GetSysColor(COLOR_BTNSHADOW);
  CDC* picture = m_pDocument ? m_pDocument->GetZoomSurface() : nullptr;
  if (!picture || clip.IsRectEmpty()) {
    dc->FillSolidRect(&clip, grey);
    return;
  }
  CDC memory;
  CBitmap bitmap;
  // The buffer covers only the clip area, so positions in it are client positions less the clip's
  // corner.
  if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, clip.Width(), clip.Height())) return;
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  memory.FillSolidRect(0, 0, clip.Width(), clip.Height(), grey);
  // The picture in client pixels, enlarged by the view's stretch.
  const CPoint scroll = GetDeviceScrollPosition();
  const CSize source = m_pDocument->GetZoomedSize();
  const CSize shown(int(int64_t(source.cx) * m_nViewZoom / 100), int(int64_t(source.cy) * m_nViewZoom / 100));
  // With a margin of 10 and a scroll position of 200 the picture starts at -190.
  const CRect placed(CPoint(m_rectMargins.left - scroll.x, m_rectMargins.top - scroll.y), shown);
  CRect visible;
  if (visible.IntersectRect(placed, clip) && source.cx > 0 && source.cy > 0) {
    // The source pixels that reach the visible part, and where they land.
    const auto toSource = [](int d, int start, int shownLength, int sourceLength, bool up) {
      // Converts a client position to a source pixel, rounded down for a start and up for an end.
      // For a picture starting at -190, shown 5250 wide from 2100, position 1 gives 191 * 2100 /
      // 5250 = 76.4, so 76 as a start and 77 as an end.
      const int64_t scaled = int64_t(d - start) * sourceLength;
      const int64_t s = up ? (scaled + shownLength - 1) / shownLength : scaled / shownLength;
      return int(std::clamp<int64_t>(s, 0, sourceLength));
    };
    const auto toShown = [](int s, int start, int shownLength, int sourceLength) {
      return start + int(int64_t(s) * shownLength / sourceLength);
    };
    const int sx0 = toSource(visible.left, placed.left, shown.cx, source.cx, false);
    const int sx1 = toSource(visible.right, placed.left, shown.cx, source.cx, true);
    const int sy0 = toSource(visible.top, placed.top, shown.cy, source.cy, false);
    const int sy1 = toSource(visible.bottom, placed.top, shown.cy, source.cy, true);
    // The whole source pixels are mapped back to find their target: in the same example 76 lands
    // at 0 and 77 at 2. The target may reach past the visible part, where the buffer cuts it off.
    // Stretching from whole pixels keeps their edges in the same places however small the
    // repainted strip is.
    const int dx0 = toShown(sx0, placed.left, shown.cx, source.cx), dx1 = toShown(sx1, placed.left, shown.cx, source.cx);
    const int dy0 = toShown(sy0, placed.top, shown.cy, source.cy), dy1 = toShown(sy1, placed.top, shown.cy, source.cy);
    const int oldMode = memory.SetStretchBltMode(COLORONCOLOR);
    memory.StretchBlt(dx0 - clip.left, dy0 - clip.top, dx1 - dx0, dy1 - dy0, picture, sx0, sy0, sx1 - sx0, sy1 - sy0,
                      SRCCOPY);
    memory.SetStretchBltMode(oldMode);
  }
  memory.Flush();
  dc->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before it is destroyed at the end of the function.
  memory.SelectObject(oldBitmap);
}

void CPrjPreviewView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The whole client area is marked for repainting, not just the strip that scrolling uncovers.
  Invalidate(TRUE);
  CScrollView::OnHScroll(code, pos, bar);
}

void CPrjPreviewView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  Invalidate(TRUE);
  CScrollView::OnVScroll(code, pos, bar);
}

void CPrjPreviewView::UpdateCursor() { SetCursor(GetShownCursor()); }

BOOL CPrjPreviewView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Only the client area gets the view's cursor; the scroll bars keep the default handling.
  if (hitTest == HTCLIENT) {
    UpdateCursor();
    return TRUE;
  }
  return CScrollView::OnSetCursor(wnd, hitTest, message);
}

void CPrjPreviewView::OnLButtonDown(UINT flags, CPoint point) {
  // The capture keeps mouse messages coming when the pointer leaves the window during a drag.
  SetCapture();
  m_ptPressed = point;
  m_ptScroll = GetDeviceScrollPosition();
  m_bDragging = true;
  UpdateCursor();
  CScrollView::OnLButtonDown(flags, point);
}

void CPrjPreviewView::OnMouseMove(UINT flags, CPoint point) {
  UpdateCursor();
  if (m_bDragging) {
    CRect client;
    GetClientRect(&client);
    const CSize total = GetTotalSize();
    // Computed from the position at the press, not from the last move, so clamping at an edge does
    // not add up. Pressed at x 300 with scroll 200, a move to 260 gives 240: the picture follows
    // the pointer.
    CPoint position = m_ptScroll - (point - m_ptPressed);
    // The outer max covers a picture smaller than the window, where the upper limit is negative
    // and the position must be 0.
    position.x = std::max(0, std::min(position.x, total.cx - client.Width()));
    position.y = std::max(0, std::min(position.y, total.cy - client.Height()));
    ScrollToDevicePosition(position);
    Invalidate(TRUE);
  }
  CScrollView::OnMouseMove(flags, point);
}

void CPrjPreviewView::OnLButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  m_bDragging = false;
  UpdateCursor();
  CScrollView::OnLButtonUp(flags, point);
}

void CPrjPreviewView::OnNcDestroy() {
  // The view leaves the document's list while it is still a valid object; PostNcDestroy deletes it
  // afterwards.
  SetDocument(nullptr);
  CScrollView::OnNcDestroy();
}

// The view must therefore be created with new, and its owner must not delete it once the window
// exists.
void CPrjPreviewView::PostNcDestroy() { delete this; }

// The four page buttons share one handler, which tells them apart by id; their update handlers are
// split by direction.
const kv::CommandEntry<CPrjPreviewView> CPrjPreviewView::kCommands[3] = {
    {ID_PRJPREVIEW_FIRST, ID_PRJPREVIEW_PREV, &CPrjPreviewView::OnPageCommand, &CPrjPreviewView::OnUpdateFirstPrev},
    {ID_PRJPREVIEW_LAST, ID_PRJPREVIEW_NEXT, &CPrjPreviewView::OnPageCommand, &CPrjPreviewView::OnUpdateNextLast},
    {ID_PRJPREVIEW_SIDE, ID_PRJPREVIEW_SIDE, &CPrjPreviewView::OnSide, &CPrjPreviewView::OnUpdateSide},
};

BOOL CPrjPreviewView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (kv::RouteCommand(this, kCommands, id, code, cmdUI, probe)) return TRUE;
  return CScrollView::OnCmdMsg(id, code, cmdUI, probe);
}

void CPrjPreviewView::OnPageCommand(UINT id) {
  if (!m_pDocument) return;
  const int count = m_pDocument->GetPageCount(), current = m_pDocument->GetCurrentPage();
  int page = 0;
  switch (id) {
    case ID_PRJPREVIEW_PREV:
      // At either end the command does nothing and sends no message.
      if (current - 1 < 0) return;
      page = current - 1;
      break;
    case ID_PRJPREVIEW_NEXT:
      if (current + 1 >= count) return;
      page = current + 1;
      break;
    // Without pages this is -1, which GoToPage refuses.
    case ID_PRJPREVIEW_LAST: page = count - 1; break;
    default: page = 0; break;
  }
  m_pDocument->GoToPage(page);
  // The document's page is reported rather than the requested one, so the list stays right when
  // GoToPage refuses.
  if (CWnd* frame = GetParent()) frame->SendMessage(kPrjPreviewPageShownMsg, 0, m_pDocument->GetCurrentPage());
}

void CPrjPreviewView::OnSide(UINT) {
  // Switches between 0 and 1; SetSide keeps the front when there is no back.
  if (m_pDocument) m_pDocument->SetSide((m_pDocument->GetCurrentSide() + 1) % 2);
}

void CPrjPreviewView::OnUpdateFirstPrev(CCmdUI* cmdUI) {
  cmdUI->Enable(m_pDocument && m_pDocument->GetCurrentPage() > 0);
}

void CPrjPreviewView::OnUpdateNextLast(CCmdUI* cmdUI) {
  // With 5 pages, index 3 leaves 2 and enables the buttons, while the last index 4 leaves 1 and
  // disables them.
  cmdUI->Enable(m_pDocument && m_pDocument->GetPageCount() - m_pDocument->GetCurrentPage() > 1);
}

void CPrjPreviewView::OnUpdateSide(CCmdUI* cmdUI) {
  const CXmlProject* project = m_pDocument ? m_pDocument->GetProject() : nullptr;
  const CXmlPage* sheet = project ? project->GetPage(m_pDocument->GetCurrentPage()) : nullptr;
  // The number of sides comes from the project, so no picture has to be rendered for this.
  cmdUI->Enable(sheet && sheet->GetSheetCount() > 1);
  cmdUI->SetCheck(m_pDocument && m_pDocument->GetCurrentSide() == 1 ? 1 : 0);
}

// ---- the frame ----------------------------------------------------------------------------

CPrjPreviewWndFrame::CPrjPreviewWndFrame() : m_pToolBar(std::make_unique<CPrjPreviewToolBar>()) {}
CPrjPreviewWndFrame::~CPrjPreviewWndFrame() = default;

BOOL CPrjPreviewWndFrame::Create(CWnd* host, const RECT& rect, std::unique_ptr<CPrjPreviewDocument> document) {
  if (!host || !document || GetSafeHwnd()) return FALSE;
  // Stored before CreateEx, because OnCreate runs inside that call and gives the document to the
  // view.
  m_pDocument = std::move(document);
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, host, 0)) return FALSE;
  // Set only after success: if creation fails, the caller still owns the frame and deletes it, so
  // PostNcDestroy must not.
  m_bAutoDelete = true;
  return TRUE;
}

int CPrjPreviewWndFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_pToolBar = MakeToolBar();
  CRect client;
  GetClientRect(&client);
  auto view = std::make_unique<CPrjPreviewView>();
  // The toolbar needs the view as its update target, so the view is made first.
  view->SetDocument(m_pDocument.get());
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, this, kIdwPaneFirst)) return -1;
  m_pView = view.release();  // deletes itself with its window
  if (!m_pToolBar->Create(this, kIdwToolBar)) return -1;
  m_pToolBar->SetUpdateTarget(m_pView);
  RecalcLayout();
  return 0;
}

void CPrjPreviewWndFrame::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

BOOL CPrjPreviewWndFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CPrjPreviewWndFrame::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // A size message can arrive while the children are still being created, so both are tested for a
  // window.
  if (m_pToolBar->GetSafeHwnd()) {
    m_pToolBar->MoveWindow(client.left, client.top, client.Width(), m_pToolBar->GetBarHeight());
    m_pToolBar->Relayout();
    // The view starts below the bar, whose height is asked for again after its new layout.
    client.top += m_pToolBar->GetBarHeight();
  }
  if (m_pView && m_pView->GetSafeHwnd())
    m_pView->SetWindowPos(nullptr, client.left, client.top, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPrjPreviewWndFrame::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CPrjPreviewWndFrame::OnFillPageList() {
  CComboBox& pages = m_pToolBar->GetPageList();
  if (!pages.GetSafeHwnd()) return;
  pages.ResetContent();
  const int count = m_pDocument ? m_pDocument->GetPageCount() : 0;
  for (int i = 0; i < count; ++i) {
    // Entries are numbered from 1 for the reader but carry the index from 0: "Seite 1" holds 0.
    const int index = pages.AddString(FillTextValues(kv::LoadString(IDS_PRJPREVIEW_PAGE), {std::to_string(i + 1)}));
    pages.SetItemData(index, uintptr_t(i));
  }
  // Selecting by code sends no CBN_SELCHANGE, so filling the list does not turn a page.
  if (count > 0) pages.SetCurSel(0);
}

BOOL CPrjPreviewWndFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case kPrjPreviewGoToPageMsg:
      if (m_pDocument) m_pDocument->GoToPage(int(lParam));
      *result = 0;
      return TRUE;
    case kPrjPreviewPageShownMsg:
      // The page index serves as list index because entries were added in page order.
      if (m_pToolBar->GetPageList().GetSafeHwnd()) m_pToolBar->GetPageList().SetCurSel(int(lParam));
      *result = 0;
      return TRUE;
    case kPrjPreviewFillPagesMsg:
      OnFillPageList();
      *result = 0;
      return TRUE;
    default: break;
  }
  const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
  // A command may have changed the page or side, so the buttons are brought up to date once it has
  // been handled.
  if (message == WM_COMMAND && m_pView && GetSafeHwnd()) m_pToolBar->UpdateButtons(m_pView);
  return handled;
}

BOOL CPrjPreviewWndFrame::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // The view is asked first because the page and side commands are handled there.
  if (m_pView && m_pView->OnCmdMsg(id, code, cmdUI, probe)) return TRUE;
  return CWnd::OnCmdMsg(id, code, cmdUI, probe);
}

// ---- embedding ----------------------------------------------------------------------------

namespace kv {

// Returns the frame, which is deleted with its window, or null after cleaning up. The project is
// not owned and must outlive its use by the preview.
CPrjPreviewWndFrame* EmbedProjectPreview(CWnd* host, const RECT& rect, CXmlProject* project) {
  if (!host || !host->GetSafeHwnd()) return nullptr;
  const CRuntimeClass* documentClass = RUNTIME_CLASS(CPrjPreviewDocument);
  const CRuntimeClass* frameClass = RUNTIME_CLASS(CPrjPreviewWndFrame);
  std::unique_ptr<CObject> documentObject(documentClass->CreateObject());
  std::unique_ptr<CObject> frameObject(frameClass->CreateObject());
  // The objects come from the runtime class as CObject, so their kind is checked before the static
  // casts below.
  if (!documentObject || !documentObject->IsKindOf(documentClass) || !frameObject ||
      !frameObject->IsKindOf(frameClass))
    return nullptr;
  std::unique_ptr<CPrjPreviewDocument> document(static_cast<CPrjPreviewDocument*>(documentObject.release()));
  // Ownership moves into the frame, but the document is still needed here for the setup.
  CPrjPreviewDocument* doc = document.get();
  auto* frame = static_cast<CPrjPreviewWndFrame*>(frameObject.release());
  if (!frame->Create(host, rect, std::move(document))) {
    delete frame;
    return nullptr;
  }
  CPrjPreviewView* view = frame->GetView();
  // OnNewDocument sets the page to -1, so the later GoToPage(0) is not taken for the page already
  // shown.
  if (!view || !doc->OnNewDocument()) {
    // From here on destroying the window also deletes the frame, so there is no delete as in the
    // branch above.
    frame->DestroyWindow();
    return nullptr;
  }
  doc->SetProject(project);
  // The zoom that fits the first sheet with 10 pixels around it, set before the first
  // render (a picture has one pixel per tenth of a millimetre of its sheet).
  const CXmlPage* first = project ? project->GetPage(0) : nullptr;
  const CSize picture = first ? first->GetSize() : CSize();
  if (picture.cx > 0 && picture.cy > 0) {
    CRect client;
    view->GetClientRect(&client);
    const CSize total = view->GetTotalSize();
    // Scroll bars that are showing now take room from the client area; it is added back for a
    // picture that is to fit without them.
    if (total.cx > client.Width()) client.right += GetSystemMetrics(SM_CXVSCROLL);
    if (total.cy > client.Height()) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
    const double fit =
        std::min(double(client.Width() - 20) / picture.cx, double(client.Height() - 20) / picture.cy);
    // A client area of 620 by 900 and a sheet of 2100 by 2970 give 600 / 2100 = 0.285 and 880 /
    // 2970 = 0.296; the smaller becomes zoom 28. Cutting off the fraction keeps the picture
    // inside, and the lower limit of 1 covers a window smaller than the border.
    doc->SetZoom(std::max(1, int(fit * 100)));
  }
  doc->GoToPage(0);
  frame->SendMessage(kPrjPreviewFillPagesMsg);
  return frame;
}

}  // namespace kv
