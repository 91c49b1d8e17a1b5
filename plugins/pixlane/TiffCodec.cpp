// TIFF over libtiff. Written as 24-bit RGB strips with LZW compression and the picture's
// resolution in dots per inch, into a growing buffer through the library's client
// procedures; read from the file image in memory, whatever the file's layout, as 24-bit
// RGB with its resolution.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

namespace {

// The file image being written; the library seeks back to patch its directory offsets.
struct TiffBuffer {
  std::string* out = nullptr;
  toff_t pos = 0;
};

tmsize_t NoRead(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t WriteTo(thandle_t handle, void* data, tmsize_t size) {
  auto* b = static_cast<TiffBuffer*>(handle);
  if (size < 0) return -1;
  const size_t end = size_t(b->pos) + size_t(size);
  if (b->out->size() < end) b->out->resize(end);
  std::memcpy(b->out->data() + b->pos, data, size_t(size));
  b->pos = end;
  return size;
}

toff_t SeekIn(thandle_t handle, toff_t offset, int whence) {
  auto* b = static_cast<TiffBuffer*>(handle);
  const int64_t base = whence == SEEK_CUR ? int64_t(b->pos) : whence == SEEK_END ? int64_t(b->out->size()) : 0;
  const int64_t target = base + int64_t(offset);
  if (target < 0) return toff_t(-1);
  b->pos = toff_t(target);
  return b->pos;
}

int CloseNothing(thandle_t) { return 0; }
toff_t SizeOf(thandle_t handle) { return toff_t(static_cast<TiffBuffer*>(handle)->out->size()); }

// The file image being read.
struct TiffSource {
  Bytes data;
  toff_t pos = 0;
};

tmsize_t ReadFrom(thandle_t handle, void* data, tmsize_t size) {
  auto* s = static_cast<TiffSource*>(handle);
  if (size < 0 || s->pos > s->data.size()) return -1;
  const size_t n = std::min(size_t(size), size_t(s->data.size() - s->pos));
  std::memcpy(data, s->data.data() + s->pos, n);
  s->pos += n;
  return tmsize_t(n);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekInSource(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<TiffSource*>(handle);
  const int64_t base = whence == SEEK_CUR ? int64_t(s->pos) : whence == SEEK_END ? int64_t(s->data.size()) : 0;
  const int64_t target = base + int64_t(offset);
  if (target < 0) return toff_t(-1);
  s->pos = toff_t(target);
  return s->pos;
}

toff_t SizeOfSource(thandle_t handle) { return toff_t(static_cast<TiffSource*>(handle)->data.size()); }

// Pixels per metre of a resolution tag in the file's unit; 0 without one.
int32_t TiffPerMetre(TIFF* tif, ttag_t tag, uint16_t unit) {
  float value = 0;
  if (TIFFGetField(tif, tag, &value) != 1 || !(value > 0)) return 0;
  if (unit == RESUNIT_CENTIMETER) return int32_t(value * 100.0f + 0.5f);
  if (unit == RESUNIT_INCH) return PerMetreFromDpi(value);
  return 0;
}

// Whether every strip or tile the directory names lies inside the file image, with a byte
// count of its own: the library's readers trust these numbers.
bool StrilesInside(TIFF* tif, size_t size) {
  const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (count == 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
    if (error) return false;
    const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &error);
    if (error || bytes == 0 || offset > size || bytes > size - offset) return false;
  }
  return true;
}

}  // namespace

bool DecodeTiff(Bytes data, Raster& out) {
  TiffSource source{data, 0};
  TIFF* tif = TIFFClientOpen("picture.tif", "rm", &source, ReadFrom, NoWrite, SeekInSource, CloseNothing,
                             SizeOfSource, nullptr, nullptr);
  if (!tif) return false;
  uint32_t width = 0, height = 0;
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
            width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && StrilesInside(tif, data.size());
  // The raster checks the size against its limits before the library's buffer is made.
  ok = ok && out.AllocateForEveryRow(int(width), int(height), 24);
  std::vector<uint32_t> pixels;
  if (ok) {
    pixels.resize(size_t(width) * height);
    ok = TIFFReadRGBAImageOriented(tif, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0) == 1;
  }
  if (ok) {
    for (int y = 0; y < int(height); ++y) {
      uint8_t* row = out.Row(y);
      const uint32_t* from = pixels.data() + size_t(y) * width;
      for (uint32_t x = 0; x < width; ++x) {
        row[3 * size_t(x)] = uint8_t(TIFFGetB(from[x]));
        row[3 * size_t(x) + 1] = uint8_t(TIFFGetG(from[x]));
        row[3 * size_t(x) + 2] = uint8_t(TIFFGetR(from[x]));
      }
      out.ClearPadding(y);
    }
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    out.SetResolution(TiffPerMetre(tif, TIFFTAG_XRESOLUTION, unit), TiffPerMetre(tif, TIFFTAG_YRESOLUTION, unit));
    out.format = kv::kFileFormatTiff;
  }
  TIFFClose(tif);
  if (!ok) out = Raster();
  return ok;
}

int EncodeTiff(const PictureView& p, std::string& out) {
  if (p.width <= 0 || p.height <= 0) return kv::plugin::kSaveBadPicture;
  std::string file;
  TiffBuffer buffer{&file, 0};
  TIFF* tif = TIFFClientOpen("picture.tif", "w", &buffer, NoRead, WriteTo, SeekIn, CloseNothing, SizeOf, nullptr,
                             nullptr);
  if (!tif) return kv::plugin::kSaveEncodeFailed;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
  TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (p.header->biXPelsPerMeter > 0 && p.header->biYPelsPerMeter > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(DpiFromPerMetre(p.header->biXPelsPerMeter)));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(DpiFromPerMetre(p.header->biYPelsPerMeter)));
  }
  std::vector<uint8_t> row(size_t(p.width) * 3);
  bool ok = true;
  for (int y = 0; ok && y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = PixelAt(p, x, y);
      row[3 * size_t(x)] = uint8_t(c >> 16);
      row[3 * size_t(x) + 1] = uint8_t(c >> 8);
      row[3 * size_t(x) + 2] = uint8_t(c);
    }
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  ok = TIFFWriteDirectory(tif) == 1 && ok;
  TIFFClose(tif);
  if (!ok) return kv::plugin::kSaveEncodeFailed;
  out += file;
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
