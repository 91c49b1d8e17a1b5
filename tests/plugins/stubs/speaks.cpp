// A plug-in that greets the user when it starts: its message goes through the program's
// own message presenter, since the plug-in uses the program's libraries, not copies.
#include "platform/MessageBox.h"
#include "plugins/PluginExports.h"

bool LoadLibraries() {
  kv::ShowMessage("Grüße aus dem Plug-in");
  return true;
}

void GetOpenExtensionsAvailable(kv::plugin::StringList& extensions, kv::plugin::StringList& descriptions) {
  extensions.push_back("spk");
  descriptions.push_back("spk Dateien");
}
