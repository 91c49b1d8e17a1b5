/*
 * Makes page items either from a url, through an object manager's CreateTypeItem, or empty, by a
 * switch over the resource type. Both ways hand the caller an owned kv::AlbumItem and give null
 * for a type they cannot make. A source without its own manager looks up the program's manager at
 * the time of each call.
 */
#include "albums/PageItemSource.h"

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"

namespace kv::albums {

std::unique_ptr<CKVObj> CreateTypeItemFromUrl(int resType, const std::string& url, bool relative,
                                              const CKVObjMgr* manager) {
  if (!manager) manager = CKVObjMgr::Instance();
  return manager ? manager->CreateTypeItem(resType, url, relative) : nullptr;
}

std::unique_ptr<kv::AlbumItem> PageItemSource::CreateFromUrl(int resType, const std::string& url, bool relative) {
  std::unique_ptr<CKVObj> made = CreateTypeItemFromUrl(resType, url, relative, m_manager);
  // The unique_ptr keeps the object until the cast has succeeded, so an item that is no AlbumItem
  // is deleted here and null returned.
  auto* item = dynamic_cast<kv::AlbumItem*>(made.get());
  if (!item) return nullptr;
  made.release();
  return std::unique_ptr<kv::AlbumItem>(item);
}

std::unique_ptr<kv::AlbumItem> PageItemSource::CreateEmpty(int resType) {
  std::unique_ptr<CKVObj> made;
  switch (resType) {
    case 0:
      made = std::make_unique<CPictureKVObj>();
      break;
    case 2:
      made = std::make_unique<CMatKVObj>();
      break;
    case 3:
      made = std::make_unique<CClipartKVObj>();
      break;
    case 6:
      made = std::make_unique<CBackgroundKVObj>();
      break;
    case 8:
      made = std::make_unique<COutlineKVObj>();
      break;
    case 11:
      made = std::make_unique<CDPBackgroundKVObj>();
      break;
    default:
      return nullptr;
  }
  made->SetPersistent(false);
  // An item read from an archive (a paste) finds its file the way an item made from its
  // url does: through the object manager and its resource type's folder.
  if (const CKVObjMgr* manager = m_manager ? m_manager : CKVObjMgr::Instance()) {
    // Without a manager the item gets neither owner nor folder; with one, the same type number
    // that chose the class finds the folder.
    made->SetOwner(const_cast<CKVObjMgr*>(manager));
    if (const CResType* type = manager->FindResType(resType)) made->SetTypeFolder(type->FolderPath().string());
  }
  return std::unique_ptr<kv::AlbumItem>(dynamic_cast<kv::AlbumItem*>(made.release()));
}

PageItemSource& PageItemSource::Instance() {
  // Made on the first call; it holds no manager, so it follows a change of the program's manager.
  static PageItemSource source;
  return source;
}

std::unique_ptr<kv::ItemRegistry> CreateImageItemRegistry() { return std::make_unique<ImageItemRegistry>(); }

}  // namespace kv::albums
