/*
 * Keeps the two program-wide hooks, the item source and the registry factory, in plain globals
 * without locking, and writes the item references that ReadItemReference reads back.
 */
#include "pageobjects/AlbumItems.h"

#include "platform/Text.h"

namespace kv {

namespace {
// Not owned: whoever installs a source keeps it alive until it is replaced or set to null.
AlbumItemSource* g_albumItemSource = nullptr;
ItemRegistryFactory g_itemRegistryFactory = nullptr;
}  // namespace

void SetAlbumItemSource(AlbumItemSource* source) { g_albumItemSource = source; }
AlbumItemSource* GetAlbumItemSource() { return g_albumItemSource; }

bool IsTrueText(const std::string& text) { return EqualsNoCase(text, "true"); }

XmlElement WriteItemReference(const XmlDocument& doc, const char* tag, const AlbumItem& item) {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  if (!element) return element;
  SetAttribute(element, "path", item.GetItemUrl());
  SetAttribute(element, "relpath", item.IsItemRelative() ? "true" : "false");
  return element;
}

void SetItemRegistryFactory(ItemRegistryFactory factory) { g_itemRegistryFactory = factory; }

std::unique_ptr<ItemRegistry> CreateItemRegistry() { return g_itemRegistryFactory ? g_itemRegistryFactory() : nullptr; }

}  // namespace kv
