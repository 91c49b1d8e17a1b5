/*
 * Draws skinned buttons from picture zones and reports their clicks to the parent window. A
 * factory stores the skin element and the size in the button and then creates the window; OnCreate
 * loads the zones and OnSize fits them to the client area. DrawItem turns the enabled, pushed,
 * hover or check state into a zone index; DrawZoneIndex clamps it, draws that zone and leaves the
 * index in current_, which the text and colour variants read afterwards. Mouse releases post
 * WM_COMMAND, and the repeating variant also posts it from a timer. Each object deletes itself
 * after its window.
 */
#include "ui/XMLBitmapButton.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "ui/ControlTimers.h"
#include "ui/SkinLayout.h"
#include "ui/SkinMenu.h"
#include "ui/XMLGroupWnd.h"

IMPLEMENT_DYNAMIC(CXMLBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CXMLCheckButton, CXMLBitmapButton)
IMPLEMENT_DYNAMIC(CXMLRadioButton, CXMLBitmapButton)
IMPLEMENT_DYNAMIC(CXMLTextRadioButton, CXMLRadioButton)
IMPLEMENT_DYNAMIC(CXMLTimerBitmapButton, CXMLBitmapButton)
IMPLEMENT_DYNAMIC(CXMLTextBitmapButton, CXMLBitmapButton)
IMPLEMENT_DYNAMIC(CXMLColorBitmapButton, CXMLBitmapButton)

using kv::skin::IntAttr;
using kv::skin::TextAttr;

namespace {

// Bits in the result of GetState: 4 while the button is pressed (BST_PUSHED), 8 while it has the
// focus (BST_FOCUS).
constexpr UINT kPushedBit = 4;
constexpr UINT kFocusBit = 8;
constexpr DWORD kOwnerDraw = BS_OWNERDRAW;

// The fallback covers both a missing attribute and one that does not read as a boolean.
bool BoolAttr(const XmlElement& element, const std::string& name, bool fallback) {
  bool value = fallback;
  if (!kv::skin::HasAttr(element, name) || !GetAttributeBool(element, name, value)) return fallback;
  return value;
}

DWORD VisibleStyle(const XmlElement& element) { return BoolAttr(element, "visible", true) ? WS_VISIBLE : 0; }

}  // namespace

// ---- bitmap button ----------------------------------------------------------------------------

bool CXMLBitmapButton::CreateButton(CXMLBitmapButton* button, CWnd* parent, const XmlElement& element,
                                    BOOL asChild, DWORD style) {
  const std::string title = TextAttr(element, "title");
  const CRect rect = kv::skin::RectAttr(element);
  const UINT id = UINT(IntAttr(element, "id", 0));
  // Must be set before the window is created: OnCreate runs inside that call and loads the zones
  // from this element.
  button->SetSkinNode(element);
  button->SetSize(rect.Width(), rect.Height());
  BOOL made = FALSE;
  if (asChild) {
    made = button->CButton::Create(title.c_str(), style, rect, parent, id);
  } else {
    // For a popup, Windows reads the id parameter as a menu handle, so 0 goes here and the "id"
    // attribute is used only for a child.
    made = button->CreateEx(0, "BUTTON", "scroale", style, rect, parent, 0);
  }
  return made != FALSE;
}

// Null means an empty element or a failed creation, after which no object is left behind. On
// success the caller must not delete the button, as PostNcDestroy does that. The other factories
// here follow the same pattern.
CXMLBitmapButton* CXMLBitmapButton::CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLBitmapButton;
  const DWORD style = kOwnerDraw | (asChild ? 0 : WS_POPUP) | VisibleStyle(element);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

namespace {

// Every other pixel of the rectangle light grey: the look of a control that cannot act.
void WashDisabled(CDC* dc, const CRect& rect) {
  // The start shifts by one on odd rows: from left 10, row 0 paints 10, 12, 14 and row 1 paints
  // 11, 13, 15, a checkerboard that leaves half of the zone's pixels visible.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left + (y - rect.top) % 2; x < rect.right; x += 2) dc->SetPixel(x, y, RGB(0xD4, 0xD0, 0xC8));
}

}  // namespace

// current_ is set even without a device context, and -1 means that there is no zone at all. It
// holds the index after clamping: with two zones a wanted 3 is stored as 1, so derived classes
// that test it see the zone in use, not the one asked for.
void CXMLBitmapButton::DrawZoneIndex(LPDRAWITEMSTRUCT draw, int index, bool clip, bool washed) {
  const int count = int(GetZoneCount());
  if (count == 0) {
    current_ = -1;
    return;
  }
  // A skin with fewer zones than states shows its last zone for the missing ones.
  current_ = std::clamp(index, 0, count - 1);
  CDC* dc = draw->hDC;
  if (!dc) return;
  const CRect item(draw->rcItem);
  CRgn* region = clip ? GetZoneRegion() : nullptr;
  if (region) {
    dc->SelectClipRgn(region);
    DrawZone(dc, item);
    if (washed) WashDisabled(dc, item);
    // Clipping is lifted again because derived classes go on drawing on the same device context.
    dc->SelectClipRgn(nullptr);
  } else {
    DrawZone(dc, item);
    if (washed) WashDisabled(dc, item);
  }
}

// Zone 0 is idle, 1 hover, 2 pressed and 3 disabled. Disabled is tested first so that it wins over
// a recorded hover or press. Pressed comes before focus since both bits can be set at once, as in
// 4 + 8 = 12.
void CXMLBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  int index = 0;
  const UINT state = GetState();
  if (!IsWindowEnabled()) {
    index = 3;
  } else if (state == 0) {
    index = hover_ ? 1 : 0;
  } else if (state & kPushedBit) {
    index = 2;
  } else if (state & kFocusBit) {
    index = hover_ ? 1 : 0;
  }
  DrawZoneIndex(draw, index, true);
}

// The position handed to the layout function comes from the skin element, not from the window's
// present place, so repeated resizing does not add up shifts. An element at 10, 20 with a
// GetSize() of 50 x 16 gives the rectangle 10, 20, 60, 36. FALSE means that there is no element or
// no such function, and the window stays where it is.
BOOL CXMLBitmapButton::ApplyLayoutFunction(const CSize& oldParentSize, const CSize& newParentSize) {
  const XmlElement& node = GetSkinNode();
  if (!node) return FALSE;
  const std::string library = TextAttr(node, "layoutdll");
  const std::string function = TextAttr(node, "layoutfn");
  kv::SkinLayoutFn fn = kv::FindSkinLayoutFunction(library, function);
  if (!fn) return FALSE;
  const CRect placed = kv::skin::RectAttr(node);
  const RECT skin{placed.left, placed.top, placed.left + GetSize().cx, placed.top + GetSize().cy};
  const CRect rect(fn(oldParentSize.cx, oldParentSize.cy, newParentSize.cx, newParentSize.cy, skin));
  SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
  return TRUE;
}

// The region is fetched after the zones were resized and becomes the window's shape, so the parts
// outside it neither paint nor take the mouse. Without a window yet there is nothing to shape.
void CXMLBitmapButton::ResizeZones(int width, int height) {
  CXMLWndData::ResizeZones(width, height);
  if (CRgn* region = GetZoneRegion(); region && GetSafeHwnd()) SetWindowRgn(region, TRUE);
}

// Posted, so the mouse handler has finished before the parent reacts, even if the parent closes
// the window in response. The low word of wParam carries the control id, the high word a
// notification code.
void CXMLBitmapButton::PostCommand(WPARAM wParam) {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, wParam, LPARAM(GetSafeHwnd()));
}

int CXMLBitmapButton::OnCreate(LPCREATESTRUCT cs) {
  if (CButton::OnCreate(cs) == -1) return -1;
  if (GetSkinNode()) LoadZones();
  return 0;
}

void CXMLBitmapButton::OnSize(UINT type, int cx, int cy) {
  CButton::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  ResizeZones(client.Width(), client.Height());
}

// TRUE tells Windows that the background is done, so nothing is cleared before DrawItem paints,
// which avoids flicker.
BOOL CXMLBitmapButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLBitmapButton::OnMouseMove(UINT flags, CPoint point) {
  // A disabled button starts no hover. Leave tracking is asked for once per visit: tracking_ stays
  // set until OnMouseLeave, so only the first move repaints.
  if (IsWindowEnabled() && g_MouseContext.IsTrackingAvailable()) {
    if (!tracking_) {
      g_MouseContext.TrackLeave(this);
      tracking_ = true;
      Invalidate(TRUE);
    }
    hover_ = true;
  }
  CButton::OnMouseMove(flags, point);
}

void CXMLBitmapButton::OnMouseLeave() {
  Invalidate(TRUE);
  tracking_ = false;
  hover_ = false;
}

void CXMLBitmapButton::OnLButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  CButton::OnLButtonUp(flags, point);
  // A button that shows disabled runs nothing.
  if (IsWindowEnabled()) PostCommand(WPARAM(GetDlgCtrlID()));
}

void CXMLBitmapButton::OnRButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  CButton::OnRButtonUp(flags, point);
  // The high word 5 lets the parent tell a right click from a left one, whose high word is 0.
  if (IsWindowEnabled()) PostCommand(MAKEWPARAM(GetDlgCtrlID(), 5));
}

void CXMLBitmapButton::PostNcDestroy() {
  // ChildDeleted is given the pointer and so comes before the delete; no member may be used after
  // it.
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}

// ---- check button -----------------------------------------------------------------------------

CXMLCheckButton* CXMLCheckButton::CreateFromNode(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  auto* button = new CXMLCheckButton;
  if (!CreateButton(button, parent, element, TRUE, kOwnerDraw | VisibleStyle(element))) {
    delete button;
    return nullptr;
  }
  return button;
}

// Returns the former state and does not repaint; a caller that wants the change seen at once has
// to invalidate the button.
int CXMLCheckButton::SetCheck(int state) {
  const int old = check_;
  check_ = state;
  return old;
}

void CXMLCheckButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  // Only state 2 draws as checked. Zones 0 and 1 are the unchecked looks without and with hover, 2
  // and 3 the checked ones, so check_ 2 under the mouse gives zone 3.
  const int index = check_ == 2 ? (hover_ ? 3 : 2) : (hover_ ? 1 : 0);
  DrawZoneIndex(draw, index, false);
}

void CXMLCheckButton::OnLButtonDown(UINT flags, CPoint point) {
  // The state flips on the press while the command goes out on the release, so the parent's
  // handler already reads the new value.
  check_ = check_ != 0 ? 0 : 2;
  CXMLBitmapButton::OnLButtonDown(flags, point);
}

// ---- radio buttons ----------------------------------------------------------------------------

CXMLRadioButton* CXMLRadioButton::CreateFromNode(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  auto* button = new CXMLRadioButton;
  if (!CreateButton(button, parent, element, TRUE, kOwnerDraw | VisibleStyle(element))) {
    delete button;
    return nullptr;
  }
  return button;
}

void CXMLRadioButton::Select() {
  // Set here as well as told to the group, so that a button without a group also becomes checked.
  checked_ = 1;
  if (group_) CXMLGroupWnd::SelectButton(group_, this);
}

void CXMLRadioButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  int index = 0;
  const UINT state = GetState();
  const bool disabled = !IsWindowEnabled();
  // Without the count test, the clamp in DrawZoneIndex would turn 4 into the last zone: with four
  // zones that is 3, the checked hover look.
  if (disabled && GetZoneCount() >= 5) {
    index = 4;
  } else if (disabled) {
    // A skin without a zone for the disabled state: the zone of the button's check, greyed
    // over.
    DrawZoneIndex(draw, checked_ ? 2 : 0, true, true);
    return;
  } else if (checked_) {
    // The check outranks pressed and focus, so a checked button keeps its check look while it is
    // held down.
    index = hover_ ? 3 : 2;
  } else if (state == 0) {
    index = hover_ ? 1 : 0;
  } else if (state & kPushedBit) {
    index = 2;
  } else if (state & kFocusBit) {
    index = 1;
  }
  DrawZoneIndex(draw, index, true);
}

void CXMLRadioButton::OnLButtonDown(UINT flags, CPoint point) {
  // Selection comes before the base handler and the command posted on release, so the parent finds
  // the new choice in place.
  Select();
  CXMLBitmapButton::OnLButtonDown(flags, point);
}

void CXMLSkinFont::Create(const XmlElement& element) {
  LOGFONT lf{};
  lf.lfHeight = kv::skin::CoordAttr(element, "fontsize", 0);
  lf.lfWeight = BoolAttr(element, "fontbold", false) ? 700 : 400;
  lf.lfItalic = BoolAttr(element, "fontitalic", false) ? 1 : 0;
  // The face name field holds 31 characters; longer names are cut.
  const std::string face = TextAttr(element, "fontname");
  // The structure starts zeroed and its last byte is not written, so even a cut name stays
  // terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
  font = std::make_unique<CFont>();
  // A font that cannot be created becomes null; DrawText then uses whatever font the device
  // context holds.
  if (!font->CreateFontIndirect(&lf)) font.reset();
}

// Mode, colour and font are put back because the device context belongs to the caller. A font must
// also not stay selected there, since this object may destroy it later.
void CXMLSkinFont::DrawText(CDC* dc, const std::string& text, const CRect& rect, COLORREF color) const {
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(color);
  CFont* oldFont = font ? dc->SelectObject(font.get()) : nullptr;
  CRect r(rect);
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (font) dc->SelectObject(oldFont);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

// Measures with the same flags as DrawText, so the result matches what is drawn. A null button
// gives 0.
int CXMLSkinFont::OverflowPx(CWnd* button, const std::string& text) const {
  return button ? kv::ui::DrawnTextOverflowPx(*button, font.get(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE) : 0;
}

CXMLTextRadioButton* CXMLTextRadioButton::CreateFromNode(CWnd* parent, const XmlElement& element,
                                                         BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLTextRadioButton;
  const DWORD style = kOwnerDraw | (asChild ? 0 : WS_POPUP) | VisibleStyle(element);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

int CXMLTextRadioButton::OnCreate(LPCREATESTRUCT cs) {
  // The base goes first, as it loads the zones; its -1 aborts the creation before a font is made.
  if (CXMLRadioButton::OnCreate(cs) == -1) return -1;
  textColor_ = COLORREF(IntAttr(GetSkinNode(), "textcolor", 0));
  font_.Create(GetSkinNode());
  return 0;
}

void CXMLTextRadioButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  // The zone is painted first because the text goes on top of it.
  CXMLRadioButton::DrawItem(draw);
  font_.DrawText(draw->hDC, GetWindowText(), CRect(draw->rcItem), IsWindowEnabled() ? textColor_ : 0xBBBBBB);
}

// ---- auto-repeat button -----------------------------------------------------------------------

CXMLTimerBitmapButton* CXMLTimerBitmapButton::CreateFromNode(CWnd* parent, const XmlElement& element,
                                                             BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLTimerBitmapButton;
  // This variant is created visible whatever its "visible" attribute says. WS_CLIPSIBLINGS keeps
  // it from painting over sibling windows that overlap it.
  const DWORD style = kOwnerDraw | WS_CLIPSIBLINGS | WS_VISIBLE | (asChild ? 0 : WS_POPUP);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

// A held button posts one command per tick, and the base class adds one on release if the button
// is enabled: a hold spanning three ticks gives four. A click shorter than kRepeatMs gives just
// the one.
void CXMLTimerBitmapButton::OnLButtonDown(UINT flags, CPoint point) {
  CXMLBitmapButton::OnLButtonDown(flags, point);
  kv::ControlTimers::Current().Start(this, kTimerId, kRepeatMs);
}

void CXMLTimerBitmapButton::OnLButtonUp(UINT flags, CPoint point) {
  CXMLBitmapButton::OnLButtonUp(flags, point);
  kv::ControlTimers::Current().Stop(this, kTimerId);
}

void CXMLTimerBitmapButton::OnTimer(UINT_PTR id) {
  if (id == kTimerId) {
    PostCommand(WPARAM(GetDlgCtrlID()));
    return;
  }
  CXMLBitmapButton::OnTimer(id);
}

void CXMLTimerBitmapButton::OnDestroy() {
  // The window can go away between press and release, so the timer is stopped here too; no tick
  // may reach a destroyed button.
  kv::ControlTimers::Current().Stop(this, kTimerId);
  CXMLBitmapButton::OnDestroy();
}

// ---- text button ------------------------------------------------------------------------------

CXMLTextBitmapButton* CXMLTextBitmapButton::CreateFromNode(CWnd* parent, const XmlElement& element,
                                                           BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLTextBitmapButton;
  const DWORD style = kOwnerDraw | (asChild ? 0 : WS_POPUP) | VisibleStyle(element);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

int CXMLTextBitmapButton::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLBitmapButton::OnCreate(cs) == -1) return -1;
  const XmlElement& node = GetSkinNode();
  // COLORREF keeps red in its lowest byte, so the default 255 is pure red, while the text radio
  // button's default 0 is black.
  textColor_ = COLORREF(IntAttr(node, "textcolor", 255));
  font_.Create(node);
  const int minSize = kv::skin::CoordAttr(node, "textminsize", 0);
  int textWidth = 0;
  if (CDC* dc = GetDC()) {
    CFont* old = font_.font ? dc->SelectObject(font_.font.get()) : nullptr;
    CRect r(0, 0, 0, 0);
    // DT_CALCRECT only computes the rectangle and paints nothing. The button's own font is
    // selected for it, so the width is that of the text as DrawItem will show it.
    dc->DrawText(GetWindowText(), &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    textWidth = r.Width();
    if (font_.font) dc->SelectObject(old);
    ReleaseDC(dc);
  }
  // "textminsize" is the text width that the button's given width already allows for; a wider text
  // adds the difference. A client width of 80, a minimum of 50 and a text of 70 give 80 + 70 - 50
  // = 100. Without the attribute the minimum is 0, and the whole text width is added.
  if (minSize < textWidth) {
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() + textWidth - minSize;
    // The base size changes first because SetWindowPos sends WM_SIZE, and OnSize resizes the zones
    // right then.
    ChangeBaseSize(width, client.Height());
    SetWindowPos(nullptr, 0, 0, width, client.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  return 0;
}

void CXMLTextBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CXMLBitmapButton::DrawItem(draw);
  // Relies on the base call having set current_. Zone 3 is the disabled look; with fewer than four
  // zones current_ cannot reach 3, and the text keeps its own colour.
  font_.DrawText(draw->hDC, GetWindowText(), CRect(draw->rcItem), current_ == 3 ? 0xDDDDDD : textColor_);
}

// ---- colour button ----------------------------------------------------------------------------

CXMLColorBitmapButton* CXMLColorBitmapButton::CreateFromNode(CWnd* parent, const XmlElement& element,
                                                             BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLColorBitmapButton;
  const DWORD style = kOwnerDraw | (asChild ? 0 : WS_POPUP) | VisibleStyle(element);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

// colorZones_ matches the picture zones by position: the child at index 2 of COLORZONES colours
// zone 2. A child without units therefore still gets an empty entry. A skin without COLORZONES is
// no error: the list stays empty and the result is that of the base load.
bool CXMLColorBitmapButton::LoadZones() {
  const bool result = CXMLWndData::LoadZones();
  colorZones_.clear();
  XmlCollection children = ::GetChildren(GetSkinNode());
  XmlElement colorZones = children ? GetChildItemByName(children, "COLORZONES") : XmlElement();
  if (!colorZones) return result;
  XmlCollection zones = ::GetChildren(colorZones);
  const long count = zones ? GetChildCount(zones) : 0;
  for (long i = 0; i < count; ++i) {
    auto zone = std::make_unique<CXMLZoneBase>(this);
    XmlCollection units = ::GetChildren(GetChildItem(zones, i));
    const long unitCount = units ? GetChildCount(units) : 0;
    for (long u = 0; u < unitCount; ++u) {
      XmlElement unit = GetChildItem(units, u);
      if (kv::EqualsNoCase(GetTagName(unit), "unit")) zone->LoadZoneUnit(unit);
    }
    colorZones_.push_back(std::move(zone));
  }
  return result;
}

void CXMLColorBitmapButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CXMLBitmapButton::DrawItem(draw);
  // current_ is -1 when there are no zones, which is tested before the cast would make it a huge
  // index. Zones beyond the end of colorZones_ get no colour.
  if (current_ < 0 || size_t(current_) >= colorZones_.size() || !draw->hDC) return;
  for (auto& unit : colorZones_[size_t(current_)]->units) draw->hDC->FillSolidRect(&unit->skin, color_);
}

// ---- registration -----------------------------------------------------------------------------

namespace kv {

void RegisterSkinnedButtons() {
  // The kinds added below all derive from CXMLBitmapButton, so one cast to that base serves each
  // of them.
  auto layout = [](CWnd* control, const CSize& base, const CSize& now) {
    if (auto* button = dynamic_cast<CXMLBitmapButton*>(control)) button->ApplyLayoutFunction(base, now);
  };
  auto add = [&](const char* name, auto create) {
    CXMLControlKind kind;
    kind.create = create;
    kind.layout = layout;
    CXMLDibWnd::RegisterControl(name, std::move(kind));
  };
  add("bmpbutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL c) -> CWnd* {
    return CXMLBitmapButton::CreateFromNode(p, e, c);
  });
  add("colorbmpbutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL c) -> CWnd* {
    return CXMLColorBitmapButton::CreateFromNode(p, e, c);
  });
  add("textbmpbutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL c) -> CWnd* {
    return CXMLTextBitmapButton::CreateFromNode(p, e, c);
  });
  add("textradiobutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL c) -> CWnd* {
    return CXMLTextRadioButton::CreateFromNode(p, e, c);
  });
  // The check and radio kinds are created as children in any case, so the flag is dropped. Their
  // factories take the element before the parent.
  add("checkbutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* {
    return CXMLCheckButton::CreateFromNode(e, p);
  });
  add("radiobutton", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* {
    return CXMLRadioButton::CreateFromNode(e, p);
  });
}

}  // namespace kv
