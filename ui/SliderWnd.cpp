/*
 * Holds two child windows that each keep a bitmap selected in a memory DC. The slider window
 * paints that bitmap as its background and passes positions and ranges on to the thumb it owns.
 * The resize window stands in during a resize, then gives its rectangle to its parent and destroys
 * itself. Both build their drawing objects in OnCreate and release them in OnDestroy, putting the
 * DC's former bitmap back first.
 */
#include "ui/SliderWnd.h"

#include "foundation/GraphicsHelpers.h"
#include "platform/ui/PaintDC.h"

namespace {
constexpr int kSliderRangeMax = 100;
}  // namespace

// ---- slider window ------------------------------------------------------------------

CSliderWnd::CSliderWnd() = default;

CSliderWnd::~CSliderWnd() {
  // Done here while the object is still a CSliderWnd; from the base destructor, virtual calls
  // would no longer reach this class's OnDestroy.
  if (m_hWnd) DestroyWindow();
}

int CSliderWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_pMemDC = std::make_unique<CDC>();
  m_pBitmap = std::make_unique<CBitmap>();
  CClientDC screen(this);
  // Returning -1 makes the creation of the window fail, so a slider without its background or its
  // thumb does not come into being.
  if (!LoadResourceBitmap(*m_pBitmap, "EFFECT_GRADATION", &screen)) return -1;
  m_pMemDC->CreateCompatibleDC(&screen);
  m_pOldBitmap = m_pMemDC->SelectObject(m_pBitmap.get());
  if (!CreateThumb()) return -1;
  return 0;
}

void CSliderWnd::OnDestroy() {
  // A bitmap still selected in a DC cannot be deleted, so the former one goes back before either
  // is released.
  if (m_pMemDC && m_pOldBitmap) m_pMemDC->SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_pMemDC.reset();
  m_pBitmap.reset();
  m_pThumb.reset();
  CWnd::OnDestroy();
}

void CSliderWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_pMemDC) return;
  CRect client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), m_pMemDC.get(), 0, 0, SRCCOPY);
}

// The thumb is kept in a local pointer until everything has succeeded; on failure it is destroyed
// on return and m_pThumb stays null.
bool CSliderWnd::CreateThumb() {
  m_pThumb.reset();
  auto thumb = std::make_unique<CSliderButton>();
  if (!thumb->Create("", WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, IDC_SLIDER_THUMB))
    return false;
  // The size has to be set before LoadFromName, which measures the client area to split the
  // picture. The button was created empty and hidden and is shown only once it can draw itself.
  thumb->SetWindowPos(nullptr, 0, 8, 12, 20, SWP_NOZORDER);
  if (!thumb->LoadFromName("BTN_SCROLL")) return false;
  thumb->SetRange(0, kSliderRangeMax);
  thumb->ShowWindow(SW_SHOW);
  thumb->SetRange(0, kSliderRangeMax);
  m_pThumb = std::move(thumb);
  return true;
}

// Before the thumb exists, and after OnDestroy, positions and ranges are dropped without notice.
void CSliderWnd::SetPos(int pos) {
  if (m_pThumb) m_pThumb->SetPos(pos);
}

void CSliderWnd::OffsetPos(int delta) {
  if (m_pThumb) m_pThumb->SetPos(m_pThumb->GetPos() + delta);
}

// Here -1 means that there is no thumb.
int CSliderWnd::GetPos() const { return m_pThumb ? m_pThumb->GetPos() : -1; }

void CSliderWnd::SetRange(int low, int high) {
  if (m_pThumb) m_pThumb->SetRange(low, high);
}

// ---- resize window ---------------------------------------------------------------------

CResizeWnd::~CResizeWnd() { ReleaseMemory(); }

int CResizeWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  CClientDC screen(this);
  m_pMemDC = std::make_unique<CDC>();
  m_pMemDC->CreateCompatibleDC(&screen);
  m_pBitmap = std::make_unique<CBitmap>();
  // At least one pixel each way, so a window created empty still has a bitmap to select. The
  // bitmap keeps this size when the window grows later.
  m_pBitmap->CreateCompatibleBitmap(&screen, std::max(1, client.Width()), std::max(1, client.Height()));
  m_pOldBitmap = m_pMemDC->SelectObject(m_pBitmap.get());
  return 0;
}

// Runs from OnDestroy and again from the destructor; the cleared pointers make the second run do
// nothing.
void CResizeWnd::ReleaseMemory() {
  if (m_pMemDC && m_pOldBitmap) m_pMemDC->SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_pBitmap.reset();
  m_pMemDC.reset();
}

void CResizeWnd::OnDestroy() {
  ReleaseMemory();
  CWnd::OnDestroy();
}

void CResizeWnd::OnPaint() {
  // Nothing is drawn: the window only stands in while the main window is resized.
  CPaintDC dc(this);
}

BOOL CResizeWnd::DrawCorners(const std::string& topLeft, const std::string& topRight, const std::string& bottomRight,
                             const std::string& bottomLeft) {
  if (!m_pMemDC) return FALSE;
  CRect client;
  GetClientRect(&client);
  CClientDC screen(this);
  const std::string* names[] = {&topLeft, &topRight, &bottomRight, &bottomLeft};
  for (int corner = 0; corner < 4; ++corner) {
    CBitmap bitmap;
    int w = 0, h = 0;
    // A missing picture ends the call with FALSE, but the corners before it are already in the
    // memory bitmap.
    if (!LoadResourceBitmapEx(bitmap, *names[corner], &screen, &w, &h)) return FALSE;
    // Corners run clockwise from the top left, so 1 and 2 lie on the right, 2 and 3 at the bottom.
    // In a client area of 200 by 100, a 16 by 16 picture for corner 2 lands at (184, 84).
    const int x = (corner == 1 || corner == 2) ? client.Width() - w : 0;
    const int y = (corner == 2 || corner == 3) ? client.Height() - h : 0;
    CDC source;
    source.CreateCompatibleDC(&screen);
    CBitmap* old = source.SelectObject(&bitmap);
    m_pMemDC->BitBlt(x, y, w, h, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  return TRUE;
}

void CResizeWnd::OnNcLButtonDown(UINT hitTest, CPoint screenPoint) {
  if (CWnd* main = GetParent()) main->GetWindowRect(&m_rcMainWnd);
  CWnd::OnNcLButtonDown(hitTest, screenPoint);
}

void CResizeWnd::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  CRect rect;
  GetWindowRect(&rect);
  if (CWnd* main = GetParent()) main->MoveWindow(&rect, TRUE);
  DestroyWindow();
}
