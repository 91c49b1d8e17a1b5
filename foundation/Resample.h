#pragma once
// The outside resampling library: loaded by name from the program folder at start-up,
// its export "Resample" bound into g_pfnResample. Without the library high-quality
// scaling is unavailable and the callers fall back or answer null.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/DibFormat.h"

class CPictureInfo;
namespace kv {
class DynamicLibrary;
}

// Packed bitmap in, target width and height, a flag the program passes as false; a new
// packed bitmap out (released with free), or null.
using PFN_RESAMPLE = BITMAPINFOHEADER* (*)(BITMAPINFOHEADER*, uint32_t, uint32_t, bool);
extern PFN_RESAMPLE g_pfnResample;

// The loaded library, or null when it was not found.
kv::DynamicLibrary* GetResampleModule();

namespace kv {

// File name of the library in the program folder.
inline constexpr const char* kResampleLibraryName = "libImagelib.so";

// Loads the library from `folder` (the program folder when empty) and binds its export.
// False when the library is missing; the caller tells the user.
bool LoadResampleLibrary(const std::filesystem::path& folder = {});
void UnloadResampleLibrary();

// g_pfnResample, looked up again when it is null while the library is loaded.
PFN_RESAMPLE ResampleFunction();

// The picture resampled to width x height through the library, copied into a new
// picture; null without the library, for a damaged picture or when the library fails.
std::unique_ptr<CPictureInfo> ResamplePicture(const CPictureInfo& picture, uint32_t width, uint32_t height);

}  // namespace kv
