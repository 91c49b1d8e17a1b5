#pragma once
// Renders one printable side into an off-screen 24-bit bitmap of a given pixel size and
// hands the result out: as a packed picture, as a picture with transparency mask, as an
// encoded image in memory, or blitted into a device context. Thumbnails in project files,
// per-side pictures, HTML export, mail and project previews and the printing of a sheet
// through a memory bitmap all go through it.
//
// Use: construct with a device context and a size, SetSheet, Render, then read the result
// out (GetPicture, GetTransPicture, SaveToMemory, Draw or StretchDrawPart). A previewer may
// be bound to another side and rendered again; it never owns the side.
//
// The bitmap is kept as a grid of tiles; the grid is always one column by one row, but the
// read-out operations work tile by tile so that the packed layout stays the one below.
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

class CBitmap;
class CDC;
class CXmlSheet;

// One part of the previewer's bitmap: a memory context with its own 24-bit bitmap.
class CSheetPreviewerTile {
 public:
  CSheetPreviewerTile() = default;
  ~CSheetPreviewerTile();
  CSheetPreviewerTile(const CSheetPreviewerTile&) = delete;
  CSheetPreviewerTile& operator=(const CSheetPreviewerTile&) = delete;

  // A memory context compatible with `reference` (the screen when null) holding a bitmap
  // of the rectangle's size; false when either cannot be made.
  bool Create(CDC* reference, const CRect& pixelRect);
  // The tile's part of the whole bitmap, in bitmap pixels.
  const CRect& GetRect() const { return m_rect; }
  int GetWidth() const { return m_rect.Width(); }
  int GetHeight() const { return m_rect.Height(); }
  // Null when the tile could not be made.
  CDC* GetDC() const { return m_pDC.get(); }
  // Row stride of a 24-bit packed row of the tile's width.
  int GetStride() const { return ((GetWidth() * 3) + 3) & ~3; }
  // Copies the tile's rows, bottom-up and 24 bits a pixel, into `rows`, which holds
  // GetHeight() rows of `stride` bytes each; the first row written is the tile's bottom
  // row. `columnByte` is the byte offset inside each row where the tile's first pixel goes.
  bool CopyRowsTo(uint8_t* rows, int stride, int columnByte) const;

 private:
  CRect m_rect;
  std::unique_ptr<CDC> m_pDC;
  std::unique_ptr<CBitmap> m_pBitmap;
  CBitmap* m_pOldBitmap = nullptr;
};

class CSheetPreviewer : public CObject {
  DECLARE_DYNCREATE(CSheetPreviewer)

 public:
  // An empty previewer without tiles (for creation by class).
  CSheetPreviewer();
  // A previewer of `size` pixels whose tiles are compatible with `dc` (the screen when
  // null); the context may be released right afterwards. Negative or zero sizes make a
  // previewer without pixels, whose operations do nothing.
  CSheetPreviewer(CDC* dc, const CSize& size);
  ~CSheetPreviewer() override;
  CSheetPreviewer(const CSheetPreviewer&) = delete;
  CSheetPreviewer& operator=(const CSheetPreviewer&) = delete;

  // Binds the side (not owned); null unbinds.
  void SetSheet(CXmlSheet* sheet) { m_pSheet = sheet; }
  CXmlSheet* GetSheet() const { return m_pSheet; }
  void SetCutToShape(bool cut) { m_bCutToShape = cut; }
  bool GetCutToShape() const { return m_bCutToShape; }

  CSize GetSize() const { return m_size; }
  int GetWidth() const { return m_size.cx; }
  int GetHeight() const { return m_size.cy; }

  // Fills the bitmap with the background colour and draws the bound side over it (its
  // own background always included). The flags are handed to the side's drawing:
  // leave out user fields, leave out placeholders, dotted outline over placeholders,
  // leave out year and month calendars, leave out guides, pictures through their
  // clip drawing, and stretch the side to the bitmap instead of keeping its proportions.
  void Render(COLORREF background, bool skipUserData, bool skipPlaceholders, bool outlinePlaceholders,
              bool skipYears, bool skipMonths, bool skipGuides, bool picturesInClip, bool anisotropic);

  // The whole bitmap as one packed 24-bit bottom-up picture (caller owns), cut to the
  // product's shape when cut-to-shape is set and the side's category has a shape. Null for
  // a previewer without pixels.
  std::unique_ptr<CPictureInfo> GetPicture() const;
  // The picture with a mask: white where the picture shows. With a category shape the
  // image is white outside it and the mask is the shape (white where the content shows);
  // without one the mask is an 8-bit all-white picture. Cut-to-shape is not consulted.
  std::unique_ptr<CTransPicture> GetTransPicture() const;
  // GetPicture encoded by the plug-in host in the format of `extension` ("jpg", ...)
  // with the quality; `data` and `size` receive the bytes. A failure shows message 31507
  // and answers false.
  bool SaveToMemory(const std::string& extension, kv::GlobalMemory& data, unsigned long& size,
                    int quality) const;
  // Copies the bitmap unscaled with its top-left at `point` (logical units of `dc`).
  void Draw(CDC* dc, const CPoint& point) const;
  // Stretches the part `source` (bitmap pixels) of the bitmap onto `dest` with the raster
  // operation; nothing without a bound side.
  void StretchDrawPart(CDC* dc, const CRect& dest, const CRect& source, uint32_t rop) const;

  // The tile grid (always one by one).
  unsigned GetColumns() const { return m_nColumns; }
  unsigned GetRows() const { return m_nRows; }
  const CSheetPreviewerTile* GetTile(unsigned row, unsigned column) const;

  // How a grid of `count` parts splits `length` pixels: the part's start and length. The
  // remainder goes to the last parts, one pixel each.
  static void SplitGrid(int length, unsigned count, unsigned index, int& start, int& partLength);

 private:
  // The packed picture of the bitmap, uncut.
  std::unique_ptr<CPictureInfo> CopyBitmap() const;
  // The category shape rendered white at the bitmap size, or null when the side's project
  // has no category with a shape or the shape cannot be rendered.
  std::unique_ptr<CPictureInfo> RenderShape() const;

  CSize m_size;
  CXmlSheet* m_pSheet = nullptr;
  unsigned m_nColumns = 0;
  unsigned m_nRows = 0;
  // m_tiles[row][column]
  std::unique_ptr<std::unique_ptr<CSheetPreviewerTile[]>[]> m_tiles;
  bool m_bCutToShape = false;
};

// A list of owned previewers (the quick preview keeps one per side).
class CSheetPreviewerList : public std::list<std::unique_ptr<CSheetPreviewer>> {
 public:
  void RemoveAndDeleteAll() { clear(); }
};
