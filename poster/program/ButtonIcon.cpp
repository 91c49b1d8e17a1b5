/*
 * Builds a button's icon from up to three PNG files sharing one stem in the program folder's res
 * directory, handed to Qt as its normal, active and disabled images.
 */
#include "poster/program/ButtonIcon.h"

#include <filesystem>

#include "platform/Paths.h"
#include "platform/ui/FileIcon.h"

namespace kv::poster {

QIcon ButtonIcon(const std::string& name) {
  const std::filesystem::path stem = ProgramFolder() / "res" / name;
  const auto file = [&](const char* suffix, QIcon::Mode mode) {
    return ui::IconFile{QString::fromStdString(stem.string() + suffix + ".png"), mode};
  };
  return ui::FileIcon({file("", QIcon::Normal), file("_hot", QIcon::Active), file("_disabled", QIcon::Disabled)},
                      "png");
}

}  // namespace kv::poster
