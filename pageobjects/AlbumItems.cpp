#include "pageobjects/AlbumItems.h"

namespace kv {

namespace {
AlbumItemSource* g_albumItemSource = nullptr;
ItemRegistryFactory g_itemRegistryFactory = nullptr;
}  // namespace

void SetAlbumItemSource(AlbumItemSource* source) { g_albumItemSource = source; }
AlbumItemSource* GetAlbumItemSource() { return g_albumItemSource; }

void SetItemRegistryFactory(ItemRegistryFactory factory) { g_itemRegistryFactory = factory; }

std::unique_ptr<ItemRegistry> CreateItemRegistry() {
  return g_itemRegistryFactory ? g_itemRegistryFactory() : nullptr;
}

}  // namespace kv
