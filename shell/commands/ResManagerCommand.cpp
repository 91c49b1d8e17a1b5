#include "shell/commands/ResManagerCommand.h"

#include "albums/ResManagerWnd.h"
#include "authoring/OccManagerWnd.h"
#include "media/DiaShowViewer.h"

namespace kv::shell {
namespace {
void OpenFullScreen(CWnd* parent, CKVAlbum* album, CKVObj* item) { CDiaShowViewer::Open(parent, album, item); }
}  // namespace

bool RouteResManagerCommand(CWnd* main, UINT id, bool probe) {
  if (id != kCmdResManager) return false;
  if (probe) return true;
  SetRmFullScreenOpener(&OpenFullScreen);
  // The sheet finds the authoring pages by their class names.
  kv::LinkAuthoringPages();
  RunResourceManager(main);
  return true;
}

}  // namespace kv::shell
