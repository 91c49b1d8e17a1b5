/*
 * Changes which objects a side holds and in which order, and reverses those changes. The commands
 * find objects on the side by pointer and remember indexes to put them back. Ownership travels
 * with the change: an object or group taken off the side moves into the command's m_owned and goes
 * back to the side by a move, while a raw pointer beside it keeps identifying it. Removal,
 * grouping and ungrouping therefore need Do and Undo to alternate, since the empty or filled
 * m_owned tells which of them can run. The two stacking commands leave ownership alone and move by
 * swaps.
 */
#include "undo/StructureCommands.h"

#include <algorithm>
#include <cstdio>

#include "albums/ResType.h"
#include "document/ProductServices.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CDrawObjRemoveCommand, CCommand)
IMPLEMENT_DYNAMIC(CZOrderCommand, CCommand)
IMPLEMENT_DYNAMIC(CAlwaysOnTopCommand, CCommand)
IMPLEMENT_DYNAMIC(CGroupCommand, CCommand)
IMPLEMENT_DYNAMIC(CUngroupCommand, CCommand)

namespace {

// Swaps the object at `from` with its neighbours until it stands at `to`. Swapping
// leaves the side's modified flag alone.
void MoveByNeighbourSwaps(CXmlSheet& sheet, int from, int to) {
  // Swapping step by step keeps the other objects in their relative order, which one swap of the
  // two ends would not. From 1 to 3, A B C D becomes A C B D and then A C D B. With equal indexes
  // neither loop does anything.
  if (to < from) {
    for (int i = from; i > to; --i) sheet.SwapObjects(i, i - 1);
  } else {
    for (int i = from; i < to; ++i) sheet.SwapObjects(i, i + 1);
  }
}

// Puts an object back before the object at `index`, or at the end when no object stands
// there (the side's own insertion would put it first then).
void PutBackAt(CXmlSheet& sheet, std::unique_ptr<CDrawObj> object, int index, bool newId) {
  // The -1 that a removal records for the last object ends up here. In a list of three, index 3
  // appends, while index 2 inserts before the last object.
  if (index < 0 || index >= int(sheet.GetObjectList().size())) {
    sheet.AddObject(std::move(object), newId);
  } else {
    sheet.InsertObjectAt(std::move(object), index, newId);
  }
}

}  // namespace

// ---- removal

CDrawObjRemoveCommand::CDrawObjRemoveCommand(CXmlSheet* sheet, CDrawObj* object)
    : CCommand("Objekt gelöscht"), m_pSheet(sheet), m_pObject(object) {}

// Defined here because the header only declares CDrawObj, and deleting through the unique_ptr
// needs the complete type.
CDrawObjRemoveCommand::~CDrawObjRemoveCommand() = default;

std::string CDrawObjRemoveCommand::GetLabel() const {
  static const KindLabels labels{.picture = "Objekt gelöscht (Bild)",
                                 .userData = "Objekt gelöscht (Benutzer-Feld)",
                                 .clipart = "Objekt gelöscht (Clipart)",
                                 .outline = "Objekt gelöscht (Outline)",
                                 .text = "Objekt gelöscht (Text)",
                                 .counter = "Objekt gelöscht (Zähler)",
                                 .group = "Objekt gelöscht (Gruppe)",
                                 .line = "Objekt gelöscht (Linie)",
                                 .ellipse = "Objekt gelöscht (Ellipse)",
                                 .roundRect = "Objekt gelöscht (Rechteck mit runden Ecken)",
                                 .rect = "Objekt gelöscht (Rechteck)"};
  // The pointer is still good after Do, because m_owned then keeps the object alive.
  return KindLabelFor(m_pObject, labels);
}

bool CDrawObjRemoveCommand::Do() {
  if (!m_pSheet || !m_pObject) return false;
  const int index = m_pSheet->GetObjectIndex(m_pObject);
  if (index < 0) return false;
  // Of four objects, the one at index 3 is recorded as -1 and the one at index 1 as 1. The size
  // has to be read before the object is taken off.
  m_nPosition = index == int(m_pSheet->GetObjectList().size()) - 1 ? -1 : index;
  std::unique_ptr<CDrawObj> taken = m_pSheet->RemoveObject(m_pObject);
  if (!taken) return false;
  m_owned = std::move(taken);
  SetState(stateDone);
  return true;
}

bool CDrawObjRemoveCommand::Undo() {
  if (!m_pSheet || !m_owned) return false;
  // The move empties m_owned, so a second Undo without a Do in between is refused above.
  PutBackAt(*m_pSheet, std::move(m_owned), m_nPosition, false);
  SetState(stateUndone);
  return true;
}

// ---- stacking order

CZOrderCommand::CZOrderCommand(CXmlSheet* sheet, CDrawObj* object, int newPosition)
    : CCommand("Ebene geändert"), m_pSheet(sheet), m_pObject(object), m_nNewPosition(newPosition) {}

std::string CZOrderCommand::GetLabel() const {
  static const KindLabels labels{.picture = "Ebene geändert (Bild)",
                                 .userData = "Ebene geändert (Benutzer-Feld)",
                                 .clipart = "Ebene geändert (Clipart)",
                                 .outline = "Ebene geändert (Outline)",
                                 .text = "Ebene geändert (Text)",
                                 .counter = "Ebene geändert (Zähler)",
                                 .polygon = "Ebene geändert (Polygon)",
                                 .line = "Ebene geändert (Line)",
                                 .ellipse = "Ebene geändert (Ellipse)",
                                 .roundRect = "Ebene geändert (Rechteck mit runden Ecken)",
                                 .rect = "Ebene geändert (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

std::string CZOrderCommand::GetInfoText() const {
  // Stays empty for a null object, for a kind that neither cast recognises, and for a picture when
  // the photo resource type is not found.
  std::string kind;
  if (dynamic_cast<const CDrawPicture*>(m_pObject)) {
    const CResType* photos = kv::GetProductServices().FindResType(kResTypePhotos);
    if (photos) kind = photos->GetName();
  } else if (const auto* shape = dynamic_cast<const CDrawRect*>(m_pObject)) {
    kind = shape->GetKindName();
  }
  // Two 32-bit numbers of at most 11 characters and the fixed text need 48 bytes with the
  // terminator, so nothing is cut off. The old level reads -1 until Do has run.
  char levels[64];
  std::snprintf(levels, sizeof levels, "Alte Ebene: %d\nNeue Ebene: %d", m_nOldPosition, m_nNewPosition);
  return AppliedToKindText(kind, levels);
}

bool CZOrderCommand::Do() {
  if (!m_pSheet || !m_pObject) return false;
  // Stored before the checks: for an object that is not on the side it becomes -1, which makes
  // Undo refuse as well.
  m_nOldPosition = m_pSheet->GetObjectIndex(m_pObject);
  const int count = int(m_pSheet->GetObjectList().size());
  // With four objects the new position may be 0 to 3. The present position is accepted too; the
  // command then counts as done without a swap.
  if (m_nNewPosition < 0 || m_nOldPosition < 0 || m_nNewPosition >= count) return false;
  MoveByNeighbourSwaps(*m_pSheet, m_nOldPosition, m_nNewPosition);
  SetState(stateDone);
  return true;
}

bool CZOrderCommand::Undo() {
  if (!m_pSheet || !m_pObject || m_nNewPosition < 0 || m_nOldPosition < 0) return false;
  // Starts from where the object stands now, not from m_nNewPosition, so it still reaches the old
  // index if the object has shifted since Do.
  const int current = m_pSheet->GetObjectIndex(m_pObject);
  if (current < 0 || m_nOldPosition >= int(m_pSheet->GetObjectList().size())) return false;
  MoveByNeighbourSwaps(*m_pSheet, current, m_nOldPosition);
  SetState(stateUndone);
  return true;
}

// ---- always on top

CAlwaysOnTopCommand::CAlwaysOnTopCommand(CXmlSheet* sheet, CDrawObj* object, bool flag) {
  // Leaves both pointers null, as the header initialises them, so that Do and Undo return false.
  if (!sheet || !object) return;
  m_pSheet = sheet;
  m_pObject = object;
  m_nStartPosition = sheet->GetObjectIndex(object);
  m_nEndPosition = int(sheet->GetObjectList().size()) - 1;
  m_bNew = flag;
}

bool CAlwaysOnTopCommand::Do() {
  if (!m_pSheet || !m_pObject) return false;
  const int current = m_pSheet->GetObjectIndex(m_pObject);
  if (current < 0) return false;
  // The old flag has to be read before it is overwritten; Undo sets it again.
  m_bOld = m_pObject->IsAlwaysOnTop();
  m_pObject->SetAlwaysOnTop(m_bNew);
  // Replaces the positions from the constructor, as the side may have changed since. For an object
  // at index 1 of four, the start is 1 and the end 3.
  m_nStartPosition = current;
  m_nEndPosition = int(m_pSheet->GetObjectList().size()) - 1;
  MoveByNeighbourSwaps(*m_pSheet, current, m_nEndPosition);
  SetState(stateDone);
  return true;
}

bool CAlwaysOnTopCommand::Undo() {
  if (!m_pSheet || !m_pObject) return false;
  const int current = m_pSheet->GetObjectIndex(m_pObject);
  if (current < 0) return false;
  m_nEndPosition = current;
  // Reads the flag back before resetting it, so a later Do sets what the object had just before
  // this Undo.
  m_bNew = m_pObject->IsAlwaysOnTop();
  m_pObject->SetAlwaysOnTop(m_bOld);
  MoveByNeighbourSwaps(*m_pSheet, current, m_nStartPosition);
  SetState(stateUndone);
  return true;
}

// ---- grouping

CGroupCommand::CGroupCommand(CXmlSheet* sheet, std::unique_ptr<CDrawGroup> group,
                             const std::vector<CDrawObj*>& objects)
    : m_pSheet(sheet), m_pGroup(group.get()), m_owned(std::move(group)) {
  // Null entries are dropped. The initialiser list reads m_pGroup from the group before m_owned
  // takes it over; this relies on m_pGroup being declared first in the header.
  for (CDrawObj* object : objects)
    if (object) m_members.push_back({object, sheet ? sheet->GetObjectIndex(object) : -1});
}

// Needs the complete CDrawGroup, which the header only declares.
CGroupCommand::~CGroupCommand() = default;

bool CGroupCommand::Do() {
  if (!m_pSheet || !m_owned || m_members.empty()) return false;
  std::vector<CDrawObj*> objects;
  // The whole list is checked before the first object is taken off, so a missing member refuses
  // the command with the side unchanged.
  for (const Member& member : m_members) {
    if (m_pSheet->GetObjectIndex(member.object) < 0) return false;
    objects.push_back(member.object);
  }
  // Has to be asked while the members still stand on the side.
  const int position = m_pSheet->GetHighestIndexOf(objects);
  CDrawGroup::Members members;
  // Taken off in the order of m_members, which Undo relies on to pair members with their recorded
  // indexes.
  for (CDrawObj* object : objects) members.push_back(m_pSheet->RemoveObject(object));
  m_owned->ReplaceObjects(std::move(members));
  m_pSheet->InsertObjectAfter(std::move(m_owned), position, true);
  SetState(stateDone);
  return true;
}

bool CGroupCommand::Undo() {
  if (!m_pSheet || !m_pGroup) return false;
  std::unique_ptr<CDrawObj> taken = m_pSheet->RemoveObject(m_pGroup);
  if (!taken) return false;
  // The downcast holds because the object was found through m_pGroup, which points to a
  // CDrawGroup.
  m_owned.reset(static_cast<CDrawGroup*>(taken.release()));
  CDrawGroup::Members members = m_owned->RemoveAllObjects();
  // The indexes date from before grouping. If B (1) and D (3) were grouped out of A B C D, the
  // side holds A C here; B goes in at 1, giving A B C, and D at 3 is appended.
  for (size_t i = 0; i < m_members.size() && i < members.size(); ++i)
    PutBackAt(*m_pSheet, std::move(members[i]), m_members[i].index, true);
  SetState(stateUndone);
  return true;
}

// ---- ungrouping

CUngroupCommand::CUngroupCommand(CXmlSheet* sheet, CDrawGroup* group)
    : m_pSheet(sheet), m_pGroup(group), m_nIndex(sheet && group ? sheet->GetObjectIndex(group) : -1) {
  // Collected once, as plain pointers; Undo uses them to find the members on the side, in the
  // order they had in the group.
  if (group) group->AppendObjectsTo(m_members);
}

CUngroupCommand::~CUngroupCommand() = default;

bool CUngroupCommand::Do() {
  if (!m_pSheet || !m_pGroup) return false;
  std::unique_ptr<CDrawObj> taken = m_pSheet->RemoveObject(m_pGroup);
  if (!taken) return false;
  m_owned.reset(static_cast<CDrawGroup*>(taken.release()));
  CDrawGroup::Members members = m_owned->RemoveAllObjects();
  // Members of unknown kinds go onto the side behind the known member before them.
  const CDrawObj* before = m_nIndex > 0 && m_nIndex <= int(m_pSheet->GetObjectList().size())
                               ? m_pSheet->GetObjectList()[size_t(m_nIndex) - 1].get()
                               : nullptr;
  m_keptOnSide.clear();
  // Has to run before the members are moved to the side below, since the moves would leave null
  // pointers in the list that is read here.
  for (CDrawGroup::KeptMember& member : m_owned->TakeKeptMembers()) {
    kv::KeptObject kept;
    // The position counts the known members before this one: 1 means behind the first member, 0
    // means behind the object that stood just before the group, or null if there was none.
    kept.after = member.position > 0 && member.position <= members.size() ? members[member.position - 1].get() : before;
    // Adds the group's index, so position 2 in a group at index 3 becomes 5.
    kept.position = size_t(std::max(m_nIndex, 0)) + member.position;
    kept.doc = member.doc;
    kept.element = member.element;
    m_keptOnSide.emplace_back(member.element, member.position);
    m_pSheet->KeepElement(std::move(kept));
  }
  // With the group gone, its index names the object that followed it: in A G C the group had index
  // 1, where C stands now. An index equal to the list's size means that nothing followed.
  if (m_nIndex >= 0 && m_nIndex < int(m_pSheet->GetObjectList().size())) {
    // From the last to the first, each after the same object: they keep their order.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
      m_pSheet->InsertObjectAfter(std::move(*it), m_nIndex, true);
  } else {
    // No object followed the group: appended in order (appending from the last would
    // turn their order round).
    for (auto& member : members) m_pSheet->AddObject(std::move(member), true);
  }
  SetState(stateDone);
  return true;
}

bool CUngroupCommand::Undo() {
  if (!m_pSheet || !m_owned) return false;
  CDrawGroup::Members members;
  for (CDrawObj* member : m_members) {
    std::unique_ptr<CDrawObj> back = m_pSheet->RemoveObject(member);
    // A member that is no longer on the side is left out of the restored group.
    if (back) members.push_back(std::move(back));
  }
  m_owned->ReplaceObjects(std::move(members));
  std::vector<CDrawGroup::KeptMember> keptMembers;
  for (const auto& [element, position] : m_keptOnSide) {
    kv::KeptObject kept;
    if (!m_pSheet->TakeKeptElement(element, kept)) continue;
    // Uses the position noted by Do, which counts within the group; the one in kept has the
    // group's index added.
    keptMembers.push_back({kept.doc, kept.element, position});
  }
  m_keptOnSide.clear();
  m_owned->SetKeptMembers(std::move(keptMembers));
  // Comes last, because the index was taken when the members were not on the side themselves.
  PutBackAt(*m_pSheet, std::move(m_owned), m_nIndex, true);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
