#pragma once
// "Foto Info": the picture, stencil ("Passepartout") and mat ("Rahmen") of a photo on the
// page side by side with file, category, description and preview, and the photo's
// rotation. The caller sets a changed rotation through an undo command after OK.
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Dialog.h"

class CDrawPicture;

constexpr UINT IDD_PICTURE_INFO = 269;
constexpr UINT IDC_PICINFO_ROTATION = 1123;
constexpr UINT IDC_PICINFO_ROTATION_SPIN = 1055;
constexpr UINT IDC_PICINFO_INVERT = 1609;

class CDrawPictureInfoDlg : public CDialog {
 public:
  // The picture stays the caller's; the parent is the editing view.
  CDrawPictureInfoDlg(CDrawPicture* picture, CWnd* parent = nullptr);
  ~CDrawPictureInfoDlg() override;

  BOOL OnInitDialog() override;
  // The rotation as typed, in the user's unit.
  int GetRotation() const { return m_nRotation; }
  int GetAngle() const { return m_nRotation; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void PaintPreviews();

  CDrawPicture* m_pPicture;
  // Set while the controls are filled: their notifications read nothing back.
  bool m_bFilling = false;
  int m_nRotation = 0;
  int m_bInvert = 0;
  CFont m_labelFont;
};
