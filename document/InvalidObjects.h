#pragma once
// Taking the broken objects of one kind off the sides of a project: backgrounds whose
// picture cannot be loaded (design paper always stays), cliparts whose content cannot be
// prepared, and, when `zeroSize` is set, cliparts and polygons whose frame has no area.
// Only objects placed directly on a side are tested.
struct CRuntimeClass;
class CBaseProject;
class CXmlSheet;

namespace kv {

bool RemoveInvalidObjects(CXmlSheet& side, const CRuntimeClass* cls, bool zeroSize);
bool RemoveInvalidObjects(CBaseProject& project, const CRuntimeClass* cls, bool zeroSize);

}  // namespace kv
