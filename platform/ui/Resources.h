#pragma once
// The program's own bitmap resources: ".bmp" files in "res" below the program's data
// folders (the user's copy first, then the installed one), named by the resource name
// or by the decimal resource id ("739.bmp"). Files are checked before use; a damaged or
// missing file gives no bitmap.
#include <memory>
#include <string>

class CBitmap;

namespace kv {
std::unique_ptr<CBitmap> LoadBitmapResource(const std::string& name);
std::unique_ptr<CBitmap> LoadBitmapResource(unsigned id);
}  // namespace kv
