// TIFF over libtiff. Written as 24-bit RGB strips with LZW compression and the picture's
// resolution in dots per inch, into a growing buffer through the library's client
// procedures; read from the file image in memory, whatever the file's layout, as 24-bit
// RGB with its resolution, straight into the picture: grey, palette, RGB and CMYK strips
// (8 and 16 bits) a row at a time (for a thumbnail at a reduced size), every other layout
// through the library's conversion a band of rows at a time.
#include <tiffio.h>

#include <algorithm>
#include <iterator>
#include <map>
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

// libtiff reads strips where they lie in the file image instead of copying each one.
int MapSource(thandle_t handle, void** base, toff_t* size) {
  auto* s = static_cast<TiffSource*>(handle);
  *base = const_cast<uint8_t*>(s->data.data());
  *size = toff_t(s->data.size());
  return 1;
}
void UnmapSource(thandle_t, void*, toff_t) {}

// Pixels per metre of a resolution tag in the file's unit; 0 without one.
int32_t TiffPerMetre(TIFF* tif, ttag_t tag, uint16_t unit) {
  float value = 0;
  if (TIFFGetField(tif, tag, &value) != 1 || !(value > 0)) return 0;
  if (unit == RESUNIT_CENTIMETER) return int32_t(value * 100.0f + 0.5f);
  if (unit == RESUNIT_INCH) return PerMetreFromDpi(value);
  return 0;
}

// Byte ranges of the file counted once, however often strips or tiles name them.
class CountedBytes {
 public:
  // The bytes of [start, end) not counted before; they count from now on.
  uint64_t Add(uint64_t start, uint64_t end) {
    uint64_t fresh = 0;
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.begin() && std::prev(it)->second >= start) {
      --it;
      start = std::min(start, it->first);
      if (it->second >= end) return 0;
    }
    uint64_t covered = 0;
    uint64_t merged = end;
    while (it != ranges_.end() && it->first <= end) {
      covered += std::min(it->second, end) - std::max(it->first, start);
      merged = std::max(merged, it->second);
      it = ranges_.erase(it);
    }
    fresh = (end - start) - covered;
    ranges_[start] = merged;
    return fresh;
  }

 private:
  std::map<uint64_t, uint64_t> ranges_;  // start -> end, apart from each other
};

// Whether every strip or tile the directory names lies inside the file image, with a byte
// count of its own: the library's readers trust these numbers. `total` gets the file's
// pixel data: the bytes they cover, each byte once (strips that share their bytes, or a
// file whose tiles all name one tile, hold no more than those bytes).
bool StrilesInside(TIFF* tif, size_t size, uint64_t& total) {
  total = 0;
  const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (count == 0) return false;
  CountedBytes counted;
  for (uint32_t i = 0; i < count; ++i) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
    if (error) return false;
    const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &error);
    if (error || bytes == 0 || offset > size || bytes > size - offset) return false;
    total += counted.Add(offset, offset + bytes);
  }
  return true;
}

// The real pixel data of a strip or tile once the decoder reads it: its bytes not counted
// before, and no more than the rows it decodes to at the file's depth (bytes a writer left
// behind the compressed data of a strip make no pixels).
class StrileData {
 public:
  StrileData(TIFF* tif) : tif_(tif) {
    const uint64_t piece = TIFFIsTiled(tif) ? uint64_t(TIFFTileSize64(tif)) : uint64_t(TIFFStripSize64(tif));
    decoded_ = piece + 64;
  }
  void Read(uint32_t strile) {
    if (strile >= seen_.size()) seen_.resize(size_t(strile) + 1, false);
    if (seen_[strile]) return;
    seen_[strile] = true;
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif_, strile, &error);
    const uint64_t bytes = error ? 0 : TIFFGetStrileByteCountWithErr(tif_, strile, &error);
    if (error || bytes == 0) return;
    AddRealPixelData(std::min(counted_.Add(offset, offset + bytes), decoded_));
  }

 private:
  TIFF* tif_;
  uint64_t decoded_ = 0;
  CountedBytes counted_;
  std::vector<bool> seen_;
};

// What a decoder may hold beside the picture itself: a band of rows as 32-bit pixels, or
// one decompressed strip or tile.
constexpr uint64_t kMaxWorkingBytes = uint64_t(64) << 20;

// How the picture is turned to stand upright: the library's own reading turns only by
// flipping, and so does this one.
struct Flips {
  bool vertical = false;
  bool horizontal = false;
};

Flips FlipsOf(TIFF* tif) {
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  switch (orientation) {
    case ORIENTATION_TOPRIGHT: case ORIENTATION_RIGHTTOP: return {false, true};
    case ORIENTATION_BOTRIGHT: case ORIENTATION_RIGHTBOT: return {true, true};
    case ORIENTATION_BOTLEFT: case ORIENTATION_LEFTBOT: return {true, false};
    default: return {};
  }
}

// The layouts read a row at a time: unsigned samples side by side in strips, as grey,
// palette, RGB or CMYK. Only the compressed strip and one row are held beside the picture,
// however many rows a strip has.
struct RowForm {
  uint16_t photometric = 0;
  uint16_t bits = 0;
  uint16_t samples = 0;
  int alphaAt = -1;  // the sample of an opacity the colours are not yet multiplied by
  const uint16_t* red = nullptr;
  const uint16_t* green = nullptr;
  const uint16_t* blue = nullptr;
  int mapShift = 0;  // colour tables of 16 bits per entry, or of 8 bits as some files write
};

bool ReadsByRows(TIFF* tif, RowForm& f) {
  uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
  uint16_t inkset = INKSET_CMYK, extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
      TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric) != 1)
    return false;
  if (f.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) == 1)
    f.photometric = PHOTOMETRIC_RGB;
  int colours = 0;
  switch (f.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      colours = 1;
      if (f.bits != 1 && f.bits != 2 && f.bits != 4 && f.bits != 8 && f.bits != 16) return false;
      break;
    case PHOTOMETRIC_PALETTE: {
      colours = 1;
      if ((f.bits != 1 && f.bits != 2 && f.bits != 4 && f.bits != 8) ||
          TIFFGetField(tif, TIFFTAG_COLORMAP, &f.red, &f.green, &f.blue) != 1)
        return false;
      bool wide = false;
      for (int i = 0; i < (1 << f.bits); ++i) wide = wide || f.red[i] > 255 || f.green[i] > 255 || f.blue[i] > 255;
      f.mapShift = wide ? 8 : 0;
      break;
    }
    case PHOTOMETRIC_RGB: colours = 3; break;
    case PHOTOMETRIC_SEPARATED:
      if (inkset != INKSET_CMYK) return false;
      colours = 4;
      break;
    default: return false;
  }
  if (colours > 1 && f.bits != 8 && f.bits != 16) return false;
  if (f.samples < colours || (f.bits < 8 && f.samples != 1)) return false;
  if (colours != 4 && extraCount > 0 && extra[0] == EXTRASAMPLE_UNASSALPHA && f.samples > colours) f.alphaAt = colours;
  return true;
}

// Sample c of pixel x, brought to 8 bits (sub-byte samples stay the raw index or level).
uint32_t SampleAt(const RowForm& f, const uint8_t* row, uint32_t x, int c) {
  const size_t i = size_t(x) * f.samples + size_t(c);
  switch (f.bits) {
    case 8: return row[i];
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + 2 * i, 2);
      return (uint32_t(v) + 128) / 257;
    }
    default: {
      const size_t bit = size_t(x) * f.bits;
      return (row[bit >> 3] >> (8 - f.bits - (bit & 7))) & ((1u << f.bits) - 1);
    }
  }
}

void PutRow(const RowForm& f, const uint8_t* from, uint32_t width, bool mirror, uint8_t* to) {
  if (f.photometric == PHOTOMETRIC_RGB && f.bits == 8 && f.alphaAt < 0 && !mirror) {  // most photos
    for (uint32_t x = 0; x < width; ++x, from += f.samples, to += 3) to[0] = from[2], to[1] = from[1], to[2] = from[0];
    return;
  }
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t r, g, b;
    switch (f.photometric) {
      case PHOTOMETRIC_PALETTE: {
        const uint32_t i = SampleAt(f, from, x, 0);
        r = f.red[i] >> f.mapShift, g = f.green[i] >> f.mapShift, b = f.blue[i] >> f.mapShift;
        break;
      }
      case PHOTOMETRIC_MINISBLACK:
      case PHOTOMETRIC_MINISWHITE: {
        uint32_t v = SampleAt(f, from, x, 0);
        if (f.bits < 8) v = v * 255 / ((1u << f.bits) - 1);
        if (f.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
        r = g = b = v;
        break;
      }
      case PHOTOMETRIC_SEPARATED: {
        const uint32_t k = 255 - SampleAt(f, from, x, 3);
        r = k * (255 - SampleAt(f, from, x, 0)) / 255;
        g = k * (255 - SampleAt(f, from, x, 1)) / 255;
        b = k * (255 - SampleAt(f, from, x, 2)) / 255;
        break;
      }
      default:
        r = SampleAt(f, from, x, 0), g = SampleAt(f, from, x, 1), b = SampleAt(f, from, x, 2);
        break;
    }
    if (f.alphaAt >= 0) {  // as the library's own reading does: onto black
      const uint32_t a = SampleAt(f, from, x, f.alphaAt);
      r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
    }
    uint8_t* px = to + 3 * size_t(mirror ? width - 1 - x : x);
    px[0] = uint8_t(b), px[1] = uint8_t(g), px[2] = uint8_t(r);
  }
}

// The rows into the picture; with `step` above 1 each square of step x step pixels becomes
// one pixel, the mean colour of its rows a quarter of its height apart (the picture then
// is `step` times smaller), so a thumbnail never needs the picture at full size.
bool ReadRows(TIFF* tif, const RowForm& form, const Flips& flips, uint32_t width, uint32_t height, uint32_t step,
              Raster& out) {
  StrileData real(tif);
  const uint64_t rowBytes = uint64_t(TIFFScanlineSize64(tif));
  if (rowBytes == 0 || rowBytes > kMaxWorkingBytes || rowBytes < (uint64_t(width) * form.samples * form.bits + 7) / 8)
    return false;
  if (!out.AllocateForEveryRow(int((width + step - 1) / step), int((height + step - 1) / step), 24)) return false;
  const uint32_t outHeight = uint32_t(out.Height());
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  std::vector<uint8_t> colours(step > 1 ? size_t(width) * 3 : 0);
  std::vector<uint64_t> sums(step > 1 ? size_t(out.Width()) * 3 : 0);
  const uint32_t every = std::max<uint32_t>(1, step / 4);
  uint32_t taken = 0;
  for (uint32_t y = 0; y < height; ++y) {
    real.Read(TIFFComputeStrip(tif, y, 0));
    if (DecodeCancelled() || TIFFReadScanline(tif, row.data(), y, 0) != 1) return false;
    const uint32_t outY = flips.vertical ? outHeight - 1 - y / step : y / step;
    if (step == 1) {
      PutRow(form, row.data(), width, flips.horizontal, out.Row(int(outY)));
      continue;
    }
    const bool last = (y + 1) % step == 0 || y + 1 == height;
    if (y % step % every == every / 2 || (last && taken == 0)) {
      PutRow(form, row.data(), width, flips.horizontal, colours.data());
      for (uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) sums[3 * size_t(x / step) + size_t(c)] += colours[3 * size_t(x) + size_t(c)];
      ++taken;
    }
    if (!last) continue;
    uint8_t* to = out.Row(int(outY));
    for (uint32_t ox = 0; ox < uint32_t(out.Width()); ++ox) {
      const uint64_t n = uint64_t(taken) * (std::min(width, (ox + 1) * step) - ox * step);
      for (int c = 0; c < 3; ++c) to[3 * size_t(ox) + size_t(c)] = uint8_t((sums[3 * size_t(ox) + size_t(c)] + n / 2) / n);
    }
    std::fill(sums.begin(), sums.end(), 0);
    taken = 0;
  }
  return true;
}

// Every other layout through the library's own conversion, one strip or row of tiles at a
// time. A strip or band that alone would hold more than the working limit is refused: a
// file that keeps a large picture in one strip of such a layout cannot be read in parts.
bool ReadBands(TIFF* tif, const Flips& flips, uint32_t width, uint32_t height, Raster& out) {
  char message[1024] = {};
  if (TIFFRGBAImageOK(tif, message) != 1) return false;
  uint32_t band = 0;
  uint64_t piece = 0;
  if (TIFFIsTiled(tif)) {
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    piece = uint64_t(TIFFTileSize64(tif));
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    band = std::min(band, height);
    piece = uint64_t(TIFFStripSize64(tif));
  }
  if (band == 0 || piece == 0 || piece > kMaxWorkingBytes || uint64_t(width) * band * 4 > kMaxWorkingBytes ||
      !out.AllocateForEveryRow(int(width), int(height), 24))
    return false;
  TIFFRGBAImage image;
  if (TIFFRGBAImageBegin(&image, tif, 0, message) != 1) return false;
  image.req_orientation = ORIENTATION_TOPLEFT;
  StrileData real(tif);
  kv::BudgetVector<uint32_t> pixels;
  try {
    pixels.resize(size_t(width) * band);
  } catch (...) {
    TIFFRGBAImageEnd(&image);
    throw;
  }
  bool ok = true;
  for (uint32_t top = 0; ok && top < height; top += band) {
    const uint32_t rows = std::min(band, height - top);
    image.row_offset = int(top);
    image.col_offset = 0;
    if (TIFFIsTiled(tif)) {
      uint32_t tileWidth = 0;
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
      for (uint32_t x = 0; tileWidth && x < width; x += tileWidth) real.Read(TIFFComputeTile(tif, x, top, 0, 0));
    } else {
      real.Read(TIFFComputeStrip(tif, top, 0));
    }
    ok = !DecodeCancelled() && TIFFRGBAImageGet(&image, pixels.data(), width, rows) == 1;
    // The library turns the rows over within the band; the bands go bottom up.
    for (uint32_t j = 0; ok && j < rows; ++j) {
      uint8_t* to = nullptr;
      try {
        to = out.Row(int(flips.vertical ? height - top - rows + j : top + j));
      } catch (...) {
        TIFFRGBAImageEnd(&image);
        throw;
      }
      const uint32_t* from = pixels.data() + size_t(j) * width;
      for (uint32_t x = 0; x < width; ++x) {
        to[3 * size_t(x)] = uint8_t(TIFFGetB(from[x]));
        to[3 * size_t(x) + 1] = uint8_t(TIFFGetG(from[x]));
        to[3 * size_t(x) + 2] = uint8_t(TIFFGetR(from[x]));
      }
    }
  }
  TIFFRGBAImageEnd(&image);
  return ok;
}

// The memory the library takes for itself while it decodes: a strip or tile decompressed,
// and for JPEG data of several scans the coefficients libjpeg keeps for a whole strip. It
// is charged to the picture budget before the library is let at the pixels, and no single
// allocation of the library may pass what the budget has left.
struct LibraryMemory {
  std::shared_ptr<kv::PictureBudget> budget;
  uint64_t charged = 0;
  ~LibraryMemory() {
    if (budget) budget->Release(charged);
  }
  void Charge(uint64_t bytes) {
    if (!budget) return;
    budget->Charge(bytes);
    charged += bytes;
  }
};

uint64_t LibraryBytes(TIFF* tif, Bytes data) {
  const uint64_t piece = TIFFIsTiled(tif) ? uint64_t(TIFFTileSize64(tif)) : uint64_t(TIFFStripSize64(tif));
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  uint64_t coefficients = 0;
  if (compression == COMPRESSION_JPEG) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, 0, &error);
    const uint64_t bytes = error ? 0 : TIFFGetStrileByteCountWithErr(tif, 0, &error);
    if (!error && offset <= data.size() && bytes <= data.size() - offset)
      coefficients = JpegCoefficientBytes(data.subspan(size_t(offset), size_t(bytes)));
  }
  return piece + coefficients;
}

bool DecodeOpened(TIFF* tif, Bytes data, const DecodeHints& hints, LibraryMemory& library, Raster& out);

}  // namespace

bool DecodeTiff(Bytes data, const DecodeHints& hints, Raster& out) {
  out = Raster();
  TiffSource source{data, 0};
  LibraryMemory library{kv::CurrentPictureBudget()};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  if (library.budget) {
    const uint64_t limit = library.budget->Limit(), used = library.budget->Used();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(limit > used ? limit - used : 1,
                                                                             uint64_t(INT64_MAX))));
  }
  TIFF* tif = TIFFClientOpenExt("picture.tif", "r", &source, ReadFrom, NoWrite, SeekInSource, CloseNothing,
                                SizeOfSource, MapSource, UnmapSource, options);
  TIFFOpenOptionsFree(options);
  if (!tif) return false;
  try {
    return DecodeOpened(tif, data, hints, library, out);
  } catch (...) {  // memory the picture budget refused
    TIFFClose(tif);
    out = Raster();
    throw;
  }
}

namespace {

bool DecodeOpened(TIFF* tif, Bytes data, const DecodeHints& hints, LibraryMemory& library, Raster& out) {
  uint32_t width = 0, height = 0;
  uint64_t pixelData = 0;
  // The size is held to the limits before anything else of the file is looked at. Every
  // layout is read into 24 bits, two-tone pages too, and a thumbnail of a file costs the
  // time of reading all its pixels, so the full picture at 24 bits is what a file buys.
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 && WithinDecodeLimits(width, height) &&
            StrilesInside(tif, data.size(), pixelData) &&
            Affordable(width, height, 24, uint64_t(TIFFScanlineSize64(tif)), hints.resultBits, pixelData);
  if (ok) {
    library.Charge(LibraryBytes(tif, data));
    const Flips flips = FlipsOf(tif);
    RowForm form;
    // A thumbnail takes squares of pixels as one, as long as it keeps the size the
    // picture has in its box.
    uint32_t step = 1;
    if (hints.boxWidth > 0 && hints.boxHeight > 0)
      step = std::max({uint32_t(1), width / uint32_t(hints.boxWidth), height / uint32_t(hints.boxHeight)});
    ok = ReadsByRows(tif, form) ? ReadRows(tif, form, flips, width, height, step, out)
                                : ReadBands(tif, flips, width, height, out);
  }
  if (ok) {
    for (int y = 0; y < out.Height(); ++y) out.ClearPadding(y);
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    out.SetResolution(TiffPerMetre(tif, TIFFTAG_XRESOLUTION, unit), TiffPerMetre(tif, TIFFTAG_YRESOLUTION, unit));
    out.format = kv::kFileFormatTiff;
  }
  TIFFClose(tif);
  if (!ok) out = Raster();
  return ok;
}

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
