/*
 * Implements the tools that recolour objects, pick colours, scroll and zoom. The paint bucket and
 * the eraser find their object through ObjectUnder, choose an action by its class and send nearly
 * all changes through g_pUndoManager, then repaint. The eye dropper draws a small piece of the
 * page off screen and sends the colour to a target window. The scroll and zoom tools change only
 * the view. Mouse moves set the cursor, and with the scroll tool they also drag the page.
 */
#include "shell/editing/PaintTools.h"

#include <algorithm>
#include <memory>

#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/ObjectDefaults.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"
#include "shell/editing/TemplatesView.h"
#include "undo/AppearanceCommands.h"
#include "undo/OutlineCommands.h"
#include "undo/UndoManager.h"

namespace {

HCURSOR PaintToolCursor(unsigned id) {
  const HCURSOR cursor = kv::LoadCursorResource(id);
  return cursor ? cursor : IDC_CROSS;
}

// The topmost object of the current side under a logical point (outlines by their
// frame), and that point on the page.
CDrawObj* ObjectUnder(CTemplatesView* view, const CPoint& point, CPoint& pagePoint) {
  // The page point is filled in even when the result is null. Null can mean an empty spot or no
  // current sheet, so the click handlers check the sheet first.
  pagePoint = point - view->GetPageOrigin();
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  return sheet ? sheet->HitTestWithOutlines(pagePoint) : nullptr;
}

void RepaintAll(CTemplatesView* view) { view->OnUpdate(nullptr, 0, nullptr); }

bool IsTextKind(const CDrawObj* object) {
  return dynamic_cast<const CDrawText*>(object) || dynamic_cast<const CDrawTextInfo*>(object);
}

// The colour and, for an unfilled object, the filling as one undo step.
void PourInto(CDrawObj* object, COLORREF color) {
  // An object that is already filled gets the colour command alone, so undoing it leaves the
  // filling on.
  g_pUndoManager->BeginGroup();
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CFillColorCommand>(object, color));
  if (!object->IsFilled()) g_pUndoManager->Execute(std::make_unique<UndoRedo::CFillCommand>(object, true));
  g_pUndoManager->EndGroup();
}

}  // namespace

// ---- paint bucket

CPaintBucketTool::CPaintBucketTool() : CDrawTool(kPaintBucketTool) {
  // The source reads fillColor_ at each call, so a later SetFillColor takes effect without
  // registering again. It captures this, which is why the destructor must take it out.
  kv::SetPaintBucketColorSource([this]() -> std::optional<COLORREF> { return fillColor_; });
}

CPaintBucketTool::~CPaintBucketTool() { kv::SetPaintBucketColorSource(nullptr); }

void CPaintBucketTool::LoadCursors() {
  outlineCursor_ = PaintToolCursor(653);
  nothingCursor_ = PaintToolCursor(1003);
  pageCursor_ = PaintToolCursor(1004);
  textCursor_ = PaintToolCursor(1005);
  rectCursor_ = PaintToolCursor(1006);
  ellipseCursor_ = PaintToolCursor(1008);
  polygonCursor_ = PaintToolCursor(1009);
}

// The first matching cast decides: outline, rectangle kinds, polygon, then text. An object of
// another class is left alone, and without a sheet or an undo manager the click does nothing.
void CPaintBucketTool::OnLButtonDown(CTemplatesView* view, UINT, const CPoint& point) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  CPoint p;
  CDrawObj* object = ObjectUnder(view, point, p);
  if (!object) {
    // A side that already has this plain colour gets no further undo step.
    if (sheet->GetBackground() || sheet->GetBackgroundColor() != fillColor_) {
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgColorCommand>(sheet, fillColor_));
      RepaintAll(view);
    }
    ::SetCursor(pageCursor_);
    return;
  }
  if (auto* outline = dynamic_cast<CDrawOutline*>(object)) {
    // The area is tested before the line. The command gets the point relative to the frame: a
    // click at (130, 80) in a frame starting at (100, 50) is passed as (30, 30).
    if (outline->HitTestInterior(p)) {
      RgnInfo info;
      info.color = fillColor_;
      info.fill = true;
      const CRect& frame = outline->GetRect();
      g_pUndoManager->Execute(
          std::make_unique<UndoRedo::CRgnInfoCommand>(outline, CPoint(p.x - frame.left, p.y - frame.top), info));
      view->InvalidateDrawObj(outline);
      ::SetCursor(outlineCursor_);
    } else if (outline->IsOnOutline(p)) {
      // Recolouring the line needs a Yes; any other answer changes nothing.
      if (kv::ShowMessage(kIdsOutlineLineColor, kv::MB_YESNO | kv::MB_ICONQUESTION) == kv::IDYES) {
        g_pUndoManager->Execute(std::make_unique<UndoRedo::COutlineColorCommand>(outline, fillColor_));
        view->InvalidateDrawObj(outline);
      }
      ::SetCursor(outlineCursor_);
    }
    return;
  }
  if (auto* shape = dynamic_cast<CDrawRect*>(object)) {
    // A line has no area to fill.
    if (shape->IsLine()) {
      ::SetCursor(nothingCursor_);
      return;
    }
    ::SetCursor(shape->IsEllipse() ? ellipseCursor_ : rectCursor_);
    PourInto(shape, fillColor_);
    view->InvalidateDrawObj(shape);
    return;
  }
  if (dynamic_cast<CDrawPoly*>(object)) {
    PourInto(object, fillColor_);
    view->InvalidateDrawObj(object);
    ::SetCursor(polygonCursor_);
    return;
  }
  if (IsTextKind(object)) {
    // Text takes the colour only and is not switched to filled, unlike the shapes in PourInto.
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CFillColorCommand>(object, fillColor_));
    view->InvalidateDrawObj(object);
    ::SetCursor(textCursor_);
  }
}

// Tries the classes in the same order as OnLButtonDown but changes no object; the cursor for
// nothing stays when no case applies.
void CPaintBucketTool::OnMouseMove(CTemplatesView* view, UINT, const CPoint& point) {
  LastPoint() = point;
  CPoint p;
  CDrawObj* object = ObjectUnder(view, point, p);
  HCURSOR cursor = nothingCursor_;
  if (!object) {
    cursor = pageCursor_;
  } else if (auto* outline = dynamic_cast<CDrawOutline*>(object)) {
    if (outline->HitTestInterior(p) || outline->IsOnOutline(p)) cursor = outlineCursor_;
  } else if (auto* shape = dynamic_cast<CDrawRect*>(object)) {
    if (shape->HitTestInterior(p)) cursor = shape->IsEllipse() ? ellipseCursor_ : rectCursor_;
  } else if (dynamic_cast<CDrawPoly*>(object)) {
    if (object->HitTestInterior(p)) cursor = polygonCursor_;
  } else if (IsTextKind(object) && object->HitTestInterior(p)) {
    cursor = textCursor_;
  }
  ::SetCursor(cursor);
}

// ---- eraser

void CEraserTool::LoadCursors() {
  eraseCursor_ = PaintToolCursor(654);
  nothingCursor_ = PaintToolCursor(1007);
}

void CEraserTool::OnLButtonDown(CTemplatesView* view, UINT, const CPoint& point) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  CPoint p;
  CDrawObj* object = ObjectUnder(view, point, p);
  if (!object) {
    // An empty spot turns the side's background white, as an undo step.
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgColorCommand>(sheet, 0xFFFFFF));
    RepaintAll(view);
    ::SetCursor(eraseCursor_);
  } else if (dynamic_cast<CDrawText*>(object)) {
    ::SetCursor(eraseCursor_);
    // Colour 0 is black, so erasing a text's colour makes it black.
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CFillColorCommand>(object, 0));
    view->InvalidateDrawObj(object);
  } else if (auto* outline = dynamic_cast<CDrawOutline*>(object)) {
    ::SetCursor(eraseCursor_);
    // Erasing an area is not an undo step.
    if (outline->ClearRegionAt(p)) view->InvalidateDrawObj(outline);
  } else if (dynamic_cast<CDrawRect*>(object) || dynamic_cast<CDrawPoly*>(object)) {
    ::SetCursor(eraseCursor_);
    // An object without filling adds no undo step.
    if (object->IsFilled()) g_pUndoManager->Execute(std::make_unique<UndoRedo::CFillCommand>(object, false));
    view->InvalidateDrawObj(object);
  } else {
    ::SetCursor(nothingCursor_);
  }
}

void CEraserTool::OnMouseMove(CTemplatesView* view, UINT, const CPoint& point) {
  LastPoint() = point;
  CPoint p;
  CDrawObj* object = ObjectUnder(view, point, p);
  // The kinds that OnLButtonDown acts on. No object counts too, because a click there clears the
  // background.
  const bool erasable = !object || dynamic_cast<CDrawText*>(object) || dynamic_cast<CDrawOutline*>(object) ||
                        dynamic_cast<CDrawRect*>(object) || dynamic_cast<CDrawPoly*>(object);
  ::SetCursor(erasable ? eraseCursor_ : nothingCursor_);
}

// ---- eye dropper

CEyeDropperTool* CEyeDropperTool::Find() { return static_cast<CEyeDropperTool*>(FindTool(kEyeDropperTool)); }

// The handle is read now, so a window that is not created yet does not count as a target until it
// is set again.
void CEyeDropperTool::SetTargetWnd(CWnd* target) {
  target_ = target;
  targetHandle_ = target ? target->GetSafeHwnd() : nullptr;
}

CWnd* CEyeDropperTool::GetTargetWnd() const {
  // Only the handle is asked first, since target_ may point to a window that has been destroyed.
  // Windows can reuse handles, so the window found must also be the same object.
  if (!target_ || !targetHandle_ || !IsWindow(targetHandle_)) return nullptr;
  // A handle that now belongs to another window is no target either.
  return CWnd::FromHandle(targetHandle_) == target_ ? target_ : nullptr;
}

void CEyeDropperTool::ResetTargetWnd(const CWnd* wnd) {
  // A closing window must not clear a target that another window has set since.
  if (wnd && wnd == target_) SetTargetWnd(nullptr);
}

void CEyeDropperTool::LoadCursors() { cursor_ = PaintToolCursor(655); }

void CEyeDropperTool::SetToolCursor() { ::SetCursor(cursor_); }

// Draws the page again around the point instead of reading the screen, so windows lying over the
// view do not matter. Returns 0, the same value as black, when a device context or the bitmap
// cannot be made.
COLORREF CEyeDropperTool::PickColor(CTemplatesView* view, const CPoint& logicalPoint) {
  CPoint client = logicalPoint;
  view->DocToClientPoint(client);
  const CRect sample(client.x - 5, client.y - 5, client.x + 5, client.y + 5);
  CDC* viewDc = view->GetDC();
  if (!viewDc) return 0;
  CDC memoryDc;
  CBitmap bitmap;
  COLORREF color = 0;
  if (memoryDc.CreateCompatibleDC(viewDc) && bitmap.CreateCompatibleBitmap(viewDc, sample.Width(), sample.Height())) {
    CBitmap* oldBitmap = memoryDc.SelectObject(&bitmap);
    // For client point (200, 120) the sample runs from (195, 115) to (205, 125). With its corner
    // as origin, the view's client coordinates land inside the 10 by 10 bitmap.
    const CPoint oldOrigin = memoryDc.SetWindowOrg(sample.left, sample.top);
    CRect logical = sample;
    view->ClientToDocRect(logical);
    view->DrawPage(&memoryDc, logical);
    // GetPixel takes logical coordinates, so the origin goes back first; then (5, 5) is the point
    // that was clicked.
    memoryDc.SetWindowOrg(oldOrigin);
    color = memoryDc.GetPixel(5, 5);
    memoryDc.SelectObject(oldBitmap);
  }
  view->ReleaseDC(viewDc);
  return color;
}

void CEyeDropperTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(cursor_);
  CDrawTool::OnLButtonDown(view, flags, point);
  const COLORREF color = PickColor(view, point);
  // SendMessage returns only after the target has handled the colour. Without a target the colour
  // is dropped.
  if (CWnd* target = GetTargetWnd()) target->SendMessage(kMsgColorPicked, 0, LPARAM(color));
}

void CEyeDropperTool::OnMouseMove(CTemplatesView*, UINT, const CPoint&) { ::SetCursor(cursor_); }

// ---- scroll

void CScrollTool::LoadCursors() { cursor_ = PaintToolCursor(1002); }

void CScrollTool::SetToolCursor() { ::SetCursor(cursor_); }

void CScrollTool::OnLButtonDown(CTemplatesView* view, UINT, const CPoint& point) {
  ::SetCursor(cursor_);
  downPoint_ = point;
  scrollPosition_ = view->GetScrollPosition();
  dragging_ = true;
}

void CScrollTool::OnMouseMove(CTemplatesView* view, UINT, const CPoint& point) {
  ::SetCursor(cursor_);
  if (!dragging_) return;
  // Mouse points are logical and scroll positions are pixels. At 200 percent a move of 10 units
  // right gives dx = 20, so position 300 becomes 280.
  const double zoom = view->GetZoom() / 100.0;
  const int dx = int((point.x - downPoint_.x) * zoom);
  const int dy = int((point.y - downPoint_.y) * zoom);
  CRect client;
  view->GetClientRect(&client);
  const CSize total = view->GetTotalSize();
  CPoint position(scrollPosition_.x - dx, scrollPosition_.y - dy);
  // The upper limit is applied first and 0 last: a page 600 wide in a window 800 wide gives a
  // limit of -200, and the position ends at 0.
  position.x = std::max(0, std::min(int(position.x), int(total.cx - client.Width())));
  position.y = std::max(0, std::min(int(position.y), int(total.cy - client.Height())));
  view->ScrollToPosition(position);
  // downPoint_ stays as it was: after scrolling, the same logical point lies under the mouse
  // again, so the next move counts from the new position.
  scrollPosition_ = position;
  view->UpdateSkinScrollBars();
}

void CScrollTool::OnLButtonUp(CTemplatesView*, UINT, const CPoint&) {
  ReleaseCapture();
  dragging_ = false;
}

// ---- zoom

void CZoomTool::LoadCursors() {
  plusCursor_ = kv::LoadCursorResource("CURSOR_ZOOM_PLUS");
  minusCursor_ = kv::LoadCursorResource("CURSOR_ZOOM_MINUS");
}

HCURSOR CZoomTool::GetCursor() const {
  if (mode_ == 0) return plusCursor_;
  if (mode_ == 1) return minusCursor_;
  // SetCursor with a null cursor hides the pointer, which happens for modes other than 0 and 1.
  return 0;
}

int CZoomTool::NextZoom(int zoom, int mode) {
  // Zooming in takes 137 to 130 and then 140, zooming out takes it to 120. At 400 and at 10 a
  // further step stays at the limit.
  zoom -= zoom % 10;
  if (mode == 0) zoom += 10;
  if (mode == 1) zoom -= 10;
  return std::max(10, std::min(400, zoom));
}

void CZoomTool::OnLButtonDown(CTemplatesView* view, UINT flags, const CPoint& point) {
  ::SetCursor(GetCursor());
  CDrawTool::OnLButtonDown(view, flags, point);
}

// The zoom changes on release, not on press. The page origin is updated after the new zoom is set,
// and the repaint comes last.
void CZoomTool::OnLButtonUp(CTemplatesView* view, UINT, const CPoint&) {
  const int zoom = NextZoom(view->GetZoom(), mode_);
  CXmlPage* page = CTemplatesView::GetCurrentPage();
  if (!CTemplatesView::GetProject() || !page) return;
  view->SetScrollSizes(MM_TEXT, page->GetSize());
  view->SetZoom(zoom);
  view->UpdatePageOrigin();
  RepaintAll(view);
}

void CZoomTool::OnMouseMove(CTemplatesView*, UINT, const CPoint&) { ::SetCursor(GetCursor()); }

void CZoomTool::FollowShift() {
  // GetAsyncKeyState sets the top bit while the key is held and may set the lowest bit for an
  // earlier press. As unsigned, 0x8000 passes the test and 0x0001 does not. Both key handlers call
  // this for whichever key it was, so a mode given to SetMode lasts only until the next key event.
  mode_ = static_cast<unsigned short>(GetAsyncKeyState(VK_SHIFT)) > 1 ? 1 : 0;
  ::SetCursor(GetCursor());
}

void CZoomTool::OnKeyDown(CTemplatesView* view, UINT key, UINT repeat, UINT flags) {
  CDrawTool::OnKeyDown(view, key, repeat, flags);
  FollowShift();
}

void CZoomTool::OnKeyUp(CTemplatesView* view, UINT key, UINT repeat, UINT flags) {
  CDrawTool::OnKeyUp(view, key, repeat, flags);
  FollowShift();
}
