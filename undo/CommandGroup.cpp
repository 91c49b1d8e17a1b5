#include "undo/CommandGroup.h"

#include "platform/StringTable.h"

namespace UndoRedo {

namespace {
const kv::StringEntry kUndoStrings[] = {
    {189, "Mehrfach-Operation"},
};
const kv::StringRegistrar kUndoStringsRegistrar(kUndoStrings);
}  // namespace

IMPLEMENT_DYNAMIC(CCommandGroup, CCommand)

CCommandGroup::CCommandGroup() : CCommand(kv::LoadString(189)) {}

CCommandGroup::~CCommandGroup() {
  while (CCommand* member = m_commands.RemoveTail()) delete member;
}

bool CCommandGroup::Do() {
  for (CCommand* member : m_commands) {
    if (member->GetState() == stateDone) continue;
    if (!member->Do()) return false;
  }
  SetState(stateDone);
  return true;
}

bool CCommandGroup::Undo() {
  // Only members that were performed are taken back: a member that never ran has no
  // old value to restore, and undoing it would write whatever it holds into the target.
  for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
    CCommand* member = *it;
    if (member->GetState() != stateDone) continue;
    if (!member->Undo()) return false;
  }
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
