/*
 * Lists the children of one tree node as icons and shows the details of the selected row in a
 * panel below. FillList turns the node into rows that carry their object's pointer as item data; a
 * selection change then looks up the object behind the row and asks the frame to show it. List,
 * tree and details pane do not call one another: requests travel as messages to the frame, which
 * passes them on. The row pointers are borrowed, so once a rebuild has replaced an occasion's
 * entries, the list has to be filled again before its rows are used.
 */
#include "authoring/OccManagerViews.h"

#include <algorithm>

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "ui/ManagerPanes.h"

IMPLEMENT_DYNCREATE(COccManagerListView, CListView)
IMPLEMENT_DYNCREATE(COccManagerDetailsView, CManagerDetailsView)

namespace {
enum : unsigned { kStrItemsStatus = 62056, kStrDatFilesNotWritten = 65490 };

const kv::StringEntry kOccListTexts[] = {
    {kStrDatFilesNotWritten, "Die Anlass-Dateien %s konnten nicht geschrieben werden."},
};
const kv::StringRegistrar kOccListRegistrar(kOccListTexts);

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr const char* kThumbSection = "Settings\\Thumbnails\\TplManager";

// A void pointer carries no type, so this cast is right only for a pointer that was stored as a
// CObject*, as FillList does for its rows. The callers then use dynamic_cast to find the real
// class.
CObject* AsObject(void* data) { return static_cast<CObject*>(data); }

// The children of a node: the occasions at the root, an occasion's project types, a
// project type's categories; with their texts.
std::vector<std::pair<CObject*, std::string>> ChildrenOf(void* node) {
  std::vector<std::pair<CObject*, std::string>> children;
  CObject* object = AsObject(node);
  // Null stands for the root node, which has no object of its own. Null entries in the lists are
  // skipped, so the row count can be lower than the list's size.
  if (!object) {
    if (const CKVObjMgr* manager = CKVObjMgr::Instance())
      for (COccasion* occasion : manager->GetOccasionList())
        if (occasion) children.emplace_back(occasion, occasion->GetName());
  } else if (auto* occasion = dynamic_cast<COccasion*>(object)) {
    for (COccPrjType* entry : occasion->GetPrjTypes())
      if (entry) children.emplace_back(entry, entry->GetName());
  } else if (auto* type = dynamic_cast<COccPrjType*>(object)) {
    for (COccCategory* category : type->GetCategories())
      if (category) children.emplace_back(category, category->GetName());
  }
  return children;
}

// The panel that shows a row's object, and what it shows: an occasion itself, the project
// type of a type entry, the category of a category entry.
std::pair<int, CObject*> DetailsOf(void* data) {
  CObject* object = AsObject(data);
  if (auto* occasion = dynamic_cast<COccasion*>(object)) return {kOmDetailsOccasion, occasion};
  if (auto* entry = dynamic_cast<COccPrjType*>(object))
    if (CPrjType* type = entry->FindPrjType()) return {kOmDetailsPrjType, type};
  if (auto* entry = dynamic_cast<COccCategory*>(object))
    if (CKVCategory* category = entry->FindCategory()) return {kOmDetailsCategory, category};
  // Also reached by an entry whose project type or category cannot be found; the details pane then
  // shows no panel.
  return {kOmDetailsNone, nullptr};
}

// A list of occasions that owns none of them.
struct BorrowedOccasions : COccasionList {
  // Empties the list before the base destructor runs, so that nothing it does to its elements can
  // reach the occasions, which the object manager still lists.
  ~BorrowedOccasions() { clear(); }
};
}  // namespace

// ==== list ==================================================================================

COccManagerListView::COccManagerListView() : m_settings(kv::ReadManagerThumbSettings(kThumbSection)) {}

COccManagerListView::~COccManagerListView() = default;

BOOL COccManagerListView::PreCreateWindow(CREATESTRUCT& cs) {
  // LVS_SHOWSELALWAYS keeps the selected row marked while the focus is in the details panel below.
  cs.style |= LVS_ICON | LVS_EDITLABELS | LVS_SHOWSELALWAYS;
  return CListView::PreCreateWindow(cs);
}

int COccManagerListView::OnCreate(LPCREATESTRUCT cs) {
  if (CListView::OnCreate(cs) == -1) return -1;
  auto icons = std::make_unique<CImageList>();
  // If the image strip cannot be loaded, m_icons stays null and the list works without pictures.
  if (icons->Create("RES_MANAGER_LIST", 32, 1, kMagenta)) m_icons = std::move(icons);
  m_list.SetBkColor(m_settings.background);
  m_list.SetTextBkColor(m_settings.background);
  m_list.SetTextColor(m_settings.text);
  return 0;
}

void COccManagerListView::OnDestroy() {
  m_pCurrent = nullptr;
  if (m_list.GetSafeHwnd()) {
    m_list.DeleteAllItems();
    // Detached while the window still exists, because m_icons owns the image list and frees it at
    // the end of this method.
    m_list.SetImageList(nullptr, LVSIL_NORMAL);
  }
  CListView::OnDestroy();
  m_icons.reset();
}

void COccManagerListView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message, wParam, lParam);
}

void COccManagerListView::WriteStatus() {
  const std::string text = kv::Format(kv::LoadString(kStrItemsStatus).c_str(), int(m_list.GetSelectedCount()),
                                      m_list.GetItemCount());
  // SendMessage returns only after the frame has made its own copy, so a pointer into the local
  // string is enough.
  SendFrame(WM_OM_STATUS_TEXT, 0, LPARAM(text.c_str()));
}

std::vector<void*> COccManagerListView::RowObjects() const {
  std::vector<void*> objects;
  for (int row = 0; row < m_list.GetItemCount(); ++row) objects.push_back(reinterpret_cast<void*>(m_list.GetItemData(row)));
  return objects;
}

LRESULT COccManagerListView::FillList(void* node) {
  SendFrame(WM_OM_STATUS_TEXT, 0, 0);
  // Both words of wParam are 0: no panel, and no discard. Pending edits of the object shown are
  // thus applied before the rows disappear.
  SendFrame(WM_OM_SHOW_DETAILS, 0, 0);
  // While this is false, OnNotify ignores item changes; otherwise the changes made during the
  // refill would each switch the details and rewrite the status text.
  m_bFilled = false;
  m_list.DeleteAllItems();
  m_list.SetImageList(m_icons.get(), LVSIL_NORMAL);
  // The value -1 puts the control's default icon spacing back.
  m_list.SetIconSpacing(-1, -1);
  const auto children = ChildrenOf(node);
  // For 12 children, wParam carries 0 and 12 and lParam carries 1 and SW_SHOW, in low and high
  // word; the frame unpacks them in that order.
  SendFrame(WM_OM_PROGRESS, MAKEWPARAM(0, int(children.size())), MAKELPARAM(1, SW_SHOW));
  for (const auto& [child, text] : children) {
    // LVITEM takes a pointer to writable text, while the children are const here.
    std::string copy = text;
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // The current count is the index after the last row, so the rows keep the order of ChildrenOf.
    item.iItem = m_list.GetItemCount();
    item.pszText = copy.data();
    item.iImage = 0;
    item.lParam = LPARAM(static_cast<void*>(child));
    m_list.InsertItem(&item);
    // The loop does not return to the message loop, so each new row is painted right away to keep
    // pace with the progress bar.
    m_list.UpdateWindow();
    SendFrame(WM_OM_PROGRESS_STEP);
  }
  SendFrame(WM_OM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  // Set only when the rows are complete, so the node and the rows match by the time notifications
  // count again.
  m_pCurrent = node;
  m_bFilled = true;
  WriteStatus();
  SendFrame(WM_OM_FILL_SORT_KEYS, 0, LPARAM(node));
  return 0;
}

LRESULT COccManagerListView::RefreshItem(void*) {
  // Occasions, project types and categories keep the text they were listed with.
  return m_pCurrent ? 0 : 1;
}

BOOL COccManagerListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->hwndFrom != m_list.GetSafeHwnd()) return CListView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // A negative index names no single row, so there is no item data to read for it.
      if (!m_bFilled || change->iItem < 0 || !(change->uChanged & (LVIF_STATE | LVIF_TEXT | LVIF_PARAM))) break;
      void* data = reinterpret_cast<void*>(m_list.GetItemData(change->iItem));
      std::pair<int, CObject*> details{kOmDetailsNone, nullptr};
      // A row that was just selected shows its own object. When a row loses its selection, the
      // next selected row after it takes over: with rows 2 and 5 selected, deselecting 2 shows row
      // 5. If no selected row follows, the kind stays kOmDetailsNone and the panel is hidden.
      if (change->uChanged & LVIF_STATE) {
        if (m_list.GetItemState(change->iItem, LVIS_SELECTED) & LVIS_SELECTED)
          details = DetailsOf(data);
        else if (const int next = m_list.GetNextItem(change->iItem, LVNI_SELECTED); next >= 0)
          details = DetailsOf(reinterpret_cast<void*>(m_list.GetItemData(next)));
      }
      // The high word is the panel kind. The low word 0 means that edits of the object shown
      // before are applied, not dropped.
      SendFrame(WM_OM_SHOW_DETAILS, MAKEWPARAM(0, details.first), LPARAM(details.second));
      WriteStatus();
      *result = 0;
      return TRUE;
    }
    case NM_DBLCLK: OnOpen(); break;
    case LVN_BEGINLABELEDIT:
      // No item of this manager is renamed in the list.
      *result = 1;
      return TRUE;
    case LVN_BEGINDRAG: *result = 0; return TRUE;
    default: break;
  }
  return CListView::OnNotify(wParam, lParam, result);
}

// Opening a row means going down one level in the tree, not filling the list directly, so tree and
// list stay on the same node.
void COccManagerListView::OnOpen() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  // Read before any message goes out, because the selection change in the tree refills this list
  // and the row is then gone.
  const LPARAM data = LPARAM(m_list.GetItemData(row));
  SendFrame(WM_OM_SHOW_DETAILS, 0, 0);
  // The tree selects the child holding this pointer, and its selection change comes back as
  // WM_OM_FILL_LIST within this call. A category has no tree node, so for one the selection stays
  // where it is.
  SendFrame(WM_OM_SELECT_CHILD, 0, data);
}

// Works on two levels. At the root the selected occasions are rebuilt and saved; inside an
// occasion that occasion alone is. With a project type as the current node neither branch applies
// and nothing happens. Files that could not be written are gathered in `failed` and reported
// together at the end.
void COccManagerListView::OnCreateDatFile() {
  CKVObjMgr* manager = CKVObjMgr::Instance();
  if (!manager) return;
  StringList failed;
  if (!m_pCurrent) {
    SendFrame(WM_OM_PROGRESS, MAKEWPARAM(0, manager->GetPrjTypeCount()), MAKELPARAM(1, SW_SHOW));
    // Holds the selected occasions just for this run, so that the list's own rebuild and save
    // methods can work on a subset.
    BorrowedOccasions selected;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
      if (auto* occasion = dynamic_cast<COccasion*>(AsObject(reinterpret_cast<void*>(m_list.GetItemData(row)))))
        selected.push_back(occasion);
    const HCURSOR before = SetCursor(LoadCursor(IDC_WAIT));
    selected.RebuildCatalogue(manager);
    // Nodes below the rebuilt occasions name entries that are gone.
    for (COccasion* occasion : selected) SendFrame(WM_OM_OCCASION_REBUILT, 0, LPARAM(occasion));
    // Saving comes after the rebuild, so the files receive the new entries; names of files that
    // fail are added to `failed`.
    selected.SavePrjTypes(manager, &failed);
    // Put back before a message box opens, so the wait cursor does not outlast the work.
    SetCursor(before);
    if (failed.empty())
      kv::ShowMessage("Operation completed", kv::MB_OK);
    SendFrame(WM_OM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  } else if (auto* occasion = dynamic_cast<COccasion*>(AsObject(m_pCurrent))) {
    SendFrame(WM_OM_PROGRESS, MAKEWPARAM(0, 1), MAKELPARAM(1, SW_SHOW));
    manager->RebuildOccasion(occasion);
    // The rows and the tree's nodes of the old entries go before anything else happens.
    SendFrame(WM_OM_OCCASION_REBUILT, 0, LPARAM(occasion));
    // Reads the new entries from the occasion, so the rows no longer point to the old ones. It
    // also closes the details panel first.
    FillList(occasion);
    if (!manager->SavePrjTypesXml(occasion)) failed.push_back(occasion->GetDatFile());
    SendFrame(WM_OM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  }
  if (!failed.empty()) {
    std::string names;
    // Each name is quoted, and a comma goes before all but the first: a.dat and b.dat become
    // 'a.dat', 'b.dat'.
    for (const std::string& name : failed) names += (names.empty() ? "'" : ", '") + name + "'";
    kv::ShowMessage(kv::Format(kv::LoadString(kStrDatFilesNotWritten).c_str(), names.c_str()),
                    kv::MB_OK | kv::MB_ICONWARNING);
  }
}

void COccManagerListView::OnThumbnailSettings() {
  // Only the colours change what this list shows; the sizes are kept for the dialog.
  kv::EditManagerThumbSettings(m_list, m_settings, kThumbSection);
}

void COccManagerListView::OnSort() {
  SendFrame(WM_OM_GET_SORT_KEY);
  // Items of these levels compare equal: the order stays, and so does the tree's.
  if (m_pCurrent) SendFrame(WM_OM_SORT_CHILDREN, 0, LPARAM(m_pCurrent));
}

void COccManagerListView::OnMoveCommand() {
  if (m_pCurrent && m_list.GetSelectedCount() == 1) SendFrame(WM_OM_SORT_CHILDREN, 0, LPARAM(m_pCurrent));
}

// The first switch decides whether a command belongs to this list and leaves the others to the
// base class; the second carries it out. A new command has to be entered in both, or it never gets
// past the first.
BOOL COccManagerListView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  switch (id) {
    case ID_OM_NEW:
    case ID_OM_RENAME:
    case ID_OM_DELETE:
    case ID_OM_OPEN:
    case ID_OM_IMPORT:
    case ID_OM_CREATE_DAT:
    case ID_OM_SETTINGS:
    case kv::kCmdManagerSortAscending:
    case kv::kCmdManagerSortDescending:
    case kv::kCmdManagerMoveTop:
    case kv::kCmdManagerMoveUp:
    case kv::kCmdManagerMoveDown:
    case kv::kCmdManagerMoveBottom: break;
    default: return CListView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code != CN_COMMAND) return FALSE;
  // A probe asks whether the command has a handler here, so it gets TRUE and nothing is run.
  if (probe) return TRUE;
  switch (id) {
    case ID_OM_RENAME:
      // The control first asks through LVN_BEGINLABELEDIT, which OnNotify refuses, so no edit box
      // opens.
      if (const int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0) m_list.EditLabel(row);
      break;
    case ID_OM_OPEN: OnOpen(); break;
    case ID_OM_CREATE_DAT: OnCreateDatFile(); break;
    case ID_OM_SETTINGS: OnThumbnailSettings(); break;
    case kv::kCmdManagerSortAscending:
    case kv::kCmdManagerSortDescending: OnSort(); break;
    case kv::kCmdManagerMoveTop:
    case kv::kCmdManagerMoveUp:
    case kv::kCmdManagerMoveDown:
    case kv::kCmdManagerMoveBottom: OnMoveCommand(); break;
    default: break;  // nothing to make, delete or import at these levels
  }
  return TRUE;
}

// ==== details ===============================================================================

COccManagerDetailsView::COccManagerDetailsView() = default;
COccManagerDetailsView::~COccManagerDetailsView() = default;

// The panels are members of the view, so the returned pointers stay valid as long as it does.
// Their windows are made later, by ShowDetails, when a kind is first shown.
CPropertyPanel* COccManagerDetailsView::PanelOf(int kind) {
  switch (kind) {
    case kOmDetailsCategory: return &m_categoryPanel;
    case kOmDetailsOccasion: return &m_occasionPanel;
    case kOmDetailsPrjType: return &m_prjTypePanel;
    default: return nullptr;
  }
}

BOOL COccManagerDetailsView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT forward = 0;
  switch (id) {
    // Save is handled here because the shown panel belongs to this pane. It gets `code` as well,
    // since it also answers update requests, unlike the commands below, which go to the frame and
    // from there to the list.
    case ID_OM_SAVE: return OnSaveCommand(code, cmdUI, probe);
    case ID_OM_SETTINGS: forward = WM_OM_THUMB_SETTINGS; break;
    case kv::kCmdManagerSortAscending: forward = WM_OM_SORT_ASCENDING; break;
    case kv::kCmdManagerSortDescending: forward = WM_OM_SORT_DESCENDING; break;
    case ID_OM_CREATE_DAT: forward = WM_OM_CREATE_DAT; break;
    case ID_OM_IMPORT: forward = WM_OM_IMPORT; break;
    default: return CView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code != CN_COMMAND) return FALSE;
  if (!probe)
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(forward);
  return TRUE;
}
