/*
 * Fills a one-column list with the texts of an album and scrolls it for the pane that owns the
 * buttons. The list works with an editor object made in the constructor, whose callback sends the
 * current scroll state to the parent frame. SetAlbum stores each text's pointer in its row, and
 * GetSelectedItem goes back from the selected row to the text. The paging methods scroll first and
 * return the resulting mask to their caller instead of sending it to the frame themselves.
 */
#include "shell/panes/KVTextContainerWnd.h"

#include <algorithm>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResTypeTextPropSheet.h"
#include "albums/ResourceInfoDlg.h"
#include "albums/TextAlbum.h"
#include "albums/TextListCtrl.h"
#include "platform/StringTable.h"
#include "platform/ui/ListCtrl.h"
#include "shell/editing/TemplatesTextListEditor.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/KVObjWnd.h"

IMPLEMENT_DYNAMIC(CKVTextContainerWnd, CXMLDibWnd)

namespace {
// The sum of the four paging bits: 1 + 2 + 4 + 8.
constexpr unsigned kAllButtons = 15;
constexpr DWORD kListStyle = WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER;
}  // namespace

CKVTextContainerWnd::CKVTextContainerWnd()
    : editor_(std::make_unique<CTemplatesTextListEditor>([this] { UpdateFrameButtons(GetScrollState()); })) {}

// editor_ is declared before list_, so the list is destroyed first, while the editor it points to
// still exists. Keep that order of members.
CKVTextContainerWnd::~CKVTextContainerWnd() = default;

int CKVTextContainerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  // list_ is set again at the very end, so a failed creation leaves it null and the other methods'
  // checks turn them into no-ops.
  list_.reset();
  auto list = std::make_unique<CTextListCtrl>(editor_.get());
  CRect client;
  GetClientRect(&client);
  if (!list->Create(kListStyle, client, this, kListId)) return -1;
  list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, "Text", LVCFMT_LEFT, client.Width());
  list->SetBkColor(kListColor);
  list->SetTextBkColor(kListColor);
  // kListStyle has no WS_VISIBLE, so the list must be shown explicitly once it is set up.
  list->ShowWindow(SW_SHOW);
  list_ = std::move(list);
  return 0;
}

void CKVTextContainerWnd::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  if (!list_ || !::IsWindow(list_->GetSafeHwnd())) return;
  list_->MoveWindow(0, 0, cx, cy, FALSE);
  list_->SetColumnWidth(0, cx);
  list_->Invalidate();
}

void CKVTextContainerWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  kv::shell::ForwardKeyToEditingView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

void CKVTextContainerWnd::SetAlbum(CKVAlbum* album) {
  if (!list_ || !::IsWindow(list_->GetSafeHwnd())) return;
  list_->ShowNativeScrollBars(FALSE);
  if (list_->GetItemCount() > 0) list_->DeleteAllItems();
  album_ = nullptr;
  if (!album) return;
  if (!album->IsLoaded())
    if (CKVObjMgr* manager = CKVObjMgr::Instance()) manager->LoadAlbum(album);
  album_ = album;
  for (CKVObj* item : album->GetObjList()) {
    auto* text = dynamic_cast<CTextKVObj*>(item);
    if (!text) continue;
    const int row = list_->InsertItem(list_->GetItemCount(), CTextKVObj::ListText(text->GetText()));
    // The pointer is stored as a CObject*, so code reading the item data must cast back to
    // CObject* before going to the derived type.
    if (row >= 0) list_->SetItemData(row, uintptr_t(static_cast<CObject*>(text)));
  }
  UpdateFrameButtons(kAllButtons);
}

CTextKVObj* CKVTextContainerWnd::GetSelectedItem() const {
  if (!list_ || !::IsWindow(list_->GetSafeHwnd())) return nullptr;
  return list_->GetTextItem(list_->GetNextItem(-1, LVNI_SELECTED));
}

// With 10 rows per page and 25 texts, top row 0 gives 12 (next, last), top row 10 gives 15, and
// top row 15 gives 3, since 15 + 10 is not below 25.
unsigned CKVTextContainerWnd::GetScrollState() const {
  if (!list_ || !::IsWindow(list_->GetSafeHwnd())) return 0;
  const int top = list_->GetTopIndex();
  const int perPage = list_->GetCountPerPage();
  const int count = list_->GetItemCount();
  unsigned mask = 0;
  if (top > 0) mask |= CKVObjContainerWnd::kFirst | CKVObjContainerWnd::kPrev;
  if (top + perPage < count) mask |= CKVObjContainerWnd::kNext | CKVObjContainerWnd::kLast;
  return mask;
}

unsigned CKVTextContainerWnd::ScrollToFirst() {
  if (list_ && list_->GetItemCount() > 0) list_->EnsureVisible(0, FALSE);
  return GetScrollState();
}

unsigned CKVTextContainerWnd::ScrollToLast() {
  if (list_ && list_->GetItemCount() > 0) list_->EnsureVisible(list_->GetItemCount() - 1, FALSE);
  return GetScrollState();
}

unsigned CKVTextContainerWnd::PageDown() {
  if (list_ && list_->GetItemCount() > 0) {
    const int top = list_->GetTopIndex();
    const int perPage = list_->GetCountPerPage();
    // EnsureVisible scrolls just far enough to bring the row in at the bottom, so the target is
    // the last row of the next page: from top 0 with 10 rows per page it is row 19, which makes
    // row 10 the new top.
    list_->EnsureVisible(std::min(list_->GetItemCount() - 1, top + 2 * perPage - 1), FALSE);
  }
  return GetScrollState();
}

unsigned CKVTextContainerWnd::PageUp() {
  if (list_ && list_->GetItemCount() > 0)
    list_->EnsureVisible(std::max(0, list_->GetTopIndex() - list_->GetCountPerPage()), FALSE);
  return GetScrollState();
}

void CKVTextContainerWnd::ShowItemInfo() {
  if (!GetSelectedItem()) {
    ::MessageBeep(0xFFFFFFFF);
    return;
  }
  CResourceInfoDlg dialog(GetSelectedItem(), IDD_TEXT_INFO, this);
  dialog.DoModal();
}

void CKVTextContainerWnd::InsertTextObject() {
  CKVObjMgr* manager = CKVObjMgr::Instance();
  // Without an album the sheet still opens, with a null type.
  CResType* type = album_ && manager ? manager->GetAlbumResType(album_) : nullptr;
  CResTypeTextPropSheet sheet(kv::LoadString(61010), type, this);
  if (sheet.DoModal() != IDOK) return;
  const auto* chosen = dynamic_cast<const CTextKVObj*>(sheet.GetSelectedText());
  if (!chosen || !CTemplatesView::GetProject() || !list_) return;
  list_->InsertCentred(chosen->GetText());
}

void CKVTextContainerWnd::UpdateFrameButtons(unsigned mask) {
  if (auto* frame = dynamic_cast<CKVObjFrameWnd*>(GetParent())) frame->UpdateButtons(mask);
}
