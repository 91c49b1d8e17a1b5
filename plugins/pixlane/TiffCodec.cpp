// TIFF over libtiff, written only: 24-bit RGB strips with LZW compression and the
// picture's resolution in dots per inch. The library writes into a growing buffer
// through its client procedures.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

}  // namespace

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
