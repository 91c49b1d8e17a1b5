/*
 * Shows a popup sized to its text that deletes itself once its window is gone. Texts, margins and
 * title gap are set first; ShowTip then splits the text into lines, measures the box and creates
 * the window, and painting uses the same lines and box. The close button and a left click both end
 * in DestroyWindow, after which PostNcDestroy deletes the object. A tip must therefore be created
 * with `new` and not be touched after it closes. Showing a visible tip again replaces only the
 * window and keeps the object.
 */
#include "ui/KVXTTipWindow.h"

#include <algorithm>

#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"

IMPLEMENT_DYNAMIC(CKVXTTipWindow, CWnd)

namespace {
constexpr UINT kCheckBitmap = 739;

void Frame(CDC* dc, const CRect& r, COLORREF color) {
  // Right and bottom edges are exclusive in a CRect, so the last strips start one pixel before
  // them and the border stays inside `r`.
  const CRect edges[] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const CRect& e : edges) dc->FillSolidRect(&e, color);
}

const char* const kCheckLabel = "Diese Meldung nicht mehr anzeigen";
}  // namespace

CKVXTTipWindow::CKVXTTipWindow() : textColor_(GetSysColor(COLOR_INFOTEXT)), check_(kCheckBitmap, 13) {}

CKVXTTipWindow::~CKVXTTipWindow() {
  // Runs during destruction, so the callback should only drop its pointer and not call into the
  // tip.
  if (onDestroyed_) onDestroyed_();
}

void CKVXTTipWindow::MakeFonts() {
  // Both MeasureBox and OnCreate come here, and the first call makes the fonts for the life of the
  // object.
  if (font_) return;
  LOGFONT lf{};
  // A negative height asks for a character height of 11 pixels, not counting the internal leading.
  lf.lfHeight = -11;
  lf.lfWeight = 400;
  font_ = std::make_unique<CFont>();
  font_->CreateFontIndirect(&lf);
  lf.lfWeight = 700;
  boldFont_ = std::make_unique<CFont>();
  boldFont_->CreateFontIndirect(&lf);
}

// Call this before ShowTip, which derives the lines and the box from the text. A redraw alone does
// not measure again.
void CKVXTTipWindow::SetTexts(const std::string& title, const std::string& text, BOOL redraw) {
  title_ = title;
  text_ = text;
  if (redraw && GetSafeHwnd()) Invalidate();
}

// Smaller values are raised to 3, so (0, 5) gives margins of 3 and 5.
void CKVXTTipWindow::SetTextMargins(int cx, int cy) { margins_ = CSize(std::max(cx, 3), std::max(cy, 3)); }

void CKVXTTipWindow::SetTitleGap(int gap) { titleGap_ = std::max(gap, 2); }

// Needs lines_ to be split already; `point` becomes the top left corner. With the default margins
// (20, 10) and gap 18, a title of 80 x 14 and one text line of 120 x 14 give a width of 120 + 40 =
// 160 and a height of 14 + 18 + 20 + 14 = 66.
void CKVXTTipWindow::MeasureBox(CPoint point) {
  MakeFonts();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont* old = dc.SelectObject(boldFont_.get());
  const CSize titleSize = title_.empty() ? CSize(0, 0) : dc.GetTextExtent(title_);
  dc.SelectObject(font_.get());
  CSize textSize(0, 0);
  if (lines_.empty()) {
    textSize = dc.GetTextExtent(text_);
  } else {
    for (const std::string& line : lines_) {
      // An empty line still takes a line's height.
      const CSize s = dc.GetTextExtent(line.empty() ? std::string(" ") : line);
      textSize.cx = std::max(textSize.cx, line.empty() ? 0 : s.cx);
      textSize.cy += s.cy;
    }
  }
  dc.SelectObject(old);
  const int width = std::max(textSize.cx, titleSize.cx) + 2 * margins_.cx;
  const int titleRow = title_.empty() ? 0 : titleSize.cy + titleGap_;
  const int height = titleRow + 2 * margins_.cy + textSize.cy;
  box_ = CRect(point.x, point.y, point.x + width, point.y + height);
}

BOOL CKVXTTipWindow::ShowTip(CPoint point, CWnd* parent, int style, unsigned delay, BOOL center) {
  lines_.clear();
  // Text without a line feed leaves lines_ empty and is measured and drawn whole. "a\n\nb" gives
  // "a", "" and "b", and a trailing line feed adds an empty last line.
  if (text_.find('\n') != std::string::npos) {
    size_t start = 0;
    for (size_t lf; (lf = text_.find('\n', start)) != std::string::npos; start = lf + 1)
      lines_.push_back(text_.substr(start, lf - start));
    lines_.push_back(text_.substr(start));
  }
  parent_ = parent;
  style_ = style;
  if (GetSafeHwnd()) {
    // The old window goes, the object stays: it is shown again at once.
    reshowing_ = true;
    // PostNcDestroy runs before this returns, so without the flag the object would delete itself
    // in the middle of ShowTip.
    DestroyWindow();
    reshowing_ = false;
  }
  MeasureBox(point);
  // Centring is horizontal only: a box 160 wide at x = 300 moves to 220 and its top stays.
  if (center) box_.OffsetRect(-box_.Width() / 2, 0);
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_CLASSDC | CS_SAVEBITS, 0, background_);
  if (!CreateEx(0, cls, "", WS_POPUP, box_.left, box_.top, box_.Width(), box_.Height(),
                parent ? parent->GetSafeHwnd() : nullptr, 0))
    return FALSE;
  // Up to here the box was in screen coordinates; OnPaint needs it relative to the client area.
  box_ = CRect(0, 0, box_.Width(), box_.Height());
  // Shown without activation, so the user's current window keeps the focus.
  ShowWindow(SW_SHOWNOACTIVATE);
  if (delay != 0) {
    delay_ = delay;
  } else {
    SetCapture();
  }
  return TRUE;
}

int CKVXTTipWindow::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  MakeFonts();
  SetFont(font_.get(), FALSE);
  CRect client;
  GetClientRect(&client);
  close_.Create("x", WS_CHILD | WS_VISIBLE, CRect(client.right - 30, client.top + 5, client.right - 15, client.top + 20),
                this, kCloseId);
  check_.SetLabel(kCheckLabel);
  check_.Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, client.top + 8, 350, client.top + 23), this,
                kCheckId);
  // The check box's label area reaches under the close button: the button stays on top.
  close_.BringWindowToTop();
  return 0;
}

int CKVXTTipWindow::FirstLineY() const {
  // The gap counts from the title's top, not its bottom. With the defaults the title is drawn at
  // 12 and the first line at 10 + 18 + 2 = 30; without a title the line moves up to 10 - 5 + 2 =
  // 7.
  return margins_.cy + (title_.empty() ? -(margins_.cy / 2) : titleGap_) + 2;
}

void CKVXTTipWindow::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(textColor_);
  dc->FillSolidRect(&box_, background_);
  Frame(dc, box_, GetSysColor(COLOR_3DDKSHADOW));
  if (style_ == 1) {
    CRect inner = box_;
    inner.DeflateRect(1, 1);
    Frame(dc, inner, GetSysColor(COLOR_BTNSHADOW));
  }
  CFont* old = dc->SelectObject(boldFont_.get());
  dc->TextOut(margins_.cx, margins_.cy + 2, title_);
  dc->SelectObject(font_.get());
  const int y0 = FirstLineY();
  if (lines_.empty()) {
    dc->TextOut(margins_.cx, y0, text_);
  } else {
    // One height serves for all lines because they share a font; a space stands in for an empty
    // first line, as in MeasureBox.
    const int h = dc->GetTextExtent(lines_[0].empty() ? std::string(" ") : lines_[0]).cy;
    for (size_t i = 0; i < lines_.size(); ++i) dc->TextOut(margins_.cx, y0 + int(i) * h, lines_[i]);
  }
  dc->SelectObject(old);
  // CS_CLASSDC makes the windows of this class share one device context, so changed colours and
  // modes would carry over into later painting.
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  EndPaint(&ps);
}

// OnPaint fills the whole box itself, and erasing first would only cause flicker.
BOOL CKVXTTipWindow::OnEraseBkgnd(CDC*) { return FALSE; }

void CKVXTTipWindow::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  // Nothing may follow this call, because the object has been deleted by the time it returns.
  DestroyWindow();
}

void CKVXTTipWindow::OnTimer(UINT_PTR id) {
  if (id == kTimerId) {
    KillTimer(kTimerId);
    DestroyWindow();
    return;
  }
  CWnd::OnTimer(id);
}

BOOL CKVXTTipWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCloseId:
      DestroyWindow();
      return TRUE;
    case kCheckId:
      kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", check_.IsChecked() ? 1 : 0);
      return TRUE;
    default:
      return CWnd::OnCommand(wParam, lParam);
  }
}

void CKVXTTipWindow::PostNcDestroy() {
  // The last message of the window has been handled here, so the object can go, unless ShowTip is
  // just replacing the window.
  if (!reshowing_) delete this;
}
