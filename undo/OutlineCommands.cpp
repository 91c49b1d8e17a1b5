#include "undo/OutlineCommands.h"

#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

namespace {
RgnInfo RegionColouring(COLORREF color, bool fill) {
  RgnInfo info;
  info.color = color;
  info.fill = fill;
  return info;
}
}  // namespace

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
  m_pOutline->SetRgnInfoAt(m_offset, RegionColouring(m_newColor, m_bNewFill));
  SetState(stateDone);
  return true;
}

bool CRgnInfoCommand::Undo() {
  if (!m_pOutline) return false;
  m_pOutline->SetRgnInfoAt(m_offset, RegionColouring(m_oldColor, m_bOldFill));
  SetState(stateUndone);
  return true;
}

std::string COutlineColorCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

}  // namespace UndoRedo
