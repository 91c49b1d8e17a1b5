#pragma once
// "Rund Text-Eigenschaften": text, font, colour, rotation and orientation of a round
// text. Every change goes to the object at once; the caller keeps a copy and makes the
// undo step on OK or puts the copy back on Cancel.
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorPicker.h"

class CDrawText;
namespace kv {
class DrawObjView;
}  // namespace kv

constexpr UINT IDD_ROUNDTEXT_PROPERTIES = 6011;
constexpr UINT IDC_ROUNDTEXT_COLOR = 1003;
constexpr UINT IDC_ROUNDTEXT_ORIENTATION = 1138;

class CFFTextPropertiesDlg : public CDialog {
  DECLARE_DYNCREATE(CFFTextPropertiesDlg)

 public:
  // The object stays the caller's; the view repaints and is the parent.
  CFFTextPropertiesDlg(CDrawText* object, CWnd* view);
  explicit CFFTextPropertiesDlg(CWnd* parent = nullptr);
  ~CFFTextPropertiesDlg() override;

  BOOL OnInitDialog() override;
  bool IsEyeDropperActive() const { return m_eyeDropper.IsActive(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void Refresh();
  void ApplySize(const std::string& text);
  void ApplyColor(COLORREF color);

  CDrawText* m_pObject;
  kv::DrawObjView* m_pView;

  CColorPickerCtrl m_colorPicker;
  CSpinButtonCtrl m_rotationSpin;
  CComboBox m_sizeList;
  CComboBox m_faceList;
  CEyeDropperSwitch m_eyeDropper;

  std::string m_strText;
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  int m_bPreview = 1;
  std::string m_strFontSize;
  int m_nRotation = 0;
  int m_bOrientation = 0;
  COLORREF m_pickedColor = 0;
  bool m_bFilling = false;
};
