/*
 * Lists the subfolders of one folder with small icons and opens one of them when the parent
 * agrees. items_ runs parallel to the rows, so a row index finds its folder, and current_ is the
 * folder shown. A double click asks the parent with WM_NOTIFY; a nonzero answer makes OpenFolder
 * refill the list.
 */
#include "ui/FolderListCtrl.h"

IMPLEMENT_DYNAMIC(CFolderListCtrl, CListCtrl)

void CFolderListCtrl::PreSubclassWindow() {
  if (icons_.Create()) SetImageList(icons_.GetImageList(), LVSIL_SMALL);
  CListCtrl::PreSubclassWindow();
}

const kv::shell::FolderItem* CFolderListCtrl::GetFolderItem(int index) const {
  return index >= 0 && size_t(index) < items_.size() ? &items_[size_t(index)] : nullptr;
}

BOOL CFolderListCtrl::OpenFolder(const kv::shell::FolderItem& item) {
  if (!GetSafeHwnd()) return FALSE;
  // Read before anything is cleared, so a folder that cannot be listed leaves the old rows and
  // current_ in place.
  auto folders = kv::shell::SubFolders(item);
  if (!folders) return FALSE;
  DeleteAllItems();
  items_.clear();
  for (const kv::shell::FolderItem& child : *folders) {
    int image = icons_.GetIconIndex(child, false);
    if (image < 0) image = CShellIconCache::kFolderImage;
    // The overlay index belongs in bits 8 to 11 of the item state: overlay 2 becomes 0x200.
    LVITEM lv{LVIF_TEXT | LVIF_IMAGE | LVIF_STATE, GetItemCount(), 0, UINT(child.overlay) << 8, LVIS_OVERLAYMASK,
              const_cast<char*>(child.name.c_str()), 0, image, 0, 0};
    // Kept only for a row that was really inserted, or later indexes would point to the wrong
    // folder.
    if (InsertItem(&lv) >= 0) items_.push_back(child);
  }
  current_ = item;
  return TRUE;
}

void CFolderListCtrl::OnDblClk() {
  const kv::shell::FolderItem* chosen = GetFolderItem(GetNextItem(-1, LVNI_SELECTED));
  CWnd* parent = GetParent();
  if (!chosen || !current_ || !parent) return;
  // The parent may refill this list while answering.
  const kv::shell::FolderItem folder = *current_;
  const kv::shell::FolderItem item = *chosen;
  structFolderNotify notify{{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), FLN_OPENFOLDER}, &folder, &item};
  if (parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&notify)) != 0) OpenFolder(item);
}

BOOL CFolderListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == NM_DBLCLK) {
    OnDblClk();
    if (result) *result = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}
