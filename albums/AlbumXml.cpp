/*
 * Searches libxml2's attribute list directly to learn how an attribute is really spelled. GetAttr
 * and SetAttr then pass that spelling to the foundation's own functions, which do the actual
 * reading and writing.
 */
#include "albums/AlbumXml.h"

#include <libxml/tree.h>

#include "platform/Text.h"

namespace kv::albums {
namespace {
const xmlAttr* FindAttr(const XmlElement& element, const std::string& name) {
  if (!element) return nullptr;
  auto* node = static_cast<xmlNodePtr>(element.Node());
  // Two passes, so order does not matter: with "Path" listed before "path", a search for "path"
  // still finds the second.
  for (const xmlAttr* a = node->properties; a; a = a->next)
    if (name == reinterpret_cast<const char*>(a->name)) return a;
  for (const xmlAttr* a = node->properties; a; a = a->next)
    if (kv::EqualsNoCase(name, reinterpret_cast<const char*>(a->name))) return a;
  return nullptr;
}
}  // namespace

bool GetAttr(const XmlElement& element, const std::string& name, std::string& value) {
  const xmlAttr* a = FindAttr(element, name);
  if (!a) return false;
  return GetAttribute(element, reinterpret_cast<const char*>(a->name), value);
}

bool SetAttr(const XmlElement& element, const std::string& name, const std::string& value) {
  const xmlAttr* a = FindAttr(element, name);
  // With "Path" present, setting "path" changes it instead of adding a second attribute.
  return SetAttribute(element, a ? std::string(reinterpret_cast<const char*>(a->name)) : name, value);
}

}  // namespace kv::albums
