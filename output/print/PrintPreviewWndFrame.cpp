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
#include "platform/ui/CmdUI.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/XMLRulerWnd.h"

IMPLEMENT_DYNAMIC(CPreviewToolBar, CWnd)
IMPLEMENT_DYNAMIC(CPreviewStatusBar, CWnd)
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
constexpr int kZoomPlace = 4;
constexpr int kZoomPlaceWidth = 100;
constexpr int kZoomPlaceMinWidth = 60;
constexpr int kFullViewPlace = 12;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr int kButtonPadX = 7;
constexpr int kButtonPadY = 7;
constexpr int kSeparatorWidth = 8;

// The zoom list: text and item data. Percentages are their own data.
struct ZoomItem {
  const char* text;
  int data;
};
constexpr ZoomItem kZoomItems[] = {{nullptr, kPreviewZoomBest}, {nullptr, kPreviewZoomCurrent},
                                   {"10%", 10},   {"20%", 20},   {"30%", 30},   {"40%", 40},
                                   {"50%", 50},   {"60%", 60},   {"70%", 70},   {"80%", 80},
                                   {"90%", 90},   {"100%", 100}, {"150%", 150}, {"200%", 200},
                                   {"250%", 250}, {"300%", 300}, {"450%", 450}, {"500%", 500}};

// The button images, 16 x 15 each, in the order of the buttons that are not separators:
// '#' black, 'o' dark grey, 'w' white, 'b' blue, '.' the bar's own colour.
using Glyph = std::array<const char*, kImageHeight>;
constexpr Glyph kGlyphs[] = {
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
    // first page
    {"................", "................", "...##.......#...", "...##......##...", "...##.....###...",
     "...##....####...", "...##...#####...", "...##..######...", "...##...#####...", "...##....####...",
     "...##.....###...", "...##......##...", "...##.......#...", "................", "................"},
    // previous page
    {"................", "................", ".........#......", "........##......", ".......###......",
     "......####......", ".....#####......", "....######......", ".....#####......", "......####......",
     ".......###......", "........##......", ".........#......", "................", "................"},
    // next page
    {"................", "................", "......#.........", "......##........", "......###.......",
     "......####......", "......#####.....", "......######....", "......#####.....", "......####......",
     "......###.......", "......##........", "......#.........", "................", "................"},
    // last page
    {"................", "................", "...#.......##...", "...##......##...", "...###.....##...",
     "...####....##...", "...#####...##...", "...######..##...", "...#####...##...", "...####....##...",
     "...###.....##...", "...##......##...", "...#.......##...", "................", "................"},
    // front / back
    {"................", ".#########......", ".#wwwwwww#......", ".#wbbbbbw#......", ".#wwwwwww#......",
     ".#wbbbb########.", ".#wwwww#ooooooo#", ".#wbbbb#ooooooo#", ".#wwwww#ooooooo#", ".#######ooooooo#",
     "......##ooooooo#", "......#ooooooo#.", "......#ooooooo#.", "......#########.", "................"},
    // full view
    {"................", ".####......####.", ".###........###.", ".#.#........#.#.", "....#......#....",
     "................", "......####......", "......#ww#......", "......####......", "................",
     "....#......#....", ".#.#........#.#.", ".###........###.", ".####......####.", "................"},
};

void DrawGlyph(CDC* dc, const Glyph& glyph, int left, int top, bool enabled) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  for (int y = 0; y < kImageHeight; ++y)
    for (int x = 0; x < kImageWidth; ++x) {
      COLORREF color;
      switch (glyph[size_t(y)][x]) {
        case '#': color = enabled ? RGB(0, 0, 0) : shadow; break;
        case 'o': color = enabled ? RGB(128, 128, 128) : GetSysColor(COLOR_BTNFACE); break;
        case 'w': color = RGB(255, 255, 255); break;
        case 'b': color = enabled ? RGB(0, 0, 160) : shadow; break;
        default: continue;
      }
      dc->SetPixelV(left + x, top + y, color);
    }
}

// The text of a command's string before or after its line break.
std::string CommandTextPart(UINT id, bool toolTip) {
  const std::string text = kv::LoadString(id);
  const size_t cut = text.find('\n');
  if (cut == std::string::npos) return text;
  return toolTip ? text.substr(cut + 1) : text.substr(0, cut);
}

// The state a command's update handler gives a toolbar button.
class ToolButtonUpdate : public CCmdUI {
 public:
  ToolButtonUpdate(bool& enabled, bool& checked) : enabled_(enabled), checked_(checked) {}
  void Enable(BOOL on) override {
    enabled_ = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked_ = check != 0; }
  void SetText(const char*) override {}

 private:
  bool& enabled_;
  bool& checked_;
};

}  // namespace

// ---- the toolbar --------------------------------------------------------------------------

CPreviewToolBar::CPreviewToolBar() = default;
CPreviewToolBar::~CPreviewToolBar() = default;

BOOL CPreviewToolBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  int image = 0;
  for (UINT command : kToolBarButtons) {
    Button button;
    button.id = command;
    if (command) button.image = image++;
    button.check = command == ID_PREVIEW_PRINTAREA || command == ID_PREVIEW_RULER || command == ID_PREVIEW_SIDE;
    button.tip = command ? CommandTextPart(command, true) : std::string();
    m_buttons.push_back(button);
  }
  m_buttons[kFullViewPlace].text = kv::LoadString(IDS_PREVIEW_FULLVIEW);
  CRect rect;
  parent->GetClientRect(&rect);
  rect.bottom = rect.top + GetBarHeight();
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS, 0, GetSysColor(COLOR_BTNFACE));
  if (!CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  EnableToolTips(TRUE);
  m_font.CreateFont(-12, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0x22, "MS Sans Serif");
  Layout();

  // The zoom box on its separator; without it the bar is complete all the same.
  CRect place;
  GetItemRect(kZoomPlace, &place);
  if (!m_wndZoom.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                        CRect(place.left, place.top, place.right, place.top + 500), this, ID_PREVIEW_ZOOMBOX))
    return TRUE;
  m_wndZoom.SetFont(&m_font);
  // Centred on its place, whatever height the field has.
  CRect field;
  m_wndZoom.GetWindowRect(&field);
  m_wndZoom.MoveWindow(place.left, place.top + std::max(0, (place.Height() - field.Height()) / 2), place.Width(),
                       field.Height());
  for (const ZoomItem& item : kZoomItems) {
    const int index = m_wndZoom.AddString(item.text ? std::string(item.text) : kv::LoadString(UINT(item.data)));
    m_wndZoom.SetItemData(index, uintptr_t(item.data));
  }
  return TRUE;
}

int CPreviewToolBar::GetBarHeight() const { return kImageHeight + kButtonPadY + 2 * 2 + 2; }

int CPreviewToolBar::ZoomPlaceWidth(CDC& dc) {
  // Room for the longest entry of the zoom box in its own font, its arrow and a margin
  // that covers the difference between measured and drawn text.
  CFont* old = dc.SelectObject(&m_font);
  int widest = 0;
  for (const ZoomItem& item : kZoomItems)
    widest = std::max(widest, dc.GetTextExtent(item.text ? std::string(item.text) : kv::LoadString(UINT(item.data))).cx);
  dc.SelectObject(old);
  return std::max(kZoomPlaceWidth, widest + widest / 8 + GetSystemMetrics(SM_CXVSCROLL) + 16);
}

void CPreviewToolBar::Layout() {
  m_rects.clear();
  CClientDC dc(this);
  CFont* old = dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
  std::vector<int> widths, texts;
  int total = 2;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& button = m_buttons[i];
    int width = kSeparatorWidth, text = 0;
    if (int(i) == kZoomPlace) {
      width = ZoomPlaceWidth(dc);
    } else if (button.id) {
      text = button.text.empty() ? 0 : dc.GetTextExtent(button.text).cx + 6;
      width = kImageWidth + kButtonPadX + text;
    }
    widths.push_back(width);
    texts.push_back(text);
    total += width;
  }
  dc.SelectObject(old);
  // A bar too narrow for every button shows their pictures alone and a narrower zoom box,
  // so that every button stays within reach.
  CRect client;
  GetClientRect(&client);
  if (client.Width() > 0 && total > client.Width()) {
    for (size_t i = 0; i < widths.size(); ++i) {
      widths[i] -= texts[i];
      total -= texts[i];
    }
    if (total > client.Width() && size_t(kZoomPlace) < widths.size()) {
      const int shrunk = std::max(kZoomPlaceMinWidth, widths[kZoomPlace] - (total - client.Width()));
      total -= widths[kZoomPlace] - shrunk;
      widths[kZoomPlace] = shrunk;
    }
  }
  int x = 2;
  const int top = 2, height = kImageHeight + kButtonPadY;
  for (int width : widths) {
    m_rects.emplace_back(x, top, x + width, top + height);
    x += width;
  }
}

void CPreviewToolBar::Relayout() {
  if (!GetSafeHwnd()) return;
  // The buttons after a changed one move; so does the zoom box when it is one of them.
  Layout();
  if (HasZoomBox()) {
    CRect place, field;
    GetItemRect(kZoomPlace, &place);
    m_wndZoom.GetWindowRect(&field);
    ScreenToClient(&field);
    m_wndZoom.MoveWindow(place.left, field.top, place.Width(), field.Height());
  }
  Invalidate();
}

UINT CPreviewToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].id : 0;
}

int CPreviewToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetButtonCount(); ++i)
    if (id && m_buttons[size_t(i)].id == id) return i;
  return -1;
}

void CPreviewToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = index >= 0 && size_t(index) < m_rects.size() ? m_rects[size_t(index)] : CRect();
}

void CPreviewToolBar::SetButtonText(int index, const std::string& text) {
  if (index < 0 || index >= GetButtonCount()) return;
  m_buttons[size_t(index)].text = text;
  Relayout();
}

std::string CPreviewToolBar::GetButtonText(int index) const {
  return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].text : std::string();
}

bool CPreviewToolBar::IsButtonEnabled(UINT id) const {
  const int index = CommandToIndex(id);
  return index >= 0 && m_buttons[size_t(index)].enabled;
}

bool CPreviewToolBar::IsButtonChecked(UINT id) const {
  const int index = CommandToIndex(id);
  return index >= 0 && m_buttons[size_t(index)].checked;
}

bool CPreviewToolBar::QueryButtons(CWnd* target) {
  bool changed = false;
  for (Button& button : m_buttons) {
    if (!button.id) continue;
    bool enabled = button.enabled, checked = button.checked;
    ToolButtonUpdate update(enabled, checked);
    update.m_nID = button.id;
    if (target)
      update.DoUpdate(target, TRUE);
    else
      enabled = false;
    changed = changed || enabled != button.enabled || checked != button.checked;
    button.enabled = enabled;
    button.checked = checked;
  }
  return changed;
}

void CPreviewToolBar::UpdateButtons(CWnd* target) {
  if (QueryButtons(target) && GetSafeHwnd()) Invalidate();
}

int CPreviewToolBar::ButtonAt(CPoint point) const {
  for (size_t i = 0; i < m_rects.size(); ++i)
    if (m_buttons[i].id && m_rects[i].PtInRect(point)) return int(i);
  return -1;
}

BOOL CPreviewToolBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CPreviewToolBar::OnPaint() {
  // The buttons show what the view says now.
  if (auto* frame = dynamic_cast<CPrintPreviewWndFrame*>(GetParent())) QueryButtons(frame->GetPreviewView());
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  // The bottom border.
  CRect border(client.left, client.bottom - 2, client.right, client.bottom);
  DrawEdge(&dc, &border, EDGE_ETCHED, BF_TOP);
  CFont* oldFont = dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const Button& button = m_buttons[i];
    CRect rect = m_rects[i];
    if (!button.id) {
      if (int(i) != kZoomPlace) {
        CRect line(rect.left + rect.Width() / 2 - 1, rect.top + 2, rect.left + rect.Width() / 2 + 1, rect.bottom - 2);
        DrawEdge(&dc, &line, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    const bool pressed = button.enabled && int(i) == m_nPressed && int(i) == m_nHot;
    if (button.checked || pressed) {
      if (button.checked && !pressed) dc.FillSolidRect(&rect, GetSysColor(COLOR_3DHILIGHT));
      DrawEdge(&dc, &rect, BDR_SUNKENOUTER, BF_RECT);
    } else if (button.enabled && int(i) == m_nHot) {
      DrawEdge(&dc, &rect, BDR_RAISEDINNER, BF_RECT);
    }
    const int shift = pressed || button.checked ? 1 : 0;
    const int imageLeft = rect.left + kButtonPadX / 2 + shift;
    const int imageTop = rect.top + (rect.Height() - kImageHeight) / 2 + shift;
    if (button.image >= 0 && button.image < int(std::size(kGlyphs)))
      DrawGlyph(&dc, kGlyphs[button.image], imageLeft, imageTop, button.enabled);
    // A narrow bar leaves no room for the text.
    if (!button.text.empty() && rect.Width() > kImageWidth + kButtonPadX) {
      const CSize extent = dc.GetTextExtent(button.text);
      const CPoint at(imageLeft + kImageWidth + 4, rect.top + (rect.Height() - extent.cy) / 2 + shift);
      if (button.enabled) {
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.TextOut(at.x, at.y, button.text);
      } else {
        DrawState(&dc, at, CSize(0, 0), button.text, DST_TEXT | DSS_DISABLED);
      }
    }
  }
  dc.SelectObject(oldFont);
}

void CPreviewToolBar::OnLButtonDown(UINT flags, CPoint point) {
  const int index = ButtonAt(point);
  if (index < 0 || !m_buttons[size_t(index)].enabled) return CWnd::OnLButtonDown(flags, point);
  m_nPressed = m_nHot = index;
  SetCapture();
  InvalidateRect(&m_rects[size_t(index)]);
}

void CPreviewToolBar::OnLButtonUp(UINT flags, CPoint point) {
  const int pressed = m_nPressed;
  m_nPressed = -1;
  if (GetCapture() == this) ReleaseCapture();
  if (pressed < 0) return CWnd::OnLButtonUp(flags, point);
  InvalidateRect(&m_rects[size_t(pressed)]);
  if (ButtonAt(point) != pressed) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, m_buttons[size_t(pressed)].id, 0);
}

void CPreviewToolBar::OnMouseMove(UINT flags, CPoint point) {
  const int hot = ButtonAt(point);
  if (hot != m_nHot) {
    if (m_nHot >= 0 && size_t(m_nHot) < m_rects.size()) InvalidateRect(&m_rects[size_t(m_nHot)]);
    m_nHot = hot;
    if (hot >= 0) {
      InvalidateRect(&m_rects[size_t(hot)]);
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
      TrackMouseEvent(&track);
    }
    // Fly-by help: the command's status text in the first pane.
    if (auto* frame = dynamic_cast<CPrintPreviewWndFrame*>(GetParent()))
      frame->GetStatusBar().SetPaneText(0, hot >= 0 ? CommandTextPart(m_buttons[size_t(hot)].id, false) : "");
  }
  CWnd::OnMouseMove(flags, point);
}

void CPreviewToolBar::OnMouseLeave() {
  if (m_nPressed < 0 && m_nHot >= 0) {
    InvalidateRect(&m_rects[size_t(m_nHot)]);
    m_nHot = -1;
    if (auto* frame = dynamic_cast<CPrintPreviewWndFrame*>(GetParent())) frame->GetStatusBar().SetPaneText(0, "");
  }
  CWnd::OnMouseLeave();
}

intptr_t CPreviewToolBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  const int index = ButtonAt(point);
  if (index < 0) return -1;
  const Button& button = m_buttons[size_t(index)];
  if (info) {
    info->hwnd = GetSafeHwnd();
    info->uId = button.id;
    info->rect = m_rects[size_t(index)];
    info->lpszText = strdup(button.tip.c_str());  // the tooltip frees it
  }
  return intptr_t(button.id);
}

BOOL CPreviewToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_PREVIEW_ZOOMBOX && HIWORD(wParam) == CBN_SELCHANGE) {
    OnZoomSelChange();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CPreviewToolBar::OnZoomSelChange() {
  int index = m_wndZoom.GetCurSel();
  if (index < 0) index = m_wndZoom.FindStringExact(-1, "100%");
  if (index < 0 && m_wndZoom.GetCount() > 0) index = 0;
  if (index < 0) return;
  if (CWnd* parent = GetParent()) parent->SendMessage(kPreviewZoomMsg, 1, LPARAM(m_wndZoom.GetItemData(index)));
}

// ---- the status bar -----------------------------------------------------------------------

BOOL CPreviewStatusBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  CRect rect;
  parent->GetClientRect(&rect);
  rect.top = rect.bottom - GetBarHeight();
  return CWnd::Create(AfxRegisterWndClass(0, 0, GetSysColor(COLOR_BTNFACE)), "", WS_CHILD | WS_VISIBLE, rect, parent,
                      id);
}

int CPreviewStatusBar::GetBarHeight() const { return 20; }

void CPreviewStatusBar::SetPaneText(int index, const std::string& text) {
  if (index < 0 || index >= 3 || m_texts[index] == text) return;
  m_texts[index] = text;
  if (GetSafeHwnd()) {
    Invalidate();
    UpdateWindow();
  }
}

std::string CPreviewStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < 3 ? m_texts[index] : std::string();
}

void CPreviewStatusBar::SetPaneWidths(const int (&widths)[3]) {
  std::copy(std::begin(widths), std::end(widths), m_widths);
  if (GetSafeHwnd()) Invalidate();
}

void CPreviewStatusBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  CFont* oldFont = dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  int left = client.left;
  for (int i = 0; i < 3; ++i) {
    CRect pane(left + 2, client.top + 2, left + m_widths[i] - 2, client.bottom - 1);
    left += m_widths[i];
    if (pane.Width() <= 0) continue;
    DrawEdge(&dc, &pane, BDR_SUNKENOUTER, BF_RECT);
    CRect text = pane;
    text.DeflateRect(3, 1);
    dc.DrawText(m_texts[i], &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(oldFont);
}

// ---- the frame ----------------------------------------------------------------------------

CPrintPreviewWndFrame::CPrintPreviewWndFrame() = default;

// The document lets go of a view that is still there.
CPrintPreviewWndFrame::~CPrintPreviewWndFrame() = default;

BOOL CPrintPreviewWndFrame::Create(CWnd* host, const RECT& rect, std::unique_ptr<CPrintPreviewDocument> document) {
  if (!host || !document || GetSafeHwnd()) return FALSE;
  m_pDocument = std::move(document);
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  // A frame whose window could not be made stays its creator's to delete.
  if (!CreateEx(WS_EX_CONTROLPARENT, cls, "", WS_CHILD | WS_VISIBLE, rect, host, 0)) return FALSE;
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
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, this, kIdwPaneFirst)) return -1;
  m_pView = view.release();  // deletes itself with its window

  if (!m_wndStatusBar.Create(this, kIdwStatusBar)) return -1;
  if (!m_wndToolBar.Create(this, kIdwToolBar)) return -1;
  if (!m_wndToolBar.HasZoomBox()) {
    RecalcLayout();
    return 0;
  }

  const auto toUser = [this](double tenthMm) { return ToUserUnits(tenthMm); };
  const CRect none(0, 0, 0, 0);
  for (bool vertical : {false, true}) {
    auto* ruler = new CPreviewRulerWnd(toUser);
    ruler->SetVertical(vertical);
    ruler->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    if (!ruler->Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, none, this,
                       vertical ? ID_PREVIEW_RULER_V : ID_PREVIEW_RULER_H)) {
      // Never had a window: it cannot have deleted itself.
      delete ruler;
      continue;
    }
    (vertical ? m_pRulerV : m_pRulerH) = ruler;
  }
  ModifyStyle(0, WS_CLIPSIBLINGS);
  ShowRulers();
  return 0;
}

void CPrintPreviewWndFrame::OnDestroy() {
  CWnd::OnDestroy();
  for (CPreviewRulerWnd** ruler : {&m_pRulerH, &m_pRulerV}) {
    if (*ruler) (*ruler)->DestroyWindow();
    *ruler = nullptr;
  }
}

void CPrintPreviewWndFrame::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

BOOL CPrintPreviewWndFrame::OnEraseBkgnd(CDC*) { return TRUE; }

CKVPreviewView* CPrintPreviewWndFrame::GetPreviewView() const { return m_pView; }

CPrintPreviewDocument* CPrintPreviewWndFrame::GetPreviewDocument() const {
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
  return index >= 0 && int(zoom.GetItemData(index)) == kPreviewZoomBest;
}

void CPrintPreviewWndFrame::ReapplyBestView() {
  if (IsBestViewChosen()) SendMessage(kPreviewZoomMsg, 1, kPreviewZoomBest);
}

void CPrintPreviewWndFrame::ShowFullViewState(bool full) {
  const int index = m_wndToolBar.CommandToIndex(ID_PREVIEW_FULLVIEW);
  if (index >= 0) m_wndToolBar.SetButtonText(index, kv::LoadString(full ? IDS_PREVIEW_FULLVIEW_CLOSE : IDS_PREVIEW_FULLVIEW));
}

void CPrintPreviewWndFrame::SetPageText(const std::string& text) { m_wndStatusBar.SetPaneText(1, text); }

void CPrintPreviewWndFrame::SetPositionText(const std::string& text) { m_wndStatusBar.SetPaneText(2, text); }

void CPrintPreviewWndFrame::ShowPageNumber(int page, int count) {
  SetPageText(FillTextValues(kv::LoadString(IDS_PREVIEW_PAGE), {std::to_string(page), std::to_string(count)}));
}

double CPrintPreviewWndFrame::ToUserUnits(double tenthMm) const {
  const CPrintManager* manager = CPrintManager::GetInstance();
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
    m_wndToolBar.MoveWindow(client.left, client.top, client.Width(), m_wndToolBar.GetBarHeight());
    m_wndToolBar.Relayout();
    client.top += m_wndToolBar.GetBarHeight();
  }
  if (m_wndStatusBar.GetSafeHwnd()) {
    m_wndStatusBar.MoveWindow(client.left, client.bottom - m_wndStatusBar.GetBarHeight(), client.Width(),
                              m_wndStatusBar.GetBarHeight());
    client.bottom -= m_wndStatusBar.GetBarHeight();
  }
  m_rectView = client;
  LayoutRulers();
}

void CPrintPreviewWndFrame::LayoutRulers() {
  if (!m_pView || !m_pView->GetSafeHwnd()) return;
  CRect view = m_rectView;
  const bool shown = m_pRulerH && m_pRulerH->IsWindowVisible();
  if (shown) {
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
  RecalcLayout();
  Invalidate();
}

void CPrintPreviewWndFrame::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
  const int third = cx / 3;
  m_wndStatusBar.SetPaneWidths({third, third, cx - 2 * third});
}

LRESULT CPrintPreviewWndFrame::OnZoomRequest(WPARAM renderNow, LPARAM code) {
  if (code == 0 || !m_pView || !m_pView->GetSafeHwnd()) return -1;
  CPrintPreviewDocument* document = GetPreviewDocument();
  if (!document) return -1;
  CClientDC dc(m_pView);
  const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  int percent = 0;
  if (code == kPreviewZoomBest) {
    const CSize paper = document->GetPaperSize();
    const int w = MulDiv(paper.cx, dpiX, 254), h = MulDiv(paper.cy, dpiY, 254);
    if (w <= 0 || h <= 0) return -1;
    CRect client;
    m_pView->GetClientRect(&client);
    const double f = std::min(double(client.Width() - 50) / w, double(client.Height() - 40) / h);
    percent = int(f * 100);
  } else if (code == kPreviewZoomCurrent) {
    percent = 100;
  } else {
    percent = int(code);
  }
  // A window too small for the paper gives no zoom at all.
  if (percent <= 0) return -1;
  const int zoom = MulDiv(percent, dpiX, 254);
  if (zoom <= 0) return -1;
  document->SetZoom(zoom);
  if (renderNow) document->Refresh();
  return 0;
}

void CPrintPreviewWndFrame::OnRulerMessage(UINT message, WPARAM which, LPARAM value) {
  CPreviewRulerWnd* ruler = which == 0 ? m_pRulerH : which == 1 ? m_pRulerV : nullptr;
  if (!ruler) return;
  switch (message) {
    case kPreviewRulerMarkerMsg: ruler->SetMarker(int(value), false); break;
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
  const BOOL handled = CWnd::OnWndMsg(message, wParam, lParam, result);
  // A command may have changed what the buttons show.
  if (message == WM_COMMAND && m_pView && GetSafeHwnd()) m_wndToolBar.UpdateButtons(m_pView);
  return handled;
}

BOOL CPrintPreviewWndFrame::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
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
  if (!documentObject || !documentObject->IsKindOf(documentClass) || !frameObject ||
      !frameObject->IsKindOf(frameClass))
    return nullptr;
  std::unique_ptr<CPrintPreviewDocument> document(static_cast<CPrintPreviewDocument*>(documentObject.release()));
  CPrintPreviewDocument* doc = document.get();
  auto* frame = static_cast<CPrintPreviewWndFrame*>(frameObject.release());
  if (!frame->Create(host, rect, std::move(document))) {
    delete frame;
    return nullptr;
  }
  frame->SetPrintSettingsRef(settings);
  if (!doc->OnNewDocument()) {
    frame->DestroyWindow();
    return nullptr;
  }
  doc->SetPrinterRef(target);
  doc->SetPrintSettingsRef(settings, false);
  if (frame->GetToolBar().HasZoomBox()) frame->GetToolBar().GetZoomBox().SetCurSel(0);
  frame->SendMessage(kPreviewZoomMsg, 0, kPreviewZoomBest);
  return frame;
}
