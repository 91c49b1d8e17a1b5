/*
 * Shows the current project's pages as an icon list and lets the user pick or reorder them.
 * CreateControlFromNode makes the list, OnCreate sets it up, and RefreshSheets fills it, again
 * after each move. A list notification starts a drag, WindowProc follows the captured mouse, and
 * on release EndDrag runs before MoveDraggedPage changes the project. An entry's index doubles as
 * the page index given to the project and the group window, so both must keep the same order.
 */
#include "shell/editing/PageLayoutWnd.h"

#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Resources.h"
#include "shell/app/PavrinoApp.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "ui/XMLListCtrl.h"

IMPLEMENT_DYNAMIC(CPageLayoutWnd, CToolWnd)

namespace {

// The height of an entry: the 24-pixel picture, its title below and some air.
constexpr int kEntryHeight = 52;
// The list styles of report rows drawn by the owner.
constexpr DWORD kReportStyles = LVS_REPORT | LVS_OWNERDRAWFIXED;

enum : unsigned { kStrPage = 422, kStrTitlePage = 494, kStrTitlePageStays = 532 };

const kv::StringEntry kPageLayoutStrings[] = {
    {kStrPage, "Seite %d"},
    {kStrTitlePage, "Titelseite"},
    {kStrTitlePageStays, "Die Titelseite kann nicht verschoben werden."},
};
const kv::StringRegistrar kPageLayoutStringRegistrar(kPageLayoutStrings);

CBaseProject* LayoutProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetCurrentProject() : nullptr;
}

}  // namespace

CPageLayoutWnd::~CPageLayoutWnd() = default;

CWnd* CPageLayoutWnd::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  if (!element || !kv::EqualsNoCase(GetTagName(element), "list") || kv::skin::IntAttr(element, "id", 0) != kListId)
    return CToolWnd::CreateControlFromNode(element, asChild);
  // A list's view is chosen when the list is made: the page list is made as icons.
  auto* list = new CXMLListCtrl;
  list->SetRowHeight(kv::skin::IntAttr(element, "rowheight", 0));
  list->SetSkinNode(element);
  // Clearing LVS_REPORT leaves LVS_ICON, whose value is 0. Until AdoptControl takes the list over,
  // this function owns it and must delete it when creation fails.
  if (!list->Create(CXMLListCtrl::kStyle & ~kReportStyles, kv::skin::RectAttr(element), this, UINT(kListId))) {
    delete list;
    return nullptr;
  }
  AdoptControl(list, element, nullptr, true);
  return list;
}

int CPageLayoutWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  list_ = dynamic_cast<CXMLListCtrl*>(FindChildById(kListId));
  // Without the list the window still opens; the other methods test list_ before they use it.
  if (!list_) return 0;
  CRect client;
  list_->GetClientRect(&client);
  list_->SetTextBkColor(RGB(142, 160, 176));
  list_->SetTextColor(RGB(255, 255, 255));
  // One entry below the other, each as high as its picture and a line of title.
  list_->SetIconSpacing(client.Width() - 10, kEntryHeight);
  list_->InsertColumn(0, "Column1", LVCFMT_LEFT, client.Width() - 5);
  // Neither report rows nor drawn by the owner: icons with their titles below.
  list_->ModifyStyle(kReportStyles, 0);
  images_ = std::make_unique<CImageList>();
  if (images_->Create(24, 24, ILC_COLOR16 | ILC_MASK, 0, 1)) {
    // Pixels in RGB(0, 128, 128) become transparent. If the bitmap is not loaded, the list still
    // gets the image list, only empty.
    if (std::unique_ptr<CBitmap> icons = kv::LoadBitmapResource(unsigned(kIconsBitmap)))
      images_->Add(icons.get(), RGB(0, 128, 128));
    list_->SetImageList(images_.get(), LVSIL_NORMAL);
  }
  RefreshSheets();
  return 0;
}

void CPageLayoutWnd::OnNcDestroy() {
  // A running drag holds the mouse capture and a picture on the screen, so it ends first. The
  // group window's pointer is cleared only if it still points here, so that another layout window
  // stays registered.
  if (dragging_) EndDrag();
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  if (group && group->GetPageLayoutWnd() == this) group->SetPageLayoutWnd(nullptr);
  list_ = nullptr;
  CToolWnd::OnNcDestroy();
}

void CPageLayoutWnd::RefreshSheets() {
  if (!list_) return;
  list_->ClipScrollBars(SB_BOTH, 0);
  list_->DeleteAllItems();
  if (CBaseProject* project = LayoutProject())
    for (const auto& page : project->GetPageList()) {
      // The entries so far, which is also this page's index. Three pages with unit 0 on the first
      // read "Titelseite", "Seite 2", "Seite 3"; with another unit the first reads "Seite 1".
      const int count = list_->GetItemCount();
      // Only the first page can be the title page: books whose pages all share unit 0
      // still count their inner pages.
      const std::string title = count == 0 && page->GetUnitId() == 0 ? kv::LoadString(kStrTitlePage)
                                                       : kv::Format(kv::LoadString(kStrPage).c_str(), count + 1);
      // Pictures alternate: entry 0 gets picture 1, entry 1 picture 0. The item data is a plain
      // pointer and does not keep the page alive.
      const int index = list_->InsertItem(count, title, count % 2 == 0 ? 1 : 0);
      if (index >= 0) list_->SetItemData(index, uintptr_t(page.get()));
    }
  list_->UpdateScrollBar();
}

bool CPageLayoutWnd::BeginDrag(int index, CPoint listClient) {
  if (!list_ || index < 0 || index >= list_->GetItemCount()) return false;
  // Only the index is tested, so the first entry stays put even when its title reads "Seite 1".
  if (index == 0) {
    kv::ShowMessage(kStrTitlePageStays, kv::MB_OK);
    return false;
  }
  draggedIndex_ = index;
  POINT upLeft{};
  // The drag also runs without a picture. The null window passed to DragEnter makes the picture's
  // positions screen coordinates, which WindowProc relies on for DragMove.
  dragImage_.reset(list_->CreateDragImage(index, &upLeft));
  if (dragImage_ && dragImage_->BeginDrag(0, CPoint(8, 8))) {
    CPoint screen = listClient;
    list_->ClientToScreen(&screen);
    CImageList::DragEnter(nullptr, screen);
  }
  dragging_ = true;
  SetCapture();
  return true;
}

// Leaves draggedIndex_ as it is, because MoveDraggedPage runs afterwards and still needs it.
void CPageLayoutWnd::EndDrag() {
  dragging_ = false;
  if (GetCapture() == this) ReleaseCapture();
  if (dragImage_) {
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    dragImage_.reset();
  }
}

void CPageLayoutWnd::MoveDraggedPage(CPoint listClient) {
  CBaseProject* project = LayoutProject();
  if (!list_ || !project) return;
  const int drop = listClient.y + list_->GetScrollPos(SB_VERT);
  // The nearest entry above the drop point; the title page is never a target.
  int target = -1;
  int nearest = 0;
  // With entries 1 to 3 at 52, 104 and 156 and a drop at 120, entry 3 is skipped, entry 2 is 16
  // away and entry 1 is 68 away: the target is 2. A drop at 40 finds no target and changes
  // nothing.
  for (int i = list_->GetItemCount() - 1; i >= 1; --i) {
    POINT pos{};
    if (!list_->GetItemPosition(i, &pos) || pos.y >= drop) continue;
    if (target < 0 || drop - pos.y < nearest) {
      target = i;
      nearest = drop - pos.y;
    }
  }
  if (target < 0) return;
  project->MovePage(draggedIndex_, target);
  project->SetModified(true);
  if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent()) group->SetCurrentPage(target);
  RefreshSheets();
}

BOOL CPageLayoutWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && list_ && header->idFrom == UINT_PTR(kListId)) {
    if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
      const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
      if (activate->iItem >= 0)
        if (CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent()) group->SetCurrentPage(activate->iItem);
      if (result) *result = 0;
      return TRUE;
    }
    if (header->code == LVN_BEGINDRAG) {
      const auto* drag = reinterpret_cast<const NMLISTVIEW*>(lParam);
      BeginDrag(drag->iItem, CPoint(drag->ptAction.x, drag->ptAction.y));
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CToolWnd::OnNotify(wParam, lParam, result);
}

LRESULT CPageLayoutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (dragging_ && list_ && message == WM_MOUSEMOVE) {
    // GET_X_LPARAM keeps the sign: under capture, positions left of or above the window are
    // negative.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(&point);
    if (dragImage_) CImageList::DragMove(point);
    list_->ScreenToClient(&point);
    CRect client;
    list_->GetClientRect(&client);
    // Near the ends the list scrolls on by one step, redrawn without the picture.
    if ((point.y < 0 && list_->GetScrollPos(SB_VERT) > 0) || point.y > client.Height()) {
      // One mouse message scrolls one step, so a mouse held still does not scroll on.
      if (dragImage_) CImageList::DragShowNolock(FALSE);
      list_->Scroll(CSize(0, point.y < 0 ? -1 : 1));
      list_->UpdateScrollBar();
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      if (dragImage_) CImageList::DragShowNolock(TRUE);
    }
  } else if (dragging_ && message == WM_LBUTTONUP) {
    // The drag ends wherever the button is released, but the page moves only if the list itself
    // lies under the pointer.
    EndDrag();
    CPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(&screen);
    if (list_ && CWnd::WindowFromPoint(screen) == list_) {
      CPoint point = screen;
      list_->ScreenToClient(&point);
      MoveDraggedPage(point);
    }
  }
  return CToolWnd::WindowProc(message, wParam, lParam);
}
