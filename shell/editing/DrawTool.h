#pragma once
// The mouse tools of the layout editor. One instance of each tool exists for the whole
// program, found by its id; one id is current at a time. The editing view hands its
// mouse and key messages to the current tool: button-down and mouse-move points in the
// view's logical units, double-click and button-up points in client pixels.
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/ui/WindowDefs.h"

class CDrawObj;
class CTemplatesView;

class CDrawTool {
 public:
  enum : int {
    kSelectTool = 1,
    kLineTool = 2,
    kRectTool = 3,
    kRoundRectTool = 4,
    kEllipseTool = 5,
    kPolyTool = 6,
    kTextTool = 7,
    kTableTool = 8,
    kRoundTextTool = 9,
    kPaintBucketTool = 10,
    kEraserTool = 11,
    kEyeDropperTool = 12,
    kScrollTool = 13,
    kZoomTool = 14,
    kMonthTool = 17,
    kYearTool = 19,
    kCrosswordsTool = 20,
    kSheetCounterTool = 21,
    kSudokuTool = 22,
    kPlayListTool = 15,
    kFolderListTool = 16,
  };

  explicit CDrawTool(int id);
  virtual ~CDrawTool() = default;
  CDrawTool(const CDrawTool&) = delete;
  CDrawTool& operator=(const CDrawTool&) = delete;

  int GetId() const { return id_; }

  // The first tool with the id, or null.
  static CDrawTool* FindTool(int id);
  static int GetCurrentToolId();
  // Logs the change; the tool buttons follow once the draw-tool window exists.
  static void SetCurrentToolId(int id);
  static void LoadAllCursors();

  virtual void LoadCursors() {}
  virtual void SetToolCursor();
  virtual HCURSOR GetCursor() const { return IDC_CROSS; }
  virtual void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point);
  virtual void OnLButtonDblClk(CTemplatesView* view, UINT flags, const CPoint& point) {}
  virtual void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point);
  virtual void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point);
  virtual void OnKeyDown(CTemplatesView* view, UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(CTemplatesView* view, UINT key, UINT repeat, UINT flags);

  virtual void ResetToSelectTool() { SetCurrentToolIdQuietly(kSelectTool); }

  // Shared state of all tools.
  static CPoint& ButtonDownPoint();
  static CPoint& LastPoint();
  static CPoint& LastDragPoint();
  static int& DragHandle();

 protected:
  // The end of a drag of a tracked object: its tracker goes, and a changed frame becomes
  // a position command in the open group. When the object refuses the frame the group
  // is cancelled and the answer is false.
  static bool CommitTrackedFrame(CTemplatesView* view, CDrawObj* object, bool doNow);
  // The current tool without the log line (the creating tools hand back to the select
  // tool this way when their gesture ends).
  static void SetCurrentToolIdQuietly(int id);

 private:
  int id_;
};

// Tool 1: selects, moves, resizes and turns objects, and selects by rubber band.
class CSelectTool : public CDrawTool {
 public:
  CSelectTool() : CDrawTool(kSelectTool) {}
  HCURSOR GetCursor() const override { return IDC_ARROW; }
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  // The rubber band from the button-down point to `to`, inverted on the window.
  static void InvertRubberBand(CTemplatesView* view, const CPoint& to);
};

// A rectangle moved by a delta and then snapped horizontally to the grid: the left edge
// jumps to a grid line less than 20 units away. Vertical positions follow the mouse.
CRect SnapRectToGrid(CRect rect, const CSize& delta, int spacing);
