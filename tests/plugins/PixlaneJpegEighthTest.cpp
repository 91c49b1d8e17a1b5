// The threaded eighth-scale JPEG decoder against the library's own decode at one eighth:
// every sampling kind it takes, with and without restart markers, split into many small
// parts so that most parts start at a guessed place; and damaged files, where the
// decoder must step aside and leave the result to the library.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "plugins/pixlane/Codecs.h"

namespace {

using kv::pixlane::Bytes;
using kv::pixlane::DecodeHints;
using kv::pixlane::Raster;

struct EighthCase {
  const char* name;
  int components;
  int lumaH, lumaV;
  unsigned restartRows;  // restart markers every this many MCU rows (0: none)
};

struct EncodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// A photo-like picture (smooth light, coloured texture, fine grain) written by the library
// with the sampling and restart markers asked for.
std::string EncodeJpegFixture(const EighthCase& c, int width, int height, int quality) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(c.components));
  uint32_t noise = 2463534242u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      const int grain = int(noise & 31) - 16;
      const int light = x * 160 / width + y * 80 / height;
      const int texture = ((x / 5) ^ (y / 3)) & 0x3F;
      uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(c.components)];
      p[0] = uint8_t(std::clamp(light + texture + grain, 0, 255));
      if (c.components == 3) {
        p[1] = uint8_t(std::clamp(255 - light + grain, 0, 255));
        p[2] = uint8_t(std::clamp(texture * 3 + grain, 0, 255));
      }
    }
  jpeg_compress_struct cinfo;
  EncodeError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = [](j_common_ptr ci) { std::longjmp(reinterpret_cast<EncodeError*>(ci->err)->jump, 1); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    ADD_FAILURE() << "encoding failed";
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = c.components;
  cinfo.in_color_space = c.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = c.lumaH;
  cinfo.comp_info[0].v_samp_factor = c.lumaV;
  cinfo.restart_in_rows = int(c.restartRows);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * size_t(width) * size_t(c.components)];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

Bytes View(const std::string& s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// A box small enough that the picture is wanted at one eighth.
DecodeHints EighthHints(DecodeHints::EighthScale way, size_t partBytes = 0) {
  DecodeHints h{4, 3};
  h.eighth = way;
  h.eighthPartBytes = partBytes;
  return h;
}

// Largest difference of one channel between two decodes of the same size and depth.
int LargestDifference(const Raster& a, const Raster& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.BitCount(), b.BitCount());
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount()) return 256;
  int most = 0;
  const size_t rowBytes = size_t(a.Width()) * size_t(a.BitCount() / 8);
  for (int y = 0; y < a.Height(); ++y)
    for (size_t i = 0; i < rowBytes; ++i) most = std::max(most, std::abs(int(a.Row(y)[i]) - int(b.Row(y)[i])));
  return most;
}

const EighthCase kCases[] = {
    {"grey", 1, 1, 1, 0},  {"4:4:4", 3, 1, 1, 0},        {"4:2:2", 3, 2, 1, 0},         {"4:4:0", 3, 1, 2, 0},
    {"4:2:0", 3, 2, 2, 0}, {"grey restart", 1, 1, 1, 2}, {"4:2:0 restart", 3, 2, 2, 1}, {"4:4:4 restart", 3, 1, 1, 3},
};

TEST(PixlaneJpegEighth, MatchesTheLibraryForEverySamplingKind) {
  for (const EighthCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Odd sizes leave partial MCUs at the right and bottom edges.
    const std::string file = EncodeJpegFixture(c, 331, 197, 88);
    Raster library;
    ASSERT_TRUE(kv::pixlane::DecodeJpeg(View(file), EighthHints(DecodeHints::EighthScale::LibraryOnly), library));
    EXPECT_EQ(library.Width(), (331 + 7) / 8);
    EXPECT_EQ(library.BitCount(), c.components == 1 ? 8 : 24);
    // One part, and parts of a few hundred bytes that mostly start at a guess.
    for (size_t partBytes : {size_t(1) << 30, size_t(300)}) {
      Raster threaded;
      ASSERT_TRUE(
          kv::pixlane::DecodeJpeg(View(file), EighthHints(DecodeHints::EighthScale::ThreadedOnly, partBytes), threaded))
          << partBytes;
      EXPECT_LE(LargestDifference(threaded, library), 1) << partBytes;
    }
  }
}

// Offset of the scan data: after the start-of-scan segment.
size_t ScanStart(const std::string& file) {
  const size_t sos = file.find("\xFF\xDA");
  return sos + 2 + (size_t(uint8_t(file[sos + 2])) << 8 | uint8_t(file[sos + 3]));
}

TEST(PixlaneJpegEighth, DamagedScansAreLeftToTheLibrary) {
  const std::string good = EncodeJpegFixture(kCases[4], 331, 197, 88);
  const size_t scan = ScanStart(good), middle = scan + (good.size() - scan) / 2;

  // Thirty-two one bits in the middle of the scan hold a code no table has; the library
  // carries on past it, and so must the result.
  std::string badCode = good;
  badCode.replace(middle, 8, std::string("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8));
  // The scan cut in half and the file closed: the picture is not all there.
  std::string cut = good.substr(0, middle) + "\xFF\xD9";
  // Data after the scan's end marker is not the picture's.
  std::string trailing = good + std::string(1000, '\x55');

  struct Damage {
    const char* name;
    const std::string& file;
    bool threaded;  // whether the threaded decoder takes it on
  } damages[] = {{"bad code", badCode, false}, {"cut", cut, false}, {"trailing bytes", trailing, true}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    for (size_t partBytes : {size_t(0), size_t(500)}) {
      Raster threaded, library, chosen;
      EXPECT_EQ(kv::pixlane::DecodeJpeg(View(d.file), EighthHints(DecodeHints::EighthScale::ThreadedOnly, partBytes),
                                        threaded),
                d.threaded);
      const bool libraryOk =
          kv::pixlane::DecodeJpeg(View(d.file), EighthHints(DecodeHints::EighthScale::LibraryOnly), library);
      const bool chosenOk =
          kv::pixlane::DecodeJpeg(View(d.file), EighthHints(DecodeHints::EighthScale::Auto, partBytes), chosen);
      EXPECT_EQ(chosenOk, libraryOk);
      if (chosenOk) EXPECT_LE(LargestDifference(chosen, library), d.threaded ? 1 : 0);
    }
  }
}

TEST(PixlaneJpegEighth, RestartMarkersOutOfOrderAreLeftToTheLibrary) {
  const std::string good = EncodeJpegFixture(kCases[6], 331, 197, 88);
  // Swap the numbers of the second and third restart markers.
  std::string swapped = good;
  std::vector<size_t> markers;
  for (size_t i = ScanStart(good); i + 1 < good.size(); ++i)
    if (uint8_t(good[i]) == 0xFF && (uint8_t(good[i + 1]) & 0xF8) == 0xD0) markers.push_back(i + 1);
  ASSERT_GE(markers.size(), 3u);
  std::swap(swapped[markers[1]], swapped[markers[2]]);
  Raster threaded, library, chosen;
  EXPECT_FALSE(kv::pixlane::DecodeJpeg(View(swapped), EighthHints(DecodeHints::EighthScale::ThreadedOnly), threaded));
  const bool libraryOk =
      kv::pixlane::DecodeJpeg(View(swapped), EighthHints(DecodeHints::EighthScale::LibraryOnly), library);
  EXPECT_EQ(kv::pixlane::DecodeJpeg(View(swapped), EighthHints(DecodeHints::EighthScale::Auto), chosen), libraryOk);
  if (libraryOk) EXPECT_EQ(LargestDifference(chosen, library), 0);
}

}  // namespace
