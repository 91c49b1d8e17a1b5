#pragma once
// "pagelayout": a skinned scroll view that a skin may place. It shows the skin's
// background and holds nothing of its own; its context menu is the one of the
// template screens: the templates' (637) and the families' (536) in authoring mode,
// the design generator's (638).
#include "ui/XMLScrollView.h"

class CPageLayoutView : public CXMLScrollView {
  DECLARE_DYNAMIC(CPageLayoutView)

 public:
  static constexpr const char* kViewName = "pagelayout";

  CPageLayoutView() = default;
  ~CPageLayoutView() override = default;

  // Lets skins place the view by its name.
  static void Register();
  // The context menu of an application mode (0: none).
  static UINT ContextMenuFor(int appMode, bool authoring);
  CSize GetDocSize() const { return docSize_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDraw(CDC* dc) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;

 private:
  CSize docSize_{1000, 1000};
};
