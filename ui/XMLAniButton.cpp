/*
 * Builds animated buttons from skin elements and runs their click sequence. A factory reads the
 * element, loads the pictures and creates the window; from then on the object lives as long as its
 * window. A mouse release starts a control timer, whose ticks advance current_ and redraw until
 * the tick past the last frame posts the command. DrawItem picks the picture from current_ and
 * hover_. The radio variant adds a selected state, set through its group or at the end of the
 * sequence.
 */
#include "ui/XMLAniButton.h"

#include <algorithm>

#include "platform/Text.h"
#include "ui/ControlTimers.h"
#include "ui/Skin.h"
#include "ui/SkinLayout.h"
#include "ui/SkinMenu.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLStatic.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLAniButton, CBitmapButton)
IMPLEMENT_DYNAMIC(CXMLAniRadioButton, CXMLAniButton)

using kv::skin::IntAttr;
using kv::skin::TextAttr;

CXMLAniButton::~CXMLAniButton() = default;

std::string CXMLAniButton::FrameName(const std::string& base, int index) {
  return base + kv::Format("%02d", index) + ".bmp";
}

// Null stands for every failure alike: no skin manager, no current skin, no such file or no valid
// bitmap. Callers store the null and DrawPicture skips it.
std::unique_ptr<CPictureInfo> CXMLAniButton::LoadSkinPicture(const std::string& name) {
  CSkinMgr* mgr = CSkinMgr::GetInstance();
  CSkin* skin = mgr ? mgr->GetCurrentSkin() : nullptr;
  if (!skin) return nullptr;
  size_t size = 0;
  kv::GlobalMemory block = skin->OpenArchiveFile(name, size);
  // The size is handed on as an int, so a larger block is refused before the cast could turn it
  // negative.
  if (!block || size > size_t(INT32_MAX)) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetFromGlobalBmpFile(block, int(size)) || !picture->IsValid()) return nullptr;
  return picture;
}

// A missing file still takes its place in frames_ as a null, so the sequence keeps its length.
// With imageCount_ 0 the list stays empty, which the click and timer handlers take as nothing to
// play.
bool CXMLAniButton::LoadImages() {
  frames_.clear();
  for (int i = 0; i < imageCount_; ++i) frames_.push_back(LoadSkinPicture(FrameName(imageBase_, i)));
  hoverPicture_ = LoadSkinPicture(imageBase_ + "H.bmp");
  current_ = 0;
  return true;
}

bool CXMLAniRadioButton::LoadImages() {
  CXMLAniButton::LoadImages();
  selectedPicture_ = LoadSkinPicture(imageBase_ + "D.bmp");
  return true;
}

// The pictures are loaded before the window exists, so its first paint finds them. On false the
// button stays with the caller, which deletes it.
bool CXMLAniButton::Build(CXMLAniButton* button, CWnd* parent, const XmlElement& element) {
  const CRect rect = kv::skin::RectAttr(element);
  button->SetImageBase(TextAttr(element, "imagebase"));
  button->SetImageCount(std::clamp(IntAttr(element, "imagecount", 0), 0, kMaxFrames));
  button->SetTimerInterval(IntAttr(element, "timer", 0));
  button->LoadImages();
  const std::string title = TextAttr(element, "title");
  if (!button->CButton::Create(title.c_str(), WS_VISIBLE | BS_OWNERDRAW, rect, parent,
                               UINT(IntAttr(element, "id", 0))))
    return false;
  button->SetSkinNode(element);
  return true;
}

CXMLAniButton* CXMLAniButton::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  auto* button = new CXMLAniButton;
  if (!Build(button, parent, element)) {
    delete button;
    return nullptr;
  }
  return button;
}

CXMLAniRadioButton* CXMLAniRadioButton::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  auto* button = new CXMLAniRadioButton;
  if (!Build(button, parent, element)) {
    delete button;
    return nullptr;
  }
  return button;
}

void CXMLAniButton::StartTimer() {
  // A missing or negative "timer" attribute becomes 1 ms, so the cast never sees a negative
  // number.
  kv::ControlTimers::Current().Start(this, kTimerId, unsigned(std::max(1, interval_)));
}

BOOL CXMLAniButton::ApplyLayoutFunction(const CSize& oldParentSize, const CSize& newParentSize) {
  return kv::ApplyControlLayout(this, node_, oldParentSize, newParentSize) ? TRUE : FALSE;
}

void CXMLAniButton::DrawPicture(CDC* dc, const CRect& item, const CPictureInfo* picture) {
  if (!dc || !picture || !picture->IsValid()) return;
  // Copied from the picture's corner, never stretched.
  const int w = std::min(item.Width(), picture->GetWidth()), h = std::min(item.Height(), picture->GetHeight());
  picture->DrawPart(dc, CRect(item.left, item.top, item.left + w, item.top + h), CRect(0, 0, w, h), SRCCOPY);
}

void CXMLAniButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  // Keeps OnTimer from forcing a nested repaint while this one runs.
  painting_ = true;
  // No frames: nothing to show.
  if (current_ < frames_.size()) {
    const CPictureInfo* picture =
        current_ == 0 && hover_ && hoverPicture_ ? hoverPicture_.get() : frames_[current_].get();
    // A hovered idle button without a hover picture draws nothing, not frame 0.
    if (current_ == 0 && hover_ && !hoverPicture_) picture = nullptr;
    DrawPicture(draw->hDC, CRect(draw->rcItem), picture);
  }
  painting_ = false;
}

void CXMLAniRadioButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  // The selected picture replaces only the idle frame; a running sequence shows its frames as
  // usual.
  if (selected_ == 1 && current_ == 0) {
    DrawPicture(draw->hDC, CRect(draw->rcItem), selectedPicture_.get());
    return;
  }
  CXMLAniButton::DrawItem(draw);
}

BOOL CXMLAniButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLAniButton::OnMouseMove(UINT flags, CPoint point) {
  if (g_MouseContext.IsTrackingAvailable()) {
    // One leave request lasts until OnMouseLeave clears tracking_, so later moves neither ask
    // again nor repaint.
    if (!tracking_) {
      g_MouseContext.TrackLeave(this);
      tracking_ = true;
      Invalidate(TRUE);
    }
    hover_ = true;
  }
  CBitmapButton::OnMouseMove(flags, point);
}

void CXMLAniButton::OnMouseLeave() {
  Invalidate(TRUE);
  tracking_ = false;
  hover_ = false;
}

void CXMLAniButton::OnLButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  CBitmapButton::OnLButtonUp(flags, point);
  // Without frames there is no sequence to play and nothing to report.
  if (frames_.empty()) return;
  // A second click during the sequence only sets the flag again: current_ goes on from where it
  // is, and one command is posted at the end.
  clicked_ = true;
  StartTimer();
}

void CXMLAniButton::OnTimer(UINT_PTR) {
  if (frames_.empty()) {
    kv::ControlTimers::Current().Stop(this, kTimerId);
    clicked_ = false;
    return;
  }
  // With three frames, the first two ticks show frames 1 and 2; the third makes current_ 3, stops
  // the timer and returns to frame 0.
  ++current_;
  if (current_ >= frames_.size()) {
    kv::ControlTimers::Current().Stop(this, kTimerId);
    // Runs before the redraw below, so a radio button shows its selected picture as soon as it is
    // idle again.
    OnSequenceEnd();
    current_ = 0;
    if (clicked_) {
      clicked_ = false;
      // Posted, not sent: the parent's handler runs from the message queue, after this tick is
      // done with the object.
      if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), LPARAM(GetSafeHwnd()));
    }
  }
  if (!painting_) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXMLAniButton::OnDestroy() {
  kv::ControlTimers::Current().Stop(this, kTimerId);
  CBitmapButton::OnDestroy();
  frames_.clear();
  hoverPicture_.reset();
}

void CXMLAniButton::PostNcDestroy() {
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}

// With a group, selected_ is left to SelectButton; without one the button selects itself.
bool CXMLAniRadioButton::Select() {
  if (selected_ == 1) return false;
  if (group_) {
    CXMLGroupWnd::SelectButton(group_, this);
  } else {
    selected_ = 1;
  }
  return true;
}

void CXMLAniRadioButton::OnLButtonDown(UINT flags, CPoint point) {
  if (Select()) CXMLAniButton::OnLButtonDown(flags, point);
}

namespace kv {

void RegisterAnimatedButtons() {
  // They follow their window's size as the skin says (the navigation buttons keep to the
  // right end of the caption).
  const auto layout = [](CWnd* control, const CSize& base, const CSize& now) {
    if (auto* button = dynamic_cast<CXMLAniButton*>(control)) button->ApplyLayoutFunction(base, now);
  };
  CXMLControlKind ani;
  ani.create = [](CXMLDibWnd* parent, const XmlElement& element, BOOL) -> CWnd* {
    return CXMLAniButton::CreateFromNode(parent, element);
  };
  ani.layout = layout;
  CXMLDibWnd::RegisterControl("anibutton", std::move(ani));
  CXMLControlKind radio;
  radio.create = [](CXMLDibWnd* parent, const XmlElement& element, BOOL) -> CWnd* {
    return CXMLAniRadioButton::CreateFromNode(parent, element);
  };
  radio.layout = layout;
  CXMLDibWnd::RegisterControl("aniradiobutton", std::move(radio));
}

}  // namespace kv
