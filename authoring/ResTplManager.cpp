/*
 * Lets the user choose, for each category of a project type, which resource albums it may use. The
 * tree on the left sends the selected node's object to the frame, which passes it to the album
 * view; anything but a category leaves the view with only a hint. The view's tabs select a
 * resource type, the radio buttons its availability and the list its albums. In the custom mode
 * the option column holds the albums not yet listed, so attaching, detaching and replacing move
 * albums between rows and options. Each effective edit changes the category first and then saves
 * its collection.
 */
#include "authoring/ResTplManager.h"

#include <algorithm>
#include <list>

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "authoring/ManagerSplitter.h"
#include "authoring/TplManagerWnd.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "ui/InPlaceEditors.h"

IMPLEMENT_DYNCREATE(CResTplManagerDocument, CDocument)
IMPLEMENT_DYNCREATE(CResTplManagerWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CResTplManagerTreeView, CTreeView)
IMPLEMENT_DYNCREATE(CResTplManagerView, CView)
IMPLEMENT_DYNCREATE(CResTplManagerPropertyPage, CPropertyPage)

namespace {
enum : unsigned {
  kStrAlbumTitle = 589,
  kStrDetachQuestion = 590,
  kStrSelectCategory = 593,
  kStrTemplates = 375,
};

// OnDetachAlbums fills the question with the row count, the type name and the category name, so
// the placeholders must keep the order %d, %s, %s.
const kv::StringEntry kResTplTexts[] = {
    {kStrAlbumTitle, "Album Title"},
    {kStrDetachQuestion,
     "You are about to make unavailable %d resources album(s) of type `%s` for category %s. Are you sure?"},
    {kStrSelectCategory, "Please select a category in order to view attached albums."},
};
const kv::StringRegistrar kResTplRegistrar(kResTplTexts);

// The group box only marks a place: OnInitDialog passes its id to CreateHostedFrame.
const DialogTemplate kPageTemplate{WS_CHILD | WS_CAPTION,
                                   0,
                                   0,
                                   0,
                                   434,
                                   354,
                                   "Vorlagen Verwaltung",
                                   "MS Sans Serif",
                                   8,
                                   {{CResTplManagerPropertyPage::IDC_FRAME_PLACE, "BUTTON", "", 7, 7, 420, 340, BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kPageRegistration(IDD_RES_TPL_MANAGER, kPageTemplate);

// The template has no WS_VISIBLE, so the panel stays hidden until UpdateVisibility shows it.
// WS_GROUP on the first button puts all three in one group, in which checking one clears the
// others.
const DialogTemplate kAvailabilityTemplate{
    WS_CHILD | DS_CONTROL,
    0,
    0,
    0,
    260,
    22,
    "",
    "MS Sans Serif",
    8,
    {{CResAvailableTypeDialog::IDC_ALL, "BUTTON", "Include all albums", 7, 6, 80, 10,
      BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP},
     {CResAvailableTypeDialog::IDC_NONE, "BUTTON", "Exclude resource", 92, 6, 80, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {CResAvailableTypeDialog::IDC_CUSTOM, "BUTTON", "Custom", 177, 6, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kAvailabilityRegistration(IDD_RES_AVAILABLE_TYPE, kAvailabilityTemplate);

// LBS_MULTIPLESEL is needed by the two selection buttons and by OnOK, which both work on a
// selection of several entries.
const DialogTemplate kAddResourcesTemplate{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    300,
    180,
    "Attach Resources",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Available Reasources:", 7, 7, 200, 8, WS_VISIBLE},
     {CResTplAddResourcesDialog::IDC_ALBUMS, "LISTBOX", "", 7, 18, 230, 155,
      LBS_MULTIPLESEL | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_HSCROLL | WS_VISIBLE | WS_TABSTOP},
     {IDOK, "BUTTON", "OK", 243, 7, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {IDCANCEL, "BUTTON", "Cancel", 243, 24, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {CResTplAddResourcesDialog::IDC_SELECT_ALL, "BUTTON", "Select All", 243, 141, 50, 14,
      BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {CResTplAddResourcesDialog::IDC_DESELECT_ALL, "BUTTON", "Deselect All", 243, 159, 50, 14,
      BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP}}};
const kv::DialogTemplateRegistration kAddResourcesRegistration(IDD_RES_TPL_ADD_RESOURCES, kAddResourcesTemplate);

// The colour passed as the mask when the image lists of the tree and the album list are created.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr DWORD kTvsDisableDragDrop = 0x0010;
// The height of an opened option list, counted in entries.
constexpr int kOptionRows = 10;
// In pixels; OpenOptionList opens nothing in a narrower column.
constexpr int kNarrowestOptionColumn = 10;

// Pictures of the bar: an album coming in, an album going out.
constexpr ToolGlyph kGlyphAttach = {"................", ".#######........", ".#wwwww#........", ".#wwwww#....b...",
                                    ".#wwwww#....b...", ".#wwwww#..bbbbb.", ".#wwwww#....b...", ".#wwwww#....b...",
                                    ".#######........", "................", "................", "................",
                                    "................", "................", "................"};
constexpr ToolGlyph kGlyphDetach = {"................", ".#######........", ".#wwwww#........", ".#wwwww#........",
                                    ".#wwwww#........", ".#wwwww#..bbbbb.", ".#wwwww#........", ".#wwwww#........",
                                    ".#######........", "................", "................", "................",
                                    "................", "................", "................"};
// Attach comes first and detach second, in line with the numbers 0 and 1 given to the two buttons
// in the frame's OnCreate.
const ToolGlyph kBarGlyphs[] = {kGlyphAttach, kGlyphDetach};

// Only right for values stored from a CObject pointer, as InsertNode does through its parameter
// type. The cast adjusts nothing, so the real class must be found with dynamic_cast afterwards.
CObject* AsObject(uintptr_t data) { return reinterpret_cast<CObject*>(data); }
}  // namespace

// ---- page -----------------------------------------------------------------------------------

CResTplManagerPropertyPage::CResTplManagerPropertyPage() : CPropertyPage(IDD_RES_TPL_MANAGER) {}

BOOL CResTplManagerPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Without a frame the page stays empty.
  m_pFrame = dynamic_cast<CResTplManagerWnd*>(
      kv::CreateHostedFrame(*this, IDC_FRAME_PLACE, "CResTplManagerDocument", "CResTplManagerWnd", m_document));
  return TRUE;
}

// WM_DESTROY reaches the page before its child windows are destroyed, so the pointer is dropped
// before the frame goes.
BOOL CResTplManagerPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DESTROY) m_pFrame = nullptr;
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// ---- frame ----------------------------------------------------------------------------------

int CResTplManagerWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base call comes first because it leads to OnCreateClient, which makes the panes;
  // GetTreeView below relies on them. Returning -1 stops the creation of the window.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  using kv::ManagerButton;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR,
                        {ManagerButton(ID_RTM_ATTACH, 0, "Archive zuordnen"),
                         ManagerButton(ID_RTM_DETACH, 1, "Archive entfernen")},
                        kBarGlyphs, int(std::size(kBarGlyphs))))
    return -1;
  m_toolBar.SetUpdateTarget(this);
  AddBar(&m_toolBar, true, m_toolBar.GetBarHeight());
  SetActiveView(GetTreeView(), FALSE);
  return 0;
}

BOOL CResTplManagerWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  return kv::CreateManagerPanes(*this, m_splitter, *cs, context, RUNTIME_CLASS(CResTplManagerTreeView),
                                RUNTIME_CLASS(CResTplManagerView));
}

// Null until the splitter has a window, or when the pane is of another class, so callers have to
// check.
CResTplManagerTreeView* CResTplManagerWnd::GetTreeView() const {
  return m_splitter.GetSafeHwnd() ? dynamic_cast<CResTplManagerTreeView*>(m_splitter.GetPane(0, 0)) : nullptr;
}

CResTplManagerView* CResTplManagerWnd::GetView() const {
  return m_splitter.GetSafeHwnd() ? dynamic_cast<CResTplManagerView*>(m_splitter.GetPane(0, 1)) : nullptr;
}

// The object in lParam is null for the root and the project types, and a category list for the two
// group nodes. It is passed on unchecked because SetCategory sorts out what is a category.
BOOL CResTplManagerWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_RTM_SELECTED) {
    if (CResTplManagerView* view = GetView()) view->SetCategory(AsObject(uintptr_t(lParam)));
    if (result) *result = 0;
    return TRUE;
  }
  return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CResTplManagerWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // The bar's buttons belong to the album view, whichever pane has the focus.
  if (id == ID_RTM_ATTACH || id == ID_RTM_DETACH) {
    CResTplManagerView* view = GetView();
    // Without a view the command counts as not handled.
    return view && view->OnCmdMsg(id, code, cmdUI, probe);
  }
  return CFrameWnd::OnCmdMsg(id, code, cmdUI, probe);
}

// ---- tree -----------------------------------------------------------------------------------

BOOL CResTplManagerTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  // TVS_SHOWSELALWAYS keeps the chosen category marked while the focus is in the album list.
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | kTvsDisableDragDrop;
  return CTreeView::PreCreateWindow(cs);
}

// With `button` the node claims to have children before it has them. This shows the expand button,
// and the first expansion then lets PopulateNode add the real ones. Picture 0 is for the normal
// state and picture 1 for the selected one.
HTREEITEM CResTplManagerTreeView::InsertNode(const std::string& text, HTREEITEM parent, CObject* data, bool button) {
  // The structure wants a writable character pointer, which the const reference cannot give.
  std::string copy = text;
  TVINSERTSTRUCT insert{parent, TVI_LAST,
                        TVITEM{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN, nullptr, 0, 0,
                               copy.data(), 0, 0, 1, button ? 1 : 0, LPARAM(data)}};
  return m_tree.InsertItem(&insert);
}

// Builds the root, the project types and their two group nodes at once; the categories follow when
// a group is opened. Group nodes hold the address of the type's own category list, so the lists
// must outlive the tree items.
int CResTplManagerTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeView::OnCreate(cs) == -1) return -1;
  auto images = std::make_unique<CImageList>();
  // The member is set only when the pictures could be loaded; otherwise the tree works without
  // any.
  if (images->Create("res_manager_tree", 16, 1, kMagenta)) {
    m_images = std::move(images);
    m_tree.SetImageList(m_images.get(), TVSIL_NORMAL);
  }
  const HTREEITEM root = InsertNode(kv::LoadString(kStrTemplates), TVI_ROOT, nullptr, true);
  if (const CKVObjMgr* manager = CKVObjMgr::Instance())
    for (CPrjType* type : manager->GetPrjTypeList()) {
      if (!type) continue;
      if (const HTREEITEM node = InsertNode(type->GetName(), root, nullptr, true)) {
        InsertNode("Blanko", node, &type->GetBlankoCategories(), true);
        InsertNode("DP", node, &type->GetDesignPaperCategories(), true);
      }
    }
  return 0;
}

void CResTplManagerTreeView::OnDestroy() {
  // The control does not own the image list, so it is detached before `m_images` is freed.
  if (m_tree.GetSafeHwnd()) m_tree.SetImageList(nullptr, TVSIL_NORMAL);
  CTreeView::OnDestroy();
  m_images.reset();
}

// Does something only for the two group nodes. The root and the type nodes carry null and a
// category node carries a category, so the cast yields null for them.
void CResTplManagerTreeView::AddCategoryItems(HTREEITEM node) {
  auto* categories = node ? dynamic_cast<CKVCategoryList*>(AsObject(m_tree.GetItemData(node))) : nullptr;
  if (!categories) return;
  for (CKVCategory* category : *categories)
    if (category) InsertNode(category->GetName(), node, category, false);
}

// A node that has children is left as it is, so its list is not read again. When nothing could be
// added, the zeroed item sets the child count to 0 and the expand button disappears.
void CResTplManagerTreeView::PopulateNode(HTREEITEM node) {
  if (!node || m_tree.GetChildItem(node)) return;
  AddCategoryItems(node);
  if (m_tree.GetChildItem(node)) return;
  TVITEM item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = node;
  m_tree.SetItem(&item);
}

// The children must be there first, because the control cannot open a node that has none.
void CResTplManagerTreeView::ExpandNode(HTREEITEM node) {
  PopulateNode(node);
  if (node) m_tree.Expand(node, TVE_EXPAND);
}

BOOL CResTplManagerTreeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notifications of other windows go to the base class, as their structures may be of another
  // kind.
  if (!header || header->hwndFrom != m_tree.GetSafeHwnd()) return CTreeView::OnNotify(wParam, lParam, result);
  // The fields of this type are read only for the two TVN codes below; other codes may come with a
  // smaller structure.
  const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
  if (header->code == TVN_ITEMEXPANDING) {
    // Collapsing sends the same notification without the TVE_EXPAND bit and needs no filling. The
    // result 0 lets the control go on.
    if (change->action & TVE_EXPAND) PopulateNode(change->itemNew.hItem);
    *result = 0;
    return TRUE;
  }
  // The object is taken from the tree's item data and sent synchronously, so the album view has
  // switched before this call returns.
  if (header->code == TVN_SELCHANGED && change->itemNew.hItem) {
    if (CFrameWnd* frame = GetParentFrame())
      frame->SendMessage(WM_RTM_SELECTED, 0, LPARAM(m_tree.GetItemData(change->itemNew.hItem)));
  }
  return CTreeView::OnNotify(wParam, lParam, result);
}

// ---- option column and album list -----------------------------------------------------------

void COptionColumn::Append(CKVAlbum* album) {
  // `texts` and `albums` run in parallel: entry i of one belongs to entry i of the other. Whoever
  // adds or removes an entry must do so in both.
  if (!album) return;
  texts.push_back(album->GetTitle());
  albums.push_back(album);
}

void COptionColumn::Clear() {
  texts.clear();
  albums.clear();
}

void COptionColumn::Remove(const CKVAlbum* album) {
  // Runs backwards so that an erased entry does not shift those still to be checked. With three
  // entries `i` takes the values 2, 1, 0; with none the body is never entered.
  for (size_t i = albums.size(); i-- > 0;)
    if (albums[i] == album) {
      albums.erase(albums.begin() + long(i));
      texts.erase(texts.begin() + long(i));
    }
}

// Null means that the column offers no choice, and callers then leave it alone.
COptionColumn* CResTplManagerListCtrl::FindOptionColumn(int column) {
  for (COptionColumn& options : m_columns)
    if (options.column == column) return &options;
  return nullptr;
}

// Rows store the album pointer directly as a CKVAlbum, so it is read back as one, without the way
// through CObject that the tree takes. A row outside the list gives null.
CKVAlbum* CResTplManagerListCtrl::AlbumAt(int row) const {
  return row >= 0 && row < GetItemCount() ? reinterpret_cast<CKVAlbum*>(GetItemData(row)) : nullptr;
}

// Places a drop-down list over one cell. Returns null when the column does not exist or is too
// narrow, or when the window cannot be made.
CWnd* CResTplManagerListCtrl::OpenOptionList(int row, int column, const COptionColumn& options, int selected) {
  // Comes before the row is measured, because scrolling it into view changes its rectangle.
  EnsureVisible(row, FALSE);
  if (column < 0 || column >= GetHeaderItemCount() || GetColumnWidth(column) < kNarrowestOptionColumn) return nullptr;
  CRect cell, client;
  GetItemRect(row, &cell, LVIR_BOUNDS);
  GetClientRect(&client);
  // The row's bounds start at column 0, so the widths of the columns before the wanted one are
  // added: with widths 80 and 50, column 2 starts 130 to the right.
  for (int c = 0; c < column; ++c) cell.left += GetColumnWidth(c);
  // When the cell starts outside the client area, the list is scrolled by that distance and the
  // rectangle is shifted to begin at 0, matching the new position.
  if (cell.left < 0 || cell.left > client.right) {
    Scroll(CSize(cell.left, 0));
    cell.OffsetRect(-cell.left, 0);
  }
  // Cut at the client edge: a cell from 0 with a width of 300 in a client area of 200 ends at 200.
  cell.right = std::min(cell.left + GetColumnWidth(column), client.right);
  const int entryHeight = cell.Height() - 2 * GetSystemMetrics(SM_CYEDGE);
  CRect rect = cell;
  // The height given to a drop-down combo box includes its opened part. A cell 18 high with edges
  // of 2 gives entries of 14, so 140 is added below the cell.
  rect.bottom = cell.bottom + kOptionRows * entryHeight;
  // The entries carry their index in the option column.
  std::vector<DWORD> indexes(options.texts.size());
  // The view reads the lParam of the end-edit notification as such an index.
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = DWORD(i);
  auto* list = new CInPlaceList(row, column, options.texts, indexes, selected);
  if (!list->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL, rect, this,
                    IDC_INPLACE_LIST)) {
    delete list;
    return nullptr;
  }
  // The index -1 means the closed field, not an entry; the lower bound of 1 keeps the height
  // positive for very low rows.
  list->SetItemHeight(-1, UINT(std::max(entryHeight, 1)));
  // The opened part gets the full column width even when the closed field was cut at the client
  // edge.
  list->SetDroppedWidth(UINT(GetColumnWidth(column)));
  return list;
}

// Opens the choice only for a click in column 0 of a row that already has the focus, so the first
// click on a row selects it and the next one opens the list.
void CResTplManagerListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  int column = 0;
  const int row = HitTestCell(point, &column);
  COptionColumn* options = row >= 0 ? FindOptionColumn(column) : nullptr;
  // Read before the base class handles the click, since that may move the focus to this row and
  // make every first click look like a second one.
  const bool focused = row >= 0 && (GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED);
  if (!options || !focused || !(GetStyle() & LVS_EDITLABELS) || column != 0) {
    CListCtrl::OnLButtonDown(flags, point);
    return;
  }
  CKVAlbum* album = AlbumAt(row);
  if (!album) return;
  // The row's own album heads the choice, so that keeping it is one click.
  m_bOpenedByClick = true;
  // Shifts the options by one until OnListEndLabelEdit takes the front entry out again. For a row
  // showing A and the options B, C the choice is A, B, C, and index 2 means C.
  options->texts.insert(options->texts.begin(), GetItemText(row, column));
  options->albums.insert(options->albums.begin(), album);
  CListCtrl::OnLButtonDown(flags, point);
  OpenOptionList(row, column, *options, 0);
}

BOOL CResTplManagerListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The view decides what a chosen entry does.
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// ---- availability panel ---------------------------------------------------------------------

BOOL CResAvailableTypeDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The view's OnSize takes the panel's height and least width from this rectangle.
  GetClientRect(&m_natural);
  return TRUE;
}

// All albums is also the answer when no button is checked.
int CResAvailableTypeDialog::GetAvailability() const {
  if (IsDlgButtonChecked(IDC_NONE)) return kResUsedNone;
  if (IsDlgButtonChecked(IDC_CUSTOM)) return kResUsedCustom;
  return kResUsedAll;
}

// Automatic radio buttons have changed their state by the time BN_CLICKED arrives, so
// GetAvailability already gives the new choice. The parent is the album view, which stores it.
BOOL CResAvailableTypeDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == IDC_ALL || id == IDC_NONE || id == IDC_CUSTOM) && HIWORD(wParam) == BN_CLICKED) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_RTM_AVAILABILITY, WPARAM(GetAvailability()));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The same message runs both ways: sent to the panel it sets the buttons, sent to the view it
// reports a click. Setting a check mark sends no BN_CLICKED, so showing a value does not come back
// as an edit.
BOOL CResAvailableTypeDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_RTM_AVAILABILITY) {
    // The position in this array is the availability value, so the order must match the constants
    // GetAvailability returns. The value 1 checks IDC_NONE and clears the other two; a value above
    // 2 changes nothing.
    const UINT ids[] = {IDC_ALL, IDC_NONE, IDC_CUSTOM};
    if (wParam <= 2)
      for (UINT i = 0; i < 3; ++i) CheckDlgButton(int(ids[i]), i == wParam ? BST_CHECKED : BST_UNCHECKED);
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// ---- attach dialog --------------------------------------------------------------------------

BOOL CResTplAddResourcesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a source there is nothing to offer, and the dialog ends as if cancelled.
  if (!m_pSource) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_list.SubclassDlgItem(IDC_ALBUMS, this);
  for (size_t i = 0; i < m_pSource->texts.size(); ++i) {
    const int index = m_list.AddString(m_pSource->texts[i]);
    // Uses the index returned by the list box, not `i`, so text and album stay together wherever
    // the entry was put. An entry without an album gets null, which OnOK skips.
    if (index >= 0) m_list.SetItemDataPtr(index, i < m_pSource->albums.size() ? m_pSource->albums[i] : nullptr);
  }
  return TRUE;
}

BOOL CResTplAddResourcesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == IDC_SELECT_ALL || id == IDC_DESELECT_ALL) && HIWORD(wParam) == BN_CLICKED) {
    // The index -1 addresses all entries at once.
    m_list.SetSel(-1, id == IDC_SELECT_ALL);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The selection must be copied before the base class ends the dialog, because the caller reads the
// result after DoModal, when the list box no longer exists.
void CResTplAddResourcesDialog::OnOK() {
  for (int index : m_list.GetSelItems())
    if (auto* album = static_cast<CKVAlbum*>(m_list.GetItemDataPtr(index))) m_result.push_back(album);
  CDialog::OnOK();
}

// ---- view -----------------------------------------------------------------------------------

CResTplManagerView::CResTplManagerView() = default;
CResTplManagerView::~CResTplManagerView() = default;

int CResTplManagerView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // Without its controls the view is of no use, so a failure here stops its creation.
  return CreateChildren() ? 0 : -1;
}

bool CResTplManagerView::CreateChildren() {
  // Undoes a partial creation. The controls go before the font, which they use but do not own.
  auto fail = [this] {
    m_tabs.reset();
    m_panel.reset();
    m_list.reset();
    m_hint.reset();
    m_font.reset();
    return false;
  };
  CRect client;
  GetClientRect(&client);
  m_font = std::make_unique<CFont>();
  m_font->CreateFont(-12, 0, 0, 0, 100, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, "MS Sans Serif");
  m_tabs = std::make_unique<CTabCtrl>();
  if (!m_tabs->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, client.Width(), 24), this, IDC_TABS)) return fail();
  m_tabs->SetFont(m_font.get());
  m_panel = std::make_unique<CResAvailableTypeDialog>();
  if (!m_panel->Create(IDD_RES_AVAILABLE_TYPE, this)) return fail();
  m_list = std::make_unique<CResTplManagerListCtrl>();
  if (!m_list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS |
                          LVS_NOSORTHEADER,
                      CRect(0, 0, client.Width(), 100), this, IDC_ALBUM_LIST))
    return fail();
  // The lower bound applies while the view has little or no width: 300 gives a column of 290, and
  // 0 gives 10.
  m_list->InsertColumn(0, kv::LoadString(kStrAlbumTitle), LVCFMT_LEFT, std::max(client.Width() - 10, 10));
  // The view looks this entry up as column 0 from here on; while it cannot be found, both commands
  // stay disabled.
  m_list->GetOptionColumns().push_back(COptionColumn{});
  m_images = std::make_unique<CImageList>();
  // Missing pictures are no reason to fail; the list then shows titles alone.
  if (m_images->Create("res_manager_tree", 16, 1, kMagenta))
    m_list->SetImageList(m_images.get(), LVSIL_SMALL);
  else
    m_images.reset();
  m_list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_hint = std::make_unique<CStatic>();
  if (!m_hint->Create(kv::LoadString(kStrSelectCategory).c_str(), WS_CHILD | SS_CENTER | SS_CENTERIMAGE, client, this,
                      IDC_HINT))
    return fail();
  m_hint->SetFont(m_font.get());
  // The tabs follow the order of the manager's types. GetCurrentType turns a tab's position back
  // into a type through GetResTypeAt, so the two orders must agree.
  std::list<CResType*> types;
  if (const CKVObjMgr* manager = CKVObjMgr::Instance()) manager->GetResTypes(types);
  int position = 0;
  for (CResType* type : types)
    if (type) m_tabs->InsertItem(position++, type->GetName());
  UpdateVisibility();
  return true;
}

// Either the hint or the three working controls are visible, never both.
void CResTplManagerView::UpdateVisibility() {
  if (!m_tabs || !m_panel || !m_list || !m_hint) return;
  const int shown = m_pCategory ? SW_SHOW : SW_HIDE;
  m_tabs->ShowWindow(shown);
  m_panel->ShowWindow(shown);
  m_list->ShowWindow(shown);
  m_hint->ShowWindow(m_pCategory ? SW_HIDE : SW_SHOW);
}

void CResTplManagerView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message can arrive before the children are made.
  if (!m_tabs || !m_panel || !m_list || !m_hint) return;
  m_hint->MoveWindow(0, 0, cx, cy);
  CRect tab;
  // Without tabs the row takes no height. A first tab ending at 20 gives 22; with a panel 24 high
  // the list then starts at 46.
  const int tabsHeight = m_tabs->GetItemCount() > 0 && m_tabs->GetItemRect(0, &tab) ? tab.bottom + 2 : 0;
  m_tabs->MoveWindow(0, 0, cx, tabsHeight);
  const CRect& natural = m_panel->GetNaturalRect();
  m_panel->MoveWindow(0, tabsHeight, std::max(cx, natural.Width()), natural.Height());
  const int top = tabsHeight + natural.Height();
  // In a window lower than tabs and panel together, the height would be negative and is held at 0.
  m_list->MoveWindow(0, top, cx, std::max(cy - top, 0));
}

// Null when there is no manager or no tab is selected; callers take this as nothing to edit.
CResType* CResTplManagerView::GetCurrentType() const {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const int selected = m_tabs ? m_tabs->GetCurSel() : -1;
  return manager && selected >= 0 ? manager->GetResTypeAt(selected) : nullptr;
}

// The cast turns group nodes and null into no category. In that case the list keeps its rows but
// is hidden, and the next category rebuilds it.
void CResTplManagerView::SetCategory(CObject* object) {
  m_pCategory = dynamic_cast<CKVCategory*>(object);
  if (m_pCategory) {
    // The buttons are set through the panel's message handler, which does not report back, so
    // merely showing a category saves nothing.
    if (CResType* type = GetCurrentType(); type && m_panel)
      m_panel->SendMessage(WM_RTM_AVAILABILITY, WPARAM(m_pCategory->GetUsedType(type->GetId())));
    RefreshList();
  }
  UpdateVisibility();
}

// The availability is kept per resource type, so the buttons have to follow the tab as well as the
// list.
void CResTplManagerView::OnTabSelChange() {
  if (CResType* type = GetCurrentType(); type && m_pCategory && m_panel)
    m_panel->SendMessage(WM_RTM_AVAILABILITY, WPARAM(m_pCategory->GetUsedType(type->GetId())));
  RefreshList();
}

void CResTplManagerView::OnSetAvailability(int availability) {
  CResType* type = m_pCategory && m_tabs ? GetCurrentType() : nullptr;
  // Clicking the button that is already in force must not write the file again.
  if (!type || m_pCategory->GetUsedType(type->GetId()) == availability) return;
  m_pCategory->SetUsedType(type->GetId(), availability);
  SaveCategoryFile();
  // The new mode decides which rows are listed and whether any options remain, so both are
  // rebuilt.
  RefreshList();
}

// Writes only the collection that holds the category. With no project type, or with a category in
// neither collection, nothing is written and the result is true. A failed save is reported here,
// so the callers show no message of their own.
bool CResTplManagerView::SaveCategoryFile() {
  CPrjType* type = m_pCategory ? m_pCategory->GetPrjType() : nullptr;
  if (!type) return true;
  bool saved = true;
  if (type->HasBlankoCategory(m_pCategory))
    saved = type->SaveBlankoCategories();
  else if (type->HasDesignPaperCategory(m_pCategory))
    saved = type->SaveDesignPaperCategories();
  if (!saved) kv::ShowTplManagerSaveFailed(kv::CategoryCollectionFile(m_pCategory));
  return saved;
}

// The row keeps a plain pointer to the album and does not own it; AlbumAt reads it back.
void CResTplManagerView::AppendRow(CKVAlbum* album) {
  if (!album || !m_list) return;
  const int row = m_list->InsertItem(m_list->GetItemCount(), album->GetTitle(), 0);
  if (row >= 0) m_list->SetItemData(row, uintptr_t(album));
}

// Rebuilds rows and options together from the category's entry for the current type. Both are
// emptied first, so each early return leaves an empty list with nothing to attach.
void CResTplManagerView::RefreshList() {
  if (!m_list) return;
  m_list->DeleteAllItems();
  COptionColumn* options = m_list->FindOptionColumn(0);
  if (options) options->Clear();
  CResType* type = m_pCategory ? GetCurrentType() : nullptr;
  if (!type || !m_pCategory->FindResourceEntry(type->GetId())) return;
  const CKVCategory::ResourceEntry& entry = *m_pCategory->FindResourceEntry(type->GetId());
  if (entry.usedType == kResUsedNone) return;
  std::list<CKVAlbum*> albums;
  type->GetAlbums(albums, false);
  if (entry.usedType == kResUsedAll) {
    // With all albums in use nothing is left over: the options stay empty, which keeps attaching
    // disabled.
    for (CKVAlbum* album : albums) AppendRow(album);
    return;
  }
  // Rows follow the order of the stored titles, and each album found leaves the pool; the rest
  // become the options. With albums A, B, C and titles "c", "X", "A" the rows are C and A, and B
  // remains as an option. "X" matches nothing and gets no row.
  for (const std::string& title : entry.titles) {
    auto it = std::find_if(albums.begin(), albums.end(),
                           [&](const CKVAlbum* album) { return album && kv::EqualsNoCase(album->GetTitle(), title); });
    if (it == albums.end()) continue;
    AppendRow(*it);
    albums.erase(it);
  }
  if (options)
    for (CKVAlbum* album : albums) options->Append(album);
}

// Options are filled from the albums left over in the custom mode, so this is false in the other
// modes and when every album is attached.
bool CResTplManagerView::CanAttach() const {
  const COptionColumn* options = m_list ? m_list->FindOptionColumn(0) : nullptr;
  return m_pCategory && m_tabs && options && !options->albums.empty();
}

// Rows can be taken out only in the custom mode; in the mode for all albums they mirror the whole
// type and have no stored titles behind them.
bool CResTplManagerView::CanDetach() const {
  CResType* type = m_pCategory ? GetCurrentType() : nullptr;
  return type && m_pCategory->GetUsedType(type->GetId()) == kResUsedCustom && m_list && m_list->FindOptionColumn(0) &&
         m_list->GetSelectedCount() > 0;
}

void CResTplManagerView::OnAttachAlbums() {
  COptionColumn* options = m_list ? m_list->FindOptionColumn(0) : nullptr;
  CResType* type = m_pCategory ? GetCurrentType() : nullptr;
  if (!options || !type) return;
  CResTplAddResourcesDialog dialog(options, this);
  if (dialog.DoModal() != IDOK) return;
  // The result is the dialog's own collection, so erasing from the options inside the loop does
  // not disturb it.
  for (CKVAlbum* album : dialog.GetResult()) {
    // The category is asked first: a refused title gets no row and its album remains an option.
    if (!album || !m_pCategory->AddUsedAlbum(type->GetId(), album->GetTitle())) continue;
    AppendRow(album);
    for (size_t i = 0; i < options->albums.size(); ++i)
      if (options->albums[i] == album) {
        options->albums.erase(options->albums.begin() + long(i));
        options->texts.erase(options->texts.begin() + long(i));
        break;
      }
  }
  // One save covers the whole selection.
  SaveCategoryFile();
}

void CResTplManagerView::OnDetachAlbums() {
  COptionColumn* options = m_list ? m_list->FindOptionColumn(0) : nullptr;
  CResType* type = m_pCategory ? GetCurrentType() : nullptr;
  if (!options || !type || m_list->GetSelectedCount() == 0) return;
  const std::string question = kv::Format(kv::LoadString(kStrDetachQuestion).c_str(), int(m_list->GetSelectedCount()),
                                          type->GetName().c_str(), m_pCategory->GetName().c_str());
  // Any answer but Yes leaves the category and the list as they are.
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  bool removed = false;
  // Runs from the last row up, since deleting a row moves those below it. With rows 1 and 3
  // selected, 3 goes first and 1 keeps its number.
  for (int row = m_list->GetItemCount() - 1; row >= 0; --row) {
    if (!(m_list->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    CKVAlbum* album = m_list->AlbumAt(row);
    if (!album || !m_pCategory->RemoveUsedAlbum(type->GetId(), album->GetTitle())) continue;
    m_list->SetItemData(row, 0);
    m_list->DeleteItem(row);
    // The album becomes available again and can be attached at once, without rebuilding the list.
    options->Append(album);
    removed = true;
  }
  if (removed) SaveCategoryFile();
}

// Ends the choice opened by OnLButtonDown. With the options A, B, C for a row showing A, index 2
// picks C; A leaves the front, is appended as the replaced album, and C is removed, so B and A
// remain.
BOOL CResTplManagerView::OnListEndLabelEdit(const NMLVDISPINFO& info) {
  COptionColumn* options = m_list ? m_list->FindOptionColumn(0) : nullptr;
  // Only a choice from the option list replaces an album; typed titles are not taken.
  if (!options || !m_list->IsOpenedByClick()) return FALSE;
  // A negative value becomes a very large one here and fails the range check, which leaves no
  // album chosen.
  const size_t index = size_t(info.item.lParam);
  // Must be looked up before the front entry is removed, because the index still counts it.
  CKVAlbum* chosen = index < options->albums.size() ? options->albums[index] : nullptr;
  // Done ahead of the checks below, so a cancelled choice also restores the options.
  options->texts.erase(options->texts.begin());
  options->albums.erase(options->albums.begin());
  m_list->SetOpenedByClick(false);
  CResType* type = m_pCategory ? GetCurrentType() : nullptr;
  const int row = info.item.iItem;
  CKVAlbum* old = m_list->AlbumAt(row);
  // A null text means the edit was cancelled, and index 0 gives the row's own album; in both cases
  // nothing is written.
  if (!info.item.pszText || !type || !chosen || chosen == old) return FALSE;
  // The new title goes in first: when it is refused the row and the category keep the
  // old album.
  if (!m_pCategory->AddUsedAlbum(type->GetId(), chosen->GetTitle())) return FALSE;
  if (old) {
    m_pCategory->RemoveUsedAlbum(type->GetId(), old->GetTitle());
    options->Append(old);
  }
  // The chosen album is now a row and may not be offered a second time.
  options->Remove(chosen);
  m_list->SetItemText(row, 0, chosen->GetTitle());
  m_list->SetItemData(row, uintptr_t(chosen));
  SaveCategoryFile();
  return TRUE;
}

// Handles the tab control and the two label-edit notifications of the list; all else goes to the
// base class.
BOOL CResTplManagerView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && m_tabs && header->hwndFrom == m_tabs->GetSafeHwnd() && header->code == TCN_SELCHANGE) {
    OnTabSelChange();
    *result = 0;
    return TRUE;
  }
  if (header && m_list && header->hwndFrom == m_list->GetSafeHwnd()) {
    if (header->code == LVN_BEGINLABELEDIT) {
      *result = 1;  // titles are chosen, never typed
      return TRUE;
    }
    if (header->code == LVN_ENDLABELEDIT) {
      *result = OnListEndLabelEdit(*reinterpret_cast<const NMLVDISPINFO*>(lParam));
      return TRUE;
    }
  }
  return CView::OnNotify(wParam, lParam, result);
}

// Here the message comes from the panel and carries the user's new choice.
BOOL CResTplManagerView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_RTM_AVAILABILITY) {
    OnSetAvailability(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  return CView::OnWndMsg(message, wParam, lParam, result);
}

// Answers for the two bar buttons. The same conditions grey them and guard the commands, so a
// command that arrives while its button is disabled does nothing. With `probe` the caller learns
// only whether the command would be handled.
BOOL CResTplManagerView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (id != ID_RTM_ATTACH && id != ID_RTM_DETACH) return CView::OnCmdMsg(id, code, cmdUI, probe);
  const bool enabled = id == ID_RTM_ATTACH ? CanAttach() : CanDetach();
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!probe && cmdUI) cmdUI->Enable(enabled);
    // Handled even when disabled, because the state has been decided here.
    return TRUE;
  }
  if (code != CN_COMMAND || !enabled) return FALSE;
  if (!probe) {
    if (id == ID_RTM_ATTACH)
      OnAttachAlbums();
    else
      OnDetachAlbums();
  }
  return TRUE;
}
