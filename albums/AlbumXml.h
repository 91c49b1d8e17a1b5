#pragma once
// Album and item files name their elements and attributes in any letter case; these
// helpers find and set attributes that way.
#include <string>

#include "foundation/Xml.h"

namespace kv::albums {

// The attribute's value; its name is matched exactly first, then without regard to case.
bool GetAttr(const XmlElement& element, const std::string& name, std::string& value);
// Sets the attribute, reusing an existing one whose name differs only in case.
bool SetAttr(const XmlElement& element, const std::string& name, const std::string& value);
inline bool SetAttrBool(const XmlElement& element, const std::string& name, bool value) {
  return SetAttr(element, name, value ? "true" : "false");
}

}  // namespace kv::albums
