#include "undo/OutlineCommands.h"

#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CRgnInfoCommand, CCommand)
IMPLEMENT_DYNAMIC(COutlineColorCommand, CCommand)

CRgnInfoCommand::CRgnInfoCommand(CDrawOutline* outline, const CPoint& offset, const RgnInfo& info)
    : CCommand("Farbe geändert (Outline)"),
      m_pOutline(outline),
      m_offset(offset),
      m_newColor(info.color),
      m_bNewFill(info.fill) {}

std::string CRgnInfoCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

bool CRgnInfoCommand::Do() {
  if (!m_pOutline) return false;
  const RgnInfo old = m_pOutline->GetRgnInfoAt(m_offset);
  m_oldColor = old.color;
  m_bOldFill = old.fill;
  RgnInfo info;
  info.color = m_newColor;
  info.fill = m_bNewFill;
  m_pOutline->SetRgnInfoAt(m_offset, info);
  SetState(stateDone);
  return true;
}

bool CRgnInfoCommand::Undo() {
  if (!m_pOutline) return false;
  RgnInfo info;
  info.color = m_oldColor;
  info.fill = m_bOldFill;
  m_pOutline->SetRgnInfoAt(m_offset, info);
  SetState(stateUndone);
  return true;
}

std::string COutlineColorCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

}  // namespace UndoRedo
