#pragma once
// The colouring picture: a line drawing of an outline item traced into numbered areas that
// the user fills with colours. The colouring is kept per area number; the areas' shapes
// are traced again from the item's picture whenever size or angle change, so the
// colouring survives while the tracing yields the same numbers.
//
// Area numbers: 1 is every pixel of the line's value, 2 to 9999 the other 4-connected
// areas; the area at the picture's bottom-left corner is the background, which is never
// drawn, filled or stored. Each area's shape is kept as region-data blocks in the
// published layout (a 32-byte header, then 16 bytes per rectangle, at most 1000
// rectangles a block), as the archive and the data block store them byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "platform/gfx/Region.h"

class RegionTable;

// Strings of the outline's questions.
constexpr unsigned kIdsOutlineLineColor = 604;
constexpr unsigned kIdsOutlineColoringLost = 62006;

struct RgnBlock {
  // The region data: header and rectangles, little-endian 32-bit values.
  std::vector<uint8_t> data;
  // Built from the data for the line and filled areas; null otherwise.
  std::unique_ptr<CRgn> handle;

  int32_t GetLength() const { return int32_t(data.size()); }
  int32_t GetCount() const;
  // Rectangle i (left, top, right, bottom).
  RECT GetRect(int32_t i) const;
  void SetRect(int32_t i, const RECT& rect);
  RECT GetBound() const;
  void SetBound(const RECT& rect);
  // Whether `bytes` form a block the reader takes: header size 32, type 1, length
  // 32 + 16 × count.
  static bool IsValidData(const uint8_t* bytes, size_t length);
};

// One area number: its colour and fill, and its shape (head of the list first).
struct RgnInfo {
  COLORREF color = 0;
  bool fill = false;
  std::vector<RgnBlock> blocks;
};

// The area numbers 0 to size() - 1. Only the numbers up to the highest one ever written
// are kept; every later number reads as an empty entry (colour 0, no fill, no blocks).
// Iterating visits the kept entries only, which is enough for any pass over the entries
// that skips empty ones.
class RgnTable {
 public:
  explicit RgnTable(size_t count) : count_(count) {}

  size_t size() const { return count_; }
  const RgnInfo& operator[](size_t index) const { return index < kept_.size() ? kept_[index] : Empty(); }
  // The entry of `index` (below size()) for writing; kept from now on.
  RgnInfo& Edit(size_t index) {
    if (index >= kept_.size()) kept_.resize(index + 1);
    return kept_[index];
  }
  // Numbers from here on are empty.
  size_t KeptCount() const { return kept_.size(); }

  std::vector<RgnInfo>::iterator begin() { return kept_.begin(); }
  std::vector<RgnInfo>::iterator end() { return kept_.end(); }
  std::vector<RgnInfo>::const_iterator begin() const { return kept_.begin(); }
  std::vector<RgnInfo>::const_iterator end() const { return kept_.end(); }

 private:
  static const RgnInfo& Empty() {
    static const RgnInfo empty;
    return empty;
  }

  size_t count_;
  std::vector<RgnInfo> kept_;
};

class CDrawOutline : public CDrawObj {
  DECLARE_SERIAL(CDrawOutline)

 public:
  static constexpr int kRegionCount = 10000;
  static constexpr int kRectsPerBlock = 1000;
  static constexpr int kLineRegion = 1;

  CDrawOutline();
  // Hatched grey frame, black line colour; the item is owned.
  CDrawOutline(const CRect& rect, std::unique_ptr<kv::OutlineItem> item);
  ~CDrawOutline() override;

  // ---- page-object slots
  void Serialize(CArchive& ar) override;
  bool HitTestInterior(const CPoint& point) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  int GetHandleCount() const override { return 8; }
  bool HitTestVisiblePoint(const CPoint& point) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void DrawRotationHandle(CDC* dc) override {}
  std::unique_ptr<CDrawObj> Clone() const override;
  bool CanResizeTo(const CRect& rect) const override;
  bool ReadDataBlock(uint32_t handle, uint64_t& offset) override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  void OnResized() override { RebuildRegionsIfLoaded(); }
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

  // ---- item and flags
  kv::OutlineItem* GetItem() const { return m_pItem.get(); }
  void SetItem(std::unique_ptr<kv::OutlineItem> item);
  std::unique_ptr<kv::OutlineItem> DetachItem() { return std::move(m_pItem); }
  COLORREF GetOutlineColor() const { return m_outlineColor; }
  void SetOutlineColor(COLORREF color);
  bool GetDrawOutlineOnly() const { return m_bDrawOutlineOnly; }
  void SetDrawOutlineOnly(bool only);
  bool IsFlippedHorizontal() const { return m_bFlipHorizontal; }
  bool IsFlippedVertical() const { return m_bFlipVertical; }
  void FlipHorizontal() { Flip(true); }
  void FlipVertical() { Flip(false); }

  // ---- areas; points relative to the frame's top-left unless said otherwise
  // The area number under the point, -1 for none; the lower number where runs touch.
  int FindRegionAt(const CPoint& point) const;
  // Document coordinates.
  bool IsOnOutline(const CPoint& point) const;
  // Colour and fill of the area under the point (no blocks); colour -1 for none.
  RgnInfo GetRgnInfoAt(const CPoint& point) const;
  bool SetRgnInfoAt(const CPoint& point, const RgnInfo& info);
  // Document coordinates.
  bool ClearRegionAt(const CPoint& point);
  void RebuildRegions();
  void RebuildRegionsIfLoaded();
  // Asks string 62006 when tracing at `size` would lose the colouring; false on "No".
  bool ConfirmResize(const CSize& size) const;
  bool IsBuilt() const { return m_bBuilt; }
  void SetBuilt(bool built) { m_bBuilt = built; }
  int32_t GetBackgroundIndex() const { return m_nBackgroundIndex; }
  void SetBackgroundIndex(int32_t index) { m_nBackgroundIndex = index; }
  const RgnTable* GetRegionTable() const { return m_pRegions.get(); }
  std::unique_ptr<RgnTable> DetachRegionTable() { return std::move(m_pRegions); }
  // A table of any other size is refused.
  void SetRegionTable(std::unique_ptr<RgnTable> table);
  // A new table of 10000 empty entries.
  static std::unique_ptr<RgnTable> CreateRegionTable();

  // ---- stored forms of the table
  // The int32 size S and S bytes; a new block of S + 4 for handle 0. False without table.
  bool WriteRegionsBlock(uint32_t& handle, uint64_t& offset) const;
  bool ReadRegionsBlock(uint32_t handle, uint64_t& offset);
  // 120000 + Σ (4 + L) over all blocks; 0 without table.
  uint32_t GetRegionTableSize() const;
  uint64_t GetDataBlockSize() const;
  // The highest number that holds blocks, 0 for none.
  int GetLastRegionIndex() const;

 private:
  bool ItemLoaded() const { return m_pItem && m_pItem->IsDataLoaded(); }
  // The item's picture at `size`, 8 bits per pixel, labelled; false when there is none.
  bool TraceAt(const CSize& size, RegionTable& runs, int& background) const;
  bool WouldLoseColouring(const RegionTable& runs, int background) const;
  bool HasFilledRegion() const;
  void BuildRegionData(const RegionTable& runs, const CSize& size, bool lost);
  void RebuildRegionHandles();
  void RebuildRegionHandle(int index);
  void DrawRegions(CDC* dc, const CPoint& origin) const;
  void DrawRegionsScaled(CDC* dc, const CRect& target) const;
  void Flip(bool horizontal);
  // Mask, blending and shadow rebuilt.
  void OnOutlineChanged();
  // Writes the table into `bytes` in its stored form; reads it back, false for damage.
  void StoreRegionTable(std::vector<uint8_t>& bytes) const;
  static std::unique_ptr<RgnTable> LoadRegionTable(const uint8_t* bytes, size_t length);

  std::unique_ptr<kv::OutlineItem> m_pItem;
  COLORREF m_outlineColor = 0;
  bool m_bFlipHorizontal = false;
  bool m_bFlipVertical = false;
  bool m_bDrawOutlineOnly = false;
  bool m_bBuilt = false;
  std::unique_ptr<RgnTable> m_pRegions;
  int32_t m_nBackgroundIndex = -1;
};

namespace kv {

// What the paint bucket did at a point.
enum class OutlineFill { Nothing, Filled, LineColor };
// The paint bucket on an outline at a document point: an area takes `color`; on the line
// string 604 asks whether the line takes it instead.
OutlineFill FillOutlineAt(CDrawOutline& outline, const CPoint& point, COLORREF color);

}  // namespace kv
