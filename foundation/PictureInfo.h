#pragma once
// The raster picture of the whole program: one heap block holding a packed
// device-independent bitmap (40-byte header, colour table or bit masks, bottom-up rows
// padded to 4 bytes) and the block's byte size. Pictures are stored inside project and
// object files in exactly this form, so the layout is part of the file formats.
//
// Coordinates handed to the operations are top-down (row 0 is the top row as seen);
// angles are tenths of a degree, counter-clockwise as seen. Operations that make a
// picture return a new one owned by the caller, or null; nothing here throws except
// Serialize, which reports a truncated archive the archive's way.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PictureBlocks.h"
#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

class CArchive;
class CBitmap;
class CDC;
class CRgn;
class CTransPicture;
class RegionTable;
typedef struct zip zip_t;


class CPictureInfo {
 public:
  CPictureInfo() = default;
  ~CPictureInfo();
  CPictureInfo(const CPictureInfo&) = delete;
  CPictureInfo& operator=(const CPictureInfo&) = delete;

  // --- Accessors -----------------------------------------------------------------------
  BITMAPINFOHEADER* GetInfoHeader() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetBitCount() const;  // -1 when empty
  bool Is24Bit() const;
  bool IsValid() const { return m_pBlock != nullptr && m_nSize != 0; }
  bool IsCompressed() const;
  uint8_t* GetBits() const;
  int GetBitsSize() const;
  int GetBytesPerLine() const;
  // Byte size of the block (kept while the block itself is dropped).
  int GetSize() const { return m_nSize; }
  std::unique_ptr<CPictureInfo> Clone() const;
  bool IsEqual(const CPictureInfo& other) const;
  bool IsDifferent(const CPictureInfo& other) const { return !IsEqual(other); }

  // Takes a packed bitmap built elsewhere (an operation, a plug-in). The block is checked
  // first; a bad one is released and the picture stays as it was.
  bool SetBlock(std::unique_ptr<uint8_t[]> block, int size);
  bool SetBlock(kv::PictureBlock block, int size);
  // The same for a block allocated with malloc (a library's result), which the picture
  // then releases with free; a bad block is released at once.
  bool SetMallocBlock(uint8_t* block, int size);
  // Releases the pixels but keeps the size, for a picture whose bytes were parked in a
  // .bmp file; GetDib reads them back.
  void DropBlock() { m_pBlock.reset(); }
  // The budget of the read the block was charged to; null for a block outside any read.
  // What is made from the picture draws from it (kv::PictureBudgetScope).
  std::shared_ptr<kv::PictureBudget> GetBudget() const { return m_pBlock.get_deleter().budget; }
  void Empty();

  // --- Storage -------------------------------------------------------------------------
  // The archive form: 32-bit size, then the block.
  void Serialize(CArchive& ar);
  bool SaveBmpFile(const std::filesystem::path& path);
  bool LoadBmpFile(const std::filesystem::path& path);
  // The block, read back from the .bmp file when it was dropped; null on failure.
  uint8_t* GetDib(const std::filesystem::path& path);
  // A .bmp file image (file header and block) in a new memory block; `size` receives its
  // byte size. A null block for an empty picture.
  kv::GlobalMemory CreateGlobalBmpFile(int* size) const;
  bool SetFromGlobalBmpFile(const kv::GlobalMemory& memory, int size);
  // Bitmap resources are .bmp files named after the resource in the folder "res" of the
  // module's folder (the program folder when none is given); names ignore letter case.
  bool LoadFromResource(const std::string& name, const std::filesystem::path& moduleFolder = {});
  // A .bmp entry of a ZIP archive opened elsewhere; a null archive counts as closed.
  bool LoadFromZip(const std::string& name, zip_t* archive);
  kv::GlobalMemory CreateGlobalDib() const;
  static std::unique_ptr<CPictureInfo> FromGlobalDib(kv::GlobalMemory& memory, bool release);

  // --- Geometry --------------------------------------------------------------------------
  std::unique_ptr<CPictureInfo> Crop(const CRect& rect) const;
  std::unique_ptr<CPictureInfo> Rotate(int angle, COLORREF fill) const;
  void RotateWithMask(int angle, CTransPicture* target) const;
  std::unique_ptr<CPictureInfo> RotateMasked(int angle, std::unique_ptr<CPictureInfo>* mask) const;
  // Mode 1 mirrors left-right, any other mode turns by 180 degrees; 24-bit results.
  std::unique_ptr<CPictureInfo> Flip(int mode) const;
  std::unique_ptr<CPictureInfo> FlipVertical() const;
  // Mode 1 mirrors left-right, any other mode top-bottom; depth and palette kept.
  std::unique_ptr<CPictureInfo> FlipIndexed(int mode) const;

  // --- Colours (in place) ----------------------------------------------------------------
  void Invert();
  void MakeGrayscale();
  bool IsGrayscale(bool identity) const;
  void NormalizeGrayPalette();
  void AdjustBrightness(int delta);
  void ScaleBrightness(uint8_t percent);
  COLORREF GetPixel(const CPoint& point) const;
  void TintOutsideRect(const CRect& rect, COLORREF color, int percent);
  void TintRect(const CRect& rect, COLORREF color, int percent);
  void CloneStamp(const CPictureInfo& source, const CPoint& offset, const CPoint& point, int percent);
  void ColorBrush(const CPictureInfo& reference, const CPoint& point, COLORREF color, int percent,
                  int radius);
  std::unique_ptr<CPictureInfo> ExtractChannel(int channel) const;
  void AddPicture(const CPictureInfo& other);
  void Darken(int amount);
  void BlendWithColor(const CPictureInfo& other, COLORREF color, int percent);
  void ApplyMaskedColor(const CPictureInfo& mask, const CPoint& point, COLORREF color, int percent);

  // --- Imaging operations ----------------------------------------------------------------
  // Bits per pixel 0 keeps the depth; 1, 4, 8, 16, 24 and 32 convert. Size flags: 0 picks
  // the nearest source pixel, 2 filters (bilinear), 4 filters for output (bicubic).
  // A negative width mirrors left-right, a negative height top-bottom.
  std::unique_ptr<CPictureInfo> Scale(const CSize& size, int bitsPerPixel, unsigned sizeFlags) const;
  std::unique_ptr<CPictureInfo> ScaleAndCrop(const CSize& size, const CRect& part, int bitsPerPixel,
                                             unsigned sizeFlags) const;
  std::unique_ptr<CPictureInfo> Trim(const CRect& rect, int bitsPerPixel) const;
  // Rotate flag 1 lets the result grow to hold the turned corners; without it the size
  // stays. The uncovered area takes the fill colour.
  std::unique_ptr<CPictureInfo> RotateWithFill(int angle, COLORREF fill, int bitsPerPixel,
                                               unsigned rotateFlags) const;
  static std::unique_ptr<CPictureInfo> CreateFilled(const CSize& size, COLORREF color, int bitsPerPixel);
  // Combine codes: 0 AND (keeps this picture where the other is white), 256 cuts this
  // picture to the other one used as a shape (OR: white outside a black shape), 800
  // copies the other picture into the rectangle.
  enum : unsigned { kCombineAnd = 0, kCombineCutToShape = 256, kCombineCopy = 800 };
  std::unique_ptr<CPictureInfo> Combine(const CPictureInfo* other, const CRect& rect, unsigned operation) const;
  // The fill operations colour the area outside the shape, leaving the picture cut out.
  std::unique_ptr<CPictureInfo> TrimAndFillEllipse(const CRect& rect, COLORREF color) const;
  std::unique_ptr<CPictureInfo> TrimAndFillRoundRect(const CRect& rect, const CSize& corner,
                                                     COLORREF color) const;
  // Polygon fill modes as the polygon objects keep them: 1 alternate, 2 winding.
  std::unique_ptr<CPictureInfo> TrimAndFillPolygon(const std::vector<CPoint>& points, int fillMode,
                                                   COLORREF color) const;
  std::unique_ptr<CPictureInfo> ScaleAndFillEllipse(const CSize& size, int bitsPerPixel,
                                                    unsigned sizeFlags, COLORREF color) const;
  std::unique_ptr<CPictureInfo> ExtendBorders(int left, int top, int right, int bottom) const;

  // --- Drawing and scaling (PictureDraw.cpp) ---------------------------------------------
  // Destination rectangles are in the context's logical units; `rop` is a raster operation
  // of the blits (SRCCOPY, SRCAND, ...). High quality resamples through the outside library
  // and falls back to plain stretching without it.
  void Draw(CDC* dc, const CRect& rect, uint32_t rop, bool highQuality) const;
  void DrawToHdc(CDC* dc, const CRect& rect, uint32_t rop, bool highQuality) const;
  void DrawBanded(CDC* dc, const CRect& rect, uint32_t rop) const;
  // `source` is top-down in picture pixels.
  void DrawPart(CDC* dc, const CRect& dest, const CRect& source, uint32_t rop) const;
  // Draws the part of the picture (placed in `dest`) that falls into `visible`.
  void DrawVisiblePart(CDC* dc, const CRect& dest, const CRect& visible, uint32_t rop, bool exact) const;
  void DrawVisiblePartByRows(CDC* dc, const CRect& dest, const CRect& visible, uint32_t rop) const;
  void DrawCropped(CDC* dc, const CRect& dest, const CRect& source) const;
  // Stretched into the bounding box of `rect` turned by `angle` about its centre.
  void DrawInRotatedBounds(CDC* dc, const CRect& rect, uint32_t rop, int angle) const;
  std::unique_ptr<CPictureInfo> Resize(const CSize& size, bool highQuality) const;
  // The part `part` of the picture as it would look scaled to `full`.
  std::unique_ptr<CPictureInfo> ResizePart(const CSize& full, const CRect& part, bool highQuality) const;
  // ResizePart over a background colour, cut to an optional mask (white where opaque).
  std::unique_ptr<CPictureInfo> ResizePartMasked(const CSize& full, const CRect& part, COLORREF background,
                                                 const CPictureInfo* mask) const;
  std::unique_ptr<CPictureInfo> ConvertTo24Bit() const;
  // This picture becomes a 24-bit picture of `size` in the background colour with `source`
  // scaled into it, proportions kept and centred.
  bool CreateThumbnail(const CSize& size, COLORREF background, const CPictureInfo* source);
  bool CreateEllipse(int width, int height, COLORREF background, COLORREF ellipse);
  std::unique_ptr<CBitmap> CreateBitmap() const;
  static std::unique_ptr<CBitmap> LoadBitmapFromZip(const std::string& name, zip_t* archive);
  // A 24-bit picture of the size of `source` holding `source` stretched to the size of `size`.
  std::unique_ptr<CPictureInfo> CopyRectStretched(const CRect& size, const CRect& source) const;
  // 24-bit pictures of the rectangle's size in `color` with the picture stretched into the
  // ellipse of the rectangle (turned by `angle`, tenths of a degree, in the last one).
  std::unique_ptr<CPictureInfo> CreateEllipseCutout(const CRect& rect, COLORREF color) const;
  std::unique_ptr<CPictureInfo> CreateEllipseCutoutCropped(const CRect& rect, COLORREF color, bool highQuality,
                                                           const CRect& crop) const;
  std::unique_ptr<CPictureInfo> CreateRotatedEllipseCutout(const CRect& rect, COLORREF color, int angle) const;
  // 24-bit pictures of `size` in `color` showing the picture magnified by `percent` about
  // `centre` (picture pixels, top-down); the last two clipped to the inscribed ellipse, the
  // last one cut to an optional mask.
  std::unique_ptr<CPictureInfo> CreateMagnified(const CSize& size, COLORREF color, const CPoint& centre,
                                                int percent) const;
  std::unique_ptr<CPictureInfo> CreateMagnifiedEllipse(const CSize& size, COLORREF color, const CPoint& centre,
                                                       int percent) const;
  std::unique_ptr<CPictureInfo> CreateMagnifiedEllipseMasked(const CSize& size, COLORREF color,
                                                             const CPoint& centre, int percent,
                                                             const CPictureInfo* mask) const;

  // --- Printing (PicturePrint.cpp) ------------------------------------------------------
  // Stretches the packed bitmap `dib` (header, colour table, rows) into `dest` (device
  // units) in one transfer; the large-units flag only shows in the log. The transfer's
  // result: source rows drawn, or GDI_ERROR.
  static int PrintStretch(CDC* dc, const CRect& dest, const BITMAPINFO* dib, bool largeUnits);
  // Prints the part `visible` of the picture placed in `dest`, at most at 300 dots per
  // inch: a device finer than 4/3 of that gets a copy scaled down first (mode 2 is the
  // only mode there is).
  void PrintVisiblePart(CDC* dc, const CRect& dest, const CRect& visible, int mode, bool largeUnits) const;
  // The two steps of PrintVisiblePart. The picture the device gets for `visible` of `dest`:
  // this picture, or `copy` when it had to be cut or scaled; null when nothing is drawn.
  const CPictureInfo* PictureForPrint(const CRect& dest, const CRect& visible,
                                      std::unique_ptr<CPictureInfo>& copy) const;
  // Puts such a picture into `visible`, stretched smoothly.
  static void PrintPrepared(CDC* dc, const CRect& visible, const CPictureInfo& picture, bool largeUnits);
  // A new 24-bit picture of width x height with this one stretched into it; null when
  // this picture holds no data or the size is empty.
  std::unique_ptr<CPictureInfo> StretchCopy(int width, int height) const;
  // Draws the picture resampled to the rectangle's size through the outside library, or
  // unresampled without it.
  void DrawResampled(CDC* dc, const CRect& rect, uint32_t rop) const;

  // --- Regions (PictureRegion.cpp) -------------------------------------------------------
  // The pixels whose colour lies outside [key, key + tolerance] per channel (both 0x00RRGGBB
  // with blue in the low byte), as a region in picture pixels; null for an empty picture.
  std::unique_ptr<CRgn> CreateRegionFromColor(uint32_t keyColor, uint32_t tolerance) const;
  // Splits an 8-bit picture into its 4-connected areas of equal value (see RegionTable).
  // False, with the table emptied, for other depths or when the table's label limit is hit.
  bool LabelRegions(RegionTable& table, int fixedLabel, int* firstLabel) const;

 private:
  kv::PictureBlock m_pBlock;
  int32_t m_nSize = 0;
};

// The byte with its eight bits in reverse order.
uint8_t ReverseByteBits(uint8_t value);
