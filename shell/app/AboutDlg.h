#pragma once
// The about box: a skinned dialog whose picture is the skin's class "DLG_ABOUT"; the
// program writes only its version into the top right corner. A press anywhere on it
// closes it.
#include "ui/XMLDialog.h"

class CAboutDlg : public CXMLDialog {
  DECLARE_DYNAMIC(CAboutDlg)

 public:
  explicit CAboutDlg(CWnd* parent = nullptr) : CXMLDialog(parent) {}

  // Shows the skin's about box modally (owned by the main window) and answers how it
  // ended; -1 when the skin has no about box.
  intptr_t DoModal() override;
  BOOL OnInitDialog() override;

 protected:
  void OnPaint() override;
  void OnNcLButtonDown(UINT hitTest, CPoint screenPoint) override;
};
