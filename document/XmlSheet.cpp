/*
 * Holds one side of a page, its background, frame and stack of drawing objects, and reads, edits,
 * searches, copies and writes them. m_objects runs from back to front, so searches for what lies
 * under a point go through it backwards. What cannot be built on reading, an unknown object type
 * or a reference without side resources, is kept as raw XML or attributes and written back at its
 * place. The project, reached through the page, gives out object ids and looks after shared
 * pictures; without one, lookups answer null, false or -1. Fill effects used by several objects
 * are counted in m_fillEffects.
 */
#include "document/XmlSheet.h"

#include "document/XmlProject.h"

#include <algorithm>
#include <functional>

#include "document/BaseProject.h"
#include "document/ProductServices.h"
#include "document/ProgressCallbackInfo.h"
#include "document/SideResources.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/ObjectFactory.h"

// Creation through the runtime class needs a constructor without arguments, so a side starts
// without a page and the code below has to test m_pPage before using it.
IMPLEMENT_DYNCREATE(CXmlSheet, CObject)

namespace kv {

namespace {
// Returns a reference to the pointer, so the setter can assign through it. As a function static it
// is null from the first call on, whatever the order in which other files' globals are set up. The
// object pointed to is not owned here.
SideResources*& Resources() {
  static SideResources* resources = nullptr;
  return resources;
}

// The attributes an item reference carries.
constexpr const char* kReferenceAttributes[] = {"path", "relpath", "tile", "format"};

// Takes the attributes as text, just those that are present, so WriteKeptReference adds none that
// the file did not have.
KeptReference KeepReference(const XmlElement& element) {
  KeptReference kept;
  for (const char* name : kReferenceAttributes) {
    std::string value;
    if (GetAttribute(element, name, value)) kept.attributes.emplace_back(name, value);
  }
  return kept;
}

void WriteKeptReference(const KeptReference& kept, const XmlElement& element) {
  for (const auto& [name, value] : kept.attributes) SetAttribute(element, name, value);
}

// A class of a kind that may not be in the program; null then.
const CRuntimeClass* KindClass(const char* name) { return CRuntimeClass::FromName(name); }
}  // namespace

void SetSideResources(SideResources* resources) { Resources() = resources; }
SideResources* GetSideResources() { return Resources(); }

}  // namespace kv

CXmlSheet::CXmlSheet() = default;

// Clear runs while all members still exist: it gives fill references back to m_fillEffects, which
// must not be gone before the objects are.
CXmlSheet::~CXmlSheet() { Clear(); }

// Null when the owner is null or some other kind of sheet.
CXmlSheet* CXmlSheet::FromOwner(kv::DrawObjSheet* owner) { return dynamic_cast<CXmlSheet*>(owner); }

// ---- basics -----------------------------------------------------------------------

CSize CXmlSheet::GetSize() const { return m_pPage ? m_pPage->GetSize() : CSize(-1, -1); }

// On false, for a side without a page or with an unusable page size, `size` keeps the caller's
// value.
bool CXmlSheet::GetPageExtent(CSize& size) const {
  const CSize page = GetSize();
  if (page.cx <= 0 || page.cy <= 0) return false;
  size = page;
  return true;
}

// Setting the colour the side already has does not mark it as modified.
void CXmlSheet::SetBackgroundColor(COLORREF color) {
  if (color == m_backgroundColor) return;
  m_backgroundColor = color;
  m_bModified = true;
}

// Kept content counts as content, so a side whose items could not be built is not taken for an
// empty one. The colour must be white (0xFFFFFF), and even a null entry in m_objects makes the
// side non-empty.
bool CXmlSheet::IsEmpty() const {
  return !m_pBackground && !m_keptBackground && !m_keptDesignPaper && !m_pFrame && !m_keptFrame &&
         m_backgroundColor == 0xFFFFFF && m_objects.empty() && m_keptObjects.empty();
}

kv::SharedPictureHost* CXmlSheet::ProjectPictures() const { return Project(); }

kv::SharedPictureHost* CXmlSheet::GetSharedPictureHost() { return ProjectPictures(); }

// Null for a side without a page as well as for a page without a project; the methods below rely
// on this one test for both.
CBaseProject* CXmlSheet::Project() const { return m_pPage ? m_pPage->GetProject() : nullptr; }

// Chosen by the project's category, or by a null category when there is no project. The result may
// be null; reading then keeps references instead of building the background and frame.
kv::SideResources* CXmlSheet::Resources() const {
  const CBaseProject* project = Project();
  return kv::SideResourcesOf(project ? project->GetCategory() : nullptr);
}

kv::AlbumItemSource* CXmlSheet::GetAlbumItemSource() const {
  const CBaseProject* project = Project();
  return kv::AlbumItemSourceOf(project ? project->GetCategory() : nullptr);
}

kv::StencilItemSource* CXmlSheet::GetStencilItemSource() const {
  const CBaseProject* project = Project();
  return kv::StencilItemSourceOf(project ? project->GetCategory() : nullptr);
}

// The user belongs to CXmlProject and not to its base class, so any other kind of project gives
// null here.
const CUser* CXmlSheet::GetProjectUser() const {
  const auto* project = dynamic_cast<const CXmlProject*>(Project());
  return project ? project->GetUser() : nullptr;
}

// -1 stands for no project, here and in the count below, so it can't be confused with index 0 or a
// count of 0.
int CXmlSheet::GetProjectSheetIndex() const {
  const CBaseProject* project = Project();
  return project ? project->GetSheetIndex(this) : -1;
}

int CXmlSheet::GetProjectSheetCount() const {
  const CBaseProject* project = Project();
  return project ? project->GetSheetCount() : -1;
}

// From here to the background notifications the side only forwards to its project. Without one, an
// item is not registered: the result is null or false and the notifications are dropped.
kv::AlbumItem* CXmlSheet::AddImageReference(kv::AlbumItem* item) {
  CBaseProject* project = Project();
  return project ? project->AddImageReference(item) : nullptr;
}

bool CXmlSheet::ReleaseImageReference(kv::AlbumItem* item) {
  CBaseProject* project = Project();
  return project && project->ReleaseImageReference(item);
}

void CXmlSheet::NotifyResourceUsed(kv::AlbumItem* item) {
  if (CBaseProject* project = Project()) project->NotifyResourceUsed(item);
}

void CXmlSheet::NotifyResourceUnused(kv::AlbumItem* item) {
  if (CBaseProject* project = Project()) project->NotifyResourceUnused(item);
}

kv::AlbumItem* CXmlSheet::RegisterBackgroundItem(kv::AlbumItem* item) {
  CBaseProject* project = Project();
  return project ? project->RegisterBackgroundItem(item) : nullptr;
}

bool CXmlSheet::UnregisterBackgroundItem(kv::AlbumItem* item) {
  CBaseProject* project = Project();
  return project && project->UnregisterBackgroundItem(item);
}

void CXmlSheet::OnBackgroundItemUsed(kv::AlbumItem* item) {
  if (CBaseProject* project = Project()) project->OnBackgroundItemUsed(item);
}

void CXmlSheet::OnBackgroundItemUnused(kv::AlbumItem* item) {
  if (CBaseProject* project = Project()) project->OnBackgroundItemUnused(item);
}

// ---- objects ----------------------------------------------------------------------

void CXmlSheet::TakeObject(std::unique_ptr<CDrawObj>& object, bool newId) {
  // Without a project the object keeps the id it came with, even when a new one was asked for.
  if (newId) {
    if (CBaseProject* project = m_pPage ? m_pPage->GetProject() : nullptr) object->SetId(project->GetNextObjectId());
  }
  // A copy made by Clone comes attached to its original's side; it belongs here now, and
  // the other side must not keep counting its fill or be told of its changes.
  if (object->IsAttached() && object->GetSheet() != this) object->DetachFromSheet();
  object->AttachToSheet(this);
}

// The new object goes to the end of the list, on top of the others. Ownership passes to the side;
// a null object is refused with false and changes nothing.
bool CXmlSheet::AddObject(std::unique_ptr<CDrawObj> object, bool newId) {
  if (!object) return false;
  TakeObject(object, newId);
  m_objects.push_back(std::move(object));
  m_bModified = true;
  return true;
}

// The object gets the given index and those from there on move up by one. An index outside the
// list puts it at the very back: with 3 objects, index 3 or -1 both insert at 0.
void CXmlSheet::InsertObjectAt(std::unique_ptr<CDrawObj> object, int index, bool newId) {
  if (!object) return;
  TakeObject(object, newId);
  const bool found = index >= 0 && index < int(m_objects.size());
  m_objects.insert(m_objects.begin() + (found ? index : 0), std::move(object));
  m_bModified = true;
}

// Unlike InsertObjectAt, an index outside the list puts the object on top. With 3 objects, index 0
// inserts at 1, while -1 and 3 append.
void CXmlSheet::InsertObjectAfter(std::unique_ptr<CDrawObj> object, int index, bool newId) {
  if (!object) return;
  TakeObject(object, newId);
  const bool found = index >= 0 && index < int(m_objects.size());
  m_objects.insert(found ? m_objects.begin() + index + 1 : m_objects.end(), std::move(object));
  m_bModified = true;
}

int CXmlSheet::IndexOf(const CDrawObj* object) const {
  if (!object) return -1;
  // From both ends at once: the objects asked for mostly lie at one of them (taking back a
  // paste removes its objects from the last one on, a removal of many from the first).
  for (size_t low = 0, high = m_objects.size(); low < high; ++low) {
    if (m_objects[low].get() == object) return int(low);
    // high is lowered before use, as it starts one past the end. Five objects are compared in the
    // order 0, 4, 1, 3, 2; the middle one is then looked at a second time, which does no harm.
    if (m_objects[--high].get() == object) return int(high);
  }
  return -1;
}

// Hands the object back to the caller, detached, or null when it is not on this side. Kept entries
// that refer to it must be moved to its predecessor first, since the caller may destroy it.
std::unique_ptr<CDrawObj> CXmlSheet::RemoveObject(CDrawObj* object) {
  m_bModified = true;
  const int index = IndexOf(object);
  if (index < 0) return nullptr;
  // Kept objects behind it stay where they are: behind the object in front of it.
  for (kv::KeptObject& kept : m_keptObjects) {
    if (kept.after != object) continue;
    // With objects A, B, C and an entry kept behind B, removing B ties the entry to A with
    // position 1, so it is still written between A and C. Removing A (index 0) leaves no
    // predecessor: null and position 0 put an entry that followed A at the front.
    kept.after = index > 0 ? m_objects[size_t(index) - 1].get() : nullptr;
    kept.position = size_t(index);
  }
  std::unique_ptr<CDrawObj> taken = std::move(m_objects[size_t(index)]);
  m_objects.erase(m_objects.begin() + index);
  taken->DetachFromSheet();
  return taken;
}

void CXmlSheet::SwapObjects(int a, int b) {
  const int count = int(m_objects.size());
  if (a < 0 || b < 0 || a >= count || b >= count) return;
  std::swap(m_objects[size_t(a)], m_objects[size_t(b)]);
}

// Because of the gap left by the removal, the target drops by one when moving up. With A B C D,
// moving 0 to 2 gives B A C D and moving 3 to 1 gives A D B C. Moving to the next higher index
// therefore leaves the order unchanged.
void CXmlSheet::MoveObject(int from, int to) {
  const int count = int(m_objects.size());
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  std::unique_ptr<CDrawObj> moving = std::move(m_objects[size_t(from)]);
  m_objects.erase(m_objects.begin() + from);
  // In front of the entry that had the index `to` before the move.
  const int target = from < to ? to - 1 : to;
  m_objects.insert(m_objects.begin() + target, std::move(moving));
}

// The front is the end of the list. The pointer is moved out before the erase, which would
// otherwise destroy the object.
void CXmlSheet::MoveToFront(CDrawObj* object) {
  const int index = IndexOf(object);
  if (index < 0) return;
  std::unique_ptr<CDrawObj> moving = std::move(m_objects[size_t(index)]);
  m_objects.erase(m_objects.begin() + index);
  m_objects.push_back(std::move(moving));
}

void CXmlSheet::MoveToBack(CDrawObj* object) {
  const int index = IndexOf(object);
  if (index < 0) return;
  std::unique_ptr<CDrawObj> moving = std::move(m_objects[size_t(index)]);
  m_objects.erase(m_objects.begin() + index);
  m_objects.insert(m_objects.begin(), std::move(moving));
}

void CXmlSheet::MoveForwardOne(CDrawObj* object) {
  const int index = IndexOf(object);
  if (index >= 0 && index + 1 < int(m_objects.size())) SwapObjects(index, index + 1);
}

// Index 0 is already the backmost and -1 means not found; neither is swapped.
void CXmlSheet::MoveBackOne(CDrawObj* object) {
  const int index = IndexOf(object);
  if (index > 0) SwapObjects(index, index - 1);
}

CDrawObj* CXmlSheet::GetObjectAt(int index) const {
  if (index < 0 || index >= int(m_objects.size())) return nullptr;
  return m_objects[size_t(index)].get();
}

int CXmlSheet::GetObjectIndex(const CDrawObj* object) const { return IndexOf(object); }

// -1 when none of the objects is on this side; null entries are passed over.
int CXmlSheet::GetHighestIndexOf(const std::vector<CDrawObj*>& objects) const {
  int highest = -1;
  for (const CDrawObj* object : objects)
    if (object) highest = std::max(highest, IndexOf(object));
  return highest;
}

// ---- searches ---------------------------------------------------------------------

CDrawObj* CXmlSheet::ObjectAt(const CPoint& point) const {
  // A rectangle of one pixel, as right and bottom lie outside it: the point (10, 20) gives (10,
  // 20, 11, 21). An empty rectangle could not intersect anything. The loop runs from the top, so
  // the uppermost object wins.
  const CRect probe(point.x, point.y, point.x + 1, point.y + 1);
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    if (*it && (*it)->Intersects(probe)) return it->get();
  return nullptr;
}

CDrawObj* CXmlSheet::ObjectOfClassAt(const CPoint& point, const CRuntimeClass* cls) const {
  if (!cls) return nullptr;
  const CRect probe(point.x, point.y, point.x + 1, point.y + 1);
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    if (*it && (*it)->IsKindOf(cls) && (*it)->Intersects(probe)) return it->get();
  return nullptr;
}

// Asks each object for its visible parts at the point, where ObjectAt is content with an
// intersection; a click may thus pass through to an object further back.
CDrawObj* CXmlSheet::HitTest(const CPoint& point) const {
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    if (*it && (*it)->HitTestVisiblePoint(point)) return it->get();
  return nullptr;
}

CDrawObj* CXmlSheet::HitTestWithOutlines(const CPoint& point) const {
  // Null when the class is not in the program; the additional test for outlines is skipped then
  // and the search works like HitTest.
  const CRuntimeClass* outline = kv::KindClass("CDrawOutline");
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    CDrawObj* object = it->get();
    if (!object) continue;
    if (object->HitTestVisiblePoint(point)) return object;
    if (outline && object->IsKindOf(outline) && object->HitTestPoint(point)) return object;
  }
  return nullptr;
}

// Differs from FindObjectById just when an id occurs twice: this one gives the uppermost object,
// the other the lowest. Neither looks into groups.
CDrawObj* CXmlSheet::FindObjectByIdFromTop(int id) const {
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    if (*it && (*it)->GetId() == id) return it->get();
  return nullptr;
}

CDrawObj* CXmlSheet::FindObjectById(int id) const {
  for (const auto& object : m_objects)
    if (object && object->GetId() == id) return object.get();
  return nullptr;
}

// Counts from the top, beginning with 1, the objects that are of this object's class or derived
// from it. For a text, a picture and another text from top to bottom, the second text has rank 2.
// Null gives 0.
int CXmlSheet::GetClassRank(const CDrawObj* object) const {
  if (!object) return 0;
  const CRuntimeClass* cls = object->GetRuntimeClass();
  int rank = 0;
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    if (!*it || !(*it)->IsKindOf(cls)) continue;
    ++rank;
    if (it->get() == object) return rank;
  }
  return rank;
}

bool CXmlSheet::HasObjectOfClass(const CRuntimeClass* cls) const { return CountObjectsOfClass(cls) > 0; }

// A null class counts as no objects, which lets HasGroup and HasCounter pass on the result of
// KindClass untested.
int CXmlSheet::CountObjectsOfClass(const CRuntimeClass* cls) const {
  if (!cls) return 0;
  return int(std::count_if(m_objects.begin(), m_objects.end(),
                           [cls](const auto& object) { return object && object->IsKindOf(cls); }));
}

// A group counts as itself plus its members, at any depth: a group of two objects and a group of
// two more gives 1 + 2 + 3 = 6.
int CXmlSheet::CountWithMembers(const CDrawObj& object) {
  int count = 1;
  if (const auto* group = dynamic_cast<const CDrawGroup*>(&object))
    for (const auto& member : group->GetObjectList())
      if (member) count += CountWithMembers(*member);
  return count;
}

// Each kept element adds one, whatever it contains. Two plain objects, a group of three and one
// kept element make 1 + 2 + 4 = 7.
int CXmlSheet::CountPageObjects() const {
  int count = int(m_keptObjects.size());
  for (const auto& object : m_objects)
    if (object) count += CountWithMembers(*object);
  return count;
}

int CXmlSheet::CountPlaceholdersOfClass(const CRuntimeClass* cls) const {
  if (!cls) return 0;
  return int(std::count_if(m_objects.begin(), m_objects.end(), [cls](const auto& object) {
    return object && object->IsKindOf(cls) && object->IsPlaceholder();
  }));
}

// Appends to `list` without clearing it, so one list can collect over several sides. The pointers
// stay owned by the side.
void CXmlSheet::CollectObjectsOfClass(const CRuntimeClass* cls, std::vector<CDrawObj*>& list) const {
  if (!cls) return;
  for (const auto& object : m_objects)
    if (object && object->IsKindOf(cls)) list.push_back(object.get());
}

bool CXmlSheet::HasGroup() const { return HasObjectOfClass(kv::KindClass("CDrawGroup")); }

bool CXmlSheet::HasCounter() const { return HasObjectOfClass(kv::KindClass("CDrawCounter")); }

void CXmlSheet::AdvanceCounters(int steps) {
  for (const auto& object : m_objects)
    if (object) object->AdvanceCounter(steps);
}

void CXmlSheet::ResetCounters() {
  for (const auto& object : m_objects)
    if (object) object->ResetCounter();
}

bool CXmlSheet::HasGuideObjects() const {
  return std::any_of(m_objects.begin(), m_objects.end(), [](const auto& o) { return o && o->IsGuide(); });
}

bool CXmlSheet::HasPlaceholders() const {
  return std::any_of(m_objects.begin(), m_objects.end(), [](const auto& o) { return o && o->IsPlaceholder(); });
}

// ---- background and frame ---------------------------------------------------------

bool CXmlSheet::HasDesignPaperBackground() const {
  if (!m_pBackground) return false;
  const kv::SideResources* resources = Resources();
  return resources && resources->IsDesignPaperBackground(*m_pBackground);
}

// Returns null when the object was taken and hands it back when it was refused. An attached object
// is accepted only if it is attached to this very side and the side has no background yet. Copies
// made by Clone come attached and must be detached before they are passed in.
std::unique_ptr<CDrawObj> CXmlSheet::SetBackground(std::unique_ptr<CDrawObj> background) {
  if (background && background->IsAttached()) {
    if (background->GetSheet() == this && !m_pBackground) m_pBackground = std::move(background);
    return background;
  }
  m_pBackground.reset();
  // A new background, null included, also ends the kept references; otherwise WriteXml could still
  // write the old one once there is no background object.
  m_keptBackground.reset();
  m_keptDesignPaper.reset();
  m_pBackground = std::move(background);
  if (m_pBackground) m_pBackground->AttachToSheet(this);
  m_bModified = true;
  return nullptr;
}

void CXmlSheet::RemoveBackground() {
  if (!m_pBackground && !m_keptBackground && !m_keptDesignPaper) return;
  m_pBackground.reset();
  m_keptBackground.reset();
  m_keptDesignPaper.reset();
  m_bModified = true;
}

// The member is null afterwards and the caller owns the object. Kept references and the modified
// flag are not touched, in contrast to RemoveBackground.
std::unique_ptr<CDrawObj> CXmlSheet::DetachBackground() {
  if (m_pBackground) m_pBackground->DetachFromSheet();
  return std::move(m_pBackground);
}

void CXmlSheet::SetFrame(std::unique_ptr<CObject> frame) {
  m_pFrame = std::move(frame);
  m_keptFrame.reset();
  m_bModified = true;
}

void CXmlSheet::RemoveFrame() {
  if (!m_pFrame && !m_keptFrame) return;
  m_pFrame.reset();
  m_keptFrame.reset();
  m_bModified = true;
}

std::unique_ptr<CObject> CXmlSheet::DetachFrame() { return std::move(m_pFrame); }

// ---- fill effects -----------------------------------------------------------------

CFillEffect* CXmlSheet::FindFillEffect(const CFillEffectData& data) {
  for (const auto& effect : m_fillEffects)
    if (effect->GetData() == data) return effect.get();
  return nullptr;
}

// Types of 0 and below are not counted, here and in ReleaseFillEffectRef; both must use the same
// test for the counts to match.
void CXmlSheet::AddFillEffectRef(const CFillEffectData& data) {
  if (data.type <= 0) return;
  if (CFillEffect* effect = FindFillEffect(data)) {
    effect->AddRef();
    return;
  }
  m_fillEffects.push_back(std::make_unique<CFillEffect>(data, true));
}

void CXmlSheet::ReleaseFillEffectRef(const CFillEffectData& data) {
  if (data.type <= 0) return;
  for (auto it = m_fillEffects.begin(); it != m_fillEffects.end(); ++it) {
    if ((*it)->GetData() != data) continue;
    (*it)->Release();
    // The erase makes the iterator invalid, so the loop has to end here. No second entry can
    // match, as AddFillEffectRef reuses an existing one.
    if (!(*it)->IsReferenced()) m_fillEffects.erase(it);
    return;
  }
}

// The old data must be released before SetFillEffect overwrites it, as it is the key under which
// the old entry is found.
void CXmlSheet::SetObjectFillEffect(CDrawObj* object, int32_t type, COLORREF color1, COLORREF color2) {
  if (!object) return;
  ReleaseFillEffectRef(object->GetFillEffect());
  const CFillEffectData data(type, color1, color2);
  AddFillEffectRef(data);
  object->SetFillEffect(data);
}

// ---- copies -----------------------------------------------------------------------

void CXmlSheet::Clear() {
  for (auto& object : m_objects) {
    if (!object) continue;
    ReleaseFillEffectRef(object->GetFillEffect());
    object.reset();
  }
  m_objects.clear();
  m_pBackground.reset();
  m_pFrame.reset();
  m_keptBackground.reset();
  m_keptDesignPaper.reset();
  m_keptFrame.reset();
  m_keptObjects.clear();
}

// Null without a page. The copies of the objects get new ids from that page's project, so they do
// not clash with the originals. The caller owns the side returned.
std::unique_ptr<CXmlSheet> CXmlSheet::Clone(CXmlPage* page, const ProgressCallbackInfo* progress) const {
  if (!page) return nullptr;
  auto copy = std::make_unique<CXmlSheet>();
  copy->m_pPage = page;
  copy->m_backgroundColor = m_backgroundColor;
  std::unique_ptr<CDrawObj> background;
  if (m_pBackground) {
    background = m_pBackground->Clone();
    background->DetachFromSheet();
  }
  // SetBackground and SetFrame drop kept references, so those are copied after each call and not
  // before.
  copy->SetBackground(std::move(background));
  copy->m_keptBackground = m_keptBackground;
  copy->m_keptDesignPaper = m_keptDesignPaper;
  kv::StepProgress(progress);
  kv::SideResources* resources = Resources();
  copy->SetFrame(m_pFrame && resources ? resources->CloneFrame(*m_pFrame) : nullptr);
  copy->m_keptFrame = m_keptFrame;
  kv::StepProgress(progress);
  for (const auto& object : m_objects) {
    if (object)
      copy->AddObject(object->Clone(), true);
    else
      copy->m_objects.push_back(nullptr);
    kv::StepProgress(progress);
  }
  copy->CopyKeptObjects(*this);
  // The setters and AddObject above have marked the copy as modified; a fresh copy starts
  // unmodified.
  copy->m_bModified = false;
  return copy;
}

void CXmlSheet::CopyFrom(const CXmlSheet* other) {
  // Copying a side onto itself must stop here, as Clear would destroy the source.
  if (!other || other == this) return;
  Clear();
  m_extraText = other->m_extraText;
  m_backgroundColor = other->m_backgroundColor;
  if (other->m_pBackground) {
    m_pBackground = other->m_pBackground->Clone();
    m_pBackground->DetachFromSheet();
  }
  m_keptBackground = other->m_keptBackground;
  m_keptDesignPaper = other->m_keptDesignPaper;
  kv::SideResources* resources = Resources();
  if (other->m_pFrame && resources) m_pFrame = resources->CloneFrame(*other->m_pFrame);
  m_keptFrame = other->m_keptFrame;
  for (const auto& object : other->m_objects)
    if (object) AddObject(object->Clone(), true);
  CopyKeptObjects(*other);
  m_layoutName = other->m_layoutName;
}

// Must run after the objects were copied, and on a side that holds nothing but those copies,
// because originals and copies are matched by counting.
void CXmlSheet::CopyKeptObjects(const CXmlSheet& other) {
  // The copies of the other side's objects are this side's objects in the same order.
  std::vector<CDrawObj*> copies;
  for (const auto& object : m_objects)
    if (object) copies.push_back(object.get());
  for (const kv::KeptObject& kept : other.m_keptObjects) {
    kv::KeptObject copy = kept;  // the kept element is never changed: both share it
    copy.after = nullptr;
    // Null entries are not counted on either side, so the match holds whether the copy has them or
    // not. For A, null, B and an entry kept behind B, nth is 1 and copies[1] is B's copy. Its
    // position becomes 3 after Clone, which copies the null, and 2 after CopyFrom, which leaves it
    // out.
    size_t nth = 0;
    for (const auto& object : other.m_objects) {
      if (!object) continue;
      if (object.get() == kept.after) {
        if (nth < copies.size()) {
          copy.after = copies[nth];
          copy.position = size_t(IndexOf(copies[nth]) + 1);
        }
        break;
      }
      ++nth;
    }
    m_keptObjects.push_back(std::move(copy));
  }
}

// The slot is the index of the object the entry is written in front of. Behind an object at index
// 2 it is 3, wherever that object has been moved to. Without such an object the stored position
// counts, cut to the list's length: 5 becomes 3 when there are three objects.
size_t CXmlSheet::KeptObjectSlot(const kv::KeptObject& kept) const {
  if (kept.after) {
    const int index = IndexOf(static_cast<const CDrawObj*>(kept.after));
    if (index >= 0) return size_t(index) + 1;
  }
  return std::min(kept.position, m_objects.size());
}

// ---- XML --------------------------------------------------------------------------

XmlElement CXmlSheet::WriteXml(const XmlDocument& doc) const {
  XmlElement page = CreateElement(doc, XMLELEMTYPE_ELEMENT, "page");
  if (!page) return {};
  kv::SideResources* resources = Resources();
  // A live background decides by itself; a kept design paper counts when neither a live nor a kept
  // plain background is there. The element's name depends on this and ReadXml chooses its branch
  // by that name.
  const bool designPaper =
      m_pBackground ? HasDesignPaperBackground() : (m_keptDesignPaper.has_value() && !m_keptBackground);
  XmlElement background = CreateElement(doc, XMLELEMTYPE_ELEMENT, designPaper ? "dpbackground" : "background");
  // Written as a signed number, so 0xFFFFFF becomes 16777215 and 0xFF000000 becomes -16777216;
  // ReadXml casts back through uint32_t.
  SetAttribute(background, "color", std::to_string(int32_t(m_backgroundColor)));
  if (m_pBackground) {
    if (resources) resources->WriteBackgroundRef(*m_pBackground, background);
  } else if (designPaper) {
    kv::WriteKeptReference(*m_keptDesignPaper, background);
  } else if (m_keptBackground) {
    kv::WriteKeptReference(*m_keptBackground, background);
  }
  long position = 0;
  AddChild(page, background, position++);

  XmlElement frame;
  if (m_pFrame && resources) {
    frame = resources->WriteFrame(*m_pFrame, doc);
  } else if (m_keptFrame) {
    frame = CreateElement(doc, XMLELEMTYPE_ELEMENT, "qfframe");
    kv::WriteKeptReference(*m_keptFrame, frame);
  }
  if (frame) AddChild(page, frame, position++);

  XmlElement objects = CreateElement(doc, XMLELEMTYPE_ELEMENT, "objects");
  std::vector<size_t> keptSlots;
  for (const kv::KeptObject& kept : m_keptObjects) keptSlots.push_back(KeptObjectSlot(kept));
  long index = 0;
  // Runs one slot past the last object, for entries kept behind it. With objects A and B and an
  // entry at slot 1, the order written is A, entry, B. Entries sharing a slot keep their order in
  // m_keptObjects.
  for (size_t slot = 0; slot <= m_objects.size(); ++slot) {
    for (size_t k = 0; k < m_keptObjects.size(); ++k)
      if (keptSlots[k] == slot) {
        // A copy is inserted because the kept element belongs to a document of its own and must
        // remain there for the next write.
        if (XmlElement copy = CopyElement(doc, m_keptObjects[k].element)) AddChild(objects, copy, index++);
      }
    if (slot == m_objects.size() || !m_objects[slot]) continue;
    if (XmlElement element = m_objects[slot]->WriteXml(doc)) AddChild(objects, element, index++);
  }
  AddChild(page, objects, position++);
  return page;
}

void CXmlSheet::ReadXml(const XmlElement& element) {
  if (!element) return;
  XmlCollection children = GetChildren(element);
  if (!children) return;
  kv::SideResources* resources = Resources();

  if (XmlElement frame = GetChildItemByName(children, "qfframe")) {
    std::string path;
    GetAttribute(frame, "path", path);
    // A reference without a path counts as none, for the frame and both kinds of background.
    if (!path.empty()) {
      if (resources) {
        m_pFrame = resources->ReadFrame(frame);
      } else {
        m_keptFrame = kv::KeepReference(frame);
      }
    }
  }

  bool colorRead = false;
  if (XmlElement background = GetChildItemByName(children, "background")) {
    int color = 0;
    colorRead = GetAttributeInt(background, "color", color);
    if (colorRead) m_backgroundColor = COLORREF(uint32_t(color));
    std::string path;
    GetAttribute(background, "path", path);
    if (!path.empty()) {
      if (resources) {
        if (auto object = resources->ReadBackground(background, false)) {
          m_pBackground = std::move(object);
          m_pBackground->AttachToSheet(this);
        }
      } else {
        // Without resources the reference is held as text, so that writing the side again does not
        // lose it.
        m_keptBackground = kv::KeepReference(background);
      }
    }
  }

  if (XmlElement designPaper = GetChildItemByName(children, "dpbackground")) {
    // A side with a design paper keeps its colour here, as the writer puts it nowhere
    // else; a plain background's colour beside it comes first.
    int color = 0;
    if (!colorRead && GetAttributeInt(designPaper, "color", color)) m_backgroundColor = COLORREF(uint32_t(color));
    std::string path;
    GetAttribute(designPaper, "path", path);
    if (!path.empty()) {
      if (resources) {
        // Going through SetBackground makes the design paper replace a plain background read just
        // above, and its kept reference too.
        SetBackground(resources->ReadBackground(designPaper, true));
      } else {
        m_keptBackground.reset();
        m_keptDesignPaper = kv::KeepReference(designPaper);
        m_bModified = true;
      }
    }
  }

  XmlElement objects = GetChildItemByName(children, "objects");
  XmlCollection items = GetChildren(objects);
  const long count = GetChildCount(items);
  CBaseProject* project = m_pPage ? m_pPage->GetProject() : nullptr;
  std::vector<CDrawObj*> renumbered;
  // The side may already hold kept elements; the check at the end looks just at those added by
  // this call.
  const size_t keptBefore = m_keptObjects.size();
  for (long i = 0; i < count; ++i) {
    XmlElement item = GetChildItem(items, i);
    if (!item) continue;
    std::string type;
    GetAttribute(item, "type", type);
    const kv::ObjectKind* kind = kv::FindObjectKind(type);
    std::unique_ptr<CDrawObj> object = kind ? kv::CreateObjectOfKind(*kind) : nullptr;
    // An unknown type and a known one that could not be created end the same way: the element is
    // kept instead of lost.
    if (!object) {
      KeepObject(item, project);
      continue;
    }
    CDrawObj* added = object.get();
    // Added before it is read, so the object already has its side while ReadXml runs. The new id
    // is a fallback; the id reserved below is the one the object has after reading.
    AddObject(std::move(object), true);
    added->ReadXml(item);
    if (kind->registersFillAfterReading) added->OnAttachToSheet();
    // Ids stored in the file stay taken: objects added later get ids beyond them. The
    // members of groups have ids of their own.
    if (project) ReserveIdsOf(*added, *project, renumbered);
  }
  if (!project) return;
  // Ids that leave the counter no room are given up for new ones, taken once every id read
  // with them is reserved.
  std::vector<XmlElement> keptRenumbered;
  for (size_t k = keptBefore; k < m_keptObjects.size(); ++k) {
    const XmlElement& element = m_keptObjects[k].element;
    int id = 0;
    if (GetAttributeInt(element, "id", id) && id > CBaseProject::kMaxStoredObjectId) keptRenumbered.push_back(element);
  }
  project->GiveNewIds(std::move(renumbered), std::move(keptRenumbered));
}

// Works down through groups and their members. Ids the project refuses are collected and not
// replaced at once, since a new id taken now could equal one read later.
void CXmlSheet::ReserveIdsOf(CDrawObj& object, CBaseProject& project, std::vector<CDrawObj*>& renumbered) {
  if (!project.ReserveObjectId(object.GetId())) renumbered.push_back(&object);
  if (const auto* group = dynamic_cast<const CDrawGroup*>(&object))
    for (const auto& member : group->GetObjectList())
      if (member) ReserveIdsOf(*member, project, renumbered);
}

void CXmlSheet::CollectObjectIds(std::vector<int32_t>& ids) const {
  // A std::function, because a plain lambda cannot call itself by name to go down into nested
  // groups.
  const std::function<void(const CDrawObj&)> add = [&](const CDrawObj& object) {
    ids.push_back(object.GetId());
    if (const auto* group = dynamic_cast<const CDrawGroup*>(&object))
      for (const auto& member : group->GetObjectList())
        if (member) add(*member);
  };
  for (const auto& object : m_objects)
    if (object) add(*object);
  for (const kv::KeptObject& kept : m_keptObjects) {
    int id = 0;
    // An element without a readable id adds nothing, so the list may be shorter than the number of
    // objects.
    if (GetAttributeInt(kept.element, "id", id)) ids.push_back(id);
  }
}

void CXmlSheet::KeepElement(kv::KeptObject kept) {
  if (!kept.element) return;
  m_keptObjects.push_back(std::move(kept));
  m_bModified = true;
}

// Finds the entry by its element and moves it out whole, with its place, so that KeepElement can
// put it back later. When it is not found, `kept` is left as it was.
bool CXmlSheet::TakeKeptElement(const XmlElement& element, kv::KeptObject& kept) {
  auto it = std::find_if(m_keptObjects.begin(), m_keptObjects.end(),
                         [&element](const kv::KeptObject& entry) { return entry.element == element; });
  if (it == m_keptObjects.end()) return false;
  kept = std::move(*it);
  m_keptObjects.erase(it);
  m_bModified = true;
  return true;
}

void CXmlSheet::KeepObject(const XmlElement& item, CBaseProject* project) {
  kv::KeptObject kept;
  // The item belongs to the document being read; a copy in a document of its own outlives that
  // one.
  if (!CreateXmlDocument(kept.doc)) return;
  kept.element = CopyElement(kept.doc, item);
  if (!kept.element) return;
  // Remembers the object read last. For A, unknown, B in the file the entry follows A and has
  // position 1, and B is added behind it afterwards.
  kept.after = m_objects.empty() ? nullptr : m_objects.back().get();
  kept.position = m_objects.size();
  m_keptObjects.push_back(std::move(kept));
  // Its id stays taken as the ids of the objects that were made.
  int id = 0;
  if (project && GetAttributeInt(item, "id", id)) project->ReserveObjectId(id);
}

// ---- operations over the objects ----------------------------------------------------

bool CXmlSheet::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                                   bool ignoreCase) const {
  // The background is searched as well, unlike in GetText and ReplaceText, which go through the
  // objects alone. The first hit ends the search.
  if (m_pBackground && m_pBackground->ContainsAnyKeyword(keywords, searchTexts, searchTitles, ignoreCase)) return true;
  for (const auto& object : m_objects)
    if (object && object->ContainsAnyKeyword(keywords, searchTexts, searchTitles, ignoreCase)) return true;
  return false;
}

bool CXmlSheet::GetText(std::string& text) const {
  bool any = false;
  for (const auto& object : m_objects)
    if (object && object->GetText(text)) any = true;
  return any;
}

bool CXmlSheet::ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase) {
  bool changed = false;
  for (const auto& object : m_objects)
    if (object && object->ReplaceText(find, replace, ignoreCase)) changed = true;
  return changed;
}

bool CXmlSheet::ReplaceFontNames(const StringList& from, const StringList& to,
                                 const std::vector<const CRuntimeClass*>& classes) {
  bool changed = false;
  for (const auto& object : m_objects) {
    if (!object) continue;
    // An empty list of classes means all objects. Otherwise the class must be in the list itself;
    // objects of derived classes are left out.
    if (!classes.empty() && std::find(classes.begin(), classes.end(), object->GetRuntimeClass()) == classes.end())
      continue;
    if (object->ReplaceFontNames(from, to)) changed = true;
  }
  return changed;
}

uint64_t CXmlSheet::GetDataSize() const {
  uint64_t size = m_pBackground ? m_pBackground->GetDataSize() : 0;
  for (const auto& object : m_objects)
    if (object) size += object->GetDataSize();
  return size;
}

int CXmlSheet::GetItemCount() const {
  // Two steps for background and frame, counted even if the side has neither, plus one per object.
  // That equals the steps PrepareContent reports: 5 for three objects.
  return 2 + int(std::count_if(m_objects.begin(), m_objects.end(), [](const auto& o) { return o != nullptr; }));
}

bool CXmlSheet::PrepareContent(const ProgressCallbackInfo* progress) {
  bool result = true;
  // The call stands in front of `&& result`, here and below, so that a failure does not keep the
  // remaining parts from being prepared.
  if (m_pBackground) result = m_pBackground->PrepareContent() && result;
  kv::StepProgress(progress);
  if (m_pFrame) {
    if (kv::SideResources* resources = Resources()) result = resources->PrepareFrame(*m_pFrame) && result;
  }
  kv::StepProgress(progress);
  for (const auto& effect : m_fillEffects) effect->CreateGradientBitmap();
  const CRuntimeClass* clipart = kv::KindClass("CDrawClipart");
  for (const auto& object : m_objects) {
    if (!object) continue;
    // Clipart placeholders are left out only when a progress object says so; with a null
    // `progress` everything is prepared. A skipped object still counts as a step.
    const bool skip =
        progress && !progress->preparePlaceholders && clipart && object->IsKindOf(clipart) && object->IsPlaceholder();
    if (!skip) result = object->PrepareContent() && result;
    kv::StepProgress(progress);
  }
  return result;
}

bool CXmlSheet::SwapOutData() {
  bool result = true;
  if (m_pBackground) result = m_pBackground->SwapOutData() && result;
  for (const auto& object : m_objects)
    if (object) result = object->SwapOutData() && result;
  return result;
}

// Prepares just the guides, for callers that do not need the rest of the side; a side without
// guides gives true.
bool CXmlSheet::PrepareGuides() {
  bool result = true;
  for (const auto& object : m_objects)
    if (object && object->IsGuide()) result = object->PrepareContent() && result;
  return result;
}
