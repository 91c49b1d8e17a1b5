#pragma once
// The second page of a month calendar's sheet, "Layout Tagesmatrix": the text format of
// the day numbers per kind of day. The calendar keeps only the formats that differ from
// the day types' own ones.
#include <memory>

#include "editor/TextFormatList.h"
#include "shell/sheets/MonthFormatPage.h"
#include "ui/ColorPicker.h"

class CDrawMonth;
class CTextFormat;

constexpr UINT IDD_MONTH_CELLS_PAGE = 140;
constexpr UINT IDC_CELLS_TYPES = 1372;
constexpr UINT IDC_CELLS_FACE = 1126;
constexpr UINT IDC_CELLS_SIZE = 1128;
constexpr UINT IDC_CELLS_COLOR = 1452;
constexpr UINT IDC_CELLS_HALIGN = 1034;
constexpr UINT IDC_CELLS_VALIGN = 1035;
constexpr UINT IDC_CELLS_BOLD = 1024;
constexpr UINT IDC_CELLS_ITALIC = 1131;
constexpr UINT IDC_CELLS_UNDERLINE = 1132;
constexpr UINT IDC_CELLS_BACKGROUND = 1003;
constexpr UINT IDC_CELLS_GENERAL = 1741;
constexpr UINT IDC_CELLS_SAVE_GENERAL = 1742;

class CMonthCellsPropertyPage : public CMonthFormatPage {
  DECLARE_DYNAMIC(CMonthCellsPropertyPage)

 public:
  CMonthCellsPropertyPage();
  ~CMonthCellsPropertyPage() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnApply() override;
  const CTextFormatList& GetFormats() const { return m_formats; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CTextFormat* SelectedFormat() const;
  void LoadControls(const CTextFormat& format);
  void LoadSelected() override;
  void SaveAsGeneral() override;

  CTextFormatList m_formats;
  CColorPickerCtrl m_textColor;
  CColorPickerCtrl m_backColor;
};
