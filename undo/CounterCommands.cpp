/*
 * Carries out undoable edits of counter sequences, of the objects that show them and of page
 * numbers. Most of the value commands share one pattern: Do finds the concrete kind by
 * dynamic_cast, saves the old value and writes the new one, and Undo writes the saved value back.
 * A target of the wrong kind, or a null one, makes both return false with the state untouched. The
 * sequence exchange moves ownership between object and command instead, and the text commands add
 * a position to what CTextCommand does.
 */
#include "undo/CounterCommands.h"

#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/IntCounter.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CCounterStartValueCommand, CCommand)
IMPLEMENT_DYNAMIC(CDateCounterStartValueCommand, CCommand)
IMPLEMENT_DYNAMIC(CCounterStepCommand, CCommand)
IMPLEMENT_DYNAMIC(CDoubleCounterStepCommand, CCommand)
IMPLEMENT_DYNAMIC(CCounterFormatCommand, CCommand)
IMPLEMENT_DYNAMIC(CCounterCommand, CCommand)
IMPLEMENT_DYNAMIC(CCounterTextCommand, CTextCommand)
IMPLEMENT_DYNAMIC(CSheetCounterTextCommand, CTextCommand)
IMPLEMENT_DYNAMIC(CSheetCounterValueCommand, CCommand)
IMPLEMENT_DYNAMIC(CSheetCounterFormatCommand, CSheetCounterValueCommand)
IMPLEMENT_DYNAMIC(CSheetCounterTypeCommand, CSheetCounterValueCommand)

namespace {

// The names of the sequence kinds in the history.
std::string SequenceKindText(const CCounterItem* counter) {
  // A null counter fails each cast and ends with the empty text, so callers need no check of their
  // own.
  if (dynamic_cast<const CIntCounter*>(counter)) return "Zähler ganze Zahl";
  if (dynamic_cast<const CDoubleCounter*>(counter)) return "Zähler dezimal";
  if (dynamic_cast<const CDateCounter*>(counter)) return "Zähler Datum";
  if (dynamic_cast<const CCharCounter*>(counter)) return "Zähler Buchstabe";
  return {};
}

// The brackets stay even for an empty kind: "change step" without one becomes "change step ()".
std::string ActionLabel(const char* action, const std::string& kind) { return std::string(action) + " (" + kind + ")"; }

constexpr const char* kChangeStartValue = "change start value";
constexpr const char* kChangeStep = "change step";

}  // namespace

// ---- start values

CCounterStartValueCommand::CCounterStartValueCommand(CCounterItem* counter, int32_t value)
    : m_pCounter(counter), m_new(value) {}
// The letter is kept as a double like the other start values: 'A' is stored as 65.0 and cast back
// to 65 in Apply. A double holds each int32_t and uint8_t exactly, so one field serves all three
// constructors.
CCounterStartValueCommand::CCounterStartValueCommand(CCounterItem* counter, uint8_t letter)
    : m_pCounter(counter), m_new(letter) {}
CCounterStartValueCommand::CCounterStartValueCommand(CCounterItem* counter, double value)
    : m_pCounter(counter), m_new(value) {}

std::string CCounterStartValueCommand::GetLabel() const {
  // Dates are not this command's kind.
  if (dynamic_cast<const CDateCounter*>(m_pCounter)) return ActionLabel(kChangeStartValue, {});
  return ActionLabel(kChangeStartValue, SequenceKindText(m_pCounter));
}

// Do passes readOld as true to save the start value before it is overwritten; Undo passes false,
// since reading then would replace the saved value with the one being undone. Start and running
// value are set together, so a sequence given 10 stands at 10 at once. Dates and null end in the
// last branch and change nothing.
bool CCounterStartValueCommand::Apply(double value, bool readOld) {
  if (auto* decimal = dynamic_cast<CDoubleCounter*>(m_pCounter)) {
    if (readOld) m_old = decimal->GetStartValue();
    decimal->SetStartValue(value);
    decimal->SetValue(value);
  } else if (auto* whole = dynamic_cast<CIntCounter*>(m_pCounter)) {
    if (readOld) m_old = whole->GetStartValue();
    whole->SetStartValue(int32_t(value));
    whole->SetValue(int32_t(value));
  } else if (auto* letter = dynamic_cast<CCharCounter*>(m_pCounter)) {
    if (readOld) m_old = letter->GetStartChar();
    letter->SetStartChar(uint8_t(value));
    letter->SetChar(uint8_t(value));
  } else {
    return false;
  }
  return true;
}

bool CCounterStartValueCommand::Do() {
  if (!Apply(m_new, true)) return false;
  SetState(stateDone);
  return true;
}

bool CCounterStartValueCommand::Undo() {
  // m_old is filled by a successful Do, so Undo makes sense only after one; CCommandGroup keeps to
  // this by skipping members that are not done.
  if (!Apply(m_old, false)) return false;
  SetState(stateUndone);
  return true;
}

CDateCounterStartValueCommand::CDateCounterStartValueCommand(CCounterItem* counter, const COleDateTime& date)
    : m_pCounter(counter), m_new(date) {}

std::string CDateCounterStartValueCommand::GetLabel() const {
  return ActionLabel(kChangeStartValue, "Zähler Datum");
}

bool CDateCounterStartValueCommand::Do() {
  auto* dates = dynamic_cast<CDateCounter*>(m_pCounter);
  if (!dates) return false;
  m_old = dates->GetDate();
  // The start date and the running date move together, as with the other start values.
  dates->SetStartDate(m_new);
  dates->SetDate(m_new);
  SetState(stateDone);
  return true;
}

bool CDateCounterStartValueCommand::Undo() {
  auto* dates = dynamic_cast<CDateCounter*>(m_pCounter);
  if (!dates) return false;
  dates->SetStartDate(m_old);
  dates->SetDate(m_old);
  SetState(stateUndone);
  return true;
}

// ---- steps and format

CCounterStepCommand::CCounterStepCommand(CCounterItem* counter, int32_t step) : m_pCounter(counter), m_nNew(step) {}

std::string CCounterStepCommand::GetLabel() const {
  // Apply turns decimal sequences down, because their step is not a whole number, so no kind is
  // named; CDoubleCounterStepCommand handles them.
  if (dynamic_cast<const CDoubleCounter*>(m_pCounter)) return ActionLabel(kChangeStep, {});
  return ActionLabel(kChangeStep, SequenceKindText(m_pCounter));
}

// Date, whole-number and letter sequences each need their own cast to reach GetStep and SetStep.
// As with the start values, readOld is true only from Do.
bool CCounterStepCommand::Apply(int32_t step, bool readOld) {
  if (auto* dates = dynamic_cast<CDateCounter*>(m_pCounter)) {
    if (readOld) m_nOld = dates->GetStep();
    dates->SetStep(step);
  } else if (auto* whole = dynamic_cast<CIntCounter*>(m_pCounter)) {
    if (readOld) m_nOld = whole->GetStep();
    whole->SetStep(step);
  } else if (auto* letter = dynamic_cast<CCharCounter*>(m_pCounter)) {
    if (readOld) m_nOld = letter->GetStep();
    letter->SetStep(step);
  } else {
    return false;
  }
  return true;
}

bool CCounterStepCommand::Do() {
  if (!Apply(m_nNew, true)) return false;
  SetState(stateDone);
  return true;
}

bool CCounterStepCommand::Undo() {
  if (!Apply(m_nOld, false)) return false;
  SetState(stateUndone);
  return true;
}

CDoubleCounterStepCommand::CDoubleCounterStepCommand(CCounterItem* counter, double step)
    : m_pCounter(counter), m_new(step) {}

std::string CDoubleCounterStepCommand::GetLabel() const { return ActionLabel(kChangeStep, "Zähler dezimal"); }

bool CDoubleCounterStepCommand::Do() {
  // Its callers make it for decimal sequences only; another kind is left alone.
  auto* decimal = dynamic_cast<CDoubleCounter*>(m_pCounter);
  if (!decimal) return false;
  // Read again at each Do, so a redo saves the step in force at that moment.
  m_old = decimal->GetStep();
  decimal->SetStep(m_new);
  SetState(stateDone);
  return true;
}

bool CDoubleCounterStepCommand::Undo() {
  auto* decimal = dynamic_cast<CDoubleCounter*>(m_pCounter);
  if (!decimal) return false;
  decimal->SetStep(m_old);
  SetState(stateUndone);
  return true;
}

CCounterFormatCommand::CCounterFormatCommand(CCounterItem* counter, int32_t formatType)
    : m_pCounter(counter), m_nNew(formatType) {}

std::string CCounterFormatCommand::GetLabel() const {
  return ActionLabel("Format geändert", SequenceKindText(m_pCounter));
}

bool CCounterFormatCommand::Do() {
  if (!m_pCounter) return false;
  // The format type is reached through CCounterItem itself, so unlike the step this works for any
  // kind of sequence and only null is refused.
  m_nOld = m_pCounter->GetFormatType();
  m_pCounter->SetFormatType(m_nNew);
  SetState(stateDone);
  return true;
}

bool CCounterFormatCommand::Undo() {
  if (!m_pCounter) return false;
  m_pCounter->SetFormatType(m_nOld);
  SetState(stateUndone);
  return true;
}

// ---- sequence exchange

CCounterCommand::CCounterCommand(CDrawCounter* counter, std::unique_ptr<CCounterItem> sequence)
    : m_pCounter(counter), m_new(std::move(sequence)) {}

// Defined here, where the counter headers make CCounterItem a complete type, which unique_ptr
// needs to delete the sequence the command still holds.
CCounterCommand::~CCounterCommand() = default;

std::string CCounterCommand::GetLabel() const {
  // The text follows which sequences there are: before the first Do the command knows
  // of no old one.
  if (GetState() == stateNew || !m_pCounter) return "Objekt hinzugefügt (Zähler)";
  // After Do the old sequence lies in m_old and the new one in the object; after Undo the old one
  // is in the object and the new one in m_new. Swapping a whole-number sequence for a date finds
  // both either way and gives "Type geändert", while a null new sequence gives "Objekt gelöscht".
  const bool done = GetState() == stateDone;
  const bool hasOld = done ? m_old != nullptr : m_pCounter->GetCounter() != nullptr;
  const bool hasNew = done ? m_pCounter->GetCounter() != nullptr : m_new != nullptr;
  if (!hasOld) return "Objekt hinzugefügt (Zähler)";
  return hasNew ? "Type geändert (Zähler)" : "Objekt gelöscht (Zähler)";
}

bool CCounterCommand::Do() {
  if (!m_pCounter) return false;
  // The object gives up its sequence before it gets the other, so it deletes neither.
  std::unique_ptr<CCounterItem> taken = m_pCounter->DetachCounter();
  // m_new is empty from here until Undo fills it again, so a sequence has one owner at a time, the
  // object or the command. Undo makes the same exchange with m_old.
  m_pCounter->SetCounter(std::move(m_new));
  m_old = std::move(taken);
  SetState(stateDone);
  return true;
}

bool CCounterCommand::Undo() {
  if (!m_pCounter) return false;
  std::unique_ptr<CCounterItem> taken = m_pCounter->DetachCounter();
  m_pCounter->SetCounter(std::move(m_old));
  m_new = std::move(taken);
  SetState(stateUndone);
  return true;
}

// ---- counter and page-number texts

CCounterTextCommand::CCounterTextCommand(CDrawObj* counter, const std::string& text, int position)
    : CTextCommand(counter, text), m_nNewPos(position) {
  // The old position is read when the command is made, not in Do, so a change of position between
  // the two is not noticed. For another kind of object it keeps its initial value, which is not
  // used, as Do and Undo then fail.
  if (auto* object = dynamic_cast<CDrawCounter*>(counter)) m_nOldPos = object->GetCounterPos();
}

std::string CCounterTextCommand::GetLabel() const { return m_pObject ? "Text geändert (Zähler)" : std::string(); }

bool CCounterTextCommand::Do() {
  auto* object = dynamic_cast<CDrawCounter*>(m_pObject);
  if (!object) return false;
  // The position is already in place when the base class deals with the text; its result is this
  // command's result.
  object->SetCounterPos(m_nNewPos);
  return CTextCommand::Do();
}

bool CCounterTextCommand::Undo() {
  auto* object = dynamic_cast<CDrawCounter*>(m_pObject);
  if (!object) return false;
  object->SetCounterPos(m_nOldPos);
  return CTextCommand::Undo();
}

CSheetCounterTextCommand::CSheetCounterTextCommand(CDrawObj* pageNumber, const std::string& text, int position)
    : CTextCommand(pageNumber, text), m_nNewPos(position) {
  // Page numbers are CDrawSheetCounter objects, so they need a separate command, but the position
  // is again taken at construction.
  if (auto* object = dynamic_cast<CDrawSheetCounter*>(pageNumber)) m_nOldPos = object->GetCounterPos();
}

std::string CSheetCounterTextCommand::GetLabel() const { return m_pObject ? "Page counter" : std::string(); }

bool CSheetCounterTextCommand::Do() {
  auto* object = dynamic_cast<CDrawSheetCounter*>(m_pObject);
  if (!object) return false;
  object->SetCounterPos(m_nNewPos);
  return CTextCommand::Do();
}

bool CSheetCounterTextCommand::Undo() {
  auto* object = dynamic_cast<CDrawSheetCounter*>(m_pObject);
  if (!object) return false;
  object->SetCounterPos(m_nOldPos);
  return CTextCommand::Undo();
}

// ---- page-number format and kind

std::string CSheetCounterValueCommand::GetLabel() const { return ActionLabel("Format geändert", {}); }

// m_bKind chooses the property, the counter type or the format type, and m_nOld belongs to that
// same one. The flag must therefore not change between Do and Undo, or an old format would be
// written as a type.
bool CSheetCounterValueCommand::Apply(int value, bool readOld) {
  auto* object = dynamic_cast<CDrawSheetCounter*>(m_pObject);
  if (!object) return false;
  if (m_bKind) {
    if (readOld) m_nOld = object->GetCounterType();
    object->SetCounterType(value);
  } else {
    if (readOld) m_nOld = object->GetFormatType();
    object->SetFormatType(value);
  }
  return true;
}

bool CSheetCounterValueCommand::Do() {
  if (!Apply(m_nNew, true)) return false;
  SetState(stateDone);
  return true;
}

bool CSheetCounterValueCommand::Undo() {
  if (!Apply(m_nOld, false)) return false;
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo
