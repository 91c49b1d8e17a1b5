/*
 * Fills a combo box with a folder tree and keeps one heap record per item, whose address is the
 * item's data. The first fill makes permanent items; SelectPath and OpenChild insert temporary
 * ones, which go at the next SelectPath or, when they lie below the selection, after an accepted
 * pick. A pick runs from CBN_SELCHANGE through OnSelChange to the parent as WM_NOTIFY, and a
 * nonzero answer accepts it. The record of a deleted item is freed when CBEN_DELETEITEM arrives.
 */
#include "ui/FolderComboboxEx.h"

IMPLEMENT_DYNAMIC(CFolderComboboxEx, CComboBoxEx)

void CFolderComboboxEx::PreSubclassWindow() {
  // The icon cache must exist before the fill, which takes its image indexes from it; if it cannot
  // be created, the first fill is skipped.
  if (m_Icons.Create()) {
    SetImageList(m_Icons.GetImageList());
    FillCombo();
  }
  CComboBoxEx::PreSubclassWindow();
}

const structFolderItem* CFolderComboboxEx::GetFolderItem(int index) const {
  const auto* record = reinterpret_cast<const structFolderItem*>(GetItemData(index));
  // The address is looked up in m_Records before it is handed out, so an error value that
  // GetItemData gives for a bad index turns into null instead of a wild pointer.
  return index >= 0 && m_Records.count(record) ? record : nullptr;
}

int CFolderComboboxEx::GetIndent(int index) const {
  COMBOBOXEXITEM item{CBEIF_INDENT, index, nullptr, 0, 0, 0, 0, 0, 0};
  return GetItem(&item) ? item.iIndent : -1;
}

int CFolderComboboxEx::InsertFolder(int index, const kv::shell::FolderItem& folder,
                                    const std::optional<kv::shell::FolderItem>& parent, int indent, bool permanent) {
  auto record = std::make_unique<structFolderItem>(structFolderItem{permanent, parent, folder});
  int image = m_Icons.GetIconIndex(folder, false);
  int selected = m_Icons.GetIconIndex(folder, true);
  // Only the desktop may go without a picture.
  if (parent) {
    if (image < 0) image = CShellIconCache::kFolderImage;
    if (selected < 0) selected = CShellIconCache::kFolderImage;
  }
  std::string text = folder.name;
  COMBOBOXEXITEM item{CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM,
                      index, text.data(), 0, image, selected, folder.overlay, indent, LPARAM(record.get())};
  if (folder.overlay) item.mask |= CBEIF_OVERLAY;
  const int inserted = InsertItem(&item);
  // The map takes ownership only once the item exists; after a failed insert the record is freed
  // on return. Moving the unique_ptr leaves the address stored in the item unchanged.
  if (inserted >= 0) m_Records.emplace(record.get(), std::move(record));
  return inserted;
}

BOOL CFolderComboboxEx::FillCombo() {
  const kv::shell::FolderItem desktop = kv::shell::Desktop();
  // Index -1 appends, so the order of the calls is the order of the list, with the volumes
  // directly after their computer item.
  if (InsertFolder(-1, desktop, std::nullopt, 0, true) < 0) return FALSE;
  const auto children = kv::shell::SubFolders(desktop);
  if (!children) return TRUE;
  for (const kv::shell::FolderItem& child : *children) {
    InsertFolder(-1, child, desktop, 1, true);
    if (!kv::shell::IsComputer(child)) continue;
    if (const auto volumes = kv::shell::SubFolders(child))
      for (const kv::shell::FolderItem& volume : *volumes) InsertFolder(-1, volume, child, 2, true);
  }
  return TRUE;
}

BOOL CFolderComboboxEx::SelectPath(const std::string& path) {
  if (!GetSafeHwnd()) return FALSE;
  const std::vector<kv::shell::FolderItem> chain = kv::shell::PathFromDesktop(path);
  if (chain.empty()) return FALSE;
  // Removing items shifts the indexes, so the remembered selection is dropped too and stays -1
  // until the walk reaches the last folder of the chain.
  RemoveTemporaryItems();
  m_nLastSelection = -1;
  SetCurSel(-1);
  return InsertPathItems(kv::shell::Desktop(), chain, 0, 0, 0);
}

int CFolderComboboxEx::FindItem(int indent, const kv::shell::FolderItem& folder) const {
  for (int i = 0; i < GetCount(); ++i) {
    const structFolderItem* record = GetFolderItem(i);
    // The indent has to match as well, since the same folder can be listed at more than one depth.
    if (record && GetIndent(i) == indent && kv::shell::SameFolder(record->item, folder)) return i;
  }
  return -1;
}

// Handles one folder of `path` per call: finds the child equal to path[depth], reuses its item or
// inserts one right below the parent's, then recurses with that index. A chain of three folders
// ends up at indents 1, 2 and 3, and only the third is selected.
BOOL CFolderComboboxEx::InsertPathItems(const kv::shell::FolderItem& folder,
                                        const std::vector<kv::shell::FolderItem>& path, size_t depth, int parentIndex,
                                        int level) {
  const auto children = kv::shell::SubFolders(folder);
  if (!children) return FALSE;
  for (const kv::shell::FolderItem& child : *children) {
    if (!kv::shell::SameFolder(child, path[depth])) continue;
    int index = FindItem(level + 1, child);
    if (index < 0) index = InsertFolder(parentIndex + 1, child, folder, level + 1, false);
    if (index < 0) return FALSE;
    if (depth + 1 < path.size()) return InsertPathItems(child, path, depth + 1, index, level + 1);
    m_nLastSelection = index;
    SetCurSel(index);
    return TRUE;
  }
  return TRUE;
}

BOOL CFolderComboboxEx::OpenChild(const kv::shell::FolderItem& child) {
  const int selected = GetCurSel();
  const structFolderItem* record = GetFolderItem(selected);
  if (!record) return FALSE;
  const auto children = kv::shell::SubFolders(record->item);
  if (!children) return FALSE;
  for (const kv::shell::FolderItem& c : *children) {
    if (!kv::shell::SameFolder(c, child)) continue;
    const kv::shell::FolderItem parent = record->item;
    const int index = InsertFolder(selected + 1, c, parent, GetIndent(selected) + 1, false);
    if (index >= 0) SetCurSel(index);
    break;
  }
  return TRUE;
}

void CFolderComboboxEx::OnSelChange() {
  const int selected = GetCurSel();
  const structFolderItem* record = GetFolderItem(selected);
  // The desktop has no folder around it to be opened in.
  if (!record || !record->parent) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  // The parent may change this box while answering.
  const kv::shell::FolderItem folder = *record->parent;
  const kv::shell::FolderItem item = record->item;
  const HWND self = GetSafeHwnd();
  structFolderNotify notify{{self, UINT_PTR(GetDlgCtrlID()), FCBN_SELECTFOLDER}, &folder, &item};
  const bool accepted = parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&notify)) != 0;
  // The parent may have destroyed the box while answering; when the handle no longer leads to a
  // window, no member may be touched.
  if (!CWnd::FromHandle(self)) return;
  if (accepted) {
    m_nLastSelection = selected;
    RemoveTemporaryItemsAfterSelection();
  } else {
    SetCurSel(m_nLastSelection);
  }
}

void CFolderComboboxEx::RemoveTemporaryItems() {
  // Counts down, because each deletion shifts the items after it.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (const structFolderItem* record = GetFolderItem(i); record && !record->permanent) DeleteItem(i);
}

void CFolderComboboxEx::RemoveTemporaryItemsAfterSelection() {
  const int selected = GetCurSel();
  // Items above the selection stay, which keeps its index valid and the path leading to it
  // visible. With item 4 of 8 items selected, 7 down to 5 are checked.
  for (int i = GetCount() - 1; i > selected; --i)
    if (const structFolderItem* record = GetFolderItem(i); record && !record->permanent) DeleteItem(i);
}

BOOL CFolderComboboxEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    OnSelChange();
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == CBEN_DELETEITEM) {
    const auto* deleted = reinterpret_cast<const NMCOMBOBOXEX*>(lParam);
    // Frees the record, so pointers obtained from GetFolderItem for this item end here.
    m_Records.erase(reinterpret_cast<const structFolderItem*>(deleted->ceItem.lParam));
    if (result) *result = 0;
    return TRUE;
  }
  return CComboBoxEx::OnChildNotify(message, wParam, lParam, result);
}
