/*
 * Fills a thumbnail view with renderings of one project side: first the page as it stands, then
 * the page after each album item has been applied to the target. The variants are made by changing
 * the real page, so copies of what the target held are taken before the first one and applied
 * again after the last. Messages are handled between two variants, so the view, the pane or the
 * project can go away in the middle of a fill, and the code after that point checks for it. Apart
 * from filling, the view turns clicks on the first item into page positions for the pane, and a
 * timer draws the blinking outline straight onto the window.
 */
#include "templates/selection/SelectWizardView.h"

#include <cmath>
#include <numbers>

#include "albums/ClipartItems.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObj.h"
#include "albums/KVObjData.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewTpl.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectionHost.h"

IMPLEMENT_DYNAMIC(CSelectWizardView, CThumbnailView)

using kv::templates::WizardTarget;

namespace {

const std::vector<MenuItemTemplate> kWizardMenu = {
    {MF_POPUP, 0, "Wizard", {{MF_STRING, CSelectWizardView::kCmdDefineMaster, "Als Master-Vorlage definieren"}}},
};
// Must stay below kWizardMenu: objects of one source file are initialised from top to bottom, and
// this one reads the menu.
const kv::MenuTemplateRegistration kWizardMenuRegistration(CSelectWizardView::kContextMenu, kWizardMenu);

constexpr COLORREF kWizardPaper = RGB(255, 255, 255);
constexpr COLORREF kOutlineRed = RGB(255, 0, 0);
constexpr COLORREF kOutlineWhite = RGB(255, 255, 255);

// A copy made for the wizard becomes a temporary item of its own, so the record that
// takes it deletes it.
template <class Item>
CKVObj* TemporaryWizardItem(std::unique_ptr<Item> copy) {
  // The cast comes before the release, so a copy that is no CKVObj is still freed by its
  // unique_ptr when null is returned.
  auto* item = dynamic_cast<CKVObj*>(copy.get());
  if (!item) return nullptr;
  copy.release();
  item->SetPersistent(false);
  return item;
}

CKVObj* TemporaryWizardItem(CKVObj* copy) { return TemporaryWizardItem(std::unique_ptr<CKVObj>(copy)); }

std::unique_ptr<CKVObjData> MakeWizardRecord(const WizardTarget& target, CKVObj* item) {
  // The resource type decides when it is set; the object is used for targets without a type.
  if (target.type) return std::make_unique<CKVObjData>(target.type, item);
  return std::make_unique<CKVObjData>(target.object, item);
}

bool IsOutlinedTarget(const CDrawObj* object) {
  return dynamic_cast<const CDrawPicture*>(object) || dynamic_cast<const CDrawClipart*>(object) ||
         dynamic_cast<const CDrawUserData*>(object);
}

// What the target holds before a fill, kept as copies and put back when the fill ends:
// the records apply the copies as any variant does, and what applying alone cannot put
// back (an object without item, the placeholder flag, no design paper) is set directly.
class WizardPageRestore {
 public:
  WizardPageRestore(CXmlPage& page, const WizardTarget& target) : target_(target) {
    CXmlSheet* side = page.GetSheet(0);
    if (!side) return;
    if (target.type) {
      const int id = target.type->GetId();
      CKVObj* item = nullptr;
      // Types 6 and 11 share one slot, the background of the side, while 7 has the frame. With
      // nothing in the slot the record is still made, with a null item, and emptySlot_ remembers
      // it for Apply.
      if (id == 6 || id == 11) {
        const auto* background = dynamic_cast<const CDrawBackground*>(side->GetBackground());
        if (background && background->GetItem()) item = TemporaryWizardItem(background->GetItem()->CloneBackground());
      } else if (id == 7) {
        if (const auto* frame = dynamic_cast<const CKVObj*>(side->GetFrame()))
          item = TemporaryWizardItem(frame->Clone());
      }
      emptySlot_ = !item;
      records_.push_back(MakeWizardRecord(target, item));
      return;
    }
    // An empty target leaves no records and no flags, so Apply then changes nothing.
    CDrawObj* object = target.object;
    if (!object) return;
    wasPlaceholder_ = object->IsPlaceholder();
    if (auto* picture = dynamic_cast<CDrawPicture*>(object)) {
      // A copy: the picture keeps its own item, so nothing is owned twice.
      CKVObj* item = picture->GetItem() ? TemporaryWizardItem(picture->GetItem()->ClonePhoto()) : nullptr;
      emptyObject_ = !item;
      records_.push_back(MakeWizardRecord(target, item));
    } else if (auto* clipart = dynamic_cast<CDrawClipart*>(object)) {
      CKVObj* item = clipart->GetItem() ? TemporaryWizardItem(clipart->GetItem()->CloneClipart()) : nullptr;
      emptyObject_ = !item;
      records_.push_back(MakeWizardRecord(target, item));
    } else if (auto* field = dynamic_cast<CDrawUserData*>(object)) {
      // Variants may bring fonts and colours alike: both go back.
      auto font = std::make_unique<CFontKVObj>(field->GetFaceName());
      font->SetTitle(field->GetFaceName());
      records_.push_back(MakeWizardRecord(target, TemporaryWizardItem(std::move(font))));
      records_.push_back(MakeWizardRecord(
          target, TemporaryWizardItem(std::make_unique<CColorKVObj>(uint32_t(field->GetFillColor())))));
    } else if (auto* text = dynamic_cast<CDrawText*>(object)) {
      std::string face;
      text->GetFaceName(face);
      records_.push_back(MakeWizardRecord(target, TemporaryWizardItem(std::make_unique<CFontKVObj>(face))));
    }
  }

  // Records go first and the direct settings last, so that whatever applying a record does to the
  // item or the placeholder flag is overridden by the remembered state.
  void Apply(CXmlPage& page) {
    for (const auto& record : records_) page.SetSheetBackground(0, record.get());
    CXmlSheet* side = page.GetSheet(0);
    if (target_.type && target_.type->GetId() == 11 && emptySlot_ && side) side->SetBackground(nullptr);
    if (CDrawObj* object = target_.object) {
      if (emptyObject_) {
        if (auto* picture = dynamic_cast<CDrawPicture*>(object)) picture->DetachItem();
        if (auto* clipart = dynamic_cast<CDrawClipart*>(object)) clipart->SetItem(nullptr);
      }
      if (object->IsPlaceholder() != wasPlaceholder_) object->SetPlaceholder(wasPlaceholder_);
    }
  }

 private:
  WizardTarget target_;
  std::vector<std::unique_ptr<CKVObjData>> records_;
  bool emptySlot_ = false;
  bool emptyObject_ = false;
  bool wasPlaceholder_ = false;
};

}  // namespace

// One state for all wizard views: while one of them fills, ShowVariants refuses in the others too.
// As a static it also outlives the views, which the fill loop relies on after handling messages.
CThumbnailView::FillState& CSelectWizardView::SharedState() {
  static FillState state;
  return state;
}

int& CSelectWizardView::AnimationCount() {
  static int count = 0;
  return count;
}

// The first row lies one gap lower, making room for the master item's caption above it.
CSelectWizardView::CSelectWizardView(CSelectionHost* host)
    : CThumbnailView(host, SharedState(), CPreviewWizTpl::kMasterCaptionHeight - 4) {}

// Makes the pane forget this view, so it keeps no pointer to a deleted one.
CSelectWizardView::~CSelectWizardView() { SetPane(nullptr); }

// pane_ is changed before either pane is told, so a call back into SetPane with the same pane ends
// at the first test instead of recursing.
void CSelectWizardView::SetPane(CSelWizardGroupWnd* pane) {
  if (pane_ == pane) return;
  CSelWizardGroupWnd* previous = pane_;
  pane_ = pane;
  if (previous) previous->ForgetView(this);
  if (pane) pane->KnowView(this);
}

// A pane without a project gives null here; project_ is not used as a substitute while a pane is
// set.
CXmlProject* CSelectWizardView::WizardProject() const { return pane_ ? pane_->GetProject() : project_; }

CXmlPage* CSelectWizardView::ShownPage() const {
  CXmlProject* project = WizardProject();
  return project ? project->GetPage(pageIndex_) : nullptr;
}

// The master item is known by its position: it is the first one appended in a fill.
bool CSelectWizardView::IsMasterItem(const CPreviewObj* item) const {
  return item && !items_.empty() && items_.front().get() == item;
}

CKVObjData* CSelectWizardView::GetSelectedRecord() const { return dynamic_cast<CKVObjData*>(GetSelectedObject()); }

void CSelectWizardView::DeleteAllItems() {
  // Items go before the records, because they hold plain pointers to them.
  CThumbnailView::DeleteAllItems();
  records_.clear();
}

bool CSelectWizardView::ShowVariants(CXmlProject* project, int pageIndex, const WizardTarget& target,
                                     const std::vector<CKVObj*>& items) {
  // Messages handled during a fill can lead back here. A second fill would then take its master
  // item from a page that still carries a variant, so it is refused before anything is changed.
  if (state_.running || !project) return false;
  CXmlPage* page = project->GetPage(pageIndex);
  if (!page) return false;
  project_ = project;
  pageIndex_ = pageIndex;

  ClearForFill();
  const int count = int(items.size()) + 1;
  CSelWizardGroupWnd* pane = pane_;
  if (pane) pane->BeginProgress(count);
  // The number of this fill. Comparing it with the shared state after handling messages shows
  // whether another fill has begun since.
  const unsigned generation = BeginFill();
  WaitCursor wait;
  const HWND hwnd = GetSafeHwnd();
  FillState& state = state_;  // the class's: still there when this view is not
  const bool guides = host_ && host_->IsShowGuideObjects();
  const CSize itemSize = project->GetPreviewSize();
  const CSize pageSize = page->GetSize();
  // The rendering takes the width of the thumbnail and the proportions of the page: for a page of
  // 2100 by 2970 and a thumbnail 150 wide, the height is 150 * 2970 / 2100, rounded to 212. A page
  // without width falls back on the thumbnail's own height.
  const CSize renderSize(
      itemSize.cx, pageSize.cx > 0 ? int(std::lround(double(itemSize.cx) * pageSize.cy / pageSize.cx)) : itemSize.cy);
  int nextId = 1;
  // Renders the page as it is at the moment of the call, so a variant's record has to be applied
  // to the page beforehand.
  const auto makeItem = [&](bool master, CKVObjData* record) {
    auto item = std::make_unique<CPreviewWizTpl>();
    item->SetId(nextId++);
    item->SetSize(itemSize);
    item->SetMaster(master);
    item->SetObject(record);
    item->SetBitmap(kv::templates::RenderProjectSide(*project, pageIndex, 0, renderSize, kWizardPaper, guides));
    return item;
  };
  // EndFill is left out for an interrupted fill, while the progress bar is hidden in both cases.
  const auto finish = [&](bool ranToEnd) {
    if (pane) pane->EndProgress();
    if (ranToEnd) EndFill();
    return true;
  };

  // Made before any album item touches the page, so it shows the unchanged design. The early ends
  // below need no restoring for the same reason.
  AppendItem(makeItem(true, nullptr));
  SelectItem(items_.back().get());
  if (!FixLayout(itemSize, count, count)) return finish(true);
  PlaceAndShow(0);
  // The master's caption stands above its rectangle: its band is painted too.
  if (GetSafeHwnd()) {
    CRect caption = items_.front()->GetRect();
    caption.bottom = caption.top;
    caption.top -= CPreviewWizTpl::kMasterCaptionHeight;
    // Item rectangles are in scrolled coordinates, InvalidateRect wants window ones: with the view
    // scrolled down by 40, a band at 100 is invalidated at 60.
    const CPoint scroll = GetScrollPosition();
    caption.OffsetRect(-scroll.x, -scroll.y);
    InvalidateRect(&caption, TRUE);
    UpdateWindow();
  }
  if (items.empty()) return finish(true);

  // The pane owns the project, and the main window the pane: when either let go
  // meanwhile, there is no page to put back.
  const bool panesProject = pane && pane->GetProject() == project;
  CWnd* main = host_ ? host_->GetMainWnd() : nullptr;
  // The handle is kept, not just the pointer, because a handle can still be tested after its
  // window is gone. The test comes before the pane is used, as the pane would have gone with the
  // main window.
  const HWND mainHwnd = main ? main->GetSafeHwnd() : nullptr;
  const auto projectStillThere = [&] {
    if (!panesProject) return true;
    if (mainHwnd && !::IsWindow(mainHwnd)) return false;
    return pane->GetProject() == project;
  };

  // Has to be made before the loop: from the first variant on, the page no longer holds what must
  // be put back.
  WizardPageRestore restore(*page, target);
  bool viewStays = true;
  bool ranToEnd = true;
  for (size_t i = 0; i < items.size() && !state_.finished; ++i) {
    // The caller's item is cloned, as the record deletes the item it is given. A null entry or a
    // failed clone is skipped without a thumbnail.
    CKVObj* copy = items[i] ? TemporaryWizardItem(items[i]->Clone()) : nullptr;
    if (!copy) continue;
    std::unique_ptr<CKVObjData> record = MakeWizardRecord(target, copy);
    page->SetSheetBackground(0, record.get());
    AppendItem(makeItem(false, record.get()));
    // Moving the unique_ptr leaves the record at its address, so the pointer the item received
    // stays valid. The record has to be kept for as long as the item exists.
    records_.push_back(std::move(record));
    if (pane) pane->SetProgress(int(i));
    PlaceAndShow(int(items_.size()) - 1);
    // Once this returns false the view may no longer exist, so what follows works with local
    // variables until viewStays is known.
    if (!PumpFill(hwnd, state, generation)) {
      // Gone with its window, or another fill holds the view now: the items are no
      // longer this fill's.
      viewStays = ::IsWindow(hwnd) && state.generation == generation;
      ranToEnd = false;
      break;
    }
  }
  if (projectStillThere()) restore.Apply(*page);
  // With the view gone or taken over by another fill, finish is not called: it would hide a
  // progress bar the other fill may be using.
  return viewStays ? finish(ranToEnd) : true;
}

// A click on the master item is scaled back to page units. With a page 1600 wide shown 200 wide
// the scale is 0.125, so a click 40 pixels from the item's left edge means 320 on the page. The
// first object in list order that meets the one-unit square there is taken; a click beside the
// objects passes null to the pane.
void CSelectWizardView::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at = point + GetScrollPosition();
  CPreviewObj* hit = HitTest(at);
  CXmlPage* page = ShownPage();
  if (hit && IsMasterItem(hit) && page && page->GetSheet(0)) {
    const CSize pageSize = page->GetSize();
    const CSize itemSize = hit->GetSize();
    CDrawObj* found = nullptr;
    if (pageSize.cx > 0 && pageSize.cy > 0 && itemSize.cx > 0 && itemSize.cy > 0) {
      const int x = int((at.x - hit->GetLeft()) / (double(itemSize.cx) / pageSize.cx));
      const int y = int((at.y - hit->GetTop()) / (double(itemSize.cy) / pageSize.cy));
      const CRect probe(x, y, x + 1, y + 1);
      for (const auto& object : page->GetSheet(0)->GetObjectList())
        if (object && object->Intersects(probe)) {
          found = object.get();
          break;
        }
    }
    if (pane_) pane_->SelectTargetInList(found);
  }
  CThumbnailView::OnLButtonDown(flags, point);
}

void CSelectWizardView::OnLButtonDblClk(UINT flags, CPoint point) {
  ClickMainButton(kNavProject, true);
  CThumbnailView::OnLButtonDblClk(flags, point);
}

void CSelectWizardView::OnContextMenu(CWnd* /*wnd*/, CPoint screenPoint) {
  TrackContextMenu(kContextMenu, screenPoint);
}

BOOL CSelectWizardView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCmdDefineMaster) {
    if (pane_) pane_->ApplySelectedTemplate();
    // Counts as handled without a pane too, so the base class does not see this command.
    return TRUE;
  }
  return CThumbnailView::OnCommand(wParam, lParam);
}

void CSelectWizardView::DrawItem(CDC* dc, CPreviewObj& item) {
  CThumbnailView::DrawItem(dc, item);
  if (auto* wizard = dynamic_cast<CPreviewWizTpl*>(&item); wizard && wizard->IsMaster()) wizard->DrawMasterCaption(dc);
}

void CSelectWizardView::StartAnimation() {
  CDrawObj* target = pane_ ? pane_->GetTarget().object : nullptr;
  if (IsOutlinedTarget(target) && GetSafeHwnd()) SetTimer(kOutlineTimer, kOutlineTimerMs);
}

void CSelectWizardView::StopAnimation() {
  // Reset even without a window. The count is shared, so stopping one view restarts the colour
  // sequence of the others.
  AnimationCount() = 0;
  if (!GetSafeHwnd()) return;
  KillTimer(kOutlineTimer);
  // The outline was drawn past the normal painting, so a repaint is needed to remove it.
  Invalidate();
}

void CSelectWizardView::OnTimer(UINT_PTR id) {
  if (id != kOutlineTimer) return CThumbnailView::OnTimer(id);
  // Counted before drawing: the first tick after a stop is 1, which is odd and gives the red
  // outline.
  ++AnimationCount();
  if (!DrawTargetOutline()) StopAnimation();
}

bool CSelectWizardView::DrawTargetOutline() {
  CDrawObj* target = pane_ ? pane_->GetTarget().object : nullptr;
  CXmlPage* page = ShownPage();
  if (!host_ || !host_->GetMainWnd() || !IsOutlinedTarget(target) || !page || items_.empty()) return false;
  const CSize pageSize = page->GetSize();
  if (pageSize.cx <= 0 || pageSize.cy <= 0) return false;
  const CPreviewObj& master = *items_.front();
  // The same scale as in OnLButtonDown, used the other way round, from page units to thumbnail
  // pixels.
  const double sx = double(master.GetSize().cx) / pageSize.cx;
  const double sy = double(master.GetSize().cy) / pageSize.cy;
  const CPoint scroll = GetScrollPosition();
  const CRect& frame = target->GetRect();
  const double left = frame.left * sx + master.GetLeft() - scroll.x;
  const double right = frame.right * sx + master.GetLeft() - scroll.x;
  const double top = frame.top * sy + master.GetTop() - scroll.y;
  const double bottom = frame.bottom * sy + master.GetTop() - scroll.y;
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double halfWidth = (right - left) / 2, halfHeight = (bottom - top) / 2;
  const double radius = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
  constexpr double kDegree = std::numbers::pi / 180.0;
  // Corners are given as a radius and an angle measured from straight down. For a frame of 60 by
  // 80 the halves are 30 and 40, the radius is 50 and g is about 36.87 degrees, so angle g leads
  // to (+30, +40), the lower right corner. GetAngle counts tenths of a degree: 900 adds 90 degrees
  // and moves that corner to (+40, -30), counterclockwise on the screen.
  const double g = std::atan2(halfWidth, halfHeight) / kDegree;
  const double a = target->GetAngle() / 10.0;
  POINT corners[4];
  // In the order upper left, upper right, lower right, lower left, so the polygon's sides do not
  // cross.
  const double angles[4] = {g + 180 + a, 180 - g + a, g + a, 360 - g + a};
  for (int i = 0; i < 4; ++i) {
    corners[i].x = int(std::lround(cx + radius * std::sin(angles[i] * kDegree)));
    corners[i].y = int(std::lround(cy + radius * std::cos(angles[i] * kDegree)));
  }
  const bool odd = AnimationCount() % 2 != 0;
  CDC* dc = GetDC();
  // True keeps the timer running, so the next tick tries again.
  if (!dc) return true;
  CPen pen(PS_DOT, 0, odd ? kOutlineRed : kOutlineWhite);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  const COLORREF oldBack = dc->SetBkColor(odd ? kOutlineWhite : kOutlineRed);
  // Opaque mode fills the gaps of the dotted pen with the other colour. Otherwise the gaps would
  // keep pixels of the previous tick and the swap of colours would not show cleanly.
  const int oldMode = dc->SetBkMode(OPAQUE);
  dc->Polygon(corners, 4);
  dc->SetBkMode(oldMode);
  dc->SetBkColor(oldBack);
  // The old pen goes back before the local one is destroyed at the end of the function.
  dc->SelectObject(oldPen);
  if (auto* brush = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(brush);
  ReleaseDC(dc);
  return true;
}

void CSelectWizardView::OnDestroy() {
  // Done before the base class handles the destruction, while the window handle can still be used.
  if (GetSafeHwnd()) KillTimer(kOutlineTimer);
  CThumbnailView::OnDestroy();
}
