/*
 * Draws one sheet into off-screen bitmaps of a fixed pixel size and hands the result on as a
 * picture, a picture with mask, an encoded memory block or a blit to another device context. The
 * constructor makes the grid of tiles, Render fills them, and the output methods only read what
 * the last Render left there, so Render must come first. Cutting to the category's shape happens
 * on a copy of the pixels, never in the tiles. Draw and StretchDrawPart therefore show the uncut
 * sheet.
 */
#include "document/SheetPreviewer.h"

#include <cstring>
#include <vector>

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/ShapeMetafile.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "pageobjects/Geometry.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"

IMPLEMENT_DYNCREATE(CSheetPreviewer, CObject)

namespace {

constexpr unsigned kIdsWriteJpgFailed = 31507;
const kv::StringEntry kPreviewerTexts[] = {
    {kIdsWriteJpgFailed, "Fehler beim Schreiben der JPG-Datei!"},
};
const kv::StringRegistrar kRegistrar(kPreviewerTexts);

// Rows of a 24-bit packed picture are padded to 4 bytes.
int Stride24(int width) { return (width * 3 + 3) & ~3; }

// Pictures larger than this are refused rather than allocated (2 GiB of pixels).
constexpr int64_t kMaxPixelBytes = int64_t(1) << 31;

// The positive height marks the rows as bottom-up, which CopyBitmap relies on when it places
// tiles. The image size is multiplied unsigned, so the largest size the constructor accepts, 2
// GiB, still fits in 32 bits.
BITMAPINFOHEADER Header24(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = uint32_t(Stride24(width)) * uint32_t(height);
  return header;
}

}  // namespace

// ---- tiles ----------------------------------------------------------------------------

CSheetPreviewerTile::~CSheetPreviewerTile() {
  // A bitmap must not be destroyed while it is selected into a device context, so the old one goes
  // back in first, then the context goes, then the bitmap.
  if (m_pDC) {
    if (m_pOldBitmap) m_pDC->SelectObject(m_pOldBitmap);
    m_pDC->DeleteDC();
  }
  m_pDC.reset();
  m_pBitmap.reset();
}

// The rectangle is stored even when creation fails, while the context and bitmap are taken over
// only once both exist. A failed tile thus has a place but a null context, which the drawing loops
// test for.
bool CSheetPreviewerTile::Create(CDC* reference, const CRect& pixelRect) {
  m_rect = pixelRect;
  if (pixelRect.IsRectEmpty()) return false;
  auto dc = std::make_unique<CDC>();
  auto bitmap = std::make_unique<CBitmap>();
  if (!dc->CreateCompatibleDC(reference)) return false;
  if (!bitmap->CreateCompatibleBitmap(reference, pixelRect.Width(), pixelRect.Height())) return false;
  m_pOldBitmap = dc->SelectObject(bitmap.get());
  m_pDC = std::move(dc);
  m_pBitmap = std::move(bitmap);
  return true;
}

// Rows arrive at the tile's own stride and leave at the picture's, so they are copied one by one
// and without padding: a tile 5 pixels wide has rows of 16 bytes, of which 15 are copied. The
// padding would otherwise overwrite the start of a tile to the right.
bool CSheetPreviewerTile::CopyRowsTo(uint8_t* rows, int stride, int columnByte) const {
  if (!m_pDC || !m_pBitmap) return false;
  const int width = GetWidth(), height = GetHeight();
  m_pDC->Flush();
  const BITMAPINFOHEADER header = Header24(width, height);
  std::vector<uint8_t> own(size_t(GetStride()) * size_t(height));
  if (m_pBitmap->GetDIBits(0, height, own.data(), header) != height) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + size_t(y) * size_t(stride) + size_t(columnByte), own.data() + size_t(y) * size_t(GetStride()),
                size_t(width) * 3);
  return true;
}

// ---- the previewer --------------------------------------------------------------------

CSheetPreviewer::CSheetPreviewer() = default;

CSheetPreviewer::CSheetPreviewer(CDC* dc, const CSize& size) : m_size(size) {
  m_nColumns = 1;
  m_nRows = 1;
  // The product is taken in 64 bits because it can exceed an int. A refused size leaves no tiles,
  // and a null m_tiles makes Render, CopyBitmap and the drawing methods return at once.
  if (size.cx <= 0 || size.cy <= 0 || int64_t(Stride24(size.cx)) * size.cy > kMaxPixelBytes) {
    m_size = CSize();
    return;
  }
  m_tiles = std::make_unique<std::unique_ptr<CSheetPreviewerTile[]>[]>(m_nRows);
  for (unsigned row = 0; row < m_nRows; ++row) {
    m_tiles[row] = std::make_unique<CSheetPreviewerTile[]>(m_nColumns);
    int top = 0, height = 0;
    SplitGrid(size.cy, m_nRows, row, top, height);
    for (unsigned column = 0; column < m_nColumns; ++column) {
      int left = 0, width = 0;
      SplitGrid(size.cx, m_nColumns, column, left, width);
      m_tiles[row][column].Create(dc, CRect(left, top, left + width, top + height));
    }
  }
}

CSheetPreviewer::~CSheetPreviewer() = default;

// Cuts a length into parts that differ by at most one pixel and add up to it exactly, the longer
// ones last. For length 10 and 3 parts, base is 3 and extra 1, so the parts are 3, 3 and 4, and
// index 2 starts at 6.
void CSheetPreviewer::SplitGrid(int length, unsigned count, unsigned index, int& start, int& partLength) {
  start = 0;
  partLength = 0;
  if (count == 0 || index >= count) return;
  const int base = length / int(count);
  const int extra = length % int(count);
  const int firstLonger = int(count) - extra;
  const auto lengthOf = [&](int k) { return base + (k >= firstLonger ? 1 : 0); };
  for (int k = 0; k < int(index); ++k) start += lengthOf(k);
  partLength = lengthOf(int(index));
}

const CSheetPreviewerTile* CSheetPreviewer::GetTile(unsigned row, unsigned column) const {
  if (!m_tiles || row >= m_nRows || column >= m_nColumns) return nullptr;
  return &m_tiles[row][column];
}

void CSheetPreviewer::Render(COLORREF background, bool skipUserData, bool skipPlaceholders, bool outlinePlaceholders,
                             bool skipYears, bool skipMonths, bool skipGuides, bool picturesInClip,
                             bool anisotropic) {
  if (!m_tiles) return;
  for (unsigned row = 0; row < m_nRows; ++row) {
    for (unsigned column = 0; column < m_nColumns; ++column) {
      CSheetPreviewerTile& tile = m_tiles[row][column];
      CDC* dc = tile.GetDC();
      if (!dc) continue;
      const CRect all(0, 0, tile.GetWidth(), tile.GetHeight());
      CBrush brush(background);
      dc->FillRect(&all, &brush);
      if (!m_pSheet) continue;

      CXmlPage* page = m_pSheet->GetPage();
      CBaseProject* project = page ? page->GetProject() : nullptr;
      // The project is set to this page and sheet before the drawing; a page without a valid index
      // in its project is drawn without this step.
      if (project) {
        const int pageIndex = project->GetPageIndex(page);
        if (pageIndex >= 0) project->Initialize(pageIndex, page->GetSheetIndex(m_pSheet), nullptr);
      }
      // The drawing gets the size of the whole preview as well as the tile's rectangle, so the
      // scale is the same for each tile and only the region differs.
      m_pSheet->DrawRegion(dc, m_size, tile.GetRect(), picturesInClip, skipUserData, skipYears, skipMonths,
                           skipPlaceholders, outlinePlaceholders, skipGuides, anisotropic);
      dc->Flush();
    }
  }
}

// Builds one memory block: the 40-byte header, then the rows. A preview of 10 by 10 pixels has a
// stride of 32 and needs 40 + 320 = 360 bytes.
std::unique_ptr<CPictureInfo> CSheetPreviewer::CopyBitmap() const {
  if (!m_tiles) return nullptr;
  const int width = m_size.cx, height = m_size.cy;
  const int stride = Stride24(width);
  const size_t bytes = 40 + size_t(stride) * size_t(height);
  auto block = std::make_unique<uint8_t[]>(bytes);
  std::memset(block.get(), 0, bytes);
  const BITMAPINFOHEADER header = Header24(width, height);
  std::memcpy(block.get(), &header, sizeof header);
  uint8_t* pixels = block.get() + 40;
  for (unsigned row = 0; row < m_nRows; ++row) {
    for (unsigned column = 0; column < m_nColumns; ++column) {
      const CSheetPreviewerTile& tile = m_tiles[row][column];
      const CRect& r = tile.GetRect();
      // Bottom-up: the tile's bottom row lands (h - th - rt) rows above the picture's last.
      uint8_t* at = pixels + size_t(height - tile.GetHeight() - r.top) * size_t(stride);
      // One tile that cannot be read fails the whole picture; its area would otherwise stay black
      // from the zeroed block.
      if (!tile.CopyRowsTo(at, stride, 3 * r.left)) return nullptr;
    }
  }
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(block), int(bytes))) return nullptr;
  return picture;
}

std::unique_ptr<CPictureInfo> CSheetPreviewer::RenderShape() const {
  CXmlPage* page = m_pSheet ? m_pSheet->GetPage() : nullptr;
  CBaseProject* project = page ? page->GetProject() : nullptr;
  auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
  CShapeMetafile* shape = category ? category->GetShape() : nullptr;
  if (!shape) return nullptr;
  return shape->Render(m_size, 0xFFFFFF);
}

// Cutting is optional: without a shape, or when combining fails, the caller gets the uncut
// picture. Null means that the pixels themselves could not be copied.
std::unique_ptr<CPictureInfo> CSheetPreviewer::GetPicture() const {
  std::unique_ptr<CPictureInfo> picture = CopyBitmap();
  if (!picture || !m_bCutToShape) return picture;
  std::unique_ptr<CPictureInfo> shape = RenderShape();
  if (!shape) return picture;
  // The shape is white where the product's content shows; cutting whitens the rest.
  shape->Invert();
  std::unique_ptr<CPictureInfo> cut =
      picture->Combine(shape.get(), CRect(0, 0, m_size.cx, m_size.cy), CPictureInfo::kCombineCutToShape);
  return cut ? std::move(cut) : std::move(picture);
}

std::unique_ptr<CTransPicture> CSheetPreviewer::GetTransPicture() const {
  std::unique_ptr<CPictureInfo> image = CopyBitmap();
  if (!image) return nullptr;
  auto result = std::make_unique<CTransPicture>();
  const bool hasShape = [&] {
    CXmlPage* page = m_pSheet ? m_pSheet->GetPage() : nullptr;
    CBaseProject* project = page ? page->GetProject() : nullptr;
    auto* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
    return category && category->GetShape();
  }();
  if (!hasShape) {
    // Without a shape the whole sheet is content, so the mask is white all over.
    result->m_pMask = CPictureInfo::CreateFilled(m_size, 0xFFFFFF, 8);
    result->m_pImage = std::move(image);
    return result;
  }
  // The shape, white where the content shows, is the mask as it is; the image is white
  // outside it.
  std::unique_ptr<CPictureInfo> shape = RenderShape();
  // The cut needs the inverted shape but the mask the original, so a clone is inverted. If the
  // shape cannot be rendered, the image is returned uncut and no mask is set here.
  std::unique_ptr<CPictureInfo> outside = shape ? shape->Clone() : nullptr;
  if (outside) {
    outside->Invert();
    std::unique_ptr<CPictureInfo> cut =
        image->Combine(outside.get(), CRect(0, 0, m_size.cx, m_size.cy), CPictureInfo::kCombineCutToShape);
    if (cut) image = std::move(cut);
    result->m_pMask = std::move(shape);
  }
  result->m_pImage = std::move(image);
  return result;
}

bool CSheetPreviewer::SaveToMemory(const std::string& extension, kv::GlobalMemory& data, unsigned long& size,
                                   int quality) const {
  std::unique_ptr<CPictureInfo> picture = GetPicture();
  // Without a picture or a format manager the result is 0, and anything but 1 is reported to the
  // user in a message box, so callers need no message of their own.
  const int result = picture && g_pExtMgr
                         ? g_pExtMgr->SaveFileInMemory(picture.get(), extension, 24, quality, data, size)
                         : 0;
  if (result != 1) {
    kv::ShowMessage(kIdsWriteJpgFailed, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  return true;
}

void CSheetPreviewer::Draw(CDC* dc, const CPoint& point) const {
  if (!dc || !m_tiles) return;
  for (unsigned row = 0; row < m_nRows; ++row) {
    for (unsigned column = 0; column < m_nColumns; ++column) {
      const CSheetPreviewerTile& tile = m_tiles[row][column];
      if (!tile.GetDC()) continue;
      const CRect& r = tile.GetRect();
      tile.GetDC()->Flush();
      // Shifting the origin by the tile's position lets each tile be drawn at the same point; the
      // caller's origin is put back afterwards, or the shifts would add up.
      const CPoint old = dc->OffsetViewportOrg(r.left, r.top);
      dc->BitBlt(point.x, point.y, tile.GetWidth(), tile.GetHeight(), tile.GetDC(), 0, 0, SRCCOPY);
      dc->SetViewportOrg(old);
    }
  }
}

void CSheetPreviewer::StretchDrawPart(CDC* dc, const CRect& dest, const CRect& source, uint32_t rop) const {
  // The scales below divide by the source's width and height, so an empty source must stop here.
  if (!dc || !m_pSheet || !m_tiles || source.Width() == 0 || source.Height() == 0) return;
  const float scaleX = float(dest.Width()) / float(source.Width());
  const float scaleY = float(dest.Height()) / float(source.Height());
  // Edges are scaled and rounded, not widths, so neighbouring tiles share the same target edge
  // without a gap. For source 100 to 200 and destination 50 to 250 the scale is 2 and the offset
  // 50 - 200 = -150; the edges become 200 - 150 = 50 and 400 - 150 = 250.
  const auto scaled = [](int v, float scale) { return kv::TruncToInt(float(v) * scale + 0.5f); };
  const int offsetX = dest.left - scaled(source.left, scaleX);
  const int offsetY = dest.top - scaled(source.top, scaleY);
  for (unsigned row = 0; row < m_nRows; ++row) {
    for (unsigned column = 0; column < m_nColumns; ++column) {
      const CSheetPreviewerTile& tile = m_tiles[row][column];
      if (!tile.GetDC()) continue;
      CRect part;
      if (!part.IntersectRect(tile.GetRect(), source)) continue;
      const CRect target(scaled(part.left, scaleX) + offsetX, scaled(part.top, scaleY) + offsetY,
                         scaled(part.right, scaleX) + offsetX, scaled(part.bottom, scaleY) + offsetY);
      // The part is in preview coordinates, while the tile's context starts at (0, 0), so the
      // tile's position is taken off.
      CRect from = part;
      from.OffsetRect(-tile.GetRect().left, -tile.GetRect().top);
      tile.GetDC()->Flush();
      dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), tile.GetDC(), from.left, from.top,
                     from.Width(), from.Height(), rop);
    }
  }
}
