#pragma once
// The table of the holidays of one region: name, first and last day in the shown year,
// "jedes Jahr", day type and "anzeigen". A click on a cell of the focused row edits it in
// place (a calendar for the dates, a list for the day type, a toggle for the two check
// columns); the name is the row's label. Every accepted edit goes straight into the row's
// holiday; the parent answers three requests (year, date changed, every-year off).
#include <optional>
#include <string>
#include <vector>

#include "platform/OleDateTime.h"
#include "ui/CBListCtrl.h"

class CHoliday;
class CInPlaceCalendar;

constexpr UINT WM_HOLIDAYLIST_DATECHANGED = WM_USER + 1;
constexpr UINT WM_HOLIDAYLIST_EVERYYEAROFF = WM_USER + 2;
constexpr UINT WM_HOLIDAYLIST_GETYEAR = WM_USER + 3;

// Told to the parent as a command notification after an accepted edit.
constexpr UINT HLN_EDITED = 0x0400;

constexpr UINT IDR_HOLIDAY_DATE_MENU = 839;
constexpr UINT ID_HOLIDAY_SHOW_CALENDAR = 840;
constexpr UINT ID_HOLIDAY_DELETE_DATE = 841;

// One editable column: the drop-down list's texts and their values.
struct tCOLUMN_EDIT_INFO {
  int column = 0;
  std::vector<std::string> items;
  std::vector<DWORD> values;
};

class CHolidayListCtrl : public CCBListCtrl {
 public:
  enum Column { kName = 0, kStart = 1, kEnd = 2, kEveryYear = 3, kType = 4, kShown = 5 };

  // The columns that edit in place, with the day-type names for column 4.
  std::vector<tCOLUMN_EDIT_INFO> m_columnEdits;

  CInPlaceCalendar* ShowInPlaceCalendar(int row, int column, const COleDateTime& date);
  CHoliday* GetHoliday(int row) const;
  // The row colours: the program's own holidays and hidden ones.
  static constexpr COLORREF kPredefinedBackground = RGB(238, 238, 238);
  static constexpr COLORREF kHiddenText = RGB(153, 153, 153);
  // The cells of a row from its holiday (dates as given).
  void FillRow(int row, const COleDateTime& first, const COleDateTime& last, const std::string& typeName);

  void OnShowCalendar();
  void OnDeleteDate();

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  const tCOLUMN_EDIT_INFO* FindEdit(int column) const;
  // Colours of a holiday's cells; its check boxes are drawn here.
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) const;
  // Refuses the change of a protected holiday's dates with its message.
  bool DatesRefused(const CHoliday& holiday) const;
  int ShownYear() const;
  void MarkModified();
  bool StoreEdit(int row, int column, const char* text, LPARAM value);
};

// Formats a date as the date cells show it.
std::string HolidayDateText(const COleDateTime& date);
