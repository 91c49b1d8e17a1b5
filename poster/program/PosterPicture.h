#pragma once
// The one picture the poster program works on: read through the suite's own raster readers
// (Qt's for the formats they do not know, with an allocation limit), turned in place, and
// written at poster size.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <string>

#include "poster/PosterPageSettings.h"

namespace kv::poster {

// Pixel formats as the picture properties name them (0 for formats without a name).
enum : uint32_t {
  kFormat24bppRGB = 0x21808,
  kFormat32bppARGB = 0x26200A,
  kFormat1bppIndexed = 0x30101,
  kFormat8bppIndexed = 0x30803
};

// Pictures up to this many bytes of pixels are read: a 16000 x 16000 photo at 32 bits
// still is; headers that promise more are refused before any pixel memory is taken.
inline constexpr uint64_t kMaxPictureBytes = uint64_t(1) << 30;
// A poster bitmap with its working memory may take this much.
inline constexpr uint64_t kMaxPosterBytes = uint64_t(2) << 30;
// The largest poster side that is written, in cm.
inline constexpr double kMaxSavedPosterCm = 400.0;

// What reading a picture file gave: the picture; no raster picture at all (unknown or
// vector); a picture larger than the limit, refused by the size its header states; or a
// picture file whose data are damaged or break off.
enum class PictureRead { Read, NotAPicture, TooLarge, Damaged };
// The string that tells the user why a picture was not read.
unsigned RefusalMessageId(PictureRead read);
PictureRead ReadPictureFile(const std::string& path, QImage& out);
// The same for a picture in memory, with a limit of its own (`maxBytes` of pixels).
PictureRead ReadPictureData(const QByteArray& data, QImage& out, uint64_t maxBytes = kMaxPictureBytes);
// Reads a raster picture (vector formats refused); false for an unreadable, damaged,
// non-picture or oversized file.
bool ReadRasterPicture(const QString& path, QImage& out);
bool ReadRasterPicture(const QByteArray& data, QImage& out, uint64_t maxBytes = kMaxPictureBytes);

// Pixel size of a poster of widthCm x heightCm at the picture's resolutions, truncated.
struct PosterPixels {
  int64_t width = 0, height = 0;
};
PosterPixels PosterTargetSize(unsigned dpiX, unsigned dpiY, double widthCm, double heightCm);

// The picture scaled to width x height as 24-bit pixels with a scaling method code
// (5 nearest, 3 bilinear, 4 bicubic, 6 and 7 those kernels widened when shrinking).
// Null when the memory cannot be had.
QImage ScalePicture(const QImage& picture, int width, int height, int methodCode);

// The part `region` of the picture scaled to width x height, as ScalePicture does, without
// copying more of the picture than that part. Null when the memory cannot be had.
QImage ScalePictureRegion(const QImage& picture, const QRect& region, int width, int height, int methodCode);

// "image/" and the extension, "jpg" giving "image/jpeg" (exact, case-sensitive).
std::string MimeTypeForExtension(const std::string& extension);
// Writes the picture with the encoder of a MIME type, replacing the file atomically.
// False when there is no encoder for it or writing fails; `error` then says why (German).
bool WritePictureFile(const QImage& picture, const std::string& path, const std::string& mimeType,
                      std::string* error = nullptr);

class PosterPicture {
 public:
  bool IsNull() const { return image_.isNull(); }
  const QImage& Image() const { return image_; }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  unsigned DpiX() const;
  unsigned DpiY() const;
  uint32_t PixelFormatCode() const;

  bool Load(const std::string& path) { return Read(path) == PictureRead::Read; }
  // Loads the file; the picture is empty unless it was read whole.
  PictureRead Read(const std::string& path);
  void Clear() { image_ = QImage(); }
  // Replaces the pixels (a cut-out of the picture), keeping nothing of the old ones.
  void SetImage(QImage image) { image_ = std::move(image); }
  void Rotate90();
  void Rotate180();

  enum class SaveResult { Saved, TooLarge, Failed };
  // Writes the picture at poster size in the format of the extension ("jpg", "bmp",
  // "png", "gif", "tiff"). TooLarge for a poster side above 400 cm.
  SaveResult Save(const std::string& path, const std::string& extension, const PosterPageSettings& settings) const;

 private:
  QImage image_;
};

}  // namespace kv::poster
