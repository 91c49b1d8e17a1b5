#pragma once
// The photo editor's tools: one static instance per tool id in one tool list, one id
// current at a time. The photo view hands each mouse press, move and release and each key
// to the current tool. The region tool (id 3) holds the selection that effects and crops
// work on: its shape (0 the whole picture, 1 a rectangle, 2 an ellipse) and rectangle.
// The painting tools paint into the photo project's current picture and leave their strokes
// with the project, which keeps them until they become a step of its history.
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/ui/WindowDefs.h"

class CPictureView;
class CDC;

class CEffTool {
 public:
  // Tool ids.
  enum : int {
    kSelect = 1,
    kScroll = 2,
    kRegion = 3,
    kZoom = 4,
    kPencil = 5,
    kCloneStamp = 6,
    kEyeDropper = 7,
    kHand = 8,
    kFill = 9,
    kCrop = 10
  };

  explicit CEffTool(int id);
  virtual ~CEffTool();
  CEffTool(const CEffTool&) = delete;
  CEffTool& operator=(const CEffTool&) = delete;

  int GetId() const { return m_nId; }

  virtual void LoadCursors() {}
  // The arrow; tools with cursors of their own show those.
  virtual void SetToolCursor();
  virtual HCURSOR GetToolCursor() const { return IDC_CROSS; }
  // Press and move get view points, the release a client point. The base press
  // captures the mouse for the view, the base release lets it go.
  virtual void OnLButtonDown(CPictureView* view, UINT flags, CPoint point);
  virtual void OnLButtonUp(CPictureView* view, UINT flags, CPoint point);
  virtual void OnMouseMove(CPictureView*, UINT, CPoint) {}
  virtual void OnKeyDown(CPictureView*, UINT, UINT, UINT) {}
  virtual void OnKeyUp(CPictureView*, UINT, UINT, UINT) {}

 protected:
  // A cursor of the program by number or name, the cross when it is missing.
  static HCURSOR ProgramCursor(unsigned id);
  static HCURSOR ProgramCursor(const char* name);

 private:
  int m_nId;
};

// Selection: the mouse goes to the region tool; the space bar scrolls while it is held.
class CEffSelectTool : public CEffTool {
 public:
  CEffSelectTool() : CEffTool(kSelect) {}
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;
  void OnKeyDown(CPictureView* view, UINT key, UINT repeat, UINT flags) override;
};

// Dragging the view's scroll position; the hand tool does the same by its own button.
class CEffScrollTool : public CEffTool {
 public:
  CEffScrollTool() : CEffTool(kScroll) {}
  void LoadCursors() override { m_hCursor = ProgramCursor(1002u); }
  void SetToolCursor() override;
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;
  void OnKeyUp(CPictureView* view, UINT key, UINT repeat, UINT flags) override;
  void SetPreviousTool(int id) { m_nPreviousTool = id; }
  int GetPreviousTool() const { return m_nPreviousTool; }
  bool IsDragging() const { return m_bDragging; }

 protected:
  CEffScrollTool(int id) : CEffTool(id) {}

  HCURSOR m_hCursor = IDC_CROSS;

 private:
  int m_nPreviousTool = kSelect;
  bool m_bDragging = false;
  CPoint m_pressPoint;
  CPoint m_scrollPos;
};

class CEffHandTool : public CEffScrollTool {
 public:
  CEffHandTool() : CEffScrollTool(kHand) {}
  void LoadCursors() override { m_hCursor = ProgramCursor(1001u); }
};

class CSelRgnTool : public CEffTool {
 public:
  CSelRgnTool() : CEffTool(kRegion) {}

  int GetMode() const { return m_nMode; }
  void SetMode(int mode) { m_nMode = mode; }
  // Mode 0: the whole current picture of the photo project ((0, 0, 0, 0) without one);
  // modes 1 and 2: the selection rectangle; any other mode: (0, 0, 0, 0).
  CRect GetSelectionRect() const;
  // Both stored normalised; the tracking rectangle follows the selection.
  void SetSelectionRect(const CRect& rect);
  const CRect& GetTrackingRect() const { return m_tracking; }
  void SetPictureBounds(const CRect& rect);
  const CRect& GetPictureBounds() const { return m_pictureBounds; }
  // The outline runs while the picture-editing pane shows.
  void SetTimerActive(bool active) { m_bTimerActive = active; }
  bool IsTimerActive() const { return m_bTimerActive; }
  // The half size of a handle square: in picture pixels at 100 %; on the screen in
  // device pixels at any zoom, so a handle stays as large as it is drawn.
  int GetHandleSize() const { return 2; }
  // The half size in picture pixels of a handle shown at `zoom` percent.
  int GetHandleSizeAt(int zoom) const;
  // 1 to 8 for the handle under the picture point (lower numbers win), 0 inside the
  // selection, -1 elsewhere; `halfSize` in picture pixels (GetHandleSize without one).
  int HitTest(const CPoint& point) const { return HitTest(point, GetHandleSize()); }
  int HitTest(const CPoint& point, int halfSize) const;
  // The handle being dragged, 0 for the whole rectangle, -1 without a drag.
  int GetDragHandle() const { return m_nDragHandle; }

  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;

  // One step of the moving outline around the selection, with its handles outside
  // mode 0, painted straight into the view.
  void DrawOutline(CPictureView* view, int tick) const;

 private:
  static CPoint HandlePoint(const CRect& rect, int handle);
  static HCURSOR HitCursor(int hit);
  // Draws the tracking rectangle inverted; twice restores the screen.
  void DrawTracker(CPictureView* view) const;

  int m_nMode = 0;
  int m_nDragHandle = -1;
  CPoint m_grabOffset;
  CRect m_selection{100, 100, 200, 200};
  CRect m_tracking{100, 100, 200, 200};
  CRect m_pictureBounds;
  bool m_bTimerActive = false;
};

// Zooms in at the click, out with Shift held.
class CEffZoomTool : public CEffTool {
 public:
  CEffZoomTool() : CEffTool(kZoom) {}
  void LoadCursors() override;
  void SetToolCursor() override;
  HCURSOR GetToolCursor() const override { return m_bShift ? m_hMinus : m_hPlus; }
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;
  void OnKeyDown(CPictureView* view, UINT key, UINT repeat, UINT flags) override;
  void OnKeyUp(CPictureView* view, UINT key, UINT repeat, UINT flags) override;

 private:
  HCURSOR m_hPlus = IDC_CROSS;
  HCURSOR m_hMinus = IDC_CROSS;
  bool m_bShift = false;
};

// A tool with one program cursor of its own, set on every mouse message.
class CEffCursorTool : public CEffTool {
 public:
  void LoadCursors() override { m_hCursor = ProgramCursor(m_nCursorId); }
  void SetToolCursor() override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;

 protected:
  CEffCursorTool(int id, unsigned cursorId) : CEffTool(id), m_nCursorId(cursorId) {}

 private:
  unsigned m_nCursorId;
  HCURSOR m_hCursor = IDC_CROSS;
};

// Paints 10 x 10 squares of 80 % picture and 20 % paint colour while the button is down.
class CEffPencilTool : public CEffCursorTool {
 public:
  CEffPencilTool() : CEffCursorTool(kPencil, 804) {}
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;

 private:
  bool m_bDrawing = false;
};

// The first press sets the source; the stroke after it copies from there, half blended.
class CEffCloneStampTool : public CEffTool {
 public:
  CEffCloneStampTool() : CEffTool(kCloneStamp) {}
  void LoadCursors() override;
  void SetToolCursor() override;
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;
  bool HasSource() const { return m_bSource; }
  const CPoint& GetOffset() const { return m_offset; }

 private:
  HCURSOR m_hNoSource = IDC_CROSS;
  HCURSOR m_hSource = IDC_CROSS;
  bool m_bSource = false;
  bool m_bPainting = false;
  CPoint m_anchor;
  CPoint m_offset;
};

// Takes the paint colour from the picture.
class CEffEyeDropperTool : public CEffCursorTool {
 public:
  CEffEyeDropperTool() : CEffCursorTool(kEyeDropper, 655) {}
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
};

// Brightens the whole current picture by 40 per channel on each click.
class CEffFillTool : public CEffCursorTool {
 public:
  CEffFillTool() : CEffCursorTool(kFill, 653) {}
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
};

// Crop preparation: a rectangle chosen with the region tool.
class CEffCropTool : public CEffTool {
 public:
  CEffCropTool() : CEffTool(kCrop) {}
  void OnLButtonDown(CPictureView* view, UINT flags, CPoint point) override;
  void OnLButtonUp(CPictureView* view, UINT flags, CPoint point) override;
  void OnMouseMove(CPictureView* view, UINT flags, CPoint point) override;
};

// The first tool of the list with the id; null when none has it.
CEffTool* FindEffTool(int id);
int GetCurrentEffTool();
// Makes the id current and sets its cursor. Choosing the crop (10) switches the region
// tool to a rectangle and makes a new crop the pending operation; nothing happens for
// the current id. The tool window is told.
void SetCurrentEffTool(int id);
// Every tool but the selection loads its cursors (when the photo view is made).
void LoadEffToolCursors();
// The region tool of the list.
CSelRgnTool* GetSelRgnTool();
// The colour the pencil paints with (black at first).
COLORREF GetEffPaintColor();
void SetEffPaintColor(COLORREF color);
