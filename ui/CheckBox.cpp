/*
 * Draws a check box and its label from six prepared pictures and keeps the check state itself.
 * Even picture numbers are checked, odd ones unchecked: 0 and 1 plain, 2 and 3 pressed, 4 and 5
 * disabled. Mouse, keyboard, enable and BM_SETCHECK handlers update the flags and pass a number to
 * ShowImage, which draws straight to the window; OnPaint recomposes all six through RebuildImages.
 * The focus frame is drawn over the result by inversion, so m_bFrameDrawn has to match what is on
 * the screen.
 */
#include "ui/CheckBox.h"

#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CCheckBox, CButton)

namespace {
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// Focus frames are on for all check boxes of the program.
constexpr bool kShowFocusFrames = true;
}  // namespace

CCheckBox::CCheckBox(UINT bitmapId, int boxSize)
    : m_nBoxSize(boxSize),
      m_brBackground(std::make_unique<CBrush>(m_crBackground)),
      m_strip(kv::LoadBitmapResource(bitmapId)) {}

CCheckBox::~CCheckBox() = default;

// Only stores the text. It appears with the next paint, which the caller has to bring about; the
// same goes for the background colour.
void CCheckBox::SetLabel(const std::string& label) { m_strLabel = label; }

void CCheckBox::SetBackgroundColor(COLORREF color) {
  m_crBackground = color;
  m_brBackground = std::make_unique<CBrush>(color);
}

void CCheckBox::PreSubclassWindow() {
  m_bBoxRight = (GetStyle() & BS_LEFTTEXT) || (GetExStyle() & WS_EX_RIGHT);
  LOGFONT lf = kv::MakeLogFont("tahoma", -11, FW_NORMAL);
  m_font = std::make_unique<CFont>();
  m_font->CreateFontIndirect(&lf);
  if (!IsWindowEnabled()) {
    // The number is set directly because nothing has been drawn yet; a later BM_SETCHECK changes
    // it to 4 if the box is checked.
    m_bDisabled = true;
    m_nImage = 5;
  }
  // An owner-drawn button keeps no check state in Windows, which is why OnWndMsg answers the check
  // messages from m_bChecked.
  ModifyStyle(0, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

// The strip of the client area that the pictures cover, centred vertically: height 30 with rows of
// 20 gives 5 to 25. A lower window is used whole, and the picture is cut off at the bottom.
CRect CCheckBox::Band() const {
  CRect r;
  GetClientRect(&r);
  if (r.Height() >= m_nRowHeight) {
    r.top += (r.Height() - m_nRowHeight) / 2;
    r.bottom = r.top + m_nRowHeight;
  }
  return r;
}

void CCheckBox::DrawLabel(CDC* dc, int state, int width) {
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  if (m_font) dc->SelectObject(m_font.get());
  CRect r(0, 0, width, m_nRowHeight - 1);
  UINT flags = DT_SINGLELINE | DT_VCENTER;
  if (m_bBoxRight) {
    // Keeps the label clear of the box: at width 100 and box size 13 it ends at 81 with the box on
    // the right, or starts at 18 with the box on the left.
    r.right = width - (m_nBoxSize + 6);
    flags |= DT_RIGHT;
  } else {
    r.left = m_nBoxSize + 5;
  }
  if (state == 4 || state == 5) {
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // colour over it.
    CRect lower = r;
    lower.OffsetRect(1, 1);
    const COLORREF old = dc->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
    dc->DrawText(m_strLabel, &lower, flags);
    dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc->DrawText(m_strLabel, &r, flags);
    dc->SetTextColor(old);
  } else {
    dc->DrawText(m_strLabel, &r, flags);
  }
  CRect measured = r;
  dc->DrawText(m_strLabel, &measured, flags | DT_CALCRECT);
  // Measuring keeps the left edge, so right-aligned text needs moving: an end of 50 in a field
  // ending at 81 shifts by 31.
  if (m_bBoxRight) measured.OffsetRect(r.right - measured.right, 0);
  m_rcText = measured;
  dc->RestoreDC(saved);
}

void CCheckBox::RebuildImages(CDC* reference) {
  {
    CDC probe;
    probe.CreateCompatibleDC(reference);
    if (m_font) probe.SelectObject(m_font.get());
    // The row height has to be known before Band is called, since Band centres by it. It is the
    // larger of text height plus one and box size.
    m_nRowHeight = std::max(probe.GetTextExtent("Dummy").cy + 1, m_nBoxSize);
  }
  const CRect band = Band();
  // A window without width still gets a bitmap one pixel wide.
  const int width = std::max(1, band.Width());
  // The magenta of the strip lets the background through: a mask, white where the
  // strip is magenta, combined by exclusive-or, and, exclusive-or.
  CDC stripDC, maskDC;
  stripDC.CreateCompatibleDC(reference);
  maskDC.CreateCompatibleDC(reference);
  CBitmap* oldStrip = m_strip ? stripDC.SelectObject(m_strip.get()) : nullptr;
  CBitmap mask;
  mask.CreateCompatibleBitmap(reference, m_nBoxSize, m_nBoxSize);
  CBitmap* oldMask = maskDC.SelectObject(&mask);
  for (int i = 0; i < 6; ++i) {
    m_images[i] = std::make_unique<CBitmap>();
    m_images[i]->CreateCompatibleBitmap(reference, width, m_nRowHeight);
    CDC dc;
    dc.CreateCompatibleDC(reference);
    CBitmap* old = dc.SelectObject(m_images[i].get());
    CRect all(0, 0, width, m_nRowHeight);
    dc.FillRect(&all, m_brBackground.get());
    if (m_strip) {
      // The mask is refilled for each picture from its own square of the strip; with box size 13,
      // picture 2 starts at x = 26.
      for (int y = 0; y < m_nBoxSize; ++y)
        for (int x = 0; x < m_nBoxSize; ++x)
          maskDC.SetPixel(x, y, m_strip->GetPixel(i * m_nBoxSize + x, y) == kTransparent ? RGB(255, 255, 255)
                                                                                          : RGB(0, 0, 0));
      const int bx = m_bBoxRight ? width - m_nBoxSize : 0;
      const int by = (m_nRowHeight - m_nBoxSize) / 2;
      // With background B and strip pixel S, a white mask pixel gives B ^ S ^ S = B, and a black
      // one gives 0 ^ S = S. The three steps must keep this order.
      dc.BitBlt(bx, by, m_nBoxSize, m_nBoxSize, &stripDC, i * m_nBoxSize, 0, SRCINVERT);
      dc.BitBlt(bx, by, m_nBoxSize, m_nBoxSize, &maskDC, 0, 0, SRCAND);
      dc.BitBlt(bx, by, m_nBoxSize, m_nBoxSize, &stripDC, i * m_nBoxSize, 0, SRCINVERT);
    }
    DrawLabel(&dc, i, width);
    dc.SelectObject(old);
  }
  // DrawLabel measured within the picture; adding the band's top turns this into the client
  // coordinates that the focus frame needs.
  m_rcText.OffsetRect(0, band.top);
  m_rcText.InflateRect(1, 0);
  maskDC.SelectObject(oldMask);
  if (oldStrip) stripDC.SelectObject(oldStrip);
}

// DrawFocusRect inverts pixels, so a second call at the same place removes the frame. Unforced
// calls act only when focus and frame differ; forced ones are for callers that have just painted
// over the frame or are about to.
void CCheckBox::DrawFocusFrame(bool forced) {
  if (!forced && m_bFocused == m_bFrameDrawn) return;
  CClientDC dc(this);
  dc.DrawFocusRect(&m_rcText);
  m_bFrameDrawn = m_bFocused;
}

void CCheckBox::OnPaint() {
  m_bRebuild = true;
  // Takes the old frame away before painting. Parts outside the update region are not repainted,
  // and without this the call at the end would invert them away.
  if (m_bFocused) DrawFocusFrame(true);
  CPaintDC dc(this);
  if (m_bRebuild) {
    RebuildImages(&dc);
    m_bRebuild = false;
  }
  const CRect band = Band();
  if (m_images[m_nImage]) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(m_images[m_nImage].get());
    dc.BitBlt(band.left, band.top, band.Width(), band.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
  dc.Flush();
  if (m_bFocused) DrawFocusFrame(true);
}

BOOL CCheckBox::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillRect(&r, m_brBackground.get());
  return TRUE;
}

void CCheckBox::ShowImage(int image) {
  if (image == m_nImage) return;
  m_nImage = image;
  // Without a window only the number is kept, and the first paint shows it.
  if (!m_hWnd) return;
  {
    CClientDC dc(this);
    if (!m_images[image]) RebuildImages(&dc);
    const CRect band = Band();
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(m_images[image].get());
    dc.BitBlt(band.left, band.top, band.Width(), band.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
  // The copy above has covered the frame, so it is drawn afresh.
  if (m_bFocused) DrawFocusFrame(true);
}

BOOL CCheckBox::PreTranslateMessage(MSG* msg) {
  // A double click counts as one more press.
  if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(msg);
}

void CCheckBox::OnLButtonDblClk(UINT flags, CPoint point) { CButton::OnLButtonDblClk(flags, point); }

void CCheckBox::OnLButtonDown(UINT flags, CPoint point) {
  m_bTracking = true;
  m_bInside = true;
  ShowImage(PressedImage());
  CButton::OnLButtonDown(flags, point);
}

// While the button is held, leaving the client area shows the plain picture and coming back the
// pressed one. The check state changes only on release.
void CCheckBox::OnMouseMove(UINT flags, CPoint point) {
  if (m_bTracking) {
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point);
    if (m_bInside && !inside) {
      ShowImage(PlainImage());
      m_bInside = false;
    } else if (!m_bInside && inside) {
      ShowImage(PressedImage());
      m_bInside = true;
    }
  }
  CButton::OnMouseMove(flags, point);
}

void CCheckBox::OnLButtonUp(UINT flags, CPoint point) {
  m_bTracking = false;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    // Flipped before the base handles the release, so a click notification sent from there finds
    // the new state.
    m_bChecked = !m_bChecked;
    ShowImage(m_bSpaceDown ? PressedImage() : PlainImage());
  } else if (m_bSpaceDown) {
    ShowImage(PressedImage());
  }
  CButton::OnLButtonUp(flags, point);
}

void CCheckBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_SPACE) {
    // Auto-repeat sends further key-down messages, which are ignored here.
    if (!m_bSpaceDown) {
      m_bSpaceDown = true;
      if (!m_bTracking) ShowImage(PressedImage());
    }
  } else if (m_bSpaceDown) {
    // Any other key cancels the pending press, and releasing the space bar then toggles nothing.
    m_bSpaceDown = false;
    if (!m_bTracking) ShowImage(PlainImage());
  }
  CButton::OnKeyDown(vk, repeat, flags);
}

void CCheckBox::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  if (vk == VK_SPACE && m_bSpaceDown) {
    m_bSpaceDown = false;
    // While the mouse button is also held, the toggle is left to the mouse release.
    if (!m_bTracking) {
      m_bChecked = !m_bChecked;
      ShowImage(PlainImage());
    }
  }
  CButton::OnKeyUp(vk, repeat, flags);
}

void CCheckBox::OnEnable(BOOL enable) {
  if (enable) {
    m_bDisabled = false;
    // The picture number tells the check state: BM_SETCHECK keeps it at 4 or 5 while disabled, so
    // 4 returns to 0 and 5 to 1.
    ShowImage(m_nImage == 4 ? 0 : 1);
  } else {
    m_bDisabled = true;
    ShowImage(m_bChecked ? 4 : 5);
  }
  CButton::OnEnable(enable);
}

void CCheckBox::OnSetFocus(CWnd* oldWnd) {
  m_bFocused = kShowFocusFrames;
  DrawFocusFrame(false);
  CButton::OnSetFocus(oldWnd);
}

void CCheckBox::OnKillFocus(CWnd* newWnd) {
  // This must precede clearing m_bFocused. ShowImage covers the frame and redraws it only while
  // focused; otherwise the unforced call below would draw a stray frame instead of removing one.
  if (m_bSpaceDown) {
    m_bSpaceDown = false;
    ShowImage(PlainImage());
  }
  m_bFocused = false;
  DrawFocusFrame(false);
  CButton::OnKillFocus(newWnd);
}

BOOL CCheckBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == BM_GETCHECK) {
    *result = m_bChecked ? 1 : 0;
    return TRUE;
  }
  if (message == BM_SETCHECK) {
    // Any value other than 1 unchecks the box, so there is no third state.
    if (wParam == 1) {
      m_bChecked = true;
      ShowImage(m_bDisabled ? 4 : Pressed() ? 2 : 0);
    } else {
      m_bChecked = false;
      ShowImage(m_bDisabled ? 5 : Pressed() ? 3 : 1);
    }
    *result = 0;
    return TRUE;
  }
  return CButton::OnWndMsg(message, wParam, lParam, result);
}
