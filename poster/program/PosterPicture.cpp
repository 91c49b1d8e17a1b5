#include <algorithm>
#include "poster/program/PosterPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resampling.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"
#include "plugins/pixlane/Codecs.h"
#include "plugins/pixlane/Pixlane.h"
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

PictureRead ReadWithLimit(QImageReader& reader, QImage& out, uint64_t maxBytes) {
  out = QImage();
  reader.setAutoTransform(false);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format.isEmpty() || format == "svg" || format == "svgz" || format == "pdf") return PictureRead::NotAPicture;
  // The header's size decides before any pixel memory is taken.
  const QSize size = reader.size();
  if (size.isValid() && uint64_t(size.width()) * uint64_t(size.height()) * 4 > maxBytes)
    return PictureRead::TooLarge;
  // Some readers announce a smaller size than they then allocate: Qt's own limit holds there.
  QImageReader::setAllocationLimit(int(std::max<uint64_t>(maxBytes >> 20, 1)));
  QImage image;
  if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0)
    return PictureRead::Damaged;
  if (image.hasAlphaChannel()) {
    // Transparent parts are white, on screen as on paper, as the own readers give them.
    QImage onWhite(image.size(), QImage::Format_ARGB32);
    if (onWhite.isNull()) return PictureRead::NotAPicture;
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, image);
    onWhite.setDotsPerMeterX(image.dotsPerMeterX());
    onWhite.setDotsPerMeterY(image.dotsPerMeterY());
    image = std::move(onWhite);
  }
  out = std::move(image);
  return PictureRead::Read;
}

// A decoded picture of the raster readers as a Qt picture: 24 bits as they are, 32 bits as
// 32-bit colour (a file with transparency as 32 bits with alpha, so that its depth can be
// named), 1 bit as 1 bit and 4 and 8 bits as 8 bits with their colours, every other depth
// as 32-bit colour. The readers have laid a transparent picture onto white, as it prints,
// and keep its opacity apart: the fourth byte of their pixels is empty, and every pixel
// here is opaque.
QImage ImageOfPicture(const CPictureInfo& picture, bool alpha) {
  pixlane::PictureView view;
  if (!pixlane::ViewOf(picture, view) || view.width <= 0 || view.height <= 0) return {};
  QImage image;
  const bool plain32 = view.bitCount == 32 && view.header->biCompression == BI_RGB;
  if (view.bitCount == 24 || plain32) {
    image = QImage(view.width, view.height,
                   view.bitCount == 24 ? QImage::Format_BGR888
                   : alpha             ? QImage::Format_ARGB32
                                       : QImage::Format_RGB32);
    if (image.isNull()) return {};
    const size_t rowBytes = size_t(view.width) * size_t(view.bitCount / 8);
    for (int y = 0; y < view.height; ++y) {
      std::memcpy(image.scanLine(y), view.Row(y), rowBytes);
      if (!plain32) continue;
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < view.width; ++x) row[x] |= 0xFF000000u;
    }
  } else if ((view.bitCount == 8 || view.bitCount == 4 || view.bitCount == 1) && view.colors) {
    image = QImage(view.width, view.height, view.bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull()) return {};
    QList<QRgb> table;
    for (uint32_t i = 0; i < view.numColors; ++i)
      table.push_back(qRgb(view.colors[i].rgbRed, view.colors[i].rgbGreen, view.colors[i].rgbBlue));
    table.resize(view.bitCount == 1 ? 2 : 256, qRgb(0, 0, 0));
    image.setColorTable(table);
    const size_t rowBytes = (size_t(view.width) * size_t(view.bitCount) + 7) / 8;
    for (int y = 0; y < view.height; ++y) {
      if (view.bitCount != 4) {
        std::memcpy(image.scanLine(y), view.Row(y), rowBytes);
        continue;
      }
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
  image.setDotsPerMeterX(std::max<int32_t>(view.header->biXPelsPerMeter, 0));
  image.setDotsPerMeterY(std::max<int32_t>(view.header->biYPelsPerMeter, 0));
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
  const pixlane::Loaded loaded = pixlane::LoadPicture(data, pixlane::LoadMode::File, 0);
  // A whole file whose picture would cost more than its pixel data may buy is too large,
  // not damaged.
  if (!loaded.picture) return pixlane::LastDecodeTooLarge() ? PictureRead::TooLarge : PictureRead::Damaged;
  // A header the quick look could not read is held to the limit once decoded.
  if (uint64_t(loaded.picture->GetWidth()) * uint64_t(loaded.picture->GetHeight()) * 4 > maxBytes)
    return PictureRead::TooLarge;
  QImage image = ImageOfPicture(*loaded.picture, loaded.mask != nullptr || (header && info.hasAlpha));
  if (image.isNull()) return PictureRead::Damaged;
  out = std::move(image);
  return PictureRead::Read;
}

bool OwnReadersKnow(const void* data, size_t size) {
  const int format = DetectPictureFormat(data, size);
  return format != kFileFormatUnknown;
}

}  // namespace

unsigned RefusalMessageId(PictureRead read) {
  switch (read) {
    case PictureRead::Damaged: return IDS_DAMAGED_PICTURE;
    case PictureRead::TooLarge: return IDS_PICTURE_TOO_LARGE_TO_OPEN;
    default: return IDS_UNKNOWN_FORMAT;
  }
}

PictureRead ReadPictureFile(const std::string& path, QImage& out) {
  out = QImage();
  pixlane::FileBytes bytes;
  if (pixlane::ReadPictureFile(path, bytes)) return ReadWithOwnReaders(bytes.View(), out, kMaxPictureBytes);
  kv::RegularFile regular(path);
  QFile file;
  if (!regular.IsOpen() || !file.open(regular.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return PictureRead::NotAPicture;
  // A file that starts like a format of the own readers but could not be read whole.
  char head[16] = {};
  if (OwnReadersKnow(head, size_t(file.read(head, sizeof head)))) return PictureRead::Damaged;
  file.seek(0);
  QImageReader reader(&file);
  return ReadWithLimit(reader, out, kMaxPictureBytes);
}

PictureRead ReadPictureData(const QByteArray& data, QImage& out, uint64_t maxBytes) {
  if (OwnReadersKnow(data.constData(), size_t(data.size())))
    return ReadWithOwnReaders(pixlane::Bytes(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())),
                              out, maxBytes);
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return ReadWithLimit(reader, out, maxBytes);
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
    // 24-bit pictures are read in place; others only as far as the part reaches.
    const bool inPlace = picture.format() == QImage::Format_BGR888;
    const QImage bgr = inPlace ? picture
                       : part == picture.rect() ? picture.convertToFormat(QImage::Format_BGR888)
                                                : picture.copy(part).convertToFormat(QImage::Format_BGR888);
    QImage out(width, height, QImage::Format_BGR888);
    if (bgr.isNull() || out.isNull()) return {};
    const QPoint origin = inPlace ? part.topLeft() : QPoint(0, 0);
    const uint8_t* first = bgr.constBits() + size_t(origin.y()) * size_t(bgr.bytesPerLine()) + size_t(origin.x()) * 3;
    ResampleRows(first, ptrdiff_t(bgr.bytesPerLine()), part.width(), part.height(), 3, out.bits(),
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

unsigned PosterPicture::DpiX() const { return DpiFromDotsPerMetre(image_.dotsPerMeterX()); }
unsigned PosterPicture::DpiY() const { return DpiFromDotsPerMetre(image_.dotsPerMeterY()); }

uint32_t PosterPicture::PixelFormatCode() const {
  switch (image_.format()) {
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

PictureRead PosterPicture::Read(const std::string& path) {
  image_ = QImage();
  QImage image;
  const PictureRead result = ReadPictureFile(path, image);
  if (result == PictureRead::Read) image_ = std::move(image);
  return result;
}

void PosterPicture::Rotate90() {
  if (!image_.isNull()) image_ = image_.transformed(QTransform().rotate(90));
}

void PosterPicture::Rotate180() {
  if (!image_.isNull()) image_ = image_.transformed(QTransform().rotate(180));
}

PosterPicture::SaveResult PosterPicture::Save(const std::string& path, const std::string& extension,
                                              const PosterPageSettings& settings) const {
  if (settings.posterWidth > kMaxSavedPosterCm || settings.posterHeight > kMaxSavedPosterCm) return SaveResult::TooLarge;
  if (image_.isNull()) return SaveResult::Failed;
  const PosterPixels target = PosterTargetSize(DpiX(), DpiY(), settings.posterWidth, settings.posterHeight);
  if (target.width <= 0 || target.height <= 0 || target.width > INT32_MAX / 4 || target.height > INT32_MAX / 4)
    return SaveResult::Failed;
  // The bitmap, the picture's 24-bit copy and the filter's working rows must fit the limit
  // before anything is taken: 400 cm at 300 dpi would be 6.7 GB.
  const uint64_t need = uint64_t(target.width) * uint64_t(target.height) * 3 +
                        uint64_t(image_.width()) * uint64_t(image_.height()) * 3 +
                        ResampleWorkingBytes(image_.width(), image_.height(), 3, int(target.width), int(target.height));
  if (need > kMaxPosterBytes) return SaveResult::Failed;
  const QImage poster = ScalePicture(image_, int(target.width), int(target.height), settings.resizeMethod);
  if (poster.isNull()) return SaveResult::Failed;
  return WritePictureFile(poster, path, MimeTypeForExtension(extension)) ? SaveResult::Saved : SaveResult::Failed;
}

}  // namespace kv::poster
