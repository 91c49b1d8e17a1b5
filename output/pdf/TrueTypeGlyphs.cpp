/*
 * Passes a font file's bytes to a mapping function in a separately loaded module and reports
 * whether it filled the glyph table. The first call that gets past the size check loads the
 * module; later calls reuse the outcome.
 */
#include "output/pdf/TrueTypeGlyphs.h"

#include <dlfcn.h>

#include <climits>
#include <filesystem>
#include <mutex>

#include "output/pdf/truetype/WinAnsiGlyphsExport.h"
#include "platform/DynamicLibrary.h"

namespace PDF {

namespace {

static_assert(kWinAnsiCodes == 256);

// The module lies beside this library.
std::filesystem::path ModulePath() {
  Dl_info info{};
  // The address of a function in this library leads dladdr to the library's own file.
  if (::dladdr(reinterpret_cast<void*>(&MapWinAnsiGlyphs), &info) == 0 || !info.dli_fname) return kWinAnsiGlyphsModule;
  return std::filesystem::path(info.dli_fname).parent_path() / kWinAnsiGlyphsModule;
}

KvMapWinAnsiGlyphsFn LoadedMapper() {
  // Never unloaded: fonts are read on the printing threads until the process ends.
  static kv::DynamicLibrary& module = *new kv::DynamicLibrary;
  static KvMapWinAnsiGlyphsFn mapper = nullptr;
  static std::once_flag once;
  // A failed load leaves mapper null and is not tried again.
  std::call_once(once, [] {
    if (module.Open(ModulePath())) mapper = module.Function<KvMapWinAnsiGlyphsFn>(kWinAnsiGlyphsExport);
  });
  return mapper;
}

}  // namespace

bool MapWinAnsiGlyphs(std::span<const uint8_t> file, int (&glyphs)[256]) {
  if (file.empty() || file.size() > size_t(INT_MAX)) return false;
  const KvMapWinAnsiGlyphsFn mapper = LoadedMapper();
  return mapper && mapper(file.data(), int(file.size()), glyphs) == 1;
}

}  // namespace PDF
