#include "undo/AppearanceCommands.h"

#include <cstdio>

#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CRoundnessCommand, CCommand)
IMPLEMENT_DYNAMIC(CBkgColorCommand, CCommand)
IMPLEMENT_DYNAMIC(CBkgImageCommand, CCommand)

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

CBkgImageCommand::CBkgImageCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> background)
    : CCommand("Bild geändert (Hintergrund)"),
      m_pSheet(sheet),
      m_incoming(std::move(background)),
      m_hasIncoming(m_incoming != nullptr) {}

CBkgImageCommand::~CBkgImageCommand() = default;

std::string CBkgImageCommand::GetLabel() const {
  if (GetState() == stateNew) return GetDescription();
  if (!m_hadOutgoing) return "Bild hinzugefügt (Hintergrund)";
  if (m_hasIncoming) return GetDescription();
  return "Bild gelöscht (Hintergrund)";
}

bool CBkgImageCommand::Do() {
  if (!m_pSheet) return false;
  m_outgoing = m_pSheet->DetachBackground();
  m_hadOutgoing = m_outgoing != nullptr;
  m_oldColor = m_pSheet->GetBackgroundColor();
  if (std::unique_ptr<CDrawObj> refused = m_pSheet->SetBackground(std::move(m_incoming))) {
    // The side would not take it: everything stays as it was.
    m_incoming = std::move(refused);
    m_pSheet->SetBackground(std::move(m_outgoing));
    return false;
  }
  SetState(stateDone);
  return true;
}

bool CBkgImageCommand::Undo() {
  if (!m_pSheet) return false;
  m_incoming = m_pSheet->DetachBackground();
  m_pSheet->SetBackground(std::move(m_outgoing));
  if (!m_hadOutgoing) m_pSheet->SetBackgroundColor(m_oldColor);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
