#pragma once
// The property sheet of a month calendar: the pages edit a working copy; once every page
// that reported a change has applied, the sheet turns each difference between working
// copy and calendar into a command, all in one undo step.
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/PropertySheet.h"
#include "shell/sheets/SheetChanges.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"
#include "shell/sheets/MonthCellsPropertyPage.h"
#include "shell/sheets/MonthHolidaysPropertyPage.h"

class CDrawMonth;
class CTemplatesView;

// Page to sheet: applied (WM_USER+1000) and changed (WM_USER+1001), the page number in
// the first parameter. Sent, never posted.
constexpr UINT WM_MONTHPAGE_APPLIED = WM_USER + 1000;
constexpr UINT WM_MONTHPAGE_CHANGED = WM_USER + 1001;

constexpr UINT IDD_MONTH_OBJECT_PAGE = 6072;
constexpr UINT IDS_MONTH_PROPERTIES = 139;

// Controls of the month page.
constexpr UINT IDC_MONTH_MONTH = 1034;
constexpr UINT IDC_MONTH_YEAR = 1634;
constexpr UINT IDC_MONTH_COUNTRY = 1635;
constexpr UINT IDC_MONTH_REGION = 1636;
constexpr UINT IDC_MONTH_WEEKSIZE = 1564;
constexpr UINT IDC_MONTH_ORIENTATION = 1560;
constexpr UINT IDC_MONTH_MOONPHASE = 1565;
constexpr UINT IDC_MONTH_HEADER = 1561;
constexpr UINT IDC_MONTH_WEEKDAYS = 1562;
constexpr UINT IDC_MONTH_SAMEASDAY = 1546;
constexpr UINT IDC_MONTH_STARTDAY = 1489;
constexpr UINT IDC_MONTH_OUTSIDEDAYS = 1536;
constexpr UINT IDC_MONTH_WEEKDAYALIGN = 1563;
constexpr UINT IDC_MONTH_ROTATION = 1123;
constexpr UINT IDC_MONTH_ROTATION_SPIN = 1055;
constexpr UINT IDC_MONTH_FRAME_MONTH = 1260;
constexpr UINT IDC_MONTH_FRAME_WEEKDAY = 1261;
constexpr UINT IDC_MONTH_FRAME_GRID = 1262;
constexpr UINT IDC_MONTH_BORDER = 9999;
constexpr UINT IDC_MONTH_BORDER_COLOR = 1450;

// The first page, "Objekt-Layout": month, layout, frame and rotation, written straight
// into the working copy.
class CMonthObjectPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CMonthObjectPropertyPage)

 public:
  CMonthObjectPropertyPage();
  void SetDrawMonth(CDrawMonth* month) { m_pMonth = month; }
  // Tells the sheet (page 1) and enables its apply button.
  void NotifyChanged();

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FillWeekdayAlign(int orientation);
  // The item data of a list's selection, -1 without one.
  int SelectedValue(UINT id) const;
  void OnListChosen(UINT id);

  CDrawMonth* m_pMonth = nullptr;
  CBorderPickerCtrl m_borderPicker;
  int m_nBorderSample = 0;
  CColorPickerCtrl m_colorPicker;
  CSpinButtonCtrl m_rotationSpin;
  bool m_bFilling = false;
};

class CDrawMonthPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDrawMonthPropertySheet)

 public:
  // The working copy, the calendar and the view stay the caller's; the view may be null.
  CDrawMonthPropertySheet(CDrawMonth* workingCopy, CDrawMonth* month, CTemplatesView* view, UINT captionId,
                          CWnd* parent = nullptr, UINT firstPage = 0);
  ~CDrawMonthPropertySheet() override;

  void OnPageChanged(int page);
  void OnPageApplied(int page);
  bool IsChanged() const { return m_changes.IsChanged(); }
  const std::vector<int>& GetPendingPages() const { return m_changes.GetPendingPages(); }
  CMonthObjectPropertyPage& GetMonthPage() { return m_monthPage; }
  CMonthCellsPropertyPage& GetCellsPage() { return m_cellsPage; }
  CMonthHolidaysPropertyPage& GetHolidaysPage() { return m_holidaysPage; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void BuildCommands();

  CMonthObjectPropertyPage m_monthPage;
  CMonthCellsPropertyPage m_cellsPage;
  CMonthHolidaysPropertyPage m_holidaysPage;
  CSheetChanges m_changes;
  CDrawMonth* m_pMonth;
  CDrawMonth* m_pWorkingCopy;
  CTemplatesView* m_pView;
};
