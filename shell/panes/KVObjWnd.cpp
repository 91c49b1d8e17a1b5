/*
 * Shows the items of an album as a paged grid of small windows and applies a clicked item to the
 * page being edited. The frame passes an album to the grid or, if it holds texts, to the text
 * list, and turns button commands into calls on whichever is shown. Paging calls return a bit
 * mask, from which the frame enables its buttons. A click loads the item, selects its window and
 * only then changes the selected page object, runs an undoable command or starts a drag. The drop
 * later finds the item through that selection, so the order matters.
 */
#include "shell/panes/KVObjWnd.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "albums/AlbumKinds.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/CounterType.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/ItemPreview.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/LayoutAlbum.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/ResourceInfoDlg.h"
#include "albums/ResType.h"
#include "albums/StencilItems.h"
#include "albums/TextAlbum.h"
#include "albums/UserData.h"
#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/panes/KVTextContainerWnd.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/TemplatesView.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "ui/XMLProgressCtrl.h"
#include "undo/AppearanceCommands.h"
#include "undo/ItemCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CKVObjWnd, CXMLDibWnd)
IMPLEMENT_DYNAMIC(CKVObjContainerWnd, CXMLDibWnd)
IMPLEMENT_DYNAMIC(CKVObjFrameWnd, CXMLDibWnd)

namespace {

enum : unsigned { kStrDeleteItem = 62018, kStrDeleteFiles = 394, kStrBaseItem = 65520, kStrUnreadableTemplate = 22 };
// The four counter names must keep consecutive ids: DrawItemWindow adds the counter's kind, 0 to
// 3, to 65527. Kind 2 gives 65529, "Zähler Datum".
const kv::StringEntry kKVObjWndStrings[] = {
    {kStrDeleteItem, "Sie möchten das Objekt (die Objekte) %d aus dem Archiv '%s' löschen. Sind Sie sicher?"},
    {kStrDeleteFiles, "Möchten Sie die Datei(en) von Ihrer Festplatte löschen?"},
    {kStrBaseItem,
     "Diese Ressource kann nicht gelöscht werden, da diese zum Basisumfang gehört und ansonsten Vorlagen ggf. nicht "
     "mehr funktionieren würden."},
    {65527, "Zähler ganze Zahl"},
    {65528, "Zähler dezimal"},
    {65529, "Zähler Datum"},
    {65530, "Zähler Buchstabe"},
    {20, "Für diese Ressource ist keine Detailinfo verfügbar."},
    {669, "Für dieses Layout sind keine weiteren Informationen vorhanden."},
    {kStrUnreadableTemplate, "Die Vorlage %s kann nicht gelesen werden!"},
};
const kv::StringRegistrar kKVObjWndStringRegistrar(kKVObjWndStrings);

// Resource types whose albums take no files of the user.
enum : int { kItemResUserData = 9, kItemResTexts = 12, kItemResLayouts = 15 };
// A COLORREF holds blue, green and red from the high byte down, so red alone fills the low byte.
constexpr COLORREF kMarkRed = 0x000000FF;
// An item window's child id is this base plus the index passed to MakeObjWnd; the album's first
// item gets 1000, its fourth 1003.
constexpr int kItemWindowIdBase = 1000;

CMainWnd* ItemsMain() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

// Null while there is no interface manager, no main window or no pane of that class, so callers
// test the result each time instead of keeping it.
CEditTplProjGroupWnd* EditingGroup() {
  CMainWnd* main = ItemsMain();
  return main ? dynamic_cast<CEditTplProjGroupWnd*>(main->GetGroupWnd(CMainWnd::kGroupEditProject)) : nullptr;
}

// The wizard's view marks its target with a blinking outline once an item of the
// wizard's own item pane is chosen.
void StartWizardOutline(const CWnd* frame) {
  CMainWnd* main = ItemsMain();
  auto* wizard = main ? dynamic_cast<CSelWizardGroupWnd*>(main->GetGroupWnd(CMainWnd::kGroupSelWizard)) : nullptr;
  // The wizard's own item pane is found by comparing frames: the same grid code runs in the
  // editing pane, and a choice there must not start the wizard's animation.
  if (!frame || !wizard || wizard->FindMember<CKVObjFrameWnd>() != frame) return;
  if (CSelectWizardView* view = wizard->GetSelectView(); view && ::IsWindow(view->GetSafeHwnd()))
    view->StartAnimation();
}

bool PaneAuthoringMode() {
  CKVObjMgr* manager = CKVObjMgr::Instance();
  return manager && manager->IsAuthoringMode();
}

// A clone of the item as its own kind; the caller owns it.
template <class Item>
std::unique_ptr<Item> CloneItem(const CKVObj* item) {
  // The copy has an owner from the start, so a clone that turns out to be of another kind is
  // deleted on the early return. A null item gives a null result.
  std::unique_ptr<CKVObj> copy(item ? item->Clone() : nullptr);
  auto* typed = dynamic_cast<Item*>(copy.get());
  if (!typed) return nullptr;
  // Ownership passes on only after the cast has succeeded; without the release both pointers would
  // delete the same object.
  copy.release();
  return std::unique_ptr<Item>(typed);
}

// Centred text with word wrap in a small Arial face.
void DrawCentredText(CDC* dc, const std::string& text, const CRect& rect, COLORREF color, int height = -10) {
  // A negative height asks for the character height, a positive one for the cell height that
  // includes the leading. The missing-file mark uses a positive one.
  CFont font;
  font.CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* old = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(color);
  // DrawText wants a rectangle it may write to, so it gets a copy and the caller's stays as it
  // was.
  CRect box = rect;
  dc->DrawText(text, &box, DT_CENTER | DT_WORDBREAK);
  // The old font goes back before `font` leaves the scope, because a GDI object must not be
  // deleted while a device context still has it selected. The other drawing code here restores its
  // pens, brushes and fonts for the same reason.
  dc->SelectObject(old);
}

}  // namespace

// ---- helpers of the editing pane ----------------------------------------------------------

namespace kv::shell {

// Null in every mode but project editing, which is how a click on an item elsewhere selects it
// without touching a project.
CTemplatesView* EditingViewForItems() {
  if (GetCurrentAppMode() != APPMODE_EDIT_PROJECT) return nullptr;
  CEditTplProjGroupWnd* group = EditingGroup();
  return group ? group->GetTemplatesView() : nullptr;
}

// Keys pressed while the focus is in the item pane reach the editing view this way. The message's
// LPARAM is put together again from its halves: the repeat count in the low word, the flags in the
// high word. The application mode is not asked, only whether the view's window exists.
void ForwardKeyToEditingView(UINT vk, UINT repeat, UINT flags) {
  CEditTplProjGroupWnd* group = EditingGroup();
  CTemplatesView* view = group ? group->GetTemplatesView() : nullptr;
  if (view && ::IsWindow(view->GetSafeHwnd())) view->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, flags));
}

}  // namespace kv::shell

// ---- item window -------------------------------------------------------------------------

CKVObjWnd::~CKVObjWnd() {
  // The window gives its item back through the manager, not by delete. Code that has lost the
  // item, or must leave it with the album, sets item_ to null before the window goes.
  if (item_) CKVObjMgr::ReleaseItem(item_);
}

// Takes the pointer over and gives back the one held before. Setting the same item again must do
// nothing, since the window would otherwise release the item it goes on using.
void CKVObjWnd::SetObj(CKVObj* item) {
  if (item_ == item) return;
  if (item_) CKVObjMgr::ReleaseItem(item_);
  item_ = item;
}

// User fields, counters, colours, fonts and layouts do not count as missing, whatever path they
// report. For the other kinds an empty path counts as missing, and so does a path the file system
// cannot query, because the error_code form of exists returns false then instead of throwing.
bool CKVObjWnd::IsFileMissing() const {
  if (!item_ || dynamic_cast<CUserData*>(item_) || dynamic_cast<CCounterType*>(item_) ||
      dynamic_cast<CColorKVObj*>(item_) || dynamic_cast<CFontKVObj*>(item_) || dynamic_cast<CKVLayout*>(item_))
    return false;
  CKVObjMgr* manager = CKVObjMgr::Of(item_);
  const std::string path = manager ? manager->GetObjFilePath(item_) : item_->GetFilePath();
  std::error_code error;
  return path.empty() || !std::filesystem::exists(std::filesystem::u8path(path), error);
}

// Scales the item, up or down, until it fits into half the page in both directions, and returns
// half of that size. An item of 100 x 100 on a page of 800 x 400 has the factors 4 and 2; the
// smaller one makes it 200 x 200, so the result is 100 x 100. An item without extent gives 0 x 0,
// and so does a page size of zero.
CSize CKVObjWnd::DropHalfSize(const CSize& item, const CSize& page) {
  if (item.cx < 1 || item.cy < 1) return CSize(0, 0);
  const double scale = std::min(double(page.cx) / item.cx / 2.0, double(page.cy) / item.cy / 2.0);
  return CSize(int(item.cx * scale / 2.0), int(item.cy * scale / 2.0));
}

int CKVObjWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  const XmlElement& node = GetSkinNode();
  const int left = kv::skin::CoordAttr(node, "innerleft", 0);
  const int top = kv::skin::CoordAttr(node, "innertop", 0);
  inner_ = CRect(left, top, left + kv::skin::CoordAttr(node, "innerwidth", 0),
                 top + kv::skin::CoordAttr(node, "innerheight", 0));
  // The file is looked for once, here, and painting uses the stored answer. The item must
  // therefore be set before the window is created, as MakeObjWnd does.
  missing_ = IsFileMissing();
  return 0;
}

void CKVObjWnd::DrawSelection(CDC* dc) const {
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, 3, kMarkRed);
  CPen* oldPen = dc->SelectObject(&pen);
  auto* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
  dc->Rectangle(&client);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Paints from back to front: the skin zone, what the item's kind draws itself, the thumbnail, the
// mark for a missing file and the selection frame. The last two must stay last, or a thumbnail
// would cover them.
void CKVObjWnd::DrawItemWindow(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The highlighted look while the mouse is over the item.
  if (GetZoneCount() > 1) current_ = hover_ ? 1 : 0;
  DrawZone(dc, client);
  CRect r = inner_;
  if (auto* field = dynamic_cast<CUserData*>(item_)) {
    if (field->IsComposite())
      DrawCentredText(dc, "\n" + field->GetName(), r, RGB(200, 0, 0));
    else
      field->DrawPreview(dc, r);
  } else if (auto* font = dynamic_cast<CFontKVObj*>(item_)) {
    CFont face;
    // The font's title serves as the face name, so the sample letters appear in the font that the
    // item offers.
    face.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, font->GetTitle());
    CFont* old = dc->SelectObject(&face);
    dc->SetBkMode(TRANSPARENT);
    // The two lines start at a quarter and at half of the inner area's bottom coordinate, counted
    // from the window's top edge. With a bottom of 80, "ABC" starts at 20 and "abc" at 40.
    CRect upper(r.left + 2, r.bottom / 4, r.right - 2, r.bottom);
    CRect lower(r.left, r.bottom / 2, r.right, r.bottom);
    dc->DrawText("ABC", &upper, DT_CENTER | DT_WORDBREAK);
    dc->DrawText("abc", &lower, DT_CENTER | DT_WORDBREAK);
    dc->SelectObject(old);
  } else if (auto* color = dynamic_cast<CColorKVObj*>(item_)) {
    CBrush brush(COLORREF(color->GetColor()));
    CBrush* old = dc->SelectObject(&brush);
    dc->Rectangle(&r);
    dc->SelectObject(old);
  } else if (auto* counter = dynamic_cast<CCounterType*>(item_)) {
    const int kind = counter->GetKind();
    // A kind outside 0 to 3 gets an empty name instead of reading some other string.
    const std::string name = kind >= 0 && kind <= 3 ? kv::LoadString(unsigned(65527 + kind)) : std::string();
    DrawCentredText(dc, "\n" + name, r, RGB(0, 0, 0));
  }
  if (CPictureInfo* thumbnail = item_ ? item_->GetThumbnail() : nullptr;
      thumbnail && thumbnail->IsValid() && thumbnail->GetHeight() > 0 && r.Height() > 0)
    kv::albums::DrawPictureFitted(dc, *thumbnail, r);
  if (missing_) {
    const CRect mark(inner_.right - 15, inner_.bottom - 15, inner_.right, inner_.bottom);
    CBrush brush(kMarkRed);
    CPen pen(PS_SOLID, 1, kMarkRed);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Ellipse(&mark);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    CRect text = mark;
    dc->DrawText("!", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
  }
  if (selected_) DrawSelection(dc);
}

void CKVObjWnd::OnPaint() {
  CPaintDC dc(this);
  DrawItemWindow(&dc);
}

void CKVObjWnd::OnMouseMove(UINT flags, CPoint point) {
  // A request for WM_MOUSELEAVE holds for one leave only, and tracking_ keeps further moves from
  // repeating it. If the request fails, the flag stays false and the next move tries again.
  if (!tracking_) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    if (TrackMouseEvent(&track)) {
      tracking_ = true;
      Invalidate(FALSE);
    }
  }
  hover_ = true;
  CXMLDibWnd::OnMouseMove(flags, point);
}

void CKVObjWnd::OnMouseLeave() {
  // Invalidate only marks the window for painting. The paint comes later and sees hover_ already
  // false, so setting the flags afterwards does no harm.
  Invalidate(FALSE);
  // The system has ended the tracking with this message; the flag must fall so that the next move
  // asks for it again.
  tracking_ = false;
  hover_ = false;
}

void CKVObjWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  kv::shell::ForwardKeyToEditingView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

CKVObjContainerWnd* CKVObjWnd::Container() const { return dynamic_cast<CKVObjContainerWnd*>(GetParent()); }

void CKVObjWnd::OnLButtonDown(UINT flags, CPoint point) {
  CXMLDibWnd::OnLButtonDown(flags, point);
  if (!item_) return;
  // Data comes first, because ApplyToProject reads the picture's size from the item, and a picture
  // without a width or height starts no drag.
  if (auto* photo = dynamic_cast<CPictureKVObj*>(item_))
    photo->LoadPicture(false);
  else if (!item_->IsDataLoaded())
    if (CKVObjMgr* manager = CKVObjMgr::Of(item_)) manager->LoadObjData(item_);
  // The selection must be set before the item is applied: a drag begun there ends in a drop that
  // asks the visible pane for its selected item.
  if (CKVObjContainerWnd* grid = Container()) grid->SelectObjWnd(this);
  if (CTemplatesView* view = kv::shell::EditingViewForItems()) ApplyToProject(*view, false);
}

void CKVObjWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  CXMLDibWnd::OnLButtonDblClk(flags, point);
  // A background chosen twice stays with the project as a lasting item.
  if (!selected_ || !dynamic_cast<CBackgroundKVObj*>(item_)) return;
  // The first click of the pair has already applied the background through OnLButtonDown. This
  // second call differs in leaving the copy's persistence as the clone has it.
  if (CTemplatesView* view = kv::shell::EditingViewForItems()) ApplyToProject(*view, true);
}

// Chooses by the item's kind. Backgrounds and frames go to the current sheet as undo commands; the
// other kinds mostly change the one selected object if it matches, or start a drag. Album items
// that can be changed or released later are cloned first, so the project does not share them; user
// fields and counters are handed over as they are.
void CKVObjWnd::ApplyToProject(CTemplatesView& view, bool persistentBackground) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  // Null unless exactly one object is selected. With two pictures selected, a clicked photo
  // therefore starts a drag and replaces neither of them.
  CDrawObj* single = view.GetSelectedCount() == 1 ? view.GetFirstSelected() : nullptr;
  auto pageSize = [] {
    CXmlPage* page = CTemplatesView::GetCurrentPage();
    return page ? page->GetSize() : CSize(0, 0);
  };
  if (auto* background = dynamic_cast<CBackgroundKVObj*>(item_)) {
    // Both are needed: the sheet is what the command changes, and the undo manager is what runs
    // it. Without either one the click only selects the item.
    if (!sheet || !g_pUndoManager) return;
    std::unique_ptr<CBackgroundKVObj> copy = CloneItem<CBackgroundKVObj>(background);
    if (!copy) return;
    if (!copy->IsDataLoaded()) copy->LoadData();
    // A plain background clicked once is the project's own copy only.
    if (!dynamic_cast<CDPBackgroundKVObj*>(background) && !persistentBackground) copy->SetPersistent(false);
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgImageCommand>(
        sheet, std::make_unique<CDrawBackground>(std::unique_ptr<kv::BackgroundItem>(copy.release()))));
    view.Invalidate(FALSE);
  } else if (auto* frame = dynamic_cast<CQFFrameKVObj*>(item_)) {
    if (!sheet || !g_pUndoManager) return;
    std::unique_ptr<CQFFrameKVObj> copy = CloneItem<CQFFrameKVObj>(frame);
    if (!copy) return;
    if (!copy->IsDataLoaded()) copy->LoadData();
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CFrameCommand>(sheet, std::move(copy)));
    view.Invalidate(FALSE);
  } else if (auto* clipart = dynamic_cast<CClipartKVObj*>(item_)) {
    if (dynamic_cast<CDrawClipart*>(single)) {
      view.SetClipartToSelectedObject(CloneItem<CClipartKVObj>(clipart));
      return;
    }
    const CSize size = clipart->GetPictureSize();
    if (size.cx < 1 || size.cy < 1) return;
    const CSize half = DropHalfSize(size, pageSize());
    // The last two arguments are half the width and half the height, as DropHalfSize returns them.
    // The outline branch halves its size itself, and user fields and counters pass fixed values.
    view.BeginDrag(3, half.cx, half.cy);
  } else if (auto* stencil = dynamic_cast<CStencilKVObj*>(item_)) {
    // Stencils have no drag: without a single selected picture nothing happens. Mats behave
    // likewise but accept a single object of any kind.
    if (dynamic_cast<CDrawPicture*>(single)) view.SetStencilToSelectedObject(CloneItem<CStencilKVObj>(stencil));
  } else if (auto* mat = dynamic_cast<CMatKVObj*>(item_)) {
    if (single) view.SetMatToSelectedObject(CloneItem<CMatKVObj>(mat));
  } else if (auto* photo = dynamic_cast<CPictureKVObj*>(item_)) {
    if (dynamic_cast<CDrawPicture*>(single)) {
      std::unique_ptr<CPictureKVObj> copy = CloneItem<CPictureKVObj>(photo);
      // The project's copy of a photo is marked as not lasting; the album's own item keeps its
      // setting because only the clone is changed.
      if (copy) copy->SetPersistent(false);
      view.SetPictureKVObjToSelectedObject(std::move(copy));
      return;
    }
    const CSize size(photo->GetWidth(), photo->GetHeight());
    if (size.cx < 1 || size.cy < 1) return;
    const CSize half = DropHalfSize(size, pageSize());
    view.BeginDrag(4, half.cx, half.cy);
  } else if (auto* field = dynamic_cast<CUserData*>(item_)) {
    if (dynamic_cast<CDrawUserData*>(single))
      view.SetUserDataToSelectedObject(field);
    else
      view.BeginDrag(1, 100, 30);
  } else if (auto* counter = dynamic_cast<CCounterType*>(item_)) {
    if (dynamic_cast<CDrawCounter*>(single))
      view.SetCounterToSelectedObject(counter);
    else
      view.BeginDrag(8, 130, 40);
  } else if (auto* outline = dynamic_cast<COutlineKVObj*>(item_)) {
    if (dynamic_cast<CDrawOutline*>(single)) {
      view.SetOutlineToSelectedObject(CloneItem<COutlineKVObj>(outline));
      return;
    }
    view.BeginDrag(7, outline->GetWidth() / 2, outline->GetHeight() / 2);
  } else if (auto* layout = dynamic_cast<CKVLayout*>(item_)) {
    // A layout whose side cannot be read changes nothing: the side keeps what it holds.
    if (!layout->GetLayoutSheet()) {
      // Named as the user knows it: its title, else its file's name (the folders mean
      // nothing to the user and push the message wide).
      std::string name = layout->GetTitle();
      if (name.empty()) name = std::filesystem::path(layout->GetTemplatePath()).filename().string();
      if (name.empty()) {
        std::string stored = layout->GetTemplateName();
        // A backslash separates folders only on Windows; elsewhere filename() would return the
        // whole text. After the replacement "Buch\Seite.xml" gives "Seite.xml" on every system.
        std::replace(stored.begin(), stored.end(), '\\', '/');
        name = std::filesystem::path(stored).filename().string();
      }
      kv::ShowMessage(kv::Format(kv::LoadString(kStrUnreadableTemplate).c_str(), name.c_str()),
                      kv::MB_OK | kv::MB_ICONWARNING);
      return;
    }
    view.SetSheetLayout(CloneItem<CKVLayout>(layout));
  }
}

// ---- grid -----------------------------------------------------------------------------------

int CKVObjContainerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  const int columns = client.Width() / (kCellSize + kCellGap);
  // A provisional value of one row; Layout multiplies by the rows once it has windows to place.
  perPage_ = columns;
  origin_ = CPoint((client.Width() - columns * (kCellSize + kCellGap) + 40) / 2, 5);
  // A grid with too little room to spare would cut its last column: it is centred then.
  const int used = columns * (kCellSize + kCellGap) - kCellGap;
  // The last column needs no gap after it, so `used` leaves one out. Were a cell 90 wide and the
  // gap 10, a client width of 310 would hold 3 columns: the origin starts at 25, but 25 + 290
  // exceeds 310, so it becomes 10.
  if (columns > 0 && origin_.x + used > client.Width()) origin_.x = std::max(0, (client.Width() - used) / 2);
  return 0;
}

void CKVObjContainerWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  kv::shell::ForwardKeyToEditingView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

CKVObjWnd* CKVObjContainerWnd::MakeObjWnd(CKVObj* item, int index) {
  CXMLDibWnd* made = g_pInterfaceMgr ? g_pInterfaceMgr->CreateSkinWindow("kvobjwnd", this) : nullptr;
  auto* wnd = dynamic_cast<CKVObjWnd*>(made);
  if (!wnd) {
    // The skin may have made a window of another class. It was never created on screen, so it is
    // deleted directly.
    delete made;
    return nullptr;
  }
  // The item goes in before Create, because the window's OnCreate already checks whether the
  // item's file is missing.
  wnd->SetObj(item);
  if (!wnd->Create(nullptr, "ObjWnd", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, UINT(kItemWindowIdBase + index))) {
    // The window never existed: the item stays the album's.
    wnd->item_ = nullptr;
    delete wnd;
    return nullptr;
  }
  return wnd;
}

void CKVObjContainerWnd::DestroyObjWnds() {
  std::vector<CKVObjWnd*> wnds;
  // The member list is emptied and the selection dropped before the first window goes, so code
  // that runs during the destruction finds no pointer to a dying window.
  wnds.swap(wnds_);
  selected_ = nullptr;
  for (CKVObjWnd* wnd : wnds)
    if (wnd && ::IsWindow(wnd->GetSafeHwnd())) wnd->DestroyWindow();
}

// Replaces the grid's contents. A null album changes nothing; use Clear to empty the grid. An
// album of the class CVirtualHDDAlbum becomes the current one but gets no item windows.
void CKVObjContainerWnd::SetAlbum(CKVAlbum* album, const Progress& progress) {
  if (!album) return;
  DestroyObjWnds();
  firstVisible_ = 1;
  album_ = album;
  if (!dynamic_cast<CVirtualHDDAlbum*>(album)) {
    if (!album->IsLoaded())
      if (CKVObjMgr* manager = CKVObjMgr::Instance()) manager->LoadAlbumObjects(album, nullptr, nullptr);
    // Thumbnails are loaded before the windows are made, so the first paint already has them.
    album->LoadThumbnails(nullptr, nullptr);
    int index = 0;
    for (CKVObj* item : album->GetObjList()) {
      if (CKVObjWnd* wnd = MakeObjWnd(item, index)) wnds_.push_back(wnd);
      // The index advances even when no window could be made, which keeps each child id tied to
      // the item's place in the album. Progress likewise counts items, not windows.
      ++index;
      if (progress) progress();
    }
  }
  UpdateFrameButtons(Layout());
}

void CKVObjContainerWnd::Clear() {
  DestroyObjWnds();
  album_ = nullptr;
  firstVisible_ = 1;
  UpdateFrameButtons(0);
}

// Places the windows of the current page and returns which paging buttons make sense: first and
// previous when windows lie before the page, next and last when some lie after it. An empty grid
// returns 0 and leaves perPage_ as it was.
unsigned CKVObjContainerWnd::Layout() {
  if (wnds_.empty()) return 0;
  CRect client;
  GetClientRect(&client);
  const int columns = client.Width() / (kCellSize + kCellGap);
  const int rows = client.Height() / (kCellSize + kCellGap);
  perPage_ = columns * rows;
  bool before = false;
  bool after = false;
  int position = 1;
  for (CKVObjWnd* wnd : wnds_) {
    const int i = position++;
    if (!wnd || !::IsWindow(wnd->GetSafeHwnd())) continue;
    if (i < firstVisible_) {
      // Windows off the page are moved out of sight instead of destroyed, so turning the page
      // needs no more than another Layout.
      wnd->MoveWindow(-1, -1, -1, -1, FALSE);
      before = true;
    } else if (perPage_ > 0 && i <= firstVisible_ + perPage_ - 1) {
      // Positions count from 1 through the whole album. With 3 columns, 2 rows and firstVisible_
      // at 7, the window at position 8 lands in column 7 % 3 = 1 and row (7 / 3) % 2 = 0. The test
      // of perPage_ above also keeps both divisors from being zero.
      const int x = ((i - 1) % columns) * (kCellSize + kCellGap) + origin_.x;
      const int y = (((i - 1) / columns) % rows) * (kCellSize + kCellGap) + origin_.y;
      wnd->MoveWindow(x, y, kCellSize, kCellSize, TRUE);
    } else {
      wnd->MoveWindow(-1, -1, -1, -1, FALSE);
      after = true;
    }
  }
  return (before ? kFirst | kPrev : 0u) | (after ? kNext | kLast : 0u);
}

unsigned CKVObjContainerWnd::NextPage() {
  const int count = int(wnds_.size());
  // Stops when the current page reaches the end. With 10 items and 4 per page, the starts are 1, 5
  // and 9; at 9 the limit of 7 is passed, so nothing moves and 0 is returned.
  if (perPage_ <= 0 || firstVisible_ >= count - perPage_ + 1) return 0;
  firstVisible_ += perPage_;
  return Layout();
}

unsigned CKVObjContainerWnd::PrevPage() {
  if (firstVisible_ <= 1) return 0;
  // Never goes below 1, and steps back by at least one item even when no whole cell fits.
  firstVisible_ = std::max(1, firstVisible_ - std::max(perPage_, 1));
  return Layout();
}

unsigned CKVObjContainerWnd::FirstPage() {
  firstVisible_ = 1;
  return Layout();
}

unsigned CKVObjContainerWnd::LastPage() {
  const int count = int(wnds_.size());
  // Finds the start of the last page that holds anything: 10 items at 4 per page give (9 / 4) * 4
  // + 1 = 9. With 8 items the result is 5, a full page, because 1 is subtracted before dividing.
  if (perPage_ > 0 && count > 0) firstVisible_ = ((count - 1) / perPage_) * perPage_ + 1;
  return Layout();
}

void CKVObjContainerWnd::SelectObjWnd(CKVObjWnd* wnd) {
  selected_ = wnd;
  for (CKVObjWnd* each : wnds_) {
    if (!each) continue;
    const bool mine = each == wnd;
    // Windows whose state stays the same are skipped, so a click repaints just the one losing and
    // the one gaining the frame.
    if (each->IsSelected() == mine) continue;
    each->SetSelected(mine);
    if (::IsWindow(each->GetSafeHwnd())) each->Invalidate(FALSE);
  }
  if (wnd) StartWizardOutline(GetParent());
}

CKVObj* CKVObjContainerWnd::GetSelectedObj() const { return selected_ ? selected_->GetObj() : nullptr; }

void CKVObjContainerWnd::GetVisibleObjs(std::vector<CKVObj*>& list) const {
  const int count = int(wnds_.size());
  // Positions count from 1, so the end is the start plus the page size less 1, capped by the
  // number of windows. With nothing per page the end lies before the start and the list gains no
  // entries.
  const int last = std::min(count, firstVisible_ + std::max(perPage_, 0) - 1);
  for (int i = firstVisible_; i <= last; ++i)
    if (CKVObjWnd* wnd = wnds_[size_t(i - 1)]; wnd && wnd->GetObj()) list.push_back(wnd->GetObj());
}

void CKVObjContainerWnd::AddObjWnd(CKVObj* item) {
  if (CKVObjWnd* wnd = MakeObjWnd(item, int(wnds_.size()))) wnds_.push_back(wnd);
  // Turns to the last page so the new item comes into view. The call after it places the windows
  // again and passes the mask to the frame.
  LastPage();
  UpdateFrameButtons(Layout());
}

// Asks first, then decides by mode. In authoring mode a second question settles only whether the
// file goes too; a No there still removes the item from the album. Otherwise an item with a
// relative path belongs to the basic set and is refused, while any other leaves the album and
// keeps its file.
void CKVObjContainerWnd::DeleteSelectedObj() {
  CKVObj* item = GetSelectedObj();
  if (!album_ || !item) return;
  const std::string question = kv::Format(kv::LoadString(kStrDeleteItem).c_str(), 1, album_->GetTitle().c_str());
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) != IDYES) return;
  bool deleteFile = false;
  if (PaneAuthoringMode()) {
    deleteFile = kv::ShowMessage(kStrDeleteFiles, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES;
  } else if (item->IsRelativePath()) {
    kv::ShowMessage(kStrBaseItem, kv::MB_OK);
    return;
  }
  CKVObjWnd* wnd = selected_;
  // When the album refuses, the grid keeps its window and selection, so both still agree.
  if (!album_->RemoveObj(item, deleteFile)) return;
  // The album deleted the item: the window must not hand it back.
  wnd->item_ = nullptr;
  selected_ = nullptr;
  wnds_.erase(std::remove(wnds_.begin(), wnds_.end(), wnd), wnds_.end());
  if (::IsWindow(wnd->GetSafeHwnd())) wnd->DestroyWindow();
  UpdateFrameButtons(Layout());
}

void CKVObjContainerWnd::ShowObjInfo() {
  CKVObj* item = GetSelectedObj();
  if (!item) return;
  if (dynamic_cast<CUserData*>(item)) {
    kv::ShowMessage(20, kv::MB_OK);
  } else if (dynamic_cast<CKVLayout*>(item)) {
    kv::ShowMessage(669, kv::MB_OK);
  } else {
    // Items of the class CDPBackgroundKVObj use the same dialog class with a different dialog
    // template.
    CResourceInfoDlg dialog(item, dynamic_cast<CDPBackgroundKVObj*>(item) ? IDD_DESIGN_PAPER_INFO : IDD_RESOURCE_INFO, this);
    dialog.DoModal();
  }
}

void CKVObjContainerWnd::AddObjsToAlbum() {
  CEditTplProjGroupWnd* group = EditingGroup();
  // Importing is the work of the editing pane, so the command does nothing unless that pane is
  // shown and the grid has an album.
  if (!group || !group->IsShown() || !album_) return;
  group->ImportItems(album_);
}

void CKVObjContainerWnd::UpdateFrameButtons(unsigned mask) {
  if (auto* frame = dynamic_cast<CKVObjFrameWnd*>(GetParent())) frame->UpdateButtons(mask);
}

// ---- pane -----------------------------------------------------------------------------------

namespace {

// The panes alive now; the one shown answers drops on the editing view (project editing
// shows only its own).
std::vector<CKVObjFrameWnd*>& LivePanes() {
  static std::vector<CKVObjFrameWnd*> panes;
  return panes;
}

}  // namespace

CKVObjFrameWnd::~CKVObjFrameWnd() {
  std::vector<CKVObjFrameWnd*>& panes = LivePanes();
  // OnDestroy normally removes the pane already; erasing an absent entry does nothing. The second
  // removal covers a pane whose OnDestroy did not run, which would otherwise leave a dangling
  // pointer in the list.
  panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
}

CKVObjFrameWnd* CKVObjFrameWnd::GetEditingPane() {
  CEditTplProjGroupWnd* group = EditingGroup();
  return group ? group->FindMember<CKVObjFrameWnd>() : nullptr;
}

CWnd* CKVObjFrameWnd::CreateWindowFromNode(const XmlElement& element) {
  if (!element || !kv::EqualsNoCase(GetTagName(element), "window")) return nullptr;
  const std::string kind = kv::skin::TextAttr(element, "class");
  if (kv::EqualsNoCase(kind, "containertextlist")) {
    // Shown when a text album is chosen.
    auto* texts = new CKVTextContainerWnd;
    // Created without WS_VISIBLE, unlike the grid below, so the two lists do not cover each other
    // before an album is chosen.
    return CreateSkinnedChild(texts, this, element, WS_CHILD | WS_CLIPCHILDREN) ? texts : nullptr;
  }
  if (!kv::EqualsNoCase(kind, "containerobjlist")) return nullptr;
  auto* grid = new CKVObjContainerWnd;
  return CreateSkinnedChild(grid, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? grid : nullptr;
}

int CKVObjFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  // A drop on the editing view takes the item selected here.
  LivePanes().push_back(this);
  // The function captures no pane and walks the live list at each call, so it stays valid when the
  // pane that registered it is gone. The first visible pane decides, even if nothing is selected
  // in it.
  CTemplatesView::SetDropItemLookup([]() -> CKVObj* {
    for (CKVObjFrameWnd* pane : LivePanes())
      if (::IsWindow(pane->GetSafeHwnd()) && pane->IsWindowVisible()) return pane->GetSelectedObj();
    return nullptr;
  });
  if (CWnd* text = FindChildById(kBtnTextCommand)) text->ShowWindow(SW_HIDE);
  if (CKVTextContainerWnd* texts = GetTextContainer()) texts->ShowWindow(SW_HIDE);
  UpdateButtons(0);
  return 0;
}

void CKVObjFrameWnd::OnDestroy() {
  std::vector<CKVObjFrameWnd*>& panes = LivePanes();
  panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
  // Only the last pane takes the lookup away; the others still need it.
  if (panes.empty()) CTemplatesView::SetDropItemLookup(nullptr);
  CXMLDibWnd::OnDestroy();
}

CKVObjContainerWnd* CKVObjFrameWnd::GetObjContainer() const {
  for (CWnd* child : GetChildList())
    if (auto* grid = dynamic_cast<CKVObjContainerWnd*>(child)) return grid;
  return nullptr;
}

CKVTextContainerWnd* CKVObjFrameWnd::GetTextContainer() const {
  for (CWnd* child : GetChildList())
    if (auto* texts = dynamic_cast<CKVTextContainerWnd*>(child)) return texts;
  return nullptr;
}

// Tells which list the pane is working with: the buttons, commands and selection go to the text
// list when this is not null, otherwise to the grid.
CKVTextContainerWnd* CKVObjFrameWnd::ShownTextContainer() const {
  CKVTextContainerWnd* texts = GetTextContainer();
  return texts && texts->IsWindowVisible() ? texts : nullptr;
}

void CKVObjFrameWnd::ShowAlbum(CKVAlbum* album, CXMLProgressCtrl* progress) {
  if (!album) return;
  CKVObjContainerWnd* grid = GetObjContainer();
  if (!grid) return;
  CKVTextContainerWnd* texts = GetTextContainer();
  const bool textAlbum = dynamic_cast<CKVTextAlbum*>(album) != nullptr;
  if (CWnd* button = FindChildById(kBtnTextCommand)) button->ShowWindow(textAlbum && texts ? SW_SHOW : SW_HIDE);
  if (textAlbum) {
    grid->ShowWindow(SW_HIDE);
    // Paging is switched off before the test for a text list, so a skin without one ends with an
    // empty pane and disabled buttons.
    UpdateButtons(0);
    if (!texts) return;
    // The list must be visible before UpdateButtons runs, since that method finds the current
    // album through the shown list.
    texts->ShowWindow(SW_SHOW);
    texts->SetAlbum(album);
    UpdateButtons(texts->GetScrollState());
    return;
  }
  if (texts) {
    // The text list is hidden before the grid gets its album: SetAlbum updates the buttons, and a
    // text list still shown would take precedence there.
    texts->ShowWindow(SW_HIDE);
    texts->SetAlbum(nullptr);
  }
  grid->ShowWindow(SW_SHOW);
  CKVObjContainerWnd::Progress step;
  if (progress && ::IsWindow(progress->GetSafeHwnd())) {
    // An empty album still gets a range of 1, so the bar never has equal ends.
    progress->SetRange32(0, std::max(album->GetObjCount(), 1));
    progress->SetPos(0);
    progress->SetStep(1);
    step = [progress] { progress->StepIt(); };
  }
  grid->SetAlbum(album, step);
  // The window is tested again because the whole album was loaded since the first test.
  if (progress && ::IsWindow(progress->GetSafeHwnd())) progress->SetPos(0);
}

// Bit 0 of the mask enables the first button, bit 1 previous, bit 2 next and bit 3 last, so the
// order of `ids` must follow that of the grid's mask flags. A mask of 3 enables first and previous
// only.
void CKVObjFrameWnd::UpdateButtons(unsigned mask) {
  const int ids[] = {kBtnFirst, kBtnPrev, kBtnNext, kBtnLast};
  for (int bit = 0; bit < 4; ++bit)
    if (CWnd* button = FindChildById(ids[bit])) button->EnableWindow((mask & (1u << bit)) ? TRUE : FALSE);
  CKVObjContainerWnd* grid = GetObjContainer();
  CKVTextContainerWnd* texts = ShownTextContainer();
  CKVAlbum* album = texts ? texts->GetAlbum() : grid && grid->IsWindowVisible() ? grid->GetAlbum() : nullptr;
  // Without an album the add and delete buttons keep the state they had.
  if (!album) return;
  CKVObjMgr* manager = CKVObjMgr::Instance();
  CResType* type = manager ? manager->GetAlbumResType(album) : nullptr;
  // An album whose type is not found gets -1, which matches no fixed type, so its add and delete
  // buttons are shown.
  const int id = type ? type->GetId() : -1;
  const bool fixed = id == kItemResLayouts || id == kItemResTexts || id == kItemResUserData;
  for (int button : {kBtnAddItems, kBtnDeleteItem})
    if (CWnd* control = FindChildById(button)) control->ShowWindow(fixed ? SW_HIDE : SW_SHOW);
}

CKVObj* CKVObjFrameWnd::GetSelectedObj() const {
  if (CKVTextContainerWnd* texts = ShownTextContainer()) return texts->GetSelectedItem();
  CKVObjContainerWnd* grid = GetObjContainer();
  // A hidden grid may still hold a selection from an earlier album; it must not answer while it is
  // out of sight.
  return grid && grid->IsWindowVisible() ? grid->GetSelectedObj() : nullptr;
}

void CKVObjFrameWnd::GetVisibleObjs(std::vector<CKVObj*>& list) const {
  if (CKVObjContainerWnd* grid = GetObjContainer()) grid->GetVisibleObjs(list);
}

void CKVObjFrameWnd::AddObj(CKVObj* item) {
  if (CKVObjContainerWnd* grid = GetObjContainer()) grid->AddObjWnd(item);
}

BOOL CKVObjFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CKVTextContainerWnd* texts = ShownTextContainer()) {
    switch (LOWORD(wParam)) {
      case kBtnFirst: UpdateButtons(texts->ScrollToFirst()); return TRUE;
      case kBtnPrev: UpdateButtons(texts->PageUp()); return TRUE;
      case kBtnNext: UpdateButtons(texts->PageDown()); return TRUE;
      case kBtnLast: UpdateButtons(texts->ScrollToLast()); return TRUE;
      case kBtnTextCommand: texts->InsertTextObject(); return TRUE;
      case kBtnInfo: texts->ShowItemInfo(); return TRUE;
      case kBtnAddItems:
      // Taken without effect while texts are shown. Other ids leave this switch and go through the
      // one below, which hands unknown ones to the base class.
      case kBtnDeleteItem: return TRUE;
      default: break;
    }
  }
  CKVObjContainerWnd* grid = GetObjContainer();
  const bool shown = grid && grid->IsWindowVisible();
  switch (LOWORD(wParam)) {
    // Without a visible grid the mask is 0, which disables all four paging buttons.
    case kBtnFirst: UpdateButtons(shown ? grid->FirstPage() : 0); return TRUE;
    case kBtnPrev: UpdateButtons(shown ? grid->PrevPage() : 0); return TRUE;
    case kBtnNext: UpdateButtons(shown ? grid->NextPage() : 0); return TRUE;
    case kBtnLast: UpdateButtons(shown ? grid->LastPage() : 0); return TRUE;
    case kBtnAddItems:
      if (shown) grid->AddObjsToAlbum();
      return TRUE;
    case kBtnDeleteItem:
      if (shown) grid->DeleteSelectedObj();
      return TRUE;
    case kBtnInfo:
      if (shown) grid->ShowObjInfo();
      return TRUE;
    default: break;
  }
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

// A new size changes how many cells fit, so the grid is laid out again and the buttons follow.
// Either list may be absent while the window is being built; then nothing more is done.
void CKVObjFrameWnd::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  if (CKVTextContainerWnd* texts = ShownTextContainer())
    UpdateButtons(texts->GetScrollState());
  else if (CKVObjContainerWnd* grid = GetObjContainer())
    UpdateButtons(grid->Layout());
}

void CKVObjFrameWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  kv::shell::ForwardKeyToEditingView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}
