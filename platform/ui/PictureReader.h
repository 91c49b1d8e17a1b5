#pragma once
// Pictures read in a format named by the caller. A reader told the format still asks every
// image-format plug-in of the toolkit whether it reads that format, and so loads all of them
// (and TIFF, WebP, MNG and the rest behind them) for the first PNG or BMP of the run. These
// read the named format alone: by the toolkit's own handler where it has one (PNG, BMP,
// PPM, XBM, XPM), else by the one plug-in that names it.
#include <QImage>
#include <QImageReader>
#include <QString>

namespace kv::ui {

// Makes `reader` read `format` ("png", "bmp", ...) and nothing else.
void ReadOnlyFormat(QImageReader& reader, const char* format);

// The picture in the file `path`; null when the file is missing, unreadable or not a
// `format` file.
QImage ReadPictureFile(const QString& path, const char* format);

}  // namespace kv::ui
