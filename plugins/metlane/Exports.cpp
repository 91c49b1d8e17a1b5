// The exports of metlane.phl. Only these names leave the library.
#include <algorithm>
#include <string>

#include "platform/AtomicFile.h"
#include "plugins/PluginExports.h"
#include "plugins/metlane/Metlane.h"

using namespace kv::metlane;
namespace plugin = kv::plugin;

// The in-memory save with a number for its result (1 on success) instead of a flag, so it
// goes under a name of its own that the host does not look up.
KV_PLUGIN_EXPORT int SaveFileInMemoryAsInt(const CPictureInfo* picture, const std::string& format, int bitsPerPixel,
                                           int qualityFactor, kv::GlobalMemory& data, unsigned long& size);

// There is nothing further to load here, so the answer is success at once.
bool LoadLibraries() { return true; }

void GetOpenExtensionsAvailable(plugin::StringList& extensions, plugin::StringList& descriptions) {
  plugin::Guarded([&] { plugin::AppendExtensions(ReadingFormats(), extensions, descriptions); });
}

void GetSaveExtensionsAvailable(plugin::StringList& extensions, plugin::StringList& descriptions) {
  plugin::Guarded([&] { plugin::AppendExtensions(WritingFormats(), extensions, descriptions); });
}

// The format is chosen by the path's extension alone, before the file is opened. The requested
// depth has no effect, and the quality of the result depends only on the render size.
CPictureInfo* LoadFile(const std::string& path, int, CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    // Clearing comes before the first possible return; otherwise GetLastLoadError could still
    // report an earlier load's refusal after a plain failure such as an unknown extension.
    ClearLoadRefusal();
    if (!plugin::FindFormat(ReadingFormats(), plugin::GetPathExtension(path))) return nullptr;
    const auto size = MetafileSizeOfFile(path);
    if (!size) return nullptr;
    return plugin::HandOver(RenderFile(path, *size, MaskKind::Shape), mask);
  });
}

// Works as LoadFile does, but the caller names the format, so a file with a foreign extension gets
// past the lookup. The mask here keeps the metafile's own colours on black instead of a white
// shape.
CPictureInfo* LoadFileAs(const std::string& path, const std::string& format, int, CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearLoadRefusal();
    if (!plugin::FindFormat(ReadingFormats(), format)) return nullptr;
    const auto size = MetafileSizeOfFile(path);
    if (!size) return nullptr;
    return plugin::HandOver(RenderFile(path, *size, MaskKind::OnBlack), mask);
  });
}

CPictureInfo* LoadFromMemory(const kv::GlobalMemory* data, unsigned long size, const std::string& format,
                             CPictureInfo*& mask) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearLoadRefusal();
    // The pointer is tested before the block behind it, and both before the bytes are looked at.
    if (!data || data->IsNull() || !plugin::FindFormat(ReadingFormats(), format)) return nullptr;
    // The view ends at whichever is smaller, the stated size or the block: 5000 stated bytes in a
    // block of 4096 give a view of 4096, so nothing is read past the block. The view only borrows
    // the caller's memory.
    const std::string_view bytes(reinterpret_cast<const char*>(data->Data()), std::min<size_t>(size, data->Size()));
    const auto metafileSize = MetafileSizeOfMemory(bytes);
    if (!metafileSize) return nullptr;
    return plugin::HandOver(RenderMemory(bytes, *metafileSize), mask);
  });
}

int SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int) {
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&]() -> int {
    if (!picture) return plugin::kSaveNoFormat;
    if (!plugin::FindFormat(WritingFormats(), plugin::GetPathExtension(path))) return plugin::kSaveNoFormat;
    // The whole file is encoded in memory first, so a refused depth or size returns before the
    // target path is touched.
    std::string encoded;
    const int result = EncodeWmf(*picture, bitsPerPixel, encoded);
    if (result != plugin::kSaveOk) return result;
    return kv::WriteFileAtomically(path, encoded) ? plugin::kSaveOk : plugin::kSaveWriteFailed;
  });
}

int SaveFileInMemoryAsInt(const CPictureInfo* picture, const std::string& format, int bitsPerPixel, int,
                          kv::GlobalMemory& data, unsigned long& size) {
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&]() -> int {
    if (!picture || !plugin::FindFormat(WritingFormats(), format)) return plugin::kSaveNoFormat;
    std::string encoded;
    const int result = EncodeWmf(*picture, bitsPerPixel, encoded);
    if (result != plugin::kSaveOk) return result;
    kv::GlobalMemory block = kv::GlobalMemory::CopyOf(encoded);
    // A null block means the copy could not be made; it is reported as a failed write, while the
    // caller's arguments are still unchanged.
    if (block.IsNull()) return plugin::kSaveWriteFailed;
    // Both outputs are set only after every step that can fail, so data and size change together
    // or not at all.
    data = std::move(block);
    size = static_cast<unsigned long>(encoded.size());
    return plugin::kSaveOk;
  });
}

CPictureInfo* CreateThumbnailForFile(const std::string& path, const CSize& box, unsigned long background, int, int) {
  return plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    ClearLoadRefusal();
    if (!plugin::FindFormat(ReadingFormats(), plugin::GetPathExtension(path))) return nullptr;
    const auto size = MetafileSizeOfFile(path);
    // A metafile can be recognised and still have no usable area, in which case there is no
    // proportion to fit into the box.
    if (!size || size->cx <= 0 || size->cy <= 0) return nullptr;
    // The caller takes over the picture; a refused thumbnail comes out as null the same way.
    // Neither flag is used: the result has the box's size whatever they say.
    return MakeThumbnail(path, *size, box, COLORREF(background)).release();
  });
}

// Looks in the writing list, so only wmf can yield depths here, although emf can be read.
void GetColorDepthsForExtension(plugin::ColorDepthList& list, const std::string& extension) {
  plugin::Guarded([&] { plugin::AppendColorDepths(WritingFormats(), extension, list); });
}

bool ExtensionHasQuality(const std::string& extension) {
  return plugin::Guarded(false, [&] { return plugin::HasQuality(WritingFormats(), extension); });
}

// Reads the calling thread's own flag, so it must be asked on the thread that made the load,
// before that thread's next one.
int GetLastLoadError() { return LastLoadTooLarge() ? plugin::kLoadTooLarge : plugin::kLoadFailed; }
