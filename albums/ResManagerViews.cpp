/*
 * Runs the three panes of a resource manager: a tree of types with their albums, an icon list
 * holding either the albums of one type or the items of one album, and a details pane that hosts
 * one property page at a time. The panes don't call each other but send WM_RM_ messages to the
 * parent frame, synchronously, so pointers to locals may travel in them. Tree nodes and list rows
 * carry bare object pointers as item data; before an object is deleted, the details pane must be
 * emptied, and its node or row must go with it. In the list at most one of m_pType and m_pAlbum is
 * set, and that choice decides what its commands act on.
 */
#include "albums/ResManagerViews.h"

#include <algorithm>
#include <list>

#include "albums/BackgroundItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObj.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/TextAlbum.h"
#include "foundation/PictureInfo.h"
#include "foundation/WebAddress.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resources.h"
#include "ui/BrowseFileDlg.h"
#include "ui/BrowseFileFilter.h"
#include "ui/BrowseFileSettingsDlg.h"
#include "ui/ManagerPanes.h"

IMPLEMENT_DYNCREATE(CAlbumsView, CTreeView)
IMPLEMENT_DYNCREATE(CObjectsView, CListView)
IMPLEMENT_DYNCREATE(CResManagerDetailsView, CView)

namespace {
// Ids of the texts below; the view code uses them through kv::LoadString or hands them straight to
// kv::ShowMessage.
enum : unsigned {
  kStrNewAlbum = 62016,
  kStrDeleteAlbums = 62017,
  kStrDeleteItems = 62018,
  kStrMenuNew = 62019,
  kStrMenuRename = 62020,
  kStrMenuDelete = 62021,
  kStrMenuSelectAll = 62022,
  kStrMenuDuplicate = 62024,
  kStrUntitled = 62053,
  kStrItemsStatus = 62056,
  kStrAlbumsStatus = 62057,
  kStrTitleTaken = 62058,
  kStrRebuildThumbnails = 388,
  kStrDeleteFiles = 394,
  kStrAlbumHasBase = 65519,
  kStrItemIsBase = 65520,
  kStrAlbumListNotWritten = 65493,  // ours
};

// The placeholders are filled by kv::Format in the order of the arguments at the call, so a
// changed wording must keep their types and order. For example, kStrDeleteAlbums takes a number
// and then the type's name, and kStrItemsStatus takes the selected count and then the total.
const kv::StringEntry kViewTexts[] = {
    {kStrNewAlbum, "Neues Archiv"},
    {kStrDeleteAlbums, "Sie möchten die Archiv %d aus der Ressource-Kategorie '%s' löschen. Sind Sie sicher?"},
    {kStrDeleteItems, "Sie möchten das Objekt (die Objekte) %d aus dem Archiv '%s' löschen. Sind Sie sicher?"},
    {kStrMenuNew, "Neu"},
    {kStrMenuRename, "Umbenennen"},
    {kStrMenuDelete, "Löschen"},
    {kStrMenuSelectAll, "Alle auswählen"},
    {kStrMenuDuplicate, "Duplizieren"},
    {kStrUntitled, "kein Titel"},
    {kStrItemsStatus, "%d Objekt(e) ausgewählt / %d Objekte"},
    {kStrAlbumsStatus, "%d Archive ausgewählt / %d Archive"},
    {kStrTitleTaken, "Das Album/Archiv '%s' existiert bereits! Bitte wählen Sie einen anderen Namen."},
    {kStrRebuildThumbnails, "Die Vorschaubilder werden aktualisiert"},
    {kStrDeleteFiles, "Möchten Sie die Datei(en) von Ihrer Festplatte löschen?"},
    {kStrAlbumHasBase,
     "Dieses Album kann nicht gelöscht werden, da es Objekte enthält die zum Basisumfang gehören und ansonsten "
     "Vorlagen ggf. nicht mehr funktionieren würden.\n"},
    {kStrItemIsBase,
     "Diese Ressource kann nicht gelöscht werden, da diese zum Basisumfang gehört und ansonsten Vorlagen ggf. nicht "
     "mehr funktionieren würden."},
    {kStrAlbumListNotWritten,
     "Die Liste der Archive konnte nicht gespeichert werden. Es wurde nichts geändert."},
};
// An object at namespace scope: its constructor takes the table during static initialisation,
// before a view asks for a text.
const kv::StringRegistrar kViewRegistrar(kViewTexts);

// Compared with CResType::GetId(). Fonts and user data get no node in the tree, the outline type
// limits the file dialog to one-bit pictures, and the text type has no files to choose.
constexpr int kResTypeFonts = 13;
constexpr int kResTypeUserData = 9;
constexpr int kResTypeOutline = 8;
constexpr int kResTypeText = 12;
// Positions in the RES_MANAGER_LIST image strip, so they must follow its order. They are valid
// only while m_icons is attached to the list, not with the thumbnails.
constexpr int kIconText = 3;
constexpr int kIconAlbum = 0;
constexpr int kIconUserAlbum = 4;
constexpr int kMaxSpacing = 150;
// The transparent colour of all image lists here. Thumbnails are also drawn on it, so the area
// around a picture is masked out when the image is added.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr const char* kThumbSection = "Settings\\Thumbnails\\ResManager";

CKVObjMgr* Manager() { return CKVObjMgr::Instance(); }

// Null in gives null out, so callers can chain it to AlbumOfNode() or to a message result without
// testing the album first.
CResType* TypeOf(const CKVAlbum* album) {
  CKVObjMgr* manager = Manager();
  return manager && album ? manager->GetAlbumResType(album) : nullptr;
}

// Also false for an album without a type. Where a type is required, callers have to test TypeOf()
// as well, as the tree's OnDragOver does.
bool IsSpecial(const CKVAlbum* album) {
  const CResType* type = TypeOf(album);
  return type && type->IsSpecialAlbum(album);
}

// Authoring mode lifts the protection of the base items: outside it, albums and items with
// relative paths are refused when deleting.
bool Authoring() { return Manager() && Manager()->IsAuthoringMode(); }

// The details kind of an item.
int KindOf(const CKVObj* obj) {
  // The first match wins, and whatever is neither a text nor a design paper goes to the general
  // item page. The result must suit the page that receives the pair, as the details view picks the
  // page by this kind alone.
  if (dynamic_cast<const CTextKVObj*>(obj)) return kRmDetailsText;
  if (dynamic_cast<const CDPBackgroundKVObj*>(obj)) return kRmDetailsDPBackground;
  return kRmDetailsItem;
}

// Progress callback of loading: one step on the frame per call.
void ProgressOnFrame(void* frame, std::string&) { RmProgressStep(static_cast<HWND>(frame)); }

// An item that no album took: given back, and gone (a persistent one would stay).
void DiscardItem(CKVObj* obj) {
  if (!obj) return;
  obj->SetPersistent(false);
  CKVObjMgr::ReleaseItem(obj);
}

// An item made from a file, titled "kein Titel" and added to the album; null when the
// file gives no item or the album refuses it.
CKVObj* AddItemFromFile(CKVAlbum* album, const CResType* type, const std::string& path) {
  // On success the album holds the item and the returned pointer is just for showing it. The title
  // is set before AddObj(), so the album receives the item already titled.
  CKVObj* obj = Manager()->CreateObjFromFile(type, true, true, path);
  if (!obj) return nullptr;
  obj->SetTitle(kv::LoadString(kStrUntitled));
  if (!album->AddObj(obj)) {
    DiscardItem(obj);
    return nullptr;
  }
  return obj;
}

bool IsBlank(const std::string& text) {
  // Only the space character counts; a tab makes the text non-blank. An empty text gives true, as
  // all_of does on an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Title, properties and index of an album stored.
bool StoreAlbumTitle(CKVAlbum* album, const std::string& title) {
  // The title must be in the album before the properties are written, and the result is that of
  // the index alone. Callers use it to decide whether a label or a new row may show the title.
  album->SetTitle(title);
  album->SerializeProperties(false);
  return album->SaveIndex();
}

// "New" is offered in every case; full adds the commands that need a selected album or item. The
// chosen id comes back through OnCmdMsg of the window given to TrackPopupMenu, which tests once
// more whether it is enabled.
void FillMenu(CMenu& menu, bool full, bool selectAll, bool rebuild) {
  menu.AppendMenu(MF_STRING, ID_RM_NEW, kv::LoadString(kStrMenuNew).c_str());
  if (full) {
    menu.AppendMenu(MF_STRING, ID_RM_DUPLICATE, kv::LoadString(kStrMenuDuplicate).c_str());
    menu.AppendMenu(MF_STRING, ID_RM_RENAME, kv::LoadString(kStrMenuRename).c_str());
    menu.AppendMenu(MF_STRING, ID_RM_DELETE, kv::LoadString(kStrMenuDelete).c_str());
  }
  if (selectAll) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_RM_SELECT_ALL, kv::LoadString(kStrMenuSelectAll).c_str());
  }
  if (rebuild) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_RM_REBUILD_THUMBNAILS, kv::LoadString(kStrRebuildThumbnails).c_str());
  }
}

// The default also covers kRmDetailsNone, but ShowDetails asks for a template only after
// PageOfKind() has returned a page.
UINT TemplateOfKind(int kind) {
  switch (kind) {
    case kRmDetailsAlbum: return IDD_ALBUM_PROPERTIES;
    case kRmDetailsDPBackground: return IDD_DPBACKGROUND_PROPERTIES;
    case kRmDetailsText: return IDD_TEXT_PROPERTIES;
    default: return IDD_OBJECT_PROPERTIES;
  }
}

// The fallback is a system cursor, so a drag still shows something when the resource can't be
// loaded.
HCURSOR DragCursor(unsigned id, HCURSOR fallback) {
  const HCURSOR cursor = kv::LoadCursorResource(id);
  return cursor ? cursor : LoadCursor(fallback);
}
}  // namespace

// ==== album tree ============================================================================

CAlbumsView::CAlbumsView() = default;
CAlbumsView::~CAlbumsView() = default;

BOOL CAlbumsView::PreCreateWindow(CREATESTRUCT& cs) {
  // These styles have to be set before the window exists. TVS_EDITLABELS makes renaming in place
  // possible, and TVS_SHOWSELALWAYS keeps the chosen node visible while the focus is in another
  // pane.
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
  return CTreeView::PreCreateWindow(cs);
}

int CAlbumsView::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeView::OnCreate(cs) == -1) return -1;
  m_dropTarget.Register(this);
  auto images = std::make_unique<CImageList>();
  // The nodes use the images 0, 1, 5 and 6, so a strip with fewer than seven is turned down and
  // the tree stays without pictures.
  if (images->Create("res_manager_tree", 16, 1, kMagenta) && images->GetImageCount() >= 7) {
    m_images = std::move(images);
    m_tree.SetImageList(m_images.get(), TVSIL_NORMAL);
  }
  return 0;
}

// The drop target is revoked while the window still exists, and the tree lets go of the image list
// before it is freed, as a tree control doesn't own its list.
void CAlbumsView::OnDestroy() {
  m_dropTarget.Revoke();
  if (m_tree.GetSafeHwnd()) m_tree.SetImageList(nullptr, TVSIL_NORMAL);
  m_images.reset();
  CTreeView::OnDestroy();
}

void CAlbumsView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Without a parent frame the message is dropped without notice, so nothing may depend on it
  // having been handled.
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message, wParam, lParam);
}

// Item data is a CResType for a type node and a CKVAlbum for an album node. These accessors look
// at the node's kind before they cast, so asking for the wrong kind gives null instead of a wrong
// pointer; use them rather than GetItemData().
CResType* CAlbumsView::TypeOfNode(HTREEITEM node) const {
  return node && !IsAlbumNode(node) ? reinterpret_cast<CResType*>(m_tree.GetItemData(node)) : nullptr;
}

CKVAlbum* CAlbumsView::AlbumOfNode(HTREEITEM node) const {
  return IsAlbumNode(node) ? reinterpret_cast<CKVAlbum*>(m_tree.GetItemData(node)) : nullptr;
}

CResType* CAlbumsView::TypeOfAlbumNode(HTREEITEM node) const {
  // An album node hangs directly below its type, so the parent node gives the type without asking
  // the manager.
  return IsAlbumNode(node) ? TypeOfNode(m_tree.GetParentItem(node)) : nullptr;
}

// User albums have their own pair of images, the first for the normal and the second for the
// selected state.
void CAlbumsView::SetAlbumImages(HTREEITEM node, const CKVAlbum* album) {
  if (album->IsUserAlbum())
    m_tree.SetItemImage(node, 5, 6);
  else
    m_tree.SetItemImage(node, 0, 1);
}

// Appends the album as the last child without sorting. The node keeps the bare pointer and doesn't
// own the album; made is written only on success.
LRESULT CAlbumsView::InsertAlbumNode(HTREEITEM typeNode, CKVAlbum* album, HTREEITEM* made) {
  const HTREEITEM node = m_tree.InsertItem(album->GetTitle(), 0, 1, typeNode, TVI_LAST);
  if (!node) return kRmInsertFailed;
  m_tree.SetItemData(node, uintptr_t(album));
  SetAlbumImages(node, album);
  if (made) *made = node;
  return 0;
}

LRESULT CAlbumsView::AddResType(CResType* type) {
  if (!type) return kRmNoArgument;
  // These two types are left out on purpose, so the result is 0 as for a success.
  if (type->GetId() == kResTypeFonts || type->GetId() == kResTypeUserData) return 0;
  // TVITEM wants a writable buffer, hence the local copy; the control takes over the text during
  // InsertItem().
  std::string name = type->GetName();
  // The last 1 before the type pointer is the child count. It gives the node an expand button even
  // while the type has no albums.
  TVINSERTSTRUCT insert{TVI_ROOT, TVI_LAST,
                        TVITEM{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN, nullptr, 0, 0,
                               name.data(), 0, 0, 1, 1, LPARAM(type)}};
  const HTREEITEM node = m_tree.InsertItem(&insert);
  if (!node) return kRmInsertFailed;
  for (CKVAlbum* album : type->GetAlbumList()) InsertAlbumNode(node, album);
  return 0;
}

// Searches only the children of the selected node, which must be a type. An album that isn't among
// them leaves the selection as it is and still returns 0. Selecting the child raises
// TVN_SELCHANGED, which in turn sends WM_RM_SHOW_ALBUM to the frame.
LRESULT CAlbumsView::SelectAlbum(CKVAlbum* album) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return kRmNothingSelected;
  if (IsAlbumNode(selected)) return kRmNotAType;
  for (HTREEITEM child = m_tree.GetChildItem(selected); child; child = m_tree.GetNextSiblingItem(child))
    if (AlbumOfNode(child) == album) {
      m_tree.Expand(selected, TVE_EXPAND);
      m_tree.SelectItem(child);
      break;
    }
  return 0;
}

// Depth-first search in display order with a stack of its own. Roots and children are pushed in
// reverse, so the topmost is popped first: with roots A (children a1, a2) and B the order is A,
// a1, a2, B. It compares bare item data, so a type pointer can be found as well as an album.
HTREEITEM CAlbumsView::FindNode(const void* data) const {
  std::vector<HTREEITEM> pending;
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) pending.push_back(root);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    const HTREEITEM node = pending.back();
    pending.pop_back();
    if (reinterpret_cast<const void*>(m_tree.GetItemData(node)) == data) return node;
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = m_tree.GetChildItem(node); child; child = m_tree.GetNextSiblingItem(child))
      children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

// Refreshes the album's node or, when it has none, makes one. The new node goes below the selected
// type, or below the parent of a selected album, so a new album must belong to the type selected
// at that moment. Sorting then brings it from the end to its place.
LRESULT CAlbumsView::UpdateAlbumNode(CKVAlbum* album) {
  if (HTREEITEM node = FindNode(album); node && IsAlbumNode(node)) {
    m_tree.SetItemText(node, album->GetTitle());
    SetAlbumImages(node, album);
    return 0;
  }
  HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return kRmNothingSelected;
  if (IsAlbumNode(selected)) selected = m_tree.GetParentItem(selected);
  if (InsertAlbumNode(selected, album) != 0) return kRmInsertFailed;
  SortAlbumNodes(TypeOfNode(selected));
  return 0;
}

// Works only while the album's type is selected in the tree, which is the case when the list shows
// that type. The album pointer is compared and not looked into, because the list sends it after
// the album has been deleted.
LRESULT CAlbumsView::RemoveAlbumNode(CKVAlbum* album) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return kRmNothingSelected;
  if (IsAlbumNode(selected)) return kRmNotAType;
  for (HTREEITEM child = m_tree.GetChildItem(selected); child; child = m_tree.GetNextSiblingItem(child))
    if (AlbumOfNode(child) == album) {
      m_tree.DeleteItem(child);
      break;
    }
  return 0;
}

void CAlbumsView::ClearHighlight() {
  if (m_hHighlighted) m_tree.SelectDropTarget(nullptr);
  m_hHighlighted = nullptr;
}

// Called with screen coordinates while the list drags items. The highlighted node is remembered,
// and EndDragHitTest() later takes the target from it. Special albums are highlighted and returned
// here too; they are turned down by the caller's cursor logic and at the end of the drag.
CKVAlbum* CAlbumsView::DragHitTest(CPoint screenPoint, bool) {
  CPoint point = screenPoint;
  m_tree.ScreenToClient(&point);
  const HTREEITEM hit = m_tree.HitTest(point);
  if (m_hHighlighted && m_hHighlighted != hit) ClearHighlight();
  CKVAlbum* album = AlbumOfNode(hit);
  if (album) {
    m_hHighlighted = hit;
    m_tree.SelectDropTarget(hit);
    // Paints the highlight at once instead of waiting for the next idle paint during the drag.
    m_tree.UpdateWindow();
  }
  return album;
}

// The target is the node highlighted last, not the one below the cursor now. It has to be read
// before ClearHighlight(), which forgets it. Special albums and albums without a type give null.
CKVAlbum* CAlbumsView::EndDragHitTest() {
  CKVAlbum* album = AlbumOfNode(m_hHighlighted);
  CResType* type = TypeOf(album);
  ClearHighlight();
  return type && !type->IsSpecialAlbum(album) ? album : nullptr;
}

namespace {
// The control hands over the item data of two sibling nodes. Only the children of one type node
// are sorted, so both are albums.
int CompareAlbumData(LPARAM first, LPARAM second, LPARAM type) {
  const auto* resType = reinterpret_cast<const CResType*>(type);
  return resType ? resType->CompareAlbums(reinterpret_cast<const CKVAlbum*>(first),
                                          reinterpret_cast<const CKVAlbum*>(second))
                 : 0;
}
}  // namespace

// Orders the nodes as the type orders its albums; nothing in the type changes. A type without a
// node, such as the fonts, is no error and gives 0.
LRESULT CAlbumsView::SortAlbumNodes(CResType* type) {
  if (!type) return kRmFailed;
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
    if (TypeOfNode(root) == type) {
      TVSORTCB sort{root, &CompareAlbumData, LPARAM(type)};
      kv::TreeSortChildren(m_tree, sort);
      break;
    }
  return 0;
}

bool CAlbumsView::EndLabelEdit(NMTVDISPINFO* info) {
  // The text is null when the user cancelled the edit.
  if (!info->item.pszText) return false;
  const HTREEITEM node = info->item.hItem;
  CKVAlbum* album = AlbumOfNode(node);
  CResType* type = TypeOfAlbumNode(node);
  if (!album || !type || type->IsSpecialAlbum(album)) return false;
  const std::string title = info->item.pszText;
  if (!type->IsTitleUnique(title)) {
    kv::ShowMessage(kv::Format(kv::LoadString(kStrTitleTaken).c_str(), title.c_str()), kv::MB_OK);
    return false;
  }
  // The result goes back to the control: true keeps the new label, false restores the old one. So
  // the label changes only when the index was saved.
  return StoreAlbumTitle(album, title);
}

BOOL CAlbumsView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->hwndFrom != m_tree.GetSafeHwnd()) return CTreeView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case TVN_SELCHANGED: {
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      const HTREEITEM node = change->itemNew.hItem;
      // The node is null when the selection was emptied, for example after the last node has gone.
      if (!node) break;
      if (IsAlbumNode(node))
        SendFrame(WM_RM_SHOW_ALBUM, 0, LPARAM(AlbumOfNode(node)));
      else
        SendFrame(WM_RM_SHOW_RESTYPE, 0, LPARAM(TypeOfNode(node)));
      break;
    }
    // A nonzero result forbids the edit. Type nodes have no album and special albums keep their
    // names, so both are refused.
    case TVN_BEGINLABELEDIT: {
      const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
      CKVAlbum* album = AlbumOfNode(info->item.hItem);
      CResType* type = TypeOfAlbumNode(info->item.hItem);
      *result = !album || !type || type->IsSpecialAlbum(album);
      return TRUE;
    }
    case TVN_ENDLABELEDIT:
      *result = EndLabelEdit(reinterpret_cast<NMTVDISPINFO*>(lParam));
      return TRUE;
    // The notification carries no position, so the cursor is asked. The nonzero result keeps the
    // control from handling the click itself.
    case NM_RCLICK: {
      CPoint point;
      GetCursorPos(&point);
      OnContextMenu(this, point);
      *result = 1;
      return TRUE;
    }
    default: break;
  }
  return CTreeView::OnNotify(wParam, lParam, result);
}

void CAlbumsView::OnContextMenu(CWnd*, CPoint screenPoint) {
  HTREEITEM node = nullptr;
  CPoint at = screenPoint;
  // Both coordinates are -1 when the menu was called from the keyboard. It then opens near the
  // label of the selected node, moved by 5 pixels so that the label stays readable.
  if (screenPoint.x == -1 && screenPoint.y == -1) {
    node = m_tree.GetSelectedItem();
    CRect text;
    if (!node || !m_tree.GetItemRect(node, &text, TRUE)) return;
    at = text.TopLeft();
    m_tree.ClientToScreen(&at);
    at.Offset(5, 5);
  } else {
    CPoint client = screenPoint;
    m_tree.ScreenToClient(&client);
    node = m_tree.HitTest(client);
  }
  if (!node) return;
  // The commands act on the selected node, so the node that was clicked has to be selected before
  // the menu opens.
  if (m_tree.GetSelectedItem() != node) m_tree.SelectItem(node);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  FillMenu(menu, IsAlbumNode(node), false, false);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CAlbumsView::OnDeleteAlbum() {
  const HTREEITEM node = m_tree.GetSelectedItem();
  CKVAlbum* album = AlbumOfNode(node);
  CResType* type = TypeOfAlbumNode(node);
  if (!album || !type || type->IsSpecialAlbum(album)) return;
  // An album with items of the basic set can be deleted only in authoring mode, since templates
  // may refer to them.
  if (!Authoring() && album->HasRelativeObj()) {
    kv::ShowMessage(kStrAlbumHasBase, kv::MB_OK);
    return;
  }
  const std::string question = kv::Format(kv::LoadString(kStrDeleteAlbums).c_str(), 1, type->GetName().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  // The details pane may show this album or one of its items, so it must let go of them before the
  // album is deleted.
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, kRmDetailsNone), 0);
  if (Manager() && Manager()->DeleteAlbum(album))
    m_tree.DeleteItem(node);
  else
    kv::ShowMessage(kStrAlbumListNotWritten, kv::MB_OK | kv::MB_ICONWARNING);
}

void CAlbumsView::OnDuplicateAlbum() {
  const HTREEITEM node = m_tree.GetSelectedItem();
  CKVAlbum* album = AlbumOfNode(node);
  CResType* type = TypeOfAlbumNode(node);
  if (!album || !type || !Manager()) return;
  CKVAlbum* copy = Manager()->DuplicateAlbum(album);
  if (!copy) return;
  // The copy gets a title that is free within the type, because titles must be unique there. It is
  // shown in the tree only once the title is stored.
  if (!StoreAlbumTitle(copy, type->MakeUniqueTitle(album->GetTitle()))) return;
  InsertAlbumNode(m_tree.GetParentItem(node), copy);
}

// The first switch decides which ids the tree answers and whether they are enabled; other ids go
// to the base class. After that, an update request sets the state of the menu entry or button, a
// probe only learns that the command is handled, and a real command runs. A disabled command is
// still consumed, so no other target gets it.
BOOL CAlbumsView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  const HTREEITEM selected = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
  const bool albumNode = IsAlbumNode(selected);
  bool enabled = true;
  switch (id) {
    case ID_RM_OPEN: break;
    case ID_RM_NEW: enabled = selected != nullptr; break;
    case ID_RM_RENAME:
    case ID_RM_DELETE:
    case ID_RM_DUPLICATE: enabled = albumNode; break;
    case ID_RM_SORT_ASCENDING:
    case ID_RM_SORT_DESCENDING:
      // Sorting needs at least two entries: the items when an album is selected, the albums when a
      // type is.
      if (CKVAlbum* album = AlbumOfNode(selected))
        enabled = album->GetObjCount() > 1;
      else
        enabled = TypeOfNode(selected) && TypeOfNode(selected)->GetAlbumList().size() > 1;
      break;
    case ID_RM_THUMB_SETTINGS:
    case ID_RM_WEB: break;
    default: return CTreeView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!probe && cmdUI) cmdUI->Enable(enabled);
    return TRUE;
  }
  if (code != CN_COMMAND) return FALSE;
  if (probe) return TRUE;
  if (!enabled) return TRUE;
  switch (id) {
    case ID_RM_NEW: SendFrame(WM_RM_NEW); break;
    case ID_RM_RENAME: kv::TreeEditLabel(m_tree, selected); break;
    case ID_RM_DELETE: OnDeleteAlbum(); break;
    case ID_RM_DUPLICATE: OnDuplicateAlbum(); break;
    case ID_RM_SORT_ASCENDING: SendFrame(WM_RM_SORT_ASCENDING); break;
    case ID_RM_SORT_DESCENDING: SendFrame(WM_RM_SORT_DESCENDING); break;
    case ID_RM_THUMB_SETTINGS: SendFrame(WM_RM_THUMB_SETTINGS); break;
    case ID_RM_WEB: SendFrame(WM_RM_WEB); break;
    default: break;
  }
  return TRUE;
}

// Takes files dragged from outside. Text albums, special albums and albums without a type refuse
// them. The highlight is the same one that dragging from the list uses, so both paths have to end
// in ClearHighlight().
DROPEFFECT CAlbumsView::OnDragOver(COleDataObject*, DWORD, CPoint point) {
  const HTREEITEM hit = m_tree.HitTest(point);
  if (m_hHighlighted && m_hHighlighted != hit) ClearHighlight();
  CKVAlbum* album = AlbumOfNode(hit);
  if (!album || dynamic_cast<CKVTextAlbum*>(album) || !TypeOf(album) || IsSpecial(album)) return DROPEFFECT_NONE;
  m_hHighlighted = hit;
  m_tree.SelectDropTarget(hit);
  return DROPEFFECT_COPY;
}

void CAlbumsView::OnDragLeave() { ClearHighlight(); }

BOOL CAlbumsView::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) {
  const std::vector<std::string> files = data ? data->GetFileNames() : std::vector<std::string>();
  // The target is looked up anew at the drop point and tested again with the conditions of
  // OnDragOver.
  CKVAlbum* album = AlbumOfNode(m_tree.HitTest(point));
  CResType* type = TypeOf(album);
  if (!files.empty() && album && type && !IsSpecial(album) && !dynamic_cast<CKVTextAlbum*>(album)) {
    SendFrame(WM_RM_PROGRESS_INIT, MAKEWPARAM(0, files.size()), MAKELPARAM(1, SW_SHOW));
    // A file that gives no item is skipped but still counts as a step, so the progress matches the
    // number of files sent above.
    for (const std::string& file : files) {
      AddItemFromFile(album, type, file);
      SendFrame(WM_RM_PROGRESS_STEP);
    }
    // The list shows the album of the selected node; it has to be refilled only when that is the
    // one which took the files.
    if (AlbumOfNode(m_tree.GetSelectedItem()) == album) SendFrame(WM_RM_SHOW_ALBUM, 0, LPARAM(album));
    SendFrame(WM_RM_PROGRESS_INIT, 0, 0);
  }
  ClearHighlight();
  return TRUE;
}

// ==== item list =============================================================================

CObjectsView::CObjectsView() {
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  // Stored values are limited to what the image list and the layout can use: a thumbnail size of 5
  // becomes 16, one of 1000 becomes 400. The size is read before the spacing because the spacing's
  // default comes from it: 90 gives 101.
  m_nThumbCx = std::clamp(settings.GetProfileInt(kThumbSection, "thumbcx", 90), 16, 400);
  m_nThumbCy = std::clamp(settings.GetProfileInt(kThumbSection, "thumbcy", 90), 16, 400);
  m_nSpacingCx = std::clamp(settings.GetProfileInt(kThumbSection, "spacingcx", m_nThumbCx + 11), 0, 400);
  m_nSpacingCy = std::clamp(settings.GetProfileInt(kThumbSection, "spacingcy", m_nThumbCy + 11), 0, 400);
  m_crBackground = COLORREF(settings.GetProfileInt(kThumbSection, "bkcolor", int(GetSysColor(COLOR_WINDOW))));
  m_crText = COLORREF(settings.GetProfileInt(kThumbSection, "textcolor", int(GetSysColor(COLOR_WINDOWTEXT))));
}

CObjectsView::~CObjectsView() = default;

BOOL CObjectsView::PreCreateWindow(CREATESTRUCT& cs) {
  // LVS_SHOWSELALWAYS keeps the selected rows visible while the user works in the tree or in the
  // details.
  cs.style |= LVS_ICON | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
  return CListView::PreCreateWindow(cs);
}

int CObjectsView::OnCreate(LPCREATESTRUCT cs) {
  if (CListView::OnCreate(cs) == -1) return -1;
  m_dropTarget.Register(this);
  auto icons = std::make_unique<CImageList>();
  if (icons->Create("RES_MANAGER_LIST", 32, 1, kMagenta)) m_icons = std::move(icons);
  // The thumbnail list starts empty and grows by one image at a time. The mask is needed for the
  // transparent colour.
  m_thumbnails = std::make_unique<CImageList>();
  m_thumbnails->Create(m_nThumbCx, m_nThumbCy, ILC_COLOR24 | ILC_MASK, 0, 1);
  m_list.SetBkColor(m_crBackground);
  m_list.SetTextBkColor(m_crBackground);
  m_list.SetTextColor(m_crText);
  return 0;
}

// A drag is ended first, while the window can still release the mouse capture. The image lists are
// detached before they are freed, because a list view may destroy those still attached to it.
void CObjectsView::OnDestroy() {
  CancelDrag();
  m_dropTarget.Revoke();
  m_pType = nullptr;
  m_pAlbum = nullptr;
  if (m_list.GetSafeHwnd()) m_list.SetImageList(nullptr, LVSIL_NORMAL);
  m_icons.reset();
  m_thumbnails.reset();
  CListView::OnDestroy();
}

void CObjectsView::OnSize(UINT type, int cx, int cy) { CListView::OnSize(type, cx, cy); }

void CObjectsView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message, wParam, lParam);
}

// The pointer to the local text is valid long enough because SendFrame() returns only after the
// message has been handled. Without a type or album the text is empty and clears the status line.
void CObjectsView::WriteStatus(int selected) {
  const int rows = m_list.GetItemCount();
  std::string text;
  if (m_pAlbum)
    text = kv::Format(kv::LoadString(kStrItemsStatus).c_str(), selected, rows);
  else if (m_pType)
    text = kv::Format(kv::LoadString(kStrAlbumsStatus).c_str(), selected, rows);
  SendFrame(WM_RM_STATUS_TEXT, 0, LPARAM(text.c_str()));
}

// Starts the progress display for count steps; the count travels in the high word of wParam, so it
// has to fit in 16 bits. Every start is followed by ProgressDone() or by the next start.
void CObjectsView::Progress(int count) { SendFrame(WM_RM_PROGRESS_INIT, MAKEWPARAM(0, count), MAKELPARAM(1, SW_SHOW)); }
void CObjectsView::ProgressDone() { SendFrame(WM_RM_PROGRESS_INIT, 0, 0); }

int CObjectsView::GetRowImage(int row) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  return m_list.GetItem(&item) ? item.iImage : -1;
}

// Adds the row at the end and returns its index. The row keeps the bare pointer, by which later
// methods find the album or item again.
int CObjectsView::AppendRow(const std::string& text, int image, const void* data) {
  std::string copy = text;
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = m_list.GetItemCount();
  item.pszText = copy.data();
  item.iImage = image;
  item.lParam = LPARAM(data);
  return m_list.InsertItem(&item);
}

void CObjectsView::DeleteRow(int row, bool textItem) {
  // The image index has to be read while the row exists. Only the rows of picture albums own an
  // image. The caller passes textItem because the item may already be gone when this method runs.
  const int image = m_pAlbum && !textItem && !dynamic_cast<CKVTextAlbum*>(m_pAlbum) ? GetRowImage(row) : -1;
  // Deleting a row can raise notifications, and their handlers must not find a pointer to a
  // removed item.
  m_list.SetItemData(row, 0);
  m_list.DeleteItem(row);
  if (image < 0) return;
  // Each row keeps its own picture: the images after the removed one move down by one.
  if (m_thumbnails) m_thumbnails->Remove(image);
  // Removing an image renumbers those behind it. With the images 0, 1, 2, 3 and image 1 removed,
  // the rows that had 2 and 3 must now ask for 1 and 2, or they would show their neighbour's
  // picture.
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    if (!m_list.GetItem(&item) || item.iImage <= image) continue;
    // Text items use the fixed kIconText index, which no removal shifts.
    if (dynamic_cast<CTextKVObj*>(reinterpret_cast<CKVObj*>(m_list.GetItemData(i)))) continue;
    item.iImage -= 1;
    m_list.SetItem(&item);
  }
}

// Adds a new image for the item and returns its index, so calling it twice for one item gives two
// images; call it once for each new row. The item's own thumbnail is scaled to the current size.
// The result is -1 when there is no thumbnail or it can't be scaled or added.
int CObjectsView::ThumbnailOf(CKVObj* obj) {
  if (dynamic_cast<CTextKVObj*>(obj)) return kIconText;
  const CPictureInfo* source = obj ? obj->GetThumbnail() : nullptr;
  if (!m_thumbnails || !source) return -1;
  CPictureInfo thumb;
  if (!thumb.CreateThumbnail(CSize(m_nThumbCx, m_nThumbCy), kMagenta, source)) return -1;
  std::unique_ptr<CBitmap> bitmap = thumb.CreateBitmap();
  return bitmap ? m_thumbnails->Add(bitmap.get(), kMagenta) : -1;
}

// The distance between icons is thumbnail size plus spacing, at most kMaxSpacing. With the
// defaults 90 + 101 = 191 becomes 150; a size of 16 with a spacing of 27 stays 43. The pair -1, -1
// gives back the system's own spacing.
void CObjectsView::ApplySpacing(bool thumbnails) {
  if (thumbnails)
    m_list.SetIconSpacing(std::min(m_nThumbCx + m_nSpacingCx, kMaxSpacing), std::min(m_nThumbCy + m_nSpacingCy, kMaxSpacing));
  else
    m_list.SetIconSpacing(-1, -1);
}

void CObjectsView::ClearContainer() {
  // The flag keeps OnNotify from answering the selection changes that emptying the list causes.
  // The container pointers are cleared afterwards, so the list is without type and album until its
  // caller sets one.
  m_bFilling = true;
  m_list.DeleteAllItems();
  m_bFilling = false;
  m_pType = nullptr;
  m_pAlbum = nullptr;
}

// Lists the albums of a type. The details are emptied before the rows go, and the container is set
// before the status is written, because WriteStatus() picks its text by it.
LRESULT CObjectsView::ShowResType(CResType* type) {
  if (!type) return kRmNoArgument;
  SendFrame(WM_RM_STATUS_TEXT, 0, 0);
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(0, kRmDetailsNone), 0);
  ClearContainer();
  m_pType = type;
  m_list.SetImageList(m_icons.get(), LVSIL_NORMAL);
  ApplySpacing(false);
  m_bFilling = true;
  for (CKVAlbum* album : type->GetAlbumList())
    AppendRow(album->GetTitle(), album->IsUserAlbum() ? kIconUserAlbum : kIconAlbum, album);
  m_bFilling = false;
  WriteStatus(0);
  SendFrame(WM_RM_FILL_SORT_ORDERS, 0, LPARAM(type));
  return 0;
}

// Lists the items of an album, loading them first if needed. The album becomes the current one
// even when it is special; the list then stays empty and the result is 0. Null or an album without
// a type leaves an empty list and fails.
LRESULT CObjectsView::ShowAlbum(CKVAlbum* album) {
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(0, kRmDetailsNone), 0);
  SendFrame(WM_RM_STATUS_TEXT, 0, 0);
  ClearContainer();
  // Shows the emptied list at once, as loading below may take long.
  m_list.UpdateWindow();
  m_pAlbum = album;
  // The index -1 removes all images. The rows using them are gone already, and the new rows count
  // from 0 again.
  if (m_thumbnails) m_thumbnails->Remove(-1);
  CResType* type = TypeOf(album);
  if (!album || !type) return kRmFailed;
  if (type->IsSpecialAlbum(album)) return 0;
  CFrameWnd* frame = GetParentFrame();
  if (!album->IsLoaded()) {
    if (!Manager()->LoadAlbumObjects(album, &ProgressOnFrame, frame ? frame->GetSafeHwnd() : nullptr)) {
      ProgressDone();
      return kRmFailed;
    }
  }
  // A text album shows one fixed icon for all rows, so it uses the icon strip and the normal
  // spacing instead of thumbnails.
  const bool text = dynamic_cast<CKVTextAlbum*>(album) != nullptr;
  m_list.SetImageList(text ? m_icons.get() : m_thumbnails.get(), LVSIL_NORMAL);
  ApplySpacing(!text);
  // The progress runs twice over the same number of items: once while the thumbnails are loaded,
  // then again while the rows are made.
  Progress(album->GetObjCount());
  album->LoadThumbnails(&ProgressOnFrame, frame ? frame->GetSafeHwnd() : nullptr);
  Progress(album->GetObjCount());
  m_bFilling = true;
  auto pos = album->GetFirstObjAt();
  while (CKVObj* obj = album->GetNextObjAt(pos)) {
    AppendRow(obj->GetTitle(), text ? kIconText : ThumbnailOf(obj), obj);
    SendFrame(WM_RM_PROGRESS_STEP);
  }
  m_bFilling = false;
  ProgressDone();
  WriteStatus(0);
  SendFrame(WM_RM_FILL_SORT_ORDERS, 1, LPARAM(album));
  return 0;
}

// Applies only while the list shows albums; otherwise the rows hold items and the pointers mustn't
// be read as albums.
LRESULT CObjectsView::UpdateAlbumRow(CKVAlbum* album) {
  if (!m_pType) return kRmNoArgument;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row)) == album) {
      std::string title = album->GetTitle();
      LVITEM item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = row;
      item.pszText = title.data();
      item.iImage = album->IsUserAlbum() ? kIconUserAlbum : kIconAlbum;
      m_list.SetItem(&item);
    }
  return 0;
}

// The counterpart for items, valid only while an album is shown. Only the text changes; the
// picture stays.
LRESULT CObjectsView::UpdateObjRow(CKVObj* obj) {
  if (!m_pAlbum) return kRmNoArgument;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (reinterpret_cast<CKVObj*>(m_list.GetItemData(row)) == obj) m_list.SetItemText(row, 0, obj->GetTitle());
  return 0;
}

// Resets the state of the drag and the mouse capture. It doesn't end the moving drag image;
// OnRButtonDown does that before it calls this. Without a drag it changes nothing and returns
// kRmFailed.
LRESULT CObjectsView::CancelDrag() {
  if (!m_bDragging) return kRmFailed;
  if (GetCapture() == this) ReleaseCapture();
  m_dragImage.reset();
  SetCursor(LoadCursor(IDC_ARROW));
  m_bDragging = false;
  return 0;
}

// The rows come in ascending order. Code that deletes rows relies on this when it walks the result
// backwards.
std::vector<int> CObjectsView::SelectedRows() const {
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

// Tells whether a command may act on the row: it must be selected and, in a list of albums, must
// not be a special album. In a list of items the selection is enough.
bool CObjectsView::RowCounts(int row) const {
  if (!(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) return false;
  if (m_pType) return !m_pType->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row)));
  return m_pAlbum != nullptr;
}

bool CObjectsView::AnyRowCounts() const {
  for (int row : SelectedRows())
    if (RowCounts(row)) return true;
  return false;
}

void CObjectsView::ShowDetailsOfRow(int row) {
  if (m_pType) {
    auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row));
    if (!album) return;
    // The album page is shown for a loaded album only, so the items are read first. When that
    // fails, the details stay as they are.
    if (!album->IsLoaded()) {
      CFrameWnd* frame = GetParentFrame();
      if (!Manager()->LoadAlbumObjects(album, &ProgressOnFrame, frame ? frame->GetSafeHwnd() : nullptr)) {
        ProgressDone();
        return;
      }
      ProgressDone();
    }
    SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(0, kRmDetailsAlbum), LPARAM(album));
  } else if (m_pAlbum) {
    auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(row));
    if (!obj) return;
    // The pair is handed over with the message: the item page owns it from then on, and
    // ShowDetails() deletes it when no page takes it. It must not be used here after sending.
    auto* pair = new CAlbumObjPair{m_pAlbum, obj};
    SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, KindOf(obj)), LPARAM(pair));
  }
}

BOOL CObjectsView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->hwndFrom != m_list.GetSafeHwnd()) return CListView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // Changes made by the code itself while filling or emptying the list are ignored, as are
      // changes of anything but the state.
      if (m_bFilling || !(change->uChanged & LVIF_STATE)) break;
      const bool was = change->uOldState & LVIS_SELECTED, now = change->uNewState & LVIS_SELECTED;
      if (was == now) break;
      // Pending edits are saved before another row's details replace them. Moving from one row to
      // another reports two changes: the first leaves no row selected and empties the details, the
      // second finds one row and shows it.
      if (now) SendFrame(WM_RM_COMMIT_DETAILS);
      const std::vector<int> rows = SelectedRows();
      if (rows.size() == 1)
        ShowDetailsOfRow(rows.front());
      else
        SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(0, kRmDetailsNone), 0);
      WriteStatus(int(rows.size()));
      break;
    }
    case NM_DBLCLK:
      if (m_pType)
        OnOpen();
      else if (m_pAlbum)
        OnFullScreen();
      break;
    // A nonzero result forbids the edit, hence the negation. Special albums and the items of a
    // text album can't be renamed here; a text item gets its title from its text.
    case LVN_BEGINLABELEDIT: {
      const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
      const LPARAM data = LPARAM(m_list.GetItemData(info->item.iItem));
      bool allowed = false;
      if (m_pType) allowed = !m_pType->IsSpecialAlbum(reinterpret_cast<CKVAlbum*>(data));
      if (m_pAlbum) allowed = !dynamic_cast<CKVTextAlbum*>(m_pAlbum);
      *result = !allowed;
      return TRUE;
    }
    case LVN_ENDLABELEDIT:
      *result = EndLabelEdit(reinterpret_cast<NMLVDISPINFO*>(lParam));
      return TRUE;
    case LVN_BEGINDRAG: {
      const auto* info = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // Only items can be dragged, not albums. The lock holds until the next left press.
      if (!m_pAlbum || m_bDragLock || info->iItem < 0) break;
      // A single item is dragged with its picture; several show only the cursor.
      if (m_list.GetSelectedCount() == 1) {
        CPoint corner;
        m_dragImage.reset(m_list.CreateDragImage(info->iItem, &corner));
        if (m_dragImage) {
          CPoint cursor;
          GetCursorPos(&cursor);
          m_list.ClientToScreen(&corner);
          // The hot spot is the cursor's place inside the image. With the image's corner at (100,
          // 50) and the cursor at (130, 70) on the screen it is (30, 20), so the picture doesn't
          // jump when the drag starts.
          m_dragImage->BeginDrag(0, CPoint(cursor.x - corner.x, cursor.y - corner.y));
          CImageList::DragEnter(nullptr, cursor);
        }
      }
      SetCursor(DragCursor(148, IDC_NO));
      // With the capture the list also gets the mouse moves over the tree, and with the focus it
      // gets the Ctrl key that switches between moving and copying.
      SetCapture();
      m_list.SetFocus();
      m_bDragging = true;
      break;
    }
    case NM_RCLICK: {
      CPoint point;
      GetCursorPos(&point);
      OnContextMenu(this, point);
      *result = 1;
      return TRUE;
    }
    default: break;
  }
  return CListView::OnNotify(wParam, lParam, result);
}

// Returns whether the control keeps the new label. A null text means a cancelled edit; empty and
// blank titles are refused.
bool CObjectsView::EndLabelEdit(NMLVDISPINFO* info) {
  if (!info->item.pszText) return false;
  const std::string text = info->item.pszText;
  if (text.empty() || IsBlank(text)) return false;
  const int row = info->item.iItem;
  if (m_pType) {
    auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row));
    if (!album || m_pType->IsSpecialAlbum(album)) return false;
    // Tested before the uniqueness check, so confirming the old title raises no message and stores
    // nothing.
    if (kv::EqualsNoCase(text, album->GetTitle())) return true;
    if (!m_pType->IsTitleUnique(text)) {
      kv::ShowMessage(kv::Format(kv::LoadString(kStrTitleTaken).c_str(), text.c_str()), kv::MB_OK);
      return false;
    }
    if (!StoreAlbumTitle(album, text)) return false;
    SendFrame(WM_RM_UPDATE_ALBUM_NODE, 0, LPARAM(album));
    // An open album page would still show the old title, so the details are shown again for this
    // album.
    SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, kRmDetailsAlbum), LPARAM(album));
    return true;
  }
  if (!m_pAlbum || dynamic_cast<CKVTextAlbum*>(m_pAlbum)) return false;
  auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(row));
  if (!obj) return false;
  if (!kv::EqualsNoCase(text, obj->GetTitle())) {
    obj->SetTitle(text);
    obj->SerializeProperties(false);
    // The page is refreshed only when the album took the change, with a new pair that the page
    // then owns.
    if (m_pAlbum->UpdateObjXml(obj))
      SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, KindOf(obj)), LPARAM(new CAlbumObjPair{m_pAlbum, obj}));
  }
  return true;
}

void CObjectsView::OnContextMenu(CWnd*, CPoint screenPoint) {
  if (m_bDragging || (!m_pType && !m_pAlbum)) return;
  // The content of a special album can't be changed, so it gets no menu.
  if (m_pAlbum && (!TypeOf(m_pAlbum) || IsSpecial(m_pAlbum))) return;
  CPoint at = screenPoint;
  // When called from the keyboard, the menu opens at the label of the first selected row, or at
  // the view's corner when none is selected.
  if (screenPoint.x == -1 && screenPoint.y == -1) {
    at = CPoint(0, 0);
    const int first = m_list.GetNextItem(-1, LVNI_SELECTED);
    CRect label;
    if (first >= 0 && m_list.GetItemRect(first, &label, LVIR_LABEL)) at = label.TopLeft();
    m_list.ClientToScreen(&at);
    at.Offset(5, 5);
  }
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const bool counts = AnyRowCounts();
  // Rebuilding thumbnails is offered only for selected albums, and not for the text type, whose
  // items show a fixed icon.
  FillMenu(menu, counts, true, counts && m_pType && m_pType->GetId() != kResTypeText);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

// Asks the frame for the album below the cursor and shows what releasing the button would do: 148
// refuses, 717 copies, 149 moves. The target must be another album of the same type and not a
// special one; DropOnTree() tests the target again.
void CObjectsView::UpdateDragCursor() {
  CPoint cursor;
  GetCursorPos(&cursor);
  if (m_dragImage) {
    CPoint client = cursor;
    CImageList::DragMove(client);
  }
  const LRESULT hit = [&] {
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->SendMessage(WM_RM_DRAG_HITTEST, MAKEWPARAM(cursor.x, cursor.y), m_dragImage ? 1 : 0) : 0;
  }();
  auto* target = reinterpret_cast<CKVAlbum*>(hit);
  CResType* targetType = TypeOf(target);
  CResType* ownType = TypeOf(m_pAlbum);
  const bool fits = target && targetType && ownType && targetType->IsSameType(*ownType) && target != m_pAlbum &&
                    !targetType->IsSpecialAlbum(target);
  if (!fits)
    SetCursor(DragCursor(148, IDC_NO));
  else if (GetKeyState(VK_CONTROL) & 0x8000)
    SetCursor(DragCursor(717, IDC_ARROW));
  else
    SetCursor(DragCursor(149, IDC_ARROW));
}

void CObjectsView::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) UpdateDragCursor();
  CListView::OnMouseMove(flags, point);
}

// Pressing or releasing Ctrl changes the action without a mouse move, so the cursor is updated
// here and in OnKeyUp as well.
void CObjectsView::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (m_bDragging && vk == VK_CONTROL) UpdateDragCursor();
  CListView::OnKeyDown(vk, repeat, flags);
}

void CObjectsView::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  if (m_bDragging && vk == VK_CONTROL) UpdateDragCursor();
  CListView::OnKeyUp(vk, repeat, flags);
}

// The right button aborts a drag. The drag image is ended before CancelDrag() frees it. The
// message asking for the drop target is sent as at a normal end, but its answer is ignored, so
// nothing is dropped.
void CObjectsView::OnRButtonDown(UINT flags, CPoint point) {
  if (m_bDragging) {
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    CancelDrag();
    SendFrame(WM_RM_DRAG_DROPTARGET);
    return;
  }
  CListView::OnRButtonDown(flags, point);
}

BOOL CObjectsView::PreTranslateMessage(MSG* msg) {
  // Every left press lifts the drag lock.
  if (msg && msg->message == WM_LBUTTONDOWN) m_bDragLock = false;
  return CListView::PreTranslateMessage(msg);
}

// The drag is fully ended before the drop starts, because the drop sends messages and may take
// long. Ctrl counts at the moment of release.
void CObjectsView::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_bDragging) {
    CListView::OnLButtonUp(flags, point);
    return;
  }
  if (GetCapture() == this) ReleaseCapture();
  if (m_dragImage) {
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    m_dragImage.reset();
  }
  SetCursor(LoadCursor(IDC_ARROW));
  m_bDragging = false;
  DropOnTree((GetKeyState(VK_CONTROL) & 0x8000) != 0);
}

// Moving is copying followed by removing: the target gets clones, and the originals go only after
// it has accepted them. An item the target refuses therefore stays where it was.
void CObjectsView::DropOnTree(bool copy) {
  CFrameWnd* frame = GetParentFrame();
  auto* target = frame ? reinterpret_cast<CKVAlbum*>(frame->SendMessage(WM_RM_DRAG_DROPTARGET)) : nullptr;
  CResType* targetType = TypeOf(target);
  CResType* ownType = TypeOf(m_pAlbum);
  if (!target || target == m_pAlbum || !targetType || !ownType || !targetType->IsSameType(*ownType)) return;
  const std::vector<int> rows = SelectedRows();
  // The rows whose items the target took; only those leave the source when moving.
  std::vector<int> added;
  Progress(int(rows.size()));
  for (int row : rows) {
    auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(row));
    CKVObj* clone = obj ? obj->Clone() : nullptr;
    if (clone && target->AddObj(clone))
      added.push_back(row);
    else if (clone)
      DiscardItem(clone);
    SendFrame(WM_RM_PROGRESS_STEP);
  }
  ProgressDone();
  if (copy) return;
  Progress(m_list.GetItemCount());
  // The details may show one of the items that are about to be removed, so they are emptied first.
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, kRmDetailsNone), 0);
  // From the bottom up, so the remaining indices stay valid: of the rows 2 and 5, removing 2 first
  // would make row 5 the row 4.
  for (auto it = added.rbegin(); it != added.rend(); ++it) {
    auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(*it));
    // The kind is read before RemoveObj(), after which the item must not be touched.
    const bool text = dynamic_cast<CTextKVObj*>(obj) != nullptr;
    if (obj && m_pAlbum->RemoveObj(obj, false)) DeleteRow(*it, text);
    SendFrame(WM_RM_PROGRESS_STEP);
  }
  ProgressDone();
  WriteStatus(0);
}

// ---- list commands ------------------------------------------------------------------------

BOOL CObjectsView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // Follows the same steps as the tree's OnCmdMsg: find out whether the id is enabled, then answer
  // the update, the probe or the command. The window may not exist yet, so the list is asked only
  // when it has a handle.
  const bool container = m_pType || m_pAlbum;
  const int rows = m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0;
  const std::vector<int> selected = m_list.GetSafeHwnd() ? SelectedRows() : std::vector<int>();
  const bool one = selected.size() == 1;
  bool enabled = true;
  switch (id) {
    case ID_RM_OPEN:
    case ID_RM_RENAME:
    case ID_RM_DELETE:
    case ID_RM_DUPLICATE: enabled = AnyRowCounts(); break;
    case ID_RM_NEW:
    case ID_RM_SELECT_ALL: enabled = container; break;
    case ID_RM_MOVE_TOP:
    case ID_RM_MOVE_UP: enabled = one && selected.front() != 0; break;
    case ID_RM_MOVE_DOWN:
    case ID_RM_MOVE_BOTTOM: enabled = !(one && selected.front() == rows - 1); break;
    case ID_RM_SORT_ASCENDING:
    case ID_RM_SORT_DESCENDING: enabled = rows > 1; break;
    case ID_RM_THUMB_SETTINGS:
    case ID_RM_REBUILD_THUMBNAILS: break;
    case ID_RM_WEB: break;
    // Full screen also needs an opener to be registered.
    case ID_RM_FULL_SCREEN: enabled = m_pAlbum && one && GetRmFullScreenOpener(); break;
    default: return CListView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!probe && cmdUI) cmdUI->Enable(enabled);
    return TRUE;
  }
  if (code != CN_COMMAND) return FALSE;
  if (probe || !enabled) return TRUE;
  switch (id) {
    case ID_RM_OPEN: OnOpen(); break;
    case ID_RM_NEW: OnNew(); break;
    // The selection isn't empty here: renaming is enabled only when AnyRowCounts() has found a
    // selected row.
    case ID_RM_RENAME: m_list.EditLabel(selected.front()); break;
    case ID_RM_DELETE: OnDelete(); break;
    case ID_RM_DUPLICATE: OnDuplicate(); break;
    case ID_RM_SELECT_ALL:
      for (int row = 0; row < rows; ++row) m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      break;
    case ID_RM_MOVE_TOP:
    case ID_RM_MOVE_UP:
    case ID_RM_MOVE_DOWN:
    case ID_RM_MOVE_BOTTOM: OnMoveCommand(id); break;
    case ID_RM_SORT_ASCENDING: OnSort(true); break;
    case ID_RM_SORT_DESCENDING: OnSort(false); break;
    case ID_RM_THUMB_SETTINGS: OnThumbSettings(); break;
    case ID_RM_WEB: OnWeb(); break;
    case ID_RM_FULL_SCREEN: OnFullScreen(); break;
    case ID_RM_REBUILD_THUMBNAILS: OnRebuildThumbnails(); break;
    default: break;
  }
  return TRUE;
}

void CObjectsView::OnOpen() {
  // The edit box keeps its own keys (the frame's accelerators pass it by).
  if (m_list.GetEditControl()) return;
  if (!m_pType) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  auto* album = row >= 0 ? reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row)) : nullptr;
  if (!album || m_pType->IsSpecialAlbum(album)) return;
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(0, kRmDetailsNone), 0);
  // The tree then selects the album's node, and that selection makes the list show the album. It
  // works because the node of the listed type is still selected in the tree.
  SendFrame(WM_RM_SELECT_ALBUM, 0, LPARAM(album));
}

bool CObjectsView::AddFileTo(CKVAlbum* album, CResType* type, const std::string& path) {
  CKVObj* obj = AddItemFromFile(album, type, path);
  // A row is added only when the album is the one being shown. Files dropped on an album in a list
  // of albums go into it without changing the rows.
  if (obj && album == m_pAlbum) AppendRow(obj->GetTitle(), ThumbnailOf(obj), obj);
  return obj != nullptr;
}

void CObjectsView::OnNew() {
  m_list.SetFocus();
  if (m_pType) {
    const std::string title = m_pType->MakeUniqueTitle(kv::LoadString(kStrNewAlbum));
    if (!Manager()->CreateAlbum(m_pType, title, !Authoring())) {
      kv::ShowMessage(kStrAlbumListNotWritten, kv::MB_OK | kv::MB_ICONWARNING);
      return;
    }
    // The new album is found again by its title, which is unambiguous because MakeUniqueTitle()
    // made it.
    CKVAlbum* album = m_pType->FindAlbum(title);
    if (!album) return;
    const int row = AppendRow(album->GetTitle(), album->IsUserAlbum() ? kIconUserAlbum : kIconAlbum, album);
    // The tree gets its node before the label edit starts, so the renaming that follows finds a
    // node to update.
    SendFrame(WM_RM_UPDATE_ALBUM_NODE, 0, LPARAM(album));
    WriteStatus(0);
    if (row >= 0) m_list.EditLabel(row);
    return;
  }
  CResType* type = TypeOf(m_pAlbum);
  if (!m_pAlbum || !type || type->IsSpecialAlbum(m_pAlbum)) return;
  // A text item isn't made from a file, so the dialog is skipped and an untitled item is added at
  // once.
  if (type->GetId() == kResTypeText) {
    CKVObj* obj = Manager()->CreateObjFromFile(type, true, false, "");
    if (!obj) return;
    obj->SetTitle(kv::LoadString(kStrUntitled));
    if (!m_pAlbum->AddObj(obj)) {
      DiscardItem(obj);
      return;
    }
    const int row = AppendRow(obj->GetTitle(), kIconText, obj);
    // Leaves just the new row selected. It is the last one, so the others are deselected before
    // it, and the notification for it opens its details.
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    m_list.EnsureVisible(row, FALSE);
    return;
  }
  const std::string filter = Manager()->GetFileFilter(type->GetId(), true);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        filter.c_str(), this);
  // Declared outside the condition because the dialog is given its address, and it must live until
  // DoModal() has returned.
  CBPPFilter oneBit;
  if (type->GetId() == kResTypeOutline) {
    oneBit.SetBitsPerPixel(1);
    oneBit.SetFlags(~0, CBPPFilter::kEqual);
    dialog.AddFilter(&oneBit);
  }
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::string> paths;
  // GetNextPathName() moves pos on; the loop ends when it becomes null.
  for (CBrowseFileDlg::POSITION pos = dialog.GetStartPosition(); pos;) paths.push_back(dialog.GetNextPathName(pos));
  Progress(int(paths.size()));
  for (const std::string& path : paths) {
    AddFileTo(m_pAlbum, type, path);
    SendFrame(WM_RM_PROGRESS_STEP);
  }
  ProgressDone();
  WriteStatus(0);
}

void CObjectsView::OnDuplicate() {
  if (!AnyRowCounts()) return;
  // The rows are collected before copies are appended at the end, so no index shifts and no copy
  // is copied again.
  const std::vector<int> rows = SelectedRows();
  Progress(int(rows.size()));
  for (int row : rows) {
    if (!RowCounts(row)) continue;
    if (m_pType) {
      auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row));
      CKVAlbum* copy = Manager()->DuplicateAlbum(album);
      if (copy && StoreAlbumTitle(copy, m_pType->MakeUniqueTitle(album->GetTitle()))) {
        AppendRow(copy->GetTitle(), kIconAlbum, copy);
        SendFrame(WM_RM_UPDATE_ALBUM_NODE, 0, LPARAM(copy));
        SendFrame(WM_RM_PROGRESS_STEP);
      }
    } else if (m_pAlbum) {
      auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(row));
      CKVObj* clone = obj ? obj->Clone() : nullptr;
      if (clone) {
        // The copy is retitled before it enters the album, while its title can still be compared
        // with those already there.
        clone->SetTitle(m_pAlbum->MakeUniqueTitle(obj->GetTitle()));
        if (m_pAlbum->AddObj(clone))
          AppendRow(clone->GetTitle(), ThumbnailOf(clone), clone);
        else
          DiscardItem(clone);
      }
      SendFrame(WM_RM_PROGRESS_STEP);
    }
  }
  ProgressDone();
  WriteStatus(0);
}

void CObjectsView::OnDelete() {
  // While a label is being edited, the Delete key belongs to the edit box and must not delete the
  // row.
  if (m_list.GetEditControl()) return;
  if (m_pType) {
    // Special albums in the selection are left out, so the number in the question is that of the
    // albums concerned.
    std::vector<int> counting;
    for (int row : SelectedRows())
      if (RowCounts(row)) counting.push_back(row);
    if (counting.empty()) return;
    const std::string question =
        kv::Format(kv::LoadString(kStrDeleteAlbums).c_str(), int(counting.size()), m_pType->GetName().c_str());
    if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
    SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, kRmDetailsNone), 0);
    Progress(int(counting.size()));
    std::vector<int> gone;
    bool listFailed = false;
    for (int row : counting) {
      auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row));
      // A protected album is reported and skipped; the others are still deleted.
      if (!Authoring() && album->HasRelativeObj()) {
        kv::ShowMessage(kStrAlbumHasBase, kv::MB_OK);
        continue;
      }
      if (!Manager()->DeleteAlbum(album)) {
        listFailed = true;
        continue;
      }
      // The album is gone now, so its row forgets the pointer at once. The row itself stays until
      // the loop below, which keeps the remaining indices in counting valid.
      m_list.SetItemData(row, 0);
      gone.push_back(row);
      SendFrame(WM_RM_REMOVE_ALBUM_NODE, 0, LPARAM(album));
    }
    // Backwards, so that deleting a row doesn't shift those still to be deleted.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
      m_list.DeleteItem(*it);
      SendFrame(WM_RM_PROGRESS_STEP);
    }
    ProgressDone();
    WriteStatus(0);
    // One message after the loop, however many albums failed.
    if (listFailed) kv::ShowMessage(kStrAlbumListNotWritten, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (!m_pAlbum) return;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const std::string question =
      kv::Format(kv::LoadString(kStrDeleteItems).c_str(), int(rows.size()), m_pAlbum->GetTitle().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  // Only authoring mode asks whether the files are to go too; otherwise they stay on the disk.
  const bool deleteFiles =
      Authoring() && kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
  Progress(int(rows.size()));
  // Deselecting under the flag spares a details and status update for each row. Afterwards one
  // message empties the details before an item is removed.
  m_bFilling = true;
  for (int row : rows) m_list.SetItemState(row, 0, LVIS_SELECTED);
  m_bFilling = false;
  SendFrame(WM_RM_SHOW_DETAILS, MAKEWPARAM(1, kRmDetailsNone), 0);
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(*it));
    if (!obj) continue;
    if (!Authoring() && obj->IsRelativePath()) {
      kv::ShowMessage(kStrItemIsBase, kv::MB_OK);
      continue;
    }
    // Read before RemoveObj(), as the item may not exist afterwards.
    const bool text = dynamic_cast<CTextKVObj*>(obj) != nullptr;
    if (m_pAlbum->RemoveObj(obj, deleteFiles)) DeleteRow(*it, text);
    SendFrame(WM_RM_PROGRESS_STEP);
  }
  ProgressDone();
  WriteStatus(0);
}

// A static callback, as the control can't call a member; the view comes in as the third value. It
// compares by the order kept in the type or album, so sorting the control makes it follow the
// model.
int CObjectsView::CompareRows(LPARAM first, LPARAM second, LPARAM view) {
  const auto* self = reinterpret_cast<const CObjectsView*>(view);
  if (self->m_pType)
    return self->m_pType->CompareAlbums(reinterpret_cast<const CKVAlbum*>(first), reinterpret_cast<const CKVAlbum*>(second));
  if (self->m_pAlbum)
    return self->m_pAlbum->CompareObjOrder(reinterpret_cast<const CKVObj*>(first), reinterpret_cast<const CKVObj*>(second));
  return 0;
}

// The move happens in the type or album first, then the list is sorted to match. The methods say
// whether something moved; if not, for example at the end of the order, the display is left alone.
void CObjectsView::OnMoveCommand(UINT id) {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  bool moved = false;
  if (m_pType) {
    auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(rows.front()));
    if (!album || m_pType->IsSpecialAlbum(album)) return;
    switch (id) {
      case ID_RM_MOVE_TOP: moved = m_pType->MoveAlbumToTop(album); break;
      case ID_RM_MOVE_UP: moved = m_pType->MoveAlbumUp(album); break;
      case ID_RM_MOVE_DOWN: moved = m_pType->MoveAlbumDown(album); break;
      default: moved = m_pType->MoveAlbumToBottom(album); break;
    }
  } else if (m_pAlbum) {
    auto* obj = reinterpret_cast<CKVObj*>(m_list.GetItemData(rows.front()));
    switch (id) {
      case ID_RM_MOVE_TOP: moved = m_pAlbum->MoveObjToTop(obj); break;
      case ID_RM_MOVE_UP: moved = m_pAlbum->MoveObjUp(obj); break;
      case ID_RM_MOVE_DOWN: moved = m_pAlbum->MoveObjDown(obj); break;
      default: moved = m_pAlbum->MoveObjToBottom(obj); break;
    }
  }
  if (!moved) return;
  m_list.SortItems(&CompareRows, LPARAM(this));
  // The tree shows the same albums and must follow their new order.
  if (m_pType) SendFrame(WM_RM_SORT_ALBUM_NODES, 0, LPARAM(m_pType));
}

void CObjectsView::OnSort(bool ascending) {
  CFrameWnd* frame = GetParentFrame();
  // The frame knows the chosen sort order; without a frame it is 0.
  int order = frame ? int(frame->SendMessage(WM_RM_GET_SORT_ORDER)) : 0;
  if (m_pType) {
    m_pType->SortAlbums(order, ascending);
    m_list.SortItems(&CompareRows, LPARAM(this));
    SendFrame(WM_RM_SORT_ALBUM_NODES, 0, LPARAM(m_pType));
  } else if (m_pAlbum) {
    bool direction = ascending;
    m_pAlbum->Sort(order, direction);
    m_list.SortItems(&CompareRows, LPARAM(this));
  }
}

void CObjectsView::OnThumbSettings() {
  // The dialog works on a copy, so cancelling leaves the members as they are.
  kv::ManagerThumbSettings settings{m_nThumbCx, m_nThumbCy, m_nSpacingCx, m_nSpacingCy, m_crBackground, m_crText};
  if (!kv::EditManagerThumbSettings(m_list, settings, kThumbSection)) return;
  m_crBackground = settings.background;
  m_crText = settings.text;
  const bool spacing = settings.spacingCx != m_nSpacingCx || settings.spacingCy != m_nSpacingCy;
  m_nSpacingCx = settings.spacingCx;
  m_nSpacingCy = settings.spacingCy;
  const bool size = settings.thumbCx != m_nThumbCx || settings.thumbCy != m_nThumbCy;
  // The images of an image list have one fixed size, so a new thumbnail size needs a new, empty
  // list. The old one is detached first if the control still uses it.
  if (size) {
    m_nThumbCx = std::max(16, settings.thumbCx);
    m_nThumbCy = std::max(16, settings.thumbCy);
    if (m_list.GetImageList(LVSIL_NORMAL) == m_thumbnails.get()) m_list.SetImageList(nullptr, LVSIL_NORMAL);
    m_thumbnails = std::make_unique<CImageList>();
    m_thumbnails->Create(m_nThumbCx, m_nThumbCy, ILC_COLOR24 | ILC_MASK, 0, 1);
  }
  // Filling the album again makes the thumbnails in the new size and attaches the new list. A list
  // of albums uses the fixed icons and needs none of this.
  if (m_pAlbum && (spacing || size)) ShowAlbum(m_pAlbum);
}

void CObjectsView::OnWeb() {
  const std::string address = kv::SettingsStore::Instance().GetProfileString("Settings", "Web");
  if (!OpenWebAddress(address, {})) kv::ShowMessage(kIdsBrowserFailed, kv::MB_OK);
}

void CObjectsView::OnFullScreen() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  auto* obj = row >= 0 && m_pAlbum ? reinterpret_cast<CKVObj*>(m_list.GetItemData(row)) : nullptr;
  // Both are tested here again, since a double click comes here without passing the enable test in
  // OnCmdMsg.
  if (obj && GetRmFullScreenOpener()) GetRmFullScreenOpener()(&m_list, m_pAlbum, obj);
}

void CObjectsView::OnRebuildThumbnails() {
  if (!m_pType) return;
  // The rebuilding blocks the window, so the wait cursor is shown; SetCursor() returns the former
  // one, which is put back at the end.
  const HCURSOR before = SetCursor(LoadCursor(IDC_WAIT));
  for (int row : SelectedRows())
    if (auto* album = reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row))) album->RebuildThumbnails();
  SetCursor(before);
}

// In a list of albums the files go to the album below the cursor, which is highlighted after the
// mark on the former row has been removed. In an album they go into that album wherever the cursor
// is, unless it holds texts.
DROPEFFECT CObjectsView::OnDragOver(COleDataObject*, DWORD, CPoint point) {
  if (m_pType) {
    const int row = m_list.HitTest(point);
    auto* album = row >= 0 ? reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row)) : nullptr;
    if (m_nHighlightedRow >= 0 && m_nHighlightedRow != row) m_list.SetItemState(m_nHighlightedRow, 0, LVIS_DROPHILITED);
    m_nHighlightedRow = -1;
    if (!album || m_pType->IsSpecialAlbum(album)) return DROPEFFECT_NONE;
    m_list.SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    m_nHighlightedRow = row;
    return DROPEFFECT_COPY;
  }
  if (m_pAlbum && !dynamic_cast<CKVTextAlbum*>(m_pAlbum)) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

void CObjectsView::OnDragLeave() {
  if (m_nHighlightedRow >= 0) m_list.SetItemState(m_nHighlightedRow, 0, LVIS_DROPHILITED);
  m_nHighlightedRow = -1;
}

BOOL CObjectsView::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point) {
  const std::vector<std::string> files = data ? data->GetFileNames() : std::vector<std::string>();
  CKVAlbum* album = nullptr;
  CResType* type = nullptr;
  if (m_pType) {
    // The row is looked up at the drop point and not taken from the highlight, and special albums
    // are refused once more.
    const int row = m_list.HitTest(point);
    album = row >= 0 ? reinterpret_cast<CKVAlbum*>(m_list.GetItemData(row)) : nullptr;
    if (album && m_pType->IsSpecialAlbum(album)) album = nullptr;
    type = m_pType;
  } else if (m_pAlbum && !dynamic_cast<CKVTextAlbum*>(m_pAlbum)) {
    album = m_pAlbum;
    type = TypeOf(m_pAlbum);
  }
  if (album && type && !files.empty()) {
    Progress(int(files.size()));
    for (const std::string& file : files) {
      AddFileTo(album, type, file);
      SendFrame(WM_RM_PROGRESS_STEP);
    }
    ProgressDone();
    WriteStatus(int(SelectedRows().size()));
  }
  // Removes the highlight in every case, also when nothing was accepted.
  OnDragLeave();
  return TRUE;
}

// ==== details ===============================================================================

CResManagerDetailsView::CResManagerDetailsView() = default;
CResManagerDetailsView::~CResManagerDetailsView() = default;

BOOL CResManagerDetailsView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CView::PreCreateWindow(cs);
}

// The pages are members that live as long as the view; their windows are made on first use. Null
// stands for no page, also for an unknown kind.
CRmPropertiesPage* CResManagerDetailsView::PageOfKind(int kind) {
  switch (kind) {
    case kRmDetailsAlbum: return &m_albumPage;
    case kRmDetailsItem: return &m_itemPage;
    case kRmDetailsDPBackground: return &m_dpBackgroundPage;
    case kRmDetailsText: return &m_textPage;
    default: return nullptr;
  }
}

// The type behind object depends on the kind: the album page takes a bare album, the item pages a
// pair that they own from then on. A null object makes the page release what it shows.
void CResManagerDetailsView::Populate(int kind, void* object, bool keepChanges) {
  if (kind == kRmDetailsAlbum)
    m_albumPage.SetAlbum(static_cast<CKVAlbum*>(object), keepChanges);
  else if (auto* page = dynamic_cast<CRmObjPropertiesPage*>(PageOfKind(kind)))
    page->SetObj(static_cast<CAlbumObjPair*>(object), keepChanges);
}

// Without a page window there are no controls that could hold edits, so the answer is false.
bool CResManagerDetailsView::PageModified() const {
  if (!m_pPage || !m_pPage->GetSafeHwnd()) return false;
  if (m_nKind == kRmDetailsAlbum) return m_albumPage.IsModified();
  const auto* page = dynamic_cast<const CRmObjPropertiesPage*>(m_pPage);
  return page && page->IsModified();
}

bool CResManagerDetailsView::SavePage() {
  if (!m_pPage || !m_pPage->GetSafeHwnd()) return false;
  if (m_nKind == kRmDetailsAlbum) return m_albumPage.Save(true);
  auto* page = dynamic_cast<CRmObjPropertiesPage*>(m_pPage);
  return page && page->Save(true);
}

// The same kind again just gives the open page its new object. For another kind the old page first
// releases its object, which saves pending edits according to keepChanges, and is then hidden;
// after that the new page is created if needed, filled and laid out.
int CResManagerDetailsView::ShowDetails(int kind, void* object, bool keepChanges) {
  if (kind == m_nKind && m_nKind != kRmDetailsNone) {
    if (m_pPage && m_pPage->GetSafeHwnd()) Populate(kind, object, keepChanges);
    return 0;
  }
  if (m_pPage && m_pPage->GetSafeHwnd()) {
    Populate(m_nKind, nullptr, keepChanges);
    m_pPage->ShowWindow(SW_HIDE);
  }
  // Reset before the new page is tried, so a failure leaves an empty pane and not a hidden page
  // that still counts as shown.
  m_nKind = kRmDetailsNone;
  m_pPage = nullptr;
  m_pageSize = CSize(0, 0);
  CRmPropertiesPage* page = PageOfKind(kind);
  if (page) {
    if (!page->GetSafeHwnd() && !page->Create(TemplateOfKind(kind), this)) {
      // The pair was handed over: it goes here when no page takes it.
      if (kind != kRmDetailsAlbum) delete static_cast<CAlbumObjPair*>(object);
      LayoutScroll();
      return -1;
    }
    // A reused page may have been moved by scrolling, so it starts again at the corner.
    page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    page->ShowWindow(SW_SHOW);
    Populate(kind, object, keepChanges);
    m_pPage = page;
    m_nKind = kind;
    m_pageSize = page->GetInitialSize();
  } else if (kind != kRmDetailsNone && kind != kRmDetailsAlbum) {
    // No page takes this object, but the pair was handed over and must be freed. An album isn't,
    // as the details never own it.
    delete static_cast<CAlbumObjPair*>(object);
  }
  LayoutScroll();
  return 0;
}

LRESULT CResManagerDetailsView::CommitDetails() {
  // Saves without closing, so the page goes on showing its object; an unchanged page isn't
  // written.
  if (PageModified()) SavePage();
  return 0;
}

void CResManagerDetailsView::LayoutScroll() {
  // Laying out can change the scroll bars and so the client size, which calls OnSize and this
  // method again; the flag stops that recursion.
  if (!GetSafeHwnd() || m_bLayingOut) return;
  m_bLayingOut = true;
  kv::LayoutPanelPane(*this, m_pageSize, m_pPage);
  m_bLayingOut = false;
}

void CResManagerDetailsView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_pPage)
    if (auto* page = dynamic_cast<CRmPropertiesPage*>(m_pPage)) m_pageSize = page->GetInitialSize();
  LayoutScroll();
}

void CResManagerDetailsView::Scroll(int bar, UINT code, int thumb) { kv::ScrollPanelPane(*this, bar, code, thumb); }

void CResManagerDetailsView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  Scroll(SB_HORZ, code, int(pos));
  CView::OnHScroll(code, pos, bar);
}

void CResManagerDetailsView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  Scroll(SB_VERT, code, int(pos));
  CView::OnVScroll(code, pos, bar);
}

// Only saving is done here; the sort, thumbnail and web commands are passed to the frame as
// messages. For those an update request gets FALSE, so that another command target can set their
// state.
BOOL CResManagerDetailsView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT forward = 0;
  switch (id) {
    case ID_RM_SAVE:
      if (code == CN_UPDATE_COMMAND_UI) {
        if (!probe && cmdUI) cmdUI->Enable(PageModified());
        return TRUE;
      }
      if (code == CN_COMMAND && !probe) SavePage();
      // A probe for the command also gets TRUE, but saves nothing.
      return code == CN_COMMAND;
    case ID_RM_THUMB_SETTINGS: forward = WM_RM_THUMB_SETTINGS; break;
    case ID_RM_SORT_ASCENDING: forward = WM_RM_SORT_ASCENDING; break;
    case ID_RM_SORT_DESCENDING: forward = WM_RM_SORT_DESCENDING; break;
    case ID_RM_WEB: forward = WM_RM_WEB; break;
    default: return CView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code != CN_COMMAND) return FALSE;
  if (!probe)
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(forward);
  return TRUE;
}
