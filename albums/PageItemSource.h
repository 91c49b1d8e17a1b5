#pragma once
// The items page objects make from the references they read: the object manager installs
// this source and the project registries' factory when it starts.
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"

class CKVObj;

namespace kv::albums {

// A new temporary item of the type's kind for a url (resolved against the type's folder
// when relative), its data not loaded; null without object manager, type or file name.
std::unique_ptr<CKVObj> CreateTypeItemFromUrl(int resType, const std::string& url, bool relative);

class PageItemSource : public kv::AlbumItemSource {
 public:
  std::unique_ptr<kv::AlbumItem> CreateFromUrl(int resType, const std::string& url, bool relative) override;
  std::unique_ptr<kv::AlbumItem> CreateEmpty(int resType) override;
  static PageItemSource& Instance();
};

std::unique_ptr<kv::ItemRegistry> CreateImageItemRegistry();

}  // namespace kv::albums
