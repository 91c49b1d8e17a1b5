#include "platform/ui/PictureReader.h"

#include <QFile>

namespace kv::ui {

void ReadOnlyFormat(QImageReader& reader, const char* format) {
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
}

QImage ReadPictureFile(const QString& path, const char* format) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  QImageReader reader(&file);
  ReadOnlyFormat(reader, format);
  QImage image;
  if (!reader.read(&image)) return QImage();
  return image;
}

}  // namespace kv::ui
