#pragma once
// A decoded picture on its way out of the plug-in: a packed bitmap under construction
// (header, colour table or masks, rows) together with what the file said about its
// transparency. The rows are written in place, so a decoder fills the final block.
#include <atomic>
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
  // each row's padding with ClearPadding once the row is written. Each row is charged to
  // the picture budget when it is first handed out for writing (Row), so a decoder that
  // makes more rows than its real data may buy is stopped at the row that passes it.
  bool AllocateForEveryRow(int width, int height, int bitCount, int colors = 0);
  void ClearPadding(int y);
  // Charges every row not yet charged, before rows are written from several threads
  // (which Row must not be asked to charge); a refusal throws kv::PictureTooLarge.
  void ChargeAllRows();
  bool IsAllocated() const { return block_ != nullptr; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }
  size_t Stride() const { return stride_; }
  int NumColors() const { return colors_; }
  bool HasBitfields() const { return bitfields_; }

  // A row counted from the top as seen. Handing a row out for writing charges it to the
  // picture budget the first time; a refusal throws kv::PictureTooLarge.
  uint8_t* Row(int y) {
    if (!rowCharged_.empty() && !rowCharged_[size_t(y)]) ChargeRow(y);
    return bits_ + size_t(height_ - 1 - y) * stride_;
  }
  const uint8_t* Row(int y) const { return bits_ + size_t(height_ - 1 - y) * stride_; }
  RGBQUAD* Colors();
  const RGBQUAD* Colors() const;
  uint32_t* Masks();  // red, green, blue

  // Resolution in pixels per metre, 0 when the file gave none.
  void SetResolution(int32_t xPerMetre, int32_t yPerMetre);

  // Hands the block over as a checked picture; null (and the raster emptied) when the
  // block fails the picture's own check or the budget cannot take the rows not yet written.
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
  void ChargeRow(int y);

  kv::PictureBlock block_;
  std::vector<bool> rowCharged_;  // rows written lazily: which are charged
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

// What a picture costs once read, counted before any of it is taken. While it is decoded:
// its rows at the depth they are decoded to and what the decoder holds beside them (a
// progressive JPEG's coefficients, unpacked rows). While it is brought to the depth the
// caller asked for (`resultBits`, 0 for the decoded one): both pictures. Afterwards: the
// result and one full-size copy at the depth a program shows it (Tessaly turns every
// picture into an image of its own).
uint64_t RasterBytes(uint64_t width, uint64_t height, int bitCount);
uint64_t HeldBytes(uint64_t width, uint64_t height, int bitCount, uint64_t decoderBytes = 0, int resultBits = 0);

// The cost a file may buy. A file is judged by the bytes that hold its pixels (strips and
// tiles, image data chunks, scan data), never by padding, comments or private chunks. Any
// file may cost as much as an ordinary picture of 108 megapixels (a camera's largest, a
// 600 dpi scan of a page, a poster exported at print size), counted with an alpha channel
// (at 32 bits: drawings and scans are saved with one, or with 16 bits a sample, as often as
// without), however well it compresses: deflate shrinks a page of one colour a
// thousandfold, CCITT and JPEG more.
// Beyond that each byte of pixel data may buy the second figure's bytes, which every
// real photo or scan of that size keeps far within.
inline constexpr uint64_t kOrdinaryPictureWidth = 12'000;
inline constexpr uint64_t kOrdinaryPictureHeight = 9'000;
inline constexpr uint64_t kHeldBytesPerPixelDataByte = 200;
uint64_t CostCeiling(uint64_t pixelDataBytes);

// Whether a picture of that size and decoded depth may be decoded from a file with that
// much pixel data. A refusal is noted as one for the picture's size (LastDecodeTooLarge).
bool Affordable(uint64_t width, uint64_t height, int bitCount, uint64_t decoderBytes, int resultBits,
                uint64_t pixelDataBytes);

// The real pixel data of the read: the bytes of the file the decoder has turned into pixels
// so far (a running total, or a number more), reported to the current picture budget,
// whose limit grows with it.
void NoteRealPixelData(uint64_t total);
void AddRealPixelData(uint64_t bytes);

// Why the last decode on this thread failed: true when the picture was refused for its
// size (beyond the pixel limit or the cost its file may buy, or its budget refused memory),
// false when it was damaged, unknown or cancelled. Each decode starts by clearing it.
bool LastDecodeTooLarge();
void NoteDecodeTooLarge();
void ClearDecodeRefusal();

// A flag the caller raises to stop the decodes it runs on this thread (a dialog closed
// while its thumbnails are made); null for none. Decoders look at it between rows and
// scans and fail when it is raised.
void SetDecodeCancelFlag(const std::atomic<bool>* flag);
bool DecodeCancelled();

// Packs 1-, 2-, 4- or 8-bit sample values (one per byte) into a row of a 1-, 4- or 8-bit
// picture.
void PackIndices(const uint8_t* values, int count, int bitCount, uint8_t* row);

}  // namespace kv::pixlane
