/*
 * Lays out, draws and selects a scrollable grid of preview items, and gives derived views the
 * steps to fill it piece by piece. A fill takes a number from BeginFill, fixes the grid with
 * FixLayout, shows items with PlaceAndShow and asks PumpFill whether it may go on; EndFill closes
 * it. The fill state also holds the flag that keeps OnSize from laying out again while the scroll
 * range is being set. Item rectangles are in scroll coordinates, so mouse points are shifted by
 * the scroll position before a hit test.
 */
#include "templates/selection/ThumbnailView.h"

#include <algorithm>

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/ShapeMetafile.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "platform/ui/Menu.h"
#include "templates/selection/PreviewTip.h"
#include "templates/selection/PreviewTpl.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CThumbnailView, CXMLScrollView)

namespace kv::templates {

// Works out how many cells fit side by side, at most one column per item. If kGap were 10, a 500
// wide view with cells of 100 x 100 would get 490 / 110 = 4 columns; 9 items then give 9 / 4 + 1 =
// 3 rows and a height of 110 * 3 + 10 = 340. A view too narrow for one cell yields 0 columns,
// which callers must check before dividing.
ThumbnailGrid ThumbnailGrid::Compute(int viewWidth, const CSize& cell, int count) {
  ThumbnailGrid grid;
  if (count <= 0 || cell.cx + kGap <= 0) return grid;
  grid.columns = std::min(count, std::max(0, (viewWidth - kGap) / (cell.cx + kGap)));
  if (grid.columns == 0) return grid;
  grid.rows = count / grid.columns + 1;
  grid.height = (cell.cy + kGap) * grid.rows + kGap;
  return grid;
}

// Uses only the column count of the grid. Several columns share the free width evenly: 4 cells of
// 100 in a width of 500 leave (500 - 400) / 5 = 20 around each, so index 5 (row 1, column 1) lies
// at x = 2 * 20 + 100 = 140. A single column is centred.
CPoint ThumbnailGrid::CellPosition(int viewWidth, const CSize& cell, int index, int top) const {
  if (columns <= 0) return CPoint(0, 0);
  const int row = index / columns, column = index % columns;
  const int y = top + kGap + row * (cell.cy + kGap);
  if (columns == 1) return CPoint((viewWidth - cell.cx) / 2, y);
  const int spacing = (viewWidth - columns * cell.cx) / (columns + 1);
  return CPoint((column + 1) * spacing + column * cell.cx, y);
}

}  // namespace kv::templates

using kv::templates::ThumbnailGrid;

// Lasts for a scope. The destructor sets the arrow whatever cursor was shown before, so with
// nested objects the end of the inner one already brings the arrow back.
CThumbnailView::WaitCursor::WaitCursor() { SetCursor(LoadCursor(IDC_WAIT)); }
CThumbnailView::WaitCursor::~WaitCursor() { SetCursor(LoadCursor(IDC_ARROW)); }

CThumbnailView::CThumbnailView(CSelectionHost* host, FillState& state, int firstRowTop)
    : host_(host), state_(state), firstRowTop_(firstRowTop) {}

CThumbnailView::~CThumbnailView() = default;

// Expects scroll coordinates; callers with a client point add the scroll position first.
CPreviewObj* CThumbnailView::HitTest(CPoint point) const {
  for (const auto& item : items_)
    if (item->GetRect().PtInRect(point)) return item.get();
  return nullptr;
}

CPreviewObj* CThumbnailView::FindItemById(int id) const {
  for (const auto& item : items_)
    if (item->GetId() == id) return item.get();
  return nullptr;
}

CPreviewObj* CThumbnailView::GetSelectedPreview() const {
  for (const auto& item : items_)
    if (item->IsSelected()) return item.get();
  return nullptr;
}

CObject* CThumbnailView::GetSelectedObject() const {
  CPreviewObj* item = GetSelectedPreview();
  return item ? item->GetObject() : nullptr;
}

// Keeps at most one item selected, and null clears the selection. Deselections are reported before
// the new selection, and choosing the current item again reports nothing. OnSelectionChanged runs
// inside the loop over items_, so an override must not add or remove items.
void CThumbnailView::SelectItem(CPreviewObj* item) {
  CPreviewObj* current = GetSelectedPreview();
  if (current && current == item) return;
  for (const auto& other : items_) {
    if (!other->IsSelected() || other.get() == item) continue;
    other->SetSelected(false);
    InvalidateItem(other.get());
    OnSelectionChanged(other.get(), false);
  }
  if (!item) return;
  item->SetSelected(true);
  InvalidateItem(item);
  OnSelectionChanged(item, true);
}

// Converts the item's rectangle to client coordinates, which InvalidateRect expects.
void CThumbnailView::InvalidateItem(const CPreviewObj* item) {
  if (!item || !GetSafeHwnd()) return;
  CRect rect = item->GetRect();
  const CPoint scroll = GetScrollPosition();
  rect.OffsetRect(-scroll.x, -scroll.y);
  InvalidateRect(&rect, TRUE);
}

void CThumbnailView::DeleteAllItems() {
  // The tip was handed pointers to items in WindowProc, so it is cleared before they are freed.
  if (tip_) tip_->Clear();
  items_.clear();
}

// To be called before the window is created, since OnCreate styles the tip only if it exists by
// then. Without a host the default settings apply.
void CThumbnailView::EnablePreviewTip(bool familySettings) {
  tip_ = std::make_unique<CPreviewTip>(host_ ? host_->GetPreviewTipSettings(familySettings)
                                             : CSelectionHost::PreviewTipSettings{});
}

void CThumbnailView::OnFrameShowWindow(BOOL show, UINT status) {
  CXMLScrollView::OnFrameShowWindow(show, status);
  if (!show && tip_) tip_->Hide();
}

// Lets the tip see mouse messages before the base class, which gets every message in any case.
// Only CPreviewTpl items have a tip; over other items, over empty space and on leaving the window
// the tip gets a null item.
LRESULT CThumbnailView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool mouse = message == WM_MOUSEMOVE || message == WM_MOUSELEAVE || message == WM_LBUTTONDOWN ||
                     message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK;
  if (tip_ && tip_->IsEnabled() && mouse && GetSafeHwnd()) {
    const CPoint scroll = GetScrollPosition();
    CPreviewObj* item = nullptr;
    CRect shown;
    if (message != WM_MOUSELEAVE) {
      const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      item = HitTest(point + scroll);
      if (item && !dynamic_cast<CPreviewTpl*>(item)) item = nullptr;
      if (item) {
        shown = item->GetRect();
        shown.OffsetRect(-scroll.x, -scroll.y);
      }
    }
    tip_->Filter(this, item, shown, message, wParam, lParam);
  }
  return CXMLScrollView::WindowProc(message, wParam, lParam);
}

// Frees the item and sets the caller's pointer to null, as it would dangle otherwise. An item that
// is not in the list leaves the pointer unchanged; the result is true either way.
bool CThumbnailView::RemoveItem(CPreviewObj*& item) {
  auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
  if (found == items_.end()) return true;
  items_.erase(found);
  item = nullptr;
  RecalcLayout();
  if (GetSafeHwnd()) RedrawWindow();
  return true;
}

// Computes from the width in viewSize_.cx and updates the height, but leaves the scroll range to
// the caller, as OnSize does. With no items or no room for a column the former layout stays.
void CThumbnailView::RecalcLayout() {
  if (items_.empty()) return;
  const ThumbnailGrid grid = ThumbnailGrid::Compute(viewSize_.cx, cell_, int(items_.size()));
  if (grid.columns == 0) return;
  columns_ = grid.columns;
  rows_ = grid.rows;
  viewSize_.cy = grid.height;
  for (int i = 0; i < int(items_.size()); ++i) PositionItem(i);
}

void CThumbnailView::PositionItem(int index) {
  if (index < 0 || index >= int(items_.size()) || columns_ <= 0) return;
  // CellPosition needs nothing but the column count, so the stored one is enough and the grid is
  // not computed anew for each item.
  ThumbnailGrid grid;
  grid.columns = columns_;
  const CPoint at = grid.CellPosition(viewSize_.cx, cell_, index, firstRowTop_);
  items_[size_t(index)]->SetPosition(at.x, at.y);
}

void CThumbnailView::ClearForFill() {
  DeleteAllItems();
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  viewSize_.cx = client.Width();
  // Setting the extent can show or hide a scroll bar, which changes the client area and brings a
  // WM_SIZE. With the flag off, OnSize does not lay the items out in the middle of this.
  state_.layoutOnSize = false;
  SetScrollExtent(client.Width(), client.Height());
  state_.layoutOnSize = true;
  RedrawWindow();
}

// The user and the guide setting are fetched once for all items. Items other than CPreviewTpl keep
// their picture, and without a current user a null user is passed on.
void CThumbnailView::UpdatePreviewsForUser(int page, bool backSide) {
  WaitCursor wait;
  CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  const bool guides = host_ && host_->IsShowGuideObjects();
  for (const auto& item : items_)
    if (auto* tpl = dynamic_cast<CPreviewTpl*>(item.get())) {
      tpl->UpdatePreview(user, page, backSide ? 1 : 0, guides);
      InvalidateItem(tpl);
    }
}

unsigned CThumbnailView::BeginFill() {
  state_.running = true;
  state_.finished = false;
  // The new number makes an older fill that is still on the call stack stop at its next PumpFill.
  return ++state_.generation;
}

void CThumbnailView::EndFill() {
  state_.running = false;
  state_.finished = true;
}

// Columns follow from count, rows from rowCount, so the height can be reserved for a number other
// than the one that sets the columns. False means that not even one column fits, and the fill
// cannot place anything.
bool CThumbnailView::FixLayout(const CSize& cell, int count, int rowCount) {
  cell_ = cell;
  // A view without a width yet gets exactly one column: (cell + 2 * gap - gap) / (cell + gap) = 1.
  if (viewSize_.cx == 0) viewSize_.cx = cell.cx + 2 * ThumbnailGrid::kGap;
  const ThumbnailGrid grid = ThumbnailGrid::Compute(viewSize_.cx, cell, count);
  columns_ = grid.columns;
  if (columns_ == 0) return false;
  rows_ = rowCount / columns_ + 1;
  viewSize_.cy = (cell.cy + ThumbnailGrid::kGap) * rows_ + ThumbnailGrid::kGap;
  state_.layoutOnSize = false;
  SetScrollExtent(viewSize_.cx, viewSize_.cy);
  state_.layoutOnSize = true;
  return true;
}

// The index must belong to an existing item, as items_ is accessed here without a check.
// UpdateWindow paints at once, so items appear while the fill is still running.
void CThumbnailView::PlaceAndShow(int index) {
  PositionItem(index);
  InvalidateItem(items_[size_t(index)].get());
  if (GetSafeHwnd()) UpdateWindow();
}

// Uses no member, because handling events may destroy the window and the view with it. After false
// the caller has to stop, and must not touch the view unless it knows that the window still
// exists.
bool CThumbnailView::PumpFill(HWND hwnd, FillState& state, unsigned generation) {
  kv::PumpUiEventsDroppingClose();
  if (!::IsWindow(hwnd)) return false;
  // Here the state belongs to a newer fill or is already closed, so it is left untouched. Only a
  // fill that was stopped by clearing running is marked finished below.
  if (state.generation != generation || state.finished) return false;
  if (!state.running) {
    state.finished = true;
    return false;
  }
  return true;
}

// The messages are posted, so the button reacts only after the current handler has returned.
// SendMainCommand, in contrast, waits until the command is handled.
void CThumbnailView::ClickMainButton(int id, bool release) const {
  CWnd* main = host_ ? host_->GetMainWnd() : nullptr;
  CWnd* button = main ? main->GetDlgItem(id) : nullptr;
  if (!button) return;
  button->PostMessage(WM_LBUTTONDOWN, 0, 0);
  if (release) button->PostMessage(WM_LBUTTONUP, 0, 0);
}

void CThumbnailView::SendMainCommand(UINT id) const {
  if (CWnd* main = host_ ? host_->GetMainWnd() : nullptr) main->SendMessage(WM_COMMAND, id, 0);
}

void CThumbnailView::TrackContextMenu(UINT menuId, CPoint screenPoint) {
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return;
  // The entries are in the first submenu of the loaded menu. The view is the owner, so the chosen
  // command arrives here.
  if (CMenu* popup = menu.GetSubMenu(0))
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
}

void CThumbnailView::SetScrollExtent(int width, int height) {
  if (GetSafeHwnd()) {
    SetViewSize(width, height);
  }
}

void CThumbnailView::AppendItem(std::unique_ptr<CPreviewObj> item) { items_.push_back(std::move(item)); }

void CThumbnailView::DrawItem(CDC* dc, CPreviewObj& item) {
  CKVCategory* category = host_ ? host_->GetCurrentCategory() : nullptr;
  const bool clip = category && category->HasShape() && dynamic_cast<CPreviewTpl*>(&item);
  if (clip) {
    const CSize size = item.GetSize();
    // The region is built once per item size and then taken from the category.
    if (!category->HasShapeRegion(size)) category->BuildShapeRegion(size, RGB(255, 255, 255));
    if (CRgn* shape = category->GetShape()->GetRegion(size)) {
      CPoint corner = item.GetPosition();
      // Clip regions are in device coordinates, unlike item positions. The shape is copied before
      // it is moved, because the category's region serves all items of that size.
      dc->LPtoDP(&corner);
      CRgn placed;
      placed.CopyRgn(shape);
      placed.OffsetRgn(corner.x, corner.y);
      dc->SelectClipRgn(&placed);
      item.Draw(dc);
      // Removes the clipping, so the next item is not cut to this one's shape.
      dc->SelectClipRgn(nullptr);
      return;
    }
  }
  item.Draw(dc);
}

void CThumbnailView::OnDraw(CDC* dc) {
  CXMLScrollView::OnDraw(dc);
  CRect visible;
  GetClientRect(&visible);
  const CPoint scroll = GetScrollPosition();
  visible.OffsetRect(scroll.x, scroll.y);
  for (const auto& item : items_) {
    CRect meet;
    const CRect rect = item->GetRect();
    if (meet.IntersectRect(rect, visible)) DrawItem(dc, *item);
  }
  CPen red(PS_INSIDEFRAME, 3, RGB(255, 0, 0));
  CPen* oldPen = dc->SelectObject(&red);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  // Frames are drawn in a second pass, so no item drawn later can cover them.
  for (const auto& item : items_)
    if (item->IsSelected()) {
      const CRect rect = item->GetRect();
      dc->Rectangle(&rect);
    }
  dc->SelectObject(oldPen);
  if (auto* brush = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(brush);
}

int CThumbnailView::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLScrollView::OnCreate(cs) == -1) return -1;
  if (tip_) tip_->Style();
  SetScrollSizes(MM_TEXT, CSize(100, 100));
  return 0;
}

void CThumbnailView::OnSize(UINT type, int cx, int cy) {
  CXMLScrollView::OnSize(type, cx, cy);
  // The new width has to be stored before the layout, which computes columns and height from it;
  // the scroll range then takes that height.
  viewSize_.cx = cx;
  if (state_.layoutOnSize) RecalcLayout();
  SetScrollExtent(cx, viewSize_.cy);
  Invalidate();
}

void CThumbnailView::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint scroll = GetScrollPosition();
  CPreviewObj* hit = HitTest(point + scroll);
  // A click on empty space or on an item that is not selectable keeps the current selection.
  if (hit && IsSelectable(hit)) SelectItem(hit);
  CXMLScrollView::OnLButtonDown(flags, point);
}

void CThumbnailView::OnDestroy() {
  DeleteAllItems();
  CXMLScrollView::OnDestroy();
}
