/*
 * Keeps the list of page-editing tools, gives them common mouse and keyboard handling, and
 * implements the select tool, which moves, sizes, turns and rubber-band selects page objects. A
 * tool adds itself to the list when constructed. The current tool id and the drag points are
 * shared statics, so one tool can pass a running drag to another. A select gesture opens an undo
 * group at the button-down, moves tracking frames during the drag and turns them into commands at
 * the button-up. The select mode chosen at the button-down (1 rubber band, 2 move, 3 handle)
 * steers the calls that follow, so their order matters.
 */
#include "shell/editing/DrawTool.h"

#include <algorithm>
#include <memory>

#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "platform/gfx/DeviceContext.h"
#include "puzzles/DrawCrosswords.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Wnd.h"
#include "shell/editing/CreateTools.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/PaintTools.h"
#include "shell/editing/PlaceholderPicture.h"
#include "shell/editing/TemplatesView.h"
#include "undo/PlacementCommands.h"
#include "undo/SelectionCommands.h"
#include "undo/AppearanceCommands.h"
#include "undo/OutlineCommands.h"
#include "undo/UndoManager.h"

namespace {

// The object a click takes: a crossword gives the table under the point, which is what
// is selected, moved and edited.
CDrawObj* ObjectUnder(CXmlSheet* sheet, const CPoint& point) {
  CDrawObj* hit = sheet ? sheet->HitTest(point) : nullptr;
  if (auto* crosswords = dynamic_cast<CDrawCrosswords*>(hit))
    if (CDrawObj* table = crosswords->FindTableAt(point)) return table;
  // A crossword hit at a point where none of its tables lies is returned itself; without a sheet
  // the result is null.
  return hit;
}

// A function-level static, so the list exists before the first tool constructor appends to it,
// whatever the order of static initialization. It holds plain pointers and does not own the tools.
std::vector<CDrawTool*>& ToolList() {
  static std::vector<CDrawTool*> tools;
  return tools;
}

int& CurrentToolIdSlot() {
  static int id = CDrawTool::kSelectTool;
  return id;
}

// The tools of the program, built on first use and kept to the end.
void EnsureToolsBuilt() {
  static bool built = false;
  if (built) return;
  built = true;
  // Constructing a tool is what registers it, so a tool without a static here is not found by
  // FindTool.
  static CSelectTool selectTool;
  static CRectTool lineTool(CDrawTool::kLineTool);
  static CRectTool rectTool(CDrawTool::kRectTool);
  static CRectTool roundRectTool(CDrawTool::kRoundRectTool);
  static CRectTool ellipseTool(CDrawTool::kEllipseTool);
  static CPolyTool polyTool;
  static CTextTool textTool;
  static CSudokuTool sudokuTool;
  static CTableTool tableTool;
  static CCrosswordsTool crosswordsTool;
  static CMonthTool monthTool;
  static CYearTool yearTool;
  static CPlayListTool playListTool;
  static CFolderListTool folderListTool;
  static CRoundTextTool roundTextTool;
  static CSheetCounterTool sheetCounterTool;
  static CPaintBucketTool paintBucketTool;
  static CEraserTool eraserTool;
  static CEyeDropperTool eyeDropperTool;
  static CScrollTool scrollTool;
  static CZoomTool zoomTool;
}

// Keys the window layer names no constant for.
constexpr UINT kKeyF2 = 113;
constexpr UINT kKeyPlus = 187;
constexpr UINT kKeyMinus = 189;

// GetAsyncKeyState sets the high bit while the key is down and may set the low bit for an earlier
// press. Comparing with 1 ignores the low bit alone: 0x8000 and 0x8001 count as held, 1 does not.
bool KeyHeld(int vk) { return static_cast<unsigned short>(GetAsyncKeyState(vk)) > 1; }

HCURSOR CursorForHandle(kv::HandleCursor cursor) {
  switch (cursor) {
    case kv::HandleCursor::SizeNWSE: return IDC_SIZENWSE;
    case kv::HandleCursor::SizeNESW: return IDC_SIZENESW;
    case kv::HandleCursor::SizeNS: return IDC_SIZENS;
    case kv::HandleCursor::SizeWE: return IDC_SIZEWE;
    case kv::HandleCursor::SizeAll:
    case kv::HandleCursor::Rotate: return IDC_SIZEALL;
    case kv::HandleCursor::Arrow: break;
  }
  return IDC_ARROW;
}

// Unselect commands for the whole selection, performed at once.
void UnselectAllNow(CTemplatesView* view) {
  // Works on a copy, because the commands change the selection while the loop runs.
  const std::vector<CDrawObj*> selected = view->GetSelection();
  for (CDrawObj* object : selected)
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, true), true);
}

// Either lock rules out resizing, since dragging a left or top handle changes the position as well
// as the size.
bool IsFreeToResize(const CDrawObj* object) { return !object->IsPositionFixed() && !object->IsSizeFixed(); }

}  // namespace

// Moves the rectangle by delta, then pulls its left edge to a grid line less than 20 units behind
// or at most 20 ahead; the size stays and the top edge is not snapped. With spacing 100, a left
// edge of 115 goes back to 100, 185 gives ahead = 5 and goes on by 15 to 200, and 140 stays. A
// spacing below 1 means no snapping, which also avoids a division by zero.
CRect SnapRectToGrid(CRect rect, const CSize& delta, int spacing) {
  rect.NormalizeRect();
  rect.OffsetRect(delta.cx, delta.cy);
  if (spacing < 1) return rect;
  const unsigned r = static_cast<unsigned>(rect.left) % static_cast<unsigned>(spacing);
  if (r < 20) {
    rect.OffsetRect(-int(r), 0);
  } else {
    const unsigned ahead = static_cast<unsigned>(rect.left + 20) % static_cast<unsigned>(spacing);
    if (ahead < 20) rect.OffsetRect(20 - int(ahead), 0);
  }
  return rect;
}

// ---- framework

CDrawTool::CDrawTool(int id) : id_(id) { ToolList().push_back(this); }

// Returns null for an id that no built tool carries.
CDrawTool* CDrawTool::FindTool(int id) {
  EnsureToolsBuilt();
  for (CDrawTool* tool : ToolList())
    if (tool->id_ == id) return tool;
  return nullptr;
}

int CDrawTool::GetCurrentToolId() { return CurrentToolIdSlot(); }

void CDrawTool::SetCurrentToolId(int id) {
  if (CurrentToolIdSlot() == id) return;
  WriteLog("SetCrtDrawTool = %d\n", CurrentToolIdSlot());
  CurrentToolIdSlot() = id;
  // Comes after the slot is written, so that the tool window can already read the new id.
  CDrawToolWnd::UpdateShown();
}

// Changes the tool without the log entry and without refreshing the tool window.
void CDrawTool::SetCurrentToolIdQuietly(int id) { CurrentToolIdSlot() = id; }

void CDrawTool::LoadAllCursors() {
  EnsureToolsBuilt();
  for (CDrawTool* tool : ToolList()) tool->LoadCursors();
}

// Holds kNoDragStart in both coordinates while no rubber band is pending; the select tool's
// button-up tests for that value and puts it back.
CPoint& CDrawTool::ButtonDownPoint() {
  static CPoint point(kv::kNoDragStart, kv::kNoDragStart);
  return point;
}

// The last mouse position seen. The select tool erases its rubber band at this point, so it must
// match the point of the last drawing.
CPoint& CDrawTool::LastPoint() {
  static CPoint point;
  return point;
}

CPoint& CDrawTool::LastDragPoint() {
  static CPoint point;
  return point;
}

// 0 means that no handle is held.
int& CDrawTool::DragHandle() {
  static int handle = 0;
  return handle;
}

void CDrawTool::SetToolCursor() { ::SetCursor(LoadCursor(IDC_ARROW)); }

void CDrawTool::OnLButtonDown(CTemplatesView*, UINT, const CPoint& point) {
  ButtonDownPoint() = point;
  LastPoint() = point;
}

void CDrawTool::OnLButtonUp(CTemplatesView*, UINT, const CPoint&) {
  // Only the text tool hands back to the select tool after a click; the creating tools
  // decide for themselves in logical units.
  if (GetCurrentToolId() == kTextTool) CurrentToolIdSlot() = kSelectTool;
}

void CDrawTool::OnMouseMove(CTemplatesView*, UINT, const CPoint& point) {
  LastPoint() = point;
  ::SetCursor(LoadCursor(IDC_ARROW));
}

void CDrawTool::OnKeyDown(CTemplatesView* view, UINT key, UINT, UINT) {
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  switch (key) {
    case VK_ESCAPE: view->OnKeyEscape(); break;
    case VK_SPACE: view->OnSpaceDown(); break;
    // Shift is tested first in the arrow cases, so Shift together with Ctrl moves the selection
    // and does not resize it.
    case VK_LEFT:
      if (shift) view->MoveSelectionLeft(true);
      else if (ctrl) view->ShrinkSelectionWidth();
      else view->MoveSelectionLeft(false);
      break;
    case VK_UP:
      if (shift) view->MoveSelectionUp(true);
      else if (ctrl) view->ShrinkSelectionHeight();
      else view->MoveSelectionUp(false);
      break;
    case VK_RIGHT:
      if (shift) view->MoveSelectionRight(true);
      else if (ctrl) view->GrowSelectionWidth();
      else view->MoveSelectionRight(false);
      break;
    case VK_DOWN:
      if (shift) view->MoveSelectionDown(true);
      else if (ctrl) view->GrowSelectionHeight();
      else view->MoveSelectionDown(false);
      break;
    // Key messages carry letters as their uppercase codes, whether or not Shift is held.
    case 'A':
      if (ctrl) view->OnKeySelectAll();
      break;
    case 'Y':
      if (ctrl) view->OnEditRedo();
      break;
    case 'Z':
      if (ctrl) view->OnEditUndo();
      break;
    // The numeric keypad and the main key row send different codes for plus and minus, so both are
    // listed.
    case VK_ADD:
    case kKeyPlus:
      if (ctrl) view->OnKeyZoomIn();
      break;
    case VK_SUBTRACT:
    case kKeyMinus:
      if (ctrl) view->OnKeyZoomOut();
      break;
    case kKeyF2: MessageBeep(0xFFFFFFFFu); break;
    case VK_DELETE:
      // Shift+Delete cuts, but in picture editing mode it does nothing: the second test keeps it
      // from falling through to a plain delete.
      if (shift && GetCurrentAppMode() != APPMODE_EDIT_PICTURE)
        view->OnEditCut();
      else if (!shift)
        view->DeleteSelection();
      break;
    case VK_INSERT:
      // Ctrl+Shift+Insert copies and pastes in one stroke, and has to be tested before the single
      // modifiers.
      if (ctrl && shift) {
        view->OnEditCopy();
        view->OnEditPaste();
      } else if (ctrl) {
        view->OnEditCopy();
      } else if (shift) {
        view->OnEditPaste();
      }
      break;
    case 'C':
      if (ctrl) view->OnEditCopy();
      break;
    case 'V':
      if (ctrl) view->OnEditPaste();
      break;
    case 'X':
      if (ctrl) view->OnEditCut();
      break;
    default: break;
  }
}

void CDrawTool::OnKeyUp(CTemplatesView* view, UINT key, UINT, UINT) {
  // The arrow codes are contiguous (left, up, right, down), so the range covers exactly these
  // four. The move is committed on release, after all the repeats of a held key.
  if (key == VK_SPACE) view->OnSpaceUp();
  else if (key >= VK_LEFT && key <= VK_DOWN) view->CommitKeyboardMove();
}

// Turns the tracked frame into undo commands. True means that the gesture may go on, also when
// nothing changed; false means that the undo group has been cancelled, so the caller must not add
// to it or end it.
bool CDrawTool::CommitTrackedFrame(CTemplatesView* view, CDrawObj* object, bool doNow) {
  object->DrawTracker(view);
  object->SetTrackerShown(false);
  view->InvalidateDrawObj(object);
  CRect track = object->GetTrackRect();
  CRect frame = object->GetRect();
  track.NormalizeRect();
  frame.NormalizeRect();
  // A polygon is committed even with an equal frame, because its corners can move within the same
  // bounds.
  if (track == frame && !dynamic_cast<CDrawPoly*>(object)) return true;
  if (!object->CanResizeTo(object->GetTrackRect())) {
    g_pUndoManager->CancelGroup();
    return false;
  }
  // Read again without normalizing, since the order of the corners still matters here. A left of
  // 80 with a right of 50 becomes 50 and 80 for a rectangle, while a line keeps 80 and 50.
  CRect t = object->GetTrackRect();
  // A frame dragged past its opposite corner stays inverted only for the kinds whose
  // drawing follows the corners' order (lines, pictures, cliparts).
  const auto* shape = dynamic_cast<const CDrawRect*>(object);
  if ((shape && !shape->IsLine()) || dynamic_cast<const CDrawCrosswords*>(object)) t.NormalizeRect();
  // A new size traces an outline's areas anew: their colouring is kept for undo first.
  if (auto* outline = dynamic_cast<CDrawOutline*>(object); outline && track.Size() != frame.Size())
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CRgnInfoDataCommand>(outline), doNow);
  // Members of a group have their colouring saved even if the group keeps its size.
  if (auto* group = dynamic_cast<CDrawGroup*>(object))
    for (const auto& member : group->GetObjectList())
      if (auto* outline = dynamic_cast<CDrawOutline*>(member.get()))
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CRgnInfoDataCommand>(outline), doNow);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CPositionCommand>(object, t.left, t.top, t.right, t.bottom),
                          doNow);
  return true;
}

// ---- select tool

void CSelectTool::InvertRubberBand(CTemplatesView* view, const CPoint& to) {
  // DrawFocusRect inverts pixels, so a second call with the same point erases the band. Each
  // drawing therefore needs a matching call before the band moves or ends.
  CRect band(ButtonDownPoint().x, ButtonDownPoint().y, to.x, to.y);
  band.NormalizeRect();
  view->DocToClientRect(band);
  CDC* dc = view->GetDC();
  if (!dc) return;
  dc->DrawFocusRect(&band);
  view->ReleaseDC(dc);
}

// Decides what the drag will do, in order of precedence: a handle of the single selected object,
// then an object under the point, then a rubber band on empty ground.
void CSelectTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  if (!g_pUndoManager) return;
  // A creating tool that hands its drag over may have opened the group already; the drag then
  // joins that undo step.
  if (!g_pUndoManager->IsGroupOpen()) g_pUndoManager->BeginGroup();
  const bool shift = (flags & MK_SHIFT) != 0;
  // Objects are hit-tested relative to the page origin, while the shared drag points keep the
  // point as it was passed in.
  const CPoint p = point - view->GetPageOrigin();
  view->SetSelectMode(0);

  CDrawObj* first = view->GetFirstSelected();
  if (first && !dynamic_cast<CDrawPoly*>(first) && !first->IsPositionFixed()) {
    const CPoint grip = first->GetHandle(9);
    // A box of 20 by 20 units around the grip: with grip.x at 100, x from 90 to 109 hits. The
    // tracking flag set here lets the button-up commit a changed angle.
    if (p.x >= grip.x - 10 && p.x < grip.x + 10 && p.y >= grip.y - 10 && p.y < grip.y + 10) {
      view->SetTracking(true);
      view->InvalidateDrawObj(first);
    }
  }
  if (view->GetSelectedCount() == 1 && IsFreeToResize(first)) {
    DragHandle() = first->HitTestHandles(p, true);
    if (DragHandle() != 0) view->SetSelectMode(3);
  }
  if (view->GetSelectMode() == 0) {
    CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
    if (CDrawObj* hit = ObjectUnder(sheet, p)) {
      view->SetSelectMode(2);
      // An object that is already selected leaves the selection alone, so that several objects can
      // be dragged together.
      if (!view->IsSelected(hit)) {
        if (!shift) UnselectAllNow(view);
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(hit, shift), true);
      }
    }
  }
  if (view->GetSelectMode() == 0) {
    if (!shift) UnselectAllNow(view);
    view->SetSelectMode(1);
    // Must be set before the first drawing, which takes the band's fixed corner from it.
    ButtonDownPoint() = point;
    InvertRubberBand(view, point);
  }
  LastDragPoint() = point;
  CDrawTool::OnLButtonDown(view, flags, point);
}

void CSelectTool::OnMouseMove(CTemplatesView* view, UINT flags, const CPoint& point) {
  const bool selectCurrent = GetCurrentToolId() == kSelectTool;
  // Without the mouse capture no drag is running, and only the cursor is updated.
  if (CWnd::GetCapture() != view) {
    CDrawObj* only = view->GetSelectedCount() == 1 ? view->GetFirstSelected() : nullptr;
    if (selectCurrent && only && IsFreeToResize(only)) {
      const int handle = only->HitTestHandles(point - view->GetPageOrigin(), true);
      if (handle != 0) {
        ::SetCursor(LoadCursor(CursorForHandle(only->GetHandleCursor(handle))));
        return;
      }
    }
    if (selectCurrent) CDrawTool::OnMouseMove(view, flags, point);
    return;
  }
  if (view->GetSelectMode() == 1) {
    InvertRubberBand(view, LastPoint());
    InvertRubberBand(view, point);
    // The base call stores the point, which the next move needs to erase this band.
    CDrawTool::OnMouseMove(view, flags, point);
    return;
  }
  // The distance since the previous move, not since the button-down: positions 100, 107 and 112
  // give 7 and then 5, which add up in the tracking frame.
  const CSize delta(point.x - LastDragPoint().x, point.y - LastDragPoint().y);
  CEditProjModuleSettings* settings = g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
  const bool snap = settings && settings->IsSnapActive();
  const std::vector<CDrawObj*> selected = view->GetSelection();
  for (CDrawObj* object : selected) {
    if (view->GetSelectMode() == 2) {
      // Skipping a zero distance keeps the tracker hidden on a plain click, so the button-up finds
      // nothing to commit.
      if (object->IsPositionFixed() || (delta.cx == 0 && delta.cy == 0)) continue;
      CRect track = object->GetTrackRect();
      if (snap) {
        track = SnapRectToGrid(track, delta, settings->GetGridSpacing());
      } else {
        track.OffsetRect(delta.cx, delta.cy);
      }
      object->SetTrackRect(track, view);
      object->SetTrackerShown(true);
    } else {
      if (DragHandle() == 0) continue;
      // A handle follows the absolute point, not the distance moved.
      object->MoveHandleTo(DragHandle(), point - view->GetPageOrigin(), view, (flags & MK_SHIFT) != 0);
      object->SetTrackerShown(true);
    }
  }
  LastDragPoint() = point;
  LastPoint() = point;
  if (selectCurrent && view->GetSelectMode() == 3 && view->GetFirstSelected()) {
    ::SetCursor(LoadCursor(CursorForHandle(view->GetFirstSelected()->GetHandleCursor(DragHandle()))));
  } else if (selectCurrent) {
    CDrawTool::OnMouseMove(view, flags, point);
  }
}

void CSelectTool::OnLButtonUp(CTemplatesView* view, UINT flags, const CPoint& point) {
  if (!g_pUndoManager) return;
  if (view->GetSelectMode() == 1) {
    // The band was already used up by an earlier release, so there is nothing to erase or select;
    // only the group is closed.
    if (ButtonDownPoint() == CPoint(kv::kNoDragStart, kv::kNoDragStart)) {
      CDrawTool::OnLButtonUp(view, flags, point);
      g_pUndoManager->EndGroup();
      return;
    }
    InvertRubberBand(view, LastPoint());
    // Built from the last drawn point and not the release point, so the selection matches the band
    // that was visible.
    CRect band(ButtonDownPoint().x, ButtonDownPoint().y, LastPoint().x, LastPoint().y);
    band.NormalizeRect();
    view->DocToClientRect(band);
    ButtonDownPoint() = CPoint(kv::kNoDragStart, kv::kNoDragStart);
    view->SelectInRect(band, true);
  }
  const std::vector<CDrawObj*> selected = view->GetSelection();
  for (CDrawObj* object : selected) {
    if (!object->IsTrackerShown()) continue;
    // The failed commit has cancelled the group, hence no EndGroup on this way out.
    if (!CommitTrackedFrame(view, object, false)) return;
    auto* shape = dynamic_cast<CDrawRect*>(object);
    // Rounding has its own tracked value and can change while the frame stays the same, so it gets
    // a separate command.
    if (shape && shape->GetTrackRoundness() != shape->GetRoundness())
      g_pUndoManager->Execute(
          std::make_unique<UndoRedo::CRoundnessCommand>(shape, shape->GetRoundness(), shape->GetTrackRoundness()));
    if (view->IsTracking() && object->GetTrackAngle() != object->GetAngle())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(object, object->GetTrackAngle()));
  }
  g_pUndoManager->EndGroup();
  for (CDrawObj* object : view->GetSelection()) view->InvalidateDrawObj(object);
  CDrawTool::OnLButtonUp(view, flags, point);
}

void CSelectTool::OnLButtonDblClk(CTemplatesView* view, UINT, const CPoint& point) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  // This point arrives in client coordinates, unlike those of the other mouse handlers, and is
  // converted first.
  CPoint logical = point;
  view->ClientToDocPoint(logical);
  const CPoint p = logical - view->GetPageOrigin();
  if (CDrawObj* hit = ObjectUnder(sheet, p)) {
    // Makes the object the only selected one, in its own undo group, before anything opens for it.
    if (!view->IsSelected(hit) || view->GetSelectedCount() != 1) {
      g_pUndoManager->BeginGroup();
      for (CDrawObj* object : view->GetSelection())
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, true));
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(hit, false));
      g_pUndoManager->EndGroup();
    }
    if (kv::shell::OpenPlaceholderPicture(view, hit)) return;
    view->OnObjectProperties();
    return;
  }
  // The first click on empty ground left mode 1 behind; clearing it keeps the next release from
  // being taken for the end of a rubber band.
  view->SetSelectMode(0);
  CColorDialog dialog(sheet->GetBackgroundColor(), 0, view);
  if (dialog.DoModal() != IDOK) return;
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgColorCommand>(sheet, dialog.GetColor()));
  view->OnUpdate(nullptr, 0, nullptr);
}
