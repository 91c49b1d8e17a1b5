/*
 * Keeps one loaded resampling library and its bound function in step under a single mutex, and
 * runs pictures through that function. Loading binds, unloading clears, and each resample fetches
 * the pointer afresh before checking its input and the returned bitmap.
 */
#include "foundation/Resample.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"

PFN_RESAMPLE g_pfnResample = nullptr;

namespace {

constexpr const char* kExportName = "Resample";

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::unique_ptr<kv::DynamicLibrary>& Module() {
  static std::unique_ptr<kv::DynamicLibrary> module;
  return module;
}

}  // namespace

kv::DynamicLibrary* GetResampleModule() {
  std::lock_guard g(Lock());
  return Module().get();
}

namespace kv {

bool LoadResampleLibrary(const std::filesystem::path& folder) {
  std::lock_guard g(Lock());
  auto library = std::make_unique<DynamicLibrary>();
  const std::filesystem::path dir = folder.empty() ? ProgramFolder() : folder;
  // Failing here leaves an earlier loaded library and its binding untouched.
  if (!library->Open(dir / kResampleLibraryName)) return false;
  g_pfnResample = library->Function<PFN_RESAMPLE>(kExportName);
  // This assignment releases any earlier library, whose function the line above has already
  // replaced.
  Module() = std::move(library);
  return true;
}

void UnloadResampleLibrary() {
  std::lock_guard g(Lock());
  // Cleared before the library goes, so the pointer never refers to unloaded code.
  g_pfnResample = nullptr;
  Module().reset();
}

PFN_RESAMPLE ResampleFunction() {
  std::lock_guard g(Lock());
  if (!g_pfnResample && Module()) g_pfnResample = Module()->Function<PFN_RESAMPLE>(kExportName);
  return g_pfnResample;
}

std::unique_ptr<CPictureInfo> ResamplePicture(const CPictureInfo& picture, uint32_t width, uint32_t height) {
  const PFN_RESAMPLE resample = ResampleFunction();
  if (!resample || !picture.IsValid() || width == 0 || height == 0) return nullptr;
  // The function receives no buffer length, so the header must be proven to match the data
  // beforehand.
  if (!CheckPackedDib(picture.GetInfoHeader(), size_t(picture.GetSize()))) return nullptr;
  BITMAPINFOHEADER* result = resample(picture.GetInfoHeader(), width, height, false);
  if (!result) return nullptr;
  // The result's size follows from its own header; it is checked like any picture that
  // comes from outside, then kept as it is (it can be hundreds of megabytes).
  const uint64_t size = result->biSize == sizeof(BITMAPINFOHEADER) ? GetDibBitsOffset(result) + result->biSizeImage : 0;
  // Size is 0 when the header is of another kind; the upper limit keeps the cast to int below from
  // overflowing. A negative height, meaning rows stored top-down, passes.
  if (size == 0 || size > uint64_t(INT32_MAX) || result->biWidth == 0 || result->biHeight == 0) {
    std::free(result);
    return nullptr;
  }
  auto out = std::make_unique<CPictureInfo>();
  if (!out->SetMallocBlock(reinterpret_cast<uint8_t*>(result), int(size))) return nullptr;
  return out;
}

}  // namespace kv
