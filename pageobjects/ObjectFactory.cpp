/*
 * Turns the "type" value of a stored object into a run-time class, then makes a new object of that
 * class or tests an existing object against it. A fixed table gives each key its class name; an
 * entry in the override map goes before that name, which is otherwise resolved again at each call.
 * Replacing a class therefore affects the next creation or test, not objects already made.
 */
#include "pageobjects/ObjectFactory.h"

#include <map>
#include <string>

#include "pageobjects/DrawObj.h"
#include "pageobjects/ShapeKinds.h"
#include "platform/Text.h"

namespace kv {

namespace {

std::map<std::string, const CRuntimeClass*>& Overrides() {
  static std::map<std::string, const CRuntimeClass*> overrides;
  return overrides;
}

}  // namespace

const std::vector<ObjectKind>& GetObjectKinds() {
  // Every lookup passes here: the kinds of this library are then linked and registered.
  RegisterShapeKinds();
  static const std::vector<ObjectKind> kinds = {
      {"line", "CDrawRect", true},
      {"rectangle", "CDrawRect", true},
      {"ellipse", "CDrawRect", true},
      {"roundrectangle", "CDrawRect", true},
      {"text", "CDrawText", false},
      {"roundtext", "CDrawRoundText", false},
      {"user_field", "CDrawUserData", false},
      {"counter", "CDrawCounter", false},
      {"year", "CDrawYear", false},
      {"sheetCounter", "CDrawSheetCounter", false},
      {"polygon", "CDrawPoly", true},
      {"group", "CDrawGroup", false},
      {"clipart", "CDrawClipart", false},
      {"picture", "CDrawPicture", false},
      {"outline", "CDrawOutline", false},
      {"crosswords", "CDrawCrosswords", false},
      {"playlist", "CDrawPlayList", false},
      {"folderlist", "CDrawFolderList", false},
      {"monthobject", "CDrawMonth", false},
      {"sudokuobject", "CDrawSudoku", false},
      {"tableobject", "CDrawTable", false},
  };
  return kinds;
}

const ObjectKind* FindObjectKind(std::string_view type) {
  for (const ObjectKind& kind : GetObjectKinds())
    if (EqualsNoCase(kind.type, type)) return &kind;
  return nullptr;
}

const CRuntimeClass* SetObjectKindClass(std::string_view type, const CRuntimeClass* cls) {
  const ObjectKind* kind = FindObjectKind(type);
  if (!kind) return nullptr;
  auto& overrides = Overrides();
  // Looked up by the table's spelling, so "LINE" and "line" reach the same entry of this
  // case-sensitive map.
  const auto it = overrides.find(kind->type);
  const CRuntimeClass* previous = it != overrides.end() ? it->second : CRuntimeClass::FromName(kind->className);
  if (cls)
    overrides[kind->type] = cls;
  else
    overrides.erase(kind->type);
  return previous;
}

namespace {

const CRuntimeClass* ClassOfKind(const ObjectKind& kind) {
  const auto& overrides = Overrides();
  const auto it = overrides.find(kind.type);
  return it != overrides.end() ? it->second : CRuntimeClass::FromName(kind.className);
}

}  // namespace

std::unique_ptr<CDrawObj> CreateObjectOfKind(const ObjectKind& kind) {
  const CRuntimeClass* cls = ClassOfKind(kind);
  // This check must come before the static_cast below, which tests nothing itself.
  if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CDrawObj))) return nullptr;
  std::unique_ptr<CObject> object(cls->CreateObject());
  if (!object) return nullptr;
  return std::unique_ptr<CDrawObj>(static_cast<CDrawObj*>(object.release()));
}

// The answer is about the class, not the key: four shape keys name CDrawRect, so without overrides
// an object made for "line" also passes as "ellipse".
bool IsObjectOfKind(const CObject& object, std::string_view type) {
  const ObjectKind* kind = FindObjectKind(type);
  const CRuntimeClass* cls = kind ? ClassOfKind(*kind) : nullptr;
  return cls && object.IsKindOf(cls);
}

}  // namespace kv
