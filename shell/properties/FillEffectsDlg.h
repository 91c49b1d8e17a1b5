#pragma once
// "Fülleffekte Dialog": the kind and the two colours of a shape's gradient fill, with a
// preview of the gradient and an eye dropper for each colour.
#include <array>
#include <memory>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorButton.h"

class CFillEffectsDlg : public CDialog {
  DECLARE_DYNAMIC(CFillEffectsDlg)

 public:
  static constexpr UINT IDD = 144;
  enum : int {
    IDC_FILLFX_KIND = 1120,
    IDC_FILLFX_COLOR1 = 1121,
    IDC_FILLFX_COLOR2 = 1103,
    IDC_FILLFX_DROPPER1 = 1733,
    IDC_FILLFX_DROPPER2 = 1731,
    IDC_FILLFX_PREVIEW = 1122,
  };

  CFillEffectsDlg(int type, COLORREF color1, COLORREF color2, CWnd* parent = nullptr);
  ~CFillEffectsDlg() override;
  int GetType() const { return m_nType; }
  COLORREF GetColor1() const { return m_color1; }
  COLORREF GetColor2() const { return m_color2; }
  bool IsDropper1Active() const { return m_dropper1.IsActive(); }
  bool IsDropper2Active() const { return m_dropper2.IsActive(); }
  // The preview as painted: each pixel's ramp entry in its colour.
  std::unique_ptr<CPictureInfo> RenderPreview() const;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FillPreviewIndices();
  void BuildRamp();
  void ShowColor(CColorButton& button, COLORREF color);
  CRect PreviewRect() const;

  int m_nType;
  COLORREF m_color1;
  COLORREF m_color2;
  CComboBox m_kinds;
  CColorButton m_color1Button;
  CColorButton m_color2Button;
  CEyeDropperSwitch m_dropper1;
  CEyeDropperSwitch m_dropper2;
  // The preview's ramp index per pixel (rows top first) and the 256 ramp colours.
  CSize m_previewSize;
  std::vector<uint8_t> m_indices;
  std::array<COLORREF, 256> m_ramp{};
};
