#pragma once
// A decoded picture on its way out of the plug-in: a packed bitmap under construction
// (header, colour table or masks, rows) together with what the file said about its
// transparency. The rows are written in place, so a decoder fills the final block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/DibFormat.h"

namespace kv::pixlane {

class Raster {
 public:
  Raster() = default;
  Raster(Raster&&) noexcept = default;
  Raster& operator=(Raster&&) noexcept = default;

  // Room for width x height at 1, 4, 8, 16, 24 or 32 bits with `colors` table entries
  // (indexed depths; the table starts black) or the three channel masks (`bitfields`,
  // 16 and 32 bits). Rows start zeroed. False when the picture is larger than a picture
  // block can be or than the decode limit allows.
  bool Allocate(int width, int height, int bitCount, int colors = 0, bool bitfields = false);
  // The same for a decoder that writes every row itself or fails: the rows are left as
  // the system hands them out, so a large block costs memory only as far as rows are
  // written (a file that breaks off early never touches the rest). The decoder clears
  // each row's padding with ClearPadding once the row is written.
  bool AllocateForEveryRow(int width, int height, int bitCount, int colors = 0);
  void ClearPadding(int y);
  bool IsAllocated() const { return block_ != nullptr; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }
  size_t Stride() const { return stride_; }
  int NumColors() const { return colors_; }
  bool HasBitfields() const { return bitfields_; }

  // A row counted from the top as seen.
  uint8_t* Row(int y) { return bits_ + size_t(height_ - 1 - y) * stride_; }
  const uint8_t* Row(int y) const { return bits_ + size_t(height_ - 1 - y) * stride_; }
  RGBQUAD* Colors();
  const RGBQUAD* Colors() const;
  uint32_t* Masks();  // red, green, blue

  // Resolution in pixels per metre, 0 when the file gave none.
  void SetResolution(int32_t xPerMetre, int32_t yPerMetre);

  // Hands the block over as a checked picture; null (and the raster emptied) when the
  // block fails the picture's own check.
  std::unique_ptr<CPictureInfo> ToPicture();

  // --- What the file said ----------------------------------------------------------------
  int format = 0;        // file-format code of the content
  // Indexed pictures: the one palette entry that is transparent, or -1.
  int transparentIndex = -1;
  // 32 bits: the fourth byte of every pixel is its opacity (0 transparent, 255 opaque).
  bool hasAlpha = false;
  // Icons: one byte per pixel (rows from the top), 1 where the pixel is transparent.
  std::vector<uint8_t> andMask;

 private:
  BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(block_.get()); }
  bool Reserve(int width, int height, int bitCount, int colors, bool bitfields, bool clearRows);

  std::unique_ptr<uint8_t[]> block_;
  size_t size_ = 0;
  uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
  int colors_ = 0;
  bool bitfields_ = false;
  size_t stride_ = 0;
};

// Largest number of pixels a decoder accepts, checked before anything is allocated. The
// plug-in takes it from the profile value "Settings" / "MaxPictureMegapixels" when it
// starts.
inline constexpr uint64_t kDefaultDecodePixelLimit = 300'000'000;
inline constexpr char kPixelLimitSection[] = "Settings";
inline constexpr char kPixelLimitEntry[] = "MaxPictureMegapixels";
void SetDecodePixelLimit(uint64_t pixels);
// Whether a picture of width x height may be decoded at all: both sides within what a
// picture holds and the pixels within the limit.
bool WithinDecodeLimits(uint64_t width, uint64_t height);
uint64_t DecodePixelLimit();
// Reads the limit from the profile (a missing or unusable value keeps the default).
void LoadDecodePixelLimit();

// A picture whose pixels would take far more memory than its file has bytes is refused
// before it is decoded: a file of a few hundred kilobytes must not cost gigabytes and
// seconds of decoding (a mailed TIFF or PNG of a huge area of one colour). Pictures whose
// pixels fit in the first figure are read whatever their file, so that ordinary photos
// and drawings of one colour are never refused; above it, the pixels may take the second
// figure's multiple of the file.
inline constexpr uint64_t kRasterBytesAlwaysRead = uint64_t(128) << 20;
inline constexpr uint64_t kRasterBytesPerFileByte = 200;
bool WithinExpansionLimit(uint64_t width, uint64_t height, int bitsPerPixel, uint64_t fileBytes);

// Packs 1-, 2-, 4- or 8-bit sample values (one per byte) into a row of a 1-, 4- or 8-bit
// picture.
void PackIndices(const uint8_t* values, int count, int bitCount, uint8_t* row);

}  // namespace kv::pixlane
