/*
 * Implements the photo editor's mouse tools: selection and crop, zoom, hand and scroll, pencil,
 * clone stamp, eye dropper and fill. A tool adds itself to one shared list when constructed and is
 * found there by its id. The current tool id and the paint colour are shared statics behind
 * accessor functions. Select and crop pass their mouse events to a single region tool, so they
 * work on the same rectangle and mode. The pencil and the clone stamp open a stroke on the current
 * project at a button press, then stamp at picture points while the pointer moves.
 */
#include "photo/EffTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/PictureInfo.h"
#include "pageobjects/PictureOperation.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Wnd.h"

namespace {

// The pencil and the clone stamp paint ±5 pixels around the pointer.
constexpr int kBrushHalfSize = 5;

// Created by the first tool's constructor at the latest, so it is destroyed after the static
// tools, whose destructors still remove themselves from it.
std::vector<CEffTool*>& ToolList() {
  static std::vector<CEffTool*> tools;
  return tools;
}

int& CurrentToolId() {
  static int id = CEffTool::kSelect;
  return id;
}

COLORREF& PaintColor() {
  static COLORREF color = 0;
  return color;
}

CSelRgnTool& RegionTool() {
  static CSelRgnTool tool;
  return tool;
}

CEffScrollTool& ScrollTool() {
  static CEffScrollTool tool;
  return tool;
}

// The ten tools exist from the first look into the list on.
void EnsureTools() {
  // Constructing a tool is what puts it into the list; as these are statics, later calls add
  // nothing.
  static CEffSelectTool select;
  static CEffZoomTool zoom;
  static CEffPencilTool pencil;
  static CEffCloneStampTool clone;
  static CEffEyeDropperTool dropper;
  static CEffHandTool hand;
  static CEffFillTool fill;
  static CEffCropTool crop;
  ScrollTool();
  RegionTool();
}

CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

CPictureProject* Project() { return kv::photo::CurrentPictureProject(); }

void ToolsChanged() {
  if (const auto& changed = kv::photo::GetPhotoEditHost().toolsChanged) changed();
}

// After a stamp at the picture point: the view shows the square it changed.
void ShowStamp(CPictureView* view, const CPoint& point) {
  if (!view || !view->GetSafeHwnd()) return;
  // The rectangle's right and bottom edges are exclusive, hence the + 1: a stamp at x = 100 covers
  // 95 to 105, so the right edge is 106.
  CRect square = view->PictureRectToView(CRect(point.x - kBrushHalfSize, point.y - kBrushHalfSize,
                                               point.x + kBrushHalfSize + 1, point.y + kBrushHalfSize + 1));
  // PictureRectToView still counts from the start of the scrolled content; taking the scroll
  // position off gives client coordinates, which InvalidateRect expects.
  square.OffsetRect(CPoint(0, 0) - view->GetScrollPosition());
  square.InflateRect(2, 2);
  view->InvalidateRect(&square, FALSE);
  // Paints at once instead of waiting for the low-priority paint message, so the stamps keep up
  // with the pointer.
  view->UpdateWindow();
}

// The moving outline's stripes: bitmap 741 as 32-bit pixels, top row first; empty when
// the bitmap is missing or damaged.
struct Stripes {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
// The bitmap is loaded once and a failure is remembered too: the result then stays empty and
// outlines are drawn as dashes.
const Stripes& OutlineStripes() {
  static const Stripes stripes = [] {
    Stripes s;
    const std::unique_ptr<CBitmap> bitmap = kv::LoadBitmapResource(741u);
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0 || bitmap->Width() > 64 || bitmap->Height() > 64)
      return s;
    std::vector<uint32_t> pixels(size_t(bitmap->Width()) * size_t(bitmap->Height()));
    // 40 is the size of the header itself, and the negative height asks for the top row first.
    const BITMAPINFOHEADER format{40, bitmap->Width(), -bitmap->Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    if (bitmap->GetDIBits(0, bitmap->Height(), pixels.data(), format) != bitmap->Height()) return s;
    // The size and pixels are filled in only after a complete read, so empty pixels are a reliable
    // sign of failure.
    s.width = bitmap->Width();
    s.height = bitmap->Height();
    s.pixels = std::move(pixels);
    return s;
  }();
  return stripes;
}

// The stripes as a pattern brush whose origin lies at (tick, tick): each tick moves them
// one pixel along the diagonal. False without the bitmap.
bool MakeOutlineBrush(int tick, CBrush& brush) {
  const Stripes& stripes = OutlineStripes();
  if (stripes.pixels.empty()) return false;
  const int w = stripes.width, h = stripes.height;
  // Patterns repeat from device (0, 0): moving the origin is moving the pixels.
  std::vector<uint32_t> moved(stripes.pixels.size());
  // C++ remainders take the sign of the dividend, so h is added and the remainder taken again to
  // keep the index in range. With h = 8, y = 0 and tick = 3, -3 becomes 5 and the pixel comes from
  // row 5.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      moved[size_t(y) * w + x] = stripes.pixels[size_t(((y - tick) % h + h) % h) * w + ((x - tick) % w + w) % w];
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  CBitmap bitmap;
  return bitmap.CreateFromDib(&info, moved.data()) && brush.CreatePatternBrush(&bitmap);
}

// Without the stripes: the outline as four-pixel dashes of black and white.
void DrawDashedOutline(CDC& dc, const std::vector<CPoint>& points, int phase) {
  // The whole line is drawn white first and the black dashes go on top, so the gaps between them
  // show white.
  if (points.size() < 2) return;
  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* old = dc.SelectObject(&white);
  dc.Polyline(points.data(), int(points.size()));
  dc.SelectObject(&black);
  // The distance along the outline, started off by the phase. Black and white repeat every 8
  // pixels, and because the distance runs on from one side to the next, dashes continue round the
  // corners.
  double walked = phase % 8;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const double dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
    const double length = std::hypot(dx, dy);
    if (length <= 0) continue;
    for (double t = 0; t < length;) {
      // A step ends at the next multiple of 4 or at the side's end. With walked = 3 the first step
      // is 1 pixel, the rest of a black dash; the next one starts at 4 and is a gap.
      const double dashEnd = std::min(length, t + (4.0 - std::fmod(walked + t, 4.0)));
      if (int((walked + t) / 4.0) % 2 == 0) {
        dc.MoveTo(int(points[i].x + dx * t / length), int(points[i].y + dy * t / length));
        dc.LineTo(int(points[i].x + dx * dashEnd / length), int(points[i].y + dy * dashEnd / length));
      }
      t = dashEnd;
    }
    walked += length;
  }
  dc.SelectObject(old);
}

// The one-pixel line around the rectangle (right and bottom edge included), or around
// the ellipse inscribed in it, filled with the brush.
void FillOutline(CDC& dc, const CRect& r, bool ellipse, CBrush& brush) {
  // Regions leave out their right and bottom edges. For r from 0 to 10 the outer one covers pixels
  // 0 to 10 and the inner one 1 to 9, so the difference is a line one pixel wide.
  CRgn outer, inner, ring;
  if (ellipse) {
    outer.CreateEllipticRgn(r.left, r.top, r.right + 1, r.bottom + 1);
    inner.CreateEllipticRgn(r.left + 1, r.top + 1, r.right, r.bottom);
  } else {
    outer.CreateRectRgn(r.left, r.top, r.right + 1, r.bottom + 1);
    inner.CreateRectRgn(r.left + 1, r.top + 1, r.right, r.bottom);
  }
  if (ring.CombineRgn(&outer, &inner, RGN_DIFF) != ERROR_REGION) dc.FillRgn(&ring, &brush);
}

}  // namespace

// ---- the base ----------------------------------------------------------------------

CEffTool::CEffTool(int id) : m_nId(id) { ToolList().push_back(this); }

CEffTool::~CEffTool() {
  auto& tools = ToolList();
  // The list holds bare pointers, so a tool has to leave it before its memory goes.
  tools.erase(std::remove(tools.begin(), tools.end(), this), tools.end());
}

void CEffTool::SetToolCursor() { ::SetCursor(LoadCursor(IDC_ARROW)); }

void CEffTool::OnLButtonDown(CPictureView* view, UINT, CPoint) {
  // With the capture, moves and the button release reach the view even when the pointer has left
  // it. OnLButtonUp gives it back.
  if (view && view->GetSafeHwnd()) view->SetCapture();
}

void CEffTool::OnLButtonUp(CPictureView*, UINT, CPoint) { ReleaseCapture(); }

HCURSOR CEffTool::ProgramCursor(unsigned id) {
  const HCURSOR cursor = kv::LoadCursorResource(id);
  return cursor ? cursor : IDC_CROSS;
}

HCURSOR CEffTool::ProgramCursor(const char* name) {
  const HCURSOR cursor = kv::LoadCursorResource(std::string(name));
  return cursor ? cursor : IDC_CROSS;
}

// ---- selection and crop: the region tool's mouse ------------------------------------

void CEffSelectTool::OnLButtonDown(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnLButtonDown(view, flags, point);
}
void CEffSelectTool::OnLButtonUp(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnLButtonUp(view, flags, point);
}
void CEffSelectTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnMouseMove(view, flags, point);
}

void CEffSelectTool::OnKeyDown(CPictureView*, UINT key, UINT, UINT) {
  // A held key repeats its key-down message. Without the second test the scroll tool would be
  // stored as its own previous tool, and releasing the space bar could not lead back.
  if (key != VK_SPACE || GetCurrentEffTool() == kScroll) return;
  ScrollTool().SetPreviousTool(GetCurrentEffTool());
  SetCurrentEffTool(kScroll);
  ScrollTool().SetToolCursor();
}

void CEffCropTool::OnLButtonDown(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnLButtonDown(view, flags, point);
}
void CEffCropTool::OnLButtonUp(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnLButtonUp(view, flags, point);
}
void CEffCropTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  RegionTool().OnMouseMove(view, flags, point);
}

// ---- region selection ---------------------------------------------------------------

CRect CSelRgnTool::GetSelectionRect() const {
  // Mode 0 stands for the whole current picture and leaves the stored rectangle untouched. Modes 1
  // and 2 give the stored rectangle, which in mode 2 bounds an ellipse. Without a picture, or in
  // another mode, the result is empty.
  if (m_nMode == 0) {
    const CPictureProject* project = Project();
    const CPictureInfo* picture = project ? project->GetCurrentPicture() : nullptr;
    return picture ? CRect(0, 0, picture->GetWidth(), std::abs(picture->GetHeight())) : CRect(0, 0, 0, 0);
  }
  return m_nMode == 1 || m_nMode == 2 ? m_selection : CRect(0, 0, 0, 0);
}

// Both rectangles are set together, so tracking starts out equal to the selection; the edges may
// be given in either order.
void CSelRgnTool::SetSelectionRect(const CRect& rect) { m_selection = m_tracking = Normalized(rect); }

void CSelRgnTool::SetPictureBounds(const CRect& rect) { m_pictureBounds = Normalized(rect); }

CPoint CSelRgnTool::HandlePoint(const CRect& r, int handle) {
  // Handles run clockwise from 1 at the top-left corner to 8 at the middle of the left side.
  // HitTest, HitCursor and the edge switch in OnMouseMove rely on the same numbers, so they have
  // to change together.
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (handle) {
    case 1: return CPoint(r.left, r.top);
    case 2: return CPoint(cx, r.top);
    case 3: return CPoint(r.right, r.top);
    case 4: return CPoint(r.right, cy);
    case 5: return CPoint(r.right, r.bottom);
    case 6: return CPoint(cx, r.bottom);
    case 7: return CPoint(r.left, r.bottom);
    default: return CPoint(r.left, cy);
  }
}

int CSelRgnTool::GetHandleSizeAt(int zoom) const {
  if (zoom <= 0) return GetHandleSize();
  // Converts the handle size from screen to picture pixels, rounding up and keeping at least 1. A
  // size of 5 becomes 3 at 200 percent, (500 + 199) / 200, and 10 at 50 percent.
  return std::max(1, (GetHandleSize() * 100 + zoom - 1) / zoom);
}

// Returns a handle's number, 0 for the inside, or -1 for a miss. The handles come first because
// they overlap the inside; where they overlap one another in a small selection, the lowest number
// wins. The selection has to be normalised, as PtInRect finds nothing in a reversed rectangle.
int CSelRgnTool::HitTest(const CPoint& point, int halfSize) const {
  const int h = halfSize;
  for (int i = 1; i <= 8; ++i) {
    const CPoint p = HandlePoint(m_selection, i);
    if (CRect(p.x - h, p.y - h, p.x + h, p.y + h).PtInRect(point)) return i;
  }
  return m_selection.PtInRect(point) ? 0 : -1;
}

HCURSOR CSelRgnTool::HitCursor(int hit) {
  // Opposite handles share an arrow; the default covers 4 and 8, the two side handles.
  switch (hit) {
    case 0: return ProgramCursor(1002u);
    case 1:
    case 5: return LoadCursor(IDC_SIZENWSE);
    case 2:
    case 6: return LoadCursor(IDC_SIZENS);
    case 3:
    case 7: return LoadCursor(IDC_SIZENESW);
    default: return LoadCursor(IDC_SIZEWE);
  }
}

// Draws with an XOR pen, so drawing the same rectangle a second time erases it. Calls therefore
// have to come in pairs with m_tracking, zoom and scroll position unchanged in between, or stray
// lines stay on the screen.
void CSelRgnTool::DrawTracker(CPictureView* view) const {
  if (!view || !view->GetSafeHwnd()) return;
  CDC* dc = view->GetDC();
  if (!dc) return;
  CRect r = view->PictureRectToView(m_tracking);
  r.OffsetRect(CPoint(0, 0) - view->GetScrollPosition());
  CPen pen(PS_DOT, 0, RGB(255, 255, 255));
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right, r.top);
  dc->LineTo(r.right, r.bottom);
  dc->LineTo(r.left, r.bottom);
  dc->LineTo(r.left, r.top);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
  view->ReleaseDC(dc);
}

void CSelRgnTool::OnLButtonDown(CPictureView* view, UINT, CPoint point) {
  if ((m_nMode != 1 && m_nMode != 2) || !view) return;
  const CPoint p = view->ViewToPicture(point);
  m_tracking = m_selection;
  m_nDragHandle = HitTest(p, GetHandleSizeAt(view->GetZoom()));
  if (m_nDragHandle < 0) return;
  ::SetCursor(HitCursor(m_nDragHandle));
  // First half of the XOR pair; the next mouse move or the button release erases it.
  DrawTracker(view);
  // Remembers where inside the rectangle it was grabbed, so it doesn't jump to the pointer.
  // Grabbed at (15, 12) with its corner at (10, 10), the offset is (5, 2), and moving to (25, 22)
  // puts the corner at (20, 20).
  if (m_nDragHandle == 0) m_grabOffset = p - m_selection.TopLeft();
}

void CSelRgnTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  CEffTool::OnMouseMove(view, flags, point);
  if ((m_nMode != 1 && m_nMode != 2) || !view) return;
  const CPoint p = view->ViewToPicture(point);
  // With no drag going on, only the cursor changes to show what a press would grab.
  if (m_nDragHandle < 0) {
    if (const int hit = HitTest(p, GetHandleSizeAt(view->GetZoom())); hit >= 0) ::SetCursor(HitCursor(hit));
    return;
  }
  ::SetCursor(HitCursor(m_nDragHandle));
  // Erases the old rectangle, so it has to come before m_tracking changes.
  DrawTracker(view);
  // Resizing starts from the selection as it was at the press and replaces just the dragged edges.
  // An edge may cross its opposite here; the button release puts them in order.
  CRect r = m_selection;
  switch (m_nDragHandle) {
    case 0:
      r = m_tracking;
      r.OffsetRect(p - m_grabOffset - r.TopLeft());
      break;
    case 1: r.left = p.x, r.top = p.y; break;
    case 2: r.top = p.y; break;
    case 3: r.right = p.x, r.top = p.y; break;
    case 4: r.right = p.x; break;
    case 5: r.right = p.x, r.bottom = p.y; break;
    case 6: r.bottom = p.y; break;
    case 7: r.left = p.x, r.bottom = p.y; break;
    default: r.left = p.x; break;
  }
  m_tracking = r;
  DrawTracker(view);
}

void CSelRgnTool::OnLButtonUp(CPictureView* view, UINT flags, CPoint point) {
  CEffTool::OnLButtonUp(view, flags, point);
  if (m_nMode != 1 && m_nMode != 2) return;
  // Erases the last tracking rectangle.
  if (m_nDragHandle >= 0 && view) DrawTracker(view);
  if (view && view->GetSafeHwnd()) {
    // The old outline's area, widened by the handles, is invalidated while m_selection still holds
    // it.
    CRect old = view->PictureRectToView(m_selection);
    old.InflateRect(GetHandleSize(), GetHandleSize());
    old.OffsetRect(CPoint(0, 0) - view->GetScrollPosition());
    view->InvalidateRect(&old, TRUE);
  }
  // A left edge dragged from 10 to 50 past a right edge at 20 ends up as 20 to 50.
  m_selection = m_tracking = Normalized(m_tracking);
  // The callback runs after the new selection is stored, so it can read it through
  // GetSelectionRect.
  if (const auto& apply = kv::photo::GetPhotoEditHost().applyCurrentTool) apply();
  m_nDragHandle = -1;
}

// Paints one step of the moving outline straight into the window. The tick shifts the stripes or
// the dashes, so calls with a growing tick make the outline travel.
void CSelRgnTool::DrawOutline(CPictureView* view, int tick) const {
  if (!view || !view->GetSafeHwnd() || !Project()) return;
  const CRect selection = GetSelectionRect();
  if (selection.IsRectEmpty()) return;
  CDC* dc = view->GetDC();
  if (!dc) return;
  const CPoint scroll = view->GetScrollPosition();
  CRect r = view->PictureRectToView(selection);
  r.OffsetRect(CPoint(0, 0) - scroll);
  CBrush stripes;
  if (MakeOutlineBrush(tick, stripes)) {
    FillOutline(*dc, r, m_nMode == 2, stripes);
  } else {
    std::vector<CPoint> points;
    if (m_nMode == 2) {
      const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
      const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
      // Two segments per pixel of the summed radii, within 16 to 720: radii 60 and 40 give 200.
      // The loop runs up to and including the last step, which closes the curve.
      const int steps = std::clamp(int((rx + ry) * 2), 16, 720);
      for (int i = 0; i <= steps; ++i) {
        const double a = 2 * 3.14159265358979 * i / steps;
        points.emplace_back(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a))));
      }
    } else {
      points = {r.TopLeft(), CPoint(r.right, r.top), r.BottomRight(), CPoint(r.left, r.bottom), r.TopLeft()};
    }
    DrawDashedOutline(*dc, points, tick);
  }
  // The whole-picture mode gets no handles, since the mouse methods ignore it.
  if (m_nMode != 0) {
    for (int i = 1; i <= 8; ++i) {
      const CPoint p = view->PictureToView(HandlePoint(selection, i)) - scroll;
      const CRect handle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
      // Without the stripes the brush was never created, so the handles switch colour every four
      // ticks instead: white for 0 to 3, black for 4 to 7.
      if (stripes.IsValid())
        dc->FillRect(&handle, &stripes);
      else
        dc->FillSolidRect(&handle, (tick / 4) % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
  }
  view->ReleaseDC(dc);
}

// ---- scrolling and the hand ---------------------------------------------------------

void CEffScrollTool::SetToolCursor() { ::SetCursor(m_hCursor); }

void CEffScrollTool::OnLButtonDown(CPictureView* view, UINT, CPoint point) {
  if (!view) return;
  if (view->GetSafeHwnd()) view->SetCapture();
  SetToolCursor();
  m_pressPoint = point;
  m_scrollPos = view->GetScrollPosition();
  m_bDragging = true;
}

void CEffScrollTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  if (GetId() == kHand) CEffTool::OnMouseMove(view, flags, point);
  if (!m_bDragging || !view || !view->GetSafeHwnd()) return;
  // The position moves against the pointer, so the picture follows the hand: dragging 30 pixels to
  // the right lowers x by 30.
  CPoint target = m_scrollPos - (point - m_pressPoint);
  CRect client;
  view->GetClientRect(&client);
  const CSize total = view->GetTotalSize();
  // The lower limit is applied last. If 300 pixels of content lie in a 500 pixel window, the upper
  // limit is -200, and the outer max still gives 0.
  target.x = std::max(0, std::min(target.x, int(total.cx - client.Width())));
  target.y = std::max(0, std::min(target.y, int(total.cy - client.Height())));
  view->ScrollToPosition(target);
  // Read back from the view, so the next step builds on the position it really took.
  m_scrollPos = view->GetScrollPosition();
  view->UpdateSkinScrollBars();
}

void CEffScrollTool::OnLButtonUp(CPictureView*, UINT, CPoint) {
  ReleaseCapture();
  m_bDragging = false;
}

void CEffScrollTool::OnKeyUp(CPictureView*, UINT key, UINT, UINT) {
  // Ends the temporary scrolling begun by CEffSelectTool::OnKeyDown. The id test keeps the hand,
  // when it runs this code, from being left by the space bar.
  if (key != VK_SPACE || GetId() != kScroll) return;
  m_bDragging = false;
  SetCurrentEffTool(m_nPreviousTool);
  if (CEffTool* previous = FindEffTool(m_nPreviousTool)) previous->SetToolCursor();
}

// ---- zoom ---------------------------------------------------------------------------

namespace {
// The high bit says whether the key is down at this moment, whatever messages are still waiting.
bool ShiftHeld() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
}  // namespace

void CEffZoomTool::LoadCursors() {
  m_hPlus = ProgramCursor("CURSOR_ZOOM_PLUS");
  m_hMinus = ProgramCursor("CURSOR_ZOOM_MINUS");
}

void CEffZoomTool::SetToolCursor() { ::SetCursor(GetToolCursor()); }

void CEffZoomTool::OnLButtonDown(CPictureView*, UINT, CPoint) { ::SetCursor(ShiftHeld() ? m_hMinus : m_hPlus); }

void CEffZoomTool::OnLButtonUp(CPictureView* view, UINT, CPoint point) {
  // Shift is read once, so the cursor shown and the zoom direction can't disagree if the key
  // changes meanwhile.
  const bool shift = ShiftHeld();
  ::SetCursor(shift ? m_hMinus : m_hPlus);
  if (!view) return;
  if (shift)
    view->ZoomOut();
  else
    view->ZoomIn(point);
}

void CEffZoomTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  CEffTool::OnMouseMove(view, flags, point);
}

void CEffZoomTool::OnKeyDown(CPictureView*, UINT key, UINT, UINT) {
  m_bShift = ShiftHeld();
  SetToolCursor();
  if (key == VK_ESCAPE) SetCurrentEffTool(kSelect);
}

void CEffZoomTool::OnKeyUp(CPictureView*, UINT, UINT, UINT) {
  m_bShift = ShiftHeld();
  SetToolCursor();
}

// ---- tools with a cursor of their own; the pencil ----------------------------------

void CEffCursorTool::SetToolCursor() { ::SetCursor(m_hCursor); }

void CEffCursorTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  CEffTool::OnMouseMove(view, flags, point);
}

void CEffCursorTool::OnLButtonUp(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  CEffTool::OnLButtonUp(view, flags, point);
}

void CEffPencilTool::OnLButtonDown(CPictureView* view, UINT flags, CPoint point) {
  CEffTool::OnLButtonDown(view, flags, point);
  SetToolCursor();
  // Moves paint only while this is set. The press opens the stroke, and PaintAt is first called by
  // the move that follows.
  m_bDrawing = true;
  kv::PaintStroke stroke;
  stroke.tool = kv::PaintStroke::kPencil;
  stroke.color = PaintColor();
  if (CPictureProject* project = Project()) project->BeginPaintStroke(stroke);
}

void CEffPencilTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  CEffCursorTool::OnMouseMove(view, flags, point);
  CPictureProject* project = Project();
  if (!m_bDrawing || !view || !project) return;
  const CPoint p = view->ViewToPicture(point);
  project->PaintAt(p);
  ShowStamp(view, p);
}

void CEffPencilTool::OnLButtonUp(CPictureView* view, UINT flags, CPoint point) {
  CEffCursorTool::OnLButtonUp(view, flags, point);
  m_bDrawing = false;
}

// ---- clone stamp --------------------------------------------------------------------

void CEffCloneStampTool::LoadCursors() {
  m_hNoSource = ProgramCursor(803u);
  m_hSource = ProgramCursor(1010u);
}

void CEffCloneStampTool::SetToolCursor() { ::SetCursor(m_bSource ? m_hSource : m_hNoSource); }

void CEffCloneStampTool::OnLButtonDown(CPictureView* view, UINT, CPoint point) {
  SetToolCursor();
  // The first click only marks the source and keeps it in m_anchor; painting starts with the next
  // press.
  if (!m_bSource) {
    m_anchor = point;
    m_bSource = true;
    return;
  }
  if (!view) return;
  m_bPainting = true;
  // The way from the painted point to its source, fixed for the whole stroke. With the source at
  // (100, 100) and the press at (140, 110) in the picture it is (-40, -10).
  m_offset = view->ViewToPicture(m_anchor) - view->ViewToPicture(point);
  if (view->GetSafeHwnd()) view->SetCapture();
  kv::PaintStroke stroke;
  stroke.tool = kv::PaintStroke::kCloneStamp;
  stroke.offset = m_offset;
  if (CPictureProject* project = Project()) project->BeginPaintStroke(stroke);
}

void CEffCloneStampTool::OnMouseMove(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  CEffTool::OnMouseMove(view, flags, point);
  CPictureProject* project = Project();
  if (!m_bPainting || !view || !project) return;
  const CPoint p = view->ViewToPicture(point);
  project->PaintAt(p);
  ShowStamp(view, p);
}

void CEffCloneStampTool::OnLButtonUp(CPictureView*, UINT, CPoint) {
  SetToolCursor();
  // The release of the click that marked the source ends here, which keeps the mark for the next
  // press.
  if (!m_bPainting) return;
  ReleaseCapture();
  m_bPainting = false;
  // The source lasts for one stroke; the next click marks a new one.
  m_bSource = false;
}

// ---- eye dropper and fill -----------------------------------------------------------

void CEffEyeDropperTool::OnLButtonDown(CPictureView* view, UINT flags, CPoint point) {
  CEffTool::OnLButtonDown(view, flags, point);
  SetToolCursor();
  // White is the answer when there is no project or view to sample.
  COLORREF color = RGB(255, 255, 255);
  if (const CPictureProject* project = Project(); project && view) color = project->GetPixel(view->ViewToPicture(point));
  PaintColor() = color;
  ToolsChanged();
}

void CEffFillTool::OnLButtonDown(CPictureView* view, UINT flags, CPoint point) {
  SetToolCursor();
  CEffTool::OnLButtonDown(view, flags, point);
  CPictureProject* project = Project();
  if (!project || !project->GetCurrentPicture()) return;
  kv::PaintStroke stroke;
  stroke.tool = kv::PaintStroke::kFill;
  project->BeginPaintStroke(stroke);
  // A fill has no stamps to follow, so the whole view is redrawn at once.
  if (view && view->GetSafeHwnd()) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- the list -----------------------------------------------------------------------

CEffTool* FindEffTool(int id) {
  // Without this a lookup before the tools exist would search an empty or partial list.
  EnsureTools();
  for (CEffTool* tool : ToolList())
    if (tool->GetId() == id) return tool;
  return nullptr;
}

int GetCurrentEffTool() { return CurrentToolId(); }

void SetCurrentEffTool(int id) {
  // Choosing the current tool again changes nothing: the crop set-up below isn't repeated and no
  // callback is made.
  if (id == CurrentToolId()) return;
  CurrentToolId() = id;
  if (CEffTool* tool = FindEffTool(id)) tool->SetToolCursor();
  if (id == CEffTool::kCrop) {
    // From the whole photo the frame starts around the whole photo, not at a rectangle
    // drawn before the whole photo was chosen.
    CSelRgnTool& region = RegionTool();
    // This has to come before SetMode(1): in mode 0 GetSelectionRect gives the whole picture,
    // afterwards it would give the stored rectangle.
    if (const CRect whole = region.GetSelectionRect(); region.GetMode() == 0 && !whole.IsRectEmpty())
      region.SetSelectionRect(whole);
    region.SetMode(1);
    const kv::photo::PhotoEditHost& host = kv::photo::GetPhotoEditHost();
    if (host.setPendingOperation) host.setPendingOperation(std::make_unique<CPictureOperationCrop>());
  }
  // Called last, so the listener finds the new tool and, for crop, the region and pending
  // operation in place.
  ToolsChanged();
}

void LoadEffToolCursors() {
  EnsureTools();
  for (CEffTool* tool : ToolList())
    if (tool->GetId() != CEffTool::kSelect) tool->LoadCursors();
}

CSelRgnTool* GetSelRgnTool() {
  EnsureTools();
  return &RegionTool();
}

COLORREF GetEffPaintColor() { return PaintColor(); }

// Sets the colour without calling toolsChanged, unlike the eye dropper. A pencil stroke takes its
// colour at the press, so a change shows from the next stroke on.
void SetEffPaintColor(COLORREF color) { PaintColor() = color; }
