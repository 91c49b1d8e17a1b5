/*
 * Handles the main window's caption commands, placement and minimum size. Commands pass through
 * kCommands first and then the base class; moves and size changes report the normal rectangle to
 * the interface manager. Closing first records the maximised state, and the destroyed handler runs
 * once the base class has dealt with the destruction.
 */
#include "shell/MainWnd.h"

#include "shell/InterfaceMgr.h"
#include "shell/TemplatesView.h"

IMPLEMENT_DYNAMIC(CMainWnd, CXMLDibWnd)

CMainWnd::~CMainWnd() {
  if (g_pInterfaceMgr) g_pInterfaceMgr->MainWndDestroyed(this);
}

void CMainWnd::RememberPlacement() {
  // A minimised or maximised window is skipped so that the stored rectangle stays the one to
  // restore to.
  if (!g_pInterfaceMgr || IsIconic() || IsZoomed()) return;
  CRect rect;
  GetWindowRect(&rect);
  g_pInterfaceMgr->SetWindowRect(rect);
}

// The first two values of an entry are a range of ids: the third covers 1002 to 1003, restore and
// minimise, while maximise at 1005 needs its own entry. The size must match the declaration in the
// class.
const kv::CommandEntry<CMainWnd> CMainWnd::kCommands[4] = {
    {CMainWnd::kCmdClose, CMainWnd::kCmdClose, &CMainWnd::OnCloseCommand, nullptr},
    {CMainWnd::kCmdExit, CMainWnd::kCmdExit, &CMainWnd::OnCloseCommand, nullptr},
    {CMainWnd::kCmdRestore, CMainWnd::kCmdMinimize, &CMainWnd::OnShowCommand, nullptr},
    {CMainWnd::kCmdMaximize, CMainWnd::kCmdMaximize, &CMainWnd::OnShowCommand, nullptr},
};

BOOL CMainWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  return kv::RouteCommand(this, kCommands, id, code, cmdUI, probe) ||
         CXMLDibWnd::OnCmdMsg(id, code, cmdUI, probe);
}

// Posted rather than called, so the command finishes before the window starts to close, and the
// close takes the same path through OnClose as any other.
void CMainWnd::OnCloseCommand(UINT) { PostMessage(WM_CLOSE); }

void CMainWnd::OnShowCommand(UINT id) {
  switch (id) {
    case kCmdMinimize: ShowWindow(SW_MINIMIZE); break;
    case kCmdMaximize: ShowWindow(SW_MAXIMIZE); break;
    default: ShowWindow(SW_RESTORE); break;
  }
}

LRESULT CMainWnd::OnNcHitTest(CPoint screenPoint) {
  // The window has no frame of its own: the skin's hot spots are its caption and edges.
  CPoint client = screenPoint;
  ScreenToClient(&client);
  return HitTestZone(client);
}

void CMainWnd::OnClose() {
  // Must come before the base class, which may destroy the window and with it the state asked for.
  if (g_pInterfaceMgr) g_pInterfaceMgr->SetMaximized(IsZoomed() != FALSE);
  CXMLDibWnd::OnClose();
}

void CMainWnd::OnDestroy() {
  CXMLDibWnd::OnDestroy();
  if (destroyed_) destroyed_();
}

void CMainWnd::OnMove(int x, int y) {
  CXMLDibWnd::OnMove(x, y);
  RememberPlacement();
}

void CMainWnd::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  // Minimising leaves the two buttons as they are.
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
  // Restore takes the place of maximise while the window is maximised.
  const bool maximized = type == SIZE_MAXIMIZED;
  if (CWnd* restore = FindChildById(int(kCmdRestore))) restore->ShowWindow(maximized ? SW_SHOW : SW_HIDE);
  if (CWnd* maximize = FindChildById(int(kCmdMaximize))) maximize->ShowWindow(maximized ? SW_HIDE : SW_SHOW);
  if (!maximized) RememberPlacement();
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class answers first, so the minimum size set below has the last word.
  LRESULT result = CXMLDibWnd::WindowProc(message, wParam, lParam);
  if (message == WM_GETMINMAXINFO && lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = minTrackSize_.cx;
    info->ptMinTrackSize.y = minTrackSize_.cy;
  }
  return result;
}

int CMainWnd::GetCurrentZoom() const {
  CTemplatesView* view = CTemplatesView::GetCurrent();
  // The mode is checked too, because a templates view can exist while another mode is active.
  if (view && g_pInterfaceMgr && g_pInterfaceMgr->GetAppMode() == APPMODE_EDIT_PROJECT) return view->GetZoom();
  return 100;
}
