/*
 * Shows the families of a template album or the entries of an occasion category as thumbnails, and
 * turns the user's choice into clicks on the main window's navigation buttons. ShowAlbum and
 * ShowOccasion take the same path: remember the source, clear the view, then for each entry make
 * an item, render it, place it and handle waiting events. The layout is fixed once, from the size
 * of the first item. FinishFill closes a fill while the view still has its window. Item ids double
 * as the command ids of the "+" buttons, which ties the fills to OnCommand.
 */
#include "templates/selection/SelectTplView.h"

#include "albums/Occasion.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "foundation/TransPicture.h"
#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewTpl.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CSelectTplView, CThumbnailView)

namespace {
constexpr COLORREF kFamilyBackground = RGB(197, 196, 195);
constexpr COLORREF kOccasionBackground = RGB(198, 199, 198);
constexpr COLORREF kAuthoringBackground = RGB(255, 255, 255);
constexpr int kCmdEnableAfterSelect = 1061;

bool IsAuthoring() { return kv::GetProductServices().IsAuthoringMode(); }

const std::vector<MenuItemTemplate> kTplViewMenu = {
    {MF_POPUP,
     0,
     "Vorlage",
     {
         {MF_STRING, CSelectTplView::kCmdEdit, "Bearbeiten"},
         {MF_STRING, CSelectTplView::kCmdDelete, "Löschen"},
         {MF_STRING, CSelectTplView::kCmdSameProperties, "Use same document properties for whole family"},
         {MF_SEPARATOR, 0, ""},
         {MF_STRING, CSelectTplView::kCmdProperties, "Eigenschaften"},
     }},
};
const kv::MenuTemplateRegistration kTplViewMenuRegistration(CSelectTplView::kContextMenu, kTplViewMenu);

// Decides whether a family gets a "+" button: a family marked as single template never does, and
// otherwise the chosen count must exceed 1, so a count of 1 gives no button and 2 gives one.
bool FamilyHasMore(const CXmlTplFamily& family, bool byLoadedList) {
  return !family.IsSingleTemplate() && (byLoadedList ? family.GetLoadedCount() : family.GetTemplateCount()) > 1;
}
}  // namespace

// The static state is common to all views of this class, so while one of them fills, ShowAlbum and
// ShowOccasion refuse in the others too.
CThumbnailView::FillState& CSelectTplView::SharedState() {
  static FillState state;
  return state;
}

CSelectTplView::CSelectTplView(CSelectionHost* host) : CThumbnailView(host, SharedState(), 0) {
  EnablePreviewTip(false);
}

CSelectTplView::~CSelectTplView() = default;

void CSelectTplView::DeleteAllItems() { CThumbnailView::DeleteAllItems(); }

// The result is true in every case, so a fill can end with a plain return of this call. EndFill is
// left out when `ranToEnd` is false, because the fill was stopped or replaced and the shared state
// may already belong to another one.
bool CSelectTplView::FinishFill(bool ranToEnd, bool refreshPane) {
  if (pane_) pane_->EndProgress();
  if (ranToEnd) EndFill();
  if (refreshPane && pane_) pane_->OnIdleUpdate();
  return true;
}

bool CSelectTplView::ShowAlbum(CTplAlbum* album, int page, bool backSide) {
  // The checks stand before the first assignment, so a refused call leaves both the items and the
  // remembered source as they were.
  if (state_.running || !album || !album->GetCategory()) return false;
  album_ = album;
  category_ = album->GetCategory();
  // An album and an occasion exclude each other: each fill clears the other's pointers, so that
  // GetAlbum and GetOccCategory never both name a source.
  occPrjType_ = nullptr;
  occCategory_ = nullptr;

  ClearForFill();
  const int families = album->GetFamilyCount();
  if (pane_) pane_->BeginProgress(families);
  const unsigned generation = BeginFill();
  WaitCursor wait;
  const HWND hwnd = GetSafeHwnd();
  const int side = backSide ? 1 : 0;
  const bool guides = host_ && host_->IsShowGuideObjects();
  const CPictureInfo* overlay = category_->GetOverlayPicture();
  int nextId = kFirstItemId;
  bool fixed = false;
  bool firstFamily = true;

  if (IsAuthoring()) {
    // The empty family stands for a new one; the item keeps only its picture.
    if (pane_) pane_->SetProgress(1);
    auto empty = std::make_unique<CXmlTplFamily>(std::string(), album, false);
    // This item uses up the first id: in authoring mode it is 1000 and the first real family gets
    // 1001, otherwise the first family is 1000.
    auto item = std::make_unique<CPreviewTpl>(empty.get(), nextId++);
    item->CreatePreviewBitmap(kAuthoringBackground, page, side, guides, overlay);
    // The item holds a plain pointer to the temporary family, so it has to let go before the
    // family is destroyed on the next line. From then on its object is null, which the casts in
    // OnCommand treat as no family.
    item->SetObject(nullptr);
    empty.reset();
    AppendItem(std::move(item));
    fixed = true;
    if (!FixLayout(items_.back()->GetSize(), families + 1, families)) return FinishFill(true, true);
    PlaceAndShow(int(items_.size()) - 1);
  }
  // The category's own picture takes no id from the count and is no CPreviewTpl, so IsSelectable
  // turns it down and RefreshPreviews passes over it.
  if (CTransPicture* preview = category_->GetPreviewPicture(); preview && preview->IsValid()) {
    auto item = std::make_unique<CPreviewCategory>(category_);
    item->CreateBitmap(kFamilyBackground);
    AppendItem(std::move(item));
    // The layout is fixed only if the empty family has not done so already. The count has one
    // place more than the families, for the item ahead of them: 13 for 12 families.
    if (!fixed) {
      fixed = true;
      if (!FixLayout(items_.back()->GetSize(), families + 1, families)) return FinishFill(true, true);
    }
    PlaceAndShow(int(items_.size()) - 1);
  }
  int progress = 0;
  for (const auto& familyPtr : album->GetFamilies()) {
    if (state_.finished) break;
    if (!state_.running) {
      state_.finished = true;
      return FinishFill(false, true);
    }
    CXmlTplFamily* family = familyPtr.get();
    family->Read(false);
    auto item = std::make_unique<CPreviewTpl>(family, nextId++);
    if (FamilyHasMore(*family, false)) item->CreateExpandButton(this);
    if (pane_) pane_->SetProgress(++progress);
    item->CreatePreviewBitmap(kFamilyBackground, page, side, guides, overlay);
    CPreviewObj* added = item.get();
    AppendItem(std::move(item));
    // A separate flag is needed because the empty family or the category picture may stand ahead;
    // testing for the first item in the view would miss the first real family.
    if (firstFamily) {
      firstFamily = false;
      SelectItem(added);
    }
    if (!fixed) {
      fixed = true;
      if (!FixLayout(added->GetSize(), families, families)) return FinishFill(true, true);
    }
    PlaceAndShow(int(items_.size()) - 1);
    if (!PumpFill(hwnd, state_, generation)) {
      // Gone with its window, or another fill holds the view now: touch nothing of it.
      if (!::IsWindow(hwnd)) return true;
      return FinishFill(false, true);
    }
  }
  return FinishFill(true, true);
}

bool CSelectTplView::ShowOccasion(COccCategory* category, int page, bool backSide) {
  if (state_.running || !category) return false;
  occCategory_ = category;
  occPrjType_ = category->GetPrjType();
  album_ = nullptr;
  // The category found may be null; RefreshPreviews allows for that and then renders without an
  // overlay.
  category_ = category->FindCategory();

  ClearForFill();
  // This counts entries, not items. An entry whose family is gone is skipped below without using
  // an id or a progress step, so 10 entries with 2 of them gone give 8 items with ids 1000 to
  // 1007.
  const int entries = category->GetFamilyCount();
  if (pane_) pane_->BeginProgress(entries);
  const unsigned generation = BeginFill();
  WaitCursor wait;
  const HWND hwnd = GetSafeHwnd();
  const int side = backSide ? 1 : 0;
  int nextId = kFirstItemId;
  int progress = 0;
  bool fixed = false;
  for (COccTplAlbum* albumEntry : category->GetAlbums()) {
    for (COccTplFamily* entry : albumEntry->GetFamilies()) {
      if (state_.finished) return FinishFill(false, false);
      if (!state_.running) {
        state_.finished = true;
        return FinishFill(false, false);
      }
      std::unique_ptr<CPreviewTpl> item;
      // An entry with its own list is stored as the item's object itself, while any other entry is
      // replaced by the family it finds. ChooseOpenButton later tells the two apart by that type.
      if (entry->HasCustomTplList()) {
        item = std::make_unique<CPreviewTpl>(entry, nextId++);
        if (entry->GetCustomTemplateCount() > 1) item->CreateExpandButton(this);
      } else if (CXmlTplFamily* family = entry->FindFamily()) {
        family->Read(false);
        item = std::make_unique<CPreviewTpl>(family, nextId++);
        if (FamilyHasMore(*family, true)) item->CreateExpandButton(this);
      } else {
        continue;  // an entry whose family is gone
      }
      if (pane_) pane_->SetProgress(++progress);
      item->CreatePreviewBitmap(kOccasionBackground, page, side, false, nullptr);
      CPreviewObj* added = item.get();
      AppendItem(std::move(item));
      // Nothing stands ahead of the entries here, so the first item in the view is also the first
      // one that can be selected.
      if (items_.size() == 1) SelectItem(added);
      if (!fixed) {
        fixed = true;
        if (!FixLayout(added->GetSize(), entries, entries)) return FinishFill(true, false);
      }
      PlaceAndShow(int(items_.size()) - 1);
      if (!PumpFill(hwnd, state_, generation)) {
        if (!::IsWindow(hwnd)) return true;
        return FinishFill(false, false);
      }
    }
  }
  return FinishFill(true, false);
}

void CSelectTplView::RefreshPreviews(int page, bool backSide) {
  WaitCursor wait;
  if (pane_) pane_->BeginProgress(int(items_.size()));
  const HWND hwnd = GetSafeHwnd();
  const bool guides = host_ && host_->IsShowGuideObjects();
  const CPictureInfo* overlay = category_ ? category_->GetOverlayPicture() : nullptr;
  // Items may go while events are handled: walk by id, not by pointer.
  std::vector<int> ids;
  for (const auto& item : items_) ids.push_back(item->GetId());
  int position = 0;
  for (int id : ids) {
    auto* item = dynamic_cast<CPreviewTpl*>(FindItemById(id));
    if (!item) continue;
    item->CreatePreviewBitmap(kOccasionBackground, page, backSide ? 1 : 0, guides, overlay);
    InvalidateItem(item);
    if (hwnd) UpdateWindow();
    if (pane_) pane_->SetProgress(++position);
    kv::PumpUiEventsDroppingClose();
    // The view may have gone with its window, so the pane is not reached through it any more and
    // the loop ends without EndProgress.
    if (hwnd && !::IsWindow(hwnd)) return;
  }
  if (pane_) pane_->EndProgress();
}

bool CSelectTplView::HasGuideObjects() const {
  for (const auto& item : items_)
    if (auto* tpl = dynamic_cast<CPreviewTpl*>(item.get()); tpl && tpl->HasGuideObjects()) return true;
  return false;
}

// Items that already have a button are left alone, so repeated calls add no second one. Unlike the
// fills, this does not ask FamilyHasMore: a single template gets a button too.
void CSelectTplView::CreateExpandButtons() {
  for (const auto& item : items_)
    if (auto* tpl = dynamic_cast<CPreviewTpl*>(item.get()); tpl && !tpl->GetExpandButton())
      tpl->CreateExpandButton(this);
}

void CSelectTplView::OnSelectionChanged(CPreviewObj* item, bool selected) {
  if (pane_) pane_->ShowSelectionText(item, selected);
}

bool CSelectTplView::IsSelectable(const CPreviewObj* item) const { return dynamic_cast<const CPreviewTpl*>(item); }

void CSelectTplView::OnLButtonDown(UINT flags, CPoint point) {
  CThumbnailView::OnLButtonDown(flags, point);
  // The mouse point is relative to the window while the items lie in scrolled coordinates, so the
  // scroll position is added before the hit test.
  if (dynamic_cast<CPreviewTpl*>(HitTest(point + GetScrollPosition())))
    if (CWnd* main = host_ ? host_->GetMainWnd() : nullptr)
      if (CWnd* control = main->GetDlgItem(kCmdEnableAfterSelect)) control->EnableWindow(TRUE);
}

// Outside authoring mode, family selection is chosen only for project type 12. There a family of 3
// templates gives kNavFamily, and the same family under another type gives kNavProject. An
// occasion entry with its own list gives kNavProject under any type.
int CSelectTplView::ChooseOpenButton() const {
  if (IsAuthoring()) return kNavFamily;
  const CPrjType* type = host_ ? host_->GetCurrentPrjType() : nullptr;
  const int typeId = type ? type->GetId() : 0;
  CPreviewObj* item = GetSelectedPreview();
  CObject* object = item ? item->GetObject() : nullptr;
  if (!object) return typeId == 12 ? kNavFamily : kNavProject;
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) {
    if (family->IsSingleTemplate()) return kNavProject;
    return typeId == 12 && family->GetTemplateCount() != 1 ? kNavFamily : kNavProject;
  }
  return kNavProject;
}

void CSelectTplView::OnLButtonDblClk(UINT flags, CPoint point) {
  // The fill handles events between items, so the double-click may come from inside its loop; it
  // is stopped before the view is left.
  StopFilling();
  if (!GetSelectedPreview()) {
    kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
    return;
  }
  ClickMainButton(ChooseOpenButton(), true);
  CThumbnailView::OnLButtonDblClk(flags, point);
}

void CSelectTplView::OnContextMenu(CWnd* /*wnd*/, CPoint screenPoint) {
  if (IsAuthoring() && host_ && host_->GetAppMode() == 3) TrackContextMenu(kContextMenu, screenPoint);
}

BOOL CSelectTplView::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCmdEdit: ClickMainButton(kNavProject, true); return TRUE;
    case kCmdDelete:
    case kCmdDeleteOther: SendMainCommand(LOWORD(wParam)); return TRUE;
    case kCmdProperties: SendMainCommand(kMainPropertiesCommand); return TRUE;
    case kCmdSameProperties: {
      CPreviewObj* item = GetSelectedPreview();
      if (!item) {
        kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
        return TRUE;
      }
      auto* family = dynamic_cast<CXmlTplFamily*>(item->GetObject());
      // Master properties are passed on only where there are other templates to receive them. The
      // empty family has no object, so the cast gives null and nothing happens.
      if (family && !family->IsSingleTemplate() && family->GetTemplateCount() != 1) family->PropagateMasterProperties();
      return TRUE;
    }
    default: break;
  }
  // A "+" button carries its item's id, whatever the size of the album.
  if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) {
    // The third family of an album shown outside authoring mode has id 1002, and so does its
    // button's command. The item is selected before the click so that the main window opens the
    // family whose button was pressed. Ids below 1000 go on to the base class.
    if (CPreviewObj* item = FindItemById(int(LOWORD(wParam))); item && item->GetId() >= kFirstItemId) {
      SelectItem(item);
      ClickMainButton(kNavFamily, true);
      return TRUE;
    }
  }
  return CThumbnailView::OnCommand(wParam, lParam);
}
