/*
 * Shows a grid of named colours with optional default and custom entries, either as a
 * self-deleting pop-up or embedded as a child window. LayOut computes the rectangles that drawing
 * and tooltips use. Mouse and keyboard both go through ChangeSelection, which redraws two cells
 * and reports the colour to the parent as a preview. The pop-up finishes in EndSelection, which
 * may first run the colour dialog, then reports the outcome and destroys the window; the embedded
 * one stays open and reports each choice.
 */
#include "ui/ColorPopup.h"

#include <map>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CColorPopup, CWnd)
IMPLEMENT_DYNAMIC(CColorPalette, CColorPopup)

const CColorPopup::NamedColor CColorPopup::kColorTable[kColors] = {
    {RGB(0, 0, 0), "Schwarz"},
    {RGB(165, 42, 0), "Baun"},
    {RGB(0, 64, 64), "Dunkel olivgrün"},
    {RGB(0, 85, 0), "Dunkelgrün"},
    {RGB(0, 0, 94), "Dunkel Teal"},
    {RGB(0, 0, 139), "Dunkelblau"},
    {RGB(75, 0, 130), "Indigo"},
    {RGB(40, 40, 40), "Dunkelgrau"},
    {RGB(139, 0, 0), "Dunkelrot"},
    {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dunkelgelb"},
    {RGB(0, 147, 0), "Grün"},
    {RGB(0, 128, 128), "Teal"},
    {RGB(0, 0, 255), "Blau"},
    {RGB(123, 123, 192), "Blau-Grau"},
    {RGB(102, 102, 102), "Grau - 40"},
    {RGB(255, 0, 0), "Rot"},
    {RGB(255, 173, 91), "Hellorange"},
    {RGB(50, 205, 50), "Zitronegelb"},
    {RGB(60, 179, 113), "Seegrün"},
    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Hellblau"},
    {RGB(128, 0, 128), "Violett"},
    {RGB(127, 127, 127), "Grau - 50"},
    {RGB(255, 192, 203), "Pink"},
    {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Gelb"},
    {RGB(0, 255, 0), "Leuchtend grün"},
    {RGB(64, 224, 208), "Türkis"},
    {RGB(192, 255, 255), "Himmelblau"},
    {RGB(72, 0, 72), "Pflaume"},
    {RGB(192, 192, 192), "Hellgrau"},
    {RGB(255, 228, 225), "Rosa"},
    {RGB(210, 180, 140), "Hellbraun"},
    {RGB(255, 255, 224), "Hellgelb"},
    {RGB(152, 251, 152), "Blaßgrün"},
    {RGB(175, 238, 238), "Blaßtürkis"},
    {RGB(104, 131, 139), "Blaßblau"},
    {RGB(230, 230, 250), "Lavendel"},
    {RGB(255, 255, 255), "Weiß"},
};

namespace {

// A static inside the function is built on first use, so classes can be registered from static
// initialisers in other files, whatever order those run in.
std::map<const CRuntimeClass*, void (*)(CWnd*, bool)>& DialogOwners() {
  static std::map<const CRuntimeClass*, void (*)(CWnd*, bool)> owners;
  return owners;
}

// Tells the owner window that the modal colour dialog opens or closes, through the callback
// registered for its class or a base of it. The first match ends the search; an owner of no
// registered class is left alone.
void SetColorDialogOpen(CWnd* owner, bool open) {
  if (!owner) return;
  for (const auto& [cls, setOpen] : DialogOwners())
    if (owner->IsKindOf(cls)) {
      setOpen(owner, open);
      return;
    }
}

}  // namespace

void CColorPopup::RegisterColorDialogOwner(const CRuntimeClass* cls, void (*setOpen)(CWnd*, bool)) {
  // Registering a class again replaces its callback, and a null class or callback is ignored.
  if (cls && setOpen) DialogOwners()[cls] = setOpen;
}

CColorPopup::CColorPopup() { Initialise(); }

CColorPopup::CColorPopup(CPoint screenPoint, COLORREF color, CWnd* picker, const char* defaultText,
                         const char* customText) {
  Initialise();
  Create(screenPoint, color, picker, defaultText, customText);
}

CColorPopup::~CColorPopup() = default;

// Sets the state that both variants start from. Columns and rows stay 0 until LayOut runs, and
// since RowOf and ColumnOf divide by the column count, no colour cell may be looked up before
// that.
void CColorPopup::Initialise() {
  m_nNumColours = kColors;
  m_nNumColumns = 0;
  m_nNumRows = 0;
  m_nBoxSize = 18;
  m_nMargin = GetSystemMetrics(SM_CXEDGE);
  m_nCurrentSel = kNone;
  m_nChosenColourSel = kNone;
  // Keeps at least 5 pixels for the swatch inside its frame. A margin of 2 leaves 18 - 4 - 2 = 12,
  // so 18 stays; a margin of 6 would leave 4, so the box grows to 19.
  if (m_nBoxSize - 2 * m_nMargin - 2 < 5) m_nBoxSize = 2 * m_nMargin + 7;
  // The message font of the user interface.
  LOGFONT lf = kv::MakeLogFont("Tahoma", -11, FW_NORMAL);
  m_Font = std::make_unique<CFont>();
  m_Font->CreateFontIndirect(&lf);
}

BOOL CColorPopup::Create(CPoint p, COLORREF color, CWnd* picker, const char* defaultText,
                         const char* customText) {
  m_pParent = picker;
  m_crColour = m_crInitialColour = color;
  const char* cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, 0,
                                        GetSysColor(COLOR_BTNFACE));
  // The 100 by 100 size is provisional; only the top left corner counts, which SetWindowSize reads
  // back.
  if (!CreateEx(0, cls, "", WS_VISIBLE | WS_POPUP, CRect(p.x, p.y, p.x + 100, p.y + 100), picker, 0)) return FALSE;
  if (defaultText && *defaultText) m_strDefaultText = defaultText;
  if (customText && *customText) m_strCustomText = customText;
  // The order matters: the layout depends on the texts stored just above, and the tooltips need
  // the cell rectangles that the layout makes possible.
  SetWindowSize();
  CreateToolTips();
  FindCellFromColour(color);
  // With the capture, a button release outside the palette still arrives here, where OnLButtonUp
  // turns it into a cancel.
  SetCapture();
  return TRUE;
}

int CColorPopup::RowOf(int index) const {
  if (index == kCustom || index == kDefault) return index;  // the entries are rows of their own
  if (index < 0 || index >= m_nNumColours) return kNone;
  return index / m_nNumColumns;
}

int CColorPopup::ColumnOf(int index) const {
  if (index == kCustom || index == kDefault) return index;
  if (index < 0 || index >= m_nNumColours) return kNone;
  return index % m_nNumColumns;
}

// The inverse of RowOf and ColumnOf. The last test covers a last row that is not full: with 38
// colours, row 4 and column 6 give 38, which is no colour.
int CColorPopup::IndexOf(int row, int column) const {
  if (row < 0 || column < 0 || row >= m_nNumRows || column >= m_nNumColumns) return kNone;
  const int index = row * m_nNumColumns + column;
  return index < m_nNumColours ? index : kNone;
}

// With 18-pixel boxes, a margin of 2 and no default entry, index 10 is column 2, row 1, so its
// cell starts at (38, 20). A default entry moves the grid down by its height plus one margin.
CRect CColorPopup::GetCellRect(int index) const {
  if (index == kCustom) return m_CustomTextRect;
  if (index == kDefault) return m_DefaultTextRect;
  if (index < 0 || index >= m_nNumColours) return CRect();
  const int offset = m_strDefaultText.empty() ? 0 : m_DefaultTextRect.Height() + m_nMargin;
  const int x = ColumnOf(index) * m_nBoxSize + m_nMargin;
  const int y = RowOf(index) * m_nBoxSize + m_nMargin + offset;
  return CRect(x, y, x + m_nBoxSize, y + m_nBoxSize);
}

// Computes the window rectangle at the given origin and the two entry rectangles in client
// coordinates. Without entries, 40 colours in 18-pixel boxes with a margin of 2 need 148 by 94
// pixels. The default entry goes above the grid, the custom entry below it.
void CColorPopup::LayOut(const CPoint& origin) {
  const int m = m_nMargin;
  CSize text(0, 0);
  if (!m_strDefaultText.empty() || !m_strCustomText.empty()) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_Font.get());
    const CSize d = m_strDefaultText.empty() ? CSize(0, 0) : dc.GetTextExtent(m_strDefaultText);
    const CSize c = m_strCustomText.empty() ? CSize(0, 0) : dc.GetTextExtent(m_strCustomText);
    dc.SelectObject(old);
    // Both entries share the larger text size, so they get the same height and the window is wide
    // enough for either.
    text = CSize(std::max(d.cx, c.cx) + 2 * m, std::max(d.cy, c.cy) + 4 * m + 2);
  }
  m_nNumColumns = 8;
  // Rounds up: 40 colours fill 5 rows, 41 would need 6.
  m_nNumRows = m_nNumColours / m_nNumColumns + (m_nNumColours % m_nNumColumns ? 1 : 0);
  m_WindowRect = CRect(origin.x, origin.y, origin.x + m_nNumColumns * m_nBoxSize + 2 * m,
                       origin.y + m_nNumRows * m_nBoxSize + 2 * m);
  if (!m_strDefaultText.empty()) {
    if (text.cx > m_WindowRect.Width()) m_WindowRect.right = m_WindowRect.left + text.cx;
    m_DefaultTextRect = CRect(m, m, m + m_WindowRect.Width() - 2 * m, text.cy + 2 * m);
    m_WindowRect.bottom += m_DefaultTextRect.Height() + 2 * m;
  }
  if (!m_strCustomText.empty()) {
    if (text.cx > m_WindowRect.Width()) m_WindowRect.right = m_WindowRect.left + text.cx;
    // The height so far, including any default entry, is where the custom entry starts, so the
    // default entry must be laid out first.
    const int h = m_WindowRect.Height();
    m_CustomTextRect = CRect(m, h, m + m_WindowRect.Width() - 2 * m, h + m + text.cy);
    m_WindowRect.bottom += m_CustomTextRect.Height() + 2 * m;
  }
}

void CColorPopup::SetWindowSize() {
  CRect win;
  GetWindowRect(&win);
  LayOut(win.TopLeft());
  // Keep the palette on the screen; near the bottom it opens above the button.
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (m_WindowRect.right > screenW) m_WindowRect.OffsetRect(screenW - m_WindowRect.right, 0);
  // Tested after the right edge, so that a palette wider than the screen keeps its left side
  // visible.
  if (m_WindowRect.left < 0) m_WindowRect.OffsetRect(-m_WindowRect.left, 0);
  if (m_WindowRect.bottom > screenH) {
    CRect picker;
    if (m_pParent) m_pParent->GetWindowRect(&picker);
    // Moves up by both heights: a palette of height 123 opened at y 1000 under a 21-pixel button
    // moves by 144 and ends at 979, the button's top.
    m_WindowRect.OffsetRect(0, -(m_WindowRect.Height() + picker.Height()));
  }
  MoveWindow(&m_WindowRect, TRUE);
}

void CColorPopup::CreateToolTips() {
  if (!m_ToolTip.Create(this)) return;
  for (int i = 0; i < m_nNumColours; ++i) {
    const CRect r = GetCellRect(i);
    m_ToolTip.AddTool(this, kColorTable[i].name, &r, 1);
  }
}

// Marks the entry that stands for the initial colour. The first match in the table wins; a colour
// that is not there, such as RGB(128, 128, 128), falls to the custom entry if there is one, else
// nothing is marked.
void CColorPopup::FindCellFromColour(COLORREF color) {
  if (color == CLR_DEFAULT && !m_strDefaultText.empty()) {
    m_nChosenColourSel = kDefault;
    return;
  }
  for (int i = 0; i < m_nNumColours; ++i)
    if (ColourOf(i) == color) {
      m_nChosenColourSel = i;
      return;
    }
  m_nChosenColourSel = m_strCustomText.empty() ? kNone : kCustom;
}

BOOL CColorPopup::PreTranslateMessage(MSG* msg) {
  // The tooltip control sees the mouse only through the messages relayed to it here.
  if (m_ToolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) m_ToolTip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

int CColorPopup::HitTest(CPoint pt) const {
  pt.x -= m_nMargin;
  pt.y -= m_nMargin;
  if (!m_strCustomText.empty() && m_CustomTextRect.PtInRect(pt)) return kCustom;
  if (!m_strDefaultText.empty() && m_DefaultTextRect.PtInRect(pt)) return kDefault;
  if (!m_strDefaultText.empty()) pt.y -= m_DefaultTextRect.Height();
  // Needed before the division, which rounds towards zero: -5 / 18 is 0 and would count as the
  // first column or row.
  if (pt.x < 0 || pt.y < 0) return kNone;
  return IndexOf(pt.y / m_nBoxSize, pt.x / m_nBoxSize);
}

void CColorPopup::OnMouseMove(UINT flags, CPoint point) {
  const int index = HitTest(point);
  // A point that hits nothing keeps the last selection, and staying within a cell causes no redraw
  // or message.
  if (index != kNone && index != m_nCurrentSel) ChangeSelection(index);
  CWnd::OnMouseMove(flags, point);
}

void CColorPopup::ChangeSelection(int index) {
  CClientDC dc(this);
  if (index > m_nNumColours) index = kCustom;
  if (m_nCurrentSel != kNone) {
    const int old = m_nCurrentSel;
    // Cleared first, because DrawCell compares with m_nCurrentSel and would otherwise draw the old
    // cell as still selected.
    m_nCurrentSel = kNone;
    DrawCell(&dc, old);
  }
  m_nCurrentSel = index;
  DrawCell(&dc, index);
  if (!m_pParent) return;
  if (index == kCustom) {
    // The custom entry has no colour yet, so the preview returns to the initial colour and
    // m_crColour is left alone; EndSelection gets the real one from the dialog.
    m_pParent->SendMessage(WM_PICKER_SELCHANGE, m_crInitialColour, 0);
  } else if (index == kDefault) {
    m_crColour = CLR_DEFAULT;
    m_pParent->SendMessage(WM_PICKER_SELCHANGE, CLR_DEFAULT, 0);
  } else if (index >= 0) {
    m_crColour = ColourOf(index);
    m_pParent->SendMessage(WM_PICKER_SELCHANGE, m_crColour, 0);
  }
}

// Moves the selection in a ring: down and right lead from the colours to the custom entry, then
// the default entry, then the first colour, while up and left go the other way. Entries without a
// text are skipped.
void CColorPopup::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  const bool hasDefault = !m_strDefaultText.empty(), hasCustom = !m_strCustomText.empty();
  const int last = m_nNumColours - 1;
  const int cur = m_nCurrentSel;
  int row = RowOf(cur), col = ColumnOf(cur);
  int next = cur;
  auto fallbackDown = [&] { return hasCustom ? kCustom : hasDefault ? kDefault : 0; };
  auto fallbackUp = [&] { return hasDefault ? kDefault : hasCustom ? kCustom : last; };
  switch (vk) {
    case VK_DOWN:
      if (cur == kDefault) next = 0;
      else if (cur == kCustom) next = hasDefault ? kDefault : 0;
      else {
        next = IndexOf(row + 1, col);
        if (next == kNone) next = fallbackDown();
      }
      break;
    case VK_UP:
      if (cur == kDefault) next = hasCustom ? kCustom : last;
      else if (cur == kCustom) next = last;
      else if (row > 0) next = IndexOf(row - 1, col);
      else next = fallbackUp();
      break;
    case VK_RIGHT:
      if (cur == kDefault) next = 0;
      else if (cur == kCustom) next = hasDefault ? kDefault : 0;
      else {
        ++col;
        // Wraps to the next row: from index 39 of 40 this gives row 5, column 0, which IndexOf
        // rejects, so the selection goes on to the custom entry or its substitute.
        if (col >= m_nNumColumns) {
          col = 0;
          ++row;
        }
        next = IndexOf(row, col);
        if (next == kNone) next = fallbackDown();
      }
      break;
    case VK_LEFT:
      if (cur == kDefault) next = hasCustom ? kCustom : last;
      else if (cur == kCustom) next = last;
      else {
        --col;
        if (col < 0) {
          col = m_nNumColumns - 1;
          --row;
        }
        next = row < 0 ? fallbackUp() : IndexOf(row, col);
        if (next == kNone) next = fallbackUp();
      }
      break;
    case VK_RETURN:
    case VK_SPACE:
      EndSelection(WM_PICKER_SELENDOK);
      return;
    case VK_ESCAPE:
      m_crColour = m_crInitialColour;
      EndSelection(WM_PICKER_SELENDCANCEL);
      return;
    default:
      CWnd::OnKeyDown(vk, repeat, flags);
      return;
  }
  ChangeSelection(next);
}

void CColorPopup::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  // The message holds the pointer position in screen coordinates, which fits the rectangle from
  // GetWindowRect.
  const POINT at = CWnd::GetCurrentMessage()->pt;
  CRect win;
  GetWindowRect(&win);
  EndSelection(win.PtInRect(at) ? WM_PICKER_SELENDOK : WM_PICKER_SELENDCANCEL);
}

void CColorPopup::EndSelection(UINT message) {
  // Runs once only: the colour dialog and the parent's handler process messages, so for instance
  // OnActivateApp can call this again before the window is gone.
  if (m_bEnded) return;
  m_bEnded = true;
  ReleaseCapture();
  if (message == WM_PICKER_SELENDOK && m_nCurrentSel == kCustom) {
    CWnd* owner = m_pParent ? m_pParent->GetTopLevelParent() : nullptr;
    CColorDialog dlg(m_crInitialColour, CC_FULLOPEN | CC_ANYCOLOR, owner);
    SetColorDialogOpen(owner, true);
    const intptr_t r = dlg.DoModal();
    SetColorDialogOpen(owner, false);
    if (r == IDOK)
      m_crColour = dlg.GetColor();
    else
      message = WM_PICKER_SELENDCANCEL;
  }
  if (message == WM_PICKER_SELENDCANCEL) m_crColour = m_crInitialColour;
  // The parent's handler may destroy this window, which deletes the object in PostNcDestroy. The
  // copied handle lets the test below run without touching a member.
  const HWND self = m_hWnd;
  if (m_pParent) m_pParent->SendMessage(message, m_crColour, 0);
  if (IsWindow(self)) DestroyWindow();
}

void CColorPopup::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  ReleaseCapture();
}

void CColorPopup::OnActivateApp(BOOL active, DWORD threadId) {
  CWnd::OnActivateApp(active, threadId);
  if (!active) EndSelection(WM_PICKER_SELENDCANCEL);
}

void CColorPopup::OnPaletteChanged(CWnd* focusWnd) {
  CWnd::OnPaletteChanged(focusWnd);
  // Repainting for a palette change this window caused itself could set off another one, so that
  // case is left out.
  if (focusWnd != this) Invalidate();
}

BOOL CColorPopup::OnQueryNewPalette() {
  Invalidate();
  return CWnd::OnQueryNewPalette();
}

// The object frees itself with its window, so a pop-up must be created with new and not be used or
// deleted after the window is destroyed.
void CColorPopup::PostNcDestroy() { delete this; }

// OnPaint fills the whole client area itself; erasing first would only add flicker.
BOOL CColorPopup::OnEraseBkgnd(CDC*) { return TRUE; }

void CColorPopup::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  if (!m_strDefaultText.empty()) DrawCell(&dc, kDefault);
  for (int i = 0; i < m_nNumColours; ++i) DrawCell(&dc, i);
  if (!m_strCustomText.empty()) DrawCell(&dc, kCustom);
  DrawEdge(&dc, &client, EDGE_RAISED, BF_RECT);
}

// Draws one entry for both OnPaint and ChangeSelection. The selected entry gets a raised frame;
// the one chosen at the start gets a sunken frame on a lighter fill, and being selected takes
// precedence when it is both.
void CColorPopup::DrawCell(CDC* dc, int index) {
  const int m = m_nMargin;
  const COLORREF frameFill = (m_nChosenColourSel == index && m_nCurrentSel != index) ? GetSysColor(COLOR_3DLIGHT)
                                                                                      : GetSysColor(COLOR_3DFACE);
  auto frame = [&](CRect r) {
    dc->FillSolidRect(&r, frameFill);
    if (m_nCurrentSel == index)
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    else if (m_nChosenColourSel == index)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  };
  CFont* oldFont = dc->SelectObject(m_Font.get());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
  if (index == kCustom) {
    if (m_strCustomText.empty()) return;
    CRect box = m_CustomTextRect;
    // Leaves room at the top for the separator, a dark line directly above a light one, which
    // looks etched.
    box.top += 2 * m;
    frame(box);
    dc->FillSolidRect(m_CustomTextRect.left + 2 * m, m_CustomTextRect.top, m_CustomTextRect.Width() - 4 * m, 1,
                      GetSysColor(COLOR_3DSHADOW));
    dc->FillSolidRect(m_CustomTextRect.left + 2 * m, m_CustomTextRect.top + 1, m_CustomTextRect.Width() - 4 * m, 1,
                      GetSysColor(COLOR_3DHIGHLIGHT));
    dc->DrawText(m_strCustomText, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (index == kDefault) {
    if (m_strDefaultText.empty()) return;
    CRect box = m_DefaultTextRect;
    frame(box);
    box.DeflateRect(2 * m, 2 * m);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    CPen* oldPen = dc->SelectObject(&pen);
    // With the null brush, Rectangle draws only the outline and keeps the fill that frame has just
    // painted.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&box);
    dc->SelectObject(oldPen);
    if (auto* b = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(b);
    dc->DrawText(m_strDefaultText, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else if (index >= 0 && index < m_nNumColours) {
    CRect box = GetCellRect(index);
    frame(box);
    // With 18-pixel boxes and a margin of 2 this takes 3 pixels off each side and leaves a swatch
    // of 12 by 12 inside the frame.
    box.DeflateRect(m + 1, m + 1);
    CPen pen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    CBrush fill(ColourOf(index));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&fill);
    dc->Rectangle(&box);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
  if (oldFont) dc->SelectObject(oldFont);
}

// ---- the embedded variant ---------------------------------------------------------

BOOL CColorPalette::Create(CPoint p, COLORREF color, CWnd* parent, const char* defaultText, const char* customText) {
  m_pParent = parent;
  m_crColour = m_crInitialColour = color;
  const char* cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW, 0,
                                        GetSysColor(COLOR_BTNFACE));
  // A child window that takes no mouse capture, unlike the pop-up, so the rest of the dialog stays
  // usable.
  if (!CWnd::Create(cls, "", WS_VISIBLE | WS_CHILD, CRect(p.x, p.y, p.x + 100, p.y + 100), parent, 1000))
    return FALSE;
  if (defaultText && *defaultText) m_strDefaultText = defaultText;
  if (customText && *customText) m_strCustomText = customText;
  SetWindowSize();
  CreateToolTips();
  FindCellFromColour(color);
  return TRUE;
}

void CColorPalette::SetWindowSize() {
  // Laid out as the pop-up, 10 pixels from the client origin, never moved.
  LayOut(CPoint(10, 10));
  MoveWindow(&m_WindowRect, TRUE);
}

// Unlike the pop-up, a release keeps the window open: the choice becomes the marked cell and the
// parent is told. A custom colour counts only if its dialog ends with OK.
void CColorPalette::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  if (m_nCurrentSel >= 0 && m_nCurrentSel < m_nNumColours) {
    m_nChosenColourSel = m_nCurrentSel;
    m_crColour = ColourOf(m_nCurrentSel);
  } else if (m_nCurrentSel == kCustom) {
    CColorDialog dlg(m_crColour, CC_FULLOPEN | CC_ANYCOLOR, GetParent());
    if (dlg.DoModal() != IDOK) return;
    m_crColour = dlg.GetColor();
  } else {
    return;  // the default entry and the space between cells choose nothing
  }
  Invalidate();
  // The same message serves table colours and colours from the dialog, so the parent needs one
  // handler for both.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_PICKER_CUSTOMCOLOR, m_crColour, 0);
}
