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
}  // namespace detail

// A PNG of 8-bit RGB or 1-bit grey rows; `privateBytes` adds a private ancillary chunk
// ("prVt") of that many bytes before the image data, as some programs keep their own
// data there.
inline bool WriteRowsPng(const std::filesystem::path& path, uint32_t width, uint32_t height, bool twoTone,
                         const RowMaker& make, size_t privateBytes = 0) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::PngFail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(twoTone ? (width + 7) / 8 : size_t(width) * 3);
  std::vector<uint8_t> padding(privateBytes, 0x5A);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, twoTone ? 1 : 8, twoTone ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(f) == 0 && ok;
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

// A camera's picture: noise over a gradient, baseline JPEG at quality 90 with its colour
// at half resolution.
inline std::string CameraJpeg(int width, int height) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  uint32_t seed = 12345;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) % 48);
      row[3 * size_t(x)] = uint8_t((x * 200 / width + noise) & 0xFF);
      row[3 * size_t(x) + 1] = uint8_t((y * 200 / height + noise) & 0xFF);
      row[3 * size_t(x) + 2] = uint8_t(100 + noise);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

// A small progressive JPEG of full-resolution colour whose frame header then claims
// width x height, with `paddingBytes` of application segments (APP15) after its start:
// a file that looks as large as an ordinary photo of that size, whose scans hold nothing.
inline std::string PaddedProgressiveJpeg(int width, int height, size_t paddingBytes) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  for (int i = 0; i < cinfo.num_components; ++i)
    cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(16 * 3, 0xF0);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xC2) {
      jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height & 0xFF);
      jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width & 0xFF);
      break;
    }
  std::string padding;
  while (padding.size() < paddingBytes) {
    const size_t n = std::min<size_t>(65533, paddingBytes - padding.size());
    padding += "\xFF\xEF";
    padding += char((n + 2) >> 8);
    padding += char((n + 2) & 0xFF);
    padding.append(n, '\0');
  }
  return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// The small files of huge pictures a mail or a card may bring, 16000 to 17000 pixels a
// side, into `folder`: a white fax page of one bit, a grey page of two bits, a white
// page as a two-tone PNG, a progressive JPEG padded with application segments to 1/200 of
// its picture and a flat PNG padded so with a private chunk. Their names, or none when
// one could not be written.
inline std::vector<std::string> WriteHugePictureFiles(const std::filesystem::path& folder) {
  const std::string jpeg = PaddedProgressiveJpeg(17000, 17000, 17000ull * 17000 * 3 / 200);
  FILE* f = std::fopen((folder / "padded.jpg").c_str(), "wb");
  const bool jpegWritten = f && std::fwrite(jpeg.data(), 1, jpeg.size(), f) == jpeg.size();
  if (f) std::fclose(f);
  if (!jpegWritten || !WriteWhiteFaxTiff(folder / "fax.tif", 17000, 17000) ||
      !WriteGreyTwoBitTiff(folder / "grey.tif", 16000, 16000) ||
      !WriteWhiteTwoTonePng(folder / "page.png", 17000, 17000) ||
      !WriteFlatPng(folder / "padded.png", 16000, 16000, 16000ull * 16000 * 3 / 200))
    return {};
  return {"fax.tif", "grey.tif", "page.png", "padded.jpg", "padded.png"};
}

}  // namespace kv::test
