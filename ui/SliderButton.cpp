/*
 * Splits the thumb's picture into a shape mask and a colour half at loading, then merges both with
 * the host's background each time the button is drawn. SetPos turns a value into an edge position,
 * dragging turns an edge position into a value; both go through range_ and report to the host's
 * parent. The window must have its final size before the picture is loaded, because that size
 * decides where the halves are split.
 */
#include "ui/SliderButton.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Resources.h"

IMPLEMENT_DYNAMIC(CSliderButton, CBitmapButton)

namespace {

// Lowers each of the three channels by depth and stops at 0; the top byte comes out as 0. With
// depth 30, 0x00501040 becomes 0x00320022: 80 gives 50, 16 gives 0 and 64 gives 34.
uint32_t DarkenedPixel(uint32_t pixel, int depth) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = int((pixel >> shift) & 0xFF) - depth;
    out |= uint32_t(channel < 1 ? 0 : channel) << shift;
  }
  return out;
}

// Bitmap pixels as 0x00BBGGRR, rows top-down.
std::vector<uint32_t> PixelsOf(const CBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint32_t> bgra(size_t(w) * size_t(h));
  // The negative height asks for the rows top-down, the order in which the mask and the
  // composition index them.
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  if (w <= 0 || h <= 0 || bitmap.GetDIBits(0, h, bgra.data(), bih) != h) return {};
  // The rows hold blue, green, red, unused: swap into a COLORREF's order.
  for (uint32_t& p : bgra) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  return bgra;
}

}  // namespace

bool CSliderButton::LoadFromName(const std::string& baseName) {
  // The pressed, focused and disabled names ("D", "F", "X") are never drawn.
  m_bitmap = kv::LoadBitmapResource(baseName + "U");
  m_bitmapSel.reset();
  m_bitmapFocus.reset();
  m_bitmapDisabled.reset();
  mask_.clear();
  colors_.clear();
  CRect client(0, 0, 0, 0);
  // Without a window the size stays 0 by 0, the mask comes out empty and Compose leaves the
  // background as it is.
  if (GetSafeHwnd()) GetClientRect(&client);
  pictureWidth_ = client.Width();
  pictureHeight_ = client.Height();
  if (!m_bitmap) return true;
  const std::vector<uint32_t> all = PixelsOf(*m_bitmap);
  const int w = m_bitmap->Width(), h = m_bitmap->Height();
  if (all.empty()) return true;
  mask_.assign(size_t(pictureWidth_) * size_t(pictureHeight_), 0);
  colors_.assign(mask_.size(), 0);
  for (int y = 0; y < pictureHeight_; ++y)
    for (int x = 0; x < pictureWidth_; ++x) {
      const size_t at = size_t(y) * size_t(pictureWidth_) + size_t(x);
      // Outside the picture: an empty mask (black) and no colour.
      if (y < h && x < w) mask_[at] = uint8_t((all[size_t(y) * size_t(w) + size_t(x)] >> 16) & 0xFF);
      // The colour half begins one thumb width to the right: for a thumb 12 wide, the colour of x
      // = 3 is read at x = 15 of the picture. A narrower picture leaves the missing colours black.
      if (y < h && x + pictureWidth_ < w) colors_[at] = all[size_t(y) * size_t(w) + size_t(x + pictureWidth_)];
    }
  return true;
}

void CSliderButton::SetRange(int minimum, int maximum) { range_.SetRange(minimum, maximum); }

int CSliderButton::GetLeadingEdge() const { return kv::ThumbLeadingEdge(*this, false); }

bool CSliderButton::MoveEdgeTo(int edge) { return kv::MoveThumbEdge(*this, edge, false, true); }

// Posted, so the receiver handles it after the current mouse or position call. The whole value
// travels in wParam, not a scroll code and position packed into its two words as in an ordinary
// WM_VSCROLL.
void CSliderButton::Notify() {
  CWnd* host = GetParent();
  if (CWnd* target = host ? host->GetParent() : nullptr)
    target->PostMessage(WM_VSCROLL, WPARAM(pos_), LPARAM(GetSafeHwnd()));
}

void CSliderButton::SetPos(int value) {
  if (value < range_.rangeMin || value > range_.rangeMax) {
    pos_ = value < range_.rangeMin ? range_.rangeMin : range_.rangeMax;
    return;
  }
  pos_ = value;
  MoveEdgeTo(range_.PixelOf(value));
  Notify();
}

void CSliderButton::OnLButtonDown(UINT flags, CPoint point) {
  // Kept in the thumb's own client coordinates, which travel along with the thumb.
  dragStart_ = point;
  dragging_ = true;
  CBitmapButton::OnLButtonDown(flags, point);
}

void CSliderButton::OnMouseMove(UINT flags, CPoint point) {
  if (dragging_) {
    // The point is relative to the thumb, so its distance from the grab point is what the edge
    // still has to move. An edge at 40, grabbed at x = 5 with the mouse now at x = 9, goes to 44;
    // after that move the same mouse position reads 5 again.
    const int edge = range_.ClampPixel(GetLeadingEdge() + point.x - dragStart_.x);
    const bool moved = MoveEdgeTo(edge);
    pos_ = range_.ValueOf(edge);
    if (moved) Notify();
  }
  CBitmapButton::OnMouseMove(flags, point);
}

void CSliderButton::OnLButtonUp(UINT flags, CPoint point) {
  dragging_ = false;
  CBitmapButton::OnLButtonUp(flags, point);
}

// DrawItem covers the whole item, so erasing first would only add flicker.
BOOL CSliderButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CSliderButton::OnDestroy() {
  mask_.clear();
  colors_.clear();
  m_bitmap.reset();
  CBitmapButton::OnDestroy();
}

void CSliderButton::Compose(std::vector<uint32_t>& pixels, int width, int height) const {
  // The mask fits only the size measured at loading; at another size the background stays
  // untouched.
  const bool picture = width == pictureWidth_ && height == pictureHeight_ && !mask_.empty();
  if (!picture || pixels.size() < mask_.size()) return;
  for (size_t i = 0; i < mask_.size(); ++i) {
    const uint8_t m = mask_[i];
    if (m == 0)
      pixels[i] = 0;
    else if (m == 128 || m == 132)
      pixels[i] = DarkenedPixel(pixels[i], kShadowDepth);
    // Where the mask is 0 the pixel was just cleared, so OR puts in the plain thumb colour.
    // Elsewhere the colour half has to be black, or it would tint the shadow and the background.
    pixels[i] |= colors_[i];
  }
}

void CSliderButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC) return;
  const CRect item(draw->rcItem);
  const int w = item.Width(), h = item.Height();
  if (w <= 0 || h <= 0) return;
  CDC composition;
  composition.CreateCompatibleDC(draw->hDC);
  CBitmap buffer;
  buffer.CreateBitmap(w, h);
  CBitmap* old = composition.SelectObject(&buffer);
  auto* host = dynamic_cast<CSliderButtonHost*>(GetParent());
  if (CDC* background = host ? host->GetBackgroundDC() : nullptr) {
    // The thumb's place in host coordinates picks the piece of background that lies under it.
    CRect under;
    GetWindowRect(&under);
    GetParent()->ScreenToClient(&under);
    composition.BitBlt(0, 0, w, h, background, under.left, under.top, SRCCOPY);
  }
  // The copy must be finished and the bitmap out of the DC before its bits are read.
  composition.Flush();
  composition.SelectObject(old);
  std::vector<uint32_t> pixels = PixelsOf(buffer);
  Compose(pixels, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) draw->hDC->SetPixel(item.left + x, item.top + y, pixels[size_t(y) * size_t(w) + size_t(x)]);
}
