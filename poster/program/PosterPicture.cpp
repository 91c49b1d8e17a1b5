#include "poster/program/PosterPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureBudget.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resampling.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"
#include "plugins/pixlane/Codecs.h"
#include "plugins/pixlane/Pixlane.h"
#include "plugins/pixlane/Raster.h"
#include "poster/PosterStrings.h"
#include "poster/Units.h"

namespace kv::poster {

namespace {

unsigned DpiFromDotsPerMetre(int dotsPerMetre) {
  if (dotsPerMetre <= 0) return 0;
  return unsigned(std::lround(dotsPerMetre * 0.0254));
}

bool EncodeGifFile(const QImage& picture, std::string& out) {
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  if (bgr.isNull()) return false;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bgr.width();
  header.biHeight = -bgr.height();
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biXPelsPerMeter = bgr.dotsPerMeterX();
  header.biYPelsPerMeter = bgr.dotsPerMeterY();
  pixlane::PictureView view;
  view.width = bgr.width();
  view.height = bgr.height();
  view.bitCount = 24;
  view.topDown = true;
  view.stride = size_t(bgr.bytesPerLine());
  view.header = &header;
  view.bits = bgr.constBits();
  const auto indexed = pixlane::ReduceColors(view, 8);
  pixlane::PictureView indexedView;
  if (!indexed || !pixlane::ViewOf(*indexed, indexedView)) return false;
  return pixlane::EncodeGif(indexedView, nullptr, out) == kv::plugin::kSaveOk;
}

}  // namespace

namespace {

// The toolkit's readers tell a picture refused for its allocation limit only in their log:
// the refusal is noted for the thread that read, and not shown.
thread_local bool t_allocationRefused = false;

void NoteAllocationRefusals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (context.category && std::strcmp(context.category, "qt.gui.imageio") == 0 &&
              text.contains(QLatin1String("exceeds the current allocation limit"))) {
            t_allocationRefused = true;
            return;
          }
          if (previous) previous(type, context, text);
        });
  });
}

// Bytes a pixel a reader of the toolkit may hold: its picture at 32 bits and, for formats
// whose decoders build the whole picture once more for themselves (lossless WebP, MNG), that
// copy too.
uint64_t ToolkitBytesPerPixel(const QByteArray& format) {
  return format == "webp" || format == "mng" ? 8 : 4;
}

// Puts a picture with transparency onto white, in place: as it prints, and as the own
// readers give it.
void OntoWhite(QImage& image) {
  if (image.format() != QImage::Format_ARGB32) image.convertTo(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = row[x];
      const int a = qAlpha(c);
      const auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
      row[x] = qRgba(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c)), 255);
    }
  }
}

// The picture a reader of the toolkit made, charged to `budget` for as long as its pixels
// live; null when the budget has no room for it.
QImage ChargedTo(QImage image, const std::shared_ptr<kv::PictureBudget>& budget) {
  const uint64_t bytes = uint64_t(image.sizeInBytes());
  if (!budget->TryCharge(bytes)) return {};
  struct Held {
    QImage image;
    std::shared_ptr<kv::PictureBudget> budget;
    uint64_t bytes;
  };
  auto* held = new Held{std::move(image), budget, bytes};
  QImage& own = held->image;
  QImage charged(own.bits(), own.width(), own.height(), own.bytesPerLine(), own.format(),
                 [](void* h) {
                   auto* held = static_cast<Held*>(h);
                   held->budget->Release(held->bytes);
                   delete held;
                 },
                 held);
  if (charged.isNull()) {
    budget->Release(bytes);
    delete held;
    return {};
  }
  charged.setColorTable(own.colorTable());
  charged.setDotsPerMeterX(own.dotsPerMeterX());
  charged.setDotsPerMeterY(own.dotsPerMeterY());
  return charged;
}

PictureRead ReadWithToolkit(QImageReader& reader, QImage& out, uint64_t maxBytes,
                            const std::shared_ptr<kv::PictureBudget>& budget) {
  out = QImage();
  reader.setAutoTransform(false);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format.isEmpty() || format == "svg" || format == "svgz" || format == "pdf") return PictureRead::NotAPicture;
  // No reader of the toolkit tells how much of its file is pixel data: the read may take
  // what an ordinary picture may cost.
  const uint64_t allowance = std::min(maxBytes, ToolkitReadAllowance());
  // The header's size decides before any pixel memory is taken.
  const QSize size = reader.size();
  if (size.isValid() &&
      uint64_t(size.width()) * uint64_t(size.height()) * ToolkitBytesPerPixel(format) > allowance)
    return PictureRead::TooLarge;
  // Readers that find a larger picture than their header says (an icon file's entries)
  // meet the toolkit's limit on the picture they make; it is the same for every read.
  NoteAllocationRefusals();
  QImageReader::setAllocationLimit(int(std::max<uint64_t>(ToolkitReadAllowance() >> 20, 1)));
  t_allocationRefused = false;
  QImage image;
  const bool read = reader.read(&image);
  if (t_allocationRefused || (read && uint64_t(image.sizeInBytes()) > allowance)) return PictureRead::TooLarge;
  if (!read || image.isNull() || image.width() <= 0 || image.height() <= 0) return PictureRead::Damaged;
  if (image.hasAlphaChannel()) OntoWhite(image);
  out = ChargedTo(std::move(image), budget);
  return out.isNull() ? PictureRead::TooLarge : PictureRead::Read;
}

// The decoded picture as a Qt picture, in its own memory wherever the toolkit has a format
// of the same layout: 24 bits as they are, plain 32 bits as 32-bit colour (a file with
// transparency as 32 bits with alpha, so that its depth can be named), 1 and 8 bits with
// their colours. Its rows are put top-down in place, and the picture lives as long as the
// image made of it. 4 bits become 8, every other depth 32-bit colour. The readers have
// laid a transparent picture onto white, as it prints, and keep its opacity apart: the
// fourth byte of their pixels is empty, and every pixel here is opaque.
QImage AdoptPicture(std::unique_ptr<CPictureInfo> picture, bool alpha) {
  pixlane::PictureView view;
  if (!picture || !pixlane::ViewOf(*picture, view) || view.width <= 0 || view.height <= 0) return {};
  const bool plain32 = view.bitCount == 32 && view.header->biCompression == BI_RGB;
  const bool indexed = (view.bitCount == 8 || view.bitCount == 4 || view.bitCount == 1) && view.colors;
  QList<QRgb> table;
  if (indexed) {
    for (uint32_t i = 0; i < view.numColors; ++i)
      table.push_back(qRgb(view.colors[i].rgbRed, view.colors[i].rgbGreen, view.colors[i].rgbBlue));
    table.resize(view.bitCount == 1 ? 2 : 256, qRgb(0, 0, 0));
  }
  const int dpmX = std::max<int32_t>(view.header->biXPelsPerMeter, 0);
  const int dpmY = std::max<int32_t>(view.header->biYPelsPerMeter, 0);
  QImage::Format own = QImage::Format_Invalid;
  if (view.bitCount == 24) own = QImage::Format_BGR888;
  else if (plain32) own = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  else if (indexed && view.bitCount == 1) own = QImage::Format_Mono;
  else if (indexed && view.bitCount == 8) own = QImage::Format_Indexed8;
  QImage image;
  if (own != QImage::Format_Invalid) {
    auto* bits = const_cast<uint8_t*>(view.bits);
    const size_t stride = view.stride;
    if (!view.topDown)
      for (int y = 0; y < view.height / 2; ++y)
        std::swap_ranges(bits + size_t(y) * stride, bits + size_t(y) * stride + stride,
                         bits + size_t(view.height - 1 - y) * stride);
    if (plain32)
      for (int y = 0; y < view.height; ++y) {
        uint8_t* row = bits + size_t(y) * stride;
        for (int x = 0; x < view.width; ++x) row[4 * size_t(x) + 3] = 0xFF;
      }
    image = QImage(bits, view.width, view.height, qsizetype(stride), own,
                   [](void* held) { delete static_cast<CPictureInfo*>(held); }, picture.get());
    if (image.isNull()) return {};
    picture.release();  // the image frees it
  } else if (indexed) {
    image = QImage(view.width, view.height, QImage::Format_Indexed8);
    if (image.isNull()) return {};
    for (int y = 0; y < view.height; ++y) {
      const uint8_t* from = view.Row(y);
      uint8_t* to = image.scanLine(y);
      for (int x = 0; x < view.width; ++x) to[x] = (x & 1) ? from[x >> 1] & 0x0F : from[x >> 1] >> 4;
    }
  } else {
    image = QImage(view.width, view.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < view.height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < view.width; ++x) row[x] = 0xFF000000u | pixlane::PixelAt(view, x, y);
    }
  }
  if (indexed) image.setColorTable(table);
  image.setDotsPerMeterX(dpmX);
  image.setDotsPerMeterY(dpmY);
  return image;
}

// Formats the suite's own readers know go through them: they refuse what is damaged or
// breaks off, where Qt's readers fill the rest with grey.
PictureRead ReadWithOwnReaders(pixlane::Bytes data, QImage& out, uint64_t maxBytes) {
  out = QImage();
  const int format = DetectPictureFormat(data.data(), data.size());
  if (format == kFileFormatWmf || format == kFileFormatEmf) return PictureRead::NotAPicture;
  PictureFileInfo info;
  const bool header = GetPictureFileInfo(data.data(), data.size(), info);
  if (header && (info.width > kv::kMaxPictureSide || info.height > kv::kMaxPictureSide ||
                 uint64_t(std::max(info.width, 0)) * uint64_t(std::max(info.height, 0)) * 4 > maxBytes))
    return PictureRead::TooLarge;
  pixlane::Loaded loaded = pixlane::LoadPicture(data, pixlane::LoadMode::File, 0);
  // A whole file whose picture would cost more than its pixel data may buy is too large,
  // not damaged.
  if (!loaded.picture) return pixlane::LastDecodeTooLarge() ? PictureRead::TooLarge : PictureRead::Damaged;
  // A header the quick look could not read is held to the limit once decoded.
  if (uint64_t(loaded.picture->GetWidth()) * uint64_t(loaded.picture->GetHeight()) * 4 > maxBytes)
    return PictureRead::TooLarge;
  const bool alpha = loaded.mask != nullptr || (header && info.hasAlpha);
  loaded.mask.reset();
  QImage image = AdoptPicture(std::move(loaded.picture), alpha);
  if (image.isNull()) return PictureRead::Damaged;
  out = std::move(image);
  return PictureRead::Read;
}

bool OwnReadersKnow(const void* data, size_t size) {
  const int format = DetectPictureFormat(data, size);
  return format != kFileFormatUnknown;
}

// The rows of `part` of a picture as 24-bit blue-green-red pixels: those of a 24-bit
// picture where they lie, any other's converted a row at a time.
ResampleRowSource RowsAsBgr(const QImage& picture, const QRect& part) {
  const int x0 = part.x(), y0 = part.y(), w = part.width();
  switch (picture.format()) {
    case QImage::Format_BGR888:
      return [&picture, x0, y0](int y, uint8_t*) { return picture.constScanLine(y0 + y) + 3 * size_t(x0); };
    case QImage::Format_RGB888:
      return [&picture, x0, y0, w](int y, uint8_t* out) {
        const uint8_t* in = picture.constScanLine(y0 + y) + 3 * size_t(x0);
        for (int x = 0; x < w; ++x) out[3 * x] = in[3 * x + 2], out[3 * x + 1] = in[3 * x + 1], out[3 * x + 2] = in[3 * x];
        return static_cast<const uint8_t*>(out);
      };
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return [&picture, x0, y0, w](int y, uint8_t* out) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y0 + y)) + x0;
        for (int x = 0; x < w; ++x)
          out[3 * x] = uint8_t(qBlue(in[x])), out[3 * x + 1] = uint8_t(qGreen(in[x])), out[3 * x + 2] = uint8_t(qRed(in[x]));
        return static_cast<const uint8_t*>(out);
      };
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: {
      // Each value's three bytes, looked up.
      auto bgr = std::make_shared<std::array<uint8_t, 768>>();
      const QList<QRgb> table = picture.colorTable();
      const bool grey = picture.format() == QImage::Format_Grayscale8;
      for (int i = 0; i < 256; ++i) {
        const QRgb c = grey ? qRgb(i, i, i) : i < table.size() ? table[i] : qRgb(0, 0, 0);
        (*bgr)[3 * size_t(i)] = uint8_t(qBlue(c)), (*bgr)[3 * size_t(i) + 1] = uint8_t(qGreen(c)),
                  (*bgr)[3 * size_t(i) + 2] = uint8_t(qRed(c));
      }
      return [&picture, x0, y0, w, bgr](int y, uint8_t* out) {
        const uint8_t* in = picture.constScanLine(y0 + y) + x0;
        const uint8_t* colours = bgr->data();
        for (int x = 0; x < w; ++x, out += 3) {
          const uint8_t* c = colours + 3 * size_t(in[x]);
          out[0] = c[0], out[1] = c[1], out[2] = c[2];
        }
        return static_cast<const uint8_t*>(out - 3 * size_t(w));
      };
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
      // The eight pixels of each byte value, looked up a byte at a time.
      auto eights = std::make_shared<std::array<uint8_t, 256 * 24>>();
      const QList<QRgb> table = picture.colorTable();
      const bool lsb = picture.format() == QImage::Format_MonoLSB;
      for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit) {
          const int index = (value >> (lsb ? bit : 7 - bit)) & 1;
          const QRgb c = index < table.size() ? table[index] : qRgb(index * 255, index * 255, index * 255);
          uint8_t* to = eights->data() + 24 * size_t(value) + 3 * size_t(bit);
          to[0] = uint8_t(qBlue(c)), to[1] = uint8_t(qGreen(c)), to[2] = uint8_t(qRed(c));
        }
      return [&picture, x0, y0, w, eights](int y, uint8_t* out) {
        // Whole bytes of the row from the one that holds its first pixel, then the part
        // asked for; the scratch row has room for the pixels before and after it.
        const uint8_t* in = picture.constScanLine(y0 + y);
        const int first = x0 / 8, last = (x0 + w - 1) / 8;
        const int skip = x0 - first * 8;
        thread_local std::vector<uint8_t> whole;
        whole.resize(24 * size_t(last - first + 1));
        for (int b = first; b <= last; ++b) std::memcpy(whole.data() + 24 * size_t(b - first), eights->data() + 24 * size_t(in[b]), 24);
        std::memcpy(out, whole.data() + 3 * size_t(skip), 3 * size_t(w));
        return static_cast<const uint8_t*>(out);
      };
    }
    default:
      return [&picture, x0, y0, w](int y, uint8_t* out) {
        const QImage row = picture.copy(x0, y0 + y, w, 1).convertToFormat(QImage::Format_BGR888);
        if (row.isNull()) std::memset(out, 0, 3 * size_t(w));
        else std::memcpy(out, row.constScanLine(0), 3 * size_t(w));
        return static_cast<const uint8_t*>(out);
      };
  }
}

// A 24-bit picture in memory of the current budget (plain memory without one); null when
// the budget has no room for it.
QImage CountedImage(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (!kv::CurrentPictureBudget()) return QImage(width, height, QImage::Format_BGR888);
  const qsizetype line = (qsizetype(width) * 3 + 3) / 4 * 4;
  void* data = kv::BudgetMalloc(size_t(line) * size_t(height));
  if (!data) return {};
  QImage image(static_cast<uchar*>(data), width, height, line, QImage::Format_BGR888,
               [](void* block) { kv::BudgetFree(block); }, data);
  if (image.isNull()) kv::BudgetFree(data);
  return image;
}

// A 24-bit picture turned clockwise by quarter turns, into memory of the current budget.
QImage Turned(const QImage& image, int quarterTurns) {
  if (quarterTurns == 0 || image.isNull()) return image;
  if (image.format() != QImage::Format_BGR888) return image.transformed(QTransform().rotate(90.0 * quarterTurns));
  const int w = image.width(), h = image.height();
  const bool across = quarterTurns & 1;
  QImage out = CountedImage(across ? h : w, across ? w : h);
  if (out.isNull()) return {};
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = image.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Where pixel (x, y) goes once turned.
      const int tx = quarterTurns == 1 ? h - 1 - y : quarterTurns == 2 ? w - 1 - x : y;
      const int ty = quarterTurns == 1 ? x : quarterTurns == 2 ? h - 1 - y : w - 1 - x;
      std::memcpy(out.scanLine(ty) + 3 * size_t(tx), from + 3 * size_t(x), 3);
    }
  }
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  return out;
}

}  // namespace

uint64_t ToolkitReadAllowance() {
  // What the rule allows any picture, less the room kept for its copies.
  return PosterPictureRule().ordinaryBytes - kPosterCopiesBytes;
}

unsigned RefusalMessageId(PictureRead read) {
  switch (read) {
    case PictureRead::Damaged: return IDS_DAMAGED_PICTURE;
    case PictureRead::TooLarge: return IDS_PICTURE_TOO_LARGE_TO_OPEN;
    default: return IDS_UNKNOWN_FORMAT;
  }
}

namespace {

// A read within a budget of the poster program's rule, the budget the current one of this
// thread while the read runs. Room for the picture's copies is kept aside until the read
// has ended.
class PosterRead {
 public:
  PosterRead() : budget_(kv::PictureBudget::Open(PosterPictureRule())), scope_(budget_) {
    reserved_ = budget_->TryCharge(kPosterCopiesBytes);
  }
  ~PosterRead() {
    if (reserved_) budget_->Release(kPosterCopiesBytes);
  }
  const std::shared_ptr<kv::PictureBudget>& Budget() const { return budget_; }

 private:
  std::shared_ptr<kv::PictureBudget> budget_;
  kv::PictureBudgetScope scope_;
  bool reserved_ = false;
};

PictureRead ReadFileInBudget(const std::string& path, QImage& out, const std::shared_ptr<kv::PictureBudget>& budget) {
  out = QImage();
  pixlane::ClearDecodeRefusal();
  {
    pixlane::FileBytes bytes;
    if (pixlane::ReadPictureFile(path, bytes)) return ReadWithOwnReaders(bytes.View(), out, kMaxPictureBytes);
  }
  // A file of a format of the own readers whose bytes the budget has no room for.
  if (pixlane::LastDecodeTooLarge()) return PictureRead::TooLarge;
  kv::RegularFile regular(path);
  QFile file;
  if (!regular.IsOpen() || !file.open(regular.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return PictureRead::NotAPicture;
  // A file that starts like a format of the own readers but could not be read whole.
  char head[16] = {};
  if (OwnReadersKnow(head, size_t(file.read(head, sizeof head)))) return PictureRead::Damaged;
  file.seek(0);
  QImageReader reader(&file);
  return ReadWithToolkit(reader, out, kMaxPictureBytes, budget);
}

PictureRead ReadFile(const std::string& path, QImage& out, std::shared_ptr<kv::PictureBudget>* budget) {
  const PosterRead read;
  const PictureRead result = ReadFileInBudget(path, out, read.Budget());
  if (budget) *budget = result == PictureRead::Read ? read.Budget() : nullptr;
  return result;
}

}  // namespace

kv::PictureBudgetRule PosterPictureRule() {
  kv::PictureBudgetRule rule;
  rule.copies = 0;
  rule.ordinaryBytes =
      kv::kOrdinaryPictureWidth * kv::kOrdinaryPictureHeight * 4 + kv::kPictureReadWorkingBytes + kPosterCopiesBytes;
  return rule;
}

PictureRead ReadPictureFile(const std::string& path, QImage& out) { return ReadFile(path, out, nullptr); }

PictureRead ReadPictureData(const QByteArray& data, QImage& out, uint64_t maxBytes) {
  const PosterRead read;
  if (OwnReadersKnow(data.constData(), size_t(data.size())))
    return ReadWithOwnReaders(pixlane::Bytes(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())),
                              out, maxBytes);
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return ReadWithToolkit(reader, out, maxBytes, read.Budget());
}

bool ReadRasterPicture(const QString& path, QImage& out) {
  return ReadPictureFile(path.toStdString(), out) == PictureRead::Read;
}

bool ReadRasterPicture(const QByteArray& data, QImage& out, uint64_t maxBytes) {
  return ReadPictureData(data, out, maxBytes) == PictureRead::Read;
}

PosterPixels PosterTargetSize(unsigned dpiX, unsigned dpiY, double widthCm, double heightCm) {
  const double w = EffectiveDpi(dpiX) * widthCm / kCmPerInch, h = EffectiveDpi(dpiY) * heightCm / kCmPerInch;
  if (!std::isfinite(w) || !std::isfinite(h) || w >= 9e15 || h >= 9e15) return {};
  return {int64_t(w), int64_t(h)};
}

QImage ScalePicture(const QImage& picture, int width, int height, int methodCode) {
  return ScalePictureRegion(picture, picture.rect(), width, height, methodCode);
}

QImage ScalePictureRegion(const QImage& picture, const QRect& region, int width, int height, int methodCode) {
  const QRect part = region.intersected(picture.rect());
  if (picture.isNull() || part.isEmpty() || width <= 0 || height <= 0) return {};
  ResampleKernel kernel = ResampleKernel::Triangle;
  bool widen = false;
  switch (methodCode) {
    case 5: kernel = ResampleKernel::Nearest; break;
    case 4: kernel = ResampleKernel::CatmullRom; break;
    case 6: widen = true; break;
    case 7: kernel = ResampleKernel::CatmullRom, widen = true; break;
    default: break;  // 3 and the framework's default: bilinear
  }
  try {
    QImage out = CountedImage(width, height);
    if (out.isNull()) return {};
    ResampleRowsFrom(RowsAsBgr(picture, part), part.width(), part.height(), 3, out.bits(),
                     ptrdiff_t(out.bytesPerLine()), width, height, kernel, widen);
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string MimeTypeForExtension(const std::string& extension) {
  return "image/" + (extension == "jpg" ? std::string("jpeg") : extension);
}

bool WritePictureFile(const QImage& picture, const std::string& path, const std::string& mimeType,
                      std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string cannotEncode = "Das Bild kann nicht als " + mimeType + " gespeichert werden.";
  std::string bytes;
  if (mimeType == "image/gif") {
    if (!EncodeGifFile(picture, bytes)) return fail(cannotEncode);
  } else {
    static const std::pair<const char*, const char*> kWriters[] = {
        {"image/jpeg", "jpeg"}, {"image/bmp", "bmp"}, {"image/png", "png"}, {"image/tiff", "tiff"}};
    const char* format = nullptr;
    for (const auto& [mime, name] : kWriters)
      if (mimeType == mime) format = name;
    if (!format) return fail(cannotEncode);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) return fail(cannotEncode);
    bytes.assign(data.constData(), size_t(data.size()));
  }
  AtomicFileWriter file;
  if (file.Open(path) && file.Write(bytes) && file.Commit()) return true;
  return fail(FileErrorText(path, file.LastError()));
}

unsigned PosterPicture::DpiX() const { return DpiFromDotsPerMetre(source_.dotsPerMeterX()); }
unsigned PosterPicture::DpiY() const { return DpiFromDotsPerMetre(source_.dotsPerMeterY()); }

uint32_t PosterPicture::PixelFormatCode() const {
  switch (source_.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return kFormat1bppIndexed;
    case QImage::Format_Indexed8: return kFormat8bppIndexed;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return kFormat24bppRGB;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return kFormat32bppARGB;
    default: return 0;
  }
}

QSize PosterPicture::WholeSize() const {
  return turns_ & 1 ? source_.size().transposed() : source_.size();
}

PictureRead PosterPicture::Read(const std::string& path) {
  Clear();
  QImage image;
  std::shared_ptr<kv::PictureBudget> budget;
  const PictureRead result = ReadFile(path, image, &budget);
  if (result == PictureRead::Read) SetImage(std::move(image), std::move(budget));
  return result;
}

void PosterPicture::SetImage(QImage image, std::shared_ptr<kv::PictureBudget> budget) {
  source_ = std::move(image);
  budget_ = std::move(budget);
  turns_ = 0;
  cut_ = source_.rect();
}

void PosterPicture::SetCut(const QRect& cut) {
  const QRect whole(QPoint(0, 0), WholeSize());
  cut_ = cut.isEmpty() ? whole : cut.intersected(whole);
  if (cut_.isEmpty()) cut_ = whole;
}

void PosterPicture::Rotate90() {
  if (IsNull()) return;
  // The cut-out goes where the turn takes its pixels.
  const int wholeHeight = WholeSize().height();
  cut_ = QRect(wholeHeight - cut_.y() - cut_.height(), cut_.x(), cut_.height(), cut_.width());
  turns_ = (turns_ + 1) % 4;
}

void PosterPicture::Rotate180() {
  if (IsNull()) return;
  const QSize whole = WholeSize();
  cut_ = QRect(whole.width() - cut_.x() - cut_.width(), whole.height() - cut_.y() - cut_.height(), cut_.width(),
               cut_.height());
  turns_ = (turns_ + 2) % 4;
}

QRect PosterPicture::SourceRect(const QRect& r) const {
  const int w = source_.width(), h = source_.height();
  switch (turns_) {
    case 1: return QRect(r.y(), h - r.x() - r.width(), r.height(), r.width());
    case 2: return QRect(w - r.x() - r.width(), h - r.y() - r.height(), r.width(), r.height());
    case 3: return QRect(w - r.y() - r.height(), r.x(), r.height(), r.width());
    default: return r;
  }
}

QImage PosterPicture::Copy(const QRect& part) const {
  if (IsNull()) return {};
  const QRect shown = part.isNull() ? cut_ : part.translated(cut_.topLeft()).intersected(cut_);
  if (shown.isEmpty()) return {};
  if (turns_ == 0 && shown == source_.rect()) return source_;
  // At its own size the nearest pixel is the pixel itself.
  return Scaled(part, shown.width(), shown.height(), 5);
}

QImage PosterPicture::Scaled(const QRect& part, int width, int height, int methodCode) const {
  if (IsNull() || width <= 0 || height <= 0) return {};
  const QRect shown = part.isNull() ? cut_ : part.translated(cut_.topLeft()).intersected(cut_);
  if (shown.isEmpty()) return {};
  // The copy draws from the picture's budget (a scan has none: then from none).
  const kv::PictureBudgetScope scope(budget_);
  const bool across = turns_ & 1;
  return Turned(ScalePictureRegion(source_, SourceRect(shown), across ? height : width, across ? width : height,
                                   methodCode),
                turns_);
}

QImage PosterPicture::Averaged(int width, int height) const {
  if (IsNull() || width <= 0 || height <= 0 || width > Width() || height > Height()) return {};
  const bool across = turns_ & 1;
  const QRect part = SourceRect(cut_);
  const int tw = across ? height : width, th = across ? width : height;
  // The copy draws from the picture's budget (a scan has none: then from none).
  const kv::PictureBudgetScope scope(budget_);
  QImage out = CountedImage(tw, th);
  if (out.isNull()) return {};
  // Target pixel i covers source columns [x0[i], x0[i + 1]) of the part, and rows likewise.
  std::vector<int> x0(size_t(tw) + 1), y0(size_t(th) + 1);
  for (int i = 0; i <= tw; ++i) x0[size_t(i)] = int(int64_t(i) * part.width() / tw);
  for (int i = 0; i <= th; ++i) y0[size_t(i)] = int(int64_t(i) * part.height() / th);
  const ResampleRowSource rows = RowsAsBgr(source_, part);
  try {
    pic::ParallelRows(th, size_t(part.width()) * 3 * size_t(part.height() / th + 1), [&](int from, int to) {
      std::vector<uint8_t> scratch(size_t(part.width()) * 3);
      std::vector<uint64_t> sums(size_t(tw) * 3);
      for (int ty = from; ty < to; ++ty) {
        std::fill(sums.begin(), sums.end(), 0);
        const int ya = y0[size_t(ty)], yb = y0[size_t(ty) + 1];
        for (int sy = ya; sy < yb; ++sy) {
          const uint8_t* row = rows(sy, scratch.data());
          for (int tx = 0; tx < tw; ++tx) {
            uint32_t b = 0, g = 0, r = 0;  // a row's span: at most 65536 pixels
            for (const uint8_t *p = row + 3 * size_t(x0[size_t(tx)]), *end = row + 3 * size_t(x0[size_t(tx) + 1]);
                 p < end; p += 3)
              b += p[0], g += p[1], r += p[2];
            uint64_t* sum = sums.data() + 3 * size_t(tx);
            sum[0] += b, sum[1] += g, sum[2] += r;
          }
        }
        uint8_t* dst = out.scanLine(ty);
        for (int tx = 0; tx < tw; ++tx) {
          const uint64_t n = uint64_t(yb - ya) * uint64_t(x0[size_t(tx) + 1] - x0[size_t(tx)]);
          for (int c = 0; c < 3; ++c) dst[3 * tx + c] = uint8_t((sums[3 * size_t(tx) + size_t(c)] + n / 2) / n);
        }
      }
    });
  } catch (const std::bad_alloc&) {
    return {};
  }
  out.setDotsPerMeterX(source_.dotsPerMeterX());
  out.setDotsPerMeterY(source_.dotsPerMeterY());
  return Turned(out, turns_);
}

QImage PosterPicture::ReducedTo(const QSize& box) const {
  if (IsNull() || box.isEmpty()) return {};
  const int width = std::min(Width(), box.width()), height = std::min(Height(), box.height());
  if (width == Width() && height == Height()) return Copy();
  return Averaged(width, height);
}

PosterPicture::SaveResult PosterPicture::Save(const std::string& path, const std::string& extension,
                                              const PosterPageSettings& settings) const {
  if (settings.posterWidth > kMaxSavedPosterCm || settings.posterHeight > kMaxSavedPosterCm) return SaveResult::TooLarge;
  if (IsNull()) return SaveResult::Failed;
  const PosterPixels target = PosterTargetSize(DpiX(), DpiY(), settings.posterWidth, settings.posterHeight);
  if (target.width <= 0 || target.height <= 0 || target.width > INT32_MAX / 4 || target.height > INT32_MAX / 4)
    return SaveResult::Failed;
  // The bitmap (twice while a turned one is turned) and the filter's working rows must fit
  // the limit before anything is taken: 400 cm at 300 dpi would be 6.7 GB. The picture's
  // rows are read where they lie.
  const uint64_t poster = uint64_t(target.width) * uint64_t(target.height) * 3;
  const uint64_t need = poster * (turns_ ? 2 : 1) +
                        ResampleWorkingBytes(Width(), Height(), 3, int(target.width), int(target.height));
  if (need > kMaxPosterBytes) return SaveResult::Failed;
  const QImage scaled = Scaled(QRect(), int(target.width), int(target.height), settings.resizeMethod);
  if (scaled.isNull()) return SaveResult::Failed;
  return WritePictureFile(scaled, path, MimeTypeForExtension(extension)) ? SaveResult::Saved : SaveResult::Failed;
}

}  // namespace kv::poster
