/*
 * Shows the product types or the occasions as thumbnails, each with a tooltip giving its name.
 * Fill builds all items in one pass without handling events in between, then lays them out. Each
 * tooltip area is tied to its item by the item's id, and the areas are moved again after every
 * layout, scroll and resize handled here.
 */
#include "templates/selection/SelectTypeView.h"

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "document/PrjType.h"
#include "platform/ui/ToolTipCtrl.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CSelectTypeView, CThumbnailView)

namespace {
// The first row of the type view lies one gap lower than in the template views.
constexpr int kTypeFirstRowTop = 20;
}  // namespace

CThumbnailView::FillState& CSelectTypeView::SharedState() {
  static FillState state;
  return state;
}

CSelectTypeView::CSelectTypeView(CSelectionHost* host) : CThumbnailView(host, SharedState(), kTypeFirstRowTop) {}

CSelectTypeView::~CSelectTypeView() = default;

void CSelectTypeView::DeleteAllItems() {
  // The tools are removed while the items still exist, since their ids come from there. Fill
  // counts from 1 again each time, so tools left behind would clash with the new ones.
  if (GetToolTipCtrl().GetSafeHwnd())
    for (const auto& item : items_) GetToolTipCtrl().DelTool(this, UINT_PTR(item->GetId()));
  CThumbnailView::DeleteAllItems();
}

// Kind 0 lists the product types and kind 1 the occasions; any other kind, or a missing manager,
// leaves the view empty.
void CSelectTypeView::Fill(int kind) {
  DeleteAllItems();
  std::vector<CObject*> objects;
  if (CKVObjMgr* manager = CKVObjMgr::Instance()) {
    if (kind == 0)
      for (CPrjType* type : manager->GetPrjTypeList()) objects.push_back(type);
    else if (kind == 1)
      for (COccasion* occasion : manager->GetOccasionList()) objects.push_back(occasion);
  }
  int id = 1;
  for (CObject* object : objects) {
    auto item = std::make_unique<CPreviewObj>(object, id++);
    if (GetToolTipCtrl().GetSafeHwnd()) {
      const CRect rect = item->GetRect();
      GetToolTipCtrl().AddTool(this, &rect, UINT_PTR(item->GetId()));
    }
    cell_ = item->GetSize();
    AppendItem(std::move(item));
  }
  if (items_.empty()) return;
  SelectItem(items_.front().get());
  RecalcLayout();
  UpdateToolRects();
  // Setting the extent can show or hide scroll bars and so resize the window from within this
  // call; the flag is down meanwhile to keep that from starting another layout.
  state_.layoutOnSize = false;
  SetScrollExtent(viewSize_.cx, viewSize_.cy);
  state_.layoutOnSize = true;
}

// The tip names what the picture stands for: the product type or the occasion.
std::string CSelectTypeView::GetToolTipText(int id) const {
  CPreviewObj* item = FindItemById(id);
  if (!item) return {};
  if (auto* type = dynamic_cast<CPrjType*>(item->GetObject())) return type->GetName();
  if (auto* occasion = dynamic_cast<COccasion*>(item->GetObject())) return occasion->GetName();
  return {};
}

// Tooltip areas are relative to the window, item rectangles to the scrolled content: an item with
// its top at 220 and a scroll of 200 gets an area starting at 20.
void CSelectTypeView::UpdateToolRects() {
  if (!GetToolTipCtrl().GetSafeHwnd()) return;
  const CPoint scroll = GetScrollPosition();
  for (const auto& item : items_) {
    CRect rect = item->GetRect();
    rect.OffsetRect(-scroll.x, -scroll.y);
    GetToolTipCtrl().SetToolRect(this, UINT_PTR(item->GetId()), &rect);
  }
}

BOOL CSelectTypeView::OnScrollBy(CSize amount, BOOL doScroll) {
  const BOOL scrolled = CThumbnailView::OnScrollBy(amount, doScroll);
  // The areas are computed from the new scroll position, so this has to follow the base class
  // call.
  UpdateToolRects();
  return scrolled;
}

void CSelectTypeView::OnSize(UINT type, int cx, int cy) {
  CThumbnailView::OnSize(type, cx, cy);
  UpdateToolRects();
}

BOOL CSelectTypeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TTN_NEEDTEXTA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    tipText_ = GetToolTipText(int(header->idFrom));
    // The tooltip control reads the text through this pointer after the handler has returned, so
    // the string is kept in a member; a local one would be gone by then.
    info->lpszText = tipText_.data();
    return TRUE;
  }
  return CThumbnailView::OnNotify(wParam, lParam, result);
}

void CSelectTypeView::OnLButtonDblClk(UINT flags, CPoint point) {
  // The whole click: the mouse's own release stays with this view, so a button pressed
  // alone would stay down and never open the templates.
  ClickMainButton(kNavTemplate, true);
  CThumbnailView::OnLButtonDblClk(flags, point);
}
