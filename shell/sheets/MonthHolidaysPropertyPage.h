#pragma once
// The third page of a month calendar's sheet, "Sondertage-Name": per day type that
// carries names, the format of the holiday names in the day cells and whether they are
// written at all. The calendar keeps only the records that differ from the types' own.
#include <memory>

#include "calendar/HolidayType.h"
#include "shell/sheets/MonthFormatPage.h"
#include "ui/ColorPicker.h"

class CDrawMonth;

constexpr UINT IDD_MONTH_HOLIDAYS_PAGE = 6080;

class CMonthHolidaysPropertyPage : public CMonthFormatPage {
  DECLARE_DYNAMIC(CMonthHolidaysPropertyPage)

 public:
  CMonthHolidaysPropertyPage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;
  const CHolidayTextFormatList& GetFormats() const { return m_formats; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  tHOLIDAYNAME_TEXT_FORMAT* SelectedFormat() const;
  void LoadControls(const tHOLIDAYNAME_TEXT_FORMAT& format);
  void LoadSelected() override;
  void SaveAsGeneral() override;

  CHolidayTextFormatList m_formats;
  CColorPickerCtrl m_textColor;
};

// Whether two holiday-name records agree in every field.
bool SameHolidayNameFormat(const tHOLIDAYNAME_TEXT_FORMAT& a, const tHOLIDAYNAME_TEXT_FORMAT& b);
