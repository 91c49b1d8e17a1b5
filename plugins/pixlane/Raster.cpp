/*
 * Decides whether a picture may be decoded at all, and holds the bitmap block that decoders fill.
 * A decoder first asks Affordable, then allocates, writes its rows and hands the block over with
 * ToPicture. The pixel limit is shared by the whole process, while the refusal note and the cancel
 * flag belong to the thread that decodes. Memory is charged either in full at allocation or row by
 * row.
 */
#include "plugins/pixlane/Raster.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "foundation/Dib.h"
#include "platform/GlobalMemory.h"
#include "platform/Settings.h"

namespace kv::pixlane {

namespace {

// A picture block is addressed with a signed 32-bit size.
constexpr uint64_t kMaxBlock = uint64_t(INT32_MAX);
std::atomic<uint64_t> g_pixelLimit{kDefaultDecodePixelLimit};

}  // namespace

void SetDecodePixelLimit(uint64_t pixels) { g_pixelLimit = pixels; }
uint64_t DecodePixelLimit() { return g_pixelLimit; }

// An empty picture is refused without a note, since it is not too large. The sides are tested
// before the product, so the multiplication cannot overflow.
bool WithinDecodeLimits(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return false;
  if (width <= uint64_t(kv::kMaxPictureSide) && height <= uint64_t(kv::kMaxPictureSide) &&
      width * height <= g_pixelLimit)
    return true;
  NoteDecodeTooLarge();
  return false;
}

uint64_t RasterBytes(uint64_t width, uint64_t height, int bitCount) {
  // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, which round up to 8 words,
  // or 32 bytes.
  return (width * uint64_t(std::clamp(bitCount, 1, 32)) + 31) / 32 * 4 * height;
}

namespace {

// The depth a full-size copy of the picture is shown at: two-tone pictures stay two-tone,
// other indexed ones take a byte a pixel, 16 and 32 bits four.
int ShownBits(int bitCount) {
  if (bitCount <= 1) return 1;
  if (bitCount <= 8) return 8;
  return bitCount == 24 ? 24 : 32;
}

}  // namespace

// Takes the costliest of three moments: decoding with the decoder's own memory, converting with
// both copies held, and showing the result beside its display copy. For 1000 x 1000 at 8 bits
// turned into 24, without decoder memory, these are 1, 4 and 6 million bytes, so the answer is 6
// million.
uint64_t HeldBytes(uint64_t width, uint64_t height, int bitCount, uint64_t decoderBytes, int resultBits) {
  const int result = resultBits > 0 ? resultBits : bitCount;
  const uint64_t decoded = RasterBytes(width, height, bitCount);
  const uint64_t converted = result == bitCount ? 0 : RasterBytes(width, height, result);
  const uint64_t shown = RasterBytes(width, height, result) + RasterBytes(width, height, ShownBits(result));
  return std::max({decoded + decoderBytes, decoded + converted, shown});
}

uint64_t CostCeiling(uint64_t pixelDataBytes) {
  static const uint64_t ordinary = HeldBytes(kOrdinaryPictureWidth, kOrdinaryPictureHeight, 32);
  // However little data a file has, it may cost as much as an ordinary picture; beyond that the
  // ceiling grows with its pixel data.
  return std::max(ordinary, pixelDataBytes * kHeldBytesPerPixelDataByte);
}

bool Affordable(uint64_t width, uint64_t height, int bitCount, uint64_t decoderBytes, int resultBits,
                uint64_t pixelDataBytes) {
  if (!WithinDecodeLimits(width, height)) return false;
  if (HeldBytes(width, height, bitCount, decoderBytes, resultBits) <= CostCeiling(pixelDataBytes)) return true;
  NoteDecodeTooLarge();
  return false;
}

namespace {
// Stays set until ClearDecodeRefusal, so a caller must clear it before a decode whose outcome it
// wants to tell apart.
thread_local bool t_tooLarge = false;
// Only borrowed: the flag must stay alive until another one or null is set on this thread.
thread_local const std::atomic<bool>* t_cancel = nullptr;
}  // namespace

bool LastDecodeTooLarge() {
  const auto budget = kv::CurrentPictureBudget();
  return t_tooLarge || (budget && budget->Refused());
}

void NoteRealPixelData(uint64_t total) {
  if (const auto budget = kv::CurrentPictureBudget()) budget->NoteRealBytes(total);
}

void AddRealPixelData(uint64_t bytes) {
  if (const auto budget = kv::CurrentPictureBudget()) budget->AddRealBytes(bytes);
}
void NoteDecodeTooLarge() { t_tooLarge = true; }
void ClearDecodeRefusal() { t_tooLarge = false; }

void SetDecodeCancelFlag(const std::atomic<bool>* flag) { t_cancel = flag; }
// Relaxed order is enough because the flag is only polled and no other data is read on the
// strength of it.
bool DecodeCancelled() { return t_cancel && t_cancel->load(std::memory_order_relaxed); }

void LoadDecodePixelLimit() {
  const int megapixels = kv::SettingsStore::Instance().GetProfileInt(
      kPixelLimitSection, kPixelLimitEntry, int(kDefaultDecodePixelLimit / 1'000'000));
  SetDecodePixelLimit(megapixels > 0 ? uint64_t(megapixels) * 1'000'000 : kDefaultDecodePixelLimit);
}

bool Raster::Allocate(int width, int height, int bitCount, int colors, bool bitfields) {
  return Reserve(width, height, bitCount, colors, bitfields, true);
}

bool Raster::AllocateForEveryRow(int width, int height, int bitCount, int colors) {
  return Reserve(width, height, bitCount, colors, false, false);
}

// Drops the former block first, so a failed call never leaves old pixels behind. A colour table is
// accepted only up to 8 bits, and colour masks only at 16 and 32.
bool Raster::Reserve(int width, int height, int bitCount, int colors, bool bitfields, bool clearRows) {
  block_.reset();
  bits_ = nullptr;
  if (width <= 0 || height <= 0 || !WithinDecodeLimits(uint64_t(width), uint64_t(height))) return false;
  switch (bitCount) {
    case 1: case 4: case 8:
      if (colors < 0 || colors > (1 << bitCount) || bitfields) return false;
      break;
    case 16: case 32:
      if (colors) return false;
      break;
    case 24:
      if (colors || bitfields) return false;
      break;
    default:
      return false;
  }
  const uint64_t stride = DibLineBytes(width, bitCount);
  const uint64_t colorBytes = bitfields ? 12 : uint64_t(colors) * 4;
  const uint64_t total = sizeof(BITMAPINFOHEADER) + colorBytes + stride * uint64_t(height);
  // The sum is made in 64 bits and tested before it is narrowed, as ToPicture later passes the
  // size on as an int.
  if (total > kMaxBlock) return false;
  const size_t rowsAt = sizeof(BITMAPINFOHEADER) + size_t(colorBytes);
  rowCharged_.clear();
  if (clearRows) {
    block_ = kv::NewPictureBlock(size_t(total));
  } else {
    block_ = kv::NewUnchargedPictureBlock(size_t(total));
    // Only the header and table are charged here; the rows follow one at a time. Without a budget
    // rowCharged_ stays empty and no row is tracked.
    if (block_ && !kv::ChargeBlock(block_, rowsAt)) block_.reset();
    if (block_ && block_.get_deleter().budget) rowCharged_.assign(size_t(height), false);
  }
  if (!block_) return false;
  kv::PreferLargePages(block_.get(), size_t(total));
  // In the row-by-row form the pixels stay uninitialised, so the decoder has to write every row
  // and clear its padding.
  std::memset(block_.get(), 0, clearRows ? size_t(total) : rowsAt);
  size_ = size_t(total);
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  colors_ = colors;
  bitfields_ = bitfields;
  stride_ = size_t(stride);
  bits_ = block_.get() + rowsAt;
  BITMAPINFOHEADER* h = Header();
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = uint16_t(bitCount);
  h->biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
  h->biSizeImage = uint32_t(stride * uint64_t(height));
  // Zero stands for a full table: at 8 bits, 256 colours are stored as 0 but 200 as 200.
  h->biClrUsed = bitCount <= 8 && colors != (1 << bitCount) ? uint32_t(colors) : 0;
  return true;
}

void Raster::ChargeRow(int y) {
  // Throws because a row is requested in the middle of decoding; the row is marked only once its
  // charge has succeeded, so it is never counted twice.
  if (!kv::ChargeBlock(block_, stride_)) throw kv::PictureTooLarge();
  rowCharged_[size_t(y)] = true;
}

void Raster::ChargeAllRows() {
  for (int y = 0; y < int(rowCharged_.size()); ++y)
    if (!rowCharged_[size_t(y)]) ChargeRow(y);
}

void Raster::ClearPadding(int y) {
  // Counts whole bytes, rounded up: 10 pixels at 24 bits use 30, and a stride of 32 leaves 2 to
  // clear. Unused bits inside the last used byte are not touched.
  const size_t used = (size_t(width_) * size_t(bitCount_) + 7) / 8;
  std::memset(Row(y) + used, 0, stride_ - used);
}

// The table and the colour masks start at the same place behind the header; which of them is there
// depends on how the block was allocated.
RGBQUAD* Raster::Colors() { return reinterpret_cast<RGBQUAD*>(block_.get() + sizeof(BITMAPINFOHEADER)); }
const RGBQUAD* Raster::Colors() const {
  return reinterpret_cast<const RGBQUAD*>(block_.get() + sizeof(BITMAPINFOHEADER));
}
uint32_t* Raster::Masks() { return reinterpret_cast<uint32_t*>(block_.get() + sizeof(BITMAPINFOHEADER)); }

void Raster::SetResolution(int32_t xPerMetre, int32_t yPerMetre) {
  if (!block_) return;
  Header()->biXPelsPerMeter = xPerMetre > 0 ? xPerMetre : 0;
  Header()->biYPelsPerMeter = yPerMetre > 0 ? yPerMetre : 0;
}

std::unique_ptr<CPictureInfo> Raster::ToPicture() {
  if (!block_) return nullptr;
  // Rows never handed out become part of the picture all the same.
  uint64_t unwritten = 0;
  // With a stride of 400 and 40 rows still uncharged, 16000 bytes are charged now. If the budget
  // refuses them, the block is freed and the refusal noted.
  for (bool charged : rowCharged_) unwritten += charged ? 0 : stride_;
  rowCharged_.clear();
  if (!kv::ChargeBlock(block_, unwritten)) {
    block_.reset();
    bits_ = nullptr;
    size_ = 0;
    NoteDecodeTooLarge();
    return nullptr;
  }
  auto picture = std::make_unique<CPictureInfo>();
  // The block leaves the raster here whether or not the picture accepts it, so a second call
  // returns null.
  const bool ok = picture->SetBlock(std::move(block_), int(size_));
  bits_ = nullptr;
  size_ = 0;
  if (!ok) return nullptr;
  return picture;
}

// Packs one index per byte into a bitmap row, leftmost pixel in the highest bits. The row need not
// be cleared before, since the first pixel of each byte overwrites what was there. At 4 bits the
// values 5 and 10 become 0x5A; at 1 bit 1, 0, 1 become 0xA0. Higher bits of a value are dropped at
// both depths.
void PackIndices(const uint8_t* values, int count, int bitCount, uint8_t* row) {
  switch (bitCount) {
    case 8:
      std::memcpy(row, values, size_t(count));
      break;
    case 4:
      for (int x = 0; x < count; ++x) {
        const uint8_t v = values[x] & 0x0F;
        if (x & 1)
          row[x >> 1] |= v;
        else
          row[x >> 1] = uint8_t(v << 4);
      }
      break;
    case 1:
      for (int x = 0; x < count; ++x) {
        if ((x & 7) == 0) row[x >> 3] = 0;
        if (values[x] & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      }
      break;
    default:
      break;
  }
}

}  // namespace kv::pixlane
