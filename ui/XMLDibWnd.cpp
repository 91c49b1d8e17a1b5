/*
 * Runs a skinned window: creates its controls from the skin element, keeps them in a list, moves
 * them with the window and shows those of the current zone. Creation makes the controls first and
 * then loads the zones, since the fallback for zones without controls is built from the child
 * list. A size message fits the zones and the window region, then lays out the children against
 * the skin's size. A shared map from child to owner lets a control that deletes itself leave the
 * list, and DeleteChildren disposes of whatever remains. Windows made here must come from new,
 * because the final destroy message deletes them.
 */
#include "ui/XMLDibWnd.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/Text.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Static.h"
#include "ui/SkinLayout.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"

IMPLEMENT_DYNAMIC(CXMLDibWnd, CWnd)

namespace {

using kv::skin::IntAttr;
using kv::skin::TextAttr;

// Keys are lower case; registering, removing and looking up all convert the name first, so element
// names match in any case.
std::map<std::string, CXMLControlKind>& Kinds() {
  static std::map<std::string, CXMLControlKind> kinds;
  return kinds;
}

CXMLDibWnd::WindowCreator& PlainCreator() {
  static CXMLDibWnd::WindowCreator creator = &CXMLDibWnd::CreatePlainChildWindow;
  return creator;
}

// Which skinned window's child list holds a child, so that a child deleting itself can
// leave it. Everything runs on the user-interface thread.
std::unordered_map<CWnd*, CXMLDibWnd*>& ListOwners() {
  static std::unordered_map<CWnd*, CXMLDibWnd*> owners;
  return owners;
}

CRect SkinRect(const XmlElement& element) { return kv::skin::RectAttr(element); }

}  // namespace

CXMLDibWnd::CXMLDibWnd() = default;

CXMLDibWnd::~CXMLDibWnd() {
  // Children go first, while the list and the radio groups they are entered in still exist.
  DeleteChildren();
  // Deleted by someone else than its final destroy: still leave the parent's list.
  ChildDeleted(this);
}

void CXMLDibWnd::RegisterControl(const std::string& elementName, CXMLControlKind kind) {
  Kinds()[kv::ToLower(elementName)] = std::move(kind);
}

void CXMLDibWnd::UnregisterControl(const std::string& elementName) { Kinds().erase(kv::ToLower(elementName)); }

void CXMLDibWnd::SetPlainWindowCreator(WindowCreator creator) {
  // An empty creator restores the default, so the stored one is never empty when
  // CreateControlFromNode calls it.
  PlainCreator() = creator ? std::move(creator) : WindowCreator(&CXMLDibWnd::CreatePlainChildWindow);
}

CWnd* CXMLDibWnd::CreatePlainChildWindow(CXMLDibWnd* parent, const XmlElement& element) {
  auto* wnd = new CXMLDibWnd;
  return CreateSkinnedChild(wnd, parent, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? wnd : nullptr;
}

// Takes over wnd: on false the object has been deleted and the caller must drop its pointer. On
// true the window owns itself until its final destroy message.
bool CXMLDibWnd::CreateSkinnedChild(CXMLDibWnd* wnd, CWnd* parent, const XmlElement& element, DWORD style) {
  // The element and the size must be set before Create, because OnCreate runs inside it and reads
  // both for the controls and the default zones.
  wnd->SetSkinNode(element);
  const CRect rect = SkinRect(element);
  wnd->SetSize(rect.Width(), rect.Height());
  const std::string title = TextAttr(element, "title");
  if (!wnd->Create(nullptr, title.c_str(), style, rect, parent, UINT(IntAttr(element, "id", 0)))) {
    // Never had a window: it cannot have deleted itself.
    delete wnd;
    return false;
  }
  return true;
}

// ---- the child list ----------------------------------------------------------------------

void CXMLDibWnd::AddChild(CWnd* child, const CXMLControlKind* kind) {
  ChildEntry entry;
  entry.wnd = child;
  // A child without a kind counts as self-deleting and has no layout function. This holds for
  // "window" elements and for controls adopted with a null kind.
  entry.selfDeleting = kind ? kind->selfDeleting : true;
  if (kind) entry.layout = kind->layout;
  children_.push_back(std::move(entry));
  ListOwners()[child] = this;
}

// Also takes the child out of the radio groups, which hold plain pointers and would otherwise keep
// one to a deleted control.
void CXMLDibWnd::RemoveChildEntry(CWnd* child) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [child](const ChildEntry& e) { return e.wnd == child; }),
                  children_.end());
  for (auto& group : radioGroups_) {
    auto& m = group->members;
    m.erase(std::remove(m.begin(), m.end(), child), m.end());
  }
}

// May be called more than once for the same child: the first call removes the map entry, later
// ones find nothing and return. Final destroy handlers and destructors can therefore both call it.
void CXMLDibWnd::ChildDeleted(CWnd* child) {
  auto& owners = ListOwners();
  auto it = owners.find(child);
  if (it == owners.end()) return;
  CXMLDibWnd* owner = it->second;
  owners.erase(it);
  owner->RemoveChildEntry(child);
}

// Each entry leaves the list and the owner map before its child is destroyed. The child's own
// ChildDeleted call then finds nothing to remove, and the loop starts afresh from the front, so
// children that disappear along with another one do no harm.
void CXMLDibWnd::DeleteChildren() {
  while (!children_.empty()) {
    ChildEntry entry = std::move(children_.front());
    children_.erase(children_.begin());
    if (!entry.wnd) continue;
    ListOwners().erase(entry.wnd);
    if (entry.selfDeleting && entry.wnd->GetSafeHwnd()) {
      // Its final destroy deletes it.
      entry.wnd->DestroyWindow();
    } else {
      // Reached by children whose kind does not delete itself and by self-deleting ones without a
      // window, for which no destroy message would come.
      delete entry.wnd;
    }
  }
  for (auto& group : radioGroups_) group->members.clear();
}

// Children without a window are included, unlike in CXMLDialog's list, so callers check the handle
// themselves where they need one.
std::vector<CWnd*> CXMLDibWnd::GetChildList() const {
  std::vector<CWnd*> out;
  for (const ChildEntry& e : children_)
    if (e.wnd) out.push_back(e.wnd);
  return out;
}

// When several children share an id, the first in creation order is returned.
CWnd* CXMLDibWnd::FindChildById(int id) const {
  for (const ChildEntry& e : children_)
    if (e.wnd && e.wnd->GetSafeHwnd() && e.wnd->GetDlgCtrlID() == id) return e.wnd;
  return nullptr;
}

// ---- the control factory ------------------------------------------------------------------

BOOL CXMLDibWnd::CreateControls() {
  // Follows document order. An element that makes nothing is passed over, and the result is TRUE
  // all the same.
  kv::skin::ForEachChild(skinNode_, [this](const XmlElement& child) { CreateControlFromNode(child, TRUE); });
  return TRUE;
}

// Null does not always mean failure: "zones" belongs to LoadZones, and the two group elements do
// their work without yielding a window. A control that is returned has already been entered in the
// child list.
CWnd* CXMLDibWnd::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  if (!element) return nullptr;
  const std::string name = kv::ToLower(GetTagName(element));
  if (name == "zones") return nullptr;
  if (name == "radiowndgroup") {
    CreateRadioGroup(element);
    return nullptr;  // a group is no window; it is kept in the radio-group list
  }
  if (name == "wndgroup") {
    CreateGroupWindow(element);
    return nullptr;
  }
  CWnd* created = nullptr;
  const CXMLControlKind* kind = nullptr;
  bool tooltip = true;
  if (name == "window") {
    // An empty or absent "type" selects the replaceable plain creator, any other value the typed
    // one.
    created = TextAttr(element, "type").empty() ? PlainCreator()(this, element) : CreateWindowFromNode(element);
  } else if (name == "scrollview") {
    created = CreateWindowFromNode(element);
  } else {
    auto it = Kinds().find(name);
    if (it == Kinds().end() || !it->second.create) return nullptr;
    // Points into the map; std::map keeps its elements in place when others are added, so the
    // pointer survives a registration made during creation.
    kind = &it->second;
    tooltip = kind->tooltip;
    created = kind->create(this, element, asChild);
  }
  if (!created) return nullptr;
  AdoptControl(created, element, kind, tooltip);
  return created;
}

void CXMLDibWnd::AdoptControl(CWnd* control, const XmlElement& element, const CXMLControlKind* kind, bool tooltip) {
  AddChild(control, kind);
  const std::string tip = TextAttr(element, "tooltip");
  // The tooltip window is made in OnCreate; a control adopted before that, or after its creation
  // failed, simply gets no tip.
  if (tooltip && !tip.empty() && toolTip_.GetSafeHwnd()) toolTip_.AddTool(control, tip);
}

// Members go through the ordinary factory, so the child list holds them as well and governs their
// deletion; the group only refers to them.
CXMLRadioGroupWnd* CXMLDibWnd::CreateRadioGroup(const XmlElement& element) {
  if (!element) return nullptr;
  auto group = std::make_unique<CXMLRadioGroupWnd>();
  group->node = element;
  XmlCollection children = ::GetChildren(element);
  const long count = children ? GetChildCount(children) : 0;
  for (long i = 0; i < count; ++i) {
    CWnd* control = CreateControlFromNode(GetChildItem(children, i), TRUE);
    if (!control) continue;
    // Members keep this raw pointer. The group is allocated on its own, so its address stays the
    // same when radioGroups_ grows.
    if (auto* member = dynamic_cast<CXMLRadioGroupMember*>(control)) member->SetRadioGroup(group.get());
    group->members.push_back(control);
  }
  radioGroups_.push_back(std::move(group));
  return radioGroups_.back().get();
}

CWnd* CXMLDibWnd::CreateWindowFromNode(const XmlElement& element) {
  // The base knows one kind of typed window: the frame of a scroll view.
  if (!element || !kv::EqualsNoCase(GetTagName(element), "window")) return nullptr;
  // Only a "window" element of class "scrollviewframe" gets through; a "scrollview" element has
  // already been turned down by the tag test above.
  if (!kv::EqualsNoCase(TextAttr(element, "class"), "scrollviewframe")) return nullptr;
  auto* frame = new CXMLScrollViewFrame;
  return CreateSkinnedChild(frame, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? frame : nullptr;
}

// ---- layout --------------------------------------------------------------------------------

BOOL CXMLDibWnd::ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize) {
  const std::string library = TextAttr(skinNode_, "layoutdll");
  const std::string function = TextAttr(skinNode_, "layoutfn");
  RECT out;
  // The calculation starts from the skin's rectangle, not from the current position, so repeated
  // resizing does not add up rounding errors. The result is used only when the call reports
  // success.
  if (!kv::ApplySkinLayout(library, function, parentSkinSize.cx, parentSkinSize.cy, parentNewSize.cx,
                           parentNewSize.cy, SkinRect(skinNode_), out))
    return FALSE;
  if (GetSafeHwnd())
    SetWindowPos(nullptr, out.left, out.top, out.right - out.left, out.bottom - out.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Passes each child the skin's size and the new size. For a window 200 by 100 in the skin that
// becomes 300 by 100, base stays 200 by 100 on this and later resizes, so each layout is worked
// out afresh.
void CXMLDibWnd::MoveChildren(int width, int height) {
  const CSize base = GetSize(), now(width, height);
  // A layout may create or destroy windows; walk a copy.
  const std::vector<ChildEntry> entries = children_;
  for (const ChildEntry& e : entries) {
    // A layout earlier in the loop may have deleted this child. The pointer serves only as a key
    // here and is not dereferenced until it is known to be listed.
    if (!e.wnd || !ListOwners().count(e.wnd)) continue;
    if (auto* skinned = dynamic_cast<CXMLDibWnd*>(e.wnd))
      skinned->ApplyLayoutFunction(base, now);
    else if (auto* view = dynamic_cast<CXMLScrollView*>(e.wnd))
      view->ApplyLayoutFunction(base, now);
    else if (e.layout)
      e.layout(e.wnd, base, now);
    else if (auto* button = dynamic_cast<CXMLBitmapButton*>(e.wnd))
      // Buttons a window adopts itself (the arrows of a scroll bar) follow the skin too.
      button->ApplyLayoutFunction(base, now);
  }
}

void CXMLDibWnd::ResizeZones(int width, int height) {
  CXMLWndData::ResizeZones(width, height);
  // The window takes a copy; the zone keeps its own region.
  if (CRgn* region = GetZoneRegion(); region && GetSafeHwnd()) SetWindowRgn(region, TRUE);
}

void CXMLDibWnd::SelectZone(unsigned index, bool show) {
  // An index out of range or already current changes nothing, so the controls do not flicker.
  if (index >= GetZoneCount() || int(index) == GetCurrentZoneIndex()) return;
  // The old zone's controls are hidden before the switch, because ShowZoneControls works on
  // whichever zone is current.
  if (show && GetCurrentZoneIndex() >= 0) ShowZoneControls(FALSE);
  CXMLWndData::SelectZone(index, show);
  if (show) ShowZoneControls(TRUE);
}

void CXMLDibWnd::ShowZoneControls(BOOL show) {
  CXMLZone* zone = GetCurrentZone();
  if (!zone) return;
  // Showing also gives the window the zone's size, with the upper left corner kept in place;
  // hiding leaves the size alone.
  if (show && GetSafeHwnd()) {
    CRect rect;
    GetWindowRect(&rect);
    // A child window is placed in its parent's client coordinates.
    if ((GetStyle() & WS_CHILD) && GetParent()) GetParent()->ScreenToClient(&rect);
    MoveWindow(rect.left, rect.top, zone->size.cx, zone->size.cy, TRUE);
  }
  for (const auto& unit : zone->controls)
    if (CWnd* control = FindChildById(unit->id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CXMLDibWnd::InvalidateAll(BOOL erase) {
  if (GetSafeHwnd()) Invalidate(erase);
  // Static texts are windows of their own, so they are invalidated one by one instead of relying
  // on this window's repaint.
  for (const ChildEntry& e : children_)
    if (e.wnd && e.wnd->GetSafeHwnd() && e.wnd->IsKindOf(RUNTIME_CLASS(CStatic))) e.wnd->Invalidate(erase);
}

// Replaces the element and its zones but leaves the existing controls as they are; further changes
// are up to OnSkinChanged, which runs once the new zones are loaded. With a null element the old
// zones stay.
void CXMLDibWnd::SetSkinNodeAndReload(const XmlElement& node) {
  skinNode_.Release();
  skinNode_ = node;
  if (skinNode_) {
    LoadZones();
    OnSkinChanged();
  }
}

// ---- messages -------------------------------------------------------------------------------

BOOL CXMLDibWnd::PreTranslateMessage(MSG* msg) {
  if (toolTip_.GetSafeHwnd() && toolTip_.GetToolCount() > 0) toolTip_.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

int CXMLDibWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Made before the controls, since AdoptControl can add a tip only to an existing tooltip window.
  if (toolTip_.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | WS_VISIBLE)) toolTip_.Activate(TRUE);
  if (!skinNode_) return 0;
  // Must precede the zone loop below, which collects the ids of the finished controls.
  CreateControls();
  if (LoadZones()) return 0;
  // The skin names no controls per zone: every zone shows every skinned control.
  for (unsigned i = 0; i < GetZoneCount(); ++i) {
    CXMLZone* zone = GetZone(i);
    zone->size = GetSize();
    for (const ChildEntry& e : children_) {
      auto* data = dynamic_cast<CXMLWndData*>(e.wnd);
      if (!data || !e.wnd->GetSafeHwnd()) continue;
      auto unit = std::make_unique<CCtrlLayoutUnit>();
      // Zones refer to controls by id, not by pointer, so a control deleted later is simply not
      // found by ShowZoneControls.
      unit->id = e.wnd->GetDlgCtrlID();
      unit->layoutDll = TextAttr(data->GetSkinNode(), "layoutdll");
      unit->layoutFn = TextAttr(data->GetSkinNode(), "layoutfn");
      zone->controls.push_back(std::move(unit));
    }
  }
  return 0;
}

void CXMLDibWnd::OnDestroy() { CWnd::OnDestroy(); }

void CXMLDibWnd::OnNcDestroy() {
  CWnd::OnNcDestroy();
  // One owner: this object deletes itself, so it leaves its parent's list first.
  ChildDeleted(this);
  // Runs the destructor, which deletes the remaining children. No member may be used after this.
  delete this;
}

BOOL CXMLDibWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLDibWnd::OnPaint() {
  CPaintDC dc(this);
  CRect clip;
  // Only the part that needs repainting is passed on, not the whole client area.
  dc.GetClipBox(&clip);
  DrawZone(&dc, clip);
}

LRESULT CXMLDibWnd::OnNcHitTest(CPoint screenPoint) {
  // Child windows and windows without a zone get the standard answer; for a top-level window the
  // zone decides which part was hit, in client coordinates.
  if (((GetStyle() & WS_CHILD) && GetParent()) || !GetCurrentZone()) return CWnd::OnNcHitTest(screenPoint);
  CPoint client = screenPoint;
  ScreenToClient(&client);
  return HitTestZone(client);
}

void CXMLDibWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Zones and window region are fitted first, then the children are moved, so OnLayoutChanged sees
  // the finished arrangement.
  ResizeZones(cx, cy);
  MoveChildren(cx, cy);
  OnLayoutChanged();
}

void CXMLDibWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  // The request for a control's row height arrives at its parent, so the skinned lists are tried
  // first.
  if (CXMLListCtrl::MeasureChildList(this, id, measure)) return;
  // Menus and other owner-drawn controls keep the usual handling.
  CWnd::OnMeasureItem(id, measure);
}
