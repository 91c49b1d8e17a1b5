#pragma once
// The main window: the skin's "mainwnd" element as a frameless top-level skinned window
// with a minimum size. The skin's hot spots move and size it, its caption buttons
// close, minimise, maximise and restore it. It keeps the interface manager told of its
// placement, and closing it ends the program's event loop.
#include <functional>

#include "ui/XMLDibWnd.h"

class CMainWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CMainWnd)

 public:
  // Commands of the skin's caption buttons and the menu's exit.
  enum : UINT { kCmdClose = 1001, kCmdRestore = 1002, kCmdMinimize = 1003, kCmdMaximize = 1005, kCmdExit = 773 };

  CMainWnd() = default;
  ~CMainWnd() override;

  void SetMinSize(const CSize& size) { minSize_ = size; }
  CSize GetMinSize() const { return minSize_; }

  // Arranges the panes for the interface manager's current mode. The panes of the
  // modes are not there yet, so the window shows its skin only.
  void UpdateLayoutForMode() {}

  // Called once the window is gone (the application ends its event loop there).
  void SetDestroyedHandler(std::function<void()> handler) { destroyed_ = std::move(handler); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RememberPlacement();

  CSize minSize_;
  std::function<void()> destroyed_;
};
