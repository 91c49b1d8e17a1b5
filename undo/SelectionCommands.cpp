/*
 * Turns selecting and deselecting an object into commands that mirror each other: the Do of one
 * makes the same call as the Undo of the other, apart from the state it sets. These four paths run
 * through ApplySelection, which asks the lookup for the view at that moment, so the commands store
 * no view pointer. The lookup sits in one shared slot and has to be set before a command can
 * succeed.
 */
#include "undo/SelectionCommands.h"

#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CSelectCommand, CCommand)
IMPLEMENT_DYNAMIC(CUnselectCommand, CCommand)

namespace {

// A function-local static is constructed at the first call, so the slot can be used during static
// initialisation whatever the order of the files.
SelectionTargetLookup& SelectionLookupSlot() {
  static SelectionTargetLookup lookup;
  return lookup;
}

}  // namespace

// Object and view are checked before the view is told anything, so a failure leaves the command's
// state as it was. The add flag matters when selecting and is ignored when deselecting.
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
  // Calling an empty std::function would throw; the test turns a lookup that was not set into a
  // null view.
  const SelectionTargetLookup& lookup = SelectionLookupSlot();
  return lookup ? lookup() : nullptr;
}

std::string CSelectCommand::GetLabel() const {
  // Built at the first call and then reused. The designators have to keep the order in which
  // KindLabels declares its fields.
  static const KindLabels labels{.picture = "Objekt ausgewählt (Bild)",
                                 .userData = "Objekt ausgewählt (Benutzer-Feld)",
                                 .clipart = "Objekt ausgewählt (Clipart)",
                                 .outline = "Objekt ausgewählt (Outline)",
                                 .text = "Objekt ausgewählt (Text)",
                                 .counter = "Objekt ausgewählt (Zähler)",
                                 .group = "Objekt ausgewählt (Gruppe)",
                                 .polygon = "Objekt ausgewählt (Polygon)",
                                 .line = "Objekt ausgewählt (Linie)",
                                 .ellipse = "Objekt ausgewählt (Ellipse)",
                                 .roundRect = "Objekt ausgewählt (Rechteck mit runden Ecken)",
                                 .rect = "Objekt ausgewählt (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CSelectCommand::Do() { return ApplySelection(m_pObject, true, m_bAdd, stateDone); }

bool CSelectCommand::Undo() { return ApplySelection(m_pObject, false, m_bAdd, stateUndone); }

std::string CUnselectCommand::GetLabel() const {
  // Ellipses share the rectangle's text here.
  static const KindLabels labels{.picture = "Auswahl aufgehoben (Bild)",
                                 .userData = "Auswahl aufgehoben (Benutzer-Feld)",
                                 .clipart = "Auswahl aufgehoben (Clipart)",
                                 .outline = "Auswahl aufgehoben (Outline)",
                                 .text = "Auswahl aufgehoben (Text)",
                                 .counter = "Auswahl aufgehoben (Zähler)",
                                 .group = "Auswahl aufgehoben (Gruppe)",
                                 .polygon = "Objekt Auswahl umkehren (Polygon)",
                                 .line = "Auswahl aufgehoben (Linie)",
                                 .ellipse = "Auswahl aufgehoben (Rechteck)",
                                 .roundRect = "Auswahl aufgehoben (Rechteck mit runden Ecken)",
                                 .rect = "Auswahl aufgehoben (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CUnselectCommand::Do() { return ApplySelection(m_pObject, false, m_bAdd, stateDone); }

bool CUnselectCommand::Undo() { return ApplySelection(m_pObject, true, m_bAdd, stateUndone); }

}  // namespace UndoRedo
