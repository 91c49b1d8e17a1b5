#pragma once
// The floating tool windows of the two editors: "drawtoolwnd" with the drawing tools of
// project editing and "drawtoolpicturewnd" with the tools of picture editing. Buttons,
// layout and pictures come from the skin and their commands go on to the main window;
// these classes show which tool is current and tell their pane when they are gone.
#include "ui/ToolWnd.h"

class CDrawToolWnd : public CToolWnd {
  DECLARE_DYNAMIC(CDrawToolWnd)

 public:
  // Radio buttons of the select tool, the rectangle tool and the paint bucket; the
  // buttons enabled only for the project types with title management.
  enum : int { kBtnSelect = 2501, kBtnRect = 2502, kBtnBucket = 2511, kBtnBucketColor = 2514 };
  enum : int { kBtnTypeFirst = 2515, kBtnTypeSecond = 2516 };

  // The current drawing tool's button is selected, 2514 shows the paint bucket's colour;
  // 2515 and 2516 follow the main window's project type (and keep their state without one).
  void UpdateButtons();
  // The same for the window that exists now, when there is one.
  static void UpdateShown();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnNcDestroy() override;
};

class CDrawToolPictureWnd : public CToolWnd {
  DECLARE_DYNAMIC(CDrawToolPictureWnd)

 public:
  enum : int { kBtnRegionWhole = 5501, kBtnSelect = 5511, kBtnZoom = 5512, kBtnPaintColor = 5515 };

  // The button of the current photo tool is selected (the region tool's by its shape)
  // and the colour button shows the paint colour.
  void UpdateButtons();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnNcDestroy() override;
};
