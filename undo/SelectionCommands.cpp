#include "undo/SelectionCommands.h"

#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CSelectCommand, CCommand)
IMPLEMENT_DYNAMIC(CUnselectCommand, CCommand)

namespace {

SelectionTargetLookup& SelectionLookupSlot() {
  static SelectionTargetLookup lookup;
  return lookup;
}

}  // namespace

void SetSelectionTargetLookup(SelectionTargetLookup lookup) { SelectionLookupSlot() = std::move(lookup); }

CSelectionTarget* FindSelectionTarget() {
  const SelectionTargetLookup& lookup = SelectionLookupSlot();
  return lookup ? lookup() : nullptr;
}

std::string CSelectCommand::GetLabel() const {
  static const KindLabels labels{"Objekt ausgewählt (Polygon)", "Objekt ausgewählt (Linie)",
                                      "Objekt ausgewählt (Ellipse)",
                                      "Objekt ausgewählt (Rechteck mit runden Ecken)",
                                      "Objekt ausgewählt (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CSelectCommand::Do() {
  CSelectionTarget* view = FindSelectionTarget();
  if (!m_pObject || !view) return false;
  view->SelectDrawObj(m_pObject, m_bAdd);
  SetState(stateDone);
  return true;
}

bool CSelectCommand::Undo() {
  CSelectionTarget* view = FindSelectionTarget();
  if (!m_pObject || !view) return false;
  view->DeselectDrawObj(m_pObject);
  SetState(stateUndone);
  return true;
}

std::string CUnselectCommand::GetLabel() const {
  // Ellipses share the rectangle's text here.
  static const KindLabels labels{"Objekt Auswahl umkehren (Polygon)", "Auswahl aufgehoben (Linie)",
                                      "Auswahl aufgehoben (Rechteck)",
                                      "Auswahl aufgehoben (Rechteck mit runden Ecken)",
                                      "Auswahl aufgehoben (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CUnselectCommand::Do() {
  CSelectionTarget* view = FindSelectionTarget();
  if (!m_pObject || !view) return false;
  view->DeselectDrawObj(m_pObject);
  SetState(stateDone);
  return true;
}

bool CUnselectCommand::Undo() {
  CSelectionTarget* view = FindSelectionTarget();
  if (!m_pObject || !view) return false;
  view->SelectDrawObj(m_pObject, m_bAdd);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
