#pragma once
// The program's own bitmap resources: ".bmp" files in "res" below the program's data
// folders (the user's copy first, then the installed one), named by the resource name
// or by the decimal resource id ("739.bmp"). Files are checked before use; a damaged or
// missing file gives no bitmap.
//
// Icons are ".png" files (with alpha) in the same folders, named by the resource name;
// a damaged or missing file gives a null icon.
//
// Cursors are ".png" files (with alpha) in "res/cursors", named by the resource name or
// by the decimal resource id; the hot spot is kept in the picture's text entries
// "HotspotX" and "HotspotY" (0 when absent, moved inside the picture). A damaged or
// missing file gives 0. The same file gives the same handle to the end of the program.
#include <memory>
#include <string>

#include "platform/ui/WindowDefs.h"

class CBitmap;

namespace kv {
std::unique_ptr<CBitmap> LoadBitmapResource(const std::string& name);
std::unique_ptr<CBitmap> LoadBitmapResource(unsigned id);
HICON LoadIconResource(const std::string& name);
HCURSOR LoadCursorResource(const std::string& name);
HCURSOR LoadCursorResource(unsigned id);
}  // namespace kv
