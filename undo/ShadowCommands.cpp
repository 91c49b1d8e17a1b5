/*
 * Registers the runtime classes of the shadow and blending commands and defines the one Apply kept
 * out of the header.
 */
#include "undo/ShadowCommands.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CObjShadowCustomCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowShowCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowAngleCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowDistanceCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowOpacityCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowColorCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjShadowSizeCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjBlendingEnableCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjBlendingModeCommand, CCommand)
IMPLEMENT_DYNAMIC(CObjBlendingPercentCommand, CCommand)

void CObjBlendingEnableCommand::Apply(CDrawObj& object, const bool& enable, bool) {
  // The unnamed undoing flag is ignored: the value alone decides, and false leaves the dirty mark
  // as it was.
  object.SetBlendingEnable(enable);
  if (enable) object.SetBlendingDirty(true);
}

}  // namespace UndoRedo
