#pragma once
// Icons of picture files that are read the first time they are drawn. A window with many
// buttons is built without decoding a picture; most are never drawn under the mouse, and
// some buttons are not seen at all before a later step.
#include <QIcon>
#include <QString>

#include <vector>

namespace kv::ui {

struct IconFile {
  QString path;
  QIcon::Mode mode = QIcon::Normal;
};

// An icon of the files that exist among `files`, read as `format` ("png", ...) by
// `ReadPictureFile`. A mode is drawn with the smallest of its pictures that fills the asked
// size, else its largest, scaled down where it is larger. A mode without a file of its own
// shows the normal picture, greyed by the style when disabled. Null when no file exists.
QIcon FileIcon(const std::vector<IconFile>& files, const char* format);

}  // namespace kv::ui
