#pragma once
// "Attribut Info": the font, colour, alignments, rotation, effect, "Angepasst" and, for
// composite user data, the separator of a user field. Every change goes to the object at
// once; the caller keeps a copy and makes the undo step on OK or puts the copy back.
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorPicker.h"

class CDrawUserData;
namespace kv {
class DrawObjView;
}  // namespace kv

constexpr UINT IDD_USERDATA_INFO = 476;
constexpr UINT IDC_USERDATA_NAME = 1060;
constexpr UINT IDC_USERDATA_SEPARATOR_LABEL = 1506;
constexpr UINT IDC_USERDATA_SEPARATOR = 1505;

class CUserDataInfoDlg : public CDialog {
  DECLARE_SERIAL(CUserDataInfoDlg)

 public:
  // The object stays the caller's; the view repaints and is the parent.
  CUserDataInfoDlg(CDrawUserData* object, CWnd* view);
  CUserDataInfoDlg();
  ~CUserDataInfoDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  // While set OK does nothing (the colour picker's own colour dialog is open).
  void BlockOk(bool block) { m_bOkBlocked = block; }
  bool IsEyeDropperActive() const { return m_eyeDropper.IsActive(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void Redraw();
  void FillSeparatorList();
  void ApplySize(const std::string& text);

  CDrawUserData* m_pObject;
  kv::DrawObjView* m_pView;

  CComboBox m_faceList;
  CComboBox m_sizeList;
  CColorPickerCtrl m_colorPicker;
  CEyeDropperSwitch m_eyeDropper;
  CComboBox m_hAlignList;
  CComboBox m_vAlignList;
  CSpinButtonCtrl m_rotationSpin;
  CComboBox m_separatorList;

  std::string m_strName;
  int m_nRotation = 0;
  std::string m_strFontSize;
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  int m_bPreview = 1;
  int m_bJustified = 0;
  int m_nHAlign = 0;
  int m_nVAlign = 0;
  COLORREF m_pickedColor = 0;
  bool m_bOkBlocked = false;
  bool m_bFilling = false;
};
