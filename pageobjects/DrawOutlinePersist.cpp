// Stored forms of the outline object: the archive, the memory-manager data block, the XML
// element and the copy.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/MemMgr.h"
#include "foundation/PoolParts.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/Geometry.h"

namespace {

// Turns the outline object into its stored forms and back: a sequential archive, a memory-pool
// block, an XML element and a deep copy. The archive and the pool block share one byte layout of
// the area table. StoreRegionTable writes it, and it is parsed in two places, from the stream in
// Serialize and from memory in LoadRegionTable, so a change of layout has to reach these three and
// StoredTableBytes together. The XML keeps number, fill and colour of an area but not its shape.
// WriteDataBlock drops the table once it is written, and ReadDataBlock creates an empty one first,
// because ReadRegionsBlock refuses to work without a table.
constexpr int kOutlineResType = 8;
// Fill, colour and block count of every number.
constexpr uint32_t kEntryBytes = 12;

// Goes through unsigned so that shifting a negative value is well defined. Returns the position
// after the four bytes, which lets calls be chained: 0x12345678 is laid down as 78 56 34 12.
uint8_t* PutLe32(uint8_t* at, int32_t value) {
  const uint32_t v = uint32_t(value);
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
  at[2] = uint8_t(v >> 16);
  at[3] = uint8_t(v >> 24);
  return at + 4;
}

int32_t TakeLe32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a byte of 0x80 or more shifted by 24
  // would run into the sign bit.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The smallest stored block: its length and a header.
constexpr uint64_t kMinStoredBlock = 4 + 32;

}  // namespace

// ---- sizes ----------------------------------------------------------------------------

namespace {
// Must match what StoreRegionTable writes byte for byte, since that method fills a buffer of this
// size without further bounds checks. 10000 entries take 120000 bytes; one block of two rectangles
// adds 4 + 32 + 2 × 16 = 68, giving 120068.
uint64_t StoredTableBytes(const RgnTable& table) {
  // Every number has its entry, kept or not.
  uint64_t size = uint64_t(table.size()) * kEntryBytes;
  for (const RgnInfo& entry : table)
    for (const RgnBlock& block : entry.blocks) size += 4 + block.data.size();
  return size;
}
}  // namespace

uint32_t CDrawOutline::GetRegionTableSize() const { return m_pRegions ? uint32_t(StoredTableBytes(*m_pRegions)) : 0; }

uint64_t CDrawOutline::GetDataBlockSize() const {
  // The first four bytes are the flag that tells whether a table follows, present in either case.
  // With a table come its int32 size and its bytes, so an empty table without an item needs 4 + 4
  // + 120000 = 120008.
  uint64_t size = 4;
  if (m_pRegions) size += 4 + uint64_t(GetRegionTableSize());
  if (m_pItem) size += m_pItem->GetDataBlockSize();
  return size;
}

int CDrawOutline::GetLastRegionIndex() const {
  if (!m_pRegions) return 0;
  // Searches downwards from the last kept number. Number 0 need not be looked at, because the
  // result would be 0 either way.
  for (int i = int(m_pRegions->KeptCount()) - 1; i > 0; --i)
    if (!(*m_pRegions)[size_t(i)].blocks.empty()) return i;
  return 0;
}

// ---- the table's stored form ------------------------------------------------------------

void CDrawOutline::StoreRegionTable(std::vector<uint8_t>& bytes) const {
  // Clearing first makes the later resize zero the whole buffer; bytes left from an earlier use
  // would otherwise show up in the entries the loop does not reach.
  bytes.clear();
  if (!m_pRegions) return;
  // Sized once and written in place: the table has 10000 entries, mostly empty, and an
  // empty entry is 12 zero bytes, which the resize has written already.
  bytes.resize(size_t(StoredTableBytes(*m_pRegions)));
  uint8_t* at = bytes.data();
  for (const RgnInfo& entry : *m_pRegions) {
    at = PutLe32(at, entry.fill ? 1 : 0);
    at = PutLe32(at, int32_t(entry.color));
    at = PutLe32(at, int32_t(entry.blocks.size()));
    for (const RgnBlock& block : entry.blocks) {
      at = PutLe32(at, block.GetLength());
      if (!block.data.empty()) at = std::copy(block.data.begin(), block.data.end(), at);
    }
  }
}

// Parses into a table of its own and returns null at the first damage, so the caller's present
// table is untouched until the whole input has been accepted.
std::unique_ptr<RgnTable> CDrawOutline::LoadRegionTable(const uint8_t* bytes, size_t length) {
  auto table = CreateRegionTable();
  size_t at = 0;
  // Every advance of the position is preceded by a check against this value, so the position never
  // passes the length and the unsigned difference cannot wrap.
  auto left = [&] { return length - at; };
  for (size_t index = 0; index < table->size(); ++index) {
    if (left() < kEntryBytes) return nullptr;
    const bool fill = TakeLe32(bytes + at) == 1;
    const auto color = COLORREF(TakeLe32(bytes + at + 4));
    const int32_t count = TakeLe32(bytes + at + 8);
    at += kEntryBytes;
    // Every block needs its length and a header: a count beyond the bytes left is damage.
    if (count < 0 || uint64_t(count) * kMinStoredBlock > left()) return nullptr;
    // Edit extends the kept part up to the index it is given, so empty entries are passed over.
    // With content at numbers 1 and 7 only, eight entries are kept instead of 10000.
    if (!fill && color == 0 && count == 0) continue;
    RgnInfo& entry = table->Edit(index);
    entry.fill = fill;
    entry.color = color;
    for (int32_t b = 0; b < count; ++b) {
      if (left() < 4) return nullptr;
      const int32_t blockLength = TakeLe32(bytes + at);
      at += 4;
      // The order matters: a negative length is refused before it is cast to unsigned, and the
      // length must fit the remaining bytes before the block's content is examined.
      if (blockLength < 0 || uint64_t(blockLength) > left() || !RgnBlock::IsValidData(bytes + at, size_t(blockLength)))
        return nullptr;
      RgnBlock block;
      block.data.assign(bytes + at, bytes + at + blockLength);
      at += size_t(blockLength);
      // Inserting at the front turns the stored order round: blocks stored as A, B, C end up in
      // the list as C, B, A.
      entry.blocks.insert(entry.blocks.begin(), std::move(block));
    }
  }
  return table;
}

// ---- archive --------------------------------------------------------------------------

void CDrawOutline::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_bFlipHorizontal ? 1 : 0) << int32_t(m_bFlipVertical ? 1 : 0)
       << int32_t(m_bDrawOutlineOnly ? 1 : 0) << m_nBackgroundIndex << int32_t(m_pRegions ? 1 : 0);
    if (m_pRegions) {
      // Unlike the pool block, the archive gets no table size in front; the reader finds the end
      // by walking the entries.
      std::vector<uint8_t> bytes;
      StoreRegionTable(bytes);
      ar.Write(bytes.data(), bytes.size());
    }
    ar << int32_t(m_pItem ? 1 : 0);
    if (m_pItem) m_pItem->SerializeWithData(ar, true);
    return;
  }
  int32_t flipH = 0, flipV = 0, only = 0, background = -1, tablePresent = 0, itemPresent = 0;
  ar >> flipH >> flipV >> only >> background >> tablePresent;
  m_bFlipHorizontal = flipH == 1;
  m_bFlipVertical = flipV == 1;
  m_bDrawOutlineOnly = only == 1;
  m_nBackgroundIndex = background;
  if (tablePresent == 1) {
    // Filled aside and moved into the member at the end, so an exception for damaged input leaves
    // the previous table in place.
    auto table = CreateRegionTable();
    for (size_t index = 0; index < table->size(); ++index) {
      int32_t fill = 0, color = 0, count = 0;
      // These values were laid down by PutLe32, so this relies on the archive reading an int32 as
      // four little-endian bytes.
      ar >> fill >> color >> count;
      if (count < 0 || uint64_t(count) * kMinStoredBlock > ar.BytesLeft())
        throw kv::ArchiveError("damaged outline regions");
      if (fill != 1 && color == 0 && count == 0) continue;
      RgnInfo& entry = table->Edit(index);
      entry.fill = fill == 1;
      entry.color = COLORREF(color);
      for (int32_t b = 0; b < count; ++b) {
        int32_t length = 0;
        ar >> length;
        // Checked before the buffer is sized, so a damaged length cannot ask for more memory than
        // the archive has bytes left.
        if (length < 0 || uint64_t(length) > ar.BytesLeft()) throw kv::ArchiveError("damaged outline regions");
        RgnBlock block;
        block.data.resize(size_t(length));
        if (ar.Read(block.data.data(), block.data.size()) != block.data.size() ||
            !RgnBlock::IsValidData(block.data.data(), block.data.size()))
          throw kv::ArchiveError("damaged outline regions");
        entry.blocks.insert(entry.blocks.begin(), std::move(block));
      }
    }
    m_pRegions = std::move(table);
  }
  ar >> itemPresent;
  if (itemPresent == 1) {
    auto item = kv::CreateEmptyAlbumItem<kv::OutlineItem>(kOutlineResType, SideItemSource());
    // Only the item knows how long its own data is, so without an item object the stream could not
    // be read any further.
    if (!item) throw kv::ArchiveError("no outline items to read into");
    item->SerializeWithData(ar, true);
    m_pItem = std::move(item);
  }
}

// ---- data block -----------------------------------------------------------------------

bool CDrawOutline::WriteRegionsBlock(uint32_t& handle, uint64_t& offset) const {
  if (!m_pRegions) return false;
  std::vector<uint8_t> bytes;
  StoreRegionTable(bytes);
  const int32_t size = int32_t(bytes.size());
  return kv::WritePoolParts(handle, offset, {{&size, 4}, {bytes.data(), bytes.size()}});
}

bool CDrawOutline::ReadRegionsBlock(uint32_t handle, uint64_t& offset) {
  if (!m_pRegions) return false;
  int32_t size = 0;
  if (!kv::ReadPoolInt32(handle, offset, size) || size < 0) return false;
  // A size of zero carries no entries: the present table stays and only the size field is
  // consumed.
  if (size == 0) {
    offset += 4;
    return true;
  }
  CMemMgr* pool = CMemMgr::Instance();
  // What remains after the offset and the size field must hold the table; this is tested before a
  // buffer of the stored size is allocated.
  if (!pool || uint64_t(size) > pool->GetSize(handle) - offset - 4) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!kv::ReadPoolBytes(handle, offset + 4, bytes.data(), bytes.size())) return false;
  std::unique_ptr<RgnTable> table = LoadRegionTable(bytes.data(), bytes.size());
  if (!table) return false;
  m_pRegions = std::move(table);
  for (RgnInfo& entry : *m_pRegions)
    for (RgnBlock& block : entry.blocks) {
      // The stored form holds only the data, so the handles are made anew. Where creation fails
      // the handle stays null and the block keeps its data.
      auto region = std::make_unique<CRgn>();
      if (region->CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(block.data.data()), block.data.size()))
        block.handle = std::move(region);
    }
  offset += 4 + uint64_t(size);
  return true;
}

bool CDrawOutline::WriteDataBlock(uint32_t& handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool) return false;
  const uint64_t size = GetDataBlockSize();
  bool allocated = false;
  if (handle == 0) {
    // The new block also covers the bytes before the offset, so positions mean the same as in a
    // block handed in by the caller. A block handed in is never enlarged; it must already reach
    // offset + size.
    handle = pool->Alloc(offset + size, false);
    if (handle == 0) return false;
    allocated = true;
  } else if (pool->GetSize(handle) < offset + size) {
    return false;
  }
  // Only a block allocated in this call is freed, and the handle goes back to 0 with it; a
  // caller's own block is left to the caller.
  auto fail = [&] {
    if (allocated) {
      pool->Free(handle);
      handle = 0;
    }
    return false;
  };
  const int32_t present = m_pRegions ? 1 : 0;
  // Writing advances a local position, and the caller's offset moves only after everything has
  // succeeded.
  uint64_t at = offset;
  if (!kv::WritePoolParts(handle, at, {{&present, 4}})) return fail();
  if (m_pRegions) {
    if (!WriteRegionsBlock(handle, at)) return fail();
    // The table lives in the block now.
    m_pRegions.reset();
  }
  if (m_pItem && !m_pItem->WriteDataBlock(handle, at)) return fail();
  offset = at;
  return true;
}

bool CDrawOutline::ReadDataBlock(uint32_t handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool || handle == 0 || pool->GetSize(handle) == 0) return false;
  int32_t present = 0;
  if (!kv::ReadPoolInt32(handle, offset, present)) return false;
  uint64_t at = offset + 4;
  if (present == 1) {
    if (!m_pRegions) m_pRegions = CreateRegionTable();
    if (!ReadRegionsBlock(handle, at)) return false;
  }
  // The block has no flag for the item, so the object must hold an item here exactly when it held
  // one while writing; otherwise the offset would end at the wrong place.
  if (m_pItem) {
    uint32_t itemHandle = handle;
    if (!m_pItem->ReadDataBlock(itemHandle, at)) return false;
  }
  offset = at;
  return true;
}

// ---- XML ------------------------------------------------------------------------------

XmlElement CDrawOutline::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "outline");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  AddChild(element, properties, -1);
  // Without an item only the empty properties element is written; flips, line colour and area
  // colours hang below the item's element.
  if (!m_pItem) return element;
  XmlElement outline = kv::WriteItemReference(doc, "outline", *m_pItem);
  if (!outline) return element;
  SetAttribute(outline, "fliphorizontal", m_bFlipHorizontal ? "true" : "false");
  SetAttribute(outline, "flipvertical", m_bFlipVertical ? "true" : "false");
  SetAttribute(outline, "drawoutlineonly", m_bDrawOutlineOnly ? "true" : "false");
  // Colours go out as signed decimal numbers, and the cast in ReadXml restores the same 32 bits:
  // 0x0000FF00 is written as 65280, 0xFFFFFFFF as -1.
  SetAttribute(outline, "outlinecolor", std::to_string(int32_t(m_outlineColor)));
  AddChild(properties, outline, -1);
  XmlElement regions = CreateElement(doc, XMLELEMTYPE_ELEMENT, "regions");
  if (!regions) return element;
  AddChild(outline, regions, -1);
  const int last = GetLastRegionIndex();
  // Without a table the last index is 0 and would still admit number 0, so the pointer is tested
  // in the loop condition.
  for (int i = 0; m_pRegions && i <= last; ++i) {
    const RgnInfo& entry = (*m_pRegions)[size_t(i)];
    // An area without a shape is left out even when it has a colour.
    if (entry.blocks.empty()) continue;
    XmlElement region = CreateElement(doc, XMLELEMTYPE_ELEMENT, "region");
    if (!region) continue;
    SetAttribute(region, "idx", std::to_string(i));
    SetAttribute(region, "fill", entry.fill ? "true" : "false");
    SetAttribute(region, "color", std::to_string(int32_t(entry.color)));
    AddChild(regions, region, -1);
  }
  return element;
}

void CDrawOutline::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  const XmlElement outline = properties ? GetChildItemByName(GetChildren(properties), "outline") : XmlElement();
  if (!outline) return;
  m_pItem = kv::ReadItemReference<kv::OutlineItem>(outline, kOutlineResType, SideItemSource());
  std::string value;
  // The text variable is shared by several reads; the short circuit keeps an earlier attribute's
  // text from being taken for a missing one, which counts as false.
  m_bDrawOutlineOnly = GetAttribute(outline, "drawoutlineonly", value) && value == "true";
  const bool flipH = GetAttribute(outline, "fliphorizontal", value) && value == "true";
  if (flipH != m_bFlipHorizontal) FlipHorizontal();
  const bool flipV = GetAttribute(outline, "flipvertical", value) && value == "true";
  if (flipV != m_bFlipVertical) FlipVertical();
  int number = 0;
  if (GetAttributeInt(outline, "outlinecolor", number)) m_outlineColor = COLORREF(number);
  const XmlElement regions = GetChildItemByName(GetChildren(outline), "regions");
  if (!regions) return;
  if (!m_pRegions) m_pRegions = CreateRegionTable();
  const XmlCollection children = GetChildren(regions);
  const long count = GetChildCount(children);
  for (long position = 0; position < count; ++position) {
    const XmlElement region = GetChildItem(children, position);
    if (!region || GetTagName(region) != "region") continue;
    // A region without a readable number takes its position among the children, where elements of
    // other names count too.
    long index = position;
    if (GetAttributeInt(region, "idx", number)) index = number;
    // A number outside the table names no area.
    if (index < 0 || index >= kRegionCount) continue;
    // Only fill and colour are set; blocks the entry already has stay, and so does its colour when
    // the attribute is missing.
    RgnInfo& entry = m_pRegions->Edit(size_t(index));
    entry.fill = GetAttribute(region, "fill", value) && value == "true";
    if (GetAttributeInt(region, "color", number)) entry.color = COLORREF(number);
  }
}

// ---- copy -----------------------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawOutline::Clone() const {
  auto copy = std::make_unique<CDrawOutline>(m_rect, m_pItem ? m_pItem->CloneOutline() : nullptr);
  copy->m_nTrackAngle = m_nTrackAngle;
  copy->m_nAngle = m_nAngle;
  copy->m_bFlipHorizontal = m_bFlipHorizontal;
  copy->m_bFlipVertical = m_bFlipVertical;
  copy->m_bDrawOutlineOnly = m_bDrawOutlineOnly;
  copy->m_nBackgroundIndex = m_nBackgroundIndex;
  // A copy shows its line in the same colour.
  copy->m_outlineColor = m_outlineColor;
  if (m_pRegions) {
    for (size_t i = 0; i < m_pRegions->KeptCount(); ++i) {
      const RgnInfo& from = (*m_pRegions)[i];
      // Relies on the constructor having given the copy a table, as none is created here. The
      // reference holds only until the next Edit, which may move the entries.
      RgnInfo& to = copy->m_pRegions->Edit(i);
      to.color = from.color;
      to.fill = from.fill;
      for (const RgnBlock& block : from.blocks) {
        RgnBlock made;
        made.data = block.data;
        // A block owns its region handle alone, so the copy builds another from the copied data
        // instead of sharing it.
        auto region = std::make_unique<CRgn>();
        if (region->CreateFromData(reinterpret_cast<const RGNDATAHEADER*>(made.data.data()), made.data.size()))
          made.handle = std::move(region);
        // Appending keeps the source's block order, unlike the readers above.
        to.blocks.push_back(std::move(made));
      }
    }
  }
  if (IsAttached()) copy->AttachToSheet(GetSheet());
  return copy;
}
