/*
 * Builds a scroll bar window from a skin element with two arrow buttons and a thumb, and turns
 * what happens to them into scroll messages for the parent. Arrow clicks are sent at once and
 * leave the position alone, so the owner answers with SetPos; track clicks and thumb moves are
 * posted with the new position. The range is kept both here, to convert clicks into positions, and
 * in the thumb. Whenever the bar changes size, the thumb's pixel range has to be computed again.
 */
#include "ui/XMLScrollBar.h"

#include "platform/Text.h"
#include "ui/SkinLayout.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLSliderButton.h"

IMPLEMENT_DYNAMIC(CXMLScrollBar, CXMLDibWnd)

using kv::skin::IntAttr;
using kv::skin::RectAttr;
using kv::skin::TextAttr;

namespace {

// A missing part or one without a window counts as 0 by 0, so the track arithmetic works without
// further checks.
CSize WindowSizeOf(const CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd()) return CSize(0, 0);
  CRect rect;
  wnd->GetWindowRect(&rect);
  return rect.Size();
}

}  // namespace

CXMLSliderButton* CreateSliderButtonFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  const std::string title = TextAttr(element, "title");
  const CRect rect = RectAttr(element);
  auto* thumb = new CXMLSliderButton;
  // Set before Create, so the node and size are already there for messages that arrive during
  // creation.
  thumb->SetSkinNode(element);
  const UINT id = UINT(IntAttr(element, "id", 0));
  thumb->SetSize(rect.Width(), rect.Height());
  if (!thumb->CButton::Create(title.c_str(), BS_OWNERDRAW | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, parent,
                              id)) {
    delete thumb;
    return nullptr;
  }
  return thumb;
}

CXMLSliderButton* AdoptSliderButton(CXMLDibWnd* host, const XmlElement& element) {
  CXMLSliderButton* thumb = CreateSliderButtonFromNode(host, element);
  if (thumb) host->AdoptControl(thumb, element, nullptr, false);
  return thumb;
}

CXMLScrollBar* CXMLScrollBar::CreateFromNode(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  const std::string title = TextAttr(element, "title");
  const CRect rect = RectAttr(element);
  auto* bar = new CXMLScrollBar;
  bar->SetSkinNode(element);
  bar->SetSize(rect.Width(), rect.Height());
  // A failed Create may already have destroyed the object along with its window. The destructor
  // reports that through this flag, so the object is not deleted a second time.
  bool deleted = false;
  bar->deletedFlag_ = &deleted;
  if (!bar->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent,
                   UINT(IntAttr(element, "id", 0)))) {
    if (!deleted) delete bar;
    return nullptr;
  }
  // The flag is a local of this function; a pointer left behind would make the destructor write to
  // a dead stack frame.
  bar->deletedFlag_ = nullptr;
  return bar;
}

CXMLScrollBar::~CXMLScrollBar() {
  if (deletedFlag_) *deletedFlag_ = true;
}

int CXMLScrollBar::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPSIBLINGS);
  if (GetToolTipCtrl().Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | WS_VISIBLE)) GetToolTipCtrl().Activate(TRUE);
  if (!GetSkinNode()) return 0;
  LoadZones();
  vertical_ = kv::skin::FlagAttr(GetSkinNode(), "orientation", false);
  CreateControls();
  // With a skin node, both arrows and the thumb are required. Returning -1 makes the window
  // creation fail, so a bar built from a skin never lacks one of them.
  if (!decrement_ || !increment_ || !thumb_) return -1;
  thumb_->SetVertical(vertical_);
  SetRange(0, 100);
  const CSize size = WindowSizeOf(this);
  UpdatePixelRange(size.cx, size.cy);
  return 0;
}

// Tag names are compared in lower case. A timer button's control id decides which arrow it is; one
// with another id is adopted but plays no part in scrolling.
CWnd* CXMLScrollBar::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  if (!element) return nullptr;
  const std::string name = kv::ToLower(GetTagName(element));
  if (name == "timerbmpbutton") {
    CXMLTimerBitmapButton* button = CXMLTimerBitmapButton::CreateFromNode(this, element, asChild);
    if (!button) return nullptr;
    AdoptControl(button, element, nullptr, true);
    if (button->GetDlgCtrlID() == kDecrementId) decrement_ = button;
    if (button->GetDlgCtrlID() == kIncrementId) increment_ = button;
    return button;
  }
  if (name == "sliderbutton") {
    CXMLSliderButton* thumb = AdoptSliderButton(this, element);
    if (thumb) thumb_ = thumb;
    return thumb;
  }
  return nullptr;
}

// The thumb travels from the end of the first arrow to the point where it touches the second. A
// vertical bar 200 pixels high with arrows of 16 and a thumb of 30 gives the range 16 to 154.
void CXMLScrollBar::UpdatePixelRange(int barWidth, int barHeight) {
  if (!thumb_) return;
  const CSize dec = WindowSizeOf(decrement_), inc = WindowSizeOf(increment_), thumb = WindowSizeOf(thumb_);
  if (vertical_)
    thumb_->SetPixelRange(dec.cy, barHeight - inc.cy - thumb.cy);
  else
    thumb_->SetPixelRange(dec.cx, barWidth - inc.cx - thumb.cx);
}

void CXMLScrollBar::SetRange(int minimum, int maximum) {
  rangeMin_ = minimum;
  rangeMax_ = maximum;
  if (thumb_) thumb_->SetRange(minimum, maximum);
}

void CXMLScrollBar::SetPos(int position) {
  pos_ = position;
  if (thumb_) thumb_->SetPosQuietly(position);
}

BOOL CXMLScrollBar::ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize) {
  const XmlElement& node = GetSkinNode();
  RECT out;
  if (!kv::ApplySkinLayout(TextAttr(node, "layoutdll"), TextAttr(node, "layoutfn"), parentSkinSize.cx,
                           parentSkinSize.cy, parentNewSize.cx, parentNewSize.cy, RectAttr(node), out))
    return FALSE;
  if (GetSafeHwnd())
    SetWindowPos(nullptr, out.left, out.top, out.right - out.left, out.bottom - out.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Uses the computed rectangle, so the range is also set when the bar has no window to measure.
  UpdatePixelRange(out.right - out.left, out.bottom - out.top);
  return TRUE;
}

void CXMLScrollBar::OnLayoutChanged() {
  CXMLDibWnd::OnLayoutChanged();
  const CSize size = WindowSizeOf(this);
  UpdatePixelRange(size.cx, size.cy);
  // Sets the thumb's current position again, since the same value belongs to a different pixel
  // once the range has changed.
  if (thumb_) thumb_->SetPosQuietly(thumb_->GetPos());
}

BOOL CXMLScrollBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // A high word of 0 is a button click. Other notifications and ids go to the base class.
  if (HIWORD(wParam) == 0 && (id == kDecrementId || id == kIncrementId)) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(ScrollMessage(),
                          MAKEWPARAM(id == kDecrementId ? kArrowDecrementCode : kArrowIncrementCode, 0), 0);
    return TRUE;
  }
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CXMLScrollBar::OnLButtonDown(UINT flags, CPoint point) {
  const CSize dec = WindowSizeOf(decrement_), inc = WindowSizeOf(increment_);
  CRect client;
  GetClientRect(&client);
  const int track = vertical_ ? client.Height() - dec.cy - inc.cy : client.Width() - dec.cx - inc.cx;
  // Also keeps the division below from dividing by zero.
  if (track <= 0) {
    // No track between the arrows: nothing to point at.
    CXMLDibWnd::OnLButtonDown(flags, point);
    return;
  }
  const int along = vertical_ ? point.y - dec.cy : point.x - dec.cx;
  // Scales the distance from the first arrow to the range, in 64 bits so the product cannot
  // overflow. For a range of 0 to 100, a vertical bar of 232 pixels and arrows of 16, the track is
  // 200, and a click at y = 116 gives 100 * 100 / 200 = 50.
  const int position = int((long long)(rangeMax_ - rangeMin_) * along / track) + rangeMin_;
  SetPos(position);
  // The base handler may destroy the bar. The handle is kept in a local so that this can be
  // checked without touching members.
  const HWND self = GetSafeHwnd();
  CXMLDibWnd::OnLButtonDown(flags, point);
  if (!IsWindow(self)) return;
  if (CWnd* parent = GetParent())
    parent->PostMessage(ScrollMessage(), MAKEWPARAM(SB_THUMBTRACK, position), LPARAM(GetSafeHwnd()));
}

LRESULT CXMLScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The thumb reports its position in wParam. It is passed on by posting, so the parent reacts
  // only after this handler has returned.
  if (message == WM_SLIDERBUTTON_POS) {
    if (CWnd* parent = GetParent())
      parent->PostMessage(ScrollMessage(), MAKEWPARAM(SB_THUMBTRACK, int(wParam)), LPARAM(GetSafeHwnd()));
    return 0;
  }
  return CXMLDibWnd::WindowProc(message, wParam, lParam);
}
