// A plug-in whose every operation throws, as a careless one would under memory pressure:
// the host must take each throw as a failure and carry on.
#include <new>

#include "plugins/PluginExports.h"

// Loading and the two list functions succeed, so the host sees a plug-in that offers one format,
// thr. The functions that would then read, write, preview or describe a picture throw
// std::bad_alloc without touching their arguments.
bool LoadLibraries() { return true; }

void GetOpenExtensionsAvailable(kv::plugin::StringList& extensions, kv::plugin::StringList& descriptions) {
  extensions.push_back("thr");
  descriptions.push_back("thr Dateien");
}

// Listing thr here too gives the save functions below an extension they can be asked for.
void GetSaveExtensionsAvailable(kv::plugin::StringList& extensions, kv::plugin::StringList& descriptions) {
  extensions.push_back("thr");
  descriptions.push_back("thr Dateien");
}

CPictureInfo* LoadFile(const std::string&, int, CPictureInfo*&) { throw std::bad_alloc(); }
CPictureInfo* LoadFileAs(const std::string&, const std::string&, int, CPictureInfo*&) { throw std::bad_alloc(); }
CPictureInfo* LoadFromMemory(const kv::GlobalMemory*, unsigned long, const std::string&, CPictureInfo*&) {
  throw std::bad_alloc();
}
int SaveFile(const CPictureInfo*, const std::string&, int, int) { throw std::bad_alloc(); }
bool SaveFileInMemory(const CPictureInfo*, const std::string&, int, int, kv::GlobalMemory&, unsigned long&) {
  throw std::bad_alloc();
}
CPictureInfo* CreateThumbnailForFile(const std::string&, const CSize&, unsigned long, int, int) {
  throw std::bad_alloc();
}
// The plain queries throw as well; this one does so before adding a depth, so the caller's list
// stays as it was passed in.
void GetColorDepthsForExtension(kv::plugin::ColorDepthList&, const std::string&) { throw std::bad_alloc(); }
bool ExtensionHasQuality(const std::string&) { throw std::bad_alloc(); }
int CountColorsUsed(const kv::GlobalMemory*, unsigned long, const std::string&) { throw std::bad_alloc(); }
int CountColorsUsedInFile(const std::string&) { throw std::bad_alloc(); }
