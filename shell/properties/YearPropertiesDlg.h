#pragma once
// The properties dialog of a year text: its text with the marker "<Jahr>" where the year
// goes, the text format, and the year's number format (digits or Roman numerals) with the
// separator between its digits.
#include <string>

#include "shell/properties/TextObjectFormatDlg.h"

class CDrawYear;

constexpr UINT IDD_YEAR_PROPERTIES = 6073;
constexpr UINT IDC_YEAR_SEPARATOR = 1505;

class CYearPropertiesDlg : public CTextObjectFormatDlg {
  DECLARE_DYNCREATE(CYearPropertiesDlg)

 public:
  // The object and the view (also the parent) stay the caller's; the view may be null.
  CYearPropertiesDlg(CDrawYear* object, kv::DrawObjView* view, CWnd* parent = nullptr);
  explicit CYearPropertiesDlg(CWnd* parent = nullptr);

 protected:
  std::string GetObjectText() const override;
  int GetObjectTextPos() const override;
  void SetObjectText(const std::string& text, int pos) override;
  void InitNumberControls() override;
  bool OnNumberCommand(UINT id, UINT code) override;

 private:
  CDrawYear* Year() const;
  CComboBox m_separatorList;
};
