#pragma once
// The decoders and encoders of the raster plug-in, one pair per file format. Decoders
// read a complete file image in memory and fill a raster at the file's own depth; they
// fail (false) on anything damaged or truncated and never abort the process. Encoders
// append a complete file image to `out` and return a save result of the contract.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Dib.h"
#include "plugins/pixlane/Raster.h"

class CPictureInfo;

namespace kv::pixlane {

using Bytes = std::span<const uint8_t>;

// What the caller wants beyond the plain picture.
struct DecodeHints {
  // The box a thumbnail has to fill (pixels); 0 decodes at full size. Decoders that can
  // decode at a reduced scale (JPEG, TIFF) stay at or above the size the picture takes in
  // the box.
  int boxWidth = 0;
  int boxHeight = 0;
  // JPEG files a thumbnail needs at one eighth: Auto decodes the scan on several threads
  // where the file allows that and through the library otherwise; the other two take
  // one way only (the threaded one fails where it does not apply), so the two can be
  // held against each other.
  enum class EighthScale { Auto, LibraryOnly, ThreadedOnly } eighth = EighthScale::Auto;
  // Scan bytes each thread starts on; 0 picks a share by size and processors.
  size_t eighthPartBytes = 0;
  // The depth the picture is brought to after decoding (0: as decoded), which its cost
  // counts.
  int resultBits = 0;
};

bool DecodeBmp(Bytes data, Raster& out);
bool DecodeJpeg(Bytes data, const DecodeHints& hints, Raster& out);
// The coefficients libjpeg keeps for the whole picture of a JPEG stream of several scans
// (progressive, or components in scans of their own); 0 for one interleaved scan.
uint64_t JpegCoefficientBytes(Bytes data);
bool DecodePng(Bytes data, const DecodeHints& hints, Raster& out);
inline bool DecodePng(Bytes data, Raster& out) { return DecodePng(data, {}, out); }
bool DecodeGif(Bytes data, const DecodeHints& hints, Raster& out);
inline bool DecodeGif(Bytes data, Raster& out) { return DecodeGif(data, {}, out); }
bool DecodePcx(Bytes data, Raster& out);
bool DecodeTiff(Bytes data, const DecodeHints& hints, Raster& out);
// Icons and cursors; the entry with the most pixels (then the deepest) is taken.
bool DecodeIcon(Bytes data, Raster& out);

// A checked view of a picture handed in for saving.
struct PictureView {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  bool topDown = false;
  size_t stride = 0;
  const BITMAPINFOHEADER* header = nullptr;
  const RGBQUAD* colors = nullptr;  // indexed depths
  uint32_t numColors = 0;
  const uint8_t* bits = nullptr;
  // A row counted from the top as seen.
  const uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * stride; }
};
// False for an empty or damaged picture.
bool ViewOf(const CPictureInfo& picture, PictureView& view);

// `picture` has already been brought to the depth to write; `mask` (same size, black
// where transparent) is null for an opaque picture.
int EncodeBmp(const PictureView& picture, std::string& out);
int EncodeJpeg(const PictureView& picture, int qualityFactor, std::string& out);
int EncodePng(const PictureView& picture, const PictureView* mask, std::string& out);
int EncodeGif(const PictureView& picture, const PictureView* mask, std::string& out);
int EncodePcx(const PictureView& picture, std::string& out);
// 24-bit pictures only.
int EncodeTiff(const PictureView& picture, std::string& out);
int EncodeCursor(const PictureView& picture, const PictureView* mask, std::string& out);

// The colour of the pixel at (x, y) from the top, as 0x00RRGGBB.
uint32_t PixelAt(const PictureView& picture, int x, int y);
// The opacity a mask gives the pixel at (x, y) from the top: its brightness, so black (0)
// is transparent and white (255) opaque.
uint8_t MaskOpacity(const PictureView& mask, int x, int y);

// The resolution in pixels per metre from dots per inch, and back (rounded).
int32_t PerMetreFromDpi(double dpi);
int DpiFromPerMetre(int32_t perMetre);

}  // namespace kv::pixlane
