#pragma once
// Layout and zone functions named by skins. A skin is a data file, so the functions it
// names ("zonedll"/"zonefn", "layoutdll"/"layoutfn") are looked up in this table of
// functions built into the program; no library named by a skin is ever loaded. An
// unknown name counts as a missing function: the caller keeps its rectangle.
#include <string>

#include "platform/gfx/GdiDefs.h"

namespace kv {

// (base size, new size, rectangle drawn for the base size) -> rectangle for the new size.
using SkinLayoutFn = RECT (*)(int oldWidth, int oldHeight, int newWidth, int newHeight, RECT skin);

// The function the skin names, or null. The library name only has to be non-empty
// (every skin names one); function names are compared without regard to case.
SkinLayoutFn FindSkinLayoutFunction(const std::string& library, const std::string& function);

// Applies the named function; false (and `out` = `skin`) when it is unknown.
bool ApplySkinLayout(const std::string& library, const std::string& function, int oldWidth,
                     int oldHeight, int newWidth, int newHeight, const RECT& skin, RECT& out);

}  // namespace kv
