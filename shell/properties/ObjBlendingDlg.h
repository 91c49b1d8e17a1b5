#pragma once
// "Objekt-Transparenz": the transparency of one page object (on or off, how it fades and
// how far) with a live preview of the object over the dialog's face colour.
#include <memory>

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"

class CDrawObj;

// The preview: the object shrunk into the control, mixed with the face colour by the
// blending map of the current settings.
class CObjBlendingCtrl : public CStatic {
  DECLARE_DYNAMIC(CObjBlendingCtrl)

 public:
  CObjBlendingCtrl();
  ~CObjBlendingCtrl() override;
  // Copies the object's appearance; both halves are kept at 24 bits per pixel.
  void SetPicture(const CTransPicture& picture);
  void SetEnable(int enable);
  void SetMode(int mode);
  void SetPercent(int percent);
  // The preview size for a client area: the picture fitted in, less 5 %, never enlarged.
  static CSize PreviewSizeFor(const CSize& client, const CSize& picture);
  const CPictureInfo* GetBlendingMap() const { return m_pMap.get(); }
  const CTransPicture* GetPreviewPicture() const { return m_pPreview.get(); }
  // What the control paints: the client area in the face colour with the preview centred.
  std::unique_ptr<CPictureInfo> RenderPreview();

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  void RebuildMap();

  CTransPicture m_picture;
  std::unique_ptr<CTransPicture> m_pPreview;
  std::unique_ptr<CPictureInfo> m_pMap;
  int m_nEnable = 0;
  int m_nMode = 0;
  int m_nPercent = 0;
};

class CObjBlendingDlg : public CDialog {
  DECLARE_DYNAMIC(CObjBlendingDlg)

 public:
  static constexpr UINT IDD = 6089;
  enum : int {
    IDC_BLENDING_ENABLE = 1709,
    IDC_BLENDING_SLIDER = 1710,
    IDC_BLENDING_PERCENT = 1292,
    IDC_BLENDING_PERCENT_SPIN = 1293,
    IDC_BLENDING_MODE = 1034,
    IDC_BLENDING_PREVIEW = 1720,
  };

  CObjBlendingDlg(CDrawObj* object, CWnd* parent = nullptr);
  ~CObjBlendingDlg() override;
  bool IsEnabled() const { return m_bEnable != 0; }
  int GetMode() const { return m_nMode; }
  int GetPercent() const { return m_nPercent; }
  CObjBlendingCtrl& Preview() { return m_preview; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void UpdatePreview();
  int SelectedMode() const;

  int m_nSliderPos = 0;
  int m_nPercent = 0;
  int m_bEnable = 0;
  CDrawObj* m_pObject;
  int m_nMode = 0;
  bool m_bStarting = true;
  CSliderCtrl m_slider;
  CSpinButtonCtrl m_spin;
  CComboBox m_modes;
  CObjBlendingCtrl m_preview;
};
