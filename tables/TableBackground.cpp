/*
 * Holds one fill, a colour or a picture, and carries it between memory, the clipboard archive, XML
 * and pool records. SetPicture takes a new source picture and drops the prepared copy, which
 * BuildScaledPicture makes again by tiling or resizing the source and then turning it. LoadPicture
 * does nothing while a valid picture is held, so code that changes the path clears the picture
 * first. Saving to the pool drops both pictures from memory, and LoadFromPool reads them back.
 */
#include "tables/TableBackground.h"

#include <algorithm>

#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/PoolStream.h"
#include "pageobjects/TargetSection.h"
#include "platform/Paths.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

IMPLEMENT_SERIAL(CTableBackground, CObject, 0)

namespace kv {

// One tile is added to the whole division so that a remainder is covered. An area 100 wide with
// tiles 30 wide gives 100 / 30 + 1 = 4 columns, the last from 90 to 120. An area 90 wide also
// gives 4, and the last column then starts at the edge with no width left, so a caller has to clip
// or skip it.
TileGrid ComputeTileGrid(const CSize& area, const CSize& tile, bool hTile, bool vTile) {
  TileGrid grid;
  const bool across = hTile && tile.cx > 0;
  const bool down = vTile && tile.cy > 0;
  grid.tileWidth = across ? tile.cx : area.cx;
  grid.tileHeight = down ? tile.cy : area.cy;
  grid.columns = across ? area.cx / tile.cx + 1 : 1;
  grid.rows = down ? area.cy / tile.cy + 1 : 1;
  return grid;
}

}  // namespace kv

namespace {

int PictureBytes(const CPictureInfo* picture) { return picture && picture->IsValid() ? picture->GetSize() : 0; }

// A missing and an invalid picture are both written as size 0, so the reader finds a size field in
// either case.
bool WritePicture(CPoolStream& out, const CPictureInfo* picture) {
  const int32_t size = PictureBytes(picture);
  return out.WriteInt(size) && (size == 0 || out.Write(picture->GetInfoHeader(), uint64_t(size)));
}

// A picture of the record: its size, then the packed bitmap; a size of 0 is none.
bool ReadPicture(CPoolStream& in, std::unique_ptr<CPictureInfo>& picture) {
  int32_t size = 0;
  // The size is compared with what the stream still holds before memory is taken for it, so a size
  // beyond the record's end fails here.
  if (!in.ReadInt(size) || size < 0 || uint64_t(size) > in.BytesLeft()) return false;
  picture.reset();
  if (size == 0) return true;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(size)]);
  if (!in.Read(block.get(), uint64_t(size))) return false;
  auto read = std::make_unique<CPictureInfo>();
  if (!read->SetBlock(std::move(block), size)) return false;
  picture = std::move(read);
  return true;
}

// The picture repeated over `area` pixels, the last tiles cut, not squeezed.
std::unique_ptr<CPictureInfo> TilePicture(const CPictureInfo& picture, const CSize& area, bool hTile, bool vTile) {
  if (!kv::CacheSizeAllowed(area.cx, area.cy)) return nullptr;
  const int pw = picture.GetWidth(), ph = picture.GetHeight();
  const kv::TileGrid grid = kv::ComputeTileGrid(area, CSize(pw, ph), hTile, vTile);
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&memory, area.cx, area.cy)) return nullptr;
  CBitmap* old = memory.SelectObject(&bitmap);
  const int oldMode = memory.SetStretchBltMode(COLORONCOLOR);
  for (int i = 0; i < grid.rows; ++i) {
    for (int j = 0; j < grid.columns; ++j) {
      const int x = j * grid.tileWidth, y = i * grid.tileHeight;
      const int w = std::min(grid.tileWidth, area.cx - x), h = std::min(grid.tileHeight, area.cy - y);
      if (w <= 0 || h <= 0) continue;
      // A cut tile shows the same share of the picture as it has of a full tile, which keeps the
      // scale even. With a picture and tile 30 wide and 10 pixels left, 30 * 10 / 30 + 0.5 is cut
      // to 10 source pixels. In a direction that is not tiled, the tile fills the area and the
      // whole picture is used.
      const int sw = int(double(pw) * w / grid.tileWidth + 0.5), sh = int(double(ph) * h / grid.tileHeight + 0.5);
      picture.DrawPart(&memory, CRect(x, y, x + w, y + h), CRect(0, 0, sw, sh), SRCCOPY);
    }
  }
  memory.SetStretchBltMode(oldMode);
  memory.Flush();
  // GDI does not delete a bitmap that is still selected into a device context, and `bitmap` is
  // destroyed before `memory`.
  memory.SelectObject(old);
  return kv::PictureFromBitmap(bitmap);
}

}  // namespace

CTableBackground::CTableBackground() = default;

CTableBackground::~CTableBackground() = default;

// The flag is raised only when there was a prepared copy to drop. A caller that changes something
// else the copy depends on, such as the tilings, has to call SetModified itself.
void CTableBackground::SetPicture(std::unique_ptr<CPictureInfo> picture) {
  m_pPicture = std::move(picture);
  if (m_pScaled) {
    m_bNeedsRescale = true;
    m_pScaled.reset();
  }
}

bool CTableBackground::LoadPicture() {
  // A valid picture ends the call even when the path has changed since it was loaded;
  // SetPicture(nullptr) beforehand forces a fresh read.
  if (m_pPicture && m_pPicture->IsValid()) return true;
  CExtMgr* ext = g_pExtMgr;
  if (!ext || m_strFilePath.empty()) return false;
  const std::string path = kv::ResolveCaseInsensitive(kv::FromDataPath(m_strFilePath)).string();
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> picture = ext->LoadFile(path, mask, 24);
  if (!picture || !picture->IsValid()) return false;
  SetPicture(std::move(picture));
  return true;
}

bool CTableBackground::HasDrawablePicture() const {
  return m_pPicture && m_pPicture->IsValid() && m_pPicture->GetWidth() > 0 && m_pPicture->GetHeight() > 0;
}

bool CTableBackground::BuildScaledPicture(const CRect& rect, int angle) {
  m_pScaled.reset();
  // A full turn is 3600, so angles count tenths of a degree: 0, 3600 and -3600 need no prepared
  // copy, while 900, a quarter turn, does.
  if (angle % 3600 == 0) {
    m_bNeedsRescale = false;
    return true;
  }
  if (!HasDrawablePicture()) return false;
  // The rectangle may have its edges swapped, which makes its width or height negative.
  const CSize area(std::abs(rect.Width()), std::abs(rect.Height()));
  std::unique_ptr<CPictureInfo> flat = (m_bHTile || m_bVTile) ? TilePicture(*m_pPicture, area, m_bHTile, m_bVTile)
                                       : kv::CacheSizeAllowed(area.cx, area.cy) ? m_pPicture->Resize(area, false)
                                                                                : nullptr;
  // A failure here or in the turn leaves no prepared copy and does not clear m_bNeedsRescale.
  if (!flat) return false;
  m_pScaled = flat->Rotate(angle, 0xFFFFFF);
  if (!m_pScaled) return false;
  m_bNeedsRescale = false;
  return true;
}

bool CTableBackground::IsPictureReady() const { return m_nType != 1 || (m_pPicture && m_pPicture->IsValid()); }

std::unique_ptr<CTableBackground> CTableBackground::Clone() const {
  auto copy = std::make_unique<CTableBackground>();
  copy->m_nType = m_nType;
  copy->m_color = m_color;
  copy->m_strFilePath = m_strFilePath;
  copy->m_bHTile = m_bHTile;
  copy->m_bVTile = m_bVTile;
  if (m_pPicture) copy->m_pPicture = m_pPicture->Clone();
  return copy;
}

void CTableBackground::CopyFrom(const CTableBackground* source) {
  if (!source || source == this) return;
  m_nType = source->m_nType;
  m_color = source->m_color;
  m_strFilePath = source->m_strFilePath;
  m_strReservedPath = source->m_strReservedPath;
  m_bHTile = source->m_bHTile;
  m_bVTile = source->m_bVTile;
  // Going through SetPicture also drops this object's prepared copy, which was made from the old
  // picture.
  SetPicture(source->m_pPicture ? source->m_pPicture->Clone() : nullptr);
}

// A background of a cell format keeps nothing in the archive, as the stored day formats
// were written.
void CTableBackground::Serialize(CArchive&) {}

// The clipboard's form of a table's and a cell's own background: type, colour, picture
// path and the two tilings. The picture is loaded again from its path.
void CTableBackground::SerializeValues(CArchive& ar) {
  if (ar.IsStoring()) {
    // The fields go out in fixed widths and in the order the loading branch below reads them; a
    // change has to be made in both.
    ar << int32_t(m_nType) << uint32_t(m_color) << m_strFilePath << uint8_t(m_bHTile ? 1 : 0)
       << uint8_t(m_bVTile ? 1 : 0);
    return;
  }
  int32_t type = 0;
  uint32_t color = 0;
  std::string path;
  uint8_t hTile = 0, vTile = 0;
  ar >> type >> color >> path >> hTile >> vTile;
  m_nType = type;
  m_color = COLORREF(color);
  m_strFilePath = path;
  m_bHTile = hTile != 0;
  m_bVTile = vTile != 0;
  // Without this, LoadPicture would find the old picture valid and keep it for the new path.
  SetPicture(nullptr);
  m_pScaled.reset();
  // The result is not passed on. A file that cannot be read leaves the type and path set without a
  // picture, which IsPictureReady then reports for type 1.
  LoadPicture();
}

XmlElement CTableBackground::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "background");
  if (!element) return {};
  SetAttributeInt(element, "type", m_nType);
  if (m_nType == 0) SetAttributeInt(element, "color", int32_t(m_color));
  if (m_nType == 1) {
    SetAttribute(element, "filepath", m_strFilePath);
    SetAttributeBool(element, "htile", m_bHTile);
    SetAttributeBool(element, "vtile", m_bVTile);
  }
  return element;
}

void CTableBackground::ReadXml(const XmlElement& element) {
  if (!element) return;
  SetPicture(nullptr);
  m_pScaled.reset();
  GetAttributeInt(element, "type", m_nType);
  if (m_nType == 0) {
    GetAttributeUInt32(element, "color", m_color);
    m_bHTile = m_bVTile = false;
  } else if (m_nType == 1) {
    m_strFilePath = GetAttributeText(element, "filepath");
    GetAttributeBool(element, "htile", m_bHTile);
    GetAttributeBool(element, "vtile", m_bVTile);
  }
  LoadPicture();
}

// SaveToPool passes this size along before the record is written, so a field added to
// WritePoolRecord has to be counted here too.
uint32_t CTableBackground::GetStoredSize() const {
  return uint32_t(26 + m_strFilePath.size() + m_strReservedPath.size() + PictureBytes(m_pPicture.get()) +
                  PictureBytes(m_pScaled.get()));
}

// The type is not part of the record: ReleaseParked leaves it in the object and LoadFromPool does
// not touch it.
bool CTableBackground::WritePoolRecord(CPoolStream& out) const {
  const uint8_t h = m_bHTile ? 1 : 0, v = m_bVTile ? 1 : 0;
  return out.Write(&h, 1) && out.Write(&v, 1) && out.WriteInt(int32_t(m_color)) && out.WriteText(m_strFilePath) &&
         out.WriteText(m_strReservedPath) && WritePicture(out, m_pPicture.get()) && WritePicture(out, m_pScaled.get());
}

void CTableBackground::ReleaseParked() {
  m_pPicture.reset();
  m_pScaled.reset();
}

bool CTableBackground::SaveToPool(uint32_t& handle, uint64_t& offset) {
  if (!CPoolStream::SaveRecord(handle, offset, GetStoredSize(), [this](CPoolStream& out) { return WritePoolRecord(out); }))
    return false;
  // Reached only after a successful save, so a failed one keeps the pictures in memory.
  ReleaseParked();
  return true;
}

bool CTableBackground::LoadFromPool(uint32_t handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!pool || handle == 0 || pool->GetSize(handle) == 0) return false;
  CPoolStream in(pool, handle, offset);
  uint8_t h = 0, v = 0;
  int32_t color = 0;
  if (!in.Read(&h, 1) || !in.Read(&v, 1) || !in.ReadInt(color)) return false;
  m_bHTile = h != 0;
  m_bVTile = v != 0;
  m_color = COLORREF(color);
  if (!in.ReadText(m_strFilePath) || !in.ReadText(m_strReservedPath)) return false;
  std::unique_ptr<CPictureInfo> picture, scaled;
  // Each picture is read into a local first, so a failed read keeps the member it would have
  // replaced. The flags, colour and paths have already changed by then.
  if (!ReadPicture(in, picture)) return false;
  m_pPicture = std::move(picture);
  if (!ReadPicture(in, scaled)) return false;
  m_pScaled = std::move(scaled);
  return true;
}
