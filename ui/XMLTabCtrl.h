#pragma once
// The options dialog's tab control: every tab filled blue with its text in white. The
// dialog attaches it to its tab control, which it creates owner-drawn.
#include "platform/ui/TabCtrl.h"
#include "ui/XMLWndData.h"

class CXMLTabCtrl : public CTabCtrl, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLTabCtrl)

 public:
  static constexpr COLORREF kTabColor = 0xBC6100;
  static constexpr COLORREF kTextColor = 0xFFFFFF;
  // Tab texts are read into a buffer of this many characters, the end mark included.
  static constexpr int kTextBuffer = 100;

  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
};
