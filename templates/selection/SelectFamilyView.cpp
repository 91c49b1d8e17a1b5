/*
 * Builds one thumbnail per template path of a family or of an occasion entry's own list, and
 * passes double-clicks and most menu commands on to the main window. The fill handles window
 * events after each item, so other methods of the view can run while ShowFamily is still in its
 * loop; the shared fill state and a generation number tell the loop when to give up. The pane
 * supplies the progress, the selection text and the family that takes over properties.
 */
#include "templates/selection/SelectFamilyView.h"

#include "albums/KVObjMgr.h"
#include "albums/Occasion.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/ui/Menu.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewTpl.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CSelectFamilyView, CThumbnailView)

namespace {
constexpr COLORREF kTemplateBackground = RGB(198, 198, 198);

const std::vector<MenuItemTemplate> kFamilyViewMenu = {
    {MF_POPUP,
     0,
     "Vorlage",
     {
         {MF_STRING, CSelectFamilyView::kCmdEdit, "Bearbeiten"},
         {MF_STRING, CSelectFamilyView::kCmdDuplicate, "Duplizieren"},
         {MF_STRING, CSelectFamilyView::kCmdDelete, "Löschen"},
         {MF_STRING, CSelectFamilyView::kCmdMakeMaster, "Zur Master-Vorlage machen"},
         {MF_STRING, CSelectFamilyView::kCmdSameProperties, "Use same document properties for whole family"},
         {MF_STRING, CSelectFamilyView::kCmdProperties, "Eigenschaften"},
     }},
};
// Statics of one source file are built in the order of their definition, so the menu has to stay
// above this registration, which takes it as an argument.
const kv::MenuTemplateRegistration kFamilyViewMenuRegistration(CSelectFamilyView::kContextMenu, kFamilyViewMenu);
}  // namespace

// One state serves every instance of this class, so a fill running in one view makes ShowFamily
// refuse in another as well.
CThumbnailView::FillState& CSelectFamilyView::SharedState() {
  static FillState state;
  return state;
}

CSelectFamilyView::CSelectFamilyView(CSelectionHost* host) : CThumbnailView(host, SharedState(), 0) {
  EnablePreviewTip(true);
}

CSelectFamilyView::~CSelectFamilyView() = default;

bool CSelectFamilyView::ShowFamily(CObject* object, int page, bool backSide) {
  if (state_.running) return false;
  auto* family = dynamic_cast<CXmlTplFamily*>(object);
  auto* entry = dynamic_cast<COccTplFamily*>(object);
  if (!family && !entry) return false;
  // An occasion entry reaches its category only through the family it finds; without one the
  // category stays null and the items below are made without a project.
  CXmlTplFamily* named = family ? family : entry->FindFamily();
  CKVCategory* category = named ? named->GetCategory() : nullptr;
  // The list is copied: the family may change while events are handled.
  const StringList paths = family ? family->GetTemplateList() : entry->GetCustomTemplateList();

  ClearForFill();
  const int count = int(paths.size());
  CSelectionPane* progress = family ? pane_ : nullptr;
  if (progress) progress->BeginProgress(count);
  const unsigned generation = BeginFill();
  WaitCursor wait;
  const HWND hwnd = GetSafeHwnd();
  const bool guides = host_ && host_->IsShowGuideObjects();
  const CPictureInfo* overlay = category ? category->GetOverlayPicture() : nullptr;
  CKVObjMgr* manager = CKVObjMgr::Instance();
  int nextId = 1;
  for (const std::string& path : paths) {
    if (state_.finished) break;
    // A family resolves its own paths. An entry's path goes through the object manager with the
    // category's project type, and stays as listed when the manager or the category is missing.
    const std::string fullPath =
        family ? family->GetFullPath(path)
               : (manager && category ? manager->GetTemplateFilePath(path, category->GetPrjType(), false) : path);
    std::unique_ptr<CXmlProject> project =
        category ? kv::templates::LoadTemplateProject(*category, fullPath, path) : nullptr;
    // The item takes over the released project, which may be null; the path gets its place in the
    // view all the same.
    auto item = std::make_unique<CPreviewTpl>(project.release(), nextId++);
    if (progress) progress->SetProgress(nextId);
    item->CreatePreviewBitmap(kTemplateBackground, page, backSide ? 1 : 0, guides, overlay);
    CPreviewObj* added = item.get();
    AppendItem(std::move(item));
    // The first item is selected and its size fixes the layout for the whole list: with 5 paths
    // FixLayout runs once, with 5, before the other four items exist.
    if (items_.size() == 1) {
      SelectItem(added);
      if (!FixLayout(added->GetSize(), count, count)) {
        state_.running = false;
        if (progress) progress->EndProgress();
        return true;
      }
    }
    PlaceAndShow(int(items_.size()) - 1);
    // Handling events may destroy the window or let another fill take the view, so a false result
    // leaves at once without touching any member.
    if (!PumpFill(hwnd, state_, generation)) return true;
  }
  if (state_.running) EndFill();
  if (progress) progress->EndProgress();
  return true;
}

CXmlProject* CSelectFamilyView::GetSelectedItem() const { return dynamic_cast<CXmlProject*>(GetSelectedObject()); }

void CSelectFamilyView::RefreshPreviews(int page, bool backSide) {
  WaitCursor wait;
  const HWND hwnd = GetSafeHwnd();
  const bool guides = host_ && host_->IsShowGuideObjects();
  // Ids are collected first because the event handling in the loop may remove items; an item that
  // is gone by its turn is skipped.
  std::vector<int> ids;
  for (const auto& item : items_) ids.push_back(item->GetId());
  for (int id : ids) {
    auto* item = dynamic_cast<CPreviewTpl*>(FindItemById(id));
    if (!item) continue;
    auto* project = dynamic_cast<CXmlProject*>(item->GetObject());
    auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
    item->CreatePreviewBitmap(kTemplateBackground, page, backSide ? 1 : 0, guides,
                              category ? category->GetOverlayPicture() : nullptr);
    InvalidateItem(item);
    if (hwnd) UpdateWindow();
    kv::PumpUiEventsDroppingClose();
    if (hwnd && !::IsWindow(hwnd)) return;
  }
}

void CSelectFamilyView::OnSelectionChanged(CPreviewObj* item, bool selected) {
  if (pane_) pane_->ShowSelectionText(item, selected);
}

void CSelectFamilyView::OnLButtonDblClk(UINT flags, CPoint point) {
  // Events are handled during a fill, so a double-click can arrive in the middle of one; the fill
  // is stopped before the project is opened.
  StopFilling();
  ClickMainButton(kNavProject, true);
  CThumbnailView::OnLButtonDblClk(flags, point);
}

void CSelectFamilyView::OnContextMenu(CWnd* /*wnd*/, CPoint screenPoint) {
  if (kv::GetProductServices().IsAuthoringMode()) TrackContextMenu(kContextMenu, screenPoint);
}

BOOL CSelectFamilyView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case kCmdEdit: ClickMainButton(kNavProject, true); return TRUE;
    // Copying, deleting and promoting a template are the main window's; so are the
    // properties, which it hands to the pane of the mode.
    case kCmdDuplicate:
    case kCmdDelete:
    case kCmdDeleteKey:
    case kCmdMakeMaster: SendMainCommand(id); return TRUE;
    case kCmdProperties: SendMainCommand(kMainPropertiesCommand); return TRUE;
    case kCmdSameProperties: {
      CXmlProject* selected = GetSelectedItem();
      if (!selected) {
        kv::ShowMessage(IDS_CHOOSE_TEMPLATE_FIRST, kv::MB_OK);
        return TRUE;
      }
      // Only a family can take the properties: when the pane's current item is something else,
      // such as an occasion entry, the cast gives null and the command does nothing.
      if (auto* family = pane_ ? dynamic_cast<CXmlTplFamily*>(pane_->GetCurrentItem()) : nullptr)
        family->ApplyProperties(selected);
      return TRUE;
    }
    default: return CThumbnailView::OnCommand(wParam, lParam);
  }
}
