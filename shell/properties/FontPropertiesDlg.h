#pragma once
// "Text-Eigenschaften": the text of a text frame, its font, colour, alignments, effects,
// rotation and "Angepasst", with a spelling check and the button that starts the
// horoscope program. Every change goes to the object at once; the caller keeps a copy
// and makes the undo step on OK or puts the copy back on Cancel.
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorPicker.h"

class CDrawText;
class CTextContent;
class CTextInfo;
namespace kv {
class DrawObjView;
}  // namespace kv

constexpr UINT IDD_FONT_PROPERTIES = 418;
constexpr UINT IDC_FONTPROP_SPELLING = 4;
constexpr UINT IDC_FONTPROP_HOROSCOPE = 5;

class CFontPropertiesDlg : public CDialog {
  DECLARE_DYNAMIC(CFontPropertiesDlg)

 public:
  // Object, content and format stay the caller's (the object's own content and format);
  // the view repaints and is the parent.
  CFontPropertiesDlg(CDrawText* object, CTextContent* content, CTextInfo* format, CWnd* view);
  ~CFontPropertiesDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // While set OK does nothing (the colour picker's own colour dialog is open).
  void SetIgnoreOk(bool ignore) { m_bIgnoreOk = ignore; }
  bool IsEyeDropperActive() const { return m_eyeDropper.IsActive(); }

  // Starts the horoscope program (data path + the setting "HoroscopeExeFile") in its own
  // folder; the program's current folder stays.
  static void StartHoroscopeProgram();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void Redraw();
  void ApplyTextEdit();
  void ApplySize(const std::string& text);
  void ApplyEffectBits(int mask, int bits);
  void ApplyPickedColor(COLORREF color);
  void CheckSpelling();

  CDrawText* m_pObject;
  CTextContent* m_pContent;
  CTextInfo* m_pFormat;
  kv::DrawObjView* m_pView;

  CEdit m_textEdit;
  CComboBox m_faceList;
  CComboBox m_sizeList;
  CColorPickerCtrl m_colorPicker;
  CEyeDropperSwitch m_eyeDropper;
  CComboBox m_hAlignList;
  CComboBox m_vAlignList;
  CSpinButtonCtrl m_rotationSpin;

  std::string m_strText;
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  int m_bPreview = 1;
  std::string m_strFontSize;
  int m_nRotation = 0;
  int m_bJustified = 0;
  int m_nHAlign = 0;
  int m_nVAlign = 0;
  bool m_bIgnoreOk = false;
  COLORREF m_pickedColor = 0;
  bool m_bFilling = false;
};
