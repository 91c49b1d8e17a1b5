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

bool CSelectionCommandBase::ApplySelection(CDrawObj* object, bool select, bool add, State state) {
  CSelectionTarget* view = FindSelectionTarget();
  if (!object || !view) return false;
  if (select) {
    view->SelectDrawObj(object, add);
  } else {
    view->DeselectDrawObj(object);
  }
  SetState(state);
  return true;
}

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

bool CSelectCommand::Do() { return ApplySelection(m_pObject, true, m_bAdd, stateDone); }

bool CSelectCommand::Undo() { return ApplySelection(m_pObject, false, m_bAdd, stateUndone); }

std::string CUnselectCommand::GetLabel() const {
  // Ellipses share the rectangle's text here.
  static const KindLabels labels{"Objekt Auswahl umkehren (Polygon)", "Auswahl aufgehoben (Linie)",
                                      "Auswahl aufgehoben (Rechteck)",
                                      "Auswahl aufgehoben (Rechteck mit runden Ecken)",
                                      "Auswahl aufgehoben (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CUnselectCommand::Do() { return ApplySelection(m_pObject, false, m_bAdd, stateDone); }

bool CUnselectCommand::Undo() { return ApplySelection(m_pObject, true, m_bAdd, stateUndone); }

}  // namespace UndoRedo
