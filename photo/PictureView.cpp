/*
 * Shows the project's current picture scaled by a percentage, lets the user zoom and scroll it,
 * and writes a copy of it to disk. A new zoom or window size goes through RecalcLayout, which
 * derives the origin, the rulers and the scroll size. Drawing and the coordinate conversions rely
 * on that origin together with the zoom, so a stored zoom has to be laid out before they run.
 * Mouse and key events are handed to whichever tool is current at that moment. Project and tool
 * are looked up afresh on use and may be absent.
 */
#include "photo/PictureView.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/PictureInfo.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PreviewSaveFileDlg.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GdiObjects.h"
#include "ui/XMLScrollViewFrame.h"

IMPLEMENT_DYNAMIC(CPictureView, CXMLScrollView)

namespace {

CPictureProject* ViewProject() { return kv::photo::CurrentPictureProject(); }

// The outline of the region moves every 100 ms.
constexpr UINT_PTR kOutlineTimer = 100;

CEffTool* CurrentTool() { return FindEffTool(GetCurrentEffTool()); }

}  // namespace

// Finds the greatest common divisor by repeated subtraction: zoom 40 leaves 20 in both numbers, so
// the step is 2 device pixels, which show 5 picture pixels. A zoom of 0 has to leave early, as
// subtracting 0 would never end the loop.
int CPictureView::PixelStep(int zoom) {
  if (zoom <= 0) return 1;
  int a = zoom, b = 100;
  while (a != b) (a > b ? a : b) -= (a > b ? b : a);
  return zoom / a;
}

// The 200 added to the picture is the 100 pixel margin on both sides. A 1000 x 800 window and a
// 2000 x 1500 picture give 45 and 47; the smaller one is rounded down to 40 so that both axes fit.
// The result is at least 10, even if the picture is then larger than the window.
int CPictureView::BestFitZoom(const CSize& window, const CSize& picture) {
  const int fx = int(double(window.cx) / double(picture.cx + 200) * 100.0);
  const int fy = int(double(window.cy) / double(picture.cy + 200) * 100.0);
  int zoom = std::min(fx, fy);
  zoom -= zoom % 10;
  return std::max(zoom, 10);
}

void CPictureView::SetZoom(int zoom) {
  if (zoom == m_nZoom) return;
  m_nZoom = zoom;
  RecalcLayout();
}

// Leaves the layout to the caller: until RecalcLayout runs, the origin and the scroll size still
// belong to the old zoom.
void CPictureView::SetZoomAndUpdateBox(int zoom) {
  m_nZoom = zoom;
  if (const auto& changed = kv::photo::GetPhotoEditHost().zoomChanged) changed(zoom);
}

void CPictureView::RecalcLayout() {
  CPictureProject* project = ViewProject();
  if (!project || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CSize size = project->GetPictureSize();
  const int sw = size.cx * m_nZoom / 100;
  const int sh = size.cy * m_nZoom / 100;
  m_origin.x = AxisOrigin(client.Width(), sw);
  m_origin.y = AxisOrigin(client.Height(), sh);
  // The far margin keeps the value from before the rounding below, which moves just the origin.
  m_margin = CSize(m_origin.x, m_origin.y);
  const int step = PixelStep(m_nZoom);
  // Rounded down to a multiple of the step, for example from 131 to 130 at zoom 40. OnDraw widens
  // its box to multiples of the same step, so the box edges fall on whole picture pixels only if
  // the origin is such a multiple too.
  m_origin.x -= m_origin.x % step;
  m_origin.y -= m_origin.y % step;
  if (CXMLScrollViewFrame* frame = GetFrame()) {
    frame->SetRulerOffset(m_origin.x, m_origin.y);
    frame->SetRulerUnitScale(m_nZoom / 100.0, m_nZoom / 100.0);
    // The tick spacing grows as the zoom shrinks, in tens: zoom 40 gives 62, rounded to 60. At
    // zoom 400 the 6 would round to 0, hence the minimum of 10.
    int tick = int(25.0 / (m_nZoom / 100.0));
    tick -= tick % 10;
    if (tick == 0) tick = 10;
    frame->SetRulerZoom(tick, tick);
  }
  SetViewSize(sw + m_origin.x + m_margin.cx, sh + m_origin.y + m_margin.cy);
}

void CPictureView::OnZoomRequest(WPARAM wParam, LPARAM lParam) {
  CPictureProject* project = ViewProject();
  if (!project) return;
  int zoom = int(lParam);
  if (wParam != 0) {
    const size_t index = size_t(wParam - 1);
    // The line number comes from a message, so it is checked before it indexes the table.
    if (index >= std::size(kZoomLevels)) return;
    zoom = kZoomLevels[index];
  }
  if (zoom == kBestFit) {
    CRect window;
    // The window rectangle includes the scroll bars, so the fit does not depend on whether they
    // are showing.
    GetWindowRect(&window);
    zoom = BestFitZoom(CSize(window.Width(), window.Height()), project->GetPictureSize());
  }
  if (zoom <= 0) return;
  SetZoomAndUpdateBox(zoom);
  RecalcLayout();
  Invalidate(TRUE);
}

void CPictureView::OnSize(UINT type, int cx, int cy) {
  CXMLScrollView::OnSize(type, cx, cy);
  // The centring depends on the client size, so the origin is stale after a resize.
  RecalcLayout();
}

LRESULT CPictureView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgSetZoom) {
    OnZoomRequest(wParam, lParam);
    return 0;
  }
  return CXMLScrollView::WindowProc(message, wParam, lParam);
}

// Rounds down to tens before stepping, so 175 goes in to 180 and out to 160. The result is held
// between 10 and 400; at either end the zoom comes back unchanged, which ZoomAbout answers with a
// beep.
int CPictureView::ZoomStep(int zoom, bool in) {
  const int z = zoom - zoom % 10;
  return in ? std::min(z + 10, 400) : std::max(z - 10, 10);
}

void CPictureView::ZoomIn(CPoint clientPoint) { ZoomAbout(ZoomStep(m_nZoom, true), clientPoint); }

void CPictureView::ZoomOut() {
  CRect client;
  GetClientRect(&client);
  ZoomAbout(ZoomStep(m_nZoom, false), CPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2));
}

void CPictureView::ZoomAbout(int zoom, CPoint anchor) {
  if (zoom == m_nZoom) {
    MessageBeep(0xFFFFFFFFu);
    return;
  }
  // Painting is held back because the zoom changes before the scroll position does; the state in
  // between would flash up.
  SetRedraw(FALSE);
  // Must be taken before SetZoom, which replaces both the zoom and the origin used by the
  // conversion.
  const CPoint picture = ViewToPicture(ClientToView(anchor));
  SetZoom(zoom);
  if (const auto& changed = kv::photo::GetPhotoEditHost().zoomChanged) changed(zoom);
  // Scrolling comes after SetZoom has set the new scroll size. With origin 100, no scrolling and
  // the anchor at 300, zoom 40 gives picture point 500; at zoom 50 that point lies at 350, so
  // scrolling to 50 puts it back under the anchor.
  ScrollToPosition(PictureToView(picture) - anchor);
  SetRedraw(TRUE);
  Invalidate(TRUE);
}

// ---- mouse and keys -------------------------------------------------------------------

int CPictureView::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLScrollView::OnCreate(cs) == -1) return -1;
  LoadEffToolCursors();
  SetTimer(kOutlineTimer, 100);
  return 0;
}

void CPictureView::OnLButtonDown(UINT flags, CPoint point) {
  // Without the focus the key messages for the tool would not reach this view.
  SetFocus();
  if (CEffTool* tool = CurrentTool()) tool->OnLButtonDown(this, flags, ClientToView(point));
}

void CPictureView::OnMouseMove(UINT flags, CPoint point) {
  CXMLScrollView::OnMouseMove(flags, point);
  if (CEffTool* tool = CurrentTool()) tool->OnMouseMove(this, flags, ClientToView(point));
}

void CPictureView::OnLButtonUp(UINT flags, CPoint point) {
  if (CEffTool* tool = CurrentTool()) tool->OnLButtonUp(this, flags, point);
  CXMLScrollView::OnLButtonUp(flags, point);
}

void CPictureView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (CEffTool* tool = CurrentTool()) tool->OnKeyDown(this, key, repeat, flags);
  CXMLScrollView::OnKeyDown(key, repeat, flags);
}

void CPictureView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (CEffTool* tool = CurrentTool()) tool->OnKeyUp(this, key, repeat, flags);
  CXMLScrollView::OnKeyUp(key, repeat, flags);
}

BOOL CPictureView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // The tools set their cursors as the mouse moves; the system must not put the arrow back.
  if (CEffTool* tool = CurrentTool(); tool && hitTest == HTCLIENT) {
    tool->SetToolCursor();
    return TRUE;
  }
  // Scroll bars and borders keep their usual cursors.
  return CXMLScrollView::OnSetCursor(wnd, hitTest, message);
}

void CPictureView::OnTimer(UINT_PTR id) {
  if (id != kOutlineTimer) {
    CXMLScrollView::OnTimer(id);
    return;
  }
  const CSelRgnTool* region = GetSelRgnTool();
  // The tick advances only when an outline is drawn, so a hidden view resumes the movement where
  // it stopped.
  if (region->IsTimerActive() && IsWindowVisible()) region->DrawOutline(this, ++m_nOutlineTick);
}

// ---- coordinates --------------------------------------------------------------------

CPoint CPictureView::ClientToView(CPoint point) const { return point + GetScrollPosition(); }

CPoint CPictureView::ViewToClient(CPoint point) const { return point - GetScrollPosition(); }

CPoint CPictureView::ViewToPicture(CPoint point) const {
  if (m_nZoom <= 0) return CPoint(0, 0);
  // Multiplies before dividing, as an integer 100 / zoom would lose the fraction: 100 / 40 would
  // count as 2 instead of 2.5.
  return CPoint((point.x - m_origin.x) * 100 / m_nZoom, (point.y - m_origin.y) * 100 / m_nZoom);
}

CPoint CPictureView::PictureToView(CPoint point) const {
  return CPoint(point.x * m_nZoom / 100 + m_origin.x, point.y * m_nZoom / 100 + m_origin.y);
}

CRect CPictureView::PictureRectToView(const CRect& rect) const {
  // The edges are scaled separately, not the width and height, so rectangles that touch in the
  // picture also touch in the view.
  CRect view(rect.left * m_nZoom / 100, rect.top * m_nZoom / 100, rect.right * m_nZoom / 100,
             rect.bottom * m_nZoom / 100);
  view.OffsetRect(m_origin);
  return view;
}

// ---- saving -------------------------------------------------------------------------

bool CPictureView::CanSavePicture() const {
  const CPictureProject* project = ViewProject();
  const CPictureInfo* picture = project ? project->GetCurrentPicture() : nullptr;
  return g_pExtMgr && picture && picture->IsValid();
}

void CPictureView::SavePictureAs() {
  CPictureProject* project = ViewProject();
  if (!CanSavePicture()) return;
  // Works on a copy, so that scaling and saving leave the project's picture alone. CanSavePicture
  // has already established that there is a project.
  std::unique_ptr<CPictureInfo> picture = project->GetCurrentPictureCopy();
  if (!picture || !picture->IsValid()) return;
  CPreviewSaveFileDlg dialog(g_pExtMgr->GetSaveFilter(false), g_pExtMgr->GetFirstSaveExtension(), this);
  // The height can carry a sign, while the dialog and the aspect ratio need the plain size.
  const int width = picture->GetWidth(), height = std::abs(picture->GetHeight());
  dialog.SetWidth(width);
  dialog.SetHeight(height);
  int size = 0;
  // The colours are counted on a bitmap file built in memory. The count has to reach the dialog
  // before DoModal, since it guides the preselected depth and the question about losing colours.
  const kv::GlobalMemory bmp = picture->CreateGlobalBmpFile(&size);
  dialog.SetColorCount(g_pExtMgr->CountColorsUsed(&bmp, static_cast<unsigned long>(size), "bmp"));
  dialog.SetAspectRatio(height ? double(width) / double(height) : 0.0);
  if (dialog.DoModal() != IDOK) return;
  const auto [newWidth, newHeight] = dialog.GetNewSize(width, height);
  std::unique_ptr<CPictureInfo> scaled;
  if (newWidth != width || newHeight != height)
    scaled = picture->Scale(CSize(newWidth, newHeight), 0, unsigned(dialog.GetMethod()));
  const CPictureInfo* saved = scaled ? scaled.get() : picture.get();
  // A picture that could not be written is said so; the picture stays open as it is.
  if (g_pExtMgr->SaveFile(saved, dialog.GetPathName(), dialog.GetColorDepth(), dialog.GetQuality()) != 1)
    kv::ShowMessage("Das Bild konnte nicht gespeichert werden:\n" + dialog.GetPathName(),
                    kv::MB_OK | kv::MB_ICONWARNING);
}

// ---- display switches ---------------------------------------------------------------

void CPictureView::ToggleGrid() {
  m_bGrid = !m_bGrid;
  Invalidate(TRUE);
}

void CPictureView::ToggleRulers() {
  m_bRulers = !m_bRulers;
  if (CXMLScrollViewFrame* frame = GetFrame()) frame->ShowRulers(!frame->AreRulersShown());
}

// ---- drawing ------------------------------------------------------------------------

void CPictureView::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect box;
  dc->GetClipBox(&box);
  // Whole picture pixels at both ends of the box.
  const int step = PixelStep(m_nZoom);
  box.top -= box.top % step;
  box.left -= box.left % step;
  // The height is measured from the top already moved, so the bottom lands on a multiple of the
  // step as well: at step 2, 131 to 201 becomes 130 to 202.
  if (box.Height() % step) box.bottom += step - box.Height() % step;
  if (box.Width() % step) box.right += step - box.Width() % step;
  // OnEraseBkgnd paints nothing, so the grey around the picture, or in place of a missing one,
  // comes from here.
  dc->FillSolidRect(&box, RGB(197, 196, 195));
  CPictureProject* project = ViewProject();
  const CPictureInfo* picture = project ? project->GetCurrentPicture() : nullptr;
  if (!picture || !picture->IsValid()) return;
  const CSize size(picture->GetWidth(), std::abs(picture->GetHeight()));
  const CRect dest = PictureRectToView(CRect(CPoint(0, 0), size));
  CRect visible;
  if (visible.IntersectRect(dest, box)) picture->DrawVisiblePart(dc, dest, visible, SRCCOPY, false);
  if (m_bGrid) DrawGrid(dc, size);
}

void CPictureView::DrawGrid(CDC* dc, const CSize& picture) const {
  int spacing = 100, style = 0;
  COLORREF color = RGB(132, 130, 132);
  // The defaults above hold when the host supplies no settings.
  if (const auto& settings = kv::photo::GetPhotoEditHost().gridSettings) settings(spacing, style, color);
  const CRect r(m_origin.x, m_origin.y, m_origin.x + int(picture.cx * m_nZoom / 100.0 + 0.5),
                m_origin.y + int(picture.cy * m_nZoom / 100.0 + 0.5));
  // Keeps the gaps of a dotted pen from being filled with the background colour.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // A spacing that scales below one pixel would draw a line at every pixel.
  const int step = std::max(1, spacing * m_nZoom / 100);
  CPen lines(style == 0 ? PS_SOLID : PS_DOT, 1, color);
  CPen* old = dc->SelectObject(&lines);
  for (int x = r.left; x < r.right; x += step) {
    dc->MoveTo(x, r.top);
    dc->LineTo(x, r.bottom);
  }
  for (int y = r.top; y < r.bottom; y += step) {
    dc->MoveTo(r.left, y);
    dc->LineTo(r.right, y);
  }
  // The frame is solid even when the grid lines are dotted.
  CPen border(PS_SOLID, 1, color);
  dc->SelectObject(&border);
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.right, r.top);
  dc->LineTo(r.right, r.bottom);
  dc->LineTo(r.left, r.bottom);
  dc->LineTo(r.left, r.top);
  // Takes the local pens out of the device context before they are destroyed at the end of the
  // method.
  dc->SelectObject(old);
  dc->SetBkMode(oldMode);
}
