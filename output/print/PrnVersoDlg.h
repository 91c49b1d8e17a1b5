#pragma once
// The prompt between the fronts and the backs of a job: a picture of how the printed
// paper goes back into the printer, with OK and Cancel. Cancel skips the backs.
#include <memory>

#include "platform/ui/Dialog.h"

class CPictureInfo;

constexpr UINT IDD_PRN_VERSO = 466;

class CPrnVersoDlg : public CDialog {
 public:
  // The picture's size, which is the client area's.
  static constexpr int kWidth = 491;
  static constexpr int kHeight = 549;

  explicit CPrnVersoDlg(CWnd* parent = nullptr);
  ~CPrnVersoDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void OnPaint() override;

 private:
  std::unique_ptr<CPictureInfo> m_pPicture;
};
