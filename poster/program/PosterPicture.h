#pragma once
// The one picture the poster program works on: read through the suite's own raster readers
// (Qt's for the formats they do not know, held to what an ordinary picture may cost), held
// once as read, turned and cropped as it is looked at, and written at poster size.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PictureBudget.h"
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

// What a picture may cost in the poster program: an ordinary picture (12000 x 9000) at 32
// bits, the bits the deepest picture is held at, with what its read holds meanwhile and
// room for the copies the program makes for the screen and for printing; beyond that what
// the file's real pixel data buys, never more than the ceiling. The picture itself is held
// once, as it was read.
kv::PictureBudgetRule PosterPictureRule();
// Room every read leaves in its budget for the picture's copies: the screen's and the
// printer's, each at most a screen or a sheet of the picture.
inline constexpr uint64_t kPosterCopiesBytes = 128'000'000;
// What a picture in a format of the toolkit's own readers may take while it is read: what
// an ordinary picture may cost, since no reader of them tells how much of its file is
// pixel data.
uint64_t ToolkitReadAllowance();

// Pixel size of a poster of widthCm x heightCm at the picture's resolutions, truncated.
struct PosterPixels {
  int64_t width = 0, height = 0;
};
PosterPixels PosterTargetSize(unsigned dpiX, unsigned dpiY, double widthCm, double heightCm);

// The picture scaled to width x height as 24-bit pixels with a scaling method code
// (5 nearest, 3 bilinear, 4 bicubic, 6 and 7 those kernels widened when shrinking).
// Null when the memory cannot be had.
QImage ScalePicture(const QImage& picture, int width, int height, int methodCode);

// The part `region` of the picture scaled to width x height, as ScalePicture does. The
// picture's rows are read where they lie, a row of another layout converted at a time:
// nothing of the picture is copied.
QImage ScalePictureRegion(const QImage& picture, const QRect& region, int width, int height, int methodCode);

// "image/" and the extension, "jpg" giving "image/jpeg" (exact, case-sensitive).
std::string MimeTypeForExtension(const std::string& extension);
// Writes the picture with the encoder of a MIME type, replacing the file atomically.
// False when there is no encoder for it or writing fails; `error` then says why (German).
bool WritePictureFile(const QImage& picture, const std::string& path, const std::string& mimeType,
                      std::string* error = nullptr);

// The picture as read or scanned, and how it is shown: turned by quarter turns clockwise
// and cut down to a part of the turned picture. Turning and cutting copy no pixels; what
// needs the pixels shown reads the part it shows.
class PosterPicture {
 public:
  bool IsNull() const { return source_.isNull(); }
  // The picture shown: the cut-out of the turned picture.
  int Width() const { return cut_.width(); }
  int Height() const { return cut_.height(); }
  // The whole picture, turned, and the cut-out in its pixels.
  QSize WholeSize() const;
  const QRect& Cut() const { return cut_; }
  int QuarterTurns() const { return turns_; }
  // The picture as read, neither turned nor cut.
  const QImage& Source() const { return source_; }
  unsigned DpiX() const;
  unsigned DpiY() const;
  uint32_t PixelFormatCode() const;

  bool Load(const std::string& path) { return Read(path) == PictureRead::Read; }
  // Loads the file; the picture is empty unless it was read whole. Its read's budget stays
  // with it: every copy made of it draws from that budget.
  PictureRead Read(const std::string& path);
  void Clear() { SetImage(QImage()); }
  // A picture of its own (a scan), shown whole and unturned, and the budget it was read
  // in (none: its copies are not counted).
  void SetImage(QImage image, std::shared_ptr<kv::PictureBudget> budget = nullptr);
  const std::shared_ptr<kv::PictureBudget>& Budget() const { return budget_; }
  // Shows only `cut` (pixels of the turned picture, kept inside it); an empty one shows it whole.
  void SetCut(const QRect& cut);
  void Rotate90();
  void Rotate180();

  // The part `part` of the picture shown (its pixels; the whole when `part` is null) as it
  // is shown. Only that part is copied.
  QImage Copy(const QRect& part = QRect()) const;
  // That part scaled to width x height as ScalePicture does, turned as shown.
  QImage Scaled(const QRect& part, int width, int height, int methodCode) const;
  // The whole picture shown reduced to width x height (each no larger than its own side),
  // every pixel the mean of the pixels it covers: one pass over the part shown.
  QImage Averaged(int width, int height) const;
  // The whole picture shown, each side made as small as `box`'s where it is larger, never
  // larger: what the screen needs of it, whatever its size there.
  QImage ReducedTo(const QSize& box) const;

  enum class SaveResult { Saved, TooLarge, Failed };
  // Writes the picture at poster size in the format of the extension ("jpg", "bmp",
  // "png", "gif", "tiff"). TooLarge for a poster side above 400 cm.
  SaveResult Save(const std::string& path, const std::string& extension, const PosterPageSettings& settings) const;

 private:
  // A rectangle of the turned picture in pixels of the picture as read.
  QRect SourceRect(const QRect& turned) const;

  QImage source_;
  std::shared_ptr<kv::PictureBudget> budget_;
  int turns_ = 0;
  QRect cut_;
};

}  // namespace kv::poster
