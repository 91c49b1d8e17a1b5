/*
 * Shows the skinned about box and paints the program version over its picture. CAboutDlg plays two
 * parts: calling DoModal on one object asks the interface manager for a second one, and that
 * second object runs the modal loop, paints and closes on a press.
 */
#include "shell/app/AboutDlg.h"

#include <memory>

#include "platform/ui/PaintDC.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"

IMPLEMENT_DYNAMIC(CAboutDlg, CXMLDialog)

intptr_t CAboutDlg::DoModal() {
  if (!g_pInterfaceMgr) return -1;
  // The manager can answer with another CAboutDlg. A virtual DoModal on it would come back here
  // and make box after box, hence the class-qualified call below.
  std::unique_ptr<CXMLDialog> box(g_pInterfaceMgr->CreateSkinDialog("DLG_ABOUT", g_pInterfaceMgr->GetMainWnd()));
  if (!box) return -1;
  // The box the skin made runs the plain modal loop.
  return box->CXMLDialog::DoModal();
}

BOOL CAboutDlg::OnInitDialog() {
  CXMLDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

void CAboutDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  DrawZone(&dc, client);
  const std::string version = CPavrinoApp::GetProgramVersion();
  if (version.empty()) return;
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect measured(0, 0, 0, 0);
  dc.DrawText(version, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // White text over its black copy one pixel left and below, 16 pixels from the right.
  const int x = client.Width() - measured.Width() - 16;
  const COLORREF oldColor = dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(x - 1, 25, version);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.TextOut(x, 24, version);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
}

void CAboutDlg::OnNcLButtonDown(UINT hitTest, CPoint screenPoint) {
  EndDialog(IDCANCEL);
  CXMLDialog::OnNcLButtonDown(hitTest, screenPoint);
}
