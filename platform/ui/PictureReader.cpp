/*
 * Decodes a picture file with a Qt reader held to one format; a file that cannot be opened or
 * decoded gives a null image.
 */
#include "platform/ui/PictureReader.h"

#include <QFile>

#include "platform/RegularFile.h"

namespace kv::ui {

void ReadOnlyFormat(QImageReader& reader, const char* format) {
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
}

QImage ReadPictureFile(const QString& path, const char* format) {
  RegularFile regular(path.toStdString());
  QFile file;
  // AutoCloseHandle makes the QFile close the descriptor it takes over.
  if (!regular.IsOpen() || !file.open(regular.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    return QImage();
  QImageReader reader(&file);
  ReadOnlyFormat(reader, format);
  QImage image;
  if (!reader.read(&image)) return QImage();
  return image;
}

}  // namespace kv::ui
