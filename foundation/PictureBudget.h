#pragma once
// The memory one picture read may take. A read opens a budget, and every allocation the
// read makes draws from it at the moment it is made: the file's bytes, the decoder's
// raster and buffers, the codec libraries' own memory, conversions, and the copies the
// program makes of the picture afterwards (a block remembers its budget, and whatever is
// made from a picture draws from the picture's budget). An allocation that would pass the
// budget is refused there and then; the read stops, frees what it took and is told as a
// picture too large to open.
//
// What a budget allows grows with the picture's real pixel data, which the decoder reports
// as it consumes it: the bytes of the file it turns into pixels, each byte once (padding,
// comments, data behind the end of a compressed stream and bytes of a strip named twice
// count for nothing), never more than the file has. Any picture may cost what an ordinary
// picture of 108 megapixels costs in the program; beyond that each real byte buys
// `bytesPerRealByte`; nothing passes the ceiling.
//
// Budgets are shared: a block keeps its budget alive. The counters are atomic, so worker
// threads of a read may charge it too (they charge explicitly: the current budget is a
// property of the thread that opened the scope).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class CPictureInfo;

namespace kv {

// The ordinary picture every file may cost, whatever its data: 12,000 x 9,000 pixels
// (a camera's largest, a 600 dpi scan of a page, a poster exported at print size).
inline constexpr uint64_t kOrdinaryPictureWidth = 12'000;
inline constexpr uint64_t kOrdinaryPictureHeight = 9'000;
// What a read holds beside the picture while it decodes an ordinary one: the file's bytes
// and the codec's buffers.
inline constexpr uint64_t kPictureReadWorkingBytes = 48'000'000;
// No picture makes a program hold more than this, whatever its file.
inline constexpr uint64_t kPictureCeilingBytes = 1'200'000'000;

struct PictureBudgetRule {
  // What any file may cost: the ordinary picture decoded, with the copies the program makes.
  uint64_t ordinaryBytes = 0;
  // What each byte of real pixel data buys beyond that.
  uint64_t bytesPerRealByte = 200;
  uint64_t ceilingBytes = kPictureCeilingBytes;
  // Full-size copies the program makes of a picture it has read (Kolvane: one, the
  // displayed image is built from a copy). A read leaves room for them.
  int copies = 1;
};

// The program's rule: an ordinary picture with its alpha channel and its one copy, and the
// working memory of its read.
PictureBudgetRule ProgramPictureRule();

// A refused allocation inside a read, thrown where a failure cannot be returned (an
// allocator of a container, a row handed out for writing). Being a bad_alloc, it ends as a
// failed read at every plug-in boundary.
class PictureTooLarge : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "picture too large to open"; }
};

class PictureBudget {
 public:
  explicit PictureBudget(const PictureBudgetRule& rule) : rule_(rule) {}
  static std::shared_ptr<PictureBudget> Open(const PictureBudgetRule& rule = ProgramPictureRule());
  PictureBudget(const PictureBudget&) = delete;
  PictureBudget& operator=(const PictureBudget&) = delete;

  const PictureBudgetRule& Rule() const { return rule_; }

  // --- Charging -------------------------------------------------------------------------
  // Takes `bytes` from the budget; false (and the budget marked refused) when that would
  // pass the limit.
  bool TryCharge(uint64_t bytes);
  // The same, throwing PictureTooLarge.
  void Charge(uint64_t bytes);
  void Release(uint64_t bytes);
  // Whether `bytes` more would still fit now.
  bool HasRoomFor(uint64_t bytes) const;

  // --- Real pixel data --------------------------------------------------------------------
  // The file's size: real pixel data never counts beyond it.
  void SetFileBytes(uint64_t bytes);
  // The real pixel data the decoder has consumed so far, as a running total (a smaller
  // figure than one given before changes nothing).
  void NoteRealBytes(uint64_t total);
  void AddRealBytes(uint64_t bytes);
  uint64_t RealBytes() const { return real_.load(std::memory_order_relaxed); }

  // What the budget allows now: the ordinary cost, or what the real data buys, at most the
  // ceiling.
  uint64_t Limit() const;
  uint64_t Used() const { return used_.load(std::memory_order_relaxed); }
  uint64_t Peak() const { return peak_.load(std::memory_order_relaxed); }
  // Whether an allocation was refused (the read is then too large to open).
  bool Refused() const { return refused_.load(std::memory_order_relaxed); }
  void NoteRefused() { refused_.store(true, std::memory_order_relaxed); }

 private:
  PictureBudgetRule rule_;
  std::atomic<uint64_t> used_{0};
  std::atomic<uint64_t> peak_{0};
  std::atomic<uint64_t> real_{0};
  std::atomic<uint64_t> fileBytes_{UINT64_MAX};
  std::atomic<bool> refused_{false};
};

// The budget this thread's picture allocations draw from; null when none is open.
std::shared_ptr<PictureBudget> CurrentPictureBudget();

// Makes a budget the current one of this thread for the scope's life (the one before comes
// back afterwards). The picture form takes the budget the picture was charged to, so what
// is made from the picture draws from it; a picture without one leaves the current budget.
class PictureBudgetScope {
 public:
  explicit PictureBudgetScope(std::shared_ptr<PictureBudget> budget);
  explicit PictureBudgetScope(const CPictureInfo& source);
  ~PictureBudgetScope();
  PictureBudgetScope(const PictureBudgetScope&) = delete;
  PictureBudgetScope& operator=(const PictureBudgetScope&) = delete;

 private:
  std::shared_ptr<PictureBudget> previous_;
  bool changed_ = false;
};

// Opens a budget of the rule for a read unless one is current already (a caller that reads
// a picture and then copies it has opened it); the read then draws from the current one.
class PictureReadScope {
 public:
  explicit PictureReadScope(const PictureBudgetRule& rule = ProgramPictureRule());
  PictureBudget& Budget() const { return *budget_; }
  const std::shared_ptr<PictureBudget>& Shared() const { return budget_; }

 private:
  std::shared_ptr<PictureBudget> budget_;
  std::unique_ptr<PictureBudgetScope> scope_;
};

// --- Charged memory ----------------------------------------------------------------------------
// Memory drawn from the current budget (plain memory when none is current). The block
// remembers its budget, so it may be freed anywhere. Null when the budget refuses it or
// there is no memory; the refusal is noted in the budget.
void* BudgetMalloc(size_t bytes) noexcept;
void BudgetFree(void* block) noexcept;
// The budget a block of BudgetMalloc draws from (null: none).
PictureBudget* BudgetOfBlock(const void* block) noexcept;

// A container allocator drawing from the current budget; a refusal throws PictureTooLarge.
template <typename T>
struct BudgetAllocator {
  using value_type = T;
  BudgetAllocator() = default;
  template <typename U>
  BudgetAllocator(const BudgetAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw PictureTooLarge();
    void* p = BudgetMalloc(n * sizeof(T));
    if (!p) throw PictureTooLarge();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { BudgetFree(p); }
  template <typename U>
  bool operator==(const BudgetAllocator<U>&) const noexcept {
    return true;
  }
};
template <typename T>
using BudgetVector = std::vector<T, BudgetAllocator<T>>;

}  // namespace kv
