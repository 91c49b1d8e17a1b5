#pragma once
// An owned byte buffer in place of the movable global memory blocks that the program
// hands between components (Base64, XML in memory, clipboard data, pictures).
// Moving it hands the block on; the last owner frees it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace kv {

class GlobalMemory {
 public:
  // Largest block the program asks for; larger requests fail like a failed allocation.
  static constexpr size_t kMaxSize = size_t{1} << 31;

  GlobalMemory() = default;
  // The block moved from is null afterwards.
  GlobalMemory(GlobalMemory&& other) noexcept { *this = std::move(other); }
  GlobalMemory& operator=(GlobalMemory&& other) noexcept {
    if (this != &other) {
      data_ = std::move(other.data_);
      size_ = std::exchange(other.size_, 0);
      allocated_ = std::exchange(other.allocated_, false);
    }
    return *this;
  }
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;

  // A new block, zero-filled when asked; an empty (null) block when allocation fails.
  static GlobalMemory Allocate(size_t size, bool zeroInit = true);
  static GlobalMemory CopyOf(const void* data, size_t size);
  static GlobalMemory CopyOf(std::string_view bytes) { return CopyOf(bytes.data(), bytes.size()); }

  // Changes the size, keeping the content; new bytes are zero when asked. False (and the
  // block unchanged) when the memory cannot be had.
  bool Resize(size_t size, bool zeroInit = true);
  void Free();

  bool IsNull() const { return !allocated_; }
  explicit operator bool() const { return allocated_; }
  size_t Size() const { return size_; }
  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }
  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(data_.get()), size_);
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  bool allocated_ = false;
};

// Asks the system to back a large block with its large pages (2 MB each) when the block is
// first written: to be called before that. Fresh memory costs a page fault for every 4 KB
// first written, and on some machines (virtual ones above all) a fault costs tens of
// microseconds, so that writing a photo of 72 MB into fresh memory took the better part of
// a second; in large pages it takes a few dozen faults. Blocks below a large page, and
// systems that offer no large pages, are left as they are.
void PreferLargePages(void* block, size_t size);

// Lets the process keep memory it freed for the next allocations instead of handing it
// back to the system at once and faulting it in again: loading or saving a project builds
// and frees many small XML nodes, and giving the heap's top back after every document
// made a load several times slower. Called once at the start of each program.
void KeepFreedHeapForReuse();

// Hands the pages of freed heap memory back to the system, wherever they lie in the heap.
// Start-up builds and drops much (the skin's description, catalogues, the first pictures
// of the windows at their first size) that the program, once it waits for the user, would
// otherwise keep for good; called once, when start-up is over.
void GiveBackFreedHeap();

}  // namespace kv
