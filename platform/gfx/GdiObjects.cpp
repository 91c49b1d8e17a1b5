/*
 * Implements the pen, brush, font and bitmap objects, along with the conversion of face names
 * between UTF-8 and the fixed Windows-1252 field of LOGFONT. Pens, brushes and fonts just hold
 * their record and a validity flag, which the Create methods set and the getters check. A bitmap
 * owns a 32-bit image and remembers the device context it is selected into, because that context
 * must be flushed or released before the image is replaced or dropped. Pixels enter through
 * CreateFromDib and leave through GetDIBits or GetPixel.
 */
#include "platform/gfx/GdiObjects.h"

#include <cmath>
#include <cstring>

#include "platform/GlobalMemory.h"
#include "platform/Text.h"
#include "platform/gfx/QtBridge.h"

// ---- LOGFONT face names

namespace kv {

// The bound matters for records read from elsewhere: a name filling all 32 bytes without a NUL is
// read to the end of the field and no further.
std::string LogFontFaceName(const LOGFONT& lf) {
  size_t n = 0;
  while (n < sizeof(lf.lfFaceName) && lf.lfFaceName[n]) ++n;
  return Cp1252ToUtf8(std::string_view(lf.lfFaceName, n));
}

void SetLogFontFaceName(LOGFONT& lf, std::string_view utf8) {
  std::string cp = Utf8ToCp1252(utf8);
  // Windows-1252 has one byte per character, so the cut cannot split one; the last byte stays free
  // for the NUL.
  if (cp.size() > LF_FACESIZE - 1) cp.resize(LF_FACESIZE - 1);
  // Clears the whole field, not just up to the NUL: fonts are cached by comparing the raw bytes of
  // the record, and remains of a longer name would make equal fonts differ.
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  std::memcpy(lf.lfFaceName, cp.data(), cp.size());
}

LOGFONT MakeLogFont(std::string_view faceUtf8, int32_t height, int32_t weight) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  SetLogFontFaceName(lf, faceUtf8);
  return lf;
}

}  // namespace kv

// ---- pens

bool CPen::CreatePen(uint32_t style, int width, COLORREF color) {
  // A negative width becomes 0, and the top byte of the colour is dropped.
  lp_ = LOGPEN{style, {width < 0 ? 0 : width, 0}, color & 0x00FFFFFFu};
  // Only the low four bits decide: style 0x17 gives 7, above PS_INSIDEFRAME, and leaves the pen
  // invalid.
  valid_ = (style & PS_STYLE_MASK) <= PS_INSIDEFRAME;
  return valid_;
}

bool CPen::CreatePenIndirect(const LOGPEN* logPen) {
  if (!logPen) return false;
  return CreatePen(logPen->lopnStyle, logPen->lopnWidth.x, logPen->lopnColor);
}

bool CPen::GetLogPen(LOGPEN* logPen) const {
  if (!valid_ || !logPen) return false;
  *logPen = lp_;
  return true;
}

// ---- brushes

CBrush::CBrush() : CGdiObject(Kind::Brush) {}
CBrush::~CBrush() = default;

bool CBrush::CreateSolidBrush(COLORREF color) {
  lb_ = LOGBRUSH{BS_SOLID, color & 0x00FFFFFFu, 0};
  pattern_.reset();
  valid_ = true;
  return true;
}

bool CBrush::CreateHatchBrush(int hatchStyle, COLORREF color) {
  // Rejected before anything is changed, so the brush keeps its former state.
  if (hatchStyle < int(HS_HORIZONTAL) || hatchStyle > int(HS_DIAGCROSS)) return false;
  lb_ = LOGBRUSH{BS_HATCHED, color & 0x00FFFFFFu, uint32_t(hatchStyle)};
  pattern_.reset();
  valid_ = true;
  return true;
}

bool CBrush::CreatePatternBrush(const CBitmap* bitmap) {
  if (!bitmap || !bitmap->IsValid() || bitmap->Width() <= 0 || bitmap->Height() <= 0) return false;
  auto p = std::make_shared<Pattern>();
  // A deep copy: later drawing into the bitmap, or deleting it, does not alter the brush.
  p->image = bitmap->GetImpl()->image.copy();
  lb_ = LOGBRUSH{BS_PATTERN, 0, 0};
  pattern_ = std::move(p);
  valid_ = true;
  return true;
}

// Pattern brushes are refused, since the record holds no bitmap; one read by GetLogBrush cannot be
// recreated from its record alone.
bool CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (!logBrush) return false;
  switch (logBrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(logBrush->lbColor);
    case BS_NULL:
      lb_ = LOGBRUSH{BS_NULL, 0, 0};
      pattern_.reset();
      valid_ = true;
      return true;
    case BS_HATCHED: return CreateHatchBrush(int(logBrush->lbHatch), logBrush->lbColor);
    default: return false;
  }
}

bool CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
  if (!valid_ || !logBrush) return false;
  *logBrush = lb_;
  return true;
}

bool CBrush::DeleteObject() {
  pattern_.reset();
  return CGdiObject::DeleteObject();
}

// ---- fonts

bool CFont::CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return false;
  lf_ = *logFont;
  // The record may come from a caller that filled all 32 bytes; from here on the name is
  // terminated.
  lf_.lfFaceName[LF_FACESIZE - 1] = 0;
  valid_ = true;
  return true;
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       uint8_t italic, uint8_t underline, uint8_t strikeOut, uint8_t charSet,
                       uint8_t outPrecision, uint8_t clipPrecision, uint8_t quality,
                       uint8_t pitchAndFamily, std::string_view faceUtf8) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  kv::SetLogFontFaceName(lf, faceUtf8);
  return CreateFontIndirect(&lf);
}

bool CFont::CreatePointFont(int sizeTenthsPt, std::string_view faceUtf8, CDC* dc) {
  const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : kv::kScreenDpi;
  // There are 720 tenths of a point to the inch: size 100 at 96 dpi gives 13.33, rounded to 13.
  // The minus sign asks for an em height rather than a cell height.
  const int height = -int(std::floor(double(sizeTenthsPt) * dpi / 720.0 + 0.5));
  LOGFONT lf = kv::MakeLogFont(faceUtf8, height, FW_NORMAL);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* logFont) const {
  if (!valid_ || !logFont) return 0;
  *logFont = lf_;
  return int(sizeof(LOGFONT));
}

// ---- bitmaps

CBitmap::CBitmap() : CGdiObject(Kind::Bitmap), impl_(std::make_unique<Impl>()) {}

// The device context is told to let go first, so that it is not left pointing at a destroyed
// bitmap. The cast selects the CBitmap overload of SelectObject.
CBitmap::~CBitmap() {
  if (impl_->selectedInto) impl_->selectedInto->SelectObject(static_cast<CBitmap*>(nullptr));
}

namespace {
// Far above any bitmap the program makes; keeps a wrong size from exhausting memory.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 28;
}  // namespace

// Makes a black, opaque 32-bit image. All checks come before the old image is touched, so a failed
// call leaves the bitmap as it was.
bool CBitmap::CreateBitmap(int width, int height) {
  // The product is taken in 64 bits, as 70000 x 70000 would overflow an int. The limit of 2^28
  // pixels equals 1 GiB at four bytes each.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxBitmapPixels) return false;
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return false;
  kv::PreferLargePages(image.bits(), size_t(image.sizeInBytes()));
  image.fill(0xFF000000u);
  // The context still refers to the old image, so it is flushed before that image is replaced.
  if (impl_->selectedInto) impl_->selectedInto->Flush();
  impl_->image = std::move(image);
  valid_ = true;
  return true;
}

// The context is ignored because every bitmap here has the same 32-bit format.
bool CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
  return CreateBitmap(width, height);
}

// The size limit of CreateBitmap applies to the DIB too. Rows are converted straight into the
// image's scan lines, one 32-bit value per pixel.
bool CBitmap::CreateFromDib(const BITMAPINFO* info, const void* bits) {
  kv::gfx::DibSource src(info, bits);
  if (!src.IsValid()) return false;
  if (!CreateBitmap(src.Width(), src.Height())) return false;
  for (int y = 0; y < src.Height(); ++y)
    src.ReadRow(y, 0, src.Width(), reinterpret_cast<uint32_t*>(impl_->image.scanLine(y)));
  return true;
}

bool CBitmap::DeleteObject() {
  // Deselect before the image goes away, as in the destructor. impl_ itself stays, so the bitmap
  // can be created anew.
  if (impl_->selectedInto) impl_->selectedInto->SelectObject(static_cast<CBitmap*>(nullptr));
  impl_->image = QImage();
  return CGdiObject::DeleteObject();
}

int CBitmap::Width() const { return impl_->image.width(); }
int CBitmap::Height() const { return impl_->image.height(); }

int CBitmap::GetBitmap(BITMAP* info) const {
  if (!valid_ || !info) return 0;
  *info = BITMAP{0, Width(), Height(), Width() * 4, 1, 32, nullptr};
  return int(sizeof(BITMAP));
}

// Copies rows into a caller's buffer as 24 or 32-bit uncompressed pixels and returns how many were
// written, fewer than asked when the range runs past the last row. The width must equal the
// bitmap's; no scaling is done. The first requested row lands at the start of the buffer, which
// needs room for the rows copied at the full stride.
int CBitmap::GetDIBits(int startScan, int scanLines, void* bits, const BITMAPINFOHEADER& format) const {
  if (!valid_ || !bits || startScan < 0 || scanLines <= 0) return 0;
  if (format.biCompression != BI_RGB || (format.biBitCount != 24 && format.biBitCount != 32)) return 0;
  const int w = Width();
  if (format.biWidth != w) return 0;
  const int h = Height();
  const bool bottomUp = format.biHeight > 0;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 15 bytes, and (120 + 31) / 32 * 4 gives
  // 16.
  const int64_t stride = ((int64_t(w) * format.biBitCount + 31) / 32) * 4;
  int copied = 0;
  auto* out = static_cast<uint8_t*>(bits);
  for (int i = 0; i < scanLines && startScan + i < h; ++i, ++copied) {
    const int stored = startScan + i;
    // A positive biHeight means the bottom row is stored first: with 10 rows, stored row 0 is
    // image row 9.
    const int y = bottomUp ? h - 1 - stored : stored;
    const auto* src = reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y));
    uint8_t* row = out + int64_t(i) * stride;
    if (format.biBitCount == 32) {
      for (int x = 0; x < w; ++x) {
        // The image keeps 0xFF in the top byte, which a DIB leaves at 0. memcpy is used because
        // the caller's buffer need not be aligned.
        uint32_t v = src[x] & 0x00FFFFFFu;
        std::memcpy(row + 4 * x, &v, 4);
      }
    } else {
      for (int x = 0; x < w; ++x) {
        // DIB order is blue, green, red, starting from the low byte of the pixel.
        row[3 * x] = uint8_t(src[x]);
        row[3 * x + 1] = uint8_t(src[x] >> 8);
        row[3 * x + 2] = uint8_t(src[x] >> 16);
      }
      // The padding is zeroed so that no stale bytes of the buffer end up in the result.
      for (int64_t k = int64_t(w) * 3; k < stride; ++k) row[k] = 0;
    }
  }
  return copied;
}

COLORREF CBitmap::GetPixel(int x, int y) const {
  // CLR_INVALID cannot be mistaken for a pixel, as its top byte is set.
  if (!valid_ || x < 0 || y < 0 || x >= Width() || y >= Height()) return CLR_INVALID;
  return kv::gfx::FromQRgb(reinterpret_cast<const uint32_t*>(impl_->image.constScanLine(y))[x]);
}
