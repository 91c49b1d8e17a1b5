// A plug-in that lists formats to read but no list of formats to write: it keeps serving
// reads. It also lists "jpg", which the plug-in found first must keep.
#include "plugins/PluginExports.h"

bool LoadLibraries() { return true; }

void GetOpenExtensionsAvailable(kv::plugin::StringList& extensions, kv::plugin::StringList& descriptions) {
  extensions.insert(extensions.end(), {"xyz", "jpg"});
  descriptions.insert(descriptions.end(), {"xyz Dateien", "Fremde JPEG Dateien"});
}

CPictureInfo* LoadFile(const std::string&, int, CPictureInfo*&) { return nullptr; }

int CountColorsUsedInFile(const std::string&) { return 7; }
