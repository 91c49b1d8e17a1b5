/*
 * Carries out reversible edits of drawing objects: alignment, justification, font, effects,
 * round-text orientation, text content and the field a user-data object shows. Each command holds
 * a plain object pointer, a new value and an old one; Do finds the concrete class by dynamic_cast,
 * writes the new value and sets stateDone, and Undo writes the old value back and sets
 * stateUndone. Except for the orientation command, the old value is read in Do, so Undo needs a
 * successful Do before it. The object has to stay alive as long as Do or Undo may be called. An
 * object of the wrong class gives false before anything is changed.
 */
#include "undo/TextCommands.h"

#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/DrawUserData.h"
#include "undo/ObjectKindLabel.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CTextAlignCommand, CCommand)
IMPLEMENT_DYNAMIC(CJustifiedCommand, CCommand)
IMPLEMENT_DYNAMIC(CLogfontCommand, CCommand)
IMPLEMENT_DYNAMIC(CTextEffectsCommand, CCommand)
IMPLEMENT_DYNAMIC(CTextCommand, CCommand)
IMPLEMENT_DYNAMIC(CRoundTextOrientationCommand, CCommand)
IMPLEMENT_DYNAMIC(CAttributeCommand, CCommand)

namespace {

// The two kinds these commands handle; at most one of the pointers is set.
struct TextKinds {
  CDrawText* text = nullptr;
  CDrawTextInfo* field = nullptr;
  // False for a null object or one of neither kind; the format commands return false on it. Once
  // it is true, a null text pointer means that field is set, which is why they test only one of
  // the two.
  explicit operator bool() const { return text || field; }
};

// The second cast runs only when the first fails, which keeps at most one pointer set.
TextKinds TextKindsOf(CDrawObj* object) {
  TextKinds kinds;
  if (!object) return kinds;
  kinds.text = dynamic_cast<CDrawText*>(object);
  if (!kinds.text) kinds.field = dynamic_cast<CDrawTextInfo*>(object);
  return kinds;
}

}  // namespace

// ---- alignment

CTextAlignCommand::CTextAlignCommand(CDrawObj* object, int align, int direction)
    : m_pObject(object), m_nNew(align), m_nDirection(direction) {}

std::string CTextAlignCommand::GetLabel() const {
  // Built once, on the first call, and shared by later ones. The designators have to follow the
  // member order of KindLabels, or the initializer does not compile.
  static const KindLabels labels{.userData = "Ausrichtung geändert (Benutzer-Feld)",
                                 .text = "Ausrichtung geändert (Text)",
                                 .counter = "Ausrichtung geändert (Zähler)",
                                 .sheetCounter = "Ausrichtung geändert (Seitenzahlen)"};
  return KindLabelFor(m_pObject, labels);
}

// Shared by Do and Undo. With readOld the current value goes into m_nOld before the setter
// overwrites it: for a horizontal alignment of 0 and a new value of 2, Do stores 0 and sets 2, and
// Undo sets 0 again.
bool CTextAlignCommand::Apply(int align, bool readOld) {
  const TextKinds kinds = TextKindsOf(m_pObject);
  // A direction other than 0 or 1 is refused here, since the code below would treat it as
  // vertical.
  if (!kinds || (m_nDirection != 0 && m_nDirection != 1)) return false;
  const bool horizontal = m_nDirection == 0;
  if (kinds.field) {
    if (readOld) m_nOld = horizontal ? kinds.field->GetHAlign() : kinds.field->GetVAlign();
    horizontal ? kinds.field->SetHAlign(align) : kinds.field->SetVAlign(align);
  } else {
    if (readOld) m_nOld = horizontal ? kinds.text->GetHAlign() : kinds.text->GetVAlign();
    horizontal ? kinds.text->SetHAlign(align) : kinds.text->SetVAlign(align);
  }
  return true;
}

bool CTextAlignCommand::Do() {
  if (!Apply(m_nNew, true)) return false;
  SetState(stateDone);
  return true;
}

bool CTextAlignCommand::Undo() {
  // Passing false keeps the value captured by Do instead of reading the one being undone.
  if (!Apply(m_nOld, false)) return false;
  SetState(stateUndone);
  return true;
}

// ---- justification

CJustifiedCommand::CJustifiedCommand(CDrawObj* object, bool justified) : m_pObject(object), m_bNew(justified) {}

std::string CJustifiedCommand::GetLabel() const {
  // Same wording as the alignment command, so the two cannot be told apart by label.
  static const KindLabels labels{.userData = "Ausrichtung geändert (Benutzer-Feld)",
                                 .text = "Ausrichtung geändert (Text)",
                                 .counter = "Ausrichtung geändert (Zähler)",
                                 .sheetCounter = "Ausrichtung geändert (Seitenzahlen)"};
  return KindLabelFor(m_pObject, labels);
}

bool CJustifiedCommand::Do() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  if (kinds.text) {
    // Read on each Do, so a redo captures the flag afresh; the setter must come second or m_bOld
    // would equal m_bNew.
    m_bOld = kinds.text->IsJustified();
    kinds.text->SetJustified(m_bNew);
  } else {
    m_bOld = kinds.field->IsJustified();
    kinds.field->SetJustified(m_bNew);
  }
  SetState(stateDone);
  return true;
}

bool CJustifiedCommand::Undo() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  kinds.text ? kinds.text->SetJustified(m_bOld) : kinds.field->SetJustified(m_bOld);
  SetState(stateUndone);
  return true;
}

// ---- font

CLogfontCommand::CLogfontCommand(CDrawObj* object, const LOGFONT& font) : m_pObject(object), m_new(font) {}

std::string CLogfontCommand::GetLabel() const {
  static const KindLabels labels{.userData = "Schrift geändert (Benutzer-Feld)",
                                 .text = "Schrift geändert (Text)",
                                 .counter = "Schrift geändert (Zähler)",
                                 .sheetCounter = "Schrift geändert (Seitenzahlen)"};
  return KindLabelFor(m_pObject, labels);
}

bool CLogfontCommand::Do() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  if (kinds.text) {
    // Copies the font structure, not the pointer, so the saved font does not depend on what
    // SetLogFont does to the object's own data.
    m_old = *kinds.text->GetLogFont();
    kinds.text->SetLogFont(&m_new);
  } else {
    m_old = *kinds.field->GetLogFont();
    kinds.field->SetLogFont(m_new);
  }
  SetState(stateDone);
  return true;
}

bool CLogfontCommand::Undo() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  // The two setters differ: the text object takes a pointer to the font, the field object takes
  // the font itself.
  kinds.text ? kinds.text->SetLogFont(&m_old) : kinds.field->SetLogFont(m_old);
  SetState(stateUndone);
  return true;
}

// ---- text effects

CTextEffectsCommand::CTextEffectsCommand(CDrawObj* object, int effects) : m_pObject(object), m_nNew(effects) {}

std::string CTextEffectsCommand::GetLabel() const {
  static const KindLabels labels{.userData = "Schrift-Effekt geändert (Benutzer-Feld)",
                                 .text = "Schrift-Effekt geändert (Text)",
                                 .counter = "Schrift-Effekt geändert (Zähler)",
                                 .sheetCounter = "Schrift-Effekt geändert (Seitenzahlen)"};
  return KindLabelFor(m_pObject, labels);
}

bool CTextEffectsCommand::Do() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  if (kinds.text) {
    // The effects are one int that is saved and replaced as a whole; effects missing from m_nNew
    // are not merged in from the old value.
    m_nOld = kinds.text->GetTextEffect();
    kinds.text->SetTextEffect(m_nNew);
  } else {
    m_nOld = kinds.field->GetTextEffect();
    kinds.field->SetTextEffect(m_nNew);
  }
  SetState(stateDone);
  return true;
}

bool CTextEffectsCommand::Undo() {
  const TextKinds kinds = TextKindsOf(m_pObject);
  if (!kinds) return false;
  kinds.text ? kinds.text->SetTextEffect(m_nOld) : kinds.field->SetTextEffect(m_nOld);
  SetState(stateUndone);
  return true;
}

// ---- round text

CRoundTextOrientationCommand::CRoundTextOrientationCommand(CDrawObj* object, bool orientation)
    : m_pObject(object), m_bNew(orientation) {
  // The old orientation is taken at construction, not in Do. A change made between creating the
  // command and running it would be lost on Undo, which restores the value seen here. For another
  // kind of object the false is never written, because Do and Undo fail on the same cast.
  const auto* round = dynamic_cast<const CDrawRoundText*>(object);
  m_bOld = round ? round->GetOrientation() : false;
}

bool CRoundTextOrientationCommand::Do() {
  auto* round = dynamic_cast<CDrawRoundText*>(m_pObject);
  if (!round) return false;
  round->SetOrientation(m_bNew);
  SetState(stateDone);
  return true;
}

bool CRoundTextOrientationCommand::Undo() {
  auto* round = dynamic_cast<CDrawRoundText*>(m_pObject);
  if (!round) return false;
  round->SetOrientation(m_bOld);
  SetState(stateUndone);
  return true;
}

// ---- text

CTextCommand::CTextCommand(CDrawObj* object, const std::string& text) : m_pObject(object), m_strNew(text) {}

std::string CTextCommand::GetLabel() const {
  // No userData label is given, in line with Do, which has no branch for user-data objects.
  static const KindLabels labels{.text = "Text geändert (Text)",
                                 .counter = "Text geändert (Zähler)",
                                 .sheetCounter = "Page counter"};
  return KindLabelFor(m_pObject, labels);
}

// Until Do has run, m_strOld is empty and the first line shows no old text.
std::string CTextCommand::GetInfoText() const { return "Alter Text: " + m_strOld + "\nNeuer Text: " + m_strNew; }

bool CTextCommand::Do() {
  // Each class has its own accessors, so the casts are tried in turn and the first match handles
  // the object. A null pointer fails every cast and ends in the final else, with neither the text
  // nor the state changed.
  if (auto* counter = dynamic_cast<CDrawCounter*>(m_pObject)) {
    m_strOld = counter->GetCounterText();
    counter->SetCounterText(m_strNew);
  } else if (auto* pageNumber = dynamic_cast<CDrawSheetCounter*>(m_pObject)) {
    m_strOld = pageNumber->GetCounterText();
    pageNumber->SetCounterText(m_strNew);
  } else if (auto* text = dynamic_cast<CDrawText*>(m_pObject)) {
    // Fills m_strOld through its parameter, unlike the counters, which return their text.
    text->GetPlainText(m_strOld);
    text->SetText(m_strNew);
  } else {
    return false;
  }
  SetState(stateDone);
  return true;
}

// Tests the classes in the same order as Do, so the old text goes back through the same setter
// that replaced it.
bool CTextCommand::Undo() {
  if (auto* counter = dynamic_cast<CDrawCounter*>(m_pObject)) {
    counter->SetCounterText(m_strOld);
  } else if (auto* pageNumber = dynamic_cast<CDrawSheetCounter*>(m_pObject)) {
    pageNumber->SetCounterText(m_strOld);
  } else if (auto* text = dynamic_cast<CDrawText*>(m_pObject)) {
    text->SetText(m_strOld);
  } else {
    return false;
  }
  SetState(stateUndone);
  return true;
}

// ---- user field

CAttributeCommand::CAttributeCommand(CDrawObj* object, int fieldId)
    : CCommand("Attribute geändert (Benutzer-Feld)"), m_pObject(object), m_nNew(fieldId) {}

bool CAttributeCommand::Do() {
  auto* field = dynamic_cast<CDrawUserData*>(m_pObject);
  if (!field) return false;
  // Replaces the initial -1 with the field's real id, which Undo depends on.
  m_nOld = field->GetFieldId();
  field->SetFieldId(m_nNew);
  SetState(stateDone);
  return true;
}

bool CAttributeCommand::Undo() {
  auto* field = dynamic_cast<CDrawUserData*>(m_pObject);
  if (!field) return false;
  field->SetFieldId(m_nOld);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
