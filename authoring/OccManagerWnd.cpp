/*
 * Hosts the occasion manager: a frame with tool bars, a status bar and three panes, embedded in a
 * property page, together with the tree that steers it. Selecting a tree node makes the frame tell
 * the list to fill itself; opening a row sends a request the other way, and the tree selects the
 * matching child. Dispatch is the exchange between the panes, and since they use SendMessage, each
 * request is finished before its sender goes on. Tree nodes borrow pointers to occasions and
 * project-type entries, so an occasion's child nodes have to go when its entries are rebuilt.
 */
#include "authoring/OccManagerWnd.h"

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "authoring/OccManagerViews.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "ui/ManagerGlyphs.h"

IMPLEMENT_DYNCREATE(COccManagerWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(COccManagerSplitterView, CManagerSplitterView)
IMPLEMENT_DYNCREATE(COccManagerTreeView, CTreeView)
IMPLEMENT_DYNCREATE(COccManagerPropertyPage, CPropertyPage)

namespace {
enum : unsigned { kStrOccasions = 564 };
constexpr UINT VK_F2_KEY = 0x71;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr DWORD kTvsDisableDragDrop = 0x0010;

const kv::StringEntry kOccManagerTexts[] = {{kStrOccasions, "Anlässe"}};
const kv::StringRegistrar kOccManagerRegistrar(kOccManagerTexts);

// The group box marks the place where the page puts the frame. It leaves a margin of 7 dialog
// units all round: 7 + 420 + 7 = 434 across and 7 + 340 + 7 = 354 down.
const DialogTemplate kOccManagerTemplate{WS_CHILD | DS_CONTROL, 0, 0, 0, 434, 354, " Anlässe Verwaltung",
                                         "MS Sans Serif", 8,
                                         {{COccManagerPropertyPage::IDC_OM_FRAME_PLACE, "BUTTON", "", 7, 7, 420, 340,
                                           BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kOccManagerRegistration(IDD_OCC_MANAGER, kOccManagerTemplate);

// A data file: a sheet with a folded corner and lines of text.
constexpr ToolGlyph kGlyphDatFile = {"................", "..#######.......", "..#wwwww##......", "..#wwwww#w#.....",
                                     "..#w###w####....", "..#wwwwwwww#....", "..#w######w#....", "..#wwwwwwww#....",
                                     "..#w######w#....", "..#wwwwwwww#....", "..#w####www#....", "..#wwwwwwww#....",
                                     "..##########....", "................", "................"};
// The order counts: MainButtons names these pictures by position, so 2 has to remain the data
// file.
const ToolGlyph kMainGlyphs[] = {kv::glyphs::kGlyphRename, kv::glyphs::kGlyphSave, kGlyphDatFile,
                                 kv::glyphs::kGlyphSettings};

std::vector<ToolBarButton> MainButtons() {
  using kv::ManagerButton;
  return {ManagerButton(ID_OM_RENAME, 0, "Umbenennen"),
          CTextToolBar::Separator(),
          ManagerButton(ID_OM_SAVE, 1, nullptr),
          CTextToolBar::Separator(),
          ManagerButton(ID_OM_CREATE_DAT, 2, "Create dat file"),
          ManagerButton(ID_OM_SETTINGS, 3, "Einstellungen")};
}

// Gives null for the root's null data and for a project-type entry, so callers can tell an
// occasion node from the others. The pointer must have been stored as a CObject*.
COccasion* OccasionOf(void* data) { return dynamic_cast<COccasion*>(static_cast<CObject*>(data)); }
}  // namespace

namespace kv {
// Referring to this empty function is enough to make a linker take this object file out of a
// static library, and with it the static registrars above, which do their work at start-up.
void LinkAuthoringPages() {}
}  // namespace kv

// ---- frame ------------------------------------------------------------------------------

int COccManagerWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base call runs OnCreateClient, so the panes already exist when the bars are added and the
  // tree is made the active view.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_statusBar.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR, MainButtons(), kMainGlyphs, int(std::size(kMainGlyphs)))) return -1;
  m_toolBar.SetUpdateTarget(this);
  AddBar(&m_toolBar, true, m_toolBar.GetBarHeight());
  AddBar(&m_statusBar, false, m_statusBar.GetBarHeight());
  // Unlike the two bars before it, a sort bar that cannot be made does not fail the frame. That is
  // why Dispatch checks the combo box's window before using it.
  if (!m_sortToolBar.Create(this, AFX_IDW_TOOLBAR, kv::ManagerSortButtons(), kv::kManagerSortGlyphs,
                            int(std::size(kv::kManagerSortGlyphs)), kv::kIdManagerSortOrder))
    return 0;
  m_sortToolBar.SetUpdateTarget(this);
  AddBar(&m_sortToolBar, true, m_sortToolBar.GetBarHeight());
  SetAccelerators({{'A', true, ID_OM_SELECT_ALL},
                   {'N', true, ID_OM_NEW},
                   {VK_DELETE, false, ID_OM_DELETE},
                   {VK_F2_KEY, false, ID_OM_RENAME},
                   {VK_RETURN, false, ID_OM_OPEN}});
  SetActiveView(GetTreeView(), FALSE);
  return 0;
}

BOOL COccManagerWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  return kv::CreateManagerPanes(*this, m_splitter, *cs, context, RUNTIME_CLASS(COccManagerTreeView),
                                RUNTIME_CLASS(COccManagerSplitterView));
}

// Row -1 stands for the tree, 0 for the list and 1 for the details. The result is null while a
// pane does not exist.
COccManagerTreeView* COccManagerWnd::GetTreeView() const { return kv::ManagerPane<COccManagerTreeView>(m_splitter, -1); }

COccManagerListView* COccManagerWnd::GetListView() const { return kv::ManagerPane<COccManagerListView>(m_splitter, 0); }

COccManagerDetailsView* COccManagerWnd::GetDetailsView() const {
  return kv::ManagerPane<COccManagerDetailsView>(m_splitter, 1);
}

// Carries out one pane's request on another. The panes are looked up anew for each message,
// because messages also arrive while some of them are not made yet, for instance during creation;
// a request to a missing pane returns 0.
LRESULT COccManagerWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  COccManagerTreeView* tree = GetTreeView();
  COccManagerListView* list = GetListView();
  COccManagerDetailsView* details = GetDetailsView();
  // WM_COMMAND takes the list through its normal command routing, so a tool bar button, the tree
  // and the details pane all end in the same handler of the list.
  auto toList = [list](UINT command) { return list ? list->SendMessage(WM_COMMAND, command) : 0; };
  auto* object = reinterpret_cast<void*>(lParam);
  switch (message) {
    case WM_OM_THUMB_SETTINGS: return toList(ID_OM_SETTINGS);
    case WM_OM_FILL_SORT_KEYS: {
      // The object manager knows no sort order for occasions and their entries.
      CComboBox& combo = m_sortToolBar.GetComboBox();
      if (combo.GetSafeHwnd()) combo.ResetContent();
      return 0;
    }
    case WM_OM_GET_SORT_KEY: {
      CComboBox& combo = m_sortToolBar.GetComboBox();
      const int index = combo.GetSafeHwnd() ? combo.GetCurSel() : -1;
      // The answer is the selected key's item data, or 0 when nothing is selected. An emptied
      // combo box has no selection and so also gives 0.
      return index < 0 ? 0 : LRESULT(combo.GetItemData(index));
    }
    case WM_OM_SORT_ASCENDING: return toList(kv::kCmdManagerSortAscending);
    case WM_OM_SORT_DESCENDING: return toList(kv::kCmdManagerSortDescending);
    case WM_OM_CREATE_DAT: return toList(ID_OM_CREATE_DAT);
    case WM_OM_IMPORT: return toList(ID_OM_IMPORT);
    case WM_OM_SELECT_CHILD: return tree ? tree->SelectChildItem(object) : 0;
    case WM_OM_OBJECT_CHANGED_TREE: return tree ? tree->AddOrUpdateChild(object) : 0;
    case WM_OM_SORT_CHILDREN: return tree ? tree->SortChildren(object) : 0;
    case WM_OM_OCCASION_REBUILT: return tree ? tree->DropChildren(static_cast<COccasion*>(object)) : 0;
    case WM_OM_FILL_LIST: return list ? list->FillList(object) : 0;
    case WM_OM_NEW: return toList(ID_OM_NEW);
    case WM_OM_OBJECT_CHANGED_LIST: return list ? list->RefreshItem(object) : 0;
    case WM_OM_PROGRESS:
      m_statusBar.SetProgress(LOWORD(wParam), HIWORD(wParam), LOWORD(lParam), HIWORD(lParam));
      // Painted at once, because the sender is usually in a long loop that lets no paint message
      // through.
      if (m_statusBar.IsProgressVisible()) m_statusBar.UpdateWindow();
      return 0;
    case WM_OM_PROGRESS_STEP: return m_statusBar.StepProgress();
    case WM_OM_STATUS_TEXT:
      // Null clears the text. Going through "%s" makes a copy and keeps percent signs in the text
      // from being read as format codes.
      m_statusBar.SetStatusText(lParam ? kv::Format("%s", reinterpret_cast<const char*>(lParam)) : std::string());
      return 0;
    // The kind is in the high word and the discard flag in the low one: MAKEWPARAM(0,
    // kOmDetailsOccasion) shows an occasion and applies the edits of the object before it.
    case WM_OM_SHOW_DETAILS: return details ? details->ShowDetails(HIWORD(wParam), object, LOWORD(wParam) != 0) : 0;
    default: return 0;
  }
}

// The messages are listed here as well because Dispatch returns 0 both for a handled message and
// for one it does not know. A message added to Dispatch has to be added here too, or it goes to
// the base class instead.
BOOL COccManagerWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_OM_THUMB_SETTINGS:
    case WM_OM_FILL_SORT_KEYS:
    case WM_OM_GET_SORT_KEY:
    case WM_OM_SORT_ASCENDING:
    case WM_OM_SORT_DESCENDING:
    case WM_OM_CREATE_DAT:
    case WM_OM_IMPORT:
    case WM_OM_SELECT_CHILD:
    case WM_OM_OBJECT_CHANGED_TREE:
    case WM_OM_SORT_CHILDREN:
    case WM_OM_OCCASION_REBUILT:
    case WM_OM_FILL_LIST:
    case WM_OM_NEW:
    case WM_OM_OBJECT_CHANGED_LIST:
    case WM_OM_PROGRESS:
    case WM_OM_PROGRESS_STEP:
    case WM_OM_STATUS_TEXT:
    case WM_OM_SHOW_DETAILS: {
      const LRESULT r = Dispatch(message, wParam, lParam);
      // The caller may pass no place for the result.
      if (result) *result = r;
      return TRUE;
    }
    default: return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
  }
}

// ---- right half -------------------------------------------------------------------------

const CRuntimeClass* COccManagerSplitterView::GetListClass() const { return RUNTIME_CLASS(COccManagerListView); }

const CRuntimeClass* COccManagerSplitterView::GetDetailsClass() const {
  return RUNTIME_CLASS(COccManagerDetailsView);
}

// ---- tree -------------------------------------------------------------------------------

COccManagerTreeView::COccManagerTreeView() = default;
COccManagerTreeView::~COccManagerTreeView() = default;

BOOL COccManagerTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | kTvsDisableDragDrop | TVS_SHOWSELALWAYS;
  return CTreeView::PreCreateWindow(cs);
}

// Each node is inserted with cChildren set to 1, so it shows an expand button before anything
// below it has been loaded. The children come on the first expansion, and the button is taken away
// if there turn out to be none. The text is copied because the control's structure wants a
// writable pointer.
HTREEITEM COccManagerTreeView::InsertNode(const std::string& text, HTREEITEM parent, const void* data) {
  std::string copy = text;
  TVINSERTSTRUCT insert{parent, TVI_LAST,
                        TVITEM{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN, nullptr, 0, 0,
                               copy.data(), 0, 0, 1, 1, LPARAM(data)}};
  return m_tree.InsertItem(&insert);
}

void COccManagerTreeView::SetHasChildren(HTREEITEM node, bool hasChildren) {
  TVITEM item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = node;
  item.cChildren = hasChildren ? 1 : 0;
  m_tree.SetItem(&item);
}

int COccManagerTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeView::OnCreate(cs) == -1) return -1;
  auto images = std::make_unique<CImageList>();
  // Ownership moves to the member only when the strip has loaded; otherwise the tree runs without
  // pictures.
  if (images->Create("res_manager_tree", 16, 1, kMagenta)) {
    m_images = std::move(images);
    m_tree.SetImageList(m_images.get(), TVSIL_NORMAL);
  }
  // The root's null data is its mark: FillList reads it as the list of occasions, and PopulateItem
  // leaves such a node alone.
  const HTREEITEM root = InsertNode(kv::LoadString(kStrOccasions), TVI_ROOT, nullptr);
  // Only the occasions are inserted now; their project types wait for the first expansion.
  if (const CKVObjMgr* manager = CKVObjMgr::Instance())
    for (COccasion* occasion : manager->GetOccasionList())
      if (occasion) InsertNode(occasion->GetName(), root, static_cast<CObject*>(occasion));
  return 0;
}

void COccManagerTreeView::OnDestroy() {
  // The control must let go of the images first, since they are freed before the base class
  // handles the destruction.
  if (m_tree.GetSafeHwnd()) m_tree.SetImageList(nullptr, TVSIL_NORMAL);
  m_images.reset();
  CTreeView::OnDestroy();
}

void COccManagerTreeView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message, wParam, lParam);
}

// Adds an occasion's project types below its node. It does not look for children already there, so
// callers test GetChildItem first; a second run would insert each entry twice. They also test it
// afterwards, because 0 is returned even when nothing was added.
LRESULT COccManagerTreeView::PopulateItem(HTREEITEM node) {
  if (!node) return 2;
  void* data = reinterpret_cast<void*>(m_tree.GetItemData(node));
  // The root's children were inserted in OnCreate.
  if (!data) return 101;
  // A project-type node gets no children, because categories appear only in the list.
  if (COccasion* occasion = OccasionOf(data))
    for (COccPrjType* entry : occasion->GetPrjTypes())
      if (entry) InsertNode(entry->GetName(), node, static_cast<CObject*>(entry));
  return 0;
}

void COccManagerTreeView::ExpandNode(HTREEITEM node) {
  if (!node) return;
  // Filled here instead of relying on TVN_ITEMEXPANDING, which the control does not send for each
  // expansion made by the program.
  if (!m_tree.GetChildItem(node)) {
    PopulateItem(node);
    // Still empty after the attempt, so the expand button goes.
    if (!m_tree.GetChildItem(node)) SetHasChildren(node, false);
  }
  m_tree.Expand(node, TVE_EXPAND);
}

// Searches depth first, each node before its children; without `below` it starts at the top.
// Top-level nodes are passed through but not compared, so null does not find the root. Entries of
// an occasion that has not been expanded have no node yet and give null.
HTREEITEM COccManagerTreeView::FindNode(const void* data, HTREEITEM below) const {
  for (HTREEITEM node = below ? m_tree.GetChildItem(below) : m_tree.GetRootItem(); node;
       node = m_tree.GetNextSiblingItem(node)) {
    if (below && reinterpret_cast<const void*>(m_tree.GetItemData(node)) == data) return node;
    if (HTREEITEM found = FindNode(data, node)) return found;
  }
  return nullptr;
}

LRESULT COccManagerTreeView::SelectChildItem(void* object) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return 1;
  // Comes before the search, because the child nodes may not have been created yet.
  ExpandNode(selected);
  for (HTREEITEM child = m_tree.GetChildItem(selected); child; child = m_tree.GetNextSiblingItem(child))
    if (reinterpret_cast<void*>(m_tree.GetItemData(child)) == object) {
      // This raises TVN_SELCHANGED, which fills the list with the child's own children. Without a
      // match the selection stays and the result is still 0.
      m_tree.SelectItem(child);
      break;
    }
  return 0;
}

LRESULT COccManagerTreeView::AddOrUpdateChild(void*) {
  // An occasion has no child node to add; its node keeps its text.
  if (const HTREEITEM selected = m_tree.GetSelectedItem()) ExpandNode(selected);
  return 0;
}

LRESULT COccManagerTreeView::SortChildren(void* object) {
  // Every node of these levels compares equal: the order stays as it is.
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected || reinterpret_cast<void*>(m_tree.GetItemData(selected)) != object) return 0;
  return 0;
}

// Removes the nodes of an occasion whose entries have been rebuilt, since their item data points
// to the old entries. The occasion's own node stays; 1 is returned when it has none.
LRESULT COccManagerTreeView::DropChildren(COccasion* occasion) {
  const HTREEITEM root = m_tree.GetRootItem();
  HTREEITEM node = nullptr;
  // Occasions are direct children of the root, so one level is enough.
  for (HTREEITEM child = root ? m_tree.GetChildItem(root) : nullptr; child; child = m_tree.GetNextSiblingItem(child))
    if (OccasionOf(reinterpret_cast<void*>(m_tree.GetItemData(child))) == occasion) node = child;
  if (!node) return 1;
  // A selection below goes up to the occasion before its node goes.
  for (HTREEITEM selected = m_tree.GetSelectedItem(); selected; selected = m_tree.GetParentItem(selected))
    if (m_tree.GetParentItem(selected) == node) {
      // The loop climbs from the selection until it meets a child of the occasion's node, so a
      // selection at any depth below is caught. Selecting the occasion also refills the list,
      // which then no longer shows a removed entry.
      m_tree.SelectItem(node);
      break;
    }
  while (HTREEITEM child = m_tree.GetChildItem(node)) m_tree.DeleteItem(child);
  // Brings the expand button back, even if an earlier expansion had found nothing, so the next one
  // loads the new entries.
  SetHasChildren(node, true);
  return 0;
}

BOOL COccManagerTreeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notifications from other windows, such as a tool tip, carry structures of other kinds and go
  // to the base class.
  if (!header || header->hwndFrom != m_tree.GetSafeHwnd()) return CTreeView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case TVN_ITEMEXPANDING: {
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      const HTREEITEM node = change->itemNew.hItem;
      // Loads children just once: later expansions find some and skip this, and a collapse does
      // not have the TVE_EXPAND bit.
      if ((change->action & TVE_EXPAND) && node && !m_tree.GetChildItem(node)) {
        PopulateItem(node);
        if (!m_tree.GetChildItem(node)) SetHasChildren(node, false);
      }
      *result = 0;
      return TRUE;
    }
    case TVN_SELCHANGED: {
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      // Item data goes out as it is, so the root's null makes the list show the occasions. A
      // change to no selection is ignored and leaves the list as it was.
      if (change->itemNew.hItem) SendFrame(WM_OM_FILL_LIST, 0, LPARAM(m_tree.GetItemData(change->itemNew.hItem)));
      break;
    }
    case TVN_BEGINLABELEDIT:
      // Neither the root, an occasion nor a project type is renamed in the tree.
      *result = 1;
      return TRUE;
    default: break;
  }
  return CTreeView::OnNotify(wParam, lParam, result);
}

// Commands given while the tree is active take the detour over the frame to the list, which does
// the work for both panes.
BOOL COccManagerTreeView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT message = 0;
  switch (id) {
    case ID_OM_NEW: message = WM_OM_NEW; break;
    // These three are claimed without a message: rename is tried on the selected node below, while
    // delete and open do nothing in the tree but are still reported as handled.
    case ID_OM_RENAME:
    case ID_OM_DELETE:
    case ID_OM_OPEN: break;
    case ID_OM_SETTINGS: message = WM_OM_THUMB_SETTINGS; break;
    case kv::kCmdManagerSortAscending: message = WM_OM_SORT_ASCENDING; break;
    case kv::kCmdManagerSortDescending: message = WM_OM_SORT_DESCENDING; break;
    case ID_OM_CREATE_DAT: message = WM_OM_CREATE_DAT; break;
    case ID_OM_IMPORT: message = WM_OM_IMPORT; break;
    default: return CTreeView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code != CN_COMMAND) return FALSE;
  if (probe) return TRUE;
  if (id == ID_OM_RENAME) {
    // OnNotify refuses the label edit that this asks for, so the node's text stays unchanged.
    if (const HTREEITEM selected = m_tree.GetSelectedItem()) m_tree.EditLabel(selected);
  } else if (message) {
    SendFrame(message);
  }
  return TRUE;
}

// ---- host page --------------------------------------------------------------------------

COccManagerPropertyPage::COccManagerPropertyPage() : CPropertyPage(IDD_OCC_MANAGER) {}

BOOL COccManagerPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The page has nothing to show without its frame, so it closes as cancelled.
  if (!CreateFrame()) EndDialog(IDCANCEL);
  return TRUE;
}

bool COccManagerPropertyPage::CreateFrame() {
  // The cast gives null both when no frame was made and when it is of another class; either counts
  // as failure.
  m_pFrame = dynamic_cast<COccManagerWnd*>(
      kv::CreateHostedFrame(*this, IDC_OM_FRAME_PLACE, "CTplManagerDocument", "COccManagerWnd", m_document));
  return m_pFrame != nullptr;
}

BOOL COccManagerPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A window receives WM_DESTROY before its children do, so the details pane can still read its
  // fields here. Passing false for discard makes it apply them.
  if (message == WM_DESTROY && m_pFrame) {
    // The occasion's pending edits are applied while every pane still stands.
    if (COccManagerDetailsView* details = m_pFrame->GetDetailsView()) details->ShowDetails(kOmDetailsNone, nullptr, false);
    // Forgotten here because the frame is destroyed along with the page's other child windows.
    m_pFrame = nullptr;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}
