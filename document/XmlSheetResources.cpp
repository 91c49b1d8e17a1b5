// What a side does with the album items of its objects as a whole: registering them,
// listing and renaming their files, dropping objects whose items are broken, handing out
// copies of one item, and moving the side's content into and out of layout items.
#include <utility>

#include "document/BaseProject.h"
#include "document/InvalidObjects.h"
#include "document/ProductServices.h"
#include "document/ProjectCategory.h"
#include "document/SideResources.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/DrawUserData.h"

namespace {

// The album item behind an item interface of a page object.
CObject* AlbumItemObject(const kv::AlbumItem* item) { return const_cast<CObject*>(dynamic_cast<const CObject*>(item)); }

// The url up to its last "." (empty without one) followed by the extension.
std::string UrlWithExtension(const std::string& url, const char* extension) {
  // With ".msk", "mats/oak.jpg" gives "mats/oak.msk".
  const size_t dot = url.rfind('.');
  return (dot == std::string::npos ? std::string() : url.substr(0, dot)) + extension;
}

// Stored frames may run from right to left or bottom to top: their area counts.
bool HasNoArea(const CDrawObj& object) {
  // A frame stored from 300 to 100 has a width of -200 and would count as empty; normalized it is
  // 200 wide.
  CRect rect = object.GetRect();
  rect.NormalizeRect();
  return rect.Width() < 1 || rect.Height() < 1;
}

}  // namespace

// This body keeps nothing: the project is passed by value and is destroyed on return, with the
// content moved into it.
void kv::SideResources::SetLayoutProject(CKVLayout&, std::unique_ptr<CXmlProject>) {}

// Covers the background and the objects but not the frame. RemoveResourceReferences walks the same
// set, so the two calls balance.
void CXmlSheet::AddResourceReferences() {
  if (m_pBackground) m_pBackground->AddResourceReference();
  for (const auto& object : m_objects)
    if (object) object->AddResourceReference();
}

void CXmlSheet::RemoveResourceReferences() {
  if (m_pBackground) m_pBackground->RemoveResourceReference();
  for (const auto& object : m_objects)
    if (object) object->RemoveResourceReference();
}

// Lists the items of one resource type, not owned, with the companion files each may have. An item
// used by two objects comes twice, group members are not searched, and an unhandled type gives an
// empty list. CollectResourceFiles and ReplaceUrlParts both work from it.
std::vector<CXmlSheet::ItemOfType> CXmlSheet::ItemsOfType(int resType) const {
  std::vector<ItemOfType> items;
  auto add = [&items](CObject* item, ItemFiles files) {
    // Dropping null here lets the callers dereference every entry's item.
    if (item) items.push_back({item, files});
  };
  const kv::SideResources* resources = Resources();
  switch (resType) {
    case 6:
    case 11: {
      const auto* background = dynamic_cast<const CDrawBackground*>(m_pBackground.get());
      const kv::BackgroundItem* item = background ? background->GetItem() : nullptr;
      // Types 6 and 11 share the one background object: design paper answers only to 11, any other
      // background item only to 6.
      if (item && item->IsDesignPaper() == (resType == 11)) add(AlbumItemObject(item), ItemFiles::None);
      return items;
    }
    case 7:
      add(m_pFrame.get(), ItemFiles::Mask);
      return items;
    default:
      break;
  }
  // Text objects keep their mat as their frame item.
  const CRuntimeClass* textClass = CRuntimeClass::FromName("CDrawText");
  for (const auto& object : m_objects) {
    if (!object) continue;
    const auto* picture = dynamic_cast<const CDrawPicture*>(object.get());
    const auto* clipart = dynamic_cast<const CDrawClipart*>(object.get());
    switch (resType) {
      case 0:
        if (picture) add(AlbumItemObject(picture->GetItem()), ItemFiles::None);
        break;
      case 1:
        // A stencil item is turned into its object by the services, so without them stencils are
        // left out.
        if (picture && picture->GetStencilItem() && resources)
          add(resources->GetStencilItemObject(*picture->GetStencilItem()), ItemFiles::None);
        break;
      case 2:
        if (picture) add(AlbumItemObject(picture->GetMatItem()), ItemFiles::MaskAndWindow);
        if (clipart) add(AlbumItemObject(clipart->GetMatItem()), ItemFiles::MaskAndWindow);
        if (const auto* field = dynamic_cast<const CDrawUserData*>(object.get()))
          add(AlbumItemObject(field->GetMatItem()), ItemFiles::MaskAndWindow);
        // `textClass` is null when no class is registered under that name, and text objects then
        // give no mat.
        if (textClass && object->IsKindOf(textClass)) add(object->GetFrameItem(), ItemFiles::MaskAndWindow);
        break;
      case 3:
        if (clipart) add(AlbumItemObject(clipart->GetItem()), ItemFiles::Mask);
        break;
      default:
        break;
    }
  }
  return items;
}

void CXmlSheet::CollectResourceFiles(StringList& list, int resType) const {
  // Faces need no services, so this type is answered before the test for them. Repeated faces stay
  // in the list.
  if (resType == 13) {
    // The faces of text objects and of text frames.
    for (const auto& object : m_objects) {
      if (const auto* text = dynamic_cast<const CDrawTextInfo*>(object.get())) {
        list.push_back(text->GetFaceName());
      } else if (const auto* frame = dynamic_cast<const CDrawText*>(object.get())) {
        std::string face;
        frame->GetFaceName(face);
        list.push_back(face);
      }
    }
    return;
  }
  const kv::SideResources* resources = Resources();
  if (!resources) return;
  for (const ItemOfType& entry : ItemsOfType(resType)) {
    const std::string url = resources->GetItemUrl(*entry.item);
    list.push_back(url);
    // The mask is listed only when the services report one, while a mat's ".frm" file is always
    // listed. The order is url, mask, window.
    if (entry.files != ItemFiles::None && resources->HasMaskFile(*entry.item))
      list.push_back(UrlWithExtension(url, ".msk"));
    if (entry.files == ItemFiles::MaskAndWindow) list.push_back(UrlWithExtension(url, ".frm"));
  }
}

namespace {

// Unlike ItemsOfType this goes down into groups, at any depth, so a damaged photo inside a group
// is reported too.
void AddUnloadedPhotos(const CDrawObj& object, const kv::SideResources& resources, StringList& list) {
  if (const auto* picture = dynamic_cast<const CDrawPicture*>(&object)) {
    if (const kv::PhotoItem* item = picture->GetItem(); item && !item->IsDataLoaded()) {
      const std::string url = resources.GetItemUrl(*AlbumItemObject(item));
      // A whole file refused for its size is named with the reason, so it is not taken
      // for a damaged one.
      list.push_back(item->IsRefusedForSize() ? url + ": " + kPictureTooLargeToOpen : url);
    } else if (!picture->GetItem() && !picture->GetRefusedPhotoUrl().empty()) {
      // Without an item there is no url to ask the services for, so the one the picture remembered
      // is listed.
      list.push_back(picture->GetRefusedPhotoUrl());
    }
  } else if (const auto* group = dynamic_cast<const CDrawGroup*>(&object)) {
    for (const auto& member : group->GetObjectList())
      if (member) AddUnloadedPhotos(*member, resources, list);
  }
}

}  // namespace

void CXmlSheet::CollectUnloadedPhotos(StringList& list) const {
  const kv::SideResources* resources = Resources();
  if (!resources) return;
  for (const auto& object : m_objects)
    if (object) AddUnloadedPhotos(*object, *resources, list);
}

bool CXmlSheet::ReplaceUrlParts(const StringList& from, const StringList& to, int resType) {
  kv::SideResources* resources = Resources();
  if (!resources) return false;
  bool changed = false;
  // The loop does not stop at the first change, since each item has to be renamed.
  for (const ItemOfType& entry : ItemsOfType(resType))
    if (resources->ReplaceUrlParts(*entry.item, from, to)) changed = true;
  return changed;
}

bool CXmlSheet::RemoveInvalidObjects(const CRuntimeClass* cls) { return kv::RemoveInvalidObjects(*this, cls, true); }

// Handles exactly three classes: backgrounds, cliparts and polygons; another class removes
// nothing. The answer tells whether the side changed. `zeroSize` adds objects without area to the
// broken ones and has no effect on backgrounds.
bool kv::RemoveInvalidObjects(CXmlSheet& side, const CRuntimeClass* cls, bool zeroSize) {
  if (!cls) return false;
  if (cls == RUNTIME_CLASS(CDrawBackground)) {
    auto* background = dynamic_cast<CDrawBackground*>(side.GetBackground());
    kv::BackgroundItem* item = background ? background->GetItem() : nullptr;
    // LoadData is called last, so a load is attempted only for an ordinary background item. One
    // that loads stays.
    if (!item || item->IsDesignPaper() || item->LoadData()) return false;
    side.RemoveBackground();
    return true;
  }
  const bool cliparts = cls == RUNTIME_CLASS(CDrawClipart);
  if (!cliparts && cls != RUNTIME_CLASS(CDrawPoly)) return false;
  // Objects are gathered first and removed afterwards, because removing one inside the loop would
  // change the list being walked.
  std::vector<CDrawObj*> invalid;
  for (const auto& object : side.GetObjectList()) {
    // The class must match exactly: objects of derived classes are left alone.
    if (!object || object->GetRuntimeClass() != cls) continue;
    // A clipart is prepared even when its frame already condemns it, as the side does
    // when it prepares.
    const bool broken = cliparts && !object->PrepareContent();
    // Polygons are never prepared and can only go for lack of area, so with `zeroSize` false none
    // is removed.
    if (broken || (zeroSize && HasNoArea(*object))) invalid.push_back(object.get());
  }
  for (CDrawObj* object : invalid) side.RemoveObject(object);
  return !invalid.empty();
}

// Leaves `zeroSize` to the caller, whereas CBaseProject::RemoveInvalidObjects goes through the
// sides' own method, which passes true.
bool kv::RemoveInvalidObjects(CBaseProject& project, const CRuntimeClass* cls, bool zeroSize) {
  bool removed = false;
  for (int p = 0; p < project.GetPageCount(); ++p) {
    CXmlPage* page = project.GetPage(p);
    for (int s = 0; page && s < page->GetSheetCount(); ++s)
      if (CXmlSheet* side = page->GetSheet(s); side && kv::RemoveInvalidObjects(*side, cls, zeroSize)) removed = true;
  }
  return removed;
}

void CXmlSheet::SetWizardClipartItems(const kv::ClipartItem* item) {
  for (const auto& object : m_objects) {
    auto* clipart = dynamic_cast<CDrawClipart*>(object.get());
    // Each clipart gets its own clone, so the caller keeps `item`; null takes the item away. The
    // placeholder mark is not touched, unlike in SetAllClipartItems.
    if (clipart && clipart->IsWizardObject()) clipart->SetItem(item ? item->CloneClipart() : nullptr);
  }
}

void CXmlSheet::SetAllClipartItems(const kv::ClipartItem* item) {
  for (const auto& object : m_objects) {
    auto* clipart = dynamic_cast<CDrawClipart*>(object.get());
    if (!clipart) continue;
    clipart->SetItem(item ? item->CloneClipart() : nullptr);
    // The mark is cleared even when `item` is null and the clipart ends up without an item.
    clipart->SetPlaceholder(false);
  }
}

void CXmlSheet::SetAllPictureItems(const kv::PhotoItem* item) {
  for (const auto& object : m_objects) {
    auto* picture = dynamic_cast<CDrawPicture*>(object.get());
    if (!picture) continue;
    // As with cliparts, each picture receives a clone of its own and the caller's item is left
    // alone.
    picture->ReplaceItem(item ? item->ClonePhoto() : nullptr);
    picture->SetPlaceholder(false);
  }
}

// The pointers stay owned by the side and hold only as long as it keeps the objects. Placeholders
// inside groups are not listed.
void CXmlSheet::CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const {
  for (const auto& object : m_objects)
    if (dynamic_cast<const CDrawPicture*>(object.get()) && object->IsPlaceholder()) list.push_back(object.get());
}

// ---- layouts ----------------------------------------------------------------------

void CXmlSheet::MoveContentFrom(CXmlSheet& other) {
  // Moving a side into itself would end with its own object list cleared.
  if (&other == this) return;
  // This side is not emptied first: objects are added to those present, and its background and
  // frame stay when `other` has none. TakeLayout and ApplyLayout therefore clear the target
  // beforehand.
  SetBackgroundColor(other.m_backgroundColor);
  if (std::unique_ptr<CDrawObj> background = other.DetachBackground()) SetBackground(std::move(background));
  if (std::unique_ptr<CObject> frame = other.DetachFrame()) SetFrame(std::move(frame));
  // References and objects of kinds this program does not make go along unchanged.
  if (other.m_keptBackground || other.m_keptDesignPaper) {
    // Both references move together even if only one is set, so the target never mixes its own
    // with one from `other`.
    m_keptBackground = std::exchange(other.m_keptBackground, std::nullopt);
    m_keptDesignPaper = std::exchange(other.m_keptDesignPaper, std::nullopt);
  }
  if (other.m_keptFrame) m_keptFrame = std::exchange(other.m_keptFrame, std::nullopt);
  for (auto& object : other.m_objects) {
    if (!object) continue;
    // The object has to let go of its old side before it is handed to the new one.
    object->DetachFromSheet();
    AddObject(std::move(object), true);
  }
  // The moved entries are null by now; clearing removes them from the old side.
  other.m_objects.clear();
  for (kv::KeptObject& kept : other.m_keptObjects) m_keptObjects.push_back(std::move(kept));
  other.m_keptObjects.clear();
}

// Moves the content out of this side into a new layout, so on success the side is left without its
// background, frame and objects. Each step that can answer null comes before the move, so a null
// result leaves the side as it was.
CKVLayout* CXmlSheet::TakeLayout() {
  kv::SideResources* resources = Resources();
  auto* project = dynamic_cast<CXmlProject*>(Project());
  kv::ProjectCategory* category = project ? project->GetCategory() : nullptr;
  if (!resources || !category) return nullptr;
  const int pageIndex = project->GetPageIndex(m_pPage);
  std::unique_ptr<CXmlProject> holder = category->CreateEmptyProject();
  if (!holder) return nullptr;
  holder->SetCategory(category);
  // The holder repeats the project's pages with their unit ids and number of sides, all newly
  // made, so that pageIndex finds the matching page in it.
  for (const auto& page : project->GetPageList()) {
    std::unique_ptr<CXmlPage> empty = holder->CreatePage();
    empty->SetUnitId(page->GetUnitId());
    for (int i = 0; i < page->GetSheetCount(); ++i) empty->AddSheet(empty->CreateSheet());
    holder->AddPage(std::move(empty));
  }
  // A layout item answers the front of its page, so the content goes there whichever
  // side it came from: taking a back side's layout and applying it again gives it back.
  CXmlPage* page = holder->GetPage(pageIndex);
  CXmlSheet* target = page ? page->GetSheet(0) : nullptr;
  if (!target) return nullptr;
  // A side without a layout name passes on the project's original path instead.
  CKVLayout* layout = resources->CreateLayout(category, pageIndex,
                                              m_layoutName.empty() ? project->GetOriginalPathName() : m_layoutName);
  if (!layout) return nullptr;
  target->Clear();
  target->MoveContentFrom(*this);
  // The holder owns the page and side that now carry the content, so its ownership goes along to
  // the services.
  resources->SetLayoutProject(*layout, std::move(holder));
  return layout;
}

bool CXmlSheet::HasRoomForLayout(CKVLayout* layout) const {
  kv::SideResources* resources = Resources();
  if (!layout || !resources) return false;
  std::string name;
  // `name` is only there because the call fills it; ApplyLayout is the one that uses it.
  const CXmlSheet* source = resources->GetLayoutSheet(*layout, name);
  if (!source) return false;
  // The layout's objects take the place of the side's own.
  const CBaseProject* project = m_pPage ? m_pPage->GetProject() : nullptr;
  // For a layout of 10 objects on a side that has 8, the project is asked about 10 coming and 8
  // going. A side outside a project has no limit.
  return !project || project->HasRoomForObjects(source->CountPageObjects(), CountPageObjects());
}

bool CXmlSheet::ApplyLayout(CKVLayout* layout) {
  // Passing this test means that the layout, the services and the source side were found, which is
  // why the calls below go unchecked. A refusal comes before Clear and leaves the side as it was.
  if (!HasRoomForLayout(layout)) return false;
  std::string name;
  CXmlSheet* source = Resources()->GetLayoutSheet(*layout, name);
  Clear();
  // The content is moved, not copied, so `source` is left without its objects.
  MoveContentFrom(*source);
  // Remembered so that a later TakeLayout gives its layout the same name.
  m_layoutName = name;
  return true;
}

// ---- the sides of a sheet of paper --------------------------------------------------

void CXmlPage::AddResourceReferences() {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->AddResourceReferences();
}

void CXmlPage::RemoveResourceReferences() {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->RemoveResourceReferences();
}

void CXmlPage::CollectUnloadedPhotos(StringList& list) const {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->CollectUnloadedPhotos(list);
}

void CXmlPage::CollectResourceFiles(StringList& list, int resType) const {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->CollectResourceFiles(list, resType);
}

bool CXmlPage::ReplaceUrlParts(const StringList& from, const StringList& to, int resType) {
  bool changed = false;
  // All sides are visited even after one has changed; the result only sums them up.
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->ReplaceUrlParts(from, to, resType)) changed = true;
  return changed;
}

bool CXmlPage::RemoveInvalidObjects(const CRuntimeClass* cls) {
  bool removed = false;
  // Uses the side's method with its fixed `zeroSize`, so clipart and polygon objects without area
  // go as well.
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->RemoveInvalidObjects(cls)) removed = true;
  return removed;
}

void CXmlPage::SetWizardClipartItems(const kv::ClipartItem* item) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetWizardClipartItems(item);
}

void CXmlPage::SetAllClipartItems(const kv::ClipartItem* item) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetAllClipartItems(item);
}

void CXmlPage::SetAllPictureItems(const kv::PhotoItem* item) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetAllPictureItems(item);
}

void CXmlPage::CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->CollectPlaceholderPictures(list);
}

void CXmlPage::SetSheetBackground(int sideIndex, CKVObjData* record) {
  CXmlSheet* side = GetSheet(sideIndex);
  // The services hang on the project's category; a page outside a project asks with null. The item
  // is applied only when record, side and services are all there.
  kv::SideResources* resources = kv::SideResourcesOf(m_pProject ? m_pProject->GetCategory() : nullptr);
  if (record && side && resources) resources->ApplyDroppedItem(*side, *record);
}

// ---- the pages of a project ---------------------------------------------------------

void CBaseProject::CollectResourceFiles(StringList& list, int resType) const {
  // Pages are not tested for null here or in the methods below, so m_pages must not contain one.
  for (const auto& page : m_pages) page->CollectResourceFiles(list, resType);
}

bool CBaseProject::ReplaceUrlParts(const StringList& from, const StringList& to, int resType) {
  bool changed = false;
  for (const auto& page : m_pages)
    if (page->ReplaceUrlParts(from, to, resType)) changed = true;
  return changed;
}

bool CBaseProject::RemoveInvalidObjects(const CRuntimeClass* cls) {
  bool removed = false;
  for (const auto& page : m_pages)
    if (page->RemoveInvalidObjects(cls)) removed = true;
  return removed;
}

void CBaseProject::SetWizardClipartItems(const kv::ClipartItem* item) {
  for (const auto& page : m_pages) page->SetWizardClipartItems(item);
}

void CBaseProject::SetAllClipartItems(const kv::ClipartItem* item) {
  for (const auto& page : m_pages) page->SetAllClipartItems(item);
}

void CBaseProject::SetAllPictureItems(const kv::PhotoItem* item) {
  for (const auto& page : m_pages) page->SetAllPictureItems(item);
}

// The list is added to, not cleared, in the order of pages, then sides, then objects.
void CBaseProject::CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const {
  for (const auto& page : m_pages) page->CollectPlaceholderPictures(list);
}
