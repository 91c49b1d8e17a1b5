#include "poster/program/ButtonIcon.h"

#include <QPixmap>

#include <filesystem>

#include "platform/Paths.h"
#include "platform/ui/PictureReader.h"

namespace kv::poster {

QIcon ButtonIcon(const std::string& name) {
  const std::filesystem::path folder = ProgramFolder() / "res";
  QIcon icon;
  // Read here as PNG: an icon handed the file name would ask every image-format plug-in
  // about it, at start for the tool bar.
  const auto add = [&](const char* suffix, QIcon::Mode mode) {
    const std::filesystem::path file = folder / (name + suffix + ".png");
    const QImage image = ui::ReadPictureFile(QString::fromStdString(file.string()), "png");
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image), mode);
  };
  add("", QIcon::Normal);
  add("_hot", QIcon::Active);
  add("_disabled", QIcon::Disabled);
  return icon;
}

}  // namespace kv::poster
