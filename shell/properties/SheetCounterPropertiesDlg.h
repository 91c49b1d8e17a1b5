#pragma once
// The properties dialog of a page number: its text with the marker "<Seitenzahlen>" where
// the number goes, the text format, the number's format (digits or Roman numerals) and
// whether it shows the side's own number or the number of sides.
#include <string>

#include "shell/properties/TextObjectFormatDlg.h"

class CDrawSheetCounter;

constexpr UINT IDD_SHEETCOUNTER_PROPERTIES = 6105;
constexpr UINT IDC_SHEETCOUNTER_TYPE = 1187;

class CSheetCounterPropertiesDlg : public CTextObjectFormatDlg {
  DECLARE_DYNCREATE(CSheetCounterPropertiesDlg)

 public:
  // The object and the view (also the parent) stay the caller's; the view may be null.
  CSheetCounterPropertiesDlg(CDrawSheetCounter* object, kv::DrawObjView* view, CWnd* parent = nullptr);
  explicit CSheetCounterPropertiesDlg(CWnd* parent = nullptr);

 protected:
  std::string GetObjectText() const override;
  int GetObjectTextPos() const override;
  void SetObjectText(const std::string& text, int pos) override;
  void InitNumberControls() override;
  bool OnNumberCommand(UINT id, UINT code) override;

 private:
  CDrawSheetCounter* SheetCounter() const;
  CComboBox m_typeList;
};
