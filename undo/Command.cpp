/*
 * Changes a command's flag bits and recognises selection commands by runtime class name.
 */
#include "undo/Command.h"

#include <cstring>

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CCommand, CObject)

bool CCommand::ChangeFlags(uint32_t clearMask, uint32_t setBits) {
  const uint32_t flags = (m_flags & ~clearMask) | setBits;
  if (flags == m_flags) return false;
  m_flags = flags;
  return true;
}

bool IsSelectionCommand(const CCommand* command) {
  if (!command) return false;
  // Climbs the base classes too, so a class derived from either selection command also counts.
  for (const CRuntimeClass* cls = command->GetRuntimeClass(); cls; cls = cls->m_pBaseClass) {
    if (std::strcmp(cls->m_lpszClassName, "CSelectCommand") == 0 ||
        std::strcmp(cls->m_lpszClassName, "CUnselectCommand") == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace UndoRedo
