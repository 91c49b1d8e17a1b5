// A plug-in whose libraries are missing: it answers false when asked to prepare and
// must then serve nothing, although it would list a format.
#include "plugins/PluginExports.h"

bool LoadLibraries() { return false; }

void GetOpenExtensionsAvailable(kv::plugin::StringList& extensions, kv::plugin::StringList& descriptions) {
  extensions.push_back("zzz");
  descriptions.push_back("zzz Dateien");
}
