#pragma once
// Picture files of many megapixels, written a row at a time with the codec libraries so
// that making one holds a row, never the picture: two-tone and grey TIFF pages, two-tone
// and flat-colour PNGs, a scanned page of text, a camera's noisy JPEG, and JPEGs whose
// header promises a picture their scans never hold.
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace kv::test {

inline bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return f && std::fclose(f) == 0 && written;
}

// Fills row y (the samples of the file's layout, packed as the file packs them).
using RowMaker = std::function<void(uint32_t y, std::vector<uint8_t>& row)>;

// A TIFF of one strip per 16 rows; `photometric` and `compression` as libtiff names them.
inline bool WriteRowsTiff(const std::filesystem::path& path, uint32_t width, uint32_t height, uint16_t bits,
                          uint16_t samples, uint16_t photometric, uint16_t compression, const RowMaker& make) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
  std::vector<uint8_t> row(size_t(TIFFScanlineSize64(tif)));
  bool ok = true;
  for (uint32_t y = 0; ok && y < height; ++y) {
    make(y, row);
    ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  TIFFClose(tif);
  return ok;
}

// A white page of one bit a pixel, CCITT group 4, as a fax or a scanner's text mode
// writes it: a few kilobytes for any size.
inline bool WriteWhiteFaxTiff(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  return WriteRowsTiff(path, width, height, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4,
                       [](uint32_t, std::vector<uint8_t>& row) { std::fill(row.begin(), row.end(), 0); });
}

// A light grey page of two bits a pixel, deflated.
inline bool WriteGreyTwoBitTiff(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  return WriteRowsTiff(path, width, height, 2, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE,
                       [](uint32_t, std::vector<uint8_t>& row) { std::fill(row.begin(), row.end(), 0xAA); });
}

namespace detail {
[[noreturn]] inline void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// A PNG file of the header given whose chunks after the header `body` writes (the header
// chunk, any others and the rows); the end is written here. False when it failed.
template <class Body>
inline bool WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, int bitDepth, int colorType,
                     Body&& body) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    body(png, info);
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(f) == 0 && ok;
}
}  // namespace detail

// A PNG of 8-bit RGB or 1-bit grey rows; `privateBytes` adds a private ancillary chunk
// ("prVt") of that many bytes before the image data, as some programs keep their own
// data there.
inline bool WriteRowsPng(const std::filesystem::path& path, uint32_t width, uint32_t height, bool twoTone,
                         const RowMaker& make, size_t privateBytes = 0) {
  std::vector<uint8_t> row(twoTone ? (width + 7) / 8 : size_t(width) * 3);
  std::vector<uint8_t> padding(privateBytes, 0x5A);
  return detail::WritePng(path, width, height, twoTone ? 1 : 8, twoTone ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                          [&](png_structp png, png_infop info) {
                            png_set_filter(png, 0, PNG_FILTER_NONE);
                            png_write_info(png, info);
                            if (privateBytes) {
                              png_byte name[5] = {'p', 'r', 'V', 't', 0};
                              png_write_chunk(png, name, padding.data(), padding.size());
                            }
                            for (uint32_t y = 0; y < height; ++y) {
                              make(y, row);
                              png_write_row(png, row.data());
                            }
                          });
}

inline bool WriteWhiteTwoTonePng(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  return WriteRowsPng(path, width, height, true,
                      [](uint32_t, std::vector<uint8_t>& row) { std::fill(row.begin(), row.end(), 0xFF); });
}

// One colour all over, as a drawing program exports a poster's background.
inline bool WriteFlatPng(const std::filesystem::path& path, uint32_t width, uint32_t height, size_t privateBytes = 0) {
  return WriteRowsPng(
      path, width, height, false,
      [](uint32_t, std::vector<uint8_t>& row) {
        for (size_t i = 0; i < row.size(); i += 3) row[i] = 30, row[i + 1] = 90, row[i + 2] = 200;
      },
      privateBytes);
}

// A white page with lines of black "letters" (short bars) at a scanner's 600 dpi.
inline bool WriteScannedPagePng(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  return WriteRowsPng(path, width, height, false, [width, height](uint32_t y, std::vector<uint8_t>& row) {
    std::fill(row.begin(), row.end(), 0xFF);
    const uint32_t margin = width / 10, line = y % 100;
    if (y < height / 12 || y > height - height / 12 || line < 20 || line > 60) return;
    for (uint32_t x = margin; x < width - margin; ++x) {
      const uint32_t letter = (x / 37 + y / 100 * 7) % 11;
      if (letter != 0 && (x % 37) < 6 + letter) std::fill_n(row.begin() + 3 * x, 3, uint8_t(0));
    }
  });
}

// A JPEG from libjpeg of width x height with 1 (grey) or 3 (RGB) components: `configure`
// sets what differs from the library's defaults, `make` fills each row.
inline std::string CompressJpeg(int width, int height, int components,
                                const std::function<void(jpeg_compress_struct&)>& configure, const RowMaker& make) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (configure) configure(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    make(cinfo.next_scanline, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Noise of up to `noise` levels over a gradient, baseline JPEG at `quality` with its colour
// at half resolution.
inline std::string NoisyGradientJpeg(int width, int height, int quality, int noise, uint32_t seed) {
  return CompressJpeg(
      width, height, 3, [quality](jpeg_compress_struct& cinfo) { jpeg_set_quality(&cinfo, quality, TRUE); },
      [&](uint32_t y, std::vector<uint8_t>& row) {
        for (int x = 0; x < width; ++x) {
          seed = seed * 1103515245u + 12345u;
          const int level = int((seed >> 16) % uint32_t(noise));
          row[3 * size_t(x)] = uint8_t((x * 200 / width + level) & 0xFF);
          row[3 * size_t(x) + 1] = uint8_t((int(y) * 200 / height + level) & 0xFF);
          row[3 * size_t(x) + 2] = uint8_t(100 + level);
        }
      });
}

// A camera's picture: strong noise, quality 90.
inline std::string CameraJpeg(int width, int height) { return NoisyGradientJpeg(width, height, 90, 48, 12345); }

// A photo of smooth colour under light noise at the quality of an ordinary camera: about
// 0.3 bits a pixel (a 16000 x 16000 one is about 10 MB).
inline std::string SmoothPhotoJpeg(int width, int height) { return NoisyGradientJpeg(width, height, 75, 8, 54321); }

namespace detail {

// Huffman-coded bits, most significant first, as a JPEG scan holds them (a 0xFF byte is
// followed by a stuffed 0; the last byte is filled with 1 bits).
class ScanBits {
 public:
  explicit ScanBits(std::string& out) : out_(out) {}
  void Put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = uint8_t((byte_ << 1) | ((bits >> i) & 1));
      if (++filled_ == 8) Flush();
    }
  }
  void End() {
    while (filled_) Put(1, 1);
  }

 private:
  void Flush() {
    out_ += char(byte_);
    if (byte_ == 0xFF) out_ += '\0';
    byte_ = 0, filled_ = 0;
  }
  std::string& out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

inline void PutSegment(std::string& out, uint8_t marker, const std::string& body) {
  out += '\xFF';
  out += char(marker);
  out += char((body.size() + 2) >> 8);
  out += char((body.size() + 2) & 0xFF);
  out += body;
}

}  // namespace detail

// A complete progressive JPEG of width x height in flat grey, three components at full
// resolution (as cameras and editors write at their best quality), padded with
// application segments (APP15) after its start to at least `fileBytes`. Its scans hold
// every block: the DC scan one bit a block, each component's AC scan runs of empty
// blocks. So the file is a few megabytes for any size, and a decoder keeps 6 bytes of
// coefficients a pixel.
inline std::string PaddedProgressiveJpeg(int width, int height, size_t fileBytes) {
  using detail::PutSegment;
  std::string jpeg;
  PutSegment(jpeg, 0xDB, std::string(1, '\0') + std::string(64, '\1'));  // table 0, all ones
  std::string frame = {8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF), 3};
  for (char id : {1, 2, 3}) frame += std::string{id, 0x11, 0};
  PutSegment(jpeg, 0xC2, frame);
  // DC table 0: category 0 (no difference) alone, code "0". AC table 0: the runs of empty
  // blocks EOB0 to EOB14 (symbols 0x00 to 0xE0), codes of 4 bits.
  std::string dc = {0x00, 1};
  dc += std::string(15, '\0');
  dc += '\0';
  std::string ac = {0x10, 0, 0, 0, 15};
  ac += std::string(12, '\0');
  for (int n = 0; n <= 14; ++n) ac += char(n << 4);
  PutSegment(jpeg, 0xC4, dc + ac);
  const uint64_t blocks = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8);
  // The DC scan of all three components: one bit a block.
  PutSegment(jpeg, 0xDA, std::string{3, 1, 0, 2, 0, 3, 0, 0, 0, 0});
  {
    detail::ScanBits bits(jpeg);
    for (uint64_t i = 0; i < 3 * blocks; ++i) bits.Put(0, 1);
    bits.End();
  }
  // Each component's AC scan: every block empty, in runs of at most 32767.
  for (char id : {1, 2, 3}) {
    PutSegment(jpeg, 0xDA, std::string{1, id, 0, 1, 63, 0});
    detail::ScanBits bits(jpeg);
    for (uint64_t left = blocks; left > 0;) {
      const uint64_t run = std::min<uint64_t>(left, 32767);
      int n = 0;
      while ((uint64_t(2) << n) <= run) ++n;
      bits.Put(uint32_t(n), 4);  // the code of EOBn is n in 4 bits
      bits.Put(uint32_t(run - (uint64_t(1) << n)), n);
      left -= run;
    }
    bits.End();
  }
  jpeg += "\xFF\xD9";
  std::string padded = "\xFF\xD8";
  const std::string padding(65533, '\0');
  while (padded.size() + jpeg.size() < fileBytes) PutSegment(padded, 0xEF, padding);
  return padded + jpeg;
}

// The small files of huge pictures a mail or a card may bring, 16000 to 17000 pixels a
// side, into `folder`: a white fax page of one bit, a grey page of two bits, a white
// page as a two-tone PNG, a progressive JPEG padded with application segments to 1/200 of
// its picture and a flat PNG padded so with a private chunk. Their names, or none when
// one could not be written.
inline std::vector<std::string> WriteHugePictureFiles(const std::filesystem::path& folder) {
  if (!WriteBytes(folder / "padded.jpg", PaddedProgressiveJpeg(17000, 17000, 17000ull * 17000 * 3 / 200)) ||
      !WriteWhiteFaxTiff(folder / "fax.tif", 17000, 17000) || !WriteGreyTwoBitTiff(folder / "grey.tif", 16000, 16000) ||
      !WriteWhiteTwoTonePng(folder / "page.png", 17000, 17000) ||
      !WriteFlatPng(folder / "padded.png", 16000, 16000, 16000ull * 16000 * 3 / 200))
    return {};
  return {"fax.tif", "grey.tif", "page.png", "padded.jpg", "padded.png"};
}

// An ordinary large picture: its file's name and how to write it into a folder.
struct OrdinaryLargePicture {
  const char* name;
  std::function<bool(const std::filesystem::path& file)> write;
};

// Ordinary large pictures that compress well: a clean scanned page of 12,000 x 9,000 (text
// on white, about 2 MB), a flat poster of 9,000 x 12,000 (under half a megabyte), a camera's
// photo of 100 megapixels and a panorama of 26,000 x 4,000 stitched from a phone's photos
// (smooth colour, a few megabytes).
inline std::vector<OrdinaryLargePicture> OrdinaryLargePictureKinds() {
  return {
      {"scan.png", [](const std::filesystem::path& f) { return WriteScannedPagePng(f, 12000, 9000); }},
      {"poster.png", [](const std::filesystem::path& f) { return WriteFlatPng(f, 9000, 12000); }},
      {"camera.jpg", [](const std::filesystem::path& f) { return WriteBytes(f, CameraJpeg(12240, 8160)); }},
      {"panorama.jpg", [](const std::filesystem::path& f) { return WriteBytes(f, SmoothPhotoJpeg(26000, 4000)); }},
  };
}

// A picture with an alpha channel of width x height as a drawing program or a scanner
// exports it: a gradient from navy to gold with a white disc in the middle and, when
// `alpha`, a transparent band along its left edge that fades into the picture. RGBA (or
// RGB without `alpha`) of 8 or 16 bits a sample; the rows repeat their neighbours, so
// the file stays small.
inline bool WriteGradientPng(const std::filesystem::path& path, uint32_t width, uint32_t height, int bitDepth,
                             bool alpha) {
  if (bitDepth != 8 && bitDepth != 16) return false;
  const size_t channels = alpha ? 4 : 3, sampleBytes = bitDepth == 16 ? 2 : 1;
  std::vector<uint8_t> row(size_t(width) * channels * sampleBytes);
  return detail::WritePng(
      path, width, height, bitDepth, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
      [&](png_structp png, png_infop info) {
        png_write_info(png, info);
        const uint32_t top = bitDepth == 16 ? 65535 : 255;
        const auto put = [&](uint32_t x, size_t c, uint32_t value) {
          uint8_t* at = row.data() + (size_t(x) * channels + c) * sampleBytes;
          if (sampleBytes == 2) at[0] = uint8_t(value >> 8), at[1] = uint8_t(value);
          else at[0] = uint8_t(value);
        };
        // The opacity is the same in every row.
        const uint32_t band = width / 8;
        for (uint32_t x = 0; alpha && x < width; ++x) put(x, 3, x < band ? uint32_t(uint64_t(top) * x / band) : top);
        const int64_t cx = width / 2, cy = height / 2, radius = (width < height ? width : height) / 6;
        for (uint32_t y = 0; y < height; ++y) {
          // Navy (0, 0, 128) to gold (255, 215, 0) from top to bottom, at the file's depth.
          const double t = height > 1 ? double(y) / (height - 1) : 0;
          const uint32_t rgb[3] = {uint32_t(t * top + 0.5), uint32_t(t * 215.0 / 255 * top + 0.5),
                                   uint32_t((1 - t) * 128.0 / 255 * top + 0.5)};
          const int64_t dy = int64_t(y) - cy;
          for (uint32_t x = 0; x < width; ++x) {
            const int64_t dx = int64_t(x) - cx;
            const bool disc = dx * dx + dy * dy <= radius * radius;
            for (size_t c = 0; c < 3; ++c) put(x, c, disc ? top : rgb[c]);
          }
          png_write_row(png, row.data());
        }
      });
}

// Ordinary large pictures of 12,000 x 9,000 with an alpha channel, into `folder`: RGBA of
// 8 and of 16 bits a sample, each under a megabyte. Their names, or none when one could
// not be written.
inline std::vector<std::string> WriteOrdinaryAlphaPictures(const std::filesystem::path& folder) {
  if (!WriteGradientPng(folder / "rgba8.png", 12000, 9000, 8, true) ||
      !WriteGradientPng(folder / "rgba16.png", 12000, 9000, 16, true))
    return {};
  return {"rgba8.png", "rgba16.png"};
}

}  // namespace kv::test
