#pragma once
// "Objekt Schatten": the drop shadow of one page object (shown or not, colour, opacity,
// distance, angle and edge softness) with a live preview of the object and its shadow.
#include <functional>
#include <memory>

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorPicker.h"
#include "ui/RoundSliderCtrl.h"
#include "ui/SliderCtrlEx.h"

class CDrawObj;

// The preview: the object shrunk into the control with its blurred shadow behind it.
class CObjShadowCtrl : public CStatic {
  DECLARE_DYNAMIC(CObjShadowCtrl)

 public:
  CObjShadowCtrl();
  ~CObjShadowCtrl() override;
  void SetPicture(const CTransPicture& picture);
  void SetShow(int show);
  void SetSize(int size);
  void SetCustom(int custom) { m_nCustom = custom; }
  void SetDistance(int distance) { m_nDistance = distance; }
  void SetAngle(int angle) { m_nAngle = angle; }
  void SetOpacity(int opacity) { m_nOpacity = opacity; }
  void SetColor(COLORREF color) { m_color = color; }
  int GetScale() const { return m_nScale; }
  const CTransPicture* GetPreviewPicture() const { return m_pPreview.get(); }
  // The blurred shadow at the preview's size; built on first use.
  const CPictureInfo* GetShadowImage();
  // How often the blur was computed (the expensive step).
  int GetShadowBuildCount() const { return m_nShadowBuilds; }
  // The shadow's offset from the picture at the preview's scale, (dx, dy) in pixels.
  CPoint GetShadowOffset() const;
  // What the control paints: the face colour, the shadow and the picture.
  std::unique_ptr<CPictureInfo> RenderPreview();

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  void RebuildShadow();
  // The control's own value while custom shadows are allowed and chosen, else the editor's.
  int Effective(int own, int (*fallback)()) const;
  bool UsesOwnSettings() const;

  CTransPicture m_picture;
  std::unique_ptr<CTransPicture> m_pPreview;
  std::unique_ptr<CPictureInfo> m_pShadow;
  int m_nShow = 0;
  COLORREF m_color = 0;
  int m_nCustom = 0;
  int m_nSize = 0;
  int m_nDistance = 0;
  int m_nAngle = 0;
  int m_nOpacity = 0;
  int m_nScale = 100;
  int m_nShadowBuilds = 0;
};

class CObjShadowDlg : public CDialog {
  DECLARE_DYNAMIC(CObjShadowDlg)

 public:
  static constexpr UINT IDD = 6086;
  enum : int {
    IDC_SHADOW_SHOW = 1503,
    IDC_SHADOW_COLOR = 1707,
    IDC_SHADOW_DROPPER = 1730,
    IDC_SHADOW_OPACITY_SLIDER = 1704,
    IDC_SHADOW_OPACITY = 1235,
    IDC_SHADOW_OPACITY_SPIN = 1721,
    IDC_SHADOW_DISTANCE_SLIDER = 1703,
    IDC_SHADOW_DISTANCE = 1236,
    IDC_SHADOW_DISTANCE_SPIN = 1722,
    IDC_SHADOW_SIZE_SLIDER = 1692,
    IDC_SHADOW_SIZE = 1237,
    IDC_SHADOW_SIZE_SPIN = 1723,
    IDC_SHADOW_ANGLE_SLIDER = 1694,
    IDC_SHADOW_ANGLE = 1725,
    IDC_SHADOW_ANGLE_SPIN = 1724,
    IDC_SHADOW_GLOBAL = 1697,
    IDC_SHADOW_OWN = 1698,
    IDC_SHADOW_PREVIEW = 1700,
  };
  // The clock of the size slider's rest, in milliseconds; tests can set their own.
  using Clock = std::function<uint32_t()>;
  static void SetClock(Clock clock);

  CObjShadowDlg(CDrawObj* object, CWnd* parent = nullptr);
  ~CObjShadowDlg() override;
  int GetShow() const { return m_nShow; }
  int GetCustom() const { return m_nCustom; }
  int GetAngle() const { return m_nAngle; }
  int GetDistance() const { return m_nDistance; }
  COLORREF GetColor() const { return m_color; }
  int GetOpacity() const { return m_nOpacity; }
  int GetSize() const { return m_nSize; }
  CObjShadowCtrl& Preview() { return m_preview; }
  // The timer's tick: a size change resting for more than 250 ms reaches the preview.
  void OnTimer(UINT_PTR id) override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void UpdatePreview();
  void UseOwnSettings(bool own);
  void OnSlider(HWND slider);
  void OnEdit(int id);

  int m_nShow = 0;
  int m_nCustom = 0;
  int m_nDistanceSlider = 0;
  int m_nDistance = 0;
  int m_nSizeSlider = 0;
  int m_nAngleSlider = 0;
  int m_nAngle = 0;
  int m_nOpacitySlider = 0;
  int m_nOpacity = 0;
  int m_nSize = 0;
  COLORREF m_color = 0;
  CDrawObj* m_pObject;
  bool m_bFilling = true;
  // When the size slider last moved (0: nothing pending); one for every shadow dialog.
  static uint32_t s_sizeMovedAt;
  CSliderCtrlEx m_opacitySlider;
  CSliderCtrl m_distanceSlider;
  CSliderCtrl m_sizeSlider;
  CRoundSliderCtrl m_angleSlider;
  CSpinButtonCtrl m_opacitySpin;
  CSpinButtonCtrl m_distanceSpin;
  CSpinButtonCtrl m_sizeSpin;
  CSpinButtonCtrl m_angleSpin;
  CColorPickerCtrl m_colorPicker;
  CEyeDropperSwitch m_dropper;
  CObjShadowCtrl m_preview;
};
