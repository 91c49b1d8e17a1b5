#include "platform/gfx/KeptTransfers.h"

#include "platform/GlobalMemory.h"
#include "platform/gfx/QtBridge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace kv::gfx {

namespace {

// A card of 85 by 55 millimetres at 600 dots per inch is 2.6 million pixels, its source
// at 300 dots per inch 0.65 million: one transfer holds up to 4 million pixels (16 MB),
// all kept transfers together up to 8 million (32 MB).
constexpr int64_t kTransferPixels = int64_t(1) << 22;
constexpr int64_t kKeptPixels = int64_t(1) << 23;

int64_t Area(const QSize& size) { return int64_t(size.width()) * size.height(); }

// The stored bytes of the largest key that went, for the next key: the first touch of
// fresh memory costs more than the copy into it (a page fault every 4 KB), and each print
// job's device keeps transfers of its own. Never freed: keys may go at the program's end.
struct SpareBytes {
  std::mutex mutex;
  std::vector<uint8_t> bytes;
};
SpareBytes& Spare() {
  static auto* spare = new SpareBytes;
  return *spare;
}
std::vector<uint8_t> TakeSpareBytes() {
  std::lock_guard lock(Spare().mutex);
  std::vector<uint8_t> bytes = std::move(Spare().bytes);
  Spare().bytes = {};
  bytes.clear();
  return bytes;
}
void GiveBackBytes(std::vector<uint8_t>& bytes) {
  std::lock_guard lock(Spare().mutex);
  if (bytes.capacity() > Spare().bytes.capacity()) Spare().bytes = std::move(bytes);
}

// Blocks of band images that went, up to two bands of a page-wide picture (eight
// megabytes); never freed as a whole (images may go at the program's end).
constexpr size_t kSpareBandBytes = size_t(8) << 20;
struct SpareBands {
  std::mutex mutex;
  std::vector<std::pair<size_t, void*>> blocks;  // size, block
  size_t held = 0;
};
SpareBands& Bands() {
  static auto* bands = new SpareBands;
  return *bands;
}

struct BandBlock {
  size_t size;
  void* memory;
};

void GiveBackBand(void* info) {
  auto* block = static_cast<BandBlock*>(info);
  {
    std::lock_guard lock(Bands().mutex);
    if (Bands().held + block->size <= kSpareBandBytes) {
      Bands().blocks.emplace_back(block->size, block->memory);
      Bands().held += block->size;
      block->memory = nullptr;
    }
  }
  std::free(block->memory);
  delete block;
}

// The smallest spare block of at least `size` bytes, or a new one; null when there is no
// memory.
void* TakeBand(size_t& size) {
  {
    std::lock_guard lock(Bands().mutex);
    auto& blocks = Bands().blocks;
    auto best = blocks.end();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
      if (it->first >= size && (best == blocks.end() || it->first < best->first)) best = it;
    if (best != blocks.end()) {
      void* memory = best->second;
      size = best->first;
      Bands().held -= best->first;
      blocks.erase(best);
      return memory;
    }
  }
  void* fresh = std::malloc(size);
  PreferLargePages(fresh, size);
  return fresh;
}

// Calls fn(y, row, bytes) with the stored bytes of every row y of `rect`; false (and
// fewer calls) as soon as one row has none or fn answers false.
template <typename Fn>
bool ForRawRows(const PixelSource& src, const QRect& rect, Fn fn) {
  for (int y = 0; y < rect.height(); ++y) {
    size_t bytes = 0;
    const uint8_t* row = src.RawRow(rect.top() + y, rect.left(), rect.width(), bytes);
    if (!row || !fn(y, row, bytes)) return false;
  }
  return true;
}

}  // namespace

bool TransferKey::Matches(const PixelSource& src, const QRect& sourceRect, const QSize& destSize,
                          const QRect& visible, bool mirrorX, bool mirrorY, bool smooth) const {
  if (sourceSize != sourceRect.size() || this->destSize != destSize || this->visible != visible ||
      this->mirrorX != mirrorX || this->mirrorY != mirrorY || this->smooth != smooth)
    return false;
  if (!format.empty()) {
    // Stored bytes compare at memory speed; the same bytes in the same format are the
    // same pixels.
    if (src.RawFormat() != format) return false;
    const size_t rowBytes = sourceRect.height() > 0 ? raw.size() / size_t(sourceRect.height()) : 0;
    return ForRawRows(src, sourceRect, [&](int y, const uint8_t* row, size_t bytes) {
      return bytes == rowBytes && std::memcmp(row, raw.data() + size_t(y) * rowBytes, bytes) == 0;
    });
  }
  const int width = sourceRect.width();
  std::vector<uint32_t> row(size_t(std::max(width, 0)));
  for (int y = 0; y < sourceRect.height(); ++y) {
    src.ReadRow(sourceRect.top() + y, sourceRect.left(), width, row.data());
    if (!std::equal(row.begin(), row.end(), pixels.begin() + ptrdiff_t(y) * width)) return false;
  }
  return true;
}

QImage KeptTransfers::BandImage(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const qsizetype stride = qsizetype(width) * 4;
  size_t size = size_t(stride) * size_t(height);
  void* memory = TakeBand(size);
  if (!memory) return {};
  auto* block = new (std::nothrow) BandBlock{size, memory};
  if (!block) {
    std::free(memory);
    return {};
  }
  QImage image(static_cast<uchar*>(memory), width, height, stride, QImage::Format_RGB32, GiveBackBand, block);
  if (image.isNull()) GiveBackBand(block);
  return image;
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
  key.format = src.RawFormat();
  const size_t rows = size_t(std::max(sourceRect.height(), 0));
  if (!key.format.empty()) key.raw = TakeSpareBytes();
  if (!key.format.empty() && ForRawRows(src, sourceRect, [&key, rows](int, const uint8_t* row, size_t bytes) {
        if (key.raw.empty()) key.raw.reserve(bytes * rows);
        key.raw.insert(key.raw.end(), row, row + bytes);
        return true;
      }))
    return key;
  key.format.clear();
  GiveBackBytes(key.raw);
  key.raw = {};
  const int width = sourceRect.width();
  key.pixels.resize(size_t(Area(sourceRect.size())));
  for (int row = 0; row < sourceRect.height(); ++row)
    src.ReadRow(sourceRect.top() + row, sourceRect.left(), width, key.pixels.data() + size_t(row) * size_t(width));
  return key;
}

int64_t KeptTransfers::Entry::Pixels() const {
  // Stored bytes count as the pixels they hold, at four bytes each.
  int64_t pixels = int64_t(key.pixels.size()) + int64_t(key.raw.size() + 3) / 4;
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
      GiveBackBytes(it->key.raw);
      it = kept_.erase(it);
    } else {
      held += pixels;
      ++it;
    }
  }
}

void KeptTransfers::Clear() {
  for (Entry& entry : kept_) GiveBackBytes(entry.key.raw);
  kept_.clear();
}

KeptTransfers::~KeptTransfers() { Clear(); }

}  // namespace kv::gfx
