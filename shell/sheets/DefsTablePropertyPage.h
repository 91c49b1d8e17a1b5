#pragma once
// "Format Fragen": the one format of a crossword's question list: background colour,
// border line, font, size, text colour, alignments, style, effects and rotation.
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"

class CCrosswordsObject;

constexpr UINT IDD_DEFS_TABLE_PAGE = 6028;
constexpr UINT IDC_DEFSFMT_BACK = 1003;
constexpr UINT IDC_DEFSFMT_BORDER = 9999;
constexpr UINT IDC_DEFSFMT_BORDER_COLOR = 1450;
constexpr UINT IDC_DEFSFMT_TEXT_COLOR = 1452;
constexpr UINT IDC_DEFSFMT_ROTATION = 1123;
constexpr UINT IDC_DEFSFMT_ROTATION_SPIN = 1055;
// The page's code in its messages to the sheet.
constexpr int kDefsTablePageCode = 3;

class CDefsTablePropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDefsTablePropertyPage)

 public:
  CDefsTablePropertyPage();
  void SetGenerator(CCrosswordsObject* generator) { m_pGenerator = generator; }

  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void NotifyModified();

  CCrosswordsObject* m_pGenerator = nullptr;
  CColorPickerCtrl m_background;
  CColorPickerCtrl m_borderColor;
  CColorPickerCtrl m_textColor;
  CBorderPickerCtrl m_borderPicker;
  CSpinButtonCtrl m_rotationSpin;
  int m_nBorderSample = -1;
  // A picture background stays until a colour is picked for it.
  bool m_bBackgroundChosen = false;
  bool m_bFilling = false;
};
