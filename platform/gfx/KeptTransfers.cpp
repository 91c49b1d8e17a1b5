#include "platform/gfx/KeptTransfers.h"

#include "platform/gfx/QtBridge.h"

#include <algorithm>

namespace kv::gfx {

namespace {

// A card of 85 by 55 millimetres at 600 dots per inch is 2.6 million pixels, its source
// at 300 dots per inch 0.65 million: one transfer holds up to 4 million pixels (16 MB),
// all kept transfers together up to 8 million (32 MB).
constexpr int64_t kTransferPixels = int64_t(1) << 22;
constexpr int64_t kKeptPixels = int64_t(1) << 23;

int64_t Area(const QSize& size) { return int64_t(size.width()) * size.height(); }

}  // namespace

bool TransferKey::Matches(const PixelSource& src, const QRect& sourceRect, const QSize& destSize,
                          const QRect& visible, bool mirrorX, bool mirrorY, bool smooth) const {
  if (sourceSize != sourceRect.size() || this->destSize != destSize || this->visible != visible ||
      this->mirrorX != mirrorX || this->mirrorY != mirrorY || this->smooth != smooth)
    return false;
  const int width = sourceRect.width();
  std::vector<uint32_t> row(size_t(std::max(width, 0)));
  for (int y = 0; y < sourceRect.height(); ++y) {
    src.ReadRow(sourceRect.top() + y, sourceRect.left(), width, row.data());
    if (!std::equal(row.begin(), row.end(), pixels.begin() + ptrdiff_t(y) * width)) return false;
  }
  return true;
}

bool KeptTransfers::Keeps(const QSize& source, const QSize& visible) {
  return !source.isEmpty() && !visible.isEmpty() && Area(source) + Area(visible) <= kTransferPixels;
}

TransferKey KeptTransfers::KeyOf(const PixelSource& src, const QRect& sourceRect, const QSize& destSize,
                                 const QRect& visible, bool mirrorX, bool mirrorY, bool smooth) {
  TransferKey key;
  key.sourceSize = sourceRect.size();
  key.destSize = destSize;
  key.visible = visible;
  key.mirrorX = mirrorX;
  key.mirrorY = mirrorY;
  key.smooth = smooth;
  const int width = sourceRect.width();
  key.pixels.resize(size_t(Area(sourceRect.size())));
  for (int row = 0; row < sourceRect.height(); ++row)
    src.ReadRow(sourceRect.top() + row, sourceRect.left(), width, key.pixels.data() + size_t(row) * size_t(width));
  return key;
}

int64_t KeptTransfers::Entry::Pixels() const {
  int64_t pixels = int64_t(key.pixels.size());
  for (const auto& band : bands) pixels += Area(band.second.size());
  return pixels;
}

const KeptTransfers::Bands* KeptTransfers::Find(const PixelSource& src, const QRect& sourceRect,
                                                const QSize& destSize, const QRect& visible, bool mirrorX,
                                                bool mirrorY, bool smooth) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it)
    if (it->key.Matches(src, sourceRect, destSize, visible, mirrorX, mirrorY, smooth)) {
      kept_.splice(kept_.begin(), kept_, it);
      return &kept_.front().bands;
    }
  return nullptr;
}

void KeptTransfers::Keep(TransferKey key, Bands bands) {
  kept_.push_front(Entry{std::move(key), std::move(bands)});
  int64_t held = 0;
  for (auto it = kept_.begin(); it != kept_.end();) {
    const int64_t pixels = it->Pixels();
    if (it != kept_.begin() && held + pixels > kKeptPixels) {
      it = kept_.erase(it);
    } else {
      held += pixels;
      ++it;
    }
  }
}

}  // namespace kv::gfx
