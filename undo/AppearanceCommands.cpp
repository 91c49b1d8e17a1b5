#include "undo/AppearanceCommands.h"

#include <cstdio>

#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CRoundnessCommand, CCommand)
IMPLEMENT_DYNAMIC(CBkgColorCommand, CCommand)

CRoundnessCommand::CRoundnessCommand(CDrawRect* shape, const CPoint& oldRoundness, const CPoint& newRoundness)
    : CCommand("Rundung geändert"), m_pShape(shape), m_old(oldRoundness), m_new(newRoundness) {}

std::string CRoundnessCommand::GetInfoText() const {
  char values[96];
  std::snprintf(values, sizeof values, "Alte Rundung: %d,%d\nNeue Rundung: %d,%d", int(m_old.x), int(m_old.y),
                int(m_new.x), int(m_new.y));
  const std::string kind = m_pShape ? m_pShape->GetKindName() : std::string();
  return "Angewendet auf die Objekte: " + kind + "\n\n" + values;
}

bool CRoundnessCommand::Do() {
  if (!m_pShape) return false;
  m_pShape->SetTrackRoundness(m_new);
  m_pShape->SetRoundness(m_new);
  SetState(stateDone);
  return true;
}

bool CRoundnessCommand::Undo() {
  if (!m_pShape) return false;
  m_pShape->SetTrackRoundness(m_old);
  m_pShape->SetRoundness(m_old);
  SetState(stateUndone);
  return true;
}

CBkgColorCommand::CBkgColorCommand(CXmlSheet* sheet, COLORREF color)
    : CCommand("Farbe geändert (Hintergrund)"), m_pSheet(sheet), m_newColor(color) {}

CBkgColorCommand::~CBkgColorCommand() = default;

bool CBkgColorCommand::Do() {
  if (!m_pSheet) return false;
  m_background = m_pSheet->DetachBackground();
  m_oldColor = m_pSheet->GetBackgroundColor();
  m_pSheet->SetBackgroundColor(m_newColor);
  SetState(stateDone);
  return true;
}

bool CBkgColorCommand::Undo() {
  if (!m_pSheet) return false;
  if (m_background) {
    m_pSheet->SetBackground(std::move(m_background));
  } else {
    m_pSheet->SetBackgroundColor(m_oldColor);
  }
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
