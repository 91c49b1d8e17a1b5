#pragma once
// The kinds of page objects a side's "objects" element can hold, by the value of each
// object element's attribute "type". A kind is found by its registered class name, so
// kinds that live in libraries built on this one (tables, calendars, puzzles, media) are
// found once their class is linked into the program; a key whose kind is not there is
// skipped by the readers.
#include <memory>
#include <string_view>
#include <vector>

struct CRuntimeClass;
class CObject;
class CDrawObj;

namespace kv {

struct ObjectKind {
  const char* type;       // the "type" value, compared without regard to case
  const char* className;  // the run-time class that reads it
  // The rectangle and polygon kinds take their fill from the file after they were
  // attached, so the side registers it once more after reading (else the side would
  // neither draw a polygon's gradient nor count it, and would release a count it never
  // took when the polygon leaves).
  bool registersFillAfterReading;
};

// Every key, in the order the readers compare them.
const std::vector<ObjectKind>& GetObjectKinds();

// The kind for a "type" value, or null when the value matches no key.
const ObjectKind* FindObjectKind(std::string_view type);

// Puts a class in place of the one named for the key (null restores the named one).
// Answers the class that was in place before.
const CRuntimeClass* SetObjectKindClass(std::string_view type, const CRuntimeClass* cls);

// A new object of the kind, made with its default constructor; null when the kind's
// class is not in the program or is no page object.
std::unique_ptr<CDrawObj> CreateObjectOfKind(const ObjectKind& kind);

// Whether the object is of the class that reads the kind named by `type` (or derives
// from it); false when that class is not in the program.
bool IsObjectOfKind(const CObject& object, std::string_view type);

}  // namespace kv
