/*
 * Hosts a thumb and turns its drag messages into scroll messages for another window.
 * CreateFromNode makes the window, the thumb arrives through CreateControlFromNode, and OnCreate
 * then gives it its axis, value range and pixel range. From then on the thumb holds the current
 * position, and pos_ is the answer only when there is no thumb.
 */
#include "ui/XMLSliderWnd.h"

#include "platform/Text.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderButton.h"

IMPLEMENT_DYNAMIC(CXMLSliderWnd, CXMLDibWnd)

CXMLSliderWnd* CXMLSliderWnd::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  const CRect rect = kv::skin::RectAttr(element);
  auto* slider = new CXMLSliderWnd;
  // Set before Create, because OnCreate reads the orientation from it.
  slider->SetSkinNode(element);
  if (!slider->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent,
                      UINT(kv::skin::IntAttr(element, "id", 0)))) {
    // Its creation never fails after WM_NCCREATE, so the window never had a final destroy.
    delete slider;
    return nullptr;
  }
  return slider;
}

CWnd* CXMLSliderWnd::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  if (!element) return nullptr;
  const std::string name = kv::ToLower(GetTagName(element));
  if (name == "bmpbutton") {
    CXMLBitmapButton* button = CXMLBitmapButton::CreateFromNode(this, element, TRUE);
    if (!button) return nullptr;
    AdoptControl(button, element, nullptr, true);
    return button;
  }
  if (name == "sliderbutton") {
    CXMLSliderButton* thumb = AdoptSliderButton(this, element);
    // A failed creation leaves an earlier thumb in place.
    if (thumb) thumb_ = thumb;
    return thumb;
  }
  (void)asChild;
  return nullptr;
}

int CXMLSliderWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  if (GetToolTipCtrl().GetSafeHwnd()) GetToolTipCtrl().SetMaxTipWidth(400);
  if (!GetSkinNode()) return 0;
  vertical_ = kv::skin::FlagAttr(GetSkinNode(), "orientation", false);
  if (thumb_) {
    thumb_->SetVertical(vertical_);
    SetRange(0, 100);
    CRect self, thumb;
    GetWindowRect(&self);
    thumb_->GetWindowRect(&thumb);
    // The leading edge can travel the window's length less the thumb's: 0 to 180 for a width of
    // 200 and a thumb of 20.
    thumb_->SetPixelRange(0, vertical_ ? self.Height() - thumb.Height() : self.Width() - thumb.Width());
  }
  return 0;
}

void CXMLSliderWnd::SetRange(int minimum, int maximum) {
  rangeMin_ = minimum;
  rangeMax_ = maximum;
  if (thumb_) thumb_->SetRange(minimum, maximum);
}

int CXMLSliderWnd::GetPos() const { return thumb_ ? thumb_->GetPos() : pos_; }

void CXMLSliderWnd::SetPos(int position) {
  pos_ = position;
  if (thumb_) thumb_->SetPos(position);
}

LRESULT CXMLSliderWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SLIDERBUTTON_POS) {
    // notifyWnd_ is used as stored, so SetNotifyWindow must clear it before that window's object
    // goes away. A value of 40 is posted with 5 in the low word and 40 in the high word.
    CWnd* target = notifyWnd_ ? notifyWnd_ : GetParent();
    if (target)
      target->PostMessage(vertical_ ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, int(wParam)),
                          LPARAM(GetSafeHwnd()));
    return 0;
  }
  return CXMLDibWnd::WindowProc(message, wParam, lParam);
}
