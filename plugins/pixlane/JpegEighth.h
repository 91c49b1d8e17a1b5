#pragma once
// JPEG pictures at one eighth of their size, decoded on several threads. At that size a
// sequential Huffman-coded scan is needed only for each block's DC value (and, for 4:2:0
// colour, a few low coefficients of the colour blocks), so the time goes into reading
// the codes, which one thread must do from the start in order. Here the scan is split
// into parts that threads decode at once: every part after the first starts at a guessed
// place and, Huffman codes falling back into step on their own, soon runs in step with the
// true decode, which the joining step checks bit for bit before it takes the part's
// blocks. Restart markers split the scan exactly. The pixels follow the library's own
// arithmetic at this scale; whatever this decoder does not take on, or finds amiss, makes
// it fail, and the caller decodes through the library instead.
#include <cstddef>
#include <cstdint>

#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

struct JpegHuffmanTable {
  uint8_t bits[17] = {};  // number of codes of each length 1..16 (index 0 unused)
  uint8_t values[256] = {};
};

// What the decoder needs from a file's headers, as the library read them.
struct JpegScanLayout {
  int width = 0;
  int height = 0;
  // 1 (grey) or 3 (YCbCr), all in the one scan, in frame order.
  int components = 0;
  // Sampling of the first component; the colour components are 1 x 1.
  int lumaH = 1;
  int lumaV = 1;
  uint16_t quant[3][64] = {};  // natural order
  JpegHuffmanTable dc[3];
  JpegHuffmanTable ac[3];
  unsigned restartInterval = 0;  // MCUs, 0 for none
  size_t scanStart = 0;          // offset of the entropy-coded data in the file
};

// Fills `out` with the picture at ceil(width / 8) x ceil(height / 8): 24 bits, or 8 bits
// with a grey table for grey files. Each thread starts on about `partBytes` of scan data
// (0 picks a share by the size of the scan and the processors there are).
bool DecodeJpegEighthScan(Bytes data, const JpegScanLayout& layout, size_t partBytes, Raster& out);

}  // namespace kv::pixlane
