/*
 * Mirrors an FTP server's directories in a tree control, one level at a time. Opening a folder
 * lists it through the client and replaces its children, and each subfolder found gets a
 * placeholder child so that it can be opened in turn. Paths are not stored but built from the item
 * texts, and the item's picture tells folder from file. Changes go to the server first and reach
 * the tree only when the client answers 0. Handles die whenever a folder is listed anew, so the
 * uploaded file is remembered by its path as well.
 */
#include "output/export/FtpTreeCtrl.h"

#include "foundation/FtpClient.h"

namespace {

// A child that exists only to give an unlisted folder its expand button. RefreshFolder deletes it
// before inserting the real entries.
constexpr char kPlaceholder[] = "1";

// A name the tree can put into a path: one component, no line break.
bool IsUsableName(const std::string& name) {
  // The explicit length 4 makes the null character part of the search set; without it the string
  // would end before it. So "a/b" and "" are refused. A single "." passes here and is refused
  // separately when renaming.
  return !name.empty() && name != ".." && name.find_first_of(std::string("/\r\n\0", 4)) == std::string::npos;
}

}  // namespace

CFtpTreeCtrl::CFtpTreeCtrl() = default;

CFtpTreeCtrl::~CFtpTreeCtrl() = default;

// The control does not own its image list, so the new one is set before the assignment frees the
// old one.
void CFtpTreeCtrl::SetItemImages(std::unique_ptr<CImageList> images) {
  SetImageList(images.get(), TVSIL_NORMAL);
  m_images = std::move(images);
}

void CFtpTreeCtrl::OnDestroy() {
  // Detached before it is freed, so the control never refers to a deleted image list.
  SetImageList(nullptr, TVSIL_NORMAL);
  m_images.reset();
  CTreeCtrl::OnDestroy();
}

// Recurses up to the top item, whose path is "/". Its direct children are a case of their own:
// "pub" becomes "/pub" and not "//pub", and "a.txt" inside it "/pub/a.txt".
std::string CFtpTreeCtrl::GetItemPath(HTREEITEM item) const {
  if (!item) return {};
  const HTREEITEM parent = GetParentItem(item);
  if (!parent) return "/";
  if (!GetParentItem(parent)) return "/" + GetItemText(item);
  return GetItemPath(parent) + "/" + GetItemText(item);
}

void CFtpTreeCtrl::SetFtpClient(CUT_FTPClient* client, const std::string& selectPath) {
  if (!client) {
    ModifyStyle(TVS_LINESATROOT, 0);
    InsertItem(kNotConnectedText, kMessageImage, kMessageImage, TVI_ROOT, TVI_FIRST);
    m_pClient = nullptr;
    m_hUploadedItem = nullptr;
    m_strUploadedPath.clear();
    return;
  }
  // Must be set before ExpandFolder, which lists the root through this pointer.
  m_pClient = client;
  const HTREEITEM root = InsertItem("/", kFolderImage, kFolderImage, TVI_ROOT, TVI_LAST);
  // A placeholder that makes the root expandable; the listing in ExpandFolder removes it.
  InsertItem("/", kFolderImage, kFolderImage, root);
  ExpandFolder(root);
  SelectItem(root);
  ModifyStyle(0, TVS_LINESATROOT);

  HTREEITEM current = root;
  size_t start = 0;
  // Walks the path segment by segment. For "/pub/a.txt" the first segment is empty and skipped,
  // "pub" is expanded so that its children can be searched, and "a.txt" has no children, so it is
  // selected in bold and ends the walk. After the last segment `start` is size + 1, which ends the
  // loop.
  while (start <= selectPath.size()) {
    size_t end = selectPath.find('/', start);
    if (end == std::string::npos) end = selectPath.size();
    const std::string segment = selectPath.substr(start, end - start);
    start = end + 1;
    if (segment.empty()) continue;
    HTREEITEM found = GetChildItem(current);
    while (found && GetItemText(found) != segment) found = GetNextSiblingItem(found);
    if (!found) break;
    if (ItemHasChildren(found)) {
      ExpandFolder(found);
      current = found;
      continue;
    }
    SelectItem(found);
    TVITEM bold{TVIF_HANDLE | TVIF_STATE, found, TVIS_BOLD, TVIS_BOLD, nullptr, 0, 0, 0, 0, 0};
    SetItem(&bold);
    break;
  }
}

void CFtpTreeCtrl::ExpandFolder(HTREEITEM item) {
  // The tree tells nothing about its own expanding, so the folder is listed here.
  if (GetItemState(item, TVIS_EXPANDED)) return;
  // Listed before expanding, so that the real entries and not the placeholder appear.
  RefreshFolder(GetItemPath(item), item);
  Expand(item, TVE_EXPAND);
}

void CFtpTreeCtrl::RefreshFolder(const std::string& path, HTREEITEM item) {
  // SelectInserted switches listing off while it selects a new item.
  if (!m_bListing || !item) return;
  while (HTREEITEM child = GetChildItem(item)) DeleteItem(child);
  // GetDirInfo reads the server's current directory, so ChDir has to come first.
  if (!m_pClient || m_pClient->ChDir(path) != 0 || m_pClient->GetDirInfo() != 0) return;
  bool anyFolder = false;
  CUT_FTPClient::DirEntry entry;
  for (int i = 0; m_pClient->GetDirEntry(i, entry); ++i) {
    // Names come from the server: one that cannot be a path component is left out.
    if (!IsUsableName(entry.name)) continue;
    const int image = entry.isFolder ? kFolderImage : kFileImage;
    const HTREEITEM child = InsertItem(entry.name, image, image, item);
    anyFolder |= entry.isFolder;
    // Listing anew gives every entry a new handle, so the uploaded file is recognised by its path.
    if (!m_strUploadedPath.empty() && GetItemPath(child) == m_strUploadedPath) m_hUploadedItem = child;
  }
  if (!anyFolder) return;
  // Every folder gets a placeholder, even one that may turn out empty, because its contents are
  // unknown until it is opened.
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
    int image = 0, selected = 0;
    if (GetItemImage(child, image, selected) && image == kFolderImage)
      InsertItem(kPlaceholder, kFolderImage, kFolderImage, child);
  }
}

// Selecting an item under a collapsed parent makes the control expand that parent and send
// TVN_ITEMEXPANDING. Without the flag RefreshFolder would then delete the children, the item being
// selected among them.
void CFtpTreeCtrl::SelectInserted(HTREEITEM item) {
  m_bListing = false;
  SelectItem(item);
  m_bListing = true;
}

// A selected folder is expanded first, so the new item joins the real listing. The folder is
// created under its default name, and the label edit that follows renames it on the server through
// OnEndLabelEdit.
int CFtpTreeCtrl::CreateFolder() {
  HTREEITEM target = GetSelectedItem();
  int image = 0, selected = 0;
  if (target && GetItemImage(target, image, selected) && image == kFolderImage)
    ExpandFolder(target);
  else if (target)
    target = GetParentItem(target);
  if (!m_pClient || !target) return -1;
  // The root's path already ends in "/", so it is handled apart to give "/new folder".
  const std::string path = GetItemPath(target) == "/" ? "/" + std::string(kNewFolderName)
                                                      : GetItemPath(target) + "/" + kNewFolderName;
  const int result = m_pClient->MkDir(path);
  if (result != 0) return result;
  const HTREEITEM folder = InsertItem(kNewFolderName, kFolderImage, kFolderImage, target);
  SelectInserted(folder);
  EditLabel(folder);
  return result;
}

int CFtpTreeCtrl::DeleteSelected() {
  const HTREEITEM item = GetSelectedItem();
  if (!m_pClient || !item) return -1;
  int image = 0, selected = 0;
  GetItemImage(item, image, selected);
  const std::string path = GetItemPath(item);
  // The server has different commands for folders and files, and the item's picture decides which
  // is sent.
  const int result = image == kFolderImage ? m_pClient->RmDir(path) : m_pClient->DelFile(path);
  if (result != 0) return result;
  // The path is cleared too: the delete notification resets only the handle, and a later file of
  // the same path would be taken for the upload.
  if (item == m_hUploadedItem) {
    m_hUploadedItem = nullptr;
    m_strUploadedPath.clear();
  }
  DeleteItem(item);
  return result;
}

int CFtpTreeCtrl::UploadFile(const std::string& localPath, const std::string& remoteName) {
  if (!m_pClient) return -1;
  HTREEITEM target = GetSelectedItem();
  int image = 0, selected = 0;
  if (target && !(GetItemImage(target, image, selected) && image == kFolderImage)) target = GetParentItem(target);
  if (!target) return -1;
  ExpandFolder(target);
  const int result = m_pClient->SendFile(localPath, GetItemPath(target) + "/" + remoteName);
  if (result != 0) return result;
  // A file of that name has just been replaced on the server.
  for (HTREEITEM child = GetChildItem(target); child; child = GetNextSiblingItem(child))
    if (GetItemText(child) == remoteName && GetItemImage(child, image, selected) && image == kFileImage) {
      // The handle is invalid after this, so the loop must not go on to its next sibling.
      DeleteItem(child);
      break;
    }
  const HTREEITEM file = InsertItem(remoteName, kFileImage, kFileImage, target, TVI_FIRST);
  m_hUploadedItem = file;
  m_strUploadedPath = GetItemPath(file);
  SelectInserted(file);
  // The control has to have the focus before label editing can begin.
  SetFocus();
  EditLabel(file);
  return result;
}

// The server is renamed first and the item's text is set only on success, so a refused name leaves
// the old label. An unchanged name costs no request.
void CFtpTreeCtrl::OnEndLabelEdit(const NMTVDISPINFO& info) {
  // Escape gives no text: the name on the server stays.
  const HTREEITEM item = info.item.hItem;
  if (!m_pClient || !item || !info.item.pszText) return;
  const std::string name = info.item.pszText;
  const std::string old = GetItemText(item);
  if (name == old || !IsUsableName(name) || name == ".") return;
  const std::string folder = GetItemPath(GetParentItem(item));
  if (m_pClient->RenameFile(folder + "/" + old, folder + "/" + name) != 0) return;
  SetItemText(item, name);
  // The remembered path follows the rename; otherwise the next listing would not find the item.
  if (item == m_hUploadedItem) m_strUploadedPath = GetItemPath(item);
}

BOOL CFtpTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY || !lParam) return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  switch (header->code) {
    // Arrives before the folder opens, so the fresh entries are there in time. The result 0 lets
    // the expansion go ahead.
    case TVN_ITEMEXPANDING: {
      const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
      RefreshFolder(GetItemPath(nm->itemNew.hItem), nm->itemNew.hItem);
      if (result) *result = 0;
      return TRUE;
    }
    case TVN_ENDLABELEDIT:
      OnEndLabelEdit(*reinterpret_cast<const NMTVDISPINFO*>(lParam));
      if (result) *result = 0;
      return TRUE;
    case TVN_KEYDOWN:
      if (reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_DELETE) DeleteSelected();
      return FALSE;
    // Clears the handle before it dangles but keeps the path, from which RefreshFolder finds the
    // item again.
    case TVN_DELETEITEM:
      if (reinterpret_cast<const NMTREEVIEW*>(lParam)->itemOld.hItem == m_hUploadedItem) m_hUploadedItem = nullptr;
      return FALSE;
    default: return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
  }
}
