#include "platform/GlobalMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace kv {

void PreferLargePages(void* block, size_t size) {
  constexpr size_t kLargePage = size_t{2} << 20;
  if (!block || size < kLargePage) return;
  // The advice takes whole pages: those that lie wholly inside the block.
  const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

GlobalMemory GlobalMemory::Allocate(size_t size, bool zeroInit) {
  GlobalMemory block;
  if (size > kMaxSize) return block;
  // Even a zero-byte block is a valid block; keep one byte so Data() is never null.
  uint8_t* p = new (std::nothrow) uint8_t[size ? size : 1];
  if (!p) return block;
  PreferLargePages(p, size);
  if (zeroInit) std::memset(p, 0, size ? size : 1);
  block.data_.reset(p);
  block.size_ = size;
  block.allocated_ = true;
  return block;
}

GlobalMemory GlobalMemory::CopyOf(const void* data, size_t size) {
  GlobalMemory block = Allocate(size, false);
  if (block && size) std::memcpy(block.Data(), data, size);
  return block;
}

bool GlobalMemory::Resize(size_t size, bool zeroInit) {
  if (size > kMaxSize) return false;
  GlobalMemory bigger = Allocate(size, zeroInit);
  if (!bigger) return false;
  if (data_) std::memcpy(bigger.Data(), data_.get(), size < size_ ? size : size_);
  *this = std::move(bigger);
  return true;
}

void GlobalMemory::Free() {
  data_.reset();
  size_ = 0;
  allocated_ = false;
}

void KeepFreedHeapForReuse() {
  // The heap grows in steps of 16 MB and keeps up to 64 MB free at its top; larger blocks
  // (pictures) still come from and go back to the system on their own.
  ::mallopt(M_TOP_PAD, 16 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Small blocks freed go back into the heap at once (the per-thread cache still serves
  // the hottest sizes) rather than into lists that are merged only when a larger block is
  // asked for: the tree of a project's index is hundreds of thousands of such blocks, and
  // merging them all fell to the next load's first larger block (a quarter of a load).
  ::mallopt(M_MXFAST, 0);
}

void GiveBackFreedHeap() { ::malloc_trim(0); }

}  // namespace kv
