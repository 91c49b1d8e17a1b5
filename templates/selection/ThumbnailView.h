#pragma once
// What the thumbnail views of the selection screens share: an owned list of preview
// items laid out in a grid of equal cells, the selected item framed in red, selection by
// click, and the fill that renders item after item while the user keeps working.
//
// Grid: columns = (width - 20) / (cell width + 20), at most the item count; rows =
// items / columns + 1 (a full last row still adds an empty one); height = (cell height
// + 20) x rows + 20. One column is centred; several spread the free width evenly. Rows
// start at the view's first-row offset plus the 20-pixel gap.
#include <memory>
#include <vector>

#include "ui/XMLScrollView.h"

class CPreviewObj;
class CPreviewTip;
class CSelectionHost;

namespace kv::templates {

// The layout of `count` cells of `cell` in a view `viewWidth` pixels wide.
struct ThumbnailGrid {
  static constexpr int kGap = 20;
  int columns = 0;
  int rows = 0;
  int height = 0;
  // Columns 0 (too narrow, or no cells) leaves rows and height 0.
  static ThumbnailGrid Compute(int viewWidth, const CSize& cell, int count);
  // Top-left corner of cell `index`, rows starting `top` pixels down.
  CPoint CellPosition(int viewWidth, const CSize& cell, int index, int top) const;
};

}  // namespace kv::templates

class CThumbnailView : public CXMLScrollView {
  DECLARE_DYNAMIC(CThumbnailView)

 public:
  // The state a view class shares between all its windows: a fill running (clearing it
  // asks the fill to stop), the last fill finished, and whether a new width lays out.
  struct FillState {
    bool running = false;
    bool finished = true;
    bool layoutOnSize = true;
    unsigned generation = 0;  // counts the fills started
  };

  using ItemList = std::vector<std::unique_ptr<CPreviewObj>>;

  // The main window's navigation buttons: template, family selection, project editing.
  enum : int { kNavTemplate = 1009, kNavFamily = 1010, kNavProject = 1012 };
  // The main window's properties command, which it hands to the pane of the mode.
  static constexpr UINT kMainPropertiesCommand = 904;

  // The wait cursor for the length of a fill or a new rendering.
  struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
  };

  CThumbnailView(CSelectionHost* host, FillState& state, int firstRowTop);
  ~CThumbnailView() override;

  CSelectionHost* GetHost() const { return host_; }
  const ItemList& GetItems() const { return items_; }
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  CSize GetCellSize() const { return cell_; }
  CSize GetViewSize() const { return viewSize_; }
  int GetTotalHeight() const { return viewSize_.cy; }

  // The first item whose rectangle holds the point (view coordinates); null for none.
  CPreviewObj* HitTest(CPoint point) const;
  CPreviewObj* FindItemById(int id) const;
  CPreviewObj* GetSelectedPreview() const;
  CObject* GetSelectedObject() const;
  // Makes the item (null: none) the only selected one; the pane hears of each change.
  void SelectItem(CPreviewObj* item);
  void InvalidateItem(const CPreviewObj* item);
  // Deletes the items.
  virtual void DeleteAllItems();
  // Removes and deletes the item, clears the pointer, lays out and repaints; nothing
  // when it is not in the list. Always true.
  bool RemoveItem(CPreviewObj*& item);
  // Lays every item out in the grid of the current width.
  void RecalcLayout();
  // Renders every template item again with the current user's data.
  void UpdatePreviewsForUser(int page, bool backSide);

  void StartFilling() { state_.running = true; }
  void StopFilling() { state_.running = false; }
  bool IsFilling() const { return state_.running; }
  FillState& GetFillState() const { return state_; }
  // The large preview tooltip; null for views without one.
  CPreviewTip* GetPreviewTip() const { return tip_.get(); }

 protected:
  // Told of every change of selection.
  virtual void OnSelectionChanged(CPreviewObj* item, bool selected) {}
  // Whether a click may select this item.
  virtual bool IsSelectable(const CPreviewObj* item) const { return true; }

  // ---- filling
  // Gives the view the large preview tooltip with the family or template view's settings.
  void EnablePreviewTip(bool familySettings);
  // Empties the view for a new fill: no items, the scrollable size that of the window,
  // repainted at once.
  void ClearForFill();
  // Begins a fill: marks it running and unfinished; answers its generation.
  unsigned BeginFill();
  // Ends a fill that ran to its end (or stopped itself): not running, finished.
  void EndFill();
  // Fixes the grid by the first cell: columns for `count` cells; false (0 columns) ends
  // the fill.
  bool FixLayout(const CSize& cell, int count, int rowCount);
  // Places item `index` by the fixed grid, invalidates it and paints it at once.
  void PlaceAndShow(int index);
  // Handles the events that came meanwhile, close requests dropped. False when the fill
  // must end: its window went away (`this` is gone then) or another hand stopped it, in
  // both cases without touching the items any more.
  static bool PumpFill(HWND hwnd, FillState& state, unsigned generation);
  // Posts a button press (and with `release` its release), both with zero parameters, to
  // the main window's child of that id: the navigation buttons switch the mode so.
  void ClickMainButton(int id, bool release) const;
  // Hands a command to the main window, which carries out what belongs to it (delete,
  // properties, ...).
  void SendMainCommand(UINT id) const;
  // The first popup of the menu resource, at the screen point, tracked with the right
  // button; its commands come back to the view.
  void TrackContextMenu(UINT menuId, CPoint screenPoint);
  // The scrollable size; the width stays that of the window.
  void SetScrollExtent(int width, int height);
  void AppendItem(std::unique_ptr<CPreviewObj> item);
  void PositionItem(int index);

  void OnDraw(CDC* dc) override;
  // Draws one item (clipped by the category's shape for template items).
  virtual void DrawItem(CDC* dc, CPreviewObj& item);
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnDestroy() override;
  void OnFrameShowWindow(BOOL show, UINT status) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CSelectionHost* host_;
  FillState& state_;
  ItemList items_;
  int columns_ = 0;
  int rows_ = 0;
  CSize cell_;
  CSize viewSize_{1000, 1000};
  const int firstRowTop_;
  std::unique_ptr<CPreviewTip> tip_;
};
