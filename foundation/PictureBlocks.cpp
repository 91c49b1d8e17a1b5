#include "foundation/PictureBlocks.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/GlobalMemory.h"

namespace kv {

namespace {

// Smaller blocks are served well by the heap itself; larger ones go straight to and from
// the system. At most a few spares are kept, so that a photo's editing steps find theirs
// while the memory held stays bounded.
constexpr size_t kSpareBlockMinBytes = size_t(1) << 20;
constexpr size_t kMaxSpareBlocks = 4;
constexpr size_t kMaxSpareBytes = size_t(400) << 20;

struct Spare {
  uint8_t* block;
  size_t size;
};

struct SpareBlocks {
  std::mutex mutex;
  std::vector<Spare> spares;  // the most recently let go last
  size_t bytes = 0;

  uint8_t* Take(size_t size) {
    std::lock_guard lock(mutex);
    for (size_t i = spares.size(); i-- > 0;) {
      if (spares[i].size != size) continue;
      uint8_t* block = spares[i].block;
      bytes -= size;
      spares.erase(spares.begin() + std::ptrdiff_t(i));
      return block;
    }
    return nullptr;
  }

  // Keeps `block` and gives back what no longer fits: the oldest spares first.
  void Keep(uint8_t* block, size_t size) {
    std::vector<uint8_t*> freed;
    {
      std::lock_guard lock(mutex);
      if (size > kMaxSpareBytes) {
        freed.push_back(block);
      } else {
        spares.push_back({block, size});
        bytes += size;
        while (spares.size() > kMaxSpareBlocks || bytes > kMaxSpareBytes) {
          freed.push_back(spares.front().block);
          bytes -= spares.front().size;
          spares.erase(spares.begin());
        }
      }
    }
    for (uint8_t* each : freed) delete[] each;
  }

  void Release(size_t keepNewest) {
    std::vector<Spare> taken;
    {
      std::lock_guard lock(mutex);
      const size_t gone = spares.size() > keepNewest ? spares.size() - keepNewest : 0;
      taken.assign(spares.begin(), spares.begin() + std::ptrdiff_t(gone));
      spares.erase(spares.begin(), spares.begin() + std::ptrdiff_t(gone));
      for (const Spare& each : taken) bytes -= each.size;
    }
    for (const Spare& each : taken) delete[] each.block;
  }
};

// Never destroyed: pictures of other static objects are let go after it would be.
SpareBlocks& Spares() {
  static SpareBlocks* spares = new SpareBlocks;
  return *spares;
}

}  // namespace

void PictureBlockRelease::operator()(uint8_t* block) const {
  if (!block) return;
  if (budget) budget->Release(charged);
  if (fromMalloc)
    std::free(block);
  else if (spareSize >= kSpareBlockMinBytes && !budget)
    Spares().Keep(block, spareSize);
  else
    delete[] block;
}

PictureBlock NewUnchargedPictureBlock(size_t size) {
  uint8_t* block = size >= kSpareBlockMinBytes ? Spares().Take(size) : nullptr;
  if (!block) {
    block = new (std::nothrow) uint8_t[size];
    PreferLargePages(block, size);
  }
  PictureBlock owned(block, PictureBlockRelease{});
  if (block) {
    owned.get_deleter().spareSize = size;
    owned.get_deleter().budget = CurrentPictureBudget();
  }
  return owned;
}

bool ChargeBlock(PictureBlock& block, uint64_t bytes) {
  PictureBlockRelease& release = block.get_deleter();
  if (!release.budget || bytes == 0) return true;
  if (!release.budget->TryCharge(bytes)) return false;
  release.charged += bytes;
  return true;
}

PictureBlock NewPictureBlock(size_t size) {
  // The budget is asked before any memory is taken.
  std::shared_ptr<PictureBudget> budget = CurrentPictureBudget();
  if (budget && !budget->TryCharge(size)) return PictureBlock(nullptr, PictureBlockRelease{});
  PictureBlock owned = NewUnchargedPictureBlock(size);
  if (!owned) {
    if (budget) budget->Release(size);
    return owned;
  }
  owned.get_deleter().charged = budget ? size : 0;
  return owned;
}

void ReleaseSparePictureBlocks(size_t keepNewest) { Spares().Release(keepNewest); }

size_t SparePictureBytes() {
  std::lock_guard lock(Spares().mutex);
  return Spares().bytes;
}

}  // namespace kv
