/*
 * Stores, copies and draws pictures that fill a side. The same item is written in several forms:
 * the album archive, the album XML properties, a reference inside a page object's XML or archive,
 * and a memory block for the picture alone. These forms differ in whether they carry the tile
 * flag, the format and the picture, so each reader has to mirror its writer. Design papers reuse
 * the shared helpers and choose different parts. DrawBackground either tiles the picture or
 * stretches it over the frame.
 */
#include "albums/BackgroundItems.h"

#include <algorithm>
#include <cmath>

#include "albums/ItemData.h"
#include "editor/LoadingVersion.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiDefs.h"

IMPLEMENT_SERIAL(CBackgroundKVObj, CImageKVObj, 0)
IMPLEMENT_SERIAL(CDPBackgroundKVObj, CBackgroundKVObj, 0)

namespace {

// Files before "1.1" stored no tile flag; the versions compare as plain byte strings.
bool BackgroundArchiveHasTile() { return kv::GetLoadingVersion() >= std::string("1.1"); }

// The distance of `value` into its tile of size `size`, counted along the drawing direction.
int TileOffset(int value, int size) {
  // In C++ the remainder takes the sign of the value. For value -30 and size 100 it is -30, which
  // becomes 70: the point lies 70 into the tile that starts at -100.
  const int rest = value % size;
  return rest < 0 ? rest + size : rest;
}

}  // namespace

// ---- CBackgroundKVObj -----------------------------------------------------------------

CBackgroundKVObj::CBackgroundKVObj() = default;
CBackgroundKVObj::CBackgroundKVObj(const std::string& url) : CImageKVObj(url) {}

void CBackgroundKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // An item without a picture in memory is stored as a single 0, without its url. Reading that 0
    // leaves the item's fields untouched.
    if (!m_pImage) {
      ar << int32_t(0);
      return;
    }
    ar << int32_t(1) << m_strUrl;
    // Storing asks the same version question as reading, so both sides agree on whether the flag
    // follows the url.
    if (BackgroundArchiveHasTile()) ar << int32_t(m_bTile ? 1 : 0);
    return;
  }
  int32_t present = 0;
  ar >> present;
  if (present == 0) return;
  ar >> m_strUrl;
  if (BackgroundArchiveHasTile()) {
    int32_t tile = 0;
    ar >> tile;
    m_bTile = tile != 0;
  }
}

CKVObj* CBackgroundKVObj::Clone() const {
  auto* copy = new CBackgroundKVObj;
  copy->CopyFrom(this);
  return copy;
}

void CBackgroundKVObj::SerializeProperties(bool read) {
  CKVObj::SerializeProperties(read);
  XmlElement props = PropertiesElement();
  if (!props) return;
  if (read) {
    std::string value;
    // A missing attribute means not tiled here, whereas ReadRefAttributes keeps the earlier value
    // when "tile" is absent.
    m_bTile = GetAttributeAnyCase(props, "tile", value) && kv::EqualsNoCase(value, "true");
  } else {
    SetAttributeAnyCase(props, "tile", m_bTile ? "true" : "false");
  }
}

void CBackgroundKVObj::Draw(CDC* dc, const CRect& rect) {
  if (dc && m_pImage && m_pImage->IsValid()) m_pImage->Draw(dc, rect, SRCCOPY, false);
}

void CBackgroundKVObj::CopyFrom(const CKVObj* other) {
  if (!other || other == this) return;
  CImageKVObj::CopyFrom(other);
  // An item of another kind still gives its common part; the tile flag then stays as it was.
  if (const auto* background = dynamic_cast<const CBackgroundKVObj*>(other)) m_bTile = background->m_bTile;
}

bool CBackgroundKVObj::SaveToPool(uint32_t& handle, uint64_t& offset) { return WriteImageBlock(handle, offset); }

bool CBackgroundKVObj::LoadFromPool(uint32_t& handle, uint64_t& offset) { return ReadImageBlock(handle, offset); }

void CBackgroundKVObj::WriteRefAttributes(const XmlElement& element, bool tile) const {
  if (!element) return;
  SetAttributeAnyCase(element, "path", m_strUrl);
  SetAttributeAnyCase(element, "relpath", m_bRelativePath ? "true" : "false");
  if (tile) SetAttributeAnyCase(element, "tile", m_bTile ? "true" : "false");
}

void CBackgroundKVObj::ReadRefAttributes(const XmlElement& element, bool tile) {
  if (!element) return;
  std::string value;
  if (GetAttributeAnyCase(element, "path", value)) m_strUrl = value;
  if (GetAttributeAnyCase(element, "relpath", value)) m_bRelativePath = kv::EqualsNoCase(value, "true");
  if (tile && GetAttributeAnyCase(element, "tile", value)) m_bTile = kv::EqualsNoCase(value, "true");
}

void CBackgroundKVObj::WriteXmlRef(const XmlElement& element) const { WriteRefAttributes(element, true); }

void CBackgroundKVObj::ReadXmlRef(const XmlElement& element) { ReadRefAttributes(element, true); }

void CBackgroundKVObj::SerializeRefParts(CArchive& ar, bool withPicture, bool tile) {
  if (ar.IsStoring()) {
    // The marker is always 1, even without a picture, because a reference is complete with its url
    // alone. Neither `tile` nor `withPicture` is recorded in the stream, so reading must use the
    // same values as storing or every later field shifts.
    ar << int32_t(1) << m_strUrl;
    if (tile) ar << int32_t(m_bTile ? 1 : 0);
    if (withPicture) kv::albums::StoreMarkedPicture(ar, m_pImage.get());
    return;
  }
  int32_t present = 0;
  ar >> present;
  if (present == 0) return;
  ar >> m_strUrl;
  if (tile) {
    int32_t value = 0;
    ar >> value;
    m_bTile = value != 0;
  }
  if (!withPicture) return;
  // The old picture goes first: if the stream holds none, the item must not keep a picture that
  // belonged to its former url.
  m_pImage.reset();
  if (std::unique_ptr<CPictureInfo> image = kv::albums::LoadMarkedPicture(ar)) SetImage(std::move(image));
}

void CBackgroundKVObj::SerializeRef(CArchive& ar, bool withPicture) { SerializeRefParts(ar, withPicture, true); }

std::unique_ptr<kv::BackgroundItem> CBackgroundKVObj::CloneBackground() const {
  // Clone returns a CKVObj, so the cast crosses over to the BackgroundItem base of the same
  // object. The second cast goes back to reach SetPersistent.
  std::unique_ptr<kv::BackgroundItem> copy(dynamic_cast<kv::BackgroundItem*>(Clone()));
  if (auto* item = dynamic_cast<CKVObj*>(copy.get())) item->SetPersistent(false);
  return copy;
}

bool CBackgroundKVObj::DrawBackground(CDC* dc, const CRect& frame, const CRect& visible) {
  if (!dc || !IsDataLoaded() || !m_pImage || !m_pImage->IsValid()) return false;
  if (dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) return false;
  const CPictureInfo& image = *m_pImage;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image.GetInfoHeader());
  const uint8_t* bits = image.GetBits();
  const int w = image.GetWidth();
  // A DIB stored top-down has a negative height; the tile arithmetic needs the plain number of
  // rows.
  const int h = std::abs(image.GetHeight());
  if (w <= 0 || h <= 0 || !bits) return false;
  const int previousMode = dc->SetStretchBltMode(COLORONCOLOR);
  // A rectangle may run towards smaller coordinates, as with a y axis that points up. Multiplying
  // by sx and sy lets the tile arithmetic below work with positive extents; the signs return when
  // positions and drawn sizes are computed.
  const int sx = visible.Width() > 0 ? 1 : -1;
  const int sy = visible.Height() > 0 ? 1 : -1;

  if (m_bTile) {
    // The grid is anchored at the origin, so neighbouring rectangles join without a seam.
    int offX = TileOffset(sx * visible.left, w);
    int offY = TileOffset(sy * visible.top, h);
    // The extent is measured from the start of the first tile, not from the visible edge. With w
    // 100, left 250 and width 120, offX is 50 and extWidth 170, which gives 2 columns. The first
    // draws 100 - 50 = 50 at 250, the second min(100, 70) = 70 at 300, ending at 370 as required.
    const int extWidth = sx * visible.Width() + offX;
    const int extHeight = sy * visible.Height() + offY;
    const int rows = extHeight / h + (extHeight % h != 0 ? 1 : 0);
    const int columns = extWidth / w + (extWidth % w != 0 ? 1 : 0);
    int y = visible.top;
    for (int row = 0; row < rows; ++row) {
      const int tileHeight = std::min(h, extHeight - row * h);
      const int drawnHeight = tileHeight - offY;
      int x = visible.left;
      // The column loop sets offX to 0 after its first tile, so each row has to compute it again.
      offX = TileOffset(sx * visible.left, w);
      for (int column = 0; column < columns; ++column) {
        const int tileWidth = std::min(w, extWidth - column * w);
        const int drawnWidth = tileWidth - offX;
        // Source rows of a bottom-up DIB count from the bottom, hence the subtraction. With h 100
        // and offY 30, 70 rows are drawn from source row 0, which skips the top 30. A last row of
        // 40 with offY 0 starts at 60 and shows the top 40.
        if (drawnWidth > 0 && drawnHeight > 0)
          dc->StretchDIBits(x, y, sx * drawnWidth, sy * drawnHeight, offX, h - drawnHeight - offY, drawnWidth,
                            drawnHeight, bits, info, DIB_RGB_COLORS, SRCCOPY);
        x += sx * drawnWidth;
        offX = 0;
      }
      y += sy * drawnHeight;
      offY = 0;
    }
  } else if (kv::IsRenderingForOutput()) {
    image.DrawVisiblePart(dc, frame, visible, SRCCOPY, true);
  } else {
    // Stretched smoothly, as the printed side shows it: a background is mostly a gradient
    // or a soft pattern from a small picture, which nearest-pixel stretching turns into
    // blocks. One transfer of the whole picture: pieces stretched apart would each end
    // on their own last pixel and show seams.
    dc->SetStretchBltMode(HALFTONE);
    dc->StretchDIBits(frame.left, frame.top, frame.Width(), frame.Height(), 0, 0, w, h, bits, info, DIB_RGB_COLORS,
                      SRCCOPY);
  }
  // Undoes both mode changes above. The early returns all come before the first change, so they
  // have nothing to restore.
  dc->SetStretchBltMode(previousMode);
  return true;
}

// ---- CDPBackgroundKVObj ---------------------------------------------------------------

CDPBackgroundKVObj::CDPBackgroundKVObj() = default;
CDPBackgroundKVObj::CDPBackgroundKVObj(const std::string& url) : CBackgroundKVObj(url) {}

// Has no tile flag in any version, unlike the base class; calling the base here would read four
// bytes too many from newer archives.
void CDPBackgroundKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    if (!m_pImage) {
      ar << int32_t(0);
      return;
    }
    ar << int32_t(1) << m_strUrl;
    return;
  }
  int32_t present = 0;
  ar >> present;
  if (present != 0) ar >> m_strUrl;
}

CKVObj* CDPBackgroundKVObj::Clone() const {
  auto* copy = new CDPBackgroundKVObj;
  copy->CopyFrom(this);
  return copy;
}

// Goes past CBackgroundKVObj to CKVObj on purpose: the album properties of a design paper hold no
// "tile", although its XML reference does.
void CDPBackgroundKVObj::SerializeProperties(bool read) { CKVObj::SerializeProperties(read); }

void CDPBackgroundKVObj::CopyFrom(const CKVObj* other) {
  if (!other || other == this) return;
  CBackgroundKVObj::CopyFrom(other);
  if (const auto* paper = dynamic_cast<const CDPBackgroundKVObj*>(other)) m_strFormat = paper->m_strFormat;
}

void CDPBackgroundKVObj::WriteXmlRef(const XmlElement& element) const {
  if (!element) return;
  WriteRefAttributes(element, true);
  SetAttributeAnyCase(element, "format", m_strFormat);
}

// Attributes that are absent keep their present values, the format included.
void CDPBackgroundKVObj::ReadXmlRef(const XmlElement& element) {
  if (!element) return;
  ReadRefAttributes(element, true);
  std::string value;
  if (GetAttributeAnyCase(element, "format", value)) m_strFormat = value;
}

// The archive form leaves out the tile flag, and the format is not stored in it either.
void CDPBackgroundKVObj::SerializeRef(CArchive& ar, bool withPicture) { SerializeRefParts(ar, withPicture, false); }
