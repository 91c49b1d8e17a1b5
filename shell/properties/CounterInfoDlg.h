#pragma once
// The properties dialog of a counter: its text with the marker "<Zähler>" where the value
// goes, the text format, and the counter's sequence (start value, step and output format)
// with the controls its kind needs: integer, decimal, date or letter.
#include <string>

#include "platform/ui/DateTimeCtrl.h"
#include "shell/properties/TextObjectFormatDlg.h"

class CCounterItem;
class CDrawCounter;

constexpr UINT IDD_COUNTER_INFO = 6020;
constexpr UINT IDC_COUNTER_START = 1125;
constexpr UINT IDC_COUNTER_START_SPIN = 1057;
constexpr UINT IDC_COUNTER_LETTER = 1036;
constexpr UINT IDC_COUNTER_DATE = 1426;
constexpr UINT IDC_COUNTER_STEP = 1124;
constexpr UINT IDC_COUNTER_STEP_SPIN = 1056;
constexpr UINT IDC_COUNTER_START_LABEL = 1432;
constexpr UINT IDC_COUNTER_STEP_LABEL = 1431;

class CCounterInfoDlg : public CTextObjectFormatDlg {
  DECLARE_DYNCREATE(CCounterInfoDlg)

 public:
  // The object and the view (also the parent) stay the caller's; the view may be null.
  CCounterInfoDlg(CDrawCounter* object, kv::DrawObjView* view, CWnd* parent = nullptr);
  explicit CCounterInfoDlg(CWnd* parent = nullptr);

 protected:
  std::string GetObjectText() const override;
  int GetObjectTextPos() const override;
  void SetObjectText(const std::string& text, int pos) override;
  void InitNumberControls() override;
  bool OnNumberCommand(UINT id, UINT code) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum class Kind { None, Integer, Decimal, Date, Letter };
  CDrawCounter* Counter() const;
  CCounterItem* Sequence() const;
  Kind KindOf() const;
  void InitKindControls(Kind kind);
  void FillFormats(Kind kind);
  void PlaceControls(Kind kind);
  void OnFormatChanged();
  void OnStepText(UINT code);
  void OnStartText();

  CSpinButtonCtrl m_stepSpin;
  CSpinButtonCtrl m_startSpin;
  CComboBox m_letterList;
  CDateTimeCtrl m_datePicker;
};
