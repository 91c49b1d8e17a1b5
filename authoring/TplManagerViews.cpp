/*
 * Lists the children of one catalogue node, turns commands on them into changes of the model, and
 * picks the property panel that fits an object's kind. FillList empties the list and rebuilds it,
 * from the model's own objects or, for a family, from template projects loaded just for display
 * and owned here. Rows carry their object's pointer as item data, from which selection, sorting,
 * renaming and deleting start. m_pCurrent names the node shown, and m_bFilled is false during a
 * fill, so that handlers ignore half-built content. The frame learns of changes through the
 * messages that SendFrame delivers.
 */
#include "authoring/TplManagerViews.h"

#include <algorithm>

#include "albums/KVObjMgr.h"
#include "authoring/TplManagerCommands.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

IMPLEMENT_DYNCREATE(CTplManagerListView, CListView)
IMPLEMENT_DYNCREATE(CTplManagerDetailsView, CManagerDetailsView)

namespace {
// The question for categories is formatted with the count alone, those for albums and families
// with the count and then the parent's name, so a changed text must keep its placeholders in that
// order.
enum : unsigned {
  kStrDeleteCategories = 666,
  kStrNewAlbum = 62016,
  kStrItemsStatus = 62056,
  kStrDeleteAlbums = 65503,
  kStrDeleteFamilies = 65508,
};

const kv::StringEntry kListTexts[] = {
    {kStrDeleteCategories, "You selected %d categories to be deleted. Are you sure?"},
};
const kv::StringRegistrar kListRegistrar(kListTexts);

// Key colour for the icon strip and the thumbnails alike. The lists are masked, so pixels of this
// colour turn transparent; CreateThumbnail, Replace and Add must therefore be given the same
// value.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr const char* kThumbSection = "Settings\\Thumbnails\\TplManager";
constexpr int kMaxSpacing = 150;
// Positions in the strip of 32-pixel icons loaded in OnCreate. They have no meaning in the
// thumbnail list, which is why template rows are inserted with -1.
constexpr int kIconFolder = 0;
constexpr int kIconSingleTemplate = 2;

// InsertRow stores a CObject pointer, so item data must become a CObject again before dynamic_cast
// narrows it; a direct cast to a derived class could yield a wrong address. Zero gives null, which
// the casts pass on as null.
CObject* AsObject(uintptr_t data) { return reinterpret_cast<CObject*>(data); }

// The details kind of a list item's object; collections have none.
int KindOf(CObject* object) {
  // A null object fails every cast and ends as kTmDetailsNone, which the selection handler relies
  // on when no item is left to show.
  if (dynamic_cast<CPrjType*>(object)) return kTmDetailsPrjType;
  if (dynamic_cast<CKVCategory*>(object)) return kTmDetailsCategory;
  if (dynamic_cast<CTplAlbum*>(object)) return kTmDetailsAlbum;
  if (dynamic_cast<CXmlTplFamily*>(object)) return kTmDetailsFamily;
  if (dynamic_cast<CXmlProject*>(object)) return kTmDetailsTemplate;
  return kTmDetailsNone;
}

// The rows of a node other than a family: text, icon and object.
struct Row {
  std::string text;
  int image;
  // Borrowed from the catalogue. It ends up as item data, so the object has to live as long as its
  // row.
  CObject* object;
};
// Null stands for the root and yields the project types; a node of a class not handled here yields
// no rows. Families get no branch because FillFamily loads their templates itself.
std::vector<Row> RowsOf(CObject* node) {
  std::vector<Row> rows;
  if (!node) {
    if (const CKVObjMgr* manager = CKVObjMgr::Instance())
      for (CPrjType* type : manager->GetPrjTypeList())
        if (type) rows.push_back({type->GetName(), kIconFolder, type});
  } else if (auto* type = dynamic_cast<CPrjType*>(node)) {
    // The addresses of the type's own two collections serve as row objects, so opening such a row
    // leads back here with a CKVCategoryList.
    rows.push_back({"Blanko", kIconFolder, &type->GetBlankoCategories()});
    rows.push_back({"DP", kIconFolder, &type->GetDesignPaperCategories()});
  } else if (auto* categories = dynamic_cast<CKVCategoryList*>(node)) {
    for (CKVCategory* category : *categories)
      if (category) rows.push_back({category->GetName(), kIconFolder, category});
  } else if (auto* category = dynamic_cast<CKVCategory*>(node)) {
    // Albums of another class are skipped, so a row number here need not equal the album's
    // position in the category.
    for (const auto& album : category->GetAlbumList())
      if (auto* tplAlbum = dynamic_cast<CTplAlbum*>(album.get())) rows.push_back({tplAlbum->GetName(), kIconFolder, tplAlbum});
  } else if (auto* album = dynamic_cast<CTplAlbum*>(node)) {
    // Families whose file cannot be read are left out.
    for (const auto& family : album->GetFamilies())
      if (family && family->Read(false))
        rows.push_back({family->GetName(), family->IsSingleTemplate() ? kIconSingleTemplate : kIconFolder, family.get()});
  }
  return rows;
}
}  // namespace

// ==== list ==================================================================================

CTplManagerListView::CTplManagerListView() : m_settings(kv::ReadManagerThumbSettings(kThumbSection)) {}

// Defaulted where CXmlProject is a complete type, as destroying the owned projects requires.
CTplManagerListView::~CTplManagerListView() = default;

// LVS_EDITLABELS is what lets EditLabel work, and LVS_SHOWSELALWAYS keeps the selection visible
// while the focus is in another pane.
BOOL CTplManagerListView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= LVS_ICON | LVS_EDITLABELS | LVS_SHOWSELALWAYS;
  return CListView::PreCreateWindow(cs);
}

// Frees the previous list, so the control must have let go of it before. The slots are positions
// in that old list and are dropped with it. If Create fails, m_thumbs is null and SetThumbnail
// makes no pictures.
void CTplManagerListView::MakeThumbnailList() {
  m_slots.clear();
  auto thumbs = std::make_unique<CImageList>();
  if (thumbs->Create(m_settings.thumbCx, m_settings.thumbCy, ILC_COLOR24 | ILC_MASK, 0, 1))
    m_thumbs = std::move(thumbs);
  else
    m_thumbs.reset();
}

int CTplManagerListView::OnCreate(LPCREATESTRUCT cs) {
  if (CListView::OnCreate(cs) == -1) return -1;
  auto icons = std::make_unique<CImageList>();
  // A strip that cannot be loaded does not stop the window: m_icons stays null and the rows appear
  // with their text.
  if (icons->Create("RES_MANAGER_LIST", 32, 1, kMagenta)) m_icons = std::move(icons);
  MakeThumbnailList();
  m_list.SetBkColor(m_settings.background);
  m_list.SetTextBkColor(m_settings.background);
  m_list.SetTextColor(m_settings.text);
  return 0;
}

// The order matters: m_bFilled is cleared first, so that notifications sent while the items go are
// ignored; the rows go before the projects they point at; and the control lets go of its image
// list before the lists are freed.
void CTplManagerListView::OnDestroy() {
  m_pCurrent = nullptr;
  m_bFilled = false;
  if (m_list.GetSafeHwnd()) {
    m_list.DeleteAllItems();
    m_list.SetImageList(nullptr, LVSIL_NORMAL);
  }
  DropProjects();
  CListView::OnDestroy();
  m_icons.reset();
  m_thumbs.reset();
}

// Call this only when the rows are gone, since their item data points at these projects.
// Remove(-1) empties the image list and so invalidates the positions in m_slots, which is why both
// are cleared together.
void CTplManagerListView::DropProjects() {
  m_projects.clear();
  m_slots.clear();
  if (m_thumbs) m_thumbs->Remove(-1);
}

// SendMessage returns after the frame has handled the message, so lParam may point at a local, as
// in WriteStatus. Without a parent frame the answer is 0, which OnOrder would take as sort key 0.
LRESULT CTplManagerListView::SendFrame(UINT message, WPARAM wParam, LPARAM lParam) const {
  CFrameWnd* frame = GetParentFrame();
  return frame ? frame->SendMessage(message, wParam, lParam) : 0;
}

void CTplManagerListView::WriteStatus(int selected) {
  const std::string text = kv::Format(kv::LoadString(kStrItemsStatus).c_str(), selected, m_list.GetItemCount());
  SendFrame(WM_TM_STATUS_TEXT, 0, LPARAM(text.c_str()));
}

// Null for other nodes and also during a fill. Callers use the result as proof that the rows hold
// template projects, not catalogue objects.
CXmlTplFamily* CTplManagerListView::GetShownFamily() const {
  return m_bFilled ? dynamic_cast<CXmlTplFamily*>(m_pCurrent) : nullptr;
}

void CTplManagerListView::InsertRow(const std::string& text, int image, CObject* object) {
  std::string copy = text;
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  // An index equal to the present count appends, so callers find the new row at GetItemCount() -
  // 1. A sorting list style would break that.
  item.iItem = m_list.GetItemCount();
  item.pszText = copy.data();
  item.iImage = image;
  item.lParam = LPARAM(object);
  m_list.InsertItem(&item);
  m_list.Invalidate();
  // Painting at once lets the rows appear one by one during a long fill.
  m_list.UpdateWindow();
}

// Icon spacing is measured from one icon's corner to the next and so includes the thumbnail
// itself. A width of 96 with a gap of 20 gives 116; 128 with 40 would give 168 and is cut to 150.
void CTplManagerListView::SetFamilySpacing() {
  m_list.SetIconSpacing(std::min(m_settings.thumbCx + m_settings.spacingCx, kMaxSpacing),
                        std::min(m_settings.thumbCy + m_settings.spacingCy, kMaxSpacing));
}

// Replaces the content by the children of the node, or by the project types when it is null.
// m_bFilled stays false until the end, so clearing and inserting rows does not trigger the
// selection handling.
LRESULT CTplManagerListView::FillList(CObject* node) {
  SendFrame(WM_TM_STATUS_TEXT, 0, 0);
  // Sent before DropProjects, because the details pane may still be showing one of the projects
  // freed there.
  SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(0, kTmDetailsNone), 0);
  m_bFilled = false;
  m_pCurrent = nullptr;
  m_list.DeleteAllItems();
  DropProjects();
  // -1 stands for no unit; FillFamily starts a family at unit 0.
  m_nCurrentUnit = -1;
  if (auto* family = dynamic_cast<CXmlTplFamily*>(node)) {
    // Set before loading, which already sends messages to the frame; GetShownFamily still answers
    // null because m_bFilled is false.
    m_pCurrent = node;
    FillFamily(*family);
  } else {
    SendFrame(WM_TM_NAVIGATE, 0, 0);
    m_list.SetImageList(m_icons.get(), LVSIL_NORMAL);
    // -1 restores the control's default spacing, undoing what a family shown earlier has set.
    m_list.SetIconSpacing(-1, -1);
    // Collected first because the progress range needs the count. For an album the family files
    // are read in this call, before the first row appears.
    const std::vector<Row> rows = RowsOf(node);
    SendFrame(WM_TM_PROGRESS, MAKEWPARAM(0, int(rows.size())), MAKELPARAM(1, SW_SHOW));
    for (const Row& row : rows) {
      InsertRow(row.text, row.image, row.object);
      if (!dynamic_cast<CPrjType*>(node)) SendFrame(WM_TM_PROGRESS_STEP);
    }
    if (dynamic_cast<CPrjType*>(node)) SendFrame(WM_TM_PROGRESS_STEP);
    SendFrame(WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  }
  m_pCurrent = node;
  m_bFilled = true;
  WriteStatus(0);
  SendFrame(WM_TM_FILL_SORT_KEYS, 0, LPARAM(node));
  return 0;
}

// Loads one project per template and shows its stored preview. A template whose file is not found
// or does not load gets no row, so a row number is not a position in the family; use the listed
// path to find a template.
void CTplManagerListView::FillFamily(CXmlTplFamily& family) {
  m_nCurrentUnit = 0;
  m_list.SetImageList(m_thumbs.get(), LVSIL_NORMAL);
  SetFamilySpacing();
  CKVCategory* category = family.GetCategory();
  if (category) SendFrame(WM_TM_NAVIGATE, category->GetUnitCount() > 1 ? 1 : 0, LPARAM(&family));
  CPrjType* type = family.GetPrjType();
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  // Leaves before the progress bar is shown, so there is nothing to hide again. The list then
  // stays empty but still counts as showing the family.
  if (!category || !type || !manager || !family.Read(false)) return;
  // A copy, so that the loop does not depend on the family's own list while files load and
  // messages go out.
  const StringList paths = family.GetTemplateList();
  SendFrame(WM_TM_PROGRESS, MAKEWPARAM(0, int(paths.size())), MAKELPARAM(1, SW_SHOW));
  for (const std::string& path : paths) {
    const std::string full = manager->GetTemplateFilePath(path, type, false);
    if (full.empty()) continue;
    std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
    if (!project || !project->Load(full, false, true)) continue;
    // This is the path as the family lists it, not the full one; sorting, moving and deleting
    // identify the template by it.
    project->SetOriginalPathName(path);
    // The vector takes ownership before the row gets the pointer. The projects are held by
    // pointer, so their addresses survive when the vector grows.
    m_projects.push_back(std::move(project));
    InsertRow(path + "." + type->GetTemplateExtension(), -1, m_projects.back().get());
    SetThumbnail(m_list.GetItemCount() - 1);
    m_list.UpdateWindow();
    SendFrame(WM_TM_PROGRESS_STEP);
  }
  SendFrame(WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
}

// Returns null when the template has no stored preview for the unit or the scaling fails. The
// caller owns the bitmap; the image list keeps its own copy.
std::unique_ptr<CBitmap> CTplManagerListView::MakeThumbnail(const CXmlProject& project) const {
  // The clamp turns the "no unit" value -1 into the first unit.
  std::unique_ptr<CPictureInfo> preview = project.LoadStoredPreview(std::max(0, m_nCurrentUnit), 0);
  if (!preview) return nullptr;
  CPictureInfo thumbnail;
  if (!thumbnail.CreateThumbnail(CSize(m_settings.thumbCx, m_settings.thumbCy), kMagenta, preview.get())) return nullptr;
  return thumbnail.CreateBitmap();
}

void CTplManagerListView::SetThumbnail(int row) {
  auto* project = dynamic_cast<CXmlProject*>(AsObject(m_list.GetItemData(row)));
  if (!project) return;
  std::unique_ptr<CBitmap> bitmap = m_thumbs ? MakeThumbnail(*project) : nullptr;
  int image = -1;
  if (bitmap) {
    auto slot = m_slots.find(project);
    // Replacing in place keeps the image list from growing with each page turned: ten templates
    // still use ten images after paging. When Replace fails, the bitmap is appended and the slot
    // follows it.
    if (slot != m_slots.end() && m_thumbs->Replace(slot->second, bitmap.get(), kMagenta)) {
      image = slot->second;
    } else if ((image = m_thumbs->Add(bitmap.get(), kMagenta)) >= 0) {
      m_slots[project] = image;
    }
  }
  // Written without a bitmap too, so that the row does not keep the picture of the previous unit.
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  m_list.SetItem(&item);
}

// Units count from 0. A request for the unit already shown, for one out of range, or without a
// family shown is ignored.
LRESULT CTplManagerListView::SetCurrentUnit(int unit) {
  CXmlTplFamily* family = GetShownFamily();
  CKVCategory* category = family ? family->GetCategory() : nullptr;
  if (!category || unit == m_nCurrentUnit || unit < 0 || unit >= category->GetUnitCount()) return 0;
  // Stored before the loop, because MakeThumbnail reads the unit from this member.
  m_nCurrentUnit = unit;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    SetThumbnail(row);
    m_list.Invalidate();
    m_list.UpdateWindow();
  }
  return 0;
}

// Returns 1 while no fill is complete and 0 otherwise, also when the object has no row here. The
// object is found by comparing addresses, so one that is not listed is never looked into.
LRESULT CTplManagerListView::RefreshItem(CObject* object) {
  if (!m_bFilled) return 1;
  int row = 0;
  while (row < m_list.GetItemCount() && AsObject(m_list.GetItemData(row)) != object) ++row;
  if (row == m_list.GetItemCount()) return 0;
  if (auto* category = dynamic_cast<CKVCategory*>(object)) {
    m_list.SetItemText(row, 0, category->GetName());
  } else if (auto* album = dynamic_cast<CTplAlbum*>(object)) {
    m_list.SetItemText(row, 0, album->GetName());
  } else if (dynamic_cast<CXmlProject*>(object)) {
    SetThumbnail(row);
    m_list.Invalidate();
    m_list.UpdateWindow();
  }
  return 0;
}

// Returns the unit a page command leads to, or -1 when it leads nowhere, which disables the
// command. With three units and unit 1 shown, First and Prev give 0, Next and Last give 2; at unit
// 2, Next and Last give -1.
int CTplManagerListView::PageTarget(UINT id) const {
  CXmlTplFamily* family = GetShownFamily();
  CKVCategory* category = family && family->GetAlbum() ? family->GetCategory() : nullptr;
  if (!category) return -1;
  const int count = category->GetUnitCount();
  switch (id) {
    case kv::kCmdManagerFirstPage: return m_nCurrentUnit != 0 ? 0 : -1;
    case kv::kCmdManagerPrevPage: return m_nCurrentUnit != 0 ? std::max(0, m_nCurrentUnit - 1) : -1;
    case kv::kCmdManagerNextPage:
      return count > 1 && m_nCurrentUnit < count - 1 ? std::min(count - 1, m_nCurrentUnit + 1) : -1;
    case kv::kCmdManagerLastPage: return count > 1 && m_nCurrentUnit < count - 1 ? std::max(0, count - 1) : -1;
    default: return -1;
  }
}

BOOL CTplManagerListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || header->hwndFrom != m_list.GetSafeHwnd()) return CListView::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // An index of -1 means that the change concerns all items, so there is no single object to
      // show.
      if (!m_bFilled || change->iItem < 0 || !(change->uChanged & (LVIF_STATE | LVIF_TEXT | LVIF_PARAM))) break;
      CObject* object = AsObject(m_list.GetItemData(change->iItem));
      CObject* shown = nullptr;
      int refresh = 0;
      // A change to the item itself is sent with 1 in the low word, a mere change of selection
      // with 0.
      if (change->uChanged & (LVIF_TEXT | LVIF_PARAM)) {
        shown = object;
        refresh = 1;
      } else if (m_list.GetItemState(change->iItem, LVIS_SELECTED) & LVIS_SELECTED) {
        // When an item loses its selection, the next selected one after it takes its place: with
        // rows 2 and 5 selected, deselecting 2 shows row 5. With none after it, the pane is sent
        // no object.
        shown = object;
      } else if (const int next = m_list.GetNextItem(change->iItem, LVNI_SELECTED); next >= 0) {
        shown = AsObject(m_list.GetItemData(next));
      }
      const int kind = KindOf(shown);
      // An object without a kind, such as a category collection, is sent as null, so the pane gets
      // no object it has no panel for.
      SendFrame(WM_TM_SHOW_DETAILS, MAKEWPARAM(refresh, kind), LPARAM(kind ? shown : nullptr));
      WriteStatus(int(m_list.GetSelectedCount()));
      *result = 0;
      return TRUE;
    }
    case NM_DBLCLK: OnOpen(); break;
    // The two label notifications answer in opposite senses: a nonzero result here forbids the
    // edit, whereas at its end TRUE accepts the new text.
    case LVN_BEGINLABELEDIT:
      *result = !CanRename(reinterpret_cast<const NMLVDISPINFO*>(lParam)->item.iItem);
      return TRUE;
    case LVN_ENDLABELEDIT:
      *result = OnEndLabelEdit(*reinterpret_cast<const NMLVDISPINFO*>(lParam));
      return TRUE;
    case LVN_BEGINDRAG:
      BeginDrag();
      *result = 0;
      return TRUE;
    default: break;
  }
  return CListView::OnNotify(wParam, lParam, result);
}

void CTplManagerListView::OnOpen() {
  // While a label is being edited the command means the Return key for the edit field, not opening
  // the selected item.
  if (CEdit* editor = m_list.GetEditControl()) {
    reinterpret_cast<CWnd*>(editor)->SendMessage(WM_KEYDOWN, VK_RETURN);
    return;
  }
  // Templates have no children.
  if (GetShownFamily()) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  // Read before the messages go out, since selecting the child in the frame may change the rows.
  const LPARAM data = LPARAM(m_list.GetItemData(row));
  SendFrame(WM_TM_SHOW_DETAILS, 0, 0);
  SendFrame(WM_TM_SELECT_CHILD, 0, data);
}

void CTplManagerListView::OnThumbnailSettings() {
  const kv::ManagerThumbSettings before = m_settings;
  if (!kv::EditManagerThumbSettings(m_list, m_settings, kThumbSection)) return;
  const bool sized = before.thumbCx != m_settings.thumbCx || before.thumbCy != m_settings.thumbCy;
  const bool spaced = before.spacingCx != m_settings.spacingCx || before.spacingCy != m_settings.spacingCy;
  if (sized) {
    // The control must release the old list before MakeThumbnailList frees it.
    if (m_list.GetImageList(LVSIL_NORMAL) == m_thumbs.get()) m_list.SetImageList(nullptr, LVSIL_NORMAL);
    MakeThumbnailList();
  }
  // Only a family shows thumbnails, so other nodes need no refill; they leave the new list ready
  // for the next family. The refill also attaches the new list and sets the spacing. A change of
  // colours alone does not come this far.
  if (GetShownFamily() && (sized || spaced)) FillList(m_pCurrent);
}

namespace {
// The items in the order of the node's model list.
int CompareItems(LPARAM first, LPARAM second, LPARAM nodeData) {
  // The positions are read from the model, so the model must already be in its new order when the
  // list is sorted.
  CObject* node = AsObject(uintptr_t(nodeData));
  CObject* a = AsObject(uintptr_t(first));
  CObject* b = AsObject(uintptr_t(second));
  if (auto* categories = dynamic_cast<CKVCategoryList*>(node))
    return categories->ComparePositions(dynamic_cast<CKVCategory*>(a), dynamic_cast<CKVCategory*>(b));
  if (auto* category = dynamic_cast<CKVCategory*>(node))
    return category->CompareAlbumPositions(dynamic_cast<kv::TemplateAlbum*>(a), dynamic_cast<kv::TemplateAlbum*>(b));
  if (auto* album = dynamic_cast<CTplAlbum*>(node))
    return album->CompareFamilyPositions(dynamic_cast<CXmlTplFamily*>(a), dynamic_cast<CXmlTplFamily*>(b));
  if (auto* family = dynamic_cast<CXmlTplFamily*>(node)) {
    auto* x = dynamic_cast<CXmlProject*>(a);
    auto* y = dynamic_cast<CXmlProject*>(b);
    // The projects are the list's own copies and unknown to the family, hence the comparison by
    // listed path.
    return x && y ? family->CompareTemplatePositions(x->GetOriginalPathName(), y->GetOriginalPathName()) : 0;
  }
  return 0;
}

bool IsOrderCommand(UINT id) {
  return id == kv::kCmdManagerSortAscending || id == kv::kCmdManagerSortDescending || id == kv::kCmdManagerMoveTop ||
         id == kv::kCmdManagerMoveUp || id == kv::kCmdManagerMoveDown || id == kv::kCmdManagerMoveBottom;
}
}  // namespace

// The root and a project type have no order that can be changed. Sorting needs no selection,
// moving exactly one selected item. During a fill the node is null, so the answer is false.
bool CTplManagerListView::CanOrder(UINT id) const {
  CObject* node = m_bFilled ? m_pCurrent : nullptr;
  const bool ordered = dynamic_cast<CKVCategoryList*>(node) || dynamic_cast<CKVCategory*>(node) ||
                       dynamic_cast<CTplAlbum*>(node) || dynamic_cast<CXmlTplFamily*>(node);
  if (!ordered) return false;
  const bool sort = id == kv::kCmdManagerSortAscending || id == kv::kCmdManagerSortDescending;
  return sort || m_list.GetSelectedCount() == 1;
}

// Changes the order in the model first and then lets the list and the frame follow it, so both
// show the same order. It relies on CanOrder having accepted the node and the selection.
void CTplManagerListView::OnOrder(UINT id) {
  CObject* node = m_pCurrent;
  if (id == kv::kCmdManagerSortAscending || id == kv::kCmdManagerSortDescending) {
    const int key = int(SendFrame(WM_TM_GET_SORT_KEY));
    const bool ascending = id == kv::kCmdManagerSortAscending;
    if (auto* categories = dynamic_cast<CKVCategoryList*>(node)) categories->Sort(key, ascending);
    if (auto* category = dynamic_cast<CKVCategory*>(node)) category->SortAlbums(key, ascending);
    if (auto* album = dynamic_cast<CTplAlbum*>(node)) album->SortFamilies(key, ascending);
    if (auto* family = dynamic_cast<CXmlTplFamily*>(node)) family->SortTemplates(key, ascending);
  } else {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    CObject* item = row >= 0 ? AsObject(m_list.GetItemData(row)) : nullptr;
    // 0 is top, 1 up, 2 down and 3 bottom; the branches below map the number to the calls of their
    // model class.
    const int step = id == kv::kCmdManagerMoveTop ? 0 : id == kv::kCmdManagerMoveUp ? 1 : id == kv::kCmdManagerMoveDown ? 2 : 3;
    bool moved = false;
    if (auto* categories = dynamic_cast<CKVCategoryList*>(node)) {
      auto* category = dynamic_cast<CKVCategory*>(item);
      moved = step == 0 ? categories->MoveToTop(category) : step == 1 ? categories->MoveUp(category)
              : step == 2 ? categories->MoveDown(category) : categories->MoveToBottom(category);
    } else if (auto* category = dynamic_cast<CKVCategory*>(node)) {
      auto* album = dynamic_cast<kv::TemplateAlbum*>(item);
      moved = step == 0 ? category->MoveAlbumToTop(album) : step == 1 ? category->MoveAlbumUp(album)
              : step == 2 ? category->MoveAlbumDown(album) : category->MoveAlbumToBottom(album);
    } else if (auto* album = dynamic_cast<CTplAlbum*>(node)) {
      auto* family = dynamic_cast<CXmlTplFamily*>(item);
      moved = step == 0 ? album->MoveFamilyToFront(family) : step == 1 ? album->MoveFamilyUp(family)
              : step == 2 ? album->MoveFamilyDown(family) : album->MoveFamilyToEnd(family);
    } else if (auto* family = dynamic_cast<CXmlTplFamily*>(node)) {
      auto* project = dynamic_cast<CXmlProject*>(item);
      const std::string path = project ? project->GetOriginalPathName() : std::string();
      moved = step == 0 ? family->MoveTemplateToFront(path) : step == 1 ? family->MoveTemplateUp(path)
              : step == 2 ? family->MoveTemplateDown(path) : family->MoveTemplateToEnd(path);
    }
    // Without a move in the model there is no new order for the list and the frame to follow.
    if (!moved) return;
  }
  m_list.SortItems(CompareItems, LPARAM(node));
  SendFrame(WM_TM_SORT_CHILDREN, 0, LPARAM(node));
}

// Serves three purposes: code CN_UPDATE_COMMAND_UI sets the enabled state, CN_COMMAND runs the
// command, and probe asks whether it would be taken, without any effect. A disabled edit or order
// command returns FALSE, so it is not run even if it arrives by another way than the menu.
BOOL CTplManagerListView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (id == ID_TM_NEW || id == ID_TM_RENAME || id == ID_TM_DELETE || id == ID_TM_IMPORT) {
    const bool enabled = CanEdit(id);
    if (code == CN_UPDATE_COMMAND_UI) {
      if (!probe && cmdUI) cmdUI->Enable(enabled);
      return TRUE;
    }
    if (code != CN_COMMAND || !enabled) return FALSE;
    if (!probe) OnEdit(id);
    return TRUE;
  }
  if (IsOrderCommand(id)) {
    const bool enabled = CanOrder(id);
    if (code == CN_UPDATE_COMMAND_UI) {
      if (!probe && cmdUI) cmdUI->Enable(enabled);
      return TRUE;
    }
    if (code != CN_COMMAND || !enabled) return FALSE;
    if (!probe) OnOrder(id);
    return TRUE;
  }
  // When this returns true the command was one of the file commands, and handled holds the answer
  // to pass on.
  if (BOOL handled = FALSE; kv::RouteTplListFileCommand(*this, id, code, cmdUI, probe, handled)) return handled;
  switch (id) {
    case kv::kCmdManagerFirstPage:
    case kv::kCmdManagerPrevPage:
    case kv::kCmdManagerNextPage:
    case kv::kCmdManagerLastPage: {
      const int target = PageTarget(id);
      if (code == CN_UPDATE_COMMAND_UI) {
        if (!probe && cmdUI) cmdUI->Enable(target >= 0);
        return TRUE;
      }
      if (code != CN_COMMAND) return FALSE;
      // A page command without a target still counts as handled, but does nothing.
      if (!probe && target >= 0) {
        SetCurrentUnit(target);
        // Sends the unit now shown, read back from the member, because SetCurrentUnit may have
        // refused the target.
        SendFrame(WM_TM_PAGE, 2, LPARAM(m_nCurrentUnit));
      }
      return TRUE;
    }
    case ID_TM_OPEN:
    case ID_TM_SETTINGS: break;
    default: return CListView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code != CN_COMMAND) return FALSE;
  if (probe) return TRUE;
  if (id == ID_TM_OPEN) OnOpen();
  if (id == ID_TM_SETTINGS) OnThumbnailSettings();
  return TRUE;
}

// ---- making, renaming and deleting ----------------------------------------------------------

bool CTplManagerListView::CanRename(int row) const {
  // Accepts -1, which GetNextItem returns when nothing is selected, and refuses it like any row
  // out of range.
  CObject* object = row >= 0 && row < m_list.GetItemCount() ? AsObject(m_list.GetItemData(row)) : nullptr;
  const auto* family = dynamic_cast<CXmlTplFamily*>(object);
  return dynamic_cast<CTplAlbum*>(object) || (family && !family->IsSingleTemplate());
}

bool CTplManagerListView::CanEdit(UINT id) const {
  if (!m_bFilled) return false;
  switch (id) {
    // New means two things: in a category it makes an album, in an album it adds files.
    case ID_TM_NEW: return dynamic_cast<CKVCategory*>(m_pCurrent) || dynamic_cast<CTplAlbum*>(m_pCurrent);
    case ID_TM_IMPORT: return dynamic_cast<CTplAlbum*>(m_pCurrent) != nullptr;
    case ID_TM_RENAME: return CanRename(m_list.GetNextItem(-1, LVNI_SELECTED));
    // Below the root and a project type the rows are types and fixed collections, which cannot be
    // deleted.
    case ID_TM_DELETE:
      return m_list.GetSelectedCount() > 0 && (dynamic_cast<CKVCategoryList*>(m_pCurrent) ||
                                              dynamic_cast<CKVCategory*>(m_pCurrent) || dynamic_cast<CTplAlbum*>(m_pCurrent) ||
                                              dynamic_cast<CXmlTplFamily*>(m_pCurrent));
    default: return false;
  }
}

void CTplManagerListView::OnEdit(UINT id) {
  if (id == ID_TM_NEW) OnNew();
  if (id == ID_TM_RENAME)
    if (const int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0) m_list.EditLabel(row);
  if (id == ID_TM_DELETE) OnDelete();
  if (id == ID_TM_IMPORT) OnAddFiles(true);
}

void CTplManagerListView::OnNew() {
  if (dynamic_cast<CTplAlbum*>(m_pCurrent)) return OnAddFiles(false);
  // EditLabel works only while the list has the focus.
  m_list.SetFocus();
  auto* category = dynamic_cast<CKVCategory*>(m_pCurrent);
  if (!category) return;
  // The unique name is also how the new album is found again after it was added.
  const std::string name = category->MakeUniqueAlbumName(kv::LoadString(kStrNewAlbum));
  const bool saved = category->AddAlbumByName(name, true);
  auto* album = dynamic_cast<CTplAlbum*>(category->FindAlbumByName(name));
  if (!album) return;
  SendFrame(WM_TM_ADD_OR_UPDATE_CHILD, 0, LPARAM(static_cast<CObject*>(album)));
  InsertRow(album->GetName(), kIconFolder, album);
  WriteStatus(int(m_list.GetSelectedCount()));
  // The album stays: it is in the catalogue until the program ends.
  if (!saved) kv::ShowTplManagerSaveFailed(kv::CategoryCollectionFile(category));
  // Comes last, since a message box taking the focus would end the edit at once.
  m_list.EditLabel(m_list.GetItemCount() - 1);
}

BOOL CTplManagerListView::OnEndLabelEdit(const NMLVDISPINFO& info) {
  // Null text means that the edit was cancelled.
  if (!info.item.pszText) return FALSE;
  CObject* object = CanRename(info.item.iItem) ? AsObject(m_list.GetItemData(info.item.iItem)) : nullptr;
  if (!object) return FALSE;
  const std::string text = info.item.pszText;
  auto* album = dynamic_cast<CTplAlbum*>(object);
  // CanRename let only albums and families through, so what is not an album must be a family here
  // and the cast cannot give null.
  const std::string old = album ? album->GetName() : dynamic_cast<CXmlTplFamily*>(object)->GetName();
  // The old name in other letters stays as typed in the list only.
  if (kv::CompareNoCase(text, old) == 0) return TRUE;
  // FALSE makes the control put the old text back.
  if (!kv::RenameCatalogueObject(object, text)) return FALSE;
  SendFrame(WM_TM_ADD_OR_UPDATE_CHILD, 0, LPARAM(object));
  return TRUE;
}

void CTplManagerListView::OnDelete() {
  // As in OnOpen, the key belongs to the label editor while one is open; without this, Delete
  // would remove items instead of a character.
  if (CEdit* editor = m_list.GetEditControl()) {
    reinterpret_cast<CWnd*>(editor)->SendMessage(WM_KEYDOWN, VK_DELETE);
    return;
  }
  if (GetShownFamily()) return OnDeleteTemplates();
  auto* categories = dynamic_cast<CKVCategoryList*>(m_pCurrent);
  auto* category = dynamic_cast<CKVCategory*>(m_pCurrent);
  auto* album = dynamic_cast<CTplAlbum*>(m_pCurrent);
  const int count = int(m_list.GetSelectedCount());
  if (count == 0 || (!categories && !category && !album)) return;
  std::string question;
  if (categories)
    question = kv::Format(kv::LoadString(kStrDeleteCategories).c_str(), count);
  else if (category)
    question = kv::Format(kv::LoadString(kStrDeleteAlbums).c_str(), count, category->GetName().c_str());
  else
    question = kv::Format(kv::LoadString(kStrDeleteFamilies).c_str(), count, album->GetName().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  std::vector<int> rows;
  const bool deleteFiles = StartDeleting(count, rows);
  std::string failed;
  // Going from the bottom up keeps the remaining row numbers valid: of rows 1, 3 and 4, removing 4
  // leaves 1 and 3 in place, whereas removing 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    CObject* object = AsObject(m_list.GetItemData(*it));
    bool saved = true;
    bool gone = false;
    std::string file;
    if (auto* listed = dynamic_cast<CKVCategory*>(object); listed && categories) {
      // The file name is fetched before the removal, which may free the category it is derived
      // from.
      file = kv::CategoryCollectionFile(listed);
      saved = categories->RemoveCategory(listed, deleteFiles, true);
      gone = categories->Find(listed) < 0;
    } else if (auto* tplAlbum = dynamic_cast<CTplAlbum*>(object); tplAlbum && category) {
      file = kv::CategoryCollectionFile(category);
      saved = category->RemoveAlbum(tplAlbum, deleteFiles, true);
      gone = std::none_of(category->GetAlbumList().begin(), category->GetAlbumList().end(),
                          [&](const auto& left) { return left.get() == tplAlbum; });
    } else if (auto* family = dynamic_cast<CXmlTplFamily*>(object); family && album) {
      file = kv::CategoryCollectionFile(album->GetCategory());
      // A separate variable, because RemoveFamily sets it to null once the family is gone, while
      // the address is still needed for the message below.
      CXmlTplFamily* removed = family;
      saved = album->RemoveFamily(removed, deleteFiles, true);
      gone = removed == nullptr;
    }
    // The model deletes the object also when its file cannot be written: the item goes
    // whenever the object is gone, and the failure is shown.
    if (!gone) continue;
    // The object may already be freed, so the receiver may compare this address but must not use
    // what it points at.
    SendFrame(WM_TM_REMOVE_CHILD, 0, LPARAM(object));
    // Deleting an item can send notifications, and the handler casts the item data. Zero makes it
    // see no object instead of a freed one.
    m_list.SetItemData(*it, 0);
    m_list.DeleteItem(*it);
    SendFrame(WM_TM_PROGRESS_STEP);
    // Only the first file that failed is kept, so that one message follows the whole run instead
    // of one per item.
    if (!saved && failed.empty()) failed = file;
  }
  // StartDeleting showed the progress bar, also when the user chose to keep the files, so it is
  // hidden here in either case.
  SendFrame(WM_TM_PROGRESS, 0, MAKELPARAM(1, SW_HIDE));
  WriteStatus(int(m_list.GetSelectedCount()));
  if (!failed.empty()) kv::ShowTplManagerSaveFailed(failed);
}

// ==== details ===============================================================================

CTplManagerDetailsView::CTplManagerDetailsView() = default;
CTplManagerDetailsView::~CTplManagerDetailsView() = default;

// The panels are members of the view, so the pointer is borrowed. Null means that the kind has
// nothing to show.
CPropertyPanel* CTplManagerDetailsView::PanelOf(int kind) {
  switch (kind) {
    case kTmDetailsAlbum: return &m_albumPanel;
    case kTmDetailsFamily: return &m_familyPanel;
    case kTmDetailsTemplate: return &m_templatePanel;
    case kTmDetailsCategory: return &m_categoryPanel;
    case kTmDetailsPrjType: return &m_prjTypePanel;
    default: return nullptr;
  }
}

BOOL CTplManagerDetailsView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // The message that stands for the command; the pane does not act on the list itself but hands
  // the request to the frame.
  UINT forward = 0;
  switch (id) {
    case ID_TM_SAVE: return OnSaveCommand(code, cmdUI, probe);
    case kv::kCmdManagerSettings: forward = WM_TM_THUMB_SETTINGS; break;
    case kv::kCmdManagerSortAscending: forward = WM_TM_SORT_ASCENDING; break;
    case kv::kCmdManagerSortDescending: forward = WM_TM_SORT_DESCENDING; break;
    case ID_TM_REGENERATE: forward = WM_TM_REGENERATE; break;
    case kv::kCmdManagerImport: forward = WM_TM_IMPORT; break;
    default: return CView::OnCmdMsg(id, code, cmdUI, probe);
  }
  // What the list cannot do stays disabled here as well.
  auto* frame = dynamic_cast<CTplManagerWnd*>(GetParentFrame());
  // ListTakes is asked for queries and for execution alike, so a command the list refuses is not
  // forwarded.
  if (!frame || !frame->ListTakes(id)) return CView::OnCmdMsg(id, code, cmdUI, probe);
  if (code != CN_COMMAND) return FALSE;
  if (!probe)
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(forward);
  return TRUE;
}
