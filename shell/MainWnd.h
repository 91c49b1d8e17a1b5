#pragma once
// The main window: the skin's "mainwnd" element as a frameless top-level skinned window
// with a minimum size. The skin's hot spots move and size it, its caption buttons
// close, minimise, maximise and restore it. It keeps the interface manager told of its
// placement, and closing it ends the program's event loop.
#include <functional>

#include "platform/ui/CmdUI.h"
#include "ui/XMLDibWnd.h"

class CMainWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CMainWnd)

 public:
  // Commands of the skin's caption buttons and the menu's exit.
  enum : UINT { kCmdClose = 1001, kCmdRestore = 1002, kCmdMinimize = 1003, kCmdMaximize = 1005, kCmdExit = 773 };

  CMainWnd() = default;
  ~CMainWnd() override;

  // The smallest size the user can give the window; the skin's "minX" and "minY".
  void SetMinTrackSize(const CSize& size) { minTrackSize_ = size; }
  CSize GetMinTrackSize() const { return minTrackSize_; }

  // Arranges the panes for the interface manager's current mode. The panes of the
  // modes are not there yet, so the window shows its skin only.
  void UpdateLayoutForMode() {}

  // The zoom in percent the editors show now: the editing view's in project editing,
  // 100 while no editor shows one.
  int GetCurrentZoom() const;

  // Called once the window is gone (the application ends its event loop there).
  void SetDestroyedHandler(std::function<void()> handler) { destroyed_ = std::move(handler); }

 protected:
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RememberPlacement();
  void OnCloseCommand(UINT id);
  void OnShowCommand(UINT id);
  // The commands of the caption buttons and the menu's exit; more join as the main
  // window gets its panes.
  static const kv::CommandEntry<CMainWnd> kCommands[4];

  CSize minTrackSize_{1024, 768};
  std::function<void()> destroyed_;
};
