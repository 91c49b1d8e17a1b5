#pragma once
// Undoable changes of the calendar page objects: one command per setting of a month
// calendar (the value captured when the command is made), the exchange of its month and
// of its holiday-name formats (the record out of the calendar belongs to the command),
// and the text with year position, the number format and the separator of a year.
#include <cstdint>
#include <memory>
#include <string>

#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "platform/gfx/GdiDefs.h"
#include "undo/Command.h"
#include "undo/TextCommands.h"

namespace UndoRedo {

inline constexpr unsigned kIdsYearTextChanged = 546;
inline constexpr unsigned kIdsYearFormatChanged = 547;
inline constexpr unsigned kIdsYearSeparatorChanged = 702;
// "%s (%s)" with the text and an empty second part.
std::string YearCommandLabel(unsigned textId);

// A setting of a month calendar: the old value is read when the command is made; Do and
// Undo set the value and, with the refresh flag, lay the calendar out again.
template <class Value, Value (CDrawMonth::*Get)() const, void (CDrawMonth::*Set)(Value)>
class CMonthValueCommand : public CCommand {
 public:
  CMonthValueCommand(CDrawMonth* month, Value value) : m_pMonth(month), m_new(value) {
    if (month) m_old = (month->*Get)();
  }
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override { return Apply(m_new, stateDone); }
  bool Undo() override { return Apply(m_old, stateUndone); }
  Value GetNewValue() const { return m_new; }
  Value GetOldValue() const { return m_old; }

 private:
  bool Apply(Value value, State state) {
    if (!m_pMonth) return false;
    (m_pMonth->*Set)(value);
    if (GetRefreshTarget()) m_pMonth->RebuildContent(true);
    SetState(state);
    return true;
  }

  CDrawMonth* m_pMonth;
  Value m_new;
  Value m_old{};
};

#define KV_MONTH_VALUE_COMMAND(Name, Type, Getter, Setter)                                       \
  class Name : public CMonthValueCommand<Type, &CDrawMonth::Getter, &CDrawMonth::Setter> {      \
   public:                                                                                     \
    using CMonthValueCommand::CMonthValueCommand;                                              \
  };

KV_MONTH_VALUE_COMMAND(CMonthStartWeekDayCommand, int, GetStartWeekDay, SetStartWeekDay)
KV_MONTH_VALUE_COMMAND(CMonthOrientationCommand, int, GetOrientation, SetOrientation)
KV_MONTH_VALUE_COMMAND(CMonthHeaderMonthCommand, int, GetHeaderMonth, SetHeaderMonth)
KV_MONTH_VALUE_COMMAND(CMonthHeaderWeekDaysCommand, int, GetHeaderWeekDays, SetHeaderWeekDays)
KV_MONTH_VALUE_COMMAND(CMonthMPhDisplayCommand, int, GetMPhDisplay, SetMPhDisplay)
KV_MONTH_VALUE_COMMAND(CMonthWeekSizeCommand, int, GetWeekSize, SetWeekSize)
KV_MONTH_VALUE_COMMAND(CMonthWeekHeaderAlignCommand, int, GetWeekHeaderAlign, SetWeekHeaderAlign)
KV_MONTH_VALUE_COMMAND(CMonthBorderLayoutCommand, int, GetBorderLayout, SetBorderLayout)
KV_MONTH_VALUE_COMMAND(CMonthShowOutsideDaysCommand, bool, GetShowOutsideDays, SetShowOutsideDays)
KV_MONTH_VALUE_COMMAND(CMonthSameAsDayCommand, bool, GetSameAsDay, SetSameAsDay)
KV_MONTH_VALUE_COMMAND(CMonthOwnTextFormatsCommand, bool, GetOwnTextFormats, SetOwnTextFormats)
KV_MONTH_VALUE_COMMAND(CMonthOwnHolidayNameTextFormatsCommand, bool, GetOwnHolidayNameTextFormats,
                       SetOwnHolidayNameTextFormats)

#undef KV_MONTH_VALUE_COMMAND

// The frame pen; without a calendar the old pen reads as the null pen (5, 0, 0, 0).
class CMonthBorderCommand : public CCommand {
 public:
  CMonthBorderCommand(CDrawMonth* month, const LOGPEN& pen);
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  const LOGPEN& GetOldValue() const { return m_old; }

 private:
  bool Apply(const LOGPEN& pen, State state);
  CDrawMonth* m_pMonth;
  LOGPEN m_new;
  LOGPEN m_old{PS_NULL, {0, 0}, 0};
};

// The month shown; the calendar is always laid out again.
class CMonthCommand : public CCommand {
 public:
  CMonthCommand(CDrawMonth* month, std::unique_ptr<CMonthObject> record);
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  // The record out of the calendar (before Do the new one).
  const CMonthObject* GetHeldRecord() const { return m_held.get(); }

 private:
  CDrawMonth* m_pMonth;
  std::unique_ptr<CMonthObject> m_held;
};

// The holiday-name formats; laid out again with the refresh flag.
class CMonthGlobalHolidayTextFormatCommand : public CCommand {
 public:
  CMonthGlobalHolidayTextFormatCommand(CDrawMonth* month, std::unique_ptr<CHolidayTextFormatList> formats);
  std::string GetLabel() const override { return {}; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  const CHolidayTextFormatList* GetHeldFormats() const { return m_held.get(); }

 private:
  bool Exchange(State state);
  CDrawMonth* m_pMonth;
  std::unique_ptr<CHolidayTextFormatList> m_held;
};

// The text of a year with the position of the year in it.
class CYearTextCommand : public CTextCommand {
 public:
  CYearTextCommand(CDrawObj* year, const std::string& text, int yearPos);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  int m_nNewPos;
  int m_nOldPos = 0;
};

// A value of a year: the old value is read on every Do; the label is "%s (%s)" with the
// text of `labelId` and an empty second part.
template <int (CDrawYear::*Get)() const, void (CDrawYear::*Set)(int), unsigned labelId>
class CYearValueCommand : public CCommand {
 public:
  CYearValueCommand(CDrawYear* year, int value) : m_pYear(year), m_new(value) {}
  std::string GetLabel() const override { return YearCommandLabel(labelId); }
  std::string GetInfoText() const override { return {}; }
  bool Do() override {
    if (!m_pYear) return false;
    m_old = (m_pYear->*Get)();
    (m_pYear->*Set)(m_new);
    SetState(stateDone);
    return true;
  }
  bool Undo() override {
    if (!m_pYear) return false;
    (m_pYear->*Set)(m_old);
    SetState(stateUndone);
    return true;
  }

 private:
  CDrawYear* m_pYear;
  int m_new;
  int m_old = 0;
};

class CYearFormatCommand
    : public CYearValueCommand<&CDrawYear::GetFormatType, &CDrawYear::SetFormatType, kIdsYearFormatChanged> {
 public:
  using CYearValueCommand::CYearValueCommand;
};

class CYearSeparatorCommand
    : public CYearValueCommand<&CDrawYear::GetSeparatorType, &CDrawYear::SetSeparatorType, kIdsYearSeparatorChanged> {
 public:
  using CYearValueCommand::CYearValueCommand;
};

}  // namespace UndoRedo
