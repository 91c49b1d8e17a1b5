#pragma once
// Stretched bitmap transfers kept for a print engine. The engine stores every image it is
// given once and refers to it again when the same image (the same QImage) is drawn again:
// the cards of a sheet, printed from one rendering, then hand it one set of stretched
// bands instead of stretching, compressing and spooling them once per card.
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace kv::gfx {

class PixelSource;

// What decides the pixels of a stretched transfer: the source rectangle's pixels, the
// destination's size, the mirroring, the stretch mode and the part of the destination that
// is drawn (relative to the destination's top-left corner).
struct TransferKey {
  QSize sourceSize;
  QSize destSize;
  QRect visible;
  bool mirrorX = false, mirrorY = false, smooth = false;
  // The source's stored bytes with the format they are read in; or, from a source that
  // hands out none, its pixels as colours.
  std::string format;
  std::vector<uint8_t> raw;
  std::vector<uint32_t> pixels;

  // Whether this key's transfer is that of the pixels of `sourceRect` in `src` with these
  // sizes and modes; reads the source row by row.
  bool Matches(const PixelSource& src, const QRect& sourceRect, const QSize& destSize, const QRect& visible,
               bool mirrorX, bool mirrorY, bool smooth) const;
};

// The transfers drawn last on one device, within a budget of pixels held.
class KeptTransfers {
 public:
  // Bands of a transfer: each image with the rectangle it fills, relative to the
  // destination's top-left corner.
  using Bands = std::vector<std::pair<QRect, QImage>>;

  // Whether a transfer of these sizes is kept at all: a picture over a whole page at
  // the printer's resolution is not.
  static bool Keeps(const QSize& source, const QSize& visible);
  // An image (32 bits a pixel, its contents undefined) for a band handed to a print
  // engine. Its memory, when the image and its copies have gone, serves the next band:
  // the first touch of fresh memory costs a page fault every 4 KB, and every print job
  // hands its engine bands of about the same sizes.
  static QImage BandImage(int width, int height);
  // The key of a transfer: reads the source rectangle's pixels.
  static TransferKey KeyOf(const PixelSource& src, const QRect& sourceRect, const QSize& destSize,
                           const QRect& visible, bool mirrorX, bool mirrorY, bool smooth);

  // The bands kept for the transfer of `sourceRect` of `src`, or null.
  const Bands* Find(const PixelSource& src, const QRect& sourceRect, const QSize& destSize, const QRect& visible,
                    bool mirrorX, bool mirrorY, bool smooth);
  // Keeps `bands` for `key`; the transfers used longest ago go when the budget is spent.
  void Keep(TransferKey key, Bands bands);
  void Clear();
  KeptTransfers() = default;
  ~KeptTransfers();
  KeptTransfers(const KeptTransfers&) = delete;
  KeptTransfers& operator=(const KeptTransfers&) = delete;
  size_t Count() const { return kept_.size(); }

 private:
  struct Entry {
    TransferKey key;
    Bands bands;
    int64_t Pixels() const;
  };
  std::list<Entry> kept_;  // the one used last in front
};

}  // namespace kv::gfx
