#pragma once
// Private to platform/gfx: the Qt side of the drawing records. Included only by the
// .cpp files of this folder; the public headers stay free of Qt.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegion>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"

struct CRgn::Impl {
  QRegion region;
};

struct CBitmap::Impl {
  QImage image;  // Format_RGB32
  CDC* selectedInto = nullptr;
};

struct CBrush::Pattern {
  QImage image;  // Format_RGB32, or ARGB32 for hatches over a transparent background
};

namespace kv::gfx {

// Creates a QGuiApplication when none exists (fonts need one).
void EnsureGuiApplication();

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))); }

// A font made ready for one device size.
struct RealizedFont {
  QFont font;       // for characters the face lacks (Qt falls back to another face)
  QRawFont raw;     // the face itself at the exact em size
  double emPx = 0;  // em height in device pixels
  double stretch = 1;  // horizontal scale for a LOGFONT width
  TEXTMETRIC tm{};  // in device pixels
  // Lines of underlined and struck-out text: top edge relative to the baseline
  // (negative above it) and thickness, in device pixels.
  int underlineTop = 1, underlineSize = 1, strikeTop = -4, strikeSize = 1;
  bool antialias = false;
  std::string family;

  // What a character of this font takes: its glyph in the face (-1 when another face
  // draws it) and its advance in device pixels before the width's stretch. Asked of the
  // font engine once per character and kept: texts are laid out again and again.
  struct CharMetrics {
    int glyphIndex = -1;
    double advance = 0;
  };
  CharMetrics MetricsOf(char32_t cp) const;

 private:
  mutable std::mutex charsMutex_;
  mutable std::array<std::optional<CharMetrics>, 128> ascii_;
  mutable std::unordered_map<char32_t, CharMetrics> chars_;
};

// `cellHeightPx`: the LOGFONT height already converted to device pixels (sign kept).
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& lf, int heightPx, int widthPx);

// A top-down view of source pixels for the bitmap transfers.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows that can be read (a partial set of rows for SetDIBitsToDevice).
  int FirstRow() const { return firstRow_; }
  int EndRow() const { return endRow_; }
  // Writes `count` pixels from column x0 of top-down row y as 0xFFRRGGBB.
  virtual void ReadRow(int y, int x0, int count, uint32_t* out) const = 0;
  // Top-down row y as 32-bit words 0x??RRGGBB (the top byte means nothing), when the
  // source keeps its pixels so; null when its rows have to be read with ReadRow.
  const uint32_t* Row32(int y) const {
    return rows32_ ? reinterpret_cast<const uint32_t*>(rows32_ + int64_t(y) * stride32_) : nullptr;
  }
  // The distance between two rows Row32 hands out, in 32-bit words.
  int64_t Row32Words() const { return stride32_ / 4; }
  // The stored bytes of `count` pixels from column x0 of top-down row y, `bytes` long;
  // null when they do not lie in whole bytes. Two sources with the same RawFormat and
  // the same stored bytes have the same pixels.
  virtual const uint8_t* RawRow(int y, int x0, int count, size_t& bytes) const = 0;
  // How stored bytes become colours (depth, masks, colour table); empty when the source
  // hands out no stored bytes.
  virtual std::string RawFormat() const = 0;

 protected:
  int width_ = 0, height_ = 0, firstRow_ = 0, endRow_ = 0;
  // The first row and the distance between rows, in bytes, of a source whose rows Row32
  // hands out.
  const uint8_t* rows32_ = nullptr;
  int64_t stride32_ = 0;
};

// A packed bitmap described by `info` with rows at `bits`. Only the stored rows
// [startScan, startScan + numScans) are present when numScans >= 0.
class DibSource : public PixelSource {
 public:
  DibSource(const BITMAPINFO* info, const void* bits, int startScan = 0, int numScans = -1);
  bool IsValid() const { return valid_; }
  void ReadRow(int y, int x0, int count, uint32_t* out) const override;
  const uint8_t* RawRow(int y, int x0, int count, size_t& bytes) const override;
  std::string RawFormat() const override;

 private:
  bool valid_ = false;
  const uint8_t* bits_ = nullptr;
  int64_t stride_ = 0;
  int bitCount_ = 0;
  bool bottomUp_ = true;
  int startScan_ = 0;
  uint32_t masks_[3] = {0, 0, 0};
  int shifts_[3] = {0, 0, 0};
  uint32_t maxes_[3] = {1, 1, 1};
  uint32_t colors_[256] = {};
};

class ImageSource : public PixelSource {
 public:
  explicit ImageSource(const QImage& image);
  void ReadRow(int y, int x0, int count, uint32_t* out) const override;
  const uint8_t* RawRow(int y, int x0, int count, size_t& bytes) const override;
  std::string RawFormat() const override;

 private:
  const QImage& image_;
};

// Stretches the source rectangle (sx, sy, sw, sh; top-down, positive sizes, inside
// the source) onto a destination of dw x dh pixels, mirrored as asked, and writes the
// destination pixels [vx, vx + out.width()) x [vy, vy + out.height()) into `out`
// (Format_RGB32). `smooth`: area averaging when shrinking, bilinear when enlarging;
// otherwise the nearest source pixel to each destination pixel's centre.
void StretchPixels(const PixelSource& src, int sx, int sy, int sw, int sh, int dw, int dh,
                   bool mirrorX, bool mirrorY, int vx, int vy, bool smooth, QImage& out);

}  // namespace kv::gfx
