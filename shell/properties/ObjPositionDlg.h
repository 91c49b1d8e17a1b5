#pragma once
// "Position des Objekts": the position, size and rotation of one page object typed as
// numbers. The dialog only shows and checks the values; the caller applies them.
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"

class CDrawObj;

constexpr UINT IDD_OBJ_POSITION = 137;

class CObjPositionDlg : public CDialog {
  DECLARE_DYNAMIC(CObjPositionDlg)

 public:
  enum : UINT {
    IDC_LEFT = 1006,
    IDC_TOP = 1007,
    IDC_WIDTH = 1008,
    IDC_HEIGHT = 1009,
    IDC_ANGLE = 1123,
    IDC_ANGLE_SPIN = 1055,
    IDC_UNIT = 1580,
  };
  static constexpr int kMinPos = -1000;
  static constexpr int kMaxLength = 3000;

  CObjPositionDlg(CDrawObj* object, CWnd* parent = nullptr);

  // Page units; the angle in the user's rotation unit.
  int GetLeft() const { return m_nLeft; }
  int GetTop() const { return m_nTop; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetAngle() const { return m_nAngle; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nLeft = 0;
  int m_nTop = 0;
  int m_nAngle = 0;
  CDrawObj* m_pObject;
  CSpinButtonCtrl m_spin;
  bool m_bStarting = false;
};
