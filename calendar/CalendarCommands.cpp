/*
 * Undoable edits of calendar objects: a month's frame pen, its record and its holiday-name
 * formats, and a year's text with its position. The pen and year commands keep an old and a new
 * value and write back one or the other. The record and format commands hold a single object and
 * swap it with the month's, so their Do and Undo must alternate. Without a suitable target, Do and
 * Undo return false and leave the state unchanged.
 */
#include "calendar/CalendarCommands.h"

#include <array>

#include "calendar/DrawYear.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

using UndoRedo::kIdsYearFormatChanged;
using UndoRedo::kIdsYearSeparatorChanged;
using UndoRedo::kIdsYearTextChanged;

const std::array<kv::StringEntry, 3> kCalendarCommandTexts{{
    {kIdsYearTextChanged, "Text geändert (Jahr)"},
    {kIdsYearFormatChanged, "Format geändert"},
    {kIdsYearSeparatorChanged, "  "},
}};
// Defined after the table it is built from, as objects at namespace scope in one file are
// initialised in order of definition.
const kv::StringRegistrar kRegistrar(kCalendarCommandTexts);

}  // namespace

namespace UndoRedo {

// ---- frame pen

CMonthBorderCommand::CMonthBorderCommand(CDrawMonth* month, const LOGPEN& pen) : m_pMonth(month), m_new(pen) {
  // Read at construction, so the command must be created before the month gets its new pen.
  if (month) m_old = month->GetBorder();
}

bool CMonthBorderCommand::Apply(const LOGPEN& pen, State state) {
  if (!m_pMonth) return false;
  m_pMonth->SetBorder(pen);
  if (GetRefreshTarget()) m_pMonth->RebuildContent(true);
  SetState(state);
  return true;
}

bool CMonthBorderCommand::Do() { return Apply(m_new, stateDone); }
bool CMonthBorderCommand::Undo() { return Apply(m_old, stateUndone); }

// ---- month record

CMonthCommand::CMonthCommand(CDrawMonth* month, std::unique_ptr<CMonthObject> record)
    : m_pMonth(month), m_held(std::move(record)) {}

bool CMonthCommand::Do() {
  if (!m_pMonth) return false;
  // Taken out before the held record goes in, so it survives for the way back: with A in the month
  // and B held, Do leaves B in the month and A held.
  std::unique_ptr<CMonthObject> out = m_pMonth->DetachMonthObject();
  m_pMonth->SetMonthObject(std::move(m_held));
  m_held = std::move(out);
  m_pMonth->RebuildContent(true);
  SetState(stateDone);
  return true;
}

bool CMonthCommand::Undo() {
  if (!m_pMonth) return false;
  std::unique_ptr<CMonthObject> out = m_pMonth->DetachMonthObject();
  m_pMonth->SetMonthObject(std::move(m_held));
  m_held = std::move(out);
  m_pMonth->RebuildContent(true);
  SetState(stateUndone);
  return true;
}

// ---- holiday-name formats

CMonthGlobalHolidayTextFormatCommand::CMonthGlobalHolidayTextFormatCommand(
    CDrawMonth* month, std::unique_ptr<CHolidayTextFormatList> formats)
    : m_pMonth(month), m_held(std::move(formats)) {}

bool CMonthGlobalHolidayTextFormatCommand::Exchange(State state) {
  if (!m_pMonth) return false;
  std::unique_ptr<CHolidayTextFormatList> out = m_pMonth->DetachGlobalHolidayTextFormat();
  m_pMonth->SetGlobalHolidayTextFormat(std::move(m_held));
  m_held = std::move(out);
  // The formats are swapped either way; only the rebuild depends on a refresh target, unlike in
  // CMonthCommand.
  if (GetRefreshTarget()) m_pMonth->RebuildContent(true);
  SetState(state);
  return true;
}

bool CMonthGlobalHolidayTextFormatCommand::Do() { return Exchange(stateDone); }
bool CMonthGlobalHolidayTextFormatCommand::Undo() { return Exchange(stateUndone); }

// ---- year

CYearTextCommand::CYearTextCommand(CDrawObj* year, const std::string& text, int yearPos)
    : CTextCommand(year, text), m_nNewPos(yearPos) {
  if (const auto* y = dynamic_cast<const CDrawYear*>(year)) m_nOldPos = y->GetYearPos();
}

std::string CYearTextCommand::GetLabel() const { return m_pObject ? kv::LoadString(kIdsYearTextChanged) : std::string(); }

bool CYearTextCommand::Do() {
  auto* year = dynamic_cast<CDrawYear*>(m_pObject);
  if (!year) return false;
  year->SetYearPos(m_nNewPos);
  // The old text is read at each Do, before it is overwritten, whereas the old position dates from
  // construction.
  m_strOld = year->GetText();
  year->SetText(m_strNew);
  SetState(stateDone);
  return true;
}

bool CYearTextCommand::Undo() {
  auto* year = dynamic_cast<CDrawYear*>(m_pObject);
  if (!year) return false;
  year->SetYearPos(m_nOldPos);
  year->SetText(m_strOld);
  SetState(stateUndone);
  return true;
}

std::string YearCommandLabel(unsigned textId) { return kv::Format("%s (%s)", kv::LoadString(textId).c_str(), ""); }

}  // namespace UndoRedo
