/*
 * Carries out and reverts changes to an object's frame, angle and switches, the insertion of an
 * object, and the change of page. Position and rotation commands record the old value in Do and
 * write it back in Undo; the insertion command passes ownership of its object to the sheet and
 * takes it back. The switch commands supply just a read and a write, which CObjValueCommand calls
 * from its Do and Undo. Undo relies on what an earlier Do stored, except for the two lock
 * commands, which read their old value at construction.
 */
#include "undo/PlacementCommands.h"

#include <cstdio>

#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CPositionCommand, CCommand)
IMPLEMENT_DYNAMIC(CRotationCommand, CCommand)
IMPLEMENT_DYNAMIC(CDrawObjCommand, CCommand)
IMPLEMENT_DYNAMIC(CCrtPageCommand, CCommand)

CPositionCommand::CPositionCommand(CDrawObj* object, int left, int top, int right, int bottom)
    : CCommand("Position geändert"), m_pObject(object), m_newRect(left, top, right, bottom) {}

// The kind is tested on the live object whenever the label is asked for, so the object must still
// exist then. Sheet counters have no entry in this ladder and get an empty label.
std::string CPositionCommand::GetLabel() const {
  static const KindLabels labels{.picture = "Position geändert (Bild)",
                                 .userData = "Position geändert (Benutzer-Feld)",
                                 .clipart = "Position geändert (Clipart)",
                                 .outline = "Position geändert (Outline)",
                                 .text = "Position geändert (Text)",
                                 .counter = "Position verändert (Zähler)",
                                 .group = "Position verändert (Gruppe)",
                                 .polygon = "Position verändert (Polygon)",
                                 .line = "Position geändert (Linie)",
                                 .ellipse = "Position geändert (Ellipse)",
                                 .roundRect = "Position geändert (Rechteck mit runden Ecken)",
                                 .rect = "Position geändert (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

// Prints the requested frame as the new one, even if a lock kept the object from reaching it.
std::string CPositionCommand::GetInfoText() const {
  char text[160];
  // With 32-bit ints the longest text is 37 fixed characters plus eight numbers of 11, 125 in all,
  // so 160 leaves room for the terminator.
  std::snprintf(text, sizeof text, "Alte Position: %d,%d,%d,%d\nNeue Position: %d,%d,%d,%d", int(m_oldRect.left),
                int(m_oldRect.top), int(m_oldRect.right), int(m_oldRect.bottom), int(m_newRect.left),
                int(m_newRect.top), int(m_newRect.right), int(m_newRect.bottom));
  return text;
}

bool CPositionCommand::Do() {
  if (!m_pObject) return false;
  // Taken before the resize and renewed on a redo, so Undo returns to the frame the latest Do
  // found.
  m_oldRect = m_pObject->GetRect();
  // A rounded rectangle rescales its corners to a new frame; undo gives back these.
  if (auto* shape = dynamic_cast<CDrawRect*>(m_pObject)) m_oldRoundness = shape->GetRoundness();
  // Resizing moves the tracking rectangle; the commit makes it the object's frame. Both steps are
  // needed, in this order.
  m_pObject->TrackResize(m_newRect);
  m_pObject->CommitTrackRect();
  SetState(stateDone);
  return true;
}

bool CPositionCommand::Undo() {
  if (!m_pObject) return false;
  m_pObject->TrackResize(m_oldRect);
  m_pObject->CommitTrackRect();
  // This has to follow the commit, since going back to the old frame rescales the corners too and
  // would alter a roundness set earlier.
  if (auto* shape = dynamic_cast<CDrawRect*>(m_pObject); shape && shape->IsRoundRect())
    shape->SetRoundness(m_oldRoundness);
  SetState(stateUndone);
  return true;
}

CRotationCommand::CRotationCommand(CDrawObj* object, int angle)
    : CCommand("Drehung geändert"), m_pObject(object), m_newAngle(angle) {}

std::string CRotationCommand::GetLabel() const {
  // Polygons, outlines and groups never turn: their ladder has no entry.
  static const KindLabels labels{.picture = "Drehung geändert (Bild)",
                                 .userData = "Drehung geändert (Benutzer-Feld)",
                                 .clipart = "Drehung geändert (Clipart)",
                                 .text = "Drehung geändert (Text)",
                                 .counter = "Drehung geändert (Zähler)",
                                 .line = "Drehung geändert (Linie)",
                                 .ellipse = "Drehung geändert  (Ellipse)",
                                 .roundRect = "Drehung geändert (Rechteck mit runden Ecken)",
                                 .rect = "Drehung geändert (Rechteck)"};
  // Sheet counters are missing from this ladder as well and get an empty label.
  return KindLabelFor(m_pObject, labels);
}

// The angles appear as stored, in tenths of a degree: a quarter turn reads 900. Until the first Do
// the old angle shows as 0.
std::string CRotationCommand::GetInfoText() const {
  char text[80];
  std::snprintf(text, sizeof text, "Alte Drehung: %d\nNeue Drehung: %d", m_oldAngle, m_newAngle);
  return text;
}

bool CRotationCommand::Do() {
  if (!m_pObject) return false;
  // Must come before SetAngle, or the old angle would be lost and Undo would set the new one
  // again.
  m_oldAngle = m_pObject->GetAngle();
  m_pObject->SetAngle(m_newAngle);
  SetState(stateDone);
  return true;
}

bool CRotationCommand::Undo() {
  if (!m_pObject) return false;
  m_pObject->SetAngle(m_oldAngle);
  SetState(stateUndone);
  return true;
}

// Members are initialised in the order of their declaration, so m_pObject copies the address
// before m_owned takes the object over. Declaring m_owned first would leave m_pObject null.
CDrawObjCommand::CDrawObjCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> object)
    : CCommand("Objekt hinzugefügt"), m_pSheet(sheet), m_pObject(object.get()), m_owned(std::move(object)) {}

// Defined here, where CDrawObj is a complete type; the header just declares the class, and
// unique_ptr needs the full type to delete it.
CDrawObjCommand::~CDrawObjCommand() = default;

// Goes through m_pObject, not m_owned, so the label is found even while the sheet owns the object.
std::string CDrawObjCommand::GetLabel() const {
  static const KindLabels labels{.picture = "Objekt hinzugefügt (Bild)",
                                 .userData = "Objekt hinzugefügt (Benutzer-Feld)",
                                 .clipart = "Objekt hinzugefügt (Clipart)",
                                 .outline = "Objekt hinzugefügt (Outline)",
                                 .text = "Objekt hinzugefügt (Text)",
                                 .counter = "Ein Objekt hinzugefügt (Zähler)",
                                 .group = "Objekte gruppieren",
                                 .polygon = "Objekt hinzugefügt (Polygon)",
                                 .line = "Objekt hinzugefügt (Linie)",
                                 .ellipse = "Objekt hinzugefügt (Ellipse)",
                                 .roundRect = "Objekt hinzugefügt (Rechteck mit runden Ecken)",
                                 .rect = "Objekt hinzugefügt (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

bool CDrawObjCommand::Do() {
  // An empty m_owned means the object is already on the sheet, so a second Do without an Undo
  // between them fails.
  if (!m_pSheet || !m_pObject || !m_owned) return false;
  WriteLog("command: start - new object is added to sheet\n");
  // Read before the move: within the argument list the order of evaluation is not fixed, and
  // m_owned could already be empty.
  const bool newId = m_owned->GetId() < 0;
  m_pSheet->AddObject(std::move(m_owned), newId);
  WriteLog("command: end - success\n");
  SetState(stateDone);
  return true;
}

bool CDrawObjCommand::Undo() {
  if (!m_pSheet || !m_pObject) return false;
  // If the sheet does not hand the object back, Undo fails and the command's state stays
  // unchanged. Otherwise the command owns the object again, ready for a redo or for deletion with
  // the command.
  std::unique_ptr<CDrawObj> taken = m_pSheet->RemoveObject(m_pObject);
  if (!taken) return false;
  m_owned = std::move(taken);
  SetState(stateUndone);
  return true;
}

CCrtPageCommand::CCrtPageCommand(CBaseProject* project, int page)
    : CCommand("Seite geändert"), m_pProject(project), m_newPage(page) {}

std::string CCrtPageCommand::GetInfoText() const {
  char values[64];
  std::snprintf(values, sizeof values, "Alte Seite: %d\nNeue Seite: %d", m_oldPage, m_newPage);
  return std::string("Angewendet auf die Objekte: Seite\n\n") + values;
}

// The old page is read afresh on a redo, so Undo leads back to the page that was current just
// before it.
bool CCrtPageCommand::Do() {
  if (!m_pProject) return false;
  m_oldPage = m_pProject->GetCurrentPageIndex();
  if (m_newPage != m_oldPage) {
    m_pProject->SetCurrentPage(m_newPage);
    SetState(stateDone);
  }
  return true;
}

bool CCrtPageCommand::Undo() {
  if (!m_pProject) return false;
  // The page shown at the time of the undo becomes the redo target. Example: Do goes from 2 to 5
  // and the user moves on to 7; Undo stores 7 and shows 2, and a redo goes to 7.
  m_newPage = m_pProject->GetCurrentPageIndex();
  if (m_newPage != m_oldPage) m_pProject->SetCurrentPage(m_oldPage);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo

namespace UndoRedo {

// Each switch command below pairs ReadFlag with a WriteFlag for the same switch; Undo writes back
// what ReadFlag returned, so the two must stay matched. CObjFlagCommand names CCommand as its base
// because the template between them declares no run-time class.
IMPLEMENT_DYNAMIC(CObjFlagCommand, CCommand)
IMPLEMENT_DYNAMIC(CMirrorCommand, CObjFlagCommand)
IMPLEMENT_DYNAMIC(CMirrorHCommand, CMirrorCommand)
IMPLEMENT_DYNAMIC(CMirrorVCommand, CMirrorCommand)
IMPLEMENT_DYNAMIC(CPlaceholderCommand, CObjFlagCommand)
IMPLEMENT_DYNAMIC(CContentPosCommand, CObjFlagCommand)
IMPLEMENT_DYNAMIC(CObjGuideCommand, CObjFlagCommand)
IMPLEMENT_DYNAMIC(CFixedPositionCommand, CObjFlagCommand)
IMPLEMENT_DYNAMIC(CFixedSizePositionCommand, CObjFlagCommand)

bool CMirrorHCommand::ReadFlag(const CDrawObj& object) const { return object.IsMirroredH(); }
void CMirrorHCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetMirrorH(flag); }

bool CMirrorVCommand::ReadFlag(const CDrawObj& object) const { return object.IsMirroredV(); }
void CMirrorVCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetMirrorV(flag); }

bool CPlaceholderCommand::ReadFlag(const CDrawObj& object) const { return object.IsPlaceholder(); }
// With swapped capture, Undo reads the switch before writing the old value, so a redo restores the
// setting found at the undo. The false passed as old value at construction is replaced by the
// first successful Do.
void CPlaceholderCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetPlaceholder(flag); }

bool CContentPosCommand::ReadFlag(const CDrawObj& object) const { return object.GetContentPos(); }
void CContentPosCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetContentPos(flag); }

// Do reads the switch again, so the value taken here matters just to GetOldValue before the first
// Do. A null object gives false, and Do then fails.
CObjGuideCommand::CObjGuideCommand(CDrawObj* object, bool flag)
    : CObjFlagCommand(object, flag, object && object->IsGuide(), ValueCapture::OnDo) {}
bool CObjGuideCommand::ReadFlag(const CDrawObj& object) const { return object.IsGuide(); }
void CObjGuideCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetGuide(flag); }

// Do does not renew this old value. If the lock is off at construction and gets switched on before
// Do, Undo still switches it off.
CFixedPositionCommand::CFixedPositionCommand(CDrawObj* object, bool flag)
    : CObjFlagCommand(object, flag, object && object->IsPositionFixed(), ValueCapture::AtConstruction) {}
bool CFixedPositionCommand::ReadFlag(const CDrawObj& object) const { return object.IsPositionFixed(); }
void CFixedPositionCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetFixedObjRect(flag); }

// Captured once, like the position lock: the old value belongs to the moment of construction, and
// later Do calls leave it alone.
CFixedSizePositionCommand::CFixedSizePositionCommand(CDrawObj* object, bool flag)
    : CObjFlagCommand(object, flag, object && object->IsSizeFixed(), ValueCapture::AtConstruction) {}
bool CFixedSizePositionCommand::ReadFlag(const CDrawObj& object) const { return object.IsSizeFixed(); }
void CFixedSizePositionCommand::WriteFlag(CDrawObj& object, bool flag) { object.SetFixedSizeObjRect(flag); }

}  // namespace UndoRedo
