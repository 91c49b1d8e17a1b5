#include "shell/editing/CreateTools.h"

#include <memory>
#include <utility>

#include "calendar/DrawMonth.h"
#include "media/DrawPlayList.h"
#include "media/PlayListObject.h"
#include "tables/DrawFolderList.h"
#include "calendar/DrawYear.h"
#include "platform/MessageBox.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "platform/StringTable.h"
#include "pageobjects/Geometry.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "tables/CreateTableDialog.h"
#include "tables/DrawTable.h"
#include "tables/TableCommands.h"
#include "platform/ui/Resources.h"
#include "editor/TextContent.h"
#include "platform/ui/Wnd.h"
#include "shell/editing/TemplatesView.h"
#include "shell/settings/SetupPropSheet.h"
#include "shell/sheets/DrawCrosswordsPropertySheet.h"
#include "undo/PlacementCommands.h"
#include "undo/SelectionCommands.h"
#include "undo/StructureCommands.h"
#include "undo/UndoManager.h"

namespace {

// A program cursor, or the cross when its picture is missing.
HCURSOR ToolCursor(unsigned id) {
  const HCURSOR cursor = kv::LoadCursorResource(id);
  return cursor ? cursor : IDC_CROSS;
}

CSelectTool* TheSelectTool() { return static_cast<CSelectTool*>(CDrawTool::FindTool(CDrawTool::kSelectTool)); }

// The button-up point in the view's logical units: the view hands it over in client pixels.
CPoint LogicalPoint(CTemplatesView* view, CPoint clientPoint) {
  view->ClientToDocPoint(clientPoint);
  return clientPoint;
}

// Puts a new object with a zero-size frame at the page point of `point` and makes it the
// only selected object, in an undo group that stays open for the drag; the select tool
// then sizes it by its top-left handle. False without a side or an undo manager.
bool StartCreation(CTemplatesView* view, const CPoint& point, std::unique_ptr<CDrawObj> object) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager || !object || !CTemplatesView::HasRoomFor(*object)) return false;
  CDrawObj* placed = object.get();
  g_pUndoManager->BeginGroup();
  view->DeselectAll(true);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(object)), true);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(placed, false), true);
  view->SetSelectMode(3);
  CDrawTool::DragHandle() = 1;
  CDrawTool::LastDragPoint() = point;
  return true;
}

CRect ZeroFrameAt(CTemplatesView* view, const CPoint& point) {
  const CPoint p = point - view->GetPageOrigin();
  return CRect(p.x, p.y, p.x, p.y);
}

// The button-up of the shape and text tools: a click without a drag goes through the
// select tool's button-down first; the select tool's button-up commits the frame and
// closes the group. False when the new object refused its frame: the group was
// cancelled, which took the object away again.
bool FinishCreation(CTemplatesView* view, UINT flags, const CPoint& clientPoint) {
  CSelectTool* select = TheSelectTool();
  const CDrawObj* created = view->GetFirstSelected();
  const CPoint logical = LogicalPoint(view, clientPoint);
  if (logical == CDrawTool::ButtonDownPoint()) select->OnLButtonDown(view, flags, logical);
  select->OnLButtonUp(view, flags, clientPoint);
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  return !created || !sheet || sheet->GetObjectIndex(created) >= 0;
}

// `object` put on the current side now, noted with the side's mark from before.
CreatedObject NoteCreated(CDrawObj* object, bool sideWasModified) { return {object, sideWasModified}; }

bool CurrentSideModified() {
  const CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  return sheet && sheet->IsModified();
}

// Takes an object a tool just put on the side off it again. While the step that inserted
// it is the newest, that step is undone and forgotten, so that no redo brings the object
// back, and the side is as unchanged as it was before; after later steps it goes in a
// removal step of its own.
void TakeBackNewObject(CTemplatesView* view, const CreatedObject& created, const void* insertStep) {
  CDrawObj* object = created.object;
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!object || !sheet || sheet->GetObjectIndex(object) < 0 || !g_pUndoManager) return;
  view->InvalidateDrawObj(object);
  if (g_pUndoManager->GetUndoList().GetTail() == insertStep) {
    g_pUndoManager->Undo(1);
    g_pUndoManager->ClearRedo();
    if (!created.sideWasModified) sheet->SetModified(false);
    return;
  }
  g_pUndoManager->BeginGroup();
  view->DeselectAll(true);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjRemoveCommand>(sheet, object), true);
  g_pUndoManager->EndGroup();
}

}  // namespace

// ---- the common part of shapes and texts

void CPressCreateTool::LoadCursors() {
  idleCursor_ = ToolCursor(idleCursorId_);
  pressedCursor_ = ToolCursor(pressedCursorId_);
}

void CPressCreateTool::OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(pressed_ ? pressedCursor_ : idleCursor_);
  TheSelectTool()->OnMouseMove(view, flags, point);
}

void CPressCreateTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  pressed_ = false;
  if (!FinishCreation(view, flags, point)) return;
  SetCurrentToolIdQuietly(kSelectTool);
  // A new text or round text opens its properties at once.
  if (GetId() == kTextTool || GetId() == kRoundTextTool) view->OnObjectProperties();
}

// ---- shapes

namespace {
// Idle and pressed cursors of the shape tools.
unsigned ShapeIdleCursor(int id) {
  switch (id) {
    case CDrawTool::kLineTool: return 1329;
    case CDrawTool::kRoundRectTool: return 1331;
    case CDrawTool::kEllipseTool: return 1017;
    default: return 1013;
  }
}
unsigned ShapePressedCursor(int id) {
  switch (id) {
    case CDrawTool::kLineTool: return 1018;
    case CDrawTool::kRoundRectTool: return 1330;
    case CDrawTool::kEllipseTool: return 1016;
    default: return 1012;
  }
}
}  // namespace

CRectTool::CRectTool(int id) : CPressCreateTool(id, ShapeIdleCursor(id), ShapePressedCursor(id)) {}

void CRectTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  CDrawTool::OnLButtonDown(view, flags, point);
  auto shape = std::make_unique<CDrawRect>(ZeroFrameAt(view, point));
  switch (GetId()) {
    case kLineTool: shape->SetKind(CDrawRect::Line); break;
    case kRoundRectTool: shape->SetKind(CDrawRect::RoundRectangle); break;
    case kEllipseTool: shape->SetKind(CDrawRect::Ellipse); break;
    default: shape->SetKind(CDrawRect::Rectangle); break;
  }
  ::SetCursor(pressedCursor_);
  pressed_ = true;
  StartCreation(view, point, std::move(shape));
}

// ---- texts

void CTextTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  WriteLog("CTextTool::OnLButtonDown\n");
  ::SetCursor(pressedCursor_);
  CDrawTool::OnLButtonDown(view, flags, point);
  StartCreation(view, point, std::make_unique<CDrawText>(ZeroFrameAt(view, point)));
  pressed_ = true;
}

void CTextTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  WriteLog("CTextTool::OnLButtonUp\n");
  CPressCreateTool::OnLButtonUp(view, flags, point);
}

void CRoundTextTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(LoadCursor(IDC_CROSS));
  CDrawTool::OnLButtonDown(view, flags, point);
  pressed_ = true;
  StartCreation(view, point,
                std::make_unique<CDrawRoundText>(ZeroFrameAt(view, point), kv::LoadString(kIdsDefaultText)));
}

// ---- page number

void CSheetCounterTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(LoadCursor(IDC_CROSS));
  CDrawTool::OnLButtonDown(view, flags, point);
  auto number = std::make_unique<CDrawSheetCounter>(ZeroFrameAt(view, point));
  CDrawObj* placed = number.get();
  const bool wasModified = CurrentSideModified();
  created_ = NoteCreated(StartCreation(view, point, std::move(number)) ? placed : nullptr, wasModified);
}

void CSheetCounterTool::OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(LoadCursor(IDC_CROSS));
  TheSelectTool()->OnMouseMove(view, flags, point);
}

void CSheetCounterTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  CSelectTool* select = TheSelectTool();
  if (LogicalPoint(view, point) == ButtonDownPoint()) select->OnLButtonDown(view, flags, ButtonDownPoint());
  CDrawObj* object = view->GetFirstSelected();
  const CreatedObject created = std::exchange(created_, CreatedObject{});
  const void* insertStep = nullptr;
  if (dynamic_cast<CDrawSheetCounter*>(object) && g_pUndoManager) {
    if (object->IsTrackerShown() && !CommitTrackedFrame(view, object, true)) return;
    object->PrepareContent();
    g_pUndoManager->EndGroup();
    insertStep = g_pUndoManager->GetUndoList().GetTail();
  }
  select->OnLButtonUp(view, flags, point);
  SetCurrentToolId(kSelectTool);
  // A new page number whose properties are cancelled does not stay on the side.
  if (!view->OnObjectProperties() && created.object && created.object == object)
    TakeBackNewObject(view, created, insertStep);
}

// ---- polygon

void CPolyTool::LoadCursors() {
  idleCursor_ = ToolCursor(1011);
  drawingCursor_ = ToolCursor(967);
}

void CPolyTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  CDrawTool::OnLButtonDown(view, flags, point);
  CPoint p = point - view->GetPageOrigin();
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  // A polygon that left the side meanwhile (undone, another side shown) is no longer open.
  if (polygon_ && sheet->GetObjectIndex(polygon_) < 0) polygon_ = nullptr;
  if (!polygon_) {
    auto polygon = std::make_unique<CDrawPoly>(CRect(p.x, p.y, p.x, p.y));
    if (!CTemplatesView::HasRoomFor(*polygon)) return;
    CDrawPoly* placed = polygon.get();
    g_pUndoManager->BeginGroup();
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(polygon)));
    view->DeselectAll(true);
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(placed, false));
    g_pUndoManager->EndGroup();
    if (sheet->GetObjectIndex(placed) < 0) return;
    polygon_ = placed;
    insertStep_ = g_pUndoManager->GetUndoList().GetTail();
    polygon_->AddPoint(p, view);
  } else if (p == polygon_->GetPoint(0)) {
    ReleaseCapture();
    polygon_->RemovePointAt(polygon_->GetHandleCount() - 1);
    if (polygon_->GetHandleCount() >= 2) view->InvalidateDrawObj(polygon_);
    DropDegeneratePolygon(view);
    polygon_ = nullptr;
    SetCurrentToolIdQuietly(kSelectTool);
    return;
  } else {
    p.x += 1;
    polygon_->AddPoint(p, view);
  }
  view->SetSelectMode(3);
  DragHandle() = polygon_->GetHandleCount();
  LastDragPoint() = p;
  ::SetCursor(drawingCursor_);
}

void CPolyTool::OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) {
  if (!polygon_) {
    ::SetCursor(idleCursor_);
    TheSelectTool()->OnMouseMove(view, flags, point);
    return;
  }
  DragHandle() = polygon_->GetHandleCount();
  LastDragPoint() = point - view->GetPageOrigin();
  LastPoint() = point;
  ::SetCursor(drawingCursor_);
}

void CPolyTool::OnLButtonUp(CTemplatesView*, UINT, const CPoint&) { ::SetCursor(drawingCursor_); }

void CPolyTool::OnLButtonDblClk(CTemplatesView* view, UINT, const CPoint&) { FinishPolygon(view); }

void CPolyTool::FinishPolygon(CTemplatesView* view) {
  ReleaseCapture();
  if (polygon_) {
    const int count = polygon_->GetHandleCount();
    if (count > 2) {
      // The first click of the double click added a corner one unit right of the point.
      const CPoint last = polygon_->GetPoint(count - 1);
      const CPoint before = polygon_->GetPoint(count - 2);
      if (last == before || (last.x == before.x + 1 && last.y == before.y)) polygon_->RemovePointAt(count - 1);
    }
    polygon_->UpdateMask();
    polygon_->SetBlendingDirty(true);
    polygon_->SetShadowDirty(true);
    view->InvalidateDrawObj(polygon_);
    DropDegeneratePolygon(view);
    polygon_ = nullptr;
  }
  SetCurrentToolId(kSelectTool);
}

void CPolyTool::DropDegeneratePolygon(CTemplatesView* view) {
  if (!polygon_ || polygon_->GetHandleCount() >= 3) return;
  TakeBackNewObject(view, NoteCreated(polygon_, true), insertStep_);
  insertStep_ = nullptr;
}

// ---- sudoku and crossword

void CPuzzleTool::OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(LoadCursor(IDC_CROSS));
  TheSelectTool()->OnMouseMove(view, flags, point);
}

void CPuzzleTool::BeginPuzzle(CTemplatesView* view, UINT flags, const CPoint& point,
                              std::unique_ptr<CDrawObj> object) {
  ::SetCursor(LoadCursor(IDC_CROSS));
  CDrawTool::OnLButtonDown(view, flags, point);
  StartCreation(view, point, std::move(object));
}

CDrawObj* CPuzzleTool::TakeCreated(CTemplatesView* view, UINT flags, const CPoint& clientPoint) {
  if (LogicalPoint(view, clientPoint) == ButtonDownPoint())
    TheSelectTool()->OnLButtonDown(view, flags, ButtonDownPoint());
  return g_pUndoManager ? view->GetFirstSelected() : nullptr;
}

void CSudokuTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  const CRect at = ZeroFrameAt(view, point);
  auto sudoku = std::make_unique<CDrawSudoku>(CRect(at.left, at.top, at.left + 1, at.top + 1));
  sudoku->SetSize(1, 1);
  BeginPuzzle(view, flags, point, std::move(sudoku));
}

void CSudokuTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  auto* sudoku = dynamic_cast<CDrawSudoku*>(TakeCreated(view, flags, point));
  if (sudoku) {
    if (sudoku->IsTrackerShown() && !CommitTrackedFrame(view, sudoku, true)) return;
    sudoku->PrepareContent();
    sudoku->FitFontsToCells();
    sudoku->RebuildContent(true);
    g_pUndoManager->EndGroup();
  }
  TheSelectTool()->OnLButtonUp(view, flags, point);
  SetCurrentToolIdQuietly(kSelectTool);
  if (sudoku) view->OnObjectProperties();
}

// ---- table

void CTableTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  const CRect at = ZeroFrameAt(view, point);
  BeginPuzzle(view, flags, point, std::make_unique<CDrawTable>(CRect(at.left, at.top, at.left + 1, at.top + 1), 1, 1));
}

void CTableTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  auto* table = dynamic_cast<CDrawTable*>(TakeCreated(view, flags, point));
  if (table) {
    CCreateTableDialog dialog(view);
    if (dialog.DoModal() == IDOK) {
      auto content = std::make_unique<CTableContent>();
      content->SetRowCount(dialog.m_nRows);
      content->SetColumnCount(dialog.m_nColumns);
      auto info = std::make_unique<CDrawTableObjectInfo>(dialog.m_nRows, dialog.m_nColumns);
      if (content->Rebuild() && info->Rebuild())
        g_pUndoManager->Execute(
            std::make_unique<UndoRedo::CTableObjectCommand>(table, std::move(content), std::move(info)), true);
    }
    if (table->IsTrackerShown() && !CommitTrackedFrame(view, table, true)) return;
    table->PrepareContent();
    table->FitFontsToCells();
    g_pUndoManager->EndGroup();
  }
  TheSelectTool()->OnLButtonUp(view, flags, point);
  SetCurrentToolIdQuietly(kSelectTool);
  if (table) view->OnObjectProperties();
}

void CCrosswordsTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  auto crosswords = std::make_unique<CDrawCrosswords>(ZeroFrameAt(view, point));
  created_ = NoteCreated(crosswords.get(), CurrentSideModified());
  BeginPuzzle(view, flags, point, std::move(crosswords));
}

void CCrosswordsTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  auto* crosswords = dynamic_cast<CDrawCrosswords*>(TakeCreated(view, flags, point));
  if (crosswords) {
    // The frame is committed at once, so the tables are laid out in it; the group stays
    // open, so that the creation and the selection of the answer grid are one undo step.
    if (crosswords->IsTrackerShown() && !CommitTrackedFrame(view, crosswords, true)) return;
    // A frame dragged up or to the left is kept the right way round, as its tables are.
    const CRect normal = kv::Normalized(crosswords->GetRect());
    if (!(normal == crosswords->GetRect()))
      g_pUndoManager->Execute(
          std::make_unique<UndoRedo::CPositionCommand>(crosswords, normal.left, normal.top, normal.right, normal.bottom),
          true);
    crosswords->PrepareContent();
    if (CCrosswordsObject* generator = crosswords->GetGenerator()) {
      generator->AddItem(kv::LoadString(kIdsCrosswordAnswer), kv::LoadString(kIdsCrosswordQuestion));
      int grid = -1;
      if (generator->Generate(grid)) {
        generator->SetCurrentTable(grid);
        crosswords->Rebuild(false);
      }
    }
    view->DeselectAll(true);
    if (CDrawCrosswordsTable* hints = crosswords->GetHintsTable())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(hints, false), true);
    CDrawCrosswordsPropertySheet::TellQuestionLinesOffPage(*crosswords);
  }
  TheSelectTool()->OnLButtonUp(view, flags, point);
  SetCurrentToolIdQuietly(kSelectTool);
  const CreatedObject created = std::exchange(created_, CreatedObject{});
  if (!crosswords) return;
  const void* insertStep = g_pUndoManager->GetUndoList().GetTail();
  // Cancelled after "Übernehmen", the sheet has made the crossword the user's: it stays.
  if (!view->OnObjectProperties() && created.object == crosswords && g_pUndoManager->GetUndoList().GetTail() == insertStep)
    TakeBackNewObject(view, created, insertStep);
}

// ---- month calendar and year

namespace {

constexpr unsigned kIdsNoCalendarChoice = 646;
const kv::StringEntry kCalendarToolStrings[] = {
    {kIdsNoCalendarChoice,
     "Achtung!\nSie erzeugen gerade eine Kalendermatrix und haben noch keine Jahresauswahl getroffen \nund auch Ihr "
     "Bundesland/Kanton noch nicht eingestellt (= wichtig wegen der Feiertage\nund der Ferientermine).\nBitte nehmen "
     "Sie diese Einstellungen vor, bevor Sie eine Kalendermatrix erzeugen."},
};
const kv::StringRegistrar kCalendarToolStringRegistrar(kCalendarToolStrings);

}  // namespace

void CTemplatesView::ChooseCalendarTool(int id) {
  kv::shell::EnsureCalendarChoice(this, kIdsNoCalendarChoice);
  ChooseTool(id, false);
}

void CCalendarTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  std::unique_ptr<CDrawObj> object = MakeObject(ZeroFrameAt(view, point));
  created_ = object.get();
  BeginPuzzle(view, flags, point, std::move(object));
}

void CCalendarTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  // The object made at the button-down, not what the select tool would find under the
  // mouse: a click on another object must not take that one instead.
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  CDrawObj* object = created_;
  created_ = nullptr;
  if (object && (!sheet || sheet->GetObjectIndex(object) < 0)) object = nullptr;
  if (object && IsOwnKind(object) && g_pUndoManager) {
    if (object->IsTrackerShown() && !CommitTrackedFrame(view, object, true)) return;
    object->PrepareContent();
    if (sheet) SuitToSide(object, *sheet);
    g_pUndoManager->EndGroup();
    view->InvalidateDrawObj(object);
  }
  TheSelectTool()->OnLButtonUp(view, flags, point);
  SetCurrentToolId(kSelectTool);
  // The new object's properties open at once.
  if (object) view->OnObjectProperties();
}

std::unique_ptr<CDrawObj> CMonthTool::MakeObject(const CRect& frame) const {
  return std::make_unique<CDrawMonth>(frame, 1, 1);
}

bool CMonthTool::IsOwnKind(const CDrawObj* object) const { return dynamic_cast<const CDrawMonth*>(object) != nullptr; }

namespace {

// Whether text in the lists' default black would hardly read on the side's own colour
// (a background picture is not judged: the lists keep their default there).
bool IsDarkSide(const CXmlSheet& side) {
  if (side.HasBackground()) return false;
  const COLORREF colour = side.GetBackgroundColor();
  const int luminance = (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
  return luminance < 128;
}

constexpr COLORREF kListTextOnDark = RGB(255, 255, 255);

}  // namespace

void CPlayListTool::SuitToSide(CDrawObj* object, const CXmlSheet& side) const {
  auto* list = dynamic_cast<CDrawPlayList*>(object);
  if (!list || !list->GetPlayList() || !IsDarkSide(side)) return;
  list->GetPlayList()->SetTextColor(&kListTextOnDark);
  list->RebuildTable();
}

void CFolderListTool::SuitToSide(CDrawObj* object, const CXmlSheet& side) const {
  auto* list = dynamic_cast<CDrawFolderList*>(object);
  if (!list || !IsDarkSide(side)) return;
  list->SetColor(kListTextOnDark);
  list->FillCells();
}

std::unique_ptr<CDrawObj> CPlayListTool::MakeObject(const CRect& frame) const {
  return std::make_unique<CDrawPlayList>(frame, 1, 1);
}

bool CPlayListTool::IsOwnKind(const CDrawObj* object) const {
  return dynamic_cast<const CDrawPlayList*>(object) != nullptr;
}

std::unique_ptr<CDrawObj> CFolderListTool::MakeObject(const CRect& frame) const {
  return std::make_unique<CDrawFolderList>(frame, 1, 1);
}

bool CFolderListTool::IsOwnKind(const CDrawObj* object) const {
  return dynamic_cast<const CDrawFolderList*>(object) != nullptr;
}

std::unique_ptr<CDrawObj> CYearTool::MakeObject(const CRect& frame) const { return std::make_unique<CDrawYear>(frame); }

bool CYearTool::IsOwnKind(const CDrawObj* object) const { return dynamic_cast<const CDrawYear*>(object) != nullptr; }
