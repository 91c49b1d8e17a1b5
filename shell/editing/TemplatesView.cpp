/*
 * Shows the current sheet of the project and turns mouse, key and command input into changes of
 * it. Input goes to the current drawing tool, except while an album item is dragged in, which the
 * view handles itself; changes to the sheet and the selection run as commands of the undo manager.
 * Three coordinate systems meet here: page units, document units (page units plus pageOrigin_) and
 * client pixels (document units scaled by zoom_ and scrolled). The zoom therefore has to be set
 * before the origin and the scroll size are worked out.
 */
#include "shell/editing/TemplatesView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "albums/ClipartItems.h"
#include "albums/CounterType.h"
#include "albums/ImageItems.h"
#include "albums/OutlineItems.h"
#include "albums/TextAlbum.h"
#include "albums/UserData.h"
#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ShapeMetafile.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDraw.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/Geometry.h"
#include "puzzles/DrawCrosswords.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "foundation/Log.h"
#include "shell/editing/DrawTool.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/PaintTools.h"
#include "shell/editing/PolyToolMsgDlg.h"
#include "shell/sheets/NotShownWarning.h"
#include "shell/app/PavrinoApp.h"
#include "ui/XMLScrollViewFrame.h"
#include "platform/ui/Wnd.h"
#include "undo/PlacementCommands.h"
#include "undo/TextCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNCREATE(CTemplatesView, CXMLScrollView)

namespace {

CTemplatesView*& CurrentTemplatesViewSlot() {
  static CTemplatesView* view = nullptr;
  return view;
}

// Remainder with the sign of the dividend, as the snapping wants it.
int SignedRemainder(int value, int divisor) { return value % divisor; }

CEditProjModuleSettings* EditorSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

// Where the outline of an item dragged in was drawn last, in logical units.
CPoint& DragFeedbackPoint() {
  // The point (-1000, -1000) stands for "no outline drawn yet"; OnLButtonUp compares with it and
  // puts it back after each release.
  static CPoint point(-1000, -1000);
  return point;
}

CTemplatesView::DropItemLookup& DropItemLookupSlot() {
  static CTemplatesView::DropItemLookup lookup;
  return lookup;
}

// The item still belongs to the album, so callers copy it or read from it but do not keep or free
// it.
CKVObj* SelectedAlbumItem() {
  const CTemplatesView::DropItemLookup& lookup = DropItemLookupSlot();
  return lookup ? lookup() : nullptr;
}

// A copy of the album panel's item when it is of the kind; the copy is the caller's.
template <class Item>
std::unique_ptr<Item> CopyOfSelectedItem() {
  auto* item = dynamic_cast<Item*>(SelectedAlbumItem());
  if (!item) return nullptr;
  // The clone is owned from the start, so it is freed if the check below finds another kind. The
  // cast is needed because the copy is held as the base type.
  std::unique_ptr<CKVObj> copy(item->Clone());
  if (!dynamic_cast<Item*>(copy.get())) return nullptr;
  return std::unique_ptr<Item>(static_cast<Item*>(copy.release()));
}

// These numbers have to match the cases of MakeDroppedObject. A kind missing here gets no drag
// outline and no drop, and a kind missing there drops nothing.
bool IsDropKind(int kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 9; }

// Preset zoom table: index 1 is the fit value, 2..16 are 10..150.
int ZoomPreset(int index) { return index == 1 ? CTemplatesView::kFitPageZoom : index * 10 - 10; }

}  // namespace

// The newest view becomes the current one.
CTemplatesView::CTemplatesView() { CurrentTemplatesViewSlot() = this; }

CTemplatesView::~CTemplatesView() {
  ClearSelection();
  // A view created later may have taken the slot already; it must stay there when this older one
  // goes.
  if (CurrentTemplatesViewSlot() == this) CurrentTemplatesViewSlot() = nullptr;
}

void CTemplatesView::Register() {
  CInterfaceMgr::RegisterView(kViewName, [] { return new CTemplatesView; });
  // The selection commands act on the project-editing pane's view; a view living
  // without a main window (on its own in a tool) serves itself.
  UndoRedo::SetSelectionTargetLookup([]() -> UndoRedo::CSelectionTarget* {
    // The target is looked up at each call, so a command taken back later reaches the view that
    // exists then and not one that has since been destroyed.
    if (!g_pInterfaceMgr || !g_pInterfaceMgr->GetMainWnd()) return GetCurrent();
    CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
    return group ? group->GetTemplatesView() : nullptr;
  });
}

CTemplatesView* CTemplatesView::GetCurrent() { return CurrentTemplatesViewSlot(); }

// Null when there is no application object or no open project. GetCurrentPage and GetCurrentSheet
// pass that null on, which is why their callers test the result before using it.
CBaseProject* CTemplatesView::GetProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetCurrentProject() : nullptr;
}

CXmlPage* CTemplatesView::GetCurrentPage() {
  CBaseProject* project = GetProject();
  return project ? project->GetCurrentPage() : nullptr;
}

CXmlSheet* CTemplatesView::GetCurrentSheet() {
  CBaseProject* project = GetProject();
  return project ? project->GetCurrentSheet() : nullptr;
}

bool CTemplatesView::HasRoomFor(const CDrawObj& object) {
  const CBaseProject* project = GetProject();
  // The object counts together with its members, so a compound object uses up more than one place.
  // Without a project there is no limit to check.
  return !project || project->HasRoomForObjects(CXmlSheet::CountWithMembers(object));
}

// ---- arithmetic

int CTemplatesView::GreatestCommonDivisor(int a, int b) {
  // Euclid's method on the absolute values: 75 and 100 go through 100, 75 and 75, 25 to 25, 0,
  // which gives 25. If one value is 0, the result is the other.
  a = std::abs(a);
  b = std::abs(b);
  while (b != 0) {
    const int rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

CRect CTemplatesView::SnapToZoomSteps(CRect rect, int zoom) {
  if (zoom < 1) return rect;
  // The step is the smallest number of pixels that matches a whole number of logical units. At
  // zoom 75 the divisor is 25 and the step 3, since 3 pixels are exactly 4 units; at zoom 100 the
  // step is 1 and nothing moves. For a top of 10 and a bottom of 20 at step 3, the top goes to 9,
  // the height becomes 11, and the bottom grows by 1 to 21.
  const int step = zoom / GreatestCommonDivisor(zoom, 100);
  rect.top -= SignedRemainder(rect.top, step);
  const int height = rect.bottom - rect.top;
  if (SignedRemainder(height, step) != 0) rect.bottom += step - SignedRemainder(height, step);
  rect.left -= SignedRemainder(rect.left, step);
  const int width = rect.right - rect.left;
  if (SignedRemainder(width, step) != 0) rect.right += step - SignedRemainder(width, step);
  return rect;
}

int CTemplatesView::FitPageZoom(const CSize& window, const CSize& page) {
  // The smaller of the two ratios wins, so that both directions fit. A window of 800 by 600 and an
  // extent of 1000 by 1200 give 80 and 50, hence zoom 50. The result is cut down to a whole
  // number, never rounded up past the window, and does not go below 10.
  const CSize extent = GetPageExtentWithMargins(page.cx, page.cy);
  if (extent.cx <= 0 || extent.cy <= 0) return 10;
  const double zx = window.cx * 100.0 / extent.cx;
  const double zy = window.cy * 100.0 / extent.cy;
  return std::max(10, int(std::min(zx, zy)));
}

// The division first drops to a multiple of ten, so an odd fit value gets back onto round steps:
// 87 becomes 90, and 90 becomes 100. The step ends at 400.
int CTemplatesView::ZoomInStep(int zoom) { return std::min(400, zoom / 10 * 10 + 10); }

int CTemplatesView::ZoomOutStep(int zoom) { return std::max(10, zoom / 10 * 10 - 10); }

int CTemplatesView::RulerTickStep(int zoom) {
  if (zoom < 1) return 0;
  // Aims at about 25 units on the screen and cuts down to a multiple of ten: zoom 100 gives 25 and
  // so 20, zoom 50 gives 50. The guard keeps a zoom of 0 out of the division.
  return int(25.0 / (zoom / 100.0)) / 10 * 10;
}

int CTemplatesView::ZoomFromRequest(WPARAM index, LPARAM percent) {
  // A preset index takes precedence and the percentage counts only with index 0. An index above 16
  // yields 0, which OnSetZoomMsg takes as nothing to do.
  if (index != 0) return index <= 16 ? ZoomPreset(int(index)) : 0;
  if (percent == kFitPageZoom) return kFitPageZoom;
  return int(std::clamp<LPARAM>(percent, kMinZoom, kMaxZoom));
}

// ---- zoom and placement

void CTemplatesView::SetZoom(int percent) {
  // bestView_ takes over fitting_, so a zoom set outside a fit ends the best view and OnSize stops
  // refitting the page. The zoom box is updated only when the pane shows this very view.
  zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
  bestView_ = fitting_;
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent(); group && group->GetTemplatesView() == this)
    group->UpdateZoomCombo();
}

void CTemplatesView::ZoomIn() { ApplyZoom(ZoomInStep(zoom_)); }

void CTemplatesView::ZoomOut() { ApplyZoom(ZoomOutStep(zoom_)); }

void CTemplatesView::ApplyZoom(int percent) {
  CXmlPage* page = GetCurrentPage();
  if (!page) return;
  // SetZoom has to come before UpdatePageOrigin, which derives the margins, the ruler scale and
  // the document size from zoom_.
  SetScrollSizes(MM_TEXT, page->GetSize());
  SetZoom(percent);
  UpdatePageOrigin();
  InvalidateAll(true);
}

LRESULT CTemplatesView::OnSetZoomMsg(WPARAM index, LPARAM percent) {
  int zoom = ZoomFromRequest(index, percent);
  CXmlPage* page = GetCurrentPage();
  if (zoom == 0 || !page) return 0;
  const bool whole = zoom == kFitPageZoom;
  CRect window;
  GetWindowRect(&window);
  if (whole) zoom = FitPageZoom(window.Size(), page->GetSize());
  // fitting_ is set just around ApplyZoom: SetZoom reads it to mark the best view, and OnSize
  // reads it so that a size change arriving meanwhile does not start another fit.
  fitting_ = whole;
  ApplyZoom(zoom);
  fitting_ = false;
  // The page shown whole (a project opened, the window's size changed): the tool windows
  // leave it free. When the page leaves no margin with room for them, it is shown whole a
  // little smaller, with room for the widest of them on either side.
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  if (!whole || !group || group->GetTemplatesView() != this || group->KeepToolWindowsOffTheSheet()) return 0;
  // The window has to be wider than both margins together, or no width would be left for the page.
  // With a width of 1200 and a margin of 150 the page is fitted into 900.
  if (const int margin = group->ToolWindowMarginWidth(); margin > 0 && window.Width() > 2 * margin) {
    // The page gives up at most a third of its size for that room: in a small window (the
    // main window near its smallest size) it stays as large as the view allows, and the
    // tool windows stay where they are.
    const int roomy = FitPageZoom(CSize(window.Width() - 2 * margin, window.Height()), page->GetSize());
    // Whole-number form of "less than two thirds": for zoom 90 a roomy value of 59 is refused (177
    // < 180), while 60 is taken.
    if (roomy * 3 < zoom * 2) return 0;
    fitting_ = true;
    ApplyZoom(roomy);
    fitting_ = false;
    group->KeepToolWindowsOffTheSheet();
  }
  return 0;
}

void CTemplatesView::UpdatePageOrigin() {
  CXmlPage* page = GetCurrentPage();
  if (!page) return;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  // The client area in logical units: 1000 pixels at zoom 50 are 2000 units.
  const int w = int(client.Width() * 100.0 / zoom_);
  const int h = int(client.Height() * 100.0 / zoom_);
  const CSize size = page->GetSize();
  int rightMargin = 100;
  // The page is centred only when at least 100 units stay free on either side; otherwise it starts
  // at 100 and the view scrolls. With 2000 units, a page 1000 wide starts at 500, while one 1900
  // wide starts at 100.
  if (w - 200 < size.cx) {
    pageOrigin_.x = 100;
  } else {
    pageOrigin_.x = rightMargin = (w - size.cx) / 2;
  }
  if (h - 200 < size.cy) {
    pageOrigin_.y = bottomMargin_ = 100;
  } else {
    pageOrigin_.y = bottomMargin_ = (h - size.cy) / 2;
  }
  if (CXMLScrollViewFrame* frame = GetFrame()) {
    // The ruler offset is in pixels, so the origin is scaled by the zoom: 500 units at zoom 50 are
    // 250 pixels.
    frame->SetRulerOffset(pageOrigin_.x * zoom_ / 100, pageOrigin_.y * zoom_ / 100);
    frame->SetRulerUnitScale(zoom_ / 100.0, zoom_ / 100.0);
    const int tick = RulerTickStep(zoom_);
    frame->SetRulerZoom(tick, tick);
  }
  // Page plus both margins. For a centred page this comes to the client size, apart from rounding,
  // so there is nothing to scroll.
  SetDocSize(size.cx + pageOrigin_.x + rightMargin, size.cy + pageOrigin_.y + bottomMargin_);
}

void CTemplatesView::SetDocSize(int cx, int cy) { SetViewSize(cx * zoom_ / 100, cy * zoom_ / 100); }

void CTemplatesView::OnSize(UINT type, int cx, int cy) {
  CXMLScrollView::OnSize(type, cx, cy);
  ShowScrollBar(SB_BOTH, FALSE);
  // The base class has just handled the new size and the standard bars are hidden, so the skinned
  // ones are brought up to date here.
  UpdateSkinScrollBars();
  // A page at best view stays whole as the window changes its size (a card opened in the
  // restored window, which is then maximised, fills the larger view as a new one does).
  // A view hidden behind another mode's pane waits until it shows again.
  if (bestView_ && !fitting_ && cx > 0 && cy > 0 && IsWindowVisible() && GetCurrentPage()) OnSetZoomMsg(0, kFitPageZoom);
}

// ---- coordinates

void CTemplatesView::OnPrepareDC(CDC* dc) {
  CXMLScrollView::OnPrepareDC(dc);
  // The mapping mode has to be set before the extents, because Windows ignores extents in MM_TEXT.
  // A ratio of zoom_ to 100 turns 200 logical units at zoom 50 into 100 pixels.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetViewportExt(zoom_, zoom_);
  dc->SetWindowExt(100, 100);
}

// The conversions use a client context prepared as for painting.
template <class Convert>
static void ConvertWithViewDC(CTemplatesView* view, CDC* dc, Convert convert) {
  // Without a window there is no context and the value passed in stays as it was, unconverted.
  // Otherwise the context is given back right after the conversion.
  if (!dc) return;
  convert(dc);
  view->ReleaseDC(dc);
}

void CTemplatesView::DocToClientPoint(CPoint& point) {
  ConvertWithViewDC(this, GetPreparedDC(), [&](CDC* dc) { dc->LPtoDP(&point); });
}

void CTemplatesView::DocToClientRect(CRect& rect) {
  ConvertWithViewDC(this, GetPreparedDC(), [&](CDC* dc) { dc->LPtoDP(&rect); });
  rect.NormalizeRect();
}

void CTemplatesView::ClientToDocPoint(CPoint& point) {
  ConvertWithViewDC(this, GetPreparedDC(), [&](CDC* dc) { dc->DPtoLP(&point); });
}

void CTemplatesView::ClientToDocRect(CRect& rect) {
  ConvertWithViewDC(this, GetPreparedDC(), [&](CDC* dc) { dc->DPtoLP(&rect); });
}

// Takes page units, as objects store them, and not document units: the page origin is added first,
// then zoom and scrolling are applied. The origin must not be added by the caller as well.
CRect CTemplatesView::PageToClientRect(const CRect& pageRect) {
  CRect rect = pageRect;
  rect.OffsetRect(pageOrigin_);
  DocToClientRect(rect);
  return rect;
}

// ---- drawing

void CTemplatesView::OnDraw(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  // The few extra units cover lines and rounding at the edge of the area to be repainted. Nothing
  // is drawn left of or above the document's start, so negative edges are cut to 0.
  clip.InflateRect(3, 3);
  clip.left = std::max(0, int(clip.left));
  clip.top = std::max(0, int(clip.top));
  DrawPage(dc, clip);
}

void CTemplatesView::DrawPage(CDC* target, const CRect& logicalRect) {
  CRect deviceRect = logicalRect;
  // The same area in client pixels; it sets the size of the bitmap and the place where the
  // finished picture is copied to.
  DocToClientRect(deviceRect);

  CDC memoryDc;
  CBitmap bitmap;
  CBitmap* oldBitmap = nullptr;
  CDC* dc = target;
  // If the area is empty or the context or bitmap cannot be created, dc stays the target and
  // everything is drawn straight to it.
  const bool offscreen = deviceRect.Width() > 0 && deviceRect.Height() > 0 && memoryDc.CreateCompatibleDC(target) &&
                         bitmap.CreateCompatibleBitmap(target, deviceRect.Width(), deviceRect.Height());
  if (offscreen) {
    // The memory context gets the same mapping as the screen, then its origin is shifted so that
    // the top left corner of the repainted area falls on pixel 0, 0 of the bitmap. The drawing
    // code below can thus use the same coordinates on either context.
    OnPrepareDC(&memoryDc);
    oldBitmap = memoryDc.SelectObject(&bitmap);
    memoryDc.OffsetViewportOrg(-deviceRect.left, -deviceRect.top);
    memoryDc.IntersectClipRect(&logicalRect);
    dc = &memoryDc;
  }

  dc->FillSolidRect(&logicalRect, kDeskColor);
  // From here on drawing is in page units: with an origin of 100, page position 0 lands where
  // document position 100 is. The clip is moved the other way to match.
  const CPoint oldOrigin = dc->SetWindowOrg(-pageOrigin_.x, -pageOrigin_.y);
  CRect pageClip = logicalRect;
  pageClip.OffsetRect(-pageOrigin_.x, -pageOrigin_.y);

  CXmlPage* page = GetCurrentPage();
  CXmlSheet* sheet = GetCurrentSheet();
  if (page && sheet) {
    const CSize size = page->GetSize();
    const int w = size.cx, h = size.cy;
    CEditProjModuleSettings* settings = EditorSettings();
    const COLORREF paper = settings ? settings->GetEditBkColor() : CEditProjModuleSettings::GetDefaultEditBkColor();
    dc->FillSolidRect(0, 0, w, h, paper);

    CPen framePen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&framePen);
    const POINT frame[] = {{-1, -2}, {-1, h + 1}, {w + 1, h + 1}, {w + 1, -3}, {-3, -2}};
    dc->Polyline(frame, 5);
    CPen shadowPen(PS_SOLID, 2, RGB(0x88, 0x88, 0x88));
    dc->SelectObject(&shadowPen);
    const POINT shadow[] = {{1, h + 3}, {w + 3, h + 3}, {w + 3, 1}};
    dc->Polyline(shadow, 3);
    dc->SelectObject(oldPen);

    // The product's shape clips the side; the back of a sheet shows it mirrored.
    CBaseProject* project = GetProject();
    auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
    const bool backSide = page->GetCurrentSheetIndex() == 1;
    bool clipped = false;
    if (category && category->HasShape()) {
      const CSize viewport = dc->GetViewportExt(), window = dc->GetWindowExt();
      // The region is needed in pixels, not units: a page 1000 wide at zoom 50 asks for a region
      // 500 wide. A negative width stands for the mirrored shape of the back. The category keeps
      // the region for a size, so it is built only when that size is not there yet.
      CSize pixels(window.cx ? w * viewport.cx / window.cx : 0, window.cy ? h * viewport.cy / window.cy : 0);
      if (backSide) pixels.cx = -pixels.cx;
      if (!category->HasShapeRegion(pixels)) category->BuildShapeRegion(pixels, 0xFFFFFF);
      if (CRgn* shape = category->GetShape()->GetRegion(pixels)) {
        // Clip regions are in device pixels and ignore the mapping, so the page corner is
        // converted first. The shift is done on a copy, because the category's own region is used
        // again for the next painting.
        CPoint corner(0, 0);
        dc->LPtoDP(&corner);
        CRgn placed;
        placed.CopyRgn(shape);
        placed.OffsetRgn(corner.x, corner.y);
        dc->SelectClipRgn(&placed);
        clipped = true;
      }
    }

    SheetDrawOptions options;
    options.dc = dc;
    options.clip = pageClip;
    options.outlinePlaceholders = true;
    const bool showGuides = !g_pInterfaceMgr || g_pInterfaceMgr->IsShowGuideObjects();
    options.skipGuides = !showGuides;
    sheet->Draw(options);
    // Texts longer than their frames show a mark on the screen, not on paper.
    for (const auto& object : sheet->GetObjectList())
      if (auto* text = dynamic_cast<CDrawText*>(object.get()); text && !dynamic_cast<CDrawRoundText*>(text))
        text->DrawCutMark(dc);

    // The clip ends here so that handles, centre crosses and the contour also show where they
    // reach beyond the product's shape.
    if (clipped) dc->SelectClipRgn(nullptr);

    // The rotation handle is drawn only for a single selected object.
    const bool withRotation = selection_.size() == 1;
    for (CDrawObj* object : selection_) {
      if (object->IsGuide() && !showGuides) continue;
      object->DrawHandles(dc, withRotation);
      object->DrawCenterCross(dc);
    }
    if (category) {
      // Type 13 prints its odd pages as backs: their contour shows mirrored too.
      const CPrjType* type = category->GetPrjType();
      const bool oddPageOfType13 = type && type->GetId() == 13 && project->GetCurrentPageIndex() % 2 == 1;
      category->DrawContour(dc, page->GetUnitId(), CRect(0, 0, w, h), backSide || oddPageOfType13);
    }
  }
  // DrawGrid adds the page origin itself, so the context has to be back in document units before
  // it runs.
  dc->SetWindowOrg(oldOrigin);

  if (page && sheet) {
    CEditProjModuleSettings* settings = EditorSettings();
    if (settings && settings->IsGridVisible()) DrawGrid(dc);
  }

  if (offscreen) {
    // Both contexts go back to plain pixels, so that the bitmap is copied one to one and not
    // scaled again. The target keeps this pixel mapping afterwards; a caller that goes on drawing
    // has to prepare it anew.
    target->SetViewportOrg(0, 0);
    target->SetMapMode(MM_TEXT);
    memoryDc.SetViewportOrg(0, 0);
    memoryDc.SetWindowOrg(0, 0);
    memoryDc.SetMapMode(MM_TEXT);
    target->BitBlt(deviceRect.left, deviceRect.top, deviceRect.Width(), deviceRect.Height(), &memoryDc, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected, so the old one goes back before the
    // destructors run.
    memoryDc.SelectObject(oldBitmap);
  }
}

void CTemplatesView::DrawGrid(CDC* dc) {
  CXmlPage* page = GetCurrentPage();
  if (!page) return;
  const CSize size = page->GetSize();
  const CRect grid(pageOrigin_.x, pageOrigin_.y, pageOrigin_.x + size.cx, pageOrigin_.y + size.cy);
  CEditProjModuleSettings* settings = EditorSettings();
  const COLORREF color = settings ? settings->GetGridColor() : CGridModuleSettings::GetDefaultGridColor();
  const int style = settings ? settings->GetGridStyle() : 0;
  const int spacing = settings ? settings->GetGridSpacing() : CGridModuleSettings::GetDefaultGridSpacing();

  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen linePen(style == 0 ? PS_SOLID : PS_DOT, 1, color);
  CPen* oldPen = dc->SelectObject(&linePen);
  // A spacing below 1 would never end the loops: only the outline then.
  if (spacing >= 1) {
    // Lines start at the page's left edge and stop short of the right one: with an origin of 100,
    // a page 1000 wide and a spacing of 250 they stand at 100, 350, 600 and 850. The outline below
    // closes the right and bottom edges.
    for (int x = grid.left; x < grid.right; x += spacing) {
      dc->MoveTo(x, grid.top);
      dc->LineTo(x, grid.bottom);
    }
    for (int y = grid.top; y < grid.bottom; y += spacing) {
      dc->MoveTo(grid.left, y);
      dc->LineTo(grid.right, y);
    }
  }
  CPen outlinePen(PS_SOLID, 1, color);
  // The outline is solid even with a dotted grid. Selecting its pen also frees linePen, which must
  // not be selected when it is destroyed.
  dc->SelectObject(&outlinePen);
  const POINT outline[] = {{grid.left, grid.top}, {grid.right, grid.top}, {grid.right, grid.bottom},
                           {grid.left, grid.bottom}, {grid.left, grid.top}};
  dc->Polyline(outline, 5);
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
}

void CTemplatesView::ToggleRulers() {
  rulersShown_ = !rulersShown_;
  if (CXMLScrollViewFrame* frame = GetFrame()) frame->ShowRulers(rulersShown_);
}

void CTemplatesView::OnToggleGrid() {
  if (CEditProjModuleSettings* settings = EditorSettings()) settings->SetGridVisible(!settings->IsGridVisible());
  InvalidateAll(true);
}

// ---- invalidation

void CTemplatesView::InvalidateClient(const CRect& rect, bool erase) {
  if (GetSafeHwnd()) InvalidateRect(&rect, erase ? TRUE : FALSE);
}

void CTemplatesView::InvalidateAll(bool erase) {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  InvalidateClient(client, erase);
}

void CTemplatesView::InvalidateDrawObj(CDrawObj* object) {
  if (!object) return;
  CRect main = object->GetExtentWithShadow();
  main.NormalizeRect();
  // Half of the border lies outside the rectangle, so that half is added, rounded, plus 2 for
  // safety: a border of 5 gives 3 + 2 = 5 units.
  const int inflate = int(object->GetBorderWidth() / 2.0 + 0.5) + 2;
  main.InflateRect(inflate, inflate);
  main = PageToClientRect(main);

  // Handles stick out of the object's own area, so each gets its own small rectangle. This works
  // only while the object is still selected, which is why DeselectDrawObj calls here before
  // removing it.
  if (IsSelected(object)) {
    for (int i = 1; i <= object->GetHandleCount(); ++i) {
      const CPoint p = object->GetHandle(i);
      InvalidateClient(PageToClientRect(CRect(p.x - 4, p.y - 4, p.x + 9, p.y + 9)), false);
    }
    // Handle 9 is the rotation handle and handle 10 the one for the corners of a round rectangle;
    // both can lie away from the frame and are treated apart from the numbered loop.
    const CPoint rotation = object->GetHandle(9);
    if (object->CanRotate())
      InvalidateClient(PageToClientRect(CRect(rotation.x - 10, rotation.y - 10, rotation.x + 10, rotation.y + 10)),
                       false);
    auto* shape = dynamic_cast<CDrawRect*>(object);
    if (shape && shape->IsRoundRect()) {
      const CPoint corner = object->GetHandle(10);
      InvalidateClient(PageToClientRect(CRect(corner.x - 20, corner.y - 20, corner.x + 20, corner.y + 20)), false);
    }
    if (!dynamic_cast<CDrawPoly*>(object))
      InvalidateClient(PageToClientRect(CRect(rotation.x - 20, rotation.y - 20, rotation.x + 20, rotation.y + 20)),
                       false);
  }
  // The area is widened to whole zoom steps, so that its edges fall on whole logical units when it
  // is painted.
  InvalidateClient(SnapToZoomSteps(main, zoom_), false);
}

void CTemplatesView::OnUpdate(CWnd*, LPARAM hint, const std::vector<CDrawObj*>* objects) {
  // The hint selects what is redrawn: 0 the whole view, 1 the objects given, 2 those or else the
  // selection, 4 the joint area of the selected ones among them. Hint 3 goes further and deselects
  // the objects given.
  switch (hint) {
    case 0:
      InvalidateAll(false);
      break;
    case 1:
      if (objects)
        for (CDrawObj* object : *objects) InvalidateDrawObj(object);
      break;
    case 2: {
      const std::vector<CDrawObj*> list = objects ? *objects : selection_;
      for (CDrawObj* object : list) InvalidateDrawObj(object);
      break;
    }
    case 3: {
      // The view's own selection is refused, because the commands take objects out of the very
      // list the loop would be walking. DeselectAll copies the list for the same reason.
      if (!objects || objects == &selection_ || !g_pUndoManager) break;
      g_pUndoManager->BeginGroup();
      for (CDrawObj* object : *objects) {
        InvalidateDrawObj(object);
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, true));
      }
      g_pUndoManager->EndGroup();
      break;
    }
    case 4: {
      const std::vector<CDrawObj*>& list = objects ? *objects : selection_;
      CRect united;
      for (CDrawObj* object : list)
        if (IsSelected(object)) united.UnionRect(united, object->GetRect());
      // With nothing selected the joint area is empty and nothing needs redrawing.
      if (united.IsRectEmpty()) break;
      InvalidateClient(PageToClientRect(united), true);
      break;
    }
    default:
      break;
  }
}

// ---- selection

bool CTemplatesView::IsSelected(const CObject* object) const { return selected_.count(object) != 0; }

bool CTemplatesView::IsSelectionAllText() const {
  // An empty selection answers true, so a caller that needs an actual text has to check the count
  // too.
  return std::all_of(selection_.begin(), selection_.end(), [](const CDrawObj* o) {
    return o->IsKindOf(RUNTIME_CLASS(CDrawText)) || o->IsKindOf(RUNTIME_CLASS(CDrawTextInfo));
  });
}

bool CTemplatesView::IsSelectionKindOf(const CRuntimeClass* cls) const {
  // The head of the selection answers for it, as for the commands that act on it.
  return !selection_.empty() && selection_.front() && cls && selection_.front()->IsKindOf(cls);
}

void CTemplatesView::SelectDrawObj(CDrawObj* object, bool add) {
  // In a batch the whole view is redrawn at its end; walking the selection for each
  // object would make selecting many objects grow with the square of their number.
  const bool drawNow = selectionBatch_ == 0;
  // The area of the former selection is marked before the list changes; afterwards it could no
  // longer be worked out.
  if (drawNow) OnUpdate(nullptr, 4, nullptr);
  if (!add) {
    if (drawNow) OnUpdate(nullptr, 2, nullptr);
    DeselectAll(false);
  }
  // The set refuses an object that is already selected, so it never stands in selection_ twice. A
  // null object with `add` false just clears the selection.
  if (object && selected_.insert(object).second) {
    selection_.push_back(object);
    if (drawNow) {
      InvalidateDrawObj(object);
      OnUpdate(nullptr, 4, nullptr);
    }
  }
  if (!drawNow) return;
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent()) group->UpdateAlignToolWnd();
}

void CTemplatesView::DeselectDrawObj(CDrawObj* object) {
  // Removing an object that is not selected does nothing, which also guarantees that the search
  // below finds it. The search runs from the end, and base() points one past the element found,
  // hence the step back.
  if (!IsSelected(object)) return;
  const bool drawNow = selectionBatch_ == 0;
  if (drawNow) InvalidateDrawObj(object);
  // Taking back a step deselects the objects it selected in reverse order: the one to go
  // is mostly the last of the list.
  selection_.erase(std::prev(std::find(selection_.rbegin(), selection_.rend(), object).base()));
  selected_.erase(object);
  if (!drawNow) return;
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent()) group->UpdateAlignToolWnd();
}

void CTemplatesView::EndSelectionBatch() {
  // Batches can be nested and only the outermost redraws: with two open, the first call takes the
  // counter to 1 and returns, the second takes it to 0 and repaints the view.
  if (selectionBatch_ > 0 && --selectionBatch_ > 0) return;
  InvalidateAll(true);
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent()) group->UpdateAlignToolWnd();
}

void CTemplatesView::DeselectAll(bool now) {
  if (selection_.empty() || !g_pUndoManager) return;
  // Inside a caller's group the commands join it.
  const bool opened = !g_pUndoManager->IsGroupOpen() && g_pUndoManager->BeginGroup();
  // The loop runs over a copy, since each command removes its object from selection_.
  const std::vector<CDrawObj*> selected = selection_;
  // From the last one on, so that each leaves the end of the list (and taking the step
  // back selects them again in their order).
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(*it, true), now);
  if (opened) g_pUndoManager->EndGroup();
}

void CTemplatesView::SelectAll() {
  CXmlSheet* sheet = GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  // A side may hold tens of thousands of objects: the view is redrawn once, at the end.
  SelectionBatch batch(*this);
  // Deselecting and selecting form one undo step; DeselectAll finds the group open and does not
  // start its own.
  g_pUndoManager->BeginGroup();
  DeselectAll(false);
  for (const auto& object : sheet->GetObjectList()) {
    if (!object) continue;
    // A crossword is selected through its two tables.
    if (auto* crossword = dynamic_cast<CDrawCrosswords*>(object.get())) {
      // Either table may be missing, so each is checked before it is selected.
      for (CDrawObj* table : {static_cast<CDrawObj*>(crossword->GetHintsTable()), static_cast<CDrawObj*>(crossword->GetDefsTable())})
        if (table) {
          g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(table, true));
          InvalidateDrawObj(table);
        }
      continue;
    }
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(object.get(), true));
    InvalidateDrawObj(object.get());
  }
  g_pUndoManager->EndGroup();
}

void CTemplatesView::SelectInRect(CRect clientRect, bool add) {
  CXmlSheet* sheet = GetCurrentSheet();
  if (!g_pUndoManager) return;
  g_pUndoManager->BeginGroup();
  if (!add) DeselectAll(false);
  // The rubber band comes in client pixels but objects are tested in page units: first zoom and
  // scrolling are taken out, then the page origin.
  ClientToDocRect(clientRect);
  clientRect.OffsetRect(-pageOrigin_.x, -pageOrigin_.y);
  if (sheet) {
    for (const auto& object : sheet->GetObjectList())
      if (object && object->IntersectsVisible(clientRect))
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(object.get(), true));
  }
  g_pUndoManager->EndGroup();
}

// ---- window

int CTemplatesView::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLScrollView::OnCreate(cs) == -1) return -1;
  CDrawTool::LoadAllCursors();
  return 0;
}

void CTemplatesView::OnNcDestroy() {
  // This is the last message a window gets, so whatever still refers to the view lets go of it
  // here, before the base class finishes the window off.
  ClearSelection();
  if (CEyeDropperTool* dropper = CEyeDropperTool::Find()) dropper->ResetTargetWnd(this);
  if (CurrentTemplatesViewSlot() == this) CurrentTemplatesViewSlot() = nullptr;
  CXMLScrollView::OnNcDestroy();
}

LRESULT CTemplatesView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The view's own messages are answered here and do not reach the base class.
  if (message == kMsgSetZoom) return OnSetZoomMsg(wParam, lParam);
  if (message == kMsgEyeDropperColor) return OnEyeDropperColor(wParam, lParam);
  return CXMLScrollView::WindowProc(message, wParam, lParam);
}

// ---- page objects being dragged

CDC* CTemplatesView::GetPreparedDC() {
  // Whoever gets a context from here has to give it back with ReleaseDC. Null means that there is
  // no window or no context.
  if (!GetSafeHwnd()) return nullptr;
  CDC* dc = GetDC();
  if (dc) OnPrepareDC(dc);
  return dc;
}

CDC* CTemplatesView::GetTrackerDC() { return GetPreparedDC(); }

void CTemplatesView::ReleaseTrackerDC(CDC* dc) {
  if (dc) ReleaseDC(dc);
}

// ---- mouse

void CTemplatesView::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  // With the capture the view gets the moves and the release even when the pointer leaves the
  // window. CancelGesture also takes it as a sign that a gesture is running.
  SetCapture();
  // The tool receives the press in document units, not in pixels.
  ClientToDocPoint(point);
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnLButtonDown(this, flags, point);
}

void CTemplatesView::InvertDragFeedback(const CPoint& p) {
  CDC* dc = GetPreparedDC();
  if (!dc) return;
  CPen pen(PS_DOT, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  // XOR drawing undoes itself: the same rectangle drawn twice restores the pixels. The outline can
  // so be moved without repainting the page, as long as each drawing is paired with a second one
  // at the same place or a repaint.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  dc->Rectangle(p.x - dragHalfWidth_, p.y - dragHalfHeight_, p.x + dragHalfWidth_, p.y + dragHalfHeight_);
  dc->SetROP2(oldRop);
  if (oldBrush) dc->SelectObject(static_cast<CBrush*>(oldBrush));
  dc->SelectObject(oldPen);
  ReleaseDC(dc);
}

void CTemplatesView::OnMouseMove(UINT flags, CPoint point) {
  CXMLScrollView::OnMouseMove(flags, point);
  ClientToDocPoint(point);
  if (GetCapture() == this && IsDropKind(dragKind_)) {
    // The first call removes the outline from its last place and the second draws it at the new
    // one. On the first move the last place is (-1000, -1000), where no outline was drawn before.
    InvertDragFeedback(DragFeedbackPoint());
    InvertDragFeedback(point);
    DragFeedbackPoint() = point;
    return;
  }
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnMouseMove(this, flags, point);
}

void CTemplatesView::OnLButtonUp(UINT flags, CPoint point) {
  if (dragKind_ == 0) {
    EndDrag();
    if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnLButtonUp(this, flags, point);
    ReleaseCapture();
    tracking_ = false;
  } else if (IsDropKind(dragKind_)) {
    tracking_ = false;
    // The kind is copied first because EndDrag sets dragKind_ back to 0.
    const int kind = dragKind_, halfWidth = dragHalfWidth_, halfHeight = dragHalfHeight_;
    EndDrag();
    CPoint logical = point;
    ClientToDocPoint(logical);
    // The drop point is the centre. Let go at 500, 400 with half sizes 50 and 30, the rectangle is
    // 450, 370 to 550, 430; with a page origin of 100 that is 350, 270 to 450, 330 on the page.
    CRect drop(logical.x - halfWidth, logical.y - halfHeight, logical.x + halfWidth, logical.y + halfHeight);
    CRect client;
    GetClientRect(&client);
    std::unique_ptr<CDrawObj> object;
    // Let go outside the view, nothing is created, but the outline is still cleaned up below.
    if (client.PtInRect(point)) {
      CRect pageRect = drop;
      pageRect.OffsetRect(-pageOrigin_.x, -pageOrigin_.y);
      // An item let go near the sheet's edge lands wholly on the sheet, where it prints.
      if (const CXmlSheet* sheet = GetCurrentSheet())
        pageRect = kv::KeepInside(pageRect, CRect(CPoint(0, 0), sheet->GetSize()));
      object = MakeDroppedObject(kind, pageRect);
    }
    // The outline goes whether anything lands or not.
    CRect outline = drop;
    DocToClientRect(outline);
    outline.InflateRect(1, 1);
    InvalidateClient(outline, false);
    // The last outline drawn can lie elsewhere than the release point, so its area is repainted as
    // well, unless no move was seen.
    if (DragFeedbackPoint() != CPoint(-1000, -1000)) {
      CRect last(DragFeedbackPoint().x - halfWidth, DragFeedbackPoint().y - halfHeight,
                 DragFeedbackPoint().x + halfWidth, DragFeedbackPoint().y + halfHeight);
      DocToClientRect(last);
      last.InflateRect(1, 1);
      InvalidateClient(last, false);
    }
    CXmlSheet* sheet = GetCurrentSheet();
    if (object && sheet && g_pUndoManager && HasRoomFor(*object)) {
      // The command takes over ownership, so the plain pointer is kept for selecting and
      // redrawing. If there is no room, the object is freed at the end of this function.
      CDrawObj* placed = object.get();
      // The new object alone ends up selected; one undo step takes it away again.
      g_pUndoManager->BeginGroup();
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(object)), true);
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(placed, false), true);
      g_pUndoManager->EndGroup();
      // A user data field takes the size of its text instead of the outline's. This is done
      // directly, after the group is closed, and is no undo step of its own.
      if (auto* field = dynamic_cast<CDrawUserData*>(placed)) field->SetRect(field->CalcTextRect());
      InvalidateDrawObj(placed);
    }
  }
  DragFeedbackPoint() = CPoint(-1000, -1000);
}

void CTemplatesView::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!GetProject()) return;
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnLButtonDblClk(this, flags, point);
}

void CTemplatesView::SetDropItemLookup(DropItemLookup lookup) { DropItemLookupSlot() = std::move(lookup); }

bool CTemplatesView::SetTextToSelectedObject(std::unique_ptr<CTextKVObj> item) {
  auto* text = dynamic_cast<CDrawText*>(GetFirstSelected());
  if (!item || !text || !g_pUndoManager) return true;
  // Only the item's text goes into the command; the item itself is freed when the function
  // returns.
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CTextCommand>(text, item->GetText()));
  InvalidateDrawObj(text);
  if (!dynamic_cast<CDrawRoundText*>(text)) {
    // The new text is painted at once, so that the user already sees it when the message about
    // lines that do not fit comes up.
    UpdateWindow();
    kv::shell::TellTextLinesNotShown(*text);
  }
  return true;
}

// Builds the page object for the album item, or returns null when the item is missing or of
// another kind, and then nothing lands. Clipart, picture and outline get a copy of their own, so
// later changes on the page leave the album's item alone. The data of a copy is loaded here if it
// is not there yet.
std::unique_ptr<CDrawObj> CTemplatesView::MakeDroppedObject(int kind, const CRect& pageRect) {
  switch (kind) {
    case 1: {
      auto* field = dynamic_cast<CUserData*>(SelectedAlbumItem());
      CXmlSheet* sheet = GetCurrentSheet();
      // A data field needs a project user to take its content from; without one the user gets a
      // message and no field is made.
      if (!field || !sheet || !sheet->GetProjectUser()) {
        kv::ShowMessage(31209);
        InvalidateAll(true);
        return nullptr;
      }
      // The object refers to the field by its id and holds no copy of it.
      return std::make_unique<CDrawUserData>(pageRect, field->GetId());
    }
    case 3: {
      std::unique_ptr<CClipartKVObj> copy = CopyOfSelectedItem<CClipartKVObj>();
      if (!copy) return nullptr;
      if (!copy->IsDataLoaded()) copy->LoadData();
      return std::make_unique<CDrawClipart>(pageRect, std::move(copy));
    }
    case 4: {
      std::unique_ptr<CPictureKVObj> copy = CopyOfSelectedItem<CPictureKVObj>();
      if (!copy) return nullptr;
      copy->SetPersistent(false);
      // A picture without a width or height is refused before any loading is done.
      if (copy->GetWidth() <= 0 || copy->GetHeight() <= 0) return nullptr;
      if (!copy->IsDataLoaded()) copy->LoadPicture();
      auto picture = std::make_unique<CDrawPicture>(pageRect, std::move(copy));
      picture->ReloadImage(false);
      return picture;
    }
    case 8: {
      auto* type = dynamic_cast<CCounterType*>(SelectedAlbumItem());
      if (!type) return nullptr;
      return std::make_unique<CDrawCounter>(pageRect, type->CreateCounter());
    }
    case 7: {
      std::unique_ptr<COutlineKVObj> copy = CopyOfSelectedItem<COutlineKVObj>();
      if (!copy) return nullptr;
      if (!copy->IsDataLoaded()) copy->LoadData();
      auto outline = std::make_unique<CDrawOutline>(pageRect, std::move(copy));
      outline->PrepareContent();
      return outline;
    }
    case 9: {
      auto* text = dynamic_cast<CTextKVObj*>(SelectedAlbumItem());
      if (!text) {
        InvalidateAll(true);
        return nullptr;
      }
      auto object = std::make_unique<CDrawText>(pageRect, text->GetText());
      // The font is changed in a copy and handed back through SetLogFont. A weight of 0 leaves the
      // choice of weight to the font mapping.
      LOGFONT font = *object->GetLogFont();
      font.lfHeight = 36;
      font.lfWeight = 0;
      object->SetLogFont(&font);
      return object;
    }
    default:
      return nullptr;
  }
}

void CTemplatesView::BeginDrag(int kind, int halfWidth, int halfHeight) {
  // The capture is needed here because the drag starts in another window; OnMouseMove draws the
  // outline only while the view holds it.
  SetCapture();
  dragKind_ = kind;
  dragHalfWidth_ = halfWidth;
  dragHalfHeight_ = halfHeight;
}

void CTemplatesView::EndDrag() {
  if (GetCapture() == this) ReleaseCapture();
  dragKind_ = 0;
}

// ---- keys

void CTemplatesView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (!GetProject()) return;
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnKeyDown(this, vk, repeat, flags);
  CXMLScrollView::OnKeyDown(vk, repeat, flags);
}

void CTemplatesView::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  if (!GetProject()) return;
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) tool->OnKeyUp(this, vk, repeat, flags);
  CXMLScrollView::OnKeyUp(vk, repeat, flags);
}

BOOL CTemplatesView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (CDrawTool* tool = CDrawTool::FindTool(CDrawTool::GetCurrentToolId())) {
    ::SetCursor(LoadCursor(tool->GetCursor()));
    // TRUE ends the handling of the message; otherwise the default would put the window's own
    // cursor back.
    return TRUE;
  }
  return CXMLScrollView::OnSetCursor(wnd, hitTest, message);
}

void CTemplatesView::MoveSelectionBy(const CSize& delta) {
  for (CDrawObj* object : selection_) {
    if (!object || object->IsPositionFixed()) continue;
    // Only the tracking rectangle moves here, so repeated key presses add up. The object itself
    // changes in CommitKeyboardMove, as one undo step.
    CRect track = object->GetTrackRect();
    track.OffsetRect(delta.cx, delta.cy);
    object->SetTrackRect(track, this);
    object->SetTrackerShown(true);
  }
}

void CTemplatesView::ResizeSelectionBy(const CSize& delta) {
  for (CDrawObj* object : selection_) {
    if (!object || object->IsPositionFixed() || object->IsSizeFixed()) continue;
    CRect track = object->GetTrackRect();
    // Once normalized, right and bottom are the larger edges, and those are the ones that move. A
    // direction without any extent, such as the height of a level line, is left alone.
    track.NormalizeRect();
    if (delta.cx != 0 && track.left < track.right) track.right += delta.cx;
    if (delta.cy != 0 && track.top < track.bottom) track.bottom += delta.cy;
    object->SetTrackRect(track, this);
    object->SetTrackerShown(true);
  }
}

void CTemplatesView::CommitKeyboardMove() {
  if (!g_pUndoManager) return;
  g_pUndoManager->BeginGroup();
  for (CDrawObj* object : selection_) {
    if (!object) continue;
    // The target is read before the tracker is switched off. The object is marked for redrawing at
    // its old place here and at its new place in the loop after the group.
    const CRect track = object->GetTrackRect();
    if (object->IsTrackerShown()) object->DrawTracker(this);
    InvalidateDrawObj(object);
    object->SetTrackerShown(false);
    g_pUndoManager->Execute(
        std::make_unique<UndoRedo::CPositionCommand>(object, track.left, track.top, track.right, track.bottom));
  }
  g_pUndoManager->EndGroup();
  for (CDrawObj* object : selection_) InvalidateDrawObj(object);
}

void CTemplatesView::CancelGesture() {
  // A gesture is running only when an undo group is open and the view holds the capture; otherwise
  // this does nothing, so callers may call it at any time.
  if (!g_pUndoManager || !g_pUndoManager->IsGroupOpen() || GetCapture() != this) return;
  // The trackers go first, while selection_ still holds the objects of the gesture, since
  // cancelling the group may change the selection.
  for (CDrawObj* object : selection_) {
    if (!object || !object->IsTrackerShown()) continue;
    object->DrawTracker(this);
    object->SetTrackerShown(false);
  }
  g_pUndoManager->CancelGroup();
  ReleaseCapture();
  tracking_ = false;
  selectMode_ = 0;
  InvalidateAll(false);
}

void CTemplatesView::OnSpaceDown() {
  CancelGesture();
  // A held key repeats. The scroll tool is current by then, and returning here keeps it from being
  // remembered as its own previous tool.
  if (CDrawTool::GetCurrentToolId() == CDrawTool::kScrollTool) return;
  auto* scroll = dynamic_cast<CScrollTool*>(CDrawTool::FindTool(CDrawTool::kScrollTool));
  if (!scroll) return;
  scroll->SetPreviousToolId(CDrawTool::GetCurrentToolId());
  CDrawTool::SetCurrentToolId(CDrawTool::kScrollTool);
  scroll->SetToolCursor();
}

void CTemplatesView::OnSpaceUp() {
  auto* scroll = dynamic_cast<CScrollTool*>(CDrawTool::FindTool(CDrawTool::kScrollTool));
  if (!scroll) return;
  scroll->SetDragging(false);
  // Before Space was first held there is no tool to go back to.
  const int previous = scroll->GetPreviousToolId();
  if (previous == 0 || !CDrawTool::FindTool(previous)) return;
  CDrawTool::SetCurrentToolId(previous);
  // With the id back at 0, a further release of Space without a press changes no tool.
  scroll->SetPreviousToolId(0);
}

void CTemplatesView::OnKeyEscape() {
  CancelGesture();
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
}

void CTemplatesView::OnToolSelect() {
  CancelGesture();
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
}

void CTemplatesView::ChooseTool(int id, bool onlyWhenOther) {
  // With `onlyWhenOther`, choosing the current tool again leaves a running gesture untouched;
  // without it, the gesture is cancelled and the tool set anew.
  if (onlyWhenOther && CDrawTool::GetCurrentToolId() == id) return;
  CancelGesture();
  CDrawTool::SetCurrentToolId(id);
}

void CTemplatesView::OnToolPoly() {
  // Choosing the polygon tool again while it is active does not bring the hint back.
  if (CDrawTool::GetCurrentToolId() == CToolIds::kPoly) return;
  ChooseTool(CToolIds::kPoly);
  CEditProjModuleSettings* settings = EditorSettings();
  if (!settings || !settings->GetShowPolyInfo()) return;
  CPolyToolMsgDlg hint(this);
  hint.DoModal();
}

void CTemplatesView::OnToolText() { ChooseTool(CToolIds::kText, false); }

void CTemplatesView::OnToolEyeDropper() {
  ChooseTool(CToolIds::kEyeDropper, false);
  // The dropper is told which window to serve; a picked colour is then handled in
  // OnEyeDropperColor. OnNcDestroy withdraws the view as the target again.
  if (CEyeDropperTool* dropper = CEyeDropperTool::Find()) dropper->SetTargetWnd(this);
}

LRESULT CTemplatesView::OnEyeDropperColor(WPARAM, LPARAM color) {
  // The picked colour becomes the paint bucket's fill colour and the bucket becomes the current
  // tool, so that the next click can fill with it.
  if (auto* bucket = dynamic_cast<CPaintBucketTool*>(CDrawTool::FindTool(CToolIds::kPaintBucket)))
    bucket->SetFillColor(COLORREF(color));
  CDrawToolWnd::UpdateShown();
  CDrawTool::SetCurrentToolId(CToolIds::kPaintBucket);
  return 0;
}

void CTemplatesView::OnKeySelectAll() {
  if (g_pInterfaceMgr && g_pInterfaceMgr->GetAppMode() == APPMODE_EDIT_PICTURE) return;
  SelectAll();
}

void CTemplatesView::OnEditUndo() {
  // A gesture in progress is dropped first, because its group is still open and no step can
  // sensibly be taken back inside it. What can be undone is asked only afterwards.
  CancelGesture();
  if (!g_pUndoManager || !g_pUndoManager->CanUndo()) return;
  // A step may select or deselect many objects (a paste): the view is redrawn once.
  SelectionBatch batch(*this);
  // The pane steps back and lets its page box follow; a view on its own does it itself.
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent(); group && group->GetTemplatesView() == this)
    group->Undo();
  else
    g_pUndoManager->Undo(1);
}

void CTemplatesView::OnEditRedo() {
  // As with undo, an open gesture has to end before a step is repeated.
  CancelGesture();
  if (!g_pUndoManager || !g_pUndoManager->CanRedo()) return;
  SelectionBatch batch(*this);
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent(); group && group->GetTemplatesView() == this)
    group->Redo();
  else
    g_pUndoManager->Redo(1);
}
