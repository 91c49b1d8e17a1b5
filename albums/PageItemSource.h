#pragma once
// The items page objects make from the references they read: each object manager has a
// source bound to it and installs it, with the project registries' factory, as the
// program's while it is the newest manager.
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"

class CKVObj;
class CKVObjMgr;

namespace kv::albums {

// CKVObjMgr::CreateTypeItem of `manager`, or of the program's manager when null; null
// without either.
std::unique_ptr<CKVObj> CreateTypeItemFromUrl(int resType, const std::string& url, bool relative,
                                              const CKVObjMgr* manager = nullptr);

class PageItemSource final : public kv::AlbumItemSource {
 public:
  // Without manager the source makes its items through the program's manager.
  explicit PageItemSource(const CKVObjMgr* manager = nullptr) : m_manager(manager) {}
  std::unique_ptr<kv::AlbumItem> CreateFromUrl(int resType, const std::string& url, bool relative) override;
  std::unique_ptr<kv::AlbumItem> CreateEmpty(int resType) override;
  // A source of the program's manager.
  static PageItemSource& Instance();

 private:
  const CKVObjMgr* m_manager;
};

std::unique_ptr<kv::ItemRegistry> CreateImageItemRegistry();

}  // namespace kv::albums
