/*
 * Builds the preview's window, with a toolbar and its zoom box, a status bar, two rulers and the
 * view, and shares out the client area among them. A choice in the zoom box travels as a message
 * to the frame, which turns it into a pixel scale, stores it in the document and renders on
 * request. Ruler messages go on to the ruler concerned, and commands are offered to the view
 * first. The frame owns the document, while the view and the rulers are windows held by plain
 * pointers. EmbedPrintPreview ties it together and depends on its order: window, host variables,
 * paper size, then zoom.
 */
#include "output/print/PrintPreviewWndFrame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/print/KVPreviewView.h"
#include "output/print/PrintPreviewDocument.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/CentredPicture.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/ToolGlyphs.h"
#include "ui/XMLRulerWnd.h"

IMPLEMENT_DYNAMIC(CPreviewToolBar, CTextToolBar)
IMPLEMENT_DYNCREATE(CPrintPreviewWndFrame, CWnd)

namespace {

// Child ids of the frame's bars and view.
constexpr UINT kIdwToolBar = 0xE800;
constexpr UINT kIdwStatusBar = 0xE801;
constexpr UINT kIdwPaneFirst = 0xE900;

// Each command's status text and tool tip, split at the line break.
const kv::StringEntry kPreviewTexts[] = {
    {ID_PREVIEW_PRINT, "Drucken\nDrucken"},
    {ID_PREVIEW_PRINTAREA, "Druckbereich-Anzeige ein/aus\nDruckbereich-Anzeige ein/aus"},
    {ID_PREVIEW_RULER, "Lineal ein/aus\nLineal ein/aus"},
    {ID_PREVIEW_FIRST, "Zur Ersten Seite\nZur Ersten Seite"},
    {ID_PREVIEW_PREV, "Zur Vorhergehenden Seite\nZur Vorhergehenden Seite"},
    {ID_PREVIEW_NEXT, "Zur Nächsten Seite\nZur Nächsten Seite"},
    {ID_PREVIEW_LAST, "Zur Letzten Seite\nZur Letzten Seite"},
    {ID_PREVIEW_SIDE, "Vorderseite / Rückseite\nVorderseite / Rückseite"},
    {ID_PREVIEW_FULLVIEW, "Vollbild\nVollbild"},
    {ID_PREVIEW_ZOOMBOX, "Zoom\nZoom"},
    {kPreviewZoomBest, "Beste Ansicht"},
    {kPreviewZoomCurrent, "Aktuelle Ansicht"},
    {IDS_PREVIEW_PAGE, "Seite %d / %d"},
    {IDS_PREVIEW_FULLVIEW, "Vollbild-Anzeige"},
    {IDS_PREVIEW_FULLVIEW_CLOSE, "schließen Vollbild"},
};
const kv::StringRegistrar kPreviewRegistrar(kPreviewTexts);

// The toolbar's buttons in order; 0 is a separator. The fifth place holds the zoom box.
constexpr UINT kToolBarButtons[] = {ID_PREVIEW_PRINT, ID_PREVIEW_PRINTAREA, ID_PREVIEW_RULER, 0, 0, 0,
                                    ID_PREVIEW_FIRST, ID_PREVIEW_PREV, ID_PREVIEW_NEXT, ID_PREVIEW_LAST, 0,
                                    ID_PREVIEW_SIDE, ID_PREVIEW_FULLVIEW};
// The places are indexes into kToolBarButtons and have to move with its entries. Place 4 is the
// middle one of three zeros, so a plain separator remains on both sides of the zoom box; place 12
// is the full view button.
constexpr int kZoomPlace = 4;
constexpr int kZoomPlaceWidth = 100;
constexpr int kZoomPlaceMinWidth = 60;
constexpr int kFullViewPlace = 12;

// The zoom list: text and item data. Percentages are their own data.
struct ZoomItem {
  // Null for the two named entries: their text is then loaded with the data value as string id, so
  // those codes serve both purposes.
  const char* text;
  int data;
};
// The best view has to stay first: EmbedPrintPreview selects it as index 0, and MinSeparatorWidth
// measures just the first entry.
constexpr ZoomItem kZoomItems[] = {{nullptr, kPreviewZoomBest}, {nullptr, kPreviewZoomCurrent},
                                   {"10%", 10},   {"20%", 20},   {"30%", 30},   {"40%", 40},
                                   {"50%", 50},   {"60%", 60},   {"70%", 70},   {"80%", 80},
                                   {"90%", 90},   {"100%", 100}, {"150%", 150}, {"200%", 200},
                                   {"250%", 250}, {"300%", 300}, {"450%", 450}, {"500%", 500}};

// The button images, 16 x 15 each, in the order of the buttons that are not separators.
constexpr ToolGlyph kGlyphs[] = {
    // print
    {"................", "....########....", "....#wwwwww#....", "....#w####w#....", "....#wwwwww#....",
     "..############..", ".#oooooooooooo#.", ".#oooooooooooo#.", ".#oooooooooobb#.", ".#oooooooooooo#.",
     ".##############.", "...#wwwwwwww#...", "...#w######w#...", "...##########...", "................"},
    // print area
    {"................", "..###########...", "..#wwwwwwwww#...", "..#wbwbwbwbw#...", "..#wwwwwwwww#...",
     "..#wbwwwwwbw#...", "..#wwwwwwwww#...", "..#wbwwwwwbw#...", "..#wwwwwwwww#...", "..#wbwwwwwbw#...",
     "..#wwwwwwwww#...", "..#wbwbwbwbw#...", "..#wwwwwwwww#...", "..###########...", "................"},
    // ruler
    {"................", "................", "................", "................", "################",
     "#wwwwwwwwwwwwww#", "#w#w#w#w#w#w#ww#", "#w#w#w#w#w#w#ww#", "#w#www#www#wwww#", "#wwwwwwwwwwwwww#",
     "################", "................", "................", "................", "................"},
    kv::kGlyphFirstPage,
    kv::kGlyphPreviousPage,
    kv::kGlyphNextPage,
    kv::kGlyphLastPage,
    kv::kGlyphFrontBack,
    kv::kGlyphFullView,
};

}  // namespace

// ---- the toolbar --------------------------------------------------------------------------

CPreviewToolBar::CPreviewToolBar() = default;
CPreviewToolBar::~CPreviewToolBar() = default;

BOOL CPreviewToolBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  std::vector<ToolBarButton> buttons;
  // Counts commands, not places, so separators use up no image. The nine commands therefore have
  // to stand in the same order as the nine glyphs.
  int image = 0;
  for (size_t i = 0; i < std::size(kToolBarButtons); ++i) {
    const UINT command = kToolBarButtons[i];
    // Tested before the zero check, because the zoom place holds 0 as well and would become a
    // plain separator.
    if (int(i) == kZoomPlace)
      buttons.push_back(Separator(0, kZoomPlaceWidth));
    else if (!command)
      buttons.push_back(Separator());
    else
      buttons.push_back(CommandButton(command, image++,
                                      command == ID_PREVIEW_PRINTAREA || command == ID_PREVIEW_RULER ||
                                          command == ID_PREVIEW_SIDE));
  }
  // Has to be set before the vector is moved into the base class below.
  buttons[kFullViewPlace].text = kv::LoadString(IDS_PREVIEW_FULLVIEW);
  if (!CTextToolBar::Create(parent, id, std::move(buttons), kGlyphs, int(std::size(kGlyphs)))) return FALSE;

  // The zoom box on its separator; without it the bar is complete all the same.
  CRect place;
  GetItemRect(kZoomPlace, &place);
  // For a drop-down list the height given at creation includes the opened list, hence the 500
  // pixels.
  if (!m_wndZoom.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                        CRect(place.left, place.top, place.right, place.top + 500), this, ID_PREVIEW_ZOOMBOX))
    return TRUE;
  // The font decides the height of the closed field, so it is set before the field is measured.
  m_wndZoom.SetFont(&m_font);
  // Centred on its place, whatever height the field has.
  CRect field;
  m_wndZoom.GetWindowRect(&field);
  // A field 22 pixels high on a place of 28 starts 3 pixels lower; a field taller than its place
  // starts at the top edge.
  m_wndZoom.MoveWindow(place.left, place.top + std::max(0, (place.Height() - field.Height()) / 2), place.Width(),
                       field.Height());
  FillPreviewZoomBox(m_wndZoom);
  return TRUE;
}

void FillPreviewZoomBox(CComboBox& box) {
  for (const ZoomItem& item : kZoomItems) {
    // The data is attached at the index AddString returns, so text and value stay paired whatever
    // position the box chose.
    const int index = box.AddString(item.text ? std::string(item.text) : kv::LoadString(UINT(item.data)));
    box.SetItemData(index, uintptr_t(item.data));
  }
}

int CPreviewToolBar::SeparatorWidth(int index, CDC& dc) {
  // At least 100 pixels, and more if the longest entry of the whole list needs it.
  return index == kZoomPlace ? std::max(kZoomPlaceWidth, ZoomPlaceWidth(dc, std::size(kZoomItems)))
                              : CTextToolBar::SeparatorWidth(index, dc);
}

int CPreviewToolBar::MinSeparatorWidth(int index, CDC& dc) {
  // Narrowed, the box still shows the entry it opens with, "Beste Ansicht", whole.
  return index == kZoomPlace ? std::max(kZoomPlaceMinWidth, ZoomPlaceWidth(dc, 1)) : CTextToolBar::MinSeparatorWidth(index, dc);
}

int CPreviewToolBar::ZoomPlaceWidth(CDC& dc, size_t entries) {
  // Room for the longest of the zoom box's first `entries` entries in its own font, its
  // arrow and a margin that covers the difference between measured and drawn text.
  CFont* old = dc.SelectObject(&m_font);
  int widest = 0;
  for (size_t i = 0; i < std::min(entries, std::size(kZoomItems)); ++i) {
    const ZoomItem& item = kZoomItems[i];
    widest = std::max(widest, dc.GetTextExtent(item.text ? std::string(item.text) : kv::LoadString(UINT(item.data))).cx);
  }
  // The caller's context gets its own font back before the width is returned.
  dc.SelectObject(old);
  // A widest text of 80 pixels with a 17 pixel scroll bar gives 80 + 10 + 17 + 16 = 123.
  return widest + widest / 8 + GetSystemMetrics(SM_CXVSCROLL) + 16;
}

void CPreviewToolBar::OnLayoutChanged() {
  if (!HasZoomBox()) return;
  CRect place, field;
  GetItemRect(kZoomPlace, &place);
  m_wndZoom.GetWindowRect(&field);
  // GetWindowRect answers in screen coordinates, while MoveWindow expects those of the toolbar.
  ScreenToClient(&field);
  // A new layout changes the left edge and the width; the vertical centring done in Create is
  // kept.
  m_wndZoom.MoveWindow(place.left, field.top, place.Width(), field.Height());
}

BOOL CPreviewToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The box is a child of the toolbar, so its notification arrives here: the low word is the
  // control's id, the high word the event.
  if (LOWORD(wParam) == ID_PREVIEW_ZOOMBOX && HIWORD(wParam) == CBN_SELCHANGE) {
    OnZoomSelChange();
    return TRUE;
  }
  return CTextToolBar::OnCommand(wParam, lParam);
}

void CPreviewToolBar::OnZoomSelChange() {
  int index = m_wndZoom.GetCurSel();
  // Without a selection "100%" is taken, and failing that the first entry. An empty box sends
  // nothing.
  if (index < 0) index = m_wndZoom.FindStringExact(-1, "100%");
  if (index < 0 && m_wndZoom.GetCount() > 0) index = 0;
  if (index < 0) return;
  // The 1 asks the frame to render at once; the entry's data is the zoom code that OnZoomRequest
  // evaluates.
  if (CWnd* parent = GetParent()) parent->SendMessage(kPreviewZoomMsg, 1, LPARAM(m_wndZoom.GetItemData(index)));
}

// ---- the frame ----------------------------------------------------------------------------

CPrintPreviewWndFrame::CPrintPreviewWndFrame() = default;

// The document lets go of a view that is still there.
CPrintPreviewWndFrame::~CPrintPreviewWndFrame() = default;

BOOL CPrintPreviewWndFrame::Create(CWnd* host, const RECT& rect, std::unique_ptr<CPrintPreviewDocument> document) {
  if (!host || !document || GetSafeHwnd()) return FALSE;
  // Stored before the window is made, because OnCreate runs inside CreateEx and gives the document
  // to the view.
  m_pDocument = std::move(document);
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  // A frame whose window could not be made stays its creator's to delete.
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, host, 0)) return FALSE;
  // Set last on purpose: if OnCreate fails, PostNcDestroy runs while CreateEx is still working,
  // and with the flag already set the frame would be deleted there and again by its creator.
  m_bAutoDelete = true;
  return TRUE;
}

int CPrintPreviewWndFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The view over the whole client area until the bars take their share.
  CRect client;
  GetClientRect(&client);
  auto view = std::make_unique<CKVPreviewView>();
  view->SetDocument(m_pDocument.get());
  // Returning -1 makes the creation of the whole frame fail.
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, this, kIdwPaneFirst)) return -1;
  m_pView = view.release();  // deletes itself with its window

  if (!m_wndStatusBar.Create(this, kIdwStatusBar)) return -1;
  if (!m_wndToolBar.Create(this, kIdwToolBar)) return -1;
  // The view answers which commands are enabled or checked, so it has to exist before the toolbar
  // refers to it.
  m_wndToolBar.SetUpdateTarget(m_pView);
  m_wndToolBar.SetFlyByBar(&m_wndStatusBar);
  // Without a zoom box the frame works on without rulers; their pointers stay null, which the
  // layout and message code checks.
  if (!m_wndToolBar.HasZoomBox()) {
    RecalcLayout();
    return 0;
  }

  // The function captures the frame, so the rulers must not outlive it; OnDestroy destroys them.
  const auto toUser = [this](double tenthMm) { return ToUserUnits(tenthMm); };
  const CRect none(0, 0, 0, 0);
  for (bool vertical : {false, true}) {
    auto* ruler = new CPreviewRulerWnd(toUser);
    ruler->SetVertical(vertical);
    ruler->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    // Created invisible and with an empty rectangle: ShowRulers decides on their visibility,
    // LayoutRulers gives them their place.
    if (!ruler->Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, none, this,
                       vertical ? ID_PREVIEW_RULER_V : ID_PREVIEW_RULER_H)) {
      // Never had a window: it cannot have deleted itself.
      delete ruler;
      // One missing ruler does not prevent the other.
      continue;
    }
    (vertical ? m_pRulerV : m_pRulerH) = ruler;
  }
  ModifyStyle(0, WS_CLIPSIBLINGS);
  // Also lays out the bars and the view, since it ends in RecalcLayout.
  ShowRulers();
  return 0;
}

void CPrintPreviewWndFrame::OnDestroy() {
  CWnd::OnDestroy();
  for (CPreviewRulerWnd** ruler : {&m_pRulerH, &m_pRulerV}) {
    // Child windows still exist while their parent handles its destruction. The pointer is cleared
    // afterwards so that late ruler messages find nothing.
    if (*ruler) (*ruler)->DestroyWindow();
    *ruler = nullptr;
  }
}

void CPrintPreviewWndFrame::PostNcDestroy() {
  // The last call a window object receives, so no member may be touched after it. A frame whose
  // creation failed is left to its creator.
  if (m_bAutoDelete) delete this;
}

BOOL CPrintPreviewWndFrame::OnEraseBkgnd(CDC*) { return TRUE; }

CKVPreviewView* CPrintPreviewWndFrame::GetPreviewView() const { return m_pView; }

CPrintPreviewDocument* CPrintPreviewWndFrame::GetPreviewDocument() const {
  // Asks the view rather than m_pDocument, so the answer is null as soon as the view has no
  // document.
  return m_pView ? m_pView->GetDocument() : nullptr;
}

void CPrintPreviewWndFrame::RefreshPreview() {
  if (!m_ppSettings) return;
  if (CPrintPreviewDocument* document = GetPreviewDocument()) document->Redraw();
}

bool CPrintPreviewWndFrame::IsBestViewChosen() {
  if (!m_wndToolBar.HasZoomBox()) return false;
  CComboBox& zoom = m_wndToolBar.GetZoomBox();
  const int index = zoom.GetCurSel();
  // Compares the entry's data, not its text or position, and so does not depend on the language.
  return index >= 0 && int(zoom.GetItemData(index)) == kPreviewZoomBest;
}

void CPrintPreviewWndFrame::ReapplyBestView() {
  // Fits the zoom to the current window size and renders at once.
  if (IsBestViewChosen()) SendMessage(kPreviewZoomMsg, 1, kPreviewZoomBest);
}

void CPrintPreviewWndFrame::FitBestViewToPaper() {
  if (!IsBestViewChosen()) return;
  // The zoom request calculates with the stored paper size, so the new format's size has to be
  // looked up first.
  if (CPrintPreviewDocument* document = GetPreviewDocument()) document->UpdatePaperSize();
  // With 0 the zoom is merely stored; drawing the page is left to the caller.
  SendMessage(kPreviewZoomMsg, 0, kPreviewZoomBest);
}

void CPrintPreviewWndFrame::ShowFullViewState(bool full) {
  const int index = m_wndToolBar.CommandToIndex(ID_PREVIEW_FULLVIEW);
  if (index >= 0) m_wndToolBar.SetButtonText(index, kv::LoadString(full ? IDS_PREVIEW_FULLVIEW_CLOSE : IDS_PREVIEW_FULLVIEW));
}

void CPrintPreviewWndFrame::SetPageText(const std::string& text) { m_wndStatusBar.SetPaneText(1, text); }

void CPrintPreviewWndFrame::SetPositionText(const std::string& text) { m_wndStatusBar.SetPaneText(2, text); }

void CPrintPreviewWndFrame::ShowPageNumber(int page, int count) {
  // The page is shown as passed in, without converting from the document's count from 0: 2 and 5
  // give "Seite 2 / 5".
  SetPageText(FillTextValues(kv::LoadString(IDS_PREVIEW_PAGE), {std::to_string(page), std::to_string(count)}));
}

double CPrintPreviewWndFrame::ToUserUnits(double tenthMm) const {
  const CPrintManager* manager = CPrintManager::GetInstance();
  // Without a print manager the value stays in tenths of a millimetre.
  return manager ? manager->ToUserUnits(tenthMm) : tenthMm;
}

std::string CPrintPreviewWndFrame::GetUnitName() const {
  const CPrintManager* manager = CPrintManager::GetInstance();
  return manager ? manager->GetUnitName() : std::string();
}

void CPrintPreviewWndFrame::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (m_wndToolBar.GetSafeHwnd()) {
    // The bars cut their strips off the client rectangle one after the other: with 600 pixels of
    // height and bars of 28 and 22, the view's area reaches from 28 to 578.
    m_wndToolBar.MoveWindow(client.left, client.top, client.Width(), m_wndToolBar.GetBarHeight());
    m_wndToolBar.Relayout();
    client.top += m_wndToolBar.GetBarHeight();
  }
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.MoveWindow(client.left, client.bottom - m_wndStatusBar.GetBarHeight(), client.Width(),
                              m_wndStatusBar.GetBarHeight());
    client.bottom -= m_wndStatusBar.GetBarHeight();
  }
  // Kept without the rulers' share, so LayoutRulers can start from the full area each time.
  m_rectView = client;
  LayoutRulers();
}

void CPrintPreviewWndFrame::LayoutRulers() {
  if (!m_pView || !m_pView->GetSafeHwnd()) return;
  CRect view = m_rectView;
  // The horizontal ruler speaks for both, since ShowRulers switches them together.
  const bool shown = m_pRulerH && m_pRulerH->IsWindowVisible();
  if (shown) {
    // The rulers are as thick as the system's scroll bars. At 17 pixels the horizontal one starts
    // at x + 17 and the vertical one at y + 17, which leaves the corner free, and the view gives
    // up 17 pixels on both sides.
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    if (m_pRulerH)
      m_pRulerH->SetWindowPos(nullptr, view.left + cx, view.top, view.Width() - cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pRulerV)
      m_pRulerV->SetWindowPos(nullptr, view.left, view.top + cy, cx, view.Height() - cy, SWP_NOZORDER | SWP_NOACTIVATE);
    view.left += cx;
    view.top += cy;
  }
  CRect current;
  m_pView->GetWindowRect(&current);
  // Screen coordinates have to become the frame's before the comparison; a view already in place
  // is not moved.
  ScreenToClient(&current);
  if (current != view)
    m_pView->SetWindowPos(nullptr, view.left, view.top, view.Width(), view.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

void CPrintPreviewWndFrame::ShowRulers() {
  if (!m_pView || !m_pView->GetSafeHwnd()) return;
  const bool show = m_pDocument && GetPreviewDocument() && GetPreviewDocument()->IsShowRulers();
  for (CPreviewRulerWnd* ruler : {m_pRulerH, m_pRulerV})
    if (ruler) ruler->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Has to follow ShowWindow, because LayoutRulers reads from the ruler's visibility how much room
  // the view gets.
  RecalcLayout();
  Invalidate();
}

void CPrintPreviewWndFrame::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
  // The last pane takes the rounding remainder: a width of 1000 gives 333, 333 and 334.
  const int third = cx / 3;
  m_wndStatusBar.SetPaneWidths({third, third, cx - 2 * third});
}

LRESULT CPrintPreviewWndFrame::OnZoomRequest(WPARAM renderNow, LPARAM code) {
  // An answer of -1 means that the document's zoom is unchanged, 0 that it was set.
  if (code == 0 || !m_pView || !m_pView->GetSafeHwnd()) return -1;
  CPrintPreviewDocument* document = GetPreviewDocument();
  if (!document) return -1;
  int zoom = 0;
  if (code == kPreviewZoomBest) {
    const CSize paper = document->GetPaperSize();
    if (paper.cx <= 0 || paper.cy <= 0) return -1;
    // The largest zoom (pixels per 100 tenths of a millimetre, whatever the screen) at
    // which the whole paper fits the room the view keeps around it, in one step: a detour
    // over whole percent of the screen size rounds the paper past that room. The room is
    // the view without the scroll bars a larger zoom needed.
    const CRect client = ClientWithoutScrollBars(*m_pView);
    // The tighter direction decides. A client area of 800 x 1000 and A4 upright give 75000 / 2100
    // = 35 and 96000 / 2970 = 32, so zoom 32 with a page 950 pixels high. The division rounds
    // down, which keeps the page inside the room.
    zoom = std::min((client.Width() - 50) * 100 / paper.cx, (client.Height() - 40) * 100 / paper.cy);
  } else {
    const int percent = code == kPreviewZoomCurrent ? 100 : int(code);
    if (percent <= 0) return -1;
    // 100 percent means the paper's real size at the screen's resolution: at 96 dpi, 100 * 96 /
    // 254 gives 38 pixels per 100 tenths of a millimetre, and 200 percent gives 76.
    zoom = MulDiv(percent, CClientDC(m_pView).GetDeviceCaps(LOGPIXELSX), 254);
  }
  // A window too small for the paper gives no zoom at all.
  if (zoom <= 0) return -1;
  document->SetZoom(zoom);
  // Without the request the picture keeps its old scale until the next render.
  if (renderNow) document->Refresh();
  return 0;
}

void CPrintPreviewWndFrame::OnRulerMessage(UINT message, WPARAM which, LPARAM value) {
  // 0 names the horizontal ruler and 1 the vertical one; other values, or a ruler that was not
  // created, are ignored.
  CPreviewRulerWnd* ruler = which == 0 ? m_pRulerH : which == 1 ? m_pRulerV : nullptr;
  if (!ruler) return;
  switch (message) {
    case kPreviewRulerMarkerMsg: ruler->SetMarker(int(value), false); break;
    // The scale comes as the address of a double, so this message has to be sent, not posted: the
    // value must still exist when it is read here.
    case kPreviewRulerScaleMsg:
      if (value) ruler->SetUnitScale(*reinterpret_cast<const double*>(value));
      break;
    case kPreviewRulerOffsetMsg: ruler->SetScrollOffset(int(value)); break;
    case kPreviewRulerStepMsg: ruler->SetZoom(int(value)); break;
    case kPreviewRulerOriginMsg: ruler->SetOrigin(int(value)); break;
    default: break;
  }
}

BOOL CPrintPreviewWndFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    // The frame's own messages end here with their result; everything else goes to the base class.
    case kPreviewZoomMsg: *result = OnZoomRequest(wParam, lParam); return TRUE;
    case kPreviewRulerMarkerMsg:
    case kPreviewRulerScaleMsg:
    case kPreviewRulerOffsetMsg:
    case kPreviewRulerStepMsg:
    case kPreviewRulerOriginMsg:
      OnRulerMessage(message, wParam, lParam);
      *result = 0;
      return TRUE;
    case kPreviewShowRulersMsg:
      ShowRulers();
      *result = 0;
      return TRUE;
    default: break;
  }
  // Runs before the buttons are refreshed, so that they show the state after the command.
  const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
  // A command may have changed what the buttons show.
  if (message == WM_COMMAND && m_pView && GetSafeHwnd()) m_wndToolBar.UpdateButtons(m_pView);
  return handled;
}

BOOL CPrintPreviewWndFrame::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // The view has precedence; what it does not handle falls to the frame.
  if (m_pView && m_pView->OnCmdMsg(id, code, cmdUI, probe)) return TRUE;
  return CWnd::OnCmdMsg(id, code, cmdUI, probe);
}

// ---- embedding ----------------------------------------------------------------------------

CPrintPreviewWndFrame* EmbedPrintPreview(CWnd* host, const RECT& rect, _tPRINT_INFO** settings,
                                         CPrinterObject** target) {
  if (!host || !host->GetSafeHwnd()) return nullptr;
  const CRuntimeClass* documentClass = RUNTIME_CLASS(CPrintPreviewDocument);
  const CRuntimeClass* frameClass = RUNTIME_CLASS(CPrintPreviewWndFrame);
  std::unique_ptr<CObject> documentObject(documentClass->CreateObject());
  std::unique_ptr<CObject> frameObject(frameClass->CreateObject());
  // The classes are checked before the static casts below, which would not notice a wrong type.
  if (!documentObject || !documentObject->IsKindOf(documentClass) || !frameObject ||
      !frameObject->IsKindOf(frameClass))
    return nullptr;
  std::unique_ptr<CPrintPreviewDocument> document(static_cast<CPrintPreviewDocument*>(documentObject.release()));
  // Ownership passes to the frame in Create; this pointer is valid as long as the frame keeps the
  // document.
  CPrintPreviewDocument* doc = document.get();
  auto* frame = static_cast<CPrintPreviewWndFrame*>(frameObject.release());
  if (!frame->Create(host, rect, std::move(document))) {
    // A failed Create leaves m_bAutoDelete unset, so the frame has to be deleted here.
    delete frame;
    return nullptr;
  }
  frame->SetPrintSettingsRef(settings);
  if (!doc->OnNewDocument()) {
    // Now the window owns the frame: destroying it deletes the object in PostNcDestroy, and a
    // delete here would be a second one.
    frame->DestroyWindow();
    return nullptr;
  }
  // Has to come before the settings, whose call looks up the paper size on this printer.
  doc->SetPrinterRef(target);
  doc->SetPrintSettingsRef(settings, false);
  // SetCurSel sends no selection notification, so the zoom has to be requested separately.
  if (frame->GetToolBar().HasZoomBox()) frame->GetToolBar().GetZoomBox().SetCurSel(0);
  // Stores the fitting zoom without rendering; the bitmap does not exist until a later refresh.
  frame->SendMessage(kPreviewZoomMsg, 0, kPreviewZoomBest);
  return frame;
}
