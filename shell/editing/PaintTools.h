#pragma once
// The tools that do not create objects: the paint bucket pours its colour into the object
// or the side under the mouse, the eraser takes colour away, the eye dropper picks the
// colour shown under the mouse, the scroll tool drags the visible part of the page, and
// the zoom tool steps the zoom.
#include "platform/ui/WindowDefs.h"
#include "shell/editing/DrawTool.h"

class CWnd;

// Tool 10. Its colour is also the fill colour of every new page object.
class CPaintBucketTool : public CDrawTool {
 public:
  CPaintBucketTool();
  ~CPaintBucketTool() override;
  COLORREF GetFillColor() const { return fillColor_; }
  void SetFillColor(COLORREF color) { fillColor_ = color; }
  void LoadCursors() override;
  HCURSOR GetCursor() const override { return outlineCursor_; }
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  COLORREF fillColor_ = 255;
  HCURSOR outlineCursor_ = IDC_CROSS;    // 653
  HCURSOR nothingCursor_ = IDC_CROSS;    // 1003
  HCURSOR pageCursor_ = IDC_CROSS;       // 1004
  HCURSOR textCursor_ = IDC_CROSS;       // 1005
  HCURSOR rectCursor_ = IDC_CROSS;       // 1006
  HCURSOR ellipseCursor_ = IDC_CROSS;    // 1008
  HCURSOR polygonCursor_ = IDC_CROSS;    // 1009
};

// Tool 11.
class CEraserTool : public CDrawTool {
 public:
  CEraserTool() : CDrawTool(kEraserTool) {}
  void LoadCursors() override;
  HCURSOR GetCursor() const override { return eraseCursor_; }
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  HCURSOR eraseCursor_ = IDC_CROSS;    // 654
  HCURSOR nothingCursor_ = IDC_CROSS;  // 1007
};

// Tool 12: sends the picked colour to its target window as kMsgColorPicked (first
// parameter 0, second the colour). The target is remembered by handle and checked before
// every use, so a target that has gone away gets nothing; windows that made themselves
// the target forget it when they close.
class CEyeDropperTool : public CDrawTool {
 public:
  static constexpr UINT kMsgColorPicked = WM_USER + 224;

  CEyeDropperTool() : CDrawTool(kEyeDropperTool) {}
  void SetTargetWnd(CWnd* target);
  // The target, or null when it was never set or has gone away.
  CWnd* GetTargetWnd() const;
  // Forgets the target when it is `wnd`.
  void ResetTargetWnd(const CWnd* wnd);
  // The tool's program instance, or null.
  static CEyeDropperTool* Find();

  void LoadCursors() override;
  HCURSOR GetCursor() const override { return cursor_; }
  void SetToolCursor() override;
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;
  // The colour the view shows at a logical point, as drawn by the view itself.
  static COLORREF PickColor(CTemplatesView* view, const CPoint& logicalPoint);

 private:
  CWnd* target_ = nullptr;
  HWND targetHandle_ = nullptr;
  HCURSOR cursor_ = IDC_CROSS;  // 655
};

// Tool 13; also lent out while Space is held.
class CScrollTool : public CDrawTool {
 public:
  CScrollTool() : CDrawTool(kScrollTool) {}
  void SetPreviousToolId(int id) { previousToolId_ = id; }
  int GetPreviousToolId() const { return previousToolId_; }
  void SetDragging(bool dragging) { dragging_ = dragging; }
  bool IsDragging() const { return dragging_; }

  void LoadCursors() override;
  HCURSOR GetCursor() const override { return cursor_; }
  void SetToolCursor() override;
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  bool dragging_ = false;
  CPoint downPoint_;       // logical units
  CPoint scrollPosition_;  // device pixels
  int previousToolId_ = 0;
  HCURSOR cursor_ = IDC_CROSS;  // 1002
};

// Tool 14: mode 0 zooms in, mode 1 out; Shift held switches to mode 1.
class CZoomTool : public CDrawTool {
 public:
  CZoomTool() : CDrawTool(kZoomTool) {}
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  // The zoom a click gives: down to whole tens, then one step of 10 in or out, kept
  // within 10 to 400 percent.
  static int NextZoom(int zoom, int mode);

  void LoadCursors() override;
  HCURSOR GetCursor() const override;
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnKeyDown(CTemplatesView* view, UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(CTemplatesView* view, UINT key, UINT repeat, UINT flags) override;

 private:
  void FollowShift();

  int mode_ = 0;
  HCURSOR plusCursor_ = IDC_CROSS;
  HCURSOR minusCursor_ = IDC_CROSS;
};
