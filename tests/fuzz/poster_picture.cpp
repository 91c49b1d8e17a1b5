// Feeds arbitrary bytes to the poster program's picture reader: damaged files must be
// refused and headers that promise more than the limit refused before pixel memory is
// taken. Whatever loads is turned and scaled down once.
#include <QCoreApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "poster/program/PosterPicture.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The image-format plug-ins are found through the application's library paths.
  static QCoreApplication application(*argc, *argv);
  return 0;
}

// A limit far below the program's: blank pixel memory of a gigabyte takes seconds under
// the sanitizers and finds nothing; refusing beyond the limit works the same at any size.
constexpr uint64_t kFuzzPictureBytes = uint64_t(64) << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage image;
  if (!kv::poster::ReadRasterPicture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), image,
                                     kFuzzPictureBytes))
    return 0;
  if (uint64_t(image.width()) * uint64_t(image.height()) * 4 > kFuzzPictureBytes) __builtin_trap();
  if (int64_t(image.width()) * image.height() > 256 * 256) return 0;  // keeps every run fast
  (void)kv::poster::ScalePicture(image.transformed(QTransform().rotate(90)), 7, 5, 7);
  (void)kv::poster::ScalePicture(image, 3, 3, 5);
  return 0;
}
