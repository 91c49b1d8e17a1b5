/*
 * Turns a line picture into numbered regions that can be coloured one by one, and draws them. The
 * picture is scaled to the object's frame and labelled into runs; these become blocks of one-row
 * rectangles relative to the frame, and filled regions also get region handles for drawing.
 * PrepareContent loads the item and starts the tracing, and until then a hatched placeholder is
 * drawn. Hit tests, colouring, flipping and drawing share the region table, in which the line and
 * the background have numbers of their own. Changes of shape or fill go through OnOutlineChanged,
 * which renews the mask and marks shadow and blending dirty.
 */
#include "pageobjects/DrawOutline.h"

#include <algorithm>
#include <cstring>

#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/PictureRegion.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"

// Registers the class with the MFC archive under schema 0, so that an archive can create the
// object by its class. This needs the default constructor.
IMPLEMENT_SERIAL(CDrawOutline, CDrawObj, 0)

namespace {

const kv::StringEntry kOutlineTexts[] = {
    {kIdsOutlineLineColor, "Sie haben eine Konturlinie ausgewählt. Möchten Sie die Farbe dieser Linie ändern?"},
    {kIdsOutlineColoringLost,
     "Die ausgemalten Bereiche wurden verändert. Die Färbung geht dabei verloren. Möchten Sie fortfahren?\n"},
};
// The registrar runs during static initialisation and takes the table above, which therefore has
// to be defined before it.
const kv::StringRegistrar kOutlineRegistrar(kOutlineTexts);

// A block is kept as the bytes of a RGNDATA: a header of four 32-bit fields and the bounding box
// (16 + 16 bytes), followed by 16 bytes for each rectangle.
constexpr size_t kRegionHeaderSize = 32;
constexpr size_t kRegionRectSize = 16;
constexpr COLORREF kOutlineHatchColor = 0x808080;

int32_t ReadLe32(const uint8_t* p) {
  // Each byte is widened to unsigned before it is shifted, because shifting a large top byte by 24
  // would overflow a signed int. The bytes 20 00 00 00 (hex) give 32, whatever the alignment of p.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteLe32(uint8_t* p, int32_t value) {
  const uint32_t v = uint32_t(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

RECT ReadRectAt(const uint8_t* p) { return RECT{ReadLe32(p), ReadLe32(p + 4), ReadLe32(p + 8), ReadLe32(p + 12)}; }

void WriteRectAt(uint8_t* p, const RECT& r) {
  WriteLe32(p, r.left);
  WriteLe32(p + 4, r.top);
  WriteLe32(p + 8, r.right);
  WriteLe32(p + 12, r.bottom);
}

// A block of the rectangles [first, first + count) of `rects`, with its bounding box.
RgnBlock MakeRegionBlock(const std::vector<RECT>& rects, size_t first, size_t count) {
  RgnBlock block;
  // Three rectangles need 32 + 3 * 16 = 80 bytes. Header fields that are not set below stay zero.
  block.data.assign(kRegionHeaderSize + kRegionRectSize * count, 0);
  WriteLe32(block.data.data(), int32_t(kRegionHeaderSize));
  WriteLe32(block.data.data() + 4, int32_t(RDH_RECTANGLES));
  WriteLe32(block.data.data() + 8, int32_t(count));
  // The box starts inside out so that the first rectangle sets it. The rectangles 2,5,7,6 and
  // 1,6,4,7 give the bound 1,5,7,7. At least one rectangle is expected, or the inverted start
  // value would remain.
  RECT bound{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[first + i];
    bound.left = std::min(bound.left, r.left);
    bound.top = std::min(bound.top, r.top);
    bound.right = std::max(bound.right, r.right);
    bound.bottom = std::max(bound.bottom, r.bottom);
    block.SetRect(int32_t(i), r);
  }
  block.SetBound(bound);
  return block;
}

void BuildBlockHandle(RgnBlock& block) {
  // The old handle goes first, so a block without data or a failed creation ends with a null
  // handle, which drawing skips.
  block.handle.reset();
  if (block.data.empty()) return;
  auto region = std::make_unique<CRgn>();
  if (region->CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data.data()), block.data.size()))
    block.handle = std::move(region);
}

// Fills the rectangles of `region` moved by `origin` in logical units.
void FillRegionAt(CDC* dc, const CRgn& region, const CPoint& origin, COLORREF color) {
  // The loop works on copies of the rectangles, so the region itself stays relative to the frame.
  for (RECT r : region.GetRects()) {
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
    dc->FillSolidRect(&r, color);
  }
}

}  // namespace

// ---- region blocks --------------------------------------------------------------------

int32_t RgnBlock::GetCount() const { return data.size() >= kRegionHeaderSize ? ReadLe32(data.data() + 8) : 0; }

// The index is not checked; callers keep it between 0 and GetCount() - 1. Rectangle 2 starts at
// byte 32 + 2 * 16 = 64.
RECT RgnBlock::GetRect(int32_t i) const { return ReadRectAt(data.data() + kRegionHeaderSize + kRegionRectSize * size_t(i)); }

// Changes one rectangle only. Whoever moves rectangles must also set the bound, as Flip does.
void RgnBlock::SetRect(int32_t i, const RECT& rect) {
  WriteRectAt(data.data() + kRegionHeaderSize + kRegionRectSize * size_t(i), rect);
}

RECT RgnBlock::GetBound() const { return ReadRectAt(data.data() + 16); }

void RgnBlock::SetBound(const RECT& rect) { WriteRectAt(data.data() + 16, rect); }

// Accepts bytes only if their length fits the count exactly: two rectangles need 64 bytes, no more
// and no less. The count is checked for being negative before it is widened to 64 bits, where the
// product cannot wrap around.
bool RgnBlock::IsValidData(const uint8_t* bytes, size_t length) {
  if (!bytes || length < kRegionHeaderSize) return false;
  const int32_t count = ReadLe32(bytes + 8);
  return ReadLe32(bytes) == int32_t(kRegionHeaderSize) && ReadLe32(bytes + 4) == int32_t(RDH_RECTANGLES) &&
         count >= 0 && uint64_t(length) == kRegionHeaderSize + kRegionRectSize * uint64_t(count);
}

// ---- construction ---------------------------------------------------------------------

CDrawOutline::CDrawOutline() : m_pRegions(CreateRegionTable()) { m_bRotatable = false; }

// The table is created empty and nothing is traced yet. Pen and brush are those of the hatched
// placeholder drawn until the item is loaded.
CDrawOutline::CDrawOutline(const CRect& rect, std::unique_ptr<kv::OutlineItem> item)
    : CDrawObj(rect), m_pItem(std::move(item)), m_pRegions(CreateRegionTable()) {
  m_logpen = LOGPEN{PS_INSIDEFRAME, {1, 1}, 0};
  m_logbrush = LOGBRUSH{BS_HATCHED, kOutlineHatchColor, HS_DIAGCROSS};
  m_bRotatable = false;
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
}

CDrawOutline::~CDrawOutline() = default;

std::unique_ptr<RgnTable> CDrawOutline::CreateRegionTable() { return std::make_unique<RgnTable>(kRegionCount); }

// Null is accepted and leaves the object without a table, which the other methods check for. A
// table of another size is refused and released, since region numbers index it directly. Handles
// are not built here.
void CDrawOutline::SetRegionTable(std::unique_ptr<RgnTable> table) {
  if (table && table->size() != size_t(kRegionCount)) return;
  m_pRegions = std::move(table);
}

// Needed after every change of what is drawn, since mask, shadow and blending depend on the shape.
// It does not mark the object modified; callers do that where it applies.
void CDrawOutline::OnOutlineChanged() {
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
}

// ---- item and flags -------------------------------------------------------------------

void CDrawOutline::SetItem(std::unique_ptr<kv::OutlineItem> item) {
  // The region table still describes the previous picture until PrepareContent or RebuildRegions
  // traces the new one.
  m_pItem = std::move(item);
  MarkModified();
}

void CDrawOutline::SetOutlineColor(COLORREF color) {
  if (color == m_outlineColor) return;
  // The mask is drawn in white whatever the line colour is, so a new colour needs no
  // OnOutlineChanged.
  m_outlineColor = color;
  MarkModified();
}

void CDrawOutline::SetDrawOutlineOnly(bool only) {
  if (only == m_bDrawOutlineOnly) return;
  m_bDrawOutlineOnly = only;
  // The switch decides whether coloured areas are drawn at all, so the visible shape changes with
  // it.
  OnOutlineChanged();
  MarkModified();
}

void CDrawOutline::Flip(bool horizontal) {
  bool& flag = horizontal ? m_bFlipHorizontal : m_bFlipVertical;
  flag = !flag;
  // Not traced yet: the next tracing mirrors.
  if (!ItemLoaded()) return;
  // The blocks are mirrored in place, which keeps colours and fills without tracing again. The
  // flag set above makes a later tracing give the same result.
  const CRect frame = kv::Normalized(m_rect);
  const int extent = horizontal ? frame.Width() : frame.Height();
  auto mirror = [&](RECT r) {
    if (horizontal) {
      const int32_t left = r.left;
      // The edges change places so that left stays below right: in a frame 100 wide, 10 to 30
      // becomes 70 to 90.
      r.left = extent - r.right;
      r.right = extent - left;
    } else {
      const int32_t top = r.top;
      r.top = extent - r.bottom;
      r.bottom = extent - top;
    }
    return r;
  };
  if (m_pRegions) {
    for (RgnInfo& entry : *m_pRegions)
      for (RgnBlock& block : entry.blocks) {
        for (int32_t i = 0; i < block.GetCount(); ++i) block.SetRect(i, mirror(block.GetRect(i)));
        block.SetBound(mirror(block.GetBound()));
      }
    // Existing handles were made from the rectangles before mirroring, so they have to be built
    // again from the moved data.
    RebuildRegionHandles();
  }
  OnOutlineChanged();
  MarkModified();
}

// ---- tracing --------------------------------------------------------------------------

bool CDrawOutline::TraceAt(const CSize& size, RegionTable& runs, int& background) const {
  // Traces into the caller's table and leaves the object unchanged, which lets ConfirmResize try
  // out a size before it is applied. False means no usable picture, an empty size or a failed
  // scaling or labelling.
  const CPictureInfo* image = m_pItem ? m_pItem->GetImage() : nullptr;
  if (!image || !image->IsValid() || size.cx <= 0 || size.cy <= 0) return false;
  // The labelling reads 8 bits per pixel; other depths are converted while sizing.
  const std::unique_ptr<CPictureInfo> scaled = image->Scale(size, image->GetBitCount() == 8 ? 0 : 8, 0);
  if (!scaled) return false;
  background = -1;
  return scaled->LabelRegions(runs, kLineRegion, &background);
}

bool CDrawOutline::HasFilledRegion() const {
  if (!m_pRegions) return false;
  // Starts at 2, like the drawing of coloured areas, so the fill flag that the line region carries
  // does not count as colouring.
  for (size_t i = 2; i < m_pRegions->KeptCount(); ++i)
    if ((*m_pRegions)[i].fill) return true;
  return false;
}

bool CDrawOutline::WouldLoseColouring(const RegionTable& runs, int background) const {
  // Before the first tracing, or with no area filled, there is nothing to lose.
  if (!m_bBuilt || !HasFilledRegion()) return false;
  // Colours are tied to region numbers. If the background gets another number, the old numbers can
  // no longer be relied on.
  if (m_nBackgroundIndex != -1 && m_nBackgroundIndex != background) return true;
  // Numbers past the table's end are never used, so they cannot lose anything.
  const size_t count = std::min(runs.Size(), m_pRegions->size());
  // A number that has runs now but had no blocks before means the areas were divided differently.
  // If region 7 was empty and now has runs, the colouring counts as lost.
  for (size_t i = 0; i < count; ++i)
    if (int(i) != background && runs.Head(int(i)) && (*m_pRegions)[i].blocks.empty()) return true;
  return false;
}

// Replaces the blocks of all regions by those of the new runs. m_nBackgroundIndex must already
// hold the new background, because that number is skipped here.
void CDrawOutline::BuildRegionData(const RegionTable& runs, const CSize& size, bool lost) {
  for (RgnInfo& entry : *m_pRegions) {
    entry.blocks.clear();
    // Only the fill flag is cleared; the colour value stays in the entry.
    if (lost) entry.fill = false;
  }
  std::vector<RECT> rects;
  const int numbers = int(std::min(runs.Size(), size_t(kRegionCount)));
  for (int i = 0; i < numbers; ++i) {
    // The background gets no blocks, so a point on it is found in no region.
    if (i == m_nBackgroundIndex || !runs.Head(i)) continue;
    RgnInfo& entry = m_pRegions->Edit(size_t(i));
    rects.clear();
    for (const RegionRun* run = runs.Head(i); run; run = run->pNext) {
      // Runs count stored rows from the bottom; blocks hold rows from the top.
      RECT r{run->rect.left, size.cy - run->rect.top - 1, run->rect.right, 0};
      // Every run is one row high. In a frame 100 high, stored row 0 becomes top 99 and bottom
      // 100.
      r.bottom = r.top + 1;
      // The picture itself is not mirrored, so the flips are applied to each run. With a height of
      // 100, the row 99 to 100 moves to 0 to 1.
      if (m_bFlipVertical) {
        const int32_t top = r.top;
        r.top = size.cy - r.bottom;
        r.bottom = size.cy - top;
      }
      if (m_bFlipHorizontal) {
        const int32_t left = r.left;
        r.left = size.cx - r.right;
        r.right = size.cx - left;
      }
      rects.push_back(r);
    }
    for (size_t first = 0; first < rects.size(); first += kRectsPerBlock) {
      const size_t count = std::min(rects.size() - first, size_t(kRectsPerBlock));
      // Blocks are put in at the front, so the last part comes first. With kRectsPerBlock + 1
      // rectangles there are two blocks, and the front one holds a single rectangle.
      entry.blocks.insert(entry.blocks.begin(), MakeRegionBlock(rects, first, count));
    }
  }
}

void CDrawOutline::RebuildRegionHandles() {
  if (!m_pRegions) return;
  // The line region is marked as filled so that it gets handles; DrawRegions draws only blocks
  // that have one.
  if (m_nBackgroundIndex != kLineRegion) m_pRegions->Edit(kLineRegion).fill = true;
  for (int i = 0; i < int(m_pRegions->KeptCount()); ++i)
    if (i != m_nBackgroundIndex) RebuildRegionHandle(i);
}

void CDrawOutline::RebuildRegionHandle(int index) {
  if (!m_pRegions || index < 0 || size_t(index) >= m_pRegions->KeptCount()) return;
  RgnInfo& entry = m_pRegions->Edit(size_t(index));
  for (RgnBlock& block : entry.blocks) {
    // Handles exist only for filled regions. All blocks of a region are treated alike, which
    // SetRgnInfoAt relies on when it looks at the front block alone.
    block.handle.reset();
    if (entry.fill) BuildBlockHandle(block);
  }
}

void CDrawOutline::RebuildRegions() {
  const CRect frame = kv::Normalized(m_rect);
  const CSize size(frame.Width(), frame.Height());
  RegionTable runs;
  int background = -1;
  // If the tracing fails, the old regions, colours and background number stay as they are.
  if (!TraceAt(size, runs, background)) return;
  if (!m_pRegions) m_pRegions = CreateRegionTable();
  // The comparison needs the old background number and the old blocks, so it has to run before the
  // next two lines replace them.
  const bool lost = WouldLoseColouring(runs, background);
  m_nBackgroundIndex = background;
  BuildRegionData(runs, size, lost);
  RebuildRegionHandles();
  m_bBuilt = true;
  OnOutlineChanged();
}

void CDrawOutline::RebuildRegionsIfLoaded() {
  if (ItemLoaded()) RebuildRegions();
}

bool CDrawOutline::ConfirmResize(const CSize& size) const {
  RegionTable runs;
  int background = -1;
  // With no table or no possible tracing there is nothing to ask about, and the resize is allowed.
  if (!m_pRegions || !TraceAt(size, runs, background)) return true;
  if (!WouldLoseColouring(runs, background)) return true;
  // The user is asked only when colours would be lost, and any answer other than No lets the
  // resize go on.
  return kv::ShowMessage(kIdsOutlineColoringLost, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDNO;
}

bool CDrawOutline::CanResizeTo(const CRect& rect) const {
  if (!ItemLoaded()) return true;
  // A rectangle dragged past its opposite edge has a negative width or height, so it is normalised
  // before its size is taken.
  const CRect size = kv::Normalized(rect);
  return ConfirmResize(CSize(size.Width(), size.Height()));
}

// ---- lookups --------------------------------------------------------------------------

int CDrawOutline::FindRegionAt(const CPoint& point) const {
  if (!m_pRegions) return -1;
  const RgnTable& table = *m_pRegions;
  // Takes a point relative to the frame and searches in order of region number, so the lowest
  // matching number wins. The result is -1 for no match.
  for (int i = 0; i < int(table.KeptCount()); ++i)
    for (const RgnBlock& block : table[size_t(i)].blocks)
      for (int32_t k = 0; k < block.GetCount(); ++k) {
        const RECT r = block.GetRect(k);
        // Rectangles are one row high, so comparing with top is enough to find the row.
        if (point.y == r.top && r.left <= point.x && point.x <= r.right) return i;
      }
  return -1;
}

bool CDrawOutline::HitTestInterior(const CPoint& point) {
  // The point comes in page coordinates, while the blocks are relative to the frame, hence the
  // subtraction.
  const int index = FindRegionAt(CPoint(point.x - m_rect.left, point.y - m_rect.top));
  return index != -1 && index != kLineRegion && index != m_nBackgroundIndex;
}

bool CDrawOutline::IsOnOutline(const CPoint& point) const {
  return FindRegionAt(CPoint(point.x - m_rect.left, point.y - m_rect.top)) == kLineRegion;
}

bool CDrawOutline::HitTestVisiblePoint(const CPoint& point) { return HitTestInterior(point) || IsOnOutline(point); }

// Expects a point relative to the frame, unlike the hit tests. A miss is reported by the colour
// COLORREF(-1), and blocks are not copied into the answer.
RgnInfo CDrawOutline::GetRgnInfoAt(const CPoint& point) const {
  RgnInfo info;
  const int index = FindRegionAt(point);
  if (index < 0) {
    info.color = COLORREF(-1);
    return info;
  }
  info.color = (*m_pRegions)[size_t(index)].color;
  info.fill = (*m_pRegions)[size_t(index)].fill;
  return info;
}

// Also expects a point relative to the frame. Only colour and fill are taken from info; its blocks
// are ignored.
bool CDrawOutline::SetRgnInfoAt(const CPoint& point, const RgnInfo& info) {
  const int index = FindRegionAt(point);
  if (index < 0) return false;
  RgnInfo& entry = m_pRegions->Edit(size_t(index));
  entry.color = info.color;
  entry.fill = info.fill;
  // An area that was not filled at the last rebuild has no handles and would not be drawn, so they
  // are made when it is first filled.
  if (entry.fill && !entry.blocks.empty() && !entry.blocks.front().handle) RebuildRegionHandle(index);
  OnOutlineChanged();
  MarkModified();
  return true;
}

// Takes page coordinates. Colour and blocks stay in the entry, so the area can be filled again
// later.
bool CDrawOutline::ClearRegionAt(const CPoint& point) {
  const int index = FindRegionAt(CPoint(point.x - m_rect.left, point.y - m_rect.top));
  if (index < 0) return false;
  m_pRegions->Edit(size_t(index)).fill = false;
  OnOutlineChanged();
  MarkModified();
  return true;
}

// ---- drawing --------------------------------------------------------------------------

void CDrawOutline::DrawRegions(CDC* dc, const CPoint& origin) const {
  if (!m_pRegions) return;
  // FillSolidRect changes the background colour of the context, so it is saved here and put back
  // at the end.
  const COLORREF oldBack = dc->GetBkColor();
  for (const RgnBlock& block : (*m_pRegions)[kLineRegion].blocks)
    if (block.handle) FillRegionAt(dc, *block.handle, origin, m_outlineColor);
  if (!m_bDrawOutlineOnly)
    for (size_t i = 2; i < m_pRegions->KeptCount(); ++i) {
      const RgnInfo& entry = (*m_pRegions)[i];
      if (!entry.fill) continue;
      for (const RgnBlock& block : entry.blocks)
        if (block.handle) FillRegionAt(dc, *block.handle, origin, entry.color);
    }
  dc->SetBkColor(oldBack);
}

void CDrawOutline::DrawRegionsScaled(CDC* dc, const CRect& target) const {
  if (!m_pRegions) return;
  const CRect frame = kv::Normalized(m_rect);
  // The width and height are divisors below, so an empty frame has to end here.
  if (frame.IsRectEmpty()) return;
  const double fx = double(target.Width()) / frame.Width(), fy = double(target.Height()) / frame.Height();
  const COLORREF oldBack = dc->GetBkColor();
  auto fillScaled = [&](const RgnInfo& entry, COLORREF color) {
    for (const RgnBlock& block : entry.blocks) {
      if (block.data.empty()) continue;
      for (int32_t k = 0; k < block.GetCount(); ++k) {
        const RECT r = block.GetRect(k);
        // Each edge is rounded by itself, so neighbouring rows still meet. At a factor of 1.5, row
        // 1 to 2 becomes 2 to 3 and row 2 to 3 becomes 3 to 5.
        const RECT scaled{int(r.left * fx + 0.5) + target.left, int(r.top * fy + 0.5) + target.top,
                          int(r.right * fx + 0.5) + target.left, int(r.bottom * fy + 0.5) + target.top};
        // When shrinking, a row can vanish: at a factor of 0.25, row 0 to 1 becomes 0 to 0 and is
        // left out.
        if (scaled.right > scaled.left && scaled.bottom > scaled.top) dc->FillSolidRect(&scaled, color);
      }
    }
  };
  fillScaled((*m_pRegions)[kLineRegion], m_outlineColor);
  if (!m_bDrawOutlineOnly)
    for (size_t i = 2; i < m_pRegions->KeptCount(); ++i)
      if ((*m_pRegions)[i].fill) fillScaled((*m_pRegions)[i], (*m_pRegions)[i].color);
  dc->SetBkColor(oldBack);
}

void CDrawOutline::DrawContent(CDC* dc, bool, const CRect& rect, const CRect&, bool) {
  if (!dc) return;
  if (!ItemLoaded()) {
    // The hatched placeholder until the picture is there.
    const kv::ShapeTools tools(dc, m_logpen, m_logbrush, true, 0);
    if (!tools.IsReady()) return;
    kv::SavedClip clip(dc);
    if (std::unique_ptr<CRgn> shape = CreateRotatedRegionDC(dc, rect)) clip.SelectWithin(*shape);
    const CRect box = GetContentBoundingRectOf(rect);
    dc->Rectangle(&box);
    return;
  }
  // Only the top left corner is used. The regions are drawn in the size they were traced in,
  // without scaling to rect.
  const CRect box = GetRotatedBoundingRect(kv::Normalized(rect), m_nAngle);
  DrawRegions(dc, box.TopLeft());
}

bool CDrawOutline::DrawInClip(const CRect& clip, CDC* dc) {
  kv::DrawObjectInClip(*this, clip, dc);
  return true;
}

// Draws the regions scaled and leaves the object's own size alone. The scaled corners are cut to
// whole numbers, so left 10 at 2.5 gives 25.
void CDrawOutline::Scale(CDC* dc, float sx, float sy) {
  if (!dc || !ItemLoaded()) return;
  const CRect box = GetRotatedBoundingRect(kv::Normalized(m_rect), m_nAngle);
  const CRect target(int(float(box.left) * sx), int(float(box.top) * sy), int(float(box.right) * sx),
                     int(float(box.bottom) * sy));
  DrawRegionsScaled(dc, target);
}

std::unique_ptr<CPictureInfo> CDrawOutline::CreateMaskForRect(bool option, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty()) return nullptr;
  // Everything that draws, drawn white; the colours come back afterwards.
  const COLORREF line = m_outlineColor;
  std::vector<COLORREF> colors;
  if (m_pRegions) colors.reserve(m_pRegions->KeptCount());
  if (m_pRegions)
    for (RgnInfo& entry : *m_pRegions) {
      // Saved in table order, so that the index alone is enough to put each colour back. The
      // drawing has to happen between this loop and the restoring one.
      colors.push_back(entry.color);
      entry.color = 0xFFFFFF;
    }
  m_outlineColor = 0xFFFFFF;
  auto mask = kv::RenderWhiteOnBlackMask(box, [&](CDC& dc) { DrawContent(&dc, option, rect, box, false); });
  m_outlineColor = line;
  if (m_pRegions)
    for (size_t i = 0; i < colors.size(); ++i) m_pRegions->Edit(i).color = colors[i];
  return mask;
}

// ---- other slots ----------------------------------------------------------------------

bool CDrawOutline::PrepareContent() {
  if (m_pItem) {
    // A failed load ends here and leaves regions and mask as they were. Without an item there is
    // nothing to load, and the call succeeds.
    if (!m_pItem->LoadData()) return false;
    RebuildRegions();
  }
  OnOutlineChanged();
  return true;
}

bool CDrawOutline::SetAngle(int angle) {
  const bool changed = CDrawObj::SetAngle(angle);
  if (changed) RebuildRegionsIfLoaded();
  return changed;
}

bool CDrawOutline::ContainsAnyKeyword(const StringList& keywords, bool, bool searchTitles, bool) const {
  // Only the item's URL is searched, and only when titles are to be searched; the other two
  // switches have no effect.
  return searchTitles && m_pItem && m_pItem->ItemUrlContainsAny(keywords);
}

namespace kv {

OutlineFill FillOutlineAt(CDrawOutline& outline, const CPoint& point, COLORREF color) {
  // The interior is tested in page coordinates, but SetRgnInfoAt wants them relative to the frame:
  // with the frame at left 100, x 130 becomes 30.
  if (outline.HitTestInterior(point)) {
    RgnInfo info;
    info.color = color;
    info.fill = true;
    const CRect& frame = outline.GetRect();
    return outline.SetRgnInfoAt(CPoint(point.x - frame.left, point.y - frame.top), info) ? OutlineFill::Filled
                                                                                          : OutlineFill::Nothing;
  }
  if (!outline.IsOnOutline(point)) return OutlineFill::Nothing;
  // Only a clear Yes recolours the line, because the new colour applies to the whole outline and
  // not just to the part that was clicked.
  if (ShowMessage(kIdsOutlineLineColor, MB_YESNO | MB_ICONQUESTION) != IDYES) return OutlineFill::Nothing;
  outline.SetOutlineColor(color);
  return OutlineFill::LineColor;
}

}  // namespace kv
