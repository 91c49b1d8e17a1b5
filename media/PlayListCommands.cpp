/*
 * Makes replacing a play list and changing its style undoable. Each command applies its value to
 * the target, rebuilds the table as needed and records its state; without a target it returns
 * false and changes nothing.
 */
#include "media/PlayListCommands.h"

#include "media/DrawPlayList.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CPlayListCommand, CCommand)
IMPLEMENT_DYNAMIC(CPlayListStyleCommand, CCommand)

CPlayListCommand::CPlayListCommand(CDrawPlayList* target, std::unique_ptr<CPlayListObject> list)
    : m_pTarget(target), m_other(std::move(list)) {}

CPlayListCommand::~CPlayListCommand() = default;

bool CPlayListCommand::Exchange(State state) {
  if (!m_pTarget) return false;
  std::unique_ptr<CPlayListObject> current = m_pTarget->DetachPlayList();
  // m_other holds whichever list is not in use, so the same swap serves both Do and Undo.
  m_pTarget->SetPlayList(std::move(m_other));
  m_other = std::move(current);
  m_pTarget->RebuildTable();
  SetState(state);
  return true;
}

bool CPlayListCommand::Do() { return Exchange(stateDone); }

bool CPlayListCommand::Undo() { return Exchange(stateUndone); }

// The old style is read here, so the command must be created before the new style is applied.
CPlayListStyleCommand::CPlayListStyleCommand(CDrawPlayList* target, uint32_t style)
    : m_pTarget(target), m_new(style), m_old(target ? target->GetStyle() : 0) {}

bool CPlayListStyleCommand::Apply(uint32_t style, State state) {
  if (!m_pTarget) return false;
  // Compared before SetStyle, which would hide the difference.
  const bool changed = m_pTarget->GetStyle() != style;
  m_pTarget->SetStyle(style);
  if (changed) m_pTarget->RebuildTable();
  SetState(state);
  return true;
}

bool CPlayListStyleCommand::Do() { return Apply(m_new, stateDone); }

bool CPlayListStyleCommand::Undo() { return Apply(m_old, stateUndone); }

}  // namespace UndoRedo
