/*
 * Lays out, paints and operates a row of command buttons. Create takes the button list and calls
 * Layout, which computes one rectangle per button; painting, hit testing and tool tips then work
 * from m_rects by the same index as m_buttons. Mouse handlers keep the pressed and the hot index,
 * and a click completed on one enabled button is sent to the parent as WM_COMMAND. Enabled and
 * checked states change when the owner calls UpdateButtons, which asks the command handlers
 * through ToolButtonUpdate. The glyph array is not copied and must outlive the bar.
 */
#include "ui/TextToolBar.h"

#include <algorithm>
#include <cstring>

#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/PaneStatusBar.h"

IMPLEMENT_DYNAMIC(CTextToolBar, CWnd)

namespace {

constexpr int kButtonPadX = 7;
constexpr int kButtonPadY = 7;
constexpr int kSeparatorWidth = 8;

// Each of the 15 rows must hold at least 16 characters. Other characters than the four listed
// leave the background as it is.
void DrawGlyph(CDC* dc, const ToolGlyph& glyph, int left, int top, bool enabled) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  for (int y = 0; y < CTextToolBar::kImageHeight; ++y)
    for (int x = 0; x < CTextToolBar::kImageWidth; ++x) {
      COLORREF color;
      switch (glyph[size_t(y)][x]) {
        case '#': color = enabled ? RGB(0, 0, 0) : shadow; break;
        // On a disabled button the grey parts take the face colour and so disappear, leaving a
        // flat shadow shape.
        case 'o': color = enabled ? RGB(128, 128, 128) : GetSysColor(COLOR_BTNFACE); break;
        case 'w': color = RGB(255, 255, 255); break;
        case 'b': color = enabled ? RGB(0, 0, 160) : shadow; break;
        default: continue;
      }
      dc->SetPixelV(left + x, top + y, color);
    }
}

// The state a command's update handler gives a toolbar button.
class ToolButtonUpdate : public CCmdUI {
 public:
  ToolButtonUpdate(bool& enabled, bool& checked) : enabled_(enabled), checked_(checked) {}
  void Enable(BOOL on) override {
    enabled_ = on != FALSE;
    // Records that a handler has decided the state itself.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked_ = check != 0; }
  void SetText(const char*) override {}

 private:
  bool& enabled_;
  bool& checked_;
};

}  // namespace

CTextToolBar::CTextToolBar() = default;
CTextToolBar::~CTextToolBar() = default;

// A string such as "Saves the page\nSave" gives "Save" as tool tip and "Saves the page" as status
// text. Without a line break both get the whole string.
std::string CTextToolBar::CommandTextPart(UINT id, bool toolTip) {
  const std::string text = kv::LoadString(id);
  const size_t cut = text.find('\n');
  if (cut == std::string::npos) return text;
  return toolTip ? text.substr(cut + 1) : text.substr(0, cut);
}

ToolBarButton CTextToolBar::CommandButton(UINT id, int image, bool check) {
  ToolBarButton button;
  button.id = id;
  button.image = image;
  button.check = check;
  button.tip = CommandTextPart(id, true);
  return button;
}

ToolBarButton CTextToolBar::Separator(UINT id, int width) {
  ToolBarButton button;
  button.id = id;
  button.width = width;
  button.separator = true;
  return button;
}

BOOL CTextToolBar::Create(CWnd* parent, UINT id, std::vector<ToolBarButton> buttons, const ToolGlyph* glyphs,
                          int glyphCount) {
  if (!parent) return FALSE;
  m_buttons = std::move(buttons);
  m_glyphs = glyphs;
  m_glyphCount = glyphCount;
  CRect rect;
  parent->GetClientRect(&rect);
  rect.bottom = rect.top + GetBarHeight();
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS, 0, GetSysColor(COLOR_BTNFACE));
  if (!CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  EnableToolTips(TRUE);
  // The bar itself measures and draws with DEFAULT_GUI_FONT; this font is there for derived
  // classes.
  m_font.CreateFont(-12, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0x22, "MS Sans Serif");
  // Must come before the first paint, because OnPaint reads a rectangle for every button.
  // OnLayoutChanged is not called here, so a derived class places its carried controls itself
  // after Create.
  Layout();
  return TRUE;
}

// 15 + 7 + 4 + 2 = 28: buttons 22 high, a margin of 2 above and below them, and 2 for the etched
// border.
int CTextToolBar::GetBarHeight() const { return kImageHeight + kButtonPadY + 2 * 2 + 2; }

int CTextToolBar::SeparatorWidth(int index, CDC&) {
  const ToolBarButton& button = m_buttons[size_t(index)];
  return button.width > 0 ? button.width : kSeparatorWidth;
}

// Must measure with the same font that OnPaint draws with. The font stays selected while the
// separator functions run, so overrides can measure text with the context too.
void CTextToolBar::Layout() {
  m_rects.clear();
  CClientDC dc(this);
  CFont* old = dc.SelectObject(CDC::StockFont(DEFAULT_GUI_FONT));
  std::vector<int> widths, texts;
  int total = 2;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const ToolBarButton& button = m_buttons[i];
    int width, text = 0;
    if (button.separator) {
      width = SeparatorWidth(int(i), dc);
    } else {
      // The 6 covers the space around the text: a text 30 wide makes the button 16 + 7 + 36 = 59
      // wide.
      text = button.text.empty() ? 0 : dc.GetTextExtent(button.text).cx + 6;
      width = kImageWidth + kButtonPadX + text;
    }
    widths.push_back(width);
    texts.push_back(text);
    total += width;
  }
  // A bar too narrow for every button shows their pictures alone, then narrows the
  // controls its separators carry, so that every button stays within reach.
  CRect client;
  GetClientRect(&client);
  // A client width of 0 counts as not sized yet and leaves the full widths.
  if (client.Width() > 0 && total > client.Width()) {
    // All texts go at once, even if dropping one would do, so the buttons keep a uniform look.
    for (size_t i = 0; i < widths.size(); ++i) {
      widths[i] -= texts[i];
      total -= texts[i];
    }
    for (size_t i = 0; i < widths.size() && total > client.Width(); ++i) {
      if (!m_buttons[i].separator) continue;
      // Takes away no more than is still missing, from left to right. A separator of 100 with a
      // minimum of 60 becomes 70 when 30 are missing; when 50 are missing it stops at 60 and the
      // next one gives the other 10. The outer min keeps a minimum above the current width from
      // widening it.
      const int narrowed = std::min(widths[i], std::max(MinSeparatorWidth(int(i), dc), widths[i] - (total - client.Width())));
      total -= widths[i] - narrowed;
      widths[i] = narrowed;
    }
  }
  dc.SelectObject(old);
  int x = 2;
  const int top = 2, height = kImageHeight + kButtonPadY;
  for (int width : widths) {
    m_rects.emplace_back(x, top, x + width, top + height);
    x += width;
  }
}

// OnLayoutChanged comes after Layout because carried controls read their new places through
// GetItemRect. This class does not react to a resize itself, so the owner calls this after
// changing the width.
void CTextToolBar::Relayout() {
  if (!GetSafeHwnd()) return;
  Layout();
  OnLayoutChanged();
  Invalidate();
}

UINT CTextToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].id : 0;
}

// Plain separators share the id 0, which is therefore never found. A separator that carries a
// control is found by its id.
int CTextToolBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetButtonCount(); ++i)
    if (id && m_buttons[size_t(i)].id == id) return i;
  return -1;
}

void CTextToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = index >= 0 && size_t(index) < m_rects.size() ? m_rects[size_t(index)] : CRect();
}

void CTextToolBar::SetButtonText(int index, const std::string& text) {
  if (index < 0 || index >= GetButtonCount()) return;
  m_buttons[size_t(index)].text = text;
  // The buttons after it move, and with them what their separators carry.
  Relayout();
}

std::string CTextToolBar::GetButtonText(int index) const {
  return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].text : std::string();
}

bool CTextToolBar::IsButtonEnabled(UINT id) const {
  const int index = CommandToIndex(id);
  return index >= 0 && m_buttons[size_t(index)].enabled;
}

bool CTextToolBar::IsButtonChecked(UINT id) const {
  const int index = CommandToIndex(id);
  return index >= 0 && m_buttons[size_t(index)].checked;
}

// Returns whether a state changed, but still goes through all buttons. Without a target the
// buttons are disabled and keep their check marks.
bool CTextToolBar::QueryButtons(CWnd* target) {
  bool changed = false;
  for (ToolBarButton& button : m_buttons) {
    if (button.separator || !button.id) continue;
    // Starting from the present state means that a handler which sets no check leaves the old one
    // standing.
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

void CTextToolBar::UpdateButtons(CWnd* target) {
  if (QueryButtons(target) && GetSafeHwnd()) Invalidate();
}

// Separators and buttons without an id are never hit, so the mouse handlers and tool tips need no
// test of their own for them.
int CTextToolBar::ButtonAt(CPoint point) const {
  for (size_t i = 0; i < m_rects.size(); ++i)
    if (!m_buttons[i].separator && m_buttons[i].id && m_rects[i].PtInRect(point)) return int(i);
  return -1;
}

// OnPaint fills the whole client area, so erasing first would just add flicker.
BOOL CTextToolBar::OnEraseBkgnd(CDC*) { return TRUE; }

// The target is not stored; later state changes need further calls of UpdateButtons.
void CTextToolBar::SetUpdateTarget(CWnd* target) { UpdateButtons(target); }

void CTextToolBar::OnPaint() {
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
    const ToolBarButton& button = m_buttons[i];
    CRect rect = m_rects[i];
    if (button.separator) {
      // A separator with a fixed width is covered by the owner's control and gets no line.
      if (button.width <= 0) {
        CRect line(rect.left + rect.Width() / 2 - 1, rect.top + 2, rect.left + rect.Width() / 2 + 1, rect.bottom - 2);
        DrawEdge(&dc, &line, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    // The button looks pressed while the pointer is over it; dragging off raises it again and
    // dragging back presses it, as the click would count or not.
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
    if (button.image >= 0 && button.image < m_glyphCount)
      DrawGlyph(&dc, m_glyphs[button.image], imageLeft, imageTop, button.enabled);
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

void CTextToolBar::OnLButtonDown(UINT flags, CPoint point) {
  const int index = ButtonAt(point);
  if (index < 0 || !m_buttons[size_t(index)].enabled) return CWnd::OnLButtonDown(flags, point);
  m_nPressed = m_nHot = index;
  // With the capture the release arrives here even when it happens outside the bar.
  SetCapture();
  InvalidateRect(&m_rects[size_t(index)]);
}

void CTextToolBar::OnLButtonUp(UINT flags, CPoint point) {
  const int pressed = m_nPressed;
  // Cleared before the capture is released and the command sent, so that nothing triggered by
  // either finds a button still pressed.
  m_nPressed = -1;
  if (GetCapture() == this) ReleaseCapture();
  if (pressed < 0) return CWnd::OnLButtonUp(flags, point);
  InvalidateRect(&m_rects[size_t(pressed)]);
  // Releasing anywhere else cancels the click.
  if (ButtonAt(point) != pressed) return;
  // Comes last because the command may change the bar through UpdateButtons or SetButtonText.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, m_buttons[size_t(pressed)].id, 0);
}

// Takes a valid index, or a negative one to clear the pane. Does nothing until a status bar is
// set.
void CTextToolBar::ShowFlyBy(int index) {
  if (m_pFlyBy) m_pFlyBy->SetPaneText(0, index >= 0 ? CommandTextPart(m_buttons[size_t(index)].id, false) : "");
}

void CTextToolBar::OnMouseMove(UINT flags, CPoint point) {
  const int hot = ButtonAt(point);
  if (hot != m_nHot) {
    if (m_nHot >= 0 && size_t(m_nHot) < m_rects.size()) InvalidateRect(&m_rects[size_t(m_nHot)]);
    m_nHot = hot;
    if (hot >= 0) {
      InvalidateRect(&m_rects[size_t(hot)]);
      // A leave request is used up once it fires, so it is made anew each time another button
      // becomes hot.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
      TrackMouseEvent(&track);
    }
    ShowFlyBy(hot);
  }
  CWnd::OnMouseMove(flags, point);
}

void CTextToolBar::OnMouseLeave() {
  // During a press the capture still delivers mouse moves, and OnMouseMove keeps the hot button up
  // to date.
  if (m_nPressed < 0 && m_nHot >= 0) {
    InvalidateRect(&m_rects[size_t(m_nHot)]);
    m_nHot = -1;
    ShowFlyBy(-1);
  }
  CWnd::OnMouseLeave();
}

// Returning the command id gives neighbouring buttons different results, so the tool tip changes
// when the pointer moves from one to the next.
intptr_t CTextToolBar::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  const int index = ButtonAt(point);
  if (index < 0) return -1;
  const ToolBarButton& button = m_buttons[size_t(index)];
  if (info) {
    info->hwnd = GetSafeHwnd();
    info->uId = button.id;
    info->rect = m_rects[size_t(index)];
    info->lpszText = strdup(button.tip.c_str());  // the tooltip frees it
  }
  return intptr_t(button.id);
}
