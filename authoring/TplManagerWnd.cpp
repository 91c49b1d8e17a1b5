/*
 * Runs the template manager's window: the catalogue tree on the left, the list and details on the
 * right, and the frame that carries messages between them. The tree does not call the list itself;
 * it sends the frame a private message, and Dispatch hands that to the pane or bar concerned.
 * Selecting a node refills the list this way. Nodes below a project type's two category lists are
 * made when they are first needed. Tree items hold bare pointers to model objects, so a node must
 * go once the model drops its object. Renames and deletions therefore change the model first and
 * the tree afterwards.
 */
#include "authoring/TplManagerWnd.h"

#include <list>

#include "albums/KVObjMgr.h"
#include "authoring/TplManagerViews.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/LabelEdit.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "ui/ManagerGlyphs.h"

IMPLEMENT_DYNCREATE(CTplManagerWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CTplManagerSplitterView, CManagerSplitterView)
IMPLEMENT_DYNCREATE(CTplManagerTreeView, CTreeView)

namespace {
enum : unsigned {
  kStrDeleteFiles = 349,
  kStrTemplates = 375,
  kStrDeleteAlbums = 65503,
  kStrDeleteFamilies = 65508,
  kStrSaveFailed = 65495,
};

// Texts with placeholders are used as format strings, so the arguments at the call must match in
// number, order and type: kStrDeleteAlbums takes an int and then a C string.
const kv::StringEntry kTplManagerTexts[] = {
    {kStrDeleteFiles, "Soll die Vorlagendatei von der Festplatte gelöscht werden?"},
    {kStrTemplates, "Vorlagen"},
    {kStrDeleteAlbums, "Sie möchten die Archiv %d aus der Kategorie '%s' löschen. Sind Sie sicher?"},
    {kStrDeleteFamilies, "Sie möchten die Vorlage(n) Variante(n) %d aus dem Vorlagen-Archiv '%s' löschen. Sind Sie sicher?"},
    {kStrSaveFailed, "Die Datei '%s' konnte nicht gespeichert werden. Die Änderung ist nur bis zum Programmende erhalten."},
};
const kv::StringRegistrar kTplManagerRegistrar(kTplManagerTexts);

constexpr UINT VK_F2_KEY = 0x71;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr DWORD kTvsDisableDragDrop = 0x0010;

// Pictures of the main bar: template files coming in, previews made anew and taken out,
// and a page added.
constexpr ToolGlyph kGlyphImport = {"................", "......b.........", "......bb........", "bbbbbbbbb.......",
                                    "......bb..######", "......b...#wwww#", "..........#wwww#", "..........#wwww#",
                                    "..........#wwww#", "..........#wwww#", "..........######", "................",
                                    "................", "................", "................"};
constexpr ToolGlyph kGlyphRegenerate = {"................", ".....######.....", "....##....##....", "...##......b....",
                                        "...#......bbb...", "...#.....bbbbb..", "...#.......b....", "...#.......#....",
                                        "....b......#....", "..bbbbb.....#...", "...bbb......#...", "....b......##...",
                                        ".....##...##....", "......####......", "................"};
constexpr ToolGlyph kGlyphRemovePreviews = {"................", ".##########.....", ".#bbbbbbbb#.....", ".#bbbbbbbb#.....",
                                            ".#bbbwbbbb#.....", ".#bbwwwbbb#.....", ".#bbbbbbbb#.....", ".##########.....",
                                            "..........##..##", "...........####.", "............##..", "...........####.",
                                            "..........##..##", "................", "................"};
constexpr ToolGlyph kGlyphAddUnit = {"................", ".#######........", ".#wwwww##.......", ".#wwwww#w#......",
                                     ".#wwwww####.....", ".#wwwwwwww#.....", ".#wwwwwwww#.....", ".#wwwwwwww#..b..",
                                     ".#wwwwwwww#..b..", ".#wwwwwwww#bbbbb", ".#wwwwwwww#..b..", ".##########..b..",
                                     "................", "................", "................"};
// The position in this array is the picture number MainButtons uses: kGlyphImport stands at 3, and
// ID_TM_IMPORT asks for picture 3. A glyph put in the middle shifts the numbers of those after it.
const ToolGlyph kMainGlyphs[] = {kv::glyphs::kGlyphNew,     kv::glyphs::kGlyphRename,  kv::glyphs::kGlyphDelete,
                                 kGlyphImport,              kv::glyphs::kGlyphSave,    kGlyphRegenerate,
                                 kGlyphRemovePreviews,      kGlyphAddUnit,             kv::glyphs::kGlyphSettings};

std::vector<ToolBarButton> MainButtons() {
  using kv::ManagerButton;
  return {ManagerButton(ID_TM_NEW, 0, "Neu"),
          ManagerButton(ID_TM_RENAME, 1, "Umbenennen"),
          ManagerButton(ID_TM_DELETE, 2, "Löschen"),
          CTextToolBar::Separator(),
          ManagerButton(ID_TM_IMPORT, 3, "Import"),
          CTextToolBar::Separator(),
          ManagerButton(ID_TM_SAVE, 4, "Speichern"),
          CTextToolBar::Separator(),
          ManagerButton(ID_TM_REGENERATE, 5, "Vorschau aktualisieren"),
          ManagerButton(ID_TM_REMOVE_PREVIEWS, 6, nullptr),
          ManagerButton(ID_TM_ADD_UNIT, 7, nullptr),
          ManagerButton(ID_TM_SETTINGS, 8, "Einstellungen")};
}

// The value must have been made from a CObject*, not from a pointer to a derived class:
// reinterpret_cast adjusts no address, which matters once a class has several bases.
CObject* AsObject(LPARAM data) { return reinterpret_cast<CObject*>(data); }

// The text a catalogue object shows in the tree and the list; empty for other objects.
std::string NodeText(CObject* object) {
  if (auto* category = dynamic_cast<CKVCategory*>(object)) return category->GetName();
  if (auto* album = dynamic_cast<CTplAlbum*>(object)) return album->GetName();
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) return family->GetName();
  return {};
}
}  // namespace

namespace kv {
void ShowTplManagerSaveFailed(const std::string& file) {
  ShowMessage(Format(LoadString(kStrSaveFailed).c_str(), file.c_str()), MB_OK | MB_ICONWARNING);
}

// Renames an album or a family through its owner; true means the new name stands. An object
// without owner, a name already taken and a single template are turned down silently, before
// anything changes. The old name is copied first, because a failing rename may already have
// changed it; it is then set back and the file is reported.
bool RenameCatalogueObject(CObject* object, const std::string& name) {
  if (auto* album = dynamic_cast<CTplAlbum*>(object)) {
    CKVCategory* category = album->GetCategory();
    if (!category || !category->IsAlbumNameFree(name)) return false;
    const std::string old = album->GetName();
    if (category->RenameAlbum(album, name, true)) return true;
    album->SetName(old);
    ShowTplManagerSaveFailed(CategoryCollectionFile(category));
    return false;
  }
  auto* family = dynamic_cast<CXmlTplFamily*>(object);
  CTplAlbum* album = family ? family->GetAlbum() : nullptr;
  if (!album || family->IsSingleTemplate() || !album->IsFamilyNameUnique(name)) return false;
  const std::string old = family->GetName();
  if (album->RenameFamily(family, name, true)) return true;
  family->SetName(old);
  // GetPath carries no extension, so the project type's is appended for the message: path "a/b"
  // and extension "x" give "a/b.x". Without a type the bare path is shown.
  const CPrjType* type = family->GetPrjType();
  ShowTplManagerSaveFailed(type ? family->GetPath() + "." + type->GetFamilyExtension() : family->GetPath());
  return false;
}

// The path of the file that lists the category's albums, used here for naming it in messages.
// Whether the type counts the category among its Blanko ones selects the file. Empty for a null
// category or one without project type.
std::string CategoryCollectionFile(const CKVCategory* category) {
  CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!type) return {};
  return DataFileForWriting(type->GetCategoryFilePath(type->HasBlankoCategory(category))).string();
}
}  // namespace kv

// ---- frame ------------------------------------------------------------------------------

int CTplManagerWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base class, the status bar and the main bar are required: -1 aborts the creation of the
  // window.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_statusBar.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR, MainButtons(), kMainGlyphs, int(std::size(kMainGlyphs)))) return -1;
  m_toolBar.SetUpdateTarget(this);
  AddBar(&m_toolBar, true, m_toolBar.GetBarHeight());
  AddBar(&m_statusBar, false, m_statusBar.GetBarHeight());
  // From here on a bar that cannot be created no longer aborts the window: 0 keeps it open, and
  // the steps below the failing bar are not run.
  if (!m_sortToolBar.Create(this, AFX_IDW_TOOLBAR, kv::ManagerSortButtons(), kv::kManagerSortGlyphs,
                            int(std::size(kv::kManagerSortGlyphs)), kv::kIdManagerSortOrder))
    return 0;
  m_sortToolBar.SetUpdateTarget(this);
  AddBar(&m_sortToolBar, true, m_sortToolBar.GetBarHeight());
  if (!m_navigateToolBar.Create(this, AFX_IDW_TOOLBAR, kv::ManagerPageButtons(), kv::kManagerPageGlyphs,
                                int(std::size(kv::kManagerPageGlyphs)), kv::kIdManagerPageBox))
    return 0;
  m_navigateToolBar.SetUpdateTarget(this);
  // Shown only while the list shows a family of a category of several pages.
  m_navigateToolBar.ShowWindow(SW_HIDE);
  AddBar(&m_navigateToolBar, true, m_navigateToolBar.GetBarHeight());
  // Delete and Return become commands here even while a label is being edited, which is why the
  // tree passes both keys on to an open label editor.
  SetAccelerators({{'A', true, ID_TM_SELECT_ALL},
                   {'N', true, ID_TM_NEW},
                   {VK_DELETE, false, ID_TM_DELETE},
                   {VK_F2_KEY, false, ID_TM_RENAME},
                   {VK_RETURN, false, ID_TM_OPEN}});
  SetActiveView(GetTreeView(), FALSE);
  return 0;
}

BOOL CTplManagerWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  // The tree is the left pane; the splitter view class fills the right half and names the list and
  // details classes through GetListClass and GetDetailsClass.
  return kv::CreateManagerPanes(*this, m_splitter, *cs, context, RUNTIME_CLASS(CTplManagerTreeView),
                                RUNTIME_CLASS(CTplManagerSplitterView));
}

// Pane -1 is the tree, 0 the list and 1 the details. Dispatch tests all three results for null,
// and other callers need the same care while the panes may not stand.
CTplManagerTreeView* CTplManagerWnd::GetTreeView() const { return kv::ManagerPane<CTplManagerTreeView>(m_splitter, -1); }

CTplManagerListView* CTplManagerWnd::GetListView() const { return kv::ManagerPane<CTplManagerListView>(m_splitter, 0); }

CTplManagerDetailsView* CTplManagerWnd::GetDetailsView() const {
  return kv::ManagerPane<CTplManagerDetailsView>(m_splitter, 1);
}

// Offers the sort keys that suit the node. The manager hands over heap entries that belong to this
// method, so each is deleted once its label and id are in the combo box. If the manager has no
// keys for the node, the method returns before the reset and the former keys stay.
void CTplManagerWnd::FillSortKeys(CObject* node) {
  CComboBox& combo = m_sortToolBar.GetComboBox();
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  if (!combo.GetSafeHwnd() || !manager) return;
  std::list<_tSORT_ALGORITHM*> keys;
  if (!manager->FillSortAlgorithms(node, keys)) return;
  combo.ResetContent();
  for (_tSORT_ALGORITHM* key : keys) {
    const int index = combo.AddString(key->label);
    if (index >= 0) combo.SetItemData(index, uintptr_t(key->id));
    delete key;
  }
  if (combo.GetCount() > 0) combo.SetCurSel(0);
}

// Shows or hides the page bar. The pages are filled in anew only when the node is a family; for
// other nodes the old entries stay and just the visibility changes. A family without category
// leaves the box empty.
void CTplManagerWnd::ShowNavigation(bool show, CObject* node) {
  CComboBox& combo = m_navigateToolBar.GetComboBox();
  if (auto* family = dynamic_cast<CXmlTplFamily*>(node); family && combo.GetSafeHwnd()) {
    combo.ResetContent();
    if (CKVCategory* category = family->GetCategory()) {
      for (int unit = 0; unit < category->GetUnitCount(); ++unit) {
        const int index = combo.AddString(category->GetUnit(unit)->GetName());
        // The unit's index is kept as item data, so SelectPage finds a page by its number and not
        // by its place in the box.
        if (index >= 0) combo.SetItemData(index, uintptr_t(unit));
      }
      if (combo.GetCount() > 0) combo.SetCurSel(0);
    }
  }
  ShowControlBar(&m_navigateToolBar, show);
}

// Makes the box follow a page change that came from elsewhere. SetCurSel sends no selection
// notice, so the list is not asked to change the page again. A page that is not in the box, such
// as -1, leaves the selection alone.
void CTplManagerWnd::SelectPage(int page) {
  CComboBox& combo = m_navigateToolBar.GetComboBox();
  if (!combo.GetSafeHwnd()) return;
  for (int index = 0; index < combo.GetCount(); ++index)
    if (int(combo.GetItemData(index)) == page) {
      combo.SetCurSel(index);
      return;
    }
}

// Carries out one private message and puts its answer in `result`; false means the message is
// unknown and the base class should see it. A missing pane answers 0.
bool CTplManagerWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  CTplManagerTreeView* tree = GetTreeView();
  CTplManagerListView* list = GetListView();
  CTplManagerDetailsView* details = GetDetailsView();
  // Goes to the list as WM_COMMAND with a zero high word, as a menu choice does, so the list runs
  // its ordinary command handling.
  auto toList = [list](UINT command) { return list ? list->SendMessage(WM_COMMAND, command) : 0; };
  // Converted up front for the messages that carry an object. For others, such as the progress and
  // page messages, lParam holds plain numbers and this pointer must not be dereferenced.
  CObject* object = AsObject(lParam);
  result = 0;
  switch (message) {
    case WM_TM_THUMB_SETTINGS: result = toList(ID_TM_SETTINGS); break;
    case WM_TM_FILL_SORT_KEYS: FillSortKeys(object); break;
    // Answers the id stored with the chosen key; 0 stands for no choice or no combo box.
    case WM_TM_GET_SORT_KEY: {
      CComboBox& combo = m_sortToolBar.GetComboBox();
      const int index = combo.GetSafeHwnd() ? combo.GetCurSel() : -1;
      result = index < 0 ? 0 : LRESULT(combo.GetItemData(index));
      break;
    }
    case WM_TM_SORT_ASCENDING: result = toList(kv::kCmdManagerSortAscending); break;
    case WM_TM_SORT_DESCENDING: result = toList(kv::kCmdManagerSortDescending); break;
    case WM_TM_REGENERATE: result = toList(ID_TM_REGENERATE); break;
    case WM_TM_IMPORT: result = toList(ID_TM_IMPORT); break;
    case WM_TM_NAVIGATE: ShowNavigation(wParam != 0, object); break;
    // wParam gives the direction: 1 makes the list show the page, 2 only moves the combo box to
    // it. Keeping them apart stops list and box from triggering each other. lParam is the unit's
    // index in both.
    case WM_TM_PAGE:
      if (wParam == 1 && list) result = list->SetCurrentUnit(int(lParam));
      if (wParam == 2) SelectPage(int(lParam));
      break;
    case WM_TM_SELECT_CHILD: result = tree ? tree->SelectChildItem(object) : 0; break;
    case WM_TM_ADD_OR_UPDATE_CHILD: result = tree ? tree->AddOrUpdateChild(object) : 0; break;
    case WM_TM_REMOVE_CHILD: result = tree ? tree->RemoveChild(object) : 0; break;
    case WM_TM_SORT_CHILDREN: result = tree ? tree->SortChildren(object) : 0; break;
    case WM_TM_SELECT_PARENT: result = tree ? tree->SelectParent() : 0; break;
    // wParam is the address of a screen point that lives with the sender, so this message must be
    // sent and not posted. lParam says whether to redraw at once.
    case WM_TM_HIGHLIGHT_DROP: {
      const auto* point = reinterpret_cast<const POINT*>(wParam);
      result = tree && point ? LRESULT(tree->HighlightDropTarget(*point, BOOL(lParam))) : 0;
      break;
    }
    case WM_TM_END_DROP: result = tree ? LRESULT(tree->EndDropTarget()) : 0; break;
    case WM_TM_FILL_LIST: result = list ? list->FillList(object) : 0; break;
    case WM_TM_NEW: result = toList(ID_TM_NEW); break;
    case WM_TM_REFRESH_ITEM: result = list ? list->RefreshItem(object) : 0; break;
    case WM_TM_PROGRESS:
      // Four numbers travel in two parameters, so each must fit into 16 bits (0 to 65535).
      m_statusBar.SetProgress(LOWORD(wParam), HIWORD(wParam), LOWORD(lParam), HIWORD(lParam));
      // Paints the bar now instead of waiting for the message loop, which does not run during a
      // long task.
      if (m_statusBar.IsProgressVisible()) m_statusBar.UpdateWindow();
      break;
    case WM_TM_PROGRESS_STEP: result = m_statusBar.StepProgress(); break;
    case WM_TM_STATUS_TEXT:
      // Null clears the text. The text is an argument and not the format, so a percent sign in it
      // stays as it is.
      m_statusBar.SetStatusText(lParam ? kv::Format("%s", reinterpret_cast<const char*>(lParam)) : std::string());
      break;
    case WM_TM_SHOW_DETAILS:
      // The high word is the kind of panel, the low word a flag. MAKEWPARAM(1, kTmDetailsNone)
      // thus empties the pane with the flag set, while the frame's own call at WM_DESTROY leaves
      // it unset so that pending edits are applied.
      result = details ? details->ShowDetails(HIWORD(wParam), object, LOWORD(wParam) != 0) : 0;
      break;
    default: return false;
  }
  return true;
}

BOOL CTplManagerWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Pending edits of the shown panel are applied while every pane still stands.
  if (message == WM_DESTROY)
    if (CTplManagerDetailsView* details = GetDetailsView()) details->ShowDetails(kTmDetailsNone, nullptr, false);
  LRESULT answer = 0;
  // Private messages lie from WM_USER + 1 to WM_USER + 401. WM_USER itself and WM_USER + 402 go
  // straight to the base class, so a new message needs a number inside this range to reach
  // Dispatch.
  if (message > WM_USER && message <= WM_USER + 401 && Dispatch(message, wParam, lParam, answer)) {
    if (result) *result = answer;
    return TRUE;
  }
  return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
}

// Asks whether the list would take the command now. The probe flag is set, so nothing is carried
// out; the tree uses the answer to enable its own commands.
bool CTplManagerWnd::ListTakes(UINT id) const {
  CTplManagerListView* list = GetListView();
  return list && list->OnCmdMsg(id, CN_COMMAND, nullptr, true);
}

BOOL CTplManagerWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // The frame's own settings command is the list's thumbnail settings.
  if (id == ID_TM_SETTINGS_FRAME) {
    if (code != CN_COMMAND) return FALSE;
    // Takes the same way as the tree's settings command: Dispatch turns the message into
    // ID_TM_SETTINGS for the list.
    if (!probe) SendMessage(WM_TM_THUMB_SETTINGS);
    return TRUE;
  }
  return CFrameWnd::OnCmdMsg(id, code, cmdUI, probe);
}

// ---- right half -------------------------------------------------------------------------

const CRuntimeClass* CTplManagerSplitterView::GetListClass() const { return RUNTIME_CLASS(CTplManagerListView); }

const CRuntimeClass* CTplManagerSplitterView::GetDetailsClass() const { return RUNTIME_CLASS(CTplManagerDetailsView); }

// ---- tree -------------------------------------------------------------------------------

CTplManagerTreeView::CTplManagerTreeView() = default;
CTplManagerTreeView::~CTplManagerTreeView() = default;

BOOL CTplManagerTreeView::PreCreateWindow(CREATESTRUCT& cs) {
  // TVS_EDITLABELS makes the control ask through TVN_BEGINLABELEDIT, where OnNotify picks the
  // nodes that may be renamed. TVS_SHOWSELALWAYS keeps the current node visible while the focus is
  // in another pane. The tree is only a target of drags, so it starts none itself.
  cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | kTvsDisableDragDrop | TVS_SHOWSELALWAYS;
  return CTreeView::PreCreateWindow(cs);
}

// Adds a node after its siblings. Pictures come in pairs, the selected one following the plain
// one: image 3 shows 4 while selected. `button` gives the node an expand button although it has no
// children yet, which lets PopulateItem wait until the node is opened.
HTREEITEM CTplManagerTreeView::InsertNode(const std::string& text, HTREEITEM parent, CObject* object, int image,
                                          bool button) {
  // TVITEM wants a writable char pointer, which the const string cannot give.
  std::string copy = text;
  TVINSERTSTRUCT insert{parent, TVI_LAST,
                        TVITEM{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN, nullptr, 0, 0,
                               copy.data(), 0, image, image + 1, button ? 1 : 0, LPARAM(object)}};
  return m_tree.InsertItem(&insert);
}

HTREEITEM CTplManagerTreeView::InsertObjectNode(HTREEITEM parent, CObject* object) {
  // Families have no child node; a single template shows in cyan.
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object))
    return InsertNode(family->GetName(), parent, object, family->IsSingleTemplate() ? 3 : 0, false);
  return InsertNode(NodeText(object), parent, object);
}

// Changes just the expand button. The button was set by hand in InsertNode, so it has to be kept
// in step by hand when the first child comes or the last one goes.
void CTplManagerTreeView::SetHasChildren(HTREEITEM node, bool hasChildren) {
  TVITEM item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = node;
  item.cChildren = hasChildren ? 1 : 0;
  m_tree.SetItem(&item);
}

// Null for a null node and for the root, which carries no object. dynamic_cast passes null
// through, so callers can test the type directly.
CObject* CTplManagerTreeView::ObjectOf(HTREEITEM node) const { return node ? AsObject(LPARAM(m_tree.GetItemData(node))) : nullptr; }

// Sends synchronously, so pointers to local data may be passed; the answer is Dispatch's result,
// or 0 without a frame.
LRESULT CTplManagerTreeView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  CFrameWnd* frame = GetParentFrame();
  return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

int CTplManagerTreeView::OnCreate(LPCREATESTRUCT cs) {
  if (CTreeView::OnCreate(cs) == -1) return -1;
  auto images = std::make_unique<CImageList>();
  // Without the picture strip the tree still works, only without pictures. The control does not
  // own the list, so m_images must keep it alive as long as it is set.
  if (images->Create("res_manager_tree", 16, 1, kMagenta)) {
    m_images = std::move(images);
    m_tree.SetImageList(m_images.get(), TVSIL_NORMAL);
  }
  // The root, the project types and their two category lists are made at once, and PopulateItem
  // accordingly has no branch for the first two. Everything below the lists follows on demand.
  const HTREEITEM root = InsertNode(kv::LoadString(kStrTemplates), TVI_ROOT, nullptr);
  if (const CKVObjMgr* manager = CKVObjMgr::Instance())
    for (CPrjType* type : manager->GetPrjTypeList()) {
      if (!type) continue;
      if (const HTREEITEM node = InsertNode(type->GetName(), root, type)) {
        InsertNode("Blanko", node, &type->GetBlankoCategories());
        InsertNode("DP", node, &type->GetDesignPaperCategories());
      }
    }
  return 0;
}

void CTplManagerTreeView::OnDestroy() {
  // The control must let go of the image list before m_images frees it, hence this order around
  // the base class call.
  if (m_tree.GetSafeHwnd()) m_tree.SetImageList(nullptr, TVSIL_NORMAL);
  CTreeView::OnDestroy();
  m_images.reset();
}

// Makes the children of a node that has none; the caller must check that first, since a second run
// would add them again. Opening an album reads its families' files here.
void CTplManagerTreeView::PopulateItem(HTREEITEM node) {
  CObject* object = ObjectOf(node);
  if (auto* categories = dynamic_cast<CKVCategoryList*>(object)) {
    for (CKVCategory* category : *categories)
      if (category) InsertObjectNode(node, category);
  } else if (auto* category = dynamic_cast<CKVCategory*>(object)) {
    for (const auto& album : category->GetAlbumList())
      if (auto* tplAlbum = dynamic_cast<CTplAlbum*>(album.get())) InsertObjectNode(node, tplAlbum);
  } else if (auto* album = dynamic_cast<CTplAlbum*>(object)) {
    // A family whose file cannot be read is left out.
    for (const auto& family : album->GetFamilies())
      if (family && family->Read(false)) InsertObjectNode(node, family.get());
  }
  // Nothing was made, for instance because none of an album's families could be read, so the
  // expand button goes.
  if (node && !m_tree.GetChildItem(node)) SetHasChildren(node, false);
}

void CTplManagerTreeView::ExpandNode(HTREEITEM node) {
  if (!node) return;
  // Children have to exist before the expansion, which would otherwise find nothing to open.
  if (!m_tree.GetChildItem(node)) PopulateItem(node);
  m_tree.Expand(node, TVE_EXPAND);
}

// Looks at direct children only and compares addresses without touching the object, so it also
// works for one that the model has already destroyed.
HTREEITEM CTplManagerTreeView::FindChild(HTREEITEM parent, const CObject* object) const {
  for (HTREEITEM child = parent ? m_tree.GetChildItem(parent) : nullptr; child; child = m_tree.GetNextSiblingItem(child))
    if (ObjectOf(child) == object) return child;
  return nullptr;
}

// Selects the object's node below the current one. The selection change then makes OnNotify send
// WM_TM_FILL_LIST, so the list moves down a level too. 1 means no node is selected; an object that
// is not found still gives 0.
LRESULT CTplManagerTreeView::SelectChildItem(CObject* object) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return 1;
  ExpandNode(selected);
  if (const HTREEITEM child = FindChild(selected, object)) m_tree.SelectItem(child);
  return 0;
}

LRESULT CTplManagerTreeView::SelectParent() {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return 1;
  // At the root there is no parent and the selection stays.
  if (const HTREEITEM parent = m_tree.GetParentItem(selected)) m_tree.SelectItem(parent);
  return 0;
}

// Brings the current node's children in line with a new or renamed object. Other kinds of objects
// are ignored before anything is expanded.
LRESULT CTplManagerTreeView::AddOrUpdateChild(CObject* object) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return 1;
  if (!dynamic_cast<CKVCategory*>(object) && !dynamic_cast<CTplAlbum*>(object) && !dynamic_cast<CXmlTplFamily*>(object))
    return 0;
  ExpandNode(selected);
  // The search must follow ExpandNode: on a node not opened before, that call already makes the
  // new object's node from the model, and inserting it again would show it twice.
  if (const HTREEITEM child = FindChild(selected, object)) {
    m_tree.SetItemText(child, NodeText(object));
  } else {
    InsertObjectNode(selected, object);
    // The node may have lost its button while it was empty.
    SetHasChildren(selected, true);
  }
  return 0;
}

LRESULT CTplManagerTreeView::RemoveChild(CObject* object) {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return 1;
  // A node not expanded yet gets its children first: the model has let the object go, so
  // only the ones left are made, and the node keeps its button while there are any.
  if (!m_tree.GetChildItem(selected)) PopulateItem(selected);
  if (const HTREEITEM child = FindChild(selected, object)) {
    // The handle dies with the item, and the drag methods would otherwise use it later.
    if (m_dropTarget == child) m_dropTarget = nullptr;
    m_tree.DeleteItem(child);
  }
  if (!m_tree.GetChildItem(selected)) SetHasChildren(selected, false);
  return 0;
}

namespace {
// Orders two siblings by their positions in the model, not by their texts; the parent's type
// decides which positions count. As the tree control expects, a negative result puts the first one
// in front. Other parents give 0.
int CompareChildren(LPARAM first, LPARAM second, LPARAM parentData) {
  CObject* parent = AsObject(parentData);
  CObject* a = AsObject(first);
  CObject* b = AsObject(second);
  if (auto* categories = dynamic_cast<CKVCategoryList*>(parent))
    return categories->ComparePositions(dynamic_cast<CKVCategory*>(a), dynamic_cast<CKVCategory*>(b));
  if (auto* category = dynamic_cast<CKVCategory*>(parent))
    return category->CompareAlbumPositions(dynamic_cast<kv::TemplateAlbum*>(a), dynamic_cast<kv::TemplateAlbum*>(b));
  if (auto* album = dynamic_cast<CTplAlbum*>(parent))
    return album->CompareFamilyPositions(dynamic_cast<CXmlTplFamily*>(a), dynamic_cast<CXmlTplFamily*>(b));
  return 0;
}
}  // namespace

// Repeats an order already made in the model. It acts only when `node` is the selected node's
// object; otherwise nothing is sorted and the answer is still 0. The node travels in the TVSORTCB
// and reaches CompareChildren as `parentData`.
LRESULT CTplManagerTreeView::SortChildren(CObject* node) {
  if (!node) return 1;
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (selected && ObjectOf(selected) == node) kv::TreeSortChildren(m_tree, TVSORTCB{selected, CompareChildren, LPARAM(node)});
  return 0;
}

// Marks the album or family under the mouse and returns it, or null over anything else. Called
// repeatedly during a drag; m_dropTarget remembers the mark between calls until EndDropTarget
// takes it.
CObject* CTplManagerTreeView::HighlightDropTarget(POINT screenPoint, BOOL redrawNow) {
  CPoint point(screenPoint);
  m_tree.ScreenToClient(&point);
  const HTREEITEM hit = m_tree.HitTest(point);
  // Leaving the marked node removes the mark first, so none stays behind when the new place is no
  // valid target.
  if (m_dropTarget && m_dropTarget != hit) {
    m_tree.SelectDropTarget(nullptr);
    m_dropTarget = nullptr;
  }
  CObject* object = ObjectOf(hit);
  if (!dynamic_cast<CTplAlbum*>(object) && !dynamic_cast<CXmlTplFamily*>(object)) return nullptr;
  m_dropTarget = hit;
  m_tree.SelectDropTarget(hit);
  if (redrawNow) {
    // The drag image is hidden while the tree repaints; drawing beneath a visible one would leave
    // traces of it on the screen.
    CImageList::DragShowNolock(FALSE);
    m_tree.UpdateWindow();
    CImageList::DragShowNolock(TRUE);
  }
  return object;
}

// Ends the drag and tells where it was dropped. The object has to be fetched before the handle is
// cleared; null means the mouse was not over an album or family.
CObject* CTplManagerTreeView::EndDropTarget() {
  CObject* object = ObjectOf(m_dropTarget);
  if (!dynamic_cast<CTplAlbum*>(object) && !dynamic_cast<CXmlTplFamily*>(object)) object = nullptr;
  m_tree.SelectDropTarget(nullptr);
  m_dropTarget = nullptr;
  return object;
}

bool CTplManagerTreeView::EndLabelEdit(const NMTVDISPINFO& info) {
  // The control passes a null text when the editing was cancelled.
  if (!info.item.pszText) return false;
  CObject* object = ObjectOf(info.item.hItem);
  // The same name in other letters is no new name here.
  if (kv::CompareNoCase(info.item.pszText, NodeText(object)) == 0) return false;
  // The result goes back to the control: true keeps the new label, false restores the old one, so
  // the label shows what the model accepted.
  return kv::RenameCatalogueObject(object, info.item.pszText);
}

// Deletes the selected album or family after a confirmation: first the details are emptied, then
// the model removes the object, then the list moves to the parent, and the node goes last. Other
// nodes are left alone.
void CTplManagerTreeView::DeleteSelected() {
  // While a label is being edited, the Delete key is meant for its text and not for the node.
  if (CWnd* editor = kv::TreeEditControl(m_tree)) {
    editor->SendMessage(WM_KEYDOWN, VK_DELETE);
    return;
  }
  const HTREEITEM node = m_tree.GetSelectedItem();
  CObject* object = ObjectOf(node);
  std::string file;
  bool saved = true;
  if (auto* album = dynamic_cast<CTplAlbum*>(object)) {
    CKVCategory* category = album->GetCategory();
    if (!category) return;
    const std::string question =
        kv::Format(kv::LoadString(kStrDeleteAlbums).c_str(), 1, category->GetName().c_str());
    if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
    // Must come before the removal, so that the panel no longer works on the object when it goes.
    SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsNone));
    // Answering no keeps the files on disk; the album leaves the catalogue either way.
    const bool deleteFiles = kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
    // Taken while the album is still listed, for the message at the end.
    file = kv::CategoryCollectionFile(category);
    // Afterwards `album` may point to a destroyed object, so the loop below compares the address
    // and nothing more.
    saved = category->RemoveAlbum(album, deleteFiles, true);
    // The album is gone whenever the category no longer lists it, even when the file
    // could not be written.
    for (const auto& left : category->GetAlbumList())
      if (left.get() == album) return;
  } else if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) {
    CTplAlbum* album = family->GetAlbum();
    if (!album) return;
    const std::string question =
        kv::Format(kv::LoadString(kStrDeleteFamilies).c_str(), 1, album->GetName().c_str());
    if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
    SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(1, kTmDetailsNone));
    const bool deleteFiles = kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
    file = kv::CategoryCollectionFile(album->GetCategory());
    // RemoveFamily sets the variable it is given to null once the family is gone, which is how
    // success is told apart from a file that could not be written.
    CXmlTplFamily* removed = family;
    saved = album->RemoveFamily(removed, deleteFiles, true);
    if (removed) return;  // still in the album
  } else {
    return;
  }
  // The list showed the removed object's children: the parent is shown instead before
  // the node goes.
  const HTREEITEM parent = m_tree.GetParentItem(node);
  if (m_dropTarget == node) m_dropTarget = nullptr;
  if (parent) m_tree.SelectItem(parent);
  m_tree.DeleteItem(node);
  if (parent && !m_tree.GetChildItem(parent)) SetHasChildren(parent, false);
  // Reported last, when neither node nor list refers to the removed object any more.
  if (!saved) kv::ShowTplManagerSaveFailed(file);
}

BOOL CTplManagerTreeView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Notices of other controls are left to the base class.
  if (!header || header->hwndFrom != m_tree.GetSafeHwnd()) return CTreeView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case TVN_ITEMEXPANDING: {
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      const HTREEITEM node = change->itemNew.hItem;
      // Fills the node just before it opens; one that has children already is not filled twice.
      // The result 0 lets the expansion go on.
      if ((change->action & TVE_EXPAND) && node && !m_tree.GetChildItem(node)) PopulateItem(node);
      *result = 0;
      return TRUE;
    }
    case TVN_SELCHANGED: {
      // A click makes the node current before it is drawn selected: the current node counts.
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      // Uses the new node only. During a deletion the old node's object is already gone and must
      // not be touched here.
      if (change->itemNew.hItem) SendFrame(WM_TM_FILL_LIST, 0, LPARAM(m_tree.GetItemData(change->itemNew.hItem)));
      break;
    }
    case TVN_BEGINLABELEDIT: {
      // Albums and families of several templates only.
      const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
      // A nonzero result forbids the editing here, whereas at TVN_ENDLABELEDIT nonzero accepts the
      // text; hence the negation below.
      CObject* object = ObjectOf(info->item.hItem);
      const auto* family = dynamic_cast<CXmlTplFamily*>(object);
      *result = !(dynamic_cast<CTplAlbum*>(object) || (family && !family->IsSingleTemplate()));
      return TRUE;
    }
    case TVN_ENDLABELEDIT:
      *result = EndLabelEdit(*reinterpret_cast<const NMTVDISPINFO*>(lParam));
      return TRUE;
    default: break;
  }
  return CTreeView::OnNotify(wParam, lParam, result);
}

// Handles rename, delete and open in the tree and passes the other listed commands to the list by
// way of the frame. `message` stays 0 for the tree's own three, which skips the question to the
// list.
BOOL CTplManagerTreeView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT message = 0;
  switch (id) {
    case ID_TM_NEW: message = WM_TM_NEW; break;
    case ID_TM_SETTINGS: message = WM_TM_THUMB_SETTINGS; break;
    case kv::kCmdManagerSortAscending: message = WM_TM_SORT_ASCENDING; break;
    case kv::kCmdManagerSortDescending: message = WM_TM_SORT_DESCENDING; break;
    case ID_TM_REGENERATE: message = WM_TM_REGENERATE; break;
    case ID_TM_IMPORT: message = WM_TM_IMPORT; break;
    case ID_TM_RENAME:
    case ID_TM_DELETE:
    case ID_TM_OPEN: break;
    default: return CTreeView::OnCmdMsg(id, code, cmdUI, probe);
  }
  // What the list cannot do stays disabled here as well.
  auto* frame = dynamic_cast<CTplManagerWnd*>(GetParentFrame());
  if (message && (!frame || !frame->ListTakes(id))) return CTreeView::OnCmdMsg(id, code, cmdUI, probe);
  if (code != CN_COMMAND) return FALSE;
  // A probe only asks whether the command is available, so it must end before anything is done.
  if (probe) return TRUE;
  switch (id) {
    case ID_TM_RENAME:
      if (const HTREEITEM selected = m_tree.GetSelectedItem()) kv::TreeEditLabel(m_tree, selected);
      break;
    case ID_TM_DELETE: DeleteSelected(); break;
    case ID_TM_OPEN:
      // Return closes an open label editor; without one the command does nothing in the tree.
      if (CWnd* editor = kv::TreeEditControl(m_tree)) editor->SendMessage(WM_KEYDOWN, VK_RETURN);
      break;
    // ID_TM_IMPORT, for example, leaves as WM_TM_IMPORT, and Dispatch hands it to the list as
    // ID_TM_IMPORT again.
    default: SendFrame(message); break;
  }
  return TRUE;
}
