/*
 * Turns a slider into a round dial with a pointer. The base slider holds the position;
 * SetPosFromPoint turns a mouse point into a position and DisplayedAngle turns the position back
 * into an angle for painting. Both apply the range, m_nZero and m_bInverted, so they must be
 * changed together. RecalcLayout supplies the centre and radius that painting and mouse handling
 * rely on. Mouse and key input is reported to the parent as WM_HSCROLL.
 */
#include "ui/RoundSliderCtrl.h"

#include <cmath>
#include <cstdio>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/DrawHelpers.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CRoundSliderCtrl, CSliderCtrl)

namespace {

// Degrees to radians for the pointer. Not 180 / pi: the dial has always used this
// divisor, and the pointer's pixels depend on it.
constexpr double kDegreesPerRadianOfPointer = 57.28922656997943;
constexpr double kPi = 3.141592653589793;

// The point at `angle` degrees (clockwise from 12 o'clock) and `distance` from `from`.
CPoint DialPoint(CPoint from, double angle, int distance) {
  // Screen y grows downwards, so the cosine is subtracted. Fractions are cut: from (60, 60), angle
  // 0 and distance 50 give (60, 10), but 90 degrees gives (109, 60).
  const double rad = angle / kDegreesPerRadianOfPointer;
  return CPoint(int(from.x + distance * std::sin(rad)), int(from.y - distance * std::cos(rad)));
}

// Wraps `pos` into [lo, hi] by whole periods of hi + 1 - lo.
int WrapDialPosition(int pos, int lo, int hi) {
  // With 0 to 359 the period is 360, so 365 becomes 5 and -10 becomes 350. Without the test below,
  // an inverted range could loop forever.
  const int period = hi + 1 - lo;
  if (period <= 0) return lo;
  while (pos < lo) pos += period;
  while (pos > hi) pos -= period;
  return pos;
}

}  // namespace

CRoundSliderCtrl::CRoundSliderCtrl() = default;
CRoundSliderCtrl::~CRoundSliderCtrl() = default;

void CRoundSliderCtrl::SetTextFormat(const std::string& format) { m_strText = format; }
std::string CRoundSliderCtrl::GetTextFormat() const { return m_strText; }

std::string CRoundSliderCtrl::FormatText() {
  if (m_strText.empty()) return {};
  const long pos = GetPos();
  // The first call only measures. The buffer gets one more character for the terminator, which is
  // trimmed afterwards. The format must suit a single long, such as "%ld".
  const int n = std::snprintf(nullptr, 0, m_strText.c_str(), pos);
  if (n <= 0) return {};
  std::string out(size_t(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), m_strText.c_str(), pos);
  out.resize(size_t(n));
  return out;
}

void CRoundSliderCtrl::SetZeroAngle(int angle) { m_nZero = angle; }
int CRoundSliderCtrl::GetZeroAngle() const { return m_nZero; }
void CRoundSliderCtrl::SetCounterClockwise(bool counterClockwise) { m_bInverted = counterClockwise; }
bool CRoundSliderCtrl::IsCounterClockwise() const { return m_bInverted; }

// One position per degree. Used both for a control that is created and for one that is subclassed.
void CRoundSliderCtrl::SetUpDial() {
  SetRange(0, 359, FALSE);
  SetLineSize(1);
  SetPageSize(10);
  RecalcLayout();
}

void CRoundSliderCtrl::PreSubclassWindow() {
  CSliderCtrl::PreSubclassWindow();
  SetUpDial();
}

BOOL CRoundSliderCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  // The window does not exist yet; the dial is set up once it does (OnCreate).
  return CSliderCtrl::PreCreateWindow(cs);
}

int CRoundSliderCtrl::OnCreate(LPCREATESTRUCT cs) {
  const int r = CSliderCtrl::OnCreate(cs);
  if (r != -1) SetUpDial();
  return r;
}

// The dial fills the largest square at the top left: a client of 100 by 80 gives side 80 and
// centre (40, 40). The window lets go of the old region before that region is deleted.
void CRoundSliderCtrl::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int side = std::min(client.Width(), client.Height());
  m_ptCenter = CPoint(side / 2, side / 2);
  m_nRadius = side / 2 - (m_nKnobRadius + 1);
  SetWindowRgn(nullptr, FALSE);
  m_rgn.DeleteObject();
  m_rgn.CreateEllipticRgn(0, 0, side, side);
  SetWindowRgn(&m_rgn, TRUE);
  SetPos(0);
  Invalidate(TRUE);
}

// With a range of 0 to 99 and zero angle 0, position 25 gives 25 * 360 / 100 = 90 degrees, or 270
// when inverted. The remainder can be negative for a zero angle below -360, hence the correction.
int CRoundSliderCtrl::DisplayedAngle() const {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  const int period = hi + 1 - lo;
  if (period <= 0) return 0;
  int a = ((GetPos() - lo) * 360 / period + m_nZero + 360) % 360;
  if (a < 0) a += 360;
  if (m_bInverted) a = 360 - a;
  return a;
}

// Measures clockwise from 12 o'clock. An offset of (30, -30) gives 90 - 45 = 45 degrees; (-30, 30)
// has the same quotient, so the left half adds 180 and gives 225. Returns false when the position
// stays the same, so that callers send no notification.
bool CRoundSliderCtrl::SetPosFromPoint(CPoint point) {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  double dx = point.x - m_ptCenter.x;
  const double dy = point.y - m_ptCenter.y;
  if (m_bInverted) dx = -dx;
  double angle = 0;
  if (dx != 0) angle = 90 - std::atan(-dy / dx) * 180 / kPi;
  if ((dx == 0 && dy >= 0) || dx < 0) angle += 180;
  angle -= m_nZero;
  while (angle < 0) angle += 360;
  while (angle >= 360) angle -= 360;
  const int pos = lo + int(angle * (hi + 1 - lo) / 360);
  if (pos == GetPos()) return false;
  SetPos(pos);
  Invalidate(FALSE);
  return true;
}

// Posted, so the parent handles it later; the position packed in is the one at the time of the
// call, and it has 16 bits of room.
void CRoundSliderCtrl::Notify(UINT code) {
  CWnd* parent = GetParent();
  if (!parent) return;
  parent->PostMessage(WM_HSCROLL, MAKEWPARAM(code, GetPos()), LPARAM(GetSafeHwnd()));
}

void CRoundSliderCtrl::RedrawNow() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void CRoundSliderCtrl::OnSize(UINT type, int cx, int cy) {
  CSliderCtrl::OnSize(type, cx, cy);
  RecalcLayout();
}

BOOL CRoundSliderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

COLORREF CRoundSliderCtrl::RimColor(CPoint centre, int x, int y, COLORREF upperLeft, COLORREF lowerRight) {
  const double q = std::atan2(double(y - centre.y), double(x - centre.x));
  double t = -q - 2.356;
  if (t < -3.1415) t += 6.293;
  if (t > 3.1415) t = 6.293 - t;
  // The weight is 1 towards the upper left, where t is 0, about 0 at the lower right, and one half
  // at the other two diagonals, so the colours blend around the rim.
  const double w = (std::cos(t) + 1) / 2;
  auto mix = [w](int a, int b) { return int(w * a + (1 - w) * b); };
  return RGB(mix(GetRValue(upperLeft), GetRValue(lowerRight)), mix(GetGValue(upperLeft), GetGValue(lowerRight)),
             mix(GetBValue(upperLeft), GetBValue(lowerRight)));
}

// Computes one eighth of the circle in integers and mirrors each point eight ways. Radius 3 yields
// (3, 0), (3, 1) and (2, 2), then stops as x falls below y. A negative radius draws nothing.
void CRoundSliderCtrl::DrawShadedCircle(CDC* dc, int radius, COLORREF upperLeft, COLORREF lowerRight) const {
  const int cx = m_ptCenter.x, cy = m_ptCenter.y;
  auto plot = [&](int px, int py) { dc->SetPixelV(px, py, RimColor(m_ptCenter, px, py, upperLeft, lowerRight)); };
  int x = radius, y = 0, e = -radius;
  while (x >= y) {
    plot(cx + x, cy + y);
    plot(cx + y, cy + x);
    plot(cx - y, cy + x);
    plot(cx - x, cy + y);
    plot(cx - x, cy - y);
    plot(cx - y, cy - x);
    plot(cx + y, cy - x);
    plot(cx + x, cy - y);
    const int h = e + 2 * y + 1;
    if (h < 0) {
      e = h;
    } else {
      e = h - 2 * (x - 1);
      --x;
    }
    ++y;
  }
}

void CRoundSliderCtrl::OnPaint() {
  CPaintDC paintDc(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paintDc);
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(&paintDc, std::max(1, int(client.Width())), std::max(1, int(client.Height())));
  CBitmap* oldBitmap = mem.SelectObject(&buffer);
  CDC* dc = &mem;

  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));

  // The outer pair is darker at the upper left and the inner pair lighter there, which makes the
  // rim look like a groove.
  DrawShadedCircle(dc, m_nRadius, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
  DrawShadedCircle(dc, m_nRadius - 1, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
  DrawShadedCircle(dc, m_nRadius - 3, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  DrawShadedCircle(dc, m_nRadius - 4, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));

  const bool enabled = IsWindowEnabled() != FALSE;
  const std::string text = FormatText();
  if (!text.empty()) {
    CFont* oldFont = nullptr;
    CWnd* parent = GetParent();
    if (CFont* font = parent ? parent->GetFont() : nullptr) oldFont = dc->SelectObject(font);
    const CSize size = dc->GetTextExtent(text);
    const CPoint at(m_ptCenter.x - size.cx / 2, m_ptCenter.y - size.cy / 2 - 15);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    if (enabled)
      dc->TextOut(at.x, at.y, text);
    else
      DrawState(dc, at, size, text, DST_PREFIXTEXT | DSS_DISABLED);
    dc->SetBkMode(oldMode);
    if (oldFont) dc->SelectObject(oldFont);
  }

  const COLORREF pointerColor = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  CPen pen(PS_SOLID, 1, pointerColor);
  CBrush brush(pointerColor);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->SelectObject(&brush);
  const double angle = DisplayedAngle();
  const CPoint tip = DialPoint(m_ptCenter, angle, m_nRadius);
  // 155 and 205 are 180 minus and plus 25, so both corners of the arrowhead lie back from the tip,
  // 25 degrees to each side of the pointer.
  const CPoint left = DialPoint(tip, angle + 155, m_nPointerHead);
  const CPoint right = DialPoint(tip, angle + 205, m_nPointerHead);
  dc->MoveTo(m_ptCenter);
  dc->LineTo(tip);
  dc->BeginPath();
  dc->MoveTo(tip);
  dc->LineTo(left);
  dc->LineTo(right);
  dc->CloseFigure();
  dc->EndPath();
  dc->StrokeAndFillPath();
  // Pen and brush are local and are destroyed before the memory context, so they are selected out
  // first.
  dc->SelectObject(oldPen);
  if (auto* b = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(b);

  paintDc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldBitmap);
}

// The base class is not called for the press that starts a drag, so the slider's own thumb
// tracking stays out of it.
void CRoundSliderCtrl::OnLButtonDown(UINT flags, CPoint point) {
  if (m_bDragging) {
    CSliderCtrl::OnLButtonDown(flags, point);
    return;
  }
  m_bDragging = true;
  m_bDragChanged = false;
  SetCapture();
  SetFocus();
  if (SetPosFromPoint(point)) {
    m_bDragChanged = true;
    Notify(TB_THUMBTRACK);
  }
  RedrawNow();
}

void CRoundSliderCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bDragging) {
    CSliderCtrl::OnMouseMove(flags, point);
    return;
  }
  if (SetPosFromPoint(point)) {
    m_bDragChanged = true;
    Notify(TB_THUMBTRACK);
    RedrawNow();
  }
}

void CRoundSliderCtrl::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_bDragging) {
    CSliderCtrl::OnLButtonUp(flags, point);
    return;
  }
  m_bDragging = false;
  ReleaseCapture();
  if (SetPosFromPoint(point)) {
    Notify(TB_THUMBTRACK);
    m_bDragChanged = true;
  }
  // The final position is reported once, and only if the drag changed it at some point; a click on
  // the current position reports nothing.
  if (m_bDragChanged) {
    Notify(TB_THUMBPOSITION);
    m_bDragChanged = false;
  }
  RedrawNow();
}

// Moves past either end wrap round: with the default steps, page down from 355 gives 365 and so 5,
// and left from 0 gives 359. Home and End are swallowed.
void CRoundSliderCtrl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  int lo = 0, hi = 0;
  GetRange(lo, hi);
  int pos = GetPos();
  UINT code = 0;
  switch (vk) {
    case VK_PRIOR:
      pos -= GetPageSize();
      code = TB_PAGEUP;
      break;
    case VK_NEXT:
      pos += GetPageSize();
      code = TB_PAGEDOWN;
      break;
    case VK_LEFT:
    case VK_UP:
      pos -= GetLineSize();
      code = TB_LINEUP;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      pos += GetLineSize();
      code = TB_LINEDOWN;
      break;
    case VK_HOME:
    case VK_END:
      return;
    default:
      CSliderCtrl::OnKeyDown(vk, repeat, flags);
      return;
  }
  // The position is set before Notify, which reads it back for the message.
  SetPos(WrapDialPosition(pos, lo, hi));
  RedrawNow();
  Notify(code);
}

// Ends what OnKeyDown began for the same keys; Home and End started nothing, so they send nothing.
void CRoundSliderCtrl::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      Notify(TB_ENDTRACK);
      break;
    case VK_HOME:
    case VK_END:
      break;
    default:
      CSliderCtrl::OnKeyUp(vk, repeat, flags);
      break;
  }
}
