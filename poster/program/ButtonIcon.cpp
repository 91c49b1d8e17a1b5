#include "poster/program/ButtonIcon.h"

#include <filesystem>

#include "platform/Paths.h"

namespace kv::poster {

QIcon ButtonIcon(const std::string& name, int sizePx) {
  const std::filesystem::path folder = ProgramFolder() / "res";
  QIcon icon;
  const auto add = [&](const char* suffix, QIcon::Mode mode) {
    const std::filesystem::path file = folder / (name + suffix + ".png");
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
      icon.addFile(QString::fromStdString(file.string()), QSize(sizePx, sizePx), mode);
  };
  add("", QIcon::Normal);
  add("_hot", QIcon::Active);
  add("_disabled", QIcon::Disabled);
  return icon;
}

}  // namespace kv::poster
