#include <algorithm>
#include "poster/program/PosterPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/Resampling.h"
#include "platform/AtomicFile.h"
#include "plugins/pixlane/Codecs.h"
#include "plugins/pixlane/Pixlane.h"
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

bool ReadWithLimit(QImageReader& reader, QImage& out, uint64_t maxBytes) {
  out = QImage();
  reader.setAutoTransform(false);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format.isEmpty() || format == "svg" || format == "svgz" || format == "pdf") return false;
  // The header's size decides before any pixel memory is taken.
  const QSize size = reader.size();
  if (size.isValid() && uint64_t(size.width()) * uint64_t(size.height()) * 4 > maxBytes) return false;
  // Some readers announce a smaller size than they then allocate: Qt's own limit holds there.
  QImageReader::setAllocationLimit(int(std::max<uint64_t>(maxBytes >> 20, 1)));
  QImage image;
  if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  out = std::move(image);
  return true;
}

}  // namespace

bool ReadRasterPicture(const QString& path, QImage& out) {
  QImageReader reader(path);
  return ReadWithLimit(reader, out, kMaxPictureBytes);
}

bool ReadRasterPicture(const QByteArray& data, QImage& out, uint64_t maxBytes) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return ReadWithLimit(reader, out, maxBytes);
}

PosterPixels PosterTargetSize(unsigned dpiX, unsigned dpiY, double widthCm, double heightCm) {
  const double w = EffectiveDpi(dpiX) * widthCm / kCmPerInch, h = EffectiveDpi(dpiY) * heightCm / kCmPerInch;
  if (!std::isfinite(w) || !std::isfinite(h) || w >= 9e15 || h >= 9e15) return {};
  return {int64_t(w), int64_t(h)};
}

QImage ScalePicture(const QImage& picture, int width, int height, int methodCode) {
  if (picture.isNull() || width <= 0 || height <= 0) return {};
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
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    QImage out(width, height, QImage::Format_BGR888);
    if (bgr.isNull() || out.isNull()) return {};
    ResampleRows(bgr.constBits(), size_t(bgr.bytesPerLine()), bgr.width(), bgr.height(), 3, out.bits(),
                 size_t(out.bytesPerLine()), width, height, kernel, widen);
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

bool WritePictureFile(const QImage& picture, const std::string& path, const std::string& mimeType) {
  std::string bytes;
  if (mimeType == "image/gif") {
    if (!EncodeGifFile(picture, bytes)) return false;
  } else {
    static const std::pair<const char*, const char*> kWriters[] = {
        {"image/jpeg", "jpeg"}, {"image/bmp", "bmp"}, {"image/png", "png"}, {"image/tiff", "tiff"}};
    const char* format = nullptr;
    for (const auto& [mime, name] : kWriters)
      if (mimeType == mime) format = name;
    if (!format) return false;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) return false;
    bytes.assign(data.constData(), size_t(data.size()));
  }
  return WriteFileAtomically(path, bytes);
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
    default: return 0;
  }
}

bool PosterPicture::Load(const std::string& path) {
  image_ = QImage();
  QImage image;
  if (!ReadRasterPicture(QString::fromStdString(path), image)) return false;
  image_ = std::move(image);
  return true;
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
