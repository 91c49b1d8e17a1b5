#pragma once
// The tools that put new page objects on the current side: shapes (line, rectangle,
// rounded rectangle, ellipse), polygons, texts, page numbers, sudokus and crosswords. A click creates the
// object with a zero-size frame, inserts and selects it, and hands the drag to the
// select tool, which sizes it by its top-left handle; the button-up commits the frame,
// closes the one undo step of the whole creation and hands back to the select tool.
#include <memory>

#include "shell/editing/DrawTool.h"

class CDrawObj;
class CDrawPoly;
class CXmlSheet;

// The shape, text and round-text tools: an idle cursor, and a pressed one from the
// button-down to the button-up, whose commit hands back to the select tool.
class CPressCreateTool : public CDrawTool {
 public:
  void LoadCursors() override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;
  bool IsPressed() const { return pressed_; }

 protected:
  CPressCreateTool(int id, unsigned idleCursorId, unsigned pressedCursorId)
      : CDrawTool(id), idleCursorId_(idleCursorId), pressedCursorId_(pressedCursorId) {}

  HCURSOR idleCursor_ = IDC_CROSS;
  HCURSOR pressedCursor_ = IDC_CROSS;
  bool pressed_ = false;

 private:
  unsigned idleCursorId_;
  unsigned pressedCursorId_;
};

// Tools 2 to 5: a shape of the kind the id names.
class CRectTool : public CPressCreateTool {
 public:
  explicit CRectTool(int id);
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
};

// Tool 7.
class CTextTool : public CPressCreateTool {
 public:
  CTextTool() : CPressCreateTool(kTextTool, 1015, 1014) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
};

// Tool 9: a round text that starts with the text asking for one.
class CRoundTextTool : public CPressCreateTool {
 public:
  CRoundTextTool() : CPressCreateTool(kRoundTextTool, 1015, 1014) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
};

// Tool 6: one corner per click. Clicking the first corner again closes the polygon; a
// double click finishes it. A polygon left with fewer than three corners does not stay.
class CPolyTool : public CDrawTool {
 public:
  CPolyTool() : CDrawTool(kPolyTool) {}
  void LoadCursors() override;
  HCURSOR GetCursor() const override { return IDC_CROSS; }
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void ResetToSelectTool() override { SetCurrentToolIdQuietly(kSelectTool); }
  void FinishPolygon(CTemplatesView* view);
  CDrawPoly* GetOpenPolygon() const { return polygon_; }

 private:
  // Takes a polygon of fewer than three corners off the side again.
  void DropDegeneratePolygon(CTemplatesView* view);

  CDrawPoly* polygon_ = nullptr;
  // The undo step that inserted the open polygon.
  const void* insertStep_ = nullptr;
  HCURSOR idleCursor_ = IDC_CROSS;
  HCURSOR drawingCursor_ = IDC_CROSS;
};

// An object a tool put on the side at its button-down, with the side's modified mark from
// before: an object whose properties are cancelled goes again, and the side is as it was.
struct CreatedObject {
  CDrawObj* object = nullptr;
  bool sideWasModified = false;
};

// Tool 21: a page number, sized like the shapes, as the table-like tools do it. Its
// properties open at the button-up; cancelled, they take the new page number away again.
class CSheetCounterTool : public CDrawTool {
 public:
  CSheetCounterTool() : CDrawTool(kSheetCounterTool) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  CreatedObject created_;
};

// The tools of the puzzle objects: the cross cursor throughout. The button-down puts the
// object on the side for the select tool to size; the button-up commits the frame and
// fills the object.
class CPuzzleTool : public CDrawTool {
 public:
  void OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) override;

 protected:
  using CDrawTool::CDrawTool;
  void BeginPuzzle(CTemplatesView* view, UINT flags, const CPoint& point, std::unique_ptr<CDrawObj> object);
  // The object just made, after a click without a drag went through the select tool's
  // button-down; null when it is not selected first.
  static CDrawObj* TakeCreated(CTemplatesView* view, UINT flags, const CPoint& clientPoint);
};

// Tool 22: a one-by-one sudoku that gets its puzzle once it has its size.
class CSudokuTool : public CPuzzleTool {
 public:
  CSudokuTool() : CPuzzleTool(kSudokuTool) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
};

// Tool 8: a table of one cell whose columns and rows the create-table dialog asks for
// once it has its size; its properties open afterwards.
class CTableTool : public CPuzzleTool {
 public:
  CTableTool() : CPuzzleTool(kTableTool) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;
};

// Tool 20: a crossword of one word, whose answer grid is selected afterwards. Its
// properties open at the button-up; cancelled before anything was applied, they take the
// new crossword away again.
class CCrosswordsTool : public CPuzzleTool {
 public:
  CCrosswordsTool() : CPuzzleTool(kCrosswordsTool) {}
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;

 private:
  CreatedObject created_;
};

// Tools 17 and 19, month calendars and year texts: created wherever the drag starts, also
// on top of another object. The button-up commits the frame, prepares the new object and
// closes the one undo step of the creation.
class CCalendarTool : public CPuzzleTool {
 public:
  void OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) override;

 protected:
  using CPuzzleTool::CPuzzleTool;
  virtual std::unique_ptr<CDrawObj> MakeObject(const CRect& frame) const = 0;
  virtual bool IsOwnKind(const CDrawObj* object) const = 0;
  // Suits the prepared new object to the side it was drawn on.
  virtual void SuitToSide(CDrawObj* object, const CXmlSheet& side) const {}

 private:
  // The object this tool put on the side at its button-down.
  CDrawObj* created_ = nullptr;
};

class CMonthTool : public CCalendarTool {
 public:
  CMonthTool() : CCalendarTool(kMonthTool) {}

 protected:
  std::unique_ptr<CDrawObj> MakeObject(const CRect& frame) const override;
  bool IsOwnKind(const CDrawObj* object) const override;
};

// Tool 15: a CD track list, whose sheet opens at once.
class CPlayListTool : public CCalendarTool {
 public:
  CPlayListTool() : CCalendarTool(kPlayListTool) {}

 protected:
  std::unique_ptr<CDrawObj> MakeObject(const CRect& frame) const override;
  bool IsOwnKind(const CDrawObj* object) const override;
  // On a dark page its text is white, so that the list reads there.
  void SuitToSide(CDrawObj* object, const CXmlSheet& side) const override;
};

// Tool 16: a folder list, whose sheet opens at once.
class CFolderListTool : public CCalendarTool {
 public:
  CFolderListTool() : CCalendarTool(kFolderListTool) {}

 protected:
  std::unique_ptr<CDrawObj> MakeObject(const CRect& frame) const override;
  bool IsOwnKind(const CDrawObj* object) const override;
  // On a dark page its text is white, so that the list reads there.
  void SuitToSide(CDrawObj* object, const CXmlSheet& side) const override;
};

class CYearTool : public CCalendarTool {
 public:
  CYearTool() : CCalendarTool(kYearTool) {}

 protected:
  std::unique_ptr<CDrawObj> MakeObject(const CRect& frame) const override;
  bool IsOwnKind(const CDrawObj* object) const override;
};
