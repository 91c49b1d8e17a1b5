/*
 * Drives a pane of two linked lists, where the entry chosen in the type list decides what the
 * album list offers, and an album choice goes on to the main window, the mode's group window or
 * the item pane. What the entries stand for changes with the application mode: categories,
 * occasion types, resource types, wizard placeholders or effects. The fill methods select an
 * entry, and the resulting LVN_ITEMCHANGED runs through OnNotify into the same handlers as a
 * click. In template selection and project editing the albums are filled later, by a posted
 * kMsgFillAlbumList. List entries carry raw pointers, so what they point to must outlive them;
 * this window itself owns just the resource type records and the layout albums.
 */
#include "shell/panes/CategWnd.h"

#include <algorithm>
#include <list>
#include <optional>

#include "albums/AlbumKinds.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "albums/ResType.h"
#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ListCtrl.h"
#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/photo/PhotoEditMode.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/app/MainWnd.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/SideCommands.h"
#include "shell/editing/TemplatesView.h"
#include "shell/photo/TwainMgr.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectionHost.h"
#include "ui/ToolWnd.h"
#include "ui/XMLAniButton.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLProgressCtrl.h"

IMPLEMENT_DYNAMIC(CCategWnd, CXMLDibWnd)

namespace {

// Resource types by id.
enum : int { kResPhotos = 0, kResCliparts = 3, kResBackgrounds = 6, kResFrames = 7, kResUserData = 9,
             kResDesignPaper = 11, kResTexts = 12, kResFonts = 13, kResLayouts = 15 };

// Handlers compare the whole new state with this value, so an entry that has gained just one of
// the two flags is not yet treated as chosen.
constexpr UINT kStateSelectedFocused = LVIS_SELECTED | LVIS_FOCUSED;
// The title of the album chosen last, by resource type id.
constexpr std::string_view kLastAlbumSection = "Settings\\LastAlbum";

enum : unsigned { kStrLoadVariant = 536, kStrStandardAlbum = 491, kStrDeleteAlbum = 62017, kStrAlbumHasBaseItems = 65519 };
const kv::StringEntry kCategWndStrings[] = {
    {kStrLoadVariant, "Soll die markierte Variante in den Bearbeitungsmodus geladen werden? "},
    {kStrStandardAlbum, "Das Standardalbum kann nicht gelöscht werden!"},
    {kStrDeleteAlbum, "Sie möchten die Archiv %d aus der Ressource-Kategorie '%s' löschen. Sind Sie sicher?"},
    {kStrAlbumHasBaseItems,
     "Dieses Album kann nicht gelöscht werden, da es Objekte enthält die zum Basisumfang gehören und ansonsten "
     "Vorlagen ggf. nicht mehr funktionieren würden.\n"},
};
const kv::StringRegistrar kCategWndStringRegistrar(kCategWndStrings);

// Gives null for a missing main window, a missing group and a group of another class alike, so
// callers can pass Main() unchecked and test one pointer.
template <class Group>
Group* CategGroupOf(CMainWnd* main, int groupId) {
  return main ? dynamic_cast<Group*>(main->GetGroupWnd(groupId)) : nullptr;
}

bool CategAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

// The category's current unit has no back side: the back-side option goes off.
void CategDropVersoOption(CMainWnd& main, CKVCategory* category) {
  // A missing category or a category without a current unit counts as having no back side. The
  // option is only switched off here; a unit with a back side leaves it as it stands.
  const CKVCategory::CUnit* unit = category ? category->GetCurrentUnit() : nullptr;
  if (!unit || !unit->IsVerso()) main.SetCategoryOption(FALSE);
}

}  // namespace

CCategWnd* CCategWnd::OfGroup(const CMainWnd& main, int groupId) {
  CXMLGroupWnd* group = main.GetGroupWnd(groupId);
  return group ? group->FindMember<CCategWnd>() : nullptr;
}

// Looked up at each call and not kept, because the interface manager may be absent; callers have
// to expect null.
CMainWnd* CCategWnd::Main() const { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

CXMLProgressCtrl* CCategWnd::GetProgressCtrl() const {
  for (CWnd* child : GetChildList())
    if (auto* progress = dynamic_cast<CXMLProgressCtrl*>(child)) return progress;
  return nullptr;
}

// ---- creation and destruction -------------------------------------------------------------

int CCategWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base class goes first, since the lists are looked up among the child windows straight
  // afterwards.
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  // The first list with each id is kept. Either pointer may stay null when the layout has no such
  // list, which is why the other methods test them.
  for (CWnd* child : GetChildList()) {
    auto* list = dynamic_cast<CXMLListCtrl*>(child);
    if (!list) continue;
    if (list->GetDlgCtrlID() == kTypeList && !typeList_) typeList_ = list;
    if (list->GetDlgCtrlID() == kAlbumList && !albumList_) albumList_ = list;
  }
  // The wizard's master item chooses its targets in this window's list.
  CSelWizardGroupWnd::SetTargetSelector([](CObject* target) {
    CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
    CCategWnd* categ = main ? CCategWnd::OfGroup(*main, CMainWnd::kGroupSelWizard) : nullptr;
    return categ && categ->SelectWizardTarget(target);
  });
  for (CXMLListCtrl* list : {typeList_, albumList_}) {
    if (!list) continue;
    CRect client;
    list->GetClientRect(&client);
    // The width is taken once, at creation: a client area 200 wide gets a column of 195.
    list->InsertColumn(0, "Column1", LVCFMT_LEFT, client.Width() - 5);
  }
  UpdateScanButton();
  return 0;
}

void CCategWnd::UpdateScanButton() {
  CWnd* scan = FindChildById(int(kCmdScan));
  if (!scan) return;
  // Three answers are possible: true shows the button, false hides it for good, and an empty value
  // means not known yet. Starting from false means that authoring mode or a missing TWAIN manager
  // hides the button without starting the timer. An empty answer starts it, and WindowProc then
  // calls this method again, every 250 ms until there is a definite answer.
  std::optional<bool> usable = false;
  if (!CategAuthoringMode() && g_pTwainMgr) usable = g_pTwainMgr->ScanningUsableNow();
  scan->ShowWindow(usable.value_or(false) ? SW_SHOW : SW_HIDE);
  // Never waited for here: this runs while the main window changes its layout. While SANE
  // is still being asked the button stays hidden and is asked about again shortly.
  if (!usable && GetSafeHwnd()) SetTimer(kScanCheckTimer, 250, nullptr);
}

void CCategWnd::OnDestroy() {
  // Entries, records and layout albums go before the base class handles the destruction, while the
  // item pane and the editing group can still be told to let go of the albums.
  ClearTypeList();
  ForgetLayoutAlbums();
  CXMLDibWnd::OnDestroy();
}

// ---- list helpers -------------------------------------------------------------------------------

int CCategWnd::AppendEntry(CXMLListCtrl* list, const std::string& text, CObject* data) {
  // The pointer is stored as a CObject*, and EntryData reads it back as one, so callers can find
  // out the real class with dynamic_cast.
  const int index = list->InsertItem(list->GetItemCount(), text);
  if (index >= 0) list->SetItemData(index, reinterpret_cast<uintptr_t>(data));
  return index;
}

int CCategWnd::AppendAlbum(CXMLListCtrl* list, CKVAlbum* album) {
  // Stores a CKVAlbum* without converting it to CObject*, so it has to be read back as CKVAlbum*.
  // The album list therefore holds CKVAlbum pointers in project editing and the wizard, but
  // CObject pointers in template selection, where AppendEntry fills it; a reader must match the
  // mode.
  const int index = list->InsertItem(list->GetItemCount(), album->GetTitle());
  if (index >= 0) list->SetItemData(index, reinterpret_cast<uintptr_t>(album));
  return index;
}

CObject* CCategWnd::EntryData(const CXMLListCtrl* list, int index) {
  // Accepts the -1 that SelectedEntry returns for no selection, so the two calls can be nested
  // without a check between them.
  if (!list || index < 0 || index >= list->GetItemCount()) return nullptr;
  return reinterpret_cast<CObject*>(list->GetItemData(index));
}

int CCategWnd::SelectedEntry(const CXMLListCtrl* list) {
  return list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CCategWnd::SelectEntry(CXMLListCtrl* list, int index) {
  // Out-of-range indexes are ignored, so callers may pass 0 for a list that turned out empty, or
  // -1 for no choice.
  if (!list || index < 0 || index >= list->GetItemCount()) return;
  // Selected and focused: only that state counts as the user's choice.
  list->SetItemState(index, kStateSelectedFocused, kStateSelectedFocused);
  list->EnsureVisible(index, FALSE);
}

void CCategWnd::SelectOnly(CXMLListCtrl* list, int index) {
  // SelectEntry takes no selection away from other entries, hence the extra pass. Each search
  // continues behind the entry just deselected, so clearing states on the way does not upset the
  // loop.
  if (!list) return;
  // The entry chosen so far gives up its selection first.
  for (int other = list->GetNextItem(-1, LVNI_SELECTED); other >= 0; other = list->GetNextItem(other, LVNI_SELECTED))
    if (other != index) list->SetItemState(other, 0, kStateSelectedFocused);
  SelectEntry(list, index);
}

void CCategWnd::ClearTypeList() {
  // The entries go before the records they point to. The list's window is tested because it may
  // already be gone while this window is being destroyed.
  if (typeList_ && ::IsWindow(typeList_->GetSafeHwnd())) typeList_->DeleteAllItems();
  records_.clear();
}

CResTypeSel* CCategWnd::NewRecord(CResType* type) {
  // The record sits behind a unique_ptr, so the returned address stays valid while the vector
  // grows, until ClearTypeList.
  records_.push_back(std::make_unique<CResTypeSel>(type));
  return records_.back().get();
}

CResTypeSel* CCategWnd::RecordOf(int index) const {
  if (!typeList_ || index < 0 || index >= typeList_->GetItemCount()) return nullptr;
  // The entry's data may just as well be a category or a page object, so it is only compared with
  // the addresses of the owned records and not followed. No match means that the entry is no
  // resource type.
  const uintptr_t data = typeList_->GetItemData(index);
  for (const auto& record : records_)
    if (reinterpret_cast<uintptr_t>(record.get()) == data) return record.get();
  return nullptr;
}

kv::templates::WizardTarget CCategWnd::WizardSlot(int index) const {
  // The result has either a type or an object set, or neither. An empty slot stands for an invalid
  // index, a missing wizard project or an object that has left the page.
  kv::templates::WizardTarget slot;
  if (CResTypeSel* record = RecordOf(index)) {
    slot.type = record->GetResType();
    return slot;
  }
  if (!typeList_ || index < 0 || index >= typeList_->GetItemCount()) return slot;
  // A placeholder counts only while it is still on the wizard project's page.
  const uintptr_t data = typeList_->GetItemData(index);
  auto* wizard = CategGroupOf<CSelWizardGroupWnd>(Main(), CMainWnd::kGroupSelWizard);
  CXmlProject* project = wizard ? wizard->GetProject() : nullptr;
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  CXmlSheet* side = page ? page->GetSheet(0) : nullptr;
  if (!side) return slot;
  for (const auto& object : side->GetObjectList())
    if (reinterpret_cast<uintptr_t>(object.get()) == data) slot.object = object.get();
  return slot;
}

// ---- filling ----------------------------------------------------------------------------------

bool CCategWnd::BeginFill() {
  if (!typeList_ || !albumList_) return false;
  // The albums go along with the types, since they belong to the type selected before. A fill that
  // later finds no project type, occasion or page returns false and leaves both lists empty.
  ClearTypeList();
  albumList_->DeleteAllItems();
  return true;
}

// Lists the entries by name and chooses `current`, or entry 0 when it is not listed: the
// user's choice is made by selecting.
template <class Entries, class Entry>
void CCategWnd::ListTypeEntries(const Entries& entries, const Entry* current) {
  // If `current` is listed more than once, its first entry is chosen. An empty list needs no
  // special case, because SelectEntry ignores index 0 there.
  int selected = -1;
  for (Entry* entry : entries) {
    const int index = AppendEntry(typeList_, entry->GetName(), entry);
    if (entry == current && selected < 0) selected = index;
  }
  SelectEntry(typeList_, selected >= 0 ? selected : 0);
  typeList_->UpdateScrollBar();
}

bool CCategWnd::FillCategories(CKVCategory* current) {
  if (!BeginFill()) return false;
  CMainWnd* main = Main();
  CPrjType* type = main ? main->GetCurrentPrjType() : nullptr;
  if (!type) return false;
  ListTypeEntries(type->GetCategories(main->GetBlankoMode() != 0), current);
  return true;
}

bool CCategWnd::FillOccasionTypes(COccPrjType* current) {
  if (!BeginFill()) return false;
  CMainWnd* main = Main();
  COccasion* occasion = main ? main->GetCategorySelection() : nullptr;
  if (!occasion) return false;
  ListTypeEntries(occasion->GetPrjTypes(), current);
  return true;
}

bool CCategWnd::FillResourceTypes(CResType* current, CKVCategory* category) {
  if (!BeginFill()) return false;
  std::vector<CResType*> types;
  // With a category only the types it uses are offered, otherwise those the object manager knows.
  // Without a manager the list stays empty and the call still reports success.
  if (category) {
    category->GetUsedResTypes(types);
  } else if (CKVObjMgr* manager = CKVObjMgr::Instance()) {
    std::list<CResType*> all;
    manager->GetResTypes(all);
    types.assign(all.begin(), all.end());
  }
  CMainWnd* main = Main();
  const bool blanko = main && main->GetBlankoMode();
  int selected = -1;
  for (CResType* type : types) {
    // Fonts have no entry in project editing, and design paper is left out in blanko mode.
    if (!type || type->GetId() == kResFonts || (blanko && type->GetId() == kResDesignPaper)) continue;
    const int index = AppendEntry(typeList_, type->GetName(), NewRecord(type));
    // Photos are preferred only when no current type is given: for the ids 3, 0, 12 the entry at
    // index 1 is chosen. A current type that is not listed leads to entry 0 instead, whatever that
    // is.
    if (selected < 0 && (current ? type == current : type->GetId() == kResPhotos)) selected = index;
  }
  SelectEntry(typeList_, selected >= 0 ? selected : 0);
  typeList_->UpdateScrollBar();
  return true;
}

namespace {

// A user field's slot shows what the field holds for the project's user; a field without
// a value shows its name, so that the slot can still be told apart.
std::string UserFieldLabel(const CDrawUserData& field) {
  std::string value;
  field.GetDisplayText(value);
  return value.empty() ? field.GetFieldName() : value;
}

}  // namespace

bool CCategWnd::FillWizardSlots() {
  if (!BeginFill()) return false;
  auto* wizard = CategGroupOf<CSelWizardGroupWnd>(Main(), CMainWnd::kGroupSelWizard);
  CXmlProject* project = wizard ? wizard->GetProject() : nullptr;
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  CXmlSheet* side = page ? page->GetSheet(0) : nullptr;
  if (!side) return false;
  if (CKVObjMgr* manager = CKVObjMgr::Instance()) {
    auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
    CPrjType* prjType = category ? category->GetPrjType() : nullptr;
    // These types come before the page's objects and are shown in this order. Design paper appears
    // only if the project type has a design paper category for the project's category.
    for (int id : {kResBackgrounds, kResDesignPaper, kResFrames}) {
      if (id == kResDesignPaper && !(prjType && prjType->HasDesignPaperCategory(category))) continue;
      // Owned like the resource types of project editing: deleted with the list.
      if (CResType* type = manager->FindResType(id)) AppendEntry(typeList_, type->GetName(), NewRecord(type));
    }
  }
  CKVObjMgr* manager = CKVObjMgr::Instance();
  // An unknown type yields an empty name rather than dropping the entry, so the placeholder can
  // still be chosen.
  auto typeName = [manager](int id) {
    CResType* type = manager ? manager->FindResType(id) : nullptr;
    return type ? type->GetName() : std::string();
  };
  // Entries follow the order of the objects on the page. Two pictures get the same text and differ
  // only by the pointer stored with them; objects of other classes get no entry.
  for (const auto& object : side->GetObjectList()) {
    if (auto* picture = dynamic_cast<CDrawPicture*>(object.get()))
      AppendEntry(typeList_, typeName(kResPhotos), picture);
    else if (auto* clipart = dynamic_cast<CDrawClipart*>(object.get()))
      AppendEntry(typeList_, typeName(kResCliparts), clipart);
    else if (auto* field = dynamic_cast<CDrawUserData*>(object.get()))
      AppendEntry(typeList_, UserFieldLabel(*field), field);
  }
  SelectEntry(typeList_, 0);
  typeList_->UpdateScrollBar();
  return true;
}

bool CCategWnd::FillEffects() {
  // BeginFill is not used here because it demands an album list, which effects do not need.
  if (!typeList_) return false;
  ClearTypeList();
  // The entries hold the plug-ins' own effects, which live as long as the plug-ins.
  if (CEffMgr* effects = CEffMgr::Instance())
    for (const auto& plugin : effects->GetPlugins())
      for (CEffect* effect : plugin->GetEffects())
        if (effect) {
          // Stored as a CEffect* and not through AppendEntry, because OnTypeListItemChanged reads
          // it back as a CEffect* in picture editing.
          const int index = typeList_->InsertItem(typeList_->GetItemCount(), effect->GetName());
          if (index >= 0) typeList_->SetItemData(index, reinterpret_cast<uintptr_t>(effect));
        }
  if (typeList_->GetItemCount() > 0) SelectEntry(typeList_, 0);
  typeList_->UpdateScrollBar();
  return true;
}

void CCategWnd::FillWizardAlbums() {
  if (!albumList_) return;
  // Emptied before the slot is examined, so a slot without a target or without albums does not
  // keep those of the one before.
  albumList_->DeleteAllItems();
  const kv::templates::WizardTarget slot = WizardSlot(SelectedEntry(typeList_));
  CKVObjMgr* manager = CKVObjMgr::Instance();
  if (slot.IsEmpty() || !manager) return;
  CResType* type = slot.type;
  if (!type) {
    // A placeholder has no resource type of its own, so its class decides: pictures take photo
    // albums, cliparts take clipart albums, and what remains, the user data fields, takes font
    // albums.
    const int id = dynamic_cast<CDrawPicture*>(slot.object)   ? kResPhotos
                   : dynamic_cast<CDrawClipart*>(slot.object) ? kResCliparts
                                                              : kResFonts;
    type = manager->FindResType(id);
  }
  if (!type) return;
  const std::list<CKVAlbum*>* albums = nullptr;
  if (auto* fonts = dynamic_cast<CFontResType*>(type); fonts && type->GetId() == kResFonts)
    albums = &fonts->GetFontAlbumList();
  else
    albums = manager->GetTypeAlbumList(type);
  if (!albums || albums->empty()) return;
  for (CKVAlbum* album : *albums)
    if (album) AppendAlbum(albumList_, album);
  SelectEntry(albumList_, 0);
  albumList_->UpdateScrollBar();
}

void CCategWnd::OnFillAlbumList() {
  if (!albumList_) return;
  albumList_->ClipScrollBars(0, 0);
  albumList_->DeleteAllItems();
  CMainWnd* main = Main();
  // Selection and mode are read when the message is handled, not when it was posted. A message
  // that arrives after a mode change fills the list for the new mode.
  CObject* data = EntryData(typeList_, SelectedEntry(typeList_));
  const int mode = int(GetCurrentAppMode());
  int selected = -1;
  if (mode == APPMODE_SELECT_TEMPLATE && data && main) {
    auto* templates = CategGroupOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
    if (auto* category = dynamic_cast<CKVCategory*>(data)) {
      const CObject* current = templates ? templates->GetAlbum() : nullptr;
      const bool authoring = CategAuthoringMode();
      // Listed before the category's other albums, which is why index 0 can stand for it below. In
      // authoring mode it is left out.
      if (kv::TemplateAlbum* own = category->GetOwnTemplatesAlbum(); own && !authoring)
        AppendEntry(albumList_, own->GetName(), own);
      for (const auto& album : category->GetAlbumList()) {
        const int index = AppendEntry(albumList_, album->GetName(), album.get());
        if (album.get() == current && selected < 0) selected = index;
      }
      // The loop above compares only the category's regular albums, so the own album as the
      // current one has to be recognised separately.
      if (selected < 0 && current == category->GetOwnTemplatesAlbum() && current && !authoring) selected = 0;
      // Without a match, authoring mode takes index 0. Otherwise three entries give index 1, two
      // give 2 - 1 = 1, and a single one gives 0, so an own album at the top is the default only
      // when it stands alone.
      const int count = albumList_->GetItemCount();
      // The own templates come first; without a current album the first real one shows.
      if (selected < 0 && count > 0) selected = authoring ? 0 : count > 2 ? 1 : count - 1;
    } else if (auto* occasionType = dynamic_cast<COccPrjType*>(data)) {
      const COccCategory* current = templates ? templates->GetOccCategory() : nullptr;
      for (COccCategory* entry : occasionType->GetCategories()) {
        const int index = AppendEntry(albumList_, entry->GetName(), entry);
        if (entry == current && selected < 0) selected = index;
      }
      if (selected < 0 && albumList_->GetItemCount() > 0) selected = 0;
    }
  } else if (mode == APPMODE_EDIT_PROJECT) {
    CResTypeSel* record = RecordOf(SelectedEntry(typeList_));
    CResType* type = record ? record->GetResType() : nullptr;
    CKVObjMgr* manager = CKVObjMgr::Instance();
    // The list has already been emptied, so leaving here shows no albums.
    if (!type || !manager) return;
    std::list<CKVAlbum*> albums;
    if (type->GetId() == kResLayouts) {
      // Layouts are built for the project's category, the current page's unit and the side
      // shown.
      ForgetLayoutAlbums();
      // Has to follow ForgetLayoutAlbums, which resets the key. FollowEditedSide compares this key
      // with the side shown later to see whether the albums are out of date.
      layoutKey_ = EditedLayoutKey();
      auto* category = dynamic_cast<CKVCategory*>(layoutKey_.category);
      // Without a project page the key holds -1 for unit and side; building then uses 0 for both,
      // while the key keeps its -1 for the comparison.
      manager->BuildLayoutAlbums(category, std::max(layoutKey_.unit, 0), std::max(layoutKey_.side, 0), albums);
      // This window takes over ownership of the albums. The list gets plain pointers to them,
      // which is safe to replace because the old entries were deleted at the start of this method.
      for (CKVAlbum* album : albums) layoutAlbums_.emplace_back(album);
    } else {
      manager->GetTypeAlbums(type, albums, 2);
    }
    for (CKVAlbum* album : albums) AppendAlbum(albumList_, album);
    // Searches the entries in the list, so it can only run after they have been added.
    selected = OrdinaryAlbumToShow(*type);
    // When only special albums are listed, the last one is taken: index 1 of two.
    if (selected < 0 && !albums.empty()) selected = int(albums.size()) - 1;
  }
  SelectEntry(albumList_, selected);
  albumList_->UpdateScrollBar();
}

// ---- notifications ----------------------------------------------------------------------------

BOOL CCategWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    if (typeList_ && header->hwndFrom == typeList_->GetSafeHwnd()) {
      // The type list passes on every change, including lost selections, because those clear the
      // albums or the effect. The album list below reports only a completed choice.
      OnTypeListItemChanged(change->iItem, change->uOldState, change->uNewState);
      return TRUE;
    }
    if (albumList_ && header->hwndFrom == albumList_->GetSafeHwnd()) {
      if (change->uNewState == kStateSelectedFocused) OnAlbumListItemChanged(change->iItem);
      return TRUE;
    }
  }
  return CXMLDibWnd::OnNotify(wParam, lParam, result);
}

void CCategWnd::OnTypeListItemChanged(int index, UINT oldState, UINT newState) {
  const int mode = int(GetCurrentAppMode());
  CMainWnd* main = Main();
  if (!main) return;
  if (mode == APPMODE_EDIT_PICTURE) {
    // Any state other than selected and focused is reported as no effect, so losing the selection
    // also reaches the picture editor.
    kv::shell::OnEffectListChanged(*main, newState == kStateSelectedFocused && typeList_ && index >= 0 &&
                                                  index < typeList_->GetItemCount()
                                              ? reinterpret_cast<CEffect*>(typeList_->GetItemData(index))
                                              : nullptr);
    return;
  }
  // Albums are cleared only on the step from exactly selected to nothing. An entry that loses
  // selection and focus in one change does not match, and its albums stay until the next fill.
  if (newState != kStateSelectedFocused) {
    // A type that loses its selection leaves no albums behind.
    if (oldState == LVIS_SELECTED && newState == 0 &&
        (mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_WIZARD || mode == APPMODE_EDIT_PROJECT) && albumList_)
      albumList_->DeleteAllItems();
    return;
  }
  CObject* data = EntryData(typeList_, index);
  switch (mode) {
    case APPMODE_SELECT_TEMPLATE: {
      auto* templates = CategGroupOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
      if (auto* category = dynamic_cast<CKVCategory*>(data)) {
        main->SetCurrentCategory(category);
        if (templates) templates->SetCategory(category);
        CategDropVersoOption(*main, category);
      } else if (auto* entry = dynamic_cast<COccPrjType*>(data)) {
        main->SetCurrentOccPrjType(entry);
        // An occasion entry is not a project type itself, so the one it refers to is looked up and
        // set as well.
        main->SetCurrentPrjType(entry->FindPrjType());
        if (templates) templates->SetOccPrjType(entry);
      }
      // Posted rather than called, so the albums are filled after this notification has returned
      // and the selection is settled.
      PostMessage(kMsgFillAlbumList);
      typeList_->UpdateScrollBar();
      break;
    }
    case APPMODE_WIZARD: {
      auto* wizard = CategGroupOf<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard);
      if (wizard) {
        wizard->SetTarget(WizardSlot(index));
        if (CSelectWizardView* view = wizard->GetSelectView(); view && view->GetSafeHwnd()) view->Invalidate();
      }
      // Filling selects the first album, which in turn shows it in the item pane and can move the
      // focus. It is put back so that the keyboard stays with the type list.
      const bool hadFocus = CWnd::GetFocus() == typeList_;
      FillWizardAlbums();
      if (hadFocus) typeList_->SetFocus();
      break;
    }
    case APPMODE_EDIT_PROJECT: {
      CResTypeSel* record = RecordOf(index);
      CResType* type = record ? record->GetResType() : nullptr;
      if (!type) break;
      // Main window and editing group learn the type before the albums are filled, because the
      // album handler asks the group for the current type when it remembers a title.
      main->SetCurrentResType(type);
      if (auto* editing = CategGroupOf<CEditTplProjGroupWnd>(main, CMainWnd::kGroupEditProject))
        editing->SetCurrentResType(type);
      PostMessage(kMsgFillAlbumList);
      const int id = type->GetId();
      // For these three types the buttons for adding and deleting albums are hidden; for other
      // types they are shown again.
      const bool albumsFixed = id == kResUserData || id == kResLayouts || id == kResTexts;
      for (UINT button : {kCmdNewAlbum, kCmdDeleteAlbum})
        if (CWnd* control = FindChildById(int(button))) control->ShowWindow(albumsFixed ? SW_HIDE : SW_SHOW);
      break;
    }
    default: break;
  }
}

void CCategWnd::OnAlbumListItemChanged(int index) {
  CMainWnd* main = Main();
  if (!main || !albumList_ || index < 0 || index >= albumList_->GetItemCount()) return;
  switch (int(GetCurrentAppMode())) {
    case APPMODE_SELECT_TEMPLATE: {
      CObject* data = EntryData(albumList_, index);
      auto* templates = CategGroupOf<CSelTplGroupWnd>(main, CMainWnd::kGroupSelTpl);
      if (auto* album = dynamic_cast<CTplAlbum*>(data)) {
        main->SetCurrentTplAlbum(album);
        if (templates) templates->SetAlbum(album);
      } else if (auto* entry = dynamic_cast<COccCategory*>(data)) {
        main->SetCurrentOccCategory(entry);
        CKVCategory* category = entry->FindCategory();
        main->SetCurrentCategory(category);
        if (templates) templates->SetOccCategory(entry);
        CategDropVersoOption(*main, category);
      }
      // Comes last, when the main window and the template group already hold the new choice.
      kv::shell::GetSelectionHost().OnAlbumSelectionChanged();
      break;
    }
    case APPMODE_EDIT_PROJECT:
      // The album's items show in the item pane.
      if (auto* editing = CategGroupOf<CEditTplProjGroupWnd>(main, CMainWnd::kGroupEditProject)) {
        // Selections made by the program arrive here too, so the album that OnFillAlbumList picks
        // by default is remembered just like one the user clicked.
        auto* album = reinterpret_cast<CKVAlbum*>(albumList_->GetItemData(index));
        // The album chosen last of a type shows again when the type is chosen, also at
        // the next start; the hard-disk and internet albums only act and are not kept.
        if (CResType* type = editing->GetCurrentResType(); type && album && !type->IsSpecialAlbum(album))
          kv::SettingsStore::Instance().WriteProfileString(kLastAlbumSection, std::to_string(type->GetId()),
                                                           album->GetTitle());
        editing->SetCurrentAlbum(album);
        kv::shell::OnResourceAlbumSelected(album);
      }
      break;
    case APPMODE_WIZARD: ShowWizardAlbum(reinterpret_cast<CKVAlbum*>(albumList_->GetItemData(index))); break;
    default: break;
  }
}

void CCategWnd::ShowWizardAlbum(CKVAlbum* album) {
  if (!album) return;
  // Design papers need only their pictures; everything else shows in the pane's items.
  if (dynamic_cast<CDPBackgroundKVAlbum*>(album)) {
    album->LoadThumbnails(nullptr, nullptr);
    return;
  }
  auto* wizard = CategGroupOf<CSelWizardGroupWnd>(Main(), CMainWnd::kGroupSelWizard);
  auto* pane = wizard ? wizard->FindMember<CKVObjFrameWnd>() : nullptr;
  const bool hadFocus = CWnd::GetFocus() == albumList_;
  if (pane) pane->ShowAlbum(album, GetProgressCtrl());
  if (hadFocus) albumList_->SetFocus();
}

void CCategWnd::StartWizard() {
  auto* wizard = CategGroupOf<CSelWizardGroupWnd>(Main(), CMainWnd::kGroupSelWizard);
  auto* pane = wizard ? wizard->FindMember<CKVObjFrameWnd>() : nullptr;
  if (!wizard) return;
  // The wizard works with the items visible in the pane at this moment. Without a pane it starts
  // with an empty list.
  std::vector<CKVObj*> items;
  if (pane) pane->GetVisibleObjs(items);
  wizard->StartWizard(items);
}

bool CCategWnd::SelectWizardTarget(CObject* target) {
  if (!typeList_ || !target) return false;
  for (int index = 0; index < typeList_->GetItemCount(); ++index) {
    if (reinterpret_cast<CObject*>(typeList_->GetItemData(index)) != target) continue;
    // Selecting the entry runs the type list's handler, which sets the wizard's target and fills
    // the matching albums; nothing else is needed here.
    SelectOnly(typeList_, index);
    return true;
  }
  return false;
}

CCategWnd::LayoutKey CCategWnd::EditedLayoutKey() {
  CBaseProject* project = CTemplatesView::GetProject();
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  // A missing project or page gives null and -1, so keys can be compared even when nothing is
  // being edited.
  return {project ? project->GetCategory() : nullptr, page ? page->GetUnitId() : -1,
          page ? page->GetCurrentSheetIndex() : -1};
}

void CCategWnd::FollowEditedSide() {
  // Only a changed category, unit or side calls for new layout albums. If another type is selected
  // now, nothing is posted, since choosing layouts again rebuilds them anyway.
  if (layoutAlbums_.empty() || EditedLayoutKey() == layoutKey_ || !typeList_) return;
  const CResTypeSel* record = RecordOf(SelectedEntry(typeList_));
  const CResType* type = record ? record->GetResType() : nullptr;
  if (type && type->GetId() == kResLayouts) PostMessage(kMsgFillAlbumList);
}

void CCategWnd::ForgetLayoutAlbums() {
  // Reset even when no albums are held, so that no old key remains.
  layoutKey_ = {};
  if (layoutAlbums_.empty()) return;
  // The item pane must not go on showing items of an album that goes. It is looked for
  // among the main window's windows alive now: while the main window is destroyed, the
  // group's members may be gone already.
  CMainWnd* main = Main();
  for (CWnd* child : main ? main->GetChildren() : std::vector<CWnd*>()) {
    auto* pane = dynamic_cast<CKVObjFrameWnd*>(child);
    CKVObjContainerWnd* grid = pane ? pane->GetObjContainer() : nullptr;
    for (const auto& album : layoutAlbums_)
      if (grid && grid->GetAlbum() == album.get()) grid->Clear();
  }
  if (auto* editing = CategGroupOf<CEditTplProjGroupWnd>(main, CMainWnd::kGroupEditProject))
    for (const auto& album : layoutAlbums_)
      if (editing->GetCurrentAlbum() == album.get()) editing->SetCurrentAlbum(nullptr);
  // Destroys the albums, so it has to stay behind the loops that make the item pane and the
  // editing group drop their pointers to them.
  layoutAlbums_.clear();
}

void CCategWnd::ArmSourceAlbumTimer() {
  // Fires once, since WindowProc stops the timer on its first message. Arming it again before that
  // restarts the 100 ms.
  if (GetSafeHwnd()) SetTimer(kSourceAlbumTimer, 100, nullptr);
}

void CCategWnd::SelectFirstOrdinaryAlbum() {
  auto* editing = CategGroupOf<CEditTplProjGroupWnd>(Main(), CMainWnd::kGroupEditProject);
  CResType* type = editing ? editing->GetCurrentResType() : nullptr;
  if (!albumList_ || !type) return;
  // SelectOnly is used because another album, such as a special one, may still be selected.
  // Without an ordinary album the selection stays as it is.
  if (const int index = OrdinaryAlbumToShow(*type); index >= 0) SelectOnly(albumList_, index);
}

int CCategWnd::OrdinaryAlbumToShow(CResType& type) const {
  const std::string remembered =
      kv::SettingsStore::Instance().GetProfileString(kLastAlbumSection, std::to_string(type.GetId()));
  // With a special album at 0, "A" at 1 and "B" at 2, a remembered "B" gives 2, while a title no
  // longer listed gives 1. The result is -1 if only special albums exist. Callers make sure that
  // the album list exists and holds CKVAlbum pointers.
  int first = -1;
  for (int index = 0; index < albumList_->GetItemCount(); ++index) {
    const auto* album = reinterpret_cast<CKVAlbum*>(albumList_->GetItemData(index));
    if (!album || type.IsSpecialAlbum(album)) continue;
    if (!remembered.empty() && album->GetTitle() == remembered) return index;
    if (first < 0) first = index;
  }
  return first;
}

LRESULT CCategWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgFillAlbumList) {
    OnFillAlbumList();
    return 0;
  }
  if (message == WM_TIMER && wParam == kSourceAlbumTimer) {
    // Stopped first to make it a single shot. If the user has left project editing in the
    // meantime, nothing is selected.
    KillTimer(kSourceAlbumTimer);
    if (GetCurrentAppMode() == APPMODE_EDIT_PROJECT) SelectFirstOrdinaryAlbum();
    return 0;
  }
  if (message == WM_TIMER && wParam == kScanCheckTimer) {
    // Must come before UpdateScanButton, which may set the same timer again; stopping it
    // afterwards would end the polling.
    KillTimer(kScanCheckTimer);
    UpdateScanButton();
    return 0;
  }
  return CXMLDibWnd::WindowProc(message, wParam, lParam);
}

// ---- commands -------------------------------------------------------------------------------

BOOL CCategWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  CMainWnd* main = Main();
  switch (LOWORD(wParam)) {
    case kCmdBlankoPaper:
    case kCmdDesignPaper:
      // Both commands share this line: the blanko command switches the mode on, the design paper
      // command switches it off.
      if (main) main->SetBlankoMode(LOWORD(wParam) == kCmdBlankoPaper);
      return TRUE;
    case kCmdBack:
      GoBack();
      return TRUE;
    case kCmdApplyEffect:
      if (GetCurrentAppMode() == APPMODE_EDIT_PICTURE && main)
        if (auto* picture = CategGroupOf<CEditPictureGroupWnd>(main, CMainWnd::kGroupEditPicture))
          picture->CommitOperation();
      return TRUE;
    case kCmdDeleteAlbum:
      DeleteSelectedAlbum();
      return TRUE;
    case kCmdNewAlbum:
      AddAlbum();
      return TRUE;
    case kCmdStartWizard:
      StartWizard();
      return TRUE;
    case kCmdScan:
      // A group that exists but is not shown must not start a scan; the command still counts as
      // handled.
      if (auto* editing = CategGroupOf<CEditTplProjGroupWnd>(main, CMainWnd::kGroupEditProject);
          editing && editing->IsShown())
        editing->ScanBackground();
      return TRUE;
    case CEditTplProjGroupWnd::kSideFront:
    case CEditTplProjGroupWnd::kSideBack:
      kv::shell::RouteSideCommand(LOWORD(wParam), true, false);
      return TRUE;
    default: break;
  }
  // The rest (the pane's other buttons) belongs to the main window.
  if (CToolWnd::ForwardCommand(this, wParam, lParam)) return TRUE;
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CCategWnd::AddAlbum() {
  auto* editing = CategGroupOf<CEditTplProjGroupWnd>(Main(), CMainWnd::kGroupEditProject);
  if (!editing || !editing->IsShown() || !albumList_) return;
  CKVAlbum* album = editing->AddAlbum();
  if (!album) return;
  // The list is filled anew with the new album among the type's albums, and chosen.
  OnFillAlbumList();
  // The fill has rebuilt the entries, so the new album is found by its address. If it is not among
  // them, the choice made by the fill stands.
  for (int index = 0; index < albumList_->GetItemCount(); ++index) {
    if (reinterpret_cast<CKVAlbum*>(albumList_->GetItemData(index)) != album) continue;
    SelectEntry(albumList_, index);
    break;
  }
}

void CCategWnd::DeleteSelectedAlbum() {
  auto* editing = CategGroupOf<CEditTplProjGroupWnd>(Main(), CMainWnd::kGroupEditProject);
  CKVObjMgr* manager = CKVObjMgr::Instance();
  const int index = SelectedEntry(albumList_);
  // A hidden editing group is treated like a missing type, so the single test below covers both.
  CResType* type = editing && editing->IsShown() ? editing->GetCurrentResType() : nullptr;
  if (!type || !manager || index < 0) return;
  auto* album = reinterpret_cast<CKVAlbum*>(albumList_->GetItemData(index));
  if (!album) return;
  if (type->IsSpecialAlbum(album)) {
    kv::ShowMessage(kStrStandardAlbum, kv::MB_OK);
    return;
  }
  // The number is always 1, since one entry is deleted at a time; the name is that of the type,
  // not of the album.
  const std::string question = kv::Format(kv::LoadString(kStrDeleteAlbum).c_str(), 1, type->GetName().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  // Items of the program's own data are used by templates: their album stays.
  if (!CategAuthoringMode() && album->HasRelativeObj()) {
    kv::ShowMessage(kStrAlbumHasBaseItems, kv::MB_OK);
    return;
  }
  // The entry leaves the list only after the manager has deleted the album; if it refuses, list
  // and selection stay unchanged.
  if (!manager->DeleteAlbum(album)) return;
  albumList_->DeleteItem(index);
  // The entry that moves up is selected. Deleting index 2 of three gives min(2, 1) = 1, and
  // deleting the only one gives -1, which SelectEntry ignores.
  SelectEntry(albumList_, std::min(index, albumList_->GetItemCount() - 1));
  albumList_->UpdateScrollBar();
}

void CCategWnd::GoBack() {
  CMainWnd* main = Main();
  if (!main || !g_pInterfaceMgr) return;
  struct BackStep {
    app_mode previous;
    int button;
    void (CMainWnd::*command)();
  };
  // Maps the mode to return to onto its navigation button and the command that opens it. A
  // previous mode without a row here makes the back button do nothing.
  static const BackStep kSteps[] = {
      {APPMODE_SELECT_TYPE, CMainWnd::kNavType, &CMainWnd::OnGoToMainScreen},
      {APPMODE_SELECT_TEMPLATE, CMainWnd::kNavTemplate, &CMainWnd::OnGoToTemplates},
      {APPMODE_SELECT_FAMILY, CMainWnd::kNavFamily, &CMainWnd::OnGoToFamilies},
      {APPMODE_WIZARD, CMainWnd::kNavWizard, &CMainWnd::OnGoToWizard},
      {APPMODE_EDIT_PROJECT, CMainWnd::kNavProject, &CMainWnd::OnGoToEditProject},
  };
  // Read before any command runs, because changing the mode changes the history as well.
  const app_mode previous = g_pInterfaceMgr->GetPreviousMode();
  std::vector<app_mode>& history = g_pInterfaceMgr->GetModeHistory();
  // Five entries become three; with fewer than two the history ends up empty instead of the size
  // wrapping below zero.
  auto forgetTwoSteps = [&history] { history.resize(history.size() >= 2 ? history.size() - 2 : 0); };
  auto selectButton = [main](int id) {
    if (auto* radio = dynamic_cast<CXMLAniRadioButton*>(main->FindChildById(id))) radio->Select();
  };
  // Back from the wizard to project editing: a variant the wizard made may go into the
  // project; without one, or when the user declines, editing shows as it was left.
  if (previous == APPMODE_EDIT_PROJECT && g_pInterfaceMgr->GetAppMode() == APPMODE_WIZARD) {
    auto* wizard = CategGroupOf<CSelWizardGroupWnd>(main, CMainWnd::kGroupSelWizard);
    // With no wizard running there is nothing to load, so the question is skipped and the answer
    // counts as no.
    const int answer = wizard && wizard->IsWizardRunning()
                           ? kv::ShowMessage(kStrLoadVariant, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION)
                           : IDNO;
    // Cancel stays in the wizard with mode and history untouched. Yes passes both tests and
    // reaches the table below, where OnGoToEditProject makes the change.
    if (answer == IDCANCEL) return;
    if (answer == IDNO) {
      // Declining sets the mode directly and does not go through OnGoToEditProject.
      selectButton(CMainWnd::kNavProject);
      g_pInterfaceMgr->SetAppMode(APPMODE_EDIT_PROJECT);
      main->UpdateLayoutForMode();
      forgetTwoSteps();
      return;
    }
  }
  for (const BackStep& step : kSteps) {
    if (step.previous != previous) continue;
    (main->*step.command)();
    // The command may end without reaching the wanted mode. History and buttons are then left
    // alone, so that they still match the screen shown.
    if (g_pInterfaceMgr->GetAppMode() != previous) return;
    // The move back is no step forward: it leaves no trace in the history.
    forgetTwoSteps();
    selectButton(step.button);
    return;
  }
}
