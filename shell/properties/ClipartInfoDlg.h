#pragma once
// "Clipart Info": file, description and category of a clipart item with its picture,
// and the rotation of the clipart on the page. The caller sets a changed rotation
// through an undo command after OK.
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Dialog.h"

class CClipartKVObj;

constexpr UINT IDD_CLIPART_INFO = 475;
constexpr UINT IDC_CLIPINFO_FILE = 1056;
constexpr UINT IDC_CLIPINFO_TITLE = 1058;
constexpr UINT IDC_CLIPINFO_CATEGORY = 1059;
constexpr UINT IDC_CLIPINFO_ROTATION = 1123;
constexpr UINT IDC_CLIPINFO_ROTATION_SPIN = 1055;
constexpr UINT IDC_CLIPINFO_PICTURE = 1065;

class CClipartInfoDlg : public CDialog {
 public:
  // The item stays the caller's; the rotation is in the user's unit.
  CClipartInfoDlg(CClipartKVObj* item, int rotation, bool positionFixed, CWnd* parent = nullptr);
  ~CClipartInfoDlg() override;

  BOOL OnInitDialog() override;
  int GetRotation() const { return m_nRotation; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CClipartKVObj* m_pItem;
  // Set while the controls are filled: their notifications read nothing back.
  bool m_bFilling = false;
  int m_nRotation;
  bool m_bPositionFixed;
  CFont m_labelFont;
};
