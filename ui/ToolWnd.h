#pragma once
// The base of the skinned tool windows inside the main window's panes: their buttons
// and sliders do not act themselves; commands of controls 100 to 8000 and horizontal
// scroll notifications go on to the parent window, which decides.
#include "ui/XMLDibWnd.h"

class CToolWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CToolWnd)

 public:
  static constexpr int kFirstForwarded = 100;
  static constexpr int kLastForwarded = 8000;

  CToolWnd() = default;
  ~CToolWnd() override = default;

  // Sends `from`'s parent the command (code 0, no control) when its id lies in 100..8000;
  // one from a disabled control (`lParam`) is taken and dropped.
  static bool ForwardCommand(CWnd* from, WPARAM wParam, LPARAM lParam = 0);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
};
