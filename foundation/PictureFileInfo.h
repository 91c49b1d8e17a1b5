#pragma once
// What a picture file is, read from its header alone: format, size, depth, compression
// and whether it carries transparency. The file browser shows it and the metafile
// plug-in sizes its pictures by it; no pixels are decoded.
#include <cstddef>
#include <filesystem>
#include <string>

namespace kv {

// File-format codes. The raster plug-in's format table uses the same numbers.
enum PictureFileFormat : int {
  kFileFormatUnknown = 0,
  kFileFormatPcx = 1,
  kFileFormatGif = 2,
  kFileFormatTiff = 4,
  kFileFormatBmp = 6,
  kFileFormatJpeg = 10,
  kFileFormatWmf = 15,
  kFileFormatEmf = 16,
  kFileFormatPng = 75,
  kFileFormatIco = 91,
  kFileFormatCur = 92,
};

struct PictureFileInfo {
  int format = kFileFormatUnknown;
  int width = 0;   // pixels
  int height = 0;  // pixels
  int bitsPerPixel = 0;
  // "keine", "RLE", "JPEG", "Deflate" or "LZW".
  std::string compression;
  // The picture has transparent parts by its file's own means: an alpha channel, a
  // transparent colour or an icon's mask.
  bool hasAlpha = false;
};

// The format is found from the content, not from the name. False for a file that is
// missing, of no known format or whose header is damaged. A plain Windows metafile states
// no size and answers 0 x 0; a placeable one its bounding box in its own units.
bool GetPictureFileInfo(const std::filesystem::path& path, PictureFileInfo& info);
bool GetPictureFileInfo(const void* data, size_t size, PictureFileInfo& info);

// The format whose signature starts these bytes (at least 16 should be given when there
// are that many), or kFileFormatUnknown.
int DetectPictureFormat(const void* data, size_t size);

}  // namespace kv
