/*
 * Connects a document side with album items. Methods that receive an object through a general base
 * type cast it to the item type they need and answer with null, false or an empty value when it is
 * something else. Reading turns an XML reference into an item, which for a background is then
 * wrapped in a page object. ApplyDroppedItem puts copies of items on the side, so the side does
 * not share the album's own objects. The manager given to the constructor is used both for making
 * items from urls and for loading dropped ones.
 */
#include "albums/AlbumSideResources.h"

#include <list>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObjData.h"
#include "albums/KVObjMgr.h"
#include "albums/LayoutAlbum.h"
#include "albums/MatItems.h"
#include "albums/PageItemSource.h"
#include "albums/ResType.h"
#include "albums/StencilItems.h"
#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "platform/Text.h"

namespace kv::albums {

namespace {

// The item of the type for the element's "path" and "relpath"; null for an empty path.
template <class Item>
std::unique_ptr<Item> ReadFileItemReference(const XmlElement& element, int resType, const CKVObjMgr* manager) {
  std::string path;
  std::string relative;
  GetAttributeAnyCase(element, "path", path);
  GetAttributeAnyCase(element, "relpath", relative);
  if (path.empty()) return nullptr;
  const bool isRelative = kv::IsTrueText(relative);
  std::unique_ptr<CKVObj> made = CreateTypeItemFromUrl(resType, path, isRelative, manager);
  // The cast only looks at the object; `made` gives it up after the cast has succeeded. An item of
  // the wrong type is therefore still destroyed by `made`, and a fitting one has exactly one
  // owner.
  std::unique_ptr<Item> item(dynamic_cast<Item*>(made.get()));
  if (item) {
    made.release();
  } else {
    item = std::make_unique<Item>();
    item->SetPersistent(false);
  }
  // Applies to both cases: even an item made from the file gets the path and flag exactly as the
  // element spells them.
  item->SetUrl(path);
  item->SetRelativePath(isRelative);
  return item;
}

}  // namespace

// The type number and the template argument must agree: 11 makes design papers and 6 plain
// backgrounds. If they differed, the cast in ReadFileItemReference would fail and an item without
// data would take the place of the real one.
std::unique_ptr<CDrawObj> AlbumSideResources::ReadBackground(const XmlElement& element, bool designPaper) {
  std::unique_ptr<CBackgroundKVObj> item =
      designPaper ? std::unique_ptr<CBackgroundKVObj>(ReadFileItemReference<CDPBackgroundKVObj>(element, 11, m_manager))
                  : ReadFileItemReference<CBackgroundKVObj>(element, 6, m_manager);
  if (!item) return nullptr;
  // A virtual call, so a design paper also picks up its format here. It must come before the item
  // is moved into the page object.
  item->ReadXmlRef(element);
  auto background = std::make_unique<CDrawBackground>(std::move(item));
  background->ReadOperations(element);
  return background;
}

void AlbumSideResources::WriteBackgroundRef(CDrawObj& background, const XmlElement& element) {
  if (auto* object = dynamic_cast<CDrawBackground*>(&background)) object->WriteItemRef(element);
}

bool AlbumSideResources::IsDesignPaperBackground(const CDrawObj& background) const {
  const auto* object = dynamic_cast<const CDrawBackground*>(&background);
  return object && object->GetItem() && object->GetItem()->IsDesignPaper();
}

std::unique_ptr<CObject> AlbumSideResources::ReadFrame(const XmlElement& element) {
  return ReadFileItemReference<CQFFrameKVObj>(element, 7, m_manager);
}

XmlElement AlbumSideResources::WriteFrame(CObject& frame, const XmlDocument& doc) {
  const auto* item = dynamic_cast<const CQFFrameKVObj*>(&frame);
  return item ? item->WriteXmlElement(doc) : XmlElement();
}

std::unique_ptr<CObject> AlbumSideResources::CloneFrame(const CObject& frame) {
  const auto* item = dynamic_cast<const CQFFrameKVObj*>(&frame);
  return item ? std::unique_ptr<CObject>(item->Clone()) : nullptr;
}

// Loads only when needed: a frame whose data is already in memory answers true without touching
// its file.
bool AlbumSideResources::PrepareFrame(CObject& frame) {
  auto* item = dynamic_cast<CQFFrameKVObj*>(&frame);
  return item && (item->IsDataLoaded() || item->LoadData());
}

std::string AlbumSideResources::GetItemUrl(const CObject& item) const {
  const auto* obj = dynamic_cast<const CKVObj*>(&item);
  return obj ? obj->GetUrl() : std::string();
}

// Mats are asked first because they are not handled as cliparts. Page frames derive from
// CClipartKVObj and are covered by the second cast.
bool AlbumSideResources::HasMaskFile(const CObject& item) const {
  if (const auto* mat = dynamic_cast<const CMatKVObj*>(&item)) return mat->HasMaskFile();
  const auto* clipart = dynamic_cast<const CClipartKVObj*>(&item);
  return clipart && clipart->HasMaskFile();
}

bool AlbumSideResources::ReplaceUrlParts(CObject& item, const StringList& from, const StringList& to) {
  auto* obj = dynamic_cast<CKVObj*>(&item);
  return obj && obj->ReplaceUrlParts(std::list<std::string>(from.begin(), from.end()),
                                     std::list<std::string>(to.begin(), to.end()));
}

CObject* AlbumSideResources::GetStencilItemObject(const kv::StencilItem& stencil) const {
  const auto* item = dynamic_cast<const StencilAlbumItem*>(&stencil);
  return item ? item->Item() : nullptr;
}

namespace {

// Through the item's own manager, else this side resources' manager.
bool LoadDroppedItemData(CKVObj* item, CKVObjMgr* fallback) {
  CKVObjMgr* manager = dynamic_cast<CKVObjMgr*>(item->GetOwner());
  // The order is the item's owner, the manager of these resources, then the program's manager.
  // Only if none exists does the item load itself.
  if (!manager) manager = fallback ? fallback : CKVObjMgr::Instance();
  return manager ? manager->LoadObjData(item) : item->LoadData();
}

// A record without item empties the side's slot its resource type stands for.
void RemoveSideItemOfType(CXmlSheet& side, const CResType* type) {
  // Type 6 stands for the background slot and 7 for the frame slot; a record with any other type
  // leaves the side as it is.
  if (!type) return;
  if (type->GetId() == 6) side.SetBackground(nullptr);
  if (type->GetId() == 7) side.SetFrame(nullptr);
}

}  // namespace

// Applies one drag record to a side. The item's class decides what happens, while the target
// matters only for photos, cliparts, fonts and colours; backgrounds and frames go to the side
// itself.
void AlbumSideResources::ApplyDroppedItem(CXmlSheet& side, CKVObjData& record) {
  if (!record.HasTarget()) return;
  CKVObj* item = record.GetItem();
  if (!item) {
    RemoveSideItemOfType(side, record.GetTargetType());
    return;
  }
  CDrawObj* target = record.GetTarget();
  // A design paper is a background too, and a page frame a clipart: an item may take
  // more than one of these steps.
  if (auto* background = dynamic_cast<CBackgroundKVObj*>(item)) {
    LoadDroppedItemData(item, m_manager);
    // CloneBackground goes through the virtual Clone, so a design paper stays a design paper on
    // the side, and its copy is marked as not persistent.
    side.SetBackground(std::make_unique<CDrawBackground>(background->CloneBackground()));
  }
  // Must stay ahead of the clipart step, which also matches a frame and then returns.
  if (auto* frame = dynamic_cast<CQFFrameKVObj*>(item)) {
    LoadDroppedItemData(item, m_manager);
    side.SetFrame(std::unique_ptr<CObject>(frame->Clone()));
  }
  if (auto* photo = dynamic_cast<CPictureKVObj*>(item)) {
    LoadDroppedItemData(item, m_manager);
    if (auto* picture = dynamic_cast<CDrawPicture*>(target)) {
      picture->DetachItem();
      // The picture object receives its own copy; the album keeps the dropped item.
      picture->SetItem(photo->ClonePhoto(), true);
      picture->ReloadImage(false);
      picture->RebuildImage(true);
      if (picture->IsPlaceholder()) picture->SetPlaceholder(false);
    }
  }
  if (auto* clipart = dynamic_cast<CClipartKVObj*>(item)) {
    LoadDroppedItemData(item, m_manager);
    // The target supplies only its id. The object that is changed is the one this side holds under
    // that id, so nothing happens if the side has no such object or it is not a clipart.
    auto* onSide = target && dynamic_cast<CDrawClipart*>(target)
                       ? dynamic_cast<CDrawClipart*>(side.FindObjectById(target->GetId()))
                       : nullptr;
    if (onSide) {
      // The data was loaded just before, so the copy already carries picture and mask.
      onSide->SetItem(clipart->CloneClipart());
      if (onSide->IsPlaceholder()) onSide->SetPlaceholder(false);
    }
    // Leaves even when no clipart was found, so cliparts and frames never reach the user field
    // step.
    return;
  }
  // Fonts and colours go to user fields.
  auto* text = dynamic_cast<CDrawUserData*>(target);
  // Photos and backgrounds may arrive here as well; with a user field as target they match neither
  // cast below and change nothing.
  if (!text) return;
  if (dynamic_cast<CFontKVObj*>(item))
    text->SetFaceName(item->GetTitle());
  else if (auto* color = dynamic_cast<CColorKVObj*>(item))
    text->SetTextColor(COLORREF(color->GetColor()));
}

CKVLayout* AlbumSideResources::CreateLayout(kv::ProjectCategory* category, int pageIndex, const std::string& name) {
  auto* layout = new CKVLayout;
  // A category that is not a CKVCategory is passed on as null.
  layout->SetCategory(dynamic_cast<CKVCategory*>(category));
  layout->SetPageIndex(pageIndex);
  layout->SetTemplateName(name);
  return layout;
}

void AlbumSideResources::SetLayoutProject(CKVLayout& layout, std::unique_ptr<CXmlProject> project) {
  // The unique_ptr gives up the project here, and the layout receives the bare pointer.
  layout.SetProject(project.release());
}

CXmlSheet* AlbumSideResources::GetLayoutSheet(CKVLayout& layout, std::string& name) {
  // Loading comes first, so the name and the sheet are both read from a layout that has had its
  // chance to load.
  if (!layout.IsDataLoaded()) layout.LoadData();
  name = layout.GetTemplateName();
  return layout.GetLayoutSheet();
}

}  // namespace kv::albums
