/*
 * Shows a strip of small previews for the pending effect and sends the value of the picked one to
 * the photo editor. The frame stores the effect and has its container build the tiles: eye colours
 * for red eye, ten strengths for an effect with a range. A click goes from the tile to the
 * container, which changes the effect or the strength and applies the current tool. Tile,
 * container and frame find each other through GetParent, so this nesting must be kept. The paging
 * methods return a mask of possible directions, which the frame turns into enabled buttons.
 */
#include "shell/photo/PictureEffWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "photo/PictureView.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WaitCursor.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "ui/XMLProgressCtrl.h"

IMPLEMENT_DYNAMIC(CPictureEffectWnd, CXMLDibWnd)
IMPLEMENT_DYNAMIC(CPictureEffContainerWnd, CXMLDibWnd)
IMPLEMENT_DYNAMIC(CPictureEffFrameWnd, CXMLDibWnd)

namespace {

constexpr unsigned kStrStripRedEye = 31547;

// Looked up on each use and null when the main window or its picture pane is not there.
CEditPictureGroupWnd* StripPictureGroup() {
  CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
  return main ? dynamic_cast<CEditPictureGroupWnd*>(main->GetEditPictureGroupWnd()) : nullptr;
}

// Keys typed while the strip has the focus go to the current photo tool.
void ForwardKeyToPictureView(UINT vk, UINT repeat, UINT flags) {
  CEditPictureGroupWnd* group = StripPictureGroup();
  CPictureView* view = group ? group->GetPictureView() : nullptr;
  // The key is sent, not posted, so the picture view has dealt with it before the strip's own
  // handling goes on.
  if (view && ::IsWindow(view->GetSafeHwnd())) view->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, flags));
}

bool IsStripRedEye(const CEffect& effect) { return kv::EqualsNoCase(effect.GetName(), kv::LoadString(kStrStripRedEye)); }

// One eye colour: the picture on its tile, the name given to the tile's window, and the colour the
// effect receives.
struct StripEyeTile {
  const char* resource;
  const char* name;
  COLORREF color;
};
// The order counts: it sets the tiles' order and ids from 1001 to 1005, and the first entry is the
// one selected when the strip is filled.
constexpr StripEyeTile kStripEyeTiles[] = {{"RED_EYE_TURQUOISE", "PictureEffWnd", RGB(67, 123, 138)},
                                 {"RED_EYE_BROWN", "PictureEffWnd", RGB(150, 106, 90)},
                                 {"RED_EYE_GRAY", "PictureWnd", RGB(186, 182, 154)},
                                 {"RED_EYE_GREEN", "PictureWnd", RGB(89, 148, 92)},
                                 {"RED_EYE_BLUE", "PictureWnd", RGB(92, 93, 150)}};
constexpr int kStripEyeIdBase = 1001;

// The effect's zone moved from the photo's pixels into the small copy's.
void ScaleStripZone(CEffect& effect, const CPictureInfo& photo, int side) {
  // Each axis has its own factor because the copy is square whatever the photo's shape. With a
  // side of 100 and a photo 1000 by 500, a zone starting at (250, 250) moves to (25, 50).
  const CRect* zone = effect.GetZoneRect();
  const int width = photo.GetWidth();
  // The height can be negative, depending on the row order of the bitmap, so its absolute value is
  // used.
  const int height = std::abs(photo.GetHeight());
  if (!zone || width < 1 || height < 1) return;
  const CRect scaled(zone->left * side / width, zone->top * side / height, zone->right * side / width,
                     zone->bottom * side / height);
  effect.SetZoneRect(&scaled);
}

// The small copy the previews are made from, 24 bits per pixel. A large 24-bit photo is
// sampled four by four times per preview pixel straight from its pixels: copying and
// filtering all of them would hold the window up for a noticeable time.
std::unique_ptr<CPictureInfo> PreviewCopy(const CPictureInfo& photo) {
  constexpr int kSide = CPictureEffContainerWnd::kPreviewSide;
  constexpr int kSamples = 4;
  const int width = photo.GetWidth();
  const int height = std::abs(photo.GetHeight());
  const BITMAPINFOHEADER* header = photo.GetInfoHeader();
  // Small photos and other colour depths go through Scale. One side above the limit is enough for
  // sampling, as long as the photo has 24 bits.
  if ((width <= kSide * kSamples && height <= kSide * kSamples) || !header || header->biBitCount != 24)
    return photo.Scale(CSize(kSide, kSide), 24, 2);
  auto small = CPictureInfo::CreateFilled(CSize(kSide, kSide), 0, 24);
  uint8_t* bits = small ? small->GetBits() : nullptr;
  if (!bits) return nullptr;
  // Bitmap rows are padded to a multiple of four bytes: 50 pixels take 150 bytes and are stored as
  // 152.
  const int stride = (kSide * 3 + 3) & ~3;
  const bool bottomUp = small->GetHeight() > 0;
  constexpr int kSpan = kSide * kSamples;
  for (int y = 0; y < kSide; ++y) {
    // In a bottom-up bitmap the top line of the image is the last row in memory, so y = 0 is
    // written to row kSide - 1.
    uint8_t* row = bits + size_t(bottomUp ? kSide - 1 - y : y) * size_t(stride);
    for (int x = 0; x < kSide; ++x) {
      int r = 0, g = 0, b = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          // Takes the middle of each of the kSpan equal parts of the width. For the last part the
          // factor is (2 * kSpan - 1) / (2 * kSpan), below 1, so sx stays under width. The 64-bit
          // product keeps wide photos from overflowing.
          const int sx = int((int64_t(x * kSamples + i) * 2 + 1) * width / (2 * kSpan));
          const int sy = int((int64_t(y * kSamples + j) * 2 + 1) * height / (2 * kSpan));
          const COLORREF c = photo.GetPixel(CPoint(sx, sy));
          r += GetRValue(c);
          g += GetGValue(c);
          b += GetBValue(c);
        }
      constexpr int kCount = kSamples * kSamples;
      // The bytes of a 24-bit bitmap run blue, green, red. Each sum holds 16 samples of at most
      // 255, so the average fits a byte.
      row[3 * x] = uint8_t(b / kCount);
      row[3 * x + 1] = uint8_t(g / kCount);
      row[3 * x + 2] = uint8_t(r / kCount);
    }
  }
  return small;
}

}  // namespace

// ---- tile -----------------------------------------------------------------------------------

CPictureEffectWnd::CPictureEffectWnd() = default;
CPictureEffectWnd::~CPictureEffectWnd() = default;

// The tile owns its preview. Null is allowed: DrawTile then shows just the skin.
void CPictureEffectWnd::SetPicture(std::unique_ptr<CPictureInfo> picture) { picture_ = std::move(picture); }

int CPictureEffectWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  const XmlElement& node = GetSkinNode();
  const int left = kv::skin::CoordAttr(node, "innerleft", 0);
  const int top = kv::skin::CoordAttr(node, "innertop", 0);
  // The skin gives position and size, while CRect wants the right and bottom edges, hence the
  // additions.
  inner_ = CRect(left, top, left + kv::skin::CoordAttr(node, "innerwidth", 0),
                 top + kv::skin::CoordAttr(node, "innerheight", 0));
  return 0;
}

void CPictureEffectWnd::DrawTile(CDC* dc) {
  CRect clip;
  dc->GetClipBox(&clip);
  // A skin without a hover zone draws its first zone in both states.
  current_ = hover_ && GetZoneCount() > 1 ? 1 : 0;
  if (GetZoneCount() > 0) DrawZone(dc, clip);
  // Drawn over the skin and under the selection frame, so the red outline stays visible on the
  // picture.
  if (picture_ && picture_->IsValid()) picture_->Draw(dc, inner_, SRCCOPY, true);
  if (!selected_) return;
  CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  // The empty brush keeps Rectangle from filling over the preview.
  auto* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
  dc->Rectangle(&inner_);
  // The old pen goes back before the local one is destroyed, since a GDI object should not be
  // deleted while selected in a DC.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

void CPictureEffectWnd::OnPaint() {
  CPaintDC dc(this);
  DrawTile(&dc);
}

void CPictureEffectWnd::OnLButtonDown(UINT flags, CPoint point) {
  // The container makes the choice because the previously selected tile has to be cleared as well.
  if (auto* container = dynamic_cast<CPictureEffContainerWnd*>(GetParent())) container->SelectTile(this);
  CXMLDibWnd::OnLButtonDown(flags, point);
}

void CPictureEffectWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!tracking_) {
    // Windows reports the mouse leaving only on request and only once per request. The tracking_
    // flag avoids asking on every move, and OnMouseLeave clears it so that the next entry asks
    // again.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    if (TrackMouseEvent(&track)) {
      tracking_ = true;
      InvalidateAll(FALSE);
    }
  }
  hover_ = true;
  CXMLDibWnd::OnMouseMove(flags, point);
}

void CPictureEffectWnd::OnMouseLeave() {
  InvalidateAll(FALSE);
  tracking_ = false;
  hover_ = false;
}

void CPictureEffectWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  ForwardKeyToPictureView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

// ---- tile row -------------------------------------------------------------------------------

std::vector<int> CPictureEffContainerWnd::StrengthSteps(int minimum, int maximum) {
  std::vector<int> steps;
  for (int i = 0; i <= 9; ++i) steps.push_back(minimum + (maximum - minimum) * i / 9);
  return steps;
}

const std::vector<COLORREF>& CPictureEffContainerWnd::EyeColors() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<COLORREF> colors = [] {
    std::vector<COLORREF> list;
    for (const StripEyeTile& tile : kStripEyeTiles) list.push_back(tile.color);
    return list;
  }();
  return colors;
}

int CPictureEffContainerWnd::Columns() const {
  CRect client;
  GetClientRect(&client);
  // A row narrower than one tile still shows one.
  return std::max(1, client.Width() / TileSpan());
}

int CPictureEffContainerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  perPage_ = Columns();
  // Centres the row. The gap behind the last tile is not part of what is seen, so it is added back
  // before halving.
  leftOffset_ = std::max(0, (client.Width() - TileSpan() * perPage_ + kTileGap) / 2);
  topOffset_ = 5;
  return 0;
}

void CPictureEffContainerWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  ForwardKeyToPictureView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

// The value and picture are set before the window is created, so the tile is complete when it
// first paints. Any failure returns null, and Fill then leaves that tile out.
CPictureEffectWnd* CPictureEffContainerWnd::MakeTile(float value, std::unique_ptr<CPictureInfo> picture,
                                                     const char* name, int id) {
  CXMLDibWnd* made = g_pInterfaceMgr ? g_pInterfaceMgr->CreateSkinWindow("pictureeffwnd", this) : nullptr;
  auto* tile = dynamic_cast<CPictureEffectWnd*>(made);
  if (!tile) {
    delete made;
    return nullptr;
  }
  tile->SetValue(value);
  tile->SetPicture(std::move(picture));
  if (!tile->Create(nullptr, name, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, UINT(id))) {
    delete tile;
    return nullptr;
  }
  return tile;
}

void CPictureEffContainerWnd::DestroyTiles() {
  std::vector<CPictureEffectWnd*> tiles;
  // The list is emptied before the windows go, so nothing that runs during their destruction finds
  // a dying tile in tiles_ or selected_.
  tiles.swap(tiles_);
  selected_ = nullptr;
  for (CPictureEffectWnd* tile : tiles)
    if (tile && ::IsWindow(tile->GetSafeHwnd())) tile->DestroyWindow();
}

// Rebuilds the row from the first page. A null effect, an invalid picture or an effect without a
// strength range leaves it empty, and the mask of 0 then disables the page buttons.
void CPictureEffContainerWnd::Fill(CEffect* effect, const CPictureInfo* picture) {
  DestroyTiles();
  firstVisible_ = 1;
  auto* frame = dynamic_cast<CPictureEffFrameWnd*>(GetParent());
  if (effect && picture && picture->IsValid()) {
    if (IsStripRedEye(*effect)) {
      for (const StripEyeTile& row : kStripEyeTiles) {
        auto eye = std::make_unique<CPictureInfo>();
        eye->LoadFromResource(row.resource);
        // The distance from the start of the table is the entry's index: the third entry gets
        // 1003.
        const int id = kStripEyeIdBase + int(&row - kStripEyeTiles);
        // The colour travels as a float without loss: 24 bits is what a float holds exactly.
        // RGB(67, 123, 138) is 9075523 and comes back unchanged in SelectTile.
        if (CPictureEffectWnd* tile = MakeTile(float(row.color), std::move(eye), row.name, id)) {
          tiles_.push_back(tile);
          // Red eye starts with a colour chosen, so the effect gets its colour parameter without a
          // click. The strength tiles below start with none selected.
          if (tiles_.size() == 1) SelectTile(tile);
        }
      }
    } else if (const EffectParam* strength = effect->GetParam(0);
               strength && strength->m_nKind == EffectParam::kRange && strength->m_values.size() >= 2) {
      // The previews come from a small copy and a copy of the effect: the effect itself
      // keeps its strength, zone and progress report.
      auto small = PreviewCopy(*picture);
      std::unique_ptr<CEffect> work = effect->Clone();
      // The clone would otherwise report each of the ten preview runs to the pane's progress bar.
      work->SetProgressCallback(nullptr);
      // The zone is stored in the photo's pixels and would lie in the wrong place on the small
      // copy.
      ScaleStripZone(*work, *picture, kPreviewSide);
      CEffMgr* effects = CEffMgr::Instance();
      int index = 0;
      for (int value : StrengthSteps(strength->m_values[0], strength->m_values[1])) {
        work->SetParamValue(0, value);
        // Without a copy or an effect manager the tile is still made, just without a picture, so
        // the strength can be picked all the same.
        std::unique_ptr<CPictureInfo> result = small && effects ? effects->ApplyEffect(small.get(), *work) : nullptr;
        if (CPictureEffectWnd* tile = MakeTile(float(value), std::move(result), "PictureEffWnd", kTileIdBase + index))
          tiles_.push_back(tile);
        // Counts failed tiles too, so an id always belongs to the same strength step.
        ++index;
      }
      if (work->HasProgress())
        if (CEditPictureGroupWnd* group = StripPictureGroup())
          if (CXMLProgressCtrl* progress = group->GetProgressCtrl()) progress->SetPos(0);
    }
  }
  const unsigned mask = Layout();
  if (frame) frame->UpdatePageButtons(mask);
}

// Marks the tile, unmarks the earlier one and passes the value on. The marking works even without
// an effect or picture pane; only the passing on is skipped then.
void CPictureEffContainerWnd::SelectTile(CPictureEffectWnd* tile) {
  CWaitCursor wait;
  selected_ = tile;
  auto* frame = dynamic_cast<CPictureEffFrameWnd*>(GetParent());
  CEffect* effect = frame ? frame->GetEffect() : nullptr;
  CEditPictureGroupWnd* group = StripPictureGroup();
  for (CPictureEffectWnd* each : tiles_) {
    if (!each) continue;
    if (each == tile) {
      each->SetSelected(true);
      if (::IsWindow(each->GetSafeHwnd())) each->Invalidate(FALSE);
      if (!effect || !group) continue;
      int value = int(std::trunc(each->GetValue()));
      if (IsStripRedEye(*effect)) {
        // Red eye has its colour in parameter 1 and its strength in parameter 0. The tile changes
        // the colour, and the slider is set to the strength the effect already has.
        effect->SetParamValue(1, value);
        group->ApplyCurrentTool();
        group->SetStrengthSlider(effect->GetParamValue(0));
      } else {
        // A strength is handed to the pane and not written to the effect here. It is set before
        // the tool is applied, and the slider follows to show the same value.
        group->SetEffectStrength(value);
        group->ApplyCurrentTool();
        group->SetStrengthSlider(value);
      }
    } else if (each->IsSelected()) {
      each->SetSelected(false);
      if (::IsWindow(each->GetSafeHwnd())) each->Invalidate(FALSE);
    }
  }
}

// Places the tiles of the current page and returns which directions have more. With ten tiles,
// four per page and firstVisible_ at 5, tiles 5 to 8 are shown and both directions are reported.
unsigned CPictureEffContainerWnd::Layout() {
  if (tiles_.empty()) return 0;
  perPage_ = Columns();
  bool before = false;
  bool after = false;
  int x = leftOffset_;
  int number = 0;
  for (CPictureEffectWnd* tile : tiles_) {
    ++number;
    const bool live = tile && ::IsWindow(tile->GetSafeHwnd());
    if (number < firstVisible_) {
      // Tiles of other pages are moved out of sight and not destroyed, so paging needs no new
      // previews.
      if (live) tile->MoveWindow(-1, -1, -1, -1, FALSE);
      before = true;
    } else if (number <= firstVisible_ + perPage_ - 1) {
      if (live) tile->MoveWindow(x, topOffset_, tileSize_.cx, tileSize_.cy, TRUE);
      x += TileSpan();
    } else {
      if (live) tile->MoveWindow(-1, -1, -1, -1, FALSE);
      after = true;
    }
  }
  return (before ? kFirst | kPrev : 0u) | (after ? kNext | kLast : 0u);
}

unsigned CPictureEffContainerWnd::FirstPage() {
  firstVisible_ = 1;
  return Layout();
}

unsigned CPictureEffContainerWnd::PreviousPage() {
  if (firstVisible_ <= 1) return 0;
  // Stops at 1, as the page size may have changed with the window since the last step.
  firstVisible_ = std::max(1, firstVisible_ - perPage_);
  return Layout();
}

unsigned CPictureEffContainerWnd::NextPage() {
  const int count = int(tiles_.size());
  // No step when the last tile is already in view: with ten tiles and four per page this holds
  // from tile 7 on, so the pages start at 1, 5 and 9.
  if (firstVisible_ >= count - perPage_ + 1) return 0;
  firstVisible_ += perPage_;
  return Layout();
}

unsigned CPictureEffContainerWnd::LastPage() {
  const int count = int(tiles_.size());
  if (count == 0) return 0;
  // The number of full pages before the last one. Ten tiles at four per page give 2, so the page
  // starts at tile 9; eight tiles divide evenly and give 1, so it starts at tile 5.
  const int pages = count % perPage_ != 0 ? count / perPage_ : count / perPage_ - 1;
  firstVisible_ = pages * perPage_ + 1;
  return Layout();
}

// ---- strip ----------------------------------------------------------------------------------

CWnd* CPictureEffFrameWnd::CreateWindowFromNode(const XmlElement& element) {
  // Only a window element of the class containerefflist is built here; tag and class are compared
  // without regard to case.
  if (!element || !kv::EqualsNoCase(GetTagName(element), "window")) return nullptr;
  if (!kv::EqualsNoCase(kv::skin::TextAttr(element, "class"), "containerefflist")) return nullptr;
  auto* container = new CPictureEffContainerWnd;
  return CreateSkinnedChild(container, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? container : nullptr;
}

int CPictureEffFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  // No tiles exist yet, so all four page buttons start disabled.
  UpdatePageButtons(0);
  return 0;
}

CPictureEffContainerWnd* CPictureEffFrameWnd::GetContainer() const {
  for (CWnd* child : GetChildList())
    if (auto* container = dynamic_cast<CPictureEffContainerWnd*>(child)) return container;
  return nullptr;
}

void CPictureEffFrameWnd::SetEffect(CEffect* effect, const CPictureInfo* picture) {
  CWaitCursor wait;
  // Stored before Fill, because selecting the first red-eye tile reads the effect back through
  // GetEffect. The pointer is borrowed and must stay valid until the next SetEffect.
  effect_ = effect;
  if (CPictureEffContainerWnd* container = GetContainer()) container->Fill(effect, picture);
}

void CPictureEffFrameWnd::UpdatePageButtons(unsigned mask) {
  // Listed in bit order, bit 0 for the first button to bit 3 for the last. The mask from Layout
  // has to use the same order.
  const int ids[] = {kBtnFirst, kBtnPrev, kBtnNext, kBtnLast};
  for (int bit = 0; bit < 4; ++bit)
    if (CWnd* button = FindChildById(ids[bit])) button->EnableWindow((mask & (1u << bit)) ? TRUE : FALSE);
}

BOOL CPictureEffFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The page buttons stay here: the main window reads these ids as its file commands.
  CPictureEffContainerWnd* container = GetContainer();
  switch (LOWORD(wParam)) {
    // Each button pages the container and feeds the returned mask straight into the buttons.
    // Without a container the mask is 0 and all four are disabled.
    case kBtnFirst: UpdatePageButtons(container ? container->FirstPage() : 0); return TRUE;
    case kBtnPrev: UpdatePageButtons(container ? container->PreviousPage() : 0); return TRUE;
    case kBtnNext: UpdatePageButtons(container ? container->NextPage() : 0); return TRUE;
    case kBtnLast: UpdatePageButtons(container ? container->LastPage() : 0); return TRUE;
    default: break;
  }
  return CXMLDibWnd::OnCommand(wParam, lParam);
}

void CPictureEffFrameWnd::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  // A new width can change how many tiles fit, and with it which page buttons apply. Sizes that
  // arrive before the container exists are ignored.
  if (CPictureEffContainerWnd* container = GetContainer()) UpdatePageButtons(container->Layout());
}

void CPictureEffFrameWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  ForwardKeyToPictureView(vk, repeat, flags);
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}
