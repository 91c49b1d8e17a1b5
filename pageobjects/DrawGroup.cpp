/*
 * Treats several page objects as one: the group owns its members, passes drawing, copying, saving
 * and resizing on to them, and keeps a frame around them. Questions and text commands run over the
 * leaves, with nested groups opened up, while geometry and drawing go to the direct members, where
 * a nested group handles its own. m_rect is the settled frame and m_trackRect the preview during a
 * drag. SetTrackRect and TrackResize work out member previews from m_rect, and CommitTrackRect
 * makes them final, so m_rect has to keep the old frame until then. Elements of unknown kind met
 * in XML are kept and written back in their place.
 */
#include "pageobjects/DrawGroup.h"

#include <algorithm>
#include <cmath>

#include "foundation/FRect.h"
#include "foundation/RotatedRect.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectFactory.h"

IMPLEMENT_SERIAL(CDrawGroup, CDrawObj, 0)

namespace {

using Members = CDrawGroup::Members;

// Calls `visit` for every member that is no group, descending into member groups, until
// it answers false; answers false then.
template <class Visit>
bool VisitGroupLeaves(const Members& members, Visit&& visit) {
  // A false from a nested group ends the outer walk too. A group without leaves answers true, and
  // the questions built on this walk inherit that.
  for (const auto& member : members) {
    if (auto* group = dynamic_cast<CDrawGroup*>(member.get())) {
      if (!VisitGroupLeaves(group->GetObjectList(), visit)) return false;
    } else if (!visit(*member)) {
      return false;
    }
  }
  return true;
}

// A member as the text commands see it: a multi-line text or a user field; neither for
// other kinds.
struct GroupTextMember {
  CDrawText* text = nullptr;
  CDrawUserData* field = nullptr;

  static GroupTextMember Of(CDrawObj& object) {
    GroupTextMember member;
    // At most one of the two pointers gets set; the field is tried when the object is no text.
    member.text = dynamic_cast<CDrawText*>(&object);
    if (!member.text) member.field = dynamic_cast<CDrawUserData*>(&object);
    return member;
  }
  explicit operator bool() const { return text || field; }
  // From here on the getters use the field when there is no text, so they may be called only on a
  // member that tests true.
  const LOGFONT& Font() const { return text ? *text->GetLogFont() : *field->GetLogFont(); }
  int Effect() const { return text ? text->GetTextEffect() : field->GetTextEffect(); }
  std::string Face() const {
    if (!text) return field->GetFaceName();
    std::string face;
    text->GetFaceName(face);
    return face;
  }
  int SizePt() const { return text ? text->GetFontSizePoints() : field->GetFontSize(); }
};

// The head member as the getters start from it (no descent into a first group).
GroupTextMember HeadTextMember(const Members& members) {
  // When the first member is a group, a picture or the like, the result tests false and the
  // callers fall back to their default.
  return members.empty() ? GroupTextMember{} : GroupTextMember::Of(*members.front());
}

// True when every member is a text member for which `holds` is true.
template <class Holds>
bool AllTextMembers(const Members& members, Holds&& holds) {
  // A single leaf that is no text, such as a picture, makes the answer false. ReadTextMembers
  // below skips such leaves instead.
  return VisitGroupLeaves(members, [&](CDrawObj& object) {
    const GroupTextMember member = GroupTextMember::Of(object);
    return member && holds(member);
  });
}

// Calls `read` for every text member.
template <class Read>
void ReadTextMembers(const Members& members, Read&& read) {
  VisitGroupLeaves(members, [&](CDrawObj& object) {
    if (const GroupTextMember member = GroupTextMember::Of(object)) read(member);
    return true;
  });
}

// Calls `apply` with every text member as its own kind: texts and user fields name their
// text setters alike.
template <class Apply>
void ApplyToTextMembers(const Members& members, Apply&& apply) {
  VisitGroupLeaves(members, [&](CDrawObj& object) {
    // `apply` is compiled once for each of the two classes, so a command works as long as both
    // offer a setter of that name.
    if (auto* text = dynamic_cast<CDrawText*>(&object))
      apply(*text);
    else if (auto* field = dynamic_cast<CDrawUserData*>(&object))
      apply(*field);
    return true;
  });
}

// One axis of the box a member's turned frame gets when the group's frame is tracked to
// new edges r0..r1 during a resize drag: the member box b0..b1 keeps its
// proportional place in the group from g0 with the extent `from`, rounded and held
// within the new edges. `truncateFirst` truncates the terms before they are held.
void TrackedAxis(double r0, double r1, double b0, double b1, double g0, double from, double to, bool truncateFirst,
                 int32_t& out0, int32_t& out1) {
  // Example: a group at 100 with extent 200 is tracked to 100..500, so `to` is 400. A member at
  // 150..200 gets 100 + 50 * 400 / 200 + 0.5 = 200.5 and 300.5, which end as 200 and 300.
  double t0, t1;
  if (from != 0) {
    t0 = r0 + (b0 - g0) * to / from + 0.5;
    t1 = r0 + to * (b1 - g0) / from + 0.5;
  } else {
    // A group without extent on this axis (lines at one x) has no proportions: the
    // members keep their offsets from its edge.
    t0 = r0 + (b0 - g0);
    t1 = r0 + (b1 - g0);
  }
  if (truncateFirst) {
    t0 = std::trunc(t0);
    t1 = std::trunc(t1);
  }
  // Holding also takes back the added half at the far edge: in a frame up to 500, a member that
  // ends with the group comes to 500.5 and is cut to 500.
  if (r0 < r1) {
    t0 = std::max(r0, t0);
    t1 = std::min(t1, r1);
  } else {
    // The frame runs backwards when an edge was dragged past its opposite one, so the lower and
    // upper limits change places.
    t0 = std::min(r0, t0);
    t1 = std::max(t1, r1);
  }
  out0 = kv::TruncToInt(t0);
  out1 = kv::TruncToInt(t1);
}

// A member's edge at `offset` from the group's edge, in a frame of extent `to` instead
// of `from`; the offset alone where the group has no extent.
int32_t MappedEdge(int64_t offset, int64_t from, int64_t to, int64_t origin) {
  // Multiplying before dividing keeps the proportion: 50 * 300 / 200 is 75, while 50 / 200 would
  // already be 0. The 64-bit terms hold products that would overflow 32 bits, and the sum is
  // clamped before it is narrowed.
  const int64_t scaled = from != 0 ? offset * to / from : offset;
  return kv::ClampCoordinate(scaled + origin);
}

// The preview angle of a member becomes its angle.
void CommitMemberAngle(CDrawObj& member) {
  const int track = member.GetTrackAngle();
  // An unchanged angle is left alone, which spares the member a needless angle change.
  if (member.GetAngle() == track) return;
  if (auto* text = dynamic_cast<CDrawText*>(&member))
    text->SetTextAngle(track);
  else
    member.SetAngle(track);
}

}  // namespace

CDrawGroup::CDrawGroup() { InitGroup(); }

CDrawGroup::CDrawGroup(const CRect& rect) : CDrawObj(rect) { InitGroup(); }

CDrawGroup::CDrawGroup(Members objects) {
  InitGroup();
  // AddObject drops null entries, so the list can still be empty after this loop.
  for (auto& object : objects) AddObject(std::move(object));
  if (!m_objects.empty()) {
    // The union starts from the first member's turned box and not from an empty rect, so the frame
    // does not depend on the page origin.
    RECT frame = m_objects.front()->GetRotatedRect();
    for (const auto& member : m_objects) UnionRectByValue(frame, member->GetRotatedRect(), frame);
    m_rect = frame;
  }
  // Preview and settled frame start out equal; SetTrackRect compares against the preview to see
  // whether anything moved.
  m_trackRect = m_rect;
  m_logpen = LOGPEN{PS_INSIDEFRAME, {1, 1}, 0};
  m_logbrush = LOGBRUSH{BS_SOLID, 0xC0C0C0, 0};
  m_bFill = true;
  m_bTrackerShown = false;
}

CDrawGroup::~CDrawGroup() = default;

void CDrawGroup::InitGroup() {
  m_bRotatable = false;
  // Room for ten members saves early reallocations; it is no limit.
  m_objects.reserve(10);
}

void CDrawGroup::DeleteMembers() {
  for (auto& member : m_objects)
    if (member->IsAttached()) member->DetachFromSheet();
  m_objects.clear();
}

// ---- the members --------------------------------------------------------------------

void CDrawGroup::AddObject(std::unique_ptr<CDrawObj> object) {
  if (object) m_objects.push_back(std::move(object));
}

void CDrawGroup::AppendObjectsTo(std::vector<CDrawObj*>& list) const {
  // The list gets plain pointers. The group keeps ownership, so they are valid only while the
  // members stay in it and alive.
  for (const auto& member : m_objects) list.push_back(member.get());
}

CDrawGroup::Members CDrawGroup::RemoveAllObjects() {
  Members taken;
  // The members go to the caller as they are: they are not detached from their sheet, and the
  // group's frame keeps its size.
  taken.swap(m_objects);
  return taken;
}

CDrawGroup::Members CDrawGroup::ReplaceObjects(Members objects) {
  Members previous = RemoveAllObjects();
  // The new members are only stored. Neither the frame nor their sheet is adjusted here, and the
  // old members go back to the caller.
  for (auto& object : objects) AddObject(std::move(object));
  return previous;
}

CRect CDrawGroup::MapMemberRect(const CRect& member, const CRect& frame) const {
  // Extents are taken in 64 bits because right minus left can exceed 32 bits. With a group at
  // 100..300 mapped to 0..400, a member's left edge at 150 becomes 50 * 400 / 200 + 0 = 100.
  const int64_t w = int64_t(m_rect.right) - m_rect.left, h = int64_t(m_rect.bottom) - m_rect.top;
  const int64_t w2 = int64_t(frame.right) - frame.left, h2 = int64_t(frame.bottom) - frame.top;
  return CRect(MappedEdge(int64_t(member.left) - m_rect.left, w, w2, frame.left),
               MappedEdge(int64_t(member.top) - m_rect.top, h, h2, frame.top),
               MappedEdge(int64_t(member.right) - m_rect.left, w, w2, frame.left),
               MappedEdge(int64_t(member.bottom) - m_rect.top, h, h2, frame.top));
}

// ---- questions over the members -------------------------------------------------------

bool CDrawGroup::ContainsOnlyText() const {
  // An empty group, or one holding just empty groups, answers true.
  return VisitGroupLeaves(m_objects, [](CDrawObj& object) { return bool(GroupTextMember::Of(object)); });
}

bool CDrawGroup::IsLargeEnough() const {
  return VisitGroupLeaves(m_objects, [](CDrawObj& object) {
    // A line may have no width or height at all, so it is exempt from the minimum.
    if (auto* shape = dynamic_cast<CDrawRect*>(&object); shape && shape->IsLine()) return true;
    const CRect& track = object.GetTrackRect();
    // The preview rect is measured, so the answer fits a drag in progress. The absolute value lets
    // a rect dragged past its own edge count by its size.
    return std::abs(int64_t(track.Width())) >= kMinMemberSize && std::abs(int64_t(track.Height())) >= kMinMemberSize;
  });
}

// ---- operations over the members --------------------------------------------------------

void CDrawGroup::CommitRoundness() {
  // Leaves that are no CDrawRect are passed over; answering true keeps the walk going.
  VisitGroupLeaves(m_objects, [](CDrawObj& object) {
    if (auto* shape = dynamic_cast<CDrawRect*>(&object)) shape->ApplyTrackRoundness();
    return true;
  });
}

void CDrawGroup::SetRoundness(const CPoint& roundness) {
  VisitGroupLeaves(m_objects, [&](CDrawObj& object) {
    if (auto* shape = dynamic_cast<CDrawRect*>(&object)) shape->SetRoundness(roundness);
    return true;
  });
}

void CDrawGroup::CopyTrackGeometryFrom(const CDrawGroup* other) {
  // Members are paired by position, so both groups must hold the same number; otherwise nothing is
  // copied.
  if (!other || other->m_objects.size() != m_objects.size()) return;
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CDrawObj& member = *m_objects[i];
    const CDrawObj& partner = *other->m_objects[i];
    if (auto* group = dynamic_cast<CDrawGroup*>(&member)) {
      // If the partner is no group, the cast gives null and the nested call returns at once.
      group->CopyTrackGeometryFrom(dynamic_cast<const CDrawGroup*>(&partner));
      continue;
    }
    member.SetTrackAngle(partner.GetTrackAngle());
    member.TrackResize(partner.GetTrackRect());
    auto* shape = dynamic_cast<CDrawRect*>(&member);
    auto* partnerShape = dynamic_cast<const CDrawRect*>(&partner);
    if (shape && partnerShape && shape->IsRoundRect()) shape->SetRoundness(partnerShape->GetRoundness());
  }
  // Just the preview frame is taken over; m_rect waits for a commit.
  m_trackRect = other->m_trackRect;
}

void CDrawGroup::CommitRotation() {
  // UnionRect ignores an empty rect, so starting empty lets the first member set the frame. A
  // group without members ends with an empty frame.
  m_rect.SetRectEmpty();
  for (auto& member : m_objects) {
    // The angle has to be settled first, because the bounding rect read next depends on it.
    CommitMemberAngle(*member);
    m_rect.UnionRect(m_rect, kv::Normalized(member->GetBoundingRect()));
  }
  m_trackRect = m_rect;
}

namespace {

template <class Matches>
void DrawMatchingMembers(const Members& members, CDC* dc, const CRect& clip, Matches&& matches) {
  VisitGroupLeaves(members, [&](CDrawObj& object) {
    // Matching leaves are drawn with the clip as given and with `output` false, whichever nested
    // group they sit in.
    if (matches(object)) object.Draw(dc, clip, false);
    return true;
  });
}

}  // namespace

void CDrawGroup::DrawUserDataMembers(CDC* dc, const CRect& clip) {
  DrawMatchingMembers(m_objects, dc, clip, [](CDrawObj& object) { return object.IsKindOf(RUNTIME_CLASS(CDrawUserData)); });
}

void CDrawGroup::DrawYearMembers(CDC* dc, const CRect& clip) {
  DrawMatchingMembers(m_objects, dc, clip, [](CDrawObj& object) { return kv::IsObjectOfKind(object, "year"); });
}

void CDrawGroup::DrawMonthMembers(CDC* dc, const CRect& clip) {
  DrawMatchingMembers(m_objects, dc, clip, [](CDrawObj& object) { return kv::IsObjectOfKind(object, "monthobject"); });
}

void CDrawGroup::DrawGuideMembers(CDC* dc, const CRect& clip) {
  DrawMatchingMembers(m_objects, dc, clip, [](CDrawObj& object) { return object.IsGuide(); });
}

// ---- text members -------------------------------------------------------------------

bool CDrawGroup::IsAllBold() const {
  // 700 is FW_BOLD, and the weight must match it exactly. One leaf that is no text makes the
  // answer false.
  return AllTextMembers(m_objects, [](const GroupTextMember& m) { return m.Font().lfWeight == 700; });
}

bool CDrawGroup::IsAllItalic() const {
  return AllTextMembers(m_objects, [](const GroupTextMember& m) { return m.Font().lfItalic == 1; });
}

bool CDrawGroup::IsAllUnderline() const {
  return AllTextMembers(m_objects, [](const GroupTextMember& m) { return m.Font().lfUnderline == 1; });
}

int CDrawGroup::GetCommonTextEffect() const {
  const GroupTextMember head = HeadTextMember(m_objects);
  // When the group starts with something other than a text, the comparison is against 0, so the
  // result is 0 in either case. The caller cannot tell a shared 0 from differing effects.
  const int first = head ? head.Effect() : 0;
  bool shared = true;
  ReadTextMembers(m_objects, [&](const GroupTextMember& m) { shared = shared && m.Effect() == first; });
  return shared ? first : 0;
}

std::string CDrawGroup::GetCommonFaceName() const {
  const GroupTextMember head = HeadTextMember(m_objects);
  const std::string first = head ? head.Face() : std::string();
  if (first.empty()) return first;
  bool shared = true;
  // Leaves that are no text do not disturb the shared face: two texts in one face with a picture
  // after them still give that face.
  ReadTextMembers(m_objects, [&](const GroupTextMember& m) { shared = shared && m.Face() == first; });
  return shared ? first : std::string();
}

int CDrawGroup::GetCommonFontSize() const {
  const GroupTextMember head = HeadTextMember(m_objects);
  const int first = head ? head.SizePt() : -1;
  if (first == -1) return -1;
  // Stricter than the face name: a picture among texts of equal size already leads to -1.
  const bool shared = AllTextMembers(m_objects, [&](const GroupTextMember& m) { return m.SizePt() == first; });
  return shared ? first : -1;
}

LOGFONT CDrawGroup::GetFirstTextLogFont() const {
  if (m_objects.empty()) return LOGFONT{};
  // Unlike the shared getters above, this one goes down into a leading group. If the first leaf is
  // no text, a zeroed font comes back, even when texts follow.
  if (auto* group = dynamic_cast<const CDrawGroup*>(m_objects.front().get())) return group->GetFirstTextLogFont();
  const GroupTextMember head = HeadTextMember(m_objects);
  return head ? head.Font() : LOGFONT{};
}

void CDrawGroup::SetBold(bool bold) {
  // Leaves that are no text are passed over. The group marks nothing itself; what follows from the
  // change is up to the member's own setter. The other text commands work the same way.
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetBold(bold); });
}

void CDrawGroup::SetItalic(bool italic) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetItalic(italic); });
}

void CDrawGroup::SetUnderline(bool underline) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetUnderline(underline); });
}

void CDrawGroup::SetTextEffect(int effect) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetTextEffect(effect); });
}

void CDrawGroup::SetHAlign(int align) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetHAlign(align); });
}

void CDrawGroup::SetVAlign(int align) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetVAlign(align); });
}

void CDrawGroup::SetFaceName(const std::string& face) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetFaceName(face); });
}

void CDrawGroup::SetFontHeight(int height) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetFontHeight(height); });
}

void CDrawGroup::SetTextColor(COLORREF color) {
  ApplyToTextMembers(m_objects, [&](auto& member) { member.SetTextColor(color); });
}

// ---- persistence ----------------------------------------------------------------------

void CDrawGroup::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount(uint32_t(m_objects.size()));
    for (const auto& member : m_objects) ar.WriteObject(member.get());
    return;
  }
  // Reading replaces the members, so the old ones go before the count is read.
  DeleteMembers();
  const uint32_t count = ar.ReadCount();
  // Every member takes at least one byte; a larger count comes from damaged data.
  if (count > ar.BytesLeft()) throw kv::ArchiveError("Eine Gruppe gibt mehr Objekte an, als das Archiv enthält.");
  for (uint32_t i = 0; i < count; ++i) {
    // Any class derived from CDrawObj is accepted, nested groups included; AddObject then takes
    // ownership and drops a null.
    CObject* read = ar.ReadNewObject(RUNTIME_CLASS(CDrawObj));
    AddObject(std::unique_ptr<CDrawObj>(static_cast<CDrawObj*>(read)));
  }
}

XmlElement CDrawGroup::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "group");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  if (XmlElement objects = CreateElement(doc, XMLELEMTYPE_ELEMENT, "objects")) {
    // Writes the kept elements that stood before the member at `position`. From A, X, B with X
    // unknown, X has position 1 and is written after A and before B.
    auto writeKeptAt = [&](size_t position, bool andBeyond) {
      for (const KeptMember& kept : m_keptMembers)
        if (kept.position == position || (andBeyond && kept.position > position))
          if (XmlElement copy = CopyElement(doc, kept.element)) AddChild(objects, copy, -1);
    };
    for (size_t i = 0; i < m_objects.size(); ++i) {
      writeKeptAt(i, false);
      if (XmlElement child = m_objects[i]->WriteXml(doc)) AddChild(objects, child, -1);
    }
    // The last call also takes positions beyond the end. If the group has shrunk to two members,
    // an element kept at position 3 would otherwise be lost.
    writeKeptAt(m_objects.size(), true);
    AddChild(properties, objects, -1);
  }
  AddChild(element, properties, -1);
  return element;
}

void CDrawGroup::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  DeleteMembers();
  m_keptMembers.clear();
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  const XmlElement objects = properties ? GetChildItemByName(GetChildren(properties), "objects") : XmlElement();
  // The old members are gone by now, so a group element without "objects" leaves the group empty.
  if (!objects) return;
  // Members are read as the side reads its objects: every kind a side accepts.
  const XmlCollection items = GetChildren(objects);
  const long count = GetChildCount(items);
  for (long i = 0; i < count; ++i) {
    const XmlElement item = GetChildItem(items, i);
    if (!item) continue;
    std::string type;
    GetAttribute(item, "type", type);
    const kv::ObjectKind* kind = kv::FindObjectKind(type);
    if (!kind) {
      KeptMember kept;
      // Each kept element is copied into a document of its own, so it does not depend on the one
      // being read.
      if (!CreateXmlDocument(kept.doc)) continue;
      kept.element = CopyElement(kept.doc, item);
      // The position counts the known members read so far, which is what WriteXml compares its
      // member index with.
      kept.position = m_objects.size();
      if (kept.element) m_keptMembers.push_back(std::move(kept));
      continue;
    }
    std::unique_ptr<CDrawObj> member = kv::CreateObjectOfKind(*kind);
    if (!member) continue;
    // Attached before reading, so the member can already reach the sheet while it reads.
    if (IsAttached()) member->AttachToSheet(GetSheet());
    CDrawObj* added = member.get();
    // The list takes ownership before the reading starts; `added` still points to the same object
    // after the move.
    m_objects.push_back(std::move(member));
    added->ReadXml(item);
    // Kinds flagged this way are told about the sheet after reading, when the values they loaded
    // are in place.
    if (kind->registersFillAfterReading && added->IsAttached()) added->OnAttachToSheet();
  }
}

// ---- copies -----------------------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawGroup::Clone() const { return CloneAs<CDrawGroup>(); }

std::unique_ptr<CDrawObj> CDrawGroup::CloneWithoutSheet() const {
  auto copy = std::make_unique<CDrawGroup>();
  // Goes through CopyFromWithoutId, which clones the members without a sheet as well, at each
  // depth of nesting.
  copy->CopyFromWithoutId(this);
  return copy;
}

void CDrawGroup::CopyMembersFrom(const CDrawObj* other, bool withIdAndSheet) {
  const auto* group = dynamic_cast<const CDrawGroup*>(other);
  // The check for itself must come before DeleteMembers, or the group would destroy its own
  // source. A source that is no group leaves the members untouched.
  if (!group || group == this) return;
  // The copy replaces the members: a group copied onto itself again must not hold
  // everything twice.
  DeleteMembers();
  for (const auto& member : group->m_objects)
    AddObject(withIdAndSheet ? member->Clone() : member->CloneWithoutSheet());
  m_keptMembers = group->m_keptMembers;  // the kept elements are never changed: both share them
}

void CDrawGroup::CopyFrom(const CDrawObj* other) {
  CDrawObj::CopyFrom(other);
  CopyMembersFrom(other, true);
}

void CDrawGroup::CopyFromWithoutId(const CDrawObj* other) {
  CDrawObj::CopyFromWithoutId(other);
  CopyMembersFrom(other, false);
}

// ---- geometry -------------------------------------------------------------------------

bool CDrawGroup::Intersects(const CRect& rect) {
  RECT common;
  // The frame alone decides, so a rect in the gap between two members counts as a hit, and so does
  // one that just touches the edge.
  return IntersectRectInclusive(kv::Normalized(m_rect), kv::Normalized(rect), common);
}

int CDrawGroup::GetMinWidth() const {
  // The result never exceeds kMinMemberSize but falls below it for a narrower member: a vertical
  // line of width 0 gives 0, so the line does not block the group.
  int least = kMinMemberSize;
  for (const auto& member : m_objects)
    least = std::min(least, std::min(kMinMemberSize, kv::Normalized(member->GetRect()).Width()));
  return least;
}

int CDrawGroup::GetMinHeight() const {
  int least = kMinMemberSize;
  for (const auto& member : m_objects)
    least = std::min(least, std::min(kMinMemberSize, kv::Normalized(member->GetRect()).Height()));
  return least;
}

int CDrawGroup::GetBorderWidth() const {
  int widest = 0;
  for (const auto& member : m_objects) widest = std::max(widest, member->GetBorderWidth());
  return widest;
}

bool CDrawGroup::PrepareContent() {
  bool prepared = true;
  // The member call stands before `&& prepared`, so the remaining members are still prepared after
  // one has failed.
  for (auto& member : m_objects) prepared = member->PrepareContent() && prepared;
  return prepared;
}

void CDrawGroup::AttachToSheet(kv::DrawObjSheet* sheet) {
  CDrawObj::AttachToSheet(sheet);
  // The group's own attachment comes first here; DetachFromSheet goes the other way round and
  // releases the members while the group still has its sheet.
  for (auto& member : m_objects) member->AttachToSheet(sheet);
}

void CDrawGroup::DetachFromSheet() {
  for (auto& member : m_objects) member->DetachFromSheet();
  CDrawObj::DetachFromSheet();
}

CRect CDrawGroup::GetContentBoundingRectOf(const CRect& rect) const {
  CRect united;
  for (const auto& member : m_objects) united.UnionRect(united, member->GetContentBoundingRectOf(rect));
  return united;
}

CRect CDrawGroup::GetExtentWithShadow() const {
  CRect united;
  // Member shadows can reach beyond m_rect, which is why DrawInClip tests this extent and not the
  // frame.
  for (const auto& member : m_objects) united.UnionRect(united, member->GetExtentWithShadow());
  return united;
}

CRect CDrawGroup::GetRotatedRectOf(const CRect& rect) const {
  if (m_objects.empty()) return CRect(0, 0, 0, 0);
  // As in the constructor, the union starts from the first member. Each member is asked about the
  // same `rect`, not about its mapped share of it.
  RECT united = m_objects.front()->GetRotatedRectOf(rect);
  for (const auto& member : m_objects) UnionRectByValue(united, member->GetRotatedRectOf(rect), united);
  return kv::Normalized(CRect(united));
}

void CDrawGroup::SetRect(const CRect& rect) {
  if (rect == m_rect) return;
  // The members must be mapped while m_rect still holds the old frame, because MapMemberRect reads
  // it. Setting m_rect first would map old onto new with equal extents and stop any scaling.
  for (auto& member : m_objects) member->SetRect(MapMemberRect(member->GetRect(), rect));
  m_trackRect = rect;
  m_rect = rect;
  MarkModified();
}

void CDrawGroup::Offset(const CSize& delta) {
  // A fixed position or a zero offset returns before anything is marked as modified.
  if (IsPositionFixed() || (delta.cx == 0 && delta.cy == 0)) return;
  CRect moved = m_rect;
  moved.OffsetRect(delta.cx, delta.cy);
  SetRect(moved);
}

void CDrawGroup::MoveTo(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_rect) return;
  // Invalidated once at the old place and once at the new one, so both areas are repainted.
  if (view) view->InvalidateDrawObj(this);
  SetRect(rect);
  if (view) view->InvalidateDrawObj(this);
}

bool CDrawGroup::CanResizeTo(const CRect& rect) const {
  if (rect == m_rect) return true;
  bool can = true;
  // Each member is asked about the rect that SetRect would give it, so the check and the actual
  // change use the same mapping.
  for (const auto& member : m_objects) can = member->CanResizeTo(MapMemberRect(member->GetRect(), rect)) && can;
  return can;
}

void CDrawGroup::TrackMembers(const CRect& r, bool dragging, kv::DrawObjView* view) {
  // Work starts from the settled frame and not from the last preview.
  const CRect& g = m_rect;
  const double w = g.Width(), h = g.Height(), w2 = r.Width(), h2 = r.Height();
  // An unchanged size means a pure move: the members are shifted by the way the centre went, and
  // their angles stay as they are.
  if (w2 == w && h2 == h) {
    const CPoint from = g.CenterPoint(), to = r.CenterPoint();
    for (auto& member : m_objects) {
      CRect moved = member->GetRect();
      moved.OffsetRect(to.x - from.x, to.y - from.y);
      member->TrackResize(moved);
    }
    return;
  }
  for (auto& member : m_objects) {
    // The turned box, not the plain rect, is scaled, since it is the box that has its place in the
    // group's frame.
    const CRect b = member->GetRotatedRect();
    CRect target;
    TrackedAxis(r.left, r.right, b.left, b.right, g.left, w, w2, dragging, target.left, target.right);
    TrackedAxis(r.top, r.bottom, b.top, b.bottom, g.top, h, h2, dragging, target.top, target.bottom);
    if (auto* group = dynamic_cast<CDrawGroup*>(member.get())) {
      // During a drag a nested group handles its own tracker and view through SetTrackRect;
      // otherwise TrackResize sets the preview quietly.
      if (dragging)
        group->SetTrackRect(target, view);
      else
        group->TrackResize(target);
      continue;
    }
    CFRect frame;
    double angle = 0;
    // Finds a frame and an angle for the new box. Stretching one axis more than the other tilts a
    // turned member, so the angle may change along with the size.
    ResizeRotatedRect(CFRect(member->GetRect()), member->GetAngle(), target, frame, angle);
    const int newAngle = kv::TruncToInt(angle);
    // Texts and user fields take the new angle at once, while other kinds get it as a preview that
    // CommitTrackRect settles later.
    if (auto* text = dynamic_cast<CDrawText*>(member.get()))
      text->SetTextAngle(newAngle);
    else if (auto* field = dynamic_cast<CDrawUserData*>(member.get()))
      field->SetTextAngle(newAngle);
    else
      member->SetTrackAngle(newAngle);
    const CRect newFrame = frame.GetRect();
    auto* shape = dynamic_cast<CDrawRect*>(member.get());
    if (dragging && shape && shape->IsRoundRect()) {
      member->SetTrackRect(newFrame, view);
      member->DrawTracker(view);
    } else {
      member->TrackResize(newFrame);
    }
  }
}

void CDrawGroup::TrackResize(const CRect& rect) {
  // Without dragging the view is never used, so null will do. m_rect stays, and nothing is marked
  // as modified here.
  TrackMembers(rect, false, nullptr);
  m_trackRect = rect;
}

void CDrawGroup::SetTrackRect(const CRect& rect, kv::DrawObjView* view) {
  if (rect == m_trackRect) return;
  // The tracker is drawn from the members' geometry, so this call must come before TrackMembers
  // changes it; the one below shows the new state.
  if (m_bTrackerShown) DrawTracker(view);
  TrackMembers(rect, true, view);
  m_trackRect = rect;
  if (m_bTrackerShown) DrawTracker(view);
  MarkModified();
}

void CDrawGroup::CommitTrackRect() {
  for (auto& member : m_objects) member->CommitTrackRect();
  // Angles follow in a second pass, once the member rects are final. The frame then comes from the
  // preview, whereas CommitRotation measures the members anew.
  for (auto& member : m_objects) CommitMemberAngle(*member);
  m_rect = m_trackRect;
}

// ---- drawing --------------------------------------------------------------------------

void CDrawGroup::Draw(CDC* dc, const CRect& clip, bool output) {
  for (auto& member : m_objects) {
    // Pictures and cliparts get a clip cut down to their own extent with shadow; the others get
    // the full clip. List order is drawing order, so later members lie on top.
    if (member->IsKindOf(RUNTIME_CLASS(CDrawPicture)) || member->IsKindOf(RUNTIME_CLASS(CDrawClipart))) {
      CRect narrowed;
      narrowed.IntersectRect(clip, member->GetExtentWithShadow());
      member->Draw(dc, narrowed, output);
    } else {
      member->Draw(dc, clip, output);
    }
  }
}

bool CDrawGroup::DrawInClip(const CRect& clip, CDC* dc) {
  RECT area;
  // The extent can touch the clip without sharing any area, hence the second test. Nothing to draw
  // is reported as success, as is a group without members.
  if (!IntersectRectInclusive(kv::Normalized(GetExtentWithShadow()), clip, area) || CRect(area).IsRectEmpty())
    return true;
  for (auto& member : m_objects)
    if (!member->DrawInClip(clip, dc)) return false;
  return true;
}

void CDrawGroup::DrawScaled(CDC* dc, const CRect& rect, float sx, float sy, int flags) {
  for (auto& member : m_objects) member->DrawScaled(dc, rect, sx, sy, flags);
}

void CDrawGroup::DrawTracker(kv::DrawObjView* view) {
  for (auto& member : m_objects) member->DrawTracker(view);
}

void CDrawGroup::Scale(CDC* dc, float sx, float sy) {
  for (auto& member : m_objects)
    if (!member->IsKindOf(RUNTIME_CLASS(CDrawUserData))) member->Scale(dc, sx, sy);
}
