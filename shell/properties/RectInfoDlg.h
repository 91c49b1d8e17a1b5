#pragma once
// "Eigenschaften" of a shape or polygon: contour width and colour, fill on or off, by a
// colour or a fill effect, and the rotation. It only collects values; the caller turns
// each changed one into an undo command after OK.
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorButton.h"

class CDrawObj;

constexpr UINT IDD_RECT_INFO = 101;
constexpr UINT IDC_RECTINFO_WIDTH = 102;
constexpr UINT IDC_RECTINFO_NO_FILL = 103;
constexpr UINT IDC_RECTINFO_WIDTH_SPIN = 1097;
constexpr UINT IDC_RECTINFO_LINE_COLOR = 1101;
constexpr UINT IDC_RECTINFO_FILL_COLOR = 1102;
constexpr UINT IDC_RECTINFO_PLAIN_FILL = 1117;
constexpr UINT IDC_RECTINFO_EFFECT_FILL = 1118;
constexpr UINT IDC_RECTINFO_CHOOSE_EFFECT = 1119;
constexpr UINT IDC_RECTINFO_ROTATION = 1123;
constexpr UINT IDC_RECTINFO_ROTATION_SPIN = 1055;
constexpr UINT IDC_RECTINFO_UNIT = 1580;
constexpr UINT IDC_RECTINFO_FILL_DROPPER = 1729;
constexpr UINT IDC_RECTINFO_LINE_DROPPER = 1730;

class CRectInfoDlg : public CDialog {
  DECLARE_DYNAMIC(CRectInfoDlg)

 public:
  // The values start from the object's; the parent is the editing view.
  CRectInfoDlg(CDrawObj* object, CWnd* parent = nullptr);
  ~CRectInfoDlg() override;

  BOOL OnInitDialog() override;

  // In the user's rotation unit; the caller sets it before the modal run.
  void SetRotation(int rotation) { m_nRotation = rotation; }
  int GetRotation() const { return m_nRotation; }
  bool IsNoFill() const { return m_bNoFill != 0; }
  int GetContourWidth() const { return m_nContourWidth; }
  COLORREF GetLineColor() const { return m_lineColor; }
  COLORREF GetFillColor() const { return m_fillColor; }
  int GetFillEffectType() const { return m_nEffectType; }
  COLORREF GetEffectColor1() const { return m_effectColor1; }
  COLORREF GetEffectColor2() const { return m_effectColor2; }
  bool IsFillDropperActive() const { return m_fillDropper.IsActive(); }
  bool IsLineDropperActive() const { return m_lineDropper.IsActive(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

 private:
  void EnableFillControls();
  void ChooseColor(CColorButton& button, COLORREF& color);
  void OnDropperClicked(CEyeDropperSwitch& clicked, CEyeDropperSwitch& other);
  void OnPickedColor(COLORREF color);

  int m_bNoFill = 0;
  int m_nContourWidth = 0;
  COLORREF m_lineColor = 0;
  COLORREF m_fillColor = 0;
  int m_nEffectType = 0;
  COLORREF m_effectColor1 = 0;
  COLORREF m_effectColor2 = 0;
  // Set while the controls are filled: their notifications read nothing back.
  bool m_bFilling = false;
  int m_nRotation = 0;
  bool m_bLine = false;
  bool m_bRotationLocked = false;

  CSpinButtonCtrl m_widthSpin;
  CSpinButtonCtrl m_rotationSpin;
  CColorButton m_lineColorButton;
  CColorButton m_fillColorButton;
  CEyeDropperSwitch m_fillDropper;
  CEyeDropperSwitch m_lineDropper;
};
